#pragma once
// Report templates: one readable text file per report. A template holds
// the page, the bands and what each band prints; it holds no SQL, only the
// names of the form's data sets ("pipelines") and of the form's variables
// and band events.
//
//   # a comment                  ("#" opens a comment at the start of a
//                                 token, except as the value of color, fill
//                                 or mask: fill #e6e6e6 needs no quotes)
//   report "Registro de Entradas"
//   page 210 297                 (mm; or: page A4 | page A4 landscape)
//   margins 10 10 10 10          (left top right bottom, mm)
//   font "DejaVu Sans" 9         (default font of the elements)
//   master def_plmemRegistro     (the data set the report walks)
//   detail LISTA                 (optional: walked inside each master row)
//   group LISTA.CFOP             (groups, outermost first: group 1, 2, ...)
//   section CFOPS plCFOP detail skipempty   (see Sections below)
//   band title 20
//   band pageheader 15
//   band masterheader 8 newpage
//   band groupheader 1 6         (group number, height)
//   band detail 5 event OnDetail
//   band groupfooter 1 6
//   band masterfooter 8
//   band summary 10 after OnSummaryPrinted
//   band pagefooter 8
//   band sectionheader CFOPS 6   (section name, height)
//   band sectiondetail CFOPS 5
//   band sectionfooter CFOPS 6
//
// Band options: newpage (start on a fresh page), event NAME (the form's
// handler run before the band is placed; it may hide the band) and after
// NAME (run once the band is placed, with the page it ended on; the
// summary's and the master footer's run after the sections placed in
// them). A band its event hid runs no after-event. The page header's and
// the page footer's events run on every page, before the band is drawn
// there (hidden, it leaves its room empty on that page). Layout is eager,
// so all of them run on every device, the screen preview included.
//
// Sections: one master row walks several data sets one after the other.
//   section NAME DATASET detail|footer|summary [skipempty]
// A section of place "detail" prints after the master's detail: with a
// detail data set after the detail rows of each master row (before the
// master footer), without one after each master row's detail band. A
// section of place "footer" prints right after each master row's footer
// band (inside it: the footer hidden, they are not printed). A section of
// place "summary" prints once, right after the summary band.
//
// Rows read: a band reads the current row of each data set. The master
// footer (and its sections) still reads the last row of the detail data
// set, as the master's totals stand after it; a page footer reads the rows
// of the last band placed on its page, not those of the band that moved
// on to the next page.
// Sections of one place print in template order. Each prints its header,
// one detail per row of its data set and its footer; an empty data set
// prints nothing with skipempty, otherwise the header, one detail with
// empty fields and the footer. Fields and totals of a section's bands
// read the section's data set unless they name another, and its totals
// start again each time the section prints (reset section) unless they
// say otherwise.
//
// Elements follow their band, positions in mm from the band's top-left:
//   text   X Y W H "literal"
//   field  X Y W H DATASET.FIELD      (or FIELD of the band's data set)
//   system X Y W H page|pages|date|time|datetime
//   var    X Y W H NAME [text "T"]    (a variable the form computes; T is
//                                      its own text, handed to the form)
//   total  X Y W H sum|count DATASET.FIELD [reset group N|master|page|report|section]
//   line   X1 Y1 X2 Y2
//   box    X Y W H
//   image  X Y W H "file"             (beside the template)
// with options: size N, bold, italic, underline, family "F", align
// left|center|right, mask "M", width W (pen, mm), color #rrggbb, fill #rrggbb.
//
// Variables: what the older templates held as named components receiving a
// text or a value (a book's observation text, its page-number label) are
// variables of that name; the form binds each name to a function.
//
// Order of evaluation: bands are laid out in print order (title, then per
// master row its header, groups, details, sections and footer, then the
// summary and its sections; a page's footer when the page ends and the next
// page's header before the band that did not fit), and within a band its
// elements are evaluated top to bottom, elements at the same height in
// template order. A band's event runs before its elements, its after-event
// after them. So a variable may read what a variable or event evaluated
// earlier in that order stored in the form.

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
enum class ResetKind { Report, Master, Group, Page, Section };

struct Element {
    ElementKind kind = ElementKind::Text;
    QRectF rect;          // mm; for a line: from topLeft to bottomRight
    QString text;         // literal, system value, variable name or image file
    QString ownText;      // a variable's own text ("text" option), for the form to build on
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
    QString resetSection; // reset section: the section whose bands hold the total
};

enum class BandKind {
    Title, PageHeader, MasterHeader, GroupHeader, Detail, GroupFooter, MasterFooter, Summary, PageFooter,
    SectionHeader, SectionDetail, SectionFooter
};

struct Band {
    BandKind kind = BandKind::Detail;
    int group = 0;        // group headers and footers: 1 = outermost
    double height = 0;    // mm
    bool newPage = false; // start on a fresh page
    QString event;        // form's handler run before the band prints
    QString after;        // form's handler run once the band is placed
    QString section;      // section bands: the section's name
    QVector<Element> elements;
};

struct Group {
    QString dataSet;
    QString field;
};

enum class SectionPlace { Detail, Footer, Summary };

struct Section {
    QString name;
    QString dataSet;
    SectionPlace place = SectionPlace::Detail;
    bool skipWhenEmpty = false;
};

struct Template {
    QString title;
    QSizeF pageSize{210, 297};
    QMarginsF margins{10, 10, 10, 10};
    FontStyle font;
    QString master;
    QString detail;
    QVector<Group> groups;
    QVector<Section> sections;
    QVector<Band> bands;
    QString folder;       // where images are looked for

    const Band* band(BandKind kind, int group = 0) const;
    const Band* sectionBand(BandKind kind, const QString& section) const;
    const Section* section(const QString& name) const;
    // Whether some element prints the variable of that name.
    bool usesVariable(const QString& name) const;
};

// Throws ReportError naming the file and line of the first fault.
Template parseTemplate(const QString& text, const QString& sourceName = {});
Template loadTemplate(const QString& fileName);

}  // namespace fiscal::report
