/*
 * Keeps a table in memory and lets one row at a time be inserted or edited. Fields hold no values:
 * each reads and writes through its dataset by column index, which reaches the edit buffer while
 * editing and the current row otherwise. append and edit fill the buffer and a copy of the
 * starting values, post stores the buffer in the rows, and cancel drops it. The dataset must be
 * open before a record is edited, and a field can be set only during an edit. Around these steps
 * the virtual hook runs before the matching event.
 */
#include "table/sys_dataset.h"

namespace fiscal::core {

bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo || t == FieldType::FmtMemo || t == FieldType::FixedChar ||
           t == FieldType::WideString;
}
bool isIntegerType(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Word || t == FieldType::LargeInt ||
           t == FieldType::AutoInc;
}
// Integers are not included, so a test for any number must also ask isIntegerType.
bool isNumericType(FieldType t)
{
    return t == FieldType::Float || t == FieldType::Currency || t == FieldType::BCD;
}
bool isDateType(FieldType t)
{
    return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}

FieldType fieldTypeOf(const db::Value& v)
{
    switch (v.type()) {
    case db::Value::Type::Integer: return FieldType::Integer;
    case db::Value::Type::Decimal: return FieldType::BCD;
    case db::Value::Type::Double: return FieldType::Float;
    case db::Value::Type::Date: return FieldType::Date;
    case db::Value::Type::Time: return FieldType::Time;
    case db::Value::Type::Timestamp: return FieldType::DateTime;
    case db::Value::Type::Blob: return FieldType::Memo;
    case db::Value::Type::Boolean: return FieldType::Boolean;
    // Text and any type not listed above end as String.
    default: return FieldType::String;
    }
}

QString TField::displayText() const
{
    const db::Value& v = value();
    // The format follows the type of the value held, not the declared type of the field.
    switch (v.type()) {
    case db::Value::Type::Date: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case db::Value::Type::Timestamp: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case db::Value::Type::Time: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: break;
    }
    // A date field that holds its text as typed or read ("2026-12-10").
    if (type_ == FieldType::Date && v.type() == db::Value::Type::Text && !v.toString().trimmed().isEmpty()) {
        // Text that cannot be read as a date, by exception or as an invalid result, falls through
        // and is shown as it stands.
        try {
            const QDate d = v.toDate();
            if (d.isValid()) return d.toString(QStringLiteral("dd/MM/yyyy"));
        } catch (const std::exception&) {
        }
    }
    return v.toString();
}

TField::TField(QString name, FieldType type, QString label)
    : name_(std::move(name)), type_(type), label_(std::move(label))
{
}

// Works only for a field made by addField, which sets the owner and index. The reference points
// into the dataset's storage, so it must not be kept across a post, cancel or row change.
const db::Value& TField::value() const { return dataSet_->valueAt(index_); }
void TField::setValue(const db::Value& v) { dataSet_->setValueAt(*this, v); }

db::Value TField::oldValue() const
{
    const auto& ds = *dataSet_;
    // During an insert the starting row is blank, so the old value is null.
    if (ds.state_ == DataSetState::Edit || ds.state_ == DataSetState::Insert)
        return ds.before_.empty() ? db::Value() : ds.before_[static_cast<size_t>(index_)];
    return value();
}

TDataSet::TDataSet(QString name) : name_(std::move(name)) {}
TDataSet::~TDataSet() = default;

TField& TDataSet::addField(const QString& name, FieldType type, const QString& label)
{
    auto f = std::make_unique<TField>(name, type, label);
    f->dataSet_ = this;
    f->index_ = static_cast<int>(fields_.size());
    fields_.push_back(std::move(f));
    // Rows already loaded get a null in the new column, and so do filled edit buffers; otherwise
    // the new index would lie past their end.
    for (auto& r : rows_) r.emplace_back();
    if (!buffer_.empty()) buffer_.emplace_back();
    if (!before_.empty()) before_.emplace_back();
    return *fields_.back();
}

TField* TDataSet::findField(const QString& name) const
{
    // addField accepts duplicate names, and the first one added is found.
    for (const auto& f : fields_)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

TField& TDataSet::fieldByName(const QString& name) const
{
    if (auto* f = findField(name)) return *f;
    throw SysError(QStringLiteral("%1: Campo '%2' não encontrado").arg(name_, name));
}

void TDataSet::clearFields()
{
    // Destroys the field objects, so pointers and references to them held elsewhere become
    // invalid.
    fields_.clear();
    rows_.clear();
    buffer_.clear();
    before_.clear();
    current_ = -1;
}

const db::Value& TDataSet::valueAt(int index) const
{
    // Static because the function returns a reference, which must outlive the call when there is
    // no current row.
    static const db::Value null;
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return buffer_[static_cast<size_t>(index)];
    if (current_ < 0 || current_ >= recordCount()) return null;
    return rows_[static_cast<size_t>(current_)][static_cast<size_t>(index)];
}

void TDataSet::setValueAt(TField& field, const db::Value& v)
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw SysError(QStringLiteral("%1: dataset não está em edição").arg(name_));
    auto& slot = buffer_[static_cast<size_t>(field.index_)];
    // An equal value raises no event, so a handler that writes the same value back does not
    // trigger itself again.
    if (slot == v) return;
    // Stored before the notifications, so handlers already read the new value.
    slot = v;
    doFieldChanged(field);
    if (onFieldChange) onFieldChange(field);
}

void TDataSet::setState(DataSetState s)
{
    if (state_ == s) return;
    state_ = s;
    doStateChanged();
    if (onStateChange) onStateChange(*this);
}

void TDataSet::open()
{
    if (active()) return;
    // Opening loads nothing: it goes to the first of the rows already present, which close leaves
    // in place.
    current_ = rows_.empty() ? -1 : 0;
    eof_ = rows_.empty();
    setState(DataSetState::Browse);
    doAfterOpen();
    if (afterOpen) afterOpen(*this);
}

void TDataSet::close()
{
    if (!active()) return;
    // Drops an unfinished edit without the cancel events.
    buffer_.clear();
    before_.clear();
    setState(DataSetState::Inactive);
    if (afterClose) afterClose(*this);
}

void TDataSet::first()
{
    current_ = rows_.empty() ? -1 : 0;
    eof_ = rows_.empty();
}

bool TDataSet::next()
{
    if (current_ + 1 < recordCount()) {
        ++current_;
        return true;
    }
    // The last row stays current. With two rows the position goes 0, 1, and the next call leaves
    // it at 1 and only sets eof.
    eof_ = true;
    return false;
}

void TDataSet::emptyTable()
{
    if (isEditing()) cancel();
    rows_.clear();
    current_ = -1;
    eof_ = true;
}

void TDataSet::appendRow(const std::vector<db::Value>& values)
{
    std::vector<db::Value> row(fields_.size());
    // Missing values stay null and extra ones are ignored: with three fields, two values leave the
    // third null and a fourth value is dropped.
    for (size_t i = 0; i < row.size() && i < values.size(); ++i) row[i] = values[i];
    rows_.push_back(std::move(row));
    // The loaded row becomes current, so a loader that wants the top row must call first
    // afterwards.
    current_ = recordCount() - 1;
    eof_ = false;
}

std::vector<db::Value> TDataSet::currentValues() const
{
    std::vector<db::Value> out;
    for (const auto& f : fields_) out.push_back(f->value());
    return out;
}

void TDataSet::append()
{
    if (!active()) throw SysError(QStringLiteral("%1: dataset fechado").arg(name_));
    // A pending edit is saved first; if an exception stops that post, no insert begins.
    if (isEditing()) post();
    doBeforeInsert();
    if (beforeInsert) beforeInsert(*this);
    buffer_.assign(fields_.size(), db::Value());
    before_ = buffer_;
    setState(DataSetState::Insert);
    doAfterInsert();
    if (afterInsert) afterInsert(*this);
}

void TDataSet::edit()
{
    if (!active()) throw SysError(QStringLiteral("%1: dataset fechado").arg(name_));
    if (isEditing()) return;
    // With no row to edit, the call starts an insert and raises the insert events instead.
    if (rows_.empty()) {
        append();
        return;
    }
    doBeforeEdit();
    if (beforeEdit) beforeEdit(*this);
    buffer_ = rows_[static_cast<size_t>(current_)];
    before_ = buffer_;
    setState(DataSetState::Edit);
    doAfterEdit();
    if (afterEdit) afterEdit(*this);
}

void TDataSet::post()
{
    if (!isEditing()) return;
    // The dataset is still editing here, so hooks and events may change fields and the changes are
    // stored. An exception leaves the edit open with its data.
    doBeforePost();
    if (beforePost) beforePost(*this);
    if (state_ == DataSetState::Insert) {
        rows_.push_back(buffer_);
        current_ = recordCount() - 1;
    } else {
        rows_[static_cast<size_t>(current_)] = buffer_;
    }
    eof_ = false;
    buffer_.clear();
    before_.clear();
    setState(DataSetState::Browse);
    doAfterPost();
    if (afterPost) afterPost(*this);
}

void TDataSet::cancel()
{
    if (!isEditing()) return;
    if (beforeCancel) beforeCancel(*this);
    // append never moves the position, so cancelling an insert returns to the row that was current
    // before it.
    buffer_.clear();
    before_.clear();
    setState(DataSetState::Browse);
    doAfterCancel();
    if (afterCancel) afterCancel(*this);
}

void TDataSet::deleteRecord()
{
    if (!active() || (rows_.empty() && !isEditing())) return;
    // An inserted row is not in the rows yet, so cancelling is enough and no delete event is
    // raised.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    doBeforeDelete();
    if (beforeDelete) beforeDelete(*this);
    if (state_ == DataSetState::Edit) {
        buffer_.clear();
        before_.clear();
    }
    rows_.erase(rows_.begin() + current_);
    // The index now names the following row, unless the last was removed: deleting index 2 of
    // three rows moves to 1, and deleting the only row gives -1.
    if (current_ >= recordCount()) current_ = recordCount() - 1;
    eof_ = rows_.empty();
    setState(DataSetState::Browse);
    doAfterDelete();
    if (afterDelete) afterDelete(*this);
}

}  // namespace fiscal::core
