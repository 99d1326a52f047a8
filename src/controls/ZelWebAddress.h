// Opening web addresses from controls and dialogs: only http, https, mailto and file
// addresses go to the desktop's handler; anything else is refused.
#pragma once

#include <functional>
#include <string>

// True when the address starts with one of the schemes the program opens
// ("http:", "https:", "mailto:", "file:", any letter case).
bool IsOpenableWebAddress(const std::string& AURL);

// Hands an allowed address to the desktop (QDesktopServices::openUrl, or the hook
// below when set). False when the address was refused or the desktop failed.
bool OpenWebAddress(const std::string& AURL);

// Replaces the desktop call, for tests and for programs that log instead of opening.
// An empty function restores the desktop call.
extern std::function<bool(const std::string& AURL)> WebAddressOpener;
