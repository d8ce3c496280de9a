#pragma once
// The window in which a report sent to the screen is shown: page
// navigation, zoom modes, keys, and printing of what is shown.

#include "report/report_document.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QPrinter;
class QScrollArea;
class QStatusBar;
class QToolButton;

namespace fiscal::report {

class Report;
class PageView;

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    enum class ZoomMode { WholePage, PageWidth, Percent };

    // The report, when given, lends the set-up of its printer and its
    // print dialog setting, taken when the window opens: the window may
    // outlive it.
    explicit PreviewWindow(Document doc, Report* report = nullptr, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Run after the print button printed (never for viewing alone).
    void setAfterPrint(std::function<void()> fn) { afterPrint_ = std::move(fn); }

    const Document& document() const { return doc_; }
    int pageCount() const { return doc_.pages.size(); }
    int currentPage() const { return page_; }   // 1-based
    void gotoPage(int page);
    ZoomMode zoomMode() const { return mode_; }
    void setZoomMode(ZoomMode mode);
    // Percent of the page's real size on the screen.
    int zoomPercent() const { return percent_; }
    void setZoomPercent(int percent);
    QString statusText() const;

    // The print button's work; false when nothing was printed.
    bool printReport();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool handleKey(QKeyEvent* e);
    void applyZoom();
    void refresh();
    void zoomEntered();
    void pageEntered();

    Document doc_;
    std::unique_ptr<QPrinter> printer_;
    bool showPrintDialog_ = true;
    std::function<void()> afterPrint_;
    int page_ = 1;
    ZoomMode mode_ = ZoomMode::Percent;
    int percent_ = 100;
    QToolButton* print_ = nullptr;
    QToolButton* whole_ = nullptr;
    QToolButton* width_ = nullptr;
    QToolButton* hundred_ = nullptr;
    QLineEdit* zoomEdit_ = nullptr;
    QLineEdit* pageEdit_ = nullptr;
    QToolButton* close_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    QStatusBar* status_ = nullptr;
};

// A preview opens over most of the screen it appears on: at a fixed small
// size a landscape page was cut at the right and every user had to maximise
// the window before reading a line.
void sizePreviewToScreen(QWidget* window);

}  // namespace fiscal::report
