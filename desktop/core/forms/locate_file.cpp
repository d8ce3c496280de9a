/*
 * Searches one table, lists the rows in a modal dialog and hands back the key values of the chosen
 * one. LocateAndPick turns a request into the dialog's inputs and copies the pick into the target
 * dataset. In between, execute runs the query through LocateFileSearch and fills the grid, and
 * choose reads the keys from that same result. Positions tie these steps together: a combo index
 * is a search field index, and a grid row is a result row.
 */
#include "forms/locate_file.h"

#include "forms/grid_columns.h"

#include "dialogs/message_boxes.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fiscal::core {

LocateFileSearch::LocateFileSearch(db::Connection* connection, LocateFileInputs inputs)
    : inputs_(std::move(inputs)), qryLocate_(connection, QStringLiteral("qryLocate"))
{
}

bool LocateFileSearch::search(int fieldIndex, const QString& text, bool partial)
{
    // A lone "*" adds no condition of its own, so it lists every row the fixed filters let
    // through, whether the search is exact or partial.
    const bool all = text.trimmed() == QStringLiteral("*");
    SelectRequest r;
    r.tableName = inputs_.tableName;
    r.multiEmpresa = inputs_.multiEmpresa;
    r.multiFilial = inputs_.multiFilial;
    r.labels = inputs_.labels;
    r.orderFields = inputs_.orderFields;
    r.orFields = inputs_.orFields;
    r.orValues = inputs_.orValues;
    r.selectFields = inputs_.searchFields;
    QStringList af = inputs_.andFields.value_or(QStringList());
    ValueArray av = inputs_.andValues.value_or(ValueArray());
    // An index outside the field list, such as the -1 of an empty combo, also leaves only the
    // fixed filters.
    const bool typed = !all && fieldIndex >= 0 && fieldIndex < inputs_.searchFields.size();
    if (typed) {
        af << inputs_.searchFields[fieldIndex];
        av.push_back(text);
    }
    // Names and values pair by position, so the caller's two lists must be equally long: one fixed
    // filter plus the typed text gives two entries in each, the typed one last. With neither, both
    // stay unset instead of becoming empty lists.
    if (inputs_.andFields || typed) {
        r.andFields = af;
        r.andValues = av;
    }
    const CompanyBranch cb = inputs_.companyBranch;
    return typed && partial ? CreateSQLSelectLike(qryLocate_, cb, r) : CreateSQLSelect(qryLocate_, cb, r);
}

// Moves the result's cursor to the row counted from the first record, so the grid must keep the
// result's order. A row out of range gives an empty array.
ValueArray LocateFileSearch::pick(int row)
{
    ValueArray out;
    if (row < 0 || row >= qryLocate_.recordCount()) return out;
    qryLocate_.first();
    for (int i = 0; i < row; ++i) qryLocate_.next();
    for (const auto& k : inputs_.keyFields) {
        const TField* f = qryLocate_.findField(k);
        // A key missing from the result still takes a place, so later values stay aligned with
        // their names.
        out.push_back(f ? f->value() : db::Value());
    }
    return out;
}

TDlgLocateFile::TDlgLocateFile(db::Connection* connection, LocateFileInputs inputs, QWidget* parent)
    : QDialog(parent), search_(connection, std::move(inputs))
{
    setWindowTitle(QStringLiteral("Pesquisa"));
    auto* v = new QVBoxLayout(this);
    auto* head = new QLabel(QStringLiteral("Pesquisa de Registros"));
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    v->addWidget(head);
    v->addWidget(new QLabel(QStringLiteral("Selecione abaixo o registro desejado a ser retornado à Janela anterior.")));
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Campos para Pesquisa")));
    combo_ = new QComboBox;
    combo_->setObjectName(QStringLiteral("ComboBoxLocate"));
    combo_->addItems(search_.inputs().captions);
    left->addWidget(combo_);
    row->addLayout(left);
    auto* mid = new QVBoxLayout;
    mid->addWidget(new QLabel(QStringLiteral("Texto para Pesquisa")));
    edit_ = new QLineEdit;
    edit_->setObjectName(QStringLiteral("EditLocate"));
    mid->addWidget(edit_);
    row->addLayout(mid, 1);
    run_ = new QPushButton(QStringLiteral("Executar"));
    run_->setObjectName(QStringLiteral("btnExecutar"));
    run_->setToolTip(QStringLiteral("Executar Pesquisa"));
    // Enter in the text box already runs the search through returnPressed; an auto-default button
    // would be clicked by the same key.
    run_->setAutoDefault(false);
    row->addWidget(run_);
    auto* kind = new QGroupBox(QStringLiteral("Tipo pesquisa: "));
    kind->setObjectName(QStringLiteral("rdgTipoPesquisa"));
    auto* kh = new QHBoxLayout(kind);
    exact_ = new QRadioButton(QStringLiteral("Exata"));
    partial_ = new QRadioButton(QStringLiteral("Parcial"));
    exact_->setChecked(true);
    kh->addWidget(exact_);
    kh->addWidget(partial_);
    row->addWidget(kind);
    v->addLayout(row);
    grid_ = new QTableWidget;
    grid_->setObjectName(QStringLiteral("DbGridLocate"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton(QStringLiteral("&OK"));
    ok_->setObjectName(QStringLiteral("btnOK"));
    ok_->setEnabled(false);
    ok_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("&Cancelar"));
    cancel_->setObjectName(QStringLiteral("btnCancelar"));
    cancel_->setAutoDefault(false);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    v->addLayout(buttons);

    connect(run_, &QPushButton::clicked, this, &TDlgLocateFile::execute);
    // Enter on a blank text does nothing, while the button searches without this check.
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        if (combo_->currentIndex() >= 0 && !IsBlankText(edit_->text())) execute();
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { choose(); });
    connect(ok_, &QPushButton::clicked, this, &TDlgLocateFile::choose);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TDlgLocateFile::execute()
{
    try {
        const bool rows = search_.search(combo_->currentIndex(), edit_->text(), partial_->isChecked());
        TSysQuery& q = search_.result();
        // Maps grid columns to field indexes: with fields 0, 1 and 2 and the middle one hidden it
        // holds 0 and 2, so grid column 1 shows field 2.
        std::vector<int> shown;
        QStringList titles;
        for (size_t i = 0; i < q.fields().size(); ++i)
            if (q.fields()[i]->visible) {
                shown.push_back(static_cast<int>(i));
                titles << q.fields()[i]->displayLabel();
            }
        // Also drops the old titles, so it comes before the new ones are set.
        grid_->clear();
        grid_->setColumnCount(static_cast<int>(shown.size()));
        grid_->setHorizontalHeaderLabels(titles);
        grid_->setRowCount(q.recordCount());
        q.first();
        for (int r = 0; r < q.recordCount(); ++r) {
            for (size_t c = 0; c < shown.size(); ++c)
                grid_->setItem(r, static_cast<int>(c),
                               new QTableWidgetItem(q.fields()[static_cast<size_t>(shown[c])]->displayText()));
            q.next();
        }
        FitColumnsToTitles(grid_);
        // After a hit the first row is ready to choose and the text box is emptied; after a miss
        // the text stays for correction.
        if (rows) {
            grid_->setFocus();
            grid_->selectRow(0);
            edit_->clear();
        }
        ok_->setEnabled(rows);
    } catch (const std::exception& e) {
        // The failure ends here in a message box, since an exception must not leave a Qt slot.
        const auto* dbe = dynamic_cast<const db::Error*>(&e);
        const auto* se = dynamic_cast<const SysError*>(&e);
        const QString message = dbe ? dbe->message() : se ? se->message() : QString::fromUtf8(e.what());
        ShowErrorMessage(QStringLiteral("Pesquisa inválida!!!\nErro original: ") + message);
    }
}

void TDlgLocateFile::choose()
{
    // A double click does not pass through the OK button's enabled state, so the result is checked
    // again. It is also empty before the first search.
    if (search_.result().isEmpty()) return;
    const int row = grid_->currentRow() >= 0 ? grid_->currentRow() : 0;
    picked_ = search_.pick(row);
    accept();
}

bool LocateAndPick(const LocateAndPickRequest& req, db::Connection* connection,
                   const std::function<bool(TDlgLocateFile&)>& exec)
{
    LocateFileInputs in;
    in.tableName = req.tableName;
    in.multiEmpresa = req.multiEmpresa;
    in.multiFilial = req.multiFilial;
    in.companyBranch = req.companyBranch;
    in.andFields = req.andFields;
    in.andValues = req.andValues;
    in.orFields = req.orFields;
    in.orValues = req.orValues;
    in.keyFields = req.keyFields;
    LabelArray labels;
    int preselect = -1;
    if (req.source)
        for (const auto& f : req.source->fields()) {
            if (!f->visible || f->readOnly || f->calculated) continue;
            // The size before the append is the index this field is about to get, in the combo as
            // well.
            if (f->fieldName().compare(req.searchField, Qt::CaseInsensitive) == 0) preselect = in.searchFields.size();
            in.searchFields << f->fieldName();
            in.captions << f->displayLabel();
            labels.emplace_back(f->fieldName(), f->displayLabel());
        }
    in.labels = labels;
    TDlgLocateFile dlg(connection, in);
    if (!req.caption.isEmpty()) dlg.setWindowTitle(req.caption);
    if (preselect >= 0) dlg.comboBoxLocate()->setCurrentIndex(preselect);
    (req.exact ? dlg.exata() : dlg.parcial())->setChecked(true);
    const bool ok = exec ? exec(dlg) : dlg.exec() == QDialog::Accepted;
    // A custom exec must both return true and leave the dialog accepted; otherwise no dataset is
    // touched.
    if (!ok || dlg.result() != QDialog::Accepted) return false;
    // The master enters edit before its detail, and both do so even when no value ends up copied.
    if (req.targetMaster && !req.targetMaster->isEditing()) req.targetMaster->edit();
    if (req.target && !req.target->isEditing()) req.target->edit();
    const ValueArray& values = dlg.picked();
    for (int i = 0; i < req.targetFields.size() && i < static_cast<int>(values.size()); ++i) {
        const db::Value& v = values[static_cast<size_t>(i)];
        // A null or blank key leaves the target field as it was. With two targets and picked
        // values 7 and null, the first becomes 7 and the second keeps its value.
        if (v.isNull() || IsBlankText(v.toString())) continue;
        if (TField* f = req.target ? req.target->findField(req.targetFields[i]) : nullptr) f->setValue(v);
    }
    return true;
}

}  // namespace fiscal::core
