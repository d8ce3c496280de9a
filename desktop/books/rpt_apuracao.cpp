/*
 * Reads and computes the figures of the tax assessment books. Queries are kept as named objects
 * whose parameters are found in their SQL; PreencheRegistroICMS builds one record of company, tax
 * and period values and copies it into them, and abreTodas then runs them and stores their rows.
 * From those rows leValores collects the debits, credits and previous balance, which
 * CalculaFigurasP9 turns into totals and balances. The order is therefore fill, open, read,
 * compute, and the Calc methods come last because they only hand out computed figures.
 */
#include "books/rpt_apuracao.h"

#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace fiscal::books {

using db::Row;
using db::Value;

namespace {

Currency soma(const std::array<Currency, 3>& v)
{
    return v[0] + v[1] + v[2];
}

// Lets one signed balance be shown as two figures, debtor and creditor, with the side that does
// not apply at zero.
Currency naoNegativo(Currency c)
{
    return c.isNegative() ? Currency() : c;
}

// The CFOP sections read one sub-period of one tax of the month.
QString codigoFiscalGrupo(const QString& tabela, const QString& prefixo)
{
    // The grouping includes cf_exercicio, which is not selected: over several months a code
    // returns one row for each cf_exercicio value, not one for the range. Both arguments are
    // replaced in a single pass, so the percent sign inside the prefix is not taken for a
    // placeholder.
    return QStringLiteral(
               "select id_codigo_fiscal, sum(cf_base) as cf_base, sum(cf_imposto) as cf_imposto, "
               "sum(cf_isentas) as cf_isentas, sum(cf_outras) as cf_outras, sum(cf_contabil) as cf_contabil "
               "from %1 where id_empresa = :id_empresa and id_filial = :id_filial and id_imposto = :id_imposto "
               "and id_codigo_fiscal like '%2' and cf_exercicio between :dt_inicial and :dt_final "
               "and cf_periodo = :dc_periodo "
               "group by id_empresa, id_filial, id_imposto, id_codigo_fiscal, cf_exercicio")
        .arg(tabela, prefixo);
}

// The same filters without grouping, so one row always comes back. When nothing matches its sums
// are null, which ValorDe reads as zero.
QString total(const QString& tabela, const QStringList& p)
{
    return QStringLiteral(
               "select sum(cf_base) as cf_base, sum(cf_imposto) as cf_imposto, sum(cf_isentas) as cf_isentas, "
               "sum(cf_outras) as cf_outras, sum(cf_contabil) as cf_contabil "
               "from %1 where id_empresa = :id_empresa and id_filial = :id_filial and id_imposto = :id_imposto "
               "and %2 and cf_exercicio between :dt_inicial and :dt_final and cf_periodo = :dc_periodo")
        .arg(tabela, FiltroCodigosFiscais(p));
}

}  // namespace

FigurasP9 CalculaFigurasP9(const ValoresP9& v)
{
    FigurasP9 f;
    f.subTotalDebito = v.debitoSaidas + soma(v.outrosDebitos) + soma(v.estornosCredito);
    f.subTotalCredito = v.creditoEntradas + soma(v.outrosCreditos) + soma(v.estornosDebito);
    f.saldoAnterior = v.saldoAnterior;
    f.total = f.subTotalCredito + f.saldoAnterior;
    // Positive means tax owed. With debits of 115, credits of 60 and a previous balance of 20,
    // total is 80 and saldo 35; a deduction of 5 leaves 30 to pay and the creditor balance is 0.
    // With debits of 115 and a total of 120, saldo is -5: nothing to pay and 5 of creditor
    // balance.
    const Currency saldo = f.subTotalDebito - f.total;
    f.saldoDevedor = naoNegativo(saldo);
    f.deducao = naoNegativo(v.deducao);
    // A deduction larger than the debtor balance stops at zero. The excess does not reach
    // saldoCredor, which is taken from the balance before the deduction.
    f.impostoRecolher = naoNegativo(saldo - f.deducao);
    f.saldoCredor = naoNegativo(-saldo);
    // Adds the third of the other debits back to the creditor balance, although it was already
    // counted in subTotalDebito.
    f.saldoTotal = f.saldoCredor + v.outrosDebitos[2];
    f.receitaServico = v.servico1 + v.servico2;
    return f;
}

// Names match without regard to case, so the field Dc_Periodo fills :dc_periodo. A name that the
// query does not use is ignored, which lets callers offer the same full set of values to all
// queries.
void ConsultaICMS::setParametro(const QString& n, const Value& v)
{
    for (auto& [nome, valor] : parametros)
        if (nome.compare(n, Qt::CaseInsensitive) == 0) valor = v;
}

ConsultaICMS ConsultaDe(const QString& nome, const QString& sql, const db::Params& projeto)
{
    ConsultaICMS q{nome, sql, {}, {}, false};
    // Picks up each word that follows a colon. The CFOP queries above give six names: id_empresa,
    // id_filial, id_imposto, dt_inicial, dt_final and dc_periodo.
    static const QRegularExpression parametro(QStringLiteral(":(\\w+)"));
    for (const QRegularExpressionMatch& m : parametro.globalMatch(sql)) {
        const QString p = m.captured(1);
        const bool visto = std::any_of(q.parametros.begin(), q.parametros.end(),
                                       [&p](const auto& x) { return x.first.compare(p, Qt::CaseInsensitive) == 0; });
        // A parameter used twice in the SQL is listed once, in the order of first use, and stays
        // null until it is set.
        if (!visto) q.parametros.push_back({p, Value()});
    }
    // Applied once the list is complete, because setParametro fills existing entries and does not
    // add new ones.
    for (const auto& [n, v] : projeto) q.setParametro(n, v);
    return q;
}

QString FiltroCodigosFiscais(const QStringList& p)
{
    // For 1.% and 2.% the result is (id_codigo_fiscal like '1.%' or id_codigo_fiscal like '2.%').
    // The parentheses keep the alternatives together when the caller joins them to other
    // conditions with "and". The patterns go into the SQL as plain text, so they must be constants
    // of the program, and the list needs at least one.
    QStringList l;
    for (const QString& x : p) l << QStringLiteral("id_codigo_fiscal like '%1'").arg(x);
    return QStringLiteral("(") + l.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

std::vector<ConsultaICMS> ConsultasPorCodigoFiscal()
{
    const QString entrada = QStringLiteral("rcf_entrada");
    const QString saida = QStringLiteral("rcf_saida");
    // Entries use the CFOP groups 1 to 3 and exits 5 to 7; the same lists feed the section queries
    // and the totals, so both cover the same codes.
    const QStringList pe{QStringLiteral("1.%"), QStringLiteral("2.%"), QStringLiteral("3.%")};
    const QStringList ps{QStringLiteral("5.%"), QStringLiteral("6.%"), QStringLiteral("7.%")};
    // The names are the keys by which consulta() finds a query; renaming one means changing its
    // callers as well.
    return {
        ConsultaDe(QStringLiteral("qryEntradaCodF_1"), codigoFiscalGrupo(entrada, pe[0])),
        ConsultaDe(QStringLiteral("qryEntradaCodF_2"), codigoFiscalGrupo(entrada, pe[1])),
        ConsultaDe(QStringLiteral("qryEntradaCodF_3"), codigoFiscalGrupo(entrada, pe[2])),
        ConsultaDe(QStringLiteral("qryEntradaTotal"), total(entrada, pe)),
        ConsultaDe(QStringLiteral("qrySaidaCodF_5"), codigoFiscalGrupo(saida, ps[0])),
        ConsultaDe(QStringLiteral("qrySaidaCodF_6"), codigoFiscalGrupo(saida, ps[1])),
        ConsultaDe(QStringLiteral("qrySaidaCodF_7"), codigoFiscalGrupo(saida, ps[2])),
        ConsultaDe(QStringLiteral("qrySaidaTotal"), total(saida, ps)),
        ConsultaOutrosDebCre(),
    };
}

// The procedure takes its arguments by position, so their order matters here, while the values are
// still bound by name.
ConsultaICMS ConsultaOutrosDebCre()
{
    return ConsultaDe(QStringLiteral("qryOutros_Deb_Cre"),
                      QStringLiteral("select * from sp_locate_outro_deb_cre(:id_empresa, :id_filial, :id_imposto, "
                                     ":dc_periodo, :dc_exercicio)"));
}

QStringList CamposOutrosDebCre()
{
    // Four key fields followed by a description and a value for three entries of four kinds, 28
    // names in all, such as RDC_DESC_CREDITO1 and RDC_VAL_CREDITO1. leValores builds the same
    // value names.
    QStringList l{QStringLiteral("RID_FILIAL"), QStringLiteral("RID_IMPOSTO"), QStringLiteral("RDC_PERIODO"),
                  QStringLiteral("RDC_EXERCICIO")};
    for (const char* tipo : {"CREDITO", "ESTORNO_DEBITO", "DEBITO", "ESTORNO_CREDITO"})
        for (int i = 1; i <= 3; ++i) {
            l << QStringLiteral("RDC_DESC_%1%2").arg(QString::fromLatin1(tipo)).arg(i);
            l << QStringLiteral("RDC_VAL_%1%2").arg(QString::fromLatin1(tipo)).arg(i);
        }
    return l;
}

// A missing column and a null both count as zero, so the empty row from PrimeiraLinha can be read
// like any other.
Currency ValorDe(const Row& r, const QString& campo)
{
    if (!r.contains(campo)) return {};
    const Value& v = r.value(campo);
    return v.isNull() ? Currency() : v.toCurrency();
}

QString TextoDe(const Row& r, const QString& campo)
{
    if (!r.contains(campo)) return {};
    const Value& v = r.value(campo);
    return v.isNull() ? QString() : v.toString();
}

const Row& PrimeiraLinha(const std::vector<Row>& linhas)
{
    // Static because a reference is returned. For a result with rows the reference points into the
    // vector and ends when the vector is changed or reloaded.
    static const Row vazia;
    return linhas.empty() ? vazia : linhas.front();
}

// The rules are held by reference and must outlive the book. The order of campos becomes the order
// of the values in memRegistroICMS.
LivroApuracao::LivroApuracao(TRpt_Registro& registro, QStringList campos)
    : registro_(registro), campos_(std::move(campos))
{
}

QString LivroApuracao::AvisoNaoApurado()
{
    return QStringLiteral("Mês selecionado não está apurado !\r\nValores poderão sair inválidos.");
}

const QStringList& LivroApuracao::CamposRegistro()
{
    static const QStringList campos{QStringLiteral("GROUP"),      QStringLiteral("Id_Empresa"),
                                    QStringLiteral("Id_Filial"),  QStringLiteral("Id_Imposto"),
                                    QStringLiteral("Dc_Periodo"), QStringLiteral("Dc_Exercicio"),
                                    QStringLiteral("Dt_Inicial"), QStringLiteral("Dt_Final"),
                                    QStringLiteral("Id_Regime")};
    return campos;
}

QString LivroApuracao::Dc_Periodo() const
{
    // Turns the position into a number counted from 1: position 0 gives "1", and -1, no selection,
    // gives "0".
    return QString::number(std::max(periodoIndice + 1, 0));
}

ConsultaICMS& LivroApuracao::consulta(const QString& nome)
{
    for (ConsultaICMS& q : consultas_)
        if (q.nome == nome) return q;
    // A name that is not loaded raises an error instead of returning an empty result. Unlike
    // parameter names, query names are compared with regard to case.
    throw std::out_of_range(nome.toStdString());
}

const ConsultaICMS& LivroApuracao::consulta(const QString& nome) const
{
    // Shares the search above; dropping const is harmless because that search changes nothing, and
    // the result is const again for the caller.
    return const_cast<LivroApuracao*>(this)->consulta(nome);
}

bool LivroApuracao::MesApurado() const
{
    const core::TsysControl& c = registro_.control();
    // Judged by the first date of the period alone, also when the book covers several months.
    return registro_.fiscal().GetSituacaoApuracao(c.company, c.branch, registro_.DataInicial()) == QLatin1String("2");
}

void LivroApuracao::CopiaParametros(ConsultaICMS& q) const
{
    q.fecha();
    // Fields and values are paired by position. The second limit covers a record that has not been
    // filled yet, in which case no parameter is set.
    for (int i = 0; i < campos_.size() && i < memRegistroICMS.size(); ++i) q.setParametro(campos_[i], memRegistroICMS.at(i));
}

void LivroApuracao::PreencheRegistroICMS()
{
    const core::TsysControl& c = registro_.control();
    const QDate inicio = registro_.DataInicial();
    // The last day of the final month: the month itself for the books of
    // one month, the range's end for the grouped ICMS book.
    const QDate fim = registro_.DataFinal();
    // Exactly one value is added per field, an empty one for unknown names; skipping a field would
    // shift the later values under the wrong names.
    std::vector<Value> valores;
    for (const QString& campo : campos_) {
        if (campo == QLatin1String("Id_Empresa")) valores.emplace_back(c.company);
        else if (campo == QLatin1String("Id_Filial")) valores.emplace_back(c.branch);
        else if (campo == QLatin1String("Id_Imposto")) valores.emplace_back(registro_.IdImposto);
        else if (campo == QLatin1String("Dc_Periodo")) valores.emplace_back(Dc_Periodo());
        else if (campo == QLatin1String("Dc_Exercicio") || campo == QLatin1String("Dt_Inicial"))
            valores.emplace_back(inicio.startOfDay());
        else if (campo == QLatin1String("Dt_Final")) valores.emplace_back(fim.startOfDay());
        else if (campo == QLatin1String("Id_Regime")) valores.emplace_back(registro_.IdRegime);
        else if (campo == QLatin1String("Ano")) valores.emplace_back(QDate(registro_.AnoExercicio(), 1, 1).startOfDay());
        else valores.emplace_back();  // GROUP: not set
    }
    // The record is replaced as a whole and copied into the queries at once, so a change of month
    // or period takes effect only after this method has run again.
    memRegistroICMS = Row(campos_, valores);
    for (ConsultaICMS& q : consultas_) CopiaParametros(q);
}

void LivroApuracao::abreTodas()
{
    db::Connection& c = registro_.fiscal().database();
    // All the queries run in one transaction. If one of them throws, commit is not reached, and
    // the queries before it already hold their new rows.
    db::ScopedTransaction tx(c);
    for (ConsultaICMS& q : consultas_) {
        db::Query query(c, q.sql);
        // Uses the parameters as last copied, so PreencheRegistroICMS must have run before;
        // otherwise they are still null or belong to an earlier period.
        query.bind(q.parametros);
        q.linhas = query.all();
        q.aberta = true;
    }
    tx.commit();
}

ValoresP9 LivroApuracao::leValores(const QString& totalSaida, const QString& totalEntrada,
                                   const QString& campoImposto) const
{
    // Expects the queries to be open already: an unopened one has no rows and would read as zero
    // without any error. The deduction and the two service values are not set here and are left to
    // the caller.
    ValoresP9 v;
    v.debitoSaidas = ValorDe(PrimeiraLinha(consulta(totalSaida).linhas), campoImposto);
    v.creditoEntradas = ValorDe(PrimeiraLinha(consulta(totalEntrada).linhas), campoImposto);
    const Row& outros = PrimeiraLinha(consulta(QStringLiteral("qryOutros_Deb_Cre")).linhas);
    for (int i = 0; i < 3; ++i) {
        // The arrays count from 0 and the procedure's fields from 1, so entry 0 comes from
        // RDC_VAL_DEBITO1.
        const QString n = QString::number(i + 1);
        v.outrosDebitos[i] = ValorDe(outros, QStringLiteral("RDC_VAL_DEBITO") + n);
        v.estornosCredito[i] = ValorDe(outros, QStringLiteral("RDC_VAL_ESTORNO_CREDITO") + n);
        v.outrosCreditos[i] = ValorDe(outros, QStringLiteral("RDC_VAL_CREDITO") + n);
        v.estornosDebito[i] = ValorDe(outros, QStringLiteral("RDC_VAL_ESTORNO_DEBITO") + n);
    }
    const core::TsysControl& c = registro_.control();
    // The previous balance does not come from the loaded queries but from the fiscal module, by
    // tax, first date, period type and the first character of the period.
    v.saldoAnterior = registro_.fiscal()
                          .SaldoImposto(c.company, c.branch, registro_.IdImposto, registro_.DataInicial(),
                                        registro_.TipoPeriodo, Dc_Periodo().left(1))
                          .saldoAnterior;
    return v;
}

Currency LivroApuracao::SubT_DebitoCalc()
{
    // Copies the figure into the member as well as returning it, so figuras must be computed
    // before the report asks for it. The two methods below work the same way.
    TotalDebitos = figuras.subTotalDebito;
    return TotalDebitos;
}

Currency LivroApuracao::SubT_CreditoCalc()
{
    TotalCreditos = figuras.subTotalCredito;
    return TotalCreditos;
}

Currency LivroApuracao::SaldoAnteriorCalc()
{
    SaldoAnterior = figuras.saldoAnterior;
    return SaldoAnterior;
}

}  // namespace fiscal::books
