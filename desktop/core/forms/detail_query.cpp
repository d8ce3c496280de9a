/*
 * Keeps detail rows in memory and records each change to them as a Pending entry for a later
 * write. The before and after hooks of post and delete work in pairs: the first notes what the
 * operation will erase, the second makes the entry. rowIds_ runs parallel to rows_ and gives each
 * row a number that survives deletions above it, so later changes to a row find its earlier entry.
 * applyUpdates writes the entries, then either commitUpdates or cancelUpdates ends the cycle.
 */
#include "forms/detail_query.h"

#include "table/sys_table.h"

#include <QRegularExpression>
#include <algorithm>

namespace fiscal::core {

TDetailQuery::TDetailQuery(db::Connection* c, QString name) : TSysQuery(c, std::move(name)) {}

void TDetailQuery::open()
{
    // An active query is left as it is, so new master values take effect only after a close.
    if (active()) return;
    sql.lines = QStringList{selectText};
    sql.params.clear();
    static const QRegularExpression names(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    for (auto it = names.globalMatch(selectText); it.hasNext();) {
        const QString n = it.next().captured(1);
        // A master field is looked up first and extraParams serves the names it lacks; a name
        // neither knows goes in as null.
        const TField* f = masterSource ? masterSource->findField(n) : nullptr;
        db::Value v = f ? f->value() : db::Value();
        if (!f)
            for (const auto& [name, given] : extraParams)
                if (name.compare(n, Qt::CaseInsensitive) == 0) v = given();
        sql.params.emplace_back(n, v);
    }
    pending_.clear();
    // The shortcut needs the field list of an earlier opening; the first time the engine must be
    // asked, if only to learn the columns.
    if (masterHasNoKey() && !fields().empty()) {
        // Nothing can be stored under a key not given yet; asking would
        // only make the engine walk the master's index for no row.
        rows_.clear();
        TDataSet::open();
    } else {
        TSysQuery::open();
    }
    // The snapshot cancelUpdates goes back to.
    readRows_ = rows_;
    rowIds_.clear();
    for (size_t i = 0; i < rows_.size(); ++i) rowIds_.push_back(nextId_++);
}

bool TDetailQuery::masterHasNoKey() const
{
    const auto* table = dynamic_cast<const TSysTable*>(masterSource);
    if (!table || table->keyFields().isEmpty()) return false;
    // The select names a key field of the master that is still empty (a new
    // record before its insert gave it one).
    for (const QString& key : table->keyFields()) {
        const TField* f = table->findField(key);
        if (!f || !f->isNull()) continue;
        for (const auto& [name, value] : sql.params)
            if (name.compare(key, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

void TDetailQuery::doBeforePost()
{
    // Taken before the post, which ends the Insert state and the old values with it.
    posting_ = Pending{state() == DataSetState::Insert ? UpdateKind::Insert : UpdateKind::Modify, {}, {}, 0};
    for (const auto& f : fields()) posting_.oldValues.push_back(f->oldValue());
    if (posting_.kind == UpdateKind::Modify) posting_.rowId = rowIds_[static_cast<size_t>(recNo())];
}

void TDetailQuery::doAfterPost()
{
    posting_.newValues = currentValues();
    if (posting_.kind == UpdateKind::Insert) {
        posting_.rowId = nextId_++;
        // The number goes to the back, so rowIds_ stays in step as long as a new row is the last
        // of rows_.
        rowIds_.push_back(posting_.rowId);
    }
    if (!cachedUpdates) {
        if (onUpdateRecord) onUpdateRecord(*this, posting_);
        else applyUpdate(posting_);
        return;
    }
    // A row changed again stays one change (an insert stays an insert) with its last values.
    for (auto& p : pending_)
        if (p.rowId == posting_.rowId && p.kind != UpdateKind::Delete) {
            // The old values of the first change stay: a field going from 10 to 20 and then to 30
            // is written once, with 10 as old and 30 as new.
            p.newValues = posting_.newValues;
            return;
        }
    pending_.push_back(posting_);
}

void TDetailQuery::doBeforeDelete()
{
    deleting_ = recNo();
    deletedValues_ = currentValues();
}

void TDetailQuery::doAfterDelete()
{
    if (deleting_ < 0 || deleting_ >= static_cast<int>(rowIds_.size())) return;
    const long id = rowIds_[static_cast<size_t>(deleting_)];
    rowIds_.erase(rowIds_.begin() + deleting_);
    deleting_ = -1;
    // A row inserted and deleted before the save leaves no entry at all. An earlier Modify stays,
    // because it is written first and the delete's old values are those it leaves in the database.
    for (auto it = pending_.begin(); it != pending_.end(); ++it)
        if (it->rowId == id && it->kind == UpdateKind::Insert) {
            pending_.erase(it);
            return;
        }
    Pending p{UpdateKind::Delete, deletedValues_, deletedValues_, id};
    if (!cachedUpdates) {
        if (onUpdateRecord) onUpdateRecord(*this, p);
        else applyUpdate(p);
        return;
    }
    pending_.push_back(p);
}

db::Params TDetailQuery::paramsFor(const QString& text, const Pending& p) const
{
    db::Params out;
    static const QRegularExpression names(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    for (auto it = names.globalMatch(text); it.hasNext();) {
        const QString n = it.next().captured(1);
        db::Value v;
        bool found = false;
        // ":OLD_CODE" is looked up as CODE among the old values, ":CODE" among the new ones.
        const QString bare = n.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive) ? n.mid(4) : n;
        const bool old = bare != n;
        for (size_t i = 0; i < fields().size(); ++i)
            if (fields()[i]->fieldName().compare(bare, Qt::CaseInsensitive) == 0) {
                const auto& vals = old ? p.oldValues : p.newValues;
                if (i < vals.size()) v = vals[i];
                found = true;
                break;
            }
        // A new line takes the master's link (and a master's generated id).
        const bool link = std::any_of(sql.params.begin(), sql.params.end(),
                                      [&](const auto& p) { return p.first.compare(n, Qt::CaseInsensitive) == 0; });
        // For example, a new line whose link is null takes the number the master's insert has just
        // produced, provided the select names that link as a parameter.
        if ((!found || (v.isNull() && !old && link)) && masterSource)
            if (const TField* f = masterSource->findField(n)) v = f->value();
        out.emplace_back(n, v);
    }
    return out;
}

void TDetailQuery::applyUpdate(const Pending& p)
{
    const QString& text = p.kind == UpdateKind::Insert ? insertSql : p.kind == UpdateKind::Modify ? modifySql : deleteSql;
    // A kind of change without a statement writes nothing.
    if (text.isEmpty() || !connection) return;
    connection->execute(text, paramsFor(text, p));
}

void TDetailQuery::applyUpdates()
{
    // The entries are kept after writing, so a save that is rolled back can write them again in
    // its next round.
    for (const auto& p : pending_) {
        if (onUpdateRecord) onUpdateRecord(*this, p);
        else applyUpdate(p);
    }
}

void TDetailQuery::commitUpdates()
{
    pending_.clear();
    readRows_ = rows_;
}

void TDetailQuery::cancelUpdates()
{
    // The open edit is dropped first, before the rows under it are replaced.
    if (isEditing()) cancel();
    pending_.clear();
    rows_ = readRows_;
    rowIds_.clear();
    for (size_t i = 0; i < rows_.size(); ++i) rowIds_.push_back(nextId_++);
    first();
}

std::unique_ptr<TDataSet> TDetailQuery::rowOf(const Pending& p, bool newValues) const
{
    // The fields are added in this query's order, because the values of a change are matched to
    // them by position.
    auto ds = std::make_unique<TDataSet>(name());
    for (const auto& f : fields()) ds->addField(f->fieldName(), f->dataType(), f->displayLabel());
    ds->appendRow(newValues ? p.newValues : p.oldValues);
    ds->open();
    return ds;
}

}  // namespace fiscal::core
