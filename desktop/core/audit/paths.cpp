/*
 * Ends a folder path with a separator, leaving an empty path empty rather than "/".
 */
#include "audit/paths.h"

namespace fiscal::core {

QString AppendTrailingBackslash(const QString& path)
{
    if (path.isEmpty() || path.endsWith(u'/') || path.endsWith(u'\\')) return path;
    return path + u'/';
}

}  // namespace fiscal::core
