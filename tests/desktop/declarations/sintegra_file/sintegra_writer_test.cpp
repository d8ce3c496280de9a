// The Sintegra file of a fixture month read from a real database: the
// loader's one transaction, the golden file, the previous file kept by a
// failed or cancelled run, and the dialog run offscreen.
#include "db/database.h"
#include "dialogs/form_dialog.h"
#include "dialogs/message_boxes.h"
#include "sintegra_file/dlg_sintegra.h"
#include "sintegra_file/sintegra_form.h"
#include "sintegra_file/sintegra_loader.h"
#include "testsupport.h"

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
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::sintegra;

namespace {

constexpr int kCompany = 72;
constexpr int kBranch = 1;

struct Month {
    explicit Month(bool postings = true)
    {
        db.open(test::schemaDatabase());
        test::runFixture(db, QStringLiteral("desktop/declarations/sintegra_file/branch.sql"));
        if (postings) test::runFixture(db, QStringLiteral("desktop/declarations/sintegra_file/month.sql"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, test::tempDir() + QStringLiteral("/settings"));
    }
    // A transport document whose sender is not registered.
    void addBrokenTransport()
    {
        db.execute(QStringLiteral(
            "INSERT INTO LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
            "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, ID_USUARIO, "
            "DT_UPDATE, ID_REMETENTE_DESTINATARIO, LA_DATA_EMISSAO_CARGA, LA_SERIE_CARGA, LA_NOTA_CARGA, "
            "LA_VALOR_CARGA) VALUES (72, 1, 9, 78, 78, 'CTR', '1', 5, '2024-03-25', 10, 1, CURRENT_TIMESTAMP, 999, "
            "'2024-03-24', '1', 1, 10)"));
        db.execute(QStringLiteral(
            "INSERT INTO ITEM_LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, "
            "IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, "
            "ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL) VALUES (72, 1, 9, '5.353', 9721, 10, 12, 1.2, 0, "
            "0, 1, 1, 0)"));
    }
    db::Connection db;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeOld(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ARQUIVO ANTERIOR\r\n");
}

QStringList linesOf(const QByteArray& bytes)
{
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool shown(const core::ScriptedMessages& m, const QString& text)
{
    for (const auto& s : m.shown())
        if (s.text == text) return true;
    return false;
}

// The dialog's context of files as the program leaves it, put back at the end.
struct ScopedDialogContext {
    explicit ScopedDialogContext(const core::DialogContext& c) : previous(core::dialogContext()) { core::setDialogContext(c); }
    ~ScopedDialogContext() { core::setDialogContext(previous); }
    core::DialogContext previous;
};

}  // namespace

TEST(SintegraFile, TheRowsAreReadInOneTransaction)
{
    Month m;
    const long before = m.db.counters().transactions;
    const SintegraSource s =
        loadSintegra(m.db, SintegraPeriod{kCompany, kBranch, QDate(2024, 3, 1), QDate(2024, 3, 31)});
    EXPECT_EQ(m.db.counters().transactions - before, 1);
    EXPECT_EQ(s.branch.value("FL_CGC"), "12345678000195");
    EXPECT_EQ(s.branch.value("MU_DESCRICAO"), "SALVADOR");
    EXPECT_EQ(s.branch.value("EM_NOMERAZAO"), "COMERCIAL SINTEGRA LTDA");
    const auto& entries = s.rows(Movement::Entries, kTaxIcms);
    ASSERT_EQ(entries.size(), 6u);  // April's entry left out
    // Two postings with number 42 on one day stay apart, each whole.
    EXPECT_EQ(entries[0].posting, 1);
    EXPECT_EQ(entries[1].posting, 2);
    EXPECT_EQ(entries[1].party.state, "SP");
    const auto& exits = s.rows(Movement::Exits, kTaxIcms);
    ASSERT_EQ(exits.size(), 9u);
    const TaxLineRow& ctr = exits[2];
    EXPECT_EQ(ctr.species, "CTR");
    ASSERT_TRUE(ctr.carried.has_value());
    EXPECT_EQ(ctr.carried->cgc, "44555666000103");
    EXPECT_EQ(ctr.carried->state, "SP");
    EXPECT_EQ(ctr.carriedValue, test::money("1500.5"));
    EXPECT_EQ(s.rows(Movement::Exits, kTaxSubst).size(), 1u);
    EXPECT_EQ(s.rows(Movement::Entries, kTaxIpi).size(), 1u);

    // The cash-register days: the one without a register nor totals, and
    // register 1's with its rates summed by SP_LIST_REGISTRO_61A.
    const auto& days = s.consumer.cashRegister;
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].posting, 4);
    EXPECT_EQ(days[0].serial, QString(20, '0'));
    EXPECT_EQ(days[0].orderNumber, "001");
    EXPECT_TRUE(days[0].observation.isEmpty());
    EXPECT_EQ(days[1].posting, 5);
    EXPECT_EQ(days[1].serial, "BEMATECH123");
    EXPECT_EQ(days[1].orderNumber, "1");
    EXPECT_EQ(days[1].observation, "DESC=150 CANC=1000 GT=12345678 Z=0042");
    EXPECT_EQ(days[1].state, "BA");
    ASSERT_EQ(days[1].rates.size(), 2u);
    EXPECT_EQ(days[1].rates[0].exempt, test::money("100"));
    EXPECT_EQ(days[1].rates[1].base, test::money("400"));
    ASSERT_EQ(s.consumer.seriesD.size(), 2u);
    EXPECT_EQ(s.consumer.seriesD[0].last, 50);
    ASSERT_EQ(s.consumer.cfe.size(), 1u);
    EXPECT_EQ(s.consumer.cfe[0].other, test::money("80"));
}

TEST(SintegraFile, TheFixtureMonthMatchesItsGoldenFile)
{
    Month m;
    SintegraForm form(m.db, kCompany, kBranch, 1, QDate(2024, 3, 1));
    const QString target = test::tempDir() + QStringLiteral("/SINTEGRA.TXT");
    QStringList told;
    ASSERT_EQ(form.run(target, [&told](const QString& t) { told << t; }, {}), SintegraForm::Outcome::Written);
    EXPECT_TRUE(told.isEmpty());
    const QByteArray bytes = readAll(target);
    test::expectGolden(bytes, QStringLiteral("desktop/declarations/sintegra_file/march.txt"));
    const QStringList lines = linesOf(bytes);
    EXPECT_EQ(bytes.count("\r\n"), lines.size());
    int fortyTwo = 0;
    QStringList cnpjs;
    for (const QString& l : lines) {
        EXPECT_EQ(l.size(), 126) << l.toStdString();
        if (l.startsWith("50") && l.mid(45, 6) == "000042") {
            ++fortyTwo;
            cnpjs << l.mid(2, 14);
        }
    }
    // Two suppliers' invoices 42 of the same day are two records 50.
    EXPECT_EQ(fortyTwo, 2);
    EXPECT_EQ(cnpjs, QStringList({"12345678000195", "22333444000190"}));
    // After the records 53 the two register-days, then the invoice D's two
    // rates and the CF-e; record 90 counts them.
    QStringList types;
    for (const QString& l : lines) types << (l.startsWith("60") ? l.left(3) : l.left(2));
    EXPECT_EQ(types.mid(types.indexOf("53") + 1, 11),
              QStringList({"60M", "60A", "60M", "60A", "60A", "60A", "60A", "61", "61", "61", "70"}));
    EXPECT_TRUE(lines.contains("60M20240315BEMATECH123000000000" "001" "2D" "000100" "000250" "000042" "000"
                               "0000000000051150" "0000000012345678" + QString(37, ' ')));
    EXPECT_TRUE(lines.last().contains("6000000007" "6100000003"));
}

TEST(SintegraFile, TwoTotalsLinesOfOneRegisterDayStopTheRun)
{
    Month m;
    m.db.execute(QStringLiteral(
        "UPDATE ITEM_LANCAMENTO_SAIDA SET IT_OBSERVACAO = 'GT=12345999 Z=0043' WHERE ID_EMPRESA = 72 AND "
        "ID_LANCAMENTO = 5 AND IT_VALOR_ISENTAS = 100"));
    const QString target = test::tempDir() + QStringLiteral("/SINTEGRA.TXT");
    writeOld(target);
    SintegraForm form(m.db, kCompany, kBranch, 1, QDate(2024, 3, 1));
    try {
        form.run(target, {}, {});
        ADD_FAILURE() << "no refusal";
    } catch (const SintegraFieldError& e) {
        EXPECT_TRUE(e.message().contains("ECF 100 a 250 de 15/03/2024")) << e.message().toStdString();
    }
    EXPECT_EQ(readAll(target), "ARQUIVO ANTERIOR\r\n");
}

TEST(SintegraFile, AMonthWithoutPostingsIsThreeRecords)
{
    Month m(false);
    SintegraForm form(m.db, kCompany, kBranch, 1, QDate(2024, 3, 1));
    const QString target = test::tempDir() + QStringLiteral("/vazio.txt");
    ASSERT_EQ(form.run(target, {}, {}), SintegraForm::Outcome::Written);
    const QStringList lines = linesOf(readAll(target));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("2024030120240331331"));
    EXPECT_EQ(lines[2], QStringLiteral("9012345678000195067012345     9900000003") + QString(85, ' ') + "1");
}

TEST(SintegraFile, AFailedOrCancelledRunKeepsThePreviousFile)
{
    Month m;
    const QString target = test::tempDir() + QStringLiteral("/SINTEGRA.TXT");
    writeOld(target);
    {
        SintegraForm form(m.db, kCompany, kBranch, 1, QDate(2024, 3, 1));
        EXPECT_EQ(form.run(target, {}, [] { return true; }), SintegraForm::Outcome::Cancelled);
    }
    EXPECT_EQ(readAll(target), "ARQUIVO ANTERIOR\r\n");
    m.addBrokenTransport();
    SintegraForm form(m.db, kCompany, kBranch, 1, QDate(2024, 3, 1));
    try {
        form.run(target, {}, {});
        ADD_FAILURE() << "no refusal";
    } catch (const SintegraFieldError& e) {
        EXPECT_TRUE(e.message().contains("CTR 78")) << e.message().toStdString();
    }
    EXPECT_EQ(readAll(target), "ARQUIVO ANTERIOR\r\n");
    EXPECT_EQ(QDir(test::tempDir()).entryList({"SINTEGRA*"}, QDir::Files), QStringList({"SINTEGRA.TXT"}));  // no temporary left
}

TEST(SintegraDialog, ShowsItsControlsAndWritesTheFile)
{
    Month m;
    core::ScriptedMessages messages;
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
        EXPECT_EQ(dlg.dt_Final->date(), QDate(2024, 3, 31));
        EXPECT_TRUE(dlg.EditArquivo->isReadOnly());
        EXPECT_TRUE(dlg.EditArquivo->text().endsWith("SINTEGRA.TXT"));
        EXPECT_GT(dlg.editUF->count(), 3);

        dlg.EditArquivo->setText(target);
        dlg.btnSintegra->click();
        EXPECT_TRUE(shown(messages, "Sintegra gerado com SUCESSO !"));
        EXPECT_FALSE(dlg.running());
        EXPECT_TRUE(dlg.btnSintegra->isEnabled());
        EXPECT_FALSE(dlg.LabelMsg->isVisibleTo(&dlg));
        EXPECT_EQ(linesOf(readAll(target)).size(), 23);

        // Only the records of the state chosen, the records 71 of every state.
        const int sp = dlg.editUF->findData(QStringLiteral("SP"));
        ASSERT_GE(sp, 0);
        dlg.editUF->setCurrentIndex(sp);
        dlg.btnSintegra->click();
        QStringList types;
        for (const QString& l : linesOf(readAll(target))) types << l.left(2);
        EXPECT_EQ(types, QStringList({"10", "11", "50", "71", "90"}));
    }
    // The file chosen is offered again to the same user, not to another.
    EXPECT_EQ(TsysDlgSintegra(m.db, kCompany, kBranch, 7, QDate(2024, 3, 1)).EditArquivo->text(), target);
    EXPECT_NE(TsysDlgSintegra(m.db, kCompany, kBranch, 8, QDate(2024, 3, 1)).EditArquivo->text(), target);
}

TEST(SintegraDialog, ACancelledAndAFailingRunKeepThePreviousFileAndShowNoSuccess)
{
    Month m;
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter(messages);
    const QString target = test::tempDir() + QStringLiteral("/SINTEGRA.TXT");
    writeOld(target);
    TsysDlgSintegra dlg(m.db, kCompany, kBranch, 7, QDate(2024, 3, 1));
    dlg.EditArquivo->setText(target);

    // The close button pressed while the run goes, and the cancel confirmed.
    messages.answerYesNo(true);
    bool pressedWhileRunning = false;
    QTimer::singleShot(0, &dlg, [&] {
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

    messages.clear();
    m.addBrokenTransport();
    dlg.btnSintegra->click();
    EXPECT_FALSE(shown(messages, "Sintegra gerado com SUCESSO !"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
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
    ScopedDialogContext context(hosted);
    const QString outside = test::tempDir() + QStringLiteral("/fora.txt");

    TsysDlgSintegra dlg(m.db, kCompany, kBranch, 7, QDate(2024, 3, 1));
    dlg.show();
    EXPECT_EQ(dlg.gbFile->title(), "Informe Somente o Nome do Arquivo");
    EXPECT_FALSE(dlg.EditArquivo->isReadOnly());
    EXPECT_EQ(dlg.EditArquivo->text(), "SINTEGRA.TXT");
    for (const QString& typed : {QStringLiteral("../fora.txt"), outside, QStringLiteral("..\\fora.txt")}) {
        SCOPED_TRACE(typed.toStdString());
        messages.clear();
        dlg.EditArquivo->setText(typed);
        dlg.btnSintegra->click();
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, core::HostedFileRule::refusedNameMessage(typed));
    }
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_FALSE(QFile::exists(test::tempDir() + QStringLiteral("/magneticos/fora.txt")));

    messages.clear();
    dlg.EditArquivo->setText(QStringLiteral("SINTEGRA.TXT"));
    dlg.btnSintegra->click();
    EXPECT_TRUE(shown(messages, "Sintegra gerado com SUCESSO !"));
    EXPECT_EQ(linesOf(readAll(test::tempDir() + QStringLiteral("/magneticos/C01/SINTEGRA.TXT"))).size(), 23);
    dlg.close();
}
