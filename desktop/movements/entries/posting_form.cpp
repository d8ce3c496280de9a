/*
 * Loads, checks and deletes a posting's header and keeps its PIS/COFINS rows in step with it.
 * LoadRecord opens the stored header in defQuery, while edits, checks and keys go through
 * defTable. Before a post, defTableBeforePost gathers the errors of the shared checks and of the
 * derived form's hooks, and resets the month's assessment once none is left; a delete resets it
 * too. Detail rows take the header's key as they post and recompute their taxes as fields change.
 * Tax lines stay with the derived form's line engine, reached through virtual calls such as
 * lineCount and showTotals.
 */
#include "entries/posting_form.h"

#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "utils/sys_utils.h"

namespace fiscal::movements {

using core::TDataSet;
using core::TField;
using namespace posting;

namespace {

const QString kSemItem = QStringLiteral("Lançamento deve ter no mínimo 1(um) item ");
const QString kForaDoExercicio = QStringLiteral("Lançamento fora do Exercício corrente ");
const QString kFinalMenor = QStringLiteral("O valor no campo [Número Final] está menor que [Número Inicial]");

}  // namespace

// kind and fiscal are kept as references, so both must outlive the form. The queries read the base
// class's context_, which is built first; the context parameter has already been moved from by
// then.
PostingForm::PostingForm(const PostingKind& kind, core::FormContext context, bool rightsPresent, int rights,
                         core::TsysDataModules_Fiscal& fiscal)
    : DataEntryForm(std::move(context), rightsPresent, rights),
      qryItem(context_.database, QStringLiteral("qryItem")),
      qryRepresentante(context_.database, QStringLiteral("qryRepresentante")),
      qryCentroCusto(context_.database, QStringLiteral("qryCentroCusto")),
      qryProduto(context_.database, QStringLiteral("qryProduto")),
      kind_(kind),
      fiscal_(fiscal)
{
}

PostingForm::~PostingForm() = default;

int PostingForm::company() const { return context_.working.company; }
int PostingForm::branch() const { return context_.working.branch; }

// A missing or null mark reads as an empty text and so counts as not imported.
bool PostingForm::IsImported() const { return text(defTable, "LA_IMPORTACAO") == QStringLiteral("S"); }

QString PostingForm::RecordCaption() const
{
    return IsImported() ? kind_.caption + QStringLiteral(" [Lançamento Importado]") : kind_.caption;
}

void PostingForm::describeKeyFields(const char* dateLabel)
{
    using core::FieldType;
    defTable.tableName = kind_.header.toLower();
    defTable.multiEmpresa = true;
    defTable.multiFilial = true;
    addFields(defTable, {{"ID_EMPRESA", FieldType::Integer, "Empresa"},
                         {"ID_FILIAL", FieldType::Integer, "Filial"},
                         {kind_.dateField, FieldType::Date, dateLabel},
                         {"ID_LANCAMENTO", FieldType::Integer, "Número Interno"},
                         {"LA_ESPECIE", FieldType::FixedChar, "Espécie", 3}});
    defTable.addCommand(QStringLiteral("ID_LANCAMENTO"), core::voKey | core::voMultiEmpresa | core::voMultiFilial)
        .validTable = kind_.header;
    defStoredProc_Insert.storedProcName = kind_.headerProcedure;
}

QDate PostingForm::postingDate() const { return date(defTable, kind_.dateField); }

// Both ends of the month are inside it: with March as the working month, the 1st and the 31st pass
// and April 1st does not. An absent date returns false, so it raises no out-of-month error.
bool PostingForm::outOfMonth() const
{
    const QDate day = postingDate();
    // The form's own month: the settings may have moved to another since it opened.
    return day.isValid() && (day < context_.working.periodDay(false) || day > context_.working.periodDay(true));
}

void PostingForm::resetMonth(int b, const QDate& day) const
{
    fiscal_.SetSituacaoApuracao(company(), b, monthOf(day), QStringLiteral("0"));
}

QString PostingForm::branchParameter(const char* name) const
{
    const QString v =
        fiscal_.GetParametroFilial(company(), branch(), true, QStringLiteral("N"), QLatin1String(name)).toString().trimmed();
    // A parameter stored as blanks is empty after the trim and also gives "N", so callers can
    // compare the result without testing for empty.
    return v.isEmpty() ? QStringLiteral("N") : v;
}

void PostingForm::openCompanyLookups()
{
    const db::Params byCompany = {{QStringLiteral("E"), company()}};
    // personTypes and personOrder are pasted in as SQL text, not bound, so a kind must give them
    // as a valid list and a valid order clause. Only the company is a parameter.
    openQuery(qryRepresentante,
              QStringLiteral("select ID_REPRESENTANTE, RE_RAZAO_SOCIAL, RE_CPF, RE_CGC from REPRESENTANTE "
                             "where ID_EMPRESA = :E and RE_TIPO in (%1) order by %2")
                  .arg(kind_.personTypes, kind_.personOrder),
              byCompany);
    openQuery(qryCentroCusto,
              QStringLiteral("select ID_CUSTO, CU_DESCRICAO from CENTRO_CUSTO where ID_EMPRESA = :E order by CU_DESCRICAO"),
              byCompany);
    openQuery(qryProduto, QStringLiteral("select ID_PRODUTO, PR_NOME from PRODUTO where ID_EMPRESA = :E order by PR_NOME"),
              byCompany);
}

void PostingForm::LoadRecord(const QStringList& keyFields, const core::ValueArray& keyValues)
{
    // Just the posting's id comes from the browser; company and branch are the form's own. Without
    // that key field the id is null, which matches no row, and openPostingHeader throws. The left
    // joins keep a posting whose person or municipality is missing. A kind's personJoins must end
    // in a blank, because the next join follows it directly.
    const db::Value id = keyValueOf(keyFields, keyValues, "ID_LANCAMENTO");
    // The person's name and state come with the header, as the form shows them.
    openPostingHeader(defQuery,
                      QStringLiteral("select L.*, %1, M.ID_UF from %2 L "
                                     "left join REPRESENTANTE R on R.ID_EMPRESA = L.ID_EMPRESA and "
                                     "R.ID_REPRESENTANTE = L.ID_REPRESENTANTE %3"
                                     "left join MUNICIPIO M on M.ID_MUNICIPIO = R.ID_MUNICIPIO "
                                     "where L.ID_EMPRESA = :E and L.ID_FILIAL = :F and L.ID_LANCAMENTO = :L")
                          .arg(kind_.personName, kind_.header, kind_.personJoins),
                      company(), branch(), id);
}

void PostingForm::copyHeaderKeys(TDataSet& detail) const
{
    for (const char* key : {"ID_EMPRESA", "ID_FILIAL", "ID_LANCAMENTO"})
        detail.fieldByName(QLatin1String(key)).setValue(defTable.fieldByName(QLatin1String(key)).value());
}

void PostingForm::setQuietly(std::initializer_list<std::pair<const char*, db::Value>> values)
{
    // The earlier state is put back instead of false, so that a call made during a load does not
    // end that load's quiet period.
    const bool was = loading_;
    loading_ = true;
    for (const auto& [field, value] : values) defTable.fieldByName(QLatin1String(field)).setValue(value);
    loading_ = was;
}

std::optional<Currency> PostingForm::takeTypedValue(const QString& typedText)
{
    EditRecord();
    // Text that does not parse stores null, not zero, so the caller can tell a cleared value from
    // a typed 0.
    const std::optional<Currency> typed = Currency::parse(typedText.trimmed());
    defTable.fieldByName(QStringLiteral("LA_VALOR_CONTABIL")).setValue(typed ? db::Value(*typed) : db::Value());
    return typed;
}

void PostingForm::markNewHeader()
{
    defTable.fieldByName(QStringLiteral("LA_IMPORTACAO")).setValue(QStringLiteral("N"));
    // A type already in the header is kept; "0" only fills an empty one.
    if (text(defTable, "LA_TIPO").isEmpty()) defTable.fieldByName(QStringLiteral("LA_TIPO")).setValue(QStringLiteral("0"));
    // Both numbers start at the one after the last final number accepted: after 120 they become
    // 121 and 121, and on a form's first header 1 and 1. They are set quietly so the change rules
    // do not run for numbers nobody typed.
    if (kind_.numberRange && autoIncrement)
        setQuietly({{"LA_NOTA_FISCAL_INICIAL", lastFinal_ + 1}, {"LA_NOTA_FISCAL_FINAL", lastFinal_ + 1}});
}

bool PostingForm::numberTyped(const TField& f)
{
    if (!kind_.numberRange || f.fieldName() != QStringLiteral("LA_NOTA_FISCAL_INICIAL")) return false;
    defTable.fieldByName(QStringLiteral("LA_NOTA_FISCAL_FINAL")).setValue(f.value());
    return true;
}

void PostingForm::DeleteLine(int index)
{
    EditRecord();
    removeLine(index);
    // The line is removed in the line engine, not through a header field, so the header is marked
    // as changed explicitly.
    defTable.setModified(true);
    showTotals();
}

void PostingForm::RecalcTotais()
{
    recalcLines();
    showTotals();
}

void PostingForm::defTableBeforePost()
{
    DataEntryForm::defTableBeforePost();
    // Stays null for kinds without a number range; the step that remembers the last number relies
    // on that.
    const TField* final = nullptr;
    if (kind_.numberRange) {
        const TField& inicial = defTable.fieldByName(QStringLiteral("LA_NOTA_FISCAL_INICIAL"));
        final = &defTable.fieldByName(QStringLiteral("LA_NOTA_FISCAL_FINAL"));
        // The comparison needs both numbers: 120 to 119 is refused, 120 to 120 passes, and a null
        // on either side is not judged here.
        if (!inicial.isNull() && !final->isNull() && final->value().toInt() < inicial.value().toInt())
            defTable.AddError(kFinalMenor, finalNumberControl, core::ekEmpty, true);
    }
    if (lineCount() == 0) defTable.AddError(kSemItem, nullptr, core::ekSystem, false);
    if (outOfMonth()) defTable.AddError(kForaDoExercicio, dateControl, core::ekEmpty, true);
    ownChecks();
    // Errors are collected, not thrown, so the user gets them together. This return must stay
    // after ownChecks and before the reset, or a posting with errors would reopen its month.
    if (defTable.ErrorCount() > 0) return;
    // In the save's transaction: a refused save leaves the state as it was.
    resetMonth(branch(), postingDate());
    if (final && !final->isNull()) lastFinal_ = final->value().toInt();
    checksPassed();
}

// Runs after the insert, when the header holds its new id; a null id would be kept as 0.
void PostingForm::AfterDatabaseInsert() { lastInsertedId_ = integer(defTable, "ID_LANCAMENTO"); }

void PostingForm::dropStoredLines(db::Connection& db) const
{
    // Only a changed posting has stored lines to replace; a new one leaves here. The delete runs
    // on the connection passed in, so it belongs to whatever transaction the caller has open
    // there.
    if (defTable.state() != core::DataSetState::Edit) return;
    db.execute(QStringLiteral("delete from %1 where ID_EMPRESA = :E and ID_FILIAL = :F and ID_LANCAMENTO = :L")
                   .arg(kind_.taxLines),
               {{QStringLiteral("E"), company()},
                {QStringLiteral("F"), branch()},
                {QStringLiteral("L"), integer(defTable, "ID_LANCAMENTO")}});
}

void PostingForm::DatabaseDelete()
{
    // Reads the date from defTable, so it comes before the base class deletes the record.
    resetMonth(branch(), postingDate());
    // The lines and detail rows go with the header (the referential
    // triggers cascade the delete).
    DataEntryForm::DatabaseDelete();
}

// ---- PIS/COFINS rows --------------------------------------------------------------

void PostingForm::describePisCofinsRows(core::TDetailQuery& d, const QString& table,
                                        std::initializer_list<FieldSpec> own, bool rateRecomputes)
{
    d.masterSource = &defTable;
    d.tag = 9990;
    // The order matters: own columns first, then the shared ones, which end with the three key
    // columns. The own columns must include ID_PRODUTO, since the select's order and the row key
    // name it.
    addFields(d, own);
    addPisCofinsDetailFields(d);
    QStringList columns, sets;
    for (const auto& f : d.fields()) columns << f->fieldName();
    // The posting's key closes the columns and is not changed.
    for (const QString& c : columns.mid(0, columns.size() - 3)) sets << c + QStringLiteral(" = :") + c;
    d.selectText = QStringLiteral("select %1 from %2 where ID_EMPRESA = :ID_EMPRESA and ID_FILIAL = :ID_FILIAL and "
                                  "ID_LANCAMENTO = :ID_LANCAMENTO order by ID_PRODUTO")
                       .arg(columns.join(QStringLiteral(", ")), table);
    // The joins build names and parameters from one list: columns A and B give "(A, B) values (:A,
    // :B)".
    d.insertSql = QStringLiteral("insert into %1 (%2) values (:%3)")
                      .arg(table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
    // The OLD_ parameters address the row by its key before the edit, because ID_PRODUTO is itself
    // among the columns the update sets.
    const QString key = QStringLiteral(
        " where ID_EMPRESA = :OLD_ID_EMPRESA and ID_FILIAL = :OLD_ID_FILIAL and ID_LANCAMENTO = :OLD_ID_LANCAMENTO "
        "and ID_PRODUTO = :OLD_ID_PRODUTO");
    d.modifySql = QStringLiteral("update %1 set ").arg(table) + sets.join(QStringLiteral(", ")) + key;
    d.deleteSql = QStringLiteral("delete from ") + table + key;
    d.beforePost = [this](TDataSet& ds) { copyHeaderKeys(ds); };
    d.onFieldChange = [this, &d, rateRecomputes](TField& f) { pisCofinsChanged(d, f, rateRecomputes); };
}

// The suffix completes the column names, so "_E" reads PR_PIS_E, and the aliases let the rest
// ignore which set was read. False also comes back when the row is not being edited, and then
// nothing is written.
bool PostingForm::takeProduct(core::TDetailQuery& d, int product, const QString& suffix, bool unitValue) const
{
    const db::Row r = readOne(*context_.database,
                              QStringLiteral("select PR_ORIGEM_MERCADORIA, PR_SITUACAO_TRIB_PIS%1 as CST_PIS, "
                                             "PR_SITUACAO_TRIB_COFINS%1 as CST_COFINS, PR_PIS%1 as ALIQ_PIS, "
                                             "PR_COFINS%1 as ALIQ_COFINS, PR_VALOR_UNIT from PRODUTO "
                                             "where ID_EMPRESA = :E and ID_PRODUTO = :P")
                                  .arg(suffix),
                              {{QStringLiteral("E"), company()}, {QStringLiteral("P"), product}});
    if (r.isEmpty() || !d.isEditing()) return false;
    auto set = [&](const char* field, const db::Value& v) { d.fieldByName(QLatin1String(field)).setValue(v); };
    set("IT_ALIQ_PIS", r.value("ALIQ_PIS"));
    set("IT_ALIQ_COFINS", r.value("ALIQ_COFINS"));
    set("IT_IND_ORIGEM_CREDITO", r.value("PR_ORIGEM_MERCADORIA"));
    set("IT_SITUACAO_TRIB_PIS", r.value("CST_PIS"));
    set("IT_SITUACAO_TRIB_COFINS", r.value("CST_COFINS"));
    // Written after the rates, so that the bases and taxes that follow from the value use the new
    // product's rates. A product without a unit value leaves the row's value alone.
    if (unitValue && !r.value("PR_VALOR_UNIT").isNull()) set("IT_VALOR", r.value("PR_VALOR_UNIT"));
    return true;
}

// Setting a field runs its change rule again, so a typed IT_VALOR only needs to fill both bases,
// and each base then computes its own tax.
void PostingForm::pisCofinsChanged(core::TDetailQuery& d, TField& f, bool rateRecomputes)
{
    const QString& name = f.fieldName();
    auto set = [&](const char* field, const db::Value& v) { d.fieldByName(QLatin1String(field)).setValue(v); };
    auto taxOf = [&](const char* base, const char* rate, const char* value) {
        // A base of 200.00 at a rate of 1.65 gives 3.30. With a null or zero rate nothing is
        // written and the tax field keeps what it holds.
        const Currency r = money(d, rate);
        if (r > Currency()) set(value, core::RoundDecimals(2, Currency::percentOf(money(d, base), r)));
    };
    // True for the base field a in either mode, but for the rate field b only when rateRecomputes
    // is set.
    auto is = [&](const char* a, const char* b) {
        return name == QLatin1String(a) || (rateRecomputes && name == QLatin1String(b));
    };
    if (name == QStringLiteral("ID_PRODUTO")) {
        // The form's own lookup: a service row also takes the unit value.
        if (!f.isNull()) LocalizaProduto(f.value().toInt());
        // The new product's rates are applied to the bases already in the row, which a product
        // change alone does not touch.
        if (rateRecomputes) {
            taxOf("IT_BASE_PIS", "IT_ALIQ_PIS", "IT_VALOR_PIS");
            taxOf("IT_BASE_COFINS", "IT_ALIQ_COFINS", "IT_VALOR_COFINS");
        }
    } else if (name == QStringLiteral("IT_VALOR")) {
        set("IT_BASE_PIS", f.value());
        set("IT_BASE_COFINS", f.value());
    } else if (is("IT_BASE_PIS", "IT_ALIQ_PIS")) {
        taxOf("IT_BASE_PIS", "IT_ALIQ_PIS", "IT_VALOR_PIS");
    } else if (is("IT_BASE_COFINS", "IT_ALIQ_COFINS")) {
        taxOf("IT_BASE_COFINS", "IT_ALIQ_COFINS", "IT_VALOR_COFINS");
    }
}

}  // namespace fiscal::movements
