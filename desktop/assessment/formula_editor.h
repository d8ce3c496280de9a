#pragma once
// The formula editor: highlighted text with line numbers, a status bar with
// the caret position, ".apu" files, and the find and replace dialog.

#include <QDialog>
#include <QPlainTextEdit>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolBar;

namespace fiscal::assessment {

class FormulaHighlighter : public QSyntaxHighlighter {
public:
    explicit FormulaHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;
};

// Options of a search, as the find dialog sets them.
struct SearchOptions {
    bool caseSensitive = false;
    bool wholeWords = false;
    bool backward = false;
    bool fromStart = true;
    bool selectedOnly = false;
    bool ignoreNonSpacing = false;
    bool compressSpacing = false;
    bool regularExpression = false;
    bool prompt = false;
    bool replace = false;
    bool replaceAll = false;
};

class TSyntaxFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSyntaxFindDialog(QWidget* parent = nullptr);

    // The operation: search only, or search and replace.
    void setReplaceMode(bool replace);
    bool replaceMode() const;
    void setSearchText(const QString& text);
    QString searchText() const;
    QString replaceText() const;
    void setSelectedScope(bool selected);
    SearchOptions options() const;
    QStringList history() const;
    // Enables and disables by the rules; called whenever something changes.
    void applyRules();
    bool closedByReplaceAll() const { return replaceAll_; }

    QComboBox* searchBox;
    QComboBox* replaceBox;
    QLabel* replaceLabel;
    QRadioButton* opSearch;
    QRadioButton* opReplace;
    QCheckBox* caseBox;
    QCheckBox* wholeBox;
    QCheckBox* ignoreBox;
    QCheckBox* compressBox;
    QCheckBox* regexBox;
    QCheckBox* promptBox;
    QRadioButton* down;
    QRadioButton* up;
    QRadioButton* fromStart;
    QRadioButton* fromCaret;
    QRadioButton* scopeGlobal;
    QRadioButton* scopeSelected;
    QPushButton* okButton;
    QPushButton* replaceAllButton;
    QPushButton* cancelButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void confirm(bool all);
    bool replaceAll_ = false;
};

class CodeEdit : public QPlainTextEdit {
public:
    explicit CodeEdit(QWidget* parent = nullptr);
    int lineNumberWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class LineNumbers;
    void paintNumbers(QPaintEvent* event);
    QWidget* numbers_;
};

class FormulaEditor : public QWidget {
    Q_OBJECT
public:
    explicit FormulaEditor(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    CodeEdit* edit() const { return edit_; }
    QStatusBar* statusBar() const { return status_; }
    QString positionText() const;  // "line : column"
    QString fileName() const { return fileName_; }
    // Marks the line of an error (1-based) and puts the caret there; moving
    // the caret clears the mark.
    void markLine(int line);
    bool hasMarkedLine() const;

    // Files; the dialogs ask for the name.
    bool loadFile(const QString& path);
    bool saveFile(const QString& path);
    void acOpen();
    void acSave();

    // Find and replace; the dialog is one for the whole program.
    void acFind();
    void acReplace();
    void acFindAgain();
    static TSyntaxFindDialog& findDialog();
    // One search with the stored options; false (and the message) when
    // nothing is found.
    bool runSearch(const QString& text, const QString& replacement, const SearchOptions& options);
    SearchOptions lastOptions;
    QString lastSearch, lastReplace;

    QAction* actionOpen;
    QAction* actionSave;
    QAction* actionFind;
    QAction* actionReplace;
    QAction* actionFindAgain;
    QToolBar* toolBar;

    // Shown when nothing is found; tests replace it.
    std::function<void(const QString&)> inform;

signals:
    void textEdited();

private:
    void openFind(bool replace);
    void updatePosition();
    CodeEdit* edit_;
    FormulaHighlighter* highlighter_;
    QStatusBar* status_;
    QLabel* posPanel_;
    QLabel* modPanel_;
    QLabel* insPanel_;
    QString fileName_;
};

}  // namespace fiscal::assessment
