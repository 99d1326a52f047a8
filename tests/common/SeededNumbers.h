#pragma once
// Numbers drawn the same way every run: tests that draw texts or edits from a seed.

#include <cstdint>

// Numbers below N, the same ones from the same seed each run.
struct TSeededNumbers {
    uint32_t Seed;
    uint32_t operator()(uint32_t N) {
        Seed = Seed * 1664525u + 1013904223u;
        return (Seed >> 8) % N;
    }
};
