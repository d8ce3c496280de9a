/*
 * Turns the tax lines of an exit into the entry lines of the receiving branch and lets the user
 * correct them before finishing. The model keeps the posted rows in items_ and at most one row in
 * edit as a separate copy, which postItem checks and writes back; the totals are computed from the
 * posted rows alone. The dialog keeps no data of its own: a signal changes the model inside
 * RunAction, and refresh then rewrites the boxes and the grid from it. The flag filling_ is raised
 * during those writes, so that they are not taken for user edits. Prepara must run before the
 * dialog is used, since it loads the branches, the rows and the digit.
 */
#include "entries/transfer_dialog.h"

#include "entries/entry_posting.h"
#include "entries/tax_line_dialogs.h"

#include "actions/action_runner.h"
#include "fiscal/dm_fiscal.h"
#include "table/sys_dataset.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace fiscal::movements {

namespace {

// Decides whether a code may be chosen; the callers turn an unlisted code into 0, which canFinish
// refuses.
bool listed(const std::vector<TransferChoice>& list, int id)
{
    return std::any_of(list.begin(), list.end(), [id](const TransferChoice& c) { return c.id == id; });
}

}  // namespace

// ---- Model -------------------------------------------------------------------

TransferModel::TransferModel(core::TsysDataModules_Fiscal& fiscal, int company, int branch)
    : fiscal_(fiscal),
      company_(company),
      branch0_(branch),
      // No person yet: only the entry tax list and the entry CFOPs are used.
      entry_(loadEntryContext(fiscal, company, branch, 0, fiscal.PeriodDay(false), QDate()))
{
    // The exit taxes only feed the grid's picker. Totals and rate changes look a row's tax up in
    // entry_, so a tax found only in this list can be picked but adds nothing to the totals.
    for (const db::Row& r : fiscal.tbImposto_Saida()) {
        TaxInfo t;
        t.id = r.value("ID_IMPOSTO").toInt();
        t.kind = r.value("IM_TIPO").toString().trimmed();
        t.description = r.value("IM_DESCRICAO").toString();
        exitTaxes_.push_back(t);
    }
    // The keys are sorted as text, so the CFOP picker does not depend on the order in which the
    // class table returns them.
    entryCfops_ = entry_.cfopClass.keys();
    entryCfops_.sort();

    db::Connection& db = fiscal.database();
    db::ScopedTransaction tx(db);
    // The exit's lines may carry taxes outside the regime's lists.
    for (const db::Row& r : db.selectAll("select ID_IMPOSTO, IM_DESCRICAO from IMPOSTO"))
        descriptions_.insert(r.at(0).toInt(), r.at(1).toString());
    // Read once and kept for the life of the model: prepare and choosePerson check codes against
    // this list, not against the database.
    for (const db::Row& r : db.selectAll("select ID_REPRESENTANTE, RE_RAZAO_SOCIAL from REPRESENTANTE "
                                         "where ID_EMPRESA = :E and RE_TIPO in ('0', '1') "
                                         "order by RE_RAZAO_SOCIAL, ID_REPRESENTANTE",
                                         {{"E", company}}))
        persons_.push_back({r.at(0).toInt(), r.at(1).toString()});
    tx.commit();
}

// Starts over from an exit: the row in edit, the rows and both choices of an earlier call are
// replaced, while the lists read by the constructor stay. The digit is stored as given, because
// postItem later compares every row with it.
void TransferModel::prepare(const std::vector<TaxLine>& exitLines, int exitPerson, const QDate& exitMonth,
                            const QString& entryDigit)
{
    db::Connection& db = fiscal_.database();
    db::ScopedTransaction tx(db);
    branches_.clear();
    // The model's own branch is left out, so goods cannot be transferred to where they already
    // are.
    for (const db::Row& r : db.selectAll("select RID_FILIAL, RFL_NOME from SP_LOCATE_FILIAIS(:D) "
                                         "where RID_EMPRESA = :E and RID_FILIAL <> :F order by RID_FILIAL",
                                         {{"D", exitMonth}, {"E", company_}, {"F", branch0_}}))
        branches_.push_back({r.at(0).toInt(), r.at(1).toString()});
    tx.commit();
    // A single branch is chosen at once, because branchLocked then keeps the user from choosing
    // it. With none the boxes are locked too, but the branch stays 0 and canFinish remains false.
    branch_ = branches_.size() == 1 ? branches_.front().id : 0;

    digit_ = entryDigit;
    editing_.reset();
    editingIndex_ = -1;
    typed_ = false;
    items_.clear();
    // Each line is taken by value, so the caller's exit lines keep their own CFOP.
    for (TaxLine line : exitLines) {
        line.cfop = withCfopDigit(line.cfop, digit_);
        items_.push_back(line);
    }
    person_ = listed(persons_, exitPerson) ? exitPerson : 0;
    recalcTotals();
}

QString TransferModel::taxDescription(int taxId) const
{
    return descriptions_.value(taxId);
}

// Changes the branch alone; the digit, the rates and the totals are left as they are.
void TransferModel::chooseBranch(int id)
{
    if (branchLocked()) return;
    branch_ = listed(branches_, id) ? id : 0;
}

// Applies the receiving side's digit and rate to the rows. The row in edit must be posted first:
// it is a copy outside items_, so the loop below would miss it and its old digit could be refused
// later. If that post throws, the person, the digit and the rows all stay unchanged.
void TransferModel::choosePerson(int id)
{
    // Choosing leaves the grid: its pending row is posted, or nothing changes.
    postItem();
    person_ = listed(persons_, id) ? id : 0;
    // Without both a branch and a listed person there are no two states to compare, so the digit
    // and the rates keep their earlier values.
    if (!canFinish()) return;
    const QDate working = fiscal_.PeriodDay(false);
    const QString personUf =
        fiscal_.GetValueRepresentante(company_, person_, false, QString(), "ID_UF").toString().trimmed();
    // Both rates are read and originRate picks between them by the two states. The branch is
    // looked up at the working day, not at the exit month used to list the branches.
    const Currency external = fiscal_.GetValueRepresentante(company_, person_, false, 0, "UF_ALIQUOTA_EXT").toCurrency();
    const QString branchUf =
        fiscal_.GetValueFilial(company_, branch_, false, QString(), "ID_UF", working).toString().trimmed();
    const Currency internal = fiscal_.GetValueFilial(company_, branch_, false, 0, "UF_ALIQUOTA_INT", working).toCurrency();
    digit_ = cfopDigit(personUf, branchUf);
    const Currency rate = originRate(personUf, external, branchUf, internal);
    // Every row gets the new digit, whatever its tax, so that rows already posted still agree with
    // digit_. Only the ICMS and substitution rows of the entry tax list go on to the new rate,
    // which replaces one typed by hand.
    for (TaxLine& row : items_) {
        row.cfop = withCfopDigit(row.cfop, digit_);
        const TaxInfo* tax = entry_.tax(row.taxId);
        if (!tax || (tax->kind != kind::Icms && tax->kind != kind::Subst)) continue;
        row.rate = rate;
        // When lineTax gives no value the row keeps the tax it had.
        if (auto t = lineTax(row.base, row.rate)) row.tax = *t;
    }
    recalcTotals();
}

// Works on a copy, so items_ changes only when the row is posted. With 3 rows, indexes 0 to 2 open
// a posted row, 3 opens an empty new one, and anything else is ignored. Asking again for the row
// already in edit returns early, which keeps what was typed so far. If the other row's post
// throws, that row stays in edit and this one is not opened.
void TransferModel::editItem(int index)
{
    if (index < 0 || index > static_cast<int>(items_.size())) return;
    if (editing_ && editingIndex_ == index) return;
    postItem();
    editing_ = index < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(index)] : TaxLine{};
    editingIndex_ = index;
    typed_ = false;
}

// Marks the row as typed, so that postItem computes the tax again from the final base and rate.
void TransferModel::setEditedBase(Currency base)
{
    if (!editing_) return;
    editing_->base = base;
    typed_ = true;
    if (auto t = lineTax(editing_->base, editing_->rate)) editing_->tax = *t;
}

void TransferModel::setEditedRate(Currency rate)
{
    if (!editing_) return;
    editing_->rate = rate;
    typed_ = true;
    if (auto t = lineTax(editing_->base, editing_->rate)) editing_->tax = *t;
}

// Checks the row before anything is written, so a refused one stays in edit with its values. With
// digit 1, CFOP 1102 passes while 2102 is refused, and so is an empty CFOP. A tax typed by hand is
// kept when neither base nor rate was typed; otherwise the computed tax replaces it, if lineTax
// gives one.
void TransferModel::postItem()
{
    if (!editing_) return;
    TaxLine& row = *editing_;
    if (row.cfop.left(1) != digit_) throw TransferError(QStringLiteral("Código Fiscal incompatível com o Representante !"));
    if (typed_)
        if (auto t = lineTax(row.base, row.rate)) row.tax = *t;
    // An index equal to the number of rows means a new row, which is appended; a lower one
    // replaces the posted row.
    if (editingIndex_ < static_cast<int>(items_.size())) items_[static_cast<std::size_t>(editingIndex_)] = row;
    else items_.push_back(row);
    // Must come after the copy above, because row refers to the object that cancelItem destroys.
    cancelItem();
    recalcTotals();
}

// Drops the copy in edit; the posted row and the totals are untouched, and a new row simply
// disappears.
void TransferModel::cancelItem()
{
    editing_.reset();
    editingIndex_ = -1;
    typed_ = false;
}

// A row in edit is cancelled rather than posted, so a row with a wrong CFOP can still be removed.
// For a new row that is all, since its index lies past the end of items_.
void TransferModel::removeItem(int index)
{
    if (editing_ && editingIndex_ == index) cancelItem();
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    items_.erase(items_.begin() + index);
    // Keeps the edit on the same row after the ones below move up: with row 3 in edit, removing
    // row 1 makes it row 2. A new row stays just past the end in the same way.
    if (editing_ && editingIndex_ > index) --editingIndex_;
    recalcTotals();
}

// Rebuilds the totals from zero, so it can be called after any change to items_. The accounting
// total is made of the columns that the tax's flags select, not of the row's own accountingValue:
// with base and other flagged, a row of base 100 and other 20 adds 120. Rows whose tax is missing
// from the entry list are skipped.
void TransferModel::recalcTotals()
{
    totals_ = {};
    for (const TaxLine& row : items_) {
        const TaxInfo* tax = entry_.tax(row.taxId);
        if (!tax) continue;
        const AccountingFlags f = accountingFlags(*tax);
        if (f.base) totals_.valorContabil += row.base;
        if (f.tax) totals_.valorContabil += row.tax;
        if (f.exempt) totals_.valorContabil += row.exempt;
        if (f.other) totals_.valorContabil += row.other;
        if (tax->kind == kind::Icms) totals_.icms += row.tax;
        else if (tax->kind == kind::Subst) totals_.subst += row.tax;
        else if (tax->kind == kind::Ipi) totals_.ipi += row.tax;
        else totals_.outro += row.tax;
    }
}

// Posts first, so that a row still in edit counts as an item and its CFOP is checked. Any throw
// means the transfer may not end, and the dialog then stays open.
void TransferModel::finish()
{
    postItem();
    if (!canFinish()) throw core::SilentAbort();
    if (items_.empty()) throw TransferError(QStringLiteral("Transferência deve ter no mínimo 1(um) item !"));
}

// ---- Dialog ------------------------------------------------------------------

namespace {

// A list editor for a grid column: the chosen entry's data goes into the
// cell's user role (the tax), or its text into the cell (the CFOP).
class PickerDelegate : public QStyledItemDelegate {
public:
    // With byData the column stores the chosen id and accepts listed entries only; without it the
    // column stores plain text, and the editor also accepts text outside the list.
    PickerDelegate(std::vector<std::pair<QString, QVariant>> choices, bool byData, QObject* parent)
        : QStyledItemDelegate(parent), choices_(std::move(choices)), byData_(byData)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setEditable(!byData_);
        for (const auto& [text, data] : choices_) box->addItem(text, data);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // A value that is not among the choices finds no entry and leaves the box without a
        // selection.
        if (byData_) box->setCurrentIndex(box->findData(index.data(Qt::UserRole)));
        else box->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // Only the id is written here. The change raises cellChanged, and the refresh after it
        // puts the matching description into the cell.
        if (byData_) model->setData(index, box->currentData(), Qt::UserRole);
        else model->setData(index, box->currentText());
    }

private:
    std::vector<std::pair<QString, QVariant>> choices_;
    bool byData_;
};

QLineEdit* totalEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Tells the key handler which cells to stop at: a missing, empty or zero cell is blank, with a
// percent sign ignored. Text that is not a number counts as filled.
bool blankCell(const QTableWidgetItem* item)
{
    if (!item || item->text().trimmed().isEmpty()) return true;
    const std::optional<Currency> v = Currency::parse(item->text().trimmed().remove(QLatin1Char('%')));
    return v && v->isZero();
}

}  // namespace

TsysDlgTransferencia::TsysDlgTransferencia(core::TsysDataModules_Fiscal& fiscal, int company, int branch,
                                           QWidget* parent)
    : FormDialog(parent, false), model_(fiscal, company, branch)
{
    setWindowTitle(QStringLiteral("Transferência"));
    setHeading(QStringLiteral("Transferência entre Filiais"));
    setDescription(QStringLiteral("Informe abaixo os dados corretos para a Transferência e clique em Finalizar."));

    auto* form = new QFormLayout;
    editFilial = new QLineEdit(this);
    editFilial->setValidator(new QIntValidator(0, 999999, editFilial));
    cboFilial = new QComboBox(this);
    editPessoa = new QLineEdit(this);
    editPessoa->setValidator(new QIntValidator(0, 999999999, editPessoa));
    cboPessoa = new QComboBox(this);
    for (const TransferChoice& p : model_.persons()) cboPessoa->addItem(p.name, p.id);
    auto pair = [this](QWidget* code, QWidget* name) {
        auto* row = new QHBoxLayout;
        row->addWidget(code, 1);
        row->addWidget(name, 4);
        return row;
    };
    form->addRow(QStringLiteral("Transferência para :"), pair(editFilial, cboFilial));
    form->addRow(QStringLiteral("Representante &Destino ( Fornecedor )"), pair(editPessoa, cboPessoa));
    body()->addLayout(form);

    gridItem = new QTableWidget(0, ColumnCount, this);
    gridItem->setHorizontalHeaderLabels({QStringLiteral("Imposto"), QStringLiteral("C.Fiscal"), QStringLiteral("Base"),
                                         QStringLiteral("Aliq%"), QStringLiteral("Vl. Imposto"),
                                         QStringLiteral("Vl. Isentas"), QStringLiteral("Vl. Outras"),
                                         QStringLiteral("Vl.Contabil"), QStringLiteral("Observação")});
    std::vector<std::pair<QString, QVariant>> taxes, cfops;
    for (const TaxInfo& t : model_.exitTaxes()) taxes.emplace_back(t.description, t.id);
    for (const QString& c : model_.entryCfops()) cfops.emplace_back(c, c);
    // The view does not take ownership of a delegate, so the grid is passed as its parent to have
    // it deleted with the grid.
    gridItem->setItemDelegateForColumn(ColImposto, new PickerDelegate(taxes, true, gridItem));
    gridItem->setItemDelegateForColumn(ColCfop, new PickerDelegate(cfops, false, gridItem));
    gridItem->installEventFilter(this);
    body()->addWidget(gridItem);

    auto* totals = new QFormLayout;
    editTotIcms = totalEdit(this);
    editTotSubst = totalEdit(this);
    editTotIpi = totalEdit(this);
    editTotOutro = totalEdit(this);
    editTotValorContabil = totalEdit(this);
    totals->addRow(QStringLiteral("ICMS :"), editTotIcms);
    totals->addRow(QStringLiteral("ICMS Subst. :"), editTotSubst);
    totals->addRow(QStringLiteral("IPI :"), editTotIpi);
    totals->addRow(QStringLiteral("Outros :"), editTotOutro);
    totals->addRow(QStringLiteral("Valor Contábil :"), editTotValorContabil);
    body()->addLayout(totals);

    // Never shown by this dialog, but costCentre returns its text, which is 0 unless other code
    // sets the box.
    editCusto = new QLineEdit(QStringLiteral("0"), this);
    editCusto->setValidator(new QIntValidator(0, 999999999, editCusto));
    editCusto->hide();

    btnFinalizar = new QPushButton(QStringLiteral("&Finalizar"), this);
    btnFinalizar->setEnabled(false);
    addButton(btnFinalizar);
    // Enter moves between the boxes; it must not reach a button and end the dialog.
    for (QPushButton* b : {btnFinalizar, cancelButton()}) b->setAutoDefault(false);

    for (QLineEdit* e : {editFilial, editPessoa, editTotValorContabil})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    // Wraps a choice made in a box. The refresh runs even when the action fails, so the box goes
    // back to what the model holds. The work is captured by value because the connection outlives
    // this constructor.
    auto act = [this](std::function<void()> work) {
        return [this, work] {
            if (filling_) return;
            core::RunAction(work);
            refresh();
        };
    };
    // Leaving a code box unchanged chooses nothing again.
    connect(editFilial, &QLineEdit::editingFinished, this, act([this] {
        if (editFilial->text().toInt() != model_.branch()) model_.chooseBranch(editFilial->text().toInt());
    }));
    connect(cboFilial, &QComboBox::activated, this,
            act([this] { model_.chooseBranch(cboFilial->currentData().toInt()); }));
    connect(editPessoa, &QLineEdit::editingFinished, this, act([this] {
        // Without this comparison, merely passing through the box would run choosePerson and
        // overwrite rates typed by hand.
        if (editPessoa->text().toInt() != model_.person()) model_.choosePerson(editPessoa->text().toInt());
    }));
    // The activated signal comes from the user's pick and not from the index set by refresh.
    // Picking the same name again still runs choosePerson, so the digit and rate are applied anew.
    connect(cboPessoa, &QComboBox::activated, this,
            act([this] { model_.choosePerson(cboPessoa->currentData().toInt()); }));
    connect(gridItem, &QTableWidget::cellChanged, this, [this](int row, int column) { cellEdited(row, column); });
    connect(gridItem, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) { currentRowLeft(row, previousRow); });
    // The dialog closes only when finish succeeded, so after acceptance no row is left in edit and
    // items() is complete.
    connect(btnFinalizar, &QPushButton::clicked, this, [this] {
        const bool done = core::RunAction([this] { model_.finish(); });
        refresh();
        if (done) accept();
    });
    refresh();
}

std::unique_ptr<TsysDlgTransferencia> TsysDlgTransferencia::Cria(core::TsysDataModules_Fiscal& fiscal, int company,
                                                                 int branch, QWidget* parent)
{
    return std::make_unique<TsysDlgTransferencia>(fiscal, company, branch, parent);
}

// Refills the branch list on each call, since it depends on the exit month; the persons were added
// once by the constructor.
void TsysDlgTransferencia::Prepara(const std::vector<TaxLine>& exitLines, int exitPerson, const QDate& exitMonth,
                                   const QString& entryDigit)
{
    model_.prepare(exitLines, exitPerson, exitMonth, entryDigit);
    filling_ = true;
    cboFilial->clear();
    for (const TransferChoice& b : model_.branches()) cboFilial->addItem(b.name, b.id);
    filling_ = false;
    refresh();
}

QString TsysDlgTransferencia::costCentre() const
{
    return editCusto->text();
}

// Writes the whole state of the model into the widgets. It runs after failed actions as well,
// which is how a rejected value leaves its cell.
void TsysDlgTransferencia::refresh()
{
    filling_ = true;
    const bool locked = model_.branchLocked();
    editFilial->setText(model_.branch() > 0 ? QString::number(model_.branch()) : QString());
    // With 0 chosen no entry matches, findData gives -1 and the box is shown empty.
    cboFilial->setCurrentIndex(cboFilial->findData(model_.branch()));
    editFilial->setEnabled(!locked);
    cboFilial->setEnabled(!locked);
    editPessoa->setText(model_.person() > 0 ? QString::number(model_.person()) : QString());
    cboPessoa->setCurrentIndex(cboPessoa->findData(model_.person()));

    // Shows the row in edit over a copy of the posted rows. With 2 posted rows and index 2 in
    // edit, a third row appears; once cancelled, the lower row count removes it again.
    std::vector<TaxLine> rows = model_.items();
    if (model_.isEditing()) {
        const auto at = static_cast<std::size_t>(model_.editingIndex());
        if (at < rows.size()) rows[at] = model_.editing();
        else rows.push_back(model_.editing());
    }
    gridItem->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TaxLine& l = rows[static_cast<std::size_t>(r)];
        const QString cells[ColumnCount] = {model_.taxDescription(l.taxId), l.cfop, moneyText(l.base),
                                            moneyText(l.rate), moneyText(l.tax), moneyText(l.exempt),
                                            moneyText(l.other), moneyText(l.accountingValue), l.note};
        for (int c = 0; c < ColumnCount; ++c) {
            // Items are kept, so that an editor's index stays valid.
            QTableWidgetItem* item = gridItem->item(r, c);
            if (!item) gridItem->setItem(r, c, item = new QTableWidgetItem);
            item->setText(cells[c]);
            // The cell shows the description, while the picker and cellEdited need the id kept in
            // the user role.
            if (c == ColImposto) item->setData(Qt::UserRole, l.taxId);
        }
    }
    const HeaderTotals& t = model_.totals();
    editTotIcms->setText(moneyText(t.icms));
    editTotSubst->setText(moneyText(t.subst));
    editTotIpi->setText(moneyText(t.ipi));
    editTotOutro->setText(moneyText(t.outro));
    editTotValorContabil->setText(moneyText(t.valorContabil));
    btnFinalizar->setEnabled(model_.canFinish());
    filling_ = false;
}

// Takes one changed cell into the model, opening its row for edit first. If another row was in
// edit and its post is refused, the new value is not taken and refresh restores the cell.
void TsysDlgTransferencia::cellEdited(int row, int column)
{
    if (filling_) return;
    core::RunAction([&] {
        model_.editItem(row);
        if (!model_.isEditing() || model_.editingIndex() != row) return;
        TaxLine& l = model_.editing();
        const QTableWidgetItem* item = gridItem->item(row, column);
        const QString text = item->text().trimmed();
        // A percent sign is dropped, so 18% reads as 18; text that cannot be parsed becomes a
        // default Currency instead of an error.
        const Currency value = Currency::parse(QString(text).remove(QLatin1Char('%'))).value_or(Currency());
        switch (column) {
        case ColImposto: l.taxId = item->data(Qt::UserRole).toInt(); break;
        case ColCfop: l.cfop = text; break;
        // Base and rate go through the setters so that the tax follows them; the other columns are
        // stored as typed.
        case ColBase: model_.setEditedBase(value); break;
        case ColAliquota: model_.setEditedRate(value); break;
        case ColImpostoValor: l.tax = value; break;
        case ColIsentas: l.exempt = value; break;
        case ColOutras: l.other = value; break;
        case ColContabil: l.accountingValue = value; break;
        case ColObservacao: l.note = item->text(); break;
        default: break;
        }
    });
    refresh();
}

// Posts the row in edit when the current cell moves to another row. Moves within the row are
// ignored, as are those caused by refresh while it resizes the grid.
void TsysDlgTransferencia::currentRowLeft(int row, int previousRow)
{
    if (filling_ || row == previousRow || !model_.isEditing() || model_.editingIndex() != previousRow) return;
    const bool posted = core::RunAction([this] { model_.postItem(); });
    refresh();
    // A refused row stays the current one, in edit.
    if (!posted) {
        // The flag stops this move back from being handled as one more change of row. The cursor
        // goes to the CFOP, the value that postItem checks.
        filling_ = true;
        gridItem->setCurrentCell(previousRow, ColCfop);
        filling_ = false;
    }
}

bool TsysDlgTransferencia::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != gridItem || event->type() != QEvent::KeyPress) return FormDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int row = gridItem->currentRow();
    const int column = gridItem->currentColumn();
    if (key->key() == Qt::Key_Insert) {
        // The size is the index of a new row. If a new row is already in edit its index is the
        // same, so editItem changes nothing and no second one is opened.
        core::RunAction([this] { model_.editItem(static_cast<int>(model_.items().size())); });
        refresh();
        // After a refused post the index is still that of the old row, so the cursor goes there
        // instead of to a new row.
        if (model_.isEditing()) gridItem->setCurrentCell(model_.editingIndex(), ColImposto);
        return true;
    }
    if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier) && row >= 0) {
        model_.removeItem(row);
        refresh();
        return true;
    }
    const bool next = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (next && !(key->modifiers() & Qt::ShiftModifier) && row >= 0 && column >= 0 && column < ColOutras) {
        // Moves on to the next blank cell and skips the filled ones, stopping at ColContabil at
        // the latest. From the CFOP with base, rate and tax filled and the exempt value zero, it
        // lands on ColIsentas. From ColOutras onwards, and with Shift held, the key is left to the
        // default handling.
        int target = column + 1;
        while (target < ColContabil && !blankCell(gridItem->item(row, target))) ++target;
        gridItem->setCurrentCell(row, target);
        return true;
    }
    return FormDialog::eventFilter(watched, event);
}

}  // namespace fiscal::movements
