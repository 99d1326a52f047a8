// Opening a file or folder with the program the desktop associates with it.
//
// The library below the GUI has no desktop of its own: the GUI layer installs the opener
// (platform_gui's InstallDesktopOpener). Nothing is ever run through a shell command line.
#pragma once

#include <functional>
#include <string>

using TOpenDocumentFunc = std::function<bool(const std::string& Path)>;

// Installs the opener; an empty function removes it.
void SetOpenDocumentFunc(TOpenDocumentFunc Func);
// The opener's result; false without an opener.
bool OpenDocument(const std::string& Path);
