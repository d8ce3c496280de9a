#pragma once
// How the generators spell a published name: capitals without accents, the
// other marks (apostrophes, hyphens) kept.
#include <QString>

inline QString plainCapitals(const QString& s)
{
    const QString d = s.normalized(QString::NormalizationForm_KD);
    QString out;
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out.toUpper();
}
