/*
 * Turns field and value lists, or the current record of a dataset, into select, insert, update and
 * delete statements, runs them through a query, and moves values between datasets and stored
 * procedures. The Build functions fill the lines and the parameters of a SqlStatement side by
 * side, so placeholders and parameter names have to stay in step. Their running counterparts close
 * the query, install the new statement and then open or execute it; closing comes first because
 * open returns at once on an active query. The field and text tests near the end also serve the
 * record validation of the table class.
 */
#include "table/sys_sql.h"

#include "utils/wait_cursor.h"

namespace fiscal::core {

namespace {

const QString kMultiFilialError = QStringLiteral("CreateSQLSelect:parametro invalido para multifilial");

// A branch has meaning only inside a company. The rule also protects the text: the branch
// condition starts with "and" and the branch column of an order by starts with a comma, so both
// need the company written before them.
void checkFlags(bool multiEmpresa, bool multiFilial)
{
    if (multiFilial && !multiEmpresa) throw SysError(kMultiFilialError);
}

bool holds(const QStringList& list, const QString& name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

// "select", the columns one per line with "," lines between them, then the
// company, branch and extra columns the list does not hold yet.
void writeColumns(QStringList& lines, const QStringList& select, bool multiEmpresa, bool multiFilial,
                  const QStringList& extra)
{
    // The select list must hold at least one column, since the added columns bring their own
    // leading comma. With select {Nome}, extra {Codigo, nome} and the company flag, the lines are
    // select, nome, ",Id_Empresa" and ",Codigo"; the second nome is dropped because the comparison
    // ignores case.
    lines << QStringLiteral("select");
    QStringList have;
    for (int i = 0; i < select.size(); ++i) {
        if (i > 0) lines << QStringLiteral(",");
        lines << select[i].toLower();
        have << select[i];
    }
    // Adding the column to the list also stops a repeat within the extra fields, for example a
    // field used both as a condition and for ordering. Whole strings are compared, so a qualified
    // or aliased column does not count as the plain name.
    auto add = [&](const QString& column, const QString& line) {
        if (holds(have, column)) return;
        have << column;
        lines << line;
    };
    if (multiEmpresa) add(QStringLiteral("Id_Empresa"), QStringLiteral(",Id_Empresa"));
    if (multiFilial) add(QStringLiteral("Id_Filial"), QStringLiteral(",Id_Filial"));
    for (const auto& f : extra) add(f, QStringLiteral(",") + f);
}

void writeCompanyBranch(QStringList& lines, bool multiEmpresa, bool multiFilial, CompanyBranch cb)
{
    // Both numbers go straight into the text and take no parameter. These are the first conditions
    // after "where", which is why the callers then start with preceded set to true.
    if (multiEmpresa) lines << QStringLiteral("Id_Empresa=") + QString::number(cb.company);
    if (multiFilial) lines << QStringLiteral("and Id_Filial =") + QString::number(cb.branch);
}

db::Value parameterValue(const TField& f)
{
    return f.value();
}

}  // namespace

// The pointer leads into params itself, so it is valid only until that list changes. The first
// match wins, and null means that no parameter has this name.
const db::Value* SqlStatement::param(const QString& name) const
{
    for (const auto& [n, v] : params)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

// Builds the text in the order columns, company and branch, AND pairs, OR pairs, ordering. Fields
// and values pair up by position, and lastIsLike turns the last AND pair into a prefix search.
SqlStatement BuildSelectSQL(const SelectRequest& r, CompanyBranch cb, bool lastIsLike)
{
    checkFlags(r.multiEmpresa, r.multiFilial);
    const QStringList andFields = r.andFields.value_or(QStringList());
    const QStringList orFields = r.orFields.value_or(QStringList());
    const QStringList orderFields = r.orderFields.value_or(QStringList());
    // An absent list counts as empty here, so one field without a value list gives 1 against 0 and
    // throws, while leaving out both lists passes. The value accesses by index further down rely
    // on this check.
    if ((r.andFields || r.andValues) &&
        andFields.size() != static_cast<int>(r.andValues.value_or(ValueArray()).size()))
        throw SysError(QStringLiteral("CreateSQLSelect : parametros invalidos"));
    if ((r.orFields || r.orValues) && orFields.size() != static_cast<int>(r.orValues.value_or(ValueArray()).size()))
        throw SysError(QStringLiteral("CreateSQLSelect : parametros invalidos"));
    const ValueArray andValues = r.andValues.value_or(ValueArray());
    const ValueArray orValues = r.orValues.value_or(ValueArray());

    // Decides whether "where" is written at all, so it has to cover each source of a condition
    // below. A condition added later without being counted here would follow the table name
    // directly.
    const bool anyCondition = r.multiEmpresa || r.multiFilial || !andFields.isEmpty() || !orFields.isEmpty();
    SqlStatement s;
    auto& L = s.lines;
    if (!r.selectFields || r.selectFields->isEmpty()) {
        L << (anyCondition ? QStringLiteral("select * from %1 where ") : QStringLiteral("select * from %1 "))
                 .arg(r.tableName);
    } else {
        // Condition and order columns join an explicit select list, so their values can be read
        // from the opened query even when the caller did not ask for them.
        QStringList extra = andFields;
        extra << orFields << orderFields;
        writeColumns(L, *r.selectFields, r.multiEmpresa, r.multiFilial, extra);
        L << (anyCondition ? QStringLiteral("from %1 where") : QStringLiteral("from %1 ")).arg(r.tableName);
    }
    writeCompanyBranch(L, r.multiEmpresa, r.multiFilial, cb);
    bool preceded = r.multiEmpresa || r.multiFilial;
    // The counter runs on from the AND pairs into the OR pairs, which keeps parameter names apart
    // when a field occurs in both. AND {Codigo} with OR {Nome, Nome} gives Codigo1, Nome2 and
    // Nome3.
    int n = 1;
    for (int i = 0; i < andFields.size(); ++i, ++n) {
        const QString& f = andFields[i];
        const QString p = f + QString::number(n);
        if (lastIsLike && i == andFields.size() - 1) {
            L << (preceded ? QStringLiteral(" and ( ") : QStringLiteral(" ( ")) + f + QStringLiteral(" like :") + p +
                     QStringLiteral(" ) ");
            // The percent sign belongs to the bound value, not to the text. For the value "Mar"
            // the parameter holds "Mar%", which matches entries that begin with Mar.
            s.params.emplace_back(p, db::Value(andValues[static_cast<size_t>(i)].toString() + QLatin1Char('%')));
        } else {
            L << (preceded ? QStringLiteral(" and ( ") : QStringLiteral(" ( ")) + f + QStringLiteral(" =:") + p +
                     QStringLiteral(" ) ");
            s.params.emplace_back(p, andValues[static_cast<size_t>(i)]);
        }
        preceded = true;
    }
    if (!orFields.isEmpty()) {
        // AND binds tighter than OR in SQL. Without the outer parentheses, a row matching the
        // second OR field would pass regardless of its company or the AND pairs. When nothing
        // comes before the OR pairs, no grouping is needed.
        const bool group = preceded;
        if (group) L << QStringLiteral(" and ( ");
        for (int i = 0; i < orFields.size(); ++i, ++n) {
            const QString& f = orFields[i];
            const QString p = f + QString::number(n);
            L << (i == 0 ? QStringLiteral(" ( ") : QStringLiteral(" or ( ")) + f + QStringLiteral(" =:") + p +
                     QStringLiteral(" ) ");
            s.params.emplace_back(p, orValues[static_cast<size_t>(i)]);
        }
        if (group) L << QStringLiteral(" ) ");
    }
    if (r.orderFields) {
        L << QStringLiteral("order by");
        bool before = false;
        if (r.multiEmpresa) {
            L << QStringLiteral("Id_Empresa ");
            before = true;
        }
        // The leading comma is correct because checkFlags has already ensured that Id_Empresa
        // stands before it.
        if (r.multiFilial) L << QStringLiteral(",Id_Filial");
        for (const auto& f : orderFields) {
            L << (before ? QStringLiteral(",") + f : f);
            before = true;
        }
    }
    return s;
}

SqlStatement BuildLastSQL(const QString& tableName, bool multiEmpresa, const QStringList& fields, bool multiFilial,
                          CompanyBranch cb)
{
    // For one field Codigo with the company flag, the ordering reads Id_Empresa, Codigo desc, so
    // the first row carries the highest code of the company. The text sets no row limit; callers
    // look at the row the query stands on after opening.
    checkFlags(multiEmpresa, multiFilial);
    SqlStatement s;
    auto& L = s.lines;
    writeColumns(L, fields, multiEmpresa, multiFilial, {});
    L << (multiEmpresa ? QStringLiteral("from %1 where") : QStringLiteral("from %1 ")).arg(tableName);
    writeCompanyBranch(L, multiEmpresa, multiFilial, cb);
    L << QStringLiteral(" order by ");
    bool before = false;
    if (multiEmpresa) {
        L << QStringLiteral("Id_Empresa");
        before = true;
    }
    if (multiFilial) L << QStringLiteral(",Id_Filial");
    for (const auto& f : fields) {
        L << (before ? QStringLiteral(",") + f : f);
        before = true;
    }
    L << QStringLiteral("desc");
    return s;
}

SqlStatement BuildInsertSQL(const QString& tableName, const TDataSet& dataset)
{
    SqlStatement s;
    QStringList names, params;
    for (const auto& f : dataset.fields()) {
        // Null fields are left out of both lists, so the database applies its own column default.
        // Calculated fields and those with a negative tag are not stored by this statement.
        if (f->calculated || f->tag < 0 || f->isNull()) continue;
        names << (names.isEmpty() ? f->fieldName() : QStringLiteral(",") + f->fieldName());
        params << (params.isEmpty() ? QStringLiteral(":") : QStringLiteral(",:")) + f->fieldName();
        s.params.emplace_back(f->fieldName(), parameterValue(*f));
    }
    // Appending a list to the lines adds its entries one by one, so names and placeholders end up
    // in the same field order.
    s.lines << QStringLiteral("insert into %1 ").arg(tableName) << QStringLiteral("(") << names
            << QStringLiteral(") values (") << params << QStringLiteral(")");
    return s;
}

SqlStatement BuildUpdateSQL(const QString& tableName, bool multiEmpresa, const QStringList& keyFields,
                            const TDataSet& dataset, bool multiFilial, CompanyBranch cb, const db::Value* oldStamp)
{
    checkFlags(multiEmpresa, multiFilial);
    SqlStatement s;
    auto& L = s.lines;
    L << QStringLiteral("update %1 set ").arg(tableName);
    bool first = true;
    for (const auto& f : dataset.fields()) {
        // Unlike the insert, null fields stay in, since an update has to be able to empty a
        // column.
        if (f->calculated || f->tag < 0) continue;
        const QString& n = f->fieldName();
        L << (first ? QString() : QStringLiteral(",")) + n + QStringLiteral("=:") + n;
        first = false;
        db::Value v = f->value();
        const bool numeric = isIntegerType(f->dataType()) || isNumericType(f->dataType());
        // Both the decimal and the double reading must be zero, so a value that one of them still
        // sees as different from zero is kept.
        const bool zero = !v.isNull() && (v.type() == db::Value::Type::Integer || v.type() == db::Value::Type::Decimal ||
                                          v.type() == db::Value::Type::Double) &&
                          v.toDecimal().value == 0 && v.toDouble() == 0.0;
        // A zero in a numeric field whose name contains ID_ is written as null, so it does not act
        // as a reference to a row numbered 0. ID_CLIENTE = 0 becomes null, whereas QUANTIDADE = 0
        // stays 0. The name test is case-sensitive.
        if (numeric && zero) v = n.contains(QStringLiteral("ID_")) ? db::Value() : db::Value(0);
        s.params.emplace_back(n, v);
    }
    L << QStringLiteral("where");
    writeCompanyBranch(L, multiEmpresa, multiFilial, cb);
    bool preceded = multiEmpresa || multiFilial;
    for (const auto& k : keyFields) {
        // The W prefix separates the key being searched from the new value in the set list:
        // CODIGO=:CODIGO sets it, CODIGO =:WCODIGO finds the row.
        L << (preceded ? QStringLiteral(" and ") : QString()) + k + QStringLiteral(" =:") + QStringLiteral("W") + k;
        preceded = true;
        const TField* old = dataset.findField(QStringLiteral("OLD_") + k);
        const TField* key = dataset.findField(k);
        // When the key itself may change, the dataset can carry its former value in a field named
        // OLD_ plus the key, and that one locates the row. Otherwise the current value is used, or
        // null if the dataset lacks the key.
        s.params.emplace_back(QStringLiteral("W") + k, old ? old->value() : key ? key->value() : db::Value());
    }
    // A null stamp adds no condition, because comparing a column with null by "=" matches no row
    // and the update would then affect nothing.
    if (oldStamp && !oldStamp->isNull() && dataset.findField(QStringLiteral("DT_UPDATE"))) {
        L << (preceded ? QStringLiteral(" and ") : QString()) + QStringLiteral("DT_UPDATE =:WDT_UPDATE");
        s.params.emplace_back(QStringLiteral("WDT_UPDATE"), *oldStamp);
    }
    return s;
}

SqlStatement BuildDeleteSQL(const QString& tableName, bool multiEmpresa, const ValueArray& keyValues,
                            const QStringList& keyFields, bool multiFilial, CompanyBranch cb)
{
    checkFlags(multiEmpresa, multiFilial);
    // Values belong to key fields by position. The check comes before the loop that indexes the
    // values, and before a statement with an incomplete key could be built.
    if (static_cast<int>(keyValues.size()) != keyFields.size())
        throw SysError(QStringLiteral("DeleteSQL : parametros invalidos"));
    SqlStatement s;
    auto& L = s.lines;
    L << QStringLiteral("delete from %1 where ").arg(tableName);
    writeCompanyBranch(L, multiEmpresa, multiFilial, cb);
    bool preceded = multiEmpresa || multiFilial;
    for (int i = 0; i < keyFields.size(); ++i) {
        const QString& k = keyFields[i];
        L << (preceded ? QStringLiteral(" and ") : QString()) + k + QStringLiteral(" =:") + k;
        preceded = true;
        s.params.emplace_back(k, keyValues[static_cast<size_t>(i)]);
    }
    return s;
}

// ---- Query and stored procedure -------------------------------------------

TSysQuery::TSysQuery(db::Connection* conn, QString name) : TDataSet(std::move(name)), connection(conn) {}

// Runs the statement and copies the whole result before the fields are touched, so a failure while
// reading leaves the existing field list as it was.
void TSysQuery::open()
{
    if (active()) return;
    if (!connection) throw SysError(QStringLiteral("%1: sem conexão").arg(name()));
    db::Query q(*connection, sql.text());
    q.setReadOnly(readOnly);
    q.bind(sql.params);
    q.execute();
    QStringList names = q.fieldNames();
    std::vector<std::vector<db::Value>> rows;
    while (q.next()) {
        std::vector<db::Value> r;
        for (int i = 0; i < q.row().size(); ++i) r.push_back(q.row().at(i));
        rows.push_back(std::move(r));
    }
    q.close();
    // Keep fields that exist already (with their labels and tags).
    bool same = static_cast<int>(fields().size()) == names.size();
    for (int i = 0; same && i < names.size(); ++i)
        same = fields()[static_cast<size_t>(i)]->fieldName().compare(names[i], Qt::CaseInsensitive) == 0;
    if (!same) {
        clearFields();
        for (int i = 0; i < names.size(); ++i) {
            // The column type comes from the first value that is not null; a column holding
            // nothing but nulls, or a result without rows, falls back to String. When the field
            // names are unchanged this step is skipped and the earlier types stay.
            FieldType t = FieldType::String;
            for (const auto& r : rows)
                if (!r[static_cast<size_t>(i)].isNull()) {
                    t = fieldTypeOf(r[static_cast<size_t>(i)]);
                    break;
                }
            addField(names[i], t);
        }
    }
    rows_.clear();
    for (auto& r : rows) appendRow(r);
    TDataSet::open();
}

void TSysQuery::close()
{
    TDataSet::close();
    rows_.clear();
}

long TSysQuery::execSQL()
{
    if (!connection) throw SysError(QStringLiteral("%1: sem conexão").arg(name()));
    return connection->execute(sql.text(), sql.params);
}

// Drops the outputs and the parameters set so far, so extra values have to be set after this call.
// Without a connection the input list is empty.
void TSysStoredProc::prepare()
{
    close();
    params_.clear();
    inputs_ = connection ? connection->procedureInputs(storedProcName) : QStringList();
}

void TSysStoredProc::setParam(const QString& name, const db::Value& value)
{
    // Replacing an existing entry keeps a name from being passed twice to the procedure.
    for (auto& [n, v] : params_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    params_.emplace_back(name, value);
}

void TSysStoredProc::execProc()
{
    if (!hasProcedure()) throw SysError(QStringLiteral("Procedimento não definido"));
    outputs_ = connection->executeProcedure(storedProcName, params_);
}

// ---- Builders that run ------------------------------------------------------

namespace {

// With no label list the fields stay untouched. With one, a field is shown only if the first row
// matching it by name or by label has a label that is not blank, so a blank label is the way to
// hide a column.
void applyLabels(TDataSet& ds, const std::optional<LabelArray>& labels)
{
    if (!labels) return;
    for (const auto& f : ds.fields()) {
        bool found = false;
        for (const auto& [name, label] : *labels) {
            if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0 ||
                f->fieldName().compare(label, Qt::CaseInsensitive) == 0) {
                if (!IsBlankText(label)) {
                    f->setDisplayLabel(label);
                    found = true;
                }
                break;
            }
        }
        f->visible = found;
    }
}

bool runSelect(TSysQuery& query, CompanyBranch cb, const SelectRequest& r, bool like)
{
    SqlWaitCursor cursor;
    // Clearing before building matters on failure: if the builder throws for bad arguments, the
    // query is left closed and without its previous statement.
    query.close();
    query.clearSql();
    query.sql = BuildSelectSQL(r, cb, like);
    query.open();
    applyLabels(query, r.labels);
    return !query.isEmpty();
}

}  // namespace

bool CreateSQLSelect(TSysQuery& query, CompanyBranch cb, const QString& tableName, bool multiEmpresa,
                     const std::optional<LabelArray>& labels, const std::optional<QStringList>& orderFields,
                     const std::optional<ValueArray>& orValues, const std::optional<QStringList>& orFields,
                     const std::optional<ValueArray>& andValues, const std::optional<QStringList>& andFields,
                     const std::optional<QStringList>& selectFields, bool multiFilial)
{
    // The initializers follow the declaration order of SelectRequest. Several members share a
    // type, so swapping orderFields with orFields would still compile and quietly build a
    // different statement.
    SelectRequest r{tableName, multiEmpresa, labels, orderFields, orValues, orFields, andValues, andFields,
                    selectFields, multiFilial};
    return runSelect(query, cb, r, false);
}

bool CreateSQLSelect(TSysQuery& query, CompanyBranch cb, const SelectRequest& request)
{
    return runSelect(query, cb, request, false);
}

bool CreateSQLSelectLike(TSysQuery& query, CompanyBranch cb, const SelectRequest& request)
{
    // Without AND fields there is nothing to search by prefix, and the request runs as an ordinary
    // select.
    return runSelect(query, cb, request, request.andFields && !request.andFields->isEmpty());
}

bool CreateSQLLast(TSysQuery& query, CompanyBranch cb, const QString& tableName, bool multiEmpresa,
                   const QStringList& fields, bool multiFilial)
{
    SqlWaitCursor cursor;
    query.close();
    query.clearSql();
    query.sql = BuildLastSQL(tableName, multiEmpresa, fields, multiFilial, cb);
    query.open();
    return !query.isEmpty();
}

long InsertSQL(TSysQuery& query, const QString& tableName, const TDataSet& dataset)
{
    SqlWaitCursor cursor;
    query.close();
    query.clearSql();
    query.sql = BuildInsertSQL(tableName, dataset);
    return query.execSQL();
}

long UpdateSQL(TSysQuery& query, CompanyBranch cb, const QString& tableName, bool multiEmpresa,
               const QStringList& keyFields, const TDataSet& dataset, bool multiFilial, const db::Value* oldStamp)
{
    SqlWaitCursor cursor;
    query.close();
    query.clearSql();
    query.sql = BuildUpdateSQL(tableName, multiEmpresa, keyFields, dataset, multiFilial, cb, oldStamp);
    return query.execSQL();
}

long DeleteSQL(TSysQuery& query, CompanyBranch cb, const QString& tableName, bool multiEmpresa,
               const ValueArray& keyValues, const QStringList& keyFields, bool multiFilial)
{
    SqlWaitCursor cursor;
    query.close();
    query.clearSql();
    query.sql = BuildDeleteSQL(tableName, multiEmpresa, keyValues, keyFields, multiFilial, cb);
    return query.execSQL();
}

void FillProcParams(TSysStoredProc& proc, const TDataSet& dataset, bool useNewValues)
{
    proc.prepare();
    for (const auto& input : proc.inputNames()) {
        // An input PCODIGO takes the field CODIGO. An input without such a field gets no parameter
        // here, and the caller can still set it before executing.
        const TField* f = dataset.findField(input.mid(1));
        if (!f) continue;
        proc.setParam(input, useNewValues ? f->value() : f->oldValue());
    }
}

void FillProcParamsAndExec(TSysStoredProc& proc, const TDataSet& dataset, bool useNewValues)
{
    FillProcParams(proc, dataset, useNewValues);
    proc.execProc();
}

void ExecStoredProcHelper(TSysStoredProc& proc) { proc.execProc(); }

db::Value ReadResultParam(const TSysStoredProc& proc, const QString& name, const db::Value& defaultValue)
{
    // Outputs are found under R plus the name, so CODIGO is read from RCODIGO. A missing output
    // and a null one both give the default.
    const QString out = QStringLiteral("R") + name;
    if (!proc.outputs().contains(out)) return defaultValue;
    const db::Value& v = proc.outputs().value(out);
    return v.isNull() ? defaultValue : v;
}

// Copies outputs such as RCODIGO into the field CODIGO and skips nulls, so existing values survive
// them. With append the new row is posted here; otherwise the dataset stays in edit mode, and it
// enters that mode only once a matching output turns up.
void CopyResultParams(TDataSet& dataset, const TSysStoredProc& proc, bool append)
{
    if (append) dataset.append();
    const db::Row& out = proc.outputs();
    for (int i = 0; i < out.size(); ++i) {
        const QString& n = out.names()[i];
        if (!n.startsWith(QLatin1Char('R'), Qt::CaseInsensitive) || out.at(i).isNull()) continue;
        if (TField* f = dataset.findField(n.mid(1))) {
            if (!dataset.isEditing()) dataset.edit();
            f->setValue(out.at(i));
        }
    }
    if (append) dataset.post();
}

// Empty is wider than null: blank text, a zero number, a false boolean and midnight count as empty
// too. Required-field checks built on this therefore reject a 0.
bool FieldIsEmpty(const TField& field)
{
    const db::Value& v = field.value();
    if (v.isNull()) return true;
    const FieldType t = field.dataType();
    if (isTextType(t) || t == FieldType::Date) return v.toString().trimmed().isEmpty();
    if (t == FieldType::Graphic) return false;
    if (t == FieldType::Boolean) return !v.toBool();
    if (isIntegerType(t) || isNumericType(t)) return v.toDecimal().value == 0 && v.toDouble() == 0.0;
    if (t == FieldType::Time) return v.toTime() == QTime(0, 0);
    if (t == FieldType::DateTime) return !v.toDateTime().isValid();
    if (t == FieldType::Bytes || t == FieldType::VarBytes) return v.toBytes().isEmpty();
    return true;
}

bool IsBlankText(const QString& text) { return text.trimmed().isEmpty(); }

// Gives -1 for an absent list as well as for a name that is not in it.
int IndexOfName(const QString& name, const std::optional<QStringList>& names)
{
    if (!names) return -1;
    for (int i = 0; i < names->size(); ++i)
        if (names->at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString DatabaseKindName(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("Interbase");
    case 1: return QStringLiteral("SQL Anywhere");
    case 2: return QStringLiteral("SQL Server");
    case 3: return QStringLiteral("Oracle");
    case 4: return QStringLiteral("DB2");
    default: return QStringLiteral("SGDB unknow");
    }
}

// Remembers whether this object really set the cursor, so the destructor restores nothing it did
// not change. Being a destructor, it also runs when a statement throws.
SqlWaitCursor::SqlWaitCursor() : set_(ShowWaitCursor()) {}

SqlWaitCursor::~SqlWaitCursor()
{
    if (set_) RestoreWaitCursor();
}

}  // namespace fiscal::core
