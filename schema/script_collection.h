#pragma once
// The ordered script items that the updater carries inside itself.

#include <QString>
#include <QStringList>
#include <vector>

namespace fiscal::schema {

struct ScriptItem {
    QString name;     // "ver " followed by the version
    QString version;  // one digit per part, so that text order is version order
    QStringList lines;
    QString source;   // where the text came from (file or generator), for messages
};

// The text split into lines; "\r\n" and "\r" end a line as "\n" does.
QStringList splitLines(const QString& text);
ScriptItem makeItem(const QString& version, const QString& text, const QString& source = {});

// Every item of the manifest, in its order; made at build time.
std::vector<ScriptItem> embeddedScripts();

}  // namespace fiscal::schema
