#pragma once
// The embedded engine's configuration folder a program starts with: the
// first of its candidates (the installation's copy, then the build's own)
// that holds a firebird.conf.

#include "db/database.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace fiscal::db {

// False when no candidate holds one: the engine keeps its own.
inline bool useFirstEngineConfig(const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate + QStringLiteral("/firebird.conf")).isFile()) {
            useEngineConfig(QDir::cleanPath(candidate));
            return true;
        }
    }
    return false;
}

}  // namespace fiscal::db
