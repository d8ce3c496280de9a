/*
 * Runs the entry form of service invoices, taken or provided, from one class: a ServiceSide names
 * the tables, lists and options of its side. The header lives in defTable, the tax lines in the
 * model behind lines_, the PIS/COFINS rows and instalments in datasets tied to the header. A
 * changed line goes through PostLine and a changed PIS/COFINS row through RecalcPisCofins, and
 * both bring the header's totals up to date. On saving, the printer's grand total is asked first,
 * PostDetails then rewrites the lines, and the EFD-Reinf row follows once the invoice is stored.
 */
#include "services/service_form.h"

#include "entries/entry_posting.h"
#include "entries/posting_fields.h"

#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "utils/finally.h"
#include "utils/sys_utils.h"
#include "postings/posting_writer.h"

#include <QFile>

namespace fiscal::movements {

using core::FieldType;
using core::TDataSet;
using core::TField;
using namespace posting;

namespace {

const QString kErroImpostos = QStringLiteral("Erro ao salvar impostos! ");
const QString kDataPagamento = QStringLiteral("Data Pagamento não pode ser nula");

// Each entry becomes "code=text", the form the rest of the code relies on: without and
// situationChanged read the code back as the part before the first equals sign, so a code must not
// contain one.
QStringList pairs(std::initializer_list<std::pair<const char*, const char*>> items)
{
    QStringList out;
    for (const auto& [code, text] : items) out << QString::fromUtf8(code) + QLatin1Char('=') + QString::fromUtf8(text);
    return out;
}

// One of the code tables built into the library ("code,text" after a header).
QStringList dataTable(const char* file)
{
    QFile f(QStringLiteral(":/tax_codes/") + QLatin1String(file));
    QStringList out;
    // A table that can't be opened gives an empty list, not an error. The callers keep the result
    // in a static, so it then stays empty until the program ends.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    f.readLine();
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const int comma = line.indexOf(QLatin1Char(','));
        // Lines without a comma, or with nothing before it, have no code and are dropped. Just the
        // first comma separates, so the text may hold more of them.
        if (comma <= 0) continue;
        QString text = line.mid(comma + 1);
        // A quoted text loses its outer quotes and its doubled quotes become single: "a ""b"", c"
        // is kept as a "b", c.
        if (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
            text = text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        out << line.left(comma) + QLatin1Char('=') + text;
    }
    return out;
}

// Keeps an empty text out of the database as null. Blanks are not trimmed, so a text of spaces is
// stored as it is.
db::Value textOrNull(const QString& s)
{
    return s.isEmpty() ? db::Value() : db::Value(s);
}

}  // namespace

namespace service_values {

// Built at the first call and shared from then on, so callers get a reference that stays valid.
// The services-provided side takes a copy without code 13.
const QStringList& invoiceTypes()
{
    static const QStringList v = pairs({{"01", "Prestação de Serviços"},
                                        {"02", "Fatura Prestação Serviço"},
                                        {"03", "Simplificada de Prestação de Serviços"},
                                        {"04", "Conjugada com o Estado"},
                                        {"05", "Fatura Conjugada com o Estado"},
                                        {"06", "Recibo (Somente alíquota fixa)"},
                                        {"09", "Prestação de Serviço Avulsa"},
                                        {"12", "Nota Fiscal Eletrônica de Prestação de Serviços"},
                                        {"13", "Registro Avulso [ R4010 / R4020 ]"}});
    return v;
}

// Some codes carry behaviour elsewhere: C and E open the cancellation fields of services provided,
// F is set on new invoices of a branch with a fixed ISS rate, and 4 is left out of the
// services-provided list.
const QStringList& situations()
{
    static const QStringList v = pairs({{"P", "ISS Próprio"},
                                        {"R", "ISS Retido por Terceiro"},
                                        {"C", "Cancelada"},
                                        {"E", "Extraviada"},
                                        {"I", "Imune/Isento"},
                                        {"M", "Informada no movimento econômico"},
                                        {"T", "Retido inf. no movimento econômico"},
                                        {"S", "Estimativa"},
                                        {"F", "Alíquota fixa"},
                                        {"D", "Retido e emitido cupom fiscal"},
                                        {"A", "Emitido cupom fiscal"},
                                        {"N", "Não Incidência"},
                                        {"L", "Simples Nacional"},
                                        {"4", "Lançamento Avuslo [ R4010 / R4020 ]"}});
    return v;
}

const QStringList& operations()
{
    static const QStringList v =
        pairs({{"0", "Serviço Contratado pelo estabelecimento"}, {"1", "Serviço Prestado pelo estabelecimento"}});
    return v;
}

const QStringList& issuers()
{
    static const QStringList v = pairs({{"0", "Emissão Própria"}, {"1", "Emissão Terceiro"}});
    return v;
}

const QStringList& paymentKinds()
{
    static const QStringList v = pairs({{"0", "À Vista"}, {"1", "À Prazo"}});
    return v;
}

const QStringList& pisCofinsSituations()
{
    static const QStringList v = dataTable("cst_pis_cofins.csv");
    return v;
}

const QStringList& creditOrigins()
{
    static const QStringList v = pairs({{"0", "Operação Mercado Interno"}, {"1", "Operação de Importação"}});
    return v;
}

const QStringList& creditBases()
{
    static const QStringList v = dataTable("nat_base_credito.csv");
    return v;
}

// The two lists share no code, and situationChanged depends on that: a reason left over from the
// other situation is recognised by its absence from the current list. A situation other than C or
// E has no reasons, so the result is empty.
QStringList cancelReasons(const QString& situation)
{
    if (situation == QStringLiteral("C"))
        return pairs({{"000000004", "Rasura"},
                      {"000000005", "Erro preenchimento"},
                      {"000000006", "Findo prazo de validade"},
                      {"000000007", "Fora da sequencia numérica e cronológica"}});
    if (situation == QStringLiteral("E"))
        return pairs({{"000000001", "Roubo"}, {"000000002", "Perda"}, {"000000003", "Acidentes"}, {"000000009", "Outros"}});
    return {};
}

}  // namespace service_values

namespace {

// The list without a code the services-provided form does not offer.
QStringList without(const QStringList& list, const QString& code)
{
    // The whole code is compared, not a prefix: leaving out "1" would drop "1=..." and keep
    // "12=...". The order of the others is kept, and a code that isn't there changes nothing.
    QStringList out;
    for (const QString& item : list)
        if (item.section(QLatin1Char('='), 0, 0) != code) out << item;
    return out;
}

}  // namespace

// The description of the services-taken side, built once and shared by its forms. Its retention
// flag adds the retention date to the header and makes SaveRecord store the EFD-Reinf row of the
// nature of income.
const ServiceSide& servicesTaken()
{
    static const ServiceSide side = [] {
        ServiceSide s;
        s.formName = QStringLiteral("TDlgServicoEnt");
        s.caption = QStringLiteral("Notas Fiscais de Serviços Tomados");
        s.header = QStringLiteral("LANCAMENTO_SERVICO_ENT");
        s.taxLines = QStringLiteral("ITEM_LANCAMENTO_SERVICO_ENT");
        s.detail = QStringLiteral("ITEM_SERVICO_ENT");
        s.apportionment = QStringLiteral("LANCAMENTO_SERVICO_ENT_RATEIO");
        s.headerProcedure = postings::procedimentoCabecalho(postings::Tabela::ServicoEntrada);
        s.postingTable = postings::Tabela::ServicoEntrada;
        // A ready piece of SQL, quotes included, not a value to bind; the services-provided side
        // differs in its second type.
        s.personTypes = QStringLiteral("'0', '1'");
        s.personName = QStringLiteral("G.RE_DESCRICAO");
        s.personJoins = QStringLiteral("left join REGIME_TRIBUTARIO G on G.ID_REGIME = R.ID_REGIME ");
        s.personOrder = QStringLiteral("RE_RAZAO_SOCIAL");
        s.numberRange = true;
        s.personLabel = QStringLiteral("Fornecedor");
        s.issKind = service_kind::IssTomado;
        s.productSuffix = QStringLiteral("_E");
        s.invoiceTypes = service_values::invoiceTypes();
        s.situations = service_values::situations();
        // A pointer to a member of RegimeImpostos: taxesFor applies it to the tax regime in force,
        // so the regime can change while this description stays constant.
        s.taxList = &core::RegimeImpostos::servicoTomado;
        s.retention = true;
        s.reinfTable = QStringLiteral("R2010");
        return s;
    }();
    return side;
}

// The services-provided counterpart. Its provided flag turns on the instalments, the ECF lookup,
// the cancellation fields, the fixed ISS rate and the withheld PIS and COFINS totals; code added
// for one side should test these flags rather than the form's name.
const ServiceSide& servicesProvided()
{
    static const ServiceSide side = [] {
        ServiceSide s;
        s.formName = QStringLiteral("TDlgServico");
        s.caption = QStringLiteral("Notas Fiscais de Serviços Prestados");
        s.header = QStringLiteral("LANCAMENTO_SERVICO");
        s.taxLines = QStringLiteral("ITEM_LANCAMENTO_SERVICO");
        s.detail = QStringLiteral("ITEM_SERVICO");
        s.apportionment = QStringLiteral("LANCAMENTO_SERVICO_RATEIO");
        s.headerProcedure = postings::procedimentoCabecalho(postings::Tabela::Servico);
        s.postingTable = postings::Tabela::Servico;
        s.personTypes = QStringLiteral("'0', '2'");
        s.personName = QStringLiteral("G.RE_DESCRICAO");
        s.personJoins = QStringLiteral("left join REGIME_TRIBUTARIO G on G.ID_REGIME = R.ID_REGIME ");
        s.personOrder = QStringLiteral("RE_RAZAO_SOCIAL");
        s.numberRange = true;
        s.personLabel = QStringLiteral("Cliente");
        s.issKind = service_kind::Iss;
        s.productSuffix = QStringLiteral("_S");
        // The stand-alone R4010 / R4020 entries, type 13 and situation 4, are offered for services
        // taken alone, so both lists drop them here.
        s.invoiceTypes = without(service_values::invoiceTypes(), QStringLiteral("13"));
        s.situations = without(service_values::situations(), QStringLiteral("4"));
        s.taxList = &core::RegimeImpostos::servico;
        s.provided = true;
        s.reinfTable = QStringLiteral("R2020");
        return s;
    }();
    return side;
}

// The context is moved into the base class, so the datasets are built from the base's context_ and
// not from the parameter, which is spent by then. lines_ starts as an empty model without taxes or
// rates, so that resetLines can read the remembered line from it at its first call.
ServiceForm::ServiceForm(const ServiceSide& side, core::FormContext context, bool rightsPresent, int rights,
                         core::TsysDataModules_Fiscal& fiscal)
    : PostingForm(side, std::move(context), rightsPresent, rights, fiscal),
      qryItemServico(context_.database, QStringLiteral("qryItemServico")),
      qryRateio(context_.database, QStringLiteral("qryRateio")),
      qryParcela(context_.database, QStringLiteral("qryParcela")),
      qryEcf(context_.database, QStringLiteral("qryEcf")),
      qryConfigServico(context_.database, QStringLiteral("qryConfigServico")),
      side_(side),
      lines_(std::make_unique<ServiceLines>(std::vector<TaxInfo>{}, WithholdingRates{}, side.issKind))
{
    describeTable();
    describeDetails();
}

ServiceForm::~ServiceForm() = default;

void ServiceForm::describeTable()
{
    using namespace core;
    // The grid's title of the date, as the window's own label names it.
    describeKeyFields(side_.provided ? "Data Saída" : "Data Entrada");
    addFields(defTable, {
                            {"LA_SERIE", FieldType::FixedChar, "Série", 3},
                            {"LA_SUB_SERIE", FieldType::String, "S.Série", 2},
                            {"LA_NOTA_FISCAL_INICIAL", FieldType::Integer, "Número Inicial"},
                            {"LA_NOTA_FISCAL_FINAL", FieldType::Integer, "Número Final"},
                            {"ID_REPRESENTANTE", FieldType::Integer, ""},
                            {"RE_DESCRICAO", FieldType::String, "Regime", 60},
                            {"ID_UF", FieldType::String, "UF", 2},
                            {"LA_TIPO", FieldType::String, "Forma Pagto.", 1},
                            {"LA_TIPO_NOTA", FieldType::String, "Tipo Nota Fiscal", 2},
                            {"LA_TIPO_NOTA_SUBS", FieldType::String, "Tipo Nota Subst.", 2},
                            {"LA_SITUACAO", FieldType::String, "Situação da Nota", 1},
                            {"ID_CUSTO", FieldType::Integer, "Centro Custo"},
                            {"ID_CONFIGURACAO_SERVICO", FieldType::Integer, "Conf. Servico"},
                            {"LA_IND_OPERACAO", FieldType::String, "Operação", 1},
                            {"LA_IND_EMITENTE", FieldType::String, "Emitente", 1},
                            {"LA_DATA_EXE_SERVICO", FieldType::Date, "Data Execução Serviço"},
                            {"LA_CHAVE_NFE", FieldType::String, "Chave NF-e", 60},
                            {"LA_TOT_ISS", FieldType::Currency, "Valor ISS"},
                            {"LA_TOT_IRPF", FieldType::Currency, "Valor IRRF Retido"},
                            {"LA_TOT_OUTRO", FieldType::Currency, "Outros"},
                            {"LA_VALOR_CONTABIL", FieldType::BCD, "Valor Contábil"},
                            {"LA_BASE_PIS", FieldType::BCD, "Base PIS"},
                            {"LA_VALOR_PIS", FieldType::BCD, "Valor PIS"},
                            {"LA_BASE_COFINS", FieldType::BCD, "Base COFINS"},
                            {"LA_VALOR_COFINS", FieldType::BCD, "Valor COFINS"},
                            {"LA_VALOR_PIS_RET", FieldType::BCD, "Valor PIS Retido"},
                            {"LA_VALOR_COFINS_RET", FieldType::BCD, "Valor COFINS Retido"},
                            {"LA_IMPORTACAO", FieldType::String, "Imp.", 1},
                            {"ID_ECF", FieldType::Integer, "ECF"},
                            {"LA_NUM_OCORRENCIA", FieldType::Integer, "Ocorrência"},
                            {"LA_DATA_PUBLICACAO", FieldType::Date, "Publicação"},
                            {"LA_MOTIVO_CANC", FieldType::String, "Motivo", 9},
                            {"LA_OUTRO_MOTICO_CANC", FieldType::String, "Outro Motivo", 9},
                            {"ID_USUARIO", FieldType::Integer, "Usuário"},
                            {"DT_UPDATE", FieldType::DateTime, "Última alteração"},
                        });
    // The field list is common to both sides; the person's title is set here as "Fornecedor" or
    // "Cliente".
    defTable.fieldByName(QStringLiteral("ID_REPRESENTANTE")).setDisplayLabel(side_.personLabel);
    // Only the invoices of services taken keep a retention date.
    if (side_.retention) addFields(defTable, {{"LA_DATA_RETENCAO", FieldType::Date, "Data Retenção"}});
    // These two come from the person's record: afterInsert and fieldChanged fill them in, so they
    // are marked calculated rather than as entries of the invoice.
    for (const char* display : {"RE_DESCRICAO", "ID_UF"}) defTable.fieldByName(QLatin1String(display)).calculated = true;
    // The user can't type these: showTotals takes the first three from the tax lines, and
    // RecalcPisCofins sums the other four from the detail rows.
    for (const char* total : {"LA_TOT_ISS", "LA_TOT_IRPF", "LA_TOT_OUTRO", "LA_BASE_PIS", "LA_VALOR_PIS",
                              "LA_BASE_COFINS", "LA_VALOR_COFINS"})
        defTable.fieldByName(QLatin1String(total)).readOnly = true;
    for (const char* hidden : {"ID_EMPRESA", "ID_FILIAL", "ID_USUARIO", "DT_UPDATE", "LA_OUTRO_MOTICO_CANC",
                               "LA_TIPO_NOTA_SUBS"})
        defTable.fieldByName(QLatin1String(hidden)).visible = false;
    // The services-taken form has no control for them.
    if (!side_.provided)
        for (const char* hidden : {"ID_ECF", "LA_NUM_OCORRENCIA", "LA_DATA_PUBLICACAO", "LA_MOTIVO_CANC"})
            defTable.fieldByName(QLatin1String(hidden)).visible = false;

    // These must be filled in and are also carried into the next invoice, so that a run of
    // invoices of one series, person and date is typed once.
    for (const char* f : {"LA_ESPECIE", "LA_SERIE", "ID_REPRESENTANTE", "LA_SAIDA"})
        defTable.addCommand(QLatin1String(f), voNotEmpty | voDuplicate);
    // The numbers are the invoice's own (the auto-increment gives the next).
    for (const char* f : {"LA_NOTA_FISCAL_INICIAL", "LA_NOTA_FISCAL_FINAL"}) defTable.addCommand(QLatin1String(f), voNotEmpty);
    for (const char* f : {"LA_TIPO", "LA_TIPO_NOTA", "ID_CUSTO", "ID_CONFIGURACAO_SERVICO"})
        defTable.addCommand(QLatin1String(f), voDuplicate);
    // The situation is carried into the next invoice unless the branch pays
    // its ISS at a fixed rate (Initialize takes the option off then).
    if (side_.provided) defTable.addCommand(QStringLiteral("LA_SITUACAO"), voDuplicate);

    // loading_ is raised before an insert and lowered near the end of afterInsert. Between the two
    // fieldChanged returns at once, so values carried over or set as defaults don't start the work
    // meant for the user's own changes.
    defTable.onFieldChange = [this](TField& f) { fieldChanged(f); };
    defTable.beforeInsert = [this](TDataSet&) { loading_ = true; };
    defTable.afterInsert = [this](TDataSet&) { afterInsert(); };
}

void ServiceForm::describeDetails()
{
    // Appended straight after a table name, hence the space it starts with. Its parameters bear
    // the names of the header's key fields, and each dataset that uses it has defTable as its
    // master.
    const QString byHeader =
        QStringLiteral(" where ID_EMPRESA = :ID_EMPRESA and ID_FILIAL = :ID_FILIAL and ID_LANCAMENTO = :ID_LANCAMENTO");
    // Written by the form itself through the line procedure (tag 999).
    qryItem.tag = 999;
    qryItem.masterSource = &defTable;
    // The lines have no sequence column in this list, so they are sorted by RDB$DB_KEY, Firebird's
    // own position of the record. PostDetails writes them in the model's order.
    qryItem.selectText = QStringLiteral("select ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, "
                                        "IT_VALOR_OUTRAS, IT_OBSERVACAO, IT_VALOR_CONTABIL, ID_EMPRESA, ID_FILIAL, "
                                        "ID_LANCAMENTO from ") + side_.taxLines +
                         byHeader + QStringLiteral(" order by RDB$DB_KEY");
    addFields(qryItem, {{"ID_IMPOSTO", FieldType::Integer, "Imposto"},
                        {"IT_VALOR_BASE", FieldType::BCD, "Base"},
                        {"IT_ALIQUOTA", FieldType::BCD, "Aliq%"},
                        {"IT_VALOR_IMPOSTO", FieldType::BCD, "Vl. Imposto"},
                        {"IT_VALOR_ISENTAS", FieldType::BCD, "Vl. Isentas"},
                        {"IT_VALOR_OUTRAS", FieldType::BCD, "Vl. Outras"},
                        {"IT_OBSERVACAO", FieldType::String, "Observação", 100},
                        {"IT_VALOR_CONTABIL", FieldType::BCD, "Vl.Contabil"},
                        {"ID_EMPRESA", FieldType::Integer, "Empresa"},
                        {"ID_FILIAL", FieldType::Integer, "Filial"},
                        {"ID_LANCAMENTO", FieldType::Integer, "Lançamento"}});

    // The PIS/COFINS detail, by plain statements and without row stamp.
    describePisCofinsRows(qryItemServico, side_.detail,
                          {{"ID_PRODUTO", FieldType::Integer, "Serviço"},
                           {"IT_DESCRICAO_SERVICO", FieldType::String, "Descrição", 512},
                           {"IT_VALOR", FieldType::BCD, "Valor Item"}},
                          true);
    // A row can't change under a header that is merely shown: before an insert, an edit or a
    // delete the invoice itself goes into editing, so that the change is saved or cancelled with
    // it.
    qryItemServico.beforeInsert = [this](TDataSet&) { EditRecord(); };
    qryItemServico.beforeEdit = [this](TDataSet&) { EditRecord(); };
    qryItemServico.beforeDelete = [this](TDataSet&) { EditRecord(); };
    // The user's changes to a row refresh the header's totals. While the save is writing, the rows
    // are posted by the form and the header must stay as it was checked, so both flags hold the
    // recalculation back.
    qryItemServico.afterPost = [this](TDataSet&) {
        if (!defTable.posting && !savingDetails_) RecalcPisCofins();
    };
    qryItemServico.afterDelete = [this](TDataSet&) {
        if (!defTable.posting && !savingDetails_) RecalcPisCofins();
    };

    // The apportionment is shown only: no control of this form changes it.
    qryRateio.tag = 999;
    qryRateio.masterSource = &defTable;
    qryRateio.selectText = QStringLiteral("select ID_CUSTO, ID_CONFIGURACAO_SERVICO, LA_VALOR_CONTABIL, ID_EMPRESA, "
                                          "ID_FILIAL, ID_LANCAMENTO from ") + side_.apportionment +
                           byHeader + QStringLiteral(" order by ID_CUSTO");
    addFields(qryRateio, {{"ID_CUSTO", FieldType::Integer, "Centro Custo"},
                          {"ID_CONFIGURACAO_SERVICO", FieldType::Integer, "Conf. Servico"},
                          {"LA_VALOR_CONTABIL", FieldType::BCD, "Valor Contábil"},
                          {"ID_EMPRESA", FieldType::Integer, "Empresa"},
                          {"ID_FILIAL", FieldType::Integer, "Filial"},
                          {"ID_LANCAMENTO", FieldType::Integer, "Lançamento"}});

    // The instalments of the withheld amount, keyed by their payment date.
    if (side_.provided) {
        qryParcela.masterSource = &defTable;
        qryParcela.tag = 9990;
        qryParcela.selectText = QStringLiteral("select PR_PAGAMENTO, PR_VALOR, ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO "
                                               "from PARCELA_SERVICO") +
                                byHeader + QStringLiteral(" order by PR_PAGAMENTO");
        qryParcela.insertSql = QStringLiteral("insert into PARCELA_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, "
                                              "PR_PAGAMENTO, PR_VALOR) values (:ID_EMPRESA, :ID_FILIAL, :ID_LANCAMENTO, "
                                              ":PR_PAGAMENTO, :PR_VALOR)");
        // The payment date is part of the key and can itself be edited, so the row is found by its
        // old values: moving an instalment from the 10th to the 15th sets the 15th where the
        // stored date is the 10th. The dates within one invoice therefore have to differ.
        const QString parcelaKey = QStringLiteral(
            " where ID_EMPRESA = :OLD_ID_EMPRESA and ID_FILIAL = :OLD_ID_FILIAL and ID_LANCAMENTO = :OLD_ID_LANCAMENTO "
            "and PR_PAGAMENTO = :OLD_PR_PAGAMENTO");
        qryParcela.modifySql =
            QStringLiteral("update PARCELA_SERVICO set PR_PAGAMENTO = :PR_PAGAMENTO, PR_VALOR = :PR_VALOR") + parcelaKey;
        qryParcela.deleteSql = QStringLiteral("delete from PARCELA_SERVICO") + parcelaKey;
        addFields(qryParcela, {{"PR_PAGAMENTO", FieldType::Date, "Data Pagamento"},
                               {"PR_VALOR", FieldType::BCD, "Valor Pago"},
                               {"ID_EMPRESA", FieldType::Integer, "Empresa"},
                               {"ID_FILIAL", FieldType::Integer, "Filial"},
                               {"ID_LANCAMENTO", FieldType::Integer, "Lançamento"}});
        qryParcela.beforeInsert = [this](TDataSet&) { EditRecord(); };
        qryParcela.beforeEdit = [this](TDataSet&) { EditRecord(); };
        qryParcela.beforeDelete = [this](TDataSet&) { EditRecord(); };
        // The insert takes the invoice's key from the row itself, so the header's keys are put in
        // before the row is posted.
        qryParcela.beforePost = [this](TDataSet& d) { copyHeaderKeys(d); };
    }

    std::vector<core::TSysQuery*> datasets = {&qryItem,         &qryItemServico,   &qryRateio, &qryRepresentante,
                                              &qryCentroCusto, &qryConfigServico, &qryProduto};
    if (side_.provided) {
        datasets.push_back(&qryParcela);
        datasets.push_back(&qryEcf);
    }
    for (core::TSysQuery* d : datasets) {
        // Just the PIS/COFINS rows and the instalments are edited as datasets. qryItem stays
        // read-only because the tax lines are changed in lines_, and writing them through both
        // would put two versions side by side.
        d->readOnly = d != &qryItemServico && d != &qryParcela;
        addComponent(d);
    }
}

void ServiceForm::Initialize()
{
    const int e = company(), f = branch();
    if (side_.provided) {
        // The two options exist for services provided. The first decides whether GrandTotalAsked
        // can be true, the second whether a new invoice starts with situation F.
        parGerarGrandeTotal_ = branchParameter("PAR_GERAR_GRANDE_TOTAL");
        parAliqFixaIss_ = branchParameter("PAR_ALIQ_FIXA_ISS");
        // At a fixed rate every new invoice starts as "F": the situation is
        // not carried from the last one.
        if (parAliqFixaIss_ == QStringLiteral("S"))
            if (core::TValidCommand* c = defTable.commandFor(QStringLiteral("LA_SITUACAO")))
                c->setValidOptions(c->validOptions() & ~core::ValidOptions(core::voDuplicate));
    }
    DataEntryForm::Initialize();
    const db::Params byCompany = {{QStringLiteral("E"), e}};
    // The withholding rates of the working year. They have to be loaded before resetLines below,
    // which hands them to the model that computes the lines.
    rates_ = GeneralParametersModel(fiscal_, e, f, context_.working.year).load();
    openCompanyLookups();
    openQuery(qryConfigServico,
              QStringLiteral("select ID_CONFIGURACAO_SERVICO, CC_DESCRICAO_CONFIGURACAO from CONFIGURACAO_SERVICO "
                             "where ID_EMPRESA = :E order by ID_CONFIGURACAO_SERVICO"),
              byCompany);
    if (side_.provided)
        openQuery(qryEcf,
                  QStringLiteral("select ID_ECF, ECF_DESCRICAO, ECF_NUMERO, ECF_SERIE_FABRICACAO from ECF "
                                 "where ID_EMPRESA = :E and ID_FILIAL = :F order by ECF_DESCRICAO"),
                  {{QStringLiteral("E"), e}, {QStringLiteral("F"), f}});
    parDiferencaContabil_ = branchParameter("PAR_DIFERENCA_CONTABIL");
    // Replaces the constructor's bare model by one with the rates just loaded and no lines.
    resetLines({});
}

// ---- Reading ------------------------------------------------------------------

void ServiceForm::RefreshDetails()
{
    // The base class goes first because storedLines reads qryItem, which has to hold the lines of
    // the invoice now shown.
    DataEntryForm::RefreshDetails();
    resetLines(storedLines(qryItem));
    // The row in memory belongs to the invoice shown before. It is dropped in any case and read
    // again if that part of the form is open, so a nature chosen for one invoice can't be stored
    // with the next.
    r4000_ = R4000Row{};
    if (r4000Showing) OpenR4000();
}

// Three things decide the taxes on offer: the regime of the working context, this side's list
// within that regime, and the person. Without a person the id is 0.
std::vector<TaxInfo> ServiceForm::taxesFor(int person) const
{
    return personTaxes(fiscal_, fiscal_.RegimeDe(context_.working).*side_.taxList, company(), person);
}

// Starts a new line model for the current invoice. It reads the person and the accounting value
// from defTable, so both must be in place before the call.
void ServiceForm::resetLines(const std::vector<TaxLine>& stored)
{
    auto fresh = std::make_unique<ServiceLines>(taxesFor(integer(defTable, "ID_REPRESENTANTE")), rates_, side_.issKind);
    // The remembered ISS line outlives the invoice. It has to be copied before the assignment to
    // lines_ below, which destroys the old model along with it.
    fresh->setRemembered(lines_->remembered());
    fresh->load(stored, money(defTable, "LA_VALOR_CONTABIL"));
    lines_ = std::move(fresh);
}

// ---- Header ---------------------------------------------------------------------

void ServiceForm::afterInsert()
{
    auto set = [&](const char* field, const db::Value& v) { defTable.fieldByName(QLatin1String(field)).setValue(v); };
    markNewHeader();
    // Defaults go into empty fields alone: what was carried over from the last invoice, such as
    // the note type or the cost centre, wins over them.
    if (text(defTable, "LA_TIPO_NOTA").isEmpty()) set("LA_TIPO_NOTA", QStringLiteral("01"));
    if (integer(defTable, "ID_CUSTO") <= 0) set("ID_CUSTO", 1);
    // Takes the configuration the lookup stands on, the one with the lowest id right after
    // opening. With none registered the field stays as it is.
    if (integer(defTable, "ID_CONFIGURACAO_SERVICO") <= 0 && qryConfigServico.active() && !qryConfigServico.isEmpty())
        set("ID_CONFIGURACAO_SERVICO", qryConfigServico.fieldByName(QStringLiteral("ID_CONFIGURACAO_SERVICO")).value());
    if (text(defTable, "LA_IND_OPERACAO").isEmpty()) set("LA_IND_OPERACAO", QStringLiteral("1"));
    if (text(defTable, "LA_IND_EMITENTE").isEmpty()) set("LA_IND_EMITENTE", QStringLiteral("0"));
    // Amounts start at zero rather than null.
    for (const char* zero : {"LA_TOT_ISS", "LA_TOT_IRPF", "LA_TOT_OUTRO", "LA_VALOR_CONTABIL", "LA_BASE_PIS",
                             "LA_VALOR_PIS", "LA_BASE_COFINS", "LA_VALOR_COFINS", "LA_VALOR_PIS_RET",
                             "LA_VALOR_COFINS_RET"})
        set(zero, Currency());
    // A person carried over from the last invoice brings its regime and state.
    const int person = integer(defTable, "ID_REPRESENTANTE");
    if (person > 0) {
        set("RE_DESCRICAO", fiscal_.GetValueRepresentante(company(), person, false, QString(), QStringLiteral("RE_DESCRICAO")));
        set("ID_UF", fiscal_.GetValueRepresentante(company(), person, false, QString(), QStringLiteral("ID_UF")));
    }
    // At a fixed rate F is set on each new invoice, whatever value the field holds by now.
    if (side_.provided && parAliqFixaIss_ == QStringLiteral("S")) set("LA_SITUACAO", QStringLiteral("F"));
    // Lowered after the defaults are in, so that none of them runs fieldChanged. resetLines comes
    // after them too, since it looks up the taxes of the person carried over.
    loading_ = false;
    resetLines({});
    r4000_ = R4000Row{};
    grandTotalAnswered_ = false;
    // Comes last, because the assignments above would otherwise count as the user's work on an
    // invoice not yet touched.
    defTable.setModified(false);
}

// Reacts to the user's changes of three header fields: the person, the situation and the date.
// What numberTyped takes for itself goes no further.
void ServiceForm::fieldChanged(TField& f)
{
    if (loading_ || numberTyped(f)) return;
    const QString& name = f.fieldName();
    if (name == QStringLiteral("ID_REPRESENTANTE")) {
        const int person = f.isNull() ? 0 : f.value().toInt();
        setQuietly({{"RE_DESCRICAO", fiscal_.GetValueRepresentante(company(), person, false, QString(),
                                                                   QStringLiteral("RE_DESCRICAO"))},
                    {"ID_UF", fiscal_.GetValueRepresentante(company(), person, false, QString(), QStringLiteral("ID_UF"))}});
        // The model stays and just gets the new person's taxes, unlike in resetLines, so the lines
        // already typed are not thrown away here. A cleared person is looked up as 0.
        lines_->setTaxes(taxesFor(person));
    } else if (name == QStringLiteral("LA_SITUACAO")) {
        if (side_.provided) situationChanged();
    } else if (name == QStringLiteral("LA_SAIDA")) {
        // The execution date follows the invoice date once, while it is empty. With the 5th typed
        // first it becomes the 5th; changing the invoice date to the 8th later leaves the 5th,
        // since it may be the user's own by then.
        TField& exe = defTable.fieldByName(QStringLiteral("LA_DATA_EXE_SERVICO"));
        if (exe.isNull()) exe.setValue(f.value());
    }
}

// Covers the whole branch, not the period shown. A set lets the caller test one invoice after
// another without a query for each.
std::set<int> ServiceForm::ImportedInvoices() const
{
    std::set<int> ids;
    for (const db::Row& r : context_.database->selectAll(
             QStringLiteral("select ID_LANCAMENTO from ") + side_.header +
                 QStringLiteral(" where ID_EMPRESA = :E and ID_FILIAL = :F "
                            "and LA_IMPORTACAO = 'S'"),
             {{QStringLiteral("E"), company()}, {QStringLiteral("F"), branch()}}))
        ids.insert(r.at(0).toInt());
    return ids;
}

// Pads to seven digits: 1234 gives "0001234". Longer numbers are not cut, and null gives an empty
// text rather than zeros.
QString ServiceForm::NumberText(const db::Value& number)
{
    if (number.isNull()) return {};
    return QStringLiteral("%1").arg(number.toInt64(), 7, 10, QLatin1Char('0'));
}

bool ServiceForm::AppendRememberedIssLine()
{
    // Acts on an invoice being edited, still without lines, and with an ISS line remembered. A
    // second call therefore finds the first line and adds nothing.
    if (!defTable.isEditing() || !lines_->lines().empty() || lines_->remembered().taxId == 0) return false;
    TaxLine l = lines_->newLine();
    l.taxId = lines_->remembered().taxId;
    PostLine(l, -1);
    return true;
}

// The typed accounting value goes to the line model together with the branch's difference option,
// which decides how the lines take it. A text not accepted as a value leaves the lines alone.
void ServiceForm::defTableLA_VALOR_CONTABILSetText(const QString& typedText)
{
    const std::optional<Currency> typed = takeTypedValue(typedText);
    if (typed) lines_->typedAccountingValue(*typed, parDiferencaContabil_);
    defTable.setModified(true);
    // The spread difference is a new figure for the printer: its grand total
    // is asked, with the typed value, until an ISS line's is confirmed.
    if (typed && parDiferencaContabil_.contains(QLatin1Char('I')) && GrandTotalAsked())
        grandTotalAnswered_ = PedeGrandeTotal(true);
}

void ServiceForm::ExcluiLinhasSemImposto()
{
    for (int i = static_cast<int>(lines_->lines().size()) - 1; i >= 0; --i)
        if (lines_->lines()[static_cast<std::size_t>(i)].taxId <= 0) lines_->remove(i);
}

// ---- Tax lines ------------------------------------------------------------------

TaxLine ServiceForm::NewLine() const { return lines_->newLine(); }

void ServiceForm::ValorAliquota(TaxLine& line) const { lines_->valorAliquota(line); }

// The way a tax line enters the invoice. EditRecord has to come first, as showTotals does nothing
// while the header is not in editing. An index of -1 adds the line, as AppendRememberedIssLine
// does.
void ServiceForm::PostLine(const TaxLine& line, int index, bool recomputeTax)
{
    EditRecord();
    lines_->post(line, index, recomputeTax);
    defTable.setModified(true);
    showTotals();
}

void ServiceForm::DiscountTax(int index, const QString& percentText)
{
    // Unlike PostLine, this doesn't open the header for editing; on an invoice merely shown it
    // does nothing. The totals are refreshed if the model reports that the discount was applied.
    if (!defTable.isEditing()) return;
    if (lines_->discount(index, percentText)) {
        defTable.setModified(true);
        showTotals();
    }
}

// Copies the model's totals into the header. It runs after each change of the lines made through
// PostLine, DiscountTax or RecalcPisCofins, so the header and its lines agree before the save.
void ServiceForm::showTotals()
{
    if (!defTable.isEditing()) return;
    const ServiceTotals& t = lines_->totals();
    // Services taken: typed by the user for the last totals only. Services
    // provided: the withheld PIS and COFINS lines.
    setQuietly({{"LA_TOT_ISS", t.iss},
                {"LA_TOT_IRPF", t.irrf},
                {"LA_TOT_OUTRO", t.outro},
                {"LA_VALOR_CONTABIL", t.valorContabil},
                {"LA_VALOR_PIS_RET", side_.provided ? t.pisRetido : Currency()},
                {"LA_VALOR_COFINS_RET", side_.provided ? t.cofinsRetido : Currency()}});
    // The instalment of a new invoice depends on the ISS base, so it is renewed together with the
    // totals.
    ReplaceInstalments();
}

// ---- Services provided --------------------------------------------------------------

QStringList ServiceForm::CancelReasons() const
{
    return service_values::cancelReasons(text(defTable, "LA_SITUACAO"));
}

// Services taken never get here with true, even in situation C or E, so they are asked for no
// reason.
bool ServiceForm::CancellationEnabled() const
{
    const QString situation = text(defTable, "LA_SITUACAO");
    return side_.provided && (situation == QStringLiteral("C") || situation == QStringLiteral("E"));
}

void ServiceForm::situationChanged()
{
    if (CancellationEnabled()) {
        // A reason of the other list does not stay.
        const QString reason = text(defTable, "LA_MOTIVO_CANC");
        // Example: "000000005" chosen under C is not in the list of E, so changing to E clears it;
        // a reason found in the current list stays.
        bool known = false;
        for (const QString& r : CancelReasons()) known = known || r.section(QLatin1Char('='), 0, 0) == reason;
        if (!reason.isEmpty() && !known) defTable.fieldByName(QStringLiteral("LA_MOTIVO_CANC")).clear();
        return;
    }
    // Outside C and E these fields have no meaning, and a value left behind would be saved with a
    // valid invoice.
    for (const char* f : {"LA_MOTIVO_CANC", "LA_DATA_PUBLICACAO", "LA_NUM_OCORRENCIA"})
        defTable.fieldByName(QLatin1String(f)).clear();
}

void ServiceForm::AppendInstalment(const QDate& payment, Currency value)
{
    AppendDetail(qryParcela);
    // An invalid date is stored as null, so that instalmentChecks can report it by its number at
    // the save instead of a bad date reaching the table.
    qryParcela.fieldByName(QStringLiteral("PR_PAGAMENTO")).setValue(payment.isValid() ? db::Value(payment) : db::Value());
    qryParcela.fieldByName(QStringLiteral("PR_VALOR")).setValue(value);
    PostDetail(qryParcela);
}

// The row counts from 0 in the dataset's own order, by payment date. A number out of range is
// ignored, and the dataset is walked to the row before it is deleted.
void ServiceForm::DeleteInstalment(int row)
{
    if (!qryParcela.active() || row < 0 || row >= qryParcela.recordCount()) return;
    qryParcela.first();
    for (int i = 0; i < row; ++i) qryParcela.next();
    DeleteDetail(qryParcela);
}

void ServiceForm::ReplaceInstalments()
{
    // Only an invoice being inserted gets this: instalments of one already stored are the user's
    // and stay when its lines change.
    if (!side_.provided || defTable.state() != core::DataSetState::Insert || !qryParcela.active()) return;
    // Without an ISS line there is no base, and the instalments stay as they are.
    const std::optional<Currency> base = lines_->lastIssBase();
    if (!base) return;
    // All instalments make way for a single one, due on the invoice date, over the last ISS base:
    // a base of 1000.00 on the 10th gives one row of 1000.00 on the 10th. A split typed earlier
    // goes too, so on a new invoice it is best typed after the lines.
    while (qryParcela.recordCount() > 0) {
        qryParcela.first();
        qryParcela.deleteRecord();
    }
    const QDate saida = date(defTable, "LA_SAIDA");
    qryParcela.append();
    qryParcela.fieldByName(QStringLiteral("PR_PAGAMENTO")).setValue(saida.isValid() ? db::Value(saida) : db::Value());
    qryParcela.fieldByName(QStringLiteral("PR_VALOR")).setValue(*base);
    qryParcela.post();
}

// Four conditions together: services provided, the branch option at "S", a new invoice, and a
// species containing "ECF" in either case. A stored invoice that is edited is not asked again.
bool ServiceForm::GrandTotalAsked() const
{
    return side_.provided && parGerarGrandeTotal_ == QStringLiteral("S") &&
           defTable.state() == core::DataSetState::Insert &&
           text(defTable, "LA_ESPECIE").toUpper().contains(QStringLiteral("ECF"));
}

// Asks the printer's totals for the first ISS line and stops at the first confirmed dialog. The
// argument settles what a refusal means: without it the call ends with false, and SaveRecord drops
// the save; with it the next ISS line is asked. Without ISS lines nothing is asked, and the result
// is true for the save and false for the typed value.
bool ServiceForm::PedeGrandeTotal(bool eachIssLine)
{
    const int ecf = integer(defTable, "ID_ECF");
    const db::Row r = readOne(*context_.database,
                              QStringLiteral("select ECF_DESCRICAO from ECF where ID_EMPRESA = :E and ID_FILIAL = :F "
                                             "and ID_ECF = :C"),
                              {{QStringLiteral("E"), company()}, {QStringLiteral("F"), branch()}, {QStringLiteral("C"), ecf}});
    const QString description = r.isEmpty() ? QString() : r.at(0).toString();
    const Currency value = money(defTable, "LA_VALOR_CONTABIL");
    for (std::size_t i = 0; i < lines_->lines().size(); ++i) {
        const TaxInfo* tax = lines_->tax(lines_->lines()[i].taxId);
        // Lines of other taxes are passed over, as are lines whose tax the model doesn't know for
        // the present person.
        if (!tax || tax->kind != service_kind::Iss) continue;
        const std::optional<GrandTotalValues> v = asker().grandTotalForEcf(ecf, description, value);
        if (!v) {
            if (eachIssLine) continue;
            return false;
        }
        // A copy is changed and put back, and just its note differs: a count of 12 gives "Z=12".
        // The line's amounts are not touched here.
        TaxLine line = lines_->lines()[i];
        // The count the dialog shows; a cleared one leaves the note.
        if (v->reducaoZ > 0) line.note = QStringLiteral("Z=") + QString::number(v->reducaoZ);
        lines_->replace(static_cast<int>(i), line);
        defTable.setModified(true);
        return true;
    }
    return !eachIssLine;
}

// The species is searched for inside "ECF_CF", not the other way round, so "ECF" and "CF" match
// and "NFS" doesn't. The test for an empty species is needed because an empty text is contained in
// every text.
bool ServiceForm::PrinterAdvised() const
{
    const QString species = text(defTable, "LA_ESPECIE").toUpper();
    return side_.provided && !species.isEmpty() && QStringLiteral("ECF_CF").contains(species) &&
           integer(defTable, "ID_ECF") <= 0;
}

void ServiceForm::instalmentChecks()
{
    if (!qryParcela.active()) return;
    const QDate saida = date(defTable, "LA_SAIDA");
    qryParcela.first();
    // i is the number shown to the user, so it starts at 1. Every instalment is examined and each
    // problem added on its own, so one save attempt lists them all.
    for (int i = 1; i <= qryParcela.recordCount(); ++i, qryParcela.next()) {
        const TField& payment = qryParcela.fieldByName(QStringLiteral("PR_PAGAMENTO"));
        const TField& value = qryParcela.fieldByName(QStringLiteral("PR_VALOR"));
        const QString n = QString::number(i);
        if (payment.isNull())
            defTable.AddError(QStringLiteral("Data de pagamento em branco! Parcela nº ") + n, instalmentControl,
                              core::ekSystem, false);
        if (value.isNull())
            defTable.AddError(QStringLiteral("Valor de pagamento em branco! Parcela nº ") + n, instalmentControl,
                              core::ekSystem, false);
        // A payment on the invoice date itself passes; one on the 9th for an invoice of the 10th
        // is reported. A missing date was reported above and is not compared.
        if (!payment.isNull() && saida.isValid() && payment.value().toDate() < saida)
            defTable.AddError(QStringLiteral("Data de pagamento menor que data de saída! Parcela nº ") + n,
                              instalmentControl, core::ekSystem, false);
    }
}

// ---- PIS/COFINS rows --------------------------------------------------------------

void ServiceForm::AppendDetailRow() { AppendDetail(qryItemServico); }

bool ServiceForm::LocalizaProduto(int product)
{
    // The product's columns of this side; services provided also take its unit value.
    return takeProduct(qryItemServico, product, side_.productSuffix, side_.provided);
}

// Sums the detail rows into the header's PIS/COFINS totals, also after a delete: with the last row
// gone the sums stay at zero and the header is set to zero, not left at its old values.
void ServiceForm::RecalcPisCofins()
{
    if (!defTable.isEditing()) return;
    Currency basePis, valorPis, baseCofins, valorCofins, items;
    core::TDetailQuery& d = qryItemServico;
    if (d.active()) {
        d.first();
        for (int i = 0; i < d.recordCount(); ++i, d.next()) {
            basePis += money(d, "IT_BASE_PIS");
            valorPis += money(d, "IT_VALOR_PIS");
            baseCofins += money(d, "IT_BASE_COFINS");
            valorCofins += money(d, "IT_VALOR_COFINS");
            items += money(d, "IT_VALOR");
        }
    }
    setQuietly({{"LA_BASE_PIS", basePis},
                {"LA_VALOR_PIS", valorPis},
                {"LA_BASE_COFINS", baseCofins},
                {"LA_VALOR_COFINS", valorCofins}});
    defTable.setModified(true);
    // The line model gets the sum of the rows' item values, not of their bases. The other totals
    // and the instalment are renewed just when it reports a change.
    if (lines_->recalcPisCofins(items)) showTotals();
}

// ---- EFD-Reinf --------------------------------------------------------------------

void ServiceForm::ReadRegimeContabil()
{
    // 0 means that the payment date is the user's to give; from 1 on, PickNature and SaveR4000
    // take the invoice date. Without the EFD-Reinf tables the value is 0.
    regime_ = reinf_.available() ? reinf_.RegimeContabilReinf(company(), branch()) : 0;
}

QString ServiceForm::DocumentoRepresentante() const
{
    const int person = integer(defTable, "ID_REPRESENTANTE");
    if (person <= 0) return {};
    const QString cgc = fiscal_.GetValueRepresentante(company(), person, false, QString(), QStringLiteral("RE_CGC")).toString();
    const QString cpf = fiscal_.GetValueRepresentante(company(), person, false, QString(), QStringLiteral("RE_CPF")).toString();
    // The namespace has to be written out: inside the class the plain name finds this method,
    // which takes no arguments, and hides the function.
    return movements::DocumentoRepresentante(cgc, cpf);
}

QString ServiceForm::BranchTaxNumber() const
{
    return fiscal_
        .GetValueFilial(company(), branch(), false, QString(), QStringLiteral("FL_CGC"),
                        context_.working.periodDay(false))
        .toString()
        .trimmed();
}

void ServiceForm::OpenR4000()
{
    // Emptied before the test, so that the row of the previous invoice doesn't remain when there
    // is nothing to load from.
    r4000_ = R4000Row{};
    if (!reinf_.available()) return;
    r4000_ = reinf_.LoadR4000(company(), branch(), integer(defTable, "ID_LANCAMENTO"), DocumentoRepresentante());
}

// Changes the row in memory alone; SaveR4000 stores it after the invoice is saved. The period set
// here is provisional, as SaveR4000 derives it again from the date.
void ServiceForm::PickNature(int code)
{
    r4000_.individual = isIndividualDocument(DocumentoRepresentante());
    r4000_.natRend = code;
    r4000_.perapur = reinfPeriod(context_.working.periodDay(false));
    if (regime_ >= 1) r4000_.dtfg = date(defTable, "LA_SAIDA");
}

void ServiceForm::RemoveNature()
{
    try {
        // The stored row goes at once, without waiting for the invoice's save. The row in memory
        // is emptied after that, so if the delete fails it still shows what is stored.
        reinf_.DeleteR4000(r4000_);
        r4000_ = R4000Row{};
        r4000_.individual = isIndividualDocument(DocumentoRepresentante());
        asker().information(QStringLiteral("Natureza de Rendimento Removida com sucesso"));
    } catch (const db::Error& e) {
        asker().warning(QStringLiteral("Erro inesperado: ") + e.message());
    }
}

// Stores the nature of income of an invoice already saved, since the row needs its id. While this
// part of the form is closed nothing is written, so a stored row stays untouched.
void ServiceForm::SaveR4000()
{
    const int invoice = integer(defTable, "ID_LANCAMENTO");
    if (!r4000Showing || invoice <= 0 || !reinf_.available()) return;
    // Nothing chosen and nothing stored: there is no row to stage.
    if (r4000_.natRend <= 0) return;
    const QString document = DocumentoRepresentante();
    r4000_.individual = isIndividualDocument(document);
    if (regime_ == 0) {
        // In regime 0 the date can't be derived, so it is demanded. In the other regimes the
        // invoice date replaces whatever the row holds.
        if (!r4000_.dtfg.isValid()) {
            asker().warning(kDataPagamento);
            // The row goes back to what is stored; the invoice stays saved.
            OpenR4000();
            throw core::SilentAbort();
        }
    } else {
        r4000_.dtfg = date(defTable, "LA_SAIDA");
    }
    // The period follows the date of the row, not the working month: an invoice entered in
    // February and paid on 5 March belongs to March.
    r4000_.perapur = reinfPeriod(r4000_.dtfg);
    reinf_.SaveR4000(company(), branch(), invoice, r4000_,
                     {BranchTaxNumber(), document, money(defTable, "LA_VALOR_CONTABIL")});
}

// Despite its name it serves both sides: services provided are imported into R-2020. A mistake in
// the input is shown as a warning and ends in SilentAbort; other errors pass through to the
// caller.
void ServiceForm::ImportarNotasR2010(const QDate& start, const QDate& end)
{
    try {
        if (side_.provided) reinf_.ImportR2020(company(), branch(), BranchTaxNumber(), start, end);
        else reinf_.ImportR2010(company(), branch(), BranchTaxNumber(), start, end);
    } catch (const ReinfInputError& e) {
        asker().warning(e.message());
        throw core::SilentAbort();
    }
    asker().information(side_.provided ? QStringLiteral("Notas Importadas para tabela R-2020")
                                        : QStringLiteral("Notas Importadas para tabela R-2010"));
}

std::vector<R2010Listed> ServiceForm::RegistrosR2010()
{
    if (!reinf_.available()) return {};
    const QString period = reinfPeriod(context_.working.periodDay(false));
    return side_.provided ? reinf_.ListR2020(company(), branch(), period) : reinf_.ListR2010(company(), branch(), period);
}

void ServiceForm::ExcluiRegistroR2010(int id)
{
    // An id that is not positive ends here before the question is put, as the left side of the
    // condition is tested first.
    if (id <= 0 || !asker().confirm(QStringLiteral("Deseja Excluir o registro dessa nota fiscal?"))) return;
    if (side_.provided) reinf_.DeleteR2020(id);
    else reinf_.DeleteR2010(id);
}

// ---- Saving -------------------------------------------------------------------------

void ServiceForm::EditRecord()
{
    // The state is noted before the base class can change it. Each change of a line or detail row
    // calls EditRecord again, and reading the R4000 row at every call would discard a nature just
    // picked; it is read at the step from browsing to editing alone.
    const bool browsing = defTable.state() == core::DataSetState::Browse;
    DataEntryForm::EditRecord();
    if (browsing && defTable.state() == core::DataSetState::Edit && r4000Showing) OpenR4000();
}

void ServiceForm::SaveRecord()
{
    const bool wasEditing = defTable.isEditing();
    // The grand total is asked here, before the save's transaction, so a
    // round tried again finds it answered; a dialog not confirmed stops the
    // save without a word.
    if (wasEditing && GrandTotalAsked() && !grandTotalAnswered_ && !lines_->lines().empty()) {
        if (!PedeGrandeTotal()) return;
        grandTotalAnswered_ = true;
    }
    DataEntryForm::SaveRecord();
    // The header having left editing is the sign that the save went through. If it is still in
    // editing, the answer about the grand total is kept, so the user isn't asked twice for the
    // same invoice.
    if (wasEditing && !defTable.isEditing()) {
        grandTotalAnswered_ = false;
        if (side_.retention) SaveR4000();
    }
}

// The checks of services provided, on top of those common to the postings. They add their messages
// to defTable instead of stopping at the first, each tied to the control the user has to go to.
void ServiceForm::ownChecks()
{
    if (!side_.provided) return;
    if (PrinterAdvised())
        defTable.AddError(QStringLiteral("É aconselhável o preenchimento do campo ECF para a espécie informada a fim "
                                         "de evitar erros na geração da DMS !"),
                          printerControl, core::ekEmpty, true);
    if (CancellationEnabled() && text(defTable, "LA_MOTIVO_CANC").isEmpty())
        defTable.AddError(QStringLiteral("Informe o motivo do Cancelamento/Extravio !"), reasonControl, core::ekEmpty,
                          false);
    instalmentChecks();
}

void ServiceForm::PostDetails()
{
    db::Connection& db = *context_.database;
    const int id = integer(defTable, "ID_LANCAMENTO");
    // The stored lines are all removed and the model's are written anew, so a line that was
    // changed, moved or deleted needs no tracking. Both steps have to succeed or fail together;
    // hence a failure below is thrown and not just reported.
    dropStoredLines(db);
    postings::EscritorLancamentos escritor(db, {company(), branch(), 0});
    for (const TaxLine& l : lines_->lines()) {
        try {
            escritor.linha(side_.postingTable, {{QStringLiteral("PID_LANCAMENTO"), id},
                                                {QStringLiteral("PID_IMPOSTO"), l.taxId},
                                                {QStringLiteral("PIT_VALOR_BASE"), l.base},
                                                {QStringLiteral("PIT_ALIQUOTA"), l.rate},
                                                {QStringLiteral("PIT_VALOR_IMPOSTO"), l.tax},
                                                {QStringLiteral("PIT_VALOR_ISENTAS"), l.exempt},
                                                {QStringLiteral("PIT_VALOR_OUTRAS"), l.other},
                                                {QStringLiteral("PIT_OBSERVACAO"), textOrNull(l.note)},
                                                {QStringLiteral("PIT_VALOR_CONTABIL"), l.accountingValue}});
        } catch (const db::Error& e) {
            // A conflict with another user's save is worth another round.
            if (e.isTransient()) throw;
            // Any other database error is shown here with its cause, and SilentAbort then ends the
            // save.
            asker().warning(kErroImpostos + e.message());
            throw core::SilentAbort();
        }
    }
    // Raised before the base class writes the remaining details, so that their afterPost and
    // afterDelete don't recalculate. The Finally lowers it even when the write throws; left
    // raised, later changes to the rows would no longer reach the header's totals.
    savingDetails_ = true;
    core::Finally off{[&] { savingDetails_ = false; }};
    DataEntryForm::PostDetails();
}

}  // namespace fiscal::movements
