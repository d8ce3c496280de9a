#include "entries/entry_data_form.h"
#include "entries/posting_fields.h"

#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "utils/sys_utils.h"

namespace fiscal::movements {

using core::FieldType;
using core::TDataSet;
using core::TField;

using namespace posting;

namespace {

const QString kSemItem = QStringLiteral("Lançamento deve ter no mínimo 1(um) item ");
const QString kForaDoExercicio = QStringLiteral("Lançamento fora do Exercício corrente ");

// Answers for an engine that has no lines yet: it never asks.
struct Unasked : EntryPostingAsker {
    [[noreturn]] static void fail() { throw core::SysError(QStringLiteral("TDlgEntrada: pergunta sem linhas")); }
    bool redoMismatchedCfop(const TaxLine&) override { fail(); }
    std::optional<int> fiscalDetail(const TaxInfo&, const TaxLine&) override { fail(); }
    std::optional<SubstitutionValues> substitution(const TaxInfo&, const TaxLine&, const SubstitutionValues&) override
    {
        fail();
    }
    bool redoInstalments() override { fail(); }
    void message(const QString&) override { fail(); }
};

}  // namespace

EntryForm::EntryForm(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
                     EntryRunState& run)
    : DataEntryForm(std::move(context), rightsPresent, rights),
      qryItem(context_.database, QStringLiteral("qryItem")),
      qryItemProduto(context_.database, QStringLiteral("qryItemProduto")),
      QryParcela_imobilizado(context_.database, QStringLiteral("QryParcela_imobilizado")),
      qryRepresentante(context_.database, QStringLiteral("qryRepresentante")),
      qryRepCarga(context_.database, QStringLiteral("qryRepCarga")),
      qryCodFiscal(context_.database, QStringLiteral("qryCodFiscal")),
      qryProduto(context_.database, QStringLiteral("qryProduto")),
      qryCentroCusto(context_.database, QStringLiteral("qryCentroCusto")),
      spParcela(context_.database, QStringLiteral("SP_INSERT_PARCELA_IMOBILIZADO")),
      fiscal_(fiscal),
      run_(run),
      lines_(std::make_unique<EntryLines>(EntryContext{}, run))
{
    describeTable();
    describeDetails();
}

EntryForm::~EntryForm() = default;

int EntryForm::company() const { return context_.control ? context_.control->company : 0; }
int EntryForm::branch() const { return context_.control ? context_.control->branch : 0; }

EntryPostingAsker& EntryForm::asker() const
{
    if (!asker_) throw core::SysError(QStringLiteral("TDlgEntrada: nenhum diálogo para as perguntas do lançamento"));
    return *asker_;
}

void EntryForm::describeTable()
{
    using namespace core;
    defTable.tableName = QStringLiteral("lancamento_entrada");
    defTable.multiEmpresa = true;
    defTable.multiFilial = true;
    addFields(defTable, {
                            {"ID_EMPRESA", FieldType::Integer, "Empresa"},
                            {"ID_FILIAL", FieldType::Integer, "Filial"},
                            {"LA_ENTRADA", FieldType::Date, "Data Entrada"},
                            {"ID_LANCAMENTO", FieldType::Integer, "Número Interno"},
                            {"LA_ESPECIE", FieldType::FixedChar, "Espécie", 3},
                            {"LA_NOTA_FISCAL", FieldType::Integer, "Nota Fiscal"},
                            {"LA_SERIE", FieldType::FixedChar, "Série", 3},
                            {"ID_REPRESENTANTE", FieldType::Integer, "Pessoa"},
                            {"LA_EMISSAO", FieldType::Date, "Emissão"},
                            {"LA_VALOR_CONTABIL", FieldType::BCD, "Valor Contábil"},
                            {"LA_FILIAL", FieldType::Integer, "Transferência de :"},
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
    for (const char* display : {"RE_DESCRICAO", "ID_UF", "FL_NOME"})
        defTable.fieldByName(QLatin1String(display)).calculated = true;
    for (const char* total : {"LA_TOT_ICMS", "LA_TOT_SUBST", "LA_TOT_IPI", "LA_TOT_OUTRO"})
        defTable.fieldByName(QLatin1String(total)).readOnly = true;
    for (const char* hidden : {"ID_EMPRESA", "ID_FILIAL", "ID_USUARIO", "DT_UPDATE", "LA_MODELO_CARGA"})
        defTable.fieldByName(QLatin1String(hidden)).visible = false;

    const QString table = QStringLiteral("LANCAMENTO_ENTRADA");
    const ValidOptions own = voMultiEmpresa | voMultiFilial;
    defTable.addCommand(QStringLiteral("ID_LANCAMENTO"), voKey | own).validTable = table;
    // Person, species, series and number: another posting with all four is
    // a warning the user may ignore, checked once through the person.
    TValidCommand& person =
        defTable.addCommand(QStringLiteral("ID_REPRESENTANTE"), voNotEmpty | voCheckDuplic | voCanIgnore | voDuplicate | own);
    person.validTable = table;
    person.groupIndex = 1;
    for (const char* f : {"LA_ESPECIE", "LA_SERIE"}) defTable.addCommand(QLatin1String(f), voNotEmpty | voDuplicate).groupIndex = 1;
    defTable.addCommand(QStringLiteral("LA_NOTA_FISCAL"), voNotEmpty).groupIndex = 1;
    for (const char* f : {"LA_EMISSAO", "LA_ENTRADA", "LA_TIPO"}) defTable.addCommand(QLatin1String(f), voNotEmpty | voDuplicate);

    defStoredProc_Insert.storedProcName = QStringLiteral("SP_INSERT_LANCAMENTO_ENTRADA");

    defTable.onFieldChange = [this](TField& f) { fieldChanged(f); };
    // Values carried into a new posting arrive while it is being appended,
    // before its lines are cleared: the person's data is read afterwards.
    defTable.beforeInsert = [this](TDataSet&) {
        loading_ = true;
        newDocument_ = true;
    };
    defTable.afterInsert = [this](TDataSet&) { afterInsert(); };
    defTable.afterEdit = [this](TDataSet&) { afterEdit(); };
}

void EntryForm::describeDetails()
{
    const QString byHeader =
        QStringLiteral(" where ID_EMPRESA = :ID_EMPRESA and ID_FILIAL = :ID_FILIAL and ID_LANCAMENTO = :ID_LANCAMENTO");
    // The lines are read here and written by the form itself (tag 999), since
    // lines of one posting may repeat tax, rate and CFOP.
    qryItem.tag = 999;
    qryItem.masterSource = &defTable;
    qryItem.selectText =
        QStringLiteral("select I.ID_CODIGO_FISCAL, I.IT_VALOR_BASE, I.IT_ALIQUOTA, I.IT_VALOR_IMPOSTO, "
                       "I.IT_VALOR_ISENTAS, I.IT_VALOR_OUTRAS, I.IT_OBSERVACAO, I.ID_CUSTO, I.ID_CONFIGURACAO_CONTABIL, "
                       "I.IT_VALOR_CONTABIL, I.ID_EMPRESA, I.ID_FILIAL, I.ID_LANCAMENTO, I.ID_IMPOSTO, I.IT_TVA, "
                       "I.IT_VALOR_ICMS, I.ID_DETALHE_FISCAL from ITEM_LANCAMENTO_ENTRADA I "
                       "where I.ID_EMPRESA = :ID_EMPRESA and I.ID_FILIAL = :ID_FILIAL and "
                       "I.ID_LANCAMENTO = :ID_LANCAMENTO order by I.RDB$DB_KEY");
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

    qryItemProduto.masterSource = &defTable;
    qryItemProduto.tag = 9990;
    const QStringList productColumns = {
        QStringLiteral("ID_PRODUTO"),           QStringLiteral("ID_CODIGO_FISCAL"),
        QStringLiteral("IT_VALOR"),             QStringLiteral("IT_VALOR_DESCONTO"),
        QStringLiteral("IT_BASE_PIS"),          QStringLiteral("IT_ALIQ_PIS"),
        QStringLiteral("IT_VALOR_PIS"),         QStringLiteral("IT_BASE_COFINS"),
        QStringLiteral("IT_ALIQ_COFINS"),       QStringLiteral("IT_VALOR_COFINS"),
        QStringLiteral("IT_SITUACAO_TRIB_PIS"), QStringLiteral("IT_SITUACAO_TRIB_COFINS"),
        QStringLiteral("IT_IND_ORIGEM_CREDITO"), QStringLiteral("IT_NAT_BASE_CREDITO"),
        QStringLiteral("ID_EMPRESA"),           QStringLiteral("ID_FILIAL"),
        QStringLiteral("ID_LANCAMENTO")};
    qryItemProduto.selectText = QStringLiteral("select %1 from ITEM_ENTRADA%2 order by ID_PRODUTO")
                                    .arg(productColumns.join(QStringLiteral(", ")), byHeader);
    const QString values = QLatin1Char(':') + productColumns.join(QStringLiteral(", :"));
    qryItemProduto.insertSql = QStringLiteral("insert into ITEM_ENTRADA (%1) values (%2)")
                                   .arg(productColumns.join(QStringLiteral(", ")), values);
    const QString productKey = QStringLiteral(
        " where ID_EMPRESA = :OLD_ID_EMPRESA and ID_FILIAL = :OLD_ID_FILIAL and ID_LANCAMENTO = :OLD_ID_LANCAMENTO "
        "and ID_PRODUTO = :OLD_ID_PRODUTO");
    qryItemProduto.modifySql =
        QStringLiteral("update ITEM_ENTRADA set ID_PRODUTO = :ID_PRODUTO, ID_CODIGO_FISCAL = :ID_CODIGO_FISCAL, "
                       "IT_VALOR = :IT_VALOR, IT_VALOR_DESCONTO = :IT_VALOR_DESCONTO, IT_BASE_PIS = :IT_BASE_PIS, "
                       "IT_ALIQ_PIS = :IT_ALIQ_PIS, IT_VALOR_PIS = :IT_VALOR_PIS, IT_BASE_COFINS = :IT_BASE_COFINS, "
                       "IT_ALIQ_COFINS = :IT_ALIQ_COFINS, IT_VALOR_COFINS = :IT_VALOR_COFINS, "
                       "IT_SITUACAO_TRIB_PIS = :IT_SITUACAO_TRIB_PIS, IT_SITUACAO_TRIB_COFINS = :IT_SITUACAO_TRIB_COFINS, "
                       "IT_IND_ORIGEM_CREDITO = :IT_IND_ORIGEM_CREDITO, IT_NAT_BASE_CREDITO = :IT_NAT_BASE_CREDITO") +
        productKey;
    qryItemProduto.deleteSql = QStringLiteral("delete from ITEM_ENTRADA") + productKey;
    addFields(qryItemProduto, {{"ID_PRODUTO", FieldType::Integer, "Item"},
                               {"ID_CODIGO_FISCAL", FieldType::String, "C.Fiscal", 5},
                               {"IT_VALOR", FieldType::BCD, "Valor"},
                               {"IT_VALOR_DESCONTO", FieldType::BCD, "Desconto"}});
    addPisCofinsDetailFields(qryItemProduto);
    qryItemProduto.beforePost = [this](TDataSet& d) { copyHeaderKeys(d); };
    qryItemProduto.onFieldChange = [this](TField& f) { productFieldChanged(f); };

    QryParcela_imobilizado.masterSource = &defTable;
    QryParcela_imobilizado.tag = 9990;
    QryParcela_imobilizado.selectText =
        QStringLiteral("select ID_PARCELA, PI_SITUACAO, PI_VENCIMENTO, PI_VALOR, ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, "
                       "PI_VALOR_TOTAL_PARCELA from PARCELA_IMOBILIZADO%1 order by PI_VENCIMENTO")
            .arg(byHeader);
    const QString instalmentKey = QStringLiteral(
        " where ID_EMPRESA = :OLD_ID_EMPRESA and ID_FILIAL = :OLD_ID_FILIAL and ID_LANCAMENTO = :OLD_ID_LANCAMENTO "
        "and ID_PARCELA = :OLD_ID_PARCELA");
    QryParcela_imobilizado.modifySql =
        QStringLiteral("update PARCELA_IMOBILIZADO set PI_SITUACAO = :PI_SITUACAO, PI_VENCIMENTO = :PI_VENCIMENTO, "
                       "PI_VALOR = :PI_VALOR, PI_VALOR_TOTAL_PARCELA = :PI_VALOR_TOTAL_PARCELA") +
        instalmentKey;
    QryParcela_imobilizado.deleteSql = QStringLiteral("delete from PARCELA_IMOBILIZADO") + instalmentKey;
    addFields(QryParcela_imobilizado, {{"ID_PARCELA", FieldType::Integer, "Parcela"},
                                       {"PI_SITUACAO", FieldType::FixedChar, "Situação", 1},
                                       {"PI_VENCIMENTO", FieldType::Date, "Vencimento"},
                                       {"PI_VALOR", FieldType::BCD, "Valor"},
                                       {"ID_EMPRESA", FieldType::Integer, "Empresa"},
                                       {"ID_FILIAL", FieldType::Integer, "Filial"},
                                       {"ID_LANCAMENTO", FieldType::Integer, "Lançamento"},
                                       {"PI_VALOR_TOTAL_PARCELA", FieldType::BCD, "Total"}});
    QryParcela_imobilizado.beforePost = [this](TDataSet& d) { copyHeaderKeys(d); };
    QryParcela_imobilizado.onUpdateRecord = [this](core::TDetailQuery& d, const core::TDetailQuery::Pending& p) {
        ApplyDetailUpdate(d, spParcela, p);
    };

    for (core::TSysQuery* d : std::initializer_list<core::TSysQuery*>{&qryItem, &qryItemProduto,
                                                                      &QryParcela_imobilizado, &qryRepresentante,
                                                                      &qryRepCarga, &qryCodFiscal, &qryProduto,
                                                                      &qryCentroCusto}) {
        d->readOnly = true;
        addComponent(d);
    }
}

void EntryForm::Initialize()
{
    DataEntryForm::Initialize();
    const int e = company(), f = branch();
    const db::Params byCompany = {{QStringLiteral("E"), e}};
    openQuery(qryRepresentante,
         QStringLiteral("select ID_REPRESENTANTE, RE_RAZAO_SOCIAL, RE_CPF, RE_CGC from REPRESENTANTE "
                        "where ID_EMPRESA = :E and RE_TIPO in ('0', '1') order by ID_EMPRESA, RE_RAZAO_SOCIAL"),
         byCompany);
    openQuery(qryCodFiscal,
         QStringLiteral("select ID_CODIGO_FISCAL, CF_DESCRICAO, CF_DETALHE_FISCAL from CODIGO_FISCAL "
                        "where CF_TIPO = 'E' order by ID_CODIGO_FISCAL"));
    openQuery(qryCentroCusto,
         QStringLiteral("select ID_CUSTO, CU_DESCRICAO from CENTRO_CUSTO where ID_EMPRESA = :E order by CU_DESCRICAO"),
         byCompany);
    openQuery(qryProduto,
         QStringLiteral("select ID_PRODUTO, PR_NOME from PRODUTO where ID_EMPRESA = :E order by PR_NOME"), byCompany);
    qryRepCarga.sql.lines = QStringList{
        QStringLiteral("select ID_REPRESENTANTE, RE_RAZAO_SOCIAL, RE_CPF, RE_CGC from REPRESENTANTE "
                       "where ID_EMPRESA = :E and RE_TIPO = '3' order by RE_RAZAO_SOCIAL")};
    qryRepCarga.sql.params = byCompany;
    if (spParcela.hasProcedure()) spParcela.prepare();

    // Branch values for the life of the form, read anew for each form.
    const QDate monthFirst = fiscal_.PeriodDay(false);
    parDiferencaContabil_ =
        fiscal_.GetParametroFilial(e, f, true, QStringLiteral("N"), QStringLiteral("PAR_DIFERENCA_CONTABIL"))
            .toString()
            .trimmed();
    if (parDiferencaContabil_.isEmpty()) parDiferencaContabil_ = QStringLiteral("N");
    // A forced read refreshes the branch's cached row, so the context below
    // takes the branch's state and internal rate as they are now.
    fiscal_.GetValueFilial(e, f, true, QString(), QStringLiteral("ID_UF"), monthFirst);
    baseContext_ = loadEntryContext(fiscal_, e, f, 0, monthFirst, monthFirst);
    AutoCalculation::resetMemory();
    resetLines({});
}

// ---- Reading ------------------------------------------------------------------

void EntryForm::LoadRecord(const QStringList& keyFields, const core::ValueArray& keyValues)
{
    newDocument_ = true;
    const db::Value id = keyValueOf(keyFields, keyValues, "ID_LANCAMENTO");
    // The person's name and state come with the header, as the form shows them.
    openPostingHeader(defQuery,
                      QStringLiteral("select L.*, R.RE_RAZAO_SOCIAL as RE_DESCRICAO, M.ID_UF from LANCAMENTO_ENTRADA L "
                                     "left join REPRESENTANTE R on R.ID_EMPRESA = L.ID_EMPRESA and "
                                     "R.ID_REPRESENTANTE = L.ID_REPRESENTANTE "
                                     "left join MUNICIPIO M on M.ID_MUNICIPIO = R.ID_MUNICIPIO "
                                     "where L.ID_EMPRESA = :E and L.ID_FILIAL = :F and L.ID_LANCAMENTO = :L"),
                      company(), branch(), id);
}

void EntryForm::RefreshDetails()
{
    DataEntryForm::RefreshDetails();
    resetLines(storedLines(qryItem));
    instalmentsMadeFor_.reset();
}

void EntryForm::resetLines(const std::vector<TaxLine>& stored)
{
    const int person = integer(defTable, "ID_REPRESENTANTE");
    const QDate entrada = date(defTable, "LA_ENTRADA");
    EntryContext c = baseContext_;
    personContext(person, c, false);
    c.entryDate = entrada.isValid() ? entrada : fiscal_.PeriodDay(false);
    auto fresh = std::make_unique<EntryLines>(std::move(c), run_);
    // What the form remembers outlives the posting: the next posting's first
    // line, the accumulate choice and a fixed rate.
    fresh->autoCalculation = lines_->autoCalculation;
    EntryLines::Remembered remembered = lines_->remembered();
    // A new posting keeps the ICMS line's tax and CFOP, not its base.
    if (defTable.state() == core::DataSetState::Insert) remembered.base = Currency();
    fresh->setRemembered(remembered);
    const Currency fixed = lines_->originRate();
    // With no lines yet nothing is asked.
    Unasked none;
    fresh->setPerson(fresh->context().personUf, fresh->context().personExternalRate, none);
    if (run_.fixedRate) fresh->setOriginRate(fixed);
    fresh->load(stored);
    lines_ = std::move(fresh);
}

// ---- Header ---------------------------------------------------------------------

void EntryForm::afterInsert()
{
    loading_ = false;
    defTable.fieldByName(QStringLiteral("LA_IMPORTACAO")).setValue(QStringLiteral("N"));
    if (text(defTable, "LA_TIPO").isEmpty()) defTable.fieldByName(QStringLiteral("LA_TIPO")).setValue(QStringLiteral("0"));
    entradaAtStart_ = QDate();
    valorAtStart_ = Currency();
    instalmentsMadeFor_.reset();
    if (integer(defTable, "ID_REPRESENTANTE") > 0) CarregaDadosPessoa(false);
    defTable.setModified(false);
}

void EntryForm::afterEdit()
{
    entradaAtStart_ = date(defTable, "LA_ENTRADA");
    valorAtStart_ = money(defTable, "LA_VALOR_CONTABIL");
    instalmentsMadeFor_.reset();
}

void EntryForm::fieldChanged(TField& f)
{
    if (loading_) return;
    const QString& name = f.fieldName();
    if (name == QStringLiteral("ID_REPRESENTANTE")) {
        CarregaDadosPessoa(true);
    } else if (name == QStringLiteral("LA_FILIAL")) {
        if (!f.isNull()) defTable.fieldByName(QStringLiteral("FL_NOME")).setValue(FilialText(f.value().toInt()));
    } else if (name == QStringLiteral("LA_ENTRADA")) {
        lines_->context().entryDate = f.value().toDate();
    }
}

void EntryForm::CarregaDadosPessoa(bool updateRates)
{
    const int person = integer(defTable, "ID_REPRESENTANTE");
    // Whether a tax counts in the accounting value depends on the person too.
    personContext(person, lines_->context(), true);
    if (defTable.isEditing()) {
        const bool was = loading_;
        loading_ = true;
        defTable.fieldByName(QStringLiteral("RE_DESCRICAO"))
            .setValue(fiscal_.GetValueRepresentante(company(), person, false, QString(), QStringLiteral("RE_RAZAO_SOCIAL")));
        defTable.fieldByName(QStringLiteral("ID_UF")).setValue(lines_->context().personUf);
        loading_ = was;
    }
    if (updateRates) AtualizaAliquotaUF();
}

void EntryForm::personContext(int person, EntryContext& c, bool fresh)
{
    if (fresh || newDocument_ || personReadFor_ != person) {
        loadPersonContext(fiscal_, company(), person, personRead_);
        personReadFor_ = person;
        newDocument_ = false;
    }
    c.entryTaxes = personRead_.entryTaxes;
    c.personUf = personRead_.personUf;
    c.personExternalRate = personRead_.personExternalRate;
}

QString EntryForm::DefineDigitoCFOP()
{
    QString uf = text(defTable, "ID_UF");
    if (uf.isEmpty()) uf = lines_->context().personUf;
    return cfopDigit(uf, baseContext_.branchUf);
}

void EntryForm::AtualizaAliquotaUF()
{
    const EntryContext& c = lines_->context();
    lines_->setPerson(c.personUf, c.personExternalRate, asker());
    showTotals();
}

void EntryForm::editEmissaoExit()
{
    if (!defTable.isEditing()) return;
    const QDate issue = date(defTable, "LA_EMISSAO");
    if (!issue.isValid()) return;
    defTable.fieldByName(QStringLiteral("LA_ENTRADA"))
        .setValue(proposedEntryDate(issue, lines_->context().personUf, baseContext_.branchUf));
}

void EntryForm::defTableLA_VALOR_CONTABILSetText(const QString& typedText)
{
    EditRecord();
    const std::optional<Currency> typed = Currency::parse(typedText.trimmed());
    defTable.fieldByName(QStringLiteral("LA_VALOR_CONTABIL")).setValue(typed ? db::Value(*typed) : db::Value());
    if (typed) lines_->typedAccountingValue(*typed, parDiferencaContabil_);
}

QString EntryForm::FilialText(int b) const
{
    const QDate day = fiscal_.PeriodDay(false);
    auto value = [&](const char* field) {
        return fiscal_.GetValueFilial(company(), b, false, QString(), QLatin1String(field), day).toString().trimmed();
    };
    return value("FL_NOME") + QStringLiteral(" - ") + value("MU_DESCRICAO") + QStringLiteral(" / ") + value("ID_UF");
}

bool EntryForm::IsImported() const { return text(defTable, "LA_IMPORTACAO") == QStringLiteral("S"); }

QString EntryForm::RecordCaption() const
{
    return IsImported() ? QStringLiteral("Manutenção das Entradas [Lançamento Importado]")
                        : QStringLiteral("Manutenção das Entradas");
}

bool EntryForm::FreightVisible() const
{
    const QString s = text(defTable, "LA_ESPECIE");
    return s == QStringLiteral("CT") || s == QStringLiteral("CTR") || s == QStringLiteral("CTE") ||
           s == QStringLiteral("CTA");
}

std::optional<TaxLine> EntryForm::RememberedFirstLine() const
{
    if (!defTable.isEditing() || !lines_->lines().empty() || lines_->remembered().taxId == 0) return std::nullopt;
    TaxLine l = lines_->newLine();
    l.taxId = lines_->remembered().taxId;
    return l;
}

void EntryForm::ExcluiLinhasSemImposto()
{
    for (int i = static_cast<int>(lines_->lines().size()) - 1; i >= 0; --i)
        if (lines_->lines()[static_cast<std::size_t>(i)].taxId == 0) DeleteLine(i);
}

// ---- Tax lines ------------------------------------------------------------------

TaxLine EntryForm::NewLine() const { return lines_->newLine(); }

bool EntryForm::PostLine(const TaxLine& line, int index, bool recomputeTax)
{
    EditRecord();
    lines_->context().entryDate = date(defTable, "LA_ENTRADA");
    const bool kept = lines_->post(line, index, asker(), recomputeTax);
    if (kept) defTable.setModified(true);
    showTotals();
    return kept;
}

void EntryForm::DeleteLine(int index)
{
    EditRecord();
    lines_->remove(index);
    defTable.setModified(true);
    showTotals();
}

void EntryForm::DiscountTax(int index, const QString& percentText)
{
    if (!defTable.isEditing() || index < 0 || index >= static_cast<int>(lines_->lines().size())) return;
    // Text that is not a number leaves the tax as it was.
    const std::optional<Currency> percent = Currency::parse(percentText.trimmed());
    if (!percent) return;
    TaxLine line = lines_->lines()[static_cast<std::size_t>(index)];
    line.tax = discountedTax(line.tax, *percent);
    PostLine(line, index, false);
}

bool EntryForm::FixedRate() const { return run_.fixedRate; }

void EntryForm::SetFixedRate(std::optional<Currency> rate) { lines_->setFixedRate(rate); }

void EntryForm::ReduceBase(int index, Currency total, Currency percent, int destination)
{
    if (index < 0 || index >= static_cast<int>(lines_->lines().size())) return;
    EditRecord();
    TaxLine line = lines_->lines()[static_cast<std::size_t>(index)];
    applyBaseReduction(line, total, percent, destination);
    PostLine(line, index, false);
}

void EntryForm::RecalcTotais()
{
    lines_->recalcTotais();
    showTotals();
}

void EntryForm::showTotals()
{
    if (!defTable.isEditing()) return;
    const HeaderTotals& t = lines_->totals();
    const bool was = loading_;
    loading_ = true;
    defTable.fieldByName(QStringLiteral("LA_TOT_ICMS")).setValue(t.icms);
    defTable.fieldByName(QStringLiteral("LA_TOT_SUBST")).setValue(t.subst);
    defTable.fieldByName(QStringLiteral("LA_TOT_IPI")).setValue(t.ipi);
    defTable.fieldByName(QStringLiteral("LA_TOT_OUTRO")).setValue(t.outro);
    defTable.fieldByName(QStringLiteral("LA_VALOR_CONTABIL")).setValue(t.valorContabil);
    loading_ = was;
}

// ---- PIS/COFINS rows --------------------------------------------------------------

void EntryForm::AppendProduct()
{
    AppendDetail(qryItemProduto);
    // The row takes the CFOP of the last tax line until the user says otherwise.
    if (!lines_->lines().empty())
        qryItemProduto.fieldByName(QStringLiteral("ID_CODIGO_FISCAL")).setValue(lines_->lines().back().cfop);
}

bool EntryForm::LocalizaProduto(int product)
{
    const db::Row r = readOne(*context_.database,
        QStringLiteral("select PR_ORIGEM_MERCADORIA, PR_SITUACAO_TRIB_PIS_E, PR_SITUACAO_TRIB_COFINS_E, PR_PIS_E, "
                       "PR_COFINS_E from PRODUTO where ID_EMPRESA = :E and ID_PRODUTO = :P"),
        {{QStringLiteral("E"), company()}, {QStringLiteral("P"), product}});
    if (r.isEmpty() || !qryItemProduto.isEditing()) return false;
    qryItemProduto.fieldByName(QStringLiteral("IT_ALIQ_PIS")).setValue(r.value("PR_PIS_E"));
    qryItemProduto.fieldByName(QStringLiteral("IT_ALIQ_COFINS")).setValue(r.value("PR_COFINS_E"));
    qryItemProduto.fieldByName(QStringLiteral("IT_IND_ORIGEM_CREDITO")).setValue(r.value("PR_ORIGEM_MERCADORIA"));
    qryItemProduto.fieldByName(QStringLiteral("IT_SITUACAO_TRIB_PIS")).setValue(r.value("PR_SITUACAO_TRIB_PIS_E"));
    qryItemProduto.fieldByName(QStringLiteral("IT_SITUACAO_TRIB_COFINS")).setValue(r.value("PR_SITUACAO_TRIB_COFINS_E"));
    return true;
}

void EntryForm::productFieldChanged(TField& f)
{
    const QString& name = f.fieldName();
    auto set = [&](const char* field, const db::Value& v) { qryItemProduto.fieldByName(QLatin1String(field)).setValue(v); };
    auto taxOf = [&](const char* base, const char* rate, const char* value) {
        const Currency r = money(qryItemProduto, rate);
        if (r > Currency())
            set(value, core::RoundDecimals(2, Currency::percentOf(money(qryItemProduto, base), r)));
    };
    if (name == QStringLiteral("ID_PRODUTO")) {
        if (!f.isNull()) LocalizaProduto(f.value().toInt());
    } else if (name == QStringLiteral("IT_VALOR")) {
        set("IT_BASE_PIS", f.value());
        set("IT_BASE_COFINS", f.value());
    } else if (name == QStringLiteral("IT_BASE_PIS")) {
        taxOf("IT_BASE_PIS", "IT_ALIQ_PIS", "IT_VALOR_PIS");
    } else if (name == QStringLiteral("IT_BASE_COFINS")) {
        taxOf("IT_BASE_COFINS", "IT_ALIQ_COFINS", "IT_VALOR_COFINS");
    }
}

// ---- Instalments ------------------------------------------------------------------

void EntryForm::GeraParcelasImobilizado()
{
    core::TDetailQuery& q = QryParcela_imobilizado;
    if (!q.isEmpty() && !asker().redoInstalments()) return;
    EditRecord();
    if (q.isEditing()) q.cancel();
    q.first();
    while (!q.isEmpty()) q.deleteRecord();
    const db::Row r = readOne(*context_.database,
        QStringLiteral("select first 1 PAR_IMOBILIZADO from PARAMETRO_GERAL order by ID_PARAMETRO"));
    const int count = r.isEmpty() ? 0 : r.at(0).toInt();
    if (count <= 0) {
        asker().message(QStringLiteral("Configure o número de parcelas para o Imobilizado em Parâmetro Geral!"));
        return;
    }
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
    defTable.setModified(true);
}

// ---- Saving -------------------------------------------------------------------------

bool EntryForm::outOfMonth() const
{
    const QDate entrada = date(defTable, "LA_ENTRADA");
    return entrada.isValid() && (entrada < fiscal_.PeriodDay(false) || entrada > fiscal_.PeriodDay(true));
}

void EntryForm::SaveRecord()
{
    if (defTable.isEditing()) {
        CheckDetailsBrowse();
        // Also for a new posting: the last line kept without a recalculation
        // (the anticipation line) must reach the header totals.
        RecalcTotais();
        // Only a save the checks will let through asks about the instalments,
        // and it asks before the save's transaction starts.
        const bool blocked = lines_->lines().empty() ||
                             (outOfMonth() && !defTable.isIgnored(core::TRecordError{nullptr, kForaDoExercicio}));
        const Currency credit = lines_->fixedAssetCreditTotal();
        const std::pair<QDate, Currency> now{date(defTable, "LA_ENTRADA"), money(defTable, "LA_VALOR_CONTABIL")};
        const bool changed = defTable.state() == core::DataSetState::Insert || now.first != entradaAtStart_ ||
                             now.second != valorAtStart_;
        if (!blocked && credit > Currency() &&
            ((changed && instalmentsMadeFor_ != now) || QryParcela_imobilizado.isEmpty())) {
            GeraParcelasImobilizado();
            instalmentsMadeFor_ = now;
        }
    }
    DataEntryForm::SaveRecord();
}

void EntryForm::defTableBeforePost()
{
    DataEntryForm::defTableBeforePost();
    if (lines_->lines().empty()) defTable.AddError(kSemItem, nullptr, core::ekSystem, false);
    if (outOfMonth()) defTable.AddError(kForaDoExercicio, entryDateControl, core::ekEmpty, true);
    if (defTable.ErrorCount() > 0) return;
    // The month and the later months of the year are no longer assessed;
    // so are the months an instalment falls due in.
    const QDate entrada = date(defTable, "LA_ENTRADA");
    fiscal_.SetSituacaoApuracao(company(), branch(), monthOf(entrada), QStringLiteral("0"));
    core::TDetailQuery& q = QryParcela_imobilizado;
    q.first();
    for (int i = 0; i < q.recordCount(); ++i, q.next()) {
        const QDate due = date(q, "PI_VENCIMENTO");
        if (due.isValid() && due.year() != entrada.year())
            fiscal_.SetSituacaoApuracao(company(), branch(), monthOf(due), QStringLiteral("0"));
    }
}

void EntryForm::AfterDatabaseInsert() { lastInsertedId_ = integer(defTable, "ID_LANCAMENTO"); }

void EntryForm::copyHeaderKeys(TDataSet& detail) const
{
    for (const char* key : {"ID_EMPRESA", "ID_FILIAL", "ID_LANCAMENTO"})
        detail.fieldByName(QLatin1String(key)).setValue(defTable.fieldByName(QLatin1String(key)).value());
}

void EntryForm::writeLines(db::Connection& db)
{
    const int id = integer(defTable, "ID_LANCAMENTO");
    // A changed posting's lines are replaced whole: lines may repeat the
    // tax, rate and CFOP, so no old values address one line alone.
    if (defTable.state() == core::DataSetState::Edit)
        db.execute(QStringLiteral("delete from ITEM_LANCAMENTO_ENTRADA where ID_EMPRESA = :E and ID_FILIAL = :F "
                                  "and ID_LANCAMENTO = :L"),
                   {{QStringLiteral("E"), company()}, {QStringLiteral("F"), branch()}, {QStringLiteral("L"), id}});
    for (const TaxLine& l : lines_->lines()) {
        TaxLine line = l;
        // A configuration registered after the line was typed (a save refused
        // for want of it) is taken now, so the document need not be retyped.
        if (line.accountingConfig == 0) {
            const db::Row r = db.selectOne(
                QStringLiteral("select min(ID_CONFIGURACAO_CONTABIL) from CONFIGURACAO_CODIGO_FISCAL "
                               "where ID_EMPRESA = :E and ID_CODIGO_FISCAL = :C"),
                {{QStringLiteral("E"), company()}, {QStringLiteral("C"), line.cfop.trimmed()}});
            if (!r.isEmpty() && !r.at(0).isNull()) {
                line.accountingConfig = r.at(0).toInt();
                baseContext_.accountingConfig.insert(line.cfop.trimmed(), line.accountingConfig);
                lines_->context().accountingConfig.insert(line.cfop.trimmed(), line.accountingConfig);
            }
        }
        insertEntryLine(db, company(), branch(), id, line);
    }
}

void EntryForm::PostDetails()
{
    writeLines(*context_.database);
    DataEntryForm::PostDetails();
}

void EntryForm::DatabaseDelete()
{
    fiscal_.SetSituacaoApuracao(company(), branch(), monthOf(date(defTable, "LA_ENTRADA")), QStringLiteral("0"));
    // The lines, PIS/COFINS rows and instalments go with the header (the
    // referential triggers cascade the delete).
    DataEntryForm::DatabaseDelete();
}

}  // namespace fiscal::movements
