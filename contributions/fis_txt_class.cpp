/*
 * Turns typed field values into text fields that start with the delimiter, collects finished
 * records in FConteudo and appends them to the output file. Fixed-width decimal fills scale the
 * value to an integer and, unless a mask applies, end in the text LFill, which pads or cuts. The
 * caller joins the fields and passes the line to Add, which calls WriteBuffer itself once a
 * LinhasBuffer above 0 is reached. NomeArquivo must be set before the first write. File errors and
 * non-numeric variants throw, while failed field checks only reach OnError.
 */
#include "fis_txt_class.h"

#include "fis_decimal.h"
#include "text/cp1252.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fiscal::sped {

namespace {

QString systemReason(int error)
{
    // strerror answers in the locale's encoding. Callers copy errno into a local first, because
    // later calls such as close may overwrite it.
    return QString::fromLocal8Bit(std::strerror(error));
}

const QString kNotNumeric = QStringLiteral("Parâmetro \"Value\" não possui um valor numérico.");

}  // namespace

QString TFisTXTClass::TrimText(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 0x20) ++first;
    while (last > first && text[last - 1].unicode() <= 0x20) --last;
    return text.mid(first, last - first);
}

// Walks the format once and takes the arguments from left to right. Width and precision are
// skipped, not applied, so "%5d" with "7" gives "7". A conversion with no argument left stays in
// the text as written, as does a lone "%" at the end.
QString TFisTXTClass::FormatMsg(const QString& format, const QStringList& args)
{
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // A conversion: flags, width and precision, then its letter.
        qsizetype j = i + 1;
        while (j < format.size() && (format[j].isDigit() || format[j] == u'.' || format[j] == u'-')) ++j;
        if (j < format.size() && format[j].isLetter() && next < args.size()) {
            out += args[next++];
            i = j;
        } else {
            out += format[i];
        }
    }
    return out;
}

int TFisTXTClass::Add(const QString& AString, bool AddDelimiter)
{
    QString line = FTrimString ? TrimText(AString) : AString;
    // Tested before the delimiter is added, since a blank record would otherwise become a line
    // holding nothing else.
    if (line.isEmpty()) return -1;
    if (AddDelimiter) line += FDelimitador;
    FConteudo.append(line);
    // Taken before the flush, which empties the list; the index is then a position in the slice
    // just written.
    const int index = static_cast<int>(FConteudo.size()) - 1;
    if (FLinhasBuffer > 0 && FConteudo.size() >= FLinhasBuffer) WriteBuffer();
    return index;
}

void TFisTXTClass::WriteBuffer()
{
    if (FNomeArquivo.isEmpty()) throw EFisTXTClassErro(QStringLiteral("\"NomeArquivo\" não especificado"));
    QByteArray bytes;
    for (const QString& line : FConteudo) {
        bytes += text::toCp1252(line);
        bytes += "\r\n";
    }
    const QByteArray path = QFile::encodeName(FNomeArquivo);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        throw EFisTXTClassErro(QStringLiteral("Não foi possível abrir o arquivo \"%1\" para gravação: %2")
                                   .arg(FNomeArquivo, systemReason(error)));
    }
    // Other writers are shut out while the slice is appended; one that holds
    // the file is reported instead of waited for.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        throw EFisTXTClassErro(QStringLiteral("O arquivo \"%1\" está em uso por outro programa: %2")
                                   .arg(FNomeArquivo, systemReason(error)));
    }
    struct stat before {};
    // Measured under the lock, so among writers that also lock, this is where the slice begins and
    // the cut below removes only its bytes.
    const bool sized = ::fstat(fd, &before) == 0;
    qsizetype done = 0;
    int error = 0;
    while (done < bytes.size()) {
        // write may accept only part of the bytes; done advances by that part, and an interrupted
        // call is repeated from the same place.
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        done += n;
    }
    // A slice is written whole or not at all: a half-written one is cut off
    // again, so that the file never ends in the middle of a line.
    if (error != 0 && sized) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, before.st_size);
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0)
        throw EFisTXTClassErro(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(FNomeArquivo, systemReason(error)));
    // Reached only after a successful write, so an exception leaves the lines in the list. With
    // LinhasBuffer 0 they stay here too, and a second call would append them again.
    if (FLinhasBuffer > 0) FConteudo.clear();
}

void TFisTXTClass::LoadFromFile()
{
    if (FNomeArquivo.isEmpty()) throw EFisTXTClassErro(QStringLiteral("\"Nome do Arquivo\" não especificado"));
    QFile file(FNomeArquivo);
    if (!file.open(QIODevice::ReadOnly))
        throw EFisTXTClassErro(
            QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(FNomeArquivo, file.errorString()));
    const QString text = text::fromCp1252(file.readAll());
    QStringList lines = text.split(u'\n');
    // A final line feed leaves an empty piece after the split: "a\r\nb\r\n" gives "a\r", "b\r" and
    // "". Only that last piece is dropped, so blank lines within the file survive.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(u'\r')) line.chop(1);
    FConteudo = lines;
}

void TFisTXTClass::Reset()
{
    FConteudo.clear();
    // A file that does not exist is a normal start; without this test unlink would fail and throw.
    if (FNomeArquivo.isEmpty() || !QFileInfo::exists(FNomeArquivo)) return;
    if (::unlink(QFile::encodeName(FNomeArquivo).constData()) != 0) {
        const int error = errno;
        throw EFisTXTClassErro(
            QStringLiteral("Não foi possível apagar o arquivo \"%1\": %2").arg(FNomeArquivo, systemReason(error)));
    }
}

void TFisTXTClass::Check(bool Condicao, const QString& Msg)
{
    if (!Condicao) AssignError(Msg);
}

void TFisTXTClass::AssignError(const QString& MsnError)
{
    if (FOnError) FOnError(MsnError);
}

// Pads on the right: "AB" with Size 5 gets three fill characters. A longer value keeps its first
// Size characters, and Size 0 neither cuts nor pads.
QString TFisTXTClass::RFill(const QString& Value, int Size, QChar Caracter)
{
    QString v = FTrimString ? TrimText(Value) : Value;
    if (Size > 0 && v.size() > Size) v.truncate(Size);
    else if (v.size() < Size) v += QString(Size - v.size(), Caracter);
    // With "?" as the fill, spaces inside the value are replaced as well.
    if (Caracter == u'?') v.replace(u' ', u'?');
    return FDelimitador + v;
}

QString TFisTXTClass::LFill(const QString& Value, int Size, bool Nulo, QChar Caracter)
{
    if (Nulo && Value.isEmpty()) return FDelimitador;
    QString v = Value;
    // Removed before measuring, so the padding makes up for it: with "|" as delimiter, "1|2" and
    // Size 4 give "|0012".
    if (FReplaceDelimitador && !FDelimitador.isEmpty()) v.remove(FDelimitador);
    if (FTrimString) v = TrimText(v);
    if (Size > 0 && v.size() > Size) v.truncate(Size);
    else if (v.size() < Size) v = QString(Size - v.size(), Caracter) + v;
    return FDelimitador + v;
}

QString TFisTXTClass::DecimalFill(Currency money, std::int64_t scaled, int Size, int Decimal, bool Nulo,
                                  QChar Caracter, const QString& Mascara)
{
    // The call's own mask wins over CurMascara, and "#" counts as no mask, so a call can switch
    // CurMascara off. With a mask in force, Size and Decimal play no part.
    const QString mask = Mascara.isEmpty() ? FCurMascara : Mascara;
    if (!mask.isEmpty() && mask != u"#") return FDelimitador + formatMask(money, mask);
    // The digits carry Decimal implied decimals: the comma is left out.
    const QString digits = scaledText(scaled, Decimal, u',').remove(u',');
    // Zero is tested again after scaling: 0.001 with two decimals passes the caller's test but is
    // 0 here, and the field is left empty.
    if (Nulo) return IntegerFill(digits.toLongLong(), Size, Nulo, Caracter);
    return LFill(digits, Size, false, Caracter);
}

QString TFisTXTClass::LFill(double Value, int Size, int Decimal, bool Nulo, QChar Caracter, const QString& Mascara)
{
    if (Nulo && Value == 0) return FDelimitador;
    const QString mask = Mascara.isEmpty() ? FCurMascara : Mascara;
    // This test must match the one in DecimalFill, because only the argument that branch reads is
    // filled: money with a mask, the scaled integer without.
    if (!mask.isEmpty() && mask != u"#")
        return DecimalFill(Currency::fromRaw(scaledHalfAway(Value, Currency::kScale)), 0, Size, Decimal, Nulo, Caracter,
                           Mascara);
    // Without a mask, 12.5 with Size 6 and Decimal 2 arrives as 1250 and is padded to "001250".
    return DecimalFill(Currency(), scaledHalfAway(Value, Decimal), Size, Decimal, Nulo, Caracter, Mascara);
}

QString TFisTXTClass::LFill(Currency Value, int Size, int Decimal, bool Nulo, QChar Caracter, const QString& Mascara)
{
    if (Nulo && Value.isZero()) return FDelimitador;
    return DecimalFill(Value, scaledHalfAway(Value, Decimal), Size, Decimal, Nulo, Caracter, Mascara);
}

QString TFisTXTClass::IntegerFill(std::int64_t Value, int Size, bool Nulo, QChar Caracter)
{
    if (Nulo && Value == 0) return FDelimitador;
    return LFill(QString::number(static_cast<qlonglong>(Value)), Size, false, Caracter);
}

QString TFisTXTClass::LFill(const QDate& Value, const QString& Mask, bool Nulo)
{
    if (Nulo && Value.isNull()) return FDelimitador;
    return FDelimitador + formatDateMask(Value.isNull() ? QDate(1899, 12, 30) : Value, Mask);
}

QString TFisTXTClass::DFill(double Value, int Decimal, bool Nulo)
{
    if (Nulo && Value == 0) return FDelimitador;
    // The comma stays and nothing is padded: 12.5 with two decimals gives "12,50".
    return FDelimitador + scaledText(scaledHalfAway(Value, Decimal), Decimal, u',');
}

QString TFisTXTClass::DFill(Currency Value, int Decimal, bool Nulo)
{
    if (Nulo && Value.isZero()) return FDelimitador;
    return FDelimitador + scaledText(scaledHalfAway(Value, Decimal), Decimal, u',');
}

QString TFisTXTClass::VDFill(const TFisVariant& Value, int Decimal)
{
    if (Value.isEmpty()) return FDelimitador;
    if (Value.isText()) {
        // A text is read as a number, as the old variants converted it.
        const std::optional<Currency> n = TrimText(Value.text()).isEmpty() ? std::nullopt : Currency::parse(Value.text());
        // Blank text ends here too; only an unset or null value gives an empty field.
        if (!n) throw EFisTXTClassErro(kNotNumeric);
        return DFill(*n, Decimal, false);
    }
    // The visit picks the Currency or double overload, so money is not passed through floating
    // point. Nulo is false, so a zero is written out.
    return std::visit([&](auto n) { return DFill(n, Decimal, false); }, Value.number());
}

QString TFisTXTClass::VLFill(const TFisVariant& Value, int Size, int Decimal, QChar Caracter, const QString& Mascara)
{
    if (Value.isEmpty()) return FDelimitador;
    // Text is refused even when it spells a number, unlike in VDFill.
    if (!Value.isNumber()) throw EFisTXTClassErro(kNotNumeric);
    return std::visit([&](auto n) { return LFill(n, Size, Decimal, false, Caracter, Mascara); }, Value.number());
}

}  // namespace fiscal::sped
