/*
 * Writes laid-out pages as HTML, RTF or binary spreadsheets. The table HTML and the spreadsheets
 * go through buildGrid, which turns millimetre positions into rows and columns; the CSS HTML and
 * the RTF place each text by its own rectangle. Each writer builds its whole output in memory and
 * calls writeFile last, so an error thrown earlier leaves the disk untouched. Grid cells point
 * into the Document's draw operations, so the Document must stay alive and unchanged while its
 * grid is used.
 */
#include "report/report_export.h"

#include "report/report_format.h"
#include "text/cp1252.h"

#include <QBuffer>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <cmath>

namespace fiscal::report {

namespace {

void writeFile(const QString& fileName, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and gives it the real name only in commit(), so after a
    // failure a file that was already there keeps its old content.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
}

QString html(const QString& s) { return s.toHtmlEscaped(); }

QString mm(double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); }

double anchorOf(const DrawOp& op)
{
    // A text 30 mm wide starting at 10 mm is anchored at 40 when right-aligned, at 25 when centred
    // and at 10 otherwise.
    if (op.align & Qt::AlignRight) return op.rect.right();
    if (op.align & Qt::AlignHCenter) return op.rect.center().x();
    return op.rect.left();
}

QString cssAlign(Qt::Alignment a)
{
    if (a & Qt::AlignRight) return QStringLiteral("right");
    if (a & Qt::AlignHCenter) return QStringLiteral("center");
    return QStringLiteral("left");
}

QString navigation(int page, int pages)
{
    // page counts from 0 but the anchors from 1: page index 2 links back to #page2 and forward to
    // #page4. The first and last pages show a plain arrow instead.
    QString s = QStringLiteral("<p class=\"nav\">");
    if (page > 0) s += QStringLiteral("<a href=\"#page%1\">&lt;&lt;</a> ").arg(page);
    else s += QStringLiteral("&lt;&lt; ");
    if (page + 1 < pages) s += QStringLiteral("<a href=\"#page%1\">&gt;&gt;</a>").arg(page + 2);
    else s += QStringLiteral("&gt;&gt;");
    return s + QStringLiteral("</p>\n");
}

QString head(const Document& doc, const QString& style)
{
    // The two-argument arg() fills both places in one pass, so a percent sign in the title is not
    // taken for a place marker.
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n%2</style>\n</head>\n<body>\n")
        .arg(html(doc.title), style);
}

}  // namespace

SheetGrid buildGrid(const Document& doc)
{
    SheetGrid g;
    // Columns: anchors closer than 2 mm are one column.
    QVector<double> anchors;
    for (const Page& p : doc.pages)
        for (const DrawOp& op : p.ops)
            if (op.kind == DrawOp::Text && !op.text.trimmed().isEmpty()) anchors << anchorOf(op);
    std::sort(anchors.begin(), anchors.end());
    QVector<double> columns;
    // The distance is taken from the last column opened, not from the previous anchor: 10, 11.5
    // and 12.5 give the columns 10 and 12.5.
    for (double a : anchors)
        if (columns.isEmpty() || a - columns.last() > 2.0) columns << a;
    // Takes the nearest column, the leftmost on a tie. That need not be the one an anchor was
    // merged into above: 11.5 lies nearer to 12.5 than to 10.
    auto columnOf = [&columns](double a) {
        int best = 0;
        for (int i = 0; i < columns.size(); ++i)
            if (std::abs(columns[i] - a) < std::abs(columns[best] - a)) best = i;
        return best;
    };
    g.columns = columns.size();
    for (const Page& p : doc.pages) {
        // A page without texts adds no rows, so its first row equals the next page's and its range
        // is empty.
        g.pageFirstRow << g.rows;
        QVector<const DrawOp*> texts;
        for (const DrawOp& op : p.ops)
            if (op.kind == DrawOp::Text && !op.text.trimmed().isEmpty()) texts << &op;
        // The stable sort keeps texts with the same top in drawing order, which is then the order
        // in which texts sharing a cell are joined.
        std::stable_sort(texts.begin(), texts.end(), [](const DrawOp* a, const DrawOp* b) {
            return a->rect.top() < b->rect.top();
        });
        double rowTop = -1e9;
        QMap<int, SheetCell> row;
        // QMap iterates by key, so a row's cells come out in column order whatever order they were
        // added in. writeHtml depends on this. The early return keeps an empty row from being
        // counted.
        auto flush = [&]() {
            if (row.isEmpty()) return;
            for (const SheetCell& c : row) g.cells << c;
            row.clear();
            ++g.rows;
        };
        for (const DrawOp* op : texts) {
            // Measured from the row's first text, so small steps cannot add up: tops of 20, 20.8
            // and 21.2 give one row at 20 and another at 21.2.
            if (op->rect.top() - rowTop > 1.0) {
                flush();
                rowTop = op->rect.top();
            }
            const int col = columnOf(anchorOf(*op));
            SheetCell& c = row[col];
            if (c.op) {  // two texts in one cell: joined, no longer a number
                c.text += u' ' + op->text;
                c.value = QVariant();
            } else {
                c.row = g.rows;
                c.column = col;
                c.text = op->text;
                c.value = op->value;
                c.align = op->align;
                c.op = op;
            }
        }
        flush();
    }
    return g;
}

void writeHtml(const Document& doc, const QString& fileName)
{
    const SheetGrid g = buildGrid(doc);
    QString out = head(doc, QStringLiteral("table { border-collapse: collapse; }\ntd { padding: 1px 6px; white-space: nowrap; }\n"));
    const int pages = doc.pages.size();
    // Not reset between pages: the cells are sorted by row, and each page's rows follow those of
    // the page before.
    int cell = 0;
    for (int p = 0; p < pages; ++p) {
        const int lastRow = p + 1 < pages ? g.pageFirstRow[p + 1] : g.rows;
        out += QStringLiteral("<a name=\"page%1\"></a>\n").arg(p + 1);
        out += navigation(p, pages);
        out += QStringLiteral("<table>\n");
        for (int r = g.pageFirstRow[p]; r < lastRow; ++r) {
            out += QStringLiteral("<tr>");
            int col = 0;
            while (cell < g.cells.size() && g.cells[cell].row == r) {
                const SheetCell& c = g.cells[cell++];
                // Empty cells hold the place of columns without text: with cells in columns 1 and
                // 4, one comes first and two stand between them.
                for (; col < c.column; ++col) out += QStringLiteral("<td></td>");
                QString text = html(c.text);
                if (c.op->font.bold) text = QStringLiteral("<b>%1</b>").arg(text);
                if (c.op->font.italic) text = QStringLiteral("<i>%1</i>").arg(text);
                if (c.op->font.underline) text = QStringLiteral("<u>%1</u>").arg(text);
                out += QStringLiteral("<td align=\"%1\">%2</td>").arg(cssAlign(c.align), text);
                ++col;
            }
            out += QStringLiteral("</tr>\n");
        }
        out += QStringLiteral("</table>\n<hr>\n");
    }
    out += QStringLiteral("</body>\n</html>\n");
    writeFile(fileName, out.toUtf8());
}

void writeCssHtml(const Document& doc, const QString& fileName)
{
    // Each distinct style becomes one class, named by its position in this list. The list grows
    // while the body is built, so the style sheet can only be put together after the last page.
    QStringList fonts;
    auto fontClass = [&fonts](const FontStyle& f) {
        const QString css = QStringLiteral("font-family: \"%1\"; font-size: %2pt; font-weight: %3; font-style: %4; text-decoration: %5;")
                                .arg(f.family).arg(f.size).arg(f.bold ? u"bold" : u"normal")
                                .arg(f.italic ? u"italic" : u"normal").arg(f.underline ? u"underline" : u"none");
        int i = fonts.indexOf(css);
        if (i < 0) { fonts << css; i = fonts.size() - 1; }
        return QStringLiteral("f%1").arg(i);
    };
    QString body;
    const int pages = doc.pages.size();
    for (int p = 0; p < pages; ++p) {
        body += QStringLiteral("<a name=\"page%1\"></a>\n").arg(p + 1);
        body += navigation(p, pages);
        body += QStringLiteral("<div class=\"page\" style=\"width: %1; height: %2;\">\n")
                    .arg(mm(doc.pageSize.width()), mm(doc.pageSize.height()));
        for (const DrawOp& op : doc.pages[p].ops) {
            const QRectF& r = op.rect;
            switch (op.kind) {
            case DrawOp::Text:
                body += QStringLiteral("<div class=\"%1\" style=\"left: %2; top: %3; width: %4; height: %5; line-height: %5; text-align: %6; color: %7;\">%8</div>\n")
                            .arg(fontClass(op.font), mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()),
                                 cssAlign(op.align), op.color.name(), html(op.text));
                break;
            case DrawOp::Line: {
                // normalized() makes the sizes positive for a line drawn leftwards or upwards. The
                // stroke is one border of an empty div: from (10, 20) to (10, 50) the width is 0
                // and the height 30, so it is a left border 30 mm high.
                const QRectF n = r.normalized();
                const bool vertical = n.width() < n.height();
                body += QStringLiteral("<div style=\"left: %1; top: %2; width: %3; height: %4; %5: %6 solid %7;\"></div>\n")
                            .arg(mm(n.left()), mm(n.top()), mm(vertical ? 0 : n.width()), mm(vertical ? n.height() : 0),
                                 vertical ? u"border-left" : u"border-top", mm(op.penWidth), op.color.name());
                break;
            }
            case DrawOp::Box:
                body += QStringLiteral("<div style=\"left: %1; top: %2; width: %3; height: %4; border: %5 solid %6;%7\"></div>\n")
                            .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()), mm(op.penWidth), op.color.name(),
                                 op.fill.isValid() ? QStringLiteral(" background: %1;").arg(op.fill.name()) : QString());
                break;
            case DrawOp::Image: {
                QByteArray png;
                QBuffer buf(&png);
                buf.open(QIODevice::WriteOnly);
                op.image.save(&buf, "PNG");
                body += QStringLiteral("<img style=\"left: %1; top: %2; width: %3; height: %4;\" src=\"data:image/png;base64,%5\">\n")
                            .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()), QString::fromLatin1(png.toBase64()));
                break;
            }
            }
        }
        body += QStringLiteral("</div>\n");
    }
    QString style = QStringLiteral(
        "body { background: #e0e0e0; }\n"
        ".page { position: relative; background: white; margin: 0 0 8mm 0; overflow: hidden; }\n"
        ".page div, .page img { position: absolute; box-sizing: border-box; white-space: nowrap; }\n");
    for (int i = 0; i < fonts.size(); ++i) style += QStringLiteral(".f%1 { %2 }\n").arg(i).arg(fonts[i]);
    writeFile(fileName, (head(doc, style) + body + QStringLiteral("</body>\n</html>\n")).toUtf8());
}

namespace {

QByteArray rtfText(const QString& s)
{
    QByteArray out;
    for (QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') { out += '\\'; out += char(u); }
        else if (u >= 0x20 && u < 0x80) out += char(u);
        else {
            const QByteArray b = text::toCp1252(QString(ch));
            if (b != "?") out += "\\'" + QByteArray::number(static_cast<unsigned char>(b[0]), 16).rightJustified(2, '0');
            else out += "\\u" + QByteArray::number(static_cast<short>(u)) + '?';
        }
    }
    return out;
}

// An inch is 1440 twips or 25.4 mm, so 210 mm gives 11906.
int twips(double millimetres) { return qRound(millimetres * 1440.0 / 25.4); }

}  // namespace

void writeRtf(const Document& doc, const QString& fileName)
{
    // A family's position in this list is its number both in the font table and in each text's \f,
    // so the order must not change in between.
    QStringList families;
    for (const Page& p : doc.pages)
        for (const DrawOp& op : p.ops)
            if (op.kind == DrawOp::Text && !families.contains(op.font.family)) families << op.font.family;
    if (families.isEmpty()) families << QStringLiteral("Arial");
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl";
    for (int i = 0; i < families.size(); ++i) out += "{\\f" + QByteArray::number(i) + "\\fnil " + rtfText(families[i]) + ";}";
    out += "}\n{\\info{\\title " + rtfText(doc.title) + "}}\n";
    out += "\\paperw" + QByteArray::number(twips(doc.pageSize.width())) + "\\paperh" + QByteArray::number(twips(doc.pageSize.height()));
    out += "\\margl0\\margr0\\margt0\\margb0\n";
    for (int p = 0; p < doc.pages.size(); ++p) {
        for (const DrawOp& op : doc.pages[p].ops) {
            if (op.kind != DrawOp::Text || op.text.isEmpty()) continue;
            const QRectF& r = op.rect;
            // \pard drops the previous paragraph's frame before the new one is set. A negative
            // \absh is an exact height, while zero would mean automatic, hence the minimum of 1.
            out += "\\pard\\pvpg\\phpg\\posx" + QByteArray::number(twips(r.left())) + "\\posy" + QByteArray::number(twips(r.top()))
                 + "\\absw" + QByteArray::number(std::max(twips(r.width()), 1)) + "\\absh-" + QByteArray::number(std::max(twips(r.height()), 1));
            out += (op.align & Qt::AlignRight) ? "\\qr" : (op.align & Qt::AlignHCenter) ? "\\qc" : "\\ql";
            // \fs counts half points: 8.5 pt is written as 17.
            out += "\\f" + QByteArray::number(families.indexOf(op.font.family)) + "\\fs" + QByteArray::number(qRound(op.font.size * 2));
            if (op.font.bold) out += "\\b";
            if (op.font.italic) out += "\\i";
            if (op.font.underline) out += "\\ul";
            // The space ends the last control word; without it, a text starting with digits would
            // run into the font size. \plain keeps bold, italic and underline from reaching the
            // next text.
            out += ' ' + rtfText(op.text) + "\\plain\\par\n";
        }
        out += "\\pard\\plain\\par\n";
        if (p + 1 < doc.pages.size()) out += "\\page\n";
    }
    out += "}\n";
    writeFile(fileName, out);
}

namespace {

void put16(QByteArray& b, quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); }
void putDouble(QByteArray& b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char c[8];
    qToLittleEndian(bits, c);
    b.append(c, 8);
}
void record(QByteArray& out, quint16 id, const QByteArray& data)
{
    // The spreadsheet kinds share this layout of id, length and data. The length has 16 bits, and
    // the cuts made to labels below keep the data well under that.
    put16(out, id);
    put16(out, static_cast<quint16>(data.size()));
    out += data;
}

}  // namespace

void writeSpreadsheet(const Document& doc, const QString& fileName, SheetKind kind)
{
    const SheetGrid g = buildGrid(doc);
    const int maxRows = kind == SheetKind::Excel ? 16384 : 8192;
    // Checked first, because row and column numbers are narrowed to 16 bits below.
    if (g.rows > maxRows || g.columns > 256)
        throw ReportError(QStringLiteral("O relatório não cabe numa planilha deste tipo (\"%1\").").arg(fileName));
    QByteArray out;
    // Without the lower bound an empty grid would give -1, stored as 65535.
    const quint16 lastRow = static_cast<quint16>(std::max(g.rows - 1, 0));
    const quint16 lastCol = static_cast<quint16>(std::max(g.columns - 1, 0));
    if (kind == SheetKind::Excel) {
        QByteArray bof;
        put16(bof, 0x0002);
        put16(bof, 0x0010);  // worksheet
        record(out, 0x0009, bof);
        QByteArray cp;
        put16(cp, 1252);
        record(out, 0x0042, cp);
        QByteArray dim;
        // This record takes the end as one past the last row and column, so the counts go in
        // unchanged; the range record of the other kinds takes the last indexes.
        put16(dim, 0); put16(dim, static_cast<quint16>(g.rows)); put16(dim, 0); put16(dim, static_cast<quint16>(g.columns));
        record(out, 0x0000, dim);
        for (const SheetCell& c : g.cells) {
            QByteArray d;
            put16(d, static_cast<quint16>(c.row));
            put16(d, static_cast<quint16>(c.column));
            d.append(3, '\0');
            // amountOf also parses strings, so isNumeric is needed to keep a string value that
            // looks like a number as a label. A joined cell has no value and becomes a label too.
            if (const auto amount = amountOf(c.value); amount && isNumeric(c.value)) {
                putDouble(d, amount->toDouble());
                record(out, 0x0003, d);
            } else {
                // The length below is a single byte, so the converted text is cut at 255.
                const QByteArray s = text::toCp1252(c.text).left(255);
                d += char(s.size());
                d += s;
                record(out, 0x0004, d);
            }
        }
        record(out, 0x000A, {});
    } else {
        QByteArray bof;
        put16(bof, kind == SheetKind::Lotus ? 0x0406 : 0x5120);
        record(out, 0x0000, bof);
        QByteArray range;
        put16(range, 0); put16(range, 0); put16(range, lastCol); put16(range, lastRow);
        record(out, 0x0006, range);
        for (const SheetCell& c : g.cells) {
            QByteArray d;
            d += char(0xFF);  // default format
            put16(d, static_cast<quint16>(c.column));
            put16(d, static_cast<quint16>(c.row));
            if (const auto amount = amountOf(c.value); amount && isNumeric(c.value)) {
                putDouble(d, amount->toDouble());
                record(out, 0x000E, d);
            } else {
                // In these formats a label's first character sets its alignment: a double quote
                // for right, a caret for centre, an apostrophe for left.
                const char prefix = (c.align & Qt::AlignRight) ? '"' : (c.align & Qt::AlignHCenter) ? '^' : '\'';
                d += prefix;
                d += text::toCp1252(c.text).left(239);
                d += '\0';
                record(out, 0x000F, d);
            }
        }
        record(out, 0x0001, {});
    }
    writeFile(fileName, out);
}

}  // namespace fiscal::report
