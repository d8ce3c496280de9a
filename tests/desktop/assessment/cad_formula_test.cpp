// The formula registration offscreen over a real database: the editor's
// text is what the row stores, and showing a row puts it back.

#include "assessment/dlg_cad_formula.h"
#include "dialogs/message_boxes.h"
#include "settings/sys_control.h"
#include "table/sys_sql.h"
#include "testsupport.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;
using fiscal::assessment::TDlgCadFormula;

namespace {

// Follows one formula from the keyboard to the row and back, with another row shown in between so
// that text left over in the editor cannot pass for text read again.
TEST(FormulaRegistration, EditorTextIsStoredAndShownAgain)
{
    db::Connection database;
    database.open(test::schemaDatabase());
    TsysControl control{test::tempDir(), test::tempDir()};
    control.user = 2;
    ScriptedMessages messages;
    ScopedMessagePresenter presenter(messages);
    {
        // The window receives pointers to the database and the control; the inner block ends it
        // before either of them goes.
        TDlgCadFormula window(FormContext{&database, &control, nullptr, test::tempDir()}, true, 31);
        window.show();
        window.action("acNew")->trigger();
        QTest::keyClicks(qobject_cast<QLineEdit*>(window.editor("FO_DESCRICAO")), "ICMS");
        const QString formula = "Apuracao.Valor := 1;\nApuracao.Gravar;";
        QTest::keyClicks(window.formulaEditor()->edit(), "Apuracao.Valor := 1;");
        // The line break is typed as a key. The editor must hand it back as a single \n for the
        // text to equal the expected formula.
        QTest::keyClick(window.formulaEditor()->edit(), Qt::Key_Return);
        QTest::keyClicks(window.formulaEditor()->edit(), "Apuracao.Gravar;");
        EXPECT_EQ(window.formulaEditor()->text(), formula);
        window.action("acSave")->trigger();
        const db::Row row = database.selectOne("select ID_FORMULA, FO_FORMULA from FORMULA");
        ASSERT_FALSE(row.isEmpty());
        EXPECT_EQ(row.at(1).toString(), formula);
        // Leaves the editing of the saved row before other rows are loaded into the window.
        window.action("acCancel")->trigger();

        // Another row shows its own text.
        database.execute("insert into FORMULA (ID_FORMULA, FO_DESCRICAO, FO_FORMULA) values (99, 'ISS', :F)",
                         {{"F", "Apuracao.Valor := 2;\nApuracao.Gravar;"}});
        // Two steps: LoadRecord fetches the row by its key, and CopyQueryToTable brings it into
        // the window, where the editor then shows its formula.
        window.logic().LoadRecord({"ID_FORMULA"}, {db::Value(99)});
        window.logic().CopyQueryToTable(true, false);
        EXPECT_EQ(window.formulaEditor()->text(), "Apuracao.Valor := 2;\nApuracao.Gravar;");
        // Back to the first row through the key read from the database after the save.
        window.logic().LoadRecord({"ID_FORMULA"}, {row.at(0)});
        window.logic().CopyQueryToTable(true, false);
        EXPECT_EQ(window.formulaEditor()->text(), formula);
    }
}

}  // namespace
