// The ICMS assessment book on the text printer: two pages per sub-period,
// laid out on a grid of 88 x 80 ("Sintético") or 58 x 132 ("Analítico").
// Everything printed comes from TextoICMSDados, so the figures are the
// template's own (the deduction of line 012 included).

#include "books/rpt_apuracao_icms.h"
#include "books/rpt_apuracao_texto.h"

#include "report/text_printer.h"
#include "utils/sys_format.h"
#include "utils/sys_utils.h"

namespace fiscal::books {

using db::Row;
using db::Value;

namespace {

using namespace apuracao_texto;

// The accounting value of a CFOP row or total is the one the template book
// prints: the ICMS rows' plus the IPI and substitution charged to
// contributors. Printed from the bare column, the text book's totals came
// short of the template's for the same month.
constexpr std::array<const char*, 5> kCamposContabilCalc{"CF_CONTABIL_CALC", "CF_BASE", "CF_IMPOSTO", "CF_ISENTAS",
                                                         "CF_OUTRAS"};

// Pads on the left, so that values of different lengths end at the same character of their cell.
QString direita(const QString& t, int n) { return core::PadLeft(t, u' ', n); }
QString esquerda(const QString& t, int n) { return core::PadRight(t, u' ', n); }

// A field that is absent and one that is null both count as zero. The blank row that primeira
// gives for an empty query can therefore be read like any other.
Currency valor(const Row& r, const QString& campo)
{
    if (!r.contains(campo)) return {};
    const Value& v = r.value(campo);
    return v.isNull() ? Currency() : v.toCurrency();
}

// Follows the same rule as valor, with an empty text in place of zero.
QString texto(const Row& r, const QString& campo)
{
    if (!r.contains(campo)) return {};
    const Value& v = r.value(campo);
    return v.isNull() ? QString() : v.toString();
}

// The blank row is static so that the returned reference stays valid. Otherwise the reference
// points into the caller's vector and lasts only as long as that does.
const Row& primeira(const std::vector<Row>& linhas)
{
    static const Row vazia;
    return linhas.empty() ? vazia : linhas.front();
}

// A value as its field shows it: no thousands separator, no trailing zeros
// of the decimals ("120", "1234,5").
QString textoSimples(Currency c)
{
    // The null QChar leaves the thousands without a separator. Four decimals are always written
    // first and then cut back: "120,0000" loses its zeros, then the bare comma, and ends as "120";
    // "1234,5000" ends as "1234,5".
    QString t = c.format(4, core::programSeparators().decimal, QChar());
    const qsizetype sep = t.indexOf(core::programSeparators().decimal);
    // Zeros are cut only behind a separator; without this test a plain "120" would shrink to "12".
    if (sep >= 0) {
        while (t.endsWith(u'0')) t.chop(1);
        if (t.size() == sep + 1) t.chop(1);
    }
    return t;
}

// A row of the summary boxes: "|" at 1, the label at 2, "|" at 4, the
// caption from 6, and bars at c and d, its length d.
QString literal(QChar rotulo, const QString& legenda, int c, int d)
{
    QString t = QStringLiteral("|") + rotulo + QStringLiteral(" | ") + legenda;
    t = esquerda(t, c - 1) + u'|';
    return esquerda(t, d - 1) + u'|';
}

// Composes one sub-period and is then done with: paginas_ is not reset, so a second compoe on the
// same object would count on from the first. It keeps references to the printer and the data,
// which must outlive it.
class Texto {
public:
    Texto(report::TextPrinter& tp, LayoutICMS layout, const TextoICMSDados& d)
        : tp_(tp), s_(layout == LayoutICMS::Sintetico), d_(d), R_(s_ ? 80 : 132)
    {
    }

    int compoe()
    {
        cabecalho();
        entradas();
        int c = 12;
        c = grupos(c, d_.entradas, d_.entradaTotal,
                   s_ ? rotulosCfopSinteticos(false)
                      : std::array<QString, 3>{QStringLiteral("|           1.0          |      DO ESTADO       |"),
                                               QStringLiteral("|           2.0          |     FORA DO ESTADO   |"),
                                               QStringLiteral("|           3.0          |        EXTERIOR      |")});
        c = saidas(c + 5);
        grupos(c, d_.saidas, d_.saidaTotal,
               s_ ? rotulosCfopSinteticos(true)
                  : std::array<QString, 3>{QStringLiteral("|          5.0           |       DO ESTADO      |"),
                                           QStringLiteral("|          6.0           |    FORA DO ESTADO    |"),
                                           QStringLiteral("|          7.0           |       EXTERIOR       |")});

        tp_.newPage();
        // Raised before the header is printed, because the header works out its folio from it.
        ++paginas_;
        cabecalho();
        c = debitos(7);
        c = creditos(c);
        c = saldos(c);
        c = informacoes(c);
        impostos(c);
        return paginas_;
    }

private:
    // The closing bar is printed by itself because the texts are measured in characters of their
    // font, not in grid columns: a debit row of the synthetic layout is 135 characters long, while
    // its bar stands at column 80.
    void barra(int linha, TextFont f = C) { tp_.print(linha, R_, QStringLiteral("|"), f); }

    // Section H: lines 1 to 8 of both pages.
    void cabecalho()
    {
        const CabecalhoEntrada& h = d_.cabecalho;
        // The first page carries the initial folio itself: with folhaInicial 10 page 1 prints 10
        // and page 2 prints 11.
        const int folha = paginas_ + h.folhaInicial - 1;
        const int k = s_ ? 58 : 89;
        tp_.print(1, 1, tracos(R_), D);
        if (s_) tp_.print(2, 20, QStringLiteral("LIVRO DE REGISTROS DE APURACAO DO ICMS (MENSAL)"), CUB);
        else tp_.print(2, 35, QStringLiteral("LIVRO DE REGISTROS DE APURACAO DO ICMS (MENSAL)"), BU);
        for (int l : {2, 3}) {
            tp_.print(l, 1, QStringLiteral("|"), C);
            barra(l);
        }
        // The month's name comes from the start date and loses its accents for the printer:
        // "março" goes out as "marco".
        linhasEmpresa(tp_, R_, h, folha,
                      core::RemoveAccents(core::FormatDate(QStringLiteral("mmmm/yyyy"), d_.dataInicial)), k);
        tp_.print(7, 1, QStringLiteral("|"), C);
        barra(7);
        // The blanks stop at R_ - 1, short of the column where the closing bar was just printed.
        tp_.print(7, 1, brancos(R_ - 1), U);
        tp_.print(8, 1, QStringLiteral("|"), C);
    }

    QString cabecalho9() const
    {
        return s_ ? cabecalhoCfopSintetico(0)
                  : QStringLiteral("|              CODIFICACAO                      |                                            |                                                   ICMS - VALORES FISCAIS                   ");
    }

    // Entries and exits differ only in the analytic text, by one blank before the credit caption;
    // the synthetic layout ignores saida.
    QString cabecalho10(bool saida) const
    {
        if (s_)
            return cabecalhoCfopSintetico(1);
        return saida ? QStringLiteral("|                                               |              VALORES CONTABEIS             |                                OPER. COM CREDITO DO IMPOSTO     |   OPER. SEM CREDITO DO IMPOSTO  ")
                     : QStringLiteral("|                                               |              VALORES CONTABEIS             |                                 OPER. COM CREDITO DO IMPOSTO    |   OPER. SEM CREDITO DO IMPOSTO  ");
    }

    QString cabecalho11(bool saida) const
    {
        if (s_)
            return cabecalhoCfopSintetico(2);
        QString t = QStringLiteral("|        CONTABIL        |        FISCAL        |                                            |         BASE DE CALCULO         |         IMPOSTO CRED.         |      ISENTAS OU N.TRIB.        |         OUTRAS");
        // Both texts are 24 characters long, so the caption moves by one blank and the columns to
        // its right keep their places.
        if (saida) t.replace(QStringLiteral("|        FISCAL        |"), QStringLiteral("|         FISCAL       |"));
        return t;
    }

    // Section E: lines 8 to 12 of page 1.
    void entradas()
    {
        tp_.print(8, 2, centro(QStringLiteral("ENTRADAS"), s_ ? 133 : 221), CU);
        barra(8);
        tp_.print(9, 1, cabecalho9(), C);
        tp_.print(10, 1, cabecalho10(false), C);
        tp_.print(11, 1, cabecalho11(false), C);
        for (int l : {9, 10, 11}) barra(l);
        tp_.print(12, 1, tracos(R_), D);
    }

    // Section S: the six lines after c; the counter ends on the last.
    int saidas(int c)
    {
        tp_.print(c + 1, 2, brancos(s_ ? 78 : 130), U);
        tp_.print(c + 2, 1, QStringLiteral("|"), C);
        tp_.print(c + 2, 2, centro(QStringLiteral("SAIDAS"), s_ ? 133 : 221), CU);
        barra(c + 2);
        tp_.print(c + 3, 1, cabecalho9(), C);
        tp_.print(c + 4, 1, cabecalho10(true), C);
        tp_.print(c + 5, 1, cabecalho11(true), C);
        for (int l = c + 3; l <= c + 5; ++l) barra(l);
        tp_.print(c + 6, 1, tracos(R_), D);
        // The dashes are the last line used, so the first CFOP row of grupos goes right below
        // them.
        return c + 6;
    }

    QString valores(const Cinco& v) const
    {
        // Cell widths in the order accounting, base, tax, exempt, others. With the four inner bars
        // they make 102 characters in the synthetic layout and 175 in the analytic one; the
        // closing bar is left to barra.
        const int w[5] = {s_ ? 32 : 44, s_ ? 19 : 33, s_ ? 14 : 31, s_ ? 19 : 32, s_ ? 14 : 31};
        return direita(money(v.contabil), w[0]) + u'|' + direita(money(v.base), w[1]) + u'|'
               + direita(money(v.imposto), w[2]) + u'|' + direita(money(v.isentas), w[3]) + u'|'
               + direita(money(v.outras), w[4]);
    }

    // The CFOP rows and group lines of a section, then its totals line on
    // the line after the counter (which stays).
    int grupos(int c, const std::array<std::vector<Row>, 3>& secao, const std::vector<Row>& total,
               const std::array<QString, 3>& rotulos)
    {
        // Remembers whether a CFOP row was printed in any of the three groups, which decides where
        // the totals line gets its figures.
        bool algum = false;
        for (int g = 0; g < 3; ++g) {
            // Starts afresh for each group, so rows of 100 and 50 give a group line of 150. A
            // group without rows still prints its line, with zeros.
            Cinco soma;
            for (const Row& r : secao[g]) {
                const Cinco v = cincoDe(r, kCamposContabilCalc);
                soma.soma(v);
                algum = true;
                // The counter is raised before printing and so names the last line used. In the
                // analytic layout the code cells take 1 + 24 + 1 + 22 + 1 = 49 characters, as the
                // group labels do, which keeps the values of both in line.
                tp_.print(++c, 1,
                          (s_ ? QStringLiteral("|                |") : QStringLiteral("|                        |"))
                              + centro(texto(r, QStringLiteral("ID_CODIGO_FISCAL")).trimmed(), s_ ? 14 : 22) + u'|' + valores(v),
                          C);
                barra(c);
            }
            // The third group closes the list and is printed in CU instead of C, ahead of the
            // totals.
            tp_.print(++c, 1, rotulos[g] + valores(soma), g == 2 ? CU : C);
            barra(c);
        }
        const QString rotulo = s_ ? totaisCfopSintetico()
                                  : QStringLiteral("|TOTAIS:                                        |");
        // The totals are those of the query, not the sum of the three group lines. When no CFOP
        // row was printed they are zero, even if the total query returned a row.
        tp_.print(c + 1, 1, rotulo + valores(algum ? cincoDe(primeira(total), kCamposContabilCalc) : Cinco{}), CU);
        barra(c + 1);
        // The totals line is not counted, so a caller that prints below it has to step past c + 1.
        return c;
    }

    // Width of a description and of a value of the summary boxes.
    int descricao() const { return s_ ? 100 : 181; }

    // "|x | " + description + the value cell of the box with bars at c, d.
    QString linhaDesc(const QString& inicio, const QString& campoDesc, const QString& campoValor, int c, int d,
                      int largura) const
    {
        // Descriptions and values come from the single row of other debits and credits. If the
        // query had no rows, each description is blank and each value zero.
        const Row& o = d_.outros;
        // With bars at 106 and 125 the auxiliary column between them is 125 - 106 - 1 = 18 blanks,
        // so these rows line up with those of literal.
        return inicio + esquerda(core::RemoveAccents(texto(o, campoDesc)), descricao()) + u'|' + brancos(d - c - 1)
               + u'|' + direita(money(valor(o, campoValor)), largura);
    }

    // Section D from line c + 1; the counter ends on its last line.
    int debitos(int c)
    {
        const int bc = s_ ? 106 : 187, bd = s_ ? 125 : 207;
        const int w = s_ ? 10 : 17;
        const auto lit = [&](QChar l, const QString& t) { return literal(l, t, bc, bd); };
        // One suffix gives both field names: "DEBITO1" reads RDC_DESC_DEBITO1 and RDC_VAL_DEBITO1.
        const auto desc = [&](const char* inicio, const char* nome) {
            const QString n = QString::fromLatin1(nome);
            return linhaDesc(QString::fromLatin1(inicio), QStringLiteral("RDC_DESC_") + n, QStringLiteral("RDC_VAL_") + n,
                             bc, bd, w);
        };
        if (s_) tp_.print(c + 1, 2, centro(QStringLiteral("RESUMO DA APURACAO DO IMPOSTO"), 78), BU);
        else tp_.print(c + 1, 1, centro(QStringLiteral("RESUMO DA APURACAO DO IMPOSTO"), 131), BU);
        barra(c + 1);
        tp_.print(c + 2, 1, QStringLiteral("|"), C);
        tp_.print(c + 2, 2, centro(QStringLiteral("DEBITO DO IMPOSTO"), s_ ? 124 : 209) + QStringLiteral("VALORES"), CU);
        barra(c + 2);
        tp_.print(c + 3, 1,
                  QStringLiteral("|") + (s_ ? direita(QStringLiteral("| COLUNA AUXILIAR  |   SOMAS   "), 135)
                                            : direita(QStringLiteral("|  COLUNA AUXILIAR  |     SOMAS   "), 219)),
                  C);
        barra(c + 3);
        const QString linhas[] = {
            lit(u'D', QStringLiteral("001-POR SAIDAS/PRESTACOES COM DEBITO DO IMPOSTO"))
                + direita(money(valor(primeira(d_.saidaTotal), QStringLiteral("CF_IMPOSTO"))), w),
            lit(u' ', QString()),
            lit(u'E', QStringLiteral("002-OUTROS DEBITOS:")),
            lit(u' ', QString()),
            QStringLiteral("|B | ") + brancos(descricao()) + u'|' + brancos(bd - bc - 1) + u'|' + brancos(w),
            desc("|  | ", "DEBITO1"),
            desc("|I | ", "DEBITO2"),
            desc("|  | ", "DEBITO3"),
            lit(u'T', QString()),
            lit(u' ', QStringLiteral("003-ESTORNO DE CREDITOS")),
            desc("|O | ", "ESTORNO_CREDITO1"),
            desc("|  | ", "ESTORNO_CREDITO2"),
            desc("|  | ", "ESTORNO_CREDITO3"),
        };
        // The limit of 13 is the length of linhas and fixes the layout below: the rows fill c + 4
        // to c + 16 and the sub-total goes on c + 17. A change in the number of rows has to be
        // carried into all of these.
        for (int i = 0; i < 13; ++i) {
            const int l = c + 4 + i;
            tp_.print(l, 1, linhas[i], i == 12 ? CU : C);
            if (i == 8) tp_.print(l, R_, s_ ? QStringLiteral("| ") : QStringLiteral("|"), C);
            else barra(l);
        }
        tp_.print(c + 17, 1, QStringLiteral("|"), C);
        tp_.print(c + 17, 2, QStringLiteral("004-SUB-TOTAL ") + direita(money(d_.figuras.subTotalDebito), s_ ? 119 : 208), CU);
        // The layouts part here: starting from 7, the analytic counter ends on 24 and the
        // synthetic one on 25.
        if (!s_) {
            barra(c + 17);
            return c + 17;
        }
        barra(c + 18);
        return c + 18;
    }

    // Section C from line c + 1.
    int creditos(int c)
    {
        // The second bar stands at 126 in the synthetic layout, one further than in debitos. The
        // credit values are therefore 9 wide instead of 10, and 126 + 9 ends at 135 as 125 + 10
        // does there.
        const int bc = s_ ? 106 : 187, bd = s_ ? 126 : 207;
        const int w = s_ ? 10 : 17, w9 = s_ ? 9 : 17;
        const auto lit = [&](QChar l, const QString& t) { return literal(l, t, bc, bd); };
        const auto desc = [&](const char* inicio, const char* nome, int largura) {
            const QString n = QString::fromLatin1(nome);
            return linhaDesc(QString::fromLatin1(inicio), QStringLiteral("RDC_DESC_") + n, QStringLiteral("RDC_VAL_") + n,
                             bc, bd, largura);
        };
        const QString entradas = money(valor(primeira(d_.entradaTotal), QStringLiteral("CF_IMPOSTO")));
        tp_.print(c + 1, 2, brancos(s_ ? 78 : 130), U);
        tp_.print(c + 2, 1, QStringLiteral("|"), C);
        tp_.print(c + 2, 2, centro(QStringLiteral("CREDITO DO IMPOSTO"), s_ ? 126 : 215) + QStringLiteral("VALORES"), CU);
        barra(c + 2);
        tp_.print(c + 3, 1, QStringLiteral("|"), C);
        tp_.print(c + 3, 1,
                  s_ ? direita(QStringLiteral("|  COLUNA AUXILIAR  |   SOMAS   "), 137)
                     : direita(QStringLiteral("|  COLUNA AUXILIAR  |     SOMAS   "), 220),
                  C);
        barra(c + 3);
        // The second column spells CREDITO in the same way, again over 13 rows that the loop and
        // the c + 17 below rely on.
        const QString linhas[] = {
            lit(u'C', QStringLiteral("005-POR ENTRADAS/AQUISICOES COM CREDITO DO IMPOSTO"))
                + (s_ ? centro(entradas, 10) : direita(entradas, 17)),
            lit(u' ', QString()),
            lit(u'R', QStringLiteral("006-OUTROS CREDITOS:")),
            lit(u' ', QString()),
            desc("|E | ", "CREDITO1", w9),
            desc("|  | ", "CREDITO2", w9),
            desc("|D | ", "CREDITO3", w9),
            lit(u' ', QString()),
            lit(u'I', QStringLiteral("007-ESTORNO DE DEBITOS:")),
            desc("|  | ", "ESTORNO_DEBITO1", w),
            desc("|T | ", "ESTORNO_DEBITO2", w),
            desc("|  | ", "ESTORNO_DEBITO3", w),
            lit(u'O', QString()) + brancos(s_ ? 10 : 18),
        };
        for (int i = 0; i < 13; ++i) {
            tp_.print(c + 4 + i, 1, linhas[i], i == 12 ? CU : C);
            barra(c + 4 + i);
        }
        const FigurasP9& f = d_.figuras;
        const std::pair<QString, Currency> totais[] = {
            {QStringLiteral("008-SUB-TOTAL "), f.subTotalCredito},
            {QStringLiteral("009-SALDO CREDOR DO PERIODO ANTERIOR "), f.saldoAnterior},
            {QStringLiteral("010-TOTAL "), f.total}};
        // Each width makes up for the length of its caption, so that the three values end
        // together. The captions have 14, 37 and 10 characters: 14 + 119, 37 + 96 and 10 + 123 all
        // give 133, and the analytic widths all give 224. A changed caption needs a changed width.
        const int larguras[] = {s_ ? 119 : 210, s_ ? 96 : 187, s_ ? 123 : 214};
        for (int i = 0; i < 3; ++i) {
            const int l = c + 17 + i;
            if (s_) tp_.print(l, 1, QStringLiteral("|"), C);
            tp_.print(l, s_ ? 2 : 1, totais[i].first + direita(money(totais[i].second), larguras[i]), CU);
            barra(l);
        }
        return c + 19;
    }

    // Section B from line c + 1.
    int saldos(int c)
    {
        const int bc = s_ ? 105 : 188, bd = s_ ? 125 : 208;
        // The balances are printed as they stand in figuras; nothing is worked out again here, so
        // both layouts show the same amounts.
        const FigurasP9& f = d_.figuras;
        const auto cel = [this](Currency v) { return s_ ? centro(money(v), 11) : direita(money(v), 16); };
        tp_.print(c + 1, 2, brancos(s_ ? 78 : 130), U);
        tp_.print(c + 2, 1, QStringLiteral("|"), C);
        tp_.print(c + 2, s_ ? 2 : 1, centro(QStringLiteral("APURACAO DOS SALDOS"), s_ ? 78 : 131), BU);
        barra(c + 2);
        // The letters spell SALDO, one to each of the five rows, which fill c + 3 to c + 7.
        const QString linhas[] = {
            literal(u'S', QString(), bc, bd) + cel(f.saldoDevedor),
            literal(u'A', QStringLiteral("011-SALDO DEVEDOR ( DEBITO MENOS CREDITO)"), bc, bd),
            literal(u'L', QStringLiteral("012-DEDUCOES:"), bc, bd) + cel(f.deducao),
            literal(u'D', QStringLiteral("013-IMPOSTO A RECOLHER:"), bc, bd) + cel(f.impostoRecolher),
            literal(u'O', QStringLiteral("014-SALDO CREDOR (CREDITO MENOS DEBITO) A EXPORTAR PARA O PERIODO SEGUINTE"),
                    bc, bd)
                + cel(f.saldoCredor),
        };
        for (int i = 0; i < 5; ++i) {
            tp_.print(c + 3 + i, 1, linhas[i], i == 4 ? CU : C);
            barra(c + 3 + i);
        }
        return c + 7;
    }

    // Section I from line c + 1.
    int informacoes(int c)
    {
        tp_.print(c + 1, 1, brancos(s_ ? 80 : 132), U);
        if (s_) tp_.print(c + 2, 2, centro(QStringLiteral("INFORMACOES COMPLEMENTARES"), 80), B);
        else tp_.print(c + 2, 1, centro(QStringLiteral("INFORMACOES COMPLEMENTARES"), 132), B);
        tp_.print(c + 2, 1, QStringLiteral("|"), C);
        barra(c + 2);
        tp_.print(c + 3, 1, tracos(R_ - 1), D);
        tp_.print(c + 3, 1, QStringLiteral("|"), C);
        barra(c + 3);
        // The two captions share line c + 3 with the dashes and are printed after them.
        tp_.print(c + 3, 8, QStringLiteral("GUIA DE RECOLHIMENTO"), C);
        tp_.print(c + 3, s_ ? 60 : 115, QStringLiteral("GUIA DE INFORMACAO"), C);
        tp_.print(c + 4, 1,
                  s_ ? QStringLiteral("| NOME           DATA           VALOR          ORGAO ARRECADADOR           DATA DE ENTREGA           LOCAL DA ENTREGA(BANCO/REPART.)")
                     : QStringLiteral("| NOME                           DATA                             VALOR                           ORGAO ARRECADADOR                         DATA DE ENTREGA                             LOCAL DA ENTREGA(BANCO/REPART.)"),
                  C);
        tp_.print(c + 5, 1, QStringLiteral("|"), C);
        if (s_) {
            // A line break typed in the observation would move the
            // printer's carriage: it reads as a blank.
            QString obs = d_.observacao;
            // The pair is replaced first, so that a "\r\n" becomes one blank and not two.
            obs.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            obs.replace(u'\n', u' ');
            obs.replace(u'\r', u' ');
            // The prefix "| OBSERVACOES: " has 15 characters and leaves 120 of a 135-character
            // line; the second line has a shorter prefix and takes up to 130. Two lines are all
            // the box has, so what remains after them is not printed.
            const core::WrapParts primeira = core::WrapSplit(obs, 120);
            const core::WrapParts segunda = core::WrapSplit(primeira.rest, 130);
            tp_.print(c + 6, 1, QStringLiteral("| OBSERVACOES: ") + primeira.first, C);
            tp_.print(c + 7, 1, QStringLiteral("| ") + segunda.first, C);
        } else {
            tp_.print(c + 6, 1, QStringLiteral("| OBSERVACOES:"), C);
            tp_.print(c + 7, 1, QStringLiteral("| "), C);
        }
        for (int l = c + 4; l <= c + 7; ++l) barra(l);
        tp_.print(c + 7, 1, brancos(R_ - 1), U);
        return c + 7;
    }

    // Section T: a row per tax after c. The analytic list goes on to a new
    // page, without header, once a row lands on line 58.
    void impostos(int c)
    {
        const size_t n = d_.impostos.size();
        for (size_t i = 0; i < n; ++i) {
            const Row& r = d_.impostos[i];
            ++c;
            tp_.print(c, 1, QStringLiteral("|"), C);
            const QString desc = texto(r, QStringLiteral("IM_DESCRICAO")).trimmed();
            const QString periodo = texto(r, QStringLiteral("DESC_PERIODO")).trimmed();
            // The tax amount is shown as its plain field value, unlike the money cells of the
            // boxes above.
            const QString v = textoSimples(valor(r, QStringLiteral("AP_VALOR")));
            if (s_)
                tp_.print(c, 2, brancos(10) + centro(desc, 30) + u' ' + centro(periodo, 50) + u' ' + centro(v, 42), CU);
            else
                tp_.print(c, 2, centro(desc, 75) + u' ' + centro(periodo, 75) + u' ' + centro(v, 70), CU);
            barra(c, s_ ? D : C);
            // Only when another row follows, so no blank page is fed.
            if (!s_ && c == 58 && i + 1 < n) {
                tp_.newPage();
                ++paginas_;
                c = 0;
            }
        }
    }

    report::TextPrinter& tp_;
    const bool s_;
    const TextoICMSDados& d_;
    // Its initialiser reads s_, and members are initialised in the order they are declared, so s_
    // has to stay above it.
    const int R_;
    // Starts at 1 because the first page is already open when compoe begins; each newPage must be
    // matched by an increment, or the folio and the returned count fall behind.
    int paginas_ = 1;
};

}  // namespace

int LinhasTextoICMS(LayoutICMS layout) { return layout == LayoutICMS::Sintetico ? 88 : 58; }
int ColunasTextoICMS(LayoutICMS layout) { return layout == LayoutICMS::Sintetico ? 80 : 132; }

int CompoeTextoICMS(report::TextPrinter& printer, LayoutICMS layout, const TextoICMSDados& dados)
{
    // A fresh object for each call starts the page count at 1 again.
    return Texto(printer, layout, dados).compoe();
}

// Takes a copy of what the layouts print, so composing does not touch the queries. The figures are
// copied, not calculated: the calculations that fill figuras have to run before this call.
TextoICMSDados TRpt_RegistroICMS::DadosTexto() const
{
    TextoICMSDados d;
    d.cabecalho = CabecalhoDe(registro_);
    d.dataInicial = registro_.DataInicial();
    // The lambda returns its rows by value, so each call hands over a copy of the query's list.
    const auto linhas = [this](const char* nome) { return consulta(QString::fromLatin1(nome)).linhas; };
    // The order has to match the group labels in compoe: entries 1, 2, 3 here and exits 5, 6, 7
    // below.
    d.entradas = {linhas("qryEntradaCodF_1"), linhas("qryEntradaCodF_2"), linhas("qryEntradaCodF_3")};
    d.entradaTotal = linhas("qryEntradaTotal");
    d.saidas = {linhas("qrySaidaCodF_5"), linhas("qrySaidaCodF_6"), linhas("qrySaidaCodF_7")};
    d.saidaTotal = linhas("qrySaidaTotal");
    // The reference from primeira may point into a temporary list that ends with this statement,
    // so the row is copied into d.outros at once.
    d.outros = primeira(linhas("qryOutros_Deb_Cre"));
    d.impostos = linhas("qryValor_Imposto");
    d.figuras = figuras;
    d.observacao = observacao;
    return d;
}

}  // namespace fiscal::books
