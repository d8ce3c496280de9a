/*
 * Collects a text job as pages of positioned segments, then turns it into an ESC/P byte stream, a
 * painted page or plain text rows. A job runs through open(), print(), newPage() and close(); the
 * header and footer events fire from inside these calls and place their texts with the same
 * print(). Segments are stored as given, while replacing characters and cutting at the carriage
 * wait until output. The stream and the painted page share the same measuring helpers, so both
 * keep the same characters of a text.
 */
#include "report/text_printer.h"

#include "report/report_template.h"
#include "report/text_preview.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace fiscal::report {

namespace escp {
// The header's extern declarations give these constants external linkage; a const at namespace
// scope is otherwise local to its file.
const QByteArray advanceEighth("\x1b\x30", 2);
const QByteArray advanceSixth("\x1b\x32", 2);
const QByteArray formFeed("\x0c", 1);
const QByteArray pageLength("\x1b\x43", 2);
const QByteArray bold("\x1b\x45", 2);
const QByteArray italic("\x1b\x34", 2);
const QByteArray underline("\x1b\x2d\x31", 3);
const QByteArray expanded("\x1b\x0e", 2);
const QByteArray normal10("\x12\x1b\x50", 3);
const QByteArray compressed12("\x12\x1b\x4d", 3);
const QByteArray compressed17("\x1b\x50\x1b\x0f", 4);
const QByteArray compressed20("\x1b\x4d\x1b\x0f", 4);
const QByteArray reset("\x1b\x50\x12\x14\x1b\x35\x1b\x46\x1b\x2d\x30", 11);
const QByteArray initialise("\x1b\x40", 2);
}  // namespace escp

// Several pitch flags may be set at once; the narrowest wins.
double pitchOf(TextFont font)
{
    if (font & TextCpi20) return 20;
    if (font & TextCpi17) return 17;
    if (font & TextCpi12) return 12;
    return 10;
}

double columnsTaken(int characters, TextFont font)
{
    // May be fractional: one character at 20 cpi takes half a column, and ten take 5, or 10 when
    // expanded.
    return characters * 10.0 / pitchOf(font) * ((font & TextExpanded) ? 2 : 1);
}

QByteArray transliterate(const QString& text)
{
    QByteArray out;
    // Decomposition splits an accented letter into its base and a mark, and the mark is skipped,
    // so "é" gives "e". It can also lengthen a text, as a ligature becomes two letters, so callers
    // measure the result and not the source.
    for (QChar ch : text.normalized(QString::NormalizationForm_KD)) {
        if (ch.category() == QChar::Mark_NonSpacing) continue;
        const char16_t u = ch.unicode();
        out += (u >= 0x20 && u < 0x7f) ? char(u) : '?';
    }
    return out;
}

int charactersOnCarriage(int column, int characters, TextFont font, int columns)
{
    // Counts the characters that start inside the carriage; the last may run over its edge. From
    // column 79 of 80 at 20 cpi the starts round down to 78, 78, 79 and 79, so four are kept.
    int n = 0;
    while (n < characters && column - 1 + static_cast<int>(std::floor(columnsTaken(n, font))) < columns) ++n;
    return n;
}

QString fontNames(TextFont font)
{
    // The table's order fixes the order of the names, and segment dumps depend on it.
    static const std::pair<TextStyle, const char*> names[] = {
        {TextBold, "bold"}, {TextItalic, "italic"}, {TextUnderline, "underline"}, {TextExpanded, "expanded"},
        {TextCpi10, "cpi10"}, {TextCpi12, "cpi12"}, {TextCpi17, "cpi17"}, {TextCpi20, "cpi20"}};
    QStringList out;
    for (const auto& [style, name] : names)
        if (font & style) out << QString::fromLatin1(name);
    return out.isEmpty() ? QStringLiteral("normal") : out.join(u'+');
}

QString segmentDump(const QVector<TextPage>& pages)
{
    QString out;
    for (int p = 0; p < pages.size(); ++p) {
        struct Placed {
            int line;
            const TextSegment* segment;
        };
        QVector<Placed> placed;
        for (int l = 0; l < pages[p].lines.size(); ++l)
            for (const TextSegment& s : pages[p].lines[l]) placed.push_back({l + 1, &s});
        // Segments were gathered line by line; the job's print counter puts them back in print
        // order, which may jump up the page.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const Placed& a, const Placed& b) { return a.segment->order < b.segment->order; });
        for (const Placed& x : placed)
            out += QStringLiteral("%1 %2 %3 %4 |%5|\n")
                       .arg(p + 1, 3)
                       .arg(x.line, 3)
                       .arg(x.segment->column, 3)
                       .arg(fontNames(x.segment->font))
                       .arg(x.segment->text);
    }
    return out;
}

TextPrinter::TextPrinter(QObject* parent) : QObject(parent) {}
TextPrinter::~TextPrinter() = default;

void TextPrinter::setPageSize(int lines, int columns)
{
    // Pages already begun keep their line count, but encoding uses the latest size for the whole
    // job.
    lines_ = std::max(1, lines);
    columns_ = std::max(1, columns);
}

QString TextPrinter::kindName() const
{
    switch (kind_) {
    case TextPrinterKind::Epson: return QStringLiteral("Epson");
    case TextPrinterKind::Graphic: return QStringLiteral("Gráfico");
    case TextPrinterKind::Hp: return QStringLiteral("HP");
    case TextPrinterKind::Custom: return QStringLiteral("Modelo Personalizado - (Epson)");
    case TextPrinterKind::Rima: return QStringLiteral("Rima");
    }
    return {};
}

void TextPrinter::open()
{
    pages_.clear();
    printed_ = 0;
    open_ = true;
    jobTime_ = clock_ ? clock_() : QDateTime::currentDateTime();
    // Runs before page 1 exists: a size set here shapes that page, while a print() here is
    // ignored.
    if (onOpen) onOpen();
    pages_.push_back({});
    pages_.last().lines.resize(lines_);
    if (onNewPage) onNewPage();
}

void TextPrinter::print(int line, int column, const QString& text, TextFont font)
{
    if (!open_ || pages_.isEmpty() || line < 1 || column < 1) return;
    TextPage& page = pages_.last();
    if (line > page.lines.size()) page.lines.resize(line);
    // The counter runs through the whole job, not per page; open() sets it back to 0.
    page.lines[line - 1].push_back({column, text, font, printed_++});
}

void TextPrinter::newPage()
{
    if (!open_) return;
    // The old page is still the last one, so the footer lands on it. The flag keeps a footer that
    // itself calls newPage() from starting another footer without end.
    if (onBeforeNewPage && !inFooter_) {
        inFooter_ = true;
        onBeforeNewPage();
        inFooter_ = false;
    }
    pages_.push_back({});
    pages_.last().lines.resize(lines_);
    if (onNewPage) onNewPage();
}

void TextPrinter::close()
{
    if (!open_) return;
    if (onBeforeNewPage && !inFooter_) {
        inFooter_ = true;
        onBeforeNewPage();
        inFooter_ = false;
    }
    // Cleared after the footer, since print() refuses once the job is closed, and before sending,
    // so a job whose sending throws is already closed.
    open_ = false;
    if (preview_) {
        auto* w = new TextPreviewWindow(*this);
        // The window deletes itself on closing, which turns this guarded pointer null.
        lastPreview_ = w;
        w->show();
        return;
    }
    if (kind_ == TextPrinterKind::Graphic) printGraphic();
    else sendToPrinter();
}

TextPreviewWindow* TextPrinter::lastPreview() const { return lastPreview_.data(); }

QByteArray TextPrinter::escpStream() const
{
    QByteArray out = escp::initialise;
    // Line spacing goes before the page length because the printer counts that length in lines of
    // the current spacing.
    out += lpi_ == 8 ? escp::advanceEighth : escp::advanceSixth;
    out += escp::pageLength + char(std::min(lines_, 127));
    for (const TextPage& page : pages_) {
        // Empty lines after the last text are left out, as the form feed ends the page from
        // wherever the head stands. An empty page sends the form feed alone.
        int last = 0;
        for (int l = 0; l < page.lines.size(); ++l)
            if (!page.lines[l].isEmpty()) last = l + 1;
        for (int l = 0; l < last; ++l) {
            QVector<TextSegment> segs = page.lines[l];
            // Sorts a copy, so the page keeps its print order; texts at the same column still go
            // out in the order they were printed.
            std::stable_sort(segs.begin(), segs.end(), [](const TextSegment& a, const TextSegment& b) { return a.column < b.column; });
            for (const TextSegment& s : segs) {
                if (s.column > columns_) continue;  // wholly past the carriage
                const QByteArray text = transliterate(s.text);
                const int kept = charactersOnCarriage(s.column, text.size(), s.font, columns_);
                // Absolute position in 1/60 inch: columns of the 10-cpi grid.
                const int pos = (s.column - 1) * 6;
                out += "\x1b$";
                // Low byte first: column 51 gives 300, sent as 44 and 1.
                out += char(pos & 0xff);
                out += char(pos >> 8);
                // Same precedence as pitchOf(), so the pitch sent is the one the cut was measured
                // in.
                if (s.font & TextCpi20) out += escp::compressed20;
                else if (s.font & TextCpi17) out += escp::compressed17;
                else if (s.font & TextCpi12) out += escp::compressed12;
                else if (s.font & TextCpi10) out += escp::normal10;
                if (s.font & TextBold) out += escp::bold;
                if (s.font & TextItalic) out += escp::italic;
                if (s.font & TextUnderline) out += escp::underline;
                if (s.font & TextExpanded) out += escp::expanded;
                out += text.left(kept);
                // Styles would carry over into the next text. Plain cpi10 needs no reset, but bold
                // with cpi10 does: masking out the pitch still leaves the bold flag.
                if (s.font & ~TextCpi10) out += escp::reset;
            }
            out += "\r\n";
        }
        out += escp::formFeed;
    }
    return out;
}

QStringList TextPrinter::pageLines(int page) const
{
    QStringList out;
    if (page < 1 || page > pages_.size()) return out;
    for (const QVector<TextSegment>& line : pages_[page - 1].lines) {
        QString row(columns_, u' ');
        for (const TextSegment& s : line) {
            const QByteArray t = transliterate(s.text);
            for (int i = 0; i < t.size(); ++i) {
                // Expanded "AB" from column 1 lands on columns 1 and 3. Where compressed
                // characters share a column, the later one stays.
                const int col = s.column - 1 + static_cast<int>(std::floor(columnsTaken(i, s.font)));
                if (col >= 0 && col < columns_) row[col] = QLatin1Char(t[i]);
            }
        }
        while (row.endsWith(u' ')) row.chop(1);
        out << row;
    }
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

void sendRaw(const QByteArray& bytes, const QString& queue, const QString& outputFile)
{
    // A file name takes precedence over the queue, and nothing is then sent to a printer.
    if (!outputFile.isEmpty()) {
        QSaveFile f(outputFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(outputFile));
        return;
    }
    // Raw mode keeps the print system from converting the bytes, which would spoil the control
    // sequences.
    QStringList args{QStringLiteral("-o"), QStringLiteral("raw")};
    if (!queue.isEmpty()) args << QStringLiteral("-d") << queue;
    QProcess lp;
    lp.start(QStringLiteral("lp"), args);
    if (!lp.waitForStarted(10000))
        throw ReportError(QStringLiteral("Não foi possível enviar o relatório para a impressora."));
    lp.write(bytes);
    // lp reads the job from its standard input up to end of file; left open, it would keep
    // waiting.
    lp.closeWriteChannel();
    // Blocks the caller for up to 60 seconds. A timeout, a crash and a non-zero exit all count as
    // failure.
    if (!lp.waitForFinished(60000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
        throw ReportError(QStringLiteral("Não foi possível enviar o relatório para a impressora: %1")
                              .arg(QString::fromLocal8Bit(lp.readAllStandardError()).trimmed()));
}

void TextPrinter::sendToPrinter()
{
    // The Epson, custom (Epson), Rima and HP kinds all take the Epson
    // command set here.
    sendRaw(escpStream(), queue_, outputFile_);
}

void paintTextPage(QPainter& p, const TextPage& page, int columns, double cellWidth, double lineHeight, int markAfterLine)
{
    QFont base = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    base.setPixelSize(std::max(1, static_cast<int>(lineHeight * 0.8)));
    // Lines past the page's length are what the printer gets before the
    // form feed; the mark shows where the form itself ends.
    const bool overflow = markAfterLine > 0 && page.lines.size() > markAfterLine;
    const double markGap = overflow ? lineHeight * 0.5 : 0;
    if (overflow) {
        p.save();
        QPen pen(Qt::red);
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        const double y = markAfterLine * lineHeight + markGap / 2;
        p.drawLine(QPointF(0, y), QPointF(columns * cellWidth, y));
        p.restore();
    }
    for (int l = 0; l < page.lines.size(); ++l) {
        // With no page length given the test holds for every line, but the gap is 0 and nothing
        // moves.
        const double top = l * lineHeight + (l >= markAfterLine ? markGap : 0);
        for (const TextSegment& s : page.lines[l]) {
            QFont f = base;
            f.setBold(s.font & TextBold);
            f.setItalic(s.font & TextItalic);
            f.setUnderline(s.font & TextUnderline);
            p.setFont(f);
            const QByteArray t = transliterate(s.text);
            // Each character is centred in a cell of its own, so columns line up whatever the
            // font's widths are. A 9-pixel column gives 4.5 pixels at 20 cpi.
            const double step = cellWidth * columnsTaken(1, s.font);
            const int kept = charactersOnCarriage(s.column, t.size(), s.font, columns);
            for (int i = 0; i < kept; ++i) {
                const double x = (s.column - 1) * cellWidth + i * step;
                p.drawText(QRectF(x, top, step, lineHeight), Qt::AlignCenter, QString(QLatin1Char(t[i])));
            }
        }
    }
}

void TextPrinter::printGraphic()
{
    // Holds a printer made here; one set from outside is used but not owned. Declared before the
    // painter, so it is destroyed after it.
    std::unique_ptr<QPrinter> own;
    QPrinter* printer = graphicPrinter_;
    if (!printer) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = own.get();
    }
    QPainter p;
    if (!p.begin(printer)) throw ReportError(QStringLiteral("Não foi possível iniciar a impressão."));
    const double dpi = printer->resolution();
    for (int i = 0; i < pages_.size(); ++i) {
        // begin() already opens the first page, so asking for one there would put out a blank
        // sheet.
        if (i > 0) printer->newPage();
        paintTextPage(p, pages_[i], columns_, dpi / 10.0, dpi / lpi_);
    }
    p.end();
}

}  // namespace fiscal::report
