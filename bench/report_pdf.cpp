// A book of laid-out pages written to PDF by the report renderer against
// Qt's own floor: the same texts, lines and fonts drawn straight on a PDF
// writer of the same page size and resolution, each font made once. The
// ratio (floor time / renderer time) is what the renderer adds to drawing.
// Then the same register laid out by the report engine from a template over
// a data set of its rows (dates, numbers, names and amounts formatted by
// their masks) and written, against the floor drawing what it laid out: what
// a printed book costs from its rows to its file.
//   report-pdf-bench [--pages N] [--folder DIR]
//
// The exit status is 1 when either ratio of the whole size is below 0.85.

#include "report/report_document.h"
#include "report/report_engine.h"
#include "report/report_render.h"
#include "report/report_template.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <tuple>

using fiscal::report::Band;
using fiscal::report::BandKind;
using fiscal::report::DataSet;
using fiscal::report::Document;
using fiscal::report::DrawOp;
using fiscal::report::Element;
using fiscal::report::ElementKind;
using fiscal::report::Template;
using fiscal::report::FontStyle;

namespace {

// A register page: a heading, 60 rows of eight columns (date, number,
// supplier name, state, CFOP and three amounts), the row rules and a footer.
Document makeBook(int pages)
{
    Document doc;
    doc.title = QStringLiteral("Registro de Entradas");
    const FontStyle heading{QStringLiteral("DejaVu Sans"), 11, true, false, false};
    const FontStyle body{QStringLiteral("DejaVu Sans"), 7, false, false, false};
    const FontStyle small{QStringLiteral("DejaVu Sans Mono"), 6, false, false, false};
    const double widths[] = {16, 14, 62, 8, 12, 26, 26, 26};
    for (int page = 0; page < pages; ++page) {
        fiscal::report::Page p;
        auto text = [&p](QRectF r, QString t, const FontStyle& f, Qt::Alignment a) {
            DrawOp op;
            op.kind = DrawOp::Text;
            op.rect = r;
            op.text = std::move(t);
            op.font = f;
            op.align = a;
            p.ops.push_back(std::move(op));
        };
        text({10, 8, 190, 6}, QStringLiteral("REGISTRO DE ENTRADAS - MODELO P1"), heading, Qt::AlignHCenter);
        text({10, 15, 190, 4}, QStringLiteral("FIRMA: COMÉRCIO DE ALIMENTOS BOA VISTA LTDA  CNPJ: 12.345.678/0001-95"), body,
             Qt::AlignLeft);
        for (int row = 0; row < 60; ++row) {
            const double y = 24 + row * 4.3;
            double x = 10;
            const int n = page * 60 + row;
            const QString cells[] = {
                QStringLiteral("%1/12/2026").arg(1 + n % 28, 2, 10, QLatin1Char('0')),
                QString::number(100000 + n),
                n % 7 == 0 ? QStringLiteral("DISTRIBUIDORA DE PRODUTOS ALIMENTÍCIOS E BEBIDAS DO RECÔNCAVO BAIANO LTDA")
                           : QStringLiteral("FORNECEDOR %1 LTDA").arg(n % 97),
                QStringLiteral("BA"),
                QStringLiteral("1.102"),
                QStringLiteral("%L1").arg(1234.5 + n, 0, 'f', 2),
                QStringLiteral("%L1").arg(222.21 + n % 100, 0, 'f', 2),
                QStringLiteral("%L1").arg(1012.29 + n, 0, 'f', 2),
            };
            for (int c = 0; c < 8; ++c) {
                text({x, y, widths[c], 4}, cells[c], c == 4 ? small : body, c >= 5 ? Qt::AlignRight : Qt::AlignLeft);
                x += widths[c];
            }
            DrawOp rule;
            rule.kind = DrawOp::Line;
            rule.rect = QRectF(QPointF(10, y + 4.2), QPointF(200, y + 4.2));
            rule.penWidth = 0.1;
            p.ops.push_back(rule);
        }
        text({10, 285, 190, 4}, QStringLiteral("Página %1").arg(page + 1), small, Qt::AlignRight);
        doc.pages.push_back(std::move(p));
    }
    return doc;
}

// The register as a template: the heading on every page, a detail band of
// the eight columns with its rule, the page number at the foot.
Template registerTemplate()
{
    Template t;
    t.title = QStringLiteral("Registro de Entradas");
    t.margins = QMarginsF(10, 8, 10, 8);
    t.detail = QStringLiteral("LINHAS");
    const fiscal::report::FontStyle heading{QStringLiteral("DejaVu Sans"), 11, true, false, false};
    const fiscal::report::FontStyle body{QStringLiteral("DejaVu Sans"), 7, false, false, false};
    const fiscal::report::FontStyle small{QStringLiteral("DejaVu Sans Mono"), 6, false, false, false};
    auto element = [](ElementKind kind, QRectF r, const fiscal::report::FontStyle& f, Qt::Alignment a) {
        Element e;
        e.kind = kind;
        e.rect = r;
        e.font = f;
        e.align = a;
        return e;
    };
    Band header;
    header.kind = BandKind::PageHeader;
    header.height = 16;
    header.elements << element(ElementKind::Text, {0, 0, 190, 6}, heading, Qt::AlignHCenter)
                    << element(ElementKind::Text, {0, 7, 190, 4}, body, Qt::AlignLeft);
    header.elements[0].text = QStringLiteral("REGISTRO DE ENTRADAS - MODELO P1");
    header.elements[1].text = QStringLiteral("FIRMA: COMÉRCIO DE ALIMENTOS BOA VISTA LTDA  CNPJ: 12.345.678/0001-95");
    Band detail;
    detail.kind = BandKind::Detail;
    detail.height = 4.3;
    const double widths[] = {16, 14, 62, 8, 12, 26, 26, 26};
    const char* const fields[] = {"DATA", "NUMERO", "NOME", "UF", "CFOP", "CONTABIL", "BASE", "IMPOSTO"};
    double x = 0;
    for (int c = 0; c < 8; ++c) {
        Element e = element(ElementKind::Field, {x, 0, widths[c], 4}, c == 4 ? small : body,
                            c >= 5 ? Qt::AlignRight : Qt::AlignLeft);
        e.field = QString::fromLatin1(fields[c]);
        if (c >= 5) e.mask = QStringLiteral("#,##0.00");
        detail.elements << e;
        x += widths[c];
    }
    Element rule = element(ElementKind::Line, QRectF(QPointF(0, 4.2), QPointF(190, 4.2)), body, Qt::AlignLeft);
    rule.penWidth = 0.1;
    detail.elements << rule;
    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.height = 5;
    Element page = element(ElementKind::System, {0, 0, 190, 4}, small, Qt::AlignRight);
    page.text = QStringLiteral("page");
    footer.elements << page;
    t.bands << header << detail << footer;
    return t;
}

// The rows of a register of that many pages.
DataSet registerRows(int pages)
{
    DataSet rows(QStringList{QStringLiteral("DATA"), QStringLiteral("NUMERO"), QStringLiteral("NOME"),
                             QStringLiteral("UF"), QStringLiteral("CFOP"), QStringLiteral("CONTABIL"),
                             QStringLiteral("BASE"), QStringLiteral("IMPOSTO")});
    for (int n = 0; n < pages * 60; ++n)
        rows.append({QDate(2026, 12, 1 + n % 28), 100000 + n,
                     n % 7 == 0 ? QStringLiteral("DISTRIBUIDORA DE PRODUTOS ALIMENTÍCIOS E BEBIDAS DO RECÔNCAVO BAIANO LTDA")
                                : QStringLiteral("FORNECEDOR %1 LTDA").arg(n % 97),
                     QStringLiteral("BA"), QStringLiteral("1.102"), 1234.5 + n, 222.21 + n % 100, 1012.29 + n});
    return rows;
}

// The same page drawn straight with Qt: each font made once and set only
// when the style changes, the pen only when it changes.
void writeFloor(const Document& doc, const QString& fileName)
{
    QPdfWriter writer(fileName);
    writer.setPageSize(QPageSize(doc.pageSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter p(&writer);
    const double pxPerMm = writer.resolution() / 25.4;
    const double dpi = pxPerMm * 25.4;
    const int logical = writer.logicalDpiY() > 0 ? writer.logicalDpiY() : 72;
    std::map<std::tuple<QString, double, bool>, QFont> fonts;
    const QFont* current = nullptr;
    bool textPen = false;
    QColor penColor;
    for (int i = 0; i < doc.pages.size(); ++i) {
        if (i > 0) writer.newPage();
        for (const DrawOp& op : doc.pages[i].ops) {
            const QRectF r(op.rect.x() * pxPerMm, op.rect.y() * pxPerMm, op.rect.width() * pxPerMm,
                           op.rect.height() * pxPerMm);
            if (op.kind == DrawOp::Text) {
                auto key = std::make_tuple(op.font.family, op.font.size, op.font.bold);
                auto it = fonts.find(key);
                if (it == fonts.end()) {
                    QFont f(op.font.family);
                    f.setPointSizeF(op.font.size * dpi / logical);
                    f.setBold(op.font.bold);
                    it = fonts.emplace(key, f).first;
                }
                if (&it->second != current) {
                    p.setFont(it->second);
                    current = &it->second;
                }
                if (!textPen || op.color != penColor) {
                    p.setPen(op.color);
                    penColor = op.color;
                    textPen = true;
                }
                p.drawText(r, static_cast<int>(op.align | Qt::AlignVCenter | Qt::TextDontClip), op.text);
            } else if (op.kind == DrawOp::Line) {
                QPen pen(op.color);
                pen.setWidthF(std::max(op.penWidth * pxPerMm, 1.0));
                p.setPen(pen);
                textPen = false;
                p.drawLine(QPointF(op.rect.left() * pxPerMm, op.rect.top() * pxPerMm),
                           QPointF(op.rect.right() * pxPerMm, op.rect.bottom() * pxPerMm));
            }
        }
    }
}

template <class F>
double bestOf(int runs, F&& f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int pages = 50;
    QString folder;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--pages")) pages = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--folder")) folder = args[i + 1];
    }
    QTemporaryDir temp;
    if (folder.isEmpty()) folder = temp.path();
    const Document doc = makeBook(pages);
    const QString ours = QDir(folder).filePath(QStringLiteral("renderer.pdf"));
    const QString floor = QDir(folder).filePath(QStringLiteral("floor.pdf"));
    bool ok = true;
    // Warm the font database once, outside the timings.
    writeFloor(makeBook(1), floor);
    for (int n : {pages / 2, pages}) {
        const Document part = makeBook(n);
        // Interleaved, the best of seven each, so that a busy machine weighs
        // on both alike.
        double tFloor = 1e300, tOurs = 1e300;
        for (int run = 0; run < 7; ++run) {
            tFloor = std::min(tFloor, bestOf(1, [&] { writeFloor(part, floor); }));
            tOurs = std::min(tOurs, bestOf(1, [&] { fiscal::report::writePdf(part, ours, {}); }));
        }
        std::printf("%5d pages: renderer %8.1f pages/s, Qt floor %8.1f pages/s, ratio %.2f\n", n, n / tOurs,
                    n / tFloor, tFloor / tOurs);
        if (n == pages && tFloor / tOurs < 0.85) ok = false;
    }
    // From the rows: the engine lays the template out and the renderer writes
    // it, against the floor drawing the pages the engine laid out.
    const Template t = registerTemplate();
    for (int n : {pages / 2, pages}) {
        const DataSet rows = registerRows(n);
        fiscal::report::Bindings b;
        b.dataSets.insert(QStringLiteral("LINHAS"), &rows);
        const Document laid = fiscal::report::layoutReport(t, b);
        double tFloor = 1e300, tOurs = 1e300, tLayout = 1e300;
        for (int run = 0; run < 7; ++run) {
            tLayout = std::min(tLayout, bestOf(1, [&] { (void)fiscal::report::layoutReport(t, b); }));
            tFloor = std::min(tFloor, bestOf(1, [&] { writeFloor(laid, floor); }));
            tOurs = std::min(tOurs, bestOf(1, [&] {
                fiscal::report::writePdf(fiscal::report::layoutReport(t, b), ours, {});
            }));
        }
        std::printf("%5d pages from the rows: laid out and written %8.1f pages/s, Qt floor %8.1f pages/s, "
                    "ratio %.2f (%d pages laid out, the layout alone %.1f ms)\n",
                    n, n / tOurs, n / tFloor, tFloor / tOurs, static_cast<int>(laid.pages.size()), tLayout * 1e3);
        if (n == pages && tFloor / tOurs < 0.85) ok = false;
    }
    return ok ? 0 : 1;
}
