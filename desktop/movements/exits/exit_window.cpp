#include "exits/exit_window.h"

#include "entries/tax_line_dialogs.h"
#include "entries/tax_lines_editor.h"
#include "entries/transfer_dialog.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "forms/locate_file.h"
#include "settings/sys_control.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace fiscal::movements {

// The exit form's questions through the message boxes and dialogs; the
// line questions are the entry window's, the grand-total dialog is one per
// form.
class DialogExitAsker : public ExitPostingAsker {
public:
    DialogExitAsker(ExitForm& form, QWidget* parent)
        : form_(form), parent_(parent),
          lines_(*form.context().database, [f = &form]() -> EntryLines& { return f->lines(); }, parent)
    {
    }
    bool redoMismatchedCfop(const TaxLine& line) override { return lines_.redoMismatchedCfop(line); }
    std::optional<int> fiscalDetail(const TaxInfo& tax, const TaxLine& line) override
    {
        return lines_.fiscalDetail(tax, line);
    }
    std::optional<SubstitutionValues> substitution(const TaxInfo& tax, const TaxLine& line,
                                                   const SubstitutionValues& prepared) override
    {
        return lines_.substitution(tax, line, prepared);
    }
    bool redoInstalments() override { return false; }
    void message(const QString& text) override { core::ShowErrorMessage(text); }
    void warning(const QString& text) override { core::ShowWarningMessage(text); }
    bool confirm(const QString& text) override { return core::ConfirmYesNo(text); }
    std::optional<GrandTotalValues> grandTotalForEcf(int ecf, const QString& description, Currency value) override
    {
        if (TsysFormGT::ShowGrandTotalForEcf(gt_, form_.fiscal(), form_.company(), form_.branch(), ecf, description,
                                             false, value, parent_) != QDialog::Accepted)
            return std::nullopt;
        return gt_->values();
    }
    std::optional<GrandTotalValues> grandTotalWithValues(const EcfNoteValues& read, int intervencoes) override
    {
        if (TsysFormGT::ShowGrandTotalWithValues(gt_, intervencoes, read.reducaoZ, false, read.iss, read.cancelamentos,
                                                 read.descontos, read.grandTotal, parent_) != QDialog::Accepted)
            return std::nullopt;
        return gt_->values();
    }
    bool transfer(TsysDlgTransferencia& dialog) override { return dialog.exec() == QDialog::Accepted; }

private:
    ExitForm& form_;
    QWidget* parent_;
    DialogEntryAsker lines_;
    std::unique_ptr<TsysFormGT> gt_;
};

namespace {

std::unique_ptr<core::DataEntryForm> makeForm(core::FormContext context, bool rightsPresent, int rights,
                                              core::TsysDataModules_Fiscal& fiscal)
{
    auto form = std::make_unique<ExitForm>(std::move(context), rightsPresent, rights, fiscal);
    form->Initialize();
    return form;
}

Currency money(const QLineEdit* edit)
{
    return moneyValue(edit).value_or(Currency());
}

}  // namespace

TDlgSaida::TDlgSaida(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
                     QWidget* parent)
    : core::TDlgDefault(makeForm(std::move(context), rightsPresent, rights, fiscal),
                        QStringLiteral("Lançamento de Notas Fiscais de Saída"), parent)
{
    ExitForm& f = form();
    dialogs_ = std::make_unique<DialogExitAsker>(f, this);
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
    for (const char* s : {"ECF", "NFE", "NFS", "NF", "CT", "CTR", "CTA", "NEE", "NFC", "CTE", "NFF", "NFP", "CF"})
        species << QStringLiteral("%1=%1").arg(QLatin1String(s));
    species << QStringLiteral("CFe=NFC-e");
    bindCombo(cboEspecie, QStringLiteral("LA_ESPECIE"), species);
    header->addRow(QStringLiteral("Espécie"), cboEspecie);
    editSerie = new QLineEdit(tabMain());
    bindLineEdit(editSerie, QStringLiteral("LA_SERIE"));
    header->addRow(QStringLiteral("Série"), editSerie);
    auto* numbers = new QHBoxLayout;
    editNotaInicial = new QLineEdit(tabMain());
    bindLineEdit(editNotaInicial, QStringLiteral("LA_NOTA_FISCAL_INICIAL"));
    editNotaFinal = new QLineEdit(tabMain());
    bindLineEdit(editNotaFinal, QStringLiteral("LA_NOTA_FISCAL_FINAL"));
    // Two buttons in one place: the second shown means new headers take
    // the next number.
    btnAutoIncremento1 = new QToolButton(tabMain());
    btnAutoIncremento2 = new QToolButton(tabMain());
    btnAutoIncremento1->setText(QStringLiteral("+"));
    btnAutoIncremento2->setText(QStringLiteral("+1"));
    for (QToolButton* b : {btnAutoIncremento1, btnAutoIncremento2}) b->setToolTip(QStringLiteral("Autoincrementar Nota Fiscal."));
    btnAutoIncremento2->hide();
    numbers->addWidget(editNotaInicial);
    numbers->addWidget(new QLabel(QStringLiteral("Número Final"), tabMain()));
    numbers->addWidget(editNotaFinal);
    numbers->addWidget(btnAutoIncremento1);
    numbers->addWidget(btnAutoIncremento2);
    header->addRow(QStringLiteral("Número Inicial"), numbers);
    editSaida = new core::TDateEdit(tabMain());
    bindDateEdit(editSaida, QStringLiteral("LA_SAIDA"));
    header->addRow(QStringLiteral("Data Saída"), editSaida);
    cboTipo = new QComboBox(tabMain());
    bindCombo(cboTipo, QStringLiteral("LA_TIPO"), {QStringLiteral("0=À Vista"), QStringLiteral("1=À Prazo")});
    header->addRow(QStringLiteral("Pagamento"), cboTipo);
    cboECF = new QComboBox(tabMain());
    // The printer is an integer key: carried over to the next exit as one.
    bindLookupCombo(cboECF, QStringLiteral("ID_ECF"), f.qryECF, QStringLiteral("ID_ECF"), QStringLiteral("ECF_DESCRICAO"));
    header->addRow(QStringLiteral("ECF"), cboECF);
    auto* transfer = new QHBoxLayout;
    btnTransferencia = new QPushButton(QStringLiteral("&Transferência"), tabMain());
    lblFilial = new QLabel(tabMain());
    transfer->addWidget(btnTransferencia);
    transfer->addWidget(lblFilial, 1);
    header->addRow(QStringLiteral("Transferência para :"), transfer);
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
    main->addWidget(tabNotaCarga);

    Notebook1 = new QTabWidget(tabMain());
    TaxLinesHost host;
    host.lines = [this]() -> EntryLines& { return form().lines(); };
    host.newLine = [this] { return form().NewLine(); };
    host.postLine = [this](const TaxLine& l, int i, bool typed) { return form().PostLine(l, i, typed); };
    host.deleteLine = [this](int i) { form().DeleteLine(i); };
    host.discountTax = [this](int i, const QString& p) { form().DiscountTax(i, p); };
    host.fixedRate = [this] { return form().FixedRate(); };
    host.setFixedRate = [this](std::optional<Currency> r) { form().SetFixedRate(r); };
    host.reduceBase = [this](int i, Currency t, Currency p, int d) { form().ReduceBase(i, t, p, d); };
    host.headerEditing = [this] { return form().defTable.isEditing(); };
    host.editRecord = [this] { form().EditRecord(); };
    host.act = [this](const std::function<void()>& step) { act(step); };
    host.observationTitle = [this](int row) {
        // While the header is browsed or edited, not while a new one is typed.
        if (form().defTable.state() != core::DataSetState::Insert) form().EditEcfNote(row);
    };
    // The tax picker lists the whole tax table.
    std::vector<std::pair<QString, int>> taxList, costList;
    f.qryImposto.first();
    for (int i = 0; i < f.qryImposto.recordCount(); ++i, f.qryImposto.next())
        taxList.emplace_back(f.qryImposto.fieldByName(QStringLiteral("IM_DESCRICAO")).asString(),
                             f.qryImposto.fieldByName(QStringLiteral("ID_IMPOSTO")).value().toInt());
    f.qryCentroCusto.first();
    for (int i = 0; i < f.qryCentroCusto.recordCount(); ++i, f.qryCentroCusto.next())
        costList.emplace_back(f.qryCentroCusto.fieldByName(QStringLiteral("CU_DESCRICAO")).asString(),
                              f.qryCentroCusto.fieldByName(QStringLiteral("ID_CUSTO")).value().toInt());
    linesEditor = new TaxLinesEditor(std::move(host), taxList, costList);
    Notebook1->addTab(linesEditor, QStringLiteral("Impostos"));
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
    const QStringList productTitles = {QStringLiteral("Item"),        QStringLiteral("C.Fiscal"),
                                       QStringLiteral("Valor"),       QStringLiteral("Base PIS"),
                                       QStringLiteral("Aliq. PIS"),   QStringLiteral("Valor PIS"),
                                       QStringLiteral("Base COFINS"), QStringLiteral("Aliq. COFINS"),
                                       QStringLiteral("Valor COFINS"), QStringLiteral("CST PIS"),
                                       QStringLiteral("CST COFINS")};
    GridItemProduto = new QTableWidget(0, productTitles.size(), products);
    GridItemProduto->setHorizontalHeaderLabels(productTitles);
    GridItemProduto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridItemProduto->setSelectionBehavior(QAbstractItemView::SelectRows);
    pv->addWidget(GridItemProduto);
    Notebook1->addTab(products, QStringLiteral("PIS/COFINS"));
    main->addWidget(Notebook1, 1);

    core::TSysTable& t = f.defTable;
    const std::pair<const char*, QObject*> controls[] = {
        {"ID_LANCAMENTO", editLancamento}, {"ID_REPRESENTANTE", editPessoa}, {"LA_ESPECIE", cboEspecie},
        {"LA_SERIE", editSerie},           {"LA_NOTA_FISCAL_INICIAL", editNotaInicial},
        {"LA_NOTA_FISCAL_FINAL", editNotaFinal}, {"LA_SAIDA", editSaida}, {"LA_TIPO", cboTipo}, {"ID_ECF", cboECF}};
    for (const auto& [field, control] : controls)
        if (core::TValidCommand* c = t.commandFor(QLatin1String(field))) c->control = control;
    f.dateControl = editSaida;
    f.finalNumberControl = editNotaFinal;
    f.printerControl = cboECF;
    f.focusControl = [](QObject* o) {
        if (auto* w = qobject_cast<QWidget*>(o)) w->setFocus();
    };

    connect(editPessoa, &QLineEdit::editingFinished, this, [this] {
        if (!showing_) personTyped();
    });
    connect(btnPessoa, &QPushButton::clicked, this, [this] {
        act([this] {
            ExitForm& f = form();
            if (f.defTable.state() == core::DataSetState::Browse) f.EditRecord();
            if (!f.defTable.isEditing()) return;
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
        });
    });
    connect(editValorContabil, &QLineEdit::editingFinished, this, [this] {
        if (showing_ || !editValorContabil->isModified()) return;
        editValorContabil->setModified(false);
        const QString text = editValorContabil->text();
        act([&] { form().defTableLA_VALOR_CONTABILSetText(text); });
    });
    connect(btnTransferencia, &QPushButton::clicked, this, [this] { act([this] { form().Transferencia(); }); });
    connect(btnAutoIncremento1, &QToolButton::clicked, this, [this] {
        btnAutoIncremento1->hide();
        btnAutoIncremento2->show();
        form().autoIncrement = true;
    });
    connect(btnAutoIncremento2, &QToolButton::clicked, this, [this] {
        btnAutoIncremento2->hide();
        btnAutoIncremento1->show();
        form().autoIncrement = false;
    });
    connect(btnIncluirProduto, &QPushButton::clicked, this, [this] { act([this] { addProduct(); }); });
    for (QWidget* w : std::initializer_list<QWidget*>{editPessoa, cboEspecie, editSerie, editNotaInicial, editNotaFinal,
                                                      editSaida, cboTipo, cboECF, editValorContabil, editValorCarga,
                                                      GridItemProduto})
        w->installEventFilter(this);

    logic().onRecordChanged = [this] {
        showRecord();
        showExit();
        if (form().lines().lines().empty() && !form().lines().openLine()) linesEditor->showNewLine();
    };
    showRecord();
    showExit();
}

TDlgSaida::~TDlgSaida()
{
    form().setAsker(nullptr);
    form().focusControl = nullptr;
}

void TDlgSaida::setAsker(ExitPostingAsker* asker) { form().setAsker(asker ? asker : dialogs_.get()); }

void TDlgSaida::act(const std::function<void()>& f)
{
    run(f);
    showExit();
}

void TDlgSaida::showExit()
{
    showing_ = true;
    ExitForm& f = form();
    const core::TSysTable& t = f.defTable;
    auto value = [&](const char* field) {
        const core::TField* fl = t.findField(QLatin1String(field));
        return fl ? fl->asString().trimmed() : QString();
    };
    lblCaption->setText(f.RecordCaption());
    if (!editPessoa->hasFocus()) editPessoa->setText(value("ID_REPRESENTANTE"));
    lblNomePessoa->setText(value("RE_DESCRICAO"));
    const int destination = value("LA_FILIAL").toInt();
    lblFilial->setText(destination > 0 ? f.FilialText(destination) : QString());
    btnTransferencia->setEnabled(f.TransferEnabled());
    const core::TField* total = t.findField(QStringLiteral("LA_VALOR_CONTABIL"));
    if (!editValorContabil->hasFocus())
        editValorContabil->setText(total && !total->isNull() ? moneyText(total->value().toCurrency()) : QString());
    const std::pair<QLineEdit*, const char*> totals[] = {
        {editTotIcms, "LA_TOT_ICMS"}, {editTotSubst, "LA_TOT_SUBST"}, {editTotIpi, "LA_TOT_IPI"}, {editTotOutro, "LA_TOT_OUTRO"}};
    for (const auto& [box, field] : totals) {
        const core::TField* fl = t.findField(QLatin1String(field));
        box->setText(fl && !fl->isNull() ? moneyText(fl->value().toCurrency()) : QString());
    }
    const bool freight = f.FreightVisible(t.state() == core::DataSetState::Browse);
    tabNotaCarga->setVisible(freight);
    if (freight && !f.qryRepCarga.active()) f.qryRepCarga.open();
    linesEditor->showLines();
    showDetails();
    showing_ = false;
}

void TDlgSaida::showDetails()
{
    core::TDetailQuery& d = form().qryItemProduto;
    const QStringList columns = {QStringLiteral("ID_PRODUTO"),           QStringLiteral("ID_CODIGO_FISCAL"),
                                 QStringLiteral("IT_VALOR"),             QStringLiteral("IT_BASE_PIS"),
                                 QStringLiteral("IT_ALIQ_PIS"),          QStringLiteral("IT_VALOR_PIS"),
                                 QStringLiteral("IT_BASE_COFINS"),       QStringLiteral("IT_ALIQ_COFINS"),
                                 QStringLiteral("IT_VALOR_COFINS"),      QStringLiteral("IT_SITUACAO_TRIB_PIS"),
                                 QStringLiteral("IT_SITUACAO_TRIB_COFINS")};
    GridItemProduto->setRowCount(d.active() ? d.recordCount() : 0);
    if (!d.active()) return;
    d.first();
    for (int r = 0; r < d.recordCount(); ++r, d.next())
        for (int c = 0; c < columns.size(); ++c) {
            const core::TField& fl = d.fieldByName(columns[c]);
            const QString text = core::isNumericType(fl.dataType()) && !fl.isNull() ? moneyText(fl.value().toCurrency())
                                                                                   : fl.asString();
            GridItemProduto->setItem(r, c, new QTableWidgetItem(text));
        }
}

void TDlgSaida::personTyped()
{
    act([this] {
        ExitForm& f = form();
        const QString typed = editPessoa->text().trimmed();
        core::TField& person = f.defTable.fieldByName(QStringLiteral("ID_REPRESENTANTE"));
        if (typed == person.asString().trimmed()) return;
        if (f.defTable.state() == core::DataSetState::Browse) f.EditRecord();
        if (!f.defTable.isEditing()) return;
        person.setValue(typed.isEmpty() ? db::Value() : db::Value(typed.toInt()));
    });
}

void TDlgSaida::addProduct()
{
    ExitForm& f = form();
    if (cboProduto->currentIndex() < 0) return;
    f.AppendProduct();
    f.qryItemProduto.fieldByName(QStringLiteral("ID_PRODUTO")).setValue(cboProduto->currentData().toInt());
    f.qryItemProduto.fieldByName(QStringLiteral("IT_VALOR")).setValue(money(editValorProduto));
    f.PostDetail(f.qryItemProduto);
}

bool TDlgSaida::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter) {
            keyOnHeader(watched);
            return true;
        }
        if (key->key() == Qt::Key_Delete && watched == GridItemProduto) {
            const int row = GridItemProduto->currentRow();
            if (row >= 0 && core::ConfirmYesNo(QStringLiteral("Excluir registro selecionado?")))
                act([&] {
                    core::TDetailQuery& d = form().qryItemProduto;
                    d.first();
                    for (int i = 0; i < row; ++i) d.next();
                    form().DeleteDetail(d);
                });
            return true;
        }
    }
    return core::TDlgDefault::eventFilter(watched, event);
}

void TDlgSaida::keyOnHeader(QObject* watched)
{
    ExitForm& f = form();
    if (watched == editPessoa) personTyped();
    if (watched == editValorContabil) {
        if (f.defTable.isEditing()) action(QStringLiteral("acSave"))->trigger();
        return;
    }
    if (watched == editPessoa) {
        // The printer first for a coupon without one, else the first empty
        // of species, series and initial number, else the final number.
        if (f.PrinterMissing()) {
            cboECF->setFocus();
            return;
        }
        const std::pair<const char*, QWidget*> order[] = {
            {"LA_ESPECIE", cboEspecie}, {"LA_SERIE", editSerie}, {"LA_NOTA_FISCAL_INICIAL", editNotaInicial}};
        for (const auto& [field, widget] : order)
            if (core::FieldIsEmpty(f.defTable.fieldByName(QLatin1String(field)))) {
                widget->setFocus();
                return;
            }
        editNotaFinal->setFocus();
        return;
    }
    if (watched == cboTipo &&
        f.defTable.fieldByName(QStringLiteral("LA_ESPECIE")).asString().trimmed() == QStringLiteral("CTR")) {
        tabNotaCarga->setVisible(true);
        tabNotaCarga->setCurrentIndex(0);
        editValorCarga->setFocus();
        return;
    }
    if (watched == editValorCarga) {
        linesEditor->editBase->setFocus();
        return;
    }
    if (auto* w = qobject_cast<QWidget*>(watched)) w->nextInFocusChain()->setFocus();
}

}  // namespace fiscal::movements
