/*
 * Builds and runs the search of the locate page. LoadDisplaySettings must come first: it fills the
 * searchable fields, their captions and the order from the form's table definition. BuildLocateSQL
 * then turns a criterion into a statement through BuildLocateStatement, opens it in the form's
 * defQueryLocate and remembers the criterion, so that toggleOrder can repeat the search with
 * another order. selectRow finally hands the chosen row of that same query to the form.
 */
#include "forms/locate_page.h"

#include "utils/sys_utils.h"

namespace fiscal::core {

// The tests run in order and the first match wins. A type that passes none of them gives None, for
// which BuildLocateSQL does not search at all.
LocateKind locateKindOf(FieldType t)
{
    if (isTextType(t)) return LocateKind::Text;
    if (t == FieldType::Date || t == FieldType::DateTime) return LocateKind::Date;
    if (isNumericType(t)) return LocateKind::Numeric;
    if (t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Bytes || t == FieldType::LargeInt)
        return LocateKind::Integer;
    return LocateKind::None;
}

// Assembles the statement line by line; the bounds and the search text are bound as parameters,
// while names and company numbers go into the text. For a numeric field "valor" from 10 to 20 in
// company 1 it reads: select valor ,Id_Empresa from the table where Id_Empresa=1 and valor
// >=:valorInicial and valor <=:valorFinal.
SqlStatement BuildLocateStatement(const QString& tableName, bool multiEmpresa, bool multiFilial,
                                  const QStringList& selectFields, const std::optional<QStringList>& orderFields,
                                  const LocateCriteria& c, CompanyBranch cb)
{
    SqlStatement s;
    auto& L = s.lines;
    L << QStringLiteral("select");
    for (int i = 0; i < selectFields.size(); ++i) {
        if (i > 0) L << QStringLiteral(",");
        L << selectFields[i].toLower();
    }
    // The key column is added only when the list lacks it in whatever case, or it would be
    // selected twice.
    if (multiEmpresa && !selectFields.contains(QStringLiteral("Id_Empresa"), Qt::CaseInsensitive))
        L << QStringLiteral(",Id_Empresa");
    if (multiFilial && !selectFields.contains(QStringLiteral("Id_Filial"), Qt::CaseInsensitive))
        L << QStringLiteral(",Id_Filial");
    // Tells whether a "where" is already written, so that the next test knows if it starts the
    // clause or continues it with "and".
    bool condition = false;
    if (multiEmpresa) {
        L << QStringLiteral("from %1 where").arg(tableName);
        L << QStringLiteral("Id_Empresa=") + QString::number(cb.company);
        if (multiFilial) L << QStringLiteral("and Id_Filial =") + QString::number(cb.branch);
        condition = true;
    } else {
        L << QStringLiteral("from %1").arg(tableName);
    }
    if (c.kind == LocateKind::Numeric || c.kind == LocateKind::Integer || c.kind == LocateKind::Date) {
        // A bound left blank leaves that side open: "Executar Consulta" on
        // a blank range lists every row instead of nothing.
        if (!c.from.isNull()) {
            L << (condition ? QStringLiteral("and ") : QStringLiteral("where ")) + c.field + QStringLiteral(" >=:valorInicial");
            s.params.emplace_back(QStringLiteral("valorInicial"), c.from);
            condition = true;
        }
        if (!c.to.isNull()) {
            L << (condition ? QStringLiteral("and ") : QStringLiteral("where ")) + c.field + QStringLiteral(" <=:valorFinal");
            s.params.emplace_back(QStringLiteral("valorFinal"), c.to);
        }
    } else if (c.kind == LocateKind::Text && c.text.trimmed() != QStringLiteral("*")) {
        // Here "where" gets a line of its own and pre stays empty; with a condition already
        // present pre carries the "and" instead.
        if (!condition) L << QStringLiteral("where ");
        const QString pre = condition ? QStringLiteral("and ") : QString();
        // Fiscal codes are kept as "9.999" but typed as they are spoken,
        // "1102": the digits find the code.
        QString text = c.text;
        if (c.field.compare(QLatin1String("ID_CODIGO_FISCAL"), Qt::CaseInsensitive) == 0) {
            const QString t = c.text.trimmed();
            // Two to four digits get a point after the first: "1102" becomes "1.102", and "11"
            // becomes "1.1", which still works as a prefix. A text already typed with its point is
            // not all digits and stays as it is.
            if (t.size() >= 2 && t.size() <= 4 && IsAllDigits(t)) text = t.left(1) + u'.' + t.mid(1);
        }
        switch (c.match) {
        case TextMatch::Exact:
            L << pre + c.field + QStringLiteral(" =:valorTexto");
            s.params.emplace_back(QStringLiteral("valorTexto"), text);
            break;
        case TextMatch::StartsWith:
        case TextMatch::Contains: {
            // The pattern is a text of its own width: bound as the column's,
            // a whole key with its "%" ("2.102%" against a CHAR(5) code) is
            // refused by the engine as too long.
            const QString pattern = c.match == TextMatch::StartsWith ? text + QLatin1Char('%')
                                                                      : QLatin1Char('%') + text + QLatin1Char('%');
            // The width follows the pattern, wildcards included: "2.102%" is cast to varchar(6),
            // "%2.102%" to varchar(7).
            L << pre + c.field + QStringLiteral(" like cast(:valorTexto as varchar(%1))").arg(pattern.size());
            s.params.emplace_back(QStringLiteral("valorTexto"), pattern);
            break;
        }
        }
    }
    // Without a value there is no "order by" at all. LoadDisplaySettings resets the optional for
    // an empty list, so the keyword is not left without fields.
    if (orderFields) {
        L << QStringLiteral("order by");
        bool before = false;
        if (multiEmpresa) {
            L << QStringLiteral("Id_Empresa ");
            before = true;
        }
        if (multiFilial) L << QStringLiteral(",Id_Filial");
        for (const auto& f : *orderFields) {
            L << (before ? QStringLiteral(",") + f : f);
            before = true;
        }
    }
    return s;
}

// Rebuilds locateFields_, labels_ and order_ together from the table definition. Captions and
// fields are in the same order, which lets kindOfField take an index into fieldCaptions.
void LocatePage::LoadDisplaySettings(bool readFile)
{
    TSysTable& t = form_.defTable;
    if (readFile) t.LoadDisplays();
    QStringList display = t.displayFields();
    for (const auto& k : t.keyFields())
        if (!display.contains(k, Qt::CaseInsensitive)) display << k.toLower();
    // The list completed with the key fields goes back to the table, so the definition and this
    // page agree on what is displayed.
    t.setDisplayFields(display);
    locateFields_ = display;
    labels_.clear();
    for (const auto& f : display) {
        const TField* field = t.findField(f);
        // A name the table does not know is shown as its own caption.
        labels_.emplace_back(f, field ? field->displayLabel() : f);
    }
    if (t.orderFields().isEmpty())
        order_.reset();
    else
        order_ = t.orderFields();
}

QStringList LocatePage::fieldCaptions() const
{
    QStringList out;
    for (const auto& [name, label] : labels_) out << label;
    return out;
}

LocateKind LocatePage::kindOfField(int index) const
{
    // An index outside the list, such as -1 for no selection, counts as a field that cannot be
    // searched.
    if (index < 0 || index >= locateFields_.size()) return LocateKind::None;
    const TField* f = form_.defTable.findField(locateFields_[index]);
    return f ? locateKindOf(f->dataType()) : LocateKind::None;
}

void LocatePage::BuildLocateSQL(const LocateCriteria& criteria)
{
    if (criteria.field.isEmpty() || criteria.kind == LocateKind::None) return;
    SqlWaitCursor cursor;
    TSysQuery& q = form_.defQueryLocate;
    const TSysTable& t = form_.defTable;
    q.close();
    q.clearSql();
    q.sql = BuildLocateStatement(t.tableName, t.multiEmpresa, t.multiFilial, locateFields_, order_, criteria,
                                 t.companyBranch);
    q.open();
    for (const auto& f : q.fields()) {
        // Every column starts hidden and only those with a caption are shown again. Id_Empresa or
        // Id_Filial, when added by the statement alone, therefore stay out of sight.
        f->visible = false;
        for (const auto& [name, label] : labels_)
            if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0) {
                f->setDisplayLabel(label);
                f->visible = true;
            }
    }
    // Reached only after the query has opened, so a search that throws leaves the last good
    // criterion in place. toggleOrder passes last_ itself, which makes this a harmless
    // self-assignment.
    last_ = criteria;
    ran_ = true;
}

bool LocatePage::isOrdered(const QString& field) const
{
    return order_ && order_->contains(field, Qt::CaseInsensitive);
}

// Works on the table's own list and not on order_, which has no value when nothing is ordered. A
// field that enters goes to the end and becomes the last sort key.
void LocatePage::toggleOrder(const QString& field)
{
    QStringList order = form_.defTable.orderFields();
    const QString f = field.toLower();
    if (order.contains(f, Qt::CaseInsensitive))
        order.removeAll(f);
    else
        order << f;
    form_.defTable.setOrderFields(order);
    // With false the settings file is not read again; order_ is rebuilt from the list just stored.
    LoadDisplaySettings(false);
    if (ran_) BuildLocateSQL(last_);
}

// The row counts from zero: row 2 is reached with two steps from the first record. The locate page
// is marked as closed even when the row is out of range and nothing is opened.
void LocatePage::selectRow(int row)
{
    TSysQuery& q = form_.defQueryLocate;
    form_.locateShown = false;
    if (q.isEmpty() || row < 0 || row >= q.recordCount()) return;
    q.first();
    for (int i = 0; i < row; ++i) q.next();
    form_.SelectRecord(q);
}

// Returns the final value to use: 10 and 5 give 10, 5 and 10 keep 10. An empty initial value
// leaves the final one alone.
db::Value LocatePage::adjustFinal(const db::Value& from, const db::Value& to)
{
    if (from.isNull()) return to;
    if (from.type() == db::Value::Type::Date || from.type() == db::Value::Type::Timestamp) {
        // A date range without a valid final date closes on the initial one, whereas an empty
        // numeric final value stays open.
        if (!to.toDate().isValid()) return from;
        return from.toDate() > to.toDate() ? from : to;
    }
    if (to.isNull()) return to;
    const Currency a = from.toCurrency(), b = to.toCurrency();
    return a > b ? from : to;
}

}  // namespace fiscal::core
