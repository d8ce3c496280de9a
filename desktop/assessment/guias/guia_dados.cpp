/*
 * Turns a print request for one tax into the documents to print: one for each branch that
 * qualifies, or one per instalment date when the tax is split. MontaGuia drives the work. It
 * filters the branches by their regime, has leValores read the assessed amounts into a GuiaLinha,
 * and then derives the totals from that line, so the reading must come before the arithmetic.
 * ValidaID_receita is a separate lookup that MontaGuia does not call: the revenue code and its
 * description come in through GuiaParametros. The free functions hold the naming and date rules
 * and touch no database.
 */
#include "assessment/guias/guia_dados.h"

#include "fiscal/dm_fiscal.h"

namespace fiscal::assessment {

using db::Row;
using db::Value;

namespace {

using OwnTransaction = db::ScopedTransaction;

// An invalid date stays invalid here, because QDate reports 0 for its year, month and length.
QDate lastDay(const QDate& d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

const QString kTipoSimbahia = QStringLiteral("10");

}  // namespace

QStringList tiposGuia()
{
    // The position in this list is the numeric value of TipoGuia, from Dae = 0 to Dam = 3, so a
    // new kind must go at the same place in both.
    return {QStringLiteral("DAE"), QStringLiteral("DARF"), QStringLiteral("DARF - SIMPLES"), QStringLiteral("DAM")};
}

QString NomeTemplate(TipoGuia tipo, bool continuo, bool semValorFinal, bool periodo, int parcelas)
{
    QString nome;
    switch (tipo) {
    case TipoGuia::Dae: nome = QStringLiteral("Dae"); break;
    case TipoGuia::Darf: nome = QStringLiteral("Darf"); break;
    case TipoGuia::DarfSimples: nome = QStringLiteral("Darf_simples"); break;
    case TipoGuia::Dam: nome = QStringLiteral("Dam"); break;
    // No kind means no template at all, so this returns before a suffix or the extension can be
    // added.
    case TipoGuia::Nenhum: return {};
    }
    // The suffixes are joined in a fixed order that is part of the file name. A Darf with
    // continuo, periodo and 3 instalments gives "Darf_continuo_periodoParcela.rtm"; DarfSimples
    // with the same options gives "Darf_simples_continuo_periodo.rtm".
    if (continuo) nome += QStringLiteral("_continuo");
    if (semValorFinal) nome += QStringLiteral("_zerado");
    if (periodo) nome += QStringLiteral("_periodo");
    if (parcelas > 1 && tipo == TipoGuia::Darf) nome += QStringLiteral("Parcela");
    return nome + QStringLiteral(".rtm");
}

// The due day is typed per regime and tax, so it may be one the month does
// not have (31 in a month of 30 days, 30 in February): it then falls on the
// month's last day instead of failing.
QDate VencimentoMesSeguinte(int ano, int mes, int diaVencimento)
{
    if (diaVencimento <= 0) return {};
    // Starting from day 1 lets addMonths cross the year end without cutting the day. Month 12 of
    // 2023 leads to January 2024; month 1 of 2023 with due day 31 leads to 28 February 2023.
    const QDate seguinte = QDate(ano, mes, 1).addMonths(1);
    return QDate(seguinte.year(), seguinte.month(), std::min(diaVencimento, seguinte.daysInMonth()));
}

std::vector<QDate> DatasParcelas(const QDate& vencimento, int parcelas)
{
    // The day of the due date is ignored. A due date of 20 March with 3 instalments gives 31
    // March, 30 April and 31 May. An invalid due date still gives one entry per instalment, each
    // an invalid date, and a count of 0 or less gives an empty list.
    std::vector<QDate> out;
    for (int i = 0; i < parcelas; ++i)
        out.push_back(vencimento.isValid() ? lastDay(QDate(vencimento.year(), vencimento.month(), 1).addMonths(i))
                                           : QDate());
    return out;
}

bool GuiaParametros::emParcelas() const
{
    // All three conditions must hold: a DARF kind, tax type "08" or "09", and more than one
    // instalment. MontaGuia asks this twice, once to choose the document dates and once to divide
    // the amounts, so both steps follow the same rule.
    return (tipo == TipoGuia::Darf || tipo == TipoGuia::DarfSimples)
           && (tipoImposto == QLatin1String("08") || tipoImposto == QLatin1String("09")) && parcelas > 1;
}

GuiaBuilder::GuiaBuilder(core::TsysDataModules_Fiscal& fiscal) : fiscal_(fiscal) {}

db::Connection& GuiaBuilder::conn()
{
    return fiscal_.database();
}

GuiaBuilder::Receita GuiaBuilder::ValidaID_receita(int idImposto, int ano, int mes,
                                                   const std::vector<EmpresaFilial>& empresas)
{
    Receita r;
    const QDate inicio(ano, mes, 1);
    const QDate fim = lastDay(inicio);
    for (const EmpresaFilial& ef : empresas) {
        // The regime is read as of the month's first day, while the revenue code and due day are
        // read as of its last day.
        const int regime =
            fiscal_.GetValueFilial(ef.empresa, ef.filial, false, Value(0), QStringLiteral("ID_REGIME"), inicio).toInt();
        const QString codigo = fiscal_.GetValueImpostoRegime(regime, idImposto, false, Value(""),
                                                             QStringLiteral("ID_RECEITA"), fim)
                                   .toString()
                                   .trimmed();
        const int dia = fiscal_.GetValueImpostoRegime(regime, idImposto, false, Value(0),
                                                      QStringLiteral("IR_VENCIMENTO"), fim)
                            .toInt();
        r = Receita{};
        // A branch whose regime has no code for the tax is passed over and the next one is tried.
        // If none has a code, the result keeps encontrada false and an invalid due date.
        if (!codigo.isEmpty()) {
            OwnTransaction tx(conn());
            const Row row = conn().selectOne(
                QStringLiteral("select ID_RECEITA, RE_DESCRICAO from RECEITA where ID_RECEITA = :ID"),
                {{QStringLiteral("ID"), codigo}});
            tx.commit();
            if (!row.isEmpty()) {
                r.codigo = row.value(QStringLiteral("ID_RECEITA")).toString().trimmed();
                r.descricao = row.value(QStringLiteral("RE_DESCRICAO")).toString();
                r.vencimento = VencimentoMesSeguinte(ano, mes, dia);
                r.encontrada = true;
            }
            break;
        }
    }
    return r;
}

Currency GuiaBuilder::valorPeriodo(int empresa, int filial, int imposto, const QDate& inicio, const QDate& fim)
{
    // The join uses company, branch and entry number together, so items are matched only to the
    // entry of their own branch. Both end dates are included in the sum.
    const Row row = conn().selectOne(
        QStringLiteral("select sum(I.IT_VALOR_IMPOSTO) from ITEM_LANCAMENTO_SERVICO_ENT I "
                       "join LANCAMENTO_SERVICO_ENT L on L.ID_EMPRESA = I.ID_EMPRESA and L.ID_FILIAL = I.ID_FILIAL "
                       "and L.ID_LANCAMENTO = I.ID_LANCAMENTO "
                       "where L.ID_EMPRESA = :E and L.ID_FILIAL = :F and I.ID_IMPOSTO = :I "
                       "and L.LA_SAIDA between :INICIO and :FIM"),
        {{"E", empresa}, {"F", filial}, {"I", imposto}, {"INICIO", inicio}, {"FIM", fim}});
    return row.isEmpty() ? Currency() : row.at(0).toCurrency();
}

void GuiaBuilder::leValores(const GuiaParametros& p, GuiaLinha& l)
{
    const Row ap = conn().selectOne(
        QStringLiteral("select AP_VALOR, AP_SALDO, AP_DTAPURACAO from APURACAO_IMPOSTO where ID_EMPRESA = :E "
                       "and ID_FILIAL = :F and ID_IMPOSTO = :I and AP_EXERCICIO = :X and AP_PERIODO = :P"),
        {{"E", l.idEmpresa}, {"F", l.idFilial}, {"I", l.idImposto}, {"X", l.exercicio}, {"P", l.periodo}});
    // With no assessment row apValor and apSaldo stay unset, which later code can tell apart from
    // an assessed amount of zero.
    if (!ap.isEmpty()) {
        l.apValor = ap.value(QStringLiteral("AP_VALOR")).toCurrency();
        l.apSaldo = ap.value(QStringLiteral("AP_SALDO")).toCurrency();
        l.apDtApuracao = ap.value(QStringLiteral("AP_DTAPURACAO")).toDate();
    }
    // The sub-period is deliberately not a condition here: each sub-period of the month gets its
    // own sum, and somaDoPeriodo picks the one it needs. The key is trimmed because it is compared
    // with the line's periodo as plain text.
    for (const Row& r : conn().selectAll(
             QStringLiteral("select AP_PERIODO, sum(AP_VALOR) from APURACAO_IMPOSTO where ID_EMPRESA = :E "
                            "and ID_FILIAL = :F and ID_IMPOSTO = :I and AP_EXERCICIO = :X "
                            "group by AP_PERIODO order by AP_PERIODO"),
             {{"E", l.idEmpresa}, {"F", l.idFilial}, {"I", l.idImposto}, {"X", l.exercicio}}))
        l.somasPorPeriodo.emplace_back(r.at(0).toString().trimmed(), r.at(1).toCurrency());
    l.valorPeriodo = valorPeriodo(l.idEmpresa, l.idFilial, l.idImposto, l.dataInicialDoc, l.dataFinalDoc);
}

// The sub-period's own sum: the first of the month's sums would print the
// first part's amount on the document of a later part.
static Currency somaDoPeriodo(const GuiaLinha& l)
{
    // With sums of 100 for "1" and 250 for "2", a line for "2" gets 250, a line for "3" gets zero,
    // and a line without a sub-period gets 100, the first in AP_PERIODO order.
    if (l.somasPorPeriodo.empty()) return {};
    if (!l.periodo.isEmpty()) {
        for (const auto& [periodo, soma] : l.somasPorPeriodo)
            if (periodo == l.periodo) return soma;
        return {};
    }
    return l.somasPorPeriodo.front().second;
}

Currency GuiaBuilder::ValorTotal(const GuiaParametros& p, const GuiaLinha& l)
{
    // Only the first two of the five typed values enter the total. With valores[0] = 5, a base of
    // 100 and valores[1] = 2 the result is 107.
    const Currency base = p.porPeriodo ? l.valorPeriodo : somaDoPeriodo(l);
    return l.valores[0] + base + l.valores[1];
}

std::vector<GuiaLinha> GuiaBuilder::MontaGuia(const GuiaParametros& p)
{
    std::vector<GuiaLinha> linhas;
    const QDate exercicio = p.dataInicial();
    const QDate fimMes = p.dataFinal();
    OwnTransaction tx(conn());
    for (const EmpresaFilial& ef : p.empresas) {
        const int regime = fiscal_.GetValueFilial(ef.empresa, ef.filial, false, Value(0), QStringLiteral("ID_REGIME"),
                                                  p.mesTrabalho)
                               .toInt();
        const Value vigora =
            fiscal_.GetValueImpostoRegime(regime, p.idImposto, false, Value(), QStringLiteral("IR_VIGORA"), fimMes);
        // A null start date, or one up to 30 December 1899, means the tax is not in force for this
        // regime, and the branch gets no document.
        if (vigora.isNull() || vigora.toDate() <= QDate(1899, 12, 30)) continue;
        const QString tipoPeriodo = fiscal_.GetValueImpostoRegime(regime, p.idImposto, false, Value(""),
                                                                  QStringLiteral("IR_PERIODO"), fimMes)
                                        .toString()
                                        .trimmed();
        // The regime must also use the period kind loaded in the form, so a request can leave out
        // some of the chosen branches.
        if (tipoPeriodo != p.tipoPeriodo) continue;

        // Each pair is the first and last date of one document. An instalment carries its own date
        // in both places; otherwise there is a single document for the requested period.
        std::vector<std::pair<QDate, QDate>> documentos;
        if (p.emParcelas()) {
            for (const QDate& d : DatasParcelas(p.vencimento, p.parcelas)) documentos.emplace_back(d, d);
        } else {
            documentos.emplace_back(p.perInicial, p.perFinal);
        }

        for (const auto& [inicio, fim] : documentos) {
            GuiaLinha l;
            l.idEmpresa = ef.empresa;
            l.idFilial = ef.filial;
            l.idImposto = p.idImposto;
            l.idRegime = regime;
            l.periodo = p.periodo;
            l.exercicio = exercicio;
            l.finalMes = p.porPeriodo ? p.perFinal : fimMes;
            l.idReceita = p.idReceita;
            l.reDescricao = p.idReceita.isEmpty() ? QString() : p.reDescricao;
            l.minimo = p.minimo;
            l.parcela = QString::number(p.parcelas);
            l.observacoes = p.observacoes;
            l.valores = p.valores;
            l.data1 = p.data1;
            l.dataInicialDoc = inicio;
            l.dataFinalDoc = fim;

            for (const Row& r : conn().selectAll(
                     QStringLiteral("select SD_TIPO, SD_VALOR from SALDO_FILIAL where ID_EMPRESA = :E "
                                    "and ID_FILIAL = :F and SD_EXERCICIO = :X"),
                     {{"E", ef.empresa}, {"F", ef.filial}, {"X", exercicio}})) {
                // SD_TIPO is text such as "03", which becomes index 3. Text that is not a number,
                // or a number outside 0 to 6, is ignored, which keeps the write inside the array
                // of seven.
                bool ok = false;
                const int kind = r.at(0).toString().trimmed().toInt(&ok);
                if (ok && kind >= 0 && kind < 7) l.acumuladores[static_cast<size_t>(kind)] = r.at(1).toCurrency();
            }
            // The zero test, the SIMBAHIA figures and the total below all use what this call
            // reads.
            leValores(p, l);

            // A plain DARF is dropped only when the sub-period's sum, the assessed amount and the
            // period's value are all zero; a missing assessment counts as zero. forcarZerado keeps
            // such a document, and the other kinds are not tested.
            if (p.tipo == TipoGuia::Darf && !p.forcarZerado) {
                const bool zero = somaDoPeriodo(l).isZero() && (!l.apValor || l.apValor->isZero())
                                  && l.valorPeriodo.isZero();
                if (zero) continue;
            }

            if (p.tipoImposto == kTipoSimbahia) {
                if (p.simbahiaComplementar) {
                    // There is no branch condition: the minimum is compared with the sum of the
                    // whole company. A sum of 300 gives a complement of 160, which becomes the tax
                    // due; a sum of 500 leaves complemento unset and the tax due is 500.
                    const Row s = conn().selectOne(
                        QStringLiteral("select sum(AP_VALOR) from APURACAO_IMPOSTO where ID_EMPRESA = :E "
                                       "and ID_IMPOSTO = :I and AP_EXERCICIO = :X and AP_PERIODO = :P"),
                        {{"E", ef.empresa}, {"I", p.idImposto}, {"X", exercicio}, {"P", p.periodo}});
                    const Currency soma = s.isEmpty() ? Currency() : s.at(0).toCurrency();
                    // Setting apAgrupado also marks the line as a complement for
                    // GuiaFontes::UpdateParams, which chooses other columns when it is present.
                    l.apAgrupado = soma;
                    if (soma < kMinimoSimbahia) l.complemento = kMinimoSimbahia - soma;
                    l.receitaBruta = Currency::fromRaw(100);
                    l.compraAquisAcumulada = Currency();
                    l.deducaoEmprego = Currency();
                    l.aliquota = 0.0;
                    l.impostoDevido = l.complemento ? *l.complemento : soma;
                } else {
                    const auto saldo = [&](const char* kind) {
                        return fiscal_.Get_SaldoFilial(ef.empresa, ef.filial, exercicio, QString::fromLatin1(kind));
                    };
                    l.receitaBruta = saldo("02").valor;
                    l.compraAquisAcumulada = saldo("01").valor;
                    l.deducaoEmprego = saldo("04").valor;
                    l.aliquota = saldo("03").aliquota.toDouble();
                    // deducaoEmprego was set just above, so it can be dereferenced. A missing
                    // assessment counts as zero: a deduction of 20 and an assessed 80 give 100.
                    l.impostoDevido = *l.deducaoEmprego + l.apValor.value_or(Currency());
                }
            }

            l.valorTotal = ValorTotal(p, l);
            // The principal is taken from the undivided total, so this must stay before the
            // division. With 5 and 2 typed, a total of 107 leaves 100; over two instalments the
            // line then holds 53.50 and 50.
            l.principal = l.valorTotal - l.valores[0] - l.valores[1];
            if (p.emParcelas()) {
                l.valorTotal = l.valorTotal / static_cast<std::int64_t>(p.parcelas);
                l.principal = l.principal / static_cast<std::int64_t>(p.parcelas);
            }
            linhas.push_back(std::move(l));
        }
    }
    // The transaction ends here because TotalPorRepresentante opens one of its own.
    tx.commit();

    // When persons are chosen, one sum over all the branches and persons replaces the total and
    // the principal of every line built above.
    if (!p.representantes.empty()) {
        const Currency total =
            TotalPorRepresentante(p.idImposto, p.representantes, p.empresas, p.perInicial, p.perFinal);
        for (GuiaLinha& l : linhas) l.valorTotal = l.principal = total;
    }
    return linhas;
}

Currency GuiaBuilder::TotalPorRepresentante(int idImposto, const std::vector<int>& representantes,
                                            const std::vector<EmpresaFilial>& empresas, const QDate& inicio,
                                            const QDate& fim)
{
    OwnTransaction tx(conn());
    // One query object serves all the pairs and is only bound again for each branch and person. A
    // person listed twice is therefore added twice, and an empty list of branches or persons gives
    // zero.
    db::Query q(conn(),
                QStringLiteral("select sum(I.IT_VALOR_IMPOSTO) from ITEM_LANCAMENTO_SERVICO_ENT I "
                               "join LANCAMENTO_SERVICO_ENT L on L.ID_EMPRESA = I.ID_EMPRESA "
                               "and L.ID_FILIAL = I.ID_FILIAL and L.ID_LANCAMENTO = I.ID_LANCAMENTO "
                               "where L.ID_EMPRESA = :E and L.ID_FILIAL = :F and L.ID_REPRESENTANTE = :R "
                               "and I.ID_IMPOSTO = :I and L.LA_SAIDA between :INICIO and :FIM"));
    Currency total;
    for (const EmpresaFilial& ef : empresas) {
        for (int r : representantes) {
            q.bind({{"E", ef.empresa}, {"F", ef.filial}, {"R", r}, {"I", idImposto}, {"INICIO", inicio}, {"FIM", fim}});
            const Row row = q.first();
            if (!row.isEmpty()) total += row.at(0).toCurrency();
        }
    }
    tx.commit();
    return total;
}

}  // namespace fiscal::assessment
