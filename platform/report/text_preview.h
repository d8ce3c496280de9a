#pragma once
// The preview window of a text-printer job: its pages on the 10-cpi grid,
// page by page, with print and save.

#include "report/text_printer.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;

namespace fiscal::report {

class TextPreviewWindow : public QWidget {
    Q_OBJECT
public:
    TextPreviewWindow(const TextPrinter& printer, QWidget* parent = nullptr);
    int pageCount() const { return pages_.size(); }
    int currentPage() const { return page_; }
    void gotoPage(int page);
    // Sends the job to the printer the text printer was set up with.
    void printJob();

private:
    class View;
    QVector<TextPage> pages_;
    int lines_;
    int columns_;
    QByteArray stream_;
    QString queue_;
    QString outputFile_;
    int page_ = 1;
    View* view_ = nullptr;
    QLabel* label_ = nullptr;
};

}  // namespace fiscal::report
