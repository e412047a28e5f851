// Texts in the messages of failed expectations, quoted: one definition for every test file, so
// that files compiled together in one unit share it.
#pragma once

#include <QString>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
