/*
 * Edits formula text in a widget that colours it, numbers its lines, loads and saves it, and
 * searches and replaces in it. The highlighter works on the edit's document line by line, and the
 * number strip repaints as the edit scrolls or changes. The find dialog just collects settings: an
 * editor fills it in, runs it, copies the accepted choices into its own last-search fields and
 * does the search itself, so a search can be repeated without the dialog. One dialog object serves
 * the editors, so its history and choices carry over between them. Caret moves refresh the status
 * bar and drop the error mark, which makes the order of steps matter when a line is marked.
 */
#include "assessment/formula_editor.h"

#include "script/lexer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

namespace fiscal::assessment {

// ---- Highlighter --------------------------------------------------------------

FormulaHighlighter::FormulaHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

// Block states: 0 plain, 1 inside { }, 2 inside (* *).
void FormulaHighlighter::highlightBlock(const QString& text)
{
    // Fetched once for the program. The lookup below lowercases the word from the text, so an
    // entry of this list that is not in lower case would not match.
    static const QStringList words = script::reservedWords();
    QTextCharFormat keyword, comment, string, number;
    keyword.setFontWeight(QFont::Bold);
    keyword.setForeground(QColor(0, 0, 128));
    comment.setForeground(QColor(0, 128, 0));
    comment.setFontItalic(true);
    string.setForeground(QColor(160, 0, 0));
    number.setForeground(QColor(128, 0, 128));

    int i = 0;
    const int n = text.size();
    // Qt gives -1 for the line before the first one, which counts as plain text here. Otherwise
    // the line starts in whatever comment the previous one left open.
    int state = previousBlockState() < 0 ? 0 : previousBlockState();
    while (i < n) {
        // An open comment is handled before anything else, so quotes, digits and // inside it stay
        // comment text. Without a closing mark the rest of the line is coloured and the state goes
        // on to the next line.
        if (state != 0) {
            const QString close = state == 1 ? QStringLiteral("}") : QStringLiteral("*)");
            const int end = text.indexOf(close, i);
            if (end < 0) {
                setFormat(i, n - i, comment);
                i = n;
                break;
            }
            setFormat(i, end + close.size() - i, comment);
            i = end + close.size();
            state = 0;
            continue;
        }
        const QChar c = text[i];
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            setFormat(i, n - i, comment);
            break;
        }
        // The brace is not skipped: the next pass enters the comment branch at the brace and
        // colours it along with the text.
        if (c == '{') { state = 1; continue; }
        // Both characters must be skipped here. Otherwise the search for the closing mark would
        // find the star of "(*)" itself and end the comment at once.
        if (c == '(' && i + 1 < n && text[i + 1] == '*') { state = 2; setFormat(i, 2, comment); i += 2; continue; }
        // A doubled quote stands for a quote inside the string. In 'a''b' the scan meets quotes at
        // 2 and 3, jumps to 4 and closes at 5, so all six characters get one colour.
        if (c == '\'') {
            int j = i + 1;
            while (j < n) {
                if (text[j] == '\'') {
                    if (j + 1 < n && text[j + 1] == '\'') { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // An unclosed string leaves j at n, so the length is capped at the line's end. The
            // state stays 0: strings do not run on to the next line.
            setFormat(i, std::min(n, j + 1) - i, string);
            i = j + 1;
            continue;
        }
        if (c.isDigit()) {
            int j = i;
            while (j < n && (text[j].isDigit() || text[j] == '.')) ++j;
            setFormat(i, j - i, number);
            i = j;
            continue;
        }
        // The whole name is taken before the lookup, so a reserved word inside a longer name is
        // not coloured. Digits after the first letter belong to the name and do not reach the
        // number branch.
        if (c.isLetter() || c == '_') {
            int j = i;
            while (j < n && (text[j].isLetterOrNumber() || text[j] == '_')) ++j;
            if (words.contains(text.mid(i, j - i).toLower())) setFormat(i, j - i, keyword);
            i = j;
            continue;
        }
        ++i;
    }
    // The loop is left with break, not return, so that this runs for lines that end early too.
    // When the stored state differs from before, Qt highlights the following line again; that is
    // how a newly typed { recolours the lines below it.
    setCurrentBlockState(state);
}

// ---- Line numbers -------------------------------------------------------------

class LineNumbers : public QWidget {
public:
    explicit LineNumbers(CodeEdit* edit) : QWidget(edit), edit_(edit) {}
    QSize sizeHint() const override { return {edit_->lineNumberWidth(), 0}; }

protected:
    // Painting is handed to the edit because the block geometry it needs is protected in
    // QPlainTextEdit. CodeEdit names this class a friend so that it can call paintNumbers.
    void paintEvent(QPaintEvent* event) override { edit_->paintNumbers(event); }

private:
    CodeEdit* edit_;
};

CodeEdit::CodeEdit(QWidget* parent) : QPlainTextEdit(parent), numbers_(new LineNumbers(this))
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The left margin keeps the text clear of the number strip, so it has to follow the line count
    // when the numbers gain or lose a digit.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(lineNumberWidth(), 0, 0, 0); });
    // A nonzero dy is a vertical scroll, and the strip's pixels move by the same amount to stay
    // level with the text. Otherwise just the rows that changed are repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy) numbers_->scroll(0, dy);
        else numbers_->update(0, rect.y(), numbers_->width(), rect.height());
    });
    setViewportMargins(lineNumberWidth(), 0, 0, 0);
}

// Counts the digits of the last line number by dividing by 10: 1000 lines give 1000, 100, 10, 1
// and so 4 digits. At least three digits are reserved, so the text does not shift sideways below
// 1000 lines. The extra 8 pixels are spacing.
int CodeEdit::lineNumberWidth() const
{
    int digits = 1;
    for (int max = std::max(1, blockCount()); max >= 10; max /= 10) ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(3, digits);
}

void CodeEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect r = contentsRect();
    // The strip lies over the margin set with setViewportMargins, inside the frame, and uses the
    // same width function so the two agree.
    numbers_->setGeometry(QRect(r.left(), r.top(), lineNumberWidth(), r.height()));
}

// Runs inside the strip's paint event and draws on the strip, not on the edit. It starts at the
// first visible block, moved by the scroll offset into viewport coordinates, and stops below the
// area to repaint, so the cost does not grow with the length of the document.
void CodeEdit::paintNumbers(QPaintEvent* event)
{
    QPainter p(numbers_);
    p.fillRect(event->rect(), QColor(240, 240, 240));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible())
            p.drawText(0, top, numbers_->width() - 4, fontMetrics().height(), Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
        top += height;
        block = block.next();
    }
}

// ---- Find dialog ----------------------------------------------------------------

TSyntaxFindDialog::TSyntaxFindDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Pesquisa"));
    auto* grid = new QGridLayout;
    searchBox = new QComboBox;
    searchBox->setEditable(true);
    replaceBox = new QComboBox;
    replaceBox->setEditable(true);
    replaceLabel = new QLabel(QStringLiteral("Sobrepor :"));
    grid->addWidget(new QLabel(QStringLiteral("Pesquisar :")), 0, 0);
    grid->addWidget(searchBox, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(replaceBox, 1, 1);

    auto* operation = new QGroupBox(QStringLiteral("Operação"));
    opSearch = new QRadioButton(QStringLiteral("Somente pesquisar"));
    opReplace = new QRadioButton(QStringLiteral("Pesquisar e sobrepor"));
    // Radio buttons exclude each other within one parent widget. The group box becomes the parent
    // through its layout, which keeps the operation, direction, origin and scope choices
    // independent.
    auto* opLayout = new QVBoxLayout(operation);
    opLayout->addWidget(opSearch);
    opLayout->addWidget(opReplace);
    opSearch->setChecked(true);

    auto* optionsBox = new QGroupBox(QStringLiteral("Opções"));
    caseBox = new QCheckBox(QStringLiteral("&Distinguir maiscúlas de minuscúlas"));
    wholeBox = new QCheckBox(QStringLiteral("&Somente palaras interias"));
    ignoreBox = new QCheckBox(QStringLiteral("&Ignorar caracter diferente de espaço"));
    compressBox = new QCheckBox(QStringLiteral("Comprimir espaça&mento"));
    regexBox = new QCheckBox(QStringLiteral("Expressão &regular"));
    promptBox = new QCheckBox(QStringLiteral("Perg&untar antes de sobrepor"));
    auto* optLayout = new QVBoxLayout(optionsBox);
    for (QCheckBox* b : {caseBox, wholeBox, ignoreBox, compressBox, regexBox, promptBox}) optLayout->addWidget(b);

    auto* direction = new QGroupBox(QStringLiteral("Direção"));
    down = new QRadioButton(QStringLiteral("Pesquisar a&baixo"));
    up = new QRadioButton(QStringLiteral("Pesquisar a&cima"));
    down->setChecked(true);
    auto* dirLayout = new QVBoxLayout(direction);
    dirLayout->addWidget(down);
    dirLayout->addWidget(up);

    auto* origin = new QGroupBox(QStringLiteral("Origem"));
    fromStart = new QRadioButton(QStringLiteral("D&o ínicio do código"));
    fromCaret = new QRadioButton(QStringLiteral("&A partir do cursor"));
    fromStart->setChecked(true);
    auto* oriLayout = new QVBoxLayout(origin);
    oriLayout->addWidget(fromStart);
    oriLayout->addWidget(fromCaret);

    auto* scope = new QGroupBox(QStringLiteral("Escopo"));
    scopeGlobal = new QRadioButton(QStringLiteral("&Global"));
    scopeSelected = new QRadioButton(QStringLiteral("T&exto selecionado"));
    scopeGlobal->setChecked(true);
    auto* scoLayout = new QVBoxLayout(scope);
    scoLayout->addWidget(scopeGlobal);
    scoLayout->addWidget(scopeSelected);

    okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setDefault(true);
    replaceAllButton = new QPushButton(QStringLiteral("Sobrepor &tudo"));
    cancelButton = new QPushButton(QStringLiteral("Cancelar"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(replaceAllButton);
    buttons->addWidget(cancelButton);

    auto* boxes = new QGridLayout;
    boxes->addWidget(operation, 0, 0);
    boxes->addWidget(optionsBox, 0, 1, 2, 1);
    boxes->addWidget(direction, 1, 0);
    boxes->addWidget(origin, 2, 0);
    boxes->addWidget(scope, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(boxes);
    layout->addLayout(buttons);

    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{opSearch, opReplace, regexBox})
        connect(b, &QAbstractButton::toggled, this, &TSyntaxFindDialog::applyRules);
    connect(searchBox, &QComboBox::editTextChanged, this, &TSyntaxFindDialog::applyRules);
    connect(okButton, &QPushButton::clicked, this, [this] { confirm(false); });
    connect(replaceAllButton, &QPushButton::clicked, this, [this] { confirm(true); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The default choices were set before the signals were connected, so the enabled states have
    // to be worked out once here.
    applyRules();
}

void TSyntaxFindDialog::setReplaceMode(bool replace)
{
    (replace ? opReplace : opSearch)->setChecked(true);
    // Checking a button that is already checked emits no toggled signal, so the rules are applied
    // explicitly.
    applyRules();
}

bool TSyntaxFindDialog::replaceMode() const { return opReplace->isChecked(); }
void TSyntaxFindDialog::setSearchText(const QString& text) { searchBox->setEditText(text); }
QString TSyntaxFindDialog::searchText() const { return searchBox->currentText(); }
QString TSyntaxFindDialog::replaceText() const { return replaceBox->currentText(); }

void TSyntaxFindDialog::setSelectedScope(bool selected)
{
    (selected ? scopeSelected : scopeGlobal)->setChecked(true);
}

QStringList TSyntaxFindDialog::history() const
{
    QStringList out;
    for (int i = 0; i < searchBox->count(); ++i) out << searchBox->itemText(i);
    return out;
}

// Derives the enabled states from the current choices without changing them. A box disabled here
// keeps its check mark and options() still reports it, so runSearch must itself ignore whole
// words, compressed spacing and direction for a regular expression.
void TSyntaxFindDialog::applyRules()
{
    const bool replace = replaceMode();
    for (QWidget* w : std::initializer_list<QWidget*>{replaceBox, replaceLabel, promptBox}) w->setEnabled(replace);
    okButton->setEnabled(!searchText().isEmpty());
    replaceAllButton->setEnabled(okButton->isEnabled() && replace);
    const bool regex = regexBox->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{compressBox, wholeBox, down, up}) w->setEnabled(!regex);
}

void TSyntaxFindDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is reused, so a "replace all" from its last use must not survive into this one.
    replaceAll_ = false;
    applyRules();
    searchBox->setFocus();
}

// Puts the text at the top of the history without duplicates: with a, b, c stored, confirming c
// gives c, a, b. The text is copied first because removing an entry can change what the box shows.
// The comparison is case-sensitive, so two spellings are kept as two entries.
void TSyntaxFindDialog::confirm(bool all)
{
    const QString text = searchText();
    const int old = searchBox->findText(text);
    if (old >= 0) searchBox->removeItem(old);
    searchBox->insertItem(0, text);
    searchBox->setCurrentIndex(0);
    replaceAll_ = all;
    accept();
}

SearchOptions TSyntaxFindDialog::options() const
{
    SearchOptions o;
    o.caseSensitive = caseBox->isChecked();
    o.wholeWords = wholeBox->isChecked();
    o.backward = up->isChecked();
    o.fromStart = fromStart->isChecked();
    o.selectedOnly = scopeSelected->isChecked();
    o.ignoreNonSpacing = ignoreBox->isChecked();
    o.compressSpacing = compressBox->isChecked();
    o.regularExpression = regexBox->isChecked();
    o.prompt = promptBox->isChecked();
    o.replace = replaceMode();
    o.replaceAll = replaceAll_ && replaceMode();
    return o;
}

// ---- Editor -------------------------------------------------------------------------

FormulaEditor::FormulaEditor(QWidget* parent) : QWidget(parent)
{
    edit_ = new CodeEdit(this);
    highlighter_ = new FormulaHighlighter(edit_->document());
    toolBar = new QToolBar(this);
    actionOpen = toolBar->addAction(QStringLiteral("&Abrir"));
    actionOpen->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    actionSave = toolBar->addAction(QStringLiteral("&Salvar"));
    actionSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    actionFind = toolBar->addAction(QStringLiteral("&Pesquisar"));
    actionFind->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    actionReplace = toolBar->addAction(QStringLiteral("Pesquisar e sobrepor"));
    actionReplace->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    actionFindAgain = toolBar->addAction(QStringLiteral("Pesquisar novamente"));
    actionFindAgain->setShortcut(QKeySequence(QStringLiteral("F3")));
    // The actions are added to the editor as well as to the toolbar, because the shortcut context
    // covers the widget an action belongs to and its children. The keys then work while the caret
    // is in the text, and editors in the same window do not compete for them.
    for (QAction* a : {actionOpen, actionSave, actionFind, actionReplace, actionFindAgain}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(actionOpen, &QAction::triggered, this, &FormulaEditor::acOpen);
    connect(actionSave, &QAction::triggered, this, &FormulaEditor::acSave);
    connect(actionFind, &QAction::triggered, this, &FormulaEditor::acFind);
    connect(actionReplace, &QAction::triggered, this, &FormulaEditor::acReplace);
    connect(actionFindAgain, &QAction::triggered, this, &FormulaEditor::acFindAgain);

    status_ = new QStatusBar(this);
    status_->setSizeGripEnabled(false);
    posPanel_ = new QLabel(QStringLiteral("1 : 1"));
    modPanel_ = new QLabel;
    insPanel_ = new QLabel(QStringLiteral("Insert"));
    status_->addWidget(posPanel_);
    status_->addWidget(modPanel_, 1);
    status_->addWidget(insPanel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(edit_, 1);
    layout->addWidget(status_);

    connect(edit_, &QPlainTextEdit::cursorPositionChanged, this, &FormulaEditor::updatePosition);
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        modPanel_->setText(edit_->document()->isModified() ? QStringLiteral("Modificado") : QString());
        // Emitted for changes that leave the document modified, so replacing the text through
        // setText does not look like typing.
        if (edit_->document()->isModified()) emit textEdited();
    });
    inform = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text, QMessageBox::Ok); };
}

QString FormulaEditor::text() const { return edit_->toPlainText(); }

void FormulaEditor::setText(const QString& text)
{
    // Blocks the editor's own signals, here textEdited, while the inner edit's signals still run
    // their handlers. The modified flag and its label are reset afterwards, so new text starts out
    // as unmodified.
    const QSignalBlocker block(this);
    edit_->setPlainText(text);
    edit_->document()->setModified(false);
    modPanel_->clear();
    updatePosition();
}

void FormulaEditor::updatePosition()
{
    const QTextCursor c = edit_->textCursor();
    // Qt counts lines and columns from 0 and the panel from 1. A tab counts as one column.
    posPanel_->setText(QStringLiteral("%1 : %2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
    // The marked line (an error's) goes once the caret moves.
    edit_->setExtraSelections({});
}

void FormulaEditor::markLine(int line)
{
    const QTextBlock block = edit_->document()->findBlockByNumber(line - 1);
    if (!block.isValid()) return;
    // The caret must move before the mark is set: the move runs updatePosition, which clears the
    // extra selections and would wipe out a mark set earlier. A line beyond the text has already
    // returned, leaving caret and mark as they were.
    edit_->setTextCursor(QTextCursor(block));
    QTextEdit::ExtraSelection mark;
    mark.format.setBackground(QColor(255, 200, 200));
    // Extends the background across the full width of the view; it applies to a cursor without a
    // selection, as this one is.
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    mark.cursor = QTextCursor(block);
    edit_->setExtraSelections({mark});
}

// The extra selections themselves are the record of the mark; there is no separate flag to keep in
// step.
bool FormulaEditor::hasMarkedLine() const { return !edit_->extraSelections().isEmpty(); }

QString FormulaEditor::positionText() const { return posPanel_->text(); }

bool FormulaEditor::loadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Formula files are the 8-bit text of the Windows desktops; UTF-8 ones read too.
    const QByteArray bytes = f.readAll();
    // Accented Latin-1 text is rarely valid UTF-8: the bytes E7 E3 of "çã" decode to replacement
    // characters. One such character makes the whole file be read again as Latin-1.
    QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter)) text = QString::fromLatin1(bytes);
    setText(text);
    fileName_ = path;
    return true;
}

bool FormulaEditor::saveFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // Written as UTF-8 whatever encoding the file was read in. loadFile tries UTF-8 first, so
    // accents survive a save and a reload.
    f.write(text().toUtf8());
    fileName_ = path;
    return true;
}

namespace {
const QString kFilter = QStringLiteral("Arquivos Fontes de Apuração (*.apu);;Todos os Arquivos (*.*)");
}

void FormulaEditor::acOpen()
{
    QFileDialog dialog(this, QStringLiteral("Abrir Fórmula"), QString(), kFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("apu"));
    dialog.selectFile(fileName_.isEmpty() ? QStringLiteral("Apura_ICMS.apu") : fileName_);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) loadFile(dialog.selectedFiles().first());
}

void FormulaEditor::acSave()
{
    QFileDialog dialog(this, QStringLiteral("Salvar Fórmula"), QString(), kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("apu"));
    dialog.selectFile(fileName_.isEmpty() ? QStringLiteral("Apura_ICMS.apu") : fileName_);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) saveFile(dialog.selectedFiles().first());
}

// Created on first use, so the application object must exist by then. It is held by pointer, so no
// destructor runs at program exit after the application object is gone.
TSyntaxFindDialog& FormulaEditor::findDialog()
{
    static TSyntaxFindDialog* dialog = new TSyntaxFindDialog;
    return *dialog;
}

void FormulaEditor::openFind(bool replace)
{
    TSyntaxFindDialog& d = findDialog();
    d.setReplaceMode(replace);
    QTextCursor c = edit_->textCursor();
    if (c.hasSelection()) {
        d.setSearchText(c.selectedText());
        d.setSelectedScope(true);
    } else {
        d.setSelectedScope(false);
        QTextCursor w = c;
        w.select(QTextCursor::WordUnderCursor);
        const QString word = w.selectedText();
        // Where the caret touches no word, the search text of the previous use stays in the box.
        if (!word.isEmpty() && (word[0].isLetterOrNumber() || word[0] == '_')) d.setSearchText(word);
    }
    if (d.exec() != QDialog::Accepted) return;
    // Stored after the dialog is accepted; cancelling keeps the previous search for acFindAgain.
    lastOptions = d.options();
    lastSearch = d.searchText();
    lastReplace = d.replaceText();
    runSearch(lastSearch, lastReplace, lastOptions);
}

void FormulaEditor::acFind() { openFind(false); }
void FormulaEditor::acReplace() { openFind(true); }

// Repeats the last search, including its replace settings, from the caret on. The selected scope
// has to be dropped because the selection is now the last hit itself: a hit at 10 to 14 would
// limit the search to those four characters and find nothing more.
void FormulaEditor::acFindAgain()
{
    if (lastSearch.isEmpty()) {
        openFind(false);
        return;
    }
    SearchOptions o = lastOptions;
    o.fromStart = false;
    o.selectedOnly = false;
    runSearch(lastSearch, lastReplace, o);
}

// Turns the text into one pattern, narrows the range to lo..hi, then finds and optionally replaces
// hits until none is left or one is enough. Offsets in the plain text are used as cursor
// positions, which works because each line break counts as one character in both. The result is
// true once a hit was found, even if the user declined to replace it.
bool FormulaEditor::runSearch(const QString& text, const QString& replacement, const SearchOptions& o)
{
    QString pattern = o.regularExpression ? text : QRegularExpression::escape(text);
    if (!o.regularExpression) {
        // Escaping puts a backslash before each blank, so the expression looks for runs of such
        // pairs. "a  b" is escaped with two of them and becomes a\s+b, which matches any amount of
        // white space, line breaks included.
        if (o.compressSpacing) pattern.replace(QRegularExpression(QStringLiteral("(\\\\\\s)+")), QStringLiteral("\\s+"));
        // An underscore counts as a word character, so a whole-word search for ICMS skips ICMS_ST.
        if (o.wholeWords) pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    }
    QRegularExpression re(pattern, o.caseSensitive ? QRegularExpression::NoPatternOption
                                                   : QRegularExpression::CaseInsensitiveOption);
    const bool backward = o.backward && !o.regularExpression;
    QString doc = text.isEmpty() ? QString() : edit_->toPlainText();
    QTextCursor cursor = edit_->textCursor();
    int lo = 0, hi = doc.size();
    if (o.selectedOnly && cursor.hasSelection()) {
        lo = cursor.selectionStart();
        hi = cursor.selectionEnd();
    }
    // From the caret, a forward search starts at the end of the selection and a backward one at
    // its beginning, so the hit selected by the last search is not found again.
    int pos = o.fromStart ? (backward ? hi : lo) : (backward ? cursor.selectionStart() : cursor.selectionEnd());
    pos = std::clamp(pos, lo, hi);

    auto next = [&](int from) -> QRegularExpressionMatch {
        // An invalid expression or an empty text gives no match and so ends in the not-found
        // message.
        if (!re.isValid() || text.isEmpty()) return {};
        if (!backward) {
            // The full text is passed with an offset instead of being cut, so \b at the start
            // still sees the character before it. A match that is empty or ends beyond hi counts
            // as none, which also keeps the replace-all loop from standing still.
            QRegularExpressionMatch m = re.match(doc, from);
            return m.hasMatch() && m.capturedEnd() <= hi && m.capturedLength() > 0 ? m : QRegularExpressionMatch();
        }
        QRegularExpressionMatch last;
        // There is no backward matching, so the matches are walked from lo and the last one ending
        // at or before from is kept. With matches at 0-2, 5-7 and 9-11 and from at 8, the result
        // is 5-7.
        for (auto it = re.globalMatch(doc, lo); it.hasNext();) {
            QRegularExpressionMatch m = it.next();
            if (m.capturedEnd() > from || m.capturedLength() == 0) break;
            last = m;
        }
        return last;
    };

    int found = 0;
    QTextCursor edit(edit_->document());
    // Groups the replacements into a single undo step. Every way out of the loop must reach
    // endEditBlock below, so leave it with break and not with return.
    edit.beginEditBlock();
    for (;;) {
        QRegularExpressionMatch m = next(pos);
        if (!m.hasMatch()) break;
        ++found;
        QTextCursor hit(edit_->document());
        hit.setPosition(m.capturedStart());
        hit.setPosition(m.capturedEnd(), QTextCursor::KeepAnchor);
        if (!o.replace) {
            edit_->setTextCursor(hit);
            break;
        }
        bool doIt = true;
        if (o.prompt) {
            edit_->setTextCursor(hit);
            doIt = QMessageBox::question(this, QStringLiteral("Pesquisa"),
                                         QStringLiteral("Sobrepor esta ocorrência de '%1' ?").arg(text)) ==
                   QMessageBox::Yes;
        }
        // Applying the expression again to the matched text expands group references: with
        // (\w+)=(\w+) and \2=\1, "a=b" becomes "b=a". Without a regular expression the replacement
        // goes in as typed, backslashes included.
        const QString with = o.regularExpression ? m.captured(0).replace(re, replacement) : replacement;
        int after = m.capturedEnd();
        if (doIt) {
            hit.insertText(with);
            // Moves the end of the range along with the text. Replacing ICMS at 10 with ISS gives
            // a delta of -1, so hi drops by one and the search goes on at 13, behind the new text.
            // Replacing a with aa therefore does not find its own result.
            const int delta = with.size() - m.capturedLength();
            hi += delta;
            after = m.capturedStart() + with.size();
            // The document changed: search it as it is now.
            doc = edit_->toPlainText();
            edit_->setTextCursor(hit);
        }
        if (!o.replaceAll) break;
        // Going backward, the text before the hit has not moved, so its start is the new limit.
        // Going forward, a declined hit is passed over because after still holds its end.
        pos = backward ? m.capturedStart() : after;
    }
    edit.endEditBlock();
    if (found == 0) {
        inform(QStringLiteral("Nenhuma ocorrência de '") + text + QStringLiteral("' foi encontrada."));
        return false;
    }
    return true;
}

}  // namespace fiscal::assessment
