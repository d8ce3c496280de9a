#pragma once
// The locate page of a data-entry form: which fields can be searched and
// how the result is ordered (kept in the table's ".def" file), the search
// statement by one field with a text, integer, numeric or date criterion,
// and opening the chosen row.

#include "forms/data_entry.h"

#include <optional>

namespace fiscal::core {

enum class LocateKind { None = -1, Text = 0, Numeric = 1, Integer = 2, Date = 3 };
enum class TextMatch { StartsWith, Contains, Exact };  // "Iniciado por", "Contendo", "Somente"

// The criteria panel a field type shows.
LocateKind locateKindOf(FieldType type);

struct LocateCriteria {
    LocateKind kind = LocateKind::Text;
    QString field;
    QString text = QStringLiteral("*");
    TextMatch match = TextMatch::StartsWith;
    db::Value from, to;  // valorInicial, valorFinal
};

SqlStatement BuildLocateStatement(const QString& tableName, bool multiEmpresa, bool multiFilial,
                                  const QStringList& selectFields, const std::optional<QStringList>& orderFields,
                                  const LocateCriteria& criteria, CompanyBranch cb);

class LocatePage {
public:
    explicit LocatePage(DataEntryForm& form) : form_(form) {}

    // With readFile the table's settings file is read first; key fields
    // are always searchable.
    void LoadDisplaySettings(bool readFile);
    const QStringList& locateFields() const { return locateFields_; }
    const LabelArray& labels() const { return labels_; }
    const std::optional<QStringList>& orderFields() const { return order_; }
    QStringList fieldCaptions() const;
    LocateKind kindOfField(int index) const;

    // Runs the search into the form's defQueryLocate (nothing without a field).
    void BuildLocateSQL(const LocateCriteria& criteria);
    const LocateCriteria& lastCriteria() const { return last_; }
    // A title click: the field enters or leaves the order and the search runs again.
    void toggleOrder(const QString& field);
    bool isOrdered(const QString& field) const;
    // Opens the row of the result (double click or Enter).
    void selectRow(int row);

    // The range panels: an initial value above the final one moves it up.
    static db::Value adjustFinal(const db::Value& from, const db::Value& to);

private:
    DataEntryForm& form_;
    QStringList locateFields_;
    LabelArray labels_;
    std::optional<QStringList> order_;
    LocateCriteria last_;
    bool ran_ = false;
};

}  // namespace fiscal::core
