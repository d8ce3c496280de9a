#pragma once
// The two text tests the composers share: the species named by a text of
// the layout, and the blank branch column.

#include <QString>

namespace fiscal::sintegra {

// True when the posting's species is part of `names` ("CTR CTRC ..."),
// whatever the case; an empty species is part of nothing.
inline bool occursIn(const QString& species, const QString& names)
{
    return !species.isEmpty() && names.contains(species, Qt::CaseInsensitive);
}

// Nothing but blanks and control characters.
inline bool isBlank(const QString& text)
{
    for (QChar ch : text)
        if (ch.unicode() > u' ') return false;
    return true;
}

}  // namespace fiscal::sintegra
