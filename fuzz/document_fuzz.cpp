// Fuzz target for the document information object: the first input byte picks
// the extension (RTF, HTML, DOCX, ODT, EPUB, PDF, none), the rest is the file.
// Nothing may escape ReadFromFile, and a failure with an error names it.
// fuzz-link: fileinfo
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFile.h"
#include "ZelDocumentInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kExt[] = {"rtf", "html", "docx", "odt", "epub", "pdf", "bin"};
  const std::string path = fuzzfile::Scratch().Write(kExt[data[0] % 7], data + 1, size - 1);
  TDocumentInfo info;
  info.Tag = 7;
  const bool ok = info.ReadFromFile(path);
  if (info.Tag != 7 || (ok && !info.Error().empty()) ||
      (!info.Error().empty() && info.Error().rfind("Error [", 0) != 0)) {
    std::fprintf(stderr, "document: result, Tag or error text wrong\n");
    std::abort();
  }
  return 0;
}
