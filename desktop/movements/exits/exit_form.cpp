/*
 * Applies the rules for posting an exit on top of the shared tax-posting form, whose hooks it
 * overrides. The printer's grand total is asked through the asker, written as text into the first
 * ICMS line and kept in the remembered fields until the checks pass, when it goes to the printer's
 * balance. An accepted transfer waits in transfer_: checksPassed copies its destination into the
 * exit, then AfterDatabaseInsert writes the matching entry in the other branch. A new header drops
 * both the remembered total and the transfer, so neither reaches the next posting.
 */
#include "exits/exit_form.h"

#include "entries/posting_fields.h"
#include "entries/transfer_dialog.h"

#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "utils/sys_format.h"
#include "utils/sys_utils.h"
#include "postings/posting_writer.h"

#include <QDateTime>

namespace fiscal::movements {

using core::FieldType;
using core::TDataSet;
using core::TField;
using namespace posting;

namespace {

const QString kAconselhavelEcf = QStringLiteral(
    "É aconselhável o preenchimento do campo ECF para a espécie informada a fim de evitar erros na geração do "
    "Sintegra !");
const QString kSelecioneEcf = QStringLiteral("Selecione uma ECF !!!");
const QString kNaoCupom =
    QStringLiteral("Espécie de documento não é cupom fiscal!!! Deseja alterá-lo assim mesmo?");

// The note's amounts always in the Brazilian form, whatever the program's
// separators, so that they read back the same.
QString noteMoney(Currency v)
{
    // 1234.5 is written as 1.234,50. The two decimals must stay fixed, because digitsAsMoney drops
    // the separators and takes the last two digits as cents.
    return core::FormatCurr(QStringLiteral(",0.00"), v, core::Separators{u',', u'.'});
}

// Reads an amount by its digits alone, so separators and stray marks do not matter: "1.234,56"
// gives 123456 and then 1234.56, while "100" gives 1.00.
Currency digitsAsMoney(const QString& part)
{
    QString digits;
    for (QChar c : part)
        if (c.isDigit()) digits += c;
    // Text without a digit is zero, not an error.
    if (digits.isEmpty()) return {};
    // The last two digits are the cents.
    return Currency::fromScaled(digits.right(15).toLongLong(), 2);
}

// Searches the upper-case copy but cuts from the original, which relies on both having the same
// length. A missing start marker gives an empty string; a missing end marker gives everything up
// to the end of the text.
QString between(const QString& upper, const QString& original, const QString& from, const QString& to)
{
    const int a = upper.indexOf(from);
    if (a < 0) return {};
    const int start = a + from.size();
    const int b = upper.indexOf(to, start);
    return original.mid(start, b < 0 ? -1 : b - start);
}

bool within(const QString& species, const QString& list)
{
    // A substring test against the list, case-sensitive: "CF" and "PV" are both found in
    // "ECF_PDV_PV_CF", "CFe" is not. The empty species is ruled out first because every string
    // contains the empty one.
    return !species.isEmpty() && list.contains(species);
}

const TaxPostingKind& exitKind()
{
    // Built on the first call and kept for the life of the program, so the base form can go on
    // using the reference it is given.
    static const TaxPostingKind kind = [] {
        TaxPostingKind k;
        k.formName = QStringLiteral("TDlgSaida");
        k.caption = QStringLiteral("Manutenção das Saídas");
        k.header = QStringLiteral("LANCAMENTO_SAIDA");
        k.taxLines = QStringLiteral("ITEM_LANCAMENTO_SAIDA");
        k.dateField = "LA_SAIDA";
        k.personTypes = QStringLiteral("'0', '2'");
        k.numberRange = true;
        k.side = PostingSide::Exit;
        k.headerProcedure = postings::procedimentoCabecalho(postings::Tabela::Saida);
        k.productTable = QStringLiteral("ITEM_SAIDA");
        k.productSuffix = QStringLiteral("_S");
        k.cfopType = QStringLiteral("S");
        k.dateLabel = "Data Saída";
        k.transferLabel = "Transferência para :";
        k.substitutionFlags = true;
        return k;
    }();
    return kind;
}

}  // namespace

QString ecfNote(const QString& current, const GrandTotalValues& v)
{
    QString note = current;
    // The figures of an earlier run go whole, the discounts and cancellations
    // before the grand total too: run twice, the dialog repeated them.
    qsizetype from = -1;
    // The earliest marker decides the cut, whatever the order of this list. "Obs DESC.=5,00,
    // GT=105,00,  Z=7" is cut back to "Obs", and text typed before the figures survives.
    for (const QString& mark : {QStringLiteral(" DESC.="), QStringLiteral(" CANC.="), QStringLiteral(" ISS="),
                                QStringLiteral("GT=")}) {
        const qsizetype at = note.indexOf(mark);
        if (at >= 0 && (from < 0 || at < from)) from = at;
    }
    if (from >= 0) note.truncate(from);
    // Amounts that are not above zero are left out. The order DESC, CANC, ISS, GT, Z must be kept,
    // because readEcfNote ends each figure at a marker that comes later in this order.
    if (v.descontos > Currency()) note += QStringLiteral(" DESC.=") + noteMoney(v.descontos) + QStringLiteral(", ");
    if (v.cancelamentos > Currency())
        note += QStringLiteral(" CANC.=") + noteMoney(v.cancelamentos) + QStringLiteral(", ");
    if (v.iss > Currency()) note += QStringLiteral(" ISS=") + noteMoney(v.iss) + QStringLiteral(", ");
    // GT is written as the sum of the parts: a grand total of 100,00 with 5,00 of discounts and
    // nothing else is noted as 105,00.
    if (v.grandTotal > Currency())
        note += QStringLiteral(" GT=") + noteMoney(v.grandTotal + v.descontos + v.cancelamentos + v.iss) +
                QStringLiteral(", ");
    note += QStringLiteral(" Z=") + QString::number(v.reducaoZ);
    return note;
}

// Works by cutting the text between markers and reading the digits. From " DESC.=5,00,  GT=105,00,
// Z=7" it takes 10500 as 105.00, 500 as 5.00 and 7 for the Z count; a marker that is absent leaves
// its value at zero.
EcfNoteValues readEcfNote(const QString& note)
{
    const QString up = note.toUpper();
    EcfNoteValues v;
    v.grandTotal = digitsAsMoney(between(up, note, QStringLiteral("GT="), QStringLiteral("Z=")));
    const bool iss = up.contains(QStringLiteral("ISS"));
    if (iss) v.iss = digitsAsMoney(between(up, note, QStringLiteral("ISS"), QStringLiteral("GT=")));
    const bool canc = up.contains(QStringLiteral("CANC"));
    // The end marker is the next one really present. Running on to GT= with an ISS part in between
    // would join the digits of two amounts into one.
    if (canc)
        v.cancelamentos = digitsAsMoney(
            between(up, note, QStringLiteral("CANC"), iss ? QStringLiteral("ISS=") : QStringLiteral("GT=")));
    if (up.contains(QStringLiteral("DESC")))
        v.descontos = digitsAsMoney(between(up, note, QStringLiteral("DESC"),
                                            canc  ? QStringLiteral("CANC")
                                            : iss ? QStringLiteral("ISS=")
                                                  : QStringLiteral("GT=")));
    const int z = up.indexOf(QStringLiteral("Z="));
    if (z >= 0) {
        QString digits;
        // Only the five characters after "Z=" are looked at, so the number has at most five digits
        // and toInt cannot overflow. Without digits the result is 0.
        for (QChar c : note.mid(z + 2, 5))
            if (c.isDigit()) digits += c;
        v.reducaoZ = digits.toInt();
    }
    return v;
}

// The context argument is moved into the base first, so the queries must take their database from
// context_ and not from the parameter.
ExitForm::ExitForm(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
                   EntryRunState& run)
    : TaxPostingForm(exitKind(), std::move(context), rightsPresent, rights, fiscal, run),
      qryImposto(context_.database, QStringLiteral("qryImposto")),
      qryECF(context_.database, QStringLiteral("qryECF"))
{
    using namespace core;
    describeHeader({{"LA_NOTA_FISCAL_INICIAL", FieldType::Integer, "Número Inicial"},
                    {"LA_NOTA_FISCAL_FINAL", FieldType::Integer, "Número Final"},
                    {"LA_SERIE", FieldType::FixedChar, "Série", 3},
                    {"ID_REPRESENTANTE", FieldType::Integer, "Pessoa"},
                    {"ID_FORNECEDOR", FieldType::Integer, "Fornecedor"},
                    {"ID_CENTRO_CUSTO", FieldType::Integer, "Centro de Custo"},
                    {"ID_ECF", FieldType::Integer, "Código ECF"}});
    // Species, series and initial number: another exit with all three is a
    // warning the user may ignore, checked once through the species.
    TValidCommand& species = defTable.addCommand(
        QStringLiteral("LA_ESPECIE"), voNotEmpty | voCheckDuplic | voCanIgnore | voDuplicate | voMultiEmpresa | voMultiFilial);
    species.validTable = kind_.header;
    species.groupIndex = 1;
    defTable.addCommand(QStringLiteral("LA_SERIE"), voDuplicate).groupIndex = 1;
    defTable.addCommand(QStringLiteral("LA_NOTA_FISCAL_INICIAL"), voNotEmpty).groupIndex = 1;
    defTable.addCommand(QStringLiteral("LA_NOTA_FISCAL_FINAL"), voNotEmpty);
    for (const char* f : {"ID_REPRESENTANTE", "LA_SAIDA", "LA_TIPO"})
        defTable.addCommand(QLatin1String(f), voNotEmpty | voDuplicate);
    defTable.addCommand(QStringLiteral("ID_ECF"), voDuplicate);
    describeDetails({}, {&qryImposto, &qryECF});
}

// Defined here because the header only forward-declares TsysDlgTransferencia, and the unique_ptr
// needs the complete type to delete it.
ExitForm::~ExitForm() = default;

void ExitForm::initializeOwn()
{
    // The window fills its tax list from this query while it is being built, so the query has to
    // be open by then.
    openQuery(qryImposto, QStringLiteral("select ID_IMPOSTO, IM_DESCRICAO, IM_TIPO from IMPOSTO order by IM_DESCRICAO"));
    openQuery(qryECF,
              QStringLiteral("select ID_ECF, ECF_DESCRICAO, ECF_NUMERO, ECF_SERIE_FABRICACAO from ECF "
                             "where ID_EMPRESA = :E and ID_FILIAL = :F order by ECF_DESCRICAO"),
              {{QStringLiteral("E"), company()}, {QStringLiteral("F"), branch()}});
    // Read once and kept; grandTotalAsked compares it with "S" on each call.
    parGerarGrandeTotal_ = branchParameter("PAR_GERAR_GRANDE_TOTAL");
}

// ---- Header ---------------------------------------------------------------------

void ExitForm::headerInserted()
{
    // The total belongs to one header. Left standing, it would make askBeforeSave skip the
    // question for the new one.
    rememberedGT_.reset();
    // A new header frees a prepared transfer.
    transfer_.reset();
}

void ExitForm::ownFieldChanged(TField& f)
{
    const QString& name = f.fieldName();
    if (name == QStringLiteral("LA_ESPECIE")) {
        // Only a warning at this point: the species stays as chosen, and the save is what gets
        // refused, in mayStartSave.
        if (PrinterMissing()) warnPrinter();
    } else if (name == QStringLiteral("ID_ECF")) {
        // Clearing the printer does not clear the remembered key, which keeps the last printer
        // chosen.
        if (!f.isNull()) rememberedEcf_ = f.value().toInt();
    }
}

void ExitForm::warnPrinter()
{
    asker().warning(kSelecioneEcf);
    // The focus moves after the warning has been closed. Without a window the function is empty,
    // and calling an empty std::function would throw.
    if (focusControl) focusControl(printerControl);
}

bool ExitForm::PrinterMissing() const
{
    // A key of zero or less counts as no printer chosen.
    return within(text(defTable, "LA_ESPECIE"), QStringLiteral("ECF_PDV_PV_CF")) && integer(defTable, "ID_ECF") <= 0;
}

bool ExitForm::TransferEnabled() const
{
    // A transfer writes its entry through AfterDatabaseInsert, so it is offered for new exits
    // only, and only once the person and the entry digit its preparation takes are known.
    return defTable.state() == core::DataSetState::Insert && !loading_ && !lines_->entryDigit().isEmpty() &&
           integer(defTable, "ID_REPRESENTANTE") > 0;
}

bool ExitForm::grandTotalAsked() const
{
    // Any species with NF in it, such as NFE or NFS, is left out; ECF, CF and CTR are asked.
    // Existing exits are not asked again, since only the insert state passes.
    return parGerarGrandeTotal_ == QStringLiteral("S") && defTable.state() == core::DataSetState::Insert &&
           !text(defTable, "LA_ESPECIE").toUpper().contains(QStringLiteral("NF"));
}

bool ExitForm::grandTotalOnFirstIcms()
{
    const int first = lines_->firstIcmsIndex();
    // With no ICMS line there is nowhere to put the note. This returns true so that the save can
    // go on, and rememberedGT_ stays empty.
    if (first < 0) return true;
    const int ecf = integer(defTable, "ID_ECF");
    const db::Row r = readOne(*context_.database,
                              QStringLiteral("select ECF_DESCRICAO from ECF where ID_EMPRESA = :E and ID_FILIAL = :F "
                                             "and ID_ECF = :C"),
                              {{QStringLiteral("E"), company()}, {QStringLiteral("F"), branch()}, {QStringLiteral("C"), ecf}});
    gtDialogUsed_ = true;
    const std::optional<GrandTotalValues> v =
        asker().grandTotalForEcf(ecf, r.isEmpty() ? QString() : r.at(0).toString(), money(defTable, "LA_VALOR_CONTABIL"));
    // A cancelled dialog leaves the line, the note and the remembered values untouched.
    if (!v) return false;
    // Works on a copy and hands it back through replace, so the lines object learns of the change.
    TaxLine line = lines_->lines()[static_cast<std::size_t>(first)];
    line.note = ecfNote(line.note, *v);
    lines_->replace(first, line);
    // The same sum that the note shows after GT=, so the printer's balance and the note agree.
    rememberedGT_ = v->grandTotal + v->descontos + v->cancelamentos + v->iss;
    rememberedZ_ = v->reducaoZ;
    rememberedEcf_ = ecf;
    defTable.setModified(true);
    return true;
}

void ExitForm::defTableLA_VALOR_CONTABILSetText(const QString& typedText)
{
    // A new value makes the earlier total stale, so it is forgotten even if the typed text turns
    // out not to be usable.
    rememberedGT_.reset();
    rememberedZ_ = -1;
    const std::optional<Currency> typed = takeTypedValue(typedText);
    if (!typed) return;
    if (grandTotalAsked()) {
        // The answer is ignored on purpose of order: a cancel here leaves rememberedGT_ empty, and
        // askBeforeSave then puts the question again before saving.
        grandTotalOnFirstIcms();
        return;
    }
    lines_->typedAccountingValue(*typed, parDiferencaContabil_);
}

void ExitForm::EditEcfNote(int index)
{
    if (index < 0 || index >= lineCount() || !defTable.active()) return;
    // This list differs from the one in PrinterMissing. Species outside it can still be edited,
    // but only after the user confirms.
    if (!within(text(defTable, "LA_ESPECIE"), QStringLiteral("PDV_ECF_PV_CMR")) && !asker().confirm(kNaoCupom)) return;
    TaxLine line = lines_->lines()[static_cast<std::size_t>(index)];
    const EcfNoteValues read = readEcfNote(line.note);
    gtDialogUsed_ = true;
    const std::optional<GrandTotalValues> v = asker().grandTotalWithValues(read, 0);
    if (!v) return;
    // Editing starts only once the dialog is accepted, so a cancel does not leave the record in
    // edit state.
    EditRecord();
    // Starting from an empty note, the result holds the figures alone; other text that stood in
    // the note is not carried over.
    line.note = ecfNote(QString(), *v);
    lines_->replace(index, line);
    defTable.setModified(true);
}

bool ExitForm::FreightVisible(bool browsing) const
{
    const QString s = text(defTable, "LA_ESPECIE");
    if (!browsing) return s == QStringLiteral("CTR");
    return s == QStringLiteral("CT") || s == QStringLiteral("CTR") || s == QStringLiteral("CTE") ||
           s == QStringLiteral("CTA");
}

// ---- Transfer -----------------------------------------------------------------------

void ExitForm::Transferencia()
{
    // The date is needed before the dialog opens: its month goes into Prepara, and writeTransfer
    // uses it as both dates of the entry.
    const QDate saida = date(defTable, "LA_SAIDA");
    if (!saida.isValid()) {
        asker().warning(QStringLiteral("Informe a data de saída!"));
        return;
    }
    // A transfer kept here was already accepted and waits for its save, so a second click does not
    // prepare another.
    if (transfer_) return;
    transfer_ = TsysDlgTransferencia::Cria(fiscal_, company(), branch());
    transfer_->Prepara(lines_->lines(), integer(defTable, "ID_REPRESENTANTE"), monthOf(saida), lines_->entryDigit());
    // The save runs with transfer_ still set, which is how checksPassed and AfterDatabaseInsert
    // know of it. On cancel it is dropped, so an ordinary save writes no entry.
    if (asker().transfer(*transfer_)) SaveRecord();
    else transfer_.reset();
}

void ExitForm::writeTransfer(db::Connection& db)
{
    // The caller must have checked that transfer_ is set.
    const TsysDlgTransferencia& t = *transfer_;
    const HeaderTotals& totals = t.totals();
    const QDate saida = date(defTable, "LA_SAIDA");
    // Empty text is passed as an empty value instead of an empty string.
    auto value = [](const QString& s) { return s.isEmpty() ? db::Value() : db::Value(s); };
    // The writer works for the receiving branch, not for the branch of this form.
    postings::EscritorLancamentos escritor(db, {company(), t.destinationBranch(), context_.working.user});
    // PLA_FILIAL names the sending branch, while checksPassed puts the receiving one in the exit's
    // LA_FILIAL, so each posting points to the other. Issue and entry date are both the exit date.
    const postings::Gravacao r = escritor.cabecalho(
        postings::Tabela::Entrada,
        {{QStringLiteral("PLA_FILIAL"), branch()},
         {QStringLiteral("PID_EMPRESA"), company()},
         {QStringLiteral("PID_FILIAL"), t.destinationBranch()},
         {QStringLiteral("PID_REPRESENTANTE"), t.destinationPerson()},
         {QStringLiteral("PID_LANCAMENTO"), db::Value()},
         {QStringLiteral("PLA_ESPECIE"), value(text(defTable, "LA_ESPECIE"))},
         {QStringLiteral("PLA_SERIE"), value(text(defTable, "LA_SERIE"))},
         {QStringLiteral("PLA_NOTA_FISCAL"), defTable.fieldByName(QStringLiteral("LA_NOTA_FISCAL_INICIAL")).value()},
         {QStringLiteral("PID_USUARIO"), context_.working.user},
         {QStringLiteral("PDT_UPDATE"), QDateTime::currentDateTime()},
         {QStringLiteral("PLA_EMISSAO"), saida},
         {QStringLiteral("PLA_ENTRADA"), saida},
         {QStringLiteral("PLA_TIPO"), value(text(defTable, "LA_TIPO"))},
         {QStringLiteral("PLA_TOT_ICMS"), totals.icms},
         {QStringLiteral("PLA_TOT_SUBST"), totals.subst},
         {QStringLiteral("PLA_TOT_IPI"), totals.ipi},
         {QStringLiteral("PLA_TOT_OUTRO"), totals.outro},
         {QStringLiteral("PLA_VALOR_CONTABIL"), totals.valorContabil}});
    // The header must be written first, because its new id ties the lines to it.
    const int entry = r.id;
    for (const TaxLine& item : t.items()) insertEntryLine(db, company(), t.destinationBranch(), entry, item);
    // The receiving branch's month has a new entry: its assessment of that
    // month and the later ones of the year no longer holds.
    resetMonth(t.destinationBranch(), saida);
}

// ---- Saving -------------------------------------------------------------------------

bool ExitForm::mayStartSave()
{
    if (!PrinterMissing()) return true;
    warnPrinter();
    return false;
}

// The dialog opens only if a total is wanted, none is remembered and there are lines; the tests
// run in that order with the dialog last. The result is false only when the user cancels it.
bool ExitForm::askBeforeSave()
{
    // The grand total is asked here, before the save's transaction, so a
    // round tried again finds it answered.
    return !(grandTotalAsked() && !rememberedGT_ && !lines_->lines().empty() && !grandTotalOnFirstIcms());
}

void ExitForm::ownChecks()
{
    if (PrinterMissing()) defTable.AddError(kAconselhavelEcf, printerControl, core::ekEmpty, true);
}

void ExitForm::checksPassed()
{
    // The destination is set on the exit's own fields before the record is written, so it is
    // stored together with the exit.
    if (transfer_) {
        defTable.fieldByName(QStringLiteral("LA_FILIAL")).setValue(transfer_->destinationBranch());
        defTable.fieldByName(QStringLiteral("ID_FORNECEDOR")).setValue(transfer_->destinationPerson());
        // A blank cost centre becomes an empty value; testing this first matters because toInt
        // would turn it into 0.
        const QString cost = transfer_->costCentre().trimmed();
        defTable.fieldByName(QStringLiteral("ID_CENTRO_CUSTO")).setValue(cost.isEmpty() ? db::Value() : db::Value(cost.toInt()));
    }
    MontaObservacaoECF();
}

// Builds no text: it hands the total and Z count remembered from the dialog to the fiscal module
// as the printer's balance.
void ExitForm::MontaObservacaoECF()
{
    // Asked before the transaction (SaveRecord); a save reaching here
    // without it (no ICMS line) has no grand total to record.
    if (gtDialogUsed_ && rememberedGT_)
        fiscal_.GravarEcfSaldo(company(), branch(), rememberedEcf_, *rememberedGT_, rememberedZ_, 0);
}

void ExitForm::AfterDatabaseInsert()
{
    // The base finishes its part of the insert before the counter-entry is written on the form's
    // own connection.
    TaxPostingForm::AfterDatabaseInsert();
    if (transfer_) writeTransfer(*context_.database);
}

}  // namespace fiscal::movements
