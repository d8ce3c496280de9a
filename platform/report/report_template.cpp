/*
 * Reads the line-based text of a report model into a Template and answers lookups on the result.
 * Each line is cut into tokens, and its first word makes it a setting, a new band or an element of
 * the band opened last. Order matters: a font line applies to the elements below it, and a section
 * must be declared before its bands, while group numbers are checked only at the end. The lookups
 * also serve the parser itself, to find sections and refuse duplicates. The first error ends the
 * reading with a ReportError that names the source and the line.
 */
#include "report/report_template.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPageSize>
#include <QStringList>

namespace fiscal::report {

// Bands that belong to a section are passed over; sectionBand finds those. The result points into
// the template's own list, so it lasts only while the bands are unchanged, and is null when there
// is no such band.
const Band* Template::band(BandKind kind, int group) const
{
    for (const Band& b : bands)
        if (b.kind == kind && b.group == group && b.section.isEmpty()) return &b;
    return nullptr;
}

// Bands outside sections are skipped explicitly, so an empty name finds nothing.
const Band* Template::sectionBand(BandKind kind, const QString& name) const
{
    for (const Band& b : bands)
        if (b.kind == kind && !b.section.isEmpty() && b.section.compare(name, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

// Names match in any case. The parser relies on this to treat "Taxes" and "TAXES" as the same
// section.
const Section* Template::section(const QString& name) const
{
    for (const Section& s : sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

// Unlike section names, variable names must match in case.
bool Template::usesVariable(const QString& name) const
{
    for (const Band& b : bands)
        for (const Element& e : b.elements)
            if (e.kind == ElementKind::Variable && e.text == name) return true;
    return false;
}

namespace {

// The quoted flag keeps what the text alone cannot show: a quoted "12" is no number, and a quoted
// "color" is no option that a "#" could follow.
struct Token {
    QString text;
    bool quoted = false;
};

// The line text 0 0 50 5 "Say ""hi""" bold gives seven tokens, the sixth being Say "hi" with its
// quoted flag set. On failure the error text is filled and the list is empty, so the caller has to
// look at the error first; an empty list alone means a blank or comment line.
QVector<Token> tokenize(const QString& line, QString& error)
{
    QVector<Token> out;
    int i = 0;
    const int n = line.size();
    while (i < n) {
        while (i < n && line[i].isSpace()) ++i;
        if (i >= n) break;
        // "#" opens a comment at the start of a token, except where it is
        // the value of an option that takes one: "color #rrggbb",
        // "fill #rrggbb", "mask #,##0.00".
        if (line[i] == u'#') {
            // In "color #ff0000 # red" the first "#" follows the option and is its value; the
            // second follows a value and starts a comment. A "#" in the middle of an unquoted word
            // is never looked at here.
            const bool value = !out.isEmpty() && !out.last().quoted
                               && (out.last().text.compare(u"color", Qt::CaseInsensitive) == 0
                                   || out.last().text.compare(u"fill", Qt::CaseInsensitive) == 0
                                   || out.last().text.compare(u"mask", Qt::CaseInsensitive) == 0);
            if (!value) break;
        }
        Token t;
        if (line[i] == u'"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == u'"') {
                    // A doubled quote stands for one quote inside the text and does not end it.
                    if (i + 1 < n && line[i + 1] == u'"') { t.text += u'"'; i += 2; continue; }
                    ++i;
                    closed = true;
                    break;
                }
                t.text += line[i++];
            }
            if (!closed) { error = QStringLiteral("texto sem aspas de fechamento"); return {}; }
        } else {
            while (i < n && !line[i].isSpace()) t.text += line[i++];
        }
        // An empty pair of quotes also gives a token, so an empty text can be written. A closing
        // quote ends its token even without a space after it.
        out.push_back(t);
    }
    return out;
}

// Serves one parse only: the line counter starts at zero and is not reset. The helpers take a
// token list and a position, and report a missing or bad token themselves through fail.
class Parser {
public:
    Parser(QString source) : source_(std::move(source)) {}

    // Never returns, so the code after a call may rely on the condition that was checked.
    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(QStringLiteral("Erro no modelo de relatório \"%1\", linha %2: %3.")
                              .arg(source_).arg(line_).arg(what));
    }

    // The position may lie past the end of the line, which is reported as a missing number, so
    // callers can pass the next index unchecked.
    double number(const QVector<Token>& t, int i) const
    {
        if (i >= t.size()) fail(QStringLiteral("número esperado"));
        bool ok = false;
        const double v = t[i].text.toDouble(&ok);  // C-style number, not the locale's
        if (!ok || t[i].quoted) fail(QStringLiteral("número inválido \"%1\"").arg(t[i].text));
        return v;
    }

    // Takes what QColor reads, such as "#rrggbb" or a colour name. Like number, it checks the
    // position itself.
    QColor color(const QVector<Token>& t, int i) const
    {
        if (i >= t.size()) fail(QStringLiteral("cor esperada"));
        const QColor c = QColor::fromString(t[i].text);
        if (!c.isValid()) fail(QStringLiteral("cor inválida \"%1\"").arg(t[i].text));
        return c;
    }

    // Only the first dot separates: "Sales.Item.Code" is field "Item.Code" of data set "Sales".
    // Without a dot the data set stays empty, which parseElement later fills in for a section's
    // bands.
    void splitField(const QString& ref, Element& e) const
    {
        const int dot = ref.indexOf(u'.');
        if (dot < 0) { e.field = ref; return; }
        e.dataSet = ref.left(dot);
        e.field = ref.mid(dot + 1);
        if (e.dataSet.isEmpty() || e.field.isEmpty()) fail(QStringLiteral("campo inválido \"%1\"").arg(ref));
    }

    Template parse(const QString& text)
    {
        Template t;
        // A carriage return left at the end of a line counts as white space between tokens, so
        // files with either line ending read alike.
        const QStringList lines = text.split(u'\n');
        // The band that receives the elements. Setting lines between bands do not close it.
        Band* band = nullptr;
        for (const QString& raw : lines) {
            // Counted before anything can fail, so messages number lines from 1, blank and comment
            // lines included.
            ++line_;
            QString error;
            const QVector<Token> tok = tokenize(raw, error);
            if (!error.isEmpty()) fail(error);
            if (tok.isEmpty()) continue;
            const QString key = tok[0].text.toLower();
            if (key == u"report") {
                if (tok.size() < 2) fail(QStringLiteral("título esperado"));
                t.title = tok[1].text;
            } else if (key == u"page") {
                // A leading letter means a paper name, anything else a width and height in
                // millimetres. Only a named paper takes "landscape", which turns A4 from 210 x 297
                // into 297 x 210.
                if (tok.size() >= 2 && !tok[1].text.isEmpty() && tok[1].text[0].isLetter()) {
                    const QString name = tok[1].text.toUpper();
                    QPageSize::PageSizeId id = QPageSize::A4;
                    if (name == u"A4") id = QPageSize::A4;
                    else if (name == u"A3") id = QPageSize::A3;
                    else if (name == u"A5") id = QPageSize::A5;
                    else if (name == u"LETTER") id = QPageSize::Letter;
                    else if (name == u"LEGAL") id = QPageSize::Legal;
                    else fail(QStringLiteral("papel desconhecido \"%1\"").arg(tok[1].text));
                    QSizeF s = QPageSize::size(id, QPageSize::Millimeter);
                    if (tok.size() >= 3 && tok[2].text.compare(u"landscape", Qt::CaseInsensitive) == 0)
                        s.transpose();
                    t.pageSize = s;
                } else {
                    t.pageSize = QSizeF(number(tok, 1), number(tok, 2));
                }
                if (t.pageSize.width() <= 0 || t.pageSize.height() <= 0) fail(QStringLiteral("página vazia"));
            } else if (key == u"margins") {
                // The order is left, top, right, bottom, as QMarginsF takes them.
                t.margins = QMarginsF(number(tok, 1), number(tok, 2), number(tok, 3), number(tok, 4));
            } else if (key == u"font") {
                if (tok.size() < 3) fail(QStringLiteral("fonte e tamanho esperados"));
                t.font.family = tok[1].text;
                // Elements copy the font when they are read, so a second font line changes those
                // that follow and leaves the earlier ones alone.
                t.font.size = number(tok, 2);
            } else if (key == u"master") {
                if (tok.size() < 2) fail(QStringLiteral("nome do conjunto de dados esperado"));
                t.master = tok[1].text;
            } else if (key == u"detail") {
                if (tok.size() < 2) fail(QStringLiteral("nome do conjunto de dados esperado"));
                t.detail = tok[1].text;
            } else if (key == u"group") {
                if (tok.size() < 2) fail(QStringLiteral("campo do grupo esperado"));
                // A scratch element, used only because splitField writes its two parts into one.
                Element e;
                splitField(tok[1].text, e);
                // Groups are numbered from 1 in the order of their lines, and group bands refer to
                // them by that number.
                t.groups.push_back({e.dataSet, e.field});
            } else if (key == u"section") {
                if (tok.size() < 4) fail(QStringLiteral("seção sem nome, conjunto de dados ou lugar"));
                Section sec;
                sec.name = tok[1].text;
                sec.dataSet = tok[2].text;
                const QString place = tok[3].text.toLower();
                if (place == u"detail") sec.place = SectionPlace::Detail;
                else if (place == u"footer") sec.place = SectionPlace::Footer;
                else if (place == u"summary") sec.place = SectionPlace::Summary;
                else fail(QStringLiteral("lugar de seção desconhecido \"%1\"").arg(tok[3].text));
                for (int i = 4; i < tok.size(); ++i) {
                    if (tok[i].text.compare(u"skipempty", Qt::CaseInsensitive) == 0) sec.skipWhenEmpty = true;
                    else fail(QStringLiteral("opção de seção desconhecida \"%1\"").arg(tok[i].text));
                }
                // Checked before the section is added, or it would find itself.
                if (t.section(sec.name)) fail(QStringLiteral("seção repetida \"%1\"").arg(sec.name));
                t.sections.push_back(sec);
            } else if (key == u"band") {
                t.bands.push_back(parseBand(tok, t));
                // Fetched again after each new band, since growing the list may move its elements
                // and leave the old pointer dangling.
                band = &t.bands.last();
            } else {
                // An unknown word before the first band ends here; after it, parseElement reports
                // the word as an unknown element.
                if (!band) fail(QStringLiteral("elemento fora de uma faixa"));
                band->elements.push_back(parseElement(tok, t.font, *band, t));
            }
        }
        // Done after the last line because a group may be declared below its bands. With two
        // groups, the numbers 1 and 2 are accepted.
        for (const Band& b : t.bands)
            if ((b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter)
                && (b.group < 1 || b.group > t.groups.size())) {
                line_ = 0;
                fail(QStringLiteral("faixa de grupo %1 sem grupo").arg(b.group));
            }
        return t;
    }

    // Reads the kind, then a group number or section name where the kind calls for one, then the
    // height and the options. "band groupheader 1 8 newpage" is the header of group 1, 8 high,
    // starting a new page. The band is returned and not added, so the duplicate check sees only
    // earlier ones.
    Band parseBand(const QVector<Token>& tok, const Template& t)
    {
        static const QHash<QString, BandKind> kinds = {
            {QStringLiteral("title"), BandKind::Title}, {QStringLiteral("pageheader"), BandKind::PageHeader},
            {QStringLiteral("masterheader"), BandKind::MasterHeader}, {QStringLiteral("groupheader"), BandKind::GroupHeader},
            {QStringLiteral("detail"), BandKind::Detail}, {QStringLiteral("groupfooter"), BandKind::GroupFooter},
            {QStringLiteral("masterfooter"), BandKind::MasterFooter}, {QStringLiteral("summary"), BandKind::Summary},
            {QStringLiteral("pagefooter"), BandKind::PageFooter}, {QStringLiteral("sectionheader"), BandKind::SectionHeader},
            {QStringLiteral("sectiondetail"), BandKind::SectionDetail}, {QStringLiteral("sectionfooter"), BandKind::SectionFooter}};
        if (tok.size() < 3) fail(QStringLiteral("faixa sem tipo ou altura"));
        const auto it = kinds.find(tok[1].text.toLower());
        if (it == kinds.end()) fail(QStringLiteral("faixa desconhecida \"%1\"").arg(tok[1].text));
        Band b;
        b.kind = *it;
        // Steps past each part as it is read, since the height's place depends on whether a group
        // or section comes before it.
        int i = 2;
        if (b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter)
            b.group = static_cast<int>(number(tok, i++));
        const bool inSection = b.kind == BandKind::SectionHeader || b.kind == BandKind::SectionDetail
                               || b.kind == BandKind::SectionFooter;
        if (inSection) {
            if (i >= tok.size()) fail(QStringLiteral("faixa de seção sem o nome da seção"));
            const Section* sec = t.section(tok[i].text);
            if (!sec) fail(QStringLiteral("seção desconhecida \"%1\"").arg(tok[i].text));
            // Takes the spelling of the declaration, whatever case the band line used.
            b.section = sec->name;
            ++i;
        }
        b.height = number(tok, i++);
        if (b.height < 0) fail(QStringLiteral("altura negativa"));
        // "event" and "after" take the next word as their value. At the end of the line, without
        // one, they are reported as unknown options.
        for (; i < tok.size(); ++i) {
            const QString o = tok[i].text.toLower();
            if (o == u"newpage") b.newPage = true;
            else if (o == u"event" && i + 1 < tok.size()) b.event = tok[++i].text;
            else if (o == u"after" && i + 1 < tok.size()) b.after = tok[++i].text;
            else fail(QStringLiteral("opção de faixa desconhecida \"%1\"").arg(tok[i].text));
        }
        // A kind may appear once for each section or group number: headers for groups 1 and 2 can
        // stand together, a second one for group 1 cannot.
        if (inSection ? t.sectionBand(b.kind, b.section) != nullptr : t.band(b.kind, b.group) != nullptr)
            fail(QStringLiteral("faixa repetida \"%1\"").arg(tok[1].text));
        return b;
    }

    // Reads the kind, four numbers, the value the kind needs and then options in any order. The
    // font is the one in force at this line, and the options change only the element's copy. The
    // band must be complete, as its section decides some defaults.
    Element parseElement(const QVector<Token>& tok, const FontStyle& font, const Band& band, const Template& t)
    {
        static const QHash<QString, ElementKind> kinds = {
            {QStringLiteral("text"), ElementKind::Text}, {QStringLiteral("field"), ElementKind::Field},
            {QStringLiteral("system"), ElementKind::System}, {QStringLiteral("var"), ElementKind::Variable},
            {QStringLiteral("total"), ElementKind::Total}, {QStringLiteral("line"), ElementKind::Line},
            {QStringLiteral("box"), ElementKind::Box}, {QStringLiteral("image"), ElementKind::Image}};
        const auto it = kinds.find(tok[0].text.toLower());
        if (it == kinds.end()) fail(QStringLiteral("elemento desconhecido \"%1\"").arg(tok[0].text));
        Element e;
        e.kind = *it;
        e.font = font;
        const double a = number(tok, 1), b = number(tok, 2), c = number(tok, 3), d = number(tok, 4);
        if (e.kind == ElementKind::Line) e.rect = QRectF(QPointF(a, b), QPointF(c, d));
        else e.rect = QRectF(a, b, c, d);
        // Token 0 is the kind and 1 to 4 are the coordinates.
        int i = 5;
        bool resetGiven = false;
        // Hands out the next token and moves on, so the option loop starts right after whatever
        // the kind has used up.
        auto need = [&](const QString& what) {
            if (i >= tok.size()) fail(what);
            return tok[i++];
        };
        switch (e.kind) {
        case ElementKind::Text: e.text = need(QStringLiteral("texto esperado")).text; break;
        case ElementKind::Image: e.text = need(QStringLiteral("arquivo de imagem esperado")).text; break;
        case ElementKind::Field: splitField(need(QStringLiteral("campo esperado")).text, e); break;
        case ElementKind::Variable: e.text = need(QStringLiteral("nome da variável esperado")).text; break;
        case ElementKind::System: {
            // Kept in lower case, so later comparisons need only one spelling. An unknown name is
            // refused here and not when the report is printed.
            e.text = need(QStringLiteral("valor do sistema esperado")).text.toLower();
            static const QStringList known = {QStringLiteral("page"), QStringLiteral("pages"), QStringLiteral("date"),
                                              QStringLiteral("time"), QStringLiteral("datetime")};
            if (!known.contains(e.text)) fail(QStringLiteral("valor do sistema desconhecido \"%1\"").arg(e.text));
            break;
        }
        case ElementKind::Total: {
            const QString fn = need(QStringLiteral("sum ou count esperado")).text.toLower();
            if (fn == u"sum") e.total = TotalKind::Sum;
            else if (fn == u"count") e.total = TotalKind::Count;
            else fail(QStringLiteral("total desconhecido \"%1\"").arg(fn));
            splitField(need(QStringLiteral("campo esperado")).text, e);
            break;
        }
        // Lines and boxes need no value; their options follow the coordinates directly.
        default: break;
        }
        // A repeated option overrides the earlier one. Options with a number or colour let the
        // helper report a missing value, while those with a word are matched only when one
        // follows. "text" is an option of variables alone.
        for (; i < tok.size(); ++i) {
            // Only the option's name is lowered; values such as a family or mask are taken from
            // the token as written.
            const QString o = tok[i].text.toLower();
            if (o == u"bold") e.font.bold = true;
            else if (o == u"italic") e.font.italic = true;
            else if (o == u"underline") e.font.underline = true;
            else if (o == u"size") e.font.size = number(tok, ++i);
            else if (o == u"family" && i + 1 < tok.size()) e.font.family = tok[++i].text;
            else if (o == u"mask" && i + 1 < tok.size()) e.mask = tok[++i].text;
            else if (o == u"text" && e.kind == ElementKind::Variable && i + 1 < tok.size()) e.ownText = tok[++i].text;
            else if (o == u"width") e.penWidth = number(tok, ++i);
            else if (o == u"color") e.color = color(tok, ++i);
            else if (o == u"fill") e.fill = color(tok, ++i);
            else if (o == u"align" && i + 1 < tok.size()) {
                const QString v = tok[++i].text.toLower();
                if (v == u"left") e.align = Qt::AlignLeft;
                else if (v == u"center") e.align = Qt::AlignHCenter;
                else if (v == u"right") e.align = Qt::AlignRight;
                else fail(QStringLiteral("alinhamento desconhecido \"%1\"").arg(v));
            } else if (o == u"reset" && i + 1 < tok.size()) {
                const QString v = tok[++i].text.toLower();
                // "group" takes one more token, the group's number, as in "reset group 2".
                if (v == u"report") e.reset = ResetKind::Report;
                else if (v == u"master") e.reset = ResetKind::Master;
                else if (v == u"page") e.reset = ResetKind::Page;
                else if (v == u"group") { e.reset = ResetKind::Group; e.resetGroup = static_cast<int>(number(tok, ++i)); }
                else if (v == u"section") {
                    // Outside a section's band there would be no section whose start could clear
                    // the total.
                    if (band.section.isEmpty()) fail(QStringLiteral("reinício por seção fora de uma faixa de seção"));
                    e.reset = ResetKind::Section;
                }
                else fail(QStringLiteral("reinício desconhecido \"%1\"").arg(v));
                // Remembered separately because the reset value alone cannot show whether it was
                // chosen or is just the default; an explicit "reset report" inside a section has
                // to survive the step below.
                resetGiven = true;
            } else {
                fail(QStringLiteral("opção desconhecida \"%1\"").arg(tok[i].text));
            }
        }
        // The lookup of the section cannot come back null, since parseBand stored the name of a
        // declared one. A field written with its own data set keeps it.
        if (!band.section.isEmpty()) {
            // A section's bands read its data set, and its totals count one
            // printing of the section, unless the element says otherwise.
            if ((e.kind == ElementKind::Field || e.kind == ElementKind::Total) && e.dataSet.isEmpty())
                e.dataSet = t.section(band.section)->dataSet;
            if (e.kind == ElementKind::Total && !resetGiven) e.reset = ResetKind::Section;
            // Set for every element of the band, whatever its kind or reset.
            e.resetSection = band.section;
        }
        return e;
    }

private:
    // Used only in error messages.
    QString source_;
    int line_ = 0;
};

}  // namespace

// Each call makes a new parser, so line numbers start afresh. The template's folder is not set
// here, as text alone has none.
Template parseTemplate(const QString& text, const QString& sourceName)
{
    return Parser(sourceName).parse(text);
}

Template loadTemplate(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Não foi possível abrir o modelo de relatório \"%1\".").arg(fileName));
    // The text is read as UTF-8, and error messages carry the bare file name without its folder.
    Template t = parseTemplate(QString::fromUtf8(f.readAll()), QFileInfo(fileName).fileName());
    // Stored as an absolute path, so a later change of the working directory does not affect it.
    t.folder = QFileInfo(fileName).absolutePath();
    return t;
}

}  // namespace fiscal::report
