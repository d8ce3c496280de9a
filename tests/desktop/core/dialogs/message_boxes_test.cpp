/*
 * Works real modal windows from inside their own event loops and, where only questions and answers
 * matter, puts a ScriptedMessages presenter in their place. For a real window, whenModal is armed
 * before the call that blocks; its action reads the window and closes it, and the call then
 * returns a result to compare. For a script, answers are queued first and the questions asked are
 * read back afterwards. The duplications tests join the two: they work the dialog's own widgets
 * while its questions go to the script.
 */
#include "dialogs/duplicate_dlg.h"
#include "dialogs/message_boxes.h"
#include "dialogs/select_alias.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

using namespace fiscal::core;

namespace {

// Acts on the next modal window as soon as it is up; the box under test
// runs its own loop meanwhile.
void whenModal(std::function<void(QWidget*)> act)
{
    // Must be called before the blocking call, when the window does not exist yet, hence the
    // polling every 5 ms. The action stays armed until some modal window is visible, so each call
    // here needs one window to follow; otherwise the action would fall on the window of a later
    // step. It must also close that window, or the blocking call does not return.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        // Stopped before the action runs, so that an action which lets events through is not
        // started a second time. The timer is deleted later because this lambda belongs to its
        // connection and is still running.
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

// Compares the caption as it was set, including the & of its shortcut key, so callers pass "&Sim"
// and not "Sim". Gives null when no button matches.
QAbstractButton* buttonWithText(QWidget* w, const QString& text)
{
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void pressEscape(QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }

void click(QWidget* w, const QString& text)
{
    QAbstractButton* b = buttonWithText(w, text);
    ASSERT_NE(b, nullptr) << text.toStdString();
    b->click();
}

TEST(MessageBoxes, TitlesAndIconsOfTheThreeBoxes)
{
    // The three functions have the same signature, so a plain function pointer is enough to run
    // them all through one loop.
    struct Case {
        void (*show)(const QString&);
        const char* title;
        QMessageBox::Icon icon;
    } cases[] = {
        {ShowErrorMessage, "Erro", QMessageBox::Critical},
        {ShowWarningMessage, "Atenção!", QMessageBox::Warning},
        {ShowInfoMessage, "Informação", QMessageBox::Information},
    };
    for (const Case& c : cases) {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The values are copied out while the box is up, as it may be gone when show returns.
        // Capturing by reference works because show blocks until the action has closed the box.
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            click(box, QStringLiteral("OK"));
        });
        c.show(QStringLiteral("Registro gravado"));
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(text, u"Registro gravado");
        EXPECT_EQ(icon, c.icon);
    }
}

// A message of a wizard kept above the other windows (as the program's
// dialogs are) belongs to the wizard and is kept above too, also when no
// window is active, as right after the wizard's file dialog closed.
TEST(MessageBoxes, ABoxOfADialogKeptAboveIsItsOwnAndAboveIt)
{
    QWidget main;
    main.show();
    QDialog wizard(&main);
    wizard.setWindowFlag(Qt::WindowStaysOnTopHint);
    wizard.setModal(true);
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    // With no active window, the box cannot find its parent by asking for the active one and has
    // to come upon the wizard in another way.
    QApplication::setActiveWindow(nullptr);
    for (const std::function<void()>& show :
         std::initializer_list<std::function<void()>>{[] { ShowInfoMessage(QStringLiteral("Arquivo inválido")); },
                                                      [] { ConfirmYesNo(QStringLiteral("Continuar?")); }}) {
        // Both start with the wrong answer, so the checks also fail if the action never ran.
        QWidget* parent = nullptr;
        bool above = false;
        whenModal([&](QWidget* w) {
            parent = w->parentWidget();
            above = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            pressEscape(w);
        });
        show();
        EXPECT_EQ(parent, &wizard);
        EXPECT_TRUE(above);
    }
    // Over a plain window nothing is kept above.
    wizard.hide();
    // The plain window is made the active one, as the wizard is now hidden. This time above starts
    // as true, again the wrong answer, so only a box that was really seen can clear it.
    main.activateWindow();
    QApplication::setActiveWindow(&main);
    bool above = true;
    whenModal([&](QWidget* w) {
        above = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        pressEscape(w);
    });
    ShowInfoMessage(QStringLiteral("Registro gravado"));
    EXPECT_FALSE(above);
}

TEST(MessageBoxes, ConfirmYesNoIsTrueOnlyForYes)
{
    // Esc counts as a no, so closing the box without a choice never confirms anything.
    struct Case { std::function<void(QWidget*)> answer; bool result; } cases[] = {
        {[](QWidget* w) { click(w, QStringLiteral("&Sim")); }, true},
        {[](QWidget* w) { click(w, QStringLiteral("&Não")); }, false},
        {pressEscape, false},
    };
    for (const Case& c : cases) {
        whenModal(c.answer);
        EXPECT_EQ(ConfirmYesNo(QStringLiteral("Excluir o registro?")), c.result);
    }
}

TEST(MessageBoxes, ConfirmYesNoCancelTellsWhichButton)
{
    // Here "Não" and Esc give different results, unlike in ConfirmYesNo: Esc is the same as the
    // cancel button.
    struct Case { std::function<void(QWidget*)> answer; ConfirmResult result; } cases[] = {
        {[](QWidget* w) { click(w, QStringLiteral("&Sim")); }, ConfirmResult::Yes},
        {[](QWidget* w) { click(w, QStringLiteral("&Não")); }, ConfirmResult::No},
        {[](QWidget* w) { click(w, QStringLiteral("Cancelar")); }, ConfirmResult::Cancel},
        {pressEscape, ConfirmResult::Cancel},
    };
    for (const Case& c : cases) {
        whenModal(c.answer);
        EXPECT_EQ(ConfirmYesNoCancel(QStringLiteral("Salvar as alterações?")), c.result);
    }
}

TEST(MessageBoxes, InputBoxKeepsTheInitialTextWhenCancelled)
{
    // The dialog must open with the caller's value, 10, and OK puts the typed 25 into that same
    // variable.
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), u"Padronização");
        EXPECT_EQ(dlg->textValue(), u"10");
        dlg->findChild<QLineEdit*>()->setText(QStringLiteral("25"));
        click(dlg, QStringLiteral("OK"));
    });
    QString value = QStringLiteral("10");
    EXPECT_TRUE(InputQuery(QStringLiteral("Padronização"), QStringLiteral("Digite o Valor Padrão"), value));
    EXPECT_EQ(value, u"25");

    // The typed 99 is dropped on cancel: the result is false and value still holds the 25 of the
    // step before.
    whenModal([](QWidget* w) {
        w->findChild<QLineEdit*>()->setText(QStringLiteral("99"));
        click(w, QStringLiteral("Cancelar"));
    });
    EXPECT_FALSE(InputQuery(QStringLiteral("Padronização"), QStringLiteral("Digite o Valor Padrão"), value));
    EXPECT_EQ(value, u"25");

    // InputBox returns only a text and cannot tell that it was cancelled, so it gives the initial
    // text back.
    whenModal(pressEscape);
    EXPECT_EQ(InputBox(QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("inicial")), u"inicial");
}

TEST(ClientCode, OnlyAPlainCodeIsTaken)
{
    // Blanks around the code are cut off; what is left may hold letters, digits, _ and -, as in
    // "Cli_7-A". An inner blank, a slash, a dot or a backslash refuses the whole code rather than
    // being taken out of it.
    struct Case { std::optional<QString> typed; std::optional<QString> code; } cases[] = {
        {QStringLiteral("0042"), QStringLiteral("0042")},
        {QStringLiteral("  0042 "), QStringLiteral("0042")},
        {QStringLiteral("Cli_7-A"), QStringLiteral("Cli_7-A")},
        {QString(), std::nullopt},                    // confirmed empty
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt},                 // cancelled
        {QStringLiteral("../../etc"), std::nullopt},  // would leave the client folders
        {QStringLiteral("00 42"), std::nullopt},
        {QStringLiteral("42\\x"), std::nullopt},
    };
    for (const Case& c : cases) {
        // A new script for each case, so that asked() holds this case's question alone.
        ScriptedMessages script;
        ScopedMessagePresenter scope(script);
        script.answerInput(c.typed);
        EXPECT_EQ(AskClientCode(), c.code) << c.typed.value_or(QStringLiteral("<cancelado>")).toStdString();
        ASSERT_EQ(script.asked().size(), 1u);
        // The script records the title and the prompt as one text with a bar between them.
        EXPECT_EQ(script.asked()[0].text, u"Informe o Código do Cliente|Código do Cliente");
        EXPECT_EQ(script.asked()[0].initial, u"");
    }
}

// No answer is queued, so each question falls back to its cancelled result. For SelectAlias that
// is an empty text even though "Fiscal" is preselected, whereas Esc in the real dialog keeps the
// selected entry. The warning goes to shown() and the four questions to asked().
TEST(ScriptedMessages, UnansweredQuestionsActLikeEscape)
{
    ScriptedMessages script;
    ScopedMessagePresenter scope(script);
    ShowWarningMessage(QStringLiteral("Aviso"));
    EXPECT_FALSE(ConfirmYesNo(QStringLiteral("a")));
    EXPECT_EQ(ConfirmYesNoCancel(QStringLiteral("b")), ConfirmResult::Cancel);
    EXPECT_EQ(SelectAlias({QStringLiteral("Fiscal")}, QStringLiteral("Fiscal")), u"");
    EXPECT_EQ(AskSaveFile({QStringLiteral("Gravar"), QStringLiteral("a.txt"), QString(), QString()}), std::nullopt);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].kind, MessageKind::Warning);
    EXPECT_EQ(script.asked().size(), 4u);
}

TEST(MessageBoxes, TheSaveDialogProposesTheNameAndAddsTheDefaultExtension)
{
    // In order: the title, the proposed name, the filter and the default extension.
    const SaveFileQuestion question{QStringLiteral("Gravar arquivo de erros"), QStringLiteral("Erros.txt"),
                                    QStringLiteral("TXT (*.txt)"), QStringLiteral("txt")};
    const QString folder = fiscal::test::tempDir();
    QString title, proposed, saveCaption;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        title = dlg->windowTitle();
        // This is the name Qt gives the field inside its own file dialog. A native dialog of the
        // platform has no such child, so the test holds only while Qt's own is used.
        auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        proposed = name->text();
        saveCaption = dlg->labelText(QFileDialog::Accept);
        // Typed without an extension, so the .txt of the expected result can only come from the
        // question's default.
        name->setText(folder + QStringLiteral("/resumo"));
        click(dlg, QStringLiteral("Salvar"));
    });
    EXPECT_EQ(AskSaveFile(question), folder + QStringLiteral("/resumo.txt"));
    EXPECT_EQ(title, u"Gravar arquivo de erros");
    EXPECT_EQ(proposed, u"Erros.txt");
    EXPECT_EQ(saveCaption, u"Salvar");

    whenModal(pressEscape);
    EXPECT_EQ(AskSaveFile(question), std::nullopt);
}

// The tests rely on this order, with "Fiscal" at row 1, and on "Fiscal0042" beginning with the
// same letters.
const QStringList kAliases{QStringLiteral("Contabil"), QStringLiteral("Fiscal"), QStringLiteral("Fiscal0042")};

// The comparison is exact: another letter case or just the beginning of an entry gives -1, no
// selection.
TEST(SelectAlias, PreselectsOnlyAnEqualEntry)
{
    EXPECT_EQ(AliasChoice(kAliases, QStringLiteral("Fiscal")).selected(), 1);
    EXPECT_EQ(AliasChoice(kAliases, QStringLiteral("fiscal")).selected(), -1);
    EXPECT_EQ(AliasChoice(kAliases, QStringLiteral("Fisc")).selected(), -1);

    SelectAliasDialog dlg(kAliases, QStringLiteral("Fiscal"));
    EXPECT_EQ(dlg.windowTitle(), u"Selecione um alias para a aplicação");
    EXPECT_EQ(dlg.list()->objectName(), u"listAliasBDE");
    EXPECT_EQ(dlg.list()->currentRow(), 1);
}

TEST(SelectAlias, AnyWayOfClosingKeepsTheSelectedEntry)
{
    // Each action ends the dialog in a different way, and the first three select a row themselves
    // before it closes. The last selects nothing and so gets the entry preselected by the call.
    struct Case { std::function<void(QWidget*)> act; const char* result; } cases[] = {
        // Enter in the list closes with the entry under the cursor.
        {[](QWidget* w) {
             auto* list = w->findChild<QListWidget*>(QStringLiteral("listAliasBDE"));
             list->setCurrentRow(2);
             QTest::keyClick(list, Qt::Key_Return);
         }, "Fiscal0042"},
        // The close box (Esc) does not drop the choice.
        {[](QWidget* w) {
             w->findChild<QListWidget*>()->setCurrentRow(0);
             pressEscape(w);
         }, "Contabil"},
        {[](QWidget* w) {
             auto* list = w->findChild<QListWidget*>();
             list->setCurrentRow(1);
             // The signal is emitted directly, which spares the test working out where the item
             // lies on the screen.
             emit list->itemDoubleClicked(list->item(1));
         }, "Fiscal"},
        {[](QWidget* w) { w->close(); }, "Fiscal"},  // the preselected one
    };
    for (const Case& c : cases) {
        whenModal(c.act);
        EXPECT_EQ(SelectAlias(kAliases, QStringLiteral("Fiscal")), QString::fromUtf8(c.result));
    }
    // "Outro" is not in the list, so no row is preselected and there is no entry to keep.
    whenModal(pressEscape);
    EXPECT_EQ(SelectAlias(kAliases, QStringLiteral("Outro")), u"");  // nothing selected
}

// One checked line with a value and one unchecked and empty, so that a change of either kind shows
// in both directions.
DuplicationsModel sampleLines()
{
    DuplicationsModel m;
    m.setLines({{QStringLiteral("LA_SERIE"), QStringLiteral("Série"), QStringLiteral("1"), true},
                {QStringLiteral("LA_ESPECIE"), QStringLiteral("Espécie"), QString(), false}});
    return m;
}

TEST(Duplications, DoubleClickAsksTheValueAndOkWritesTheModel)
{
    ScriptedMessages script;
    ScopedMessagePresenter scope(script);
    // Answers are used up in the order they are queued: "NF" goes to the first double click and
    // the cancel to the second.
    script.answerInput(QStringLiteral("NF"));
    script.answerInput(std::nullopt);  // second double click cancelled

    DuplicationsModel model = sampleLines();
    DuplicateDlg dlg(model);
    QTreeWidget* view = dlg.fieldView();
    EXPECT_EQ(dlg.windowTitle(), u"Duplicações");
    EXPECT_EQ(view->objectName(), u"FieldView");
    EXPECT_EQ(view->headerItem()->text(0), u"Campo");
    EXPECT_EQ(view->headerItem()->text(1), u"Valor");
    ASSERT_EQ(view->topLevelItemCount(), 2);
    EXPECT_EQ(view->topLevelItem(0)->checkState(0), Qt::Checked);

    // The second line is clicked first and takes "NF". The click on the first line is cancelled,
    // so its "1" stays. The clicked column differs, 0 and then 1, and both ask for the value.
    emit view->itemDoubleClicked(view->topLevelItem(1), 0);
    EXPECT_EQ(view->topLevelItem(1)->text(1), u"NF");
    emit view->itemDoubleClicked(view->topLevelItem(0), 1);
    EXPECT_EQ(view->topLevelItem(0)->text(1), u"1");
    ASSERT_EQ(script.asked().size(), 2u);
    EXPECT_EQ(script.asked()[0].text, u"Padronização|Digite o Valor Padrão");
    EXPECT_EQ(script.asked()[1].initial, u"1");  // preset with the line's value

    // Until accept() the new value lives in the tree alone; the model still has its empty text.
    // The check marks changed next are likewise carried over by accept().
    EXPECT_EQ(model.lines()[1].value, u"");  // nothing written before OK
    view->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    view->topLevelItem(1)->setCheckState(0, Qt::Checked);
    dlg.accept();
    EXPECT_FALSE(model.lines()[0].checked);
    EXPECT_TRUE(model.lines()[1].checked);
    EXPECT_EQ(model.lines()[1].value, u"NF");
}

TEST(Duplications, CancelLeavesTheModelAlone)
{
    ScriptedMessages script;
    ScopedMessagePresenter scope(script);
    script.answerInput(QStringLiteral("X"));
    DuplicationsModel model = sampleLines();
    DuplicateDlg dlg(model);
    // The line takes the "X" in the view and then loses its check mark, so reject() has a change
    // of each kind to drop.
    emit dlg.fieldView()->itemDoubleClicked(dlg.fieldView()->topLevelItem(0), 0);
    dlg.fieldView()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    dlg.reject();
    EXPECT_EQ(model.lines()[0].value, u"1");
    EXPECT_TRUE(model.lines()[0].checked);
}

}  // namespace
