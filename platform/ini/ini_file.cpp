/*
 * Keeps settings files as lists of lines, so that an edit touches single lines and the rest goes
 * back as it was read. Bytes pass through readFile() and decode() into lines_; look-ups use an
 * index built from those lines on demand, which adding or removing a line drops. Edits stay in
 * memory until save() joins the lines and encodes them with the byte-order mark and code page
 * noted while reading. The name=value list at the end shares the reading, decoding and writing
 * steps but has no sections and no index.
 */
#include "ini_file.h"

#include "text/cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fiscal {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The decoded text with what encode() must know to give the bytes back in the form they came in.
struct FileText {
    QString text;
    bool bom = false;
    bool legacyCodePage = false;
};

// A file asked for as Windows-1252 is converted as it stands: no byte-order mark is looked for and
// both flags stay false. In the UTF-8 case the mark is cut from the bytes and only remembered, so
// that encode() can put it back.
FileText decode(QByteArray bytes, IniEncoding encoding)
{
    FileText out;
    if (encoding == IniEncoding::Windows1252) {
        out.text = text::fromCp1252(bytes);
        return out;
    }
    if (bytes.startsWith(kUtf8Bom)) {
        out.bom = true;
        bytes.remove(0, kUtf8Bom.size());
    }
    // Stateless makes a sequence cut short at the end of the bytes an error instead of a wait for
    // more input. One bad sequence has the whole file read again as Windows-1252: the byte E9
    // before a plain letter is not valid UTF-8, but is "é" in that code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out.text = utf8.decode(bytes);
    if (utf8.hasError()) {
        out.text = text::fromCp1252(bytes);
        out.legacyCodePage = true;
    }
    return out;
}

QByteArray encode(const QString& text, IniEncoding encoding, bool bom, bool legacyCodePage)
{
    if (encoding == IniEncoding::Windows1252 || legacyCodePage) return text::toCp1252(text);
    return bom ? kUtf8Bom + text.toUtf8() : text.toUtf8();
}

QString unreadable(const QString& path, const QString& why)
{
    return QStringLiteral("O arquivo de configuração %1 não pode ser lido: %2.").arg(path, why);
}

QString tooLarge() { return QStringLiteral("tem mais de 1 MiB, grande demais para um arquivo de configuração"); }

// Reads a whole file; nullopt with the reason when it cannot be read. Only a
// plain file of at most kMaxSettingsBytes is read: a device, a pipe or a
// huge file put in a settings file's place would otherwise block the
// program or fill its memory. The pipe is opened without waiting for a
// writer, and the size is checked again while reading.
std::optional<QByteArray> readFile(const QString& path, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NOCTTY keeps a terminal found at this path from becoming the program's controlling
    // terminal; O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *error = unreadable(path, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    struct stat st {};
    QString why;
    // Asked of the open descriptor, not of the path, so that type and size belong to the very file
    // that is read even if the path is replaced in between.
    if (::fstat(fd, &st) != 0) why = QString::fromLocal8Bit(std::strerror(errno));
    else if (S_ISDIR(st.st_mode)) why = QStringLiteral("é uma pasta");
    else if (!S_ISREG(st.st_mode)) why = QStringLiteral("não é um arquivo comum (dispositivo, pipe ou soquete)");
    else if (st.st_size > kMaxSettingsBytes) why = tooLarge();
    QByteArray bytes;
    if (why.isEmpty()) {
        // One byte more than the size leaves room for the read that returns 0 at the end. A file
        // of 100 bytes gets a buffer of 101; if that fills up, the file has grown and the buffer
        // is doubled to 202.
        bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
            // A signal that interrupts the read is no failure; the same read is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
            if (n == 0) break;
            got += n;
            // Grown since it was measured: read on, up to the cap.
            if (got == bytes.size() && got <= kMaxSettingsBytes)
                bytes.resize(std::min<qsizetype>(got * 2, kMaxSettingsBytes + 1));
        }
        // The buffer never passes the cap by more than one byte, and that byte filled is the sign
        // of a file that is too large.
        if (why.isEmpty() && got > kMaxSettingsBytes) why = tooLarge();
        bytes.truncate(got);
    }
    ::close(fd);
    if (!why.isEmpty()) {
        *error = unreadable(path, why);
        return std::nullopt;
    }
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // A folder we may not create files in, holding a file we may write.
    file.setDirectWriteFallback(true);
    // A short write counts as a failure. Unless the fallback writes in place, the old file stands
    // until commit() renames the temporary one over it.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString folded(const QString& name) { return name.toCaseFolded(); }

// The NUL keeps the two names apart: without it, section "ab" with key "c" and section "a" with
// key "bc" would share one entry. index() builds its ids in the same form, so both must change
// together.
QString keyOf(const QString& section, const QString& key) { return folded(section) + QChar(u'\0') + folded(key); }

// What makes a file that was read unfit to hold settings, or empty.
QString contentProblemOf(const QByteArray& bytes)
{
    if (bytes.trimmed().isEmpty()) return QStringLiteral("está vazio");
    if (bytes.contains('\0') || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("não é um texto de configuração (arquivo binário ou em UTF-16)");
    // Trimmed first, so that one line ended by a lone CR passes: "a=1\r" is accepted, "a=1\rb=2"
    // is not.
    if (!bytes.contains('\n') && bytes.trimmed().contains('\r'))
        return QStringLiteral("as linhas são separadas só por CR, sem LF");
    return {};
}

// The name of a section header line, or nullopt for any other line.
std::optional<QString> headerName(const QString& line)
{
    // Text after the bracket is ignored and a missing bracket is forgiven: "[ Geral ] x" and
    // "[Geral" both give "Geral". "[]" is still a header, with an empty name.
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) return std::nullopt;
    const qsizetype close = t.indexOf(u']', 1);
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

struct KeyLine {
    QString key;
    // Counted in the line as it stands, not trimmed, so that writeString() can keep everything to
    // its left. In "  Porta = 8080" the "=" is at 8 and the value starts at 10.
    qsizetype valueStart = 0;
};

// The key of a "key=value" line and where its value starts (after the
// blanks that follow "="); nullopt for comments, headers and other lines.
std::optional<KeyLine> keyLine(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'[')) return std::nullopt;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return std::nullopt;
    KeyLine k;
    k.key = line.left(eq).trimmed();
    if (k.key.isEmpty()) return std::nullopt;
    k.valueStart = eq + 1;
    // The test also bounds the loop below, which needs a character that is not blank to stop at.
    // With nothing but blanks after "=", the value starts right behind it.
    if (!line.mid(eq + 1).trimmed().isEmpty())
        while (line[k.valueStart].isSpace()) ++k.valueStart;
    return k;
}

QString oneLine(QString text)
{
    // The pair goes first, so that a CRLF becomes one blank and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

}  // namespace

IniFile::IniFile(QString path, IniEncoding encoding) : path_(std::move(path)), encoding_(encoding)
{
    // A missing file leaves readable_ true, so a later save() may create it. The empty path of
    // fromText() also leaves here.
    if (!QFileInfo::exists(path_)) return;
    const std::optional<QByteArray> bytes = readFile(path_, &error_);
    if (!bytes) {
        readable_ = false;
        return;
    }
    const QString problem = contentProblemOf(*bytes);
    // The problem is only noted: the text is parsed all the same and the profile stays readable,
    // so a caller that needs its settings has to ask problem().
    if (!problem.isEmpty()) contentProblem_ = unreadable(path_, problem);
    const FileText file = decode(*bytes, encoding_);
    bom_ = file.bom;
    legacyCodePage_ = file.legacyCodePage;
    parse(file.text);
}

IniFile IniFile::fromText(const QString& text)
{
    IniFile profile{QString()};
    profile.parse(text);
    return profile;
}

// Each line keeps its own break, so that a file with mixed breaks is written back unchanged; the
// first break found becomes the one for inserted lines. "a=1\r\nb=2" gives two lines, the second
// with an empty end, and newline_ becomes CRLF. A CR without LF stays in the text.
void IniFile::parse(const QString& text)
{
    bool endSeen = false;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype nl = text.indexOf(u'\n', start);
        Line line;
        if (nl < 0) {
            line.text = text.mid(start);
            start = text.size();
        } else {
            line.text = text.mid(start, nl - start);
            line.end = QStringLiteral("\n");
            if (line.text.endsWith(u'\r')) {
                line.text.chop(1);
                line.end = QStringLiteral("\r\n");
            }
            if (!endSeen) {
                newline_ = line.end;
                endSeen = true;
            }
            start = nl + 1;
        }
        lines_.append(line);
    }
}

QString IniFile::problem() const { return readable_ ? contentProblem_ : error_; }

// Fills index_ from a const method, so threads that share a profile need a lock even for reading.
// The reference holds until dropIndex(). Keys above the first header are left out, and sections
// that repeat a name are merged under one folded name.
const IniFile::Index& IniFile::index() const
{
    if (index_) return *index_;
    Index built;
    std::optional<QString> section;  // folded; none before the first header
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (const auto name = headerName(lines_[i].text)) {
            section = folded(*name);
            auto& list = built.headers[*section];
            if (list.isEmpty()) built.sections.append(*name);
            list.append(i);
        } else if (section) {
            const auto k = keyLine(lines_[i].text);
            if (!k) continue;
            const QString id = *section + QChar(u'\0') + folded(k->key);
            if (!built.keys.contains(id)) built.keys.insert(id, i);  // the first occurrence wins
        }
    }
    index_ = std::move(built);
    return *index_;
}

// The index holds line numbers only; where the value starts is worked out from the line's present
// text. That is why writeString() may replace a value without dropping the index: the key and its
// "=" stay, so keyLine() still accepts the line.
IniFile::Found IniFile::find(const QString& section, const QString& key) const
{
    const auto& keys = index().keys;
    const auto it = keys.constFind(keyOf(section, key));
    if (it == keys.constEnd()) return {};
    return {*it, keyLine(lines_[*it].text)->valueStart};
}

QList<qsizetype> IniFile::headers(const QString& section) const { return index().headers.value(folded(section)); }

// One past the section's last line, which is the next header or the end of the file.
qsizetype IniFile::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < lines_.size() && !headerName(lines_[i].text)) ++i;
    return i;
}

void IniFile::insertLine(qsizetype at, const QString& text)
{
    // A last line without a break gets one first, or the new line would run on from it.
    if (at > 0 && lines_[at - 1].end.isEmpty()) lines_[at - 1].end = newline_;
    lines_.insert(at, Line{text, newline_});
    dropIndex();
    modified_ = true;
}

// A key that is there with nothing after "=" gives an empty string, not the default.
QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Found f = find(section, key);
    if (f.line < 0) return defaultValue;
    return lines_[f.line].text.mid(f.valueStart).trimmed();
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    // toInt() refuses empty text, trailing letters and numbers beyond the range of int, so "12abc"
    // gives the default, not 12.
    bool ok = false;
    const int n = readString(section, key).toInt(&ok, 10);
    return ok ? n : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& rawSection, const QString& rawKey, const QString& rawValue)
{
    // Names are cleaned before the look-up, so that the key searched for is the one that would be
    // written.
    const QString section = oneLine(rawSection);
    const QString key = oneLine(rawKey);
    const QString value = oneLine(rawValue);
    const Found f = find(section, key);
    if (f.line >= 0) {
        Line& line = lines_[f.line];
        const QString text = line.text.left(f.valueStart) + value;
        // Writing the value already there leaves modified_ alone. Otherwise the left part
        // survives: 443 written over "Porta = 80" gives "Porta = 443".
        if (text != line.text) {
            line.text = text;
            modified_ = true;
        }
        return;
    }
    const QList<qsizetype> found = headers(section);
    if (found.isEmpty()) {
        insertLine(lines_.size(), u'[' + section + u']');
        insertLine(lines_.size(), key + u'=' + value);
        return;
    }
    // After the section's last line that is not blank, so that the blank
    // lines that separate it from the next section stay where they are.
    const qsizetype header = found.first();
    // With the header at 4, keys at 5 and 6, a blank at 7 and the next header at 8, the new key
    // goes in at 7. The bound keeps it below its own header.
    qsizetype at = sectionEnd(header);
    while (at > header + 1 && lines_[at - 1].text.trimmed().isEmpty()) --at;
    insertLine(at, key + u'=' + value);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Walks the lines themselves, since the index knows only the first occurrence. After a removal the
// next line has moved to i, so i is not advanced.
void IniFile::deleteKey(const QString& section, const QString& key)
{
    bool inSection = false;
    for (qsizetype i = 0; i < lines_.size();) {
        if (const auto name = headerName(lines_[i].text)) {
            inSection = sameName(*name, section);
        } else if (inSection) {
            const auto k = keyLine(lines_[i].text);
            if (k && sameName(k->key, key)) {
                lines_.removeAt(i);
                dropIndex();
                modified_ = true;
                continue;
            }
        }
        ++i;
    }
}

void IniFile::eraseSection(const QString& section)
{
    bool inSection = false;
    for (qsizetype i = 0; i < lines_.size();) {
        // Tested before the removal, so that the header goes with its lines, comments and blanks
        // included.
        if (const auto name = headerName(lines_[i].text)) inSection = sameName(*name, section);
        if (inSection) {
            lines_.removeAt(i);
            dropIndex();
            modified_ = true;
        } else {
            ++i;
        }
    }
}

bool IniFile::sectionExists(const QString& section) const { return !headers(section).isEmpty(); }

bool IniFile::valueExists(const QString& section, const QString& key) const { return find(section, key).line >= 0; }

QStringList IniFile::sections() const { return index().sections; }

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    for (const auto& kv : values(section)) out.append(kv.first);
    return out;
}

QList<QPair<QString, QString>> IniFile::values(const QString& section) const
{
    QList<QPair<QString, QString>> out;
    // Shared by all sections of the name, so that a key repeated in a later one is skipped, as
    // readString() would do.
    QSet<QString> seen;
    for (const qsizetype header : headers(section)) {
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            const auto k = keyLine(lines_[i].text);
            if (!k) continue;
            const QString id = folded(k->key);
            if (seen.contains(id)) continue;
            seen.insert(id);
            out.append({k->key, lines_[i].text.mid(k->valueStart).trimmed()});
        }
    }
    return out;
}

bool IniFile::save()
{
    if (path_.isEmpty()) {
        error_ = QStringLiteral("perfil sem arquivo");
        return false;
    }
    // The profile of an unreadable file has no lines, and writing it would replace the file with
    // an empty one.
    if (!readable_) {
        if (error_.isEmpty()) error_ = QStringLiteral("arquivo ilegível");
        return false;
    }
    QString text;
    for (const Line& line : lines_) text += line.text + line.end;
    if (!writeFile(path_, encode(text, encoding_, bom_, legacyCodePage_), &error_)) return false;
    modified_ = false;
    return true;
}

bool NameValueLines::load(const QString& path, IniEncoding encoding)
{
    // Everything a former file left behind is reset before reading, so that a failure leaves no
    // lines and the default breaks.
    lines_.clear();
    encoding_ = encoding;
    legacyCodePage_ = false;
    bom_ = false;
    finalBreak_ = true;
    newline_ = QStringLiteral("\n");
    QString error;
    const std::optional<QByteArray> bytes = readFile(path, &error);
    if (!bytes) return false;
    const FileText file = decode(*bytes, encoding);
    legacyCodePage_ = file.legacyCodePage;
    bom_ = file.bom;
    QString text = file.text;
    const qsizetype nl = text.indexOf(u'\n');
    if (nl > 0 && text[nl - 1] == u'\r') newline_ = QStringLiteral("\r\n");
    // split() would turn an empty text into one empty line.
    if (text.isEmpty()) return true;
    // The final break is cut and remembered, since split() would make an extra empty line of it;
    // save() adds it again.
    if (text.endsWith(u'\n')) text.chop(1);
    else finalBreak_ = false;
    lines_ = text.split(u'\n');
    for (QString& line : lines_)
        if (line.endsWith(u'\r')) line.chop(1);
    return true;
}

bool NameValueLines::save(const QString& path) const
{
    QString text = lines_.join(newline_);
    if (finalBreak_ && !lines_.isEmpty()) text += newline_;
    QString error;
    return writeFile(path, encode(text, encoding_, bom_, legacyCodePage_), &error);
}

qsizetype NameValueLines::indexOfName(const QString& name) const
{
    // Names are compared untrimmed, so "Porta =80" does not match "Porta", and a line that begins
    // with "=" has no name.
    if (name.isEmpty()) return -1;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const qsizetype eq = lines_[i].indexOf(u'=');
        if (eq > 0 && sameName(lines_[i].left(eq), name)) return i;
    }
    return -1;
}

// Later "=" signs belong to the value: "a=b=c" gives "b=c". Only contains() tells a missing name
// from an empty value.
QString NameValueLines::value(const QString& name) const
{
    const qsizetype i = indexOfName(name);
    return i < 0 ? QString() : lines_[i].mid(lines_[i].indexOf(u'=') + 1);
}

}  // namespace fiscal
