// The DMS file: the field rules of its records, one month's file read from a
// real database byte for byte (the one-invoice month, an empty month and the
// golden file of a month with the three groups), the refusals that leave the
// previous file as it was, and the dialog run offscreen.
#include "db/database.h"
#include "dialogs/form_dialog.h"
#include "dialogs/message_boxes.h"
#include "dms/dlg_dms.h"
#include "dms/dms_form.h"
#include "dms/dms_layout.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::dms;

namespace {

// The SQL changes in the cases below spell this number out as ID_EMPRESA = 73, so the two have to
// move together.
constexpr int kCompany = 73;
constexpr int kBranch = 1;

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// of bytes.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Puts known bytes where the run would write, so that a refused run can be shown to have left them
// alone. A failed ASSERT returns from this helper only; the calling test goes on.
void writeOld(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ARQUIVO ANTERIOR\r\n");
}

// Makes the folder if needed and gives the same path for the same name, so a test may call it
// again to look at what it wrote. A test that wants a missing folder has to append a name to the
// result itself.
QString folderOf(const char* name)
{
    const QString folder = test::tempDir() + u'/' + QString::fromLatin1(name);
    QDir().mkpath(folder);
    return folder;
}

// The services branch on a fresh database, in a month of 2009, with the
// fixtures given and then the statements of a case.
struct Branch {
    // The order matters: the fixtures first, then the changes, which update or delete fixture
    // rows, and the regime last, so that a case which deletes from IMPOSTO_REGIME has done so
    // before LoadCurrentRegime runs.
    explicit Branch(int month, std::initializer_list<const char*> fixtures, const QStringList& changes = {})
    {
        control.company = kCompany;
        control.branch = kBranch;
        control.year = 2009;
        control.month = month;
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(data.database(), QStringLiteral("desktop/declarations/dms/branch.sql"));
        for (const char* f : fixtures)
            test::runFixture(data.database(), QStringLiteral("desktop/declarations/dms/") + QString::fromLatin1(f));
        for (const QString& sql : changes) data.database().execute(sql);
        fiscal.LoadCurrentRegime();
    }

    // The kind of service is left at its default, which the file names below show to be SG; a test
    // for another kind sets kindIndex on the form it gets. The period comes from control, so it is
    // the month given to the constructor.
    DmsForm form(const QString& folder)
    {
        DmsForm f(fiscal, kCompany, kBranch, control.year, control.month);
        f.folder = folder;
        return f;
    }

    // Members are built in the order they are declared, and each of the next two takes the ones
    // before it. Moving control or data down would hand over an object that is not yet
    // constructed.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fiscal{data, control};
};

// The first literal holds 92 characters: L01, the date, ten for the series part, the number 42 in
// ten, 01, the letter P, the base 1000.00 as 000000000100000, the rate 5 as 0500, the tax 50.00 as
// 000000000005000, the activity in seven and the document in fifteen. With 29, 10, 122 and 42 more
// the record comes to 295.
const QString kExampleL01 =
    QStringLiteral("L0115/03/2009    1     000000004201P00000000010000005000000000000050000001234123456789000001") +
    QString(29, u' ') + QStringLiteral("0000000000") + QString(122, u' ') + QString(42, u'0');

// The starting point of the field tests: no stored situation, no remark, a CPF but no CNPJ. Each
// case changes only what it is about, and the numbers 42 and 9 come back in the expected messages.
DmsPosting posting()
{
    DmsPosting p;
    p.number = 42;
    p.person = 9;
    p.personCpf = QStringLiteral("12345678901");
    p.line.rate = test::money("5");
    p.line.tax = test::money("50");
    return p;
}

// ---- Field rules ----------------------------------------------------------

TEST(DmsFields, TheSituationLetterAndTheCancellationMotive)
{
    struct Case {
        const char* situation;
        const char* remark;
        const char* rate;
        const char* tax;
        const char* exempt;
        bool fixed;
        const char* motive;  // LA_MOTIVO_CANC
        const char* letter;
        const char* written;  // the nine characters of the motive
    };
    const Case cases[] = {
        {"", "", "5", "50", "0", false, "", "P", "         "},
        {"", "", "5", "50", "10", false, "", "I", "         "},
        {"", "", "5", "50", "0", true, "", "F", "         "},
        {"", "", "0", "50", "0", true, "", "R", "         "},
        {"", "", "5", "0", "0", true, "", "R", "         "},
        {"", "NF CANCELADA", "0", "0", "0", false, "", "C", "000000008"},
        {"", "cancelada", "5", "50", "0", false, "", "P", "         "},
        {"P", "NF CANCELADA", "0", "0", "0", false, "", "P", "         "},
        {"C", "", "5", "50", "0", false, "3", "C", "000000003"},
        {"E", "", "5", "50", "0", false, "123456789", "E", "123456789"},
        {"C", "", "5", "50", "0", false, "X1", "C", "X1       "},
        {"C", "", "5", "50", "0", false, "", "C", "         "},
        {"R", "", "5", "50", "0", false, "3", "R", "         "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.situation) + "/" + c.remark + "/" + c.motive);
        DmsPosting p = posting();
        p.situation = QString::fromLatin1(c.situation);
        p.cancelMotive = QString::fromLatin1(c.motive);
        p.line.remark = QString::fromLatin1(c.remark);
        p.line.rate = test::money(c.rate);
        p.line.tax = test::money(c.tax);
        p.line.exempt = test::money(c.exempt);
        EXPECT_EQ(dmsSituation(p, c.fixed), QString::fromLatin1(c.letter));
        EXPECT_EQ(dmsCancelMotive(p), QString::fromLatin1(c.written));
        DmsDeclaration d;
        d.activity = 1234;
        // dmsSituation takes the flag as an argument, while dmsProvided takes it from the
        // declaration, so both get the same value.
        d.fixedRate = c.fixed;
        p.date = QDate(2009, 3, 15);
        // The letter and the motive have fixed places in the record, so its length is the same
        // whichever way they were reached.
        EXPECT_EQ(dmsProvided(d, p).size(), 295);
    }
}

TEST(DmsFields, ThePersonsDocument)
{
    struct Case {
        const char* cnpj;
        const char* cpf;
        const char* written;
    };
    // A CNPJ of fourteen digits gets one leading zero and wins over the CPF. The CPF 12345678901
    // is split after nine digits and four zeros go between: 123456789, 0000, 01. A CNPJ of just 1
    // counts as none, so the CPF is used.
    const Case cases[] = {
        {"12345678000195", "", "012345678000195"},
        {"", "12345678901", "123456789000001"},
        {"1", "12345678901", "123456789000001"},
        {"12345678000195", "12345678901", "012345678000195"},
    };
    for (const Case& c : cases) {
        DmsPosting p = posting();
        p.personCnpj = QString::fromLatin1(c.cnpj);
        p.personCpf = QString::fromLatin1(c.cpf);
        EXPECT_EQ(dmsPersonDocument(p), QString::fromLatin1(c.written)) << c.cnpj << "/" << c.cpf;
    }
    // With the CNPJ unusable and no CPF there is nothing to write, and the refusal names the
    // person by the code 9 from posting().
    DmsPosting p = posting();
    p.personCnpj = QStringLiteral("1");
    p.personCpf = QString();
    try {
        dmsPersonDocument(p);
        ADD_FAILURE() << "a person without documents was taken";
    } catch (const DmsError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Representante n. [ 9 ] sem CNPJ/CPF !"));
    }
}

TEST(DmsFields, ValuesWiderThanTheirFieldsAreRefused)
{
    struct Case {
        const char* record;
        std::function<void(DmsPosting&, DmsDeclaration&)> change;
        const char* message;
    };
    // Amounts are written without a decimal point, in hundredths: the rate 100 becomes 10000, five
    // digits for four places, and a base of 10000000000000 becomes sixteen digits for fifteen. The
    // note number has ten places in L01 but nine in L02, so 1234567890 is too long only for the
    // latter. The CPF 1234567 becomes 12345670000, eleven characters, and is refused although it
    // is shorter than its field.
    const Case cases[] = {
        {"L01", [](DmsPosting& p, DmsDeclaration&) { p.number = 12345678901; },
         "Nota de Serviço n. 12345678901: o valor \"12345678901\" não cabe no campo Número da Nota do registro L01 "
         "(10 posições)."},
        {"L01", [](DmsPosting& p, DmsDeclaration&) { p.line.rate = test::money("100"); },
         "Nota de Serviço n. 42: o valor \"10000\" não cabe no campo Alíquota do registro L01 (4 posições)."},
        {"L01", [](DmsPosting& p, DmsDeclaration&) { p.line.base = test::money("10000000000000"); },
         "Nota de Serviço n. 42: o valor \"1000000000000000\" não cabe no campo Valor Base do registro L01 "
         "(15 posições)."},
        {"L01", [](DmsPosting&, DmsDeclaration& d) { d.activity = 12345678; },
         "Nota de Serviço n. 42: o valor \"12345678\" não cabe no campo Código de Atividade do registro L01 "
         "(7 posições)."},
        {"L01", [](DmsPosting& p, DmsDeclaration&) { p.personCpf = QStringLiteral("1234567"); },
         "Nota de Serviço n. 42: o valor \"12345670000\" não cabe no campo CNPJ/CPF do registro L01 (15 posições)."},
        {"L02", [](DmsPosting& p, DmsDeclaration&) { p.number = 1234567890; },
         "Nota de Serviço n. 1234567890: o valor \"1234567890\" não cabe no campo Número da Nota do registro L02 "
         "(9 posições)."},
        {"L03", [](DmsPosting& p, DmsDeclaration&) { p.cashRegister = QStringLiteral("123456789012345"); },
         "Nota de Serviço n. 42: o valor \"123456789012345\" não cabe no campo Número do ECF do registro L03 "
         "(14 posições)."},
        {"L03", [](DmsPosting& p, DmsDeclaration&) { p.lastNumber = 123456789012345; },
         "Nota de Serviço n. 42: o valor \"123456789012345\" não cabe no campo Número Final do registro L03 "
         "(14 posições)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        DmsPosting p = posting();
        p.date = QDate(2009, 3, 15);
        // With R stored, the letter does not depend on the amounts a case changes, and the motive
        // stays blank.
        p.situation = QStringLiteral("R");
        DmsDeclaration d;
        d.activity = 1234;
        c.change(p, d);
        try {
            const QString record = QString::fromLatin1(c.record);
            // Only the L01 record needs the declaration, for the activity code and the fixed rate;
            // the other two are built from the posting alone. Any record name but the first two
            // ends up in dmsCash, so a new kind needs its own branch here.
            const QString line = record == u"L01" ? dmsProvided(d, p) : record == u"L02" ? dmsTaken(p) : dmsCash(p);
            ADD_FAILURE() << "written: " << line.toStdString();
        } catch (const DmsError& e) {
            // The messages hold accented letters, so they are read as UTF-8; fromLatin1 would turn
            // each of those letters into two characters.
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

// ---- A month's file -------------------------------------------------------

TEST(DmsFile, TheOneInvoiceMonthByteForByte)
{
    Branch b(3, {"march.sql"});
    const QString folder = folderOf("marco");
    const QString written = b.form(folder).run();
    // The name is the inscription, the month with the year, and the kind. The inscription itself
    // is three parts put together, 123456, 001 and 09.
    EXPECT_EQ(written, folder + QStringLiteral("/12345600109_032009_SG.DFI"));
    // H01 carries the number of its L01 records, here 00001. F counts the lines before it and not
    // itself: IN, H01 and L01 make 00003.
    const QByteArray expected = "IN0320091234567800019512345600109SG\r\nH0100001\r\n" + kExampleL01.toLatin1() +
                                "\r\nF00003\r\n";
    EXPECT_EQ(readAll(written), expected);
    EXPECT_EQ(kExampleL01.size(), 295);
}

TEST(DmsFile, AMonthWithoutPostingsHoldsTheOpeningAndTheClosing)
{
    // Both fixtures hold postings, but of other months, so a file with nothing between IN and F
    // shows that the month is filtered.
    Branch b(2, {"march.sql", "april.sql"});
    DmsForm form = b.form(folderOf("fevereiro"));
    // Index 3 is the kind NP, which has to appear both at the end of the IN record and in the file
    // name.
    form.kindIndex = 3;
    EXPECT_EQ(readAll(form.run()), QByteArray("IN0220091234567800019512345600109NP\r\nF00001\r\n"));
    EXPECT_TRUE(QFile::exists(folderOf("fevereiro") + QStringLiteral("/12345600109_022009_NP.DFI")));
}

TEST(DmsFile, TheMonthOfTheThreeGroupsMatchesItsGoldenFile)
{
    Branch b(4, {"april.sql"});
    DmsForm form = b.form(folderOf("abril"));
    form.kindIndex = 2;
    const QString written = form.run();
    EXPECT_EQ(QFileInfo(written).fileName(), QStringLiteral("12345600109_042009_ED.DFI"));
    const QByteArray bytes = readAll(written);
    test::expectGolden(bytes, QStringLiteral("desktop/declarations/dms/abril_2009.dfi"));
    // Every record as long as its layout, and the ECF receipts' rate in tenths.
    for (const QByteArray& line : bytes.split('\n')) {
        // The file ends with a line break, so the last piece of the split is empty.
        if (line.isEmpty()) continue;
        const QByteArray type = line.left(3);
        // The split leaves the carriage return on each line, and the record length does not
        // include it.
        const int length = line.size() - 1;
        if (type == "L01") EXPECT_EQ(length, 295);
        if (type == "L02") EXPECT_EQ(length, 97);
        if (type == "L03") {
            EXPECT_EQ(length, 89);
            // The four characters from position 84 hold the rate: 0050 is 5.0 and 0020 is 2.0. An
            // L01 record would write the same 5 as 0500.
            EXPECT_TRUE(line.mid(84, 4) == "0050" || line.mid(84, 4) == "0020") << line.toStdString();
        }
    }
    // The same month again gives the same bytes.
    EXPECT_EQ(readAll(form.run()), bytes);
}

TEST(DmsFile, ARefusedRunLeavesThePreviousFileAsItWas)
{
    struct Case {
        QStringList changes;
        const char* message;
    };
    // An activity of 0 or NULL counts as not given, while 12A4 and -12 are given but are not valid
    // numbers. Deleting tax 9731 stops a service provided, and deleting 9732 one taken with the
    // tax withheld. The last case matters for the path as well: the inscription begins the file
    // name, so it may hold digits only.
    const Case cases[] = {
        {{QStringLiteral("UPDATE PARAMETRO_FILIAL SET PAR_ATIVIDADE_MUNICIPAL = '0' WHERE ID_EMPRESA = 73")},
         "Não foi informado o código de Atividade!!!\nInforme-o na filial, em Cadastro → \"Empresas/Filiais\", campo \"Código Atividade Municipal\"."},
        {{QStringLiteral("UPDATE PARAMETRO_FILIAL SET PAR_ATIVIDADE_MUNICIPAL = NULL WHERE ID_EMPRESA = 73")},
         "Não foi informado o código de Atividade!!!\nInforme-o na filial, em Cadastro → \"Empresas/Filiais\", campo \"Código Atividade Municipal\"."},
        {{QStringLiteral("UPDATE PARAMETRO_FILIAL SET PAR_ATIVIDADE_MUNICIPAL = '12A4' WHERE ID_EMPRESA = 73")},
         "O código de Atividade Municipal \"12A4\" não é um número válido.\nInforme-o na filial, em Cadastro → \"Empresas/Filiais\", campo \"Código Atividade Municipal\"."},
        {{QStringLiteral("UPDATE PARAMETRO_FILIAL SET PAR_ATIVIDADE_MUNICIPAL = '-12' WHERE ID_EMPRESA = 73")},
         "O código de Atividade Municipal \"-12\" não é um número válido.\nInforme-o na filial, em Cadastro → \"Empresas/Filiais\", campo \"Código Atividade Municipal\"."},
        {{QStringLiteral("DELETE FROM IMPOSTO_REGIME WHERE ID_IMPOSTO = 9731")},
         "Nota de Serviço n. 100 sem imposto tipo ISS"},
        {{QStringLiteral("DELETE FROM IMPOSTO_REGIME WHERE ID_IMPOSTO = 9732")},
         "Nota de Serviço n. 5001 sem imposto tipo ISS Retido"},
        {{QStringLiteral("UPDATE LANCAMENTO_SERVICO SET ID_REPRESENTANTE = 5 WHERE ID_LANCAMENTO = 14")},
         "Representante n. [ 5 ] sem CNPJ/CPF !"},
        {{QStringLiteral("UPDATE LANCAMENTO_SERVICO_ENT SET LA_NOTA_FISCAL_INICIAL = 1234567890 WHERE ID_LANCAMENTO = 21")},
         "Nota de Serviço n. 1234567890: o valor \"1234567890\" não cabe no campo Número da Nota do registro L02 "
         "(9 posições)."},
        {{QStringLiteral("UPDATE ITEM_LANCAMENTO_SERVICO SET IT_ALIQUOTA = 100 WHERE ID_LANCAMENTO = 10")},
         "Nota de Serviço n. 101: o valor \"10000\" não cabe no campo Alíquota do registro L01 (4 posições)."},
        {{QStringLiteral("UPDATE PARAMETRO_FILIAL SET PAR_CGA_INCRICAO = '../../x' WHERE ID_EMPRESA = 73")},
         "A inscrição CGA da filial (\"../../x\" / \"001\" / \"09\") deve ter somente números."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Branch b(4, {"april.sql"}, c.changes);
        const QString folder = folderOf("recusa");
        // This is the very path a successful run for April would write, since the form keeps the
        // default kind SG.
        const QString target = folder + QStringLiteral("/12345600109_042009_SG.DFI");
        writeOld(target);
        try {
            b.form(folder).run();
            ADD_FAILURE() << "the file was written";
        } catch (const DmsError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(readAll(target), QByteArray("ARQUIVO ANTERIOR\r\n"));
        // Hidden files are listed too, so a temporary file left behind by the refused run would
        // also be found.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(target).fileName()});
        // The folder above is looked at as well, because an inscription with ../ in it could carry
        // the file out of its own folder.
        EXPECT_EQ(QDir(test::tempDir()).entryList({QStringLiteral("*.DFI")}, QDir::Files), QStringList{});
    }
}

TEST(DmsFile, ARegimeWithoutTheProvidedISSStillDeclaresTheServicesTaken)
{
    // Nothing provided, so no posting lacks the tax: the file holds the
    // services taken alone.
    Branch b(4, {"april.sql"},
             {QStringLiteral("DELETE FROM IMPOSTO_REGIME WHERE ID_IMPOSTO = 9731"),
              QStringLiteral("DELETE FROM ITEM_LANCAMENTO_SERVICO"), QStringLiteral("DELETE FROM LANCAMENTO_SERVICO")});
    const QByteArray bytes = readAll(b.form(folderOf("tomados")).run());
    const QList<QByteArray> lines = bytes.split('\n');
    // An ASSERT, because at() below needs these positions to exist.
    ASSERT_EQ(lines.size(), 7);  // IN, H02, three L02, F and the empty rest
    // H02 counts its three L02 records, and F further down counts those three with IN and H02,
    // which makes five.
    EXPECT_EQ(lines.at(1), QByteArray("H0200003\r"));
    EXPECT_EQ(lines.at(5), QByteArray("F00005\r"));
}

// ---- The dialog -------------------------------------------------------------

TEST(DmsDialog, GeneratesTheChosenMonthIntoTheTypedFolder)
{
    Branch b(4, {"march.sql", "april.sql"});
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter{messages};
    // The context is shared by the dialogs, so the plain one is set before this dialog is built
    // and reads it.
    core::setDialogContext(core::DialogContext{});
    TsysDlgDMS dlg(b.fiscal, kCompany, kBranch, 2009, 4);
    // A child widget reports isVisible() as false while its window is hidden, so the visibility
    // checks below mean something only after show().
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("DMS"));
    EXPECT_EQ(dlg.heading()->text(), QStringLiteral("DMS - Declaração Mensal de Serviços"));
    EXPECT_EQ(dlg.def_cboMes->currentText(), QStringLiteral("Abril"));
    EXPECT_EQ(dlg.cboTipoServico->count(), 5);
    EXPECT_EQ(dlg.cboTipoServico->currentText(), QStringLiteral("SG - Outros Serviços Tributados pelo ISS"));
    EXPECT_EQ(dlg.EditArquivo->text(), QDir::toNativeSeparators(DmsForm::defaultFolder()));
    EXPECT_FALSE(dlg.LabelMsg->isVisible());
    EXPECT_TRUE(dlg.SpeedButton1->isVisible());

    const QString folder = folderOf("dialogo");
    // The list counts from zero, so index 2 is March. The dialog was opened on April, so the March
    // file shows that the chosen month is used and not the one given to the constructor.
    dlg.def_cboMes->setCurrentIndex(2);
    dlg.EditArquivo->setText(folder);
    dlg.btnDMS->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().text, QStringLiteral("DMS gerada com SUCESSO !"));
    EXPECT_EQ(readAll(folder + QStringLiteral("/12345600109_032009_SG.DFI")),
              "IN0320091234567800019512345600109SG\r\nH0100001\r\n" + kExampleL01.toLatin1() + "\r\nF00003\r\n");
    // After a run the dialog has to be ready for the next one; the two clicks further down depend
    // on it.
    EXPECT_TRUE(dlg.btnDMS->isEnabled());
    EXPECT_FALSE(dlg.busy());

    // Activity 0: the message, and the file of the month stays as it was.
    messages.clear();
    // The dialog stays open while the row changes, so the second run has to read the activity
    // again and not keep the value of the first.
    b.data.database().execute(QStringLiteral("UPDATE PARAMETRO_FILIAL SET PAR_ATIVIDADE_MUNICIPAL = '0' WHERE ID_EMPRESA = 73"));
    writeOld(folder + QStringLiteral("/12345600109_032009_SG.DFI"));
    dlg.btnDMS->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().kind, core::MessageKind::Error);
    EXPECT_EQ(messages.shown().front().text, QStringLiteral("Não foi informado o código de Atividade!!!\nInforme-o na filial, em Cadastro → \"Empresas/Filiais\", campo \"Código Atividade Municipal\"."));
    EXPECT_EQ(readAll(folder + QStringLiteral("/12345600109_032009_SG.DFI")), QByteArray("ARQUIVO ANTERIOR\r\n"));

    // A folder that is not there is told, and nothing is made.
    messages.clear();
    // The activity is made valid again, so the missing folder is the only reason left for a
    // refusal.
    b.data.database().execute(QStringLiteral("UPDATE PARAMETRO_FILIAL SET PAR_ATIVIDADE_MUNICIPAL = '1234' WHERE ID_EMPRESA = 73"));
    dlg.EditArquivo->setText(folder + QStringLiteral("/nao_existe"));
    dlg.btnDMS->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().kind, core::MessageKind::Error);
    EXPECT_TRUE(messages.shown().front().text.contains(QStringLiteral("nao_existe"))) << messages.shown().front().text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/nao_existe")));
    dlg.close();
}

TEST(DmsDialog, InTheHostedModeTheFileGoesToTheClientsFolderWhateverIsTyped)
{
    Branch b(3, {"march.sql"});
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter{messages};
    core::DialogContext hosted;
    hosted.hosted = true;
    // The client code is added to this folder, giving magneticos/C042. The test makes neither of
    // the two, so they have to exist by the time the file is written there.
    hosted.magneticFolder = test::tempDir() + QStringLiteral("/magneticos/");
    hosted.clientCode = QStringLiteral("C042");
    core::setDialogContext(hosted);
    {
        TsysDlgDMS dlg(b.fiscal, kCompany, kBranch, 2009, 3);
        dlg.show();
        EXPECT_TRUE(dlg.EditArquivo->isReadOnly());
        EXPECT_FALSE(dlg.SpeedButton1->isVisible());
        // Read-only stops typing but not setText, so the box really does hold another folder. That
        // folder exists, so nothing but the hosted mode keeps the file out of it.
        dlg.EditArquivo->setText(folderOf("outro_cliente"));
        dlg.btnDMS->click();
        dlg.close();
    }
    // The context is put back after the dialog is gone and before the first ASSERT, because a
    // failed ASSERT leaves the test at once and the hosted mode would stay on for the tests that
    // follow.
    core::setDialogContext(core::DialogContext{});
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().text, QStringLiteral("DMS gerada com SUCESSO !"));
    EXPECT_TRUE(QFile::exists(hosted.magneticFolder + QStringLiteral("C042/12345600109_032009_SG.DFI")));
    EXPECT_EQ(QDir(folderOf("outro_cliente")).entryList(QDir::Files), QStringList{});
}

}  // namespace
