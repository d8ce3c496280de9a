/*
 * Ties a detail query to the record of its form by hooking the query's insert and update events. A
 * new row takes the record's keys at once and again when it is written, then goes to the insert
 * procedure or, without one, to the insert statement. The hooks hold this object's address, so it
 * must stay in place as long as the query can fire them.
 */
#include "forms/detail_grid.h"

#include "dialogs/message_boxes.h"

namespace fiscal::core {

DetailGrid::DetailGrid(DataEntryForm& form, TDetailQuery& query, QString insertProcedure, std::vector<DetailKey> keys,
                       QString deleteQuestion)
    : form_(form), query_(query), insertProc_(form.context().database, std::move(insertProcedure)),
      keys_(std::move(keys)), deleteQuestion_(std::move(deleteQuestion))
{
    // Set before addComponent below, since the form tells its detail queries by their master.
    query_.masterSource = &form_.defTable;
    // The select's parameters the record lacks take the keys' values.
    for (const auto& k : keys_)
        if (k.value) query_.extraParams[k.column] = k.value;
    query_.afterInsert = [this](TDataSet& ds) {
        takeKeys();
        if (onNewRow) onNewRow(ds);
    };
    query_.onUpdateRecord = [this](TDetailQuery& d, const TDetailQuery::Pending& change) {
        if (change.kind != UpdateKind::Insert) {
            d.applyUpdate(change);
            return;
        }
        // The record's keys are read again here: a record inserted in this
        // save got them from its own procedure after the row was posted.
        TDetailQuery::Pending keyed = change;
        for (const auto& k : keys_) {
            const db::Value v = keyValue(k);
            // A key still null leaves the row's own value standing.
            if (v.isNull()) continue;
            for (size_t i = 0; i < d.fields().size() && i < keyed.newValues.size(); ++i)
                if (d.fields()[i]->fieldName().compare(k.column, Qt::CaseInsensitive) == 0) keyed.newValues[i] = v;
        }
        if (!insertProc_.hasProcedure()) {
            d.applyUpdate(keyed);
            return;
        }
        // The procedure's parameters are filled from a one-row dataset holding the keyed values,
        // not from the grid's current row, which may be another one.
        auto row = d.rowOf(keyed, true);
        FillProcParamsAndExec(insertProc_, *row, true);
    };
    form_.addComponent(&query_);
}

void DetailGrid::takeKeys()
{
    if (!query_.isEditing()) return;
    // A null key is copied too: under a new record the row keeps a null key until onUpdateRecord
    // reads it again.
    for (const auto& k : keys_)
        if (TField* to = query_.findField(k.column)) to->setValue(keyValue(k));
}

bool DetailGrid::isKeyColumn(const QString& column) const
{
    for (const auto& k : keys_)
        if (k.column.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

db::Value DetailGrid::keyValue(const DetailKey& key) const
{
    // The function wins over masterColumn, and a column the record lacks gives null.
    if (key.value) return key.value();
    const TField* from = form_.defTable.findField(key.masterColumn);
    return from ? from->value() : db::Value();
}

void DetailGrid::enter()
{
    if (canEdit()) form_.EditRecord();
}

void DetailGrid::append()
{
    if (!canEdit()) return;
    if (query_.isEditing()) query_.post();
    form_.AppendDetail(query_);
}

bool DetailGrid::deleteCurrent()
{
    if (!canEdit() || !form_.defTable.isEditing() || query_.isEmpty()) return false;
    if (!ConfirmYesNo(deleteQuestion_)) return false;
    // A row not yet posted has no pending change, so cancelling the insert is enough.
    if (query_.state() == DataSetState::Insert) {
        query_.cancel();
        return true;
    }
    if (query_.isEditing()) query_.post();
    form_.DeleteDetail(query_);
    return true;
}

}  // namespace fiscal::core
