#pragma once
// Settings files with the semantics of the Windows profile API, which the
// peer programs of an installation use on the same files: sections and keys
// compare without regard to case, the first of repeated keys wins, values
// are kept as written (only the blanks around them are dropped), Booleans are
// "1"/"0". Writing back changes only the lines it must, so hand-written
// comments, unknown keys and the order of lines survive.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace fiscal {

// No settings file comes near this size; a larger one is refused unread.
inline constexpr qsizetype kMaxSettingsBytes = 1024 * 1024;

enum class IniEncoding {
    // Our own files. A file that is not valid UTF-8 (an older one written
    // with the Windows code page) is read as Windows-1252 and written back
    // the same way, so that its accented values are not mangled.
    Utf8,
    // Files that a peer program writes or reads.
    Windows1252,
};

class IniFile {
public:
    // Reads the file at once; a missing file gives an empty profile. Only a
    // plain file of at most kMaxSettingsBytes is read.
    explicit IniFile(QString path, IniEncoding encoding = IniEncoding::Utf8);
    // A profile read from text held in memory (a table compiled into the
    // program); it has no file, so save() fails.
    static IniFile fromText(const QString& text);

    const QString& path() const { return path_; }
    // False when the file exists but could not be read (a folder, a device
    // or pipe, a file above the cap, no permission); the profile is then
    // empty and save() refuses to replace the file.
    bool isReadable() const { return readable_; }
    // The message of the last failure, naming the file and the reason.
    QString errorString() const { return error_; }
    // Why the settings a caller requires cannot come from this file, naming
    // the file: unreadable, empty, not text (binary or UTF-16), or broken
    // into lines by CR alone. Empty when the file is usable or missing (a
    // missing file is the caller's to judge). Such a file reads as all
    // defaults, which must not pass in silence where a setting is needed.
    QString problem() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Decimal text; a missing, empty or non-numeric value gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    // A number other than 0 is true; anything not numeric gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue = false) const;

    // Updates the first occurrence of the key in place, or appends the key at
    // the end of its section, or appends the section at the end of the file.
    // Line breaks inside a value would start new lines of the file; they are
    // written as blanks.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    // Removes every occurrence of the key in the section.
    void deleteKey(const QString& section, const QString& key);
    // Removes the section with all its lines (every section of that name).
    void eraseSection(const QString& section);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    // In file order, each name once, spelled as it first appears.
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    // Key and value of each key of the section, first occurrence only.
    QList<QPair<QString, QString>> values(const QString& section) const;

    bool isModified() const { return modified_; }
    // Writes the profile back (through a temporary file, so that a failure
    // leaves the old file whole). Returns false on failure.
    bool save();

private:
    struct Line {
        QString text;
        QString end;  // "\r\n", "\n" or "" for a last line without a break
    };
    struct Found {
        qsizetype line = -1;
        qsizetype valueStart = 0;  // position of the value within the line
    };

    void parse(const QString& text);
    // Where each section's headers and each key's first line are, built on
    // the first look-up and dropped when lines are added or removed, so that
    // reading every key of a large file stays linear.
    struct Index {
        QHash<QString, QList<qsizetype>> headers;  // folded section name
        QHash<QString, qsizetype> keys;            // folded section '\0' folded key
        QStringList sections;                      // in file order, as first spelled
    };
    const Index& index() const;
    void dropIndex() { index_.reset(); }

    Found find(const QString& section, const QString& key) const;
    // Index of the header line of each section of that name.
    QList<qsizetype> headers(const QString& section) const;
    qsizetype sectionEnd(qsizetype header) const;
    void insertLine(qsizetype at, const QString& text);

    QString path_;
    IniEncoding encoding_;
    bool readable_ = true;
    bool modified_ = false;
    bool bom_ = false;
    bool legacyCodePage_ = false;
    QString newline_ = QStringLiteral("\n");
    QString error_;
    QString contentProblem_;
    QList<Line> lines_;
    mutable std::optional<Index> index_;
};

// A text file taken as plain "name=value" lines, the way several programs
// read a settings file without regard to its sections: the value of a name
// is the text after the first "=" of the first line whose name matches
// without regard to case, taken exactly (not trimmed). Lines without "=",
// section headers among them, have no name.
class NameValueLines {
public:
    NameValueLines() = default;
    explicit NameValueLines(QStringList lines) : lines_(std::move(lines)) {}

    // Replaces the lines with those of the file. False (and no lines) when
    // the file is missing or unreadable.
    bool load(const QString& path, IniEncoding encoding = IniEncoding::Utf8);
    // Writes the lines with the line breaks, encoding and byte-order mark of
    // the loaded file, so that an unchanged list gives an identical copy.
    bool save(const QString& path) const;

    const QStringList& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    void append(const QString& name, const QString& value) { lines_.append(name + u'=' + value); }
    void appendLine(const QString& line) { lines_.append(line); }

    // -1 when no line has the name.
    qsizetype indexOfName(const QString& name) const;
    bool contains(const QString& name) const { return indexOfName(name) >= 0; }
    // Empty when no line has the name.
    QString value(const QString& name) const;
    QString operator[](const QString& name) const { return value(name); }

private:
    QStringList lines_;
    IniEncoding encoding_ = IniEncoding::Utf8;
    bool legacyCodePage_ = false;
    bool bom_ = false;
    bool finalBreak_ = true;
    QString newline_ = QStringLiteral("\n");
};

}  // namespace fiscal
