#pragma once
// In-memory datasets of the data-entry forms: typed fields with their
// display attributes, the browse/insert/edit states, rows kept in memory
// and the events forms hook into. No widget lives here; controls bind to
// the fields from outside.

#include "db/database.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace fiscal::core {

// Raised by the table's rules (rights, settings file, code generation).
class EsysDatabaseError : public std::runtime_error {
public:
    explicit EsysDatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Raises the table's error with the message; the action runner shows it.
[[noreturn]] inline void RaiseDatabaseError(const QString& message) { throw EsysDatabaseError(message); }

// Wrong arguments given to the SQL builders.
class SysError : public std::runtime_error {
public:
    explicit SysError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Stops an action without a message of its own.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "silent abort"; }
};

enum class FieldType {
    String, Memo, FmtMemo, FixedChar, WideString,
    SmallInt, Integer, Word, LargeInt, AutoInc,
    Boolean, Float, Currency, BCD,
    Date, Time, DateTime,
    Bytes, VarBytes, Graphic, Other
};

bool isTextType(FieldType t);
bool isIntegerType(FieldType t);  // small-integer, integer, word, large-integer, auto-increment
bool isNumericType(FieldType t);  // float, currency, BCD
bool isDateType(FieldType t);     // date, time, date-time

class TDataSet;

class TField {
public:
    TField(QString name, FieldType type, QString label = {});

    const QString& fieldName() const { return name_; }
    FieldType dataType() const { return type_; }
    QString displayLabel() const { return label_.isEmpty() ? name_ : label_; }
    void setDisplayLabel(const QString& label) { label_ = label; }
    bool visible = true;
    bool readOnly = false;
    bool calculated = false;
    int tag = 0;
    int size = 0;  // text width

    // The value of the current row (the edit buffer while editing).
    const db::Value& value() const;
    void setValue(const db::Value& v);
    bool isNull() const { return value().isNull(); }
    void clear() { setValue(db::Value()); }
    // The value the row held before the edit or insert started.
    db::Value oldValue() const;
    QString asString() const { return value().toString(); }
    // The value as grids and fields show it: dates "dd/MM/yyyy" and
    // moments "dd/MM/yyyy HH:mm:ss", never the ISO text of asString; any
    // other value as asString.
    QString displayText() const;

    TDataSet* dataSet() const { return dataSet_; }

private:
    friend class TDataSet;
    QString name_;
    FieldType type_;
    QString label_;
    TDataSet* dataSet_ = nullptr;
    int index_ = 0;
};

enum class DataSetState { Inactive, Browse, Insert, Edit };

class TDataSet {
public:
    explicit TDataSet(QString name = {});
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    const QString& name() const { return name_; }
    int tag = 0;

    TField& addField(const QString& name, FieldType type, const QString& label = {});
    TField* findField(const QString& name) const;  // case-insensitive
    TField& fieldByName(const QString& name) const; // throws SysError when absent
    const std::vector<std::unique_ptr<TField>>& fields() const { return fields_; }
    void clearFields();

    // State and rows.
    DataSetState state() const { return state_; }
    bool active() const { return state_ != DataSetState::Inactive; }
    bool isEditing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
    virtual void open();
    virtual void close();
    int recordCount() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    int recNo() const { return current_; }
    void first();
    bool next();  // false at the end
    bool eof() const { return eof_; }
    void emptyTable();

    void append();  // insert at the end
    void insert() { append(); }
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Key-setting state: changes do not mark the record modified.
    bool settingKeys = false;

    // Rows loaded by the owner (a query read, a copy).
    void appendRow(const std::vector<db::Value>& values);

    bool disableControls = false;

    // Events; an exception from a "before" event stops the operation.
    std::function<void(TDataSet&)> beforeInsert, afterInsert, beforeEdit, afterEdit, beforePost, afterPost,
        beforeCancel, afterCancel, beforeDelete, afterDelete, afterOpen, afterClose;
    std::function<void(TDataSet&)> onStateChange;
    std::function<void(TField&)> onFieldChange;

    // Row values of every field, in field order, of the current row.
    std::vector<db::Value> currentValues() const;

protected:
    // Hooks for derived datasets, called around the events above.
    virtual void doBeforeInsert() {}
    virtual void doAfterInsert() {}
    virtual void doBeforeEdit() {}
    virtual void doAfterEdit() {}
    virtual void doBeforePost() {}
    virtual void doAfterPost() {}
    virtual void doAfterCancel() {}
    virtual void doBeforeDelete() {}
    virtual void doAfterDelete() {}
    virtual void doAfterOpen() {}
    virtual void doFieldChanged(TField&) {}
    virtual void doStateChanged() {}
    void setState(DataSetState s);

    std::vector<std::vector<db::Value>> rows_;

private:
    friend class TField;
    const db::Value& valueAt(int index) const;
    void setValueAt(TField& field, const db::Value& v);

    QString name_;
    std::vector<std::unique_ptr<TField>> fields_;
    DataSetState state_ = DataSetState::Inactive;
    std::vector<db::Value> buffer_;   // the row being edited or inserted
    std::vector<db::Value> before_;   // the row as it was when the edit started
    int current_ = -1;
    bool eof_ = true;
};

// The field type a value read from the database suggests.
FieldType fieldTypeOf(const db::Value& v);

}  // namespace fiscal::core
