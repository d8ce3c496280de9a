// The IPI assessment book on the text printer: two pages per sub-period at
// 8 lpi, 66 x 80 ("Sintético") or 58 x 132 ("Analítico"). Everything
// printed comes from TextoIPIDados, so the figures are the template's own.

#include "books/rpt_apuracao_ipi.h"
#include "books/rpt_apuracao_texto.h"

#include "utils/sys_format.h"
#include "utils/sys_utils.h"

#include <initializer_list>
#include <variant>

namespace fiscal::books {

using db::Row;

namespace {

using namespace apuracao_texto;


// A composed text: strings as they are, numbers as that many blanks.
QString junta(std::initializer_list<std::variant<const char*, int>> partes)
{
    QString t;
    for (const auto& p : partes) {
        if (const int* n = std::get_if<int>(&p)) t += brancos(*n);
        else t += QString::fromLatin1(std::get<const char*>(p));
    }
    return t;
}

// Composes both pages on a printer it does not own, drawing on one const struct; both are held by
// reference and must outlive the object. The blocks share folhas_, raised by cabecalho, and the
// widths w_ and v_, which debitos, creditos and saldos each set before their first imprime, as
// linha would otherwise pad with the previous block's widths.
class Texto {
public:
    Texto(report::TextPrinter& tp, LayoutIPI layout, const TextoIPIDados& d)
        : tp_(tp), s_(layout == LayoutIPI::Sintetico), d_(d), R_(s_ ? 80 : 132)
    {
    }

    int compoe()
    {
        cabecalho();
        entradasCabecalho();
        int L = grupos(12, d_.entradas, d_.entradaTotal, true);
        L = saidasCabecalho(L + (s_ ? 12 : 17));
        grupos(L, d_.saidas, d_.saidaTotal, false);

        // Page two is laid out on fixed lines: debits 8 to 23, credits 24 to 42, balances 43 to 49
        // and the form 51 to 57, or 50 to 56 when wide. Lengthening one block means renumbering
        // those below it.
        tp_.newPage();
        cabecalho();
        debitos();
        creditos();
        saldos();
        complementares(s_ ? 51 : 50);
        return folhas_;
    }

private:
    // The right edge is printed on its own at column R_, so its place does not depend on the
    // length of the row's text.
    void barra(int linha, TextFont f = C) { tp_.print(linha, R_, QStringLiteral("|"), f); }
    void bordas(int linha)
    {
        tp_.print(linha, 1, QStringLiteral("|"), C);
        barra(linha);
    }

    // Lines 1 to 7 of both pages; each adds a sheet.
    void cabecalho()
    {
        ++folhas_;
        const CabecalhoLivro& h = d_.cabecalho;
        // folhas_ was raised just above, hence the minus one: with a first page of 5 the two
        // sheets are numbered 5 and 6.
        const int folha = h.folhaInicial + folhas_ - 1;
        const int k = s_ ? 60 : 108;
        cabecalhoFolha(tp_, R_, h, folha, d_.dataInicial, QStringLiteral("LIVRO DE REGISTROS DE APURACAO DO IPI (MENSAL)"), s_ ? 25 : 52, k);
        tp_.print(7, 1, brancos(R_ - 1), U);
        bordas(7);
    }

    // The three heading rows must put their bars in the same places. In the narrow layout the
    // first cell is 10 + 11 + 10 = 31 characters here, 31 blanks in cabecalho10, and 16 + 1 + 14 =
    // 31 in cabecalho11, where it splits in two.
    QString cabecalho9() const
    {
        return s_ ? junta({"|", 10, "CODIFICACAO", 10, "|", 32, "|", 17, "IPI - VALORES FISCAIS", 19})
                  : junta({"|", 14, "CODIFICACAO", 22, "|", 44, "|", 51, "IPI - VALORES FISCAIS", 19});
    }

    QString cabecalho10(bool saida) const
    {
        if (s_)
            return junta({"|", 31, "|", 7, "VALORES CONTABEIS", 8, "|", 4, "OPER. COM CREDITO DO IMPOSTO", 2, "|", 3,
                           "OPER. SEM CREDITO DO IMPOSTO", 2});
        // The exits' caption sits one place further left, but 32 + 5 and 33 + 4 both leave 37
        // blanks, so the bars do not move.
        return junta({"|", 47, "|", 14, "VALORES CONTABEIS", 13, "|", saida ? 32 : 33, "OPER. COM CREDITO DO IMPOSTO",
                       saida ? 5 : 4, "|", 3, "OPER. SEM CREDITO DO IMPOSTO", 2});
    }

    QString cabecalho11(bool saida) const
    {
        if (s_)
            return junta({"|", 4, "CONTABIL", 4, "|", 4, "FISCAL", 4, "|", 32, "|", 3,
                           "BASE DE CALCULO | IMPOSTO CRED.| ISENTAS OU N.TRIB.| OUTRAS"});
        return junta({"|", 8, "CONTABIL", 8, "|", saida ? 9 : 8, "FISCAL", saida ? 7 : 8, "|", 44, "|", 9,
                       "BASE DE CALCULO", 9, "|", 9, "IMPOSTO CRED.", 9, "|", 6, "ISENTAS OU N.TRIB.", 8, "|", 9,
                       "OUTRAS"});
    }

    void colunas(int primeira, bool saida)
    {
        tp_.print(primeira, 1, cabecalho9(), C);
        barra(primeira);
        tp_.print(primeira + 1, 1, cabecalho10(saida), C);
        barra(primeira + 1);
        tp_.print(primeira + 2, 1, cabecalho11(saida), C);
        barra(primeira + 2);
    }

    void entradasCabecalho()
    {
        tp_.print(8, 2, centro(QStringLiteral("ENTRADAS"), s_ ? 133 : 222), CU);
        // Centring widths count characters of the font in use: 133 for CU on the 80-column sheet,
        // against 78 for the BU title in debitos. Change font and width together.
        bordas(8);
        colunas(9, false);
        tp_.print(12, 1, tracos(R_), D);
    }

    // The exits' heading from line S; the counter ends on its rule. It is
    // no page heading and counts no sheet.
    int saidasCabecalho(int S)
    {
        tp_.print(S, 2, brancos(s_ ? 78 : 131), U);
        tp_.print(S + 1, 2, centro(QStringLiteral("SAIDAS"), s_ ? 133 : 220), CU);
        bordas(S + 1);
        colunas(S + 2, true);
        if (s_) tp_.print(S + 5, 1, tracos(137), C);
        else tp_.print(S + 5, 1, tracos(132), D);
        // The caller passes this on as the last line used. grupos increments before it prints, so
        // with S = 28 the rule is on 33 and the first row on 34.
        return S + 5;
    }

    QString valores(const Cinco& v) const
    {
        // The widths repeat the cells of cabecalho11, in the narrow layout 32, 19, 14, 19 and 14.
        // The last cell has no closing bar because barra prints it.
        return r(v.contabil, s_ ? 32 : 44) + u'|' + r(v.base, s_ ? 19 : 33) + u'|' + r(v.imposto, s_ ? 14 : 31) + u'|'
               + r(v.isentas, s_ ? 19 : 32) + u'|' + r(v.outras, s_ ? 14 : 31);
    }

    QString rotulo(bool entrada, int g) const
    {
        static const char* const sinteticos[2][3] = {
            {"|      1.0       |   DO ESTADO  |", "|      2.0       |FORA DO ESTADO|", "|      3.0       |   EXTERIOR   |"},
            {"|      5.0       |   DO ESTADO  |", "|      6.0       |FORA DO ESTADO|", "|      7.0       |   EXTERIOR   |"}};
        if (s_) return QString::fromLatin1(sinteticos[entrada ? 0 : 1][g]);
        // The code cell stays 24 wide, 10 + 3 + 11 for entries and 11 + 3 + 10 for exits, to match
        // the blank cell grupos prints before each CFOP code.
        const int a = entrada ? 10 : 11, b = entrada ? 11 : 10;
        const char* codigo[2][3] = {{"1.0", "2.0", "3.0"}, {"5.0", "6.0", "7.0"}};
        const char* c = codigo[entrada ? 0 : 1][g];
        switch (g) {
        case 0: return junta({"|", a, c, b, "|", 7, "DO ESTADO", 6, "|"});
        case 1: return junta({"|", a, c, b, "|", 5, "FORA DO ESTADO", 3, "|"});
        default:
            return entrada ? junta({"|", a, c, b, "|", 7, "EXTERIOR", 7, "|"})
                           : junta({"|", a, c, b, "|", 8, "EXTERIOR", 6, "|"});
        }
    }

    // The CFOP rows and subtotal rows of a section from the line after L,
    // then its totals row; returns the totals row's line.
    int grupos(int L, const std::array<std::vector<Row>, 3>& secao, const std::vector<Row>& total, bool entrada)
    {
        // Stays false when none of the three groups has a row; the totals row then shows an empty
        // Cinco and the totals query is not read.
        bool algum = false;
        for (int g = 0; g < 3; ++g) {
            Cinco soma;
            for (const Row& row : secao[g]) {
                const Cinco v = cincoDe(row);
                soma.soma(v);
                algum = true;
                tp_.print(++L, 1,
                          (s_ ? QStringLiteral("|") + brancos(16) + u'|' : QStringLiteral("|") + brancos(24) + u'|')
                              + centro(TextoDe(row, QStringLiteral("ID_CODIGO_FISCAL")).trimmed(), s_ ? 14 : 22) + u'|'
                              + valores(v),
                          C);
                barra(L);
            }
            // The subtotal is added up here from the rows printed, while the totals row takes the
            // query's own figures. A group without rows still gets this line, so an empty section
            // is four lines long.
            tp_.print(++L, 1, rotulo(entrada, g) + valores(soma), g == 2 ? CU : C);
            barra(L, g == 2 && !s_ ? D : C);
        }
        const Cinco t = algum ? cincoDe(PrimeiraLinha(total)) : Cinco{};
        QString linha = QStringLiteral("|TOTAIS:") + brancos(s_ ? 24 : 40) + u'|' + valores(t);
        if (!algum && !s_) linha += u'|';
        tp_.print(++L, 1, linha, CU);
        barra(L);
        return L;
    }

    // "|" + letter + " | " + text in w - 1 + "|" + 19 blanks + "|".
    QString linha(QChar letra, const QString& texto) const
    {
        // The result is 1 + 1 + 3 + (w_ - 1) + 1 + 19 + 1 = w_ + 25 characters, and a value
        // appended by imprime ends at w_ + v_ + 25.
        return QStringLiteral("|") + letra + QStringLiteral(" | ") + core::PadRight(texto, u' ', w_ - 1) + u'|'
               + brancos(19) + u'|';
    }

    void imprime(int l, QChar letra, const QString& texto, TextFont f = C)
    {
        tp_.print(l, 1, linha(letra, texto), f);
        barra(l);
    }

    void imprime(int l, QChar letra, const QString& texto, Currency valor, TextFont f = C)
    {
        tp_.print(l, 1, linha(letra, texto) + r(valor, v_), f);
        barra(l);
    }

    QString descricao(const QString& campo) const
    {
        return core::RemoveAccents(TextoDe(d_.outros, campo));
    }

    // Three description rows of a kind of other debits or credits.
    void tres(int primeira, const char* tipo, const std::array<Currency, 3>& valores, const QString& letras,
              TextFont ultima = C)
    {
        // letras is indexed 0 to 2 and so needs three characters. The field name joins the kind
        // and a number from 1: DEBITO with i = 0 reads RDC_DESC_DEBITO1, printed beside
        // valores[0].
        for (int i = 0; i < 3; ++i)
            imprime(primeira + i, letras[i],
                    descricao(QStringLiteral("RDC_DESC_%1%2").arg(QString::fromLatin1(tipo)).arg(i + 1)), valores[i],
                    i == 2 ? ultima : C);
    }

    void debitos()
    {
        w_ = s_ ? 100 : 182;
        v_ = s_ ? 10 : 17;
        const ValoresP9& x = d_.valores;
        tp_.print(8, 2, centro(QStringLiteral("RESUMO DA APURACAO DO IMPOSTO"), s_ ? 78 : 130), BU);
        bordas(8);
        tp_.print(9, 2, centro(QStringLiteral("DEBITO DO IMPOSTO"), s_ ? 126 : 215) + QStringLiteral("VALORES"), CU);
        bordas(9);
        tp_.print(10, 1,
                  s_ ? QStringLiteral("|") + core::PadLeft(QStringLiteral("|  COLUNA AUXILIAR  |   SOMAS   "), u' ', 135)
                     : QStringLiteral("|") + core::PadLeft(QStringLiteral("|COLUNA AUXILIAR    |   SOMAS   "), u' ', 217),
                  C);
        barra(10);
        imprime(11, u'D', QStringLiteral("001-POR SAIDAS/PRESTACOES COM DEBITO DO IMPOSTO"), x.debitoSaidas);
        imprime(12, u' ', QString());
        imprime(13, u'E', QStringLiteral("002-OUTROS DEBITOS:"));
        imprime(14, u' ', QString());
        tres(15, "DEBITO", x.outrosDebitos, QStringLiteral("B I"));
        imprime(18, u' ', QString());
        imprime(19, u'T', QStringLiteral("003-ESTORNO DE CREDITOS"));
        tres(20, "ESTORNO_CREDITO", x.estornosCredito, QStringLiteral(" O "), CU);
        tp_.print(23, s_ ? 2 : 1, QStringLiteral("004-SUB-TOTAL ") + r(d_.figuras.subTotalDebito, s_ ? 119 : 210), CU);
        bordas(23);
    }

    void creditos()
    {
        // The narrow heading here is 135 characters, one less than in debitos, so its bar stands
        // one place further left and the text width drops to 99. The value width grows to 11, and
        // values still end at 99 + 11 + 25 = 135.
        w_ = s_ ? 99 : 182;
        v_ = s_ ? 11 : 17;
        const ValoresP9& x = d_.valores;
        const FigurasP9& f = d_.figuras;
        tp_.print(24, 2, brancos(s_ ? 78 : 130), U);
        tp_.print(25, 2, centro(QStringLiteral("CREDITO DO IMPOSTO"), s_ ? 126 : 215) + QStringLiteral("VALORES"), CU);
        bordas(25);
        tp_.print(26, 1, core::PadLeft(QStringLiteral("|  COLUNA AUXILIAR  |   SOMAS   "), u' ', s_ ? 135 : 218), C);
        bordas(26);
        imprime(27, u'C', QStringLiteral("005-POR ENTRADAS/AQUISICOES COM CREDITO DO IMPOSTO"), x.creditoEntradas);
        imprime(28, u' ', QString());
        imprime(29, u'R', QStringLiteral("006-OUTROS CREDITOS:"));
        imprime(30, u' ', QString());
        tres(31, "CREDITO", x.outrosCreditos, QStringLiteral("E D"));
        imprime(34, u' ', QString());
        imprime(35, u'I', QStringLiteral("007-ESTORNO DE DEBITOS:"));
        tres(36, "ESTORNO_DEBITO", x.estornosDebito, QStringLiteral(" T "));
        imprime(39, u'O', QString(), f.subTotalCredito, CU);
        // The three rows from here bypass linha, so each sets its own value width to end where the
        // others do: 14 + 121, 37 + 98 and 10 + 125 all give 135, and 224 in the wide layout. A
        // longer caption needs an equally smaller width.
        tp_.print(40, 1, QStringLiteral("008-SUB-TOTAL ") + r(f.subTotalCredito, s_ ? 121 : 210), CU);
        barra(40);
        tp_.print(41, 1, QStringLiteral("009-SALDO CREDOR DO PERIODO ANTERIOR ") + r(f.saldoAnterior, s_ ? 98 : 187), CU);
        barra(41);
        tp_.print(42, 1, QStringLiteral("010-TOTAL ") + r(f.total, s_ ? 125 : 214), CU);
        barra(42);
    }

    void saldos()
    {
        w_ = s_ ? 100 : 182;
        v_ = s_ ? 10 : 17;
        const FigurasP9& f = d_.figuras;
        tp_.print(43, 2, brancos(s_ ? 79 : 130), U);
        if (s_) {
            tp_.print(44, 1, centro(QStringLiteral("APURACAO DOS SALDOS"), 79), BU);
            tp_.print(44, 1, QStringLiteral("|"), D);
        } else {
            tp_.print(44, 2, centro(QStringLiteral("APURACAO DOS SALDOS"), 130), BU);
            tp_.print(44, 1, QStringLiteral("|"), C);
        }
        barra(44);
        // The debit balance is printed on this first row, with caption 011 on the row beneath it.
        imprime(45, u'S', QString(), f.saldoDevedor);
        imprime(46, u'A', QStringLiteral("011-SALDO DEVEDOR ( DEBITO MENOS CREDITO)"));
        imprime(47, u'L', QStringLiteral("012-DEDUCOES:"));
        imprime(48, u'D', QStringLiteral("013-IMPOSTO A RECOLHER:"), f.impostoRecolher);
        imprime(49, u'O', QStringLiteral("014-SALDO CREDOR (CREDITO MENOS DEBITO) A EXPORTAR PARA O PERIODO SEGUINTE"),
                f.saldoCredor, CU);
    }

    // A blank form, filled in by hand, from line c.
    void complementares(int c)
    {
        // The last line written is c + 6, that is 57 of 66 or 56 of 58, so the start line leaves
        // little room for growth in the wide layout.
        tp_.print(c, 1, brancos(R_), U);
        if (s_) tp_.print(c + 1, 1, centro(QStringLiteral("INFORMACOES COMPLEMENTARES"), 80), B);
        else tp_.print(c + 1, 2, centro(QStringLiteral("INFORMACOES COMPLEMENTARES"), 130), B);
        bordas(c + 1);
        tp_.print(c + 2, 1, tracos(R_), D);
        bordas(c + 2);
        tp_.print(c + 2, 8, QStringLiteral("GUIA DE RECOLHIMENTO"), C);
        tp_.print(c + 2, s_ ? 65 : 100, QStringLiteral("GUIA DE INFORMACAO"), C);
        tp_.print(c + 3, 1,
                  s_ ? junta({"| NOME", 11, "DATA", 11, "VALOR", 10, "ORGAO ARRECADADOR", 9, "DATA DE ENTREGA", 9,
                               "LOCAL DA ENTREGA(BANCO/REPART.)"})
                     : junta({"| NOME", 27, "DATA", 29, "VALOR", 27, "ORGAO ARRECADADOR", 25, "DATA DE ENTREGA", 29,
                               "LOCAL DA ENTREGA(BANCO/REPART.)"}),
                  C);
        barra(c + 3);
        bordas(c + 4);
        tp_.print(c + 5, 1, QStringLiteral("| OBSERVACOES:"), C);
        barra(c + 5);
        tp_.print(c + 6, 1, brancos(R_), U);
        bordas(c + 6);
    }

    report::TextPrinter& tp_;
    // Must stay declared above R_: members are initialised in declaration order, and R_ is chosen
    // from s_.
    const bool s_;
    const TextoIPIDados& d_;
    const int R_;
    int folhas_ = 0;
    int w_ = 0, v_ = 0;  // the summary block's text and value widths
};

}  // namespace

int LinhasTextoIPI(LayoutIPI layout)
{
    return layout == LayoutIPI::Sintetico ? 66 : 58;
}

// Has to agree with R_, the column where Texto prints the right edge.
int ColunasTextoIPI(LayoutIPI layout)
{
    return layout == LayoutIPI::Sintetico ? 80 : 132;
}

int CompoeTextoIPI(report::TextPrinter& printer, LayoutIPI layout, const TextoIPIDados& dados)
{
    // A new object for each call restarts the sheet count at zero, so the result is 2 whatever was
    // printed before; the page numbers continue only through folhaInicial.
    return Texto(printer, layout, dados).compoe();
}

}  // namespace fiscal::books
