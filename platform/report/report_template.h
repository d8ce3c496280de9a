#pragma once
// Report templates: one readable text file per report. A template holds
// the page, the bands and what each band prints; it holds no SQL, only the
// names of the form's data sets ("pipelines") and of the form's variables
// and band events.
//
//   # a comment
//   report "Registro de Entradas"
//   page 210 297                 (mm; or: page A4 | page A4 landscape)
//   margins 10 10 10 10          (left top right bottom, mm)
//   font "DejaVu Sans" 9         (default font of the elements)
//   master def_plmemRegistro     (the data set the report walks)
//   detail LISTA                 (optional: walked inside each master row)
//   group LISTA.CFOP             (groups, outermost first: group 1, 2, ...)
//   band title 20
//   band pageheader 15
//   band masterheader 8 newpage
//   band groupheader 1 6         (group number, height)
//   band detail 5 event OnDetail
//   band groupfooter 1 6
//   band masterfooter 8
//   band summary 10
//   band pagefooter 8
//
// Elements follow their band, positions in mm from the band's top-left:
//   text   X Y W H "literal"
//   field  X Y W H DATASET.FIELD      (or FIELD of the band's data set)
//   system X Y W H page|pages|date|time|datetime
//   var    X Y W H NAME               (a variable the form computes)
//   total  X Y W H sum|count DATASET.FIELD [reset group N|master|page|report]
//   line   X1 Y1 X2 Y2
//   box    X Y W H
//   image  X Y W H "file"             (beside the template)
// with options: size N, bold, italic, underline, family "F", align
// left|center|right, mask "M", width W (pen, mm), color #rrggbb, fill #rrggbb.

#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <stdexcept>

namespace fiscal::report {

// A template, printer or file failure; the message is the user's text.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct FontStyle {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class ElementKind { Text, Field, System, Variable, Total, Line, Box, Image };
enum class TotalKind { Sum, Count };
enum class ResetKind { Report, Master, Group, Page };

struct Element {
    ElementKind kind = ElementKind::Text;
    QRectF rect;          // mm; for a line: from topLeft to bottomRight
    QString text;         // literal, system value, variable name or image file
    QString dataSet;      // field and total: empty means the band's data set
    QString field;
    QString mask;
    Qt::Alignment align = Qt::AlignLeft;
    FontStyle font;
    double penWidth = 0.2;
    QColor color = Qt::black;
    QColor fill;          // invalid: no fill
    TotalKind total = TotalKind::Sum;
    ResetKind reset = ResetKind::Report;
    int resetGroup = 0;
};

enum class BandKind { Title, PageHeader, MasterHeader, GroupHeader, Detail, GroupFooter, MasterFooter, Summary, PageFooter };

struct Band {
    BandKind kind = BandKind::Detail;
    int group = 0;        // group headers and footers: 1 = outermost
    double height = 0;    // mm
    bool newPage = false; // start on a fresh page
    QString event;        // form's handler run before the band prints
    QVector<Element> elements;
};

struct Group {
    QString dataSet;
    QString field;
};

struct Template {
    QString title;
    QSizeF pageSize{210, 297};
    QMarginsF margins{10, 10, 10, 10};
    FontStyle font;
    QString master;
    QString detail;
    QVector<Group> groups;
    QVector<Band> bands;
    QString folder;       // where images are looked for

    const Band* band(BandKind kind, int group = 0) const;
};

// Throws ReportError naming the file and line of the first fault.
Template parseTemplate(const QString& text, const QString& sourceName = {});
Template loadTemplate(const QString& fileName);

}  // namespace fiscal::report
