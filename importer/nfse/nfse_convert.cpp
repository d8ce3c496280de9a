/*
 * Converts the text of service notes into numbers, amounts, dates and taxpayer numbers, and
 * formats values back with a decimal comma and day-first dates. The plain readers either throw or
 * fall back to an empty value, as each one states. valorDaNota and numeroDaNota instead record a
 * refusal in the note's Recusas and return zero, so that reading can go on past a bad field.
 * verificarNota belongs after them, since it compares the values read and consults the refusals
 * already recorded.
 */
#include "nfse_convert.h"

#include <optional>

namespace fiscal::nfse {

namespace {

// Accepts ASCII digits only, which lets callers subtract '0' from each character. Empty text is
// not a number.
bool soAlgarismos(const QString& texto)
{
    if (texto.isEmpty()) return false;
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// A decimal integer with an optional sign, within 32 bits; nothing else
// (no blanks, no other characters).
std::optional<std::int32_t> lerInteiro32(const QString& texto)
{
    QString digitos = texto;
    bool negativo = false;
    if (!digitos.isEmpty() && (digitos.front() == QLatin1Char('-') || digitos.front() == QLatin1Char('+'))) {
        negativo = digitos.front() == QLatin1Char('-');
        digitos.remove(0, 1);
    }
    if (!soAlgarismos(digitos)) return std::nullopt;
    std::int64_t valor = 0;
    for (QChar c : digitos) {
        valor = valor * 10 + (c.unicode() - '0');
        // Lets 2147483648 through, because with a minus sign it is the smallest 32-bit value;
        // without the sign the range check below refuses it. Stopping here also keeps a long run
        // of digits from overflowing the 64-bit sum.
        if (valor > std::int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negativo) valor = -valor;
    if (valor < INT32_MIN || valor > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(valor);
}

QString semZerosAEsquerda(const QString& digitos)
{
    // Stops before the last character, so "000" gives "0" rather than an empty text.
    int i = 0;
    while (i + 1 < digitos.size() && digitos.at(i) == QLatin1Char('0')) ++i;
    return digitos.mid(i);
}

}  // namespace

QString GetNumeros(const QString& texto)
{
    QString resultado;
    resultado.reserve(texto.size());
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) resultado.append(c);
    return resultado;
}

// The digit count before zeros are stripped decides the width: "000123456789" has twelve digits
// and becomes the fourteen-digit "00000123456789", while "123456789" becomes the eleven-digit
// "00123456789". Padding never cuts, so more than fourteen significant digits come back longer,
// which lerCpfCnpj relies on to refuse them.
QString setCNPJ_NotaSalvador(const QString& texto)
{
    const QString digitos = GetNumeros(texto);
    if (digitos.size() >= 12) return semZerosAEsquerda(digitos).rightJustified(14, QLatin1Char('0'));
    if (texto.isEmpty()) return QStringLiteral("00000000000");
    if (digitos.isEmpty()) throw Erro(QStringLiteral("\"%1\" não é um CPF ou CNPJ: não tem algarismos.").arg(texto));
    return semZerosAEsquerda(digitos).rightJustified(11, QLatin1Char('0'));
}

// Unreadable text gives the default amount instead of an error, so a caller that must tell it from
// a real zero has to check the text first, as lerValor does. Point and comma both count as the
// decimal separator, and a second one makes the text unreadable: "1.234,56" is not read as a
// thousand.
Currency getMoeda(const QString& texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty()) return {};
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    bool negativo = false;
    int i = 0;
    if (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) {
        negativo = t.at(0) == QLatin1Char('-');
        ++i;
    }
    // The value in ten-thousandths, rounded half away from zero on the fifth
    // decimal; a value the money type cannot hold is unreadable as well.
    __int128 inteiro = 0;
    __int128 fracao = 0;
    int casas = 0;
    int algarismos = 0;
    bool virgula = false;
    int arredonda = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char(',')) {
            if (virgula) return {};
            virgula = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
        const int d = c.unicode() - '0';
        ++algarismos;
        if (!virgula) {
            inteiro = inteiro * 10 + d;
            // Checked at each digit, so that the 128-bit sum stays small however long the text is.
            if (inteiro > INT64_MAX / Currency::kOne) return {};
        } else if (casas < Currency::kScale) {
            fracao = fracao * 10 + d;
            // Only the fifth decimal decides the rounding and later ones are skipped: "1,23456"
            // keeps 2345, rounds up by one and ends as 12346 ten-thousandths.
            ++casas;
        } else if (casas == Currency::kScale) {
            arredonda = d >= 5 ? 1 : 0;
            ++casas;
        }
    }
    if (algarismos == 0) return {};
    // Brings short fractions to full scale: the 5 of "1,5" becomes 5000.
    while (casas < Currency::kScale) {
        fracao *= 10;
        ++casas;
    }
    const __int128 bruto = inteiro * Currency::kOne + fracao + arredonda;
    if (bruto > INT64_MAX) return {};
    const auto valor = static_cast<std::int64_t>(bruto);
    // The sign comes last, so negative amounts round away from zero too.
    return Currency::fromRaw(negativo ? -valor : valor);
}

// Cuts by fixed position, without looking at the separators or at what follows the day:
// "2024-03-15T10:20:00" gives 15 March 2024, while "2024-3-5" throws. Blank text gives an invalid
// date. Leading blanks would shift the cuts, so lerDataEmissao trims first.
QDate getDataEmissao(const QString& texto)
{
    if (texto.trimmed().isEmpty()) return {};
    const QString ano = texto.mid(0, 4);
    const QString mes = texto.mid(5, 2);
    const QString dia = texto.mid(8, 2);
    QDate data;
    if (soAlgarismos(ano) && soAlgarismos(mes) && soAlgarismos(dia)) data = QDate(ano.toInt(), mes.toInt(), dia.toInt());
    if (!data.isValid()) throw Erro(QStringLiteral("\"%1\" não é uma data no formato aaaa-mm-dd.").arg(texto));
    return data;
}

// Short texts are read whole and give 0 when they are not a 32-bit integer. From fifteen
// characters on, the first four are dropped and up to twenty are read: "202400000000123" gives
// 123.
std::int32_t ValidaNFSe_ID(const QString& texto, TLayoutMunicipios layout)
{
    if (texto.size() < 15) return lerInteiro32(texto).value_or(0);
    if (layout == TLayoutMunicipios::tpConde) return 0;
    const QString numero = texto.mid(4, 20);
    const std::optional<std::int32_t> valor = lerInteiro32(numero);
    if (!valor)
        throw Erro(QStringLiteral("O número de nota \"%1\" não é válido: \"%2\" não é um inteiro de 32 bits.")
                       .arg(texto, numero));
    // Puts the four leading characters back before the number: 123 from the example becomes
    // 2024123. When the joined number exceeds 32 bits the result is 0.
    if (layout == TLayoutMunicipios::tpBeloHorizonte)
        return lerInteiro32(texto.left(4) + QString::number(*valor)).value_or(0);
    return *valor;
}

std::int32_t lerCodigo(const QString& texto, const QString& onde)
{
    const std::optional<std::int32_t> valor = lerInteiro32(texto.trimmed());
    if (!valor)
        throw Erro(QStringLiteral("O código de município \"%1\" %2 não é um número inteiro.").arg(texto, onde));
    return *valor;
}

// Checks the text before getMoeda sees it, since that would turn bad text into a default amount
// without a word. Blank text is accepted as the default amount.
Currency lerValor(const QString& texto, const QString& campo)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) return {};
    int i = 0;
    if (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) ++i;
    int separadores = 0;
    int inteiros = 0;  // without the zeros on the left
    int algarismos = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            ++separadores;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++algarismos;
            if (separadores == 0 && (inteiros > 0 || c != QLatin1Char('0'))) ++inteiros;
        } else {
            // Forces the refusal below for any other character.
            separadores = 2;
            break;
        }
    }
    if (separadores > 1 || algarismos == 0)
        throw ErroCampo(campo, QStringLiteral("\"%1\" não é um valor (algarismos e um só separador decimal)").arg(texto));
    // Past twelve integer digits no column holds the value.
    if (inteiros > 12) throw ErroCampo(campo, QStringLiteral("\"%1\" excede o maior valor aceito").arg(texto));
    const Currency valor = getMoeda(t);
    // The limit is the largest whole amount plus 9999 ten-thousandths. It is compared after
    // rounding, so a fifth decimal that carries into the next whole unit is refused.
    const std::int64_t limite = kMaiorValorPostado * Currency::kOne + (Currency::kOne - 1);
    if (valor.raw() > limite || valor.raw() < -limite)
        throw ErroCampo(campo, QStringLiteral("\"%1\" excede o maior valor aceito").arg(texto));
    return valor;
}

void recusarCampo(TNFSe& nota, const QString& campo, const QString& motivo)
{
    // The first reason recorded for a field stands; later ones are dropped.
    for (const RecusaCampo& r : nota.Recusas)
        if (r.campo == campo) return;
    nota.Recusas.push_back({campo, motivo});
}

Currency valorDaNota(TNFSe& nota, const QString& texto, const QString& campo)
{
    try {
        const Currency valor = lerValor(texto, campo);
        if (valor < Currency()) {
            recusarCampo(nota, campo,
                         QStringLiteral("\"%1\" é negativo, e o leiaute não tem valor negativo").arg(texto.trimmed().left(40)));
            return Currency();
        }
        return valor;
    } catch (const ErroCampo& e) {
        recusarCampo(nota, e.campo(), e.motivo());
        return Currency();
    }
}

std::int32_t numeroDaNota(TNFSe& nota, const QString& texto, TLayoutMunicipios layout, const QString& campo)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        recusarCampo(nota, campo, QStringLiteral("não foi informado"));
        return 0;
    }
    const auto recusa = [&] {
        recusarCampo(nota, campo, QStringLiteral("\"%1\" não é um número de nota").arg(t.left(40)));
        return 0;
    };
    // Refuses signs here, because ValidaNFSe_ID would accept "+5" as 5.
    for (QChar c : t)
        if (c < u'0' || c > u'9') return recusa();
    try {
        const std::int32_t numero = ValidaNFSe_ID(t, layout);
        // Zero also stands for a number that ValidaNFSe_ID could not give, such as a long one
        // under tpConde, so it is refused rather than stored.
        return numero > 0 ? numero : recusa();
    } catch (const Erro&) {
        return recusa();
    }
}

void verificarNota(TNFSe& nota)
{
    const auto recusado = [&](const char* campo) {
        for (const RecusaCampo& r : nota.Recusas)
            if (r.campo == QLatin1String(campo)) return true;
        return false;
    };
    const QString data = QStringLiteral("DataEmissao");
    if (!nota.DataEmissao.isValid())
        recusarCampo(nota, data, QStringLiteral("não foi informado"));
    else if (nota.DataEmissao < menorDataEmissao() || nota.DataEmissao > maiorDataEmissao())
        recusarCampo(nota, data,
                     QStringLiteral("\"%1\" está fora do período aceito (%2 a %3)")
                         .arg(nota.DataEmissao.toString(QStringLiteral("yyyy-MM-dd")),
                              menorDataEmissao().toString(QStringLiteral("dd/MM/yyyy")),
                              maiorDataEmissao().toString(QStringLiteral("dd/MM/yyyy"))));
    // A refused amount was stored as zero, so comparing it would blame the tax for an error in the
    // service value. Cancelled notes skip the comparison.
    if (!nota.Cancelamento && nota.ValorISS > nota.Valor_Servicos && !recusado("ValorServicos") && !recusado("ValorIss"))
        recusarCampo(nota, QStringLiteral("ValorIss"),
                     QStringLiteral("(%1) é maior que o valor dos serviços (%2)")
                         .arg(ConverteString(nota.ValorISS), ConverteString(nota.Valor_Servicos)));
}

QDate menorDataEmissao() { return QDate(2000, 1, 1); }

// Taken from the clock at each call, so a date refused today may be accepted later.
QDate maiorDataEmissao() { return QDate::currentDate().addYears(1); }

// Both ends of the period are accepted. A date that cannot be read is rethrown as ErroCampo, so
// the message carries the field.
QDate lerDataEmissao(const QString& texto, const QString& campo)
{
    if (texto.trimmed().isEmpty()) throw ErroCampo(campo, QStringLiteral("não foi informado"));
    QDate data;
    try {
        data = getDataEmissao(texto.trimmed());
    } catch (const Erro&) {
        throw ErroCampo(campo, QStringLiteral("\"%1\" não é uma data no formato aaaa-mm-dd").arg(texto));
    }
    if (data < menorDataEmissao() || data > maiorDataEmissao())
        throw ErroCampo(campo, QStringLiteral("\"%1\" está fora do período aceito (%2 a %3)")
                                   .arg(texto, menorDataEmissao().toString(QStringLiteral("dd/MM/yyyy")),
                                        maiorDataEmissao().toString(QStringLiteral("dd/MM/yyyy"))));
    return data;
}

QString lerCpfCnpj(const QString& texto, const QString& campo)
{
    const QString numero = setCNPJ_NotaSalvador(texto);
    if (numero.size() > 14)
        throw ErroCampo(campo, QStringLiteral("\"%1\" tem mais algarismos que um CNPJ").arg(texto));
    return numero;
}

QString ConverteString(std::int64_t valor) { return QString::number(valor); }

QString ConverteString(Currency valor)
{
    QString texto = valor.toString(Currency::kScale);
    // Zeros are trimmed only after a decimal point: "12.5000" becomes "12,5" and "100.0000"
    // becomes "100", while a whole "100" would otherwise lose its own zeros.
    if (texto.contains(QLatin1Char('.'))) {
        while (texto.endsWith(QLatin1Char('0'))) texto.chop(1);
        if (texto.endsWith(QLatin1Char('.'))) texto.chop(1);
    }
    texto.replace(QLatin1Char('.'), QLatin1Char(','));
    return texto == QLatin1String("-0") ? QStringLiteral("0") : texto;
}

QString ConverteString(const QDate& data)
{
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString ConverteString(const QVariant& vTipo)
{
    switch (vTipo.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(vTipo.toLongLong());
    // Unsigned types go apart because their largest values do not fit a signed 64-bit integer.
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(vTipo.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(vTipo.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    case QMetaType::QDate:
        return ConverteString(vTipo.toDate());
    case QMetaType::QDateTime: {
        const QDateTime momento = vTipo.toDateTime();
        if (!momento.isValid()) return {};
        QString texto = ConverteString(momento.date());
        // Midnight is taken as a date without a time and prints the date alone.
        if (momento.time() != QTime(0, 0)) texto += momento.time().toString(QStringLiteral(" HH:mm:ss"));
        return texto;
    }
    case QMetaType::QString:
        return vTipo.toString();
    default:
        return vTipo.canConvert<QString>() ? vTipo.toString() : QString();
    }
}

}  // namespace fiscal::nfse
