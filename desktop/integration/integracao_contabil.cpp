/*
 * Turns purchase entries read from the fiscal database into one-sided debit and credit items,
 * written through stored procedures on the accounting connection. IniciarIntegracaoContabil sets
 * the company, period and summary and runs Executa, which opens the lot and finds the ICMS tax
 * before ImportaCompras reads the document headers. importaDocumento then reads a document's
 * lines; the first one fixes the item group, accounts and history texts its items share.
 * Configured accounts pass through verificaConta, which may open a participant's account through
 * ContaDoParticipante. Configuration problems go to Resumo without stopping the loop, so one run
 * can report several.
 */
#include "integracao_contabil.h"

#include "db/database.h"
#include "utils/sys_utils.h"

#include <QDateTime>
#include <memory>

namespace fiscal::integration {

// Day 0 of OLE Automation dates. It is a valid QDate, so comparisons and procedure parameters need
// no separate null case.
QDate dataZero() { return QDate(1899, 12, 30); }

// Leap years come out right through daysInMonth: 2024-02-10 gives 2024-02-29.
QDate FimDoMes(const QDate& data) { return QDate(data.year(), data.month(), data.daysInMonth()); }

// The replacements run one after another over the same text, so a placeholder that arrives inside
// an inserted value is still expanded by the steps after it. A placeholder whose value is empty
// stays in the text as written.
QString FormataHistorico(const QString& modelo, const QString& ud, const QString& uc, const QDate& exercicio,
                         const QDate& documento, const QString& nf)
{
    QString texto = modelo;
    if (!nf.isEmpty()) texto = core::ReplaceAll(QStringLiteral("{NF}"), nf, texto);
    if (!ud.isEmpty()) texto = core::ReplaceAll(QStringLiteral("{UD}"), ud, texto);
    if (!uc.isEmpty()) texto = core::ReplaceAll(QStringLiteral("{UC}"), uc, texto);
    // With an exercise of 2024-01-01, a document of 2024-01-31 gives "01/2024" for {MAtu} and
    // "12/2023" for {MAnt}. An invalid document date skips both.
    if (documento.isValid() && documento >= exercicio) {
        texto = core::ReplaceAll(QStringLiteral("{MAtu}"), documento.toString(QStringLiteral("MM/yyyy")), texto);
        // addMonths cuts the day to the length of the target month, so 2024-03-31 goes to
        // 2024-02-29 and the previous month is not skipped.
        texto = core::ReplaceAll(QStringLiteral("{MAnt}"), documento.addMonths(-1).toString(QStringLiteral("MM/yyyy")),
                                 texto);
    }
    return texto;
}

// With parent "1.1.2", last code "1.1.2.0007" and width 4 the result is "1.1.2.0008". An empty
// last code, as for a parent without children, gives "1.1.2.0001".
QString proximoCodigo(const QString& codigoPai, const QString& ultimoCodigo, int largura)
{
    // The trim matters because a last code padded with blanks would otherwise carry them into the
    // segment. Section -1 is the text after the final dot.
    const QString trecho = ultimoCodigo.trimmed().section(u'.', -1);
    bool ok = false;
    const qint64 ultimo = trecho.toLongLong(&ok);
    const QString numero = QString::number((ok ? ultimo : 0) + 1);
    // Width 1 means a top-level code, which has no parent part to put in front.
    if (largura == 1) return numero;
    return codigoPai + u'.' + core::ZeroPadText(numero, largura);
}

namespace {

// Both ends of the period are included. The inner joins leave out a document whose branch or
// representative has no matching row, and the order makes the items of a branch go in by entry
// date.
const QString kDocumentos = QStringLiteral(
    "select\n"
    "Lancamento_entrada.ID_EMPRESA,\n"
    "Lancamento_entrada.ID_FILIAL,\n"
    "Lancamento_entrada.ID_LANCAMENTO,\n"
    "Lancamento_entrada.LA_ENTRADA,\n"
    "Lancamento_entrada.LA_TIPO,\n"
    "Lancamento_entrada.LA_NOTA_FISCAL,\n"
    "Lancamento_entrada.LA_TOT_OUTRO,\n"
    "Lancamento_Entrada.ID_REPRESENTANTE ,\n"
    "Representante.Re_Razao_Social,\n"
    "Filial.ID_FILIAL_CONTABIL\n"
    "From\n"
    "Lancamento_entrada\n"
    "inner join filial on ( filial.id_empresa = lancamento_entrada.id_empresa and filial.id_filial = "
    "lancamento_entrada.id_filial)\n"
    "inner join Representante on ( Representante.Id_Empresa = Lancamento_Entrada.Id_Empresa and "
    "Representante.Id_Representante = Lancamento_Entrada.Id_Representante)\n"
    "where\n"
    "(\n"
    "  (lancamento_entrada.id_empresa =:ID_EMPRESA) and\n"
    "  (lancamento_entrada.la_entrada>=:DT_INICIAL) and\n"
    "  (lancamento_entrada.la_entrada<=:DT_FINAL)\n"
    ")\n"
    "order by\n"
    "lancamento_entrada.id_empresa,\n"
    "lancamento_entrada.id_filial,\n"
    "lancamento_entrada.la_entrada,\n"
    "lancamento_entrada.id_lancamento");

// Restricted to one tax per call, so a document's amounts are not counted again for its other
// taxes. The left join keeps lines without a fiscal detail. ID_IMPOSTO is selected from both
// tables, but the join makes the two values equal.
const QString kLinhas = QStringLiteral(
    "select\n"
    "Imposto.ID_IMPOSTO,\n"
    "Imposto.IM_TIPO,\n"
    "Imposto.IM_TITULO, \n"
    "Detalhe_Cod_Fiscal.Id_Detalhe_Fiscal,\n"
    "Detalhe_Cod_Fiscal.De_Descricao,\n"
    "item_lancamento_entrada.Id_Imposto,\n"
    "item_lancamento_entrada.ID_CODIGO_FISCAL,\n"
    "item_lancamento_entrada.Id_Configuracao_Contabil,\n"
    "item_lancamento_entrada.Id_Custo,\n"
    "item_lancamento_entrada.IT_VALOR_BASE,\n"
    "item_lancamento_entrada.IT_VALOR_IMPOSTO,\n"
    "item_lancamento_entrada.IT_VALOR_ISENTAS,\n"
    "item_lancamento_entrada.IT_VALOR_OUTRAS\n"
    "from\n"
    "item_lancamento_entrada\n"
    "inner join Imposto on ( Imposto.Id_Imposto = Item_Lancamento_Entrada.Id_Imposto)\n"
    "inner join Codigo_Fiscal on ( Codigo_Fiscal.Id_Codigo_Fiscal=Item_Lancamento_Entrada.Id_Codigo_Fiscal)\n"
    "left join Detalhe_Cod_Fiscal on ( Detalhe_Cod_Fiscal.Id_Detalhe_Fiscal = "
    "item_lancamento_entrada.id_detalhe_fiscal)\n"
    "where\n"
    "(\n"
    "  (item_lancamento_entrada.id_empresa =:ID_EMPRESA) and\n"
    "  (item_lancamento_entrada.id_filial =:ID_FILIAL) and\n"
    "  (item_lancamento_entrada.id_lancamento =:ID_LANCAMENTO) and\n"
    "  (item_lancamento_entrada.id_imposto =:ID_IMPOSTO)\n"
    ")\n"
    "order by\n"
    "item_lancamento_entrada.id_empresa,\n"
    "item_lancamento_entrada.id_filial,\n"
    "item_lancamento_entrada.id_lancamento");

const QString kSim = QStringLiteral("S");
const QString kNao = QStringLiteral("N");
// The kind the accounting side gives the lots and items of this
// integration, and the kind under which it looks accounts up.
const QString kTipoItem = QStringLiteral("I");
const QString kTipoConta = QStringLiteral("C");
// The participants' accounts this integration opens are the fiscal
// system's ("0"), found again by the participant's id.
const QString kTipoFiscal = QStringLiteral("0");
// New accounts take this cost centre on the head office.
constexpr int kCustoNovaConta = 1;

// A procedure output as the accounting side may leave it: missing or null
// reads as the empty value.
db::Value saida(const db::Row& row, const QString& nome)
{
    // Callers pass the name without its prefix: "ID_PLANO" reads the output column "RID_PLANO".
    const int i = row.indexOf(QStringLiteral("R") + nome);
    return i < 0 ? db::Value() : row.at(i);
}

QString texto(const db::Row& row, const QString& nome) { return saida(row, nome).toString(); }
// Null and missing outputs become 0, which is why callers test an id with "> 0" to learn whether
// the procedure returned one.
int inteiro(const db::Row& row, const QString& nome)
{
    const db::Value v = saida(row, nome);
    return v.isNull() ? 0 : v.toInt();
}

QString chaveConta(int conta, int configuracao) { return QString::number(conta) + QString::number(configuracao); }
// The bracket is left open on purpose; the caller appends the account number and closes it.
QString lado(bool debito) { return debito ? QStringLiteral("Conta Débito [") : QStringLiteral("Conta Crédito ["); }

}  // namespace

// What localizaPlano read about one account. When encontrado is false the other fields keep their
// defaults, so codigo is empty and grau is 0.
struct TIntegracaoContabil::Plano {
    bool encontrado = false;
    int grau = 0;
    QString descricao;
    QString codigo;
    // Kept as raw database values because ContaDoParticipante hands them on to a new child
    // account, and a null must arrive there as a null and not as 0 or an empty text.
    db::Value depreciacao, sinal, tipo, taxa;
};

// Working state of one purchase document. ImportaCompras fills the header fields, and
// importaDocumento fills the rest while it goes through the lines.
struct TIntegracaoContabil::Documento {
    int idLancamento = 0;
    int empresa = 0;
    int filial = 0;
    QDate data;
    QString notaFiscal;
    // Chooses between the plain and the "_APRAZO" columns of the fiscal code configuration.
    bool aprazo = false;
    int filialContabil = 0;
    int representante = 0;
    QString razaoSocial;

    // Taken at the first line.
    bool iniciado = false;
    // Shared by the items of this document, which is how the accounting side can tell that they
    // belong together.
    int itemGrupo = 0;
    int configuracao = 0;
    QString cfop;
    int custoContabil = 0;
    // 0 means no account is configured and -1 that the parent had no code; either way the "> 0"
    // tests before posting skip that side.
    int contaDebito = 0, contaCredito = 0;
    int contaImpostoDebito = 0, contaImpostoCredito = 0;
    QString historicoDebito, historicoCredito, historicoImpostoDebito, historicoImpostoCredito;

    // Sum of IT_VALOR_BASE, IT_VALOR_ISENTAS and IT_VALOR_OUTRAS over the ICMS lines. The tax
    // value is not added to it.
    Currency total;
    Currency icms;
    // The ICMS that went to the tax debit account; the debit account takes
    // the rest of the total, so that each document balances.
    Currency icmsLancado;
};

// One posting. importaDocumento fills one account and leaves the other at 0, so debit and credit
// go in as separate items of the same group.
struct TIntegracaoContabil::Item {
    int contaDebito = 0;
    int contaCredito = 0;
    Currency valor;
    QString historico;
};

// The accounting program's settings are read once here, so a change made to them during a run has
// no effect on it.
TIntegracaoContabil::TIntegracaoContabil(db::Connection& principal, db::Connection& fiscal, db::Connection& contabil,
                                         ContextoContabil contexto)
    : TIntegracao(principal), fiscal_(fiscal), contabil_(contabil), contexto_(contexto)
{
    const db::Params empresa{{QStringLiteral("id_empresa"), contexto_.empresa}};
    // The first branch marked "S" wins. Without one, filialMatriz_ stays 0, and that is the branch
    // new accounts would be linked to.
    for (const db::Row& filial :
         principal.selectAll(QStringLiteral("select * from filial where id_empresa =:id_empresa"), empresa)) {
        if (filial.value(QStringLiteral("FL_MATRIZ")).toString() == kSim) {
            filialMatriz_ = filial.value(QStringLiteral("ID_FILIAL")).toInt();
            break;
        }
    }
    const db::Row propriedade =
        principal.selectOne(QStringLiteral("select * from propriedade_empresa where id_empresa =:id_empresa"), empresa);
    // A company without a settings row works without lots.
    usaLote_ = !propriedade.isEmpty() && propriedade.value(QStringLiteral("PR_USAR_LOTE")).toString() == kSim;
    exercicio_ = DataExercicio();
}

// Falling back to dataZero keeps the exercise date valid. As it lies before ordinary document
// dates, FormataHistorico then fills the month placeholders of such documents.
QDate TIntegracaoContabil::DataExercicio()
{
    const db::Row row = database().selectOne(QStringLiteral("select * from empresa where id_empresa =:id_empresa"),
                                             {{QStringLiteral("id_empresa"), contexto_.empresa}});
    if (row.isEmpty()) return dataZero();
    const db::Value& exercicio = row.value(QStringLiteral("EM_EXERCICIO"));
    return exercicio.isNull() ? dataZero() : exercicio.toDate();
}

QString TIntegracaoContabil::ProximoCodigoConta(const QString& codigoPai, int largura)
{
    // Through the accounting connection, inside the run: an account this
    // run opened under the same parent must count, or two new
    // participants of one run would get the same code.
    const db::Row r = contabil_.executeProcedure(
        QStringLiteral("SP_LAST_COD_ORDEM"),
        {{QStringLiteral("PID_EMPRESA"), contexto_.empresa}, {QStringLiteral("PPLANO_PAI"), codigoPai}});
    // The result is only a proposal: the code is not reserved until SP_INSERT_PLANO has run, so
    // call this again for each account, after the previous one was inserted.
    return proximoCodigo(codigoPai, texto(r, QStringLiteral("COD_ORDEM")), largura);
}

// Works on the fiscal company, so SetEmpresaFiscal has to come first; until then the company id is
// 0.
std::vector<db::Row> TIntegracaoContabil::SaldosImposto(int filial, int regime, const QDate& mes, const QDate& final_)
{
    return fiscal_.selectAll(QStringLiteral("select * from sp_list_saldo_imposto( :id_empresa, :id_filial, :id_regime, "
                                            ":dc_exercicio, :dt_final, :ret_zero)"),
                             {{QStringLiteral("id_empresa"), empresaFiscal_},
                              {QStringLiteral("id_filial"), filial},
                              {QStringLiteral("id_regime"), regime},
                              {QStringLiteral("dc_exercicio"), mes},
                              {QStringLiteral("dt_final"), final_},
                              {QStringLiteral("ret_zero"), kSim}});
}

// Searches by id only, with the code and description criteria left empty. Callers must look at
// encontrado or at an empty codigo, since a miss raises no error here.
TIntegracaoContabil::Plano TIntegracaoContabil::localizaPlano(int conta)
{
    const db::Row r = contabil_.executeProcedure(QStringLiteral("SP_LOCATE_PLANO"),
                                                 {{QStringLiteral("PID_EMPRESA"), contexto_.empresa},
                                                  {QStringLiteral("PID_PLANO"), conta},
                                                  {QStringLiteral("PPL_COD_ORDEM"), QString()},
                                                  {QStringLiteral("PPL_DESCRICAO"), QString()},
                                                  {QStringLiteral("PPTIPO"), kTipoConta},
                                                  {QStringLiteral("PLAST_GRAU"), 0}});
    Plano p;
    p.encontrado = inteiro(r, QStringLiteral("ID_PLANO")) > 0;
    if (!p.encontrado) return p;
    p.grau = inteiro(r, QStringLiteral("PL_GRAU"));
    p.descricao = texto(r, QStringLiteral("PL_DESCRICAO"));
    // The code becomes the front part of child codes and a search key, so padding must go: "1.1.2
    // " would otherwise yield "1.1.2  .00008".
    p.codigo = texto(r, QStringLiteral("PL_COD_ORDEM")).trimmed();
    p.depreciacao = saida(r, QStringLiteral("PL_DEPRECIACAO"));
    p.sinal = saida(r, QStringLiteral("PL_SINAL"));
    p.tipo = saida(r, QStringLiteral("PL_TIPO"));
    p.taxa = saida(r, QStringLiteral("PL_TAXA"));
    return p;
}

// Looks below the given code either by exporter code or by description; the caller passes an empty
// text or 0 for the criterion it does not use. Any result that is not positive becomes 0, so the
// call can stand directly in an if condition.
int TIntegracaoContabil::validaConta(const QString& codigo, const QString& descricao, const QString& tipo,
                                     int codigoExportador)
{
    const db::Row r = contabil_.executeProcedure(QStringLiteral("SP_VALIDAR_CONTA"),
                                                 {{QStringLiteral("PID_EMPRESA"), contexto_.empresa},
                                                  {QStringLiteral("PPL_COD_ORDEM"), codigo},
                                                  {QStringLiteral("PPL_DESCRICAO_PESQ"), descricao},
                                                  {QStringLiteral("PCOD_EXPORTADOR"), codigoExportador},
                                                  {QStringLiteral("PTIPO"), tipo}});
    const int conta = inteiro(r, QStringLiteral("ID_PLANO"));
    return conta > 0 ? conta : 0;
}

// Whatever it opens is written on the accounting connection, so a new account disappears with the
// rest of the run on a rollback. A parent that cannot be found gives -1 as well, since its code is
// empty.
int TIntegracaoContabil::ContaDoParticipante(int contaPai, const QString& nome, const QString& tipo,
                                             int codigoExportador)
{
    const Plano pai = localizaPlano(contaPai);
    if (pai.codigo.isEmpty()) return -1;
    // The exporter code goes first because it still finds the account after the participant's name
    // has changed. Without a positive code, only the name can match.
    if (codigoExportador > 0)
        if (const int conta = validaConta(pai.codigo, QString(), tipo, codigoExportador)) return conta;
    if (const int conta = validaConta(pai.codigo, nome, tipo, 0)) return conta;

    // The analytic grade also serves as the width of the number: at grade 5, a first child of
    // "1.1.2" gets "1.1.2.00001".
    const QString codigo = ProximoCodigoConta(pai.codigo, contexto_.grauAnalitico);
    const QDateTime agora = QDateTime::currentDateTime();
    // The type decides which one of the three system columns takes the exporter code; the other
    // two stay null. With type "0" only PID_FISCAL is filled.
    auto exportador = [&](const char* t) { return tipo == QLatin1String(t) ? db::Value(codigoExportador) : db::Value(); };
    const db::Row novo = contabil_.executeProcedure(QStringLiteral("SP_INSERT_PLANO"),
                                                    {{QStringLiteral("PID_EMPRESA"), contexto_.empresa},
                                                     {QStringLiteral("PID_PLANO"), 0},
                                                     {QStringLiteral("PPL_DESCRICAO"), nome},
                                                     {QStringLiteral("PPL_COD_ORDEM_PARENTE"), pai.codigo},
                                                     {QStringLiteral("PPL_COD_ORDEM"), codigo},
                                                     {QStringLiteral("PPL_GRAU"), QString::number(contexto_.grauAnalitico)},
                                                     {QStringLiteral("PPL_DEPRECIACAO"), pai.depreciacao},
                                                     {QStringLiteral("PPL_SINAL"), pai.sinal},
                                                     {QStringLiteral("PPL_TIPO"), pai.tipo},
                                                     {QStringLiteral("PPL_TAXA"), pai.taxa},
                                                     {QStringLiteral("PID_USUARIO"), contexto_.usuario},
                                                     {QStringLiteral("PDT_UPDATE"), agora},
                                                     {QStringLiteral("PGRAU1"), kNao},
                                                     {QStringLiteral("PPL_COD_PERSONALIZADO"), QString()},
                                                     {QStringLiteral("PID_FISCAL"), exportador("0")},
                                                     {QStringLiteral("PID_FOLHA"), exportador("2")},
                                                     {QStringLiteral("PID_AUTOMACAO"), exportador("3")}});
    // The procedure is called with id 0 and returns the number of the new account. The three calls
    // below need that number, so the insert has to come first.
    const int conta = inteiro(novo, QStringLiteral("ID_PLANO"));
    const db::Value matriz(filialMatriz_);
    // The link, the cost centre and the opening balance are created on the head office, not on the
    // branch of the document that led to the account.
    contabil_.executeProcedure(QStringLiteral("SP_INSERT_PLANO_FILIAL"),
                               {{QStringLiteral("PID_EMPRESA"), contexto_.empresa},
                                {QStringLiteral("PID_FILIAL"), matriz},
                                {QStringLiteral("PID_PLANO"), conta}});
    contabil_.executeProcedure(QStringLiteral("SP_INSERT_PLANO_CENTRO_CUSTO"),
                               {{QStringLiteral("PID_EMPRESA"), contexto_.empresa},
                                {QStringLiteral("PID_FILIAL"), matriz},
                                {QStringLiteral("PID_PLANO"), conta},
                                {QStringLiteral("PID_CUSTO"), kCustoNovaConta}});
    // The opening balance is 0 and dated by the company's exercise, not by the document.
    contabil_.executeProcedure(QStringLiteral("SP_UPDATE_SD_ANT_CUSTO"),
                               {{QStringLiteral("PID_EMPRESA"), contexto_.empresa},
                                {QStringLiteral("PID_PLANO"), conta},
                                {QStringLiteral("PID_FILIAL"), matriz},
                                {QStringLiteral("PID_CUSTO"), kCustoNovaConta},
                                {QStringLiteral("PSALDO_NOVO"), Currency()},
                                {QStringLiteral("PEXERCICIO"), exercicio_},
                                {QStringLiteral("PCHECK_PATRIMONIO"), kNao},
                                {QStringLiteral("PTIPO"), kNao}});
    return conta;
}

int TIntegracaoContabil::insereLote(const QString& tipo)
{
    const db::Row r = contabil_.executeProcedure(QStringLiteral("SP_INSERT_LANCAMENTO"),
                                                 {{QStringLiteral("PID_EMPRESA"), contexto_.empresa},
                                                  {QStringLiteral("PID_LANCAMENTO"), 0},
                                                  {QStringLiteral("PLA_TIPO"), tipo},
                                                  {QStringLiteral("PID_USUARIO"), contexto_.usuario},
                                                  {QStringLiteral("PDT_UPDATE"), QDateTime::currentDateTime()}});
    return inteiro(r, QStringLiteral("ID_LANCAMENTO"));
}

// Called once for each document that has lines; the id goes into every item of that document.
int TIntegracaoContabil::insereItemGrupo()
{
    const db::Row r = contabil_.executeProcedure(QStringLiteral("SP_INSERT_ITEM_GRUPO"),
                                                 {{QStringLiteral("PID_EMPRESA"), contexto_.empresa},
                                                  {QStringLiteral("PID_USUARIO"), contexto_.usuario},
                                                  {QStringLiteral("PDT_UPDATE"), QDateTime::currentDateTime()}});
    return inteiro(r, QStringLiteral("ID_ITEM_GRUPO"));
}

void TIntegracaoContabil::insereItemContabil(const Documento& d, const Item& item)
{
    // A side takes its account, branch and cost centre only when it has an
    // account; patrimony items are not carried by this integration.
    auto poeLado = [&](int conta, const char* sufixo, db::Params& p) {
        // For an item with debit account 120 and credit account 0, the debit side gets 120 with
        // the document's branch and cost centre, while the credit parameters are present but all
        // 0.
        const bool tem = conta > 0;
        p.emplace_back(QStringLiteral("PID_PLANO_") + QLatin1String(sufixo), tem ? conta : 0);
        p.emplace_back(QStringLiteral("PID_FILIAL_") + QLatin1String(sufixo), tem ? d.filialContabil : 0);
        p.emplace_back(QStringLiteral("PID_CUSTO_") + QLatin1String(sufixo), tem ? d.custoContabil : 0);
        p.emplace_back(QStringLiteral("PID_PATRIMONIO_") + QLatin1String(sufixo), 0);
    };
    // PEXERCICIO takes the end of the document's month, not the company's exercise date: an entry
    // of 2024-02-10 goes in with 2024-02-29. Outside lot mode PLOTE is "N" and the lot number 0.
    db::Params p{{QStringLiteral("PID_EMPRESA"), contexto_.empresa},
                 {QStringLiteral("PIT_DATA"), d.data},
                 {QStringLiteral("PIT_HISTORICO"), item.historico},
                 {QStringLiteral("PEXERCICIO"), FimDoMes(d.data)},
                 {QStringLiteral("PTIPO"), kTipoItem},
                 {QStringLiteral("PID_USUARIO"), contexto_.usuario},
                 {QStringLiteral("PDT_UPDATE"), QDateTime::currentDateTime()},
                 {QStringLiteral("PIT_VALOR"), item.valor},
                 {QStringLiteral("PIT_SISTEMA_EXPORTADOR"), QStringLiteral("0")},
                 {QStringLiteral("PID_ITEM_GRUPO"), d.itemGrupo},
                 {QStringLiteral("PID_LANC_SISTEMA"), 0},
                 {QStringLiteral("PLOTE"), usaLote_ ? kSim : kNao},
                 {QStringLiteral("PID_LANCAMENTO"), usaLote_ ? lote_ : 0},
                 {QStringLiteral("PIT_HISTORICO_COMPLEMENTO"), QString()},
                 {QStringLiteral("PIT_TIPO_LALUR"), QString()},
                 {QStringLiteral("PIT_LANCAMENTO_EXPURGADO"), QString()},
                 {QStringLiteral("PIT_HISTORICO_F"), QString()},
                 {QStringLiteral("PIT_HISTORICO_EF"), QString()},
                 {QStringLiteral("PIT_DATA_F"), dataZero()},
                 {QStringLiteral("PIT_DATA_EF"), dataZero()},
                 {QStringLiteral("PID_DEBITO_F"), 0},
                 {QStringLiteral("PID_CREDITO_F"), 0},
                 {QStringLiteral("PID_DEBITO_EF"), 0},
                 {QStringLiteral("PID_CREDITO_EF"), 0}};
    poeLado(item.contaDebito, "DEBITO", p);
    poeLado(item.contaCredito, "CREDITO", p);
    contabil_.executeProcedure(QStringLiteral("SP_INSERT_ITEM"), p);
}

// Returns the account to post to. Problems are added to the summary and the account comes back
// unchanged, so the remaining documents are still checked. Needs configuracao, cfop, razaoSocial
// and representante already set in the document, for the messages and for the participant's
// account.
int TIntegracaoContabil::verificaConta(int conta, bool debito, Documento& d, QString& descricao)
{
    // An account that is not configured is no error here; the caller simply posts nothing on that
    // side.
    if (conta <= 0) return conta;
    const Plano plano = localizaPlano(conta);
    const QString chave = chaveConta(conta, d.configuracao);
    if (!plano.encontrado) {
        if (Resumo)
            Resumo->AddErro(chave,
                            lado(debito) + QString::number(conta) + QStringLiteral("] não existe! para a configuração[") +
                                QString::number(d.configuracao) + QStringLiteral("] do código fiscal [") + d.cfop +
                                QStringLiteral("]"),
                            exchange::kErro);
        return conta;
    }
    // Taken before the account may be replaced, so the history text carries the description of the
    // configured parent and not the participant's name.
    descricao = plano.descricao;
    // Grades are levels of the chart, compared as numbers: a chart of ten
    // levels or more must not fail because "10" sorts before "9".
    const int pai = contexto_.grauAnalitico - 1;
    if (plano.grau == pai) return ContaDoParticipante(conta, d.razaoSocial, kTipoFiscal, d.representante);
    if (plano.grau < pai && Resumo)
        Resumo->AddErro(chave,
                        lado(debito) + QString::number(conta) + QStringLiteral("] tem o grau inferior a ") +
                            QString::number(pai) + QStringLiteral("! para o código fiscal [") + d.cfop +
                            QStringLiteral("]"),
                        exchange::kErro);
    return conta;
}

// Only reports and never replaces the account. Tax accounts are not opened per participant, so
// with an analytic grade of 5 a grade 4 account is an error here, while verificaConta accepts it
// as a parent.
void TIntegracaoContabil::verificaContaImposto(int conta, bool debito, int imposto)
{
    if (conta <= 0 || !Resumo) return;
    const Plano plano = localizaPlano(conta);
    // The leading "I" keeps these keys apart from those of chaveConta, which begin with a digit.
    const QString chave = QStringLiteral("I") + QString::number(conta) + QString::number(imposto);
    if (!plano.encontrado)
        Resumo->AddErro(chave,
                        lado(debito) + QString::number(conta) +
                            QStringLiteral("] não existe! para a configuração do imposto [") +
                            QString::number(imposto) + QStringLiteral(" ]"),
                        exchange::kErro);
    else if (plano.grau < contexto_.grauAnalitico)
        Resumo->AddErro(chave,
                        lado(debito) + QString::number(conta) + QStringLiteral("] tem o grau inferior a ") +
                            QString::number(contexto_.grauAnalitico) +
                            QStringLiteral("! Para a configuração do imposto [") + QString::number(imposto) +
                            QStringLiteral(" ]"),
                        exchange::kErro);
}

// The order matters: the items store lote_, and the line query of each document filters by
// impostoIcms_, so both must be set before ImportaCompras.
void TIntegracaoContabil::Executa()
{
    // Opened before anything is read, so in lot mode a period without purchases still calls for a
    // lot.
    if (usaLote_) lote_ = insereLote(kTipoItem);
    if (opcoes_.compras || opcoes_.vendas) {
        // Several taxes may have type "02"; the one with the lowest id is used. Without any, the
        // id is 0 and no tax is selected by a real id.
        const db::Row icms = fiscal_.selectOne(QStringLiteral("select id_imposto from imposto where im_tipo=:f\n"
                                                              "order by id_imposto"),
                                               {{QStringLiteral("f"), QStringLiteral("02")}});
        impostoIcms_ = icms.isEmpty() ? 0 : icms.at(0).toInt();
    }
    if (opcoes_.compras) ImportaCompras();
    // Sales, services, services taken and the assessment are offered by the
    // centre but carry nothing yet.

    db::Query vinculo(database(), QStringLiteral("update empresa set id_empresa_fiscal =:e1 where id_empresa=:e2"));
    // Runs on the main database and commits by itself, so a later rollback of the accounting
    // connection does not undo it. Summary errors do not prevent it, but an exception thrown
    // earlier in Executa does.
    vinculo.setAutoCommit(true);
    vinculo.bind(QStringLiteral("e1"), empresaFiscal_).bind(QStringLiteral("e2"), contexto_.empresa);
    vinculo.execute();
}

// Relies on the tax id and lot number that Executa sets. Each header gets a fresh Documento, so
// accounts, texts and totals do not pass from one purchase to the next.
void TIntegracaoContabil::ImportaCompras()
{
    const std::vector<db::Row> documentos =
        fiscal_.selectAll(kDocumentos, {{QStringLiteral("ID_EMPRESA"), empresaFiscal_},
                                        {QStringLiteral("DT_INICIAL"), PeriodoInicial},
                                        {QStringLiteral("DT_FINAL"), PeriodoFinal}});
    for (const db::Row& r : documentos) {
        Documento d;
        d.idLancamento = r.value(QStringLiteral("ID_LANCAMENTO")).toInt();
        d.empresa = r.value(QStringLiteral("ID_EMPRESA")).toInt();
        d.filial = r.value(QStringLiteral("ID_FILIAL")).toInt();
        d.data = r.value(QStringLiteral("LA_ENTRADA")).toDate();
        const db::Value& nf = r.value(QStringLiteral("LA_NOTA_FISCAL"));
        d.notaFiscal = nf.isNull() ? QString() : nf.toString();
        d.aprazo = r.value(QStringLiteral("LA_TIPO")).toString() == QLatin1String("1");
        d.filialContabil = r.value(QStringLiteral("ID_FILIAL_CONTABIL")).toInt();
        d.representante = r.value(QStringLiteral("ID_REPRESENTANTE")).toInt();
        // Trimmed because the name is used both to search for the participant's account and as the
        // description of a new one.
        d.razaoSocial = r.value(QStringLiteral("RE_RAZAO_SOCIAL")).toString().trimmed();
        importaDocumento(d);
    }
}

// Tax debits are posted line by line, while the supplier and purchase items wait for the full
// total. For two lines with bases 1000 and 50 and ICMS 180 and 0, the items are a tax debit of
// 180, a credit of 1050 and a debit of 870; 180 + 870 = 1050.
void TIntegracaoContabil::importaDocumento(Documento& d)
{
    db::Query linhas(fiscal_, kLinhas);
    linhas.setReadOnly(true);
    linhas.bind(QStringLiteral("ID_EMPRESA"), d.empresa)
        .bind(QStringLiteral("ID_FILIAL"), d.filial)
        .bind(QStringLiteral("ID_LANCAMENTO"), d.idLancamento)
        .bind(QStringLiteral("ID_IMPOSTO"), impostoIcms_);
    const std::vector<db::Row> todas = linhas.all();
    for (const db::Row& l : todas) {
        // Done inside the loop so that a document without lines opens no item group. The
        // configuration, fiscal code and cost centre of the first line hold for the whole
        // document, even if later lines carry others.
        if (!d.iniciado) {
            d.iniciado = true;
            d.itemGrupo = insereItemGrupo();
            d.configuracao = l.value(QStringLiteral("ID_CONFIGURACAO_CONTABIL")).toInt();
            d.cfop = l.value(QStringLiteral("ID_CODIGO_FISCAL")).toString().trimmed();
            const db::Row cfg = fiscal_.selectOne(
                QStringLiteral("select * from configuracao_codigo_fiscal where id_empresa=:e and id_codigo_fiscal=:cf "
                               "and id_configuracao_contabil=:cc"),
                {{QStringLiteral("e"), d.empresa},
                 {QStringLiteral("cf"), l.value(QStringLiteral("ID_CODIGO_FISCAL"))},
                 {QStringLiteral("cc"), d.configuracao}});
            const db::Row custo =
                fiscal_.selectOne(QStringLiteral("select * from centro_custo where id_empresa=:e and id_custo=:c"),
                                  {{QStringLiteral("e"), d.empresa}, {QStringLiteral("c"), l.value(QStringLiteral("ID_CUSTO"))}});
            d.custoContabil = custo.isEmpty() ? 0 : custo.value(QStringLiteral("ID_CUSTO_CONTABIL")).toInt();
            QString modeloDebito, modeloCredito;
            // Without a configuration row both accounts stay 0 and the templates empty, so neither
            // the supplier nor the purchase item is posted.
            if (!cfg.isEmpty()) {
                // The suffix completes the column name: for a document with aprazo set, the debit
                // account comes from ID_PLANO_DEBITO_APRAZO.
                const QString prazo = d.aprazo ? QStringLiteral("_APRAZO") : QString();
                d.contaDebito = cfg.value(QStringLiteral("ID_PLANO_DEBITO") + prazo).toInt();
                d.contaCredito = cfg.value(QStringLiteral("ID_PLANO_CREDITO") + prazo).toInt();
                modeloDebito = cfg.value(QStringLiteral("CC_DEBITO_HISTORICO") + prazo).toString();
                modeloCredito = cfg.value(QStringLiteral("CC_CREDITO_HISTORICO") + prazo).toString();
            }
            QString descricaoDebito, descricaoCredito;
            // Has to run before the history texts are built, because it supplies the account
            // descriptions they use.
            d.contaDebito = verificaConta(d.contaDebito, true, d, descricaoDebito);
            d.contaCredito = verificaConta(d.contaCredito, false, d, descricaoCredito);

            const int imposto = l.value(QStringLiteral("ID_IMPOSTO")).toInt();
            const db::Row ic = fiscal_.selectOne(
                QStringLiteral("select * from imposto_contabil where id_empresa=:e and id_imposto=:i"),
                {{QStringLiteral("e"), d.empresa}, {QStringLiteral("i"), imposto}});
            QString modeloImpostoDebito, modeloImpostoCredito;
            if (!ic.isEmpty()) {
                d.contaImpostoDebito = ic.value(QStringLiteral("ID_PLANO_DEBITO")).toInt();
                d.contaImpostoCredito = ic.value(QStringLiteral("ID_PLANO_CREDITO")).toInt();
                modeloImpostoDebito = ic.value(QStringLiteral("IC_DEBITO_HISTORICO")).toString();
                modeloImpostoCredito = ic.value(QStringLiteral("IC_CREDITO_HISTORICO")).toString();
            }
            verificaContaImposto(d.contaImpostoDebito, true, imposto);
            verificaContaImposto(d.contaImpostoCredito, false, imposto);

            // The credit account's description goes in as the ud argument and so fills {UD}; the
            // debit account's goes in as uc and fills {UC} in the debit text. The other
            // placeholder gets an empty value and stays visible.
            d.historicoCredito = FormataHistorico(modeloCredito, descricaoCredito, QString(), exercicio_, d.data,
                                                  d.notaFiscal);
            d.historicoDebito = FormataHistorico(modeloDebito, QString(), descricaoDebito, exercicio_, d.data,
                                                 d.notaFiscal);
            d.historicoImpostoDebito =
                FormataHistorico(modeloImpostoDebito, QString(), QString(), exercicio_, d.data, d.notaFiscal);
            d.historicoImpostoCredito =
                FormataHistorico(modeloImpostoCredito, QString(), QString(), exercicio_, d.data, d.notaFiscal);
        }
        if (l.value(QStringLiteral("IM_TIPO")).toString() != QLatin1String("02")) continue;
        const Currency icms = l.value(QStringLiteral("IT_VALOR_IMPOSTO")).toCurrency();
        d.total += l.value(QStringLiteral("IT_VALOR_BASE")).toCurrency() +
                   l.value(QStringLiteral("IT_VALOR_ISENTAS")).toCurrency() +
                   l.value(QStringLiteral("IT_VALOR_OUTRAS")).toCurrency();
        d.icms += icms;
        // Only ICMS that was really posted is counted in icmsLancado. Without a tax debit account
        // it stays 0, and the purchase account takes the full total.
        if (d.contaImpostoDebito > 0 && icms > Currency()) {
            insereItemContabil(d, Item{d.contaImpostoDebito, 0, icms, d.historicoImpostoDebito});
            d.icmsLancado += icms;
        }
    }
    if (d.total <= Currency()) return;
    // The supplier's account is credited with the whole document; the
    // purchase takes what the ICMS credit does not, so that debits and
    // credits of the document are equal.
    if (d.contaCredito > 0) insereItemContabil(d, Item{0, d.contaCredito, d.total, d.historicoCredito});
    if (d.contaDebito > 0)
        insereItemContabil(d, Item{d.contaDebito, 0, d.total - d.icmsLancado, d.historicoDebito});
}

ResultadoIntegracao IniciarIntegracaoContabil(db::Connection& principal, db::Connection& fiscal,
                                              db::Connection& contabil, const ContextoContabil& contexto,
                                              const InicioContabil& inicio, exchange::ErrorList& resumo)
{
    // The object is built inside the wrapper, so a database error while the constructor reads the
    // settings takes the same path as an error during the run.
    return ComErroDeImportacao([&] {
        TIntegracaoContabil integracao(principal, fiscal, contabil, contexto);
        integracao.SetOpcoes(inicio.opcoes);
        integracao.SetEmpresaFiscal(inicio.empresaFiscal);
        integracao.PeriodoInicial = inicio.inicial;
        integracao.PeriodoFinal = inicio.final_;
        // Only the address is kept; the caller's list outlives the integration object, which ends
        // with this lambda.
        integracao.Resumo = &resumo;
        // The period, company and options must be set before this call, since Executa reads them
        // from the members.
        return ConfirmaOuDesfaz(contabil, resumo, [&] { integracao.Executa(); });
    });
}

}  // namespace fiscal::integration
