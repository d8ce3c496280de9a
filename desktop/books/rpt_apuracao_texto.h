#pragma once

// What the text pages of the IPI, ICMS and substitution assessment books
// have in common: the fonts, the padded money, the five value columns of a
// row, and the sheet heading the IPI and substitution books print alike.

#include "books/rpt_apuracao.h"
#include "books/rpt_registro_texto.h"
#include "report/text_printer.h"
#include "utils/sys_format.h"
#include "utils/sys_utils.h"

#include <algorithm>
#include <array>

namespace fiscal::books::apuracao_texto {

using report::TextFont;

inline constexpr TextFont D = 0;
inline constexpr TextFont C = report::TextCpi17;
inline constexpr TextFont CU = report::TextCpi17 | report::TextUnderline;
inline constexpr TextFont CUB = report::TextCpi17 | report::TextUnderline | report::TextBold;
inline constexpr TextFont U = report::TextUnderline;
inline constexpr TextFont BU = report::TextBold | report::TextUnderline;
inline constexpr TextFont B = report::TextBold;

inline QString money(Currency x) { return core::MoneyOrBlank(x, QStringLiteral(",0.00")); }
inline QString r(Currency x, int n) { return core::PadLeft(money(x), u' ', n); }
inline QString brancos(int n) { return QString(std::max(n, 0), u' '); }
inline QString tracos(int n) { return QString(n, u'-'); }
inline QString centro(const QString& t, int n) { return core::PadCenter(t, u' ', n); }

// The five value columns of a row, of a group's sums or of a total.
struct Cinco {
    Currency contabil, base, imposto, isentas, outras;
    void soma(const Cinco& o)
    {
        contabil += o.contabil;
        base += o.base;
        imposto += o.imposto;
        isentas += o.isentas;
        outras += o.outras;
    }
};

// The fields of the five columns in the rows of the CFOP queries.
inline constexpr std::array<const char*, 5> kCamposCfop{"CF_CONTABIL", "CF_BASE", "CF_IMPOSTO", "CF_ISENTAS",
                                                        "CF_OUTRAS"};

inline Cinco cincoDe(const db::Row& row, const std::array<const char*, 5>& campos = kCamposCfop)
{
    const auto v = [&row](const char* campo) { return ValorDe(row, QString::fromLatin1(campo)); };
    return {v(campos[0]), v(campos[1]), v(campos[2]), v(campos[3]), v(campos[4])};
}

// Lines 4 to 6 of a sheet R columns wide: company, branch and CNPJ at 1,
// sheet/book, month and state registration from column k, each line closed
// by a bar at R. The heading is any of the books' own (same fields).
template <typename Cabecalho>
void linhasEmpresa(report::TextPrinter& tp, int R, const Cabecalho& h, int folha, const QString& mesAno, int k)
{
    const auto barra = [&tp, R](int linha) { tp.print(linha, R, QStringLiteral("|"), C); };
    tp.print(4, 1, QStringLiteral("|         EMPRESA:") + core::ZeroPadNumber(h.empresa, 3) + QStringLiteral(" - ")
                       + h.razaoSocial,
             C);
    tp.print(4, k, QStringLiteral("    FOLHA/LIVRO :") + core::ZeroPadNumber(folha, 4) + u'/'
                       + core::ZeroPadNumber(h.numeroLivro, 4),
             C);
    barra(4);
    tp.print(5, 1, QStringLiteral("| ESTABELECIMENTO:") + core::ZeroPadNumber(h.filial, 3) + QStringLiteral(" - ")
                       + h.nomeFilial,
             C);
    tp.print(5, k, QStringLiteral("        MES/ANO :") + mesAno, C);
    barra(5);
    tp.print(6, 1, QStringLiteral("| INSCR.C.N.P.J. :") + MascaraCnpj(h.cnpj), C);
    tp.print(6, k, QStringLiteral("| INSCR. ESTADUAL :") + h.inscricaoEstadual, C);
    barra(6);
}

// Lines 1 to 6 of a sheet R columns wide: the rule, the title from column
// colTitulo, the bars of lines 2 and 3, then the company's lines.
inline void cabecalhoFolha(report::TextPrinter& tp, int R, const CabecalhoLivro& h, int folha,
                           const QDate& mes, const QString& titulo, int colTitulo, int k)
{
    tp.print(1, 1, tracos(R), D);
    tp.print(2, colTitulo, titulo, CUB);
    for (int linha : {2, 3}) {
        tp.print(linha, 1, QStringLiteral("|"), C);
        tp.print(linha, R, QStringLiteral("|"), C);
    }
    linhasEmpresa(tp, R, h, folha, livro::mesAno(mes), k);
}

// The 80-column CFOP pages of the ICMS books (the monthly and the grouped
// one) share their column headings, group labels and totals label.
inline QString cabecalhoCfopSintetico(int linha)
{
    static const QString linhas[3] = {
        QStringLiteral("|          CODIFICACAO          |                                |                 ICMS - VALORES FISCAIS                   "),
        QStringLiteral("|                               |       VALORES CONTABEIS        |    OPER. COM CREDITO DO IMPOSTO  |   OPER. SEM CREDITO DO IMPOSTO  "),
        QStringLiteral("|    CONTABIL    |    FISCAL    |                                |   BASE DE CALCULO | IMPOSTO CRED.| ISENTAS OU N.TRIB.| OUTRAS"),
    };
    return linhas[linha];
}

inline std::array<QString, 3> rotulosCfopSinteticos(bool saida)
{
    if (saida)
        return {QStringLiteral("|      5.0       |   DO ESTADO  |"), QStringLiteral("|      6.0       |FORA DO ESTADO|"),
                QStringLiteral("|      7.0       |   EXTERIOR   |")};
    return {QStringLiteral("|      1.0       |   DO ESTADO  |"), QStringLiteral("|      2.0       |FORA DO ESTADO|"),
            QStringLiteral("|      3.0       |   EXTERIOR   |")};
}

inline QString totaisCfopSintetico() { return QStringLiteral("|TOTAIS:                        |"); }

}  // namespace fiscal::books::apuracao_texto
