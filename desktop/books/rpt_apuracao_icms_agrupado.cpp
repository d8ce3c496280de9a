/*
 * Prepares the ICMS book that groups a range of months into one line per CFOP, and prints its text
 * version. The constructor sets up eight queries, and DadosTexto copies their rows together with
 * the header data. CompoeTextoICMSAgrupado passes that copy to TextoAgrupado, which prints the
 * header, the entries and then the exits, handing a line counter from step to step. The line
 * positions of the exits therefore depend on how many entry rows were printed.
 */
#include "books/rpt_apuracao_icms_agrupado.h"

#include "books/rpt_apuracao_texto.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "utils/sys_format.h"

namespace fiscal::books {

using db::Row;

namespace {

// The range's rows of one CFOP group: a code's months, sub-period rows of
// other months and taxpayer flags all fall into one line.
QString porCodigo(const QString& tabela, const QString& prefixo)
{
    // The taxpayer flag and the month are left out of the grouping: code 1.102 with 100 and 50 in
    // one month and 200 in the next comes back as one row of 350. The ordering by code is also the
    // printing order.
    return QStringLiteral(
               "select id_codigo_fiscal, sum(cf_base) as cf_base, sum(cf_imposto) as cf_imposto, "
               "sum(cf_isentas) as cf_isentas, sum(cf_outras) as cf_outras, sum(cf_contabil) as cf_contabil "
               "from %1 where id_empresa = :id_empresa and id_filial = :id_filial and id_imposto = :id_imposto "
               "and id_codigo_fiscal like '%2' and cf_exercicio between :dt_inicial and :dt_final "
               "and cf_periodo = :dc_periodo "
               "group by id_empresa, id_filial, id_imposto, id_codigo_fiscal order by id_codigo_fiscal")
        .arg(tabela, prefixo);
}

QString total(const QString& tabela, const QStringList& prefixos)
{
    // With no GROUP BY the statement returns one row even when nothing matches, with null sums. A
    // row here is thus no sign of movement, and grupos judges that by the CFOP rows instead.
    return QStringLiteral(
               "select sum(cf_base) as cf_base, sum(cf_imposto) as cf_imposto, sum(cf_isentas) as cf_isentas, "
               "sum(cf_outras) as cf_outras, sum(cf_contabil) as cf_contabil "
               "from %1 where id_empresa = :id_empresa and id_filial = :id_filial and id_imposto = :id_imposto "
               "and %2 and cf_exercicio between :dt_inicial and :dt_final and cf_periodo = :dc_periodo")
        .arg(tabela, FiltroCodigosFiscais(prefixos));
}

}  // namespace

TRpt_RegistroICMSAgrupado::TRpt_RegistroICMSAgrupado(TRpt_Registro& registro)
    : LivroApuracao(registro, CamposRegistro())
{
    // Must be set before the queries are given parameters, as id_imposto limits all eight to this
    // tax.
    registro_.IdImposto = registro_.GetIdImposto(QStringLiteral("02"));
    const QString e = QStringLiteral("rcf_entrada");
    const QString s = QStringLiteral("rcf_saida");
    const QStringList pe{QStringLiteral("1.%"), QStringLiteral("2.%"), QStringLiteral("3.%")};
    const QStringList ps{QStringLiteral("5.%"), QStringLiteral("6.%"), QStringLiteral("7.%")};
    consultas_ = {
        ConsultaDe(QStringLiteral("qryEntradaCodF_1"), porCodigo(e, pe[0])),
        ConsultaDe(QStringLiteral("qryEntradaCodF_2"), porCodigo(e, pe[1])),
        ConsultaDe(QStringLiteral("qryEntradaCodF_3"), porCodigo(e, pe[2])),
        ConsultaDe(QStringLiteral("qryEntradaTotal"), total(e, pe)),
        ConsultaDe(QStringLiteral("qrySaidaCodF_5"), porCodigo(s, ps[0])),
        ConsultaDe(QStringLiteral("qrySaidaCodF_6"), porCodigo(s, ps[1])),
        ConsultaDe(QStringLiteral("qrySaidaCodF_7"), porCodigo(s, ps[2])),
        ConsultaDe(QStringLiteral("qrySaidaTotal"), total(s, ps)),
    };
}

QString TRpt_RegistroICMSAgrupado::ErroSemImposto() { return TRpt_RegistroICMS::ErroSemImposto(); }

QString TRpt_RegistroICMSAgrupado::AvisoMesNaoApurado(int mes)
{
    // Year and day are placeholders, since the format prints the month's name alone; mes has to be
    // 1 to 12 to make a valid date.
    return QStringLiteral("O mês de [") + core::FormatDate(QStringLiteral("mmmm"), QDate(2000, mes, 1))
           + QStringLiteral("] não está apurado !\r\nValores poderão sair inválidos.");
}

QStringList TRpt_RegistroICMSAgrupado::AvisosMesesNaoApurados() const
{
    QStringList avisos;
    const core::TsysControl& c = registro_.control();
    // One year serves the whole range, so it cannot cross into the next. Both ends are included:
    // months 1 to 3 with only month 2 in a state other than "2" give one warning, and a final
    // month before the first gives none.
    const int ano = registro_.AnoExercicio();
    for (int m = registro_.mes; m <= registro_.mesFinal; ++m)
        if (registro_.fiscal().GetSituacaoApuracao(c.company, c.branch, QDate(ano, m, 1)) != QLatin1String("2"))
            avisos << AvisoMesNaoApurado(m);
    return avisos;
}

TextoICMSAgrupadoDados TRpt_RegistroICMSAgrupado::DadosTexto() const
{
    TextoICMSAgrupadoDados d;
    d.cabecalho = CabecalhoDe(registro_);
    // The heading shows the range's last month, taken from the last def_memRegistro row when there
    // is one and from the final date otherwise.
    d.mesFinal = registro_.def_memRegistro.empty() ? registro_.DataFinal() : registro_.def_memRegistro.back().DT_INICIAL;
    // Returns a copy of the rows, so the printed data does not change if the queries are closed or
    // read again.
    const auto linhas = [this](const char* nome) { return consulta(QString::fromLatin1(nome)).linhas; };
    d.entradas = {linhas("qryEntradaCodF_1"), linhas("qryEntradaCodF_2"), linhas("qryEntradaCodF_3")};
    d.entradaTotal = linhas("qryEntradaTotal");
    d.saidas = {linhas("qrySaidaCodF_5"), linhas("qrySaidaCodF_6"), linhas("qrySaidaCodF_7")};
    d.saidaTotal = linhas("qrySaidaTotal");
    return d;
}

// ---- The text layouts -----------------------------------------------------

namespace {

using namespace apuracao_texto;

// The column headings of the 132-column page; the exits keep their own
// first and third lines.
QString cabecalhoAnalitico(int linha, bool saida)
{
    // linha runs from 0 to 2, the last return serving 2. The closing bar at the right edge is
    // printed apart, by barra.
    if (linha == 0)
        return saida ? QStringLiteral("|            CODIFICACAO            |                                                                |                                 ICMS - VALORES FISCAIS                   ")
                     : QStringLiteral("|            CODIFICACAO            |                                                                |                                 ICMS - VALORES FISCAIS                       ");
    if (linha == 1)
        return QStringLiteral("|                                   |                       VALORES CONTABEIS                        |                      OPER. COM CREDITO DO IMPOSTO  |   OPER. SEM CREDITO DO IMPOSTO  ");
    return saida ? QStringLiteral("|     CONTABIL    |      FISCAL     |                                                                |       BASE DE CALCULO       |     IMPOSTO CRED.    |       ISENTAS OU N.TRIB.   |      OUTRAS")
                 : QStringLiteral("|    CONTABIL    |      FISCAL      |                                                                |       BASE DE CALCULO       |     IMPOSTO CRED.    |     ISENTAS OU N.TRIB.     |      OUTRAS");
}

std::array<QString, 3> rotulosAnaliticos(bool saida)
{
    // The two code columns are 17 and 17 characters wide for the exits but 16 and 18 for the
    // entries. Both add up to 34, so the value columns start at the same place on either side;
    // grupos uses the same widths for its rows.
    if (saida)
        return {QStringLiteral("|       5.0       |    DO ESTADO    |"), QStringLiteral("|       6.0       |  FORA DO ESTADO |"),
                QStringLiteral("|       7.0       |     EXTERIOR    |")};
    return {QStringLiteral("|      1.0       |     DO ESTADO    |"), QStringLiteral("|      2.0       |  FORA DO ESTADO  |"),
            QStringLiteral("|      3.0       |     EXTERIOR     |")};
}

class TextoAgrupado {
public:
    TextoAgrupado(report::TextPrinter& tp, LayoutICMS layout, const TextoICMSAgrupadoDados& d)
        : tp_(tp), s_(layout == LayoutICMS::Sintetico), d_(d), R_(s_ ? 80 : 132)
    {
    }

    void compoe()
    {
        cabecalho();
        int L = titulo(8, false);
        L = grupos(L, d_.entradas, d_.entradaTotal, false);
        L = titulo(L + 5, true);
        grupos(L, d_.saidas, d_.saidaTotal, true);
    }

private:
    void barra(int linha, TextFont f = C) { tp_.print(linha, R_, QStringLiteral("|"), f); }

    // Lines 1 to 8. The sheet is the first one of a book without
    // numbering: "0000/0000".
    void cabecalho()
    {
        tp_.print(1, 1, tracos(R_), D);
        tp_.print(2, s_ ? 28 : 52, QStringLiteral("LIVRO DE REGISTROS DE APURACAO DO ICMS (MENSAL)"), CUB);
        for (int l : {2, 3}) {
            tp_.print(l, 1, QStringLiteral("|"), C);
            barra(l);
        }
        // The month and year shown are those of the end of the range, not of its start.
        linhasEmpresa(tp_, R_, d_.cabecalho, d_.cabecalho.folhaInicial, livro::mesAno(d_.mesFinal), s_ ? 60 : 95);
        tp_.print(7, 1, QStringLiteral("|"), C);
        barra(7);
        tp_.print(7, 1, brancos(s_ ? 80 : 131), U);
        tp_.print(8, 1, QStringLiteral("|"), C);
    }

    // The heading of a side: the entries on line 8 (already opened by the
    // header), the exits from the line after `c`. Returns the rule's line.
    int titulo(int c, bool saida)
    {
        int l = c;
        // The exits leave c alone, print an underlined blank on c + 1 and the heading on c + 2;
        // the entries use c itself.
        if (saida) {
            if (s_) tp_.print(c + 1, 1, brancos(80), U);
            else tp_.print(c + 1, 2, brancos(130), U);
            l = c + 2;
            tp_.print(l, 2, centro(QStringLiteral("SAIDAS"), s_ ? 132 : 222), CU);
            tp_.print(l, 1, QStringLiteral("|"), s_ ? D : C);
            barra(l, s_ ? D : C);
        } else {
            tp_.print(l, 2, centro(QStringLiteral("ENTRADAS"), s_ ? 132 : 222), CU);
            barra(l);
            if (s_) tp_.print(l, 1, QStringLiteral("|"), C);
        }
        for (int i = 0; i < 3; ++i) {
            tp_.print(l + 1 + i, 1, s_ ? cabecalhoCfopSintetico(i) : cabecalhoAnalitico(i, saida), C);
            barra(l + 1 + i);
        }
        tp_.print(l + 4, 1, tracos(R_), D);
        return l + 4;
    }

    QString valores(const Cinco& v) const
    {
        // The widths are those of the column headings, for instance 64, 29, 22 and 28 characters
        // for the first four at 132 columns. Changing one here means changing the headings as
        // well.
        return r(v.contabil, s_ ? 32 : 64) + u'|' + r(v.base, s_ ? 19 : 29) + u'|' + r(v.imposto, s_ ? 14 : 22) + u'|'
               + r(v.isentas, s_ ? 19 : 28) + u'|' + r(v.outras, s_ ? 15 : 40);
    }

    // The rows and subtotal lines of a side's three groups, then its totals
    // line on the line after the counter, which stays.
    int grupos(int L, const std::array<std::vector<Row>, 3>& secao, const std::vector<Row>& total, bool saida)
    {
        const std::array<QString, 3> rotulos = s_ ? rotulosCfopSinteticos(saida) : rotulosAnaliticos(saida);
        // The blank first column and the width of the code follow the headings: 17 and 17 for
        // exits at 132 columns, 16 and 18 for entries there, 16 and 14 at 80 columns.
        const QString inicio = saida && !s_ ? QStringLiteral("|                 |") : QStringLiteral("|                |");
        const int largura = saida && !s_ ? 17 : (s_ ? 14 : 18);
        // The bars the layout prints in the default font: the rows of the
        // first group of entries and of the second of exits (80 columns),
        // the subtotal of the first group of entries and of the last of
        // exits (132 columns).
        const int linhaPadrao = s_ ? (saida ? 1 : 0) : -1;
        const int subtotalPadrao = s_ ? -1 : (saida ? 2 : 0);
        bool algum = false;
        for (int g = 0; g < 3; ++g) {
            Cinco soma;
            for (const Row& row : secao[g]) {
                const Cinco v = cincoDe(row);
                algum = true;
                // L is raised before printing, so it holds the last line used. A group without
                // rows still prints its subtotal line, with zeros.
                tp_.print(++L, 1, inicio + centro(TextoDe(row, QStringLiteral("ID_CODIGO_FISCAL")).trimmed(), largura)
                                      + u'|' + valores(v),
                          C);
                barra(L, g == linhaPadrao ? D : C);
                soma.soma(v);
            }
            tp_.print(++L, 1, rotulos[g] + valores(soma), g == 2 ? CU : C);
            barra(L, g == subtotalPadrao ? D : C);
        }
        const QString rotulo = s_ ? totaisCfopSintetico() : QStringLiteral("|TOTAIS:                            |");
        QString linha;
        // The totals come from their own query, not from adding the three subtotals. Without a
        // single CFOP row the 80-column page leaves the amounts blank, while the 132-column page
        // prints zeros.
        if (algum) linha = rotulo + valores(cincoDe(PrimeiraLinha(total)));
        else if (s_) linha = rotulo + brancos(32) + u'|' + brancos(19) + u'|' + brancos(14) + u'|' + brancos(19) + u'|'
                             + brancos(16) + brancos(3);
        else linha = rotulo + valores(Cinco{});
        // Printed on L + 1 without moving L, so the offset of 5 that compoe adds counts from the
        // last subtotal line, not from the totals.
        tp_.print(L + 1, 1, linha, CU);
        barra(L + 1);
        return L;
    }

    report::TextPrinter& tp_;
    // Has to stay declared before R_, whose initial value is chosen from it; members are
    // initialized in order of declaration.
    const bool s_;
    const TextoICMSAgrupadoDados& d_;
    const int R_;
};

}  // namespace

int LinhasTextoICMSAgrupado(LayoutICMS layout) { return layout == LayoutICMS::Sintetico ? 66 : 58; }
// Must agree with the right edge R_ of TextoAgrupado, where the closing bars are printed.
int ColunasTextoICMSAgrupado(LayoutICMS layout) { return layout == LayoutICMS::Sintetico ? 80 : 132; }

void CompoeTextoICMSAgrupado(report::TextPrinter& printer, LayoutICMS layout, const TextoICMSAgrupadoDados& dados)
{
    // The temporary keeps references to printer and dados, which is sound because it ends with
    // this statement. The printer is neither opened nor closed here, so the caller does both.
    TextoAgrupado(printer, layout, dados).compoe();
}

}  // namespace fiscal::books
