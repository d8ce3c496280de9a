/*
 * Turns pages laid out in millimetres into drawing calls, and wraps that for an image, a printer,
 * a PDF file and a picture of stacked pages. Each output sets up its device, works out its pixels
 * per millimetre and opens a painter; the inner paintPage then replays a page's operations in
 * order. Outputs with several pages pass one PaintCache from page to page, which holds good only
 * for one device at one scale. The PDF is finished and closed first, and its document info is then
 * appended to the file. Failures to start or write an output leave as ReportError.
 */
#include "report/report_render.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImageWriter>
#include <QPageSize>
#include <QPaintDevice>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>

#include <cmath>
#include <deque>

namespace fiscal::report {

namespace {

// The point size is scaled so that the text comes out at its true size on the page, whatever
// resolution the device reports. A 10 pt style drawn at 192 dpi on a 96 dpi device becomes 20 pt,
// which Qt turns into about 26.7 pixels, and that is 10/72 inch at 192 dpi.
QFont fontFor(const FontStyle& style, const QPaintDevice* device, double dotsPerInch)
{
    QFont f(style.family);
    // Qt turns points into pixels with the device's own resolution; the
    // page is drawn at dotsPerInch.
    const int logical = device ? device->logicalDpiY() : 72;
    f.setPointSizeF(style.size * dotsPerInch / (logical > 0 ? logical : 72));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Colour is no part of a style: it lives in the pen, so texts that differ only in colour share one
// font and its metrics. The family, the one string, is compared last.
bool sameStyle(const FontStyle& a, const FontStyle& b)
{
    return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline
           && a.family == b.family;
}

// A page holds a handful of styles over thousands of texts: each font and
// its metrics are made once per page, and the widest Latin-1 glyph of the
// font bounds a text's width without measuring it.
struct PageFont {
    FontStyle style;
    QFont font;
    QFontMetricsF metrics;
    double widestLatin1 = 0;

    PageFont(const FontStyle& s, const QPaintDevice* device, double dpi)
        : style(s), font(fontFor(s, device, dpi)), metrics(font, const_cast<QPaintDevice*>(device))
    {
        for (char16_t c = 0x20; c <= 0xFF; ++c) {
            // 0x7F to 0x9F are control characters without a glyph of their own, so they must not
            // influence the bound.
            if (c >= 0x7F && c < 0xA0) continue;
            widestLatin1 = std::max(widestLatin1, metrics.horizontalAdvance(QChar(c)));
        }
    }

    // The text surely fits the width: short enough that even its widest
    // letters would, with room for kerning. Anything else is measured.
    bool surelyFits(const QString& text, double width) const
    {
        // With a widest letter of 10 pixels, 20 characters count as 204 pixels. A false result
        // does not mean the text is too wide, only that the caller has to measure it.
        if (text.size() * widestLatin1 * 1.02 > width) return false;
        // The bound was taken over Latin-1 only, so a single character above it makes the estimate
        // worthless.
        for (QChar ch : text)
            if (ch.unicode() > 0xFF) return false;
        return true;
    }
};

// What the pages of one document drawn on one device share: the fonts with
// their metrics, and the type an overflowing text was fitted in (a book
// repeats its long names from row to row and page to page).
struct PaintCache {
    std::deque<PageFont> fonts;  // stable addresses as styles are added
    // The values are point sizes already scaled for the device, and the key does not name the
    // device, so a cache must not outlive the painter's target or its scale.
    QHash<QString, double> fittedSizes;
};

// Everything that influences the fit goes into the key: style, box in pixels, flags and text. The
// three style bits make one number, so bold with underline is 1 + 4 = 5. The text comes last,
// after its length, because it may itself contain the separator.
QString fitKey(const QString& text, const FontStyle& style, const QRectF& box, int flags)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|")
               .arg(style.family)
               .arg(style.size)
               .arg(int(style.bold) | int(style.italic) << 1 | int(style.underline) << 2)
               .arg(box.width())
               .arg(box.height())
               .arg(flags)
               .arg(text.size()) +
           text;
}

void paintPage(QPainter& p, const Document& doc, int page, double pxPerMm, PaintCache& cache)
{
    // A page number outside the document draws nothing and leaves the painter as it was.
    if (page < 0 || page >= doc.pages.size()) return;
    const double dpi = pxPerMm * 25.4;
    auto px = [pxPerMm](const QRectF& r) {
        return QRectF(r.x() * pxPerMm, r.y() * pxPerMm, r.width() * pxPerMm, r.height() * pxPerMm);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    std::deque<PageFont>& fonts = cache.fonts;
    // Points into the cache's deque, whose elements stay where they are when another font is
    // appended at its end.
    const PageFont* current = nullptr;
    bool textPen = false;  // the pen holds a text colour, not a rule's width
    QColor textColor;
    for (const DrawOp& op : doc.pages[page].ops) {
        switch (op.kind) {
        case DrawOp::Text: {
            // The pen is set only when it would change. The first text and any text after a line
            // or box find textPen false and set it even if the colour is the same.
            if (!textPen || op.color != textColor) {
                p.setPen(op.color);
                textColor = op.color;
                textPen = true;
            }
            // Consecutive texts in one style skip both the search and setFont. The search is
            // linear, which is enough for the few styles of a page.
            if (!current || !sameStyle(current->style, op.font)) {
                current = nullptr;
                for (const PageFont& f : fonts)
                    if (sameStyle(f.style, op.font)) current = &f;
                if (!current) current = &fonts.emplace_back(op.font, p.device(), dpi);
                p.setFont(current->font);
            }
            const QFont& font = current->font;
            const QRectF r = px(op.rect);
            const int flags = static_cast<int>(op.align | Qt::AlignVCenter | Qt::TextDontClip);
            // A box without width sets no limit, so its text is drawn as it is. Elsewhere one
            // pixel of tolerance keeps rounding from sending a text that just fits into wrapping.
            if (r.width() <= 0 || current->surelyFits(op.text, r.width() + 1.0)) {
                p.drawText(r, flags, op.text);
                break;
            }
            const double advance = current->metrics.horizontalAdvance(op.text);
            if (advance <= r.width() + 1.0) {
                p.drawText(r, flags, op.text);
                break;
            }
            // A text wider than its box (a long revenue description, a
            // company's full name) would run over the box beside it: it is
            // wrapped inside its own width, in a smaller type when the box
            // is not tall enough, and what still does not fit is cut at
            // the box's sides.
            const int wrapFlags = static_cast<int>(op.align | Qt::AlignVCenter | Qt::TextWordWrap);
            // The smallest type is taken when no larger one fits, so it is
            // never laid out to be tried; a larger one is tried only when
            // its lines (at least the advance over the width) could stand
            // in the box's height.
            QFont fitted = font;
            const QString key = fitKey(op.text, op.font, r, wrapFlags);
            if (const auto known = cache.fittedSizes.constFind(key); known != cache.fittedSizes.constEnd()) {
                // The stored size already includes the scale, so it replaces the page font's size
                // and is not multiplied again.
                fitted.setPointSizeF(*known);
            } else {
                for (double scale : {1.0, 0.9, 0.8, 0.7, 0.6}) {
                    fitted = font;
                    fitted.setPointSizeF(font.pointSizeF() * scale);
                    // The loop variable is a copy of the same literal, so this comparison is
                    // exact. Leaving here keeps the font at 0.6 of its size.
                    if (scale == 0.6) break;
                    // For an advance of 480, a width of 200, a line height of 20 and a box height
                    // of 30 the limit is 36. Scale 1.0 needs 3 lines, 54, and 0.9 needs 3 lines,
                    // 48.6, so both are skipped; 0.8 needs 2 lines, 28.8, and is laid out.
                    const double fewestLines = std::ceil(advance * scale / r.width());
                    if (fewestLines * current->metrics.height() * scale * 0.9 > r.height() * 1.2) continue;
                    const QRectF needed = QFontMetricsF(fitted, p.device()).boundingRect(r, wrapFlags, op.text);
                    // The text may stand up to a fifth taller than its box. The width is checked
                    // too, because a single word longer than the box cannot be wrapped and sticks
                    // out at any height.
                    if (needed.height() <= r.height() * 1.2 && needed.width() <= r.width() + 1.0) break;
                }
                cache.fittedSizes.insert(key, fitted.pointSizeF());
            }
            p.save();
            p.setFont(fitted);
            // The clip is exact at the sides but leaves one box height free above and below: a box
            // from 100 to 120 is clipped from 80 to 140. Intersecting keeps any clip the caller
            // has already set.
            p.setClipRect(QRectF(r.left(), r.top() - r.height(), r.width(), r.height() * 3), Qt::IntersectClip);
            p.drawText(r, wrapFlags, op.text);
            p.restore();  // back to the page font and pen set above
            break;
        }
        case DrawOp::Line:
        case DrawOp::Box: {
            QPen pen(op.color);
            // Thin rules never fall below one pixel: 0.1 mm at 96 dpi would be 0.38 pixels and is
            // drawn as 1.
            pen.setWidthF(std::max(op.penWidth * pxPerMm, 1.0));
            p.setPen(pen);
            textPen = false;
            if (op.kind == DrawOp::Line) {
                // The line runs between two opposite corners of the rectangle, so a horizontal one
                // has a rectangle of zero height.
                p.drawLine(QPointF(op.rect.left() * pxPerMm, op.rect.top() * pxPerMm),
                           QPointF(op.rect.right() * pxPerMm, op.rect.bottom() * pxPerMm));
            } else {
                // An invalid fill colour means a hollow box.
                p.setBrush(op.fill.isValid() ? QBrush(op.fill) : QBrush(Qt::NoBrush));
                p.drawRect(px(op.rect));
                p.setBrush(Qt::NoBrush);
            }
            break;
        }
        case DrawOp::Image:
            // The picture is stretched to fill the rectangle; its own proportions are not kept.
            p.drawImage(px(op.rect), op.image);
            break;
        }
    }
    p.restore();
}

}  // namespace

// The cache lives for this one call, so a loop over many pages should call the inner overload with
// a shared one instead.
void paintPage(QPainter& p, const Document& doc, int page, double pxPerMm)
{
    PaintCache cache;
    paintPage(p, doc, page, pxPerMm, cache);
}

QImage pageImage(const Document& doc, int page, double dpi)
{
    const double pxPerMm = dpi / 25.4;
    // The size is rounded to whole pixels: 210 x 297 mm at 96 dpi gives 794 x 1123. A page number
    // outside the document yields a blank white image of that size.
    QImage img(qRound(doc.pageSize.width() * pxPerMm), qRound(doc.pageSize.height() * pxPerMm), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage holds undefined pixels, so the paper has to be painted first.
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, doc, page, pxPerMm);
    p.end();
    return img;
}

void printDocument(const Document& doc, QPrinter& printer, int first, int last)
{
    // Full page puts the painter's origin at the paper's corner, where the layout's coordinates
    // start, and not at the printable area.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(doc.pageSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    // The document's page size already has its final width and height, so a landscape page is
    // simply wider than tall; turning it here would rotate it a second time.
    printer.setPageOrientation(QPageLayout::Portrait);
    if (printer.docName().isEmpty()) printer.setDocName(doc.title);
    const int n = doc.pages.size();
    // Zero or less means no limit on that side, and larger numbers are held to the page count:
    // pages 8 to 50 of a 10-page document print 8 to 10.
    const int from = first > 0 ? std::min(first, n) : 1;
    const int to = last > 0 ? std::min(last, n) : n;
    QPainter p;
    if (!p.begin(&printer)) throw ReportError(QStringLiteral("Não foi possível iniciar a impressão."));
    const double pxPerMm = printer.resolution() / 25.4;
    PaintCache cache;
    for (int i = from; i <= to; ++i) {
        // Starting the painter already opens the first sheet, so a new one is asked for only
        // between pages.
        if (i > from) printer.newPage();
        paintPage(p, doc, i - 1, pxPerMm, cache);
    }
    p.end();
}

namespace {

// Hex form needs no escaping of brackets or backslashes. "Aé" becomes <FEFF004100E9>, and a
// character outside the basic plane is written as its two surrogates.
QByteArray pdfText(const QString& s)
{
    // UTF-16BE with its byte-order mark, as a hex string.
    QByteArray out = "<FEFF";
    for (QChar ch : s) out += QByteArray::number(ch.unicode(), 16).rightJustified(4, '0').toUpper();
    out += '>';
    return out;
}

}  // namespace

// The existing bytes stay untouched. A new info object, a cross-reference section for just that
// object and a trailer pointing back to the old table are appended. The file must already be
// complete and closed by its writer.
void setPdfInfo(const QString& fileName, const PdfInfo& info)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadWrite))
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
    const QByteArray data = f.readAll();
    // The last trailer is the one in force, also in a file that has been updated this way before.
    // A file without the keyword is rejected as invalid.
    const int trailer = data.lastIndexOf("trailer");
    const int startxref = data.lastIndexOf("startxref");
    if (trailer < 0 || startxref < trailer)
        throw ReportError(QStringLiteral("Arquivo PDF inválido \"%1\".").arg(fileName));
    const QByteArray tail = data.mid(trailer, startxref - trailer);
    const auto grab = [&tail](const char* pattern) {
        const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromLatin1(tail));
        return m.hasMatch() ? m.captured(1) : QString();
    };
    const QString size = grab(R"(/Size\s+(\d+))");
    const QString root = grab(R"(/Root\s+(\d+\s+\d+\s+R))");
    QString infoNumber = grab(R"(/Info\s+(\d+)\s+\d+\s+R)");
    const QRegularExpressionMatch prev = QRegularExpression(QStringLiteral(R"(startxref\s+(\d+))"))
                                             .match(QString::fromLatin1(data.mid(startxref)));
    if (size.isEmpty() || root.isEmpty() || !prev.hasMatch())
        throw ReportError(QStringLiteral("Arquivo PDF inválido \"%1\".").arg(fileName));
    int newSize = size.toInt();
    // In a PDF, Size is one more than the highest object number, so it is also the next free one:
    // with /Size 25 the info becomes object 25 and the new size is 26. An info object that exists
    // keeps its number and is replaced.
    if (infoNumber.isEmpty()) infoNumber = QString::number(newSize++);

    QByteArray update;
    // The new object has to begin on a line of its own, and the added newline is counted in its
    // offset.
    if (!data.endsWith('\n')) update += '\n';
    const qint64 objectOffset = data.size() + update.size();
    update += infoNumber.toLatin1() + " 0 obj\n<<\n";
    // The new object replaces the old one as a whole, so an empty field is absent afterwards even
    // if the PDF writer had set it.
    if (!info.title.isEmpty()) update += "/Title " + pdfText(info.title) + "\n";
    if (!info.author.isEmpty()) update += "/Author " + pdfText(info.author) + "\n";
    if (!info.subject.isEmpty()) update += "/Subject " + pdfText(info.subject) + "\n";
    if (!info.creator.isEmpty()) update += "/Creator " + pdfText(info.creator) + "\n";
    update += "/Producer " + pdfText(QStringLiteral("Zoltu Fiscal")) + "\n";
    update += "/CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)\n";
    update += ">>\nendobj\n";
    // Taken before "xref" is appended, so that it points at that word: 1000 old bytes and a
    // 200-byte object put it at 1200.
    const qint64 xrefOffset = data.size() + update.size();
    update += "xref\n" + infoNumber.toLatin1() + " 1\n";
    // A cross-reference entry must be exactly 20 bytes: ten digits of offset, five of generation,
    // the letter, the blanks and a two-byte line end. The blank before the newline is part of it.
    update += QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
    // Prev leads readers to the earlier table for the objects that are not repeated here.
    update += "trailer\n<< /Size " + QByteArray::number(newSize) + " /Root " + root.toLatin1() + " /Info "
            + infoNumber.toLatin1() + " 0 R /Prev " + prev.captured(1).toLatin1() + " >>\n";
    update += "startxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    f.seek(data.size());
    // Writes are buffered, so a full disk may show up only at the flush.
    if (f.write(update) != update.size() || !f.flush())
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
}

void writePdf(const Document& doc, const QString& fileName, const PdfInfo& info)
{
    {
        // The writer lives in its own block so that the file is finished and closed before
        // setPdfInfo opens it again.
        QPdfWriter writer(fileName);
        writer.setPageSize(QPageSize(doc.pageSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        writer.setTitle(info.title);
        writer.setCreator(info.creator);
        QPainter p;
        if (!p.begin(&writer))
            throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
        const double pxPerMm = writer.resolution() / 25.4;
        PaintCache cache;
        for (int i = 0; i < doc.pages.size(); ++i) {
            if (i > 0) writer.newPage();
            paintPage(p, doc, i, pxPerMm, cache);
        }
        // Ending the painter completes the document, so its result is checked as well.
        if (!p.end()) throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
    }
    setPdfInfo(fileName, info);
}

void writePicture(const Document& doc, const QString& fileName, double dpi)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    const double pxPerMm = dpi / 25.4;
    const int w = qRound(doc.pageSize.width() * pxPerMm);
    const int h = qRound(doc.pageSize.height() * pxPerMm);
    // A document without pages still gives one blank page, because an image of zero height could
    // not be written.
    const int pages = std::max<int>(1, doc.pages.size());
    QImage img(w, h * pages, QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    {
        // The block ends the painter before the image is converted and saved.
        QPainter p(&img);
        PaintCache cache;
        for (int i = 0; i < doc.pages.size(); ++i) {
            p.save();
            // paintPage draws from the origin, so the origin moves down by whole page heights.
            // Using the rounded height keeps every page on a pixel boundary.
            p.translate(0, i * h);
            paintPage(p, doc, i, pxPerMm, cache);
            p.restore();
            // The separator is drawn after the page, in the picture's own coordinates, because the
            // page could otherwise paint over it.
            if (i > 0) {
                p.setPen(Qt::gray);
                p.drawLine(0, i * h, w, i * h);
            }
        }
    }
    QByteArray format;
    QImage out = img;
    if (ext == u"bmp") {
        format = "BMP";
        // Each pixel takes the nearest palette colour instead of a dither pattern, which would
        // speckle the text.
        out = img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    } else if (ext == u"jpg" || ext == u"jpeg") {
        format = "JPEG";
    } else {
        // Thrown before the image writer exists, so an unknown extension leaves no file behind.
        throw ReportError(QStringLiteral("Tipo de imagem desconhecido \"%1\".").arg(fileName));
    }
    QImageWriter writer(fileName, format);
    if (format == "JPEG") writer.setQuality(90);
    if (!writer.write(out))
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
}

}  // namespace fiscal::report
