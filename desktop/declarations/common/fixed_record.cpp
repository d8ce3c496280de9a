/*
 * Builds one fixed-width line by walking the record's field table. The index marks the next field,
 * and the formatting methods end in put, which demands the exact width, appends the text and moves
 * on. Calls must therefore follow the table's order, and done closes the line. Values the user can
 * correct raise RecordError with the field named, while a table and writer that disagree raise
 * logic_error.
 */
#include "common/fixed_record.h"

#include "utils/sys_utils.h"

#include <QDate>

namespace fiscal::declarations {

// Keeps a reference to the record, which must outlive the line. The code is written at once as the
// first field, so callers start at the second.
FixedLine::FixedLine(const FixedRecord& record, QString who) : r_(record), who_(std::move(who))
{
    put(QString::fromLatin1(record.code));
}

const FixedField& FixedLine::peek() const
{
    // A table and its writer that disagree are a fault of the program.
    if (index_ >= r_.fields.size()) throw std::logic_error(std::string("record ") + r_.code + " overfilled");
    return r_.fields[index_];
}

void FixedLine::refuse(const QString& what) const
{
    // Names the field the index stands on, so a refusal has to come before put moves past it.
    throw RecordError(QStringLiteral("%1: registro %2, campo \"%3\": %4")
                          .arg(who_, QString::fromLatin1(r_.code), QString::fromUtf8(peek().name), what));
}

FixedLine& FixedLine::put(const QString& text)
{
    const FixedField& f = peek();
    // Checked before anything changes, so a refused text leaves the line and the index as they
    // were.
    if (text.size() != f.width) refuse(QStringLiteral("\"%1\" não cabe em %2 posições.").arg(text).arg(f.width));
    line_ += text;
    ++index_;
    return *this;
}

FixedLine& FixedLine::prefix(const QDate& month, bool withMonth, const QString& registration)
{
    // Fills two or three fields in a row, so withMonth must agree with the table.
    put(QString::number(month.year()));
    if (withMonth) put(core::ZeroPadNumber(month.month(), 2));
    // A registration wider than its field loses its leading zeros only; a
    // cut one would name another taxpayer.
    QString r = registration.trimmed();
    // The field holds the number: "ISENTO" would go out as "00ISENTO".
    if (!core::IsAllDigits(r))
        refuse(QStringLiteral("a inscrição estadual da filial (\"%1\") não é um número: a declaração leva o número "
                              "da inscrição, informado na filial em Cadastro → \"Empresas/Filiais\".")
                   .arg(r));
    while (r.size() > peek().width && r.startsWith(u'0')) r.remove(0, 1);
    // With a width of 8, "0012345678" loses two zeros and fits, "1234567" is filled to "01234567",
    // and "123456789" is refused.
    if (r.size() > peek().width)
        refuse(QStringLiteral("a inscrição %1 não cabe em %2 posições.").arg(r).arg(peek().width));
    return left(r, u'0');
}

FixedLine& FixedLine::left(const QString& text, QChar fill)
{
    // Text that is too long is cut here, not refused, so where a cut would falsify the value the
    // caller checks the width first, as prefix does.
    return put(core::PadLeft(text, fill, peek().width));
}

FixedLine& FixedLine::right(const QString& text, QChar fill)
{
    return put(core::PadRight(text, fill, peek().width));
}

FixedLine& FixedLine::number(std::int64_t n)
{
    const int width = peek().width;
    // With a width of 3, 42 goes out as "042" while 1000 and -1 are refused.
    if (n < 0 || QString::number(n).size() > width)
        refuse(QStringLiteral("o número %1 não cabe em %2 posições.").arg(n).arg(width));
    return put(core::ZeroPadNumber(n, width));
}

FixedLine& FixedLine::money(Currency v)
{
    const int width = peek().width;
    // The sign is tested after rounding: -0.004 becomes zero and passes, while -0.005 becomes
    // -0.01 and is refused.
    const Currency cents = v.rounded(2);
    if (cents.isNegative()) refuse(QStringLiteral("valor negativo (%1).").arg(cents.format(2, u',', u'.')));
    const QString digits = core::MoneyDigits(cents, width);
    // The width counts the cents but no separator, so 1234.56 needs six positions.
    if (digits.size() > width)
        refuse(QStringLiteral("o valor %1 é maior que o campo (%2 posições).").arg(cents.format(2, u',', u'.')).arg(width));
    return put(digits);
}

int branchMunicipality(bool inForce, bool hasMunicipality, int municipality, const QString& declaration, int company,
                       int branch, const QDate& day)
{
    const QString date = day.toString(QStringLiteral("dd/MM/yyyy"));
    // Comes first because without data in force the municipality arguments say nothing about the
    // branch.
    if (!inForce)
        throw RecordError(QStringLiteral("A filial %1 da empresa %2 não tem dados em vigor em %3: a %4 lê deles o "
                                         "município, a Infaz e a inscrição estadual. Em Cadastro → \"Empresas/Filiais\", "
                                         "a filial precisa de dados com \"Exercício\" até %3.")
                              .arg(branch)
                              .arg(company)
                              .arg(date, declaration));
    // Zero or a negative number counts as missing even when the flag says there is one.
    if (!hasMunicipality || municipality <= 0)
        throw RecordError(QStringLiteral("A filial %1 da empresa %2 não tem o município nos dados em vigor em %3: "
                                         "informe o \"Município\" da filial em Cadastro → \"Empresas/Filiais\".")
                              .arg(branch)
                              .arg(company)
                              .arg(date));
    return municipality;
}

QString FixedLine::stateCodeText(const QHash<int, QString>& codes, int municipality, const QString& whose) const
{
    // Reads the width of the current field without moving on, so the line must already stand at
    // the state code's field when this is called to get a grouping key.
    const FixedField& f = peek();
    const auto it = codes.constFind(municipality);
    const QString code = it == codes.constEnd() ? QString() : it->trimmed();
    // A municipality absent from the table, a blank code and a code wider than the field are
    // refused alike; a shorter one is filled, "123" becoming "00123" in five positions.
    if (code.isEmpty() || code.size() > f.width)
        throw RecordError(QStringLiteral("%1: o município %2 %3 não tem o código estadual de %4 posições "
                                         "(registro %5, campo \"%6\").\nInforme-o em Cadastro → \"Municípios\", "
                                         "campo \"Código Estadual\" (o código do município na tabela do estado).")
                              .arg(who_)
                              .arg(municipality)
                              .arg(whose)
                              .arg(f.width)
                              .arg(QString::fromLatin1(r_.code), QString::fromUtf8(f.name)));
    return core::PadLeft(code, u'0', f.width);
}

FixedLine& FixedLine::stateCode(const QHash<int, QString>& codes, int municipality, const QString& whose)
{
    return put(stateCodeText(codes, municipality, whose));
}

QString FixedLine::done() const
{
    // Both tests are needed: the first finds fields left unwritten, the second a table whose
    // widths do not add up to the record's length.
    if (index_ != r_.fields.size() || line_.size() != r_.length)
        throw std::logic_error(std::string("record ") + r_.code + " left incomplete");
    return line_;
}

}  // namespace fiscal::declarations
