#pragma once
// The conversions every NFS-e layout reads its values with. None of them
// depends on the machine's locale: the separators are the readers' own.

#include "nfse_model.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <stdexcept>

namespace fiscal::nfse {

// A failure while reading notes: a value that does not convert, a file that
// does not follow its layout. The message is Portuguese.
class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A value of one note that cannot be posted: a required element missing, a
// number, amount, rate or date that does not read or lies outside what the
// postings hold. Only that note is refused; the file goes on. campo names
// the element as the document writes it.
class ErroCampo : public Erro {
public:
    ErroCampo(QString campo, const QString& motivo)
        : Erro(QStringLiteral("o campo %1 %2").arg(campo, motivo)), campo_(std::move(campo)), motivo_(motivo)
    {
    }
    const QString& campo() const { return campo_; }
    const QString& motivo() const { return motivo_; }

private:
    QString campo_;
    QString motivo_;
};

// The largest amount the posting columns hold (NUMERIC(15,3)), in either
// sign.
inline constexpr std::int64_t kMaiorValorPostado = 999'999'999'999LL;

// An amount or a rate as the documents write it: an optional sign, digits
// and at most one decimal separator ("." or ","); the empty text is 0. A
// text of any other form (a letter, a thousands separator, two separators)
// or beyond kMaiorValorPostado is an ErroCampo naming campo.
Currency lerValor(const QString& texto, const QString& campo);
// The earliest and latest issue dates a note may carry: no electronic
// service note predates 2000, and none is issued more than a year ahead.
QDate menorDataEmissao();
QDate maiorDataEmissao();
// The issue date of a note: required, yyyy-mm-dd and within the two dates
// above; an ErroCampo naming campo otherwise.
QDate lerDataEmissao(const QString& texto, const QString& campo);
// A party's tax number as setCNPJ_NotaSalvador gives it, refused (ErroCampo)
// when it has more digits than a CNPJ holds: cut to 14 it would be another
// party's.
QString lerCpfCnpj(const QString& texto, const QString& campo);

// Notes the field against the note, once per field.
void recusarCampo(TNFSe& nota, const QString& campo, const QString& motivo);
// An amount of a note, for the layouts that read every value before they
// judge the note: lerValor's value, or 0 with the field noted against the
// note when it does not read or is negative (the layouts write none).
Currency valorDaNota(TNFSe& nota, const QString& texto, const QString& campo);
// The note's number as ValidaNFSe_ID reads it; 0 with the field noted
// against the note when it is missing, not only digits, or no number.
std::int32_t numeroDaNota(TNFSe& nota, const QString& texto, TLayoutMunicipios layout,
                          const QString& campo = QStringLiteral("Numero"));
// The checks every layout's notes pass before they are posted, whatever
// the layout read: an issue date within the range above, and an ISS no
// larger than the value of the services. What fails goes to the note's
// Recusas.
void verificarNota(TNFSe& nota);

// The characters "0" to "9" of the text, in order.
QString GetNumeros(const QString& texto);

// A party's tax number: 12 digits or more give the CNPJ form (at least 14
// digits, zeros on the left), fewer the CPF form (at least 11); the empty
// text gives "00000000000". A text without any digit is an Erro.
QString setCNPJ_NotaSalvador(const QString& texto);

// A money value or a rate: "." is read as the decimal comma, there is no
// thousands separator; an empty, blank or unreadable text gives 0 (so
// "1.500,75" gives 0). Never fails.
Currency getMoeda(const QString& texto);

// A date written yyyy-mm-dd, read by position; what follows the day (a
// time, a zone) is ignored. A blank text gives the null date (no date); one
// whose parts are no valid date is an Erro.
QDate getDataEmissao(const QString& texto);

// The note number of a document. A text of fewer than 15 characters is read
// as an integer (0 when it is none). From 15 characters on the first four
// (the year) are dropped and the next twenty read as a 32-bit integer, an
// Erro when they are none; Belo Horizonte puts the year back in front (0
// when the whole does not fit 32 bits) and Conde gives 0.
std::int32_t ValidaNFSe_ID(const QString& texto, TLayoutMunicipios layout);

// A municipality code read as a whole decimal number; an empty or
// non-numeric text is an Erro that names the element (onde) it came from.
std::int32_t lerCodigo(const QString& texto, const QString& onde);

// A value as the error blocks show it: integers in decimal, numbers with up
// to 15 significant digits and the decimal comma, dates dd/mm/yyyy (with the
// time hh:mm:ss when it is not midnight); the null date and what cannot be
// converted give the empty text.
QString ConverteString(const QVariant& vTipo);
QString ConverteString(Currency valor);
QString ConverteString(const QDate& data);
QString ConverteString(std::int64_t valor);

}  // namespace fiscal::nfse
