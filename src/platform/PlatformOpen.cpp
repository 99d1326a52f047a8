/*
 * Keeps one process-wide opener function behind a mutex and calls a copy of it outside the lock,
 * so an opener may itself install another.
 */
#include "PlatformOpen.h"

#include <exception>
#include <mutex>

namespace {
std::mutex OpenLock;
TOpenDocumentFunc OpenFunc;
}  // namespace

void SetOpenDocumentFunc(TOpenDocumentFunc Func) {
  std::lock_guard<std::mutex> g(OpenLock);
  OpenFunc = std::move(Func);
}

bool OpenDocument(const std::string& Path) {
  TOpenDocumentFunc f;
  {
    std::lock_guard<std::mutex> g(OpenLock);
    f = OpenFunc;
  }
  if (!f || Path.empty()) return false;
  try {
    return f(Path);
  } catch (const std::exception&) {
    return false;
  }
}
