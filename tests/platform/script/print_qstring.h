#pragma once
// Readable QString and Value values in test failures.

#include "script/value.h"

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace fiscal::script {
inline void PrintTo(const Value& v, std::ostream* os) { *os << debugText(v).toStdString(); }
}  // namespace fiscal::script

namespace fiscal {
inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.toString(4).toStdString(); }
}  // namespace fiscal
