// The desktop's opener for files and folders (QDesktopServices), installed as the
// platform's OpenDocument.
#pragma once

void InstallDesktopOpener();
