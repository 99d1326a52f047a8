// File dialog filters as Linux users know them. The class library writes filters as
// "Caption (*.a;*.b)|*.a;*.b|All files (*.*)|*.*"; on Linux "All files" is "*" (a name
// without a dot, such as GPL-3 or README, is a file too), a typed name is opened as typed,
// and only a save dialog adds an extension to a name that has none.
#pragma once

#include <QStringList>

#include <string>

class QFileDialog;

// The filter pairs as Qt name filters: "Caption (*.a *.b)", with "*.*" as "*". A caption that
// already ends in its patterns in brackets is not given them twice.
QStringList QtNameFilters(const std::string& Filter);

// An open dialog for existing files (several with Multiple) with the filters: no default
// suffix, so a typed name opens as typed.
void SetUpOpenDialog(QFileDialog& Dialog, const std::string& Filter, bool Multiple = false);
