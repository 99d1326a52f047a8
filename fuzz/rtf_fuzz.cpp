// Structure-aware fuzz target for the RTF reader of the document information: the input is
// the text of an RTF file (with the repeat header of FuzzPack.h, so that a small input can
// stand for a file of megabytes, groups that never close for one); the target writes it and
// reads it as the file list's document columns do. Nothing may escape the read, and it stays
// within the file's budget (FuzzBudget.h).
// Kind (first byte, modulo 2): 0 the file is named .rtf; 1 it is named .txt, so that the
// reader is chosen by the file's first bytes.
// fuzz-link: fileinfo
// fuzz-max-len: 65536
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzBudget.h"
#include "FuzzFile.h"
#include "FuzzPack.h"
#include "ZelDocumentInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const fuzzpack::TInput In = fuzzpack::Unpack(Data, Size);
  if (!In.Valid) return 0;
  const std::string Path = fuzzfile::Scratch().Write(In.Kind % 2 == 0 ? "rtf" : "txt",
                                                     reinterpret_cast<const uint8_t*>(In.Text.data()), In.Text.size());
  fuzzbudget::TFileBudget Budget(In.Text.size());
  TDocumentInfo Info;
  Info.Tag = 3;
  const bool Ok = Info.ReadFromFile(Path);
  Budget.Check("RTF");
  if (Info.Tag != 3 || (Ok && !Info.Error().empty())) {
    std::fprintf(stderr, "rtf: result, Tag or error text wrong\n");
    std::abort();
  }
  return 0;
}
