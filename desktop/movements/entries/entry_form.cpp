#include "entries/entry_form.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "forms/locate_file.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fiscal::movements {

namespace {

std::unique_ptr<core::DataEntryForm> makeForm(core::FormContext context, bool rightsPresent, int rights,
                                              core::TsysDataModules_Fiscal& fiscal)
{
    auto form = std::make_unique<EntryForm>(std::move(context), rightsPresent, rights, fiscal);
    form->Initialize();
    return form;
}

Currency money(const QLineEdit* edit)
{
    return moneyValue(edit).value_or(Currency());
}

QTableWidget* grid(QWidget* parent, const QStringList& titles)
{
    auto* g = new QTableWidget(0, titles.size(), parent);
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

// The rows of a dataset in a read-only grid, by column names.
void fill(QTableWidget* g, core::TDataSet& ds, const QStringList& columns)
{
    g->setRowCount(ds.active() ? ds.recordCount() : 0);
    if (!ds.active()) return;
    ds.first();
    for (int r = 0; r < ds.recordCount(); ++r, ds.next())
        for (int c = 0; c < columns.size(); ++c) {
            const core::TField& f = ds.fieldByName(columns[c]);
            const QString text = core::isNumericType(f.dataType()) && !f.isNull() ? moneyText(f.value().toCurrency())
                                 : core::isDateType(f.dataType()) && !f.isNull()
                                     ? f.value().toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                     : f.asString();
            g->setItem(r, c, new QTableWidgetItem(text));
        }
}

}  // namespace

TDlgEntrada::TDlgEntrada(core::FormContext context, bool rightsPresent, int rights,
                         core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : core::TDlgDefault(makeForm(std::move(context), rightsPresent, rights, fiscal),
                        QStringLiteral("Lançamento de Notas Fiscais de Entrada"), parent)
{
    EntryForm& f = form();
    dialogs_ = std::make_unique<DialogEntryAsker>(
        *f.context().database, [this]() -> EntryLines& { return form().lines(); }, this);
    f.setAsker(dialogs_.get());

    auto* main = new QVBoxLayout(tabMain());
    lblCaption = new QLabel(tabMain());
    main->addWidget(lblCaption);
    auto* header = new QFormLayout;
    editLancamento = new QLineEdit(tabMain());
    bindLineEdit(editLancamento, QStringLiteral("ID_LANCAMENTO"));
    header->addRow(QStringLiteral("Número Interno"), editLancamento);

    auto* person = new QHBoxLayout;
    editPessoa = new QLineEdit(tabMain());
    editPessoa->setObjectName(QStringLiteral("comboCodRep"));
    btnPessoa = new QPushButton(QStringLiteral("..."), tabMain());
    lblNomePessoa = new QLabel(tabMain());
    person->addWidget(editPessoa);
    person->addWidget(btnPessoa);
    person->addWidget(lblNomePessoa, 1);
    header->addRow(QStringLiteral("Pessoa"), person);

    cboEspecie = new QComboBox(tabMain());
    QStringList species;
    for (const char* s : {"ECF", "NFE", "NFS", "NF", "CT", "CTR", "CTA", "NEE", "NFC", "CTE", "NFF", "NFP"})
        species << QStringLiteral("%1=%1").arg(QLatin1String(s));
    species << QStringLiteral("CFe=NFC-e");
    bindCombo(cboEspecie, QStringLiteral("LA_ESPECIE"), species);
    header->addRow(QStringLiteral("Espécie"), cboEspecie);
    editSerie = new QLineEdit(tabMain());
    bindLineEdit(editSerie, QStringLiteral("LA_SERIE"));
    header->addRow(QStringLiteral("Série"), editSerie);
    editNota = new QLineEdit(tabMain());
    bindLineEdit(editNota, QStringLiteral("LA_NOTA_FISCAL"));
    header->addRow(QStringLiteral("Nota Fiscal"), editNota);
    editEmissao = new core::TDateEdit(tabMain());
    bindDateEdit(editEmissao, QStringLiteral("LA_EMISSAO"));
    header->addRow(QStringLiteral("Emissão"), editEmissao);
    editEntrada = new core::TDateEdit(tabMain());
    bindDateEdit(editEntrada, QStringLiteral("LA_ENTRADA"));
    header->addRow(QStringLiteral("Data Entrada"), editEntrada);
    cboTipo = new QComboBox(tabMain());
    bindCombo(cboTipo, QStringLiteral("LA_TIPO"), {QStringLiteral("0=À Vista"), QStringLiteral("1=À Prazo")});
    header->addRow(QStringLiteral("Pagamento"), cboTipo);
    auto* transfer = new QHBoxLayout;
    editFilial = new QLineEdit(tabMain());
    bindLineEdit(editFilial, QStringLiteral("LA_FILIAL"));
    lblFilial = new QLabel(tabMain());
    transfer->addWidget(editFilial);
    transfer->addWidget(lblFilial, 1);
    header->addRow(QStringLiteral("Transferência de :"), transfer);
    editValorContabil = new QLineEdit(tabMain());
    editValorContabil->setObjectName(QStringLiteral("editValorContabil"));
    header->addRow(QStringLiteral("Valor Contábil"), editValorContabil);
    main->addLayout(header);

    auto* totals = new QHBoxLayout;
    editTotIcms = new QLineEdit(tabMain());
    editTotSubst = new QLineEdit(tabMain());
    editTotIpi = new QLineEdit(tabMain());
    editTotOutro = new QLineEdit(tabMain());
    const std::pair<QLineEdit*, const char*> totalBoxes[] = {
        {editTotIcms, "ICMS"}, {editTotSubst, "Subst."}, {editTotIpi, "IPI"}, {editTotOutro, "Outros"}};
    for (const auto& [box, label] : totalBoxes) {
        box->setReadOnly(true);
        totals->addWidget(new QLabel(QLatin1String(label), tabMain()));
        totals->addWidget(box);
    }
    main->addLayout(totals);

    // Freight of a transport document.
    tabNotaCarga = new QTabWidget(tabMain());
    auto* nota = new QWidget;
    auto* notaForm = new QFormLayout(nota);
    editValorCarga = new QLineEdit(nota);
    bindNumberEdit(editValorCarga, QStringLiteral("LA_VALOR_CARGA"), 2);
    editNotaCarga = new QLineEdit(nota);
    bindLineEdit(editNotaCarga, QStringLiteral("LA_NOTA_CARGA"));
    editSerieCarga = new QLineEdit(nota);
    bindLineEdit(editSerieCarga, QStringLiteral("LA_SERIE_CARGA"));
    editEmissaoCarga = new core::TDateEdit(nota);
    bindDateEdit(editEmissaoCarga, QStringLiteral("LA_DATA_EMISSAO_CARGA"));
    notaForm->addRow(QStringLiteral("Valor da Carga"), editValorCarga);
    notaForm->addRow(QStringLiteral("Nota"), editNotaCarga);
    notaForm->addRow(QStringLiteral("Série"), editSerieCarga);
    notaForm->addRow(QStringLiteral("Emissão"), editEmissaoCarga);
    auto* sender = new QWidget;
    auto* senderForm = new QFormLayout(sender);
    editRemetente = new QLineEdit(sender);
    bindLineEdit(editRemetente, QStringLiteral("ID_REMETENTE_DESTINATARIO"));
    senderForm->addRow(QStringLiteral("Código"), editRemetente);
    tabNotaCarga->addTab(nota, QStringLiteral("&Nota"));
    tabNotaCarga->addTab(sender, QStringLiteral("&Remetente/Destinatário"));
    connect(tabNotaCarga, &QTabWidget::currentChanged, this, [this](int i) {
        (i == 1 ? static_cast<QWidget*>(editRemetente) : cboEspecie)->setFocus();
    });
    main->addWidget(tabNotaCarga);

    Notebook1 = new QTabWidget(tabMain());
    // Tax lines.
    auto* taxes = new QWidget;
    auto* tv = new QVBoxLayout(taxes);
    auto* editor = new QHBoxLayout;
    cboImposto = new QComboBox(taxes);
    cboImposto->setObjectName(QStringLiteral("cboImposto"));
    for (const db::Row& r : fiscal.tbImposto_Entrada())
        cboImposto->addItem(r.value("IM_DESCRICAO").toString(), r.value("ID_IMPOSTO").toInt());
    editCfop = new QLineEdit(taxes);
    editCfop->setInputMask(QStringLiteral("9.999"));
    editBase = new QLineEdit(taxes);
    editAliq = new QLineEdit(taxes);
    editImpostoValor = new QLineEdit(taxes);
    editIsentas = new QLineEdit(taxes);
    editOutras = new QLineEdit(taxes);
    cboCusto = new QComboBox(taxes);
    cboCusto->setToolTip(QStringLiteral("Custo"));
    f.qryCentroCusto.first();
    for (int i = 0; i < f.qryCentroCusto.recordCount(); ++i, f.qryCentroCusto.next())
        cboCusto->addItem(f.qryCentroCusto.fieldByName(QStringLiteral("CU_DESCRICAO")).asString(),
                          f.qryCentroCusto.fieldByName(QStringLiteral("ID_CUSTO")).value().toInt());
    editObservacao = new QLineEdit(taxes);
    editObservacao->setMaxLength(100);
    const std::pair<QLineEdit*, const char*> hints[] = {
        {editCfop, "C.Fiscal"},       {editBase, "Base"},          {editAliq, "Aliq%"},
        {editImpostoValor, "Vl. Imposto"}, {editIsentas, "Vl. Isentas"}, {editOutras, "Vl. Outras"},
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
    btnIncluirItem = new QPushButton(QStringLiteral("Incluir"), taxes);
    btnAlterarItem = new QPushButton(QStringLiteral("Alterar"), taxes);
    btnExcluirItem = new QPushButton(QStringLiteral("Excluir"), taxes);
    for (QWidget* w : std::initializer_list<QWidget*>{cboImposto, editCfop, editBase, editAliq, editImpostoValor, editIsentas,
                                                      editOutras, cboCusto, editObservacao, btnIncluirItem,
                                                      btnAlterarItem, btnExcluirItem})
        editor->addWidget(w);
    tv->addLayout(editor);
    GridItem = grid(taxes, {QStringLiteral("Imposto"), QStringLiteral("C.Fiscal"), QStringLiteral("Base"),
                            QStringLiteral("Aliq%"), QStringLiteral("Vl. Imposto"), QStringLiteral("Vl. Isentas"),
                            QStringLiteral("Vl. Outras"), QStringLiteral("Vl.Contabil"), QStringLiteral("Observação")});
    GridItem->horizontalHeader()->setSectionsClickable(true);
    tv->addWidget(GridItem);
    Notebook1->addTab(taxes, QStringLiteral("Impostos"));
    // PIS/COFINS by product.
    auto* products = new QWidget;
    auto* pv = new QVBoxLayout(products);
    auto* pe = new QHBoxLayout;
    cboProduto = new QComboBox(products);
    f.qryProduto.first();
    for (int i = 0; i < f.qryProduto.recordCount(); ++i, f.qryProduto.next())
        cboProduto->addItem(f.qryProduto.fieldByName(QStringLiteral("PR_NOME")).asString(),
                            f.qryProduto.fieldByName(QStringLiteral("ID_PRODUTO")).value().toInt());
    editValorProduto = new QLineEdit(products);
    editValorProduto->setPlaceholderText(QStringLiteral("Valor"));
    btnIncluirProduto = new QPushButton(QStringLiteral("Incluir"), products);
    pe->addWidget(cboProduto, 1);
    pe->addWidget(editValorProduto);
    pe->addWidget(btnIncluirProduto);
    pv->addLayout(pe);
    GridItemProduto = grid(products, {QStringLiteral("Item"), QStringLiteral("C.Fiscal"), QStringLiteral("Valor"),
                                      QStringLiteral("Base PIS"), QStringLiteral("Aliq. PIS"),
                                      QStringLiteral("Valor PIS"), QStringLiteral("Base COFINS"),
                                      QStringLiteral("Aliq. COFINS"), QStringLiteral("Valor COFINS"),
                                      QStringLiteral("CST PIS"), QStringLiteral("CST COFINS")});
    pv->addWidget(GridItemProduto);
    Notebook1->addTab(products, QStringLiteral("PIS/COFINS"));
    // Fixed-asset instalments.
    GridParcela = grid(nullptr, {QStringLiteral("Parcela"), QStringLiteral("Situação"), QStringLiteral("Vencimento"),
                                 QStringLiteral("Valor"), QStringLiteral("Total")});
    Notebook1->addTab(GridParcela, QStringLiteral("Imobilizado"));
    main->addWidget(Notebook1, 1);

    core::TSysTable& t = f.defTable;
    const std::pair<const char*, QObject*> controls[] = {
        {"ID_LANCAMENTO", editLancamento}, {"ID_REPRESENTANTE", editPessoa}, {"LA_ESPECIE", cboEspecie},
        {"LA_SERIE", editSerie},           {"LA_NOTA_FISCAL", editNota},     {"LA_EMISSAO", editEmissao},
        {"LA_ENTRADA", editEntrada},       {"LA_TIPO", cboTipo}};
    for (const auto& [field, control] : controls)
        if (core::TValidCommand* c = t.commandFor(QLatin1String(field))) c->control = control;
    f.entryDateControl = editEntrada;

    connect(editPessoa, &QLineEdit::editingFinished, this, [this] {
        if (!showing_) personTyped();
    });
    connect(btnPessoa, &QPushButton::clicked, this, [this] { act([this] { pickPerson(); }); });
    connect(editEmissao, &QLineEdit::editingFinished, this, [this] { act([this] { form().editEmissaoExit(); }); });
    // The typed value is taken once it is complete: a partial value would
    // spread a wrong difference over the ICMS lines.
    connect(editValorContabil, &QLineEdit::editingFinished, this, [this] {
        if (showing_ || !editValorContabil->isModified()) return;
        editValorContabil->setModified(false);
        const QString text = editValorContabil->text();
        act([&] { form().defTableLA_VALOR_CONTABILSetText(text); });
    });
    connect(btnIncluirItem, &QPushButton::clicked, this, [this] { postEditedLine(-1); });
    connect(btnAlterarItem, &QPushButton::clicked, this, [this] { postEditedLine(GridItem->currentRow()); });
    connect(btnExcluirItem, &QPushButton::clicked, this, [this] {
        const int row = GridItem->currentRow();
        if (row >= 0 && core::ConfirmYesNo(QStringLiteral("Excluir registro selecionado?")))
            act([&] { form().DeleteLine(row); });
    });
    connect(GridItem, &QTableWidget::itemSelectionChanged, this, [this] { lineSelected(); });
    connect(GridItem->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { GridItemTitleButtonClick(column); });
    connect(btnIncluirProduto, &QPushButton::clicked, this, [this] { act([this] { addProduct(); }); });
    for (QWidget* w : std::initializer_list<QWidget*>{editPessoa, cboEspecie, editSerie, editNota, editEmissao,
                                                      editEntrada, cboTipo, editValorContabil, editValorCarga,
                                                      GridItem, GridItemProduto, GridParcela, cboImposto, editCfop,
                                                      editBase, editAliq, editImpostoValor, editIsentas, editOutras,
                                                      cboCusto, editObservacao})
        w->installEventFilter(this);
    // From the rate the cursor skips the tax value, which follows base and rate.
    QWidget::setTabOrder(cboImposto, editCfop);
    QWidget::setTabOrder(editCfop, editBase);
    QWidget::setTabOrder(editBase, editAliq);
    QWidget::setTabOrder(editAliq, editIsentas);
    QWidget::setTabOrder(editIsentas, editOutras);
    QWidget::setTabOrder(editOutras, cboCusto);
    QWidget::setTabOrder(cboCusto, editObservacao);
    QWidget::setTabOrder(editObservacao, editImpostoValor);

    logic().onRecordChanged = [this] {
        showRecord();
        showEntry();
        // A posting without lines (a new one, a cancelled one) does not show
        // what was typed for the posting before: the amounts are blank for
        // typing, the tax and CFOP those a new line starts with.
        if (form().lines().lines().empty() && !form().lines().openLine()) {
            showInEditor(form().NewLine());
            for (QLineEdit* box : {editBase, editAliq, editImpostoValor, editIsentas, editOutras, editObservacao})
                box->clear();
        }
    };
    // The editors show what the record holds from the start (no species
    // or date of their own before the first posting).
    showRecord();
    showEntry();
}

TDlgEntrada::~TDlgEntrada()
{
    // The dialogs go with the form; the rules must not ask through them after.
    form().setAsker(nullptr);
}

void TDlgEntrada::act(const std::function<void()>& f)
{
    run(f);
    showEntry();
}

void TDlgEntrada::showEntry()
{
    showing_ = true;
    EntryForm& f = form();
    const core::TSysTable& t = f.defTable;
    auto value = [&](const char* field) {
        const core::TField* fl = t.findField(QLatin1String(field));
        return fl ? fl->asString().trimmed() : QString();
    };
    lblCaption->setText(f.RecordCaption());
    if (!editPessoa->hasFocus()) editPessoa->setText(value("ID_REPRESENTANTE"));
    lblNomePessoa->setText(value("RE_DESCRICAO"));
    const int origin = value("LA_FILIAL").toInt();
    lblFilial->setText(origin > 0 ? f.FilialText(origin) : QString());
    const core::TField* total = t.findField(QStringLiteral("LA_VALOR_CONTABIL"));
    if (!editValorContabil->hasFocus())
        editValorContabil->setText(total && !total->isNull() ? moneyText(total->value().toCurrency()) : QString());
    const std::pair<QLineEdit*, const char*> totals[] = {
        {editTotIcms, "LA_TOT_ICMS"}, {editTotSubst, "LA_TOT_SUBST"}, {editTotIpi, "LA_TOT_IPI"}, {editTotOutro, "LA_TOT_OUTRO"}};
    for (const auto& [box, field] : totals) {
        const core::TField* fl = t.findField(QLatin1String(field));
        box->setText(fl && !fl->isNull() ? moneyText(fl->value().toCurrency()) : QString());
    }
    const bool freight = f.FreightVisible();
    tabNotaCarga->setVisible(freight);
    if (freight && !f.qryRepCarga.active()) f.qryRepCarga.open();
    showLines();
    showDetails();
    showing_ = false;
}

void TDlgEntrada::showLines()
{
    const std::vector<TaxLine>& lines = form().lines().lines();
    const int keep = GridItem->currentRow();
    const QSignalBlocker block(GridItem);
    GridItem->setRowCount(static_cast<int>(lines.size()));
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        const TaxLine& l = lines[static_cast<std::size_t>(r)];
        const TaxInfo* tax = form().lines().context().tax(l.taxId);
        const QStringList cells = {tax ? tax->description : QString::number(l.taxId),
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
    if (keep >= 0 && keep < GridItem->rowCount()) GridItem->selectRow(keep);
    // A line the form opened by itself (rate difference) waits in the editor.
    if (const auto& open = form().lines().openLine()) showInEditor(*open);
}

void TDlgEntrada::showInEditor(const TaxLine& l)
{
    cboImposto->setCurrentIndex(cboImposto->findData(l.taxId));
    editCfop->setText(l.cfop);
    editBase->setText(moneyText(l.base));
    editAliq->setText(moneyText(l.rate));
    editImpostoValor->setText(moneyText(l.tax));
    editIsentas->setText(moneyText(l.exempt));
    editOutras->setText(moneyText(l.other));
    cboCusto->setCurrentIndex(cboCusto->findData(l.costCentre));
    editObservacao->setText(l.note);
}

void TDlgEntrada::showDetails()
{
    EntryForm& f = form();
    fill(GridItemProduto, f.qryItemProduto,
         {QStringLiteral("ID_PRODUTO"), QStringLiteral("ID_CODIGO_FISCAL"), QStringLiteral("IT_VALOR"),
          QStringLiteral("IT_BASE_PIS"), QStringLiteral("IT_ALIQ_PIS"), QStringLiteral("IT_VALOR_PIS"),
          QStringLiteral("IT_BASE_COFINS"), QStringLiteral("IT_ALIQ_COFINS"), QStringLiteral("IT_VALOR_COFINS"),
          QStringLiteral("IT_SITUACAO_TRIB_PIS"), QStringLiteral("IT_SITUACAO_TRIB_COFINS")});
    fill(GridParcela, f.QryParcela_imobilizado,
         {QStringLiteral("ID_PARCELA"), QStringLiteral("PI_SITUACAO"), QStringLiteral("PI_VENCIMENTO"),
          QStringLiteral("PI_VALOR"), QStringLiteral("PI_VALOR_TOTAL_PARCELA")});
}

void TDlgEntrada::lineSelected()
{
    const int row = GridItem->currentRow();
    const std::vector<TaxLine>& lines = form().lines().lines();
    if (row < 0 || row >= static_cast<int>(lines.size())) return;
    showInEditor(lines[static_cast<std::size_t>(row)]);
}

void TDlgEntrada::postEditedLine(int index)
{
    act([&] {
        EntryLines& lines = form().lines();
        const bool existing = index >= 0 && index < static_cast<int>(lines.lines().size());
        TaxLine line = existing ? lines.lines()[static_cast<std::size_t>(index)]
                                : lines.openLine().value_or(form().NewLine());
        line.taxId = cboImposto->currentData().toInt();
        lines.setCfop(line, editCfop->text().trimmed());
        const Currency base = money(editBase), rate = money(editAliq);
        // Base or rate typed: the tax follows them; otherwise the typed tax stays.
        const bool typed = !existing || base != line.base || rate != line.rate;
        line.base = base;
        line.rate = rate;
        if (!typed) line.tax = money(editImpostoValor);
        line.exempt = money(editIsentas);
        line.other = money(editOutras);
        line.note = editObservacao->text();
        if (cboCusto->currentIndex() >= 0) line.costCentre = cboCusto->currentData().toInt();
        form().PostLine(line, existing ? index : -1, typed);
    });
}

void TDlgEntrada::GridItemTitleButtonClick(int column)
{
    EntryForm& f = form();
    const int row = GridItem->currentRow();
    act([&] {
        if (column == 4) {
            if (!f.defTable.isEditing() || row < 0) return;
            QString percent;
            if (core::InputQuery(QStringLiteral("Desconto Imposto"),
                                 QStringLiteral("Digite o Percentual do Desconto. (apenas valor)"), percent))
                f.DiscountTax(row, percent);
        } else if (column == 3) {
            if (f.FixedRate()) {
                f.SetFixedRate(std::nullopt);
                return;
            }
            QString rate = moneyText(f.lines().originRate());
            if (!core::InputQuery(QStringLiteral("Alíquota"), QStringLiteral("Digite a Alíquota Fixa"), rate)) return;
            if (const auto typed = Currency::parse(rate.trimmed())) f.SetFixedRate(*typed);
        } else if (column == 2) {
            if (row < 0 || row >= static_cast<int>(f.lines().lines().size())) return;
            f.EditRecord();
            const TaxLine& l = f.lines().lines()[static_cast<std::size_t>(row)];
            if (const auto r = TsysFormReducao::Executa(l.base + l.exempt + l.other, Currency(), this))
                f.ReduceBase(row, r->total, r->percent, r->destination);
        }
    });
}

void TDlgEntrada::personTyped()
{
    act([this] {
        EntryForm& f = form();
        const QString typed = editPessoa->text().trimmed();
        core::TField& person = f.defTable.fieldByName(QStringLiteral("ID_REPRESENTANTE"));
        if (typed == person.asString().trimmed()) return;
        if (f.defTable.state() == core::DataSetState::Browse) f.EditRecord();
        if (!f.defTable.isEditing()) return;
        person.setValue(typed.isEmpty() ? db::Value() : db::Value(typed.toInt()));
    });
}

void TDlgEntrada::pickPerson()
{
    EntryForm& f = form();
    if (f.defTable.state() == core::DataSetState::Browse) f.EditRecord();
    if (!f.defTable.isEditing()) return;
    // The search offers the columns by their titles, not by their names.
    const std::pair<const char*, const char*> titles[] = {
        {"ID_REPRESENTANTE", "Código"}, {"RE_RAZAO_SOCIAL", "Razão Social"}, {"RE_CPF", "CPF"}, {"RE_CGC", "CNPJ"}};
    for (const auto& [column, title] : titles)
        if (core::TField* c = f.qryRepresentante.findField(QLatin1String(column)))
            c->setDisplayLabel(QString::fromUtf8(title));
    core::LocateAndPickRequest r;
    r.target = &f.defTable;
    r.source = &f.qryRepresentante;
    r.tableName = QStringLiteral("REPRESENTANTE");
    r.caption = QStringLiteral("Representante");
    r.searchField = QStringLiteral("RE_RAZAO_SOCIAL");
    r.multiEmpresa = true;
    r.keyFields = {QStringLiteral("id_representante")};
    r.targetFields = {QStringLiteral("id_representante")};
    core::LocateAndPick(r, f.context().database);
}

void TDlgEntrada::addProduct()
{
    EntryForm& f = form();
    if (cboProduto->currentIndex() < 0) return;
    f.AppendProduct();
    f.qryItemProduto.fieldByName(QStringLiteral("ID_PRODUTO")).setValue(cboProduto->currentData().toInt());
    f.qryItemProduto.fieldByName(QStringLiteral("IT_VALOR")).setValue(money(editValorProduto));
    f.PostDetail(f.qryItemProduto);
}

bool TDlgEntrada::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool lineEditor = watched == cboImposto || watched == editCfop || watched == editBase ||
                                watched == editAliq || watched == editImpostoValor || watched == editIsentas ||
                                watched == editOutras || watched == cboCusto || watched == editObservacao;
        if (enter && lineEditor) {
            // The last box keeps the line; the others move on as Tab does.
            if (watched == editObservacao) postEditedLine(-1);
            else static_cast<QWidget*>(watched)->nextInFocusChain()->setFocus();
            return true;
        }
        if (enter && watched != GridItem) {
            keyOnHeader(watched);
            return true;
        }
        if (watched == GridItem && key->key() == Qt::Key_Insert) {
            // A new line with the defaults of the remembered ICMS line.
            showInEditor(form().NewLine());
            cboImposto->setFocus();
            return true;
        }
        if (watched == GridItem && key->key() == Qt::Key_Delete) {
            btnExcluirItem->click();
            return true;
        }
        if (key->key() == Qt::Key_Delete && (watched == GridItemProduto || watched == GridParcela)) {
            auto* g = static_cast<QTableWidget*>(watched);
            core::TDetailQuery& d = watched == GridParcela ? form().QryParcela_imobilizado : form().qryItemProduto;
            const int row = g->currentRow();
            // Instalments go without a question; a product row is asked about.
            if (row >= 0 &&
                (watched == GridParcela || core::ConfirmYesNo(QStringLiteral("Excluir registro selecionado?"))))
                act([&] {
                    d.first();
                    for (int i = 0; i < row; ++i) d.next();
                    form().DeleteDetail(d);
                });
            return true;
        }
    }
    return core::TDlgDefault::eventFilter(watched, event);
}

void TDlgEntrada::keyOnHeader(QObject* watched)
{
    EntryForm& f = form();
    if (watched == editPessoa) personTyped();
    if (!f.lines().openLine())
        if (const auto first = f.RememberedFirstLine()) showInEditor(*first);
    if (watched == editValorContabil) {
        if (f.defTable.isEditing()) {
            act([&] { f.ExcluiLinhasSemImposto(); });
            action(QStringLiteral("acSave"))->trigger();
        }
        return;
    }
    if (watched == editPessoa) {
        // To the first empty header field, else to the lines.
        const std::pair<const char*, QWidget*> order[] = {{"LA_ESPECIE", cboEspecie}, {"LA_SERIE", editSerie},
                                                          {"LA_NOTA_FISCAL", editNota}, {"LA_EMISSAO", editEmissao},
                                                          {"LA_ENTRADA", editEntrada}, {"LA_TIPO", cboTipo}};
        for (const auto& [field, widget] : order)
            if (core::FieldIsEmpty(f.defTable.fieldByName(QLatin1String(field)))) {
                widget->setFocus();
                return;
            }
        editBase->setFocus();
        return;
    }
    if (watched == cboTipo) {
        // Under SIMBAHIA the lines are typed from their other value.
        if (f.lines().context().regimeHasSimbahia) {
            editOutras->setFocus();
            return;
        }
        if (f.defTable.fieldByName(QStringLiteral("LA_ESPECIE")).asString().trimmed() == QStringLiteral("CTR")) {
            tabNotaCarga->setCurrentIndex(0);
            editValorCarga->setFocus();
            return;
        }
    }
    if (watched == editValorCarga) {
        GridItem->setFocus();
        return;
    }
    if (auto* w = qobject_cast<QWidget*>(watched)) w->nextInFocusChain()->setFocus();
}

}  // namespace fiscal::movements
