// Fuzz target for the attribute information: the input is an internet shortcut and a
// desktop entry; a found address must be a value of the file.
// fuzz-link: fileinfo
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzFile.h"
#include "ZelAttributeInfo.h"
#include "ZelDocINI.h"

static void Fault(const char* what) {
  std::fprintf(stderr, "attribute info fault: %s\n", what);
  std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TAttributeInfo info;
  for (const char* ext : {"url", "desktop", "lnk"}) {
    const std::string path = fuzzfile::Scratch().Write(ext, data, size);
    if (!info.ReadFromFile(path)) Fault("an existing file reported as missing");
    if (info.Rating != 0) Fault("a rating for a link file");
    // An address is a value of the file as the INI document gives values back (with its
    // escapes undone): the reader invents none.
    if (!info.Link.empty()) {
      const TDocINI ini(path);
      if (info.Link != ini.ReadString("InternetShortcut", "URL", "") &&
          info.Link != ini.ReadString("Desktop Entry", "URL", ""))
        Fault("an address that is not in the file");
    }
    if (std::string(ext) == "lnk" && !info.Link.empty()) Fault("a target for a Windows shortcut");
  }
  return 0;
}
