// The DMA block of a branch read from a real database: March 2024 of
// company 73's branch 1 (tests/data/desktop/books/apuracao_icms.sql and
// tests/data/desktop/declarations/dma/dma.sql), posted through the insert
// procedures and assessed, checked field by field against the figures
// worked out by hand below and then byte for byte against its golden file;
// the state's municipality code that a new database holds; the refusals of
// a month without its stored row or accountant; the form's rules: the
// months it offers, the typed figures kept per branch and month, and the
// run over one or several branches that writes the whole file or nothing;
// the window driven offscreen.
#include "common/declaration_file.h"
#include "common/sel_many_emp.h"
#include "dma/dma_form.h"
#include "dma/rpt_dma.h"
#include "dialogs/message_boxes.h"
#include "dma/dma_loader.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::dma;
using test::money;

namespace {

// Ids of the ICMS and of the rate-difference tax in the fixture's regime. dmaTaxesOfRegime has to
// find the same two, which RegimeTaxesOfTheBranch checks.
constexpr int kIcms = 9731, kDif = 9735;

// One posted item, with amounts as decimal text that money() converts when posting. The fields are
// filled by position: base, rate, tax, other amounts, book value. An item with no taxed base, such
// as the sale abroad, has its 700 in outras instead.
struct Item {
    const char* cfop;
    const char *base, *aliquota, *imposto, *outras, *contabil;
};

// Opens the schema database, loads the two fixture scripts and gives the tests month(), which
// posts and assesses March, and request(), which asks for that month. Tests call month()
// themselves, so those about regimes or empty months run without postings.
class DmaLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 73;
        control.branch = 1;
        control.year = 2024;
        control.month = 3;
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), QStringLiteral("desktop/books/apuracao_icms.sql"));
        test::runFixture(conn(), QStringLiteral("desktop/declarations/dma/dma.sql"));
        // LoadCurrentRegime takes no arguments, so the company, branch and month in control and
        // the fixture's rows must be in place before this call.
        fm.LoadCurrentRegime();
    }

    db::Connection& conn() { return data.database(); }

    // Posts one document with a single item. The header must exist before the item, which refers
    // to it by the same id; that id also serves as the note number, and the item's book value is
    // the document's total.
    void posta(bool saida, int id, const QDate& dia, int pessoa, const Item& i)
    {
        db::Params cabecalho{{"PID_EMPRESA", 73},       {"PID_FILIAL", 1},     {"PID_LANCAMENTO", id},
                             {"PLA_ESPECIE", "NF"},     {"PLA_SERIE", "1"},    {"PID_REPRESENTANTE", pessoa},
                             {"PLA_VALOR_CONTABIL", money(i.contabil)}, {"PID_USUARIO", 1}};
        // Entries and exits have different header parameters: an exit has a first and a last note
        // number and one date, an entry one number and two dates. Here the number range is a
        // single note and both entry dates are the same day.
        if (saida)
            cabecalho.insert(cabecalho.end(),
                             {{"PLA_NOTA_FISCAL_INICIAL", id}, {"PLA_NOTA_FISCAL_FINAL", id}, {"PLA_SAIDA", dia}});
        else
            cabecalho.insert(cabecalho.end(), {{"PLA_NOTA_FISCAL", id}, {"PLA_EMISSAO", dia}, {"PLA_ENTRADA", dia}});
        conn().executeProcedure(saida ? "SP_INSERT_LANCAMENTO_SAIDA" : "SP_INSERT_LANCAMENTO_ENTRADA", cabecalho);
        conn().executeProcedure(saida ? "SP_INSERT_ITEM_SAIDA" : "SP_INSERT_ITEM_ENTRADA",
                                {{"PID_EMPRESA", 73},
                                 {"PID_FILIAL", 1},
                                 {"PID_LANCAMENTO", id},
                                 {"PID_CODIGO_FISCAL", i.cfop},
                                 {"PID_IMPOSTO", kIcms},
                                 {"PIT_VALOR_BASE", money(i.base)},
                                 {"PIT_ALIQUOTA", money(i.aliquota)},
                                 {"PIT_VALOR_IMPOSTO", money(i.imposto)},
                                 {"PIT_VALOR_ISENTAS", Currency()},
                                 {"PIT_VALOR_OUTRAS", money(i.outras)},
                                 {"PID_CONFIGURACAO_CONTABIL", 1},
                                 {"PID_CUSTO", 1},
                                 {"PIT_VALOR_CONTABIL", money(i.contabil)}});
    }

    // Exits: 1,000.00 to Salvador, 2,000.00 to Sergipe, 700.00 abroad (other),
    // 500.00 to the producer's municipality, 200.00 to a consumer of
    // Salvador: ICMS 180 + 240 + 90 + 36 = 546.00. Entries: 500.00 from
    // the producer, 1,000.00 from Sergipe, 300.00 from abroad: ICMS
    // 90 + 120 + 54 = 264.00. Other debits 30 + 10, a credit reversal of 5,
    // another credit of 20, a debit reversal of 15; February left an ICMS
    // credit of 40 and a rate-difference balance of 5; March's stored ICMS
    // is 252.00 (591 - 339) and its rate difference 30.00.
    void month()
    {
        const QDate marco(2024, 3, 1);
        conn().startTransactionIfNone();
        posta(true, 7301, QDate(2024, 3, 5), 1, {"5.102", "1000", "18", "180", "0", "1000"});
        posta(true, 7302, QDate(2024, 3, 8), 3, {"6.102", "2000", "12", "240", "0", "2000"});
        posta(true, 7303, QDate(2024, 3, 12), 4, {"7.101", "0", "0", "0", "700", "700"});
        posta(true, 7304, QDate(2024, 3, 15), 5, {"5.102", "500", "18", "90", "0", "500"});
        posta(true, 7305, QDate(2024, 3, 20), 6, {"5.102", "200", "18", "36", "0", "200"});
        posta(false, 7311, QDate(2024, 3, 3), 5, {"1.102", "500", "18", "90", "0", "500"});
        posta(false, 7312, QDate(2024, 3, 6), 3, {"2.102", "1000", "12", "120", "0", "1000"});
        posta(false, 7313, QDate(2024, 3, 9), 4, {"3.102", "300", "18", "54", "0", "300"});
        conn().commitIfActive();
        // The assessment runs on the committed postings. The amounts stored by hand afterwards set
        // the balances that the expected block is worked out from.
        fm.CalculaApuracao(73, 1, marco);
        // The last two arguments are the amount due and the credit carried forward. February's 40
        // therefore enters March's credits: 40 + 264 + 20 + 15 = 339, the total credit in record
        // 15.
        fm.GravarApuracao(73, 1, kIcms, QDate(2024, 2, 1), "1", Currency(), money("40"));
        fm.GravarApuracao(73, 1, kIcms, marco, "1", money("252"), Currency());
        fm.GravarApuracao(73, 1, kDif, QDate(2024, 2, 1), "1", Currency(), money("5"));
        fm.GravarApuracao(73, 1, kDif, marco, "1", money("30"), Currency());
        conn().startTransactionIfNone();
        // The rate difference goes in as debit 1 and the special debit as debit 3. Both count in
        // the total debits of 591, but record 14 shows only the 10 of the second, since record 15
        // gives the 30 in a field of its own.
        conn().executeProcedure("SP_OUTRO_DEB_CRE",
                                {{"PID_EMPRESA", 73}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", kIcms}, {"PDC_PERIODO", "1"},
                                 {"PDC_EXERCICIO", marco},
                                 {"PDC_DESC_DEBITO1", "DIFERENCIAL DE ALIQUOTA"}, {"PDC_VAL_DEBITO1", money("30")},
                                 {"PDC_DESC_DEBITO3", "DEBITO ESPECIAL"}, {"PDC_VAL_DEBITO3", money("10")},
                                 {"PDC_DESC_ESTORNO_CREDITO1", "ESTORNO DE CREDITO"},
                                 {"PDC_VAL_ESTORNO_CREDITO1", money("5")},
                                 {"PDC_DESC_CREDITO1", "CREDITO PRESUMIDO"}, {"PDC_VAL_CREDITO1", money("20")},
                                 {"PDC_DESC_ESTORNO_DEBITO1", "ESTORNO DE DEBITO"},
                                 {"PDC_VAL_ESTORNO_DEBITO1", money("15")}});
        conn().commitIfActive();
        // Situation "2" marks the month as assessed. The form reports it as state 2, and run()
        // refuses a branch whose month is still at "1".
        fm.SetSituacaoApuracao(73, 1, marco, "2");
    }

    DmaRequest request() const
    {
        DmaRequest r;
        r.company = 73;
        r.branch = 1;
        r.month = QDate(2024, 3, 1);
        r.taxes = dmaTaxesOfRegime(fm);
        return r;
    }

    // The declaration order is binding: data is built from control, and fm from both. Members are
    // constructed in this order and destroyed in reverse, so moving one would hand over an object
    // that does not exist yet.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
};

// An amount as the file writes it, for the lines worked out by hand:
// "546.00" is 000000054600.
QString f(const char* value, int width = 12)
{
    // Dropping the point turns the text into cents, so a value needs both decimals: "25.50"
    // becomes 2550, while "25.5" would come out as 255. Only "0" may go without them. A text
    // longer than the width is not cut.
    return QString::fromLatin1(value).remove(u'.').rightJustified(width, u'0');
}

QString blanks(const QString& text, int width)
{
    // The width counts characters of the QString and not bytes of the file, so an accented letter
    // takes one position. Longer text is left as it is.
    return text.leftJustified(width, u' ');
}

TEST_F(DmaLoader, BlockOfTheAssessedMonth)
{
    month();
    const DmaContext c = loadDmaContext(fm, request());
    // What follows the record number on nearly every line: year and month, 202403, then the
    // nine-digit registration 012345678. The two literals split inside the registration, whose
    // leading zero sits at the end of the first.
    const QString p = QStringLiteral("2024030") + QStringLiteral("12345678");
    const QString z = f("0");
    // The totals can be checked against month(). Exits within the state are 1000 + 500 + 200 =
    // 1700 (S001); with 2000 to Sergipe and 700 abroad they make 4400 (S999). By municipality,
    // S27400 has 1000 + 200 + 2000 = 3200 taxed and the 700 abroad under other amounts. The order
    // of the lines counts as well, because the comparison goes by position.
    const QStringList expected{
        QStringLiteral("00DMA  O12345678901") + blanks(QStringLiteral("JOSÉ DA SILVA"), 35) + QStringLiteral("2000") +
            QString(12, u' ') + QStringLiteral("510w"),
        QStringLiteral("01") + p + QStringLiteral("NNSN31032024") + blanks(QStringLiteral("APURACAO DE TESTE LTDA"), 50) +
            QStringLiteral("27400") + QStringLiteral("6201500") + QStringLiteral("73") + QStringLiteral("N"),
        // entries by state: Sergipe only ("EXTERIOR" is no state line and
        // stays out of ZZ too, though Sergipe sorts after it)
        QStringLiteral("08") + p + QStringLiteral("SE") + f("1000.00") + f("1000.00") + z + z + z,
        QStringLiteral("08") + p + QStringLiteral("ZZ") + f("1000.00") + f("1000.00") + z + z + z,
        QStringLiteral("09") + p + QStringLiteral("SE") + z + f("2000.00") + z + f("2000.00") + z + z,
        QStringLiteral("09") + p + QStringLiteral("ZZ") + z + f("2000.00") + z + f("2000.00") + z + z,
        // class 01 entries: in-state and other states group 07, abroad 04
        QStringLiteral("10") + p + QStringLiteral("E007") + f("500.00") + f("500.00") + z + z,
        QStringLiteral("10") + p + QStringLiteral("E107") + f("1000.00") + f("1000.00") + z + z,
        QStringLiteral("10") + p + QStringLiteral("E204") + f("300.00") + f("300.00") + z + z,
        QStringLiteral("10") + p + QStringLiteral("E999") + f("1800.00") + f("1800.00") + z + z,
        // class 00 exits, group 01 in the three regions
        QStringLiteral("11") + p + QStringLiteral("S001") + f("1700.00") + f("1700.00") + z + z,
        QStringLiteral("11") + p + QStringLiteral("S101") + f("2000.00") + f("2000.00") + z + z,
        QStringLiteral("11") + p + QStringLiteral("S201") + f("700.00") + z + z + f("700.00"),
        QStringLiteral("11") + p + QStringLiteral("S999") + f("4400.00") + f("3700.00") + z + f("700.00"),
        // the opening stock has one amount: its seven lines; the closing none
        QStringLiteral("12") + p + QStringLiteral("I01") + f("1234.50") + z + z + f("1234.50"),
        QStringLiteral("12") + p + QStringLiteral("I02") + z + z + z + z,
        QStringLiteral("12") + p + QStringLiteral("I03") + z + z + z + z,
        QStringLiteral("12") + p + QStringLiteral("I04") + z + z + z + z,
        QStringLiteral("12") + p + QStringLiteral("I05") + z + z + z + z,
        QStringLiteral("12") + p + QStringLiteral("I06") + z + z + z + z,
        QStringLiteral("12") + p + QStringLiteral("I07") + z + z + z + z,
        QStringLiteral("13") + p + QStringLiteral("E") + f("1800.00") + z + z + z + z + z + f("1800.00"),
        QStringLiteral("13") + p + QStringLiteral("S") + z + z + z + z + z + z + z,
        // D 546, other debits 40 - 30, credit reversal 5, C 264, other credit
        // 20, debit reversal 15, the rate difference's previous balance 5
        QStringLiteral("14") + p + f("546.00") + f("10.00") + f("5.00") + f("264.00") + f("20.00") + f("15.00") +
            f("5.00"),
        // DA 30, TD 546 + 40 + 5, TC 40 + 264 + 20 + 15, TD - TC 252, the
        // ICMS credit balance 0, the rate difference 30
        QStringLiteral("15") + p + z + f("30.00") + f("591.00") + f("339.00") + f("252.00") + z + f("30.00"),
        // tax of the class 01 entries abroad 54, deferral 25.50, ICMS 252
        QStringLiteral("16") + p + z + z + z + f("54.00") + f("25.50") + f("252.00"),
        // class 01 and 04 entries by geography: Bahia and Sergipe are both
        // of the north, north-east and centre-west (90 + 120), abroad 54
        QStringLiteral("17") + p + QStringLiteral("000003") + QStringLiteral("0001500") + f("0", 11) + z +
            f("210.00") + f("54.00") + z + z,
        QStringLiteral("18") + p + z + f("10.00") + f("700.00") + z + z + z + z,
        QStringLiteral("19") + p + z + z + z + z + z + z + z,
        QStringLiteral("20") + p + f("1.23") + z + z + z + z + z,
        QStringLiteral("21") + p + QStringLiteral("0012345BA") + blanks(QStringLiteral("JOSÉ DA SILVA"), 35) +
            QStringLiteral("R  ") + blanks(QStringLiteral("AVENIDA SETE DE SETEMBRO"), 30) + QStringLiteral("BA"),
        QStringLiteral("22") + p + blanks(QStringLiteral("VITÓRIA"), 16) + QStringLiteral("000001234") +
            QStringLiteral("7133334444000000") + QStringLiteral("40080001") + QStringLiteral("27400") +
            blanks(QStringLiteral("SALVADOR"), 30),
        // by municipality code: Sergipe and abroad count for the branch's
        // own, and so does the consumer of Salvador under its other id
        QStringLiteral("30") + p + QStringLiteral("E00031") + f("500.00") + z + z,
        QStringLiteral("30") + p + QStringLiteral("E27400") + f("1300.00") + z + z,
        QStringLiteral("31") + p + QStringLiteral("S00031") + f("500.00") + z + z,
        QStringLiteral("31") + p + QStringLiteral("S27400") + f("3200.00") + z + f("700.00"),
    };
    const QStringList block = composeDmaBlock(c);
    // This has to be an ASSERT: the loop below indexes expected by the block's size, so a longer
    // block would read past its end. On failure the whole block is printed, which shows the line
    // that is extra or absent.
    ASSERT_EQ(block.size(), expected.size()) << block.join(u'\n').toStdString();
    for (int i = 0; i < block.size(); ++i) EXPECT_EQ(block[i], expected[i]) << "line " << i + 1;

    const QString file = test::tempDir() + QStringLiteral("/ADMA.TXT");
    // The trailer goes onto a copy, so block keeps only the branch's own lines. Its argument is
    // the number of blocks in the file, one here, which makes this file equal to the one a
    // single-branch run writes.
    declarations::writeDeclarationFile(file, QStringList(block) << dmaTrailer(1));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The runs through the form and through the window compare with the same golden file, so a
    // change in the layout has to hold for all three paths.
    test::expectGolden(in.readAll(), QStringLiteral("desktop/declarations/dma/marco_2024.txt"));
}

TEST_F(DmaLoader, ANewDatabaseHoldsSalvadorsStateCode)
{
    EXPECT_EQ(dmaStateCode(conn(), 2927408), QStringLiteral("27400"));
    // The code comes back unpadded: "31" takes its five positions only in records 30 and 31 of the
    // block, as 00031.
    EXPECT_EQ(dmaStateCode(conn(), 97302), QStringLiteral("31"));
    // Aracaju is in another state: no code of this one
    EXPECT_EQ(dmaStateCode(conn(), 97303), QString());
}

TEST_F(DmaLoader, RegimeTaxesOfTheBranch)
{
    const DmaTaxes t = dmaTaxesOfRegime(fm);
    EXPECT_EQ(t.icms, kIcms);
    EXPECT_EQ(t.subst, 9734);
    EXPECT_EQ(t.difAliquota, kDif);
    EXPECT_EQ(t.tax04, 9736);
}

TEST_F(DmaLoader, MonthWithoutItsRowOrAccountant)
{
    month();
    // Two different gaps lead to the same message: April has no row in DMA at all, while March,
    // further down, has its row but a null accountant.
    DmaRequest r = request();
    r.month = QDate(2024, 4, 1);
    try {
        loadDmaContext(fm, r);
        FAIL() << "April has no stored row";
    } catch (const DmaError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("DMA sem contador !"));
    }
    conn().execute(QStringLiteral("update DMA set ID_CONTADOR = null where ID_EMPRESA = 73"));
    try {
        loadDmaContext(fm, request());
        FAIL() << "no accountant chosen";
    } catch (const DmaError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("DMA sem contador !"));
    }
}

TEST_F(DmaLoader, BranchOutsideTheStatesTableStopsNamingIt)
{
    month();
    conn().execute(QStringLiteral("update MUNICIPIO set MU_CODIGO_IBGE = null where ID_MUNICIPIO = 97301"));
    // Loading must still succeed here, outside the try: the absent code is refused only when the
    // block is composed, where the message can name the record and the field that need it.
    const DmaContext c = loadDmaContext(fm, request());
    try {
        composeDmaBlock(c);
        FAIL() << "the branch's municipality has no state code";
    } catch (const DmaError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("DMA da empresa [ (73,1) - APURACAO DE TESTE LTDA ]: o município 97301 "
                                              "do estabelecimento não tem o código estadual de 5 posições "
                                              "(registro 01, campo \"Município\").\nInforme-o em Cadastro → \"Municípios\", campo \"Código Estadual\" (o código do município na tabela do estado)."));
    }
}

// A branch whose data start after the month's first day, or that has no
// municipality: the branch data are named, never "o município 0".
TEST_F(DmaLoader, BranchWithoutDataInForceNamesTheBranchData)
{
    month();
    // The request is built while the branch still has data in force, because it reads the regime's
    // taxes through fm. The error caught below can then come only from loadDmaContext.
    const DmaRequest r = request();
    // The data now start on the 15th. That is inside March but after its first day, and the first
    // day is the one that counts.
    conn().execute(QStringLiteral("update FILIAL_DADOS set FL_EXERCICIO = '2024-03-15' where ID_EMPRESA = 73 and ID_FILIAL = 1"));
    // The update went straight to the connection, past fm, which would otherwise go on answering
    // from the rows it has cached.
    fm.RefreshCache(0);
    try {
        loadDmaContext(fm, r);
        FAIL() << "no data in force on the first day";
    } catch (const DmaError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A filial 1 da empresa 73 não tem dados em vigor em 01/03/2024: a DMA lê "
                                              "deles o município, a Infaz e a inscrição estadual. Em Cadastro → "
                                              "\"Empresas/Filiais\", a filial precisa de dados com \"Exercício\" até "
                                              "01/03/2024."));
    }
}

// ---- The form's rules ----------------------------------------------------------

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, so a missing file fails the comparison
    // with its expected content instead of passing unnoticed.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(DmaLoader, MonthsWithAnOpeningDateCanBeDeclared)
{
    month();
    DmaForm form(fm, 73, 1, 2024);
    form.create();
    for (const DmaMonth& m : form.months()) EXPECT_TRUE(m.declarable) << m.month;
    // months() counts from 0 while select() takes the month's number, so index 2 is the month that
    // select(3) chooses.
    EXPECT_EQ(form.months()[2].state, 2);  // March assessed
    EXPECT_EQ(form.months()[3].state, 0);
    EXPECT_EQ(form.rootState(), 1);
    // a month whose branch data has no opening date cannot be declared
    conn().execute(QStringLiteral("update FILIAL_DADOS set FL_EXERCICIO_ABERTURA = null where ID_EMPRESA = 73"));
    // A second form is needed because create() is what works out the months; the first one keeps
    // what it found before the update.
    DmaForm closed(fm, 73, 1, 2024);
    closed.create();
    for (const DmaMonth& m : closed.months()) EXPECT_FALSE(m.declarable) << m.month;
    // Selecting a month that cannot be declared has no effect: selected() stays at 0, which stands
    // for no month.
    closed.select(3);
    EXPECT_EQ(closed.selected(), 0);
}

TEST_F(DmaLoader, CreationChecksOfTheRegime)
{
    // Tries a new form on each call, since the checks run in create(), and returns an empty text
    // when nothing is refused. A check that no longer fires then fails the comparison with the
    // expected message.
    const auto refusal = [this] {
        DmaForm form(fm, 73, 1, 2024);
        try {
            form.create();
        } catch (const DmaError& e) {
            return e.message();
        }
        return QString();
    };
    conn().execute(QStringLiteral("update IMPOSTO_REGIME set IR_PERIODO = 'D' where ID_REGIME = 9731 and ID_IMPOSTO = 9731"));
    fm.RefreshCache(0);
    EXPECT_EQ(refusal(), QStringLiteral("ICMS deve ter apuração MENSAL !"));
    // ICMS is set back to monthly before the SUBST tax is changed. Otherwise the first check would
    // fire again and hide the one under test.
    conn().execute(QStringLiteral("update IMPOSTO_REGIME set IR_PERIODO = 'M' where ID_REGIME = 9731 and ID_IMPOSTO = 9731"));
    conn().execute(QStringLiteral("update IMPOSTO_REGIME set IR_PERIODO = 'T' where ID_REGIME = 9731 and ID_IMPOSTO = 9734"));
    fm.RefreshCache(0);
    EXPECT_EQ(refusal(), QStringLiteral("SUBST deve ter o período de apuração igual ao ICMS !"));
    // The SUBST period is still 'T' from the step before, yet the refusal is now about COFINS: the
    // check that each tax exists comes before the comparison of periods.
    conn().execute(QStringLiteral("delete from IMPOSTO_REGIME where ID_REGIME = 9731 and ID_IMPOSTO = 9736"));
    fm.RefreshCache(0);
    // The Part's text first, then where to give the tax.
    EXPECT_EQ(refusal().section(u'\n', 0, 0), QStringLiteral("COFINS não encontrado no Regime da Empresa !"));
    EXPECT_TRUE(refusal().contains(QStringLiteral("do tipo \"04 - COFINS\" em Cadastro → \"Regime Tributário\"")))
        << refusal().toStdString();
    // COFINS stays deleted, so two taxes are absent and the message names the rate difference: it
    // is looked for before COFINS. The next deletion shows in the same way that SUBST is looked
    // for before both.
    conn().execute(QStringLiteral("delete from IMPOSTO_REGIME where ID_REGIME = 9731 and ID_IMPOSTO = 9735"));
    fm.RefreshCache(0);
    EXPECT_EQ(refusal().section(u'\n', 0, 0), QStringLiteral("DIF. ALIQ. não encontrado no Regime da Empresa !"));
    conn().execute(QStringLiteral("delete from IMPOSTO_REGIME where ID_REGIME = 9731 and ID_IMPOSTO = 9734"));
    fm.RefreshCache(0);
    EXPECT_EQ(refusal().section(u'\n', 0, 0), QStringLiteral("SUBST. não encontrado no Regime da Empresa !"));
    EXPECT_TRUE(refusal().contains(QStringLiteral("\"00 - ICMS SUBST.\""))) << refusal().toStdString();
}

TEST_F(DmaLoader, TypedFiguresAreKeptPerBranchAndMonth)
{
    DmaForm form(fm, 73, 1, 2024);
    form.create();
    form.select(5);  // never stored: the defaults
    EXPECT_FALSE(form.figures.exists);
    EXPECT_EQ(form.figures.typed.layout, 2000);
    // The default balance date is the last day of the chosen month, 31 May here, and not of the
    // year.
    EXPECT_EQ(form.figures.typed.balance, QDate(2024, 5, 31));
    EXPECT_EQ(form.figures.typed.rectifying, QStringLiteral("N"));
    form.figures.typed.exportaDireta = money("123.45");
    form.figures.typed.kwh = 77;
    form.figures.closing.amounts[6][1] = money("9.99");
    form.figures.accountant = 731;
    // Figures are changed directly in the form, so edited() has to follow: it reports the change
    // that leaving the month then stores.
    form.edited();
    form.select(6);  // the month left is stored first
    // June must show its own zero. A figure of May left standing here would be stored under June
    // at the next edit.
    EXPECT_EQ(form.figures.typed.exportaDireta, Currency());
    form.select(5);
    EXPECT_TRUE(form.figures.exists);
    EXPECT_EQ(form.figures.typed.exportaDireta, money("123.45"));
    EXPECT_EQ(form.figures.typed.kwh, 77);
    EXPECT_EQ(form.figures.closing.amounts[6][1], money("9.99"));
    EXPECT_EQ(form.figures.accountant, 731);
    // a new form reads them from the database
    DmaForm again(fm, 73, 1, 2024);
    again.create();
    again.select(5);
    // Compares the whole set at once, so a field that is saved but not read back, or the reverse,
    // fails here even if no line above names it.
    EXPECT_EQ(again.figures, form.figures);
    const auto kinds = conn().selectAll(QStringLiteral("select ET_TIPO from DMA_ESTOQUE where ID_EMPRESA = 73 and "
                                                       "ID_FILIAL = 1 and DMA_EXERCICIO = '2024-05-01' order by ET_TIPO"));
    // Both kinds of stock get a row, though only the closing one was given an amount.
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0].at(0).toString().trimmed(), QStringLiteral("0"));
    EXPECT_EQ(kinds[1].at(0).toString().trimmed(), QStringLiteral("1"));
}

TEST_F(DmaLoader, RunOfTheCurrentBranchWritesItsGoldenFile)
{
    month();
    DmaForm form(fm, 73, 1, 2024);
    form.create();
    form.select(3);
    const QString file = test::tempDir() + QStringLiteral("/ADMA.TXT");
    // With no selection the run covers only the form's own branch. The result is the number of
    // blocks written.
    EXPECT_EQ(form.run(file, nullptr), 1);
    test::expectGolden(readAll(file), QStringLiteral("desktop/declarations/dma/marco_2024.txt"));
}

// Adds branches 2 and 3 to the assessed March, with a selection that ticks branches 1 to 3 and a
// file from an earlier run already in place. The refusal tests change one branch and then check
// that this file is untouched.
class DmaThreeBranches : public DmaLoader {
protected:
    void SetUp() override
    {
        DmaLoader::SetUp();
        month();
        // Branches 2 and 3 declare March with the figures stored for them.
        for (int b : {2, 3}) {
            // The direct export is the one figure that differs, 2 for branch 2 and 3 for branch 3.
            // A later test can thus tell whose row was written; all the other amounts are zero.
            conn().execute(QStringLiteral("insert into DMA (ID_EMPRESA, ID_FILIAL, DMA_EXERCICIO, DMA_PERIODO, ID_CONTADOR, "
                                          "DM_LAYOUT, DMA_BALANCO, DMA_REFITICADORA, DMA_BAIXA, DMA_INSCR_UNICA, "
                                          "DMA_MUDANCA, DMA_SD_ANT_EXPORTACAO, DMA_EXPORTA_DIRETA, "
                                          "DMA_EXPORTA_INDIRETA, DMA_PAG_ICMS_EXPORTA, DMA_EXPORTA_TRANS_FILIAL, "
                                          "DMA_EXPORTA_IMPORT_EXTERIOR, DMA_EXPORTA_AUTUA_FISCAL, "
                                          "DMA_EXPORTA_TRANS_TERCEIRO, DMA_SD_ANT_OUTROS, DMA_DEFERIMENTO_OUTROS, "
                                          "DMA_ISENCAO_OUTROS, DMA_REDUZ_BASE_OUTROS, DMA_OUTROS_OUTROS, "
                                          "DMA_IMPORT_EXTERIOR_OUTROS, DMA_PAG_ICMS_OUTROS, DMA_DENUN_ESPOT_OUTROS, "
                                          "DMA_AUTUA_FISCAL_OUTROS, DMA_TRANSFERIDO_OUTROS, DMA_EXPORTA_DENUNC_ESP, "
                                          "DMA_DIFERIMENTO) values (73, :B, '2024-03-01', '1', 731, 2000, "
                                          "'2024-03-31', 'N', 'N', 'N', 'N', 0, :V, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                                          "0, 0, 0, 0, 0, 0)"),
                           {{"B", b}, {"V", money(b == 2 ? "2" : "3")}});
            fm.SetSituacaoApuracao(73, b, QDate(2024, 3, 1), "2");
        }
        selection.fill({{73, QStringLiteral("APURACAO DE TESTE LTDA"),
                         {{1, QStringLiteral("LOJA MENSAL")}, {2, QStringLiteral("LOJA DECENDIAL")},
                          {3, QStringLiteral("LOJA TRIMESTRAL")}, {4, QStringLiteral("LOJA SEM ICMS")}}}},
                       73, 1);
        // fill() ticked only branch 1. The loop ticks 2 and 3 as well and leaves 4 off; nodes
        // without a record, the headings and the company, are passed over and follow their
        // branches.
        for (int i = 0; i < selection.count(); ++i)
            if (const declarations::TRecordEmp* r = selection.record(i))
                selection.setChecked(i, r->id_filial <= 3);
        file = test::tempDir() + QStringLiteral("/ADMA.TXT");
        // The QFile is closed when SetUp returns, which flushes the old content to disk before the
        // test body reads or replaces it.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("ARQUIVO ANTERIOR\r\n");
    }

    int branchIndex(int branch) const
    {
        for (int i = 0; i < selection.count(); ++i)
            if (const declarations::TRecordEmp* r = selection.record(i); r && r->id_filial == branch) return i;
        return -1;
    }

    declarations::SelManyEmpModel selection;
    QString file;
};

TEST_F(DmaThreeBranches, OneBlockPerBranchAndOneTrailer)
{
    DmaForm form(fm, 73, 1, 2024);
    form.create();
    form.select(3);
    EXPECT_EQ(form.run(file, &selection), 3);
    // Lines end in CR LF, so splitting at LF leaves a CR on each line and one empty element after
    // the last. The trailer is therefore the last element but one.
    const QList<QByteArray> lines = readAll(file).split('\n');
    QList<QByteArray> headers;
    for (const QByteArray& l : lines)
        if (l.startsWith("00DMA")) headers << l;
    EXPECT_EQ(headers.size(), 3);
    // In record 01 the registration starts at position 8, after two digits of record number and
    // six of year and month, and is nine digits long.
    QList<QByteArray> idents;
    for (const QByteArray& l : lines)
        if (l.startsWith("01")) idents << l.mid(8, 9);
    // each block carries its own branch's registration
    EXPECT_EQ(idents, (QList<QByteArray>{"012345678", "012345679", "012345670"}));
    // The trailer is 99 and the number of blocks in five digits. There is one for the file,
    // however many branches it holds.
    EXPECT_EQ(lines.value(lines.size() - 2), QByteArray("9900003\r"));
    EXPECT_TRUE(lines.first().startsWith("00DMA  O12345678901"));
}

TEST_F(DmaThreeBranches, ABranchNotAssessedLeavesThePreviousFile)
{
    // Branch 2 is in the middle of the run, so branch 1 has passed its checks by the time of the
    // refusal. The old file survives only if nothing is written before every ticked branch has
    // been composed.
    fm.SetSituacaoApuracao(73, 2, QDate(2024, 3, 1), "1");
    DmaForm form(fm, 73, 1, 2024);
    form.create();
    form.select(3);
    try {
        form.run(file, &selection);
        FAIL() << "branch 2 is not assessed";
    } catch (const DmaError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A Empresa [ (73,2) - APURACAO DE TESTE LTDA ] não está com o mês apurado !"));
    }
    EXPECT_EQ(readAll(file), QByteArray("ARQUIVO ANTERIOR\r\n"));
}

TEST_F(DmaThreeBranches, ABranchWithoutItsRowLeavesThePreviousFile)
{
    // Here the last branch fails, after two that are in order, the case in which a file written
    // branch by branch would be left almost complete.
    conn().execute(QStringLiteral("delete from DMA where ID_EMPRESA = 73 and ID_FILIAL = 3"));
    DmaForm form(fm, 73, 1, 2024);
    form.create();
    form.select(3);
    try {
        form.run(file, &selection);
        FAIL() << "branch 3 has no stored row";
    } catch (const DmaError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("DMA sem contador !"));
    }
    EXPECT_EQ(readAll(file), QByteArray("ARQUIVO ANTERIOR\r\n"));
    // nothing ticked
    for (int i = 0; i < selection.count(); ++i) selection.setChecked(i, false);
    // The same form runs again after its failure. An empty selection is refused by the selection
    // itself, hence the other exception type, and the file has to survive that as well.
    try {
        form.run(file, &selection);
        FAIL() << "nothing ticked";
    } catch (const declarations::SelecaoEmpresaError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nenhuma Empresa Selecionada !"));
    }
    EXPECT_EQ(readAll(file), QByteArray("ARQUIVO ANTERIOR\r\n"));
}

TEST_F(DmaThreeBranches, AnEditAfterTheRunIsStoredForTheCurrentBranch)
{
    DmaForm form(fm, 73, 1, 2024);
    form.create();
    form.select(3);
    ASSERT_EQ(form.run(file, &selection), 3);
    // the window shows the current branch's figures again
    EXPECT_EQ(form.figures.typed.exportaDireta, money("700"));
    // A run goes through the figures of other branches. If it left those of branch 3 in the form,
    // this edit would be stored over the wrong branch, so all three rows are read back below.
    form.figures.typed.exportaDireta = money("701");
    form.edited();
    form.save();
    const auto direta = [this](int b) {
        return conn()
            .selectOne(QStringLiteral("select DMA_EXPORTA_DIRETA from DMA where ID_EMPRESA = 73 and ID_FILIAL = :B"),
                       {{"B", b}})
            .at(0)
            .toCurrency();
    };
    EXPECT_EQ(direta(1), money("701"));
    EXPECT_EQ(direta(2), money("2"));
    EXPECT_EQ(direta(3), money("3"));
}

// ---- The window ------------------------------------------------------------------

QTreeWidgetItem* mensal(QTreeWidget* tree, int month)
{
    // Months count from 1 and child nodes from 0. The node that can be filled in is the "Mensal"
    // child and not the month itself; without such a child the result is null.
    QTreeWidgetItem* m = tree->topLevelItem(0)->child(month - 1);
    return m && m->childCount() > 0 ? m->child(0) : nullptr;
}

void type(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->setText(text);
    // setText() does not emit editingFinished, which a QLineEdit sends only on Return or on losing
    // focus, so it is raised by hand to have the page take the text.
    emit e->editingFinished();
}

// Drives the real page with its message boxes replaced by a recorder. The tests create pages with
// new and do not delete them; TearDown closes whatever is open.
class DmaWindow : public DmaLoader {
protected:
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        // No event loop runs here, so deletions put off by close() would stay queued. Sending them
        // now destroys the pages while control and fm, which they were built with, still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    core::ScriptedMessages messages;
    // Declared after messages because it is built from it, and so it is also destroyed first.
    // While it lives, message boxes land in messages.shown().
    core::ScopedMessagePresenter presenter{messages};
};

TEST_F(DmaWindow, CaptionsTreeAndTabs)
{
    auto* w = new TRpt_DMA(control, fm);
    w->show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("DMA"));
    EXPECT_EQ(w->def_btnPrinter->text(), QStringLiteral("&Gerar Disco"));
    // No month is chosen yet, so neither the button nor the fields may be used. Choosing a
    // "Mensal" node enables both, as checked further down.
    EXPECT_FALSE(w->def_btnPrinter->isEnabled());
    EXPECT_FALSE(w->edtExportacao[0]->isEnabled());
    ASSERT_EQ(w->TreeViewMeses->topLevelItemCount(), 1);
    QTreeWidgetItem* root = w->TreeViewMeses->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Relação de Meses"));
    ASSERT_EQ(root->childCount(), 12);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Janeiro"));
    EXPECT_EQ(root->child(11)->text(0), QStringLiteral("Dezembro"));
    ASSERT_NE(mensal(w->TreeViewMeses, 3), nullptr);
    EXPECT_EQ(mensal(w->TreeViewMeses, 3)->text(0), QStringLiteral("Mensal"));
    QStringList tabs;
    for (int i = 0; i < w->TabSet->count(); ++i) tabs << w->TabSet->tabText(i);
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("Princip&al"), QStringLiteral("Es&toque"),
                                 QStringLiteral("E&xportação"), QStringLiteral("&Outros"),
                                 QStringLiteral("Co&mplemento")}));
    w->TreeViewMeses->setCurrentItem(mensal(w->TreeViewMeses, 3));
    EXPECT_TRUE(w->def_btnPrinter->isEnabled());
    EXPECT_TRUE(w->edtExportacao[0]->isEnabled());
    w->TreeViewMeses->setCurrentItem(root->child(3));  // a month node: nothing to type
    EXPECT_FALSE(w->edtExportacao[0]->isEnabled());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DmaWindow, FiguresTypedOnTwoTabsAreStored)
{
    auto* w = new TRpt_DMA(control, fm);
    w->show();
    w->TreeViewMeses->setCurrentItem(mensal(w->TreeViewMeses, 4));
    // Amounts are typed with a comma for decimals and points for thousands: "1.234,56" is stored
    // as 1234.56. On being shown again they get two decimals, so "10,5" comes back as "10,50".
    type(w->edtExportacao[1], QStringLiteral("1.234,56"));
    type(w->edtEstoqueInicial[2][0], QStringLiteral("10,5"));
    w->chkRetificadora->setChecked(true);
    w->cboContador->setCurrentIndex(w->cboContador->findData(731));
    // Moving to May stores April and shows May's own zeros; moving back shows that April was kept
    // and not merely left in the fields.
    w->TreeViewMeses->setCurrentItem(mensal(w->TreeViewMeses, 5));
    EXPECT_EQ(w->edtExportacao[1]->text(), QStringLiteral("0,00"));
    w->TreeViewMeses->setCurrentItem(mensal(w->TreeViewMeses, 4));
    EXPECT_EQ(w->edtExportacao[1]->text(), QStringLiteral("1.234,56"));
    EXPECT_EQ(w->edtEstoqueInicial[2][0]->text(), QStringLiteral("10,50"));
    EXPECT_TRUE(w->chkRetificadora->isChecked());
    // a pending edit is stored when the page closes
    type(w->edtOutros[4], QStringLiteral("7"));
    // The 7 was typed without changing month afterwards, so closing is the only thing that can
    // store it. The deferred deletion is carried out before a second page reads the same month.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* again = new TRpt_DMA(control, fm);
    again->show();
    again->TreeViewMeses->setCurrentItem(mensal(again->TreeViewMeses, 4));
    EXPECT_EQ(again->edtExportacao[1]->text(), QStringLiteral("1.234,56"));
    EXPECT_EQ(again->edtOutros[4]->text(), QStringLiteral("7,00"));
    EXPECT_EQ(again->cboContador->currentData().toInt(), 731);
    // Reads the row itself, which ties the widgets to their columns: edtExportacao[1] is
    // DMA_EXPORTA_DIRETA, and the ticked box is stored as 'S'.
    const db::Row r = conn().selectOne(QStringLiteral("select DMA_EXPORTA_DIRETA, DMA_REFITICADORA from DMA where "
                                                      "ID_EMPRESA = 73 and ID_FILIAL = 1 and DMA_EXERCICIO = '2024-04-01'"));
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.at(0).toCurrency(), money("1234.56"));
    EXPECT_EQ(r.at(1).toString(), QStringLiteral("S"));
    // an amount that is none is refused and the figure kept
    type(again->edtExportacao[1], QStringLiteral("abc"));
    // Exactly one message in the whole test, so the steps above raised none. The field goes back
    // to the last good figure instead of keeping the text or turning to zero.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(again->edtExportacao[1]->text(), QStringLiteral("1.234,56"));
}

TEST_F(DmaWindow, GerarDiscoWritesTheCurrentBranch)
{
    month();
    auto* w = new TRpt_DMA(control, fm);
    w->show();
    w->TreeViewMeses->setCurrentItem(mensal(w->TreeViewMeses, 3));
    const QString file = test::tempDir() + QStringLiteral("/ADMA.TXT");
    // The target path comes from this field, so it has to be filled in before the click. The click
    // runs the whole generation and returns with the message already recorded.
    w->EditArquivo->setText(file);
    w->def_btnPrinter->click();
    // An ASSERT because the next line reads element 0, which does not exist if no message was
    // raised.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("DMA gerada com SUCESSO!"));
    test::expectGolden(readAll(file), QStringLiteral("desktop/declarations/dma/marco_2024.txt"));
    // the current branch's figures are shown again
    EXPECT_EQ(w->edtExportacao[1]->text(), QStringLiteral("700,00"));
}

}  // namespace
