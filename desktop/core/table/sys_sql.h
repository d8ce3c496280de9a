#pragma once
// Generated SQL of the data-entry forms and reports: selects by AND/OR
// pairs, the last row of a key, and the insert, update and delete of the
// current record, plus stored-procedure parameters filled from a dataset.
// Every value is a bound parameter; table and field names come only from
// code and dataset fields, never from typed text.

#include "settings/working_context.h"
#include "table/sys_dataset.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace fiscal::core {

// A statement as its list of lines plus the values of its parameters.
struct SqlStatement {
    QStringList lines;
    db::Params params;
    QString text() const { return lines.join(QLatin1Char('\n')); }
    const db::Value* param(const QString& name) const;
};

// (field name, display label) rows.
using LabelArray = std::vector<std::pair<QString, QString>>;
using ValueArray = std::vector<db::Value>;

// The arguments of CreateSQLSelect; an absent (Null) array is nullopt.
struct SelectRequest {
    QString tableName;
    bool multiEmpresa = false;
    std::optional<LabelArray> labels;
    std::optional<QStringList> orderFields;
    std::optional<ValueArray> orValues;
    std::optional<QStringList> orFields;
    std::optional<ValueArray> andValues;
    std::optional<QStringList> andFields;
    std::optional<QStringList> selectFields;
    bool multiFilial = false;
};

// The statements as the builders write them (throw SysError on bad arguments).
SqlStatement BuildSelectSQL(const SelectRequest& r, CompanyBranch cb, bool lastIsLike = false);
SqlStatement BuildLastSQL(const QString& tableName, bool multiEmpresa, const QStringList& fields, bool multiFilial,
                          CompanyBranch cb);
SqlStatement BuildInsertSQL(const QString& tableName, const TDataSet& dataset);
// oldStamp: when given, the row is only updated while its DT_UPDATE still
// holds that value, so a change made meanwhile by another user is not
// overwritten (no row is affected).
SqlStatement BuildUpdateSQL(const QString& tableName, bool multiEmpresa, const QStringList& keyFields,
                            const TDataSet& dataset, bool multiFilial, CompanyBranch cb,
                            const db::Value* oldStamp = nullptr);
SqlStatement BuildDeleteSQL(const QString& tableName, bool multiEmpresa, const ValueArray& keyValues,
                            const QStringList& keyFields, bool multiFilial, CompanyBranch cb);

// A query of the fiscal database as a dataset: its statement, and after
// open the rows read with typed fields (in the order of the select list).
class TSysQuery : public TDataSet {
public:
    explicit TSysQuery(db::Connection* connection = nullptr, QString name = {});
    db::Connection* connection = nullptr;
    SqlStatement sql;
    // The parameter values a detail query takes from its master.
    TDataSet* masterSource = nullptr;
    // A statement that only reads: outside a save it runs in the
    // connection's read-only transaction of lookups.
    bool readOnly = false;

    void open() override;   // runs the statement and reads every row
    void close() override;  // the rows are dropped
    long execSQL();         // a statement without a result; rows affected
    void clearSql() { sql = SqlStatement(); }
};

// A stored procedure: the inputs the server lists, filled by name, and the
// outputs of its last run.
class TSysStoredProc {
public:
    explicit TSysStoredProc(db::Connection* connection = nullptr, QString name = {})
        : connection(connection), storedProcName(std::move(name)) {}
    db::Connection* connection = nullptr;
    QString storedProcName;
    int tag = 0;

    bool hasProcedure() const { return connection && !storedProcName.isEmpty(); }
    // Re-reads the parameter list from the server.
    void prepare();
    const QStringList& inputNames() const { return inputs_; }
    void setParam(const QString& name, const db::Value& value);
    const db::Params& params() const { return params_; }
    void execProc();
    const db::Row& outputs() const { return outputs_; }
    void close() { outputs_ = db::Row(); }

private:
    QStringList inputs_;
    db::Params params_;
    db::Row outputs_;
};

// The statements built and run; the company and branch conditions take
// the company and branch of the working context the caller was given.
bool CreateSQLSelect(TSysQuery& query, CompanyBranch cb, const QString& tableName, bool multiEmpresa,
                     const std::optional<LabelArray>& labels, const std::optional<QStringList>& orderFields,
                     const std::optional<ValueArray>& orValues, const std::optional<QStringList>& orFields,
                     const std::optional<ValueArray>& andValues, const std::optional<QStringList>& andFields,
                     const std::optional<QStringList>& selectFields, bool multiFilial);
bool CreateSQLSelect(TSysQuery& query, CompanyBranch cb, const SelectRequest& request);
bool CreateSQLSelectLike(TSysQuery& query, CompanyBranch cb, const SelectRequest& request);
bool CreateSQLLast(TSysQuery& query, CompanyBranch cb, const QString& tableName, bool multiEmpresa,
                   const QStringList& fields, bool multiFilial);
long InsertSQL(TSysQuery& query, const QString& tableName, const TDataSet& dataset);
long UpdateSQL(TSysQuery& query, CompanyBranch cb, const QString& tableName, bool multiEmpresa,
               const QStringList& keyFields, const TDataSet& dataset, bool multiFilial,
               const db::Value* oldStamp = nullptr);
long DeleteSQL(TSysQuery& query, CompanyBranch cb, const QString& tableName, bool multiEmpresa,
               const ValueArray& keyValues, const QStringList& keyFields, bool multiFilial);

// Inputs whose name without its first character names a field take that
// field's value (its new value when asked, else the value before the edit).
void FillProcParams(TSysStoredProc& proc, const TDataSet& dataset, bool useNewValues = true);
void FillProcParamsAndExec(TSysStoredProc& proc, const TDataSet& dataset, bool useNewValues = true);
void ExecStoredProcHelper(TSysStoredProc& proc);
db::Value ReadResultParam(const TSysStoredProc& proc, const QString& name, const db::Value& defaultValue);
void CopyResultParams(TDataSet& dataset, const TSysStoredProc& proc, bool append);

bool FieldIsEmpty(const TField& field);
bool IsBlankText(const QString& text);
int IndexOfName(const QString& name, const std::optional<QStringList>& names);
QString DatabaseKindName(int kind);

// Shows the wait cursor while alive (when the program has one).
class SqlWaitCursor {
public:
    SqlWaitCursor();
    ~SqlWaitCursor();
    SqlWaitCursor(const SqlWaitCursor&) = delete;
    SqlWaitCursor& operator=(const SqlWaitCursor&) = delete;

private:
    bool set_ = false;
};

}  // namespace fiscal::core
