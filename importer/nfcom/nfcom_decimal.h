#pragma once
// The exact decimals of the NFCom layout that carry more places than money:
// rates and quantities of four places, unit values of eight. Each keeps its
// value as a signed 64-bit count of its smallest place, so that no value of
// a document ever passes through floating point.

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace fiscal::nfcom {

namespace detail {
// The text as a count of 10^-casas: an optional sign, digits, at most one
// '.' and digits, with a digit on at least one side of the point. Places
// beyond casas round half away from zero. Anything else, or a value beyond
// 64 bits, gives nullopt.
std::optional<std::int64_t> lerEscalado(QStringView texto, int casas);
// "-12.3400": every place written, '.' as the separator.
QString escreverEscalado(std::int64_t valor, int casas);
}  // namespace detail

template <int Casas>
class DecimalExato {
    static_assert(Casas > 0 && Casas <= 18, "a decimal keeps between 1 and 18 places");

public:
    static constexpr int casas = Casas;

    constexpr DecimalExato() = default;
    static constexpr DecimalExato fromRaw(std::int64_t raw)
    {
        DecimalExato d;
        d.raw_ = raw;
        return d;
    }
    // Separators and blanks of the documents are the reader's business: this
    // takes only the plain form ("10.5", "-0.1234").
    static std::optional<DecimalExato> parse(QStringView texto)
    {
        const auto valor = detail::lerEscalado(texto, Casas);
        if (!valor) return std::nullopt;
        return fromRaw(*valor);
    }

    constexpr std::int64_t raw() const { return raw_; }
    constexpr bool isZero() const { return raw_ == 0; }
    QString toString() const { return detail::escreverEscalado(raw_, Casas); }

    constexpr auto operator<=>(const DecimalExato&) const = default;

private:
    std::int64_t raw_ = 0;
};

// Rates, reductions and billed quantities.
using Decimal4 = DecimalExato<4>;
// Unit values of an item. The range is about ±92 billion.
using Decimal8 = DecimalExato<8>;

}  // namespace fiscal::nfcom
