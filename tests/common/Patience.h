// How long a test waits for something that comes by itself (a thread that ends, a window
// that closes, a child that answers) before it gives up and fails: long enough for the
// busiest machine, since waiting costs nothing when the thing comes. Nothing is bounded by
// time here; ctest's time limit for the test stays the outer guard.
#pragma once

constexpr int kPatienceSeconds = 600;
constexpr int kPatienceMs = kPatienceSeconds * 1000;
