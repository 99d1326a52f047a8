// Random-input driver for the markup reader, the selectors, the cell-reference parser and
// the delimited-text loader. Build it with AddressSanitizer against the built libraries:
//   g++ -std=c++20 -g -O1 -fsanitize=address,undefined -Isrc/base -Isrc/docs -Isrc/platform \
//     src/docs/ZelDocDOM.cpp tools/fuzz/docs_readers_fuzz.cpp build/libdocs.a build/libbase.a \
//     build/libplatform.a -lzip -lz -o /tmp/docs_fuzz && /tmp/docs_fuzz 180
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "ZelDocCSV.h"
#include "ZelDocDOM.h"
#include "ZelDocXLSXMinimal.h"

int main(int argc, char** argv) {
  const double Seconds = argc > 1 ? std::atof(argv[1]) : 60;
  std::mt19937 Rng(argc > 2 ? std::atoi(argv[2]) : 1);
  const char Alphabet[] = "<>/ =\"'!?abAB19.#:[]*~+,&;\n\r\t|\xc3\xa9";
  const auto T0 = std::chrono::steady_clock::now();
  long Rounds = 0;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count() < Seconds) {
    std::string T, Sel;
    const int Len = static_cast<int>(Rng() % 400);
    for (int I = 0; I < Len; ++I) T += Alphabet[Rng() % (sizeof(Alphabet) - 1)];
    const int SLen = static_cast<int>(Rng() % 24);
    for (int I = 0; I < SLen; ++I) Sel += Alphabet[Rng() % (sizeof(Alphabet) - 1)];
    TDocDOM D;
    D.MaxNestingDepth = 1 + static_cast<int32_t>(Rng() % 64);
    D.ParseText(T);
    TDOMNode* N = D.FindNodeBySelector(Sel);
    if (N && !N->MatchesSelector(Sel)) return std::puts("selector mismatch"), 1;
    D.Document()->GetOuterXML();
    D.Document()->GetText(",");
    D.NodeByPath(Sel);
    DOMDecodeEntities(T);
    int32_t C, R;
    TDocXLSXMinimal::ParseCellReference(Sel, C, R);
    TDocCSV Csv;
    if (Rng() % 2) Csv.SeparatorFields().Read().SetParamStr("customstrs-;,|");
    if (Rng() % 3 == 0) Csv.SeparatorFields().Read().SetParamStr("fixedlength-" + std::to_string(Rng() % 4));
    Csv.LoadFromText(T);
    ++Rounds;
  }
  std::printf("%ld rounds clean\n", Rounds);
  return 0;
}
