/*
 * Shows a document one page at a time, with buttons, edits and keys to move, zoom and print.
 * Changes of page or zoom end in applyZoom, which works out the scale from the mode, the
 * percentage and the viewport, hands page and scale to PageView, and refreshes the edits and the
 * status line. Pages count from 1 here and from 0 in paintPage. The window holds its own document
 * and a printer set up from the report's, and printing uses those two.
 */
#include "report/preview_window.h"

#include "report/report.h"
#include "report/report_render.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace fiscal::report {

// Paints one sheet with its shadow inside a border of 10 pixels. It refers to the window's
// document without copying it, so that document must stay in place while pages are painted.
class PageView : public QWidget {
public:
    explicit PageView(const Document& doc, QWidget* parent) : QWidget(parent), doc_(doc)
    {
        setObjectName(QStringLiteral("ppViewer1"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
    }
    // Sets page and scale but does not make the widget visible, unlike the QWidget::show it hides.
    // The fixed size gives the scroll area its range: A4 at 96 dpi (3.78 pixels per mm) is 794 +
    // 20 by 1123 + 20.
    void show(int page, double pxPerMm)
    {
        page_ = page;
        pxPerMm_ = pxPerMm;
        setFixedSize(qRound(doc_.pageSize.width() * pxPerMm_) + 20, qRound(doc_.pageSize.height() * pxPerMm_) + 20);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRectF sheet(10, 10, doc_.pageSize.width() * pxPerMm_, doc_.pageSize.height() * pxPerMm_);
        p.fillRect(sheet.translated(3, 3), Qt::darkGray);
        p.fillRect(sheet, Qt::white);
        p.translate(sheet.topLeft());
        paintPage(p, doc_, page_ - 1, pxPerMm_);
    }

private:
    const Document& doc_;
    int page_ = 1;
    double pxPerMm_ = 1;
};

namespace {

QToolButton* button(QWidget* parent, QLayout* layout, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    layout->addWidget(b);
    return b;
}

}  // namespace

PreviewWindow::PreviewWindow(Document doc, Report* report, QWidget* parent)
    : QWidget(parent, Qt::Window), doc_(std::move(doc)), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    if (report) {
        QPrinter& from = report->printer();
        if (!from.printerName().isEmpty()) printer_->setPrinterName(from.printerName());
        printer_->setOutputFormat(from.outputFormat());
        printer_->setOutputFileName(from.outputFileName());
        printer_->setCopyCount(from.copyCount());
        printer_->setDocName(from.docName());
        showPrintDialog_ = report->showPrintDialog();
    }
    // The window deletes itself once closed, so it must be created with new, and no pointer to it
    // may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(doc_.title.isEmpty() ? QStringLiteral("Visualizar Impressão")
                                        : QStringLiteral("Visualizar Impressão - %1").arg(doc_.title));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlPreviewBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    print_ = button(bar, row, "spbPreviewPrint", QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    whole_ = button(bar, row, "spbPreviewWhole", QStringLiteral("Página"), QStringLiteral("Página inteira"));
    width_ = button(bar, row, "spbPreviewWidth", QStringLiteral("Largura"), QStringLiteral("Largura da página"));
    hundred_ = button(bar, row, "spbPreview100Percent", QStringLiteral("100%"), QStringLiteral("Tamanho real"));
    // One group, but the zoom edit may release all three.
    for (QToolButton* b : {whole_, width_, hundred_}) b->setCheckable(true);
    hundred_->setChecked(true);
    zoomEdit_ = new QLineEdit(bar);
    zoomEdit_->setObjectName(QStringLiteral("mskPreviewPercentage"));
    zoomEdit_->setMaxLength(4);
    zoomEdit_->setFixedWidth(50);
    row->addWidget(zoomEdit_);
    auto* first = button(bar, row, "spbPreviewFirst", QStringLiteral("|<"), QStringLiteral("Primeira página"));
    auto* prior = button(bar, row, "spbPreviewPrior", QStringLiteral("<"), QStringLiteral("Página anterior"));
    pageEdit_ = new QLineEdit(bar);
    pageEdit_->setObjectName(QStringLiteral("mskPreviewPage"));
    pageEdit_->setMaxLength(5);
    pageEdit_->setFixedWidth(50);
    row->addWidget(pageEdit_);
    auto* next = button(bar, row, "spbPreviewNext", QStringLiteral(">"), QStringLiteral("Próxima página"));
    auto* last = button(bar, row, "spbPreviewLast", QStringLiteral(">|"), QStringLiteral("Última página"));
    close_ = button(bar, row, "spbPreviewClose", QStringLiteral("Fechar"), QStringLiteral("Fechar"));
    close_->setFixedWidth(close_->fontMetrics().horizontalAdvance(close_->text()) + 30);
    row->addStretch();
    outer->addWidget(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    view_ = new PageView(doc_, scroll_);
    scroll_->setWidget(view_);
    outer->addWidget(scroll_, 1);
    status_ = new QStatusBar(this);
    outer->addWidget(status_);

    connect(print_, &QToolButton::clicked, this, [this] { printReport(); });
    connect(whole_, &QToolButton::clicked, this, [this] { setZoomMode(ZoomMode::WholePage); });
    connect(width_, &QToolButton::clicked, this, [this] { setZoomMode(ZoomMode::PageWidth); });
    // The percentage is set before the mode, because the fitting modes leave their own figure in
    // percent_.
    connect(hundred_, &QToolButton::clicked, this, [this] { percent_ = 100; setZoomMode(ZoomMode::Percent); });
    connect(first, &QToolButton::clicked, this, [this] { gotoPage(1); });
    connect(prior, &QToolButton::clicked, this, [this] { gotoPage(page_ - 1); });
    connect(next, &QToolButton::clicked, this, [this] { gotoPage(page_ + 1); });
    connect(last, &QToolButton::clicked, this, [this] { gotoPage(pageCount()); });
    connect(close_, &QToolButton::clicked, this, &QWidget::close);
    connect(zoomEdit_, &QLineEdit::returnPressed, this, &PreviewWindow::zoomEntered);
    connect(pageEdit_, &QLineEdit::returnPressed, this, &PreviewWindow::pageEntered);
    zoomEdit_->installEventFilter(this);
    pageEdit_->installEventFilter(this);
    sizePreviewToScreen(this);
    applyZoom();
}

// Takes nine tenths of the screen's free area, at least 900 by 700 but no larger than the area,
// and centres the window. An area of 1366 by 728 gives 1229 by 700; one of 800 by 600 is filled.
// The first resize stands when there is no screen.
void sizePreviewToScreen(QWidget* window)
{
    window->resize(900, 700);
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize wanted(std::max(900, area.width() * 9 / 10), std::max(700, area.height() * 9 / 10));
    window->resize(wanted.boundedTo(area.size()));
    window->move(area.center() - window->rect().center());
}

PreviewWindow::~PreviewWindow() = default;

// A page out of range goes to the nearest end, so the buttons call this without checking. The
// inner max keeps the limits in order for a document with no pages, which stays at page 1.
void PreviewWindow::gotoPage(int page)
{
    page_ = std::clamp(page, 1, std::max(1, pageCount()));
    applyZoom();
}

// All three marks are set again because a click has already toggled its button: a second click on
// the whole-page button would otherwise unmark it while its mode still holds.
void PreviewWindow::setZoomMode(ZoomMode mode)
{
    mode_ = mode;
    whole_->setChecked(mode == ZoomMode::WholePage);
    width_->setChecked(mode == ZoomMode::PageWidth);
    hundred_->setChecked(mode == ZoomMode::Percent);
    applyZoom();
}

// Leaves the zoom buttons as they are; zoomEntered releases them itself. The upper limit with its
// sign, "999%", just fits the edit's four characters.
void PreviewWindow::setZoomPercent(int percent)
{
    percent_ = std::clamp(percent, 10, 999);
    mode_ = ZoomMode::Percent;
    applyZoom();
}

void PreviewWindow::applyZoom()
{
    const double screenPxPerMm = std::max(logicalDpiX(), 1) / 25.4;
    // The 24 pixels cover the 20 that PageView adds around the sheet, with 4 to spare.
    const QSize area = scroll_->viewport()->size() - QSize(24, 24);
    const double w = doc_.pageSize.width(), h = doc_.pageSize.height();
    double pxPerMm = screenPxPerMm * percent_ / 100.0;
    if (mode_ == ZoomMode::WholePage) pxPerMm = std::min(area.width() / w, area.height() / h);
    else if (mode_ == ZoomMode::PageWidth) pxPerMm = area.width() / w;
    // A viewport smaller than those 24 pixels gives a negative area; the floor keeps the scale
    // above zero.
    pxPerMm = std::max(pxPerMm, 0.1);
    // A fitted scale is written back for the edit to show: 820 pixels for a width of 210 mm give
    // 3.90 pixels per mm, or 103% at 96 dpi.
    if (mode_ != ZoomMode::Percent) percent_ = std::max(1, qRound(pxPerMm / screenPxPerMm * 100));
    view_->show(page_, pxPerMm);
    refresh();
}

void PreviewWindow::refresh()
{
    pageEdit_->setText(QString::number(page_));
    zoomEdit_->setText(QString::number(percent_) + u'%');
    status_->showMessage(statusText());
}

QString PreviewWindow::statusText() const
{
    return QStringLiteral("Página %1 de %2").arg(page_).arg(pageCount());
}

// Reads "75" and "75%" alike as 75, takes 100 for text that is no number, and leaves the limits to
// setZoomPercent, where 5 becomes 10. The buttons are released because a typed figure belongs to
// none of them.
void PreviewWindow::zoomEntered()
{
    QString t = zoomEdit_->text().trimmed();
    if (t.endsWith(u'%')) t.chop(1);
    bool ok = false;
    int v = t.trimmed().toInt(&ok);
    if (!ok) v = 100;
    setZoomPercent(v);
    whole_->setChecked(false);
    width_->setChecked(false);
    hundred_->setChecked(false);
}

// gotoPage runs even for text that is no number, since it also puts the shown page back into the
// edit. Typing 99 in a document of 12 pages goes to page 12.
void PreviewWindow::pageEntered()
{
    bool ok = false;
    const int v = pageEdit_->text().trimmed().toInt(&ok);
    // Not a page number: the page shown stays.
    gotoPage(ok ? v : page_);
}

// A ReportError becomes text in the status line and a false answer. afterPrint_ runs only after a
// true one, when the cursor and the edits are already restored.
bool PreviewWindow::printReport()
{
    zoomEdit_->setEnabled(false);
    pageEdit_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool printed = false;
    QString error;
    try {
        printed = printWithDialog(doc_, *printer_, showPrintDialog_, this);
    } catch (const ReportError& e) {
        error = e.message();
    }
    QApplication::restoreOverrideCursor();
    zoomEdit_->setEnabled(true);
    pageEdit_->setEnabled(true);
    if (!error.isEmpty()) status_->showMessage(error);
    if (printed && afterPrint_) afterPrint_();
    return printed;
}

// Serves the window and, through eventFilter, both edits; true means the key is used up. Home and
// End without Ctrl are refused, so an edit keeps them for its cursor. A step is a tenth of the
// viewport's height but at least 20 pixels: 600 gives 60, 150 gives 20.
bool PreviewWindow::handleKey(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    QScrollBar* v = scroll_->verticalScrollBar();
    QScrollBar* h = scroll_->horizontalScrollBar();
    const int step = std::max(20, scroll_->viewport()->height() / 10);
    switch (e->key()) {
    case Qt::Key_PageUp:
        if (ctrl) gotoPage(page_ - 1); else v->setValue(v->value() - step);
        return true;
    case Qt::Key_PageDown:
        if (ctrl) gotoPage(page_ + 1); else v->setValue(v->value() + step);
        return true;
    case Qt::Key_Up: v->setValue(v->value() - step); return true;
    case Qt::Key_Down: v->setValue(v->value() + step); return true;
    case Qt::Key_Left: h->setValue(h->value() - step); return true;
    case Qt::Key_Right: h->setValue(h->value() + step); return true;
    case Qt::Key_Home: if (ctrl) { gotoPage(1); return true; } return false;
    case Qt::Key_End: if (ctrl) { gotoPage(pageCount()); return true; } return false;
    default: return false;
    }
}

void PreviewWindow::keyPressEvent(QKeyEvent* e)
{
    if (!handleKey(e)) QWidget::keyPressEvent(e);
}

// Gives the scrolling and paging keys to the preview before the edit with the focus can use them.
// Digits and Enter are not taken by handleKey and go on to the edit, so returnPressed still
// arrives.
bool PreviewWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (watched == zoomEdit_ || watched == pageEdit_)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (handleKey(k)) return true;
    }
    return QWidget::eventFilter(watched, e);
}

// Only the fitted modes depend on the viewport; a fixed percentage keeps its scale at any window
// size.
void PreviewWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (mode_ != ZoomMode::Percent) applyZoom();
}

}  // namespace fiscal::report
