// The presenter and the wait cursor of a program that loads no window
// library: this test links the utilities alone.
#include "utils/message_presenter.h"
#include "utils/wait_cursor.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace fiscal::core;

namespace {

// A Qt message handler is a plain function and cannot carry state, so the list it fills is reached
// through this pointer. While it is null, messages are dropped.
QStringList* captured = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (captured) captured->append(text);
}

}  // namespace

TEST(HeadlessPresenter, MessagesGoToTheErrorOutputAndEveryQuestionIsAnsweredAsEsc)
{
    QStringList lines;
    captured = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    ShowErrorMessage(QStringLiteral("Arquivo não encontrado"));
    ShowInfoMessage(QStringLiteral("Concluído"));
    EXPECT_FALSE(ConfirmYesNo(QStringLiteral("Continuar?")));
    EXPECT_EQ(ConfirmYesNoCancel(QStringLiteral("Salvar?")), ConfirmResult::Cancel);
    // Starts with a text so that the check below can tell a value left alone from one that was
    // cleared.
    QString value = QStringLiteral("antes");
    EXPECT_FALSE(InputQuery(QStringLiteral("Título"), QStringLiteral("Valor"), value));
    EXPECT_EQ(value, QStringLiteral("antes"));
    EXPECT_TRUE(SelectAlias({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A")).isEmpty());
    EXPECT_FALSE(AskSaveFile({QStringLiteral("Salvar"), QStringLiteral("x.txt"), {}, QStringLiteral("txt")}));
    // The old handler returns and the pointer is cleared before the list goes out of scope; a
    // later message would otherwise be appended to a dead object.
    qInstallMessageHandler(previous);
    captured = nullptr;
    // Seven calls leave two lines: the comparison of whole lists also shows that the questions
    // print nothing.
    EXPECT_EQ(lines, QStringList({QStringLiteral("Erro: Arquivo não encontrado"),
                                  QStringLiteral("Informação: Concluído")}));
}

TEST(HeadlessPresenter, AScopedPresenterStillTakesItsPlace)
{
    ScriptedMessages scripted;
    // Yes is the opposite of the headless answer, so the reply tells which presenter gave it.
    scripted.answerYesNo(true);
    {
        ScopedMessagePresenter scope(scripted);
        EXPECT_TRUE(ConfirmYesNo(QStringLiteral("Continuar?")));
        ShowWarningMessage(QStringLiteral("Atenção"));
    }
    ASSERT_EQ(scripted.shown().size(), 1u);
    EXPECT_EQ(scripted.shown()[0].text, QStringLiteral("Atenção"));
    EXPECT_FALSE(ConfirmYesNo(QStringLiteral("De novo?")));  // the scope is gone
}

TEST(HeadlessPresenter, NoWaitCursorWithoutTheDialogs)
{
    EXPECT_FALSE(ShowWaitCursor());
    RestoreWaitCursor();  // nothing to restore, and no fault
}
