#pragma once
// The ICMS book grouped over a month range: the entries and exits of the
// working branch by CFOP, summed over the months from the first to the
// final one for one sub-period, through two templates or the text
// printer. It has no book kind: it reads no numbering and writes nothing.
// No widget: TRpt_RegistroICMSAgrupadoForm binds its controls to this class.

#include "books/rpt_apuracao.h"
#include "books/rpt_apuracao_icms.h"
#include "books/rpt_registro_texto.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace fiscal::books {

// What the grouped text layouts print: the branch data, the final month of
// the range and the rows of the eight queries.
struct TextoICMSAgrupadoDados {
    CabecalhoLivro cabecalho;  // book 0, first sheet 0: no numbering
    QDate mesFinal;            // the last month row, for MES/ANO
    std::array<std::vector<db::Row>, 3> entradas;  // qryEntradaCodF_1 .. _3
    std::vector<db::Row> entradaTotal;             // qryEntradaTotal
    std::array<std::vector<db::Row>, 3> saidas;    // qrySaidaCodF_5 .. _7
    std::vector<db::Row> saidaTotal;               // qrySaidaTotal
};

// Composes the book on an open text printer: one page, no page break;
// lines past the page's size stay on it. Pure.
void CompoeTextoICMSAgrupado(report::TextPrinter& printer, LayoutICMS layout, const TextoICMSAgrupadoDados& dados);
int LinhasTextoICMSAgrupado(LayoutICMS layout);  // 66 or 58
int ColunasTextoICMSAgrupado(LayoutICMS layout); // 80 or 132

class TRpt_RegistroICMSAgrupado : public LivroApuracao {
public:
    // Reads the regime's tax of kind "02"; without it the tax stays -1.
    explicit TRpt_RegistroICMSAgrupado(TRpt_Registro& registro);

    static QString ErroSemImposto();
    // The warning for a month of the range not assessed ("março").
    static QString AvisoMesNaoApurado(int mes);

    // One warning per month of the range whose assessment state is not
    // "2", in month order; none when the final month precedes the first.
    QStringList AvisosMesesNaoApurados() const;
    // The selection row over the range, then CopiaParametros on the eight
    // queries in the book's order.
    void PreencheRegistroICMSAgrupado() { PreencheRegistroICMS(); }
    void AbreConsultas() override { abreTodas(); }

    TextoICMSAgrupadoDados DadosTexto() const;
};

}  // namespace fiscal::books
