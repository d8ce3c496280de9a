#pragma once
// The tax lines of a service invoice without any window, shared by the
// services-taken and services-provided forms: the rate a line takes from
// the general parameters' withholding percentages, its tax and accounting
// value, the remembered ISS line, the header totals, the PIS/COFINS totals
// with the ISS line they add to an invoice without lines, the accounting
// difference spread over the ISS lines and the tax discount.

#include "entries/entry_lines.h"
// kImpostoInssRetido and the other withholding line of services provided.
#include "services/inss_retido.h"
// WithholdingRates: the percentages of the first row of PARAMETRO_GERAL.
#include "parameters/general_parameters.h"

#include <optional>
#include <vector>

namespace fiscal::movements {

// Tax kinds (IM_TIPO) the service lines treat specially.
namespace service_kind {
inline const QString Cofins = QStringLiteral("04");
inline const QString Iss = QStringLiteral("06");
inline const QString Irrf = QStringLiteral("07");
inline const QString Pis = QStringLiteral("12");
inline const QString Inss = QStringLiteral("14");
inline const QString IssTomado = QStringLiteral("15");
inline const QString Csll = QStringLiteral("16");
}  // namespace service_kind

// base x rate / 100 kept at four decimals, a half of the last place going
// to the even neighbour.
Currency serviceLineTax(Currency base, Currency rate);

struct ServiceTotals {
    Currency iss, irrf, outro, valorContabil;
    // The withheld PIS ("12") and COFINS ("04") of the lines, also counted in
    // outro; only the services-provided form keeps them in its header.
    Currency pisRetido, cofinsRetido;
    bool operator==(const ServiceTotals&) const = default;
};

class ServiceLines {
public:
    // taxes: the regime's taxes shown on the invoices of this side, each
    // with whether it counts in the accounting value for the person.
    // issKind: "15" on services taken, "06" on services provided.
    ServiceLines(std::vector<TaxInfo> taxes, WithholdingRates rates, QString issKind = service_kind::IssTomado);

    const std::vector<TaxInfo>& taxes() const { return taxes_; }
    void setTaxes(std::vector<TaxInfo> taxes) { taxes_ = std::move(taxes); }
    const TaxInfo* tax(int id) const;
    int taxIdOfKind(const QString& kind) const;  // 0 when none
    const WithholdingRates& rates() const { return rates_; }

    const std::vector<TaxLine>& lines() const { return lines_; }
    // Stored lines, taken as they are; the computed accounting value
    // becomes the header's.
    void load(std::vector<TaxLine> lines, Currency headerValue);

    // The rate of a line whose tax changed, by the tax's kind; other kinds
    // keep the rate typed.
    void valorAliquota(TaxLine& line) const;
    // The tax of a line while its rate is above 0.
    void calculaValorImposto(TaxLine& line) const;
    // Only for a tax of the list that counts for the person.
    void calculaValorContabil(TaxLine& line) const;
    // A new line: the remembered ISS line's rate and base, its tax computed.
    TaxLine newLine() const;

    // Keeps the line (index -1 appends): its tax when the base or rate was
    // typed, its accounting value, then the header totals.
    void post(TaxLine line, int index, bool recomputeTax = true);
    void remove(int index);
    // A line replaced as it is, without the totals (the form's own passes).
    void replace(int index, const TaxLine& line);

    ServiceTotals recalcTotais();
    const ServiceTotals& totals() const { return totals_; }
    Currency computedAccountingValue() const { return computed_; }
    // The base of the last ISS line of the list at the last totals; none
    // without an ISS line.
    std::optional<Currency> lastIssBase() const { return lastIssBase_; }

    // The detail rows changed and their item values sum to itemTotal: an
    // invoice without lines gets the ISS line over it when the list holds
    // the ISS tax. True when the line was added.
    bool recalcPisCofins(Currency itemTotal);

    // The accounting value typed in the header with the branch parameter
    // PAR_DIFERENCA_CONTABIL: with "I" in it a difference from the computed
    // value goes into the other value of every "06" line, without the totals
    // recomputed, so the typed value stays.
    void typedAccountingValue(Currency typed, const QString& parDiferencaContabil);

    // The tax recomputed, then the typed percent off it; a text that is not
    // a number changes nothing (false).
    bool discount(int index, const QString& percentText);

    struct Remembered {
        int taxId = 0;
        Currency rate = Currency::fromScaled(50, 1);
        Currency base;
    };
    const Remembered& remembered() const { return remembered_; }
    void setRemembered(const Remembered& r) { remembered_ = r; }

private:
    QString kindOf(int taxId) const;

    std::vector<TaxInfo> taxes_;
    WithholdingRates rates_;
    QString issKind_;
    std::vector<TaxLine> lines_;
    ServiceTotals totals_;
    Currency computed_;
    std::optional<Currency> lastIssBase_;
    Remembered remembered_;
};

}  // namespace fiscal::movements
