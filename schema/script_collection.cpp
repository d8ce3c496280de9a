/*
 * Cuts script text into lines and builds script items from them.
 */
#include "script_collection.h"

namespace fiscal::schema {

QStringList splitLines(const QString& text)
{
    QString t = text;
    // Pairs go first; otherwise "a\r\nb" would gain an empty line between a and b.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // A final line end adds no line: "a\n" gives one line, and an empty text gives none.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

ScriptItem makeItem(const QString& version, const QString& text, const QString& source)
{
    return ScriptItem{QStringLiteral("ver ") + version, version, splitLines(text), source};
}

}  // namespace fiscal::schema
