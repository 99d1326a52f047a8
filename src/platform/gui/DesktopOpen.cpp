/*
 * Installs an opener that hands a local path to Qt as a file URL.
 */
#include "DesktopOpen.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "PlatformOpen.h"

void InstallDesktopOpener() {
  SetOpenDocumentFunc([](const std::string& Path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(Path)));
  });
}
