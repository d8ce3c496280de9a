/*
 * Lays a template out into pages by walking the bound data sets. run() checks the bound names
 * first, then places the title, the master rows with their details and sections (or a single walk
 * of one set), and last the summary. place() decides on page breaks, and draw() turns a band's
 * elements into drawing operations at y_, the height reached so far. The current rows are kept in
 * members from which rowOf() picks the row a field reads, so they must be set before a band is
 * placed. Page counts stay blank until the last page is finished.
 */
#include "report/report_engine.h"

#include <QDir>
#include <QImageReader>
#include <algorithm>

namespace fiscal::report {

namespace {

// Good for one run: pages and totals build up in the members and are not cleared at the start. The
// template and bindings are held by reference and must outlive it.
class Layout {
public:
    Layout(const Template& t, const Bindings& b) : t_(t), b_(b)
    {
        doc_.title = t.title;
        doc_.pageSize = t.pageSize;
        // Keeps the addresses of the template's own elements. They are also the keys of acc_, so
        // the template must not change during the run.
        for (const Band& band : t.bands)
            for (const Element& e : band.elements)
                if (e.kind == ElementKind::Total) totals_.push_back(&e);
    }

    Document run()
    {
        validate();
        master_ = t_.master.isEmpty() ? nullptr : dataSet(t_.master);
        // Without a detail set the master itself is walked, and both pointers are then equal.
        walked_ = t_.detail.isEmpty() ? master_ : dataSet(t_.detail);
        for (const Group& g : t_.groups)
            if (!g.dataSet.isEmpty()) dataSet(g.dataSet);
        startPage();
        if (const Band* title = t_.band(BandKind::Title)) place(*title);
        if (master_ && !t_.detail.isEmpty()) {
            for (int m = 0; m < master_->rowCount(); ++m) {
                masterRow_ = m;
                detailRow_ = -1;
                // Runs before walk() reads the row count, so the form can refill the detail set
                // for this master row here.
                if (b_.masterRecordChanged) b_.masterRecordChanged(m);
                reset([](const Element& e) { return e.reset == ResetKind::Master; });
                accumulate(master_, m);
                if (const Band* h = t_.band(BandKind::MasterHeader)) place(*h);
                walk(false);
                // No detail row is current while these sections print, so fields of the detail set
                // come out empty unless the section reads that same set.
                detailRow_ = -1;
                printSections(SectionPlace::Detail);
                // The month's footer reads the listing's last row, whose
                // running totals are the month's.
                detailRow_ = walked_->rowCount() - 1;
                if (const Band* f = t_.band(BandKind::MasterFooter))
                    place(*f, [this] { printSections(SectionPlace::Footer); });
                else
                    printSections(SectionPlace::Footer);
                detailRow_ = -1;
            }
        } else if (walked_) {
            walk(true);
        }
        // The walk is over, so the summary must not read the last rows as if they were current.
        masterRow_ = detailRow_ = -1;
        if (const Band* s = t_.band(BandKind::Summary)) place(*s, [this] { printSections(SectionPlace::Summary); });
        else printSections(SectionPlace::Summary);
        finishPage();
        const int pages = doc_.pages.size();
        // The number of pages is known only now. The saved indexes still fit, because operations
        // are appended and never removed or moved.
        for (const auto& [page, op, mask] : pageCountOps_)
            doc_.pages[page].ops[op].text = formatValue(pages, mask, b_.separators);
        return doc_;
    }

private:
    // Every name the template uses must be bound before anything is laid
    // out, so a fault never leaves the form's handlers half run.
    void validate() const
    {
        if (!t_.master.isEmpty()) dataSet(t_.master);
        if (!t_.detail.isEmpty()) dataSet(t_.detail);
        for (const Group& g : t_.groups)
            if (!g.dataSet.isEmpty()) dataSet(g.dataSet);
        // Looked up here and not through dataSet(), so that the message can name the section too.
        for (const Section& s : t_.sections) {
            const auto it = b_.dataSets.find(s.dataSet.toUpper());
            if (it == b_.dataSets.end() || !*it)
                throw ReportError(QStringLiteral("O conjunto de dados \"%1\" da seção \"%2\" do modelo não existe neste relatório.")
                                      .arg(s.dataSet, s.name));
        }
        for (const Band& band : t_.bands) {
            // value() gives an empty function for an unknown name, so a missing handler and an
            // empty one are refused alike. Later calls rely on this and do not test again.
            for (const QString& event : {band.event, band.after})
                if (!event.isEmpty() && !b_.bandEvents.value(event))
                    throw ReportError(QStringLiteral("O evento \"%1\" do modelo não existe neste relatório.").arg(event));
            for (const Element& e : band.elements) {
                if (e.kind == ElementKind::Variable && !b_.variables.value(e.text))
                    throw ReportError(QStringLiteral("A variável \"%1\" do modelo não existe neste relatório.").arg(e.text));
                if ((e.kind == ElementKind::Field || e.kind == ElementKind::Total) && !e.dataSet.isEmpty()) dataSet(e.dataSet);
            }
        }
    }

    const DataSet* dataSet(const QString& name) const
    {
        // Names are stored in upper case when they are bound, so the key must be too. A null
        // pointer counts as missing, and the result is never null.
        const auto it = b_.dataSets.find(name.toUpper());
        if (it == b_.dataSets.end() || !*it)
            throw ReportError(QStringLiteral("O conjunto de dados \"%1\" do modelo não existe neste relatório.").arg(name));
        return *it;
    }

    // An element that names no data set reads the walked one, which is null when the template has
    // neither master nor detail.
    const DataSet* elementDataSet(const QString& name) const { return name.isEmpty() ? walked_ : dataSet(name); }

    int rowOf(const DataSet* ds) const
    {
        if (!ds) return -1;
        // The section comes first: when it prints the same set that is being walked, its own row
        // must win.
        if (section_ && ds == sectionData_) return sectionRow_;
        if (ds == walked_ && detailRow_ >= 0) return detailRow_;
        // With no row current, as in the title or summary, a master that has its own detail falls
        // back to row 0, while a master that is itself walked stays at -1 and prints empty. A set
        // that is neither reads row 0.
        if (ds == master_) return masterRow_ >= 0 ? masterRow_ : (ds == walked_ ? detailRow_ : 0);
        return ds == walked_ ? detailRow_ : 0;
    }

    template <class Pred>
    void reset(Pred pred)
    {
        for (const Element* e : totals_)
            if (pred(*e)) acc_[e] = {};
    }

    void accumulate(const DataSet* ds, int row)
    {
        for (const Element* e : totals_) {
            // Matched by data set and not by section, so two sections over one set both feed its
            // totals unless a reset comes between them.
            if (elementDataSet(e->dataSet) != ds) continue;
            Acc& a = acc_[e];
            const QVariant v = ds->value(row, e->field);
            if (e->total == TotalKind::Count) {
                // Counts rows with a value in the field, not all rows.
                if (v.isValid() && !v.isNull()) ++a.count;
            } else if (const auto c = amountOf(v)) {
                a.sum += *c;
            }
        }
    }

    double bodyTop() const { return bodyTop_; }

    void startPage()
    {
        // A page holds about as many drawings as the one before it: room for
        // them at once, instead of growing the list band by band.
        const qsizetype before = doc_.pages.isEmpty() ? 0 : doc_.pages.last().ops.size();
        doc_.pages.push_back({});
        doc_.pages.last().ops.reserve(before);
        page_ = doc_.pages.size();
        y_ = t_.margins.top();
        reset([](const Element& e) { return e.reset == ResetKind::Page; });
        const Band* footer = t_.band(BandKind::PageFooter);
        // The body ends where the footer begins: a 297 mm page with a 10 mm bottom margin and a 15
        // mm footer gives 272.
        bottom_ = t_.pageSize.height() - t_.margins.bottom() - (footer ? footer->height : 0);
        if (const Band* h = t_.band(BandKind::PageHeader)) drawOnPage(*h);
        // Taken after the header has moved y_, so place() can tell a page that has no body band
        // yet.
        bodyTop_ = y_;
    }

    void finishPage()
    {
        if (const Band* f = t_.band(BandKind::PageFooter)) {
            // The footer closes the page with the rows its last band showed.
            const int row = detailRow_;
            // When row 12 does not fit, detailRow_ is already 12 but the last band placed showed
            // row 11, so the footer reads 11. The value -2 means that nothing was placed yet.
            if (placedDetailRow_ != -2) detailRow_ = placedDetailRow_;
            // The footer goes to its reserved strip, however far down the body came.
            y_ = bottom_;
            drawOnPage(*f);
            detailRow_ = row;
        }
    }

    // A page header or footer: its event on every page (it may hide the
    // band there), the band, its after-event.
    void drawOnPage(const Band& band)
    {
        if (!band.event.isEmpty()) {
            LayoutContext ctx = context();
            b_.bandEvents.value(band.event)(ctx);
            if (!ctx.visible) {
                // A hidden header still takes its height, so the body starts at the same place on
                // each page.
                if (band.kind == BandKind::PageHeader) y_ += band.height;
                return;
            }
        }
        draw(band);
        if (!band.after.isEmpty()) {
            LayoutContext ctx = context();
            b_.bandEvents.value(band.after)(ctx);
        }
    }

    // The band's event, the band (on a fresh page when it does not fit),
    // what prints inside it (the summary's sections), then its after-event
    // with the page it ended on. A band its event hid runs nothing more.
    void place(const Band& band, const std::function<void()>& inside = {})
    {
        // The event sees the page the previous band ended on, even if this band then moves to the
        // next one.
        if (!band.event.isEmpty()) {
            LayoutContext ctx = context();
            b_.bandEvents.value(band.event)(ctx);
            if (!ctx.visible) return;
        }
        // A band taller than the body is drawn at the top of a page and runs over, as another
        // break would not help. A band that asks for a new page also stays here, so no blank page
        // comes before it. The small margin absorbs rounding in the added heights.
        const bool atTop = y_ <= bodyTop_ + 1e-6;
        // With bottom_ at 272, a 6 mm band at 266 just fits, while at 267 it would end at 273 and
        // goes to a new page.
        if (!atTop && (band.newPage || y_ + band.height > bottom_ + 1e-6)) {
            finishPage();
            startPage();
        }
        draw(band);
        // Set before the inner sections run, because one of them may fill the page and its footer
        // needs this row.
        placedDetailRow_ = detailRow_;
        // Only the band's own height was tested above; the sections inside go through place() and
        // break pages themselves.
        if (inside) inside();
        if (!band.after.isEmpty()) {
            LayoutContext ctx = context();
            b_.bandEvents.value(band.after)(ctx);
        }
    }

    LayoutContext context() const
    {
        // Handlers work on a copy. The one thing read back from it is visible, after an event that
        // runs before its band.
        LayoutContext c;
        c.page = page_;
        c.masterRow = masterRow_;
        c.detailRow = detailRow_;
        if (section_) {
            c.section = section_->name;
            c.sectionRow = sectionRow_;
        }
        return c;
    }

    void printSections(SectionPlace place)
    {
        for (const Section& s : t_.sections)
            if (s.place == place) printSection(s);
    }

    void printSection(const Section& s)
    {
        const DataSet* ds = dataSet(s.dataSet);
        const int n = ds->rowCount();
        if (n == 0 && s.skipWhenEmpty) return;
        section_ = &s;
        sectionData_ = ds;
        // The header prints before the first row, so its fields from the section's set are empty.
        sectionRow_ = -1;
        reset([&s](const Element& e) { return e.reset == ResetKind::Section && e.resetSection == s.name; });
        if (const Band* h = t_.sectionBand(BandKind::SectionHeader, s.name)) place(*h);
        const Band* d = t_.sectionBand(BandKind::SectionDetail, s.name);
        if (n == 0) {
            // Not skipped when empty: its bands print once with empty fields.
            if (d) place(*d);
        }
        for (int r = 0; r < n; ++r) {
            sectionRow_ = r;
            // Added before the band is placed, so a running total printed in the detail includes
            // its own row.
            accumulate(ds, r);
            if (d) place(*d);
        }
        // sectionRow_ still stands on the last row, which is what the footer's fields read.
        if (const Band* f = t_.sectionBand(BandKind::SectionFooter, s.name)) place(*f);
        // Cleared so that later bands find this set's row in the usual way again.
        section_ = nullptr;
        sectionData_ = nullptr;
        sectionRow_ = -1;
    }

    // withSections: no detail data set, so the sections of the detail
    // follow each master row's detail band.
    void walk(bool withSections)
    {
        const DataSet* ds = walked_;
        const int n = ds->rowCount();
        const int groups = t_.groups.size();
        // Local to the walk, so groups open afresh for the next master row even when their keys
        // are the same.
        QVariantList previous;
        for (int r = 0; r < n; ++r) {
            QVariantList keys;
            for (const Group& g : t_.groups) {
                const DataSet* gds = elementDataSet(g.dataSet);
                // detailRow_ has not moved to r yet, so the walked set is read at r directly. A
                // group on another set, such as the master, reads that set's current row.
                keys << gds->value(gds == ds ? r : rowOf(gds), g.field);
            }
            int level = 0;  // groups 1..level stay open
            // With keys A, B, C followed by A, X, C, level stops at 1: footers 3 and 2 close, then
            // headers 2 and 3 open. Group 3 breaks although its own key is unchanged, because a
            // group outside it did.
            if (r > 0)
                while (level < groups && keys[level] == previous[level]) ++level;
            if (r > 0 && level < groups) {
                // Footers belong to the rows just ended, so they read the last of them and not the
                // row that caused the break.
                detailRow_ = r - 1;
                for (int g = groups; g > level; --g)
                    if (const Band* f = t_.band(BandKind::GroupFooter, g)) place(*f);
            }
            detailRow_ = r;
            if (r == 0 || level < groups) {
                for (int g = level + 1; g <= groups; ++g) {
                    // The totals restart even when the group has no header band.
                    reset([g](const Element& e) { return e.reset == ResetKind::Group && e.resetGroup == g; });
                    if (const Band* h = t_.band(BandKind::GroupHeader, g)) place(*h);
                }
            }
            // Must come after the old footers and the resets: earlier, the new row would count in
            // the closed group or be wiped from the new one.
            accumulate(ds, r);
            if (const Band* d = t_.band(BandKind::Detail)) place(*d);
            if (withSections) printSections(SectionPlace::Detail);
            previous = keys;
        }
        // The last groups have no following row to close them. An empty set opened none, so it
        // prints nothing.
        if (n > 0) {
            detailRow_ = n - 1;
            for (int g = groups; g >= 1; --g)
                if (const Band* f = t_.band(BandKind::GroupFooter, g)) place(*f);
        }
    }

    QImage image(const QString& file)
    {
        // A picture repeated on many pages is read from disk once.
        if (const auto it = images_.find(file); it != images_.end()) return *it;
        const QString path = QDir(t_.folder).absoluteFilePath(file);
        QImageReader reader(path);
        QImage img = reader.read();
        if (img.isNull())
            throw ReportError(QStringLiteral("Não foi possível ler a imagem \"%1\" do modelo.").arg(path));
        images_.insert(file, img);
        return img;
    }

    void draw(const Band& band)
    {
        const QPointF origin(t_.margins.left(), y_);
        // Stays valid to the end of draw(), since no page is started in here.
        Page& page = doc_.pages.last();
        const int base = page.ops.size();
        const int count = band.elements.size();
        // Evaluated top to bottom (template order at the same height), so a
        // variable sees what the ones above it stored; drawn in template order.
        QVector<int> order(count);
        for (int i = 0; i < count; ++i) order[i] = i;
        auto top = [&band](int i) {
            const QRectF& r = band.elements[i].rect;
            // A line may run upwards, which puts its bottom above its top.
            return std::min(r.top(), r.bottom());
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return top(a) < top(b); });
        // Sized first so that elements evaluated out of order land in their own place: with 40
        // operations on the page, element 3 becomes operation 43. The page count entries use the
        // same index.
        page.ops.resize(base + count);
        for (const int index : order) {
            const Element& e = band.elements[index];
            DrawOp op;
            // Element positions are relative to the band: (5, 2) with a left margin of 10 and y_
            // at 50 becomes (15, 52).
            op.rect = e.rect.translated(origin);
            op.font = e.font;
            op.align = e.align;
            op.penWidth = e.penWidth;
            op.color = e.color;
            op.fill = e.fill;
            switch (e.kind) {
            case ElementKind::Text: op.text = e.text; break;
            case ElementKind::Field: {
                const DataSet* ds = elementDataSet(e.dataSet);
                const QVariant v = ds ? ds->value(rowOf(ds), e.field) : QVariant();
                op.text = formatValue(v, e.mask, b_.separators);
                if (isNumeric(v)) op.value = v;
                break;
            }
            case ElementKind::System:
                if (e.text == u"page") {
                    op.text = formatValue(page_, e.mask, b_.separators);
                    op.value = page_;
                } else if (e.text == u"pages") {
                    // The text stays empty for now; run() fills it in from this entry.
                    pageCountOps_.push_back({static_cast<int>(doc_.pages.size() - 1), base + index, e.mask});
                } else if (e.text == u"date") {
                    op.text = formatDateTime(e.mask.isEmpty() ? QStringLiteral("dd/mm/yyyy") : e.mask, b_.printTime);
                } else if (e.text == u"time") {
                    op.text = formatDateTime(e.mask.isEmpty() ? QStringLiteral("hh:nn:ss") : e.mask, b_.printTime);
                } else {
                    op.text = formatDateTime(e.mask.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : e.mask, b_.printTime);
                }
                break;
            case ElementKind::Variable: {
                LayoutContext ctx = context();
                ctx.text = e.ownText;
                const QVariant v = b_.variables.value(e.text)(ctx);
                op.text = formatValue(v, e.mask, b_.separators);
                if (isNumeric(v)) op.value = v;
                break;
            }
            case ElementKind::Total: {
                // A total that nothing was added to has no entry and prints from a default Acc.
                const Acc a = acc_.value(&e);
                const QVariant v = e.total == TotalKind::Count ? QVariant(a.count) : moneyValue(a.sum);
                op.text = formatValue(v, e.mask, b_.separators);
                op.value = v;
                break;
            }
            case ElementKind::Line: op.kind = DrawOp::Line; break;
            case ElementKind::Box: op.kind = DrawOp::Box; break;
            case ElementKind::Image:
                op.kind = DrawOp::Image;
                op.image = image(e.text);
                break;
            }
            page.ops[base + index] = std::move(op);
        }
        // Moves by the band's stated height, even if an element reaches below it.
        y_ += band.height;
    }

    struct Acc {
        Currency sum;
        qint64 count = 0;
    };
    // Indexes and not pointers, because the list of pages may move in memory as it grows.
    struct PageCountOp {
        int page;
        int op;
        QString mask;
    };

    const Template& t_;
    const Bindings& b_;
    Document doc_;
    const DataSet* master_ = nullptr;
    const DataSet* walked_ = nullptr;
    int masterRow_ = -1;
    int detailRow_ = -1;
    const Section* section_ = nullptr;
    const DataSet* sectionData_ = nullptr;
    int sectionRow_ = -1;
    int placedDetailRow_ = -2;  // detail row of the last band placed; -2 before any
    // Starts at 1, unlike the index into doc_.pages.
    int page_ = 0;
    double y_ = 0;
    double bottom_ = 0;
    double bodyTop_ = 0;
    QVector<const Element*> totals_;
    QHash<const Element*, Acc> acc_;
    QVector<PageCountOp> pageCountOps_;
    QHash<QString, QImage> images_;
};

}  // namespace

Document layoutReport(const Template& t, const Bindings& b)
{
    return Layout(t, b).run();
}

}  // namespace fiscal::report
