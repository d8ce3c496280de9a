// The DMED of a fixture year read from a real database: the golden file,
// the payers the year takes in and leaves out, the failures that leave the
// previous file as it was, and the dialog run offscreen.
#include "db/database.h"
#include "dialogs/form_dialog.h"
#include "dialogs/message_boxes.h"
#include "dmed/dlg_dmed.h"
#include "dmed/dmed_composer.h"
#include "dmed/dmed_form.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::dmed;

namespace {

constexpr int kCompany = 73;
constexpr int kBranch = 1;
// The dialog takes the years it first offers from this month, and a rectifying declaration writes
// it as 20160301.
const QDate kWorkingMonth(2016, 3, 1);

// A fresh schema with the fixture of one payer; others adds the second script on top of it, for
// the test of who is taken in and left out. Each test builds its own, so its updates do not reach
// the next.
struct Year {
    explicit Year(bool others = false)
    {
        db.open(test::schemaDatabase());
        test::runFixture(db, QStringLiteral("desktop/declarations/dmed/dmed.sql"));
        if (others) test::runFixture(db, QStringLiteral("desktop/declarations/dmed/others.sql"));
    }
    // The movement year is the one whose services are added up, the calendar year the one that
    // picks the layout; here they are 2015 and 2016. A form made after an update of the database
    // reads the changed data.
    DmedForm form()
    {
        DmedForm f(db, kCompany, kBranch, kWorkingMonth);
        f.choices.calendarYear = QStringLiteral("2016");
        f.choices.movementYear = QStringLiteral("2015");
        return f;
    }
    db::Connection db;
};

// A file that cannot be opened gives the same empty array as an empty file, so a test that a file
// was not created has to ask QFile::exists instead.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opened without the Text flag, so the line end is written as these two bytes on any platform and
// the later comparisons can be exact. The assertion leaves only this helper, not the test that
// called it.
void writeOld(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("DMED ANTERIOR\r\n");
}

// The file ends with a line break, so split() leaves an empty piece at the end, and only that one
// is removed. An empty line in the middle stays and would show up in a comparison.
QStringList linesOf(const QByteArray& bytes)
{
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Only the declaration's own error is turned into text. A run that goes through returns a marker
// that matches none of the expected messages, so a missing failure is visible in the output.
QString failureOf(DmedForm& form, const QString& target)
{
    try {
        form.run(target);
    } catch (const DmedError& e) {
        return e.message();
    }
    return QStringLiteral("(no failure)");
}

// The context is shared by the whole process. The old one is kept before the new one is set and
// put back by the destructor, which also runs when an ASSERT leaves the test early; otherwise the
// hosted mode would leak into the tests that follow.
struct ScopedDialogContext {
    explicit ScopedDialogContext(const core::DialogContext& c) : previous(core::dialogContext()) { core::setDialogContext(c); }
    ~ScopedDialogContext() { core::setDialogContext(previous); }
    core::DialogContext previous;
};

}  // namespace

TEST(DmedFile, TheYearOfOnePayerMatchesItsGoldenFile)
{
    Year y;
    DmedForm form = y.form();
    // With a single accountant in the fixture the form has already chosen that one, so the run
    // needs no choice from the caller.
    ASSERT_EQ(form.accountants().size(), 1u);
    EXPECT_EQ(form.accountant, 9731);
    const QString target = test::tempDir() + QStringLiteral("/DMED.TXT");
    EXPECT_EQ(form.run(target), DmedForm::Outcome::Written);
    test::expectGolden(readAll(target), QStringLiteral("desktop/declarations/dmed/dmed_2016.txt"));
}

// A start in the middle of 2015 still counts for the whole year: the result is the same golden
// file. The limit is shown by the failure test below, where data beginning on 2016-01-01 leave
// 2015 without a branch.
TEST(DmedFile, ABranchWhoseDataBeginInTheYearDeclaresWithThem)
{
    Year y;
    y.db.execute(QStringLiteral("update filial_dados set fl_exercicio = '2015-06-01' where id_empresa = 73"));
    DmedForm form = y.form();
    const QString target = test::tempDir() + QStringLiteral("/DMED.TXT");
    ASSERT_EQ(form.run(target), DmedForm::Outcome::Written);
    test::expectGolden(readAll(target), QStringLiteral("desktop/declarations/dmed/dmed_2016.txt"));
}

TEST(DmedFile, ThePayersAreTheYearsPersonsWithACpfOfTheBranchsIssServices)
{
    Year y(true);
    DmedForm form = y.form();
    const QString target = test::tempDir() + QStringLiteral("/DMED.TXT");
    ASSERT_EQ(form.run(target), DmedForm::Outcome::Written);
    // The TOP lines come together before the DTOP lines; a holder is not followed at once by the
    // dependants. Both payers are repeated among the RPPSS lines with the amounts of their TOP
    // lines, 150.50 being written as 15050.
    EXPECT_EQ(linesOf(readAll(target)),
              QStringList({"Dmed|2016|2015|N||L9368Z|", "RESPO|12345678901|JOSE DA SILVA|71|12345678||||",
                           "DECPJ|12345678000195|EMPRESA X LTDA|1|||12345678901|N|||", "OPPAS|",
                           "TOP|55544433322|ANA LIMA|15050|", "TOP|98765432100|MARIA SOUZA|123456|",
                           "DTOP|22233344455|20080315|BIA LIMA||", "DTOP|99988877766|20120730|PEDRO LIMA||",
                           "DTOP|11122233344|20100105|JOAO SOUZA||", "PSS|", "RPPSS|55544433322|ANA LIMA|15050|",
                           "RPPSS|98765432100|MARIA SOUZA|123456|", "FIMDmed|"}));
}

// The target holds known bytes before each run, and every kind of failure must leave them there,
// so nothing may be written to the target before the whole declaration is composed.
TEST(DmedFile, AFailedRunLeavesThePreviousFileAsItWas)
{
    Year y;
    const QString folder = test::tempDir() + QStringLiteral("/saida");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/DMED.TXT");
    const struct {
        const char* name;
        const char* calendarYear;
        const char* movementYear;
        const char* issKind;
        const char* branchSince;  // the branch's data in force from
        QString message;
    } cases[] = {
        {"no layout", "2013", "2015", "06", "2010-01-01",
         DmedForm::kFailed + "Não há leiaute da Dmed para o ano-calendário 2013. Anos com leiaute: 2012, 2014, 2015, 2016, 2017, 2018, 2019, 2020, 2021, 2022, 2023, 2024, 2025."},
        {"ISS not kind 06", "2016", "2015", "02", "2010-01-01",
         DmedForm::kFailed + "O imposto 12 (ISS) não está cadastrado com o tipo 06; a Dmed soma os serviços desse "
                             "imposto."},
        {"no branch in force", "2016", "2015", "06", "2016-01-01",
         DmedForm::kFailed + "A empresa não tem estabelecimento com C.N.P.J. em vigor no ano 2015."},
        {"movement year no number", "2016", "20I5", "06", "2010-01-01",
         "'20I5' não é um ano válido para o Ano/Movimento !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass writes the old file again and sets both database values, even those it does
        // not test, because the cases share one database and the change of one case would
        // otherwise cause the failure of the next.
        writeOld(target);
        y.db.execute(QStringLiteral("update imposto set im_tipo = :tipo where id_imposto = 12"),
                     {{QStringLiteral("tipo"), QString::fromLatin1(c.issKind)}});
        y.db.execute(QStringLiteral("update filial_dados set fl_exercicio = :inicio where id_empresa = 73"),
                     {{QStringLiteral("inicio"), QDate::fromString(QString::fromLatin1(c.branchSince), Qt::ISODate)}});
        // Made after the two updates, so that it meets the data of this case.
        DmedForm form = y.form();
        form.choices.calendarYear = QString::fromLatin1(c.calendarYear);
        form.choices.movementYear = QString::fromLatin1(c.movementYear);
        EXPECT_EQ(failureOf(form, target), c.message);
        EXPECT_EQ(readAll(target), "DMED ANTERIOR\r\n");
        // The folder must hold the target alone: a working file left behind by a failed run would
        // be listed here.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"DMED.TXT"}));
    }
    // A year without payers creates no file and empties none.
    y.db.execute(QStringLiteral("update imposto set im_tipo = '06' where id_imposto = 12"));
    DmedForm form = y.form();
    form.choices.movementYear = QStringLiteral("2014");
    // No payers is an outcome and not an error, so run() returns instead of throwing. It has to be
    // found out before the target is opened, since opening it for writing would already empty it.
    EXPECT_EQ(form.run(target), DmedForm::Outcome::NoPayers);
    EXPECT_EQ(readAll(target), "DMED ANTERIOR\r\n");
    const QString absent = folder + QStringLiteral("/NOVA.TXT");
    EXPECT_EQ(form.run(absent), DmedForm::Outcome::NoPayers);
    EXPECT_FALSE(QFile::exists(absent));
}

TEST(DmedDialog, ShowsItsChoicesAsksBeforeOverwritingAndWritesTheFile)
{
    Year y;
    core::ScriptedMessages messages;
    // Installed before the dialog exists, so that its message boxes are recorded and answered by
    // the script instead of waiting for a user.
    core::ScopedMessagePresenter presenter(messages);
    TsysDlgDmed dlg(y.db, kCompany, kBranch, kWorkingMonth);
    EXPECT_EQ(dlg.windowTitle(), "Dmed");
    EXPECT_EQ(dlg.heading()->text(), "DMED- Relação Anual ");
    EXPECT_EQ(dlg.description()->text(), "Selecione o Mês e pressione o botão 'Gerar Dmed'");
    EXPECT_EQ(dlg.GroupBox2->title(), "Ano/Movimento");
    EXPECT_EQ(dlg.GroupBox1->title(), "Ano/Layout/Calendario");
    EXPECT_EQ(dlg.GroupBox4->title(), "Contador");
    EXPECT_EQ(dlg.rgIdentificador->title(), "Identificador");
    EXPECT_EQ(dlg.rgdeclarenteespecial->title(), "É declarante de situação especial");
    EXPECT_EQ(dlg.lbnrecibo->text(), "Número do Recibo");
    EXPECT_EQ(dlg.cboAnoReferencia->count(), 21);
    // The movement years start at 2010 without gaps for missing layouts, unlike the calendar
    // years, which come from the layout table.
    EXPECT_EQ(dlg.cboAnoReferencia->itemText(0), "2010");
    // Only the calendar years of a layout are offered.
    EXPECT_EQ(dlg.cboAnoCalendario->count(), layoutYears().size());
    EXPECT_EQ(dlg.cboAnoCalendario->itemText(0), "2012");
    EXPECT_EQ(dlg.cboAnoCalendario->itemText(dlg.cboAnoCalendario->count() - 1), "2025");
    EXPECT_EQ(dlg.cboAnoReferencia->currentText(), "2016");
    EXPECT_EQ(dlg.cboAnoCalendario->currentText(), "2016");
    // In a working year the table does not know yet, the latest before it.
    EXPECT_EQ(TsysDlgDmed(y.db, kCompany, kBranch, QDate(2026, 12, 1)).cboAnoCalendario->currentText(), "2025");
    EXPECT_EQ(dlg.wwDBLookupCombo1->currentText(), "JOSE DA SILVA");
    EXPECT_EQ(dlg.cboTipoDeclarante->currentText(), "Prestador de serviço de saúde");
    EXPECT_EQ(dlg.cboTipoDeclarante->count(), 3);
    EXPECT_TRUE(dlg.rbOriginal->isChecked());
    EXPECT_TRUE(dlg.rbEspecialNao->isChecked());
    // The receipt number belongs to a rectifying declaration only. The field and its label must
    // follow the radio buttons in both directions, which is why the choice is switched there and
    // back below.
    EXPECT_FALSE(dlg.nrecibo->isEnabled());
    EXPECT_FALSE(dlg.lbnrecibo->isEnabled());
    EXPECT_EQ(dlg.nrecibo->maxLength(), 12);
    EXPECT_TRUE(dlg.EditArquivo->text().endsWith("DMED.TXT"));
    dlg.rbRetificadora->setChecked(true);
    EXPECT_TRUE(dlg.nrecibo->isEnabled());
    EXPECT_TRUE(dlg.lbnrecibo->isEnabled());
    dlg.rbOriginal->setChecked(true);
    EXPECT_FALSE(dlg.nrecibo->isEnabled());

    const QString target = test::tempDir() + QStringLiteral("/DMED.TXT");
    dlg.EditArquivo->setText(QDir::toNativeSeparators(target));
    // The combo opens on the working year 2016, while the golden file is the movement of 2015.
    dlg.cboAnoReferencia->setCurrentText(QStringLiteral("2015"));
    dlg.btnDmed->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Information);
    EXPECT_EQ(messages.shown()[0].text, "Dmed gerada com sucesso!");
    // No question is asked because the target does not exist yet; the question belongs to
    // overwriting only.
    EXPECT_TRUE(messages.asked().empty());
    test::expectGolden(readAll(target), QStringLiteral("desktop/declarations/dmed/dmed_2016.txt"));

    // The file is there: kept when the question is declined, replaced when confirmed.
    const auto question = QStringLiteral("O arquivo [ DMED.TXT ] já existe e será apagado!\rContinuar operação?");
    writeOld(target);
    messages.clear();
    // The answer is prepared before the click, since the question is asked and answered while
    // click() is still running. A refusal ends the run silently: no message is shown and the old
    // bytes stay.
    messages.answerYesNo(false);
    dlg.btnDmed->click();
    ASSERT_EQ(messages.asked().size(), 1u);
    EXPECT_EQ(messages.asked()[0].text, question);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(readAll(target), "DMED ANTERIOR\r\n");

    messages.clear();
    messages.answerYesNo(true);
    dlg.rbRetificadora->setChecked(true);
    dlg.nrecibo->setText(QStringLiteral(" 123 "));
    dlg.btnDmed->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Dmed gerada com sucesso!");
    const QStringList lines = linesOf(readAll(target));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], "Dmed|2016|2015|S|123|L9368Z|");
    // The date 20160301 appears although the special situation is N, and the original declaration
    // had that field empty, so it is the rectifying choice that brings it in.
    EXPECT_EQ(lines[2], "DECPJ|12345678000195|EMPRESA X LTDA|1|||12345678901|N|20160301||");

    // A failure and a year without payers are told, and the file stays.
    const QByteArray written = readAll(target);
    const struct {
        const char* calendarYear;
        const char* movementYear;
        core::MessageKind kind;
        QString text;
    } refusals[] = {
        {"2013", "2015", core::MessageKind::Error,
         DmedForm::kFailed + "Não há leiaute da Dmed para o ano-calendário 2013. Anos com leiaute: 2012, 2014, 2015, 2016, 2017, 2018, 2019, 2020, 2021, 2022, 2023, 2024, 2025."},
        {"2016", "2014", core::MessageKind::Information, "Dmed não pode ser gerada, não existe lançamentos!"},
        {"2016", "dois mil", core::MessageKind::Error, "'dois mil' não é um ano válido para o Ano/Movimento !"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.movementYear);
        messages.clear();
        // The file exists, so the overwrite may be asked about, and the answer is yes. Even then
        // the file has to survive: a confirmation alone must not delete it before the new content
        // is ready.
        messages.answerYesNo(true);
        // 2013 is not on the list of calendar years. In Qt setCurrentText() takes an unlisted text
        // only in an editable combo, so these cases also depend on both combos accepting typed
        // years.
        dlg.cboAnoCalendario->setCurrentText(QString::fromLatin1(r.calendarYear));
        dlg.cboAnoReferencia->setCurrentText(QString::fromLatin1(r.movementYear));
        dlg.btnDmed->click();
        // Exactly one message for each refusal. A year without payers is told as information, the
        // two others as errors.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].kind, r.kind);
        EXPECT_EQ(messages.shown()[0].text, r.text);
        EXPECT_EQ(readAll(target), written);
    }
}

TEST(DmedDialog, TheHostedModeTakesABareNameInsideTheClientsFolder)
{
    Year y;
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter(messages);
    core::DialogContext hosted;
    hosted.hosted = true;
    hosted.magneticFolder = test::tempDir() + QStringLiteral("/magneticos/");
    hosted.clientCode = QStringLiteral("C01");
    // Set before the dialog is built, so that it starts in the hosted mode. Being declared first
    // it is also destroyed after the dialog, which never sees the context change.
    ScopedDialogContext context(hosted);

    TsysDlgDmed dlg(y.db, kCompany, kBranch, kWorkingMonth);
    dlg.show();
    EXPECT_EQ(dlg.gbFile->title(), "Informe Somente o Nome do Arquivo");
    EXPECT_EQ(dlg.EditArquivo->text(), "DMED.TXT");
    dlg.cboAnoReferencia->setCurrentText(QStringLiteral("2015"));
    const QString outside = test::tempDir() + QStringLiteral("/fora.txt");
    // One name climbs out of the folder and the other is an absolute path. Both must be refused
    // before anything is written, with the typed text quoted in the message.
    for (const QString& typed : {QStringLiteral("../fora.txt"), outside}) {
        SCOPED_TRACE(typed.toStdString());
        messages.clear();
        dlg.EditArquivo->setText(typed);
        dlg.btnDmed->click();
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, core::HostedFileRule::refusedNameMessage(typed));
    }
    EXPECT_FALSE(QFile::exists(outside));

    messages.clear();
    // The same dialog goes on working after the refusals. The bare name is placed under the
    // magnetic folder and the client's code, giving magneticos/C01/DMED.TXT; the test does not
    // create that folder itself.
    dlg.EditArquivo->setText(QStringLiteral("DMED.TXT"));
    dlg.btnDmed->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Dmed gerada com sucesso!");
    test::expectGolden(readAll(test::tempDir() + QStringLiteral("/magneticos/C01/DMED.TXT")),
                       QStringLiteral("desktop/declarations/dmed/dmed_2016.txt"));
    dlg.close();
}
