/*
 * Opens an address with the desktop's handler, but only if it begins with one of four accepted
 * schemes.
 */
#include "ZelWebAddress.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <cctype>

std::function<bool(const std::string& AURL)> WebAddressOpener;

namespace {

// Only S is lowered, so Prefix must be given in lower case.
bool StartsWithNoCase(const std::string& S, const char* Prefix) {
    size_t i = 0;
    for (; Prefix[i]; ++i) {
        if (i >= S.size()) return false;
        if (std::tolower(static_cast<unsigned char>(S[i])) != Prefix[i]) return false;
    }
    return true;
}

} // namespace

bool IsOpenableWebAddress(const std::string& AURL) {
    return StartsWithNoCase(AURL, "http://") || StartsWithNoCase(AURL, "https://") ||
           StartsWithNoCase(AURL, "mailto:") || StartsWithNoCase(AURL, "file:");
}

bool OpenWebAddress(const std::string& AURL) {
    if (!IsOpenableWebAddress(AURL)) return false;
    // A set opener replaces the desktop call and its result is returned; it sees only addresses
    // that passed the scheme check.
    if (WebAddressOpener) return WebAddressOpener(AURL);
    const QUrl url(QString::fromStdString(AURL), QUrl::TolerantMode);
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
}
