#include "ini_file.h"

#include "text/cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>

namespace fiscal {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

struct FileText {
    QString text;
    bool bom = false;
    bool legacyCodePage = false;
};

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

// Reads a whole file; nullopt with the reason when it cannot be read.
std::optional<QByteArray> readFile(const QString& path, QString* error)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        *error = QFileInfo(path).isDir() ? QStringLiteral("é uma pasta") : file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // A folder we may not create files in, holding a file we may write.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The name of a section header line, or nullopt for any other line.
std::optional<QString> headerName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) return std::nullopt;
    const qsizetype close = t.indexOf(u']', 1);
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

struct KeyLine {
    QString key;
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
    if (!line.mid(eq + 1).trimmed().isEmpty())
        while (line[k.valueStart].isSpace()) ++k.valueStart;
    return k;
}

QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

}  // namespace

IniFile::IniFile(QString path, IniEncoding encoding) : path_(std::move(path)), encoding_(encoding)
{
    if (!QFileInfo::exists(path_)) return;
    const std::optional<QByteArray> bytes = readFile(path_, &error_);
    if (!bytes) {
        readable_ = false;
        return;
    }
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

IniFile::Found IniFile::find(const QString& section, const QString& key) const
{
    bool inSection = false;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (const auto name = headerName(lines_[i].text)) {
            inSection = sameName(*name, section);
        } else if (inSection) {
            const auto k = keyLine(lines_[i].text);
            if (k && sameName(k->key, key)) return {i, k->valueStart};
        }
    }
    return {};
}

QList<qsizetype> IniFile::headers(const QString& section) const
{
    QList<qsizetype> out;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const auto name = headerName(lines_[i].text);
        if (name && sameName(*name, section)) out.append(i);
    }
    return out;
}

qsizetype IniFile::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < lines_.size() && !headerName(lines_[i].text)) ++i;
    return i;
}

void IniFile::insertLine(qsizetype at, const QString& text)
{
    if (at > 0 && lines_[at - 1].end.isEmpty()) lines_[at - 1].end = newline_;
    lines_.insert(at, Line{text, newline_});
    modified_ = true;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Found f = find(section, key);
    if (f.line < 0) return defaultValue;
    return lines_[f.line].text.mid(f.valueStart).trimmed();
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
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
    const QString section = oneLine(rawSection);
    const QString key = oneLine(rawKey);
    const QString value = oneLine(rawValue);
    const Found f = find(section, key);
    if (f.line >= 0) {
        Line& line = lines_[f.line];
        const QString text = line.text.left(f.valueStart) + value;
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
        if (const auto name = headerName(lines_[i].text)) inSection = sameName(*name, section);
        if (inSection) {
            lines_.removeAt(i);
            modified_ = true;
        } else {
            ++i;
        }
    }
}

bool IniFile::sectionExists(const QString& section) const { return !headers(section).isEmpty(); }

bool IniFile::valueExists(const QString& section, const QString& key) const { return find(section, key).line >= 0; }

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line& line : lines_) {
        const auto name = headerName(line.text);
        if (name && !out.contains(*name, Qt::CaseInsensitive)) out.append(*name);
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    for (const auto& kv : values(section)) out.append(kv.first);
    return out;
}

QList<QPair<QString, QString>> IniFile::values(const QString& section) const
{
    QList<QPair<QString, QString>> out;
    QStringList seen;
    bool inSection = false;
    for (const Line& line : lines_) {
        if (const auto name = headerName(line.text)) {
            inSection = sameName(*name, section);
        } else if (inSection) {
            const auto k = keyLine(line.text);
            if (!k || seen.contains(k->key, Qt::CaseInsensitive)) continue;
            seen.append(k->key);
            out.append({k->key, line.text.mid(k->valueStart).trimmed()});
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
    if (text.isEmpty()) return true;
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
    if (name.isEmpty()) return -1;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const qsizetype eq = lines_[i].indexOf(u'=');
        if (eq > 0 && sameName(lines_[i].left(eq), name)) return i;
    }
    return -1;
}

QString NameValueLines::value(const QString& name) const
{
    const qsizetype i = indexOfName(name);
    return i < 0 ? QString() : lines_[i].mid(lines_[i].indexOf(u'=') + 1);
}

}  // namespace fiscal
