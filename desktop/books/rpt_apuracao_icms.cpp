/*
 * Builds the queries of the ICMS book for one sub-period and turns their rows into accounting
 * values and figures. The constructor finds the three taxes and lists the statements,
 * PreencheRegistroICMS gives them parameters, and AbreConsultas reads them, adds CF_CONTABIL_CALC
 * to the CFOP and total rows and computes the figures. The handlers then copy from those figures
 * into the form's state, so they have to follow AbreConsultas.
 */
#include "books/rpt_apuracao_icms.h"

#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"

#include <stdexcept>

namespace fiscal::books {

using db::Row;
using db::Value;

namespace {

// The month's accounting value of the three taxes per CFOP, one query per
// direction for every CFOP row of the book.
QString codigoFiscalAuxiliar(const QString& tabela)
{
    // The summed cf_contabil comes back under the name cf_imposto, so calculaContabil has to read
    // CF_IMPOSTO from these rows to get an accounting value. There is no filter on the sub-period:
    // the sums cover the whole date range.
    return QStringLiteral(
               "select id_codigo_fiscal, cf_contribuinte, id_imposto, sum(cf_contabil) as cf_imposto from %1 "
               "where id_empresa = :id_empresa and id_filial = :id_filial "
               "and id_imposto in (:id_imposto, :id_imposto_ipi, :id_imposto_subst) "
               "and cf_exercicio between :dt_inicial and :dt_final "
               "group by id_codigo_fiscal, cf_contribuinte, id_imposto")
        .arg(tabela);
}

QString totalAuxiliar(const QString& tabela, const QStringList& p)
{
    // Here the accounting value keeps its own name, cf_contabil, unlike in the per-CFOP query. The
    // prefixes limit the sums to one direction's CFOP groups, and the result has no CFOP column.
    return QStringLiteral(
               "select id_imposto, cf_contribuinte, sum(cf_base) as cf_base, sum(cf_imposto) as cf_imposto, "
               "sum(cf_isentas) as cf_isentas, sum(cf_outras) as cf_outras, sum(cf_contabil) as cf_contabil "
               "from %1 where id_empresa = :id_empresa and id_filial = :id_filial "
               "and id_imposto in (:id_imposto, :id_imposto_ipi, :id_imposto_subst) "
               "and %2 and cf_exercicio between :dt_inicial and :dt_final group by id_imposto, cf_contribuinte")
        .arg(tabela, FiltroCodigosFiscais(p));
}

Currency valor(const Row& r, const QString& campo)
{
    return ValorDe(r, campo);
}

QString texto(const Row& r, const QString& campo)
{
    // CFOP codes and flags are compared for equality further down, so padding blanks on one side
    // would make equal codes differ.
    return TextoDe(r, campo).trimmed();
}

std::vector<ContabilAuxiliar> auxiliar(const ConsultaICMS& q, const QString& campoContabil)
{
    // The caller names the column with the accounting value because the two kinds of auxiliary
    // query differ in it. A row without ID_IMPOSTO gets tax 0, and the totals' rows, which have no
    // CFOP, get a blank code.
    std::vector<ContabilAuxiliar> out;
    for (const Row& r : q.linhas)
        out.push_back({texto(r, QStringLiteral("ID_CODIGO_FISCAL")),
                       r.contains(QStringLiteral("ID_IMPOSTO")) ? r.value(QStringLiteral("ID_IMPOSTO")).toInt() : 0,
                       texto(r, QStringLiteral("CF_CONTRIBUINTE")), valor(r, campoContabil)});
    return out;
}

Row comCampo(const Row& r, const QString& nome, const Value& v)
{
    // Builds a new row with the old columns in their order and the new one last. It does not look
    // for an existing column of that name.
    QStringList nomes = r.names();
    std::vector<Value> valores;
    for (int i = 0; i < r.size(); ++i) valores.push_back(r.at(i));
    nomes << nome;
    valores.push_back(v);
    return Row(nomes, valores);
}

}  // namespace

Currency ContabilCalcCodigoFiscal(const QString& codigoFiscal, Currency contabil, int idImposto,
                                  const std::vector<ContabilAuxiliar>& auxiliar)
{
    // For tax 1 and a CFOP row of 100, auxiliary rows of the same code with tax 1/S/100, tax
    // 3/S/20 and tax 4/N/5 give 120: the first is the row's own tax and the last is not a
    // contributor's. Skipped rows still set algum; with no row of the code at all the result is 0,
    // not 100.
    bool algum = false;
    Currency extra;
    for (const ContabilAuxiliar& a : auxiliar) {
        if (a.codigoFiscal != codigoFiscal) continue;
        algum = true;
        if (a.contribuinte == QLatin1String("S") && a.idImposto != idImposto) extra += a.contabil;
    }
    return algum ? contabil + extra : Currency();
}

Currency ContabilCalcTotal(Currency contabil, int idImpostoIpi, int idImpostoSubst,
                           const std::vector<ContabilAuxiliar>& auxiliar)
{
    // A total of 1000 with auxiliary rows IPI/S/50, substitution/S/30, substitution/N/10 and
    // ICMS/S/1000 gives 1080. With no matching row the total stays as it was, unlike the per-CFOP
    // value, which falls to 0.
    Currency s = contabil;
    for (const ContabilAuxiliar& a : auxiliar) {
        const bool outro = a.idImposto == idImpostoIpi || a.idImposto == idImpostoSubst;
        if (outro && a.contribuinte == QLatin1String("S")) s += a.contabil;
    }
    return s;
}

TRpt_RegistroICMS::TRpt_RegistroICMS(TRpt_Registro& registro) : LivroApuracao(registro, camposRegistroICMS())
{
    // The ICMS tax goes into the shared registro_, where IdImpostoEncontrado looks for it; the
    // other two stay in this class.
    registro_.IdImposto = registro_.GetIdImposto(QStringLiteral("02"));
    IdImpostoIPI = registro_.GetIdImposto(QStringLiteral("03"));
    IdImpostoSubst = registro_.GetIdImposto(QStringLiteral("00"));

    const QString entrada = QStringLiteral("rcf_entrada");
    const QString saida = QStringLiteral("rcf_saida");
    const QStringList pe{QStringLiteral("1.%"), QStringLiteral("2.%"), QStringLiteral("3.%")};
    const QStringList ps{QStringLiteral("5.%"), QStringLiteral("6.%"), QStringLiteral("7.%")};
    // Fixed values for parameters that the selection row has no field for; each of the two
    // procedures below names one of them.
    const db::Params nao{{QStringLiteral("acumulado"), QStringLiteral("N")}, {QStringLiteral("ret_zero"), QStringLiteral("N")}};
    consultas_ = ConsultasPorCodigoFiscal();
    consultas_.insert(consultas_.end(), {
        ConsultaDe(QStringLiteral("qryValor_Imposto"),
                   QStringLiteral("select * from sp_list_saldo_imposto(:id_empresa, :id_filial, :id_regime, "
                                  ":dc_exercicio, :dt_final, :ret_zero)"),
                   nao),
        ConsultaDe(QStringLiteral("qryOutra_Receita"),
                   QStringLiteral("select * from sp_locate_outra_receita(:id_empresa, :id_filial, :dc_exercicio, "
                                  ":acumulado, :ano)"),
                   nao),
        ConsultaDe(QStringLiteral("qryCodigoFiscalEntrada"), codigoFiscalAuxiliar(entrada)),
        ConsultaDe(QStringLiteral("qryCodigoFiscalSaida"), codigoFiscalAuxiliar(saida)),
        ConsultaDe(QStringLiteral("qrySaidaTotalOutros"), totalAuxiliar(saida, ps)),
        ConsultaDe(QStringLiteral("qryEntradaTotalOutros"), totalAuxiliar(entrada, pe)),
    });
}

QString TRpt_RegistroICMS::ErroSemImposto()
{
    return QStringLiteral("Não foi encontrado o imposto do tipo ICMS na lista de impostos !\n\r"
                          "Verifique no cadastro de regime tributário ");
}

const QStringList& TRpt_RegistroICMS::camposRegistroICMS()
{
    // The nine shared fields in their usual order, then Ano, which feeds the :ano parameter of
    // qryOutra_Receita.
    static const QStringList campos{QStringLiteral("GROUP"),       QStringLiteral("Id_Empresa"),
                                    QStringLiteral("Id_Filial"),   QStringLiteral("Id_Imposto"),
                                    QStringLiteral("Dc_Periodo"),  QStringLiteral("Dc_Exercicio"),
                                    QStringLiteral("Dt_Inicial"),  QStringLiteral("Dt_Final"),
                                    QStringLiteral("Id_Regime"),   QStringLiteral("Ano")};
    return campos;
}

void TRpt_RegistroICMS::PreencheRegistroICMS()
{
    LivroApuracao::PreencheRegistroICMS();
    for (const char* nome : {"qryCodigoFiscalEntrada", "qryCodigoFiscalSaida", "qryEntradaTotalOutros",
                             "qrySaidaTotalOutros"}) {
        // The selection row carries a single tax, so the IPI and substitution parameters of these
        // four queries have to be set by hand after the base has filled the rest.
        ConsultaICMS& q = consulta(QString::fromLatin1(nome));
        q.setParametro(QStringLiteral("id_imposto"), registro_.IdImposto);
        q.setParametro(QStringLiteral("id_imposto_ipi"), IdImpostoIPI);
        q.setParametro(QStringLiteral("id_imposto_subst"), IdImpostoSubst);
    }
    ValorOutroDebito3 = Currency();
    descricaoLinhaB.clear();
}

void TRpt_RegistroICMS::AbreConsultas()
{
    // The rows must be read before calculaContabil can extend them. The values are gathered in a
    // local and stored at the end, so an exception on the way leaves the previous valores and
    // figuras in place.
    abreTodas();
    calculaContabil();
    ValoresP9 v = leValores(QStringLiteral("qrySaidaTotal"), QStringLiteral("qryEntradaTotal"), QStringLiteral("CF_IMPOSTO"));
    const Row& receita = PrimeiraLinha(consulta(QStringLiteral("qryOutra_Receita")).linhas);
    v.servico1 = valor(receita, QStringLiteral("ROR_VAL_SERVICO1"));
    v.servico2 = valor(receita, QStringLiteral("ROR_VAL_SERVICO2"));
    const core::TsysControl& c = registro_.control();
    // The deduction is looked up apart from the book's queries, by sub-period and first day, and
    // must be in v before the figures are computed.
    v.deducao = registro_.fiscal()
                    .GetAbatimento(c.company, c.branch, Dc_Periodo().left(1), registro_.DataInicial(), registro_.IdImposto)
                    .valor;
    valores = v;
    figuras = CalculaFigurasP9(valores);
}

void TRpt_RegistroICMS::calculaContabil()
{
    // Replaces each row by a copy that also holds CF_CONTABIL_CALC. It expects freshly read rows:
    // a second pass over the same ones would append the column again.
    const QString calc = QStringLiteral("CF_CONTABIL_CALC");
    const auto porCodigo = [&](const char* auxNome, std::initializer_list<const char*> nomes) {
        const std::vector<ContabilAuxiliar> aux = auxiliar(consulta(QString::fromLatin1(auxNome)), QStringLiteral("CF_IMPOSTO"));
        for (const char* nome : nomes)
            for (Row& r : consulta(QString::fromLatin1(nome)).linhas)
                r = comCampo(r, calc,
                             Value(ContabilCalcCodigoFiscal(texto(r, QStringLiteral("ID_CODIGO_FISCAL")),
                                                            valor(r, QStringLiteral("CF_CONTABIL")), registro_.IdImposto,
                                                            aux)));
    };
    porCodigo("qryCodigoFiscalEntrada", {"qryEntradaCodF_1", "qryEntradaCodF_2", "qryEntradaCodF_3"});
    porCodigo("qryCodigoFiscalSaida", {"qrySaidaCodF_5", "qrySaidaCodF_6", "qrySaidaCodF_7"});
    const auto doTotal = [&](const char* nome, const char* auxNome) {
        const std::vector<ContabilAuxiliar> aux =
            auxiliar(consulta(QString::fromLatin1(auxNome)), QStringLiteral("CF_CONTABIL"));
        for (Row& r : consulta(QString::fromLatin1(nome)).linhas)
            r = comCampo(r, calc,
                         Value(ContabilCalcTotal(valor(r, QStringLiteral("CF_CONTABIL")), IdImpostoIPI, IdImpostoSubst,
                                                 aux)));
    };
    doTotal("qryEntradaTotal", "qryEntradaTotalOutros");
    doTotal("qrySaidaTotal", "qrySaidaTotalOutros");
}

Currency TRpt_RegistroICMS::SubT_DebitoCalc()
{
    // Hides the base handler of the same name and also keeps the third other debit, the amount
    // that separates saldoTotal from saldoCredor.
    TotalDebitos = figuras.subTotalDebito;
    ValorOutroDebito3 = valores.outrosDebitos[2];
    return TotalDebitos;
}

Currency TRpt_RegistroICMS::SaldoCredorCalc()
{
    SaldoCredor = figuras.saldoCredor;
    return SaldoCredor;
}

Currency TRpt_RegistroICMS::DeducaoICMSCalc()
{
    ValorDeducao = figuras.deducao;
    return ValorDeducao;
}

}  // namespace fiscal::books
