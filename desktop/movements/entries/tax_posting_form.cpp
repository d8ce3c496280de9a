/*
 * Keeps a posting's header, its tax lines and its PIS/COFINS rows by product in step, from reading
 * to saving. Stored lines come in through qryItem and are loaded into the EntryLines engine; edits
 * go to that engine, its totals are copied into the header, and PostDetails writes the engine's
 * lines back rather than the dataset's. A reset replaces the whole engine, giving it the branch
 * values read by Initialize and the person's part kept in personRead_. Initialize therefore has to
 * run before a posting's lines are worked on. The loading_ and newDocument_ flags carry state
 * between the insert events, the field changes and the person's reads.
 */
#include "entries/tax_posting_form.h"

#include "fiscal/dm_fiscal.h"

namespace fiscal::movements {

using core::FieldType;
using core::TDataSet;
using core::TField;
using namespace posting;

namespace {

// Answers for an engine that has no lines yet: it never asks.
struct Unasked : EntryLinesAsker {
    // The form's name serves the error message alone, so that a question raised without lines can
    // be traced to its form.
    explicit Unasked(const QString& form) : form(form) {}
    // Being noreturn, it lets the overrides that owe a value end without a return statement.
    [[noreturn]] void fail() const { throw core::SysError(form + QStringLiteral(": pergunta sem linhas")); }
    bool redoMismatchedCfop(const TaxLine&) override { fail(); }
    std::optional<int> fiscalDetail(const TaxInfo&, const TaxLine&) override { fail(); }
    std::optional<SubstitutionValues> substitution(const TaxInfo&, const TaxLine&, const SubstitutionValues&) override
    {
        fail();
    }
    QString form;
};

}  // namespace

TaxPostingForm::TaxPostingForm(const TaxPostingKind& kind, core::FormContext context, bool rightsPresent, int rights,
                               core::TsysDataModules_Fiscal& fiscal, EntryRunState& run)
    : PostingForm(kind, std::move(context), rightsPresent, rights, fiscal),
      qryItemProduto(context_.database, QStringLiteral("qryItemProduto")),
      qryRepCarga(context_.database, QStringLiteral("qryRepCarga")),
      qryCodFiscal(context_.database, QStringLiteral("qryCodFiscal")),
      taxKind_(kind),
      run_(run),
      lines_(std::make_unique<EntryLines>(EntryContext{kind.side}, run))
{
    // The key under which the person's data is read is fixed here for the life of the form;
    // personContext passes this same object to loadPersonContext for whichever person is on the
    // header.
    personRead_.side = kind.side;
    personRead_.company = context_.working.company;
    personRead_.branch = context_.working.branch;
    personRead_.month = context_.working.periodDay(false);
}

TaxPostingForm::~TaxPostingForm() = default;

void TaxPostingForm::describeHeader(std::initializer_list<FieldSpec> own)
{
    describeKeyFields(taxKind_.dateLabel);
    addFields(defTable, own);
    addFields(defTable, {
                            {"LA_VALOR_CONTABIL", FieldType::BCD, "Valor Contábil"},
                            {"LA_FILIAL", FieldType::Integer, taxKind_.transferLabel},
                            {"ID_USUARIO", FieldType::Integer, "Usuário"},
                            {"DT_UPDATE", FieldType::DateTime, "Última alteração"},
                            {"LA_TIPO", FieldType::String, "Pagamento", 1},
                            {"LA_TOT_ICMS", FieldType::Currency, "Total ICMS"},
                            {"LA_TOT_SUBST", FieldType::Currency, "Total Subst."},
                            {"LA_TOT_IPI", FieldType::Currency, "Total IPI"},
                            {"LA_TOT_OUTRO", FieldType::Currency, "Total Outros"},
                            {"RE_DESCRICAO", FieldType::String, "Nome", 60},
                            {"ID_UF", FieldType::String, "UF", 2},
                            {"FL_NOME", FieldType::String, "Filial", 60},
                            {"LA_IMPORTACAO", FieldType::String, "Importado", 1},
                            {"LA_VALOR_CARGA", FieldType::BCD, "Valor da Carga"},
                            {"LA_NOTA_CARGA", FieldType::Integer, "Nota da Carga"},
                            // The stored column holds three characters.
                            {"LA_SERIE_CARGA", FieldType::String, "Série da Carga", 3},
                            {"LA_DATA_EMISSAO_CARGA", FieldType::Date, "Emissão da Carga"},
                            {"ID_REMETENTE_DESTINATARIO", FieldType::Integer, "Remetente/Destinatário"},
                            {"LA_MODELO_CARGA", FieldType::FixedChar, "Modelo da Carga", 2},
                        });
    // Filled in by the form from the person and the branch: CarregaDadosPessoa sets the first two,
    // fieldChanged the branch text.
    for (const char* display : {"RE_DESCRICAO", "ID_UF", "FL_NOME"})
        defTable.fieldByName(QLatin1String(display)).calculated = true;
    // These amounts come from the engine through showTotals, so they are not for typing.
    // LA_VALOR_CONTABIL is left out of the list because the user may type it.
    for (const char* total : {"LA_TOT_ICMS", "LA_TOT_SUBST", "LA_TOT_IPI", "LA_TOT_OUTRO"})
        defTable.fieldByName(QLatin1String(total)).readOnly = true;
    for (const char* hidden : {"ID_EMPRESA", "ID_FILIAL", "ID_USUARIO", "DT_UPDATE", "LA_MODELO_CARGA"})
        defTable.fieldByName(QLatin1String(hidden)).visible = false;

    defTable.onFieldChange = [this](TField& f) { fieldChanged(f); };
    // Values carried into a new posting arrive while it is being appended,
    // before its lines are cleared: the person's data is read afterwards.
    defTable.beforeInsert = [this](TDataSet&) {
        // While loading_ is set, fieldChanged returns at once; afterInsert clears it. newDocument_
        // makes the next personContext read the person again even when the number is the same as
        // on the posting before.
        loading_ = true;
        newDocument_ = true;
    };
    defTable.afterInsert = [this](TDataSet&) { afterInsert(); };
    defTable.afterEdit = [this](TDataSet&) { headerEdited(); };
}

void TaxPostingForm::describeDetails(std::initializer_list<core::TSysQuery*> ownDetails,
                                     std::initializer_list<core::TSysQuery*> ownLookups)
{
    // The lines are read here and written by the form itself (tag 999), since
    // lines of one posting may repeat tax, rate and CFOP.
    qryItem.tag = 999;
    // The header supplies the company, branch and posting number that the query's three parameters
    // are named after.
    qryItem.masterSource = &defTable;
    // The flag columns enter the select under the same condition that adds their fields further
    // down, so the two places must change together. Sorting by RDB$DB_KEY follows the rows'
    // physical position, as no selected column numbers the lines.
    qryItem.selectText =
        QStringLiteral("select I.ID_CODIGO_FISCAL, I.IT_VALOR_BASE, I.IT_ALIQUOTA, I.IT_VALOR_IMPOSTO, "
                       "I.IT_VALOR_ISENTAS, I.IT_VALOR_OUTRAS, I.IT_OBSERVACAO, I.ID_CUSTO, I.ID_CONFIGURACAO_CONTABIL, "
                       "I.IT_VALOR_CONTABIL, I.ID_EMPRESA, I.ID_FILIAL, I.ID_LANCAMENTO, I.ID_IMPOSTO, I.IT_TVA, "
                       "I.IT_VALOR_ICMS, I.ID_DETALHE_FISCAL%1 from %2 I "
                       "where I.ID_EMPRESA = :ID_EMPRESA and I.ID_FILIAL = :ID_FILIAL and "
                       "I.ID_LANCAMENTO = :ID_LANCAMENTO order by I.RDB$DB_KEY")
            .arg(taxKind_.substitutionFlags ? QStringLiteral(", I.IT_SUB_COFINS, I.IT_SUB_PIS, I.IT_SUB_IPI") : QString(),
                 kind_.taxLines);
    addFields(qryItem, {{"ID_CODIGO_FISCAL", FieldType::FixedChar, "C.Fiscal", 5},
                        {"IT_VALOR_BASE", FieldType::BCD, "Base"},
                        {"IT_ALIQUOTA", FieldType::BCD, "Aliq%"},
                        {"IT_VALOR_IMPOSTO", FieldType::BCD, "Vl. Imposto"},
                        {"IT_VALOR_ISENTAS", FieldType::BCD, "Vl. Isentas"},
                        {"IT_VALOR_OUTRAS", FieldType::BCD, "Vl. Outras"},
                        {"IT_OBSERVACAO", FieldType::String, "Observação", 100},
                        {"ID_CUSTO", FieldType::Integer, "Custo"},
                        {"ID_CONFIGURACAO_CONTABIL", FieldType::Integer, "Contábil"},
                        {"IT_VALOR_CONTABIL", FieldType::BCD, "Vl.Contabil"},
                        {"ID_EMPRESA", FieldType::Integer, "Empresa"},
                        {"ID_FILIAL", FieldType::Integer, "Filial"},
                        {"ID_LANCAMENTO", FieldType::Integer, "Lançamento"},
                        {"ID_IMPOSTO", FieldType::Integer, "Imposto"},
                        {"IT_TVA", FieldType::BCD, "TVA"},
                        {"IT_VALOR_ICMS", FieldType::BCD, "Vl. ICMS"},
                        {"ID_DETALHE_FISCAL", FieldType::Integer, "Detalhe"}});
    if (taxKind_.substitutionFlags)
        addFields(qryItem, {{"IT_SUB_COFINS", FieldType::String, "Sub. COFINS", 1},
                            {"IT_SUB_PIS", FieldType::String, "Sub. PIS", 1},
                            {"IT_SUB_IPI", FieldType::String, "Sub. IPI", 1}});

    describePisCofinsRows(qryItemProduto, taxKind_.productTable,
                          {{"ID_PRODUTO", FieldType::Integer, "Item"},
                           {"ID_CODIGO_FISCAL", FieldType::String, "C.Fiscal", 5},
                           {"IT_VALOR", FieldType::BCD, "Valor"},
                           {"IT_VALOR_DESCONTO", FieldType::BCD, "Desconto"}},
                          false);

    // Details go first and lookups after them, the kind's own following the shared ones in both
    // groups; addComponent receives them in this order.
    std::vector<core::TSysQuery*> datasets{&qryItem, &qryItemProduto};
    datasets.insert(datasets.end(), ownDetails);
    for (core::TSysQuery* q : {&qryRepresentante, &qryRepCarga, &qryCodFiscal, &qryProduto, &qryCentroCusto})
        datasets.push_back(q);
    datasets.insert(datasets.end(), ownLookups);
    for (core::TSysQuery* d : datasets) {
        d->readOnly = true;
        addComponent(d);
    }
}

// Opens the lookups, lets the kind add its own, then reads the branch values and builds the first
// usable engine. The base context has to be loaded before the final reset, which copies it.
void TaxPostingForm::Initialize()
{
    DataEntryForm::Initialize();
    const int e = company(), f = branch();
    openCompanyLookups();
    openQuery(qryCodFiscal,
              QStringLiteral("select ID_CODIGO_FISCAL, CF_DESCRICAO, CF_DETALHE_FISCAL from CODIGO_FISCAL "
                             "where CF_TIPO = :T order by ID_CODIGO_FISCAL"),
              {{QStringLiteral("T"), taxKind_.cfopType}});
    // This query is prepared but not opened here; the window opens it the first time it shows a
    // posting with freight.
    qryRepCarga.sql.lines = QStringList{
        QStringLiteral("select ID_REPRESENTANTE, RE_RAZAO_SOCIAL, RE_CPF, RE_CGC from REPRESENTANTE "
                       "where ID_EMPRESA = :E and RE_TIPO = '3' order by RE_RAZAO_SOCIAL")};
    qryRepCarga.sql.params = {{QStringLiteral("E"), e}};
    initializeOwn();

    // Branch values for the life of the form, read anew for each form.
    const QDate monthFirst = context_.working.periodDay(false);
    parDiferencaContabil_ = branchParameter("PAR_DIFERENCA_CONTABIL");
    // A forced read refreshes the branch's cached row, so the context below
    // takes the branch's state and internal rate as they are now.
    fiscal_.GetValueFilial(e, f, true, QString(), QStringLiteral("ID_UF"), monthFirst);
    // Person 0 leaves the person out: the base context is shared by the postings of this form, and
    // personContext adds the person's part to a copy.
    baseContext_ = loadEntryContext(fiscal_, e, f, 0, monthFirst, monthFirst, taxKind_.side);
    AutoCalculation::resetMemory();
    // Replaces the engine made in the constructor, whose context knew nothing but the side, with
    // one that has the branch's values.
    resetLines({});
}

// ---- Reading ------------------------------------------------------------------

void TaxPostingForm::LoadRecord(const QStringList& keyFields, const core::ValueArray& keyValues)
{
    // Set before the base load, so that a line reset during the load already reads the person
    // anew.
    newDocument_ = true;
    PostingForm::LoadRecord(keyFields, keyValues);
}

void TaxPostingForm::RefreshDetails()
{
    // The base refresh comes first because storedLines takes the rows from qryItem. From here on
    // the engine holds the lines being worked on, and edits do not go back to the dataset.
    DataEntryForm::RefreshDetails();
    resetLines(storedLines(qryItem));
}

// Builds a new engine for the posting on the header and moves into it what must survive from the
// old one. The stored lines are loaded last, so setting the person and the rate neither
// recalculates them nor asks about them.
void TaxPostingForm::resetLines(const std::vector<TaxLine>& stored)
{
    const int person = integer(defTable, "ID_REPRESENTANTE");
    const QDate day = postingDate();
    // A copy, so that the person and date of this posting do not stay in the base context for the
    // next one.
    EntryContext c = baseContext_;
    personContext(person, c, false);
    // A posting without a valid date counts as dated on the first day of the working month.
    c.entryDate = day.isValid() ? day : context_.working.periodDay(false);
    auto fresh = std::make_unique<EntryLines>(std::move(c), run_);
    // What the form remembers outlives the posting: the next posting's first
    // line, the accumulate choice and a fixed rate.
    fresh->autoCalculation = lines_->autoCalculation;
    // Taken by value, since the base may be cleared below without touching the old engine.
    EntryLines::Remembered remembered = lines_->remembered();
    // A new posting keeps the ICMS line's tax and CFOP, not its base.
    if (defTable.state() == core::DataSetState::Insert) remembered.base = Currency();
    fresh->setRemembered(remembered);
    // The old engine's rate is saved before the new one gets a rate from the person. With
    // run_.fixedRate on, it is put back after setPerson, which would otherwise have the last word.
    const Currency fixed = lines_->originRate();
    // With no lines yet nothing is asked.
    Unasked none(kind_.formName);
    fresh->setPerson(fresh->context().personUf, fresh->context().personExternalRate, none);
    if (run_.fixedRate) fresh->setOriginRate(fixed);
    fresh->load(stored);
    // The old engine is destroyed here, after its values have been taken. References got earlier
    // from lines() or context() are no longer valid.
    lines_ = std::move(fresh);
}

// ---- Header ---------------------------------------------------------------------

void TaxPostingForm::afterInsert()
{
    // Cleared first, so that fields set by headerInserted pass through fieldChanged like typed
    // ones. The modified mark is reset last, because the steps between write to the header and an
    // untouched new posting should not count as changed.
    loading_ = false;
    headerInserted();
    markNewHeader();
    // A person carried over from the posting before gets name and state here; false leaves the
    // rates alone, so no question is asked.
    if (integer(defTable, "ID_REPRESENTANTE") > 0) CarregaDadosPessoa(false);
    defTable.setModified(false);
}

// Routes a header change to what depends on it. The shared fields are handled first, then
// numberTyped is tried, and ownFieldChanged gets just what both have left over.
void TaxPostingForm::fieldChanged(TField& f)
{
    if (loading_) return;
    const QString& name = f.fieldName();
    if (name == QStringLiteral("ID_REPRESENTANTE")) {
        // True also passes the new state and rate to the lines, which may put questions to the
        // user.
        CarregaDadosPessoa(true);
    } else if (name == QStringLiteral("LA_FILIAL")) {
        if (!f.isNull()) defTable.fieldByName(QStringLiteral("FL_NOME")).setValue(FilialText(f.value().toInt()));
    } else if (name == QLatin1String(kind_.dateField)) {
        // The date reaches the lines' context here, but nothing is recalculated in this branch;
        // PostLine sets the date again before it posts a line.
        lines_->context().entryDate = f.value().toDate();
    } else if (!numberTyped(f)) {
        ownFieldChanged(f);
    }
}

void TaxPostingForm::CarregaDadosPessoa(bool updateRates)
{
    const int person = integer(defTable, "ID_REPRESENTANTE");
    // Whether a tax counts in the accounting value depends on the person too.
    personContext(person, lines_->context(), true);
    // Outside an edit the lines' context is still brought up to date, while the header is left
    // untouched.
    if (defTable.isEditing())
        setQuietly({{"RE_DESCRICAO", fiscal_.GetValueRepresentante(company(), person, false, QString(),
                                                                   QStringLiteral("RE_RAZAO_SOCIAL"))},
                    {"ID_UF", lines_->context().personUf}});
    if (updateRates) AtualizaAliquotaUF();
}

void TaxPostingForm::personContext(int person, EntryContext& c, bool fresh)
{
    // With personReadOnce, person 12 is read on the first call and reused for later resets of the
    // same document; person 15, a new document or fresh set to true brings another read. Without
    // personReadOnce each call reads.
    if (fresh || !taxKind_.personReadOnce || newDocument_ || personReadFor_ != person) {
        loadPersonContext(fiscal_, company(), person, personRead_);
        personReadFor_ = person;
        newDocument_ = false;
    }
    // Three values are copied rather than the whole context, which would overwrite the branch
    // values and the entry date already in c.
    c.entryTaxes = personRead_.entryTaxes;
    c.personUf = personRead_.personUf;
    c.personExternalRate = personRead_.personExternalRate;
}

QString TaxPostingForm::DefineDigitoCFOP() const
{
    // The state on the header goes first, and the one in the lines' context stands in when the
    // header has none. The branch's state comes from the base context.
    QString uf = text(defTable, "ID_UF");
    if (uf.isEmpty()) uf = lines_->context().personUf;
    return lines_->isExit() ? exitCfopDigit(uf, baseContext_.branchUf) : cfopDigit(uf, baseContext_.branchUf);
}

void TaxPostingForm::AtualizaAliquotaUF()
{
    // The person's values must already be in the context, as CarregaDadosPessoa sees to. Unlike
    // resetLines this works on existing lines, so it passes the real asker and refreshes the
    // totals afterwards.
    const EntryContext& c = lines_->context();
    lines_->setPerson(c.personUf, c.personExternalRate, linesAsker());
    showTotals();
}

// A name "Loja 2", an MU_DESCRICAO "Santos" and a state "SP" give "Loja 2 - Santos / SP". The
// values are those in force on the first day of the working month, not on the posting's date.
QString TaxPostingForm::FilialText(int b) const
{
    const QDate day = context_.working.periodDay(false);
    auto value = [&](const char* field) {
        return fiscal_.GetValueFilial(company(), b, false, QString(), QLatin1String(field), day).toString().trimmed();
    };
    return value("FL_NOME") + QStringLiteral(" - ") + value("MU_DESCRICAO") + QStringLiteral(" / ") + value("ID_UF");
}

// ---- Tax lines ------------------------------------------------------------------

TaxLine TaxPostingForm::NewLine() const { return lines_->newLine(); }

bool TaxPostingForm::PostLine(const TaxLine& line, int index, bool recomputeTax)
{
    // The header must be in edit before the line is posted, or showTotals would return without
    // writing the new totals.
    EditRecord();
    lines_->context().entryDate = postingDate();
    const bool kept = lines_->post(line, index, linesAsker(), recomputeTax);
    // A line the user sent back does not mark the posting as changed. The totals are shown in both
    // cases.
    if (kept) defTable.setModified(true);
    showTotals();
    return kept;
}

void TaxPostingForm::DiscountTax(int index, const QString& percentText)
{
    // Unlike ReduceBase, this does not start an edit: outside one the click does nothing.
    if (!defTable.isEditing() || index < 0 || index >= lineCount()) return;
    // Text that is not a number leaves the tax as it was.
    const std::optional<Currency> percent = Currency::parse(percentText.trimmed());
    if (!percent) return;
    TaxLine line = lines_->lines()[static_cast<std::size_t>(index)];
    // The exit works the discount out from the whole line, the entry from the tax and the
    // percentage alone.
    line.tax = lines_->isExit() ? exitDiscountedTax(line, *percent) : discountedTax(line.tax, *percent);
    // False keeps the discounted tax; a recalculation from base and rate would undo it.
    PostLine(line, index, false);
}

// The flag lives in run_, which the form refers to but does not own, so whoever shares that run
// sees the same choice, and it outlasts the engine replaced by resetLines.
bool TaxPostingForm::FixedRate() const { return run_.fixedRate; }

void TaxPostingForm::SetFixedRate(std::optional<Currency> rate) { lines_->setFixedRate(rate); }

void TaxPostingForm::ReduceBase(int index, Currency total, Currency percent, int destination)
{
    if (index < 0 || index >= lineCount()) return;
    EditRecord();
    // The reduction is applied to a copy, and the engine's own line changes when PostLine accepts
    // it.
    TaxLine line = lines_->lines()[static_cast<std::size_t>(index)];
    applyBaseReduction(line, total, percent, destination);
    PostLine(line, index, false);
}

void TaxPostingForm::showTotals()
{
    // While browsing, the header keeps the totals it was read with; writing them needs an open
    // edit or insert.
    if (!defTable.isEditing()) return;
    const HeaderTotals& t = lines_->totals();
    setQuietly({{"LA_TOT_ICMS", t.icms},
                {"LA_TOT_SUBST", t.subst},
                {"LA_TOT_IPI", t.ipi},
                {"LA_TOT_OUTRO", t.outro},
                {"LA_VALOR_CONTABIL", t.valorContabil}});
}

// ---- PIS/COFINS rows --------------------------------------------------------------

void TaxPostingForm::AppendProduct()
{
    AppendDetail(qryItemProduto);
    // The row takes the CFOP of the last tax line until the user says otherwise.
    if (!lines_->lines().empty())
        qryItemProduto.fieldByName(QStringLiteral("ID_CODIGO_FISCAL")).setValue(lines_->lines().back().cfop);
}

bool TaxPostingForm::LocalizaProduto(int product)
{
    return takeProduct(qryItemProduto, product, taxKind_.productSuffix, false);
}

// ---- Saving -------------------------------------------------------------------------

void TaxPostingForm::SaveRecord()
{
    // The order matters: the kind may refuse before anything is touched, open detail rows are then
    // closed, the totals are recalculated, and the last question is asked with the final amounts.
    // Either refusal leaves before the base save, with the header still in edit.
    if (defTable.isEditing()) {
        if (!mayStartSave()) return;
        CheckDetailsBrowse();
        // Also for a new posting: the last line kept without a recalculation
        // (the anticipation line) must reach the header totals.
        RecalcTotais();
        if (!askBeforeSave()) return;
    }
    DataEntryForm::SaveRecord();
}

void TaxPostingForm::writeLine(db::Connection& db, int id, const TaxLine& line)
{
    // PostDetails calls this once per line; being virtual, it lets a kind change how its lines are
    // written without repeating the loop.
    insertTaxLine(db, taxKind_.side, company(), branch(), id, line);
}

void TaxPostingForm::PostDetails()
{
    db::Connection& db = *context_.database;
    // The stored lines are replaced as a whole, since repeated tax, rate and CFOP leave no key to
    // match them by. If three were stored and one was removed, three are dropped and two written.
    // Dropping has to come first, or the new lines would go with the old.
    dropStoredLines(db);
    const int id = integer(defTable, "ID_LANCAMENTO");
    for (const TaxLine& line : lines_->lines()) writeLine(db, id, line);
    DataEntryForm::PostDetails();
}

}  // namespace fiscal::movements
