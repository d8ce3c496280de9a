/*
 * Formats and parses the amounts of tax lines and puts the questions about those lines to the
 * user. A dialog is filled from the line, shown modally and read back from its boxes, with nullopt
 * standing for a cancelled question. DialogEntryAsker joins the dialogs to the posting rules: it
 * builds two of them on first use and keeps them, so what the user ticked in one question still
 * holds in the next. The base reduction dialog stands apart, made anew for each call.
 */
#include "entries/tax_line_dialogs.h"

#include "dialogs/message_boxes.h"
#include "utils/sys_format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fiscal::movements {

QString moneyText(Currency value)
{
    return core::FormatCurr(QStringLiteral(",0.00"), value);
}

// Returns nullopt for text that does not parse, which lets callers choose their own fallback;
// those here and in the tax lines editor take zero.
std::optional<Currency> moneyValue(const QLineEdit* edit)
{
    QString t = edit->text().trimmed();
    // The rate boxes are filled with a percent sign, so it is taken out before parsing: "18,00%"
    // is parsed as "18,00".
    t.remove(QLatin1Char('%'));
    return Currency::parse(t);
}

namespace {

QLineEdit* readOnlyEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

QLineEdit* moneyEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    return e;
}

}  // namespace

// ---- Automatic calculation ------------------------------------------------

TsysDlgCalculoAutomatico::TsysDlgCalculoAutomatico(QWidget* parent) : FormDialog(parent, false)
{
    setWindowTitle(QStringLiteral("Cálculos"));
    setHeading(QStringLiteral("Cálculo Automático"));
    setDescription(QStringLiteral("Verifique abaixo se os cálculos estão corretos e clique em Ok."));
    auto* form = new QFormLayout;
    editImposto = readOnlyEdit(this);
    editCfop = readOnlyEdit(this);
    editBase = moneyEdit(this, "editBase");
    editTVA = moneyEdit(this, "editTVA");
    editAliq = moneyEdit(this, "editAliq");
    editValor_ICMS = moneyEdit(this, "editValor_ICMS");
    editValor_Imposto = moneyEdit(this, "editValor_Imposto");
    ckbAuto = new QCheckBox(QStringLiteral("&Acumular automaticamente"), this);
    form->addRow(QStringLiteral("Imposto :"), editImposto);
    form->addRow(QStringLiteral("C.Fiscal :"), editCfop);
    form->addRow(QStringLiteral("Base :"), editBase);
    form->addRow(QStringLiteral("TVA :"), editTVA);
    form->addRow(QStringLiteral("Alíquota :"), editAliq);
    form->addRow(QStringLiteral("Valor ICMS :"), editValor_ICMS);
    form->addRow(QStringLiteral("Valor Imposto :"), editValor_Imposto);
    body()->addLayout(form);
    body()->addWidget(ckbAuto);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    addButton(btnOk);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Qt sends textEdited for the user's typing and not for setText, so the tax written by
    // recompute starts no further round. The tax box is left out of the list on purpose: a tax
    // typed by hand stands until one of these four boxes is edited again.
    for (QLineEdit* e : {editBase, editTVA, editAliq, editValor_ICMS})
        connect(e, &QLineEdit::textEdited, this, [this] { recompute(); });
}

void TsysDlgCalculoAutomatico::Prepara(const QString& taxDescription, const TaxLine& line)
{
    // The figures come from the line alone, so whatever was typed for the previous line is
    // overwritten here.
    const SubstitutionValues v = AutoCalculation::prepare(line);
    // While the flag is set recompute returns at once, so it cannot work from a mix of old and new
    // boxes.
    filling_ = true;
    editImposto->setText(taxDescription);
    editCfop->setText(line.cfop);
    editBase->setText(moneyText(v.base));
    editTVA->setText(moneyText(v.margin) + "%");
    editAliq->setText(moneyText(v.rate) + "%");
    editValor_ICMS->setText(moneyText(v.ownIcms));
    editValor_Imposto->setText(moneyText(v.tax));
    filling_ = false;
}

SubstitutionValues TsysDlgCalculoAutomatico::values() const
{
    // Reads the boxes and not the prepared figures, so the result has the two decimals shown
    // unless the user typed more. Empty or unreadable boxes count as zero.
    SubstitutionValues v;
    v.base = moneyValue(editBase).value_or(Currency());
    v.margin = moneyValue(editTVA).value_or(Currency());
    v.rate = moneyValue(editAliq).value_or(Currency());
    v.ownIcms = moneyValue(editValor_ICMS).value_or(Currency());
    v.tax = moneyValue(editValor_Imposto).value_or(Currency());
    return v;
}

void TsysDlgCalculoAutomatico::recompute()
{
    if (filling_) return;
    SubstitutionValues v = values();
    // Works on a local copy and writes back only the tax, leaving the box being typed in, and its
    // cursor, untouched.
    v.recompute();
    editValor_Imposto->setText(moneyText(v.tax));
}

bool TsysDlgCalculoAutomatico::Executa()
{
    // Needs Prepara first: with the box ticked nothing is shown, and values() then reads what
    // Prepara has just filled in.
    if (ckbAuto->isChecked()) return true;
    return exec() == QDialog::Accepted;
}

// ---- Fiscal detail ----------------------------------------------------------

TsysFormDetalhamento::TsysFormDetalhamento(QWidget* parent) : FormDialog(parent, false)
{
    setWindowTitle(QStringLiteral("Detalhemento"));
    setHeading(QStringLiteral("Detalhamento de Código Fiscal"));
    setDescription(QStringLiteral("Informe abaixo o detalhamento para o Código Fiscal e pressione Ok."));
    auto* form = new QFormLayout;
    editImposto = readOnlyEdit(this);
    editCfop = readOnlyEdit(this);
    cboDetalhe = new QComboBox(this);
    form->addRow(QStringLiteral("Imposto :"), editImposto);
    form->addRow(QStringLiteral("C.Fiscal :"), editCfop);
    form->addRow(QStringLiteral("Detalhe :"), cboDetalhe);
    body()->addLayout(form);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    addButton(btnOk);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

std::optional<int> TsysFormDetalhamento::Executa(db::Connection& db, const QString& taxDescription,
                                                 const QString& cfop, int current)
{
    editImposto->setText(taxDescription);
    editCfop->setText(cfop);
    cboDetalhe->clear();
    // The blank entry carries id 0, the answer for no detail, and it must stay at index 0 for the
    // fallback below.
    cboDetalhe->addItem(QString(), 0);
    // True only when this call opened the transaction. One that was already running belongs to the
    // caller and is not committed here.
    const bool started = db.startTransactionIfNone();
    const std::vector<db::Row> rows =
        db.selectAll("select DE_DESCRICAO, ID_DETALHE_FISCAL from DETALHE_COD_FISCAL order by DE_DESCRICAO");
    if (started) db.commitIfActive();
    for (const db::Row& r : rows) cboDetalhe->addItem(r.at(0).toString(), r.at(1).toInt());
    const int index = cboDetalhe->findData(current);
    // An id that is not in the table gives index -1 and falls back to the blank entry, so pressing
    // Ok then returns 0.
    cboDetalhe->setCurrentIndex(index < 0 ? 0 : index);
    if (exec() != QDialog::Accepted) return std::nullopt;
    return cboDetalhe->currentData().toInt();
}

// ---- Base reduction -----------------------------------------------------------

TsysFormReducao::TsysFormReducao(QWidget* parent) : FormDialog(parent, false)
{
    setWindowTitle(QStringLiteral("Redução de Base"));
    setHeading(QStringLiteral("Redução de Base de Cálculo"));
    setDescription(QStringLiteral("Informe abaixo o valor e percentual para a redução e clique em 'Ok'."));
    auto* form = new QFormLayout;
    editBase = moneyEdit(this, "editBase");
    editReducao = moneyEdit(this, "editReducao");
    ckbReducao = new QCheckBox(QStringLiteral("&Lançar redução em"), this);
    ckbReducao->setChecked(true);
    cboReducao = new QComboBox(this);
    // The order matters, since the index itself is returned as the destination: 0 for "Outras", 1
    // for "Isentas".
    cboReducao->addItems({QStringLiteral("Outras"), QStringLiteral("Isentas")});
    // Together with the ticked box this makes 1 the destination when the user changes nothing.
    cboReducao->setCurrentIndex(1);
    form->addRow(QStringLiteral("&Base de Cálculo :"), editBase);
    form->addRow(QStringLiteral("&Redução :"), editReducao);
    form->addRow(ckbReducao, cboReducao);
    body()->addLayout(form);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    addButton(btnOk);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

void TsysFormReducao::fill(Currency total, Currency percent)
{
    editBase->setText(moneyText(total));
    // The percentage is shown with three decimals where moneyText gives two, so 33.333 survives
    // the trip through the box.
    editReducao->setText(core::FormatCurr(QStringLiteral(",0.000"), percent) + "%");
}

TsysFormReducao::Result TsysFormReducao::result() const
{
    Result r;
    r.total = moneyValue(editBase).value_or(Currency());
    r.percent = moneyValue(editReducao).value_or(Currency());
    // The combo keeps its index while the box is unticked, so the box has to be tested first.
    r.destination = ckbReducao->isChecked() ? cboReducao->currentIndex() : -1;
    return r;
}

std::optional<TsysFormReducao::Result> TsysFormReducao::Executa(Currency total, Currency percent, QWidget* parent)
{
    // A local dialog, so the ticks and choices of one reduction do not carry over to the next.
    TsysFormReducao dialog(parent);
    dialog.fill(total, percent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.result();
}

// ---- Asker -----------------------------------------------------------------

DialogEntryAsker::DialogEntryAsker(db::Connection& db, std::function<EntryLines&()> lines, QWidget* parent)
    : db_(db), lines_(std::move(lines)), parent_(parent)
{
}

TsysDlgCalculoAutomatico& DialogEntryAsker::calculo()
{
    // Kept after the first question because the tick in ckbAuto has to outlast it; a new dialog
    // each time would ask about every line again.
    if (!calculo_) calculo_ = std::make_unique<TsysDlgCalculoAutomatico>(parent_);
    return *calculo_;
}

TsysFormDetalhamento& DialogEntryAsker::detalhamento()
{
    if (!detalhe_) detalhe_ = std::make_unique<TsysFormDetalhamento>(parent_);
    return *detalhe_;
}

bool DialogEntryAsker::redoMismatchedCfop(const TaxLine&)
{
    return core::ConfirmYesNo(QStringLiteral("Código Fiscal incompatível com o Pessoa , deseja refazer ?"));
}

std::optional<int> DialogEntryAsker::fiscalDetail(const TaxInfo& tax, const TaxLine& line)
{
    // Passes nullopt on when the user cancels, which differs from 0, the answer for the blank
    // entry.
    return detalhamento().Executa(db_, tax.description, line.cfop, line.fiscalDetail);
}

std::optional<SubstitutionValues> DialogEntryAsker::substitution(const TaxInfo& tax, const TaxLine& line,
                                                                 const SubstitutionValues&)
{
    TsysDlgCalculoAutomatico& dialog = calculo();
    // Has to come before Executa, which may accept without showing anything. The prepared values
    // passed in are not used, as Prepara works them out from the line.
    dialog.Prepara(tax.description, line);
    if (!dialog.Executa()) return std::nullopt;
    // Copied to the lines only after an accepted dialog, so cancelling leaves their accumulate
    // setting as it was. A silent acceptance passes here too and sets it to true again.
    lines_().autoCalculation.accumulate = dialog.ckbAuto->isChecked();
    return dialog.values();
}

bool DialogEntryAsker::redoInstalments()
{
    return core::ConfirmYesNo(QStringLiteral("Existe parcelamento do imobilizado, deseja refazer?"));
}

void DialogEntryAsker::message(const QString& text)
{
    core::ShowErrorMessage(text);
}

}  // namespace fiscal::movements
