#pragma once
// The field tables of the EFD-Contribuições records and the one line builder
// that reads them. A record type is written by listing its fields in layout
// order, each with its name, its kind (taken from the register member) and
// its fill; the block writers add only the rules that a table cannot say.

#include "fis_epc_blocos.h"
#include "fis_txt_class.h"
#include "fis_variant.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace fiscal::sped {

// How a register holds a field.
enum TFisTipoCampo { tcTexto, tcInteiro, tcMoeda, tcVariante, tcData, tcCodigo };

// How a field is spelled in the line.
enum TFisPreenchimento {
    fpTexto,    // text of a size: cut to it, or left-padded with "0"
    fpInteiro,  // digits, left-padded with "0" to the size
    fpMoeda,    // the decimal fill, through the writer's currency mask
    fpDFill,    // fixed decimals with the comma
    fpVDFill,   // fixed decimals of a variant; no value writes nothing
    fpVLFill,   // decimal fill of a variant; no value writes nothing
    fpData,     // "ddmmyyyy", nothing for no date
    fpCodigo,   // the enumeration's code, as text of size 0
};

template <typename R>
struct TFisCampo {
    QString Nome;
    TFisTipoCampo Tipo;
    TFisPreenchimento Preenchimento;
    int Tamanho = 0;
    int Decimais = 2;
    bool Nulo = false;  // the empty-on-zero form
    std::function<QString(TFisTXTClass&, const R&, const TFisCampo&)> Escreve;
};

template <typename R>
using TFisCampos = std::vector<TFisCampo<R>>;

// A variant money field written by the decimal fill is read as a number: an
// unassigned value counts as 0, a number text is converted, and a null (or
// a text that is no number) cannot be converted and stops the line.
using TFisNumero = std::variant<Currency, double>;
TFisNumero FisVarianteComoNumero(const TFisVariant& valor, const QString& campo);

namespace campo_detalhe {
template <typename T>
struct Membro;
template <typename R, typename T>
struct Membro<T R::*> {
    using Registro = R;
    using Tipo = T;
};
}  // namespace campo_detalhe

// The factories of the field table; R is the register, taken from the member.

template <typename R>
TFisCampo<R> CampoTexto(const QString& nome, QString R::*membro, int tamanho = 0, bool nulo = false)
{
    return {nome, tcTexto, fpTexto, tamanho, 0, nulo, [membro](TFisTXTClass& w, const R& r, const TFisCampo<R>& c) {
                return w.LFill(r.*membro, c.Tamanho, c.Nulo);
            }};
}

template <typename R>
TFisCampo<R> CampoInteiro(const QString& nome, std::int32_t R::*membro, int tamanho = 0, bool nulo = false)
{
    return {nome, tcInteiro, fpInteiro, tamanho, 0, nulo, [membro](TFisTXTClass& w, const R& r, const TFisCampo<R>& c) {
                return w.LFill(r.*membro, c.Tamanho, c.Nulo);
            }};
}

// The decimal fill, for a currency, double or variant member.
template <typename R, typename T>
    requires(std::is_same_v<T, Currency> || std::is_same_v<T, double> || std::is_same_v<T, TFisVariant>)
TFisCampo<R> CampoMoeda(const QString& nome, T R::*membro, int decimais = 2, bool nulo = false, int tamanho = 0)
{
    const TFisTipoCampo tipo = std::is_same_v<T, TFisVariant> ? tcVariante : tcMoeda;
    return {nome, tipo, fpMoeda, tamanho, decimais, nulo, [membro](TFisTXTClass& w, const R& r, const TFisCampo<R>& c) {
                if constexpr (std::is_same_v<T, TFisVariant>) {
                    return std::visit(
                        [&](auto n) { return w.LFill(n, c.Tamanho, c.Decimais, c.Nulo); },
                        FisVarianteComoNumero(r.*membro, c.Nome));
                } else {
                    return w.LFill(r.*membro, c.Tamanho, c.Decimais, c.Nulo);
                }
            }};
}

// Fixed decimals; a variant member is read as a number, as by CampoMoeda.
template <typename R, typename T>
    requires(std::is_same_v<T, Currency> || std::is_same_v<T, double> || std::is_same_v<T, TFisVariant>)
TFisCampo<R> CampoDFill(const QString& nome, T R::*membro, int decimais = 2, bool nulo = false)
{
    const TFisTipoCampo tipo = std::is_same_v<T, TFisVariant> ? tcVariante : tcMoeda;
    return {nome, tipo, fpDFill, 0, decimais, nulo, [membro](TFisTXTClass& w, const R& r, const TFisCampo<R>& c) {
                if constexpr (std::is_same_v<T, TFisVariant>) {
                    return std::visit([&](auto n) { return w.DFill(n, c.Decimais, c.Nulo); },
                                      FisVarianteComoNumero(r.*membro, c.Nome));
                } else {
                    return w.DFill(r.*membro, c.Decimais, c.Nulo);
                }
            }};
}

template <typename R>
TFisCampo<R> CampoVDFill(const QString& nome, TFisVariant R::*membro, int decimais = 2)
{
    return {nome, tcVariante, fpVDFill, 0, decimais, false,
            [membro](TFisTXTClass& w, const R& r, const TFisCampo<R>& c) { return w.VDFill(r.*membro, c.Decimais); }};
}

template <typename R>
TFisCampo<R> CampoVLFill(const QString& nome, TFisVariant R::*membro, int decimais = 2, int tamanho = 0)
{
    return {nome, tcVariante, fpVLFill, tamanho, decimais, false,
            [membro](TFisTXTClass& w, const R& r, const TFisCampo<R>& c) {
                return w.VLFill(r.*membro, c.Tamanho, c.Decimais);
            }};
}

template <typename R>
TFisCampo<R> CampoData(const QString& nome, QDate R::*membro)
{
    return {nome, tcData, fpData, 0, 0, true, [membro](TFisTXTClass& w, const R& r, const TFisCampo<R>&) {
                return w.LFill(r.*membro, QStringLiteral("ddmmyyyy"), true);
            }};
}

// A code field; the enumeration's table gives the code, written as text of
// the size (0: the code alone; without the empty-on-zero form an empty code
// of size n writes n zeros). A value outside the enumeration raises, or with
// fsiVazio writes an empty code, for the records whose checks report it.
template <typename R, typename E>
    requires std::is_enum_v<E>
TFisCampo<R> CampoCodigo(const QString& nome, E R::*membro, int tamanho = 0, bool nulo = true,
                         TFisSeInvalido seInvalido = fsiLevanta)
{
    return {nome, tcCodigo, fpCodigo, tamanho, 0, nulo,
            [membro, seInvalido](TFisTXTClass& w, const R& r, const TFisCampo<R>& c) {
                const QString codigo =
                    seInvalido == fsiVazio ? FisCodigoOuVazio(r.*membro) : FisCodigoToStr(r.*membro);
                return w.LFill(codigo, c.Tamanho, c.Nulo);
            }};
}

// A field written only when its condition on the register holds; otherwise
// it is the bare delimiter, whatever the member holds.
template <typename R>
TFisCampo<R> CampoSe(TFisCampo<R> campo, std::type_identity_t<std::function<bool(const R&)>> condicao)
{
    campo.Escreve = [escreve = std::move(campo.Escreve), condicao = std::move(condicao)](
                        TFisTXTClass& w, const R& r, const TFisCampo<R>& c) {
        return condicao(r) ? escreve(w, r, c) : w.Delimitador();
    };
    return campo;
}

// The process behind a record, in every block that files one: its number
// and its origin (a process of no origin is an empty code).
template <typename R>
const TFisCampos<R>& FisCamposProcesso()
{
    using E = std::remove_cvref_t<decltype(std::declval<R&>().fIND_PROC)>;
    static const TFisCampos<R> campos = {CampoTexto<R>("NUM_PROC", &R::fNUM_PROC),
                                         CampoCodigo<R, E>("IND_PROC", &R::fIND_PROC)};
    return campos;
}

// The complementary information of a document: its code in 0450 and the
// text that completes it.
template <typename R>
const TFisCampos<R>& FisCamposInformacao()
{
    static const TFisCampos<R> campos = {CampoTexto<R>("COD_INF", &R::fCOD_INF),
                                         CampoTexto<R>("TXT_COMPL", &R::fTXT_COMPL)};
    return campos;
}

// The same table with every money field in the empty-on-zero form: a zero
// value writes the bare delimiter, any other value is still written.
template <typename R>
TFisCampos<R> FisValoresVaziosSeZero(TFisCampos<R> campos)
{
    for (TFisCampo<R>& c : campos)
        if (c.Preenchimento == fpMoeda || c.Preenchimento == fpDFill) c.Nulo = true;
    return campos;
}

// The line of one record: its name, then every field of the table in order,
// without the closing delimiter (Add puts it).
template <typename R>
QString FisMontaLinha(TFisTXTClass& w, const QString& registro, const R& r, const TFisCampos<R>& campos)
{
    QString linha = w.LFill(registro);
    for (const TFisCampo<R>& c : campos) linha += c.Escreve(w, r, c);
    return linha;
}

}  // namespace fiscal::sped
