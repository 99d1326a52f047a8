// Fuzz target for the PDF reader: the input is the file, read with its
// information (cross-references, objects, /Info and XMP). No exception may
// escape the reader, whatever the file. A read that says it could not count
// the pages gives no count.
// fuzz-link: fileinfo
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "FuzzFile.h"
#include "ZelDocumentInfoPDF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzfile::Scratch().Write("pdf", data, size);
  TDocumentInfoPDF pdf;
  // False where the pages could not be counted: then no count is given.
  if (!pdf.ReadFromFile(path) && pdf.PageCount() != 0) {
    std::fprintf(stderr, "PDF: pages counted where the read says they could not be\n");
    std::abort();
  }
  // Pages are counted by "/Type/Page" (5 bytes at least each) or, where page
  // objects hide in object streams, taken from the page tree within the
  // number of objects the file lists.
  const size_t objects = pdf.XRefTable().size() + pdf.CompressedObjects().size();
  if (pdf.PageCount() < 0 || static_cast<size_t>(pdf.PageCount()) > std::max(size / 5, objects)) {
    std::fprintf(stderr, "PDF: page count beyond the file\n");
    std::abort();
  }
  if (static_cast<int64_t>(pdf.XRefTable().size()) > std::min<int64_t>(TDocumentInfoPDF::MaxObjectNumber, size) + 1) {
    std::fprintf(stderr, "PDF: table beyond its bound\n");
    std::abort();
  }
  return 0;
}
