/*
 * Runs jobs of open, print, newPage and close through the text printer and checks them as page
 * records, plain lines, printer bytes, a painted preview and a PDF. Lines and columns count from
 * 1, and columns are those of a ten-cpi grid whatever the pitch of the text. A job sent to a file
 * is read back after close, which is also where a file that cannot be written is reported. The
 * preview test works on a page record built by hand, without a printer.
 */
#include "report/report_template.h"
#include "report/text_preview.h"
#include "report/text_printer.h"
#include "testsupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

using namespace fiscal::report;

TEST(TextPrinter, PitchesCountInTheTenCpiGrid)
{
    struct Case { int chars; TextFont font; double columns; };
    // The columns taken are characters * 10 / pitch, doubled for expanded type: 17 characters at
    // 17 cpi take 10, and 6 expanded ones at 12 cpi take 6 * 2 * 10 / 12 = 10.
    const Case cases[] = {
        {10, 0, 10}, {12, TextCpi12, 10}, {17, TextCpi17, 10}, {20, TextCpi20, 10},
        {124, TextCpi17, 124 * 10.0 / 17}, {5, TextExpanded, 10}, {6, TextCpi12 | TextExpanded, 10},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(columnsTaken(c.chars, c.font), c.columns) << c.chars << " " << c.font;

    TextPrinter p;
    p.setOutputFile(fiscal::test::tempDir() + QStringLiteral("/grid.prn"));
    p.open();
    p.print(1, 1, QStringLiteral("ABCDEFGHIJKLMNOPQ"), TextCpi17);  // 17 characters in 10 columns
    p.print(1, 11, QStringLiteral("X"));
    p.print(2, 3, QStringLiteral("Ação Nº 1"));
    p.print(67, 1, QStringLiteral("past the page"));
    p.print(3, 81, QStringLiteral("past the width"));
    p.close();
    // The line past the page is kept; the text past the width stays in the
    // page record but the carriage shows none of it.
    const QStringList lines = p.pageLines(1);
    ASSERT_EQ(lines.size(), 67);
    // The 17 narrow characters are squeezed into the 10 columns they cover, so the X printed at
    // column 11 is found at index 10.
    EXPECT_EQ(lines[0].size(), 11);
    EXPECT_EQ(lines[0][10], u'X');
    // Accented letters and the ordinal sign come out as plain letters, and column 3 leaves two
    // blanks in front.
    EXPECT_EQ(lines[1], QStringLiteral("  Acao No 1"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[66], QStringLiteral("past the page"));
    ASSERT_EQ(p.pages()[0].lines[2].size(), 1);
    EXPECT_EQ(p.pages()[0].lines[2][0].text, QStringLiteral("past the width"));
}

TEST(TextPrinter, LinesPastThePageRunOnBeforeTheSingleFormFeed)
{
    // A register's totals block after a full page: lines 67 to 74 of a
    // 66-line page.
    TextPrinter p;
    p.setPageSize(66, 80);
    const QString out = fiscal::test::tempDir() + QStringLiteral("/runon.prn");
    p.setOutputFile(out);
    p.open();
    for (int line = 1; line <= 74; ++line) {
        const TextFont font = line > 66 ? TextFont(TextBold) : TextFont(0);
        p.print(line, 1, QStringLiteral("Linha %1").arg(line, 2, 10, QChar(u'0')), font);
    }
    p.print(5, 75, QStringLiteral("ABCDEFGHIJ"));                 // 4 columns past the carriage
    p.print(6, 70, QStringLiteral("0123456789012345678901"), TextCpi17);  // 17 cpi: 19 of 22 stay
    p.print(7, 81, QStringLiteral("fora"));                       // wholly past it
    p.print(72, 60, QStringLiteral("Total"), TextUnderline);
    p.print(2, 1, QStringLiteral("Ação"), TextExpanded | TextItalic);
    p.close();
    // The eight lines past the page length open no second page.
    ASSERT_EQ(p.pages().size(), 1);

    fiscal::test::expectGolden(p.segmentDump().toUtf8(), QStringLiteral("report/text_runon.dump"));

    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray stream = f.readAll();
    EXPECT_EQ(stream, p.escpStream());
    EXPECT_EQ(stream.count('\x0c'), 1);
    EXPECT_TRUE(stream.endsWith("\r\n\x0c"));
    // One line end for each of the 74 lines, the last included, as the form feed comes after it.
    EXPECT_EQ(stream.count("\r\n"), 74);
    int at = 0;
    for (int line = 1; line <= 74; ++line) {
        // Each search starts where the previous label was found, so the labels must appear in line
        // order. A missing one gives -1 and fails the check below.
        const int next = stream.indexOf(QStringLiteral("Linha %1").arg(line, 2, 10, QChar(u'0')).toLatin1(), at);
        ASSERT_GT(next, at) << "line " << line;
        at = next;
    }
    EXPECT_LT(stream.indexOf("Total"), stream.indexOf('\x0c'));
    EXPECT_TRUE(stream.contains("ABCDEF\r\n"));
    EXPECT_FALSE(stream.contains("ABCDEFG"));
    // From column 70 there are 11 columns left. The 19th character starts 18 * 10 / 17 = 10.59
    // columns in and stays; the 20th would start at 11.18 and is dropped. The escape byte right
    // after the text shows where it was cut.
    EXPECT_TRUE(stream.contains("0123456789012345678\x1b"));
    EXPECT_FALSE(stream.contains("01234567890123456789"));
    EXPECT_FALSE(stream.contains("fora"));

    const QStringList lines = p.pageLines(1);
    ASSERT_EQ(lines.size(), 74);
    // Columns 75 to 80 hold six characters, so ABCDEF is what remains of the ten.
    EXPECT_EQ(lines[4], QStringLiteral("Linha 05").leftJustified(74, u' ') + QStringLiteral("ABCDEF"));
    EXPECT_EQ(lines[71].mid(59), QStringLiteral("Total"));
    EXPECT_EQ(lines[73].left(8), QStringLiteral("Linha 74"));
}

TEST(TextPrinter, PreviewShowsTheLinesPastThePageUnderAMark)
{
    TextPage page;
    page.lines.resize(12);
    page.lines[11].push_back({1, QStringLiteral("XXXXXXXX"), 0, 0});
    const double cell = 9, line = 16;
    auto paint = [&](int mark) {
        QImage img(static_cast<int>(80 * cell), static_cast<int>(14 * line), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        painter.setPen(Qt::black);
        paintTextPage(painter, page, 80, cell, line, mark);
        // The painter must let go of the image before it is returned, since it would otherwise
        // stay active until the end of the lambda.
        painter.end();
        return img;
    };
    auto redRows = [](const QImage& img) {
        QVector<int> rows;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (const QColor c = img.pixelColor(x, y); c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                    rows << y;
                    break;
                }
        return rows;
    };
    auto inked = [](const QImage& img, double top, double bottom) {
        // Pure red has a lightness of about 127, so the mark itself does not count as ink.
        for (int y = static_cast<int>(top); y < static_cast<int>(bottom) && y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y).lightness() < 100) return true;
        return false;
    };
    // A 10-line page: the mark at its end, line 12 below it.
    const QImage marked = paint(10);
    const QVector<int> rows = redRows(marked);
    ASSERT_FALSE(rows.isEmpty());
    // With 16-pixel lines, ten lines end at 160, and the mark has to stay within the next line's
    // height, up to 176.
    EXPECT_GE(rows.first(), static_cast<int>(10 * line));
    EXPECT_LE(rows.last(), static_cast<int>(11 * line));
    EXPECT_TRUE(inked(marked, 11 * line, 13 * line));
    // A page that holds all its lines shows no mark.
    EXPECT_TRUE(redRows(paint(12)).isEmpty());
}

TEST(TextPrinter, ByteStreamPlacesStylesAndEndsPages)
{
    TextPrinter p;
    p.setPageSize(10, 80);
    p.setLinesPerInch(8);
    const QString out = fiscal::test::tempDir() + QStringLiteral("/job.prn");
    p.setOutputFile(out);
    p.open();
    p.print(2, 3, QStringLiteral("Bold"), TextBold | TextCpi20);
    // Printed after the bold text but placed before it: the expected bytes follow the columns, not
    // the order of the calls.
    p.print(2, 1, QStringLiteral("é"));
    p.newPage();
    p.print(1, 11, QStringLiteral("U"), TextUnderline | TextItalic | TextExpanded);
    p.close();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Explicit lengths are needed where the bytes contain zeros, which would end a plain literal.
    // The literals are split because a hex escape takes in any hex digit that follows, as the e
    // after a zero byte would be. Positions are 6 units a column: column 3 gives 12 (0x0c) and
    // column 11 gives 60 (0x3c). The untouched first line is a bare line end.
    const QByteArray expected = QByteArray("\x1b\x40" "\x1b\x30" "\x1b\x43\x0a", 7)
        + QByteArray("\r\n")
        + QByteArray("\x1b$\x00\x00" "e", 5)
        + QByteArray("\x1b$\x0c\x00" "\x1b\x4d\x1b\x0f" "\x1b\x45" "Bold", 14)
        + QByteArray("\x1b\x50\x12\x14\x1b\x35\x1b\x46\x1b\x2d\x30", 11) + "\r\n"
        + "\x0c"
        + QByteArray("\x1b$\x3c\x00" "\x1b\x34" "\x1b\x2d\x31" "\x1b\x0e" "U", 12)
        + QByteArray("\x1b\x50\x12\x14\x1b\x35\x1b\x46\x1b\x2d\x30", 11) + "\r\n"
        + "\x0c";
    // Compared as spaced hex so that a failure shows readable bytes.
    EXPECT_EQ(f.readAll().toHex(' '), expected.toHex(' '));
}

TEST(TextPrinter, EventsFramePagesAndEachJobStartsAtPageOne)
{
    TextPrinter p;
    p.setOutputFile(fiscal::test::tempDir() + QStringLiteral("/events.prn"));
    QStringList events;
    p.onOpen = [&] { events << QStringLiteral("open"); };
    p.onNewPage = [&] { events << QStringLiteral("header %1").arg(p.pageNumber()); };
    p.onBeforeNewPage = [&] { events << QStringLiteral("footer %1").arg(p.pageNumber()); };
    for (int job = 0; job < 2; ++job) {
        p.open();
        // Opening has already run the header of page 1; newPage runs the footer of page 1 and the
        // header of page 2, and close runs the footer of page 2.
        p.newPage();
        p.close();
    }
    const QStringList oneJob{"open", "header 1", "footer 1", "header 2", "footer 2"};
    EXPECT_EQ(events, oneJob + oneJob);
    // Two pages after two jobs of two pages: opening a job clears the pages of the one before.
    EXPECT_EQ(p.pages().size(), 2);
}

TEST(TextPrinter, AJobThePrinterCannotTakeIsReported)
{
    TextPrinter p;
    p.setOutputFile(fiscal::test::tempDir() + QStringLiteral("/no/such/folder/job.prn"));
    p.open();
    p.print(1, 1, QStringLiteral("x"));
    // The open and print calls above must not throw; the missing folder comes out as an error at
    // close.
    EXPECT_THROW(p.close(), ReportError);
}

TEST(TextPrinter, GraphicKindDrawsThePagesOnAPrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = fiscal::test::tempDir() + QStringLiteral("/graphic.pdf");
    printer.setOutputFileName(file);
    TextPrinter p;
    p.setKind(TextPrinterKind::Graphic);
    // The text printer is given a pointer, so the QPrinter is declared first and outlives it.
    p.setGraphicPrinter(&printer);
    p.open();
    p.print(5, 10, QStringLiteral("PAGINA UM"), TextBold);
    p.newPage();
    p.print(5, 10, QStringLiteral("PAGINA DOIS"));
    p.close();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    // Needs the pdftotext program on the path; if it cannot be started, the wait fails and so does
    // the test.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    // The tool ends each page with a form feed, so the empty part after the last one is skipped.
    const QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    // Blanks are removed because characters placed one by one may be extracted with gaps between
    // them.
    EXPECT_TRUE(pages[0].simplified().remove(u' ').contains(QStringLiteral("PAGINAUM")));
    EXPECT_TRUE(pages[1].simplified().remove(u' ').contains(QStringLiteral("PAGINADOIS")));
}
