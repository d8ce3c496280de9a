// The assessment window and its formula editor offscreen: an ".apu" file
// run on one sub-period, the caret panel, the find dialog's rules and the
// searches.

#include "assessment/dlg_apuracao.h"
#include "fake_data.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::assessment;

namespace {

// Drives the assessment window and its formula editor through their public members, with a fake
// data store behind them and lambdas in place of the message boxes. A window test picks a tree
// node, triggers the assess action, then reads the messages and what the run left in the fake
// store. The text held here is the formula the test taxes start with; it gives 1, so another value
// shows that the editor's text ran instead. The find dialog and the editor's searches are tested
// on their own, without a window or data.
const QString kStored = QStringLiteral("Apuracao.Valor := 1; Apuracao.Gravar;");

RegimeTax tax(int id, const char* titulo, const char* tipo, const char* periodo)
{
    RegimeTax t;
    t.idImposto = id;
    t.titulo = titulo;
    t.tipo = tipo;
    t.periodo = periodo;
    // Lies before every month of 2024 that the tests assess.
    t.vigora = QDate(2020, 1, 1);
    t.formula = kStored;
    return t;
}

// The fake is declared before the window built on it, so it is destroyed after it. The hooks only
// collect texts, which lets a test check both what was said and that nothing else was.
struct Window {
    fake::FakeData data;
    std::unique_ptr<ApuracaoWindow> w;
    QStringList infos, errors;
    Window()
    {
        // Nodes name a tax by its place in this list, not by its id: index 0 is the tax with id 7.
        // Its period "Q" gives it the two sub-periods that the tree check counts.
        data.taxes = {tax(7, "ICMS", "02", "Q"), tax(12, "PIS", "12", "M")};
        w = std::make_unique<ApuracaoWindow>(data, Context{1, 1, 2024});
        w->information = [this](const QString& t) { infos << t; };
        w->error = [this](const QString& t) { errors << t; };
        // The editor has a hook of its own, pointed at the same list as the window's information.
        w->editor()->inform = [this](const QString& t) { infos << t; };
        w->show();
    }
};

TEST(AssessmentWindow, OpenedFileRunsOnOneSubPeriodAndLeavesTheStoredFormula)
{
    Window f;
    f.w->selectNode(NodeRef::ofMonth(1));
    ASSERT_EQ(f.w->tree()->topLevelItem(0)->child(0)->childCount(), 2);
    EXPECT_EQ(f.w->regimeLabel->text(), "Regime: REGIME");
    // The last argument counts from 0, the stored part from 1: index 1 here is part "2" in the
    // results and "2º Quinzena" in the totals panel.
    f.w->selectNode(NodeRef::ofSub(1, 0, 1));
    EXPECT_EQ(f.w->editor()->text(), kStored);
    EXPECT_EQ(f.w->totalsPanel->text(), "TOTAIS DAS MOVIMENTAÇÕES (2º Quinzena)");

    const QString path = test::tempDir() + "/Apura_ICMS.apu";
    {
        // The inner block ends the file object, which flushes and closes it before loadFile opens
        // the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ apuração do arquivo }\nApuracao.Valor := 77;\nApuracao.Gravar;\n");
    }
    ASSERT_TRUE(f.w->editor()->loadFile(path));
    EXPECT_EQ(f.w->editor()->fileName(), path);
    f.w->actionApurar->trigger();
    EXPECT_EQ(f.errors, QStringList());
    EXPECT_EQ(f.infos, QStringList{"Imposto(s) apurado(s) com sucesso !"});

    // Only the selected part ran, with the file's text.
    EXPECT_EQ(f.data.results.size(), 1u);
    // The key is month 1, tax 7, part "2". The value 77 can only come from the loaded file, as the
    // stored formula gives 1.
    EXPECT_EQ((f.data.results[{1, 7, "2"}].first), Currency::fromUnits(77));
    EXPECT_EQ(f.w->model().month(1).taxes[0].subs[1]->rec.formula, kStored);
    EXPECT_EQ(f.data.taxes[0].formula, kStored);
    EXPECT_TRUE(f.w->editor()->text().contains("Valor := 77"));
    EXPECT_EQ(f.w->model().selected(), NodeRef::ofSub(1, 0, 1));

    // Choosing the tax again shows its stored formula.
    f.w->selectNode(NodeRef::ofTax(1, 0));
    EXPECT_EQ(f.w->editor()->text(), kStored);

    // A formula error reaches the user; its part goes back to "0".
    f.w->selectNode(NodeRef::ofSub(1, 0, 1));
    // Index 9 is past the limit of that variable, so evaluating the line must end in an error
    // rather than a value.
    f.w->editor()->setText("Apuracao.Valor := Apuracao.Valor_Base(9);");
    f.w->actionApurar->trigger();
    EXPECT_EQ(f.errors, QStringList{"limite de vetor da variável 'Valor Base' excedido !"});
    EXPECT_EQ(f.data.GetSituacaoImposto(1, 1, 7, "2", QDate(2024, 1, 1)), "0");

    // Saved as the editor has it.
    const QString copy = test::tempDir() + "/copia.apu";
    ASSERT_TRUE(f.w->editor()->saveFile(copy));
    QFile saved(copy);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), "Apuracao.Valor := Apuracao.Valor_Base(9);");
}

// F9 on a month whose earlier months wait: the question names them; "Não"
// changes nothing, "Sim" runs them in order with their progress, then the
// month.
TEST(AssessmentWindow, F9OffersTheEarlierMonthsAndRunsThemWithProgress)
{
    Window f;
    QStringList asked, told;
    bool answer = false;
    // The reply is captured by reference, so setting it to true further down changes the answer
    // without installing the hook again.
    f.w->ask = [&](const QString& t) {
        asked << t;
        return answer;
    };
    // The step counts the months already done: four months report 0/4 up to 3/4, and 4/4 is not
    // reported. The hook returns true at each step and the run goes on to the last month.
    f.w->progress = [&](int m, int step, int steps) {
        told << QStringLiteral("%1 %2/%3").arg(m).arg(step).arg(steps);
        return true;
    };
    f.w->selectNode(NodeRef::ofMonth(4));
    f.w->actionApurar->trigger();
    EXPECT_EQ(asked, QStringList{"Os meses anteriores devem ser apurados !\n\n"
                                 "Apurar agora, em ordem, os meses de janeiro a março e em seguida abril?"});
    EXPECT_TRUE(f.data.results.empty());
    EXPECT_TRUE(f.infos.isEmpty() && f.errors.isEmpty());

    answer = true;
    f.w->actionApurar->trigger();
    EXPECT_EQ(f.errors, QStringList());
    EXPECT_EQ(f.infos, QStringList{"Imposto(s) apurado(s) com sucesso !"});
    EXPECT_EQ(told, QStringList({"1 0/4", "2 1/4", "3 2/4", "4 3/4"}));
    for (int m = 1; m <= 4; ++m) EXPECT_EQ(f.data.GetSituacaoApuracao(1, 1, QDate(2024, m, 1)), "2") << m;
    EXPECT_EQ(f.w->model().selected(), NodeRef::ofMonth(4));

    // One month waiting is named alone.
    f.w->selectNode(NodeRef::ofMonth(6));
    f.w->actionApurar->trigger();
    EXPECT_EQ(asked.back(), "Os meses anteriores devem ser apurados !\n\n"
                            "Apurar agora, em ordem, o mês de maio e em seguida junho?");
}

// An earlier month that stores nothing: the window's own progress is off the
// screen when the message comes, and the message says where the taxes go.
TEST(AssessmentWindow, AFailedEarlierMonthHidesTheProgressAndSaysWhereTheTaxesGo)
{
    Window f;
    // Emptied after the window was built: the expected message depends on the taxes being read
    // from the data again later.
    f.data.taxes.clear();
    f.w->ask = [](const QString&) { return true; };
    QStringList shown;
    // Looks for visible dialogs at the moment the error is raised. A check after the run could not
    // tell whether one had still been on the screen with the message.
    f.w->error = [&](const QString& t) {
        f.errors << t;
        for (QProgressDialog* p : f.w->findChildren<QProgressDialog*>())
            if (p->isVisible()) shown << p->labelText();
    };
    f.w->selectNode(NodeRef::ofMonth(3));
    f.w->actionApurar->trigger();
    // One error only: the run stops at January and adds no message for February or March. The size
    // is asserted first because the next check indexes the list.
    ASSERT_EQ(f.errors.size(), 1);
    EXPECT_EQ(f.errors[0], "O mês de janeiro não ficou apurado, e os meses seguintes esperam por ele:\n"
                           "o regime da filial não tem imposto neste mês; "
                           "inclua-os em Cadastro → \"Regime Tributário\".");
    EXPECT_EQ(shown, QStringList());
}

TEST(AssessmentWindow, StatusPanelFollowsTheCaret)
{
    FormulaEditor editor;
    editor.setText("begin\n  Apuracao.Gravar;\nend.");
    EXPECT_EQ(editor.positionText(), "1 : 1");
    QTextCursor c = editor.edit()->textCursor();
    c.setPosition(8);
    editor.edit()->setTextCursor(c);
    EXPECT_EQ(editor.positionText(), "2 : 3");
    EXPECT_EQ(editor.edit()->font().family(), "Courier New");
}

TEST(AssessmentWindow, FindDialogEnablesByItsRules)
{
    TSyntaxFindDialog d;
    struct Case {
        bool replace;
        const char* text;
        bool regex;
        bool ok, all, replaceBox, compress;
    };
    // The rows pin four rules: OK needs a text; replace all needs a text and replace mode; the
    // replace fields follow the mode alone; spacing, whole words and direction are off for a
    // regular expression. One dialog serves all rows, so each row must set all three inputs.
    const Case cases[] = {
        {false, "", false, false, false, false, true},
        {false, "Valor", false, true, false, false, true},
        {true, "", false, false, false, true, true},
        {true, "Valor", false, true, true, true, true},
        {true, "Valor", true, true, true, true, false},
        {false, "Valor", true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        d.setReplaceMode(c.replace);
        d.setSearchText(QString::fromLatin1(c.text));
        d.regexBox->setChecked(c.regex);
        EXPECT_EQ(d.okButton->isEnabled(), c.ok);
        EXPECT_EQ(d.replaceAllButton->isEnabled(), c.all);
        EXPECT_EQ(d.replaceBox->isEnabled(), c.replaceBox);
        EXPECT_EQ(d.replaceLabel->isEnabled(), c.replaceBox);
        EXPECT_EQ(d.promptBox->isEnabled(), c.replaceBox);
        EXPECT_EQ(d.compressBox->isEnabled(), c.compress);
        EXPECT_EQ(d.wholeBox->isEnabled(), c.compress);
        EXPECT_EQ(d.up->isEnabled(), c.compress);
        EXPECT_EQ(d.down->isEnabled(), c.compress);
    }
    // Confirming moves the text to the top of the history, once.
    d.regexBox->setChecked(false);
    // The history grows as Valor, then Gravar and Valor, then Valor and Gravar. A click on a
    // disabled button does nothing, so the texts must not be empty.
    for (const char* t : {"Valor", "Gravar", "Valor"}) {
        d.setSearchText(t);
        d.okButton->click();
    }
    EXPECT_EQ(d.history(), (QStringList{"Valor", "Gravar"}));
    EXPECT_EQ(d.windowTitle(), "Pesquisa");
}

TEST(AssessmentWindow, SearchesAndReplacesWithTheirOptions)
{
    struct Case {
        const char* find;
        const char* with;
        SearchOptions options;
        const char* text;  // the editor's text afterwards
        bool found;
    };
    SearchOptions replaceAll;
    // Both flags are set here, and the sets copied from this one inherit them. The set named one
    // has replace alone and changes only the first match.
    replaceAll.replace = replaceAll.replaceAll = true;
    SearchOptions wholeCase = replaceAll;
    wholeCase.wholeWords = wholeCase.caseSensitive = true;
    SearchOptions one;
    one.replace = true;
    SearchOptions regex = replaceAll;
    regex.regularExpression = true;
    SearchOptions compress = replaceAll;
    compress.compressSpacing = true;
    const char* source = "Valor := valor + Valores;  Valor  :=  1;";
    // Without whole words the first five letters of "Valores" match too, leaving "Ves". With
    // compressed spacing "Valor :=" also matches the text with two spaces inside; the two spaces
    // after ":=" lie outside the match and stay.
    const Case cases[] = {
        {"valor", "V", replaceAll, "V := V + Ves;  V  :=  1;", true},
        {"Valor", "V", wholeCase, "V := valor + Valores;  V  :=  1;", true},
        {"valor", "V", one, "V := valor + Valores;  Valor  :=  1;", true},
        {"[0-9]+", "2", regex, "Valor := valor + Valores;  Valor  :=  2;", true},
        {"Valor :=", "X:", compress, "X: valor + Valores;  X:  1;", true},
        {"Imposto", "X", replaceAll, source, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        // A new editor for each case, so no replaced text, caret or last search carries over.
        FormulaEditor editor;
        QStringList infos;
        editor.inform = [&](const QString& t) { infos << t; };
        editor.setText(source);
        EXPECT_EQ(editor.runSearch(c.find, c.with, c.options), c.found);
        EXPECT_EQ(editor.text(), QString::fromLatin1(c.text));
        EXPECT_EQ(infos.size(), c.found ? 0 : 1);
        if (!c.found) {
            EXPECT_EQ(infos.value(0), "Nenhuma ocorrência de 'Imposto' foi encontrada.");
        }
    }

    // Backward from the end finds the last one; find again goes on from the caret.
    FormulaEditor editor;
    editor.setText(source);
    SearchOptions back;
    back.backward = true;
    ASSERT_TRUE(editor.runSearch("Valor", {}, back));
    // The matches start at 0, 9, 17 (inside "Valores") and 27.
    EXPECT_EQ(editor.edit()->textCursor().selectionStart(), 27);
    editor.lastSearch = "valor";
    // Fresh options drop the backward flag, so find again runs forward from the start.
    editor.lastOptions = SearchOptions{};
    editor.edit()->moveCursor(QTextCursor::Start);
    editor.acFindAgain();
    EXPECT_EQ(editor.edit()->textCursor().selectionStart(), 0);
    editor.acFindAgain();
    // Offset 9 is the lower-case "valor": the default options ignore case, and the search resumes
    // after the first match instead of finding it again.
    EXPECT_EQ(editor.edit()->textCursor().selectionStart(), 9);
}

}  // namespace
