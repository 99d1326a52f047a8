// Test failures show texts as readable strings instead of UTF-16 units.
#pragma once

#include <ostream>

#include <QString>

inline void PrintTo(const QString& S, std::ostream* Out) { *Out << '"' << S.toStdString() << '"'; }
