#pragma once

#include <QString>

namespace fiscal::core {

// The folder with its separator at the end, ready for a file name: "/" is
// appended unless the path is empty or already ends with "/" (or with the
// "\" of a path written for Windows).
QString AppendTrailingBackslash(const QString& path);

}  // namespace fiscal::core
