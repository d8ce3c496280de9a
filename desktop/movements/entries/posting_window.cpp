/*
 * Drives the header and grid edits that posting windows share. Each change is a step given to act,
 * which runs it and then calls showPosting to redraw from the record. Steps therefore work on the
 * form's datasets and not on the widgets, while the grids are read-only copies refilled from those
 * datasets.
 */
#include "entries/posting_window.h"
#include "entries/tax_line_dialogs.h"

#include "dialogs/message_boxes.h"

#include <QLineEdit>
#include <QTableWidget>

namespace fiscal::movements {

QTableWidget* readOnlyGrid(QWidget* parent, const QStringList& titles)
{
    auto* g = new QTableWidget(0, titles.size(), parent);
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

void fillReadOnlyGrid(QTableWidget* g, core::TDataSet& ds, const QStringList& columns)
{
    // A closed dataset empties the grid, so no rows of an earlier record stay behind.
    g->setRowCount(ds.active() ? ds.recordCount() : 0);
    if (!ds.active()) return;
    ds.first();
    for (int r = 0; r < ds.recordCount(); ++r, ds.next())
        for (int c = 0; c < columns.size(); ++c) {
            const core::TField& f = ds.fieldByName(columns[c]);
            // Null numbers and dates skip the formatting and show their asString text instead of a
            // zero amount.
            const QString text = core::isNumericType(f.dataType()) && !f.isNull() ? moneyText(f.value().toCurrency())
                                 : core::isDateType(f.dataType()) && !f.isNull()
                                     ? f.value().toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                     : f.asString();
            g->setItem(r, c, new QTableWidgetItem(text));
        }
}

PostingWindow::PostingWindow(std::unique_ptr<core::DataEntryForm> form, const QString& title, QWidget* parent)
    : core::TDlgDefault(std::move(form), title, parent)
{
}

void PostingWindow::act(const std::function<void()>& f)
{
    run(f);
    showPosting();
}

void PostingWindow::personTyped()
{
    act([this] {
        PostingForm& f = postingForm();
        const QString typed = editPessoa->text().trimmed();
        core::TField& person = f.defTable.fieldByName(QStringLiteral("ID_REPRESENTANTE"));
        // Unchanged text ends here, so merely leaving the box never puts a browsed record into
        // edit.
        if (typed == person.asString().trimmed()) return;
        if (f.defTable.state() == core::DataSetState::Browse) f.EditRecord();
        // EditRecord may leave the table out of edit; the typed person is then dropped.
        if (!f.defTable.isEditing()) return;
        person.setValue(typed.isEmpty() ? db::Value() : db::Value(typed.toInt()));
    });
}

void PostingWindow::deleteCurrentRow(QTableWidget* grid, core::TDetailQuery& d, bool ask)
{
    const int row = grid->currentRow();
    if (row < 0 || (ask && !core::ConfirmYesNo(QStringLiteral("Excluir registro selecionado?")))) return;
    act([&] {
        // Row and record are matched by position: row 2 is first() plus two next() calls, so the
        // grid must show d in its own order.
        d.first();
        for (int i = 0; i < row; ++i) d.next();
        postingForm().DeleteDetail(d);
    });
}

}  // namespace fiscal::movements
