/*
 * Sets up the shared tax-posting form for entries by supplying its table names, captions, header
 * checks and a cached list of fixed-asset instalments. An edit starts in headerInserted or
 * headerEdited, which note the date and value that askBeforeSave later compares to decide whether
 * the instalments must be made again. Tax lines are held and totalled by lines_; this code reads
 * the fixed-asset credit from there and turns it into instalment rows. On saving, the questions
 * come before the transaction, then checksPassed resets the months touched by instalments, and
 * writeLine completes each line before the base form stores it.
 */
#include "entries/entry_data_form.h"

#include "fiscal/dm_fiscal.h"
#include "postings/posting_writer.h"

namespace fiscal::movements {

using core::FieldType;
using core::TDataSet;

using namespace posting;

namespace {

// Serves as a key as well as a text: askBeforeSave looks it up among the errors the user chose to
// ignore, so the trailing space is part of it.
const QString kForaDoExercicio = QStringLiteral("Lançamento fora do Exercício corrente ");

// Built once on first use and kept for the life of the program, so the reference handed to the
// base form stays valid for each entry form.
const TaxPostingKind& entryKind()
{
    static const TaxPostingKind kind = [] {
        TaxPostingKind k;
        k.formName = QStringLiteral("TDlgEntrada");
        k.caption = QStringLiteral("Manutenção das Entradas");
        k.header = QStringLiteral("LANCAMENTO_ENTRADA");
        k.taxLines = QStringLiteral("ITEM_LANCAMENTO_ENTRADA");
        k.dateField = "LA_ENTRADA";
        k.personTypes = QStringLiteral("'0', '1'");
        k.side = PostingSide::Entry;
        k.headerProcedure = postings::procedimentoCabecalho(postings::Tabela::Entrada);
        k.productTable = QStringLiteral("ITEM_ENTRADA");
        k.productSuffix = QStringLiteral("_E");
        k.cfopType = QStringLiteral("E");
        k.dateLabel = "Data Entrada";
        k.transferLabel = "Transferência de :";
        k.personReadOnce = true;
        return k;
    }();
    return kind;
}

}  // namespace

// The base is initialised first and takes over context by move. The member initialisers therefore
// read the base's context_, because the parameter has already been emptied by then.
EntryForm::EntryForm(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
                     EntryRunState& run)
    : TaxPostingForm(entryKind(), std::move(context), rightsPresent, rights, fiscal, run),
      QryParcela_imobilizado(context_.database, QStringLiteral("QryParcela_imobilizado")),
      spParcela(context_.database, QStringLiteral("SP_INSERT_PARCELA_IMOBILIZADO"))
{
    using namespace core;
    describeHeader({{"LA_NOTA_FISCAL", FieldType::Integer, "Nota Fiscal"},
                    {"LA_SERIE", FieldType::FixedChar, "Série", 3},
                    {"ID_REPRESENTANTE", FieldType::Integer, "Pessoa"},
                    {"LA_EMISSAO", FieldType::Date, "Emissão"}});
    // Person, species, series and number: another posting with all four is
    // a warning the user may ignore, checked once through the person.
    TValidCommand& person = defTable.addCommand(
        QStringLiteral("ID_REPRESENTANTE"),
        voNotEmpty | voCheckDuplic | voCanIgnore | voDuplicate | voMultiEmpresa | voMultiFilial);
    // The duplicate search runs against the header table itself, since it is another posting that
    // is being looked for.
    person.validTable = kind_.header;
    // The same group number on person, species, series and number joins them into one check.
    // Another posting that shares only some of the four does not count.
    person.groupIndex = 1;
    for (const char* f : {"LA_ESPECIE", "LA_SERIE"}) defTable.addCommand(QLatin1String(f), voNotEmpty | voDuplicate).groupIndex = 1;
    defTable.addCommand(QStringLiteral("LA_NOTA_FISCAL"), voNotEmpty).groupIndex = 1;
    for (const char* f : {"LA_EMISSAO", "LA_ENTRADA", "LA_TIPO"}) defTable.addCommand(QLatin1String(f), voNotEmpty | voDuplicate);
    describeInstalments();
    describeDetails({&QryParcela_imobilizado}, {});
}

EntryForm::~EntryForm() = default;

// Describes the instalments as a cached detail of the header: rows are read by the header's three
// keys, changed in memory, and written only when the posting is saved.
void EntryForm::describeInstalments()
{
    core::TDetailQuery& q = QryParcela_imobilizado;
    q.masterSource = &defTable;
    q.tag = 9990;
    q.selectText =
        QStringLiteral("select ID_PARCELA, PI_SITUACAO, PI_VENCIMENTO, PI_VALOR, ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, "
                       "PI_VALOR_TOTAL_PARCELA from PARCELA_IMOBILIZADO where ID_EMPRESA = :ID_EMPRESA and "
                       "ID_FILIAL = :ID_FILIAL and ID_LANCAMENTO = :ID_LANCAMENTO order by PI_VENCIMENTO");
    // The OLD_ parameters find the stored row by the key it was read with, so a key changed in the
    // cache still reaches the right record. Update and delete share this text.
    const QString instalmentKey = QStringLiteral(
        " where ID_EMPRESA = :OLD_ID_EMPRESA and ID_FILIAL = :OLD_ID_FILIAL and ID_LANCAMENTO = :OLD_ID_LANCAMENTO "
        "and ID_PARCELA = :OLD_ID_PARCELA");
    q.modifySql = QStringLiteral("update PARCELA_IMOBILIZADO set PI_SITUACAO = :PI_SITUACAO, PI_VENCIMENTO = :PI_VENCIMENTO, "
                                 "PI_VALOR = :PI_VALOR, PI_VALOR_TOTAL_PARCELA = :PI_VALOR_TOTAL_PARCELA") +
                  instalmentKey;
    q.deleteSql = QStringLiteral("delete from PARCELA_IMOBILIZADO") + instalmentKey;
    addFields(q, {{"ID_PARCELA", FieldType::Integer, "Parcela"},
                  {"PI_SITUACAO", FieldType::FixedChar, "Situação", 1},
                  {"PI_VENCIMENTO", FieldType::Date, "Vencimento"},
                  {"PI_VALOR", FieldType::BCD, "Valor"},
                  {"ID_EMPRESA", FieldType::Integer, "Empresa"},
                  {"ID_FILIAL", FieldType::Integer, "Filial"},
                  {"ID_LANCAMENTO", FieldType::Integer, "Lançamento"},
                  {"PI_VALOR_TOTAL_PARCELA", FieldType::BCD, "Total"}});
    // Code that appends rows, such as GeraParcelasImobilizado, sets no company, branch or posting
    // number. They are filled in here from the header just before each row is posted.
    q.beforePost = [this](TDataSet& d) { copyHeaderKeys(d); };
    // No insert text is given to the query above; new rows have spParcela for that, and it is
    // passed along with each pending change.
    q.onUpdateRecord = [this](core::TDetailQuery& d, const core::TDetailQuery::Pending& p) {
        ApplyDetailUpdate(d, spParcela, p);
    };
}

void EntryForm::initializeOwn()
{
    if (spParcela.hasProcedure()) spParcela.prepare();
}

// Rows read afresh may differ from those made in this edit, so the note of what they were made for
// is dropped and the next save judges them anew.
void EntryForm::RefreshDetails()
{
    TaxPostingForm::RefreshDetails();
    instalmentsMadeFor_.reset();
}

// ---- Header ---------------------------------------------------------------------

void EntryForm::headerInserted()
{
    // A new posting has nothing to compare with. askBeforeSave treats the insert state itself as a
    // change, so these empty values decide nothing there.
    entradaAtStart_ = QDate();
    valorAtStart_ = Currency();
    instalmentsMadeFor_.reset();
}

void EntryForm::headerEdited()
{
    // The values as stored, taken before the user can alter them; askBeforeSave compares against
    // them.
    entradaAtStart_ = date(defTable, "LA_ENTRADA");
    valorAtStart_ = money(defTable, "LA_VALOR_CONTABIL");
    instalmentsMadeFor_.reset();
}

// Replaces the entry date with the proposal each time the issue date is left during an edit. With
// an issue date of 10 March, a person from another state gives 13 March and one from the branch's
// state gives 10 March.
void EntryForm::editEmissaoExit()
{
    if (!defTable.isEditing()) return;
    const QDate issue = date(defTable, "LA_EMISSAO");
    if (!issue.isValid()) return;
    defTable.fieldByName(QStringLiteral("LA_ENTRADA"))
        .setValue(proposedEntryDate(issue, lines_->context().personUf, baseContext_.branchUf));
}

// Text that yields no value leaves the lines alone. Otherwise the lines decide, by the parameter,
// whether the difference from their own sum is put into the ICMS lines.
void EntryForm::defTableLA_VALOR_CONTABILSetText(const QString& typedText)
{
    if (const std::optional<Currency> typed = takeTypedValue(typedText))
        lines_->typedAccountingValue(*typed, parDiferencaContabil_);
}

bool EntryForm::FreightVisible() const
{
    const QString s = text(defTable, "LA_ESPECIE");
    return s == QStringLiteral("CT") || s == QStringLiteral("CTR") || s == QStringLiteral("CTE") ||
           s == QStringLiteral("CTA");
}

std::optional<TaxLine> EntryForm::RememberedFirstLine() const
{
    // A proposal is made only during an edit, with no lines yet and an ICMS line remembered.
    // newLine already copies the remembered CFOP and base, so just the tax is missing, and the
    // result is returned without being posted.
    if (!defTable.isEditing() || !lines_->lines().empty() || lines_->remembered().taxId == 0) return std::nullopt;
    TaxLine l = lines_->newLine();
    l.taxId = lines_->remembered().taxId;
    return l;
}

void EntryForm::ExcluiLinhasSemImposto()
{
    // Goes from the last line to the first, because a deletion moves the later lines down and a
    // forward walk would skip the one after it.
    for (int i = lineCount() - 1; i >= 0; --i)
        if (lines_->lines()[static_cast<std::size_t>(i)].taxId == 0) DeleteLine(i);
}

// ---- Instalments ------------------------------------------------------------------

void EntryForm::GeraParcelasImobilizado()
{
    core::TDetailQuery& q = QryParcela_imobilizado;
    // A refusal leaves the existing rows exactly as they are. With no rows there is nothing to
    // lose, so no question is asked.
    if (!q.isEmpty() && !asker().redoInstalments()) return;
    EditRecord();
    // A row still being typed is given up first, so that it is not posted into the list that is
    // about to be emptied.
    if (q.isEditing()) q.cancel();
    q.first();
    while (!q.isEmpty()) q.deleteRecord();
    const db::Row r = readOne(*context_.database,
        QStringLiteral("select first 1 PAR_IMOBILIZADO from PARAMETRO_GERAL order by ID_PARAMETRO"));
    // A missing parameter row and a null number both come out as 0 and lead to the message. The
    // earlier instalments are already gone at that point, so the posting is left with none.
    const int count = r.isEmpty() ? 0 : r.at(0).toInt();
    if (count <= 0) {
        asker().message(QStringLiteral("Configure o número de parcelas para o Imobilizado em Parâmetro Geral!"));
        return;
    }
    // For a credit of 4,800.00, a count of 48 and an entry on 15 March, this gives 48 rows of
    // 100.00, the first due on 1 April. The full 4,800.00 is repeated in each row as its total.
    for (const Instalment& i :
         fixedAssetInstalments(lines_->fixedAssetCreditTotal(), count, date(defTable, "LA_ENTRADA"))) {
        q.append();
        q.fieldByName(QStringLiteral("ID_PARCELA")).setValue(i.number);
        q.fieldByName(QStringLiteral("PI_SITUACAO")).setValue(QStringLiteral("N"));
        q.fieldByName(QStringLiteral("PI_VENCIMENTO")).setValue(i.due);
        q.fieldByName(QStringLiteral("PI_VALOR")).setValue(i.value);
        q.fieldByName(QStringLiteral("PI_VALOR_TOTAL_PARCELA")).setValue(i.total);
        q.post();
    }
    // Only detail rows were touched above, so the header is marked as changed too.
    defTable.setModified(true);
}

// ---- Saving -------------------------------------------------------------------------

bool EntryForm::askBeforeSave()
{
    // Only a save the checks will let through asks about the instalments,
    // and it asks before the save's transaction starts.
    const bool blocked = lines_->lines().empty() ||
                         (outOfMonth() && !defTable.isIgnored(core::TRecordError{nullptr, kForaDoExercicio}));
    const Currency credit = lines_->fixedAssetCreditTotal();
    const std::pair<QDate, Currency> now{date(defTable, "LA_ENTRADA"), money(defTable, "LA_VALOR_CONTABIL")};
    // Either value is enough: a posting opened at 10,000.00 and now at 12,000.00 counts as changed
    // even with the same entry date.
    const bool changed = defTable.state() == core::DataSetState::Insert || now.first != entradaAtStart_ ||
                         now.second != valorAtStart_;
    // Instalments are made when the date or value changed and they were not yet handled for this
    // pair, or when there are none at all. An unset instalmentsMadeFor_ differs from any pair, so
    // the first save after a change gets through.
    if (!blocked && credit > Currency() &&
        ((changed && instalmentsMadeFor_ != now) || QryParcela_imobilizado.isEmpty())) {
        GeraParcelasImobilizado();
        // Noted even if the user declined to redo them, so that a save repeated with the same date
        // and value respects that answer.
        instalmentsMadeFor_ = now;
    }
    // The instalments never hold back the save, whatever was answered.
    return true;
}

void EntryForm::checksPassed()
{
    // The months an instalment falls due in are no longer assessed either.
    const QDate entrada = date(defTable, "LA_ENTRADA");
    core::TDetailQuery& q = QryParcela_imobilizado;
    q.first();
    for (int i = 0; i < q.recordCount(); ++i, q.next()) {
        const QDate due = date(q, "PI_VENCIMENTO");
        // Due dates in the entry's own year are passed over. An entry in November with three
        // instalments has them due in December, January and February, and only the last two months
        // are reset.
        if (due.isValid() && due.year() != entrada.year()) resetMonth(branch(), due);
    }
}

void EntryForm::writeLine(db::Connection& db, int id, const TaxLine& l)
{
    TaxLine line = l;
    // A configuration registered after the line was typed (a save refused
    // for want of it) is taken now, so the document need not be retyped.
    if (line.accountingConfig == 0) {
        // min() returns one row even when nothing matches, with a null in it, which is why both an
        // empty row and a null are tested below.
        const db::Row r = db.selectOne(QStringLiteral("select min(ID_CONFIGURACAO_CONTABIL) from CONFIGURACAO_CODIGO_FISCAL "
                                                      "where ID_EMPRESA = :E and ID_CODIGO_FISCAL = :C"),
                                       {{QStringLiteral("E"), company()}, {QStringLiteral("C"), line.cfop.trimmed()}});
        if (!r.isEmpty() && !r.at(0).isNull()) {
            line.accountingConfig = r.at(0).toInt();
            // Both maps learn the configuration, so that lines given this CFOP later receive it
            // from setCfop without another query.
            baseContext_.accountingConfig.insert(line.cfop.trimmed(), line.accountingConfig);
            lines_->context().accountingConfig.insert(line.cfop.trimmed(), line.accountingConfig);
        }
    }
    TaxPostingForm::writeLine(db, id, line);
}

}  // namespace fiscal::movements
