#include "report/report_template.h"
#include "report/text_printer.h"
#include "testsupport.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

using namespace fiscal::report;

TEST(TextPrinter, PitchesCountInTheTenCpiGrid)
{
    struct Case { int chars; TextFont font; double columns; };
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
    const QStringList lines = p.pageLines(1);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 11);
    EXPECT_EQ(lines[0][10], u'X');
    EXPECT_EQ(lines[1], QStringLiteral("  Acao No 1"));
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
    p.print(2, 1, QStringLiteral("é"));
    p.newPage();
    p.print(1, 11, QStringLiteral("U"), TextUnderline | TextItalic | TextExpanded);
    p.close();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray expected = QByteArray("\x1b\x40" "\x1b\x30" "\x1b\x43\x0a", 7)
        + QByteArray("\r\n")
        + QByteArray("\x1b$\x00\x00" "e", 5)
        + QByteArray("\x1b$\x0c\x00" "\x1b\x4d\x1b\x0f" "\x1b\x45" "Bold", 14)
        + QByteArray("\x1b\x50\x12\x14\x1b\x35\x1b\x46\x1b\x2d\x30", 11) + "\r\n"
        + "\x0c"
        + QByteArray("\x1b$\x3c\x00" "\x1b\x34" "\x1b\x2d\x31" "\x1b\x0e" "U", 12)
        + QByteArray("\x1b\x50\x12\x14\x1b\x35\x1b\x46\x1b\x2d\x30", 11) + "\r\n"
        + "\x0c";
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
        p.newPage();
        p.close();
    }
    const QStringList oneJob{"open", "header 1", "footer 1", "header 2", "footer 2"};
    EXPECT_EQ(events, oneJob + oneJob);
    EXPECT_EQ(p.pages().size(), 2);
}

TEST(TextPrinter, AJobThePrinterCannotTakeIsReported)
{
    TextPrinter p;
    p.setOutputFile(fiscal::test::tempDir() + QStringLiteral("/no/such/folder/job.prn"));
    p.open();
    p.print(1, 1, QStringLiteral("x"));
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
    p.setGraphicPrinter(&printer);
    p.open();
    p.print(5, 10, QStringLiteral("PAGINA UM"), TextBold);
    p.newPage();
    p.print(5, 10, QStringLiteral("PAGINA DOIS"));
    p.close();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].simplified().remove(u' ').contains(QStringLiteral("PAGINAUM")));
    EXPECT_TRUE(pages[1].simplified().remove(u' ').contains(QStringLiteral("PAGINADOIS")));
}
