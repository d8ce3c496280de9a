#pragma once
// Editing a report's template: the text of its file, checked before it is
// saved so that a broken template never replaces a working one.

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace fiscal::report {

class TemplateEditor : public QWidget {
    Q_OBJECT
public:
    explicit TemplateEditor(const QString& fileName, QWidget* parent = nullptr);

    const QString& fileName() const { return fileName_; }
    QPlainTextEdit* editor() const { return edit_; }
    // Checks and writes the text; false (with the reason shown) when the
    // template is not valid or the file cannot be written.
    bool save();
    QString lastError() const;

private:
    QString fileName_;
    QPlainTextEdit* edit_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace fiscal::report
