#pragma once
// A registration form described by a table of its fields: the table, its
// insert procedure, and per field the type, label, validation options and
// the editor that shows it. Most registries need nothing more.

#include "forms/data_entry.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace fiscal::core {

enum class CadEditor { Hidden, Line, Number, Date, Check, Combo, Lookup };

struct CadField {
    QString name;
    FieldType type = FieldType::String;
    QString label;
    CadEditor editor = CadEditor::Line;
    ValidOptions options = 0;
    QString validTable;      // duplicates and foreign values
    int width = 0;           // characters of a text
    int decimals = 0;        // a number's decimals
    // Combo: "value=caption" pairs. Lookup: the table, key and text columns.
    QStringList values;
    QString lookupTable, lookupKey, lookupText;
    // Not a column of the table: the form reads and writes it itself.
    bool calculated = false;
};

class CadForm;

struct CadDescription {
    QString formName;  // e.g. "TDlgCadPais"
    QString caption;
    QString tableName;
    QString insertProcedure;
    bool multiEmpresa = false;
    bool multiFilial = false;
    std::vector<CadField> fields;
    // A registry with rules of its own makes its form here; none: the
    // plain form of the description.
    std::function<std::unique_ptr<CadForm>(const CadDescription&, FormContext, bool rightsPresent, int rights)>
        makeForm;
};

// The countries registry (PAIS, SP_INSERT_PAIS).
const CadDescription& countriesDescription();

class CadForm : public DataEntryForm {
public:
    CadForm(const CadDescription& description, FormContext context, bool rightsPresent, int rights);
    const CadDescription& description() const { return description_; }

private:
    CadDescription description_;
};

}  // namespace fiscal::core
