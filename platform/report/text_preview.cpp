/*
 * Shows a finished text job one page at a time and can print it or save its bytes. The constructor
 * copies the pages, page size, encoded stream and destination out of the printer, so the window
 * does not depend on the printer afterwards. The page buttons go through gotoPage(), which sets
 * the current page and repaints the inner view from those copies. Printing and saving both hand
 * the stored stream to sendRaw() and differ only in the destination.
 */
#include "report/text_preview.h"

#include "report/preview_window.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace fiscal::report {

class TextPreviewWindow::View : public QWidget {
public:
    View(const TextPreviewWindow& w, QWidget* parent) : QWidget(parent), w_(w)
    {
        // Sized once for the longest page, so turning pages keeps the size; the extra line leaves
        // room for the gap at the page mark. 80 columns and 66 lines give 760 by 1112 pixels.
        int lines = w.lines_;
        for (const TextPage& page : w.pages_) lines = std::max(lines, static_cast<int>(page.lines.size()));
        setFixedSize(static_cast<int>(w.columns_ * kCell + 40), static_cast<int>((lines + 1) * kLine + 40));
    }
    static constexpr double kCell = 9;
    static constexpr double kLine = 16;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        p.translate(20, 20);
        // An empty job keeps page 1 of 0 pages and fails this test, leaving a white sheet.
        if (w_.page_ >= 1 && w_.page_ <= w_.pages_.size())
            paintTextPage(p, w_.pages_[w_.page_ - 1], w_.columns_, kCell, kLine, w_.lines_);
    }

private:
    const TextPreviewWindow& w_;
};

TextPreviewWindow::TextPreviewWindow(const TextPrinter& printer, QWidget* parent)
    : QWidget(parent, Qt::Window), pages_(printer.pages()), lines_(printer.linesPerPage()), columns_(printer.columns()),
      stream_(printer.escpStream()), queue_(printer.printerQueue()), outputFile_(printer.outputFile())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(printer.previewCaption());
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto add = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        bar->addWidget(b);
        return b;
    };
    auto* print = add("btnImprimir", QStringLiteral("&Imprimir"));
    auto* save = add("btnSalvar", QStringLiteral("&Salvar"));
    auto* first = add("btnPrimeira", QStringLiteral("|<"));
    auto* prior = add("btnAnterior", QStringLiteral("<"));
    label_ = new QLabel(this);
    bar->addWidget(label_);
    auto* next = add("btnProxima", QStringLiteral(">"));
    auto* last = add("btnUltima", QStringLiteral(">|"));
    auto* close = add("btnFechar", QStringLiteral("&Fechar"));
    bar->addStretch();
    layout->addLayout(bar);
    auto* scroll = new QScrollArea(this);
    // The view measures the pages in its constructor, so the fields it reads must be filled before
    // this point.
    view_ = new View(*this, scroll);
    scroll->setWidget(view_);
    layout->addWidget(scroll, 1);
    connect(first, &QPushButton::clicked, this, [this] { gotoPage(1); });
    connect(prior, &QPushButton::clicked, this, [this] { gotoPage(page_ - 1); });
    connect(next, &QPushButton::clicked, this, [this] { gotoPage(page_ + 1); });
    connect(last, &QPushButton::clicked, this, [this] { gotoPage(pageCount()); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // An exception must not escape into Qt's event loop, so the failure is shown in the page label
    // until the next gotoPage().
    connect(print, &QPushButton::clicked, this, [this] {
        try {
            printJob();
        } catch (const ReportError& e) {
            label_->setText(e.message());
        }
    });
    connect(save, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar"), QString(), QStringLiteral("PRN|*.prn"));
        // A cancelled dialog gives an empty name, which sendRaw() would take as an order to print.
        if (file.isEmpty()) return;
        try {
            sendRaw(stream_, {}, file);
        } catch (const ReportError& e) {
            label_->setText(e.message());
        }
    });
    sizePreviewToScreen(this);
    gotoPage(1);
}

void TextPreviewWindow::gotoPage(int page)
{
    // Clamping lets the buttons pass page_ - 1 and page_ + 1 unchecked. The inner max keeps the
    // bounds in order when there are no pages.
    page_ = std::clamp(page, 1, std::max(1, pageCount()));
    label_->setText(QStringLiteral("Página %1 de %2").arg(page_).arg(pageCount()));
    view_->update();
}

void TextPreviewWindow::printJob() { sendRaw(stream_, queue_, outputFile_); }

}  // namespace fiscal::report
