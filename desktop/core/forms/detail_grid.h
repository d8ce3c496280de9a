#pragma once
// The grid behaviour shared by the registries whose record owns detail
// rows (brackets of a table, taxes of a regime, accounts of a tax ...):
// entering the grid puts the record into edit, a new row takes the
// record's key columns, new rows go through the detail's insert procedure
// and the others through the grid's update statements, and Delete removes
// the current row only while the record is edited, after a question.

#include "forms/data_entry.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace fiscal::core {

// A key column of the detail rows: copied from a column of the record or,
// for a key the record lacks (the current company), given by a function.
struct DetailKey {
    QString column;
    QString masterColumn;
    std::function<db::Value()> value;
};

class DetailGrid {
public:
    // No insert procedure: new rows go through the query's insert statement.
    DetailGrid(DataEntryForm& form, TDetailQuery& query, QString insertProcedure, std::vector<DetailKey> keys,
               QString deleteQuestion);

    TDetailQuery& query() { return query_; }
    TSysStoredProc& insertProcedure() { return insertProc_; }
    const QString& deleteQuestion() const { return deleteQuestion_; }

    // The grid got the focus: the record goes into edit.
    void enter();
    // A new row at the end, its keys taken from the record.
    void append();
    // The grid's Delete key. Outside edit nothing is asked and nothing
    // removed; true when the row went.
    bool deleteCurrent();
    // Copies the record's keys into the row being edited.
    void takeKeys();
    // A column the record fills (not shown for typing).
    bool isKeyColumn(const QString& column) const;

    // A new row's defaults, after the keys.
    std::function<void(TDataSet&)> onNewRow;
    // False makes the grid read-only (no entering, adding or deleting).
    std::function<bool()> editable;

private:
    bool canEdit() const { return !editable || editable(); }
    db::Value keyValue(const DetailKey& key) const;

    DataEntryForm& form_;
    TDetailQuery& query_;
    TSysStoredProc insertProc_;
    std::vector<DetailKey> keys_;
    QString deleteQuestion_;
};

}  // namespace fiscal::core
