// The countries registry window offscreen: typing, the toolbar, the error
// window and the locate page over a real database.
#include "dialogs/day_date_edit.h"
#include "dialogs/message_boxes.h"
#include "forms/dlg_default.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace fiscal;
using namespace fiscal::core;

namespace {

class CountriesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        database.open(test::schemaDatabase());
        // The window on a database without countries (a new one holds Brasil).
        database.execute("delete from PAIS");
        control.user = 2;
        presenter = std::make_unique<ScopedMessagePresenter>(messages);
        window = std::make_unique<TDlgCad>(countriesDescription(),
                                           FormContext{&database, &control, &audit, test::tempDir()}, true, 31);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
    }
    QLineEdit* edit(const char* field) { return qobject_cast<QLineEdit*>(window->editor(field)); }
    void trigger(const char* name) { window->action(name)->trigger(); }

    TsysControl control{test::tempDir(), test::tempDir()};
    // The program's own audit writer over data modules on the test's database.
    TsysDataModules data{control};
    db::Connection& database = data.database();
    DataModuleAuditLog audit{data};
    ScriptedMessages messages;
    std::unique_ptr<ScopedMessagePresenter> presenter;
    std::unique_ptr<TDlgCad> window;
};

TEST_F(CountriesWindow, TypedRecordIsSavedAndErrorsAreListed)
{
    EXPECT_FALSE(window->action("acEdit")->isEnabled());
    EXPECT_FALSE(window->action("acDelete")->isEnabled());
    trigger("acNew");
    EXPECT_EQ(window->statusLabel()->text(), "<Inclusão>");
    EXPECT_TRUE(edit("ID_PAIS")->isEnabled());  // a key is typed only while inserting

    // Nothing typed: the save stops and the error window lists why.
    trigger("acSave");
    EXPECT_FALSE(window->errorView()->isHidden());
    QStringList listed;
    for (int i = 0; i < window->errorList()->topLevelItemCount(); ++i)
        listed << window->errorList()->topLevelItem(i)->text(0);
    EXPECT_EQ(listed, (QStringList{"É obrigatório o preenchimento do campo [Código Bacen]",
                                   "É obrigatório o preenchimento do campo [Descrição]"}));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(window->messageLabel()->text().isEmpty());

    QTest::keyClicks(edit("PA_CODIGO"), "1058");
    QTest::keyClicks(edit("PA_DESCRICAO"), "Brasil");
    trigger("acSave");
    EXPECT_TRUE(window->errorView()->isHidden());
    // The save is told beside the form's state.
    EXPECT_TRUE(window->messageLabel()->text().startsWith(" Registro gravado às ")) << window->messageLabel()->text().toStdString();
    EXPECT_EQ(database.selectOne("select PA_DESCRICAO from PAIS where ID_PAIS = 1").at(0).toString(), "Brasil");
    // A new record follows at once, with empty editors.
    EXPECT_EQ(window->statusLabel()->text(), "<Inclusão>");
    EXPECT_TRUE(edit("PA_DESCRICAO")->text().isEmpty());
    trigger("acCancel");
    EXPECT_EQ(window->statusLabel()->text(), "<Consulta>");
    EXPECT_EQ(edit("PA_DESCRICAO")->text(), "Brasil");
    EXPECT_FALSE(edit("ID_PAIS")->isEnabled());

    // Typing into the shown record starts the edit.
    QTest::keyClicks(edit("PA_DESCRICAO"), " (BR)");
    EXPECT_EQ(window->statusLabel()->text(), "<Edição>");
    trigger("acSave");
    EXPECT_EQ(database.selectOne("select PA_DESCRICAO from PAIS where ID_PAIS = 1").at(0).toString(), "Brasil (BR)");
    EXPECT_EQ(window->statusLabel()->text(), "<Consulta>");
    EXPECT_TRUE(window->lastChangeLabel()->toolTip().contains("Supervisor"));
    // The word of the save goes once the record is typed into again.
    EXPECT_FALSE(window->messageLabel()->text().isEmpty());
    QTest::keyClicks(edit("PA_DESCRICAO"), "!");
    EXPECT_TRUE(window->messageLabel()->text().isEmpty());
}

TEST_F(CountriesWindow, LocatePageFindsAndOpensARow)
{
    database.execute("insert into PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) values "
                     "(7, '1058', 'Brasil', 2, current_timestamp)");
    database.execute("insert into PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) values "
                     "(9, '0639', 'Argentina', 2, current_timestamp)");
    trigger("acLocate");
    EXPECT_FALSE(window->action("acNew")->isEnabled());
    EXPECT_EQ(window->pageControl()->currentWidget(), window->tabLocate());
    auto* fields = window->findChild<QComboBox*>("cboFieldLocate");
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->count(), 3);
    fields->setCurrentIndex(2);  // Descrição
    auto* text = window->findChild<QLineEdit*>("EditLocate");
    text->setText("Arg");
    trigger("acExecuteLocate");
    auto* grid = window->findChild<QTableWidget*>("gridLocate");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Descrição");

    // A title click orders by that column and runs the search again.
    text->setText("*");
    trigger("acExecuteLocate");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 2)->text(), "Brasil");
    emit grid->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(grid->item(0, 2)->text(), "Argentina");
    EXPECT_EQ(window->logic().defTable.orderFields(), (QStringList{"pa_descricao"}));

    emit grid->cellDoubleClicked(0, 0);
    EXPECT_EQ(window->pageControl()->currentWidget(), window->tabMain());
    EXPECT_EQ(edit("PA_DESCRICAO")->text(), "Argentina");
    EXPECT_TRUE(window->action("acEdit")->isEnabled());

    // The order is kept in the table's settings file.
    const QString file = window->logic().defTable.settingsFile();
    window.reset();
    window = std::make_unique<TDlgCad>(countriesDescription(),
                                       FormContext{&database, &control, &audit, test::tempDir()}, true, 31);
    EXPECT_EQ(window->logic().defTable.orderFields(), (QStringList{"pa_descricao"}));
}

// The locate page on a number field opens with its range blank, and
// "Executar Consulta" on it lists every row; a bound typed narrows it.
TEST_F(CountriesWindow, ABlankRangeListsEveryRowAndABoundNarrowsIt)
{
    for (const char* row : {"(7, '1058', 'Brasil', 2, current_timestamp)", "(9, '0639', 'Argentina', 2, current_timestamp)"})
        database.execute(QStringLiteral("insert into PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) values ") +
                         QLatin1String(row));
    trigger("acLocate");
    auto* fields = window->findChild<QComboBox*>("cboFieldLocate");
    fields->setCurrentIndex(0);  // the country's number
    auto* from = window->findChild<QLineEdit*>("edtValorInteiroInicial");
    auto* to = window->findChild<QLineEdit*>("edtValorInteiroFinal");
    ASSERT_TRUE(from && to);
    EXPECT_TRUE(from->text().isEmpty());
    EXPECT_TRUE(to->text().isEmpty());
    trigger("acExecuteLocate");
    auto* grid = window->findChild<QTableWidget*>("gridLocate");
    EXPECT_EQ(grid->rowCount(), 2);
    from->setText("8");
    trigger("acExecuteLocate");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 2)->text(), "Argentina");
    from->clear();
    to->setText("8");
    trigger("acExecuteLocate");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 2)->text(), "Brasil");
}

// "Executar Consulta" pressed on the record's page opens the search page
// with every row listed, and "Localizar" then goes back to the record.
TEST_F(CountriesWindow, SearchFromTheRecordsPageShowsItsRows)
{
    for (const char* row : {"(7, '1058', 'Brasil', 2, current_timestamp)", "(9, '0639', 'Argentina', 2, current_timestamp)"})
        database.execute(QStringLiteral("insert into PAIS (ID_PAIS, PA_CODIGO, PA_DESCRICAO, ID_USUARIO, DT_UPDATE) values ") +
                         QLatin1String(row));
    ASSERT_EQ(window->pageControl()->currentWidget(), window->tabMain());
    trigger("acExecuteLocate");
    EXPECT_EQ(window->pageControl()->currentWidget(), window->tabLocate());
    auto* grid = window->findChild<QTableWidget*>("gridLocate");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_TRUE(messages.shown().empty());
    trigger("acLocate");
    EXPECT_EQ(window->pageControl()->currentWidget(), window->tabMain());
}

}  // namespace

namespace {

TEST(ErrorWindow, ImageByKind)
{
    struct Case {
        int kind;
        bool warning;
        const char* image;
    };
    const std::vector<Case> cases = {
        {ekEmpty, true, "GREEN"},        {ekEmpty, false, "EDIT"},       {ekGenerated, true, "USER_CHANGED"},
        {ekForeign, false, "KEY_ERROR"}, {ekDuplicate, true, "KEY_ERROR"}, {ekReferenced, false, "DEPENDE"},
        {ekSystem, false, "RED"},        {ekChangedByOther, false, "RED"}, {ekAboveMax, true, "GREEN"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorImageName(c.kind, c.warning), c.image) << c.kind << c.warning;
}

}  // namespace

namespace {

TEST(FormHelpers, PaddingCuttingAndCombos)
{
    EXPECT_EQ(DataEntryForm::ZeroPadInt(42, 5), "00042");
    EXPECT_EQ(DataEntryForm::ZeroPadInt(1234567, 4), "1234");
    EXPECT_EQ(DataEntryForm::ZeroPadText(" 12 ", 4), "0012");
    EXPECT_EQ(DataEntryForm::ZeroPadText("123456", 4), "1234");
    EXPECT_EQ(DataEntryForm::PadLeftChar("ab", 4, '*'), "**ab");
    EXPECT_EQ(DataEntryForm::CutText("abcdef", 3), "abc");
    EXPECT_EQ(DataEntryForm::YearMonthText(QDate(2026, 3, 9)), "2026-03");

    QComboBox combo;
    combo.addItem("Entrada", "E ");
    combo.addItem("Saída", "S");
    TDataSet ds;
    ds.addField("TP", FieldType::String);
    ds.open();
    ds.append();
    combo.setCurrentIndex(-1);
    TDlgDefault::SetComboValue(&combo, ds.fieldByName("TP"));  // blank: none selected
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(TDlgDefault::GetComboValue(&combo), "");
    ds.fieldByName("TP").setValue("E");
    TDlgDefault::SetComboValue(&combo, ds.fieldByName("TP"));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(TDlgDefault::GetComboValue(&combo), "E");
}

}  // namespace

namespace {

// A click anywhere into a date box, then its eight digits, give the date
// typed: a filled box is typed over whole, a blank one from its first place,
// in the program's own box and in the box of period choices alike.
TEST(DateBoxes, AClickAnywhereThenEightDigitsGiveTheTypedDate)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);  // where the focus is before each click
    layout->addWidget(other);
    auto* filled = new TDateEdit(&window);
    auto* blank = new TDateEdit(&window);
    auto* period = new TDayDateEdit(QDate(2026, 12, 17), &window);
    for (QWidget* w : std::initializer_list<QWidget*>{filled, blank, period}) layout->addWidget(w);
    filled->setDate(QDate(2024, 1, 15));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Into the middle of the box: the month, or the blank places there.
    // The keys go to the box as a person's do, a moment after the click.
    const auto clickAndType = [other](QLineEdit* box, QWidget* keys) {
        other->setFocus();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 3, box->height() / 2));
        QTest::qWait(20);
        QTest::keyClicks(keys, "31032024");
    };
    clickAndType(filled, filled);
    EXPECT_EQ(filled->date(), QDate(2024, 3, 31)) << filled->text().toStdString();
    clickAndType(blank, blank);
    EXPECT_EQ(blank->date(), QDate(2024, 3, 31));
    auto* periodBox = period->findChild<QLineEdit*>();
    ASSERT_NE(periodBox, nullptr);
    clickAndType(periodBox, period);
    EXPECT_EQ(period->date(), QDate(2024, 3, 31));
    EXPECT_EQ(period->text(), "31/03/2024");
    // With its bars, as a date is written: the same date, whichever part
    // was typed in full.
    for (const auto& [typed, date] : {std::pair{"01/03/2024", QDate(2024, 3, 1)}, std::pair{"1/3/2024", QDate(2024, 3, 1)},
                                      std::pair{"15/3/2025", QDate(2025, 3, 15)}, std::pair{"5/11/2023", QDate(2023, 11, 5)},
                                      std::pair{"29/02/2024", QDate(2024, 2, 29)}, std::pair{"31/03/2024", QDate(2024, 3, 31)},
                                      std::pair{"31012026", QDate(2026, 1, 31)}}) {
        other->setFocus();
        QTest::mouseClick(periodBox, Qt::LeftButton, {}, QPoint(periodBox->width() / 3, periodBox->height() / 2));
        QTest::qWait(20);
        QTest::keyClicks(period, typed);
        EXPECT_EQ(period->date(), date) << typed << " " << period->text().toStdString();
    }
}

}  // namespace
