#pragma once
// The one converter between an enumeration and the codes its XML fields
// carry. A table lists {value, code} in the enumeration's order; it may end
// before the enumeration does, the last values then having no code. Every
// named converter of the payroll events (and of the withholding events) is a
// thin call into this.
#include "fis_quillon_exception.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstring>
#include <span>

namespace fiscal::events {

template <typename E>
struct CodigoEnum {
    E valor;
    const char* codigo;  // ASCII: digits, letters or words, maybe empty
};

// Equal letters of either case match; nothing else is loosened, so blanks
// count and "01" is not "1". The codes are ASCII, and so is the folding: a
// character that only folds to a letter elsewhere in Unicode stays apart.
inline bool MesmoCodigoSemCaixa(QStringView texto, const char* codigo)
{
    const auto tamanho = std::strlen(codigo);
    if (static_cast<std::size_t>(texto.size()) != tamanho)
        return false;
    for (std::size_t i = 0; i < tamanho; ++i) {
        char16_t c = texto[static_cast<qsizetype>(i)].unicode();
        char16_t k = static_cast<unsigned char>(codigo[i]);
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        if (k >= u'a' && k <= u'z')
            k = static_cast<char16_t>(k - u'a' + u'A');
        if (c != k)
            return false;
    }
    return true;
}

template <typename E>
class ConversorCodigo {
public:
    constexpr explicit ConversorCodigo(std::span<const CodigoEnum<E>> tabela) : tabela_(tabela) {}

    // The code at the value's position; a value past the table's end has
    // none and gives the empty text.
    QString paraTexto(E valor) const
    {
        const auto posicao = static_cast<std::size_t>(valor);
        if (posicao >= tabela_.size())
            return {};
        return QString::fromLatin1(tabela_[posicao].codigo);
    }

    // The first code equal to the text ignoring letter case. None equal: ok
    // false and the enumeration's first value, for the caller to judge.
    E deTexto(bool& ok, QStringView texto) const
    {
        for (const auto& par : tabela_) {
            if (MesmoCodigoSemCaixa(texto, par.codigo)) {
                ok = true;
                return par.valor;
            }
        }
        ok = false;
        return E{};
    }

    // The first code equal to the text, letter case counting; none equal
    // raises "Valor string inválido para <nome>: <texto>".
    E deTextoExato(const QString& texto, const char* nomeNaMensagem) const
    {
        for (const auto& par : tabela_) {
            if (texto == QLatin1StringView(par.codigo))
                return par.valor;
        }
        throw EFisException(QStringLiteral("Valor string inválido para %1: %2")
                                .arg(QString::fromLatin1(nomeNaMensagem), texto));
    }

    // The converter over the table's first codes only, for a reading that
    // knows fewer codes than its writing.
    constexpr ConversorCodigo primeiros(std::size_t quantos) const
    {
        return ConversorCodigo(tabela_.first(quantos));
    }

    constexpr std::span<const CodigoEnum<E>> tabela() const { return tabela_; }

private:
    std::span<const CodigoEnum<E>> tabela_;
};

}  // namespace fiscal::events
