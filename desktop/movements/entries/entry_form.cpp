#include "entries/entry_form.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fiscal::movements {

namespace {

Currency money(const QLineEdit* edit)
{
    return moneyValue(edit).value_or(Currency());
}

}  // namespace

TDlgEntrada::TDlgEntrada(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int user,
                         core::FormAuditLog* audit, QWidget* parent)
    : QWidget(parent), fiscal_(fiscal), company_(company), branch_(branch), user_(user), audit_(audit)
{
    setWindowTitle(QStringLiteral("Lançamento de Notas Fiscais de Entrada"));
    AutoCalculation::resetMemory();

    auto* layout = new QVBoxLayout(this);
    auto* header = new QFormLayout;
    editPessoa = new QLineEdit(this);
    cboEspecie = new QComboBox(this);
    for (const char* s : {"ECF", "NFE", "NFS", "NF", "CT", "CTR", "CTA", "NEE", "NFC", "CTE", "NFF", "NFP"})
        cboEspecie->addItem(QString::fromLatin1(s), QString::fromLatin1(s));
    cboEspecie->addItem(QStringLiteral("NFC-e"), QStringLiteral("CFe"));
    cboEspecie->setCurrentIndex(cboEspecie->findData(QStringLiteral("NF")));
    editSerie = new QLineEdit(this);
    editSerie->setMaxLength(3);
    editNota = new QLineEdit(this);
    editEmissao = new QDateEdit(fiscal.PeriodDay(false), this);
    editEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    editEntrada = new QDateEdit(fiscal.PeriodDay(false), this);
    editEntrada->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cboTipo = new QComboBox(this);
    cboTipo->addItem(QStringLiteral("À Vista"), QStringLiteral("0"));
    cboTipo->addItem(QStringLiteral("À Prazo"), QStringLiteral("1"));
    editValorContabil = new QLineEdit(this);
    editValorContabil->setReadOnly(true);
    header->addRow(QStringLiteral("Pessoa"), editPessoa);
    header->addRow(QStringLiteral("Espécie"), cboEspecie);
    header->addRow(QStringLiteral("Série"), editSerie);
    header->addRow(QStringLiteral("Nota Fiscal"), editNota);
    header->addRow(QStringLiteral("Emissão"), editEmissao);
    header->addRow(QStringLiteral("Data Entrada"), editEntrada);
    header->addRow(QStringLiteral("Pagamento"), cboTipo);
    header->addRow(QStringLiteral("Valor Contábil"), editValorContabil);
    layout->addLayout(header);

    auto* lineRow = new QHBoxLayout;
    editImposto = new QLineEdit(this);
    editCfop = new QLineEdit(this);
    editCfop->setInputMask(QStringLiteral("9.999"));
    editBase = new QLineEdit(this);
    editAliq = new QLineEdit(this);
    editIsentas = new QLineEdit(this);
    editOutras = new QLineEdit(this);
    btnIncluirItem = new QPushButton(QStringLiteral("Incluir"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{editImposto, editCfop, editBase, editAliq, editIsentas,
                                                      editOutras, btnIncluirItem})
        lineRow->addWidget(w);
    layout->addLayout(lineRow);

    gridItem = new QTableWidget(0, 9, this);
    gridItem->setHorizontalHeaderLabels({QStringLiteral("Imposto"), QStringLiteral("C.Fiscal"), QStringLiteral("Base"),
                                         QStringLiteral("Aliq%"), QStringLiteral("Vl. Imposto"),
                                         QStringLiteral("Vl. Isentas"), QStringLiteral("Vl. Outras"),
                                         QStringLiteral("Vl.Contabil"), QStringLiteral("Observação")});
    gridItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(gridItem);

    auto* totals = new QHBoxLayout;
    lblTotIcms = new QLabel(this);
    lblTotSubst = new QLabel(this);
    lblTotIpi = new QLabel(this);
    lblTotOutro = new QLabel(this);
    for (QLabel* l : {lblTotIcms, lblTotSubst, lblTotIpi, lblTotOutro}) totals->addWidget(l);
    layout->addLayout(totals);

    listErros = new QListWidget(this);
    listErros->setToolTip(QStringLiteral("Mensagens"));
    layout->addWidget(listErros);
    auto* buttons = new QHBoxLayout;
    btnGravar = new QPushButton(QStringLiteral("&Gravar"), this);
    btnIgnorar = new QPushButton(QStringLiteral("I&gnorar Erros"), this);
    btnIgnorar->setEnabled(false);
    buttons->addWidget(btnGravar);
    buttons->addWidget(btnIgnorar);
    layout->addLayout(buttons);

    connect(editPessoa, &QLineEdit::editingFinished, this, [this] { personEntered(); });
    connect(editEmissao, &QDateEdit::editingFinished, this, [this] { issueDateLeft(); });
    connect(btnIncluirItem, &QPushButton::clicked, this, [this] { addLine(); });
    connect(btnGravar, &QPushButton::clicked, this, [this] { save(false); });
    connect(btnIgnorar, &QPushButton::clicked, this, [this] { save(true); });
    showLines();
}

TDlgEntrada::~TDlgEntrada() = default;

void TDlgEntrada::personEntered()
{
    const int person = editPessoa->text().trimmed().toInt();
    if (person <= 0) return;
    try {
        if (!posting_) {
            EntryHeader h;
            h.company = company_;
            h.branch = branch_;
            h.person = person;
            posting_ = std::make_unique<EntryPosting>(
                h, loadEntryContext(fiscal_, company_, branch_, person, fiscal_.PeriodDay(false), editEntrada->date()));
            dialogs_ = std::make_unique<DialogEntryAsker>(fiscal_.database(), posting_->lines, this);
        }
        posting_->header.person = person;
        const EntryContext fresh =
            loadEntryContext(fiscal_, company_, branch_, person, fiscal_.PeriodDay(false), editEntrada->date());
        posting_->lines.context().entryTaxes = fresh.entryTaxes;
        posting_->lines.setPerson(fresh.personUf, fresh.personExternalRate, asker_ ? *asker_ : *dialogs_);
        showLines();
    } catch (const std::exception& e) {
        core::ShowErrorMessage(QString::fromUtf8(e.what()));
    }
}

void TDlgEntrada::issueDateLeft()
{
    if (!posting_) return;
    const EntryContext& c = posting_->lines.context();
    editEntrada->setDate(proposedEntryDate(editEmissao->date(), c.personUf, c.branchUf));
}

void TDlgEntrada::addLine()
{
    if (!posting_) personEntered();
    if (!posting_) return;
    posting_->lines.context().entryDate = editEntrada->date();
    TaxLine line = posting_->lines.openLine().value_or(posting_->lines.newLine());
    line.taxId = editImposto->text().trimmed().toInt();
    posting_->lines.setCfop(line, editCfop->text().trimmed());
    line.base = money(editBase);
    line.rate = money(editAliq);
    line.exempt = money(editIsentas);
    line.other = money(editOutras);
    if (!posting_->lines.post(line, -1, asker_ ? *asker_ : *dialogs_)) return;
    // An open line (rate difference) is put into the line editor.
    if (const auto& open = posting_->lines.openLine()) {
        editImposto->setText(QString::number(open->taxId));
        editCfop->setText(open->cfop);
        editBase->setText(moneyText(open->base));
        editAliq->setText(moneyText(open->rate));
        editIsentas->setText(moneyText(open->exempt));
        editOutras->setText(moneyText(open->other));
    }
    showLines();
}

void TDlgEntrada::showLines()
{
    const std::vector<TaxLine> none;
    const std::vector<TaxLine>& lines = posting_ ? posting_->lines.lines() : none;
    gridItem->setRowCount(static_cast<int>(lines.size()));
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        const TaxLine& l = lines[static_cast<std::size_t>(r)];
        const QStringList cells = {QString::number(l.taxId), l.cfop, moneyText(l.base), moneyText(l.rate),
                                   moneyText(l.tax), moneyText(l.exempt), moneyText(l.other),
                                   moneyText(l.accountingValue), l.note};
        for (int c = 0; c < cells.size(); ++c) gridItem->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    const HeaderTotals t = posting_ ? posting_->lines.totals() : HeaderTotals{};
    lblTotIcms->setText(moneyText(t.icms));
    lblTotSubst->setText(moneyText(t.subst));
    lblTotIpi->setText(moneyText(t.ipi));
    lblTotOutro->setText(moneyText(t.outro));
    editValorContabil->setText(moneyText(t.valorContabil));
}

void TDlgEntrada::save(bool ignoreWarnings)
{
    listErros->clear();
    btnIgnorar->setEnabled(false);
    if (!posting_) personEntered();
    if (!posting_) {
        listErros->addItem(QStringLiteral("Lançamento deve ter no mínimo 1(um) item "));
        return;
    }
    EntryHeader& h = posting_->header;
    h.especie = cboEspecie->currentData().toString();
    h.serie = editSerie->text().trimmed();
    h.notaFiscal = editNota->text().trimmed().toInt();
    h.emissao = editEmissao->date();
    h.entrada = editEntrada->date();
    h.tipo = cboTipo->currentData().toString();
    posting_->lines.context().entryDate = h.entrada;
    try {
        std::vector<EntryCheck> errors;
        EntryPostingAsker& asker = asker_ ? *asker_ : *dialogs_;
        if (!posting_->prepare(fiscal_.database(), asker, fiscal_.PeriodDay(false), fiscal_.PeriodDay(true),
                               ignoreWarnings, &errors)) {
            bool onlyWarnings = true;
            for (const EntryCheck& e : errors) {
                listErros->addItem(e.message);
                onlyWarnings = onlyWarnings && e.ignorable;
            }
            btnIgnorar->setEnabled(onlyWarnings);
            return;
        }
        const bool inserted = posting_->isNew;
        core::FormAuditLog* audit = audit_;
        savedId_ = posting_->save(fiscal_, user_, [audit, inserted](db::Connection&, const EntryHeader& header) {
            if (audit) writeEntryAudit(*audit, header, inserted);
        });
        showLines();
    } catch (const std::exception& e) {
        core::ShowErrorMessage(QString::fromUtf8(e.what()));
    }
}

}  // namespace fiscal::movements
