/*
 * Prints the sample listing to a file on several devices and checks the bytes that come out, then
 * paints small hand-built pages and checks their pixels. The export tests go through exportTo,
 * which binds the data, prints and returns the file's contents; the spreadsheet test cuts those
 * bytes into records and reads labels and doubles from them. Expected totals come from a second
 * SampleData, which works because the sample is built the same way every time. The render tests
 * use neither the template nor the sample data.
 */
#include "report/report.h"
#include "report/report_export.h"
#include "report/report_render.h"
#include "report_fixture.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::report;
using fiscal::report::test::SampleData;

namespace {

QByteArray exportTo(const QString& device, const QString& fileName)
{
    // Declared before the report and alive until print returns, because bind hands the report
    // pointers to the data sets inside it.
    SampleData data;
    Report r;
    r.setTemplateFile(fiscal::report::test::sampleTemplate());
    data.bind(r);
    r.setDeviceType(device);
    r.setAllowPrintToFile(true);
    const QString file = fiscal::test::tempDir() + u'/' + fileName;
    r.setTextFileName(file);
    r.print();
    QFile f(file);
    // A file that cannot be opened gives an empty array, which the callers' own assertions turn
    // into a failure.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// One record of a spreadsheet file. The id 0xFFFF with no data is the mark records() stores for a
// record whose length runs past the end of the bytes.
struct Record {
    quint16 id;
    QByteArray data;
};

// Lotus and Excel BIFF files are both runs of (id, length, data) records.
QVector<Record> records(const QByteArray& b)
{
    QVector<Record> out;
    int i = 0;
    while (i + 4 <= b.size()) {
        const quint16 id = qFromLittleEndian<quint16>(b.constData() + i);
        const quint16 len = qFromLittleEndian<quint16>(b.constData() + i + 2);
        // A record of length 8 at offset 0 needs 12 bytes. If there are only 10, the mark is
        // stored and the walk ends, so the last id differs from the closing id the test expects.
        if (i + 4 + len > b.size()) { out.push_back({0xFFFF, {}}); break; }
        out.push_back({id, b.mid(i + 4, len)});
        i += 4 + len;
    }
    return out;
}

// Reads the bits as a little-endian integer first, so the result does not depend on the byte order
// of the machine, and copies them with memcpy because the offset need not be aligned. The caller
// must pass at least offset + 8 bytes.
double readDouble(const QByteArray& d, int offset)
{
    const quint64 bits = qFromLittleEndian<quint64>(d.constData() + offset);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace

TEST(ReportExport, HtmlKindsHoldTheTextsAndPageLinks)
{
    SampleData data;
    // The groups add up to 8405.1480 and 17066.3610, so the total is 25471.5090 before it is
    // formatted to two decimals.
    const QString total = formatNumber(QStringLiteral(",0.00"), data.group1 + data.group2, {});
    const QString plain = QString::fromUtf8(exportTo(QStringLiteral("HTMLFile"), QStringLiteral("Listagem.HTML")));
    const QString css = QString::fromUtf8(exportTo(QStringLiteral("CSS2File"), QStringLiteral("Listagem.HTM")));
    for (const QString& h : {plain, css}) {
        ASSERT_FALSE(h.isEmpty());
        EXPECT_TRUE(h.contains(QStringLiteral("Comércio Exemplo Ltda")));
        EXPECT_TRUE(h.contains(total));
        // Finding a link forward to page 2 and one back to page 1 also shows that the listing ran
        // past a single page.
        EXPECT_TRUE(h.contains(QStringLiteral("<a href=\"#page2\">&gt;&gt;</a>")));
        EXPECT_TRUE(h.contains(QStringLiteral("<a href=\"#page1\">&lt;&lt;</a>")));
    }
    EXPECT_TRUE(plain.contains(QStringLiteral("<table>")));
    EXPECT_TRUE(css.contains(QStringLiteral("position: absolute")));
    // The number of the style class is left open, since it may change with the order in which
    // fonts are met.
    EXPECT_TRUE(css.contains(QRegularExpression(QStringLiteral("\\.f\\d+ \\{ font-family: \"DejaVu Sans\"; font-size: 14pt; font-weight: bold;"))));
}

TEST(ReportExport, RtfIsWindows1252WithPositionedFrames)
{
    const QByteArray rtf = exportTo(QStringLiteral("RTFFile"), QStringLiteral("Listagem.RTF"));
    ASSERT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    // In Windows-1252 the letter ç is the byte E7, which RTF writes as a hex escape.
    EXPECT_TRUE(rtf.contains("Listagem de Lan\\'e7amentos"));
    EXPECT_TRUE(rtf.contains("\\pvpg\\phpg\\posx"));
    EXPECT_TRUE(rtf.contains("\\page"));
    EXPECT_TRUE(rtf.trimmed().endsWith('}'));
    // Raw bytes are counted, so a single escaped brace in a sample text would upset the balance as
    // well.
    EXPECT_EQ(rtf.count('{'), rtf.count('}'));
}

TEST(ReportExport, PicturesOpenAsTheirFormat)
{
    struct Case { const char* file; QByteArray format; };
    for (const Case& c : {Case{"Listagem.BMP", "bmp"}, Case{"Listagem.JPG", "jpeg"}}) {
        const QByteArray bytes = exportTo(QStringLiteral("GraphicFile"), QString::fromLatin1(c.file));
        ASSERT_FALSE(bytes.isEmpty()) << c.file;
        QImageReader reader(fiscal::test::tempDir() + u'/' + QString::fromLatin1(c.file));
        EXPECT_EQ(reader.format(), c.format);
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull());
        // All pages, one under the other, at 96 dpi.
        EXPECT_EQ(img.width(), 794);
        // An A4 height of 297 mm at 96 dpi is 1122.5 pixels, so 1122 for each of two pages allows
        // for rounding either way.
        EXPECT_GE(img.height(), 2 * 1122);
        // The bitmap must read back with an 8-bit palette; the pixel layout of the JPEG is left
        // open.
        if (c.format == "bmp") EXPECT_EQ(img.format(), QImage::Format_Indexed8);
    }
}

TEST(ReportExport, SpreadsheetsHoldLabelsAndNumbers)
{
    SampleData data;
    // Looked up below by exact equality, so the cell must hold 25471.509 with all its decimals,
    // not the two-decimal text of the listing.
    const double grand = (data.group1 + data.group2).toDouble();
    struct Case { const char* device; const char* file; quint16 bof; quint16 bofVersion; quint16 label; quint16 number; quint16 eof; };
    const Case cases[] = {
        {"ExcelFile", "Listagem.XLS", 0x0009, 0x0002, 0x0004, 0x0003, 0x000A},
        {"LotusFile", "Listagem.WK1", 0x0000, 0x0406, 0x000F, 0x000E, 0x0001},
        {"QuattroFile", "Listagem.WQ1", 0x0000, 0x5120, 0x000F, 0x000E, 0x0001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QVector<Record> recs = records(exportTo(QString::fromLatin1(c.device), QString::fromLatin1(c.file)));
        // Stops here on an empty or cut file, because first() and last() need at least one record.
        ASSERT_GE(recs.size(), 3);
        EXPECT_EQ(recs.first().id, c.bof);
        EXPECT_EQ(qFromLittleEndian<quint16>(recs.first().data.constData()), c.bofVersion);
        EXPECT_EQ(recs.last().id, c.eof);
        QStringList labels;
        QVector<double> numbers;
        const bool excel = c.bof == 0x0009;
        for (const Record& r : recs) {
            if (r.id == c.label) {
                // An Excel label has its length in byte 7 and its text from byte 8; the cast keeps
                // a length above 127 from turning negative. The other two formats have 5 bytes
                // before the text and a closing zero after it: the 12 characters of 'Total geral
                // with its prefix make 18 bytes, and 18 - 6 = 12.
                const QByteArray s = excel ? r.data.mid(8, static_cast<unsigned char>(r.data[7])) : r.data.mid(5, r.data.size() - 6);
                labels << QString::fromLatin1(s);
            } else if (r.id == c.number) {
                numbers << readDouble(r.data, excel ? 7 : 5);
            }
        }
        // In the Lotus family the first character of a label sets its alignment: an apostrophe for
        // left, a caret for centred.
        EXPECT_TRUE(labels.contains(excel ? QStringLiteral("Total geral") : QStringLiteral("'Total geral")));
        EXPECT_TRUE(labels.contains(excel ? QStringLiteral("Listagem de Lan\u00e7amentos") : QStringLiteral("^Listagem de Lan\u00e7amentos")));
        EXPECT_TRUE(numbers.contains(grand)) << grand;
        // No posting carries 70 in a field. It equals the number of postings, and it must be
        // stored as a numeric cell, not as a label.
        EXPECT_TRUE(numbers.contains(70.0));
    }
}

// A text wider than its box (a long revenue description on a payment
// document) stays inside the box instead of running over its neighbour.
TEST(ReportRender, ATextWiderThanItsBoxStaysInsideIt)
{
    Document doc;
    doc.pageSize = QSizeF(120, 20);
    doc.pages.resize(1);
    DrawOp op;
    op.kind = DrawOp::Text;
    op.rect = QRectF(2, 5, 40, 7);
    op.text = QStringLiteral("RETENCAO PIS/COFINS/CSLL - PJ DE DIREITO PRIVADO");
    doc.pages[0].ops.push_back(op);
    const double pxPerMm = 8;
    QImage img(QSize(120 * pxPerMm, 20 * pxPerMm), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&img);
        paintPage(p, doc, 0, pxPerMm);
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Pixels lighter than mid-grey are not counted as ink, which leaves out the faint
            // edges of smoothed letters.
            if (qGray(img.pixel(x, y)) > 128) continue;
            (x <= (2 + 40) * pxPerMm + 1 ? inside : outside)++;
        }
    // Without this check a page left blank would pass. The box ends at 42 mm, or pixel 336, and
    // one more pixel is tolerated.
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

// A page sets a font or a pen only when it changes: each text must still come
// out as it does alone on a page, whatever was drawn before it (a bold
// heading, a rule with its own pen, a wrapped text in a smaller type, a
// coloured text).
TEST(ReportRender, EachTextLooksAsItDoesAloneWhateverWasDrawnBefore)
{
    auto text = [](QRectF r, const char* t, FontStyle f, QColor c = Qt::black) {
        DrawOp op;
        op.kind = DrawOp::Text;
        op.rect = r;
        op.text = QString::fromUtf8(t);
        op.font = f;
        op.color = c;
        return op;
    };
    // The three styles differ in size and also in family or flags, so that one carried over to the
    // next text would show.
    const FontStyle body{QStringLiteral("DejaVu Sans"), 8, false, false, false};
    const FontStyle bold{QStringLiteral("DejaVu Sans"), 11, true, false, false};
    const FontStyle mono{QStringLiteral("DejaVu Sans Mono"), 7, false, true, true};
    DrawOp rule;
    rule.kind = DrawOp::Line;
    rule.rect = QRectF(QPointF(2, 36), QPointF(118, 36));
    rule.penWidth = 1.5;
    // Boxes apart, so that what a text draws (a wrapped one spills a box's
    // height above and below) lies in no other's region.
    const std::vector<DrawOp> ops{
        text({2, 2, 110, 6}, "REGISTRO DE ENTRADAS", bold),
        text({2, 10, 60, 5}, "Fornecedor de bebidas do Recôncavo", body),
        text({2, 22, 20, 5}, "DISTRIBUIDORA DE PRODUTOS ALIMENTÍCIOS DO RECÔNCAVO", body),  // wraps, smaller
        text({30, 22, 60, 5}, "1.234.567,89", body),
        rule,
        text({2, 40, 60, 5}, "Depois da linha", body),
        text({2, 48, 60, 5}, "Código 1.102", mono, Qt::darkBlue),
        text({2, 57, 110, 6}, "REGISTRO DE ENTRADAS", bold),
    };
    const double pxPerMm = 6;
    auto render = [&](const std::vector<DrawOp>& list) {
        Document doc;
        doc.pageSize = QSizeF(120, 66);
        doc.pages.resize(1);
        for (const DrawOp& op : list) doc.pages[0].ops.push_back(op);
        // The page image is asked for in dots per inch: 6 pixels per mm times 25.4 is 152.4.
        return pageImage(doc, 0, pxPerMm * 25.4);
    };
    const QImage whole = render(ops);
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].kind != DrawOp::Text) continue;
        const QImage alone = render({ops[i]});
        // The text's own region: its box and a millimetre around it, or the
        // band a wrapped text may reach.
        const QRectF box = ops[i].rect;
        // Index 2 is the wrapped text, so this number must follow if the list is reordered. Its
        // box runs from 22 to 27 mm and its band from 17 to 32, clear of the text that ends at 15
        // and the rule at 36.
        const QRectF reach = i == 2 ? QRectF(box.left(), box.top() - box.height(), box.width(), box.height() * 3)
                                    : box.adjusted(-1, -1, 1, 1);
        // Millimetres become pixels here. The box at (2, 10) sized 60 by 5, widened by 1, runs
        // from (1, 9) to (63, 16), which is pixels (6, 54) to (378, 96).
        const QRect region((reach.topLeft() * pxPerMm).toPoint(), (reach.bottomRight() * pxPerMm).toPoint());
        EXPECT_EQ(whole.copy(region), alone.copy(region)) << ops[i].text.toStdString();
    }
}
