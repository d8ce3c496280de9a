/*
 * Edits the tax lines of a posting in a row of boxes above a grid. Selecting a grid row copies
 * that line into the boxes, and a button or Enter in the last box builds a TaxLine from them and
 * posts it through the host. Changes run inside host_.act, which shows the record afterwards, so
 * the grid is a picture of the engine's lines and its row number is the index of the line.
 * taxTyped_ records whether the tax box was typed by hand or follows base and rate, which decides
 * the tax that is posted.
 */
#include "entries/tax_lines_editor.h"

#include "entries/tax_line_dialogs.h"

#include "dialogs/message_boxes.h"
#include "table/sys_sql.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fiscal::movements {

namespace {

// Empty or unreadable boxes count as zero, which is why showNewLine can leave the amounts blank.
Currency money(const QLineEdit* edit)
{
    return moneyValue(edit).value_or(Currency());
}

}  // namespace

TaxLinesEditor::TaxLinesEditor(TaxLinesHost host, const std::vector<std::pair<QString, int>>& taxes,
                               const std::vector<std::pair<QString, int>>& costCentres, QWidget* parent)
    : QWidget(parent), host_(std::move(host))
{
    auto* tv = new QVBoxLayout(this);
    tv->setContentsMargins(0, 0, 0, 0);
    auto* editor = new QHBoxLayout;
    cboImposto = new QComboBox(this);
    cboImposto->setObjectName(QStringLiteral("cboImposto"));
    // The id travels as item data: showInEditor finds the entry by it and postEditedLine reads it
    // back, so the order and wording of the list are free to change.
    for (const auto& [description, id] : taxes) cboImposto->addItem(description, id);
    editCfop = new QLineEdit(this);
    // The mask takes four digits and sets the point itself. The point is part of text(), so
    // setCfop receives the form "5.102".
    editCfop->setInputMask(QStringLiteral("9.999"));
    editBase = new QLineEdit(this);
    editAliq = new QLineEdit(this);
    editImpostoValor = new QLineEdit(this);
    editIsentas = new QLineEdit(this);
    editOutras = new QLineEdit(this);
    cboCusto = new QComboBox(this);
    cboCusto->setToolTip(QStringLiteral("Custo"));
    for (const auto& [description, id] : costCentres) cboCusto->addItem(description, id);
    editObservacao = new QLineEdit(this);
    editObservacao->setMaxLength(100);
    const std::pair<QLineEdit*, const char*> hints[] = {
        {editCfop, "C.Fiscal"},            {editBase, "Base"},               {editAliq, "Aliq%"},
        {editImpostoValor, "Vl. Imposto"}, {editIsentas, "Vl. Isentas"},     {editOutras, "Vl. Outras"},
        {editObservacao, "Observação"}};
    for (const auto& [box, hint] : hints) {
        box->setPlaceholderText(QString::fromUtf8(hint));
        box->setToolTip(QString::fromUtf8(hint));
    }
    // Wide enough for an amount in the millions, the CFOP and the rate.
    const int amountWidth = editBase->fontMetrics().horizontalAdvance(QStringLiteral("9.999.999,99")) + 16;
    for (QLineEdit* box : {editBase, editImpostoValor, editIsentas, editOutras}) box->setMinimumWidth(amountWidth);
    editCfop->setMinimumWidth(editCfop->fontMetrics().horizontalAdvance(QStringLiteral("9.9999")) + 16);
    editAliq->setMinimumWidth(editAliq->fontMetrics().horizontalAdvance(QStringLiteral("999,99")) + 16);
    editObservacao->setMinimumWidth(editObservacao->fontMetrics().horizontalAdvance(QStringLiteral("Observação")) + 40);
    cboImposto->setMinimumContentsLength(14);
    cboImposto->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    btnIncluirItem = new QPushButton(QStringLiteral("Incluir"), this);
    btnAlterarItem = new QPushButton(QStringLiteral("Alterar"), this);
    btnExcluirItem = new QPushButton(QStringLiteral("Excluir"), this);
    // Two rows: on one the figures of the line, on the other its cost centre,
    // note and buttons, so that the page fits beside the side panel of a
    // 1366-pixel screen without scrolling sideways.
    for (QWidget* w : std::initializer_list<QWidget*>{cboImposto, editCfop, editBase, editAliq, editImpostoValor,
                                                      editIsentas, editOutras})
        editor->addWidget(w);
    tv->addLayout(editor);
    auto* editorNote = new QHBoxLayout;
    editorNote->addWidget(cboCusto);
    editorNote->addWidget(editObservacao, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{btnIncluirItem, btnAlterarItem, btnExcluirItem})
        editorNote->addWidget(w);
    tv->addLayout(editorNote);
    const QStringList titles = {QStringLiteral("Imposto"),     QStringLiteral("C.Fiscal"),    QStringLiteral("Base"),
                                QStringLiteral("Aliq%"),       QStringLiteral("Vl. Imposto"), QStringLiteral("Vl. Isentas"),
                                QStringLiteral("Vl. Outras"),  QStringLiteral("Vl.Contabil"), QStringLiteral("Observação")};
    GridItem = new QTableWidget(0, titles.size(), this);
    GridItem->setHorizontalHeaderLabels(titles);
    GridItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridItem->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridItem->setSelectionMode(QAbstractItemView::SingleSelection);
    GridItem->horizontalHeader()->setSectionsClickable(true);
    tv->addWidget(GridItem, 1);

    // -1 stands for a new line, whatever row is selected in the grid.
    connect(btnIncluirItem, &QPushButton::clicked, this, [this] { postEditedLine(-1); });
    // With no current row this passes -1 too, and the boxes are then posted as a new line.
    connect(btnAlterarItem, &QPushButton::clicked, this, [this] { postEditedLine(GridItem->currentRow()); });
    connect(btnExcluirItem, &QPushButton::clicked, this, [this] {
        // The row is read before the question and captured by value, so the line deleted is the
        // one that was current at the click.
        const int row = GridItem->currentRow();
        if (row >= 0 && core::ConfirmYesNo(QStringLiteral("Excluir registro selecionado?")))
            host_.act([&] { host_.deleteLine(row); });
    });
    // Fires for the user's selection; showLines blocks the grid's signals while it rebuilds and
    // reselects.
    connect(GridItem, &QTableWidget::itemSelectionChanged, this, [this] { lineSelected(); });
    connect(GridItem->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { GridItemTitleButtonClick(column); });
    // The grid is watched for Insert and Delete, the boxes and combos for Enter.
    for (QWidget* w : std::initializer_list<QWidget*>{GridItem, cboImposto, editCfop, editBase, editAliq,
                                                      editImpostoValor, editIsentas, editOutras, cboCusto,
                                                      editObservacao})
        w->installEventFilter(this);
    // The tax value follows base and rate as they are typed, and the cursor
    // passes through it from the rate: a person sees the figure and may type
    // another over it.
    QWidget::setTabOrder(cboImposto, editCfop);
    QWidget::setTabOrder(editCfop, editBase);
    QWidget::setTabOrder(editBase, editAliq);
    QWidget::setTabOrder(editAliq, editImpostoValor);
    QWidget::setTabOrder(editImpostoValor, editIsentas);
    QWidget::setTabOrder(editIsentas, editOutras);
    QWidget::setTabOrder(editOutras, cboCusto);
    QWidget::setTabOrder(cboCusto, editObservacao);
    // textEdited is not sent for setText, so loading a line into the boxes does not recompute its
    // stored tax.
    for (QLineEdit* box : {editBase, editAliq})
        connect(box, &QLineEdit::textEdited, this, [this] { showComputedTax(); });
    connect(editImpostoValor, &QLineEdit::textEdited, this, [this] { taxTyped_ = true; });
}

void TaxLinesEditor::showComputedTax()
{
    // Editing base or rate takes back a tax typed earlier: with base 1000 and rate 18 the box
    // shows 180, the user types 175 over it, then changes the rate to 12 and the box shows 120.
    // When lineTax gives no value the box keeps its figure, but it no longer counts as typed.
    taxTyped_ = false;
    if (const auto tax = lineTax(money(editBase), money(editAliq))) editImpostoValor->setText(moneyText(*tax));
}

bool TaxLinesEditor::isLineEditor(QObject* w) const
{
    return w == cboImposto || w == editCfop || w == editBase || w == editAliq || w == editImpostoValor ||
           w == editIsentas || w == editOutras || w == cboCusto || w == editObservacao;
}

void TaxLinesEditor::showLines()
{
    EntryLines& engine = host_.lines();
    const std::vector<TaxLine>& lines = engine.lines();
    // Read before the row count changes, since shrinking the grid can move the current row.
    const int keep = GridItem->currentRow();
    // Without this, resizing and reselecting would call lineSelected and overwrite what the user
    // has in the boxes.
    const QSignalBlocker block(GridItem);
    GridItem->setRowCount(static_cast<int>(lines.size()));
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        const TaxLine& l = lines[static_cast<std::size_t>(r)];
        // May be null, so the name is looked for in the picker next and the bare id is the last
        // resort.
        const TaxInfo* tax = engine.context().tax(l.taxId);
        // A tax of the picker that the side's own list lacks (the exits pick
        // from every tax) still shows its name, not its number.
        const int picked = cboImposto->findData(l.taxId);
        const QString name = tax ? tax->description
                             : picked >= 0 ? cboImposto->itemText(picked)
                                           : QString::number(l.taxId);
        // The cells follow the order of the titles and of the Column enum; a new column has to be
        // added in all three.
        const QStringList cells = {name,
                                   l.cfop,
                                   moneyText(l.base),
                                   moneyText(l.rate),
                                   moneyText(l.tax),
                                   moneyText(l.exempt),
                                   moneyText(l.other),
                                   moneyText(l.accountingValue),
                                   l.note};
        for (int c = 0; c < cells.size(); ++c) GridItem->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // The position is kept, not the line: after deleting the second of five lines, the former
    // third is selected. If the last one was deleted, nothing is reselected here.
    if (keep >= 0 && keep < GridItem->rowCount()) GridItem->selectRow(keep);
    // A line the form opened by itself (rate difference) waits in the editor.
    if (const auto& open = engine.openLine()) showInEditor(*open);
}

void TaxLinesEditor::showInEditor(const TaxLine& l)
{
    cboImposto->setCurrentIndex(cboImposto->findData(l.taxId));
    editCfop->setText(l.cfop);
    editBase->setText(moneyText(l.base));
    editAliq->setText(moneyText(l.rate));
    editImpostoValor->setText(moneyText(l.tax));
    editIsentas->setText(moneyText(l.exempt));
    editOutras->setText(moneyText(l.other));
    // A cost centre missing from the picker leaves the combo without a selection, which
    // postEditedLine takes as leaving the line's own value alone.
    cboCusto->setCurrentIndex(cboCusto->findData(l.costCentre));
    editObservacao->setText(l.note);
    // A line just loaded counts as untouched, so posting it unchanged keeps the tax it came with.
    taxTyped_ = false;
}

void TaxLinesEditor::showNewLine()
{
    showInEditor(host_.newLine());
    // Clearing comes after the defaults are loaded, so tax, CFOP and cost centre remain. It sends
    // no textEdited, and the tax still counts as not typed.
    for (QLineEdit* box : {editBase, editAliq, editImpostoValor, editIsentas, editOutras, editObservacao}) box->clear();
}

void TaxLinesEditor::lineSelected()
{
    const int row = GridItem->currentRow();
    const std::vector<TaxLine>& lines = host_.lines().lines();
    // The current row is -1 when nothing is selected, and the grid can briefly hold more rows than
    // the engine has lines.
    if (row < 0 || row >= static_cast<int>(lines.size())) return;
    showInEditor(lines[static_cast<std::size_t>(row)]);
}

void TaxLinesEditor::postEditedLine(int index)
{
    host_.act([&] {
        EntryLines& lines = host_.lines();
        // An index outside the lines, -1 included, is treated as a new line.
        const bool existing = index >= 0 && index < static_cast<int>(lines.lines().size());
        // Starting from a whole line keeps the fields that have no box here, such as the fiscal
        // detail. A new line starts from the one the engine has open, if there is one. newLine is
        // called in that case too, because value_or evaluates its argument first.
        TaxLine line = existing ? lines.lines()[static_cast<std::size_t>(index)]
                                : lines.openLine().value_or(host_.newLine());
        line.taxId = cboImposto->currentData().toInt();
        lines.setCfop(line, editCfop->text().trimmed());
        const Currency base = money(editBase), rate = money(editAliq);
        // Base or rate typed: the tax follows them, kept at four decimals
        // (the box shows cents). A tax typed over them stays, and so does the
        // box's figure when there is no rate to compute from; a line shown
        // and kept as it was keeps its own tax.
        const bool changed = !existing || base != line.base || rate != line.rate;
        // Changing the rate from 18 to 12 makes this true. With the rate set to 0, or with a typed
        // tax, it is false and the figure in the box is used.
        const bool computed = changed && !taxTyped_ && rate > Currency();
        line.base = base;
        line.rate = rate;
        // If neither part holds, line.tax is left alone: either nothing changed and it is still
        // right, or computed is true and the flag passed to postLine says so.
        if (taxTyped_ || (changed && !computed)) line.tax = money(editImpostoValor);
        line.exempt = money(editIsentas);
        line.other = money(editOutras);
        line.note = editObservacao->text();
        // With no entry selected the line keeps the cost centre it had.
        if (cboCusto->currentIndex() >= 0) line.costCentre = cboCusto->currentData().toInt();
        // When computed is true, line.tax still holds its earlier value here, so the flag has to
        // go along with the line.
        host_.postLine(line, existing ? index : -1, computed);
    });
}

void TaxLinesEditor::GridItemTitleButtonClick(int column)
{
    // Taken before act, so the prompts below work on the row that was current at the click.
    const int row = GridItem->currentRow();
    host_.act([&] {
        if (column == ColImposto_Valor) {
            // The return leaves only this step. The discount needs a header in edit and a selected
            // line.
            if (!host_.headerEditing() || row < 0) return;
            QString percent;
            if (core::InputQuery(QStringLiteral("Desconto Imposto"),
                                 QStringLiteral("Digite o Percentual do Desconto. (apenas valor)"), percent))
                host_.discountTax(row, percent);
        } else if (column == ColAliquota) {
            // The title works as a switch: with a fixed rate set, a click removes it without
            // asking, and the next click asks for a new one.
            if (host_.fixedRate()) {
                host_.setFixedRate(std::nullopt);
                return;
            }
            // The prompt opens with the origin rate filled in. Cancelling, or text that does not
            // parse, sets no rate.
            QString rate = moneyText(host_.lines().originRate());
            if (!core::InputQuery(QStringLiteral("Alíquota"), QStringLiteral("Digite a Alíquota Fixa"), rate)) return;
            if (const auto typed = Currency::parse(rate.trimmed())) host_.setFixedRate(*typed);
        } else if (column == ColBase) {
            if (row < 0 || row >= static_cast<int>(host_.lines().lines().size())) return;
            // Comes before the reference below is taken, so the reference is to the lines as they
            // stand once the record is in edit.
            host_.editRecord();
            const TaxLine& l = host_.lines().lines()[static_cast<std::size_t>(row)];
            // The total offered is the whole amount before its split: base 700, exempt 300 and
            // other 0 give 1000. The percentage starts at zero.
            if (const auto r = TsysFormReducao::Executa(l.base + l.exempt + l.other, Currency(), this))
                host_.reduceBase(row, r->total, r->percent, r->destination);
        } else if (column == ColObservacao && host_.observationTitle) {
            // Reached only when the host supplied this function, as an empty std::function tests
            // false.
            if (row >= 0) host_.observationTitle(row);
        }
    });
}

bool TaxLinesEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt reports the main key as Key_Return and the keypad one as Key_Enter; both have to act
        // alike.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && isLineEditor(watched)) {
            // The last box keeps the line; the others move on as Tab does.
            if (watched == editObservacao) postEditedLine(-1);
            else static_cast<QWidget*>(watched)->nextInFocusChain()->setFocus();
            // Returning true consumes the key, so Enter does not travel on to the window, where it
            // could press a default button.
            return true;
        }
        if (watched == GridItem && key->key() == Qt::Key_Insert) {
            // A new line with the defaults of the remembered ICMS line.
            showInEditor(host_.newLine());
            // Entry starts at the first box, from where Enter leads through the others to the
            // note, which posts the line.
            cboImposto->setFocus();
            return true;
        }
        if (watched == GridItem && key->key() == Qt::Key_Delete) {
            // Goes through the button so that its confirmation is asked here too; a disabled
            // button ignores click(), and so does the key then.
            btnExcluirItem->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void fillProductCombo(QComboBox* combo, core::TDataSet& products)
{
    // Walks the whole dataset and leaves its cursor past the last product. Items are added to
    // those already in the combo, so a caller that refills it has to clear it first.
    products.first();
    for (int i = 0; i < products.recordCount(); ++i, products.next())
        combo->addItem(products.fieldByName(QStringLiteral("PR_NOME")).asString(),
                       products.fieldByName(QStringLiteral("ID_PRODUTO")).value().toInt());
}

}  // namespace fiscal::movements
