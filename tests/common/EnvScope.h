// An environment variable set (or unset, for a null value) for a scope, and given back.
#pragma once

#include <cstdlib>
#include <string>

class TEnvScope {
public:
  TEnvScope(const char* Name, const char* Value) : FName(Name) {
    const char* Old = std::getenv(Name);
    FHad = Old != nullptr;
    if (FHad) FOld = Old;
    if (Value) ::setenv(Name, Value, 1);
    else ::unsetenv(Name);
  }
  ~TEnvScope() {
    if (FHad) ::setenv(FName.c_str(), FOld.c_str(), 1);
    else ::unsetenv(FName.c_str());
  }
  TEnvScope(const TEnvScope&) = delete;
  TEnvScope& operator=(const TEnvScope&) = delete;

private:
  std::string FName, FOld;
  bool FHad = false;
};
