#include "books/rpt_apuracao_icms.h"

#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace fiscal::books {

using db::Row;
using db::Value;

namespace {

Currency valor(const Row& r, const QString& campo)
{
    if (!r.contains(campo)) return {};
    const Value& v = r.value(campo);
    return v.isNull() ? Currency() : v.toCurrency();
}

QString texto(const Row& r, const QString& campo)
{
    if (!r.contains(campo)) return {};
    return r.value(campo).toString().trimmed();
}

const Row& primeira(const ConsultaICMS& q)
{
    static const Row vazia;
    return q.linhas.empty() ? vazia : q.linhas.front();
}

Currency soma(const std::array<Currency, 3>& v)
{
    return v[0] + v[1] + v[2];
}

Currency naoNegativo(Currency c)
{
    return c.isNegative() ? Currency() : c;
}

// The CFOP sections read one sub-period of one tax of the month.
QString codigoFiscalGrupo(const QString& tabela, const QString& prefixo)
{
    return QStringLiteral(
               "select id_codigo_fiscal, sum(cf_base) as cf_base, sum(cf_imposto) as cf_imposto, "
               "sum(cf_isentas) as cf_isentas, sum(cf_outras) as cf_outras, sum(cf_contabil) as cf_contabil "
               "from %1 where id_empresa = :id_empresa and id_filial = :id_filial and id_imposto = :id_imposto "
               "and id_codigo_fiscal like '%2' and cf_exercicio between :dt_inicial and :dt_final "
               "and cf_periodo = :dc_periodo "
               "group by id_empresa, id_filial, id_imposto, id_codigo_fiscal, cf_exercicio")
        .arg(tabela, prefixo);
}

QString prefixos(const QStringList& p)
{
    QStringList l;
    for (const QString& x : p) l << QStringLiteral("id_codigo_fiscal like '%1'").arg(x);
    return QStringLiteral("(") + l.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

QString total(const QString& tabela, const QStringList& p)
{
    return QStringLiteral(
               "select sum(cf_base) as cf_base, sum(cf_imposto) as cf_imposto, sum(cf_isentas) as cf_isentas, "
               "sum(cf_outras) as cf_outras, sum(cf_contabil) as cf_contabil "
               "from %1 where id_empresa = :id_empresa and id_filial = :id_filial and id_imposto = :id_imposto "
               "and %2 and cf_exercicio between :dt_inicial and :dt_final and cf_periodo = :dc_periodo")
        .arg(tabela, prefixos(p));
}

// The month's accounting value of the three taxes per CFOP, one query per
// direction for every CFOP row of the book.
QString codigoFiscalAuxiliar(const QString& tabela)
{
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
    return QStringLiteral(
               "select id_imposto, cf_contribuinte, sum(cf_base) as cf_base, sum(cf_imposto) as cf_imposto, "
               "sum(cf_isentas) as cf_isentas, sum(cf_outras) as cf_outras, sum(cf_contabil) as cf_contabil "
               "from %1 where id_empresa = :id_empresa and id_filial = :id_filial "
               "and id_imposto in (:id_imposto, :id_imposto_ipi, :id_imposto_subst) "
               "and %2 and cf_exercicio between :dt_inicial and :dt_final group by id_imposto, cf_contribuinte")
        .arg(tabela, prefixos(p));
}

ConsultaICMS consultaDe(const QString& nome, const QString& sql, const db::Params& projeto = {})
{
    ConsultaICMS q{nome, sql, {}, {}, false};
    static const QRegularExpression parametro(QStringLiteral(":(\\w+)"));
    for (const QRegularExpressionMatch& m : parametro.globalMatch(sql)) {
        const QString p = m.captured(1);
        const bool visto = std::any_of(q.parametros.begin(), q.parametros.end(),
                                       [&p](const auto& x) { return x.first.compare(p, Qt::CaseInsensitive) == 0; });
        if (!visto) q.parametros.push_back({p, Value()});
    }
    for (const auto& [n, v] : projeto) q.setParametro(n, v);
    return q;
}

std::vector<ContabilAuxiliar> auxiliar(const ConsultaICMS& q, const QString& campoContabil)
{
    std::vector<ContabilAuxiliar> out;
    for (const Row& r : q.linhas)
        out.push_back({texto(r, QStringLiteral("ID_CODIGO_FISCAL")),
                       r.contains(QStringLiteral("ID_IMPOSTO")) ? r.value(QStringLiteral("ID_IMPOSTO")).toInt() : 0,
                       texto(r, QStringLiteral("CF_CONTRIBUINTE")), valor(r, campoContabil)});
    return out;
}

Row comCampo(const Row& r, const QString& nome, const Value& v)
{
    QStringList nomes = r.names();
    std::vector<Value> valores;
    for (int i = 0; i < r.size(); ++i) valores.push_back(r.at(i));
    nomes << nome;
    valores.push_back(v);
    return Row(nomes, valores);
}

}  // namespace

FigurasP9 CalculaFigurasP9(const ValoresP9& v)
{
    FigurasP9 f;
    f.subTotalDebito = v.debitoSaidas + soma(v.outrosDebitos) + soma(v.estornosCredito);
    f.subTotalCredito = v.creditoEntradas + soma(v.outrosCreditos) + soma(v.estornosDebito);
    f.saldoAnterior = v.saldoAnterior;
    f.total = f.subTotalCredito + f.saldoAnterior;
    const Currency saldo = f.subTotalDebito - f.total;
    f.saldoDevedor = naoNegativo(saldo);
    f.deducao = naoNegativo(v.deducao);
    f.impostoRecolher = naoNegativo(saldo - f.deducao);
    f.saldoCredor = naoNegativo(-saldo);
    f.saldoTotal = f.saldoCredor + v.outrosDebitos[2];
    f.receitaServico = v.servico1 + v.servico2;
    return f;
}

Currency ContabilCalcCodigoFiscal(const QString& codigoFiscal, Currency contabil, int idImposto,
                                  const std::vector<ContabilAuxiliar>& auxiliar)
{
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
    Currency s = contabil;
    for (const ContabilAuxiliar& a : auxiliar) {
        const bool outro = a.idImposto == idImpostoIpi || a.idImposto == idImpostoSubst;
        if (outro && a.contribuinte == QLatin1String("S")) s += a.contabil;
    }
    return s;
}

void ConsultaICMS::setParametro(const QString& n, const Value& v)
{
    for (auto& [nome, valor] : parametros)
        if (nome.compare(n, Qt::CaseInsensitive) == 0) valor = v;
}

TRpt_RegistroICMS::TRpt_RegistroICMS(TRpt_Registro& registro) : registro_(registro)
{
    registro_.IdImposto = registro_.GetIdImposto(QStringLiteral("02"));
    IdImpostoIPI = registro_.GetIdImposto(QStringLiteral("03"));
    IdImpostoSubst = registro_.GetIdImposto(QStringLiteral("00"));

    const QString entrada = QStringLiteral("rcf_entrada");
    const QString saida = QStringLiteral("rcf_saida");
    const QStringList pe{QStringLiteral("1.%"), QStringLiteral("2.%"), QStringLiteral("3.%")};
    const QStringList ps{QStringLiteral("5.%"), QStringLiteral("6.%"), QStringLiteral("7.%")};
    const db::Params nao{{QStringLiteral("acumulado"), QStringLiteral("N")}, {QStringLiteral("ret_zero"), QStringLiteral("N")}};
    consultas_ = {
        consultaDe(QStringLiteral("qryEntradaCodF_1"), codigoFiscalGrupo(entrada, pe[0])),
        consultaDe(QStringLiteral("qryEntradaCodF_2"), codigoFiscalGrupo(entrada, pe[1])),
        consultaDe(QStringLiteral("qryEntradaCodF_3"), codigoFiscalGrupo(entrada, pe[2])),
        consultaDe(QStringLiteral("qryEntradaTotal"), total(entrada, pe)),
        consultaDe(QStringLiteral("qrySaidaCodF_5"), codigoFiscalGrupo(saida, ps[0])),
        consultaDe(QStringLiteral("qrySaidaCodF_6"), codigoFiscalGrupo(saida, ps[1])),
        consultaDe(QStringLiteral("qrySaidaCodF_7"), codigoFiscalGrupo(saida, ps[2])),
        consultaDe(QStringLiteral("qrySaidaTotal"), total(saida, ps)),
        consultaDe(QStringLiteral("qryOutros_Deb_Cre"),
                   QStringLiteral("select * from sp_locate_outro_deb_cre(:id_empresa, :id_filial, :id_imposto, "
                                  ":dc_periodo, :dc_exercicio)")),
        consultaDe(QStringLiteral("qryValor_Imposto"),
                   QStringLiteral("select * from sp_list_saldo_imposto(:id_empresa, :id_filial, :id_regime, "
                                  ":dc_exercicio, :dt_final, :ret_zero)"),
                   nao),
        consultaDe(QStringLiteral("qryOutra_Receita"),
                   QStringLiteral("select * from sp_locate_outra_receita(:id_empresa, :id_filial, :dc_exercicio, "
                                  ":acumulado, :ano)"),
                   nao),
        consultaDe(QStringLiteral("qryCodigoFiscalEntrada"), codigoFiscalAuxiliar(entrada)),
        consultaDe(QStringLiteral("qryCodigoFiscalSaida"), codigoFiscalAuxiliar(saida)),
        consultaDe(QStringLiteral("qrySaidaTotalOutros"), totalAuxiliar(saida, ps)),
        consultaDe(QStringLiteral("qryEntradaTotalOutros"), totalAuxiliar(entrada, pe)),
    };
}

QString TRpt_RegistroICMS::ErroSemImposto()
{
    return QStringLiteral("Não foi encontrado o imposto do tipo ICMS na lista de impostos !\n\r"
                          "Verifique no cadastro de regime tributário ");
}

QString TRpt_RegistroICMS::AvisoNaoApurado()
{
    return QStringLiteral("Mês selecionado não está apurado !\r\nValores poderão sair inválidos.");
}

const QStringList& TRpt_RegistroICMS::camposRegistroICMS()
{
    static const QStringList campos{QStringLiteral("GROUP"),       QStringLiteral("Id_Empresa"),
                                    QStringLiteral("Id_Filial"),   QStringLiteral("Id_Imposto"),
                                    QStringLiteral("Dc_Periodo"),  QStringLiteral("Dc_Exercicio"),
                                    QStringLiteral("Dt_Inicial"),  QStringLiteral("Dt_Final"),
                                    QStringLiteral("Id_Regime"),   QStringLiteral("Ano")};
    return campos;
}

QString TRpt_RegistroICMS::Dc_Periodo() const
{
    return QString::number(std::max(periodoIndice + 1, 0));
}

ConsultaICMS& TRpt_RegistroICMS::consulta(const QString& nome)
{
    for (ConsultaICMS& q : consultas_)
        if (q.nome == nome) return q;
    throw std::out_of_range(nome.toStdString());
}

const ConsultaICMS& TRpt_RegistroICMS::consulta(const QString& nome) const
{
    return const_cast<TRpt_RegistroICMS*>(this)->consulta(nome);
}

bool TRpt_RegistroICMS::MesApurado() const
{
    const core::TsysControl& c = registro_.control();
    return registro_.fiscal().GetSituacaoApuracao(c.company, c.branch, registro_.DataInicial()) == QLatin1String("2");
}

void TRpt_RegistroICMS::CopiaParametros(ConsultaICMS& q) const
{
    q.fecha();
    const QStringList& campos = camposRegistroICMS();
    for (int i = 0; i < campos.size() && i < memRegistroICMS.size(); ++i) q.setParametro(campos[i], memRegistroICMS.at(i));
}

void TRpt_RegistroICMS::PreencheRegistroICMS()
{
    const core::TsysControl& c = registro_.control();
    const QDate inicio = registro_.DataInicial();
    const QDate fim(inicio.year(), inicio.month(), inicio.daysInMonth());
    memRegistroICMS = Row(camposRegistroICMS(),
                          {Value(), Value(c.company), Value(c.branch), Value(registro_.IdImposto), Value(Dc_Periodo()),
                           Value(inicio.startOfDay()), Value(inicio.startOfDay()), Value(fim.startOfDay()),
                           Value(registro_.IdRegime), Value(QDate(registro_.AnoExercicio(), 1, 1).startOfDay())});
    for (ConsultaICMS& q : consultas_) CopiaParametros(q);
    for (const char* nome : {"qryCodigoFiscalEntrada", "qryCodigoFiscalSaida", "qryEntradaTotalOutros",
                             "qrySaidaTotalOutros"}) {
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
    db::Connection& c = registro_.fiscal().database();
    {
        db::ScopedTransaction tx(c);
        for (ConsultaICMS& q : consultas_) {
            db::Query query(c, q.sql);
            query.bind(q.parametros);
            q.linhas = query.all();
            q.aberta = true;
        }
        tx.commit();
    }
    calculaContabil();
    leValores();
    figuras = CalculaFigurasP9(valores);
}

void TRpt_RegistroICMS::calculaContabil()
{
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

void TRpt_RegistroICMS::leValores()
{
    ValoresP9 v;
    v.debitoSaidas = valor(primeira(consulta(QStringLiteral("qrySaidaTotal"))), QStringLiteral("CF_IMPOSTO"));
    v.creditoEntradas = valor(primeira(consulta(QStringLiteral("qryEntradaTotal"))), QStringLiteral("CF_IMPOSTO"));
    const Row& outros = primeira(consulta(QStringLiteral("qryOutros_Deb_Cre")));
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        v.outrosDebitos[i] = valor(outros, QStringLiteral("RDC_VAL_DEBITO") + n);
        v.estornosCredito[i] = valor(outros, QStringLiteral("RDC_VAL_ESTORNO_CREDITO") + n);
        v.outrosCreditos[i] = valor(outros, QStringLiteral("RDC_VAL_CREDITO") + n);
        v.estornosDebito[i] = valor(outros, QStringLiteral("RDC_VAL_ESTORNO_DEBITO") + n);
    }
    const Row& receita = primeira(consulta(QStringLiteral("qryOutra_Receita")));
    v.servico1 = valor(receita, QStringLiteral("ROR_VAL_SERVICO1"));
    v.servico2 = valor(receita, QStringLiteral("ROR_VAL_SERVICO2"));
    const core::TsysControl& c = registro_.control();
    const QDate inicio = registro_.DataInicial();
    const QString periodo = Dc_Periodo().left(1);
    v.saldoAnterior = registro_.fiscal()
                          .SaldoImposto(c.company, c.branch, registro_.IdImposto, inicio, registro_.TipoPeriodo, periodo)
                          .saldoAnterior;
    v.deducao = registro_.fiscal().GetAbatimento(c.company, c.branch, periodo, inicio, registro_.IdImposto).valor;
    valores = v;
}

Currency TRpt_RegistroICMS::SubT_DebitoCalc()
{
    TotalDebitos = figuras.subTotalDebito;
    ValorOutroDebito3 = valores.outrosDebitos[2];
    return TotalDebitos;
}

Currency TRpt_RegistroICMS::SubT_CreditoCalc()
{
    TotalCreditos = figuras.subTotalCredito;
    return TotalCreditos;
}

Currency TRpt_RegistroICMS::SaldoAnteriorCalc()
{
    SaldoAnterior = figuras.saldoAnterior;
    return SaldoAnterior;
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
