#pragma once
// The accumulated credit book ("Livro Especial de Créditos Acumulados"): one
// month and one sub-period of the accumulated ICMS credit of the working
// branch. The entries and exits of credit transfers (CFOP x.601 and x.602),
// the ESP other credits and debits typed for the sub-period with their
// reversals, the accumulated balance carried from every earlier month of the
// same sub-period, and the balances, computed once by a pure function that
// the template's handlers only read. No widget: TRpt_LivroEspecialCreditoForm
// binds its controls to this class.

#include "books/rpt_apuracao.h"

#include <QDate>
#include <vector>

namespace fiscal::books {

// The ESP slots of one OUTRO_DEB_CRE row: `prefixo` "RDC_ESP_" for the
// rows of sp_locate_outro_deb_cre, "DC_ESP_" for the table's own rows.
struct SlotsEspeciais {
    Currency creditos;         // the three ESP other credits
    Currency estornosDebito;   // the three ESP debit reversals
    Currency debitos;          // the three ESP other debits
    Currency estornosCredito;  // the three ESP credit reversals
};
SlotsEspeciais SlotsDe(const db::Row& linha, const QString& prefixo);

// The balance carried into a month: each earlier month's ESP credits
// and debit reversals added, its ESP debits and credit reversals taken
// off, oldest first, and a balance that went below 0 carried on as 0.
Currency SaldoAnteriorEspecial(const std::vector<db::Row>& mesesAnteriores);

// The figures of the book: D is the ESP debits plus the ESP credit
// reversals, C the ESP credits plus the ESP debit reversals, so
// the credit the month carries forward (C + SA - D) is the balance the
// next month's book brings.
FigurasP9 CalculaFigurasEspeciais(const SlotsEspeciais& mes, Currency saldoAnterior, Currency servico1,
                                  Currency servico2);

// The months a book's carried balance reads: from 1 January 1990 to the
// first day of the month before `mes` (1 December of the year before for
// January).
QDate LimiteSaldoAnterior(const QDate& mes);

class TRpt_LivroEspecialCredito : public LivroApuracao {
public:
    // Takes the regime's tax of kind "02"; without one the book keeps tax
    // -1 and IdImpostoEncontrado() is false.
    explicit TRpt_LivroEspecialCredito(TRpt_Registro& registro);

    static QString ErroSemImposto();  // the creation error without the tax
    static const QStringList& camposRegistroICMS();  // the selection row with "Ano"
    static QStringList CamposOutrosDebCreEspecial();  // the 52 columns of qryOutros_Deb_Cre

    // The book's queries, the carried balance and the figures.
    void AbreConsultas() override;

    // qryOutros_Deb_Cre_AC: the rows the last carried balance summed.
    std::vector<db::Row> mesesAnteriores;

    Currency ReceitaSemServicoCalc() const { return figuras.receitaServico; }
};

}  // namespace fiscal::books
