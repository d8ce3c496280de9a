#pragma once
// Text mode for dot-matrix printers: pages of lines and columns, texts
// placed at a line and a column of the printer's ten-characters-per-inch
// grid in a set of styles and pitches, page header and footer events, and
// the job sent as an ESC/P byte stream to a raw printer queue, or shown in
// a text preview (text_preview.h). Nothing here is a widget, so the books'
// text loaders and composers build on it without a window.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

class QPainter;
class QPrinter;

namespace fiscal::report {

// A font of the text printer: a set of these; 0 is the printer's default.
enum TextStyle : unsigned {
    TextBold = 1,
    TextItalic = 2,
    TextUnderline = 4,
    TextExpanded = 8,
    TextCpi10 = 16,
    TextCpi12 = 32,
    TextCpi17 = 64,
    TextCpi20 = 128,
};
using TextFont = unsigned;

// The printer kinds of the text mode, by menu tag.
enum class TextPrinterKind { Epson = 0, Graphic = 1, Hp = 2, Custom = 3, Rima = 4 };

struct TextSegment {
    int column = 1;       // 1-based, in the 10-cpi grid
    QString text;
    TextFont font = 0;
    int order = 0;        // place among the job's prints, from 0
};

// A page as the layout printed it. It holds at least the page's length in
// lines, and more when the layout printed past its last line (a register's
// totals block after a full page): those lines are kept, never dropped.
// Texts running past the last column are kept whole too; the carriage cuts
// them when the page is previewed or printed.
struct TextPage {
    QVector<QVector<TextSegment>> lines;  // lines[0] is line 1
};

// Characters per inch of a font (10 unless a pitch is in it), and the
// 10-cpi columns a text of n characters takes in it (expanded doubles).
double pitchOf(TextFont font);
double columnsTaken(int characters, TextFont font);
// Accents and other marks dropped; what is left outside ASCII becomes '?'.
QByteArray transliterate(const QString& text);
// How many characters of a text in a font, printed from a column, stay on
// a carriage of the given columns.
int charactersOnCarriage(int column, int characters, TextFont font, int columns);
// The names of a font's styles joined by "+" ("bold+cpi17"), "normal" for
// the printer's default font.
QString fontNames(TextFont font);
// One line per printed text, page by page in print order:
// "page line column fonts |text|", the numbers right-aligned in three
// places, the text whole as the layout printed it (past the page's length
// or its last column too). The golden format of the text layouts.
QString segmentDump(const QVector<TextPage>& pages);

// The control sequences of the Epson command set the text mode sends.
namespace escp {
extern const QByteArray advanceEighth;   // 27 48
extern const QByteArray advanceSixth;    // 27 50
extern const QByteArray formFeed;        // 12
extern const QByteArray pageLength;      // 27 67, followed by the number of lines
extern const QByteArray bold;            // 27 69
extern const QByteArray italic;          // 27 52
extern const QByteArray underline;       // 27 45 49
extern const QByteArray expanded;        // 27 14
extern const QByteArray normal10;        // 18 27 80
extern const QByteArray compressed12;    // 18 27 77
extern const QByteArray compressed17;    // 27 80 27 15
extern const QByteArray compressed20;    // 27 77 27 15
extern const QByteArray reset;           // 27 80 18 20 27 53 27 70 27 45 48
extern const QByteArray initialise;      // 27 64
}  // namespace escp

class TextPreviewWindow;

class TextPrinter : public QObject {
    Q_OBJECT
public:
    explicit TextPrinter(QObject* parent = nullptr);
    ~TextPrinter() override;

    int linesPerPage() const { return lines_; }
    int columns() const { return columns_; }
    void setPageSize(int lines, int columns);
    int linesPerInch() const { return lpi_; }
    void setLinesPerInch(int lpi) { lpi_ = lpi == 8 ? 8 : 6; }
    TextPrinterKind kind() const { return kind_; }
    void setKind(TextPrinterKind kind) { kind_ = kind; }
    QString kindName() const;

    bool preview() const { return preview_; }
    void setPreview(bool on) { preview_ = on; }
    const QString& previewCaption() const { return previewCaption_; }
    void setPreviewCaption(const QString& caption) { previewCaption_ = caption; }

    // Where a print goes: the raw queue of the printer named (the system's
    // default when empty), or a file that receives the byte stream.
    void setPrinterQueue(const QString& queue) { queue_ = queue; }
    void setOutputFile(const QString& fileName) { outputFile_ = fileName; }
    const QString& printerQueue() const { return queue_; }
    const QString& outputFile() const { return outputFile_; }
    // The printer of the graphic kind (the system's default unless set).
    void setGraphicPrinter(QPrinter* printer) { graphicPrinter_ = printer; }

    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // Events: a new job starts; a page starts (header); a page is about to
    // end (footer: before each new page and before the job closes).
    std::function<void()> onOpen;
    std::function<void()> onNewPage;
    std::function<void()> onBeforeNewPage;

    // Starts a job on page 1.
    void open();
    bool isOpen() const { return open_; }
    // Line and column from 1. A line past the page's length runs the page
    // on: the preview shows it under a mark at the page's end and the
    // printer gets it before the form feed. A text past the last column is
    // kept and cut at the carriage. Line or column 0 or less is ignored.
    void print(int line, int column, const QString& text, TextFont font = 0);
    void newPage();
    // Ends the job: the preview window when the preview is on, else the
    // printer. Throws ReportError when the printer cannot take the job.
    void close();

    int pageNumber() const { return pages_.size(); }   // the page being composed, from 1
    const QDateTime& jobTime() const { return jobTime_; }
    const QVector<TextPage>& pages() const { return pages_; }

    // The whole job as the printer receives it.
    QByteArray escpStream() const;
    // A page as text on the 10-cpi grid (compressed texts shown as they
    // would be read, one character per column), for previews and tests.
    // Lines past the page's length included.
    QStringList pageLines(int page) const;
    // The job as a segment dump (see segmentDump).
    QString segmentDump() const { return report::segmentDump(pages_); }

    TextPreviewWindow* lastPreview() const;

private:
    void sendToPrinter();
    void printGraphic();

    int lines_ = 66;
    int columns_ = 80;
    int lpi_ = 6;
    TextPrinterKind kind_ = TextPrinterKind::Epson;
    bool preview_ = false;
    QString previewCaption_ = QStringLiteral("Visualizar Impressão");
    QString queue_;
    QString outputFile_;
    QPrinter* graphicPrinter_ = nullptr;
    std::function<QDateTime()> clock_;
    bool open_ = false;
    bool inFooter_ = false;
    QDateTime jobTime_;
    QVector<TextPage> pages_;
    int printed_ = 0;
    QPointer<TextPreviewWindow> lastPreview_;
};

// Draws a text page on a painter: cellWidth per 10-cpi column, lineHeight
// per line, monospaced, each text cut at the carriage. With a page length,
// lines past it are drawn under a dashed mark at the page's end.
void paintTextPage(QPainter& painter, const TextPage& page, int columns, double cellWidth, double lineHeight,
                   int markAfterLine = 0);

// Sends bytes to a raw printer queue ("lp -o raw"), or writes them to the
// file when one is given. Throws ReportError.
void sendRaw(const QByteArray& bytes, const QString& queue, const QString& outputFile);

}  // namespace fiscal::report
