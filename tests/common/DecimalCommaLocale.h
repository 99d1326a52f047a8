// Puts the C library into a locale with a decimal comma (de_DE.UTF-8) for a test, as the
// program's application object does with a German user's locale, and restores the old one.
// Where the locale is not installed, it is built with localedef into a private folder that
// LOCPATH names; Ok() is false only when neither works.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "PlatformFiles.h"
#include "RunCommand.h"

class TDecimalCommaLocale {
public:
    TDecimalCommaLocale() {
        const char* old = std::setlocale(LC_ALL, nullptr);
        FOld = old ? old : "C";
        FOk = TrySet();
        if (!FOk && BuildPrivateLocale()) FOk = TrySet();
        if (!FOk) std::setlocale(LC_ALL, FOld.c_str());
    }
    ~TDecimalCommaLocale() { std::setlocale(LC_ALL, FOld.c_str()); }
    TDecimalCommaLocale(const TDecimalCommaLocale&) = delete;
    TDecimalCommaLocale& operator=(const TDecimalCommaLocale&) = delete;

    bool Ok() const { return FOk; }

private:
    std::string FOld;
    bool FOk = false;

    // True once the C library writes 2.5 as "2,5".
    static bool TrySet() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
            if (!std::setlocale(LC_ALL, name)) continue;
            char buf[16];
            std::snprintf(buf, sizeof buf, "%.1f", 2.5);
            if (std::strcmp(buf, "2,5") == 0) return true;
        }
        return false;
    }

    static bool BuildPrivateLocale() {
        static std::unique_ptr<TPrivateTempFolder> folder;
        if (!folder) {
            if (RunCommand("command -v localedef >/dev/null 2>&1") != 0) return false;
            folder = std::make_unique<TPrivateTempFolder>(GetTempFolder() + "lexavo-locale");
            if (!folder->IsValid()) return false;
            if (RunCommand("localedef -i de_DE -f UTF-8 '" + folder->Path() + "de_DE.UTF-8' >/dev/null 2>&1") > 1)
                return false;
        }
        setenv("LOCPATH", folder->Path().c_str(), 1);
        return true;
    }
};
