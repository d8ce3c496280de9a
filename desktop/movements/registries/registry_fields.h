#pragma once
// The fields of a registry's record, declared from a list of columns: the
// row stamp (user and time) is never shown, nor the keys a window fills by
// itself (the company's and the branch's, where it works on the chosen one).

#include "table/sys_table.h"

#include <QString>

#include <initializer_list>

namespace fiscal::movements::registry {

struct Column {
    const char* name;
    core::FieldType type;
    const char* label;
};

inline void addFields(core::TSysTable& table, std::initializer_list<Column> columns,
                      std::initializer_list<const char*> alsoHidden = {})
{
    for (const auto& c : columns) {
        core::TField& f = table.addField(QString::fromUtf8(c.name), c.type, QString::fromUtf8(c.label));
        const QString n = f.fieldName();
        bool shown = n != QLatin1String("ID_USUARIO") && n != QLatin1String("DT_UPDATE");
        for (const char* hidden : alsoHidden) shown = shown && n != QLatin1String(hidden);
        f.visible = shown;
    }
}

}  // namespace fiscal::movements::registry
