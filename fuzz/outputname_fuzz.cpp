// Output file names of a batch: random folder, name and extension patterns, sources,
// replacements and UI languages through the placeholder conversion and the builder.
// Input: one byte of options, then the fields source, folder, name, extension,
// replacement and base folder, each ended by a NUL byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ZelFileNameCreator.h"

namespace {

std::string NextField(const uint8_t*& P, const uint8_t* End) {
  std::string S;
  while (P < End && *P != 0) S += char(*P++);
  if (P < End) ++P;
  return S;
}

void Check(bool Condition) {
  if (!Condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const uint8_t Options = Data[0];
  const uint8_t* P = Data + 1;
  const uint8_t* End = Data + Size;
  const std::string Source = NextField(P, End);
  const std::string Folder = NextField(P, End);
  const std::string Name = NextField(P, End);
  const std::string Ext = NextField(P, End);
  const std::string Replacement = NextField(P, End);
  const std::string Base = NextField(P, End);
  const int32_t Language = Options & 7;  // 0 to 7: English, German, Danish, ..., French, Russian

  for (const std::string* T : {&Folder, &Name, &Ext}) {
    const std::string L = LocalizePathPlaceholders(*T, Language);
    // Texts without placeholders are never touched.
    if (T->find('%') == std::string::npos && T->find('<') == std::string::npos) Check(L == *T);
    // Without "%" only the keep placeholder changes.
    if (T->find('%') == std::string::npos) Check(L == LocalizeKeepPlaceholder(*T, Language));
  }

  TFileNameCreatorObj C;
  C.Now = [] { return 46086.37781; };
  C.SetFileNameOld(Source);
  C.SetFolderNew(LocalizePathPlaceholders(Folder, Language));
  C.SetNameNew(LocalizePathPlaceholders(Name, Language));
  C.SetExtensionNew(Ext);
  C.SetKeepSubDirsBaseDir(Base);
  C.KeepSubDirs = Options & 8;
  C.ExtensionAlwaysLowerCase = Options & 16;
  C.RemoveDisallowedChars = !(Options & 32);
  C.DisallowedCharReplacement = Replacement;
  C.FileNumber = int32_t(Size) - 40;
  C.FileCount = (Options & 64) ? -int32_t(Size) : int32_t(Size) * 1000;

  const std::string FileName = C.ComposeName();
  const std::string Path = C.ComposeFileName();
  if (C.RemoveDisallowedChars) {
    // The composed name never holds a path separator and never names a folder itself.
    Check(FileName.find_first_of(std::string("/\\:*?\"<>|\0", 10)) == std::string::npos);
    Check(FileName != "." && FileName != "..");
    if (!FileName.empty()) {
      Check(Path.size() >= FileName.size());
      Check(Path.compare(Path.size() - FileName.size(), FileName.size(), FileName) == 0);
    }
  }
  // No name gives no path; a path that would lead out of its folder (through a link) is
  // refused although the name exists.
  if (FileName.empty()) Check(Path.empty());
  // A name never climbs out of the folder: it holds no ".." part and does not start at "/".
  if (!FileName.empty()) {
    Check(FileName[0] != '/');
    Check(FileName != ".." && FileName.compare(0, 3, "../") != 0);
    Check(FileName.find("/../") == std::string::npos);
    Check(FileName.size() < 3 || FileName.compare(FileName.size() - 3, 3, "/..") != 0);
  }
  return 0;
}
