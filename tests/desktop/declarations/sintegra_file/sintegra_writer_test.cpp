// The Sintegra dialog run offscreen on the fixture month: its controls, the
// file it writes, a cancel and a failure that keep the previous file, and
// the hosted mode's bare names.
#include "dialogs/form_dialog.h"
#include "dialogs/message_boxes.h"
#include "sintegra_file/dlg_sintegra.h"
#include "sintegra_file/sintegra_form.h"
#include "sintegra_month.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::sintegra;
using namespace fiscal::sintegra::testing;

namespace {

// Matches the whole text against every message kept since the last clear(), so a message of an
// earlier run still counts.
bool shown(const core::ScriptedMessages& m, const QString& text)
{
    for (const auto& s : m.shown())
        if (s.text == text) return true;
    return false;
}

// The dialog's context of files as the program leaves it, put back at the end.
struct ScopedDialogContext {
    // The initializer copies the current context before the body replaces it; the other way round,
    // the new context would be saved as the old one.
    explicit ScopedDialogContext(const core::DialogContext& c) : previous(core::dialogContext()) { core::setDialogContext(c); }
    // Runs on an early return by a failed ASSERT too, so the next test does not inherit this
    // context.
    ~ScopedDialogContext() { core::setDialogContext(previous); }
    core::DialogContext previous;
};

}  // namespace

TEST(SintegraDialog, ShowsItsControlsAndWritesTheFile)
{
    Month m;
    core::ScriptedMessages messages;
    // Installed before the dialog exists, so that the messages of the run end up in the list read
    // by shown().
    core::ScopedMessagePresenter presenter(messages);
    const QString target = QDir::toNativeSeparators(test::tempDir() + QStringLiteral("/saida.txt"));
    {
        TsysDlgSintegra dlg(m.db, kCompany, kBranch, 7, QDate(2024, 3, 1));
        EXPECT_EQ(dlg.windowTitle(), "Sintegra");
        EXPECT_EQ(dlg.heading()->text(), "Geração do arquivo para o SINTEGRA");
        EXPECT_EQ(dlg.description()->text(), "Informe abaixo o estado e pressione 'Gerar Sintegra'");
        EXPECT_EQ(dlg.gbUF->title(), "Filtar por: &Unidade Federativa");
        EXPECT_EQ(dlg.gbPeriodo->title(), "&Período");
        EXPECT_EQ(dlg.gbFile->title(), "&Local do Arquivo");
        EXPECT_EQ(dlg.ckbRetificadora->text(), "&Retificadora");
        EXPECT_EQ(dlg.chkOcultarSerie->text(), "&Ocultar série da nota");
        EXPECT_EQ(dlg.btnSintegra->text(), "&Gerar Sintegra");
        EXPECT_EQ(dlg.cancelButton()->text(), "&Fechar");
        EXPECT_EQ(dlg.cboModelo->currentText(), "Modelo 01/01/2003");
        EXPECT_FALSE(dlg.cboModelo->isEnabled());
        EXPECT_EQ(dlg.Memo1->toPlainText(),
                  "Notas Fiscais serão truncadas em 6(seis) digitos conforme regra do SINTEGRA");
        EXPECT_EQ(dlg.LabelMsg->text(), "Por favor aguarde...isso pode levar alguns minutos.");
        EXPECT_EQ(dlg.dt_Inicial->date(), QDate(2024, 3, 1));
        // The dialog is given only 1 March and works out the end of the month itself.
        EXPECT_EQ(dlg.dt_Final->date(), QDate(2024, 3, 31));
        EXPECT_FALSE(dlg.EditArquivo->isReadOnly());
        EXPECT_TRUE(dlg.EditArquivo->text().endsWith("SINTEGRA.TXT"));
        EXPECT_GT(dlg.editUF->count(), 3);

        // The path typed into the field is where the file goes.
        dlg.EditArquivo->clear();
        // Key events go in at the cursor, so without the clear() above the path would be mixed
        // with the default one.
        QTest::keyClicks(dlg.EditArquivo, target);
        // click() returns only when the run is over, which is why the checks below need no
        // waiting.
        dlg.btnSintegra->click();
        EXPECT_TRUE(shown(messages, "Sintegra gerado com SUCESSO !"));
        EXPECT_FALSE(dlg.running());
        EXPECT_TRUE(dlg.btnSintegra->isEnabled());
        // The dialog was never shown, so isVisible() would be false in any case; isVisibleTo()
        // tells whether the label itself was hidden again.
        EXPECT_FALSE(dlg.LabelMsg->isVisibleTo(&dlg));
        EXPECT_EQ(linesOf(readAll(target)).size(), 23);

        // Only the records of the state chosen, the records 71 of every state.
        const int sp = dlg.editUF->findData(QStringLiteral("SP"));
        // findData() gives -1 when the state is missing, and going on would clear the selection
        // instead of choosing SP.
        ASSERT_GE(sp, 0);
        dlg.editUF->setCurrentIndex(sp);
        dlg.btnSintegra->click();
        QStringList types;
        for (const QString& l : linesOf(readAll(target))) types << l.left(2);
        // Compares order and number as well: one record of each type and no other.
        EXPECT_EQ(types, QStringList({"10", "11", "50", "71", "90"}));
    }
    // The file chosen is offered again to the same user, not to another.
    EXPECT_EQ(TsysDlgSintegra(m.db, kCompany, kBranch, 7, QDate(2024, 3, 1)).EditArquivo->text(), target);
    // The first dialog is gone by now, so the path must have been kept outside it, under the
    // user's number.
    EXPECT_NE(TsysDlgSintegra(m.db, kCompany, kBranch, 8, QDate(2024, 3, 1)).EditArquivo->text(), target);
}

TEST(SintegraDialog, ACancelledAndAFailingRunKeepThePreviousFileAndShowNoSuccess)
{
    Month m;
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter(messages);
    const QString target = test::tempDir() + QStringLiteral("/SINTEGRA.TXT");
    // Known content is put on disk first, so that a file rewritten or emptied by the run can be
    // told from one left alone.
    writeOld(target);
    TsysDlgSintegra dlg(m.db, kCompany, kBranch, 7, QDate(2024, 3, 1));
    dlg.EditArquivo->setText(target);

    // The close button pressed while the run goes, and the cancel confirmed.
    messages.answerYesNo(true);
    bool pressedWhileRunning = false;
    // The timer fires only once the event loop gets a turn, which here means during the run
    // started by the click below. A run that handled no events would leave pressedWhileRunning
    // false.
    QTimer::singleShot(0, &dlg, [&] {
        // Read before the click, since the click may end the run.
        pressedWhileRunning = dlg.running();
        dlg.cancelButton()->click();
    });
    dlg.btnSintegra->click();
    EXPECT_TRUE(pressedWhileRunning);
    ASSERT_EQ(messages.asked().size(), 1u);
    EXPECT_EQ(messages.asked()[0].text, "Deseja cancelar a operação ?");
    EXPECT_FALSE(shown(messages, "Sintegra gerado com SUCESSO !"));
    EXPECT_EQ(readAll(target), "ARQUIVO ANTERIOR\r\n");
    EXPECT_FALSE(dlg.running());

    // Drops the messages of the cancelled run, so that the single message counted below belongs to
    // the failing one.
    messages.clear();
    m.addBrokenTransport();
    dlg.btnSintegra->click();
    EXPECT_FALSE(shown(messages, "Sintegra gerado com SUCESSO !"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
    // The error has to name the document that stopped the run, so that the user can find it.
    EXPECT_TRUE(messages.shown()[0].text.contains("CTR 78"));
    EXPECT_EQ(readAll(target), "ARQUIVO ANTERIOR\r\n");
}

TEST(SintegraDialog, TheHostedModeTakesABareNameInsideTheClientsFolder)
{
    Month m;
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter(messages);
    core::DialogContext hosted;
    hosted.hosted = true;
    hosted.magneticFolder = test::tempDir() + QStringLiteral("/magneticos/");
    hosted.clientCode = QStringLiteral("C01");
    // Set before the dialog is built and declared ahead of it, so the hosted context holds for the
    // dialog's whole life.
    ScopedDialogContext context(hosted);
    const QString outside = test::tempDir() + QStringLiteral("/fora.txt");

    TsysDlgSintegra dlg(m.db, kCompany, kBranch, 7, QDate(2024, 3, 1));
    dlg.show();
    EXPECT_EQ(dlg.gbFile->title(), "Informe Somente o Nome do Arquivo");
    EXPECT_FALSE(dlg.EditArquivo->isReadOnly());
    EXPECT_EQ(dlg.EditArquivo->text(), "SINTEGRA.TXT");
    // One name climbs with a slash, one is an absolute path and one climbs with a backslash. All
    // three must be refused, whatever separator the platform uses.
    for (const QString& typed : {QStringLiteral("../fora.txt"), outside, QStringLiteral("..\\fora.txt")}) {
        SCOPED_TRACE(typed.toStdString());
        messages.clear();
        dlg.EditArquivo->setText(typed);
        dlg.btnSintegra->click();
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, core::HostedFileRule::refusedNameMessage(typed));
    }
    EXPECT_FALSE(QFile::exists(outside));
    // "../fora.txt" leads here when resolved from the client's folder and to the path checked
    // above when resolved from magneticos, so both places have to stay empty.
    EXPECT_FALSE(QFile::exists(test::tempDir() + QStringLiteral("/magneticos/fora.txt")));

    messages.clear();
    dlg.EditArquivo->setText(QStringLiteral("SINTEGRA.TXT"));
    dlg.btnSintegra->click();
    EXPECT_TRUE(shown(messages, "Sintegra gerado com SUCESSO !"));
    // The bare name lands in magneticFolder plus clientCode, with the same 23 lines that the
    // ordinary mode writes for this month.
    EXPECT_EQ(linesOf(readAll(test::tempDir() + QStringLiteral("/magneticos/C01/SINTEGRA.TXT"))).size(), 23);
    dlg.close();
}
