// Blocks D and 1 of the EFD-Contribuições file: the transport and
// communication documents of each establishment, and the complementary
// records of the filing, with the codes, checks and fills of their records.
#include "epc_arquivo_teste.h"
#include "epc_teste.h"
#include "fis_epc_bloco_0.h"
#include "fis_epc_bloco_1.h"
#include "fis_epc_bloco_d.h"
#include "fis_sped_pis_cofins.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace fiscal;
using namespace fiscal::sped;
using namespace fiscal::sped::teste;
using fiscal::test::money;

namespace {

// Turns the block's counters into texts such as "D010=1", in the order the block holds them.
// Counters at zero are left out, so a block that filed no inner records compares equal to an empty
// list.
QStringList contagens(const std::vector<TFisContador>& contadores)
{
    QStringList r;
    for (const TFisContador& c : contadores)
        if (c.Count != 0) r << c.Registro + "=" + QString::number(c.Count);
    return r;
}

// A block as the component sets it up: its period, and block 0 linked
// with the period it holds.
template <typename B>
struct Bloco {
    // The block keeps a pointer to b0 and the error handler keeps a pointer to this object, so a
    // Bloco has to stay where it was built: a copy would still report to, and read the period
    // from, the first one.
    TBloco_0 b0;
    B b;
    QStringList erros;

    explicit Bloco(QDate inicio = QDate(2024, 3, 1))
    {
        comoOComponente(b);
        // Errors are gathered as text instead of stopping the test, so a case can compare the
        // messages and their number.
        b.SetOnError([this](const QString& m) { erros << m; });
        periodo(inicio);
        b.SetBloco_0(&b0);
    }
    // Gives both blocks the same month. The start must be the first day: 1 March 2024 plus one
    // month less one day gives 31 March. Tests that need the two periods to differ change b0
    // afterwards.
    void periodo(QDate inicio)
    {
        b.SetDT_INI(inicio);
        b.SetDT_FIN(inicio.addMonths(1).addDays(-1));
        b0.SetDT_INI(inicio);
        b0.SetDT_FIN(inicio.addMonths(1).addDays(-1));
    }

    // The block as the component writes it, opening and closing, from
    // its counts at zero: each call writes it again.
    QStringList escreve()
    {
        // The lines, errors, closing record and counters of the previous call are dropped first. A
        // test may call linhas() or campo() several times, and without this reset the earlier
        // counts would be carried into the next writing.
        b.LimpaConteudo();
        erros.clear();
        b.RegistroX990() = {};
        // The loop goes over a copy of the counters because its body writes to the block's own
        // counters through Contador().
        for (const TFisContador& c : std::vector<TFisContador>(b.Contadores())) b.Contador(c.Registro) = 0;
        // The choice is made when the template is compiled, so a TBloco_1 needs no
        // WriteRegistroD001 and a TBloco_D needs no WriteRegistro1001. The opening call must come
        // before the closing one, whose line carries the count.
        if constexpr (std::is_same_v<B, TBloco_D>) {
            b.WriteRegistroD001();
            b.WriteRegistroD990();
        } else {
            b.WriteRegistro1001();
            b.WriteRegistro1990();
        }
        return b.Conteudo();
    }
    // Writes the whole block again and keeps the lines of one record, so erros afterwards holds
    // only the messages of this last writing. The bar at the end of the pattern ties it to the
    // full record name.
    QStringList linhas(const QString& registro)
    {
        return escreve().filter(QRegularExpression("^\\|" + registro + "\\|"));
    }
    // One field of the first line of a record (1 is the first after REG).
    QString campo(const QString& registro, int n) { return linhas(registro).value(0).section('|', n + 1, n + 1); }
};

using BlocoD = Bloco<TBloco_D>;
using Bloco1 = Bloco<TBloco_1>;

// A transport bill taken, every value zero.
TRegistroD100& conhecimento(TBloco_D& b, TFisCodSit situacao = sdfRegular)
{
    // A D010 must exist already, because the new record goes under the last establishment and
    // fails without one. The reference returned lets a test change a single field before the block
    // is written.
    TRegistroD100& d = b.RegistroD100New();
    d.fIND_OPER = "0";
    d.fIND_EMIT = iedfTerceiro;
    d.fCOD_PART = "F1";
    d.fCOD_MOD = "57";
    d.fCOD_SIT = situacao;
    d.fSER = "1";
    d.fNUM_DOC = "123";
    d.fDT_DOC = QDate(2024, 3, 5);
    d.fDT_A_P = QDate(2024, 3, 6);
    d.fTP_CT_e = "0";
    // In the default period of March 2024 this is written as code 2, the lone "2" among the
    // amounts in the expected D100 lines.
    d.fIND_FRT = tfPorContaTerceiros;
    return d;
}

// A communication document under the last D010, with its amounts and its key filled in. COD_SIT
// and IND_OPER are left alone and come out as "00" and "0". The caller can change the dates, which
// lie in March 2025, through the reference.
TRegistroD500& fatura(TBloco_D& b)
{
    TRegistroD500& d = b.RegistroD500New();
    d.fIND_EMIT = iedfTerceiro;
    d.fCOD_PART = "T1";
    d.fCOD_MOD = "22";
    d.fSER = "U";
    d.fSUB = 1;
    d.fNUM_DOC = 4567;
    d.fDT_DOC = QDate(2025, 3, 10);
    d.fDT_A_P = QDate(2025, 3, 12);
    d.fVL_DOC = money("150");
    d.fVL_SERV = money("150");
    d.fVL_PIS = money("2.48");
    d.fVL_COFINS = money("11.4");
    // The key is set whatever the period of the test. Whether it reaches the line is decided when
    // the D500 is written, from the block's own period.
    d.fCHV_DOC_E = "35250312345678000199620010000045671000045670";
    return d;
}

// An opening record marked as without data hides what the tree holds: the establishment, the bill,
// its item and the invoice give no lines, no counts and no errors. D990 still says 2, for D001 and
// itself.
TEST(EpcBlocoD, WithoutDataItIsTwoLinesWhateverItHolds)
{
    BlocoD t;
    t.b.RegistroD010New().fCNPJ = "11222333000181";
    conhecimento(t.b);
    t.b.RegistroD101New();
    fatura(t.b);
    t.b.RegistroD001New().FIND_MOV = imSemDados;
    EXPECT_EQ(t.escreve(), (QStringList{"|D001|1|", "|D990|2|"}));
    EXPECT_EQ(contagens(t.b.Contadores()), QStringList());
    EXPECT_TRUE(t.erros.isEmpty());
}

// The five lines are D001, D010, D100, D101 and D990. The opening and closing lines enter the
// total of D990 but have no entry among the counters. The test does not set FIND_MOV, and the
// block opens with 0.
TEST(EpcBlocoD, D990CountsEveryLineOfTheBlockAndItself)
{
    BlocoD t;
    t.b.RegistroD010New().fCNPJ = "11222333000181";
    conhecimento(t.b);
    t.b.RegistroD101New();
    const QStringList linhas = t.escreve();
    EXPECT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas.first(), "|D001|0|");
    EXPECT_EQ(linhas.last(), "|D990|5|");
    EXPECT_EQ(contagens(t.b.Contadores()), (QStringList{"D010=1", "D100=1", "D101=1"}));
}

// A document that no longer exists as a sale files only the values it
// still has; any other situation files its zeros.
TEST(EpcBlocoD, TheValuesOfABillByItsSituation)
{
    // Both patterns have the same number of bars and differ only in the six amounts, empty in one
    // and 0,00 in the other. The 2 between the amounts is the freight code, which stays in both.
    // The %1 takes the situation's code.
    const QString semValores = "|D100|0|1|F1|57|%1|1||123||05032024|06032024|0||||2|||||||";
    const QString comZeros = "|D100|0|1|F1|57|%1|1||123||05032024|06032024|0||0,00|0,00|2|0,00|0,00|0,00|0,00|||";
    const std::pair<TFisCodSit, QString> casos[] = {
        {sdfRegular, comZeros.arg("00")},        {sdfExtRegular, comZeros.arg("01")},
        {sdfCancelado, semValores.arg("02")},    {sdfExtCancelado, semValores.arg("03")},
        {sdfDenegado, semValores.arg("04")},     {sdfInutilizado, semValores.arg("05")},
        {sdfComplementar, comZeros.arg("06")},   {sdfExtComplementar, comZeros.arg("07")},
        {sdfEspecial, comZeros.arg("08")},
    };
    // A new block for each situation keeps one bill per writing, so the filter must give exactly
    // one line.
    for (const auto& [situacao, linha] : casos) {
        BlocoD t;
        t.b.RegistroD010New().fCNPJ = "11222333000181";
        conhecimento(t.b, situacao);
        EXPECT_EQ(t.linhas("D100"), QStringList{linha}) << situacao;
    }
    // A value that is not zero is still filed by a cancelled bill.
    BlocoD t;
    t.b.RegistroD010New().fCNPJ = "11222333000181";
    // The choice is made value by value and not for the line as a whole. Field 14, the document's
    // value, is written as 80,50, while field 15, still zero, is left empty on the same cancelled
    // bill.
    conhecimento(t.b, sdfCancelado).fVL_DOC = money("80.5");
    EXPECT_EQ(t.campo("D100", 14), "80,50");
    EXPECT_EQ(t.campo("D100", 15), "");
}

// The freight table is chosen by the period that block 0 holds.
TEST(EpcBlocoD, TheFreightCodeByThePeriodOfBlock0)
{
    struct Caso {
        TFisIndFrt frete;
        const char* antes;
        const char* depois;
    };
    // The two tables share only the code 9 and the empty one. Own transport, for the sender or for
    // the recipient, has no code before the change and is written empty there, then becomes 3 or
    // 4.
    const Caso casos[] = {
        {tfPorContaEmitente, "1", "0"},         {tfPorContaDestinatario, "2", "1"},
        {tfPorContaTerceiros, "0", "2"},        {tfProprioPorContaEmitente, "", "3"},
        {tfProprioPorContaDestinatario, "", "4"}, {tfSemCobrancaFrete, "9", "9"},
        {tfNenhum, "", ""},
    };
    for (const Caso& c : casos) {
        // The months on either side of the change are tried: a period starting on 1 June 2012
        // takes the older code and one starting on 1 July 2012 the newer. The constructor gives
        // that period to both blocks.
        for (const auto& [inicio, codigo] : {std::pair{QDate(2012, 6, 1), c.antes}, std::pair{QDate(2012, 7, 1), c.depois}}) {
            BlocoD t(inicio);
            t.b.RegistroD010New().fCNPJ = "11222333000181";
            conhecimento(t.b).fIND_FRT = c.frete;
            EXPECT_EQ(t.campo("D100", 16), codigo) << c.frete << " " << inicio.toString().toStdString();
        }
    }
    // Block 0's period decides, not the block's own.
    BlocoD t(QDate(2012, 7, 1));
    // Only block 0 is moved back to June, and the block itself stays in July. Third-party freight
    // would be 2 by July's table, so the 0 expected below can only come from block 0's period.
    t.b0.SetDT_INI(QDate(2012, 6, 1));
    t.b.RegistroD010New().fCNPJ = "11222333000181";
    conhecimento(t.b).fIND_FRT = tfPorContaTerceiros;
    EXPECT_EQ(t.campo("D100", 16), "0");
}

// D200 and D500 write the situations of their own tables; the others are
// written empty.
TEST(EpcBlocoD, TheSituationsOfTheConsolidationAndOfTheCommunicationDocument)
{
    struct Caso {
        TFisCodSit situacao;
        const char* d200;
        const char* d500;
    };
    // The two tables part at the cancelled situations: D500 has 02 and 03 for them while D200 has
    // nothing. Denied and voided documents have no code in either, although D100 writes 04 and 05
    // for them.
    const Caso casos[] = {
        {sdfRegular, "00", "00"},      {sdfExtRegular, "01", "01"},      {sdfCancelado, "", "02"},
        {sdfExtCancelado, "", "03"},   {sdfDenegado, "", ""},            {sdfInutilizado, "", ""},
        {sdfComplementar, "06", "06"}, {sdfExtComplementar, "07", "07"}, {sdfEspecial, "08", "08"},
    };
    for (const Caso& c : casos) {
        BlocoD t;
        t.b.RegistroD010New().fCNPJ = "11222333000181";
        // D200 and D500 both hang from the same D010, so one block serves both columns of the
        // table.
        TRegistroD200& consolidacao = t.b.RegistroD200New();
        consolidacao.fCOD_MOD = "57";
        consolidacao.fCOD_SIT = c.situacao;
        fatura(t.b).fCOD_SIT = c.situacao;
        EXPECT_EQ(t.campo("D200", 2), c.d200) << c.situacao;
        EXPECT_EQ(t.campo("D500", 5), c.d500) << c.situacao;
    }
}

// Pairs each enumerator listed with the code expected in the file. The codes do not follow a plain
// count in the freight nature, which goes from 5 to 9, so a change in the order of the enumeration
// or in the conversion shows up here.
TEST(EpcBlocoD, TheCodesOfTheFreightNatureAndOfTheRevenue)
{
    const std::pair<TFisNaturezaFrtContratado, const char*> naturezas[] = {
        {nfcVendaOnusEstVendedor, "0"}, {nfcVendaOnusAdquirente, "1"}, {nfcCompraGeraCred, "2"},
        {nfcCompraNaoGeraCred, "3"},    {nfcTransfAcabadosPJ, "4"},    {nfcTransfNaoAcabadosPJ, "5"},
        {nfcOutras, "9"},
    };
    for (const auto& [natureza, codigo] : naturezas) {
        BlocoD t;
        t.b.RegistroD010New().fCNPJ = "11222333000181";
        // D101 and D105 are children of a D100, so the bill must come before them. Both are filled
        // with the same nature to check that the two records convert it alike.
        conhecimento(t.b);
        t.b.RegistroD101New().fIND_NAT_FRT = natureza;
        t.b.RegistroD105New().fIND_NAT_FRT = natureza;
        EXPECT_EQ(t.campo("D101", 1), codigo);
        EXPECT_EQ(t.campo("D105", 1), codigo);
    }
    const std::pair<TFisIndRec, const char*> receitas[] = {
        {irPropServPrestados, "0"}, {irPropCobDebitos, "1"}, {irPropServPrePagAnterior, "2"},
        {irPropServPrePagAtual, "3"}, {irPropServOutrosComunicacao, "4"}, {irCFaturamento, "5"},
        {irServAFaturar, "6"},      {irNaoAcumulativa, "7"}, {irTerceiros, "8"},
        {irOutras, "9"},
    };
    for (const auto& [receita, codigo] : receitas) {
        BlocoD t;
        t.b.RegistroD010New().fCNPJ = "11222333000181";
        // D600 needs only the establishment above it. The revenue indicator is its fifth field.
        t.b.RegistroD600New().fIND_REC = receita;
        EXPECT_EQ(t.campo("D600", 5), codigo);
    }
}

// Two items under one bill: the first with a credit base, the second with bccVazio, which is
// written as an empty field. The second also shows what untouched fields give, a nature of 0 and
// amounts of 0,00.
TEST(EpcBlocoD, TheCreditBaseOfAFreightItemMayBeEmpty)
{
    BlocoD t;
    t.b.RegistroD010New().fCNPJ = "11222333000181";
    conhecimento(t.b);
    TRegistroD101& revenda = t.b.RegistroD101New();
    revenda.fIND_NAT_FRT = nfcCompraGeraCred;
    revenda.fVL_ITEM = money("100");
    revenda.fCST_PIS = stpisOperCredExcRecTribMercInt;
    revenda.fNAT_BC_CRED = bccAqBensRevenda;
    revenda.fVL_BC_PIS = money("100");
    revenda.fALIQ_PIS = money("1.65");
    revenda.fVL_PIS = money("1.65");
    TRegistroD101& semBase = t.b.RegistroD101New();
    semBase.fCST_PIS = stpisOperAquiSemDirCredito;
    semBase.fNAT_BC_CRED = bccVazio;
    // Amounts have two decimals and the rate has four, so 1.65 is written 1,6500 as a rate and
    // 1,65 as a value in the same line.
    EXPECT_EQ(t.linhas("D101"),
              (QStringList{"|D101|2|100,00|50|01|100,00|1,6500|1,65||", "|D101|0|0,00|70||0,00|0,0000|0,00||"}));
}

// CHV_DOC_E is filed from the periods of April 2025, by the block's own
// period.
TEST(EpcBlocoD, TheCommunicationDocumentHasItsKeyFromApril2025)
{
    // The periods are crossed on purpose: the block is in March 2025 and block 0 in April. The
    // line comes without the key, so block 0 has no say here, unlike in the freight code of D100.
    BlocoD marco(QDate(2025, 3, 1));
    marco.b0.SetDT_INI(QDate(2025, 4, 1));
    marco.b.RegistroD010New().fCNPJ = "11222333000181";
    fatura(marco.b);
    BlocoD abril(QDate(2025, 4, 1));
    abril.b.RegistroD010New().fCNPJ = "11222333000181";
    fatura(abril.b);
    const QString semChave = marco.linhas("D500").value(0);
    const QString comChave = abril.linhas("D500").value(0);
    EXPECT_EQ(semChave, "|D500|0|1|T1|22|00|U|001|000004567|10032025|12032025|150,00|0,00|150,00|0,00|0,00|0,00|0,00|"
                        "0,00||2,48|11,40|");
    // The April line is the March line with the key and one more bar at its end. The field is
    // missing altogether before April 2025 and not merely empty, which is why the bars are counted
    // as well.
    EXPECT_EQ(comChave, semChave + "35250312345678000199620010000045671000045670|");
    EXPECT_EQ(comChave.count('|'), semChave.count('|') + 1);
}

// The sub-series is held as a number and padded with zeros on the left, so 7 becomes 007. It sits
// at a different position in each of the three records, hence the different field numbers.
TEST(EpcBlocoD, ASubSeriesIsWrittenWithThreeDigits)
{
    BlocoD t;
    t.b.RegistroD010New().fCNPJ = "11222333000181";
    TRegistroD300& bilhetes = t.b.RegistroD300New();
    bilhetes.fCOD_MOD = "13";
    bilhetes.fSUB = 7;
    fatura(t.b).fSUB = 7;
    t.b.RegistroD600New().fSUB = 7;
    EXPECT_EQ(t.campo("D300", 3), "007");
    EXPECT_EQ(t.campo("D500", 7), "007");
    EXPECT_EQ(t.campo("D600", 4), "007");
}

// The model is checked as a part of the record's list: a failure is
// reported and the line is written all the same.
TEST(EpcBlocoD, TheModelOfEachDocumentRecord)
{
    struct Caso {
        const char* registro;
        const char* modelo;
        bool valido;
    };
    // Since a part of the list is enough, D100 takes "7" as well as a full code such as "57". The
    // models are also crossed between neighbours: 18 is good for D300 and not for D350, and 2E the
    // other way round.
    const Caso casos[] = {
        {"D100", "57", true}, {"D100", "8B", true}, {"D100", "7", true}, {"D100", "", false}, {"D100", "21", false},
        {"D200", "07", true}, {"D200", "13", false}, {"D300", "18", true}, {"D300", "2E", false},
        {"D350", "2E", true}, {"D350", "18", false}, {"D500", "21", true}, {"D500", "57", false},
        {"D600", "22", true}, {"D600", "", false},
    };
    for (const Caso& c : casos) {
        BlocoD t;
        t.b.RegistroD010New().fCNPJ = "11222333000181";
        const QString r = c.registro;
        if (r == "D100") conhecimento(t.b).fCOD_MOD = c.modelo;
        if (r == "D200") t.b.RegistroD200New().fCOD_MOD = c.modelo;
        if (r == "D300") t.b.RegistroD300New().fCOD_MOD = c.modelo;
        if (r == "D350") t.b.RegistroD350New().fCOD_MOD = c.modelo;
        if (r == "D500") fatura(t.b).fCOD_MOD = c.modelo;
        if (r == "D600") t.b.RegistroD600New().fCOD_MOD = c.modelo;
        const QStringList linhas = t.linhas(r);
        // The line must be there even when the model is invalid. ASSERT ends the test at this
        // point, so that the checks below do not run on a missing line.
        ASSERT_EQ(linhas.size(), 1) << c.registro << " " << c.modelo;
        // The model is the fourth field in D100 and D500, after the operation, the issuer and the
        // participant, and the first field in the other records tried here. This call writes the
        // block a second time.
        EXPECT_EQ(t.campo(r, r == "D100" || r == "D500" ? 4 : 1), QString(c.modelo));
        // The record is named in the message with a hyphen, so "D100" turns into "(D-100)": mid(1)
        // drops the letter and keeps "100".
        const QStringList esperado =
            c.valido ? QStringList()
                     : QStringList{QString("(D-%1) O Modelo do Documento \"%2\" é inválido!").arg(r.mid(1), c.modelo)};
        // The block has been written twice by now, yet one message is expected, because escreve()
        // empties erros before it writes.
        EXPECT_EQ(t.erros, esperado) << c.registro << " " << c.modelo;
    }
}

// The number given has thirteen digits. The line fills it to fourteen with a zero on the left,
// while the message quotes it as it was typed. As with the model, a failed check does not keep the
// line out.
TEST(EpcBlocoD, TheEstablishmentIsCheckedAndWrittenWithFourteenDigits)
{
    BlocoD t;
    t.b.RegistroD010New().fCNPJ = "1122233300018";
    EXPECT_EQ(t.linhas("D010"), QStringList{"|D010|01122233300018|"});
    EXPECT_EQ(t.erros, QStringList{"(D-010) ESTABELECIMENTO: O CNPJ \"1122233300018\" digitado é inválido!"});
}

// The printer's totals are always written; its unset values are empty. A
// D601 files its PIS even unset, a D605 leaves its COFINS empty.
TEST(EpcBlocoD, UnsetValuesOfThePrinterAndOfTheCommunicationItems)
{
    BlocoD t;
    t.b.RegistroD010New().fCNPJ = "11222333000181";
    // The reference is kept and used again in the second half of the test, where the same printer
    // record gets its amounts and is written anew.
    TRegistroD350& ecf = t.b.RegistroD350New();
    ecf.fCOD_MOD = "2E";
    ecf.fECF_MOD = "MOD1";
    ecf.fECF_FAB = "FAB123";
    ecf.fDT_DOC = QDate(2024, 3, 2);
    ecf.fCRO = 1;
    ecf.fCRZ = 25;
    ecf.fNUM_COO_FIN = 3456;
    TRegistroD600& consolidacao = t.b.RegistroD600New();
    consolidacao.fCOD_MOD = "21";
    t.b.RegistroD601New().fCOD_CLASS = 101;
    t.b.RegistroD605New().fCOD_CLASS = 101;
    // The counters of the printer have fixed widths: 1 becomes 001, 25 becomes 000025 and 3456
    // becomes 003456. The two 0,00 are the totals; the base, the rates and the quantity stay empty
    // because nothing was assigned to them.
    EXPECT_EQ(t.linhas("D350"),
              QStringList{"|D350|2E|MOD1|FAB123|02032024|001|000025|003456|0,00|0,00|01||||||01|||||||"});
    // The classification 101 is filled to four digits. The only difference in the amounts between
    // this line and the D605 below is the 0,00 of VL_PIS, where VL_COFINS is empty.
    EXPECT_EQ(t.linhas("D601"), QStringList{"|D601|0101|||01|||0,00||"});
    EXPECT_EQ(t.linhas("D605"), QStringList{"|D605|0101|||01|||||"});
    EXPECT_TRUE(t.erros.isEmpty());

    // With values, the quantities and the rates have their decimals.
    ecf.fVL_BC_PIS = money("500");
    ecf.fALIQ_PIS = money("0.65");
    ecf.fQUANT_BC_PIS = money("12.5");
    ecf.fVL_PIS = money("3.25");
    // Sections 12 to 16 are the base, the rate, the quantity, the rate by quantity and the value.
    // The rate takes four decimals and the quantity two. The gap before 3,25 is the rate by
    // quantity, which is still unset.
    EXPECT_EQ(t.linhas("D350").value(0).section('|', 12, 16), "500,00|0,6500|12,50||3,25");
}

// Unlike an unset value, an explicit null in VL_PIS makes the writing of the block fail with a
// message that names the field. Text that is no number fails as well, with another message, as the
// D350 at the end shows.
TEST(EpcBlocoD, ANullWhereANumberIsReadStopsTheLine)
{
    BlocoD t;
    t.b.RegistroD010New().fCNPJ = "11222333000181";
    t.b.RegistroD600New().fCOD_MOD = "21";
    t.b.RegistroD601New().fVL_PIS = TFisVariant::Null();
    EXPECT_EQ(erroDe([&] { t.escreve(); }), "O valor do campo VL_PIS não pode ser convertido em número.");
    // The content is read directly here, because linhas() would write the block again and run into
    // the same error. What was written before the failure must hold no D601 line.
    EXPECT_TRUE(t.b.Conteudo().filter(QRegularExpression("^\\|D601\\|")).isEmpty());

    BlocoD texto;
    texto.b.RegistroD010New().fCNPJ = "11222333000181";
    texto.b.RegistroD350New().fVL_BC_PIS = TFisVariant("abc");
    EXPECT_EQ(erroDe([&] { texto.escreve(); }), "Parâmetro \"Value\" não possui um valor numérico.");
}

TEST(EpcBlocoD, RecordsNeedTheirParentAndGoUnderTheLastOne)
{
    BlocoD t;
    struct Caso {
        std::function<void()> novo;
        const char* registro;
        const char* pai;
    };
    // Each entry holds a call that creates a record, the record's name and the parent its error
    // must name. The calls take t by reference, so the same entry acts on the block as it stands
    // when it is run.
    const Caso casos[] = {
        {[&] { t.b.RegistroD100New(); }, "D100", "D010"}, {[&] { t.b.RegistroD200New(); }, "D200", "D010"},
        {[&] { t.b.RegistroD300New(); }, "D300", "D010"}, {[&] { t.b.RegistroD350New(); }, "D350", "D010"},
        {[&] { t.b.RegistroD500New(); }, "D500", "D010"}, {[&] { t.b.RegistroD600New(); }, "D600", "D010"},
        {[&] { t.b.RegistroD101New(); }, "D101", "D100"}, {[&] { t.b.RegistroD105New(); }, "D105", "D100"},
        {[&] { t.b.RegistroD111New(); }, "D111", "D100"}, {[&] { t.b.RegistroD201New(); }, "D201", "D200"},
        {[&] { t.b.RegistroD205New(); }, "D205", "D200"}, {[&] { t.b.RegistroD209New(); }, "D209", "D200"},
        {[&] { t.b.RegistroD309New(); }, "D309", "D300"}, {[&] { t.b.RegistroD359New(); }, "D359", "D350"},
        {[&] { t.b.RegistroD501New(); }, "D501", "D500"}, {[&] { t.b.RegistroD505New(); }, "D505", "D500"},
        {[&] { t.b.RegistroD509New(); }, "D509", "D500"}, {[&] { t.b.RegistroD601New(); }, "D601", "D600"},
        {[&] { t.b.RegistroD605New(); }, "D605", "D600"}, {[&] { t.b.RegistroD609New(); }, "D609", "D600"},
    };
    const auto mensagem = [](const Caso& c) {
        return QString("O registro %1 deve ser filho do registro %2, e não existe nenhum %2 pai!").arg(c.registro, c.pai);
    };
    // The block is still empty. A record two levels down names its direct parent, so D101
    // complains about D100 even though the D010 above it is missing too.
    for (const Caso& c : casos) EXPECT_EQ(erroDe(c.novo), mensagem(c)) << c.registro;
    // With an establishment, the level below still needs its document.
    t.b.RegistroD010New();
    // The records whose parent is D010 are skipped in this round: the establishment now exists, so
    // creating them would succeed and give the others the parent they must lack.
    for (const Caso& c : casos)
        if (QString(c.pai) != "D010") {
            EXPECT_EQ(erroDe(c.novo), mensagem(c)) << c.registro;
        }
    // The failed calls must not leave a half-made document behind, so the establishment still has
    // no D100.
    EXPECT_TRUE(t.b.RegistroD001().FRegistroD010[0].FRegistroD100.IsEmpty());

    // One D500 is put under each of two establishments. The D505 created afterwards must go to the
    // second one and leave the first with none, since a new record hangs from the last parent in
    // the tree.
    t.b.RegistroD500New();
    t.b.RegistroD010New();
    TRegistroD500& ultima = t.b.RegistroD500New();
    t.b.RegistroD505New();
    EXPECT_EQ(ultima.FRegistroD505.Count(), 1);
    EXPECT_EQ(t.b.RegistroD001().FRegistroD010[0].FRegistroD500[0].FRegistroD505.Count(), 0);
}

TEST(EpcBlocoD, LimpaRegistrosEmptiesTheTreeAndTheCounters)
{
    BlocoD t;
    t.b.RegistroD010New().fCNPJ = "11222333000181";
    conhecimento(t.b);
    // The block is written before it is cleared, so that there are lines and counters to empty and
    // the checks below do not pass merely because nothing had been filled.
    t.escreve();
    t.b.LimpaRegistros();
    EXPECT_TRUE(t.b.RegistroD001().FRegistroD010.IsEmpty());
    EXPECT_EQ(t.b.QtdLinhas(), 0);
    EXPECT_EQ(contagens(t.b.Contadores()), QStringList());
    EXPECT_TRUE(t.b.Conteudo().isEmpty());
    // Clearing the records leaves the link to block 0 in place, so the block can be filled again
    // without being set up anew.
    EXPECT_EQ(t.b.Bloco_0(), &t.b0);
}

// One record of every type; the golden file was written by hand from the
// records' rules.
void preencheBlocoD(TBloco_D& b)
{
    // The order of the calls builds the tree, as a child goes to the last parent created. A record
    // added here must follow its own parent, and it also changes the golden file, the list of
    // counters and the totals expected for the whole file.
    b.RegistroD010New().fCNPJ = "11222333000181";

    TRegistroD100& ct = conhecimento(b);
    ct.fCHV_CTE = "35240311222333000181570010000001231000001230";
    ct.fVL_DOC = money("1200");
    ct.fVL_SERV = money("1200");
    ct.fVL_BC_ICMS = money("1200");
    ct.fVL_ICMS = money("144");
    ct.fCOD_CTA = "3.1.1";
    TRegistroD101& d101 = b.RegistroD101New();
    d101.fIND_NAT_FRT = nfcCompraGeraCred;
    d101.fVL_ITEM = money("1200");
    d101.fCST_PIS = stpisOperCredExcRecTribMercInt;
    d101.fNAT_BC_CRED = bccAtTransporteSubcontratacao;
    d101.fVL_BC_PIS = money("1200");
    d101.fALIQ_PIS = money("1.65");
    // The figures are consistent with the rates: 1200 at 1.65% is 19.80, and the 7.6% of the D105
    // gives 91.20. They are given ready-made to the records.
    d101.fVL_PIS = money("19.8");
    TRegistroD105& d105 = b.RegistroD105New();
    d105.fIND_NAT_FRT = nfcCompraGeraCred;
    d105.fVL_ITEM = money("1200");
    d105.fCST_COFINS = stcofinsOperCredExcRecTribMercInt;
    d105.fNAT_BC_CRED = bccAtTransporteSubcontratacao;
    d105.fVL_BC_COFINS = money("1200");
    d105.fALIQ_COFINS = money("7.6");
    d105.fVL_COFINS = money("91.2");
    TRegistroD111& d111 = b.RegistroD111New();
    d111.fNUM_PROC = "PROC100";
    d111.fIND_PROC = opJusticaFederal;

    // Back to the level of the documents: the D200 goes under the same D010 as the bill, and the
    // records that follow it under this D200.
    TRegistroD200& d200 = b.RegistroD200New();
    d200.fCOD_MOD = "57";
    d200.fSER = "1";
    d200.fNUM_DOC_INI = 10;
    d200.fNUM_DOC_FIN = 25;
    d200.fCFOP = 5353;
    d200.fDT_REF = QDate(2024, 3, 31);
    d200.fVL_DOC = money("3000");
    d200.fVL_DESC = money("12.34");
    TRegistroD201& d201 = b.RegistroD201New();
    d201.fVL_ITEM = money("3000");
    d201.fVL_BC_PIS = money("3000");
    d201.fALIQ_PIS = money("0.65");
    d201.fVL_PIS = money("19.5");
    TRegistroD205& d205 = b.RegistroD205New();
    d205.fVL_ITEM = money("3000");
    d205.fVL_BC_COFINS = money("3000");
    d205.fALIQ_COFINS = money("3");
    d205.fVL_COFINS = money("90");
    TRegistroD209& d209 = b.RegistroD209New();
    d209.fNUM_PROC = "PROC200";
    d209.fIND_PROC = opSecexRFB;

    // Unlike the consolidation in D200, whose PIS and COFINS are in child records, the tickets
    // carry both in their own line: 2500 at 0.65% is 16.25 and at 3% is 75. Its only child here is
    // the process.
    TRegistroD300& d300 = b.RegistroD300New();
    d300.fCOD_MOD = "13";
    d300.fSER = "A";
    d300.fSUB = 7;
    d300.fNUM_DOC_INI = 1;
    d300.fNUM_DOC_FIN = 500;
    d300.fCFOP = 5357;
    d300.fDT_REF = QDate(2024, 3, 31);
    d300.fVL_DOC = money("2500");
    d300.fVL_BC_PIS = money("2500");
    d300.fALIQ_PIS = money("0.65");
    d300.fVL_PIS = money("16.25");
    d300.fVL_BC_COFINS = money("2500");
    d300.fALIQ_COFINS = money("3");
    d300.fVL_COFINS = money("75");
    b.RegistroD309New().fNUM_PROC = "PROC300";

    TRegistroD350& d350 = b.RegistroD350New();
    d350.fCOD_MOD = "2E";
    d350.fECF_MOD = "MP4000";
    d350.fECF_FAB = "BE0123456789";
    d350.fDT_DOC = QDate(2024, 3, 15);
    d350.fCRO = 2;
    d350.fCRZ = 130;
    d350.fNUM_COO_FIN = 98765;
    d350.fGT_FIN = money("123456.78");
    d350.fVL_BRT = money("850");
    d350.fVL_BC_PIS = money("850");
    d350.fALIQ_PIS = money("0.65");
    d350.fVL_PIS = money("5.53");
    // One printer record shows both ways of charging: PIS by percentage, 850 at 0.65% being 5.525
    // and given as 5.53, and COFINS by quantity, 100 units at 0.1234 being 12.34.
    d350.fCST_COFINS = stcofinsQtdeAliquotaUnidade;
    d350.fQUANT_BC_COFINS = money("100");
    d350.fALIQ_COFINS_QUANT = money("0.1234");
    d350.fVL_COFINS = money("12.34");
    TRegistroD359& d359 = b.RegistroD359New();
    d359.fNUM_PROC = "PROC350";
    // The process records are given different origins, opNenhum among them, while D309 and D609
    // leave the origin unset, so the golden file covers several of its forms.
    d359.fIND_PROC = opNenhum;

    TRegistroD500& d500 = fatura(b);
    // fatura() dates the document in 2025, so the dates are brought into March 2024, the period of
    // the tests that use this fill. Its key stays set but is not written, since the period is
    // before April 2025.
    d500.fDT_DOC = QDate(2024, 3, 10);
    d500.fDT_A_P = QDate(2024, 3, 12);
    TRegistroD501& d501 = b.RegistroD501New();
    d501.fCST_PIS = stpisOperCredExcRecTribMercInt;
    d501.fVL_ITEM = money("150");
    d501.fNAT_BC_CRED = bccAqServUtiComoInsumo;
    d501.fVL_BC_PIS = money("150");
    d501.fALIQ_PIS = money("1.65");
    d501.fVL_PIS = money("2.48");
    TRegistroD505& d505 = b.RegistroD505New();
    d505.fCST_COFINS = stcofinsOperCredExcRecTribMercInt;
    d505.fVL_ITEM = money("150");
    d505.fNAT_BC_CRED = bccAqServUtiComoInsumo;
    d505.fVL_BC_COFINS = money("150");
    d505.fALIQ_COFINS = money("7.6");
    d505.fVL_COFINS = money("11.4");
    TRegistroD509& d509 = b.RegistroD509New();
    d509.fNUM_PROC = "PROC500";
    d509.fIND_PROC = opOutros;

    TRegistroD600& d600 = b.RegistroD600New();
    d600.fCOD_MOD = "21";
    d600.fCOD_MUN = 3550308;
    d600.fSER = "B";
    d600.fSUB = 2;
    d600.fIND_REC = irPropServPrestados;
    d600.fQTD_CONS = 1500;
    d600.fDT_DOC_INI = QDate(2024, 3, 1);
    d600.fDT_DOC_FIN = QDate(2024, 3, 31);
    d600.fVL_DOC = money("45000");
    d600.fVL_SERV = money("45000");
    d600.fVL_BC_ICMS = money("45000");
    d600.fVL_ICMS = money("11250");
    d600.fVL_PIS = money("292.5");
    d600.fVL_COFINS = money("1350");
    TRegistroD601& d601 = b.RegistroD601New();
    d601.fCOD_CLASS = 101;
    d601.fVL_ITEM = money("45000");
    // A discount of zero is assigned on purpose. It differs from leaving the field alone, as the
    // D605 does, because an unset discount is written empty.
    d601.fVL_DESC = money("0");
    d601.fVL_BC_PIS = money("45000");
    d601.fALIQ_PIS = money("0.65");
    d601.fVL_PIS = money("292.5");
    TRegistroD605& d605 = b.RegistroD605New();
    d605.fCOD_CLASS = 101;
    d605.fVL_ITEM = money("45000");
    d605.fVL_BC_COFINS = money("45000");
    d605.fALIQ_COFINS = money("3");
    d605.fVL_COFINS = money("1350");
    b.RegistroD609New().fNUM_PROC = "PROC600";
}

TEST(EpcBlocoD, OneOfEachRecordAgainstItsGoldenFile)
{
    BlocoD t;
    preencheBlocoD(t.b);
    const QString arquivo = QDir(test::tempDir()).filePath("blocoD.txt");
    // A file left by an earlier run is removed first, so the comparison sees only what this run
    // writes.
    QFile::remove(arquivo);
    t.b.SetNomeArquivo(arquivo);
    const QStringList linhas = t.escreve();
    // The lines go to the file only here. The list taken just before serves for the count of lines
    // below, and the golden file is compared with the bytes read back from the disk.
    t.b.WriteBuffer();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    test::expectGolden(f.readAll(), "contributions/bloco_d.txt");

    EXPECT_TRUE(t.erros.isEmpty()) << t.erros.join('\n').toStdString();
    EXPECT_EQ(t.b.QtdLinhas(), linhas.size());
    // Twenty-one records, one of each type below D001. With the opening and closing lines the
    // block has 23, the total the whole-file test expects in D990.
    EXPECT_EQ(contagens(t.b.Contadores()),
              (QStringList{"D010=1", "D100=1", "D101=1", "D105=1", "D111=1", "D200=1", "D201=1", "D205=1",
                           "D209=1", "D300=1", "D309=1", "D350=1", "D359=1", "D500=1", "D501=1", "D505=1",
                           "D509=1", "D600=1", "D601=1", "D605=1", "D609=1"}));
}

// The same rule as in block D, here with a process, its detail and an electronic-document summary:
// once the opening record says there is no data, only the two framing lines are written and
// nothing is counted.
TEST(EpcBloco1, WithoutDataItIsTwoLinesWhateverItHolds)
{
    Bloco1 t;
    t.b.Registro1010New().fNUM_PROC = "P1";
    t.b.Registro1011New();
    t.b.Registro1900New().fCFOP = 5102;
    t.b.Registro1001New().FIND_MOV = imSemDados;
    EXPECT_EQ(t.escreve(), (QStringList{"|1001|1|", "|1990|2|"}));
    EXPECT_EQ(contagens(t.b.Contadores()), QStringList());
}

// The extemporaneous credit is split by kind of revenue only for the CSTs
// of credits shared between revenues.
TEST(EpcBloco1, TheSplitOfACreditOnlyUnderTheSharedCsts)
{
    // The cases sit at the edges of two ranges: 53 and 56 are split while 52 and 57 are not, and
    // likewise 63 and 66 against 62 and 67. An unset-looking CST of 0 has no split either.
    const std::pair<int, bool> casos[] = {{50, false}, {52, false}, {53, true},  {56, true},  {57, false},
                                          {62, false}, {63, true},  {66, true},  {67, false}, {0, false}};
    for (const auto& [cst, comRateio] : casos) {
        Bloco1 t;
        t.b.Registro1100New().fPER_APU_CRED = 12023;
        t.b.Registro1101New().fCST_PIS = cst;
        // The 1102 has a value whatever the CST, and the 1502 is left with none. Both follow the
        // CST alone: under 53 even the empty 1502 is written, and under 50 the 3.50 of the 1102 is
        // held back.
        t.b.Registro1102New().fVL_CRED_PIS_EXP = money("3.5");
        t.b.Registro1500New().fPER_APU_CRED = 12023;
        t.b.Registro1501New().fCST_COFINS = cst;
        EXPECT_EQ(t.linhas("1102"), comRateio ? QStringList{"|1102|||3,50|"} : QStringList()) << cst;
        EXPECT_EQ(t.linhas("1502"), comRateio ? QStringList{"|1502||||"} : QStringList()) << cst;
        // The counter must follow the lines written and not the records held, or the totals of the
        // file would count a line that is not there.
        EXPECT_EQ(t.b.Contador("1102"), comRateio ? 1 : 0);
        EXPECT_EQ(t.b.Contador("1502"), comRateio ? 1 : 0);
    }
}

TEST(EpcBloco1, TheFillsThatDifferBetweenRecords)
{
    Bloco1 t;
    TRegistro1200& pis = t.b.Registro1200New();
    pis.fPER_APUR_ANT = 22024;
    t.b.Registro1210New().fALIQ_PIS = money("1.65");
    TRegistro1220& credito = t.b.Registro1220New();
    // The period is a number with the month in front, so 12024 loses the leading zero of January
    // 2024. The line gives it back as 012024, and the origin 1 likewise becomes 01.
    credito.fPER_APU_CRED = 12024;
    credito.fORIG_CRED = 1;
    credito.fCOD_CRED = 101;
    t.b.Registro1600New();
    TRegistro1610& cofins = t.b.Registro1610New();
    cofins.fALIQ_COFINS = money("7.6");
    cofins.fVL_BC_COFINS = money("100");
    // The first 1900 is left without a CFOP and the second gets 5102, to show that a CFOP of zero
    // is written empty and not as a number.
    t.b.Registro1900New();
    TRegistro1900& comCfop = t.b.Registro1900New();
    comCfop.fCFOP = 5102;
    TRegistro1010& processo = t.b.Registro1010New();
    processo.fIND_NAT_ACAO = 2;
    TRegistro1011& operacao = t.b.Registro1011New();
    operacao.fCST_PIS = 1;
    operacao.fALIQ_PIS = money("1.65");
    operacao.fVL_PIS = money("16.5");
    operacao.fVL_BC_COFINS = money("1000");

    // The same kind of field has different decimals by record. The rate has two here, 1,65, and
    // four in 1610 and 1011. The base has three in 1610, 100,000, and four in 1011, 1000,0000.
    EXPECT_EQ(t.campo("1210", 7), "1,65");
    EXPECT_EQ(t.linhas("1610"), QStringList{"|1610||01|||0,00|100,000|7,6000|0,00|||"});
    EXPECT_EQ(t.linhas("1220"), QStringList{"|1220|012024|01|101|0,00|"});
    // Sections are taken by hand because campo() looks only at the first line of a record, and the
    // second 1900 is needed too. Section 11 is the tenth field after the record's name.
    EXPECT_EQ(t.linhas("1900").value(0).section('|', 11, 11), "");
    EXPECT_EQ(t.linhas("1900").value(1).section('|', 11, 11), "5102");
    // The CST codes that were not assigned come out as 00 in this record, while the amounts not
    // assigned are empty, except the operation's value, which is 0,00.
    EXPECT_EQ(t.linhas("1011"), QStringList{"|1011||||||0,00|01||1,6500|16,50|00|1000,0000|||00||||00|||||||"});
    EXPECT_EQ(t.campo("1010", 4), "02");
}

TEST(EpcBloco1, RecordsNeedTheirParentAndGoUnderTheLastOne)
{
    Bloco1 t;
    struct Caso {
        std::function<void()> novo;
        const char* registro;
        const char* pai;
    };
    // The chain is three levels deep for the credits: 1102 needs a 1101, which needs a 1100. The
    // entry of the 1102 is used again below by its index 2, so its place in the list matters.
    const Caso casos[] = {
        {[&] { t.b.Registro1011New(); }, "1011", "1010"}, {[&] { t.b.Registro1101New(); }, "1101", "1100"},
        {[&] { t.b.Registro1102New(); }, "1102", "1101"}, {[&] { t.b.Registro1210New(); }, "1210", "1200"},
        {[&] { t.b.Registro1220New(); }, "1220", "1200"}, {[&] { t.b.Registro1501New(); }, "1501", "1500"},
        {[&] { t.b.Registro1502New(); }, "1502", "1501"}, {[&] { t.b.Registro1610New(); }, "1610", "1600"},
        {[&] { t.b.Registro1620New(); }, "1620", "1600"}, {[&] { t.b.Registro1809New(); }, "1809", "1800"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(erroDe(c.novo),
                  QString("O registro %1 deve ser filho do registro %2, e não existe nenhum %2 pai!").arg(c.registro, c.pai))
            << c.registro;
    // A credit without documents has no split either.
    t.b.Registro1100New();
    EXPECT_EQ(erroDe(casos[2].novo), "O registro 1102 deve ser filho do registro 1101, e não existe nenhum 1101 pai!");

    TRegistro1101& primeiro = t.b.Registro1101New();
    TRegistro1101& segundo = t.b.Registro1101New();
    // A 1101 holds a single 1102 and not a list, so the addresses can be compared: the record
    // returned is the one inside the last 1101. The first 1101 is still used after the second is
    // added, so the test relies on records keeping their address.
    EXPECT_EQ(&t.b.Registro1102New(), &segundo.FRegistro1102);
    EXPECT_NE(&t.b.Registro1102New(), &primeiro.FRegistro1102);
    t.b.Registro1800New();
    t.b.Registro1800New();
    t.b.Registro1809New();
    // Two developments and one process: the 1809 must hang from the second 1800 and leave the
    // first without any.
    EXPECT_EQ(t.b.Registro1001().FRegistro1800[0].FRegistro1809.Count(), 0);
    EXPECT_EQ(t.b.Registro1001().FRegistro1800[1].FRegistro1809.Count(), 1);

    t.b.LimpaRegistros();
    EXPECT_TRUE(t.b.Registro1001().FRegistro1100.IsEmpty());
    EXPECT_TRUE(t.b.Registro1001().FRegistro1800.IsEmpty());
    EXPECT_EQ(t.b.QtdLinhas(), 0);
}

void preencheBloco1(TBloco_1& b)
{
    // One record of each type for block 1, shared by its golden test and by the whole-file test.
    // As in block D, each child is created right after its parent, before another parent of the
    // same type could take it.
    TRegistro1010& p1010 = b.Registro1010New();
    p1010.fNUM_PROC = "00012345620244036100";
    p1010.fID_SEC_JUD = "SJSP";
    p1010.fID_VARA = "05";
    p1010.fIND_NAT_ACAO = 1;
    p1010.fDESC_DEC_JUD = "LIMINAR";
    p1010.fDT_SENT_JUD = QDate(2024, 2, 20);
    TRegistro1011& r1011 = b.Registro1011New();
    r1011.fREG_REF = "A100";
    r1011.fCHAVE_DOC = "101";
    r1011.fCOD_PART = "C1";
    r1011.fDT_OPER = QDate(2024, 3, 10);
    r1011.fVL_OPER = money("1000");
    r1011.fCST_PIS = 1;
    r1011.fALIQ_PIS = money("1.65");
    r1011.fVL_PIS = money("16.5");
    r1011.fCST_COFINS = 1;
    r1011.fVL_BC_COFINS = money("1000");
    r1011.fALIQ_COFINS = money("7.6");
    r1011.fVL_COFINS = money("76");
    r1011.fCST_PIS_SUSP = 9;
    r1011.fVL_BC_PIS_SUSP = money("1000");
    r1011.fCST_COFINS_SUSP = 9;
    r1011.fDESC_DOC_OPER = "SUSPENSA";

    TRegistro1020& p1020 = b.Registro1020New();
    p1020.fNUM_PROC = "10880123456202411";
    p1020.fIND_NAT_ACAO = 1;
    p1020.fDT_DEC_ADM = QDate(2024, 1, 31);

    TRegistro1050& aj = b.Registro1050New();
    aj.fDT_REF = QDate(2024, 3, 31);
    aj.fIND_AJ_BC = tcaICMSDestacado;
    aj.fCNPJ = "11222333000181";
    aj.fVL_AJ_TOT = money("180");
    aj.fVL_AJ_CST01 = money("180");
    aj.fIND_APROP = iaaRefPisCofins;
    aj.fNUM_REC = "REC1";

    TRegistro1100& c1100 = b.Registro1100New();
    c1100.fPER_APU_CRED = 12024;
    c1100.fORIG_CRED = 1;
    c1100.fCOD_CRED = 101;
    c1100.fVL_CRED_APU = money("500");
    c1100.fVL_TOT_CRED_APU = money("500");
    c1100.fSD_CRED_DISP_EFD = money("500");
    c1100.fVL_CRED_DESC_EFD = money("120.45");
    // The balance closes with the fields above: 500 available less 120.45 used leaves 379.55.
    c1100.fSLD_CRED_FIM = money("379.55");
    TRegistro1101& d1101 = b.Registro1101New();
    d1101.fCOD_PART = "F1";
    d1101.fCOD_MOD = "55";
    d1101.fSER = "1";
    d1101.fNUM_DOC = 321;
    d1101.fDT_OPER = QDate(2024, 1, 15);
    d1101.fVL_OPER = money("800");
    d1101.fCFOP = 1102;
    d1101.fNAT_BC_CRED = "01";
    // CST 53 is one of those with a split, so the 1102 below is written. Its parts, 10 and 3.20,
    // add up to the 13.20 of this document's PIS, which is 800 at 1.65%.
    d1101.fCST_PIS = 53;
    d1101.fVL_BC_PIS = money("800");
    d1101.fALIQ_PIS = money("1.65");
    d1101.fVL_PIS = money("13.2");
    d1101.fPER_ESCRIT = 12024;
    TRegistro1102& r1102 = b.Registro1102New();
    r1102.fVL_CRED_PIS_TRIB_MI = money("10");
    r1102.fVL_CRED_PIS_NT_MI = money("3.2");

    TRegistro1200& c1200 = b.Registro1200New();
    c1200.fPER_APUR_ANT = 22024;
    c1200.fNAT_CONT_REC = "01";
    c1200.fVL_CONT_APUR = money("100");
    c1200.fVL_CONT_EXT = money("100");
    c1200.fVL_MUL = money("2");
    c1200.fVL_JUR = money("1.05");
    c1200.fDT_RECOL = QDate(2024, 3, 25);
    TRegistro1210& r1210 = b.Registro1210New();
    r1210.fCNPJ = "11222333000181";
    r1210.fDT_OPER = QDate(2024, 2, 10);
    // The base was worked back from the contribution: 6060.61 at 1.65% rounds to 100. The 1610
    // does the same, with 6052.63 at 7.6% rounding to 460.
    r1210.fVL_OPER = money("6060.61");
    r1210.fVL_BC_PIS = money("6060.61");
    r1210.fALIQ_PIS = money("1.65");
    r1210.fVL_PIS = money("100");
    TRegistro1220& r1220 = b.Registro1220New();
    r1220.fPER_APU_CRED = 12024;
    r1220.fORIG_CRED = 1;
    r1220.fCOD_CRED = 101;
    r1220.fVL_CRED = money("0");

    TRegistro1300& r1300 = b.Registro1300New();
    r1300.fIND_NAT_RET = 3;
    // December has two digits, so this period already has the six the file needs, unlike 12024 or
    // 22024, which gain a zero on the left.
    r1300.fPR_REC_RET = 122023;
    r1300.fVL_RET_APU = money("65");
    r1300.fVL_RET_DED = money("65");

    TRegistro1500& c1500 = b.Registro1500New();
    c1500.fPER_APU_CRED = 12024;
    c1500.fORIG_CRED = 1;
    c1500.fCOD_CRED = 101;
    c1500.fVL_CRED_APU = money("2303.4");
    TRegistro1501& d1501 = b.Registro1501New();
    d1501.fCOD_PART = "F1";
    d1501.fCOD_MOD = "55";
    d1501.fNUM_DOC = 321;
    d1501.fCFOP = 1102;
    // CST 50 has no split. The 1502 created below is kept in the tree with its 60.80 but gives
    // neither a line nor a count.
    d1501.fCST_COFINS = 50;
    d1501.fVL_BC_COFINS = money("800");
    d1501.fALIQ_COFINS = money("7.6");
    d1501.fVL_COFINS = money("60.8");
    b.Registro1502New().fVL_CRED_COFINS_EXP = money("60.8");

    TRegistro1600& c1600 = b.Registro1600New();
    c1600.fPER_APUR_ANT = 22024;
    c1600.fVL_CONT_APUR = money("460");
    TRegistro1610& r1610 = b.Registro1610New();
    r1610.fCST_COFINS = stcofinsValorAliquotaNormal;
    r1610.fVL_BC_COFINS = money("6052.63");
    r1610.fALIQ_COFINS = money("7.6");
    r1610.fVL_COFINS = money("460");
    TRegistro1620& r1620 = b.Registro1620New();
    r1620.fPER_APU_CRED = 12024;
    r1620.fORIG_CRED = 1;
    r1620.fCOD_CRED = 201;
    r1620.fVL_CRED = money("46");

    TRegistro1700& r1700 = b.Registro1700New();
    r1700.fIND_NAT_RET = 99;
    r1700.fPR_REC_RET = 22024;
    r1700.fVL_RET_APU = money("300");
    r1700.fSLD_RET = money("300");

    TRegistro1800& r1800 = b.Registro1800New();
    r1800.fINC_IMOB = "RESIDENCIAL SOL";
    r1800.fREC_RECEB_RET = money("100000");
    r1800.fBC_RET = money("100000");
    // The rate is a percentage here as well: 4 on 100000 gives the single payment of 4000.
    r1800.fALIQ_RET = money("4");
    r1800.fVL_REC_UNI = money("4000");
    r1800.fDT_REC_UNI = QDate(2024, 4, 20);
    r1800.fCOD_REC = "4095";
    TRegistro1809& r1809 = b.Registro1809New();
    r1809.fNUM_PROC = "PROC1800";
    r1809.fIND_PROC = opSecexRFB;

    TRegistro1900& r1900 = b.Registro1900New();
    r1900.fCNPJ = "11222333000181";
    r1900.fCOD_MOD = "98";
    r1900.fSER = "E";
    r1900.fCOD_SIT = csffRegular;
    r1900.fVL_TOT_REC = money("15000");
    r1900.fQUANT_DOC = 42;
    r1900.fCST_PIS = stpisValorAliquotaNormal;
    r1900.fCST_COFINS = stcofinsValorAliquotaNormal;
    r1900.fINF_COMPL = "SERVICOS";
}

TEST(EpcBloco1, OneOfEachRecordAgainstItsGoldenFile)
{
    Bloco1 t;
    preencheBloco1(t.b);
    const QString arquivo = QDir(test::tempDir()).filePath("bloco1.txt");
    QFile::remove(arquivo);
    t.b.SetNomeArquivo(arquivo);
    const QStringList linhas = t.escreve();
    // As in block D, the buffer is sent to the file after escreve() has rebuilt it, and the
    // comparison is made with the file read back.
    t.b.WriteBuffer();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    test::expectGolden(f.readAll(), "contributions/bloco_1.txt");

    // The lines returned and the block's own count must agree. They are the twenty records counted
    // below plus the opening and closing ones, the 22 that the whole-file test finds in 1990.
    EXPECT_EQ(t.b.QtdLinhas(), linhas.size());
    // 1502 is held under a 1501 of CST 50, and not filed.
    EXPECT_EQ(contagens(t.b.Contadores()),
              (QStringList{"1010=1", "1011=1", "1020=1", "1050=1", "1100=1", "1101=1", "1102=1", "1200=1",
                           "1210=1", "1220=1", "1300=1", "1500=1", "1501=1", "1600=1", "1610=1", "1620=1",
                           "1700=1", "1800=1", "1809=1", "1900=1"}));
}

// A whole file with blocks D and 1 filled: their lines, counts and 9900
// entries agree with the rest of the file.
TEST(SpedPisCofins, AFileWithBlocksDAnd1Filled)
{
    const QString pasta = QDir(test::tempDir()).filePath("sped_d_1");
    QDir().mkpath(pasta);
    // Here the component itself writes the file, without the Bloco helper, so the counts that
    // escreve() resets by hand come from the normal course of a filing.
    TFisSPEDPisCofins c;
    QStringList erros;
    c.SetOnError([&erros](const QString& m) { erros << m; });
    c.SetDT_INI(QDate(2024, 3, 1));
    c.SetDT_FIN(QDate(2024, 3, 31));
    c.SetPath(pasta);
    c.SetArquivo("SPED_PIS_COFINS.txt");
    TRegistro0000& r0000 = c.Bloco_0().Registro0000New();
    r0000.FCOD_VER = vlVersao320;
    r0000.FNOME = "EMPRESA MODELO LTDA";
    r0000.FCNPJ = "11222333000181";
    r0000.FUF = "SP";
    r0000.FCOD_MUN = 3550308;
    // Both blocks are explicitly opened as having data before they are filled, since the fill
    // functions do not touch the opening record.
    c.Bloco_D().RegistroD001New().FIND_MOV = imComDados;
    preencheBlocoD(c.Bloco_D());
    c.Bloco_1().Registro1001New().FIND_MOV = imComDados;
    preencheBloco1(c.Bloco_1());
    c.SaveFileTXT();

    const QString caminho = pasta + "/SPED_PIS_COFINS.txt";
    // confereArquivo() must find nothing to report, which is an empty list. The checks that follow
    // name the exact totals, so they also catch a block that is consistent in itself but short of
    // a record.
    EXPECT_EQ(confereArquivo(caminho), QStringList());
    const QStringList linhas = linhasDoArquivo(caminho);
    EXPECT_EQ(linhas.filter(QRegularExpression("^\\|D990\\|")), QStringList{"|D990|23|"});
    EXPECT_EQ(linhas.filter(QRegularExpression("^\\|1990\\|")), QStringList{"|1990|22|"});
    // The pattern has no closing bar, so it takes any record starting with 150. A 1502 entry would
    // show up here; its absence confirms that the unfiled split does not reach the totals either.
    EXPECT_EQ(linhas.filter(QRegularExpression("^\\|9900\\|150")), (QStringList{"|9900|1500|1|", "|9900|1501|1|"}));
    // The same open pattern gathers the bill and its children. Each type has one entry with its
    // own count, in the order the records have in the block.
    EXPECT_EQ(linhas.filter(QRegularExpression("^\\|9900\\|D1")),
              (QStringList{"|9900|D100|1|", "|9900|D101|1|", "|9900|D105|1|", "|9900|D111|1|"}));
}

}  // namespace
