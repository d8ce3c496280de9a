// The book of ICMS under substitution on the text printer: two pages per
// sub-period at 8 lpi, 66 x 80 ("Sintético") or 58 x 132 ("Analítico").
// Everything printed comes from TextoSUBSTDados, so the figures are the
// template's own.

#include "books/rpt_apuracao_subst.h"
#include "books/rpt_apuracao_texto.h"

#include "utils/sys_format.h"
#include "utils/sys_utils.h"

namespace fiscal::books {

using db::Row;

namespace {

using namespace apuracao_texto;

QString c(Currency x, int n) { return core::PadCenter(money(x), u' ', n); }

// The five columns of the substitution book's own rows.
Cinco cincoDe(const Row& row)
{
    // The names follow the printed order, accounting value first, which differs from the order the
    // queries select them in. The qualified call reaches the shared helper and not this function
    // of the same name.
    return apuracao_texto::cincoDe(row, {"AP_VALOR_CONTABIL", "AP_BASE", "AP_IMPOSTO", "AP_ISENTAS", "AP_OUTRAS"});
}

// Composes one sub-period in a single pass. The section methods take the last line used, print
// relative to it and mostly return the new last line, so a section that grows pushes down what
// follows it. Only totais leaves the counter alone, and compoe makes up for that itself.
class Texto {
public:
    Texto(report::TextPrinter& tp, LayoutSUBST layout, const TextoSUBSTDados& d)
        : tp_(tp), s_(layout == LayoutSUBST::Sintetico), d_(d), R_(s_ ? 80 : 132)
    {
    }

    int compoe()
    {
        // The first sheet goes on the page the printer is already on; newPage is called just for
        // the second.
        cabecalho();
        int L = entradasCabecalho();
        L = linhas(L, d_.entradas);
        totais(L, !d_.entradas.empty(), PrimeiraLinha(d_.entradaTotal));
        // The exits follow on the same page: their heading starts no page
        // and counts none, so the summary is the second sheet of the run.
        L = saidasCabecalho(L + 5);
        L = linhas(L, d_.saidas);
        totais(L, !d_.saidas.empty(), PrimeiraLinha(d_.saidaTotal));

        tp_.newPage();
        cabecalho();
        L = debitos(1 + 6);
        L = creditos(L);
        L = saldos(L);
        complementares(L);
        return folhas_;
    }

private:
    // The right bar is placed by column and not appended to the text, so rows of different lengths
    // still close on the same border.
    void barra(int linha, TextFont f = C) { tp_.print(linha, R_, QStringLiteral("|"), f); }
    void bordas(int linha)
    {
        tp_.print(linha, 1, QStringLiteral("|"), C);
        barra(linha);
    }

    // Lines 1 to 7 (8) of both pages; each adds a sheet.
    void cabecalho()
    {
        ++folhas_;
        const CabecalhoLivro& h = d_.cabecalho;
        // The count is raised before use, hence the minus one: with a first sheet of 10 the two
        // pages are numbered 10 and 11.
        const int folha = h.folhaInicial + folhas_ - 1;
        const int k = s_ ? 55 : 110;
        cabecalhoFolha(tp_, R_, h, folha, d_.dataInicial, QStringLiteral("LIVRO DE REGISTROS DE APURACAO DO ICMS SUBST. (MENSAL)"), s_ ? 24 : 52, k);
        bordas(7);
        tp_.print(7, 1, brancos(R_ - 1), U);
        if (!s_) tp_.print(8, 1, QStringLiteral("|"), C);
    }

    QString cabecalho9(bool saida) const
    {
        // The narrow layout has one wording for both sections, so saida matters only on the wide
        // page, where the captions are spaced differently.
        if (s_)
            return QStringLiteral("|        CODIFICACAO       |                                  |                 ICMS - VALORES FISCAIS                   ");
        return saida ? QStringLiteral("|        CODIFICACAO       |                                                            |                                 ICMS - VALORES FISCAIS                   ")
                     : QStringLiteral("|        CODIFICACAO       |                                                            |                                                   ICMS - VALORES FISCAIS                   ");
    }

    QString cabecalho10(bool saida) const
    {
        if (s_)
            return QStringLiteral("|                          | ESTADO ORIGEM | VALORES CONTABEIS|    OPER. COM CREDITO DO IMPOSTO  |   OPER. SEM CREDITO DO IMPOSTO  ");
        return saida ? QStringLiteral("|                          | ESTADO ORIGEM |            VALORES CONTABEIS               |                                 OPER. COM CREDITO DO IMPOSTO    |   OPER. SEM CREDITO DO IMPOSTO  ")
                     : QStringLiteral("|                          | ESTADO ORIGEM |             VALORES CONTABEIS              |                                  OPER. COM CREDITO DO IMPOSTO   |      OPER. SEM CREDITO DO IMPOSTO  ");
    }

    QString cabecalho11() const
    {
        return s_ ? QStringLiteral("|   CONTABIL  |   FISCAL   |                                  |   BASE DE CALCULO | IMPOSTO CRED.| ISENTAS OU N.TRIB. | OUTRAS")
                  : QStringLiteral("|   CONTABIL  |   FISCAL   |                                                            |          BASE DE CALCULO        |          IMPOSTO CRED.        |        ISENTAS OU N.TRIB.      |         OUTRAS");
    }

    void colunas(int primeira, bool saida)
    {
        // The three heading lines must keep their separators in step with the widths in linhas:
        // any column resized there has to be resized here and in totais too.
        tp_.print(primeira, 1, cabecalho9(saida), C);
        barra(primeira);
        tp_.print(primeira + 1, 1, cabecalho10(saida), C);
        barra(primeira + 1);
        tp_.print(primeira + 2, 1, cabecalho11(), C);
        barra(primeira + 2);
    }

    int entradasCabecalho()
    {
        tp_.print(8, 1, QStringLiteral("|"), C);
        // The centring width counts compressed characters, which is why it is larger than the 80
        // or 132 columns of the page.
        tp_.print(8, 2, centro(QStringLiteral("ENTRADAS"), s_ ? 134 : 220), CU);
        barra(8);
        colunas(9, false);
        tp_.print(12, 1, tracos(s_ ? 79 : 132), D);
        return 12;
    }

    // The heading of the exits from the line after L; the counter ends on
    // its rule.
    int saidasCabecalho(int L)
    {
        // Uses six lines after L: the blank rule, the title, three column lines and the closing
        // dashes.
        tp_.print(L + 1, 2, brancos(s_ ? 78 : 130), U);
        tp_.print(L + 2, 1, QStringLiteral("|"), C);
        tp_.print(L + 2, 2, centro(QStringLiteral("SAIDAS"), s_ ? 134 : 218), CU);
        barra(L + 2);
        colunas(L + 3, true);
        tp_.print(L + 6, 1, tracos(R_), D);
        return L + 6;
    }

    // One row per state, each with its own state. The narrow row ends its
    // last amount one character short of the 137 the wide forms use, so its
    // 136 compressed characters stay on the 80-column carriage.
    int linhas(int L, const std::vector<Row>& rows)
    {
        // L is raised before each print, so it always holds the last line written; an empty
        // section prints nothing and returns L unchanged.
        for (const Row& row : rows) {
            const Cinco v = cincoDe(row);
            tp_.print(++L, 1,
                      QStringLiteral("|             |            |")
                          + centro(TextoDe(row, QStringLiteral("ID_UF")).trimmed(), 15) + u'|'
                          + r(v.contabil, s_ ? 18 : 44) + u'|' + r(v.base, s_ ? 19 : 33) + u'|'
                          + r(v.imposto, s_ ? 14 : 31) + u'|' + r(v.isentas, s_ ? 20 : 32) + u'|'
                          + r(v.outras, s_ ? 17 : 23),
                      C);
            barra(L);
        }
        return L;
    }

    // The totals on the two lines after L (the counter stays): the total
    // query's amounts, or blanks when the section had no row.
    void totais(int L, bool algum, const Row& total)
    {
        // The choice rests on whether the section had state rows and not on the total row, since
        // the total query answers with a row of nulls even when nothing matched.
        const Cinco v = algum ? cincoDe(total) : Cinco{};
        const QString ultima = algum ? r(v.outras, s_ ? 16 : 35) : r(v.outras, s_ ? 14 : 35) + brancos(s_ ? 3 : 0);
        tp_.print(L + 1, 1, brancos(s_ ? 79 : 131), U);
        // The first amount also covers the state column and its separator: 15 + 1 + 18 gives 34 on
        // the narrow page, 15 + 1 + 44 gives 60 on the wide one. The later separators thus fall
        // under those of the rows.
        tp_.print(L + 2, 1,
                  QStringLiteral("|TOTAIS:                   |") + r(v.contabil, s_ ? 34 : 60) + u'|'
                      + r(v.base, s_ ? 19 : 33) + u'|' + r(v.imposto, s_ ? 14 : 31) + u'|'
                      + r(v.isentas, s_ ? 20 : 32) + u'|' + ultima,
                  CU);
        barra(L + 2, s_ ? D : C);
    }

    // "|" + letter + " | " + label in w + "|" + 19 blanks + "|".
    static QString linha(QChar letra, const QString& rotulo, int w)
    {
        // The result is w + 26 characters long before the amount: 5 in front of the label, then
        // the bar, the 19 blanks and another bar. The 19 blanks match the width of "  COLUNA
        // AUXILIAR  " in the section headings.
        return QStringLiteral("|") + letra + QStringLiteral(" | ") + core::PadRight(rotulo, u' ', w) + u'|' + brancos(19)
               + u'|';
    }

    void imprime(int l, const QString& texto, TextFont f = C)
    {
        tp_.print(l, 1, texto, f);
        barra(l);
    }

    QString descricao(const char* campo) const
    {
        // These descriptions are typed by users, so accents are removed here; the fixed labels in
        // this class are already written without them.
        return core::RemoveAccents(TextoDe(d_.outros, QString::fromLatin1(campo)));
    }

    int debitos(int L)
    {
        // On the narrow page 101 + 26 + 9 makes 136 characters, the most the carriage takes here;
        // on the wide page 181 + 26 + 16 makes 223. Widening the label means narrowing the amount.
        const int w = s_ ? 101 : 181;
        const int v = s_ ? 9 : 16;
        const ValoresP9& x = d_.valores;
        tp_.print(L + 1, 1, centro(QStringLiteral("RESUMO DA APURACAO DO IMPOSTO"), s_ ? 79 : 131), BU);
        if (s_) tp_.print(L + 1, 1, QStringLiteral("|"), C);
        barra(L + 1);
        tp_.print(L + 2, 2, centro(QStringLiteral("DEBITO DO IMPOSTO"), s_ ? 126 : 215) + QStringLiteral("VALORES"), CU);
        bordas(L + 2);
        // The padding puts the first bar of the caption at character 107 on the narrow page and
        // 187 on the wide one, the same place where linha ends a label of w characters.
        tp_.print(L + 3, 1,
                  s_ ? QStringLiteral(" |") + core::PadLeft(QStringLiteral("|  COLUNA AUXILIAR  |   SOMAS   "), u' ', 136)
                     : QStringLiteral("|") + core::PadLeft(QStringLiteral("|  COLUNA AUXILIAR  |   SOMAS   "), u' ', 217),
                  C);
        // The letters passed to linha spell DEBITO down the left margin, on every second line from
        // here. Moving or inserting a row breaks the word, and so it does for CREDITO and SALDO in
        // the next sections.
        imprime(L + 4, linha(u'D', QStringLiteral("001-POR SAIDAS/PRESTACOES COM DEBITO DO IMPOSTO"), w)
                           + r(x.debitoSaidas, s_ ? 8 : 16));
        imprime(L + 5, linha(u' ', QString(), w));
        imprime(L + 6, linha(u'E', QStringLiteral("002-OUTROS DEBITOS:"), w));
        imprime(L + 7, linha(u' ', QString(), w));
        imprime(L + 8, linha(u'B', descricao("RDC_DESC_DEBITO1"), w) + r(x.outrosDebitos[0], v));
        imprime(L + 9, linha(u' ', descricao("RDC_DESC_DEBITO2"), w) + r(x.outrosDebitos[1], v));
        imprime(L + 10, linha(u'I', descricao("RDC_DESC_DEBITO3"), w) + r(x.outrosDebitos[2], v));
        imprime(L + 11, linha(u' ', QString(), w));
        imprime(L + 12, linha(u'T', QStringLiteral("003-ESTORNO DE CREDITOS"), w));
        imprime(L + 13, linha(u' ', descricao("RDC_DESC_ESTORNO_CREDITO1"), w) + r(x.estornosCredito[0], v));
        imprime(L + 14, linha(u'O', descricao("RDC_DESC_ESTORNO_CREDITO2"), w) + r(x.estornosCredito[1], v));
        imprime(L + 15, linha(u' ', descricao("RDC_DESC_ESTORNO_CREDITO3"), w) + r(x.estornosCredito[2], v), CU);
        tp_.print(L + 16, s_ ? 2 : 1, QStringLiteral("004-SUB-TOTAL ") + r(d_.figuras.subTotalDebito, s_ ? 119 : 210),
                  CU);
        bordas(L + 16);
        return L + 16;
    }

    int creditos(int L)
    {
        // One less than in debitos, to leave room for amounts of 10: 100 + 26 + 10 is again 136.
        // The caption's padding of 137 follows this width and puts its first bar at character 106.
        const int w = s_ ? 100 : 181;
        const ValoresP9& x = d_.valores;
        const FigurasP9& f = d_.figuras;
        // On the narrow page every amount of the section takes 10 characters:
        // a row of 126 + 12 would leave its last two digits past the carriage.
        const auto valor = [this](Currency y, int sintetico) { return r(y, s_ ? sintetico : 17); };
        tp_.print(L + 1, 2, brancos(s_ ? 79 : 130), U);
        tp_.print(L + 2, 2, centro(QStringLiteral("CREDITO DO IMPOSTO"), s_ ? 126 : 215) + QStringLiteral("VALORES"), CU);
        bordas(L + 2);
        tp_.print(L + 3, s_ ? 1 : 2, core::PadLeft(QStringLiteral("|  COLUNA AUXILIAR  |   SOMAS   "), u' ', s_ ? 137 : 216),
                  C);
        bordas(L + 3);
        imprime(L + 4, linha(u'C', QStringLiteral("005-POR ENTRADAS/AQUISICOES COM CREDITO DO IMPOSTO"), w)
                           + (s_ ? c(x.creditoEntradas, 10) : r(x.creditoEntradas, 17)));
        imprime(L + 5, linha(u' ', QString(), w));
        imprime(L + 6, linha(u'R', QStringLiteral("006-OUTROS CREDITOS:"), w));
        imprime(L + 7, linha(u' ', QString(), w));
        imprime(L + 8, linha(u'E', descricao("RDC_DESC_CREDITO1"), w) + valor(x.outrosCreditos[0], 10));
        imprime(L + 9, linha(u' ', descricao("RDC_DESC_CREDITO2"), w) + valor(x.outrosCreditos[1], 10));
        imprime(L + 10, linha(u'D', descricao("RDC_DESC_CREDITO3"), w) + valor(x.outrosCreditos[2], 10));
        imprime(L + 11, linha(u' ', QString(), w));
        imprime(L + 12, linha(u'I', QStringLiteral("007-ESTORNO DE DEBITOS:"), w));
        imprime(L + 13, linha(u' ', descricao("RDC_DESC_ESTORNO_DEBITO1"), w) + valor(x.estornosDebito[0], 10));
        imprime(L + 14, linha(u'T', descricao("RDC_DESC_ESTORNO_DEBITO2"), w) + valor(x.estornosDebito[1], 10));
        imprime(L + 15, linha(u' ', descricao("RDC_DESC_ESTORNO_DEBITO3"), w) + valor(x.estornosDebito[2], 10));
        imprime(L + 16, linha(u'O', QString(), w) + (s_ ? c(f.subTotalCredito, 10) : r(f.subTotalCredito, 17)), CU);
        tp_.print(L + 17, 2, QStringLiteral("008-SUB-TOTAL ") + r(f.subTotalCredito, s_ ? 120 : 208), CU);
        bordas(L + 17);
        tp_.print(L + 18, 2, QStringLiteral("009-SALDO CREDOR DO PERIODO ANTERIOR ") + r(f.saldoAnterior, s_ ? 97 : 185),
                  CU);
        bordas(L + 18);
        tp_.print(L + 19, 2, QStringLiteral("010-TOTAL ") + r(f.total, s_ ? 124 : 212), CU);
        bordas(L + 19);
        return L + 19;
    }

    int saldos(int L)
    {
        // 99 + 26 + 10 gives 135 characters on the narrow page, 182 + 26 + 16 gives 224 on the
        // wide one.
        const int w = s_ ? 99 : 182;
        const int v = s_ ? 10 : 16;
        const FigurasP9& f = d_.figuras;
        if (s_) tp_.print(L + 1, 2, brancos(79), U);
        else tp_.print(L + 1, 1, brancos(132), U);
        tp_.print(L + 2, 1, QStringLiteral("|"), C);
        tp_.print(L + 2, 1, centro(QStringLiteral("APURACAO DOS SALDOS"), s_ ? 80 : 131), BU);
        barra(L + 2);
        // The debit balance stands on this unlabelled row, one line above its caption 011, which
        // prints no amount itself.
        imprime(L + 3, linha(u'S', QString(), w) + r(f.saldoDevedor, v));
        imprime(L + 4, linha(u'A', QStringLiteral("011-SALDO DEVEDOR ( DEBITO MENOS CREDITO)"), w));
        imprime(L + 5, linha(u'L', QStringLiteral("012-DEDUCOES:"), w));
        imprime(L + 6, linha(u'D', QStringLiteral("013-IMPOSTO A RECOLHER:"), w) + r(f.impostoRecolher, v));
        imprime(L + 7,
                linha(u'O', QStringLiteral("014-SALDO CREDOR (CREDITO MENOS DEBITO) A EXPORTAR PARA O PERIODO SEGUINTE"), w)
                    + r(f.saldoCredor, v),
                CU);
        return L + 7;
    }

    // A blank form, filled in by hand.
    void complementares(int L)
    {
        // Takes seven lines after L and returns nothing, being the last section of the page.
        tp_.print(L + 1, 1, brancos(R_), U);
        tp_.print(L + 2, 1, centro(QStringLiteral("INFORMACOES COMPLEMENTARES"), s_ ? 80 : 125), B);
        bordas(L + 2);
        tp_.print(L + 3, 1, tracos(R_), D);
        bordas(L + 3);
        // The two titles share the line of the dashes and are printed after them.
        tp_.print(L + 3, 8, QStringLiteral("GUIA DE RECOLHIMENTO"), C);
        // The narrow page's second form goes in the line's last columns,
        // before the bar, where the carriage still prints.
        tp_.print(L + 3, s_ ? 69 : 112, QStringLiteral("GUIA DE INFORMACAO"), C);
        imprime(L + 4,
                s_ ? QStringLiteral("| NOME           DATA           VALOR          ORGAO ARRECADADOR         DATA DE ENTREGA         LOCAL DA ENTREGA(BANCO/REPART.)")
                   : QStringLiteral("| NOME                         DATA                         VALOR                           ORGAO ARRECADADOR                           DATA DE ENTREGA                                LOCAL DA ENTREGA(BANCO/REPART.)"));
        bordas(L + 5);
        imprime(L + 6, QStringLiteral("| OBSERVACOES:"));
        bordas(L + 7);
        tp_.print(L + 7, 1, brancos(R_), U);
    }

    // The printer and the data are held by reference, so both must outlive this object.
    report::TextPrinter& tp_;
    // Must stay declared before R_, whose initial value is computed from it; members are
    // initialised in declaration order.
    const bool s_;
    const TextoSUBSTDados& d_;
    const int R_;
    // Counts the sheets of this object alone; it gives both the printed sheet number and the
    // result of compoe.
    int folhas_ = 0;
};

}  // namespace

int LinhasTextoSUBST(LayoutSUBST layout)
{
    return layout == LayoutSUBST::Sintetico ? 66 : 58;
}

int ColunasTextoSUBST(LayoutSUBST layout)
{
    // Has to agree with R_ in Texto, which places the right border in this last column.
    return layout == LayoutSUBST::Sintetico ? 80 : 132;
}

int CompoeTextoSUBST(report::TextPrinter& printer, LayoutSUBST layout, const TextoSUBSTDados& dados)
{
    // A new object per call starts the sheet count at 0, so each call returns 2 and numbers from
    // the folhaInicial it is given. Numbering continues across sub-periods only if the caller
    // advances that value.
    return Texto(printer, layout, dados).compoe();
}

}  // namespace fiscal::books
