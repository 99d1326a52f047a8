// Web page heads: arbitrary text read by the head reader whole and in pieces of a size
// the first byte gives; both readings must give the same values, and no value may grow
// beyond the page.
// fuzz-link: fileinfo
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ZelDocumentInfoHTML.h"

namespace {

THTMLHeadInfo Read(std::string_view Page, size_t Piece) {
  THTMLHeadReader r;
  for (size_t at = 0; at < Page.size(); at += Piece)
    if (!r.Feed(Page.substr(at, Piece))) break;
  r.Finish();
  return r.Info();
}

bool Same(const THTMLHeadInfo& A, const THTMLHeadInfo& B) {
  return A.Title == B.Title && A.Language == B.Language && A.Author == B.Author && A.Keywords == B.Keywords &&
         A.Description == B.Description && A.Modified == B.Modified && A.Application == B.Application;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const size_t piece = size_t(Data[0] % 16) + 1;
  const std::string_view page(reinterpret_cast<const char*>(Data + 1), Size - 1);
  const THTMLHeadInfo whole = Read(page, page.size() + 1);
  const THTMLHeadInfo pieces = Read(page, piece);
  if (!Same(whole, pieces) || whole.Title.size() > page.size() || whole.Author.size() > page.size()) {
    std::fprintf(stderr, "htmlhead: the pieces read differently\n");
    std::abort();
  }
  return 0;
}
