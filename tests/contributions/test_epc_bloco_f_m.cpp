// Blocks F and M of the EFD-Contribuições file: the other operations of
// each establishment with the contributions withheld at source, and the
// assessment of the month's PIS and COFINS, with the conditions that leave
// records out and the fills of their fields.
#include "epc_teste.h"
#include "fis_epc_bloco_0.h"
#include "fis_epc_bloco_9.h"
#include "fis_epc_bloco_f.h"
#include "fis_epc_bloco_m.h"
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

// Turns each counter into a text such as "M110=2" and keeps the order of the vector, zeros
// included. A comparison with a fixed list therefore checks three things at once: which records
// are counted, in what order they are listed and how many of each were written.
QStringList contagens(const std::vector<TFisContador>& contadores)
{
    QStringList r;
    for (const TFisContador& c : contadores) r << c.Registro + "=" + QString::number(c.Count);
    return r;
}

// The block as the component sets it up: linked to a block 0 of the
// regime given, for the period that starts on Inicio.
struct BlocoF {
    // Declared ahead of b because b keeps a link to it. Members are destroyed in reverse order, so
    // the linked block 0 outlives the block that reads it.
    TBloco_0 b0;
    TBloco_F b;
    QStringList erros;

    // The defaults, March 2024 and the non-cumulative regime, are a combination in which none of
    // the period and regime rules tested below leaves a record out. A test that passes nothing can
    // therefore expect whatever its own fills ask for.
    explicit BlocoF(QDate inicio = QDate(2024, 3, 1), TFisCodIncTrib regime = codEscrOpIncNaoCumulativo)
    {
        comoOComponente(b);
        // The handler captures this, so a BlocoF has to stay where it was built: in a copy,
        // messages would still go to the list of the first object.
        b.SetOnError([this](const QString& m) { erros << m; });
        b.SetDT_INI(inicio);
        // The last day comes from going one month ahead and one day back, which fits months of any
        // length: 1 March 2024 gives 1 April and then 31 March, and 1 December 2011 gives 31
        // December 2011.
        b.SetDT_FIN(inicio.addMonths(1).addDays(-1));
        b.SetBloco_0(&b0);
        // The regime sits in block 0, not in block F. Block F looks it up through the link while
        // writing, so it has to be set before the first call of escreve.
        b0.Registro0110New().FCOD_INC_TRIB = regime;
    }

    // The block as the component writes it, once.
    QStringList escreve()
    {
        if (!escrito) {
            // Set before the writing starts. If WriteRegistroF001 throws, a later call returns
            // whatever had been written by then instead of appending the block a second time.
            escrito = true;
            b.WriteRegistroF001();
            b.WriteRegistroF990();
        }
        // Later calls return the stored lines, so a test may ask for several record types in a row
        // without doubling lines or counters. For the same reason, records filled after the first
        // call do not appear.
        return b.Conteudo();
    }
    // LimpaRegistros on the block does not touch this flag. A test that writes a second filing
    // with the same fixture has to put it back to false itself.
    bool escrito = false;

    // Picks the lines of one record type, writing the block first if that has not happened yet.
    // The pattern is tied to the start of the line and to the delimiter after the name, so a field
    // further on that holds the same text does not match.
    QStringList linhas(const QString& registro)
    {
        return escreve().filter(QRegularExpression("^\\|" + registro + "\\|"));
    }
};

// Two withholdings cover both ends of the fill. The first shows the formats: date as day, month
// and year, base with four decimals, other values with two. The second shows what unset fields
// become: an empty date and empty texts, but zero amounts written out as 0,0000 and 0,00.
TEST(EpcBlocoF, TheWithholdingAsTheGeneratorFillsIt)
{
    BlocoF t;
    t.b.RegistroF010New().fCNPJ = "11222333000181";
    TRegistroF600& r = t.b.RegistroF600New();
    r.FIND_NAT_RET = indRetPesJuridicasDireitoPri;
    r.FDT_RET = QDate(2024, 3, 15);
    r.FVL_BC_RET = money("1000");
    r.FVL_RET = money("36.5");
    // inrNenhum has to come out as an empty field, not as a digit. In the expected line it is the
    // second of the two empty fields before X, the first being the revenue code that was not
    // filled.
    r.FIND_NAT_REC = inrNenhum;
    // "X" is no CNPJ, yet it is expected in the line unchanged: this field is written as it was
    // filled.
    r.FCNPJ = "X";
    r.FVL_RET_PIS = money("6.5");
    r.FVL_RET_COFINS = money("30");
    r.FIND_DEC = "0";
    TRegistroF600& semData = t.b.RegistroF600New();
    semData.FIND_NAT_RET = indOutrasRetencoes;
    semData.FIND_NAT_REC = inrCumulativa;
    semData.FCOD_REC = "5979";
    EXPECT_EQ(t.linhas("F600"), (QStringList{"|F600|03|15032024|1000,0000|36,50|||X|6,50|30,00|0|",
                                             "|F600|99||0,0000|0,00|5979|1||0,00|0,00||"}));
    // The counter follows the lines written, and both withholdings count although the second has
    // no date and no amounts.
    EXPECT_EQ(t.b.Contador("F600"), 2);
}

// Pins the text of each nature one by one, because the codes do not follow the position in the
// list: after 05 comes 99. The nature of the revenue is checked on its conversion function
// directly, without a block.
TEST(EpcBlocoF, TheCodesOfAWithholding)
{
    const std::pair<TFisIndNatRetFonte, const char*> naturezas[] = {
        {indRetOrgAutarquiasFundFederais, "01"}, {indRetEntAdmPublicaFederal, "02"},
        {indRetPesJuridicasDireitoPri, "03"},    {indRecolhimentoSociedadeCoop, "04"},
        {indRetFabricanteMaqVeiculos, "05"},     {indOutrasRetencoes, "99"},
    };
    for (const auto& [natureza, codigo] : naturezas) {
        // A new block for each nature, since the fixture writes once and would go on returning the
        // line of the first one.
        BlocoF t;
        t.b.RegistroF010New().fCNPJ = "11222333000181";
        t.b.RegistroF600New().FIND_NAT_RET = natureza;
        // Lines begin with a delimiter, so section 0 is empty, section 1 is the record name and
        // section 2 the first field. value(0) yields an empty text when no line was written, which
        // makes the comparison fail instead of reading past the end of the list.
        EXPECT_EQ(t.linhas("F600").value(0).section('|', 2, 2), codigo);
    }
    // The last pair is a number outside the listed natures. It has to give an empty text just as
    // inrNenhum does.
    const std::pair<TFisIndNatRec, const char*> receitas[] = {
        {inrNaoCumulativa, "0"}, {inrCumulativa, "1"}, {inrNenhum, ""}, {static_cast<TFisIndNatRec>(5), ""}};
    for (const auto& [natureza, codigo] : receitas) EXPECT_EQ(IndNatRecToStr(natureza), codigo);
}

// Contrasts a block marked as without data, where the filled records are dropped, with a block
// that holds an establishment and nothing below it, where the establishment is still written.
TEST(EpcBlocoF, ABlockWithoutDataAndAnEstablishmentAlone)
{
    BlocoF sem;
    sem.b.RegistroF010New().fCNPJ = "11222333000181";
    sem.b.RegistroF600New().FVL_RET = money("10");
    // The mark is set after the records were filled and still wins over them: neither the
    // establishment nor its withholding is written or counted. F990 gives 2 because it counts the
    // opening line and itself.
    sem.b.RegistroF001New().FIND_MOV = imSemDados;
    EXPECT_EQ(sem.escreve(), (QStringList{"|F001|1|", "|F990|2|"}));
    for (const TFisContador& c : sem.b.Contadores()) EXPECT_EQ(c.Count, 0) << c.Registro.toStdString();

    BlocoF so;
    so.b.RegistroF010New().fCNPJ = "11222333000181";
    EXPECT_EQ(so.escreve(), (QStringList{"|F001|0|", "|F010|11222333000181|", "|F990|3|"}));
    EXPECT_EQ(so.b.Contador("F010"), 1);
    // The component lists F010 once in block 9.
    TBloco_9 b9;
    // Block 9 receives all 24 counters but makes an entry just for the one above zero. The opening
    // and closing lines of the block are not among the counters, which is why a single entry is
    // expected.
    b9.AdicionaContadores(so.b.Contadores());
    ASSERT_EQ(b9.Registro9900().Count(), 1);
    EXPECT_EQ(b9.Registro9900()[0].fREG_BLC, "F010");
    EXPECT_EQ(b9.Registro9900()[0].fQTD_REG_BLC, 1);
}

// Covers two separate rules: a child record cannot be created before its parent, and an invalid
// CNPJ is reported without stopping the writing.
TEST(EpcBlocoF, TheEstablishmentIsCheckedAndRecordsNeedTheirParent)
{
    BlocoF t;
    // The calls are kept as functions so that the same ones can be tried twice, first with no
    // establishment and then with one. The second round picks them by position, so inserting a
    // record in the middle of this list shifts the indexes used there.
    const std::function<void()> semPai[] = {
        [&] { t.b.RegistroF100New(); }, [&] { t.b.RegistroF111New(); }, [&] { t.b.RegistroF120New(); },
        [&] { t.b.RegistroF129New(); }, [&] { t.b.RegistroF130New(); }, [&] { t.b.RegistroF139New(); },
        [&] { t.b.RegistroF150New(); }, [&] { t.b.RegistroF200New(); }, [&] { t.b.RegistroF205New(); },
        [&] { t.b.RegistroF210New(); }, [&] { t.b.RegistroF211New(); }, [&] { t.b.RegistroF500New(); },
        [&] { t.b.RegistroF509New(); }, [&] { t.b.RegistroF510New(); }, [&] { t.b.RegistroF519New(); },
        [&] { t.b.RegistroF525New(); }, [&] { t.b.RegistroF550New(); }, [&] { t.b.RegistroF559New(); },
        [&] { t.b.RegistroF560New(); }, [&] { t.b.RegistroF569New(); }, [&] { t.b.RegistroF600New(); },
        [&] { t.b.RegistroF700New(); }, [&] { t.b.RegistroF800New(); },
    };
    // The parent is looked up as the last item of its list. On an empty list that index is -1, and
    // the message shows it.
    for (const auto& novo : semPai) EXPECT_EQ(erroDe(novo), "Índice da lista fora dos limites (-1)");
    // With the establishment, the deeper ones still need theirs.
    t.b.RegistroF010New().fCNPJ = "1122233300018";
    // The positions stand for F111, F129, F139, F205, F210, F211, F509, F519, F559 and F569, the
    // records that hang from another record below the establishment. The establishment alone is
    // not enough for them.
    for (const auto& novo : {semPai[1], semPai[3], semPai[5], semPai[8], semPai[9], semPai[10], semPai[12],
                             semPai[14], semPai[17], semPai[19]})
        EXPECT_EQ(erroDe(novo), "Índice da lista fora dos limites (-1)");
    // A failed call must not create the missing parent on the way: after F111 was refused there is
    // still no F100.
    EXPECT_EQ(t.b.RegistroF001().FRegistroF010[0].FRegistroF100.Count(), 0);

    // A CNPJ that fails its check is reported as it was filled and written
    // padded to 14 digits; without a handler the line is written alike.
    EXPECT_EQ(t.linhas("F010"), QStringList{"|F010|01122233300018|"});
    // The CNPJ was a plain assignment, so the check runs while the block is written. The messages
    // have to be compared after the lines were asked for, or the list would still be empty. The
    // message quotes the 13 digits as filled, while the line carries a leading zero.
    EXPECT_EQ(t.erros, QStringList{"(F-010) ESTABELECIMENTO: O CNPJ \"1122233300018\" digitado é inválido!"});
    BlocoF semAviso;
    // An empty handler has to be accepted: the same invalid kind of value then goes by without a
    // message. This one has 15 digits and is cut to the first 14, the opposite case of the padding
    // above.
    semAviso.b.SetOnError({});
    semAviso.b.RegistroF010New().fCNPJ = "123456789012345";
    EXPECT_EQ(semAviso.linhas("F010"), QStringList{"|F010|12345678901234|"});
}

// Records are created without naming their parent, so the order of the calls decides where they
// go. Two establishments and three sales show that a new record goes to the latest branch and
// leaves the earlier ones alone.
TEST(EpcBlocoF, NewRecordsGoUnderTheLastParent)
{
    BlocoF t;
    t.b.RegistroF010New().fCNPJ = "11222333000181";
    t.b.RegistroF200New().FIND_OPER = "01";
    t.b.RegistroF010New().fCNPJ = "44555666000199";
    t.b.RegistroF200New().FIND_OPER = "02";
    TRegistroF200& segunda = t.b.RegistroF200New();
    TRegistroF205& custo = t.b.RegistroF205New();
    // F205 is a single part of its sale, not a list. Asking for a new one returns the part that is
    // already there, so a second call gives the same object and would overwrite the earlier fill.
    EXPECT_EQ(&custo, &segunda.FRegistroF205);
    EXPECT_EQ(&t.b.RegistroF205New(), &custo);
    // Goes under the second sale of the second establishment. The counts below check its two
    // neighbours: the first sale of that establishment has no F210, and the second one has exactly
    // one.
    t.b.RegistroF210New();
    const TRegistroF001& f001 = t.b.RegistroF001();
    EXPECT_EQ(f001.FRegistroF010[0].FRegistroF200.Count(), 1);
    EXPECT_EQ(f001.FRegistroF010[1].FRegistroF200.Count(), 2);
    EXPECT_EQ(f001.FRegistroF010[1].FRegistroF200[0].FRegistroF210.Count(), 0);
    EXPECT_EQ(f001.FRegistroF010[1].FRegistroF200[1].FRegistroF210.Count(), 1);
}

// The rules that leave records out.
TEST(EpcBlocoF, RecordsLeftOutByRegimePeriodOrKind)
{
    // One combination of period and regime with what it should write. The records filled are the
    // same in all cases, so a difference between two rows comes from the rules alone.
    struct Caso {
        const char* nome;
        QDate inicio;
        TFisCodIncTrib regime;
        QStringList registros;  // the record types written, in order
        QStringList contadores;  // the counters above 0
    };
    // Two rules show up in the rows. F205 is missing under the purely cumulative regime and
    // present when both regimes apply. Before January 2012 F500, F510, F525, F550 and F559 are
    // missing, while F560 is still written; the December and January rows stand on either side of
    // that limit.
    const Caso casos[] = {
        {"non-cumulative in 2024", QDate(2024, 3, 1), codEscrOpIncNaoCumulativo,
         {"F001", "F010", "F200", "F205", "F210", "F210", "F211", "F500", "F510", "F525", "F550", "F559", "F559",
          "F560", "F990"},
         {"F010=1", "F200=1", "F205=1", "F210=2", "F211=1", "F500=1", "F510=1", "F525=1", "F550=1", "F559=2",
          "F560=1"}},
        {"both regimes in 2024", QDate(2024, 3, 1), codEscrOpIncAmbos,
         {"F001", "F010", "F200", "F205", "F210", "F210", "F211", "F500", "F510", "F525", "F550", "F559", "F559",
          "F560", "F990"},
         {"F010=1", "F200=1", "F205=1", "F210=2", "F211=1", "F500=1", "F510=1", "F525=1", "F550=1", "F559=2",
          "F560=1"}},
        {"cumulative", QDate(2024, 3, 1), codEscrOpIncCumulativo,
         {"F001", "F010", "F200", "F210", "F210", "F211", "F500", "F510", "F525", "F550", "F559", "F559", "F560",
          "F990"},
         {"F010=1", "F200=1", "F210=2", "F211=1", "F500=1", "F510=1", "F525=1", "F550=1", "F559=2", "F560=1"}},
        {"December 2011", QDate(2011, 12, 1), codEscrOpIncNaoCumulativo,
         {"F001", "F010", "F200", "F205", "F210", "F210", "F211", "F560", "F990"},
         {"F010=1", "F200=1", "F205=1", "F210=2", "F211=1", "F560=1"}},
        {"January 2012", QDate(2012, 1, 1), codEscrOpIncNaoCumulativo,
         {"F001", "F010", "F200", "F205", "F210", "F210", "F211", "F500", "F510", "F525", "F550", "F559", "F559",
          "F560", "F990"},
         {"F010=1", "F200=1", "F205=1", "F210=2", "F211=1", "F500=1", "F510=1", "F525=1", "F550=1", "F559=2",
          "F560=1"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        BlocoF t(c.inicio, c.regime);
        t.b.RegistroF010New().fCNPJ = "11222333000181";
        // No F205 is created here, yet it is expected in the rows: it exists as part of the sale
        // and is written with it whenever the regime allows.
        t.b.RegistroF200New();
        t.b.RegistroF210New();
        t.b.RegistroF210New();
        t.b.RegistroF211New();
        t.b.RegistroF500New();
        // Filled on purpose together with F519 and F569 further down. Their counters must stay at
        // 0 and their names must not turn up among the lines.
        t.b.RegistroF509New();
        t.b.RegistroF510New();
        t.b.RegistroF519New();
        t.b.RegistroF525New();
        t.b.RegistroF550New();
        t.b.RegistroF559New();
        t.b.RegistroF559New();
        t.b.RegistroF560New();
        t.b.RegistroF569New();
        QStringList escritos;
        const QStringList linhas = t.escreve();
        for (const QString& l : linhas) escritos << l.section('|', 1, 1);
        // Compared as one joined text so that a failure prints both sequences in a readable form.
        EXPECT_EQ(escritos.join(' ').toStdString(), c.registros.join(' ').toStdString());
        // The closing record counts itself as well as the opening one. The first case has 15 lines
        // and so ends in F990 with 15; December 2011 has 9.
        EXPECT_EQ(linhas.last(), QString("|F990|%1|").arg(linhas.size()));
        QStringList acima;
        for (const TFisContador& k : t.b.Contadores())
            if (k.Count > 0) acima << k.Registro + "=" + QString::number(k.Count);
        EXPECT_EQ(acima.join(' ').toStdString(), c.contadores.join(' ').toStdString());
        // The processes of the cash revenues are never written or counted.
        for (const char* r : {"F509", "F519", "F569"}) EXPECT_EQ(t.b.Contador(r), 0) << r;
    }
}

// The link is needed just for the rule that asks for it. A block without a sale can be written
// with no block 0, and one with a sale stops with a message rather than guessing a regime.
TEST(EpcBlocoF, TheRegimeIsReadThroughTheLinkToBlock0)
{
    BlocoF t;
    // Undoes the link made by the fixture.
    t.b.SetBloco_0(nullptr);
    t.b.RegistroF010New().fCNPJ = "11222333000181";
    t.b.RegistroF600New();
    // Nothing asks for the regime without a sale of a real-estate unit.
    EXPECT_EQ(t.escreve().size(), 4);

    BlocoF s;
    s.b.SetBloco_0(nullptr);
    s.b.RegistroF010New().fCNPJ = "11222333000181";
    s.b.RegistroF200New();
    // Calls the block itself instead of escreve, so that erroDe sees the error of the opening
    // record and nothing else is tried after it.
    EXPECT_EQ(erroDe([&] { s.b.WriteRegistroF001(); }), "O bloco F não está ligado ao bloco 0.");
}

// A CFOP is padded with zeros to four digits, so 12 becomes 0012. The exception is zero, which
// means not filled: three of the records leave the field empty, and F510 writes 0000.
TEST(EpcBlocoF, TheCfopOfTheRevenues)
{
    struct Caso {
        std::int32_t cfop;
        const char* f500;
        const char* f510;
        const char* f550;
        const char* f560;
    };
    for (const Caso& c : {Caso{0, "", "0000", "", ""}, Caso{5102, "5102", "5102", "5102", "5102"},
                          Caso{12, "0012", "0012", "0012", "0012"}}) {
        BlocoF t;
        t.b.RegistroF010New().fCNPJ = "11222333000181";
        t.b.RegistroF500New().FCFOP = c.cfop;
        t.b.RegistroF510New().FCFOP = c.cfop;
        t.b.RegistroF550New().FCFOP = c.cfop;
        t.b.RegistroF560New().FCFOP = c.cfop;
        const QStringList l = t.escreve();
        // Stops the test here if a line is missing, because the checks below read fixed positions:
        // after F001 and F010 the four revenues are at 2 to 5.
        ASSERT_EQ(l.size(), 7);
        // CFOP is the 14th field of the four.
        EXPECT_EQ(l[2].section('|', 14, 14), c.f500) << l[2].toStdString();
        EXPECT_EQ(l[3].section('|', 14, 14), c.f510) << l[3].toStdString();
        EXPECT_EQ(l[4].section('|', 14, 14), c.f550) << l[4].toStdString();
        EXPECT_EQ(l[5].section('|', 14, 14), c.f560) << l[5].toStdString();
    }
}

// The processes of most records share one form, while F559 has its own: its number is padded with
// zeros to 20 digits, and a missing origin is written as 0 where the others leave the field empty.
TEST(EpcBlocoF, ProcessesOfEveryOrigin)
{
    const std::tuple<TFisOrigemProcesso, const char*, const char*> casos[] = {
        {opJusticaFederal, "1", "1"}, {opSecexRFB, "3", "3"}, {opOutros, "9", "9"}, {opNenhum, "", "0"}};
    for (const auto& [origem, comum, f559] : casos) {
        BlocoF t;
        t.b.RegistroF010New().fCNPJ = "11222333000181";
        t.b.RegistroF100New();
        // The braces fill the number and the origin in one go, in the order the record declares
        // them. Each process follows its own parent directly, because it attaches to the latest
        // one.
        t.b.RegistroF111New() = {"1234567", origem};
        t.b.RegistroF120New();
        t.b.RegistroF129New() = {"1234567", origem};
        t.b.RegistroF130New();
        t.b.RegistroF139New() = {"1234567", origem};
        t.b.RegistroF200New();
        t.b.RegistroF211New() = {"1234567", origem};
        t.b.RegistroF550New();
        t.b.RegistroF559New() = {"1234567", origem};
        for (const char* r : {"F111", "F129", "F139", "F211"})
            EXPECT_EQ(t.linhas(r), QStringList{QString("|%1|1234567|%2|").arg(r, comum)});
        // The number 1234567 has 7 digits and so gets 13 zeros in front.
        EXPECT_EQ(t.linhas("F559"), QStringList{QString("|F559|00000000000001234567|%1|").arg(f559)});
    }
    // A number longer than 20 is cut.
    BlocoF t;
    t.b.RegistroF010New().fCNPJ = "11222333000181";
    t.b.RegistroF550New();
    t.b.RegistroF559New().fNUM_PROC = "1234567890123456789012";
    // The 22 digits lose their last two. No origin was set here, and the line carries 1, so an
    // unset origin is not the same as opNenhum, which gives 0.
    EXPECT_EQ(t.linhas("F559"), QStringList{"|F559|12345678901234567890|1|"});
}

// Checks decimals and rounding, and the defaults of whole lines. The amounts are not worked out by
// the block: the COFINS rate of 7.6 is written next to an amount of 0,00 because none was filled.
TEST(EpcBlocoF, RatesAndValuesOfTheirFills)
{
    BlocoF t;
    t.b.RegistroF010New().fCNPJ = "11222333000181";
    TRegistroF100& op = t.b.RegistroF100New();
    op.FALIQ_PIS = money("1.65");
    // Bases have four decimals, so 123.456 is written as 123,4560 without loss.
    op.FVL_BC_PIS = money("123.456");
    op.FALIQ_COFINS = money("7.6");
    // Exactly half a cent. It has to come out as 2,01; rounding to the even digit would give 2,00.
    op.FVL_PIS = money("2.005");
    t.b.RegistroF120New().fALIQ_PIS = money("0.65");
    // The zero is filled explicitly here and in the next record a real amount is, so that the pair
    // shows the field is empty because of the zero and not because F130 leaves it out altogether.
    t.b.RegistroF130New().fPARC_OPER_NAO_BC_CRED = money("0");
    t.b.RegistroF130New().fPARC_OPER_NAO_BC_CRED = money("12.5");
    TRegistroF800& s = t.b.RegistroF800New();
    s.FCOD_CRED = ccREOutros;
    s.FPER_CRED_CIS = money("100");
    const QStringList l = t.escreve();
    EXPECT_EQ(l[2], "|F100|0||||0,00|01|123,4560|1,6500|2,01|01|0,0000|7,6000|0,00||0||||");
    // F120 writes a zero part outside the base, F130 leaves it empty.
    EXPECT_EQ(l[3], "|F120||01|0|1|0,00|0,00|01|0,00|0,6500|0,00|01|0,00|0,0000|0,00||||");
    EXPECT_EQ(l[4], "|F130||01|0|1||0,00||0,00|1|01|0,00|0,0000|0,00|01|0,00|0,0000|0,00||||");
    // Section 8 is the part outside the base, the same place that is empty in the line before.
    EXPECT_EQ(l[5].section('|', 8, 8), "12,50");
    EXPECT_EQ(l[6], "|F800|||||399|0,00|0,00|100,00|");
}

// Checks three code tables in one block. The lists that drive the fill also build the expected
// texts, so a new code needs one more pair and nothing else.
TEST(EpcBlocoF, TheCodesOfTheCreditsAndDeductions)
{
    const std::pair<TFisCodCred, const char*> creditos[] = {
        {ccRTMIAliqBasica, "101"}, {ccRTMIPreAgroindustria, "106"}, {ccRTMIImportacao, "108"},
        {ccRTMIOutros, "199"},     {ccRNTMIImportacao, "208"},      {ccREPreAgroindustriaPCR, "307"},
        {ccREOutros, "399"},
    };
    const std::pair<TFisIndOrigemDiversas, const char*> origens[] = {
        {indCredPreMed, "01"}, {indCredAdmRegCumulativoBeb, "02"}, {indContribSTZFM, "03"},
        {indSTNaoOCFatoGeradorPres, "04"}, {indOutrasDeducoes, "99"}};
    const std::pair<TFisInd_Rec, const char*> composicoes[] = {
        {crCliente, "01"}, {crAdministradora, "02"}, {crTituloDeCredito, "03"},
        {crDocumentoFiscal, "04"}, {crItemVendido, "05"}, {crOutros, "99"}};
    BlocoF t;
    t.b.RegistroF010New().fCNPJ = "11222333000181";
    for (const auto& [c, codigo] : creditos) t.b.RegistroF800New().FCOD_CRED = c;
    for (const auto& [o, codigo] : origens) {
        TRegistroF700& d = t.b.RegistroF700New();
        d.FIND_ORI_DED = o;
        // Ties a different nature to the last origin, so that both values of the second field
        // appear: the first four deductions end in 0 and the last one in 1.
        d.FIND_NAT_DED = o == indOutrasDeducoes ? indAcumulativa : indNaoAcumulativa;
    }
    for (const auto& [c, codigo] : composicoes) t.b.RegistroF525New().FIND_REC = c;
    const QStringList linhas = t.escreve();
    QStringList f800, f700, f525;
    for (const QString& l : linhas) {
        // The records are written in the order of the layout, with F525 before F700 and F800, not
        // in the order they were filled. Sorting the lines by type makes the comparison
        // independent of that while keeping the order within a type.
        if (l.startsWith("|F800|")) f800 << l.section('|', 6, 6);
        // Takes sections 2 and 3 together, which gives origin and nature in one text such as
        // "99|1".
        if (l.startsWith("|F700|")) f700 << l.section('|', 2, 3);
        if (l.startsWith("|F525|")) f525 << l.section('|', 3, 3);
    }
    QStringList esperado800, esperado700, esperado525;
    for (const auto& [c, codigo] : creditos) esperado800 << codigo;
    for (const auto& [o, codigo] : origens) esperado700 << QString(codigo) + (o == indOutrasDeducoes ? "|1" : "|0");
    for (const auto& [c, codigo] : composicoes) esperado525 << codigo;
    EXPECT_EQ(f800, esperado800);
    EXPECT_EQ(f700, esperado700);
    EXPECT_EQ(f525, esperado525);
}

// One record of every type, each field filled as its record's rules ask;
// the golden file was written by hand from those rules.
void preencheUmDeCada(TBloco_F& b)
{
    // Has to come first, since the other records attach to the last establishment. Below, each
    // child is likewise created right after its parent. Changing a value or the order here changes
    // the output and so requires the same change in the golden file.
    b.RegistroF010New().fCNPJ = "11222333000181";

    TRegistroF100& op = b.RegistroF100New();
    op.FIND_OPER = indRepReceitaAuferida;
    op.FCOD_PART = "P1";
    op.FCOD_ITEM = "I1";
    op.FDT_OPER = QDate(2024, 3, 10);
    op.FVL_OPER = money("1000");
    op.FVL_BC_PIS = money("1000");
    op.FALIQ_PIS = money("1.65");
    op.FVL_PIS = money("16.5");
    op.FVL_BC_COFINS = money("1000");
    op.FALIQ_COFINS = money("7.6");
    op.FVL_COFINS = money("76");
    op.FIND_ORIG_CRED = opcVazio;
    op.FCOD_CTA = "3.01";
    op.FDESC_DOC_OPER = "RECEITA DE ALUGUEL";
    // An origin of opNenhum, so that the golden file also holds an empty origin field; the other
    // processes of these fills have a code.
    b.RegistroF111New() = {"PROC1", opNenhum};

    TRegistroF120& dep = b.RegistroF120New();
    dep.fNAT_BC_CRED = bccMaqCredDepreciacao;
    // The amounts of this record agree with each other: 500 at 1.65 % is 8.25 and at 7.6 % is 38.
    dep.fIDENT_BEM_IMOB = iocMaquinas;
    dep.fVL_OPER_DEP = money("500");
    dep.fCST_PIS = stpisOperCredExcRecTribMercInt;
    dep.fVL_BC_PIS = money("500");
    dep.fALIQ_PIS = money("1.65");
    dep.fVL_PIS = money("8.25");
    dep.fCST_COFINS = stcofinsOperCredExcRecTribMercInt;
    dep.fVL_BC_COFINS = money("500");
    dep.fALIQ_COFINS = money("7.6");
    dep.fVL_COFINS = money("38");
    dep.fCOD_CTA = "1.2.01";
    dep.fCOD_CCUS = "CC1";
    dep.fDESC_BEM_IMOB = "TORNO";
    b.RegistroF129New() = {"PROC2", opSecexRFB};

    TRegistroF130& aq = b.RegistroF130New();
    aq.fNAT_BC_CRED = bccMaqCredAquisicao;
    aq.fIDENT_BEM_IMOB = iocEquipamentos;
    aq.fIND_ORIG_CRED = opcImportacao;
    aq.fIND_UTIL_BEM_IMOB = ubiPrestacaoServicos;
    aq.fMES_OPER_AQUIS = "012024";
    aq.fVL_OPER_AQUIS = money("1200");
    aq.fVL_BC_CRED = money("1200");
    // With twelve instalments the base of the month is a twelfth of the 1200 acquired, that is
    // 100, which gives 1.65 of PIS and 7.60 of COFINS.
    aq.fIND_NR_PARC = inr12Meses;
    aq.fCST_PIS = stpisOperCredExcRecTribMercInt;
    aq.fVL_BC_PIS = money("100");
    aq.fALIQ_PIS = money("1.65");
    aq.fVL_PIS = money("1.65");
    aq.fCST_COFINS = stcofinsOperCredExcRecTribMercInt;
    aq.fVL_BC_COFINS = money("100");
    aq.fALIQ_COFINS = money("7.6");
    aq.fVL_COFINS = money("7.6");
    aq.fCOD_CTA = "1.2.02";
    aq.fDESC_BEM_IMOB = "SERVIDOR";
    b.RegistroF139New() = {"PROC3", opOutros};

    TRegistroF150& est = b.RegistroF150New();
    est.FNAT_BC_CRED = bccEstoqueAberturaBens;
    est.FVL_TOT_EST = money("12000");
    est.FVL_BC_EST = money("12000");
    // The monthly base is again a twelfth: 12000 over 12 is 1000, and at 0.65 % and 3 % it gives
    // the credits of 6.50 and 30.
    est.FVL_BC_MEN_EST = money("1000");
    est.FCST_PIS = stpisCredPresAquiExcRecTribMercInt;
    est.FALIQ_PIS = money("0.65");
    est.FVL_CRED_PIS = money("6.5");
    est.FCST_COFINS = stcofinsCredPresAquiExcRecTribMercInt;
    est.FALIQ_COFINS = money("3");
    est.FVL_CRED_COFINS = money("30");
    est.FDESC_EST = "ESTOQUE DE ABERTURA";
    est.FCOD_CTA = "1.1.04";

    TRegistroF200& venda = b.RegistroF200New();
    venda.FIND_OPER = "01";
    venda.FUNID_IMOB = "01";
    venda.FIDENT_EMP = "EDIFICIO SOL";
    venda.FDESC_UNID_IMOB = "APTO 101";
    venda.FNUM_CONT = "C-55";
    venda.FCPF_CNPJ_ADQU = "12345678909";
    venda.FDT_OPER = QDate(2024, 3, 5);
    venda.FVL_TOT_VEND = money("300000");
    venda.FVL_REC_ACUM = money("100000");
    venda.FVL_TOT_REC = money("10000");
    venda.FVL_BC_PIS = money("10000");
    venda.FALIQ_PIS = money("1.65");
    venda.FVL_PIS = money("165");
    venda.FVL_BC_COFINS = money("10000");
    venda.FALIQ_COFINS = money("7.6");
    venda.FVL_COFINS = money("760");
    // The share received so far: 100000 from before and 10000 in the month, over the 300000 of the
    // sale, is 36.67 %.
    venda.FPERC_REC_RECEB = money("36.67");
    venda.FIND_NAT_EMP = "1";
    venda.FINF_COMP = "UNIDADE VENDIDA NA PLANTA";
    TRegistroF205& inc = b.RegistroF205New();
    inc.FVL_CUS_INC_ACUM_ANT = money("50000");
    inc.FVL_CUS_INC_PER_ESC = money("10000");
    inc.FVL_CUS_INC_ACUM = money("60000");
    inc.FVL_BC_CUS_INC = money("60000");
    inc.FCST_PIS = stpisOperCredExcRecTribMercInt;
    inc.FALIQ_PIS = money("1.65");
    // The credit on the accumulated cost is 60000 at 1.65 %, or 990; less the 660 already used it
    // leaves the 330 of the month. COFINS follows the same path: 4560 less 3040 is 1520.
    inc.FVL_CRED_PIS_ACUM = money("990");
    inc.FVL_CRED_PIS_DESC_ANT = money("660");
    inc.FVL_CRED_PIS_DESC = money("330");
    inc.FCST_COFINS = stcofinsOperCredExcRecTribMercInt;
    inc.FALIQ_COFINS = money("7.6");
    inc.FVL_CRED_COFINS_ACUM = money("4560");
    inc.FVL_CRED_COFINS_DESC_ANT = money("3040");
    inc.FVL_CRED_COFINS_DESC = money("1520");
    TRegistroF210& orc = b.RegistroF210New();
    orc.FVL_CUS_ORC = money("80000");
    orc.FVL_CUS_ORC_AJU = money("80000");
    orc.FVL_BC_CRED = money("8000");
    orc.FCST_PIS = stpisOperCredExcRecTribMercInt;
    orc.FALIQ_PIS = money("1.65");
    orc.FVL_CRED_PIS_UTIL = money("132");
    orc.FCST_COFINS = stcofinsOperCredExcRecTribMercInt;
    orc.FALIQ_COFINS = money("7.6");
    orc.FVL_CRED_COFINS_UTIL = money("608");
    b.RegistroF211New() = {"PROC4", opJusticaFederal};

    TRegistroF500& caixa = b.RegistroF500New();
    caixa.FVL_REC_CAIXA = money("2000");
    caixa.FVL_BC_PIS = money("2000");
    caixa.FALIQ_PIS = money("0.65");
    caixa.FVL_PIS = money("13");
    caixa.FVL_BC_COFINS = money("2000");
    caixa.FALIQ_COFINS = money("3");
    caixa.FVL_COFINS = money("60");
    caixa.FCOD_MOD = "55";
    caixa.FCFOP = 5102;
    caixa.FCOD_CTA = "3.1.01";
    // The text names what must not happen: if this process ever reached the output, the difference
    // from the golden file would show it at once. F519 and F569 below do the same.
    b.RegistroF509New() = {"NAO ESCRITO", opOutros};

    TRegistroF510& caixaQ = b.RegistroF510New();
    caixaQ.FVL_REC_CAIXA = money("500");
    caixaQ.FCST_PIS = stpisQtdeAliquotaUnidade;
    caixaQ.FQUANT_BC_PIS = money("1000");
    // A rate per unit needs its four decimals: 1000 units at 0.0186 give 18.60, and at 0.0858 they
    // give 85.80.
    caixaQ.FALIQ_PIS_QUANT = money("0.0186");
    caixaQ.FVL_PIS = money("18.6");
    caixaQ.FCST_COFINS = stcofinsQtdeAliquotaUnidade;
    caixaQ.FQUANT_BC_COFINS = money("1000");
    caixaQ.FALIQ_COFINS_QUANT = money("0.0858");
    caixaQ.FVL_COFINS = money("85.8");
    caixaQ.FCOD_CTA = "3.1.02";
    // The CFOP is left at zero in this record, which is the case that F510 writes as 0000.
    caixaQ.FINFO_COMPL = "SEM CFOP";
    b.RegistroF519New() = {"NAO ESCRITO", opOutros};

    TRegistroF525& comp = b.RegistroF525New();
    comp.FVL_REC = money("2500");
    comp.FIND_REC = crDocumentoFiscal;
    comp.FCNPJ_CPF = "12345678909";
    comp.FNUM_DOC = "000123";
    comp.FCOD_ITEM = "I1";
    comp.FVL_REC_DET = money("2500");
    comp.FCOD_CTA = "3.1.01";

    TRegistroF550& compet = b.RegistroF550New();
    compet.FVL_REC_COMP = money("3000");
    compet.FVL_DESC_PIS = money("100");
    // Net of the discount: 3000 less 100 is 2900, which at 0.65 % gives 18.85 and at 3 % gives 87.
    compet.FVL_BC_PIS = money("2900");
    compet.FALIQ_PIS = money("0.65");
    compet.FVL_PIS = money("18.85");
    compet.FVL_DESC_COFINS = money("100");
    compet.FVL_BC_COFINS = money("2900");
    compet.FALIQ_COFINS = money("3");
    compet.FVL_COFINS = money("87");
    compet.FCOD_MOD = "65";
    compet.FCOD_CTA = "3.1.03";
    b.RegistroF559New() = {"1234567", opNenhum};

    TRegistroF560& competQ = b.RegistroF560New();
    competQ.FVL_REC_COMP = money("400");
    competQ.FCST_PIS = stpisQtdeAliquotaUnidade;
    competQ.FQUANT_BC_PIS = money("200");
    competQ.FALIQ_PIS_QUANT = money("0.0186");
    competQ.FVL_PIS = money("3.72");
    competQ.FCST_COFINS = stcofinsQtdeAliquotaUnidade;
    competQ.FQUANT_BC_COFINS = money("200");
    competQ.FALIQ_COFINS_QUANT = money("0.0858");
    competQ.FVL_COFINS = money("17.16");
    competQ.FCFOP = 5405;
    competQ.FCOD_CTA = "3.1.04";
    b.RegistroF569New() = {"NAO ESCRITO", opOutros};

    TRegistroF600& ret = b.RegistroF600New();
    ret.FIND_NAT_RET = indRetPesJuridicasDireitoPri;
    ret.FDT_RET = QDate(2024, 3, 15);
    ret.FVL_BC_RET = money("1000");
    // The sum of both parts withheld on 1000: 6.50 of PIS and 30 of COFINS.
    ret.FVL_RET = money("36.5");
    ret.FIND_NAT_REC = inrNenhum;
    ret.FCNPJ = "44555666000199";
    ret.FVL_RET_PIS = money("6.5");
    ret.FVL_RET_COFINS = money("30");
    ret.FIND_DEC = "0";

    TRegistroF700& ded = b.RegistroF700New();
    ded.FIND_ORI_DED = indContribSTZFM;
    ded.FIND_NAT_DED = indAcumulativa;
    ded.FVL_DED_PIS = money("10");
    ded.FVL_DED_COFINS = money("46");
    ded.FVL_BC_OPER = money("1000");
    ded.FCNPJ = "44555666000199";
    ded.FINF_COMP = "DEDUCAO";

    TRegistroF800& suc = b.RegistroF800New();
    suc.FIND_NAT_EVEN = "01";
    suc.FDT_EVEN = QDate(2024, 2, 1);
    suc.FCNPJ_SUCED = "77888999000155";
    suc.FPA_CONT_CRED = "012024";
    suc.FCOD_CRED = ccRNTMIImportacao;
    suc.FVL_CRED_PIS = money("100");
    suc.FVL_CRED_COFINS = money("460");
    suc.FPER_CRED_CIS = money("50");
}

// Compares the saved file as bytes, so encoding and line ends count too, not just the fields. The
// checks after it look at the numbers the block reports about the same writing.
TEST(EpcBlocoF, OneOfEachRecordAgainstItsGoldenFile)
{
    BlocoF t;
    preencheUmDeCada(t.b);
    const QString arquivo = QDir(test::tempDir()).filePath("blocoF.txt");
    // The name is given before writing, and WriteBuffer later saves the lines under it. The file
    // is created in the temporary folder of the tests.
    t.b.SetNomeArquivo(arquivo);
    const QStringList linhas = t.escreve();
    t.b.WriteBuffer();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    test::expectGolden(f.readAll(), "contributions/bloco_f.txt");

    // The CNPJ of this establishment passes its check and the fills cause no other message, so an
    // entry here points to a new check or a changed fill.
    EXPECT_TRUE(t.erros.isEmpty()) << t.erros.join('\n').toStdString();
    EXPECT_EQ(t.b.QtdLinhas(), linhas.size());
    // The full list of 24 counters, in order. The three processes that are not written are listed
    // with 0 instead of being absent.
    EXPECT_EQ(contagens(t.b.Contadores()),
              (QStringList{"F010=1", "F100=1", "F111=1", "F120=1", "F129=1", "F130=1", "F139=1", "F150=1",
                           "F200=1", "F205=1", "F210=1", "F211=1", "F500=1", "F509=0", "F510=1", "F519=0",
                           "F525=1", "F550=1", "F559=1", "F560=1", "F569=0", "F600=1", "F700=1", "F800=1"}));
    // Block 9 lists them in the file component's order, without the three
    // processes that are never written.
    TBloco_9 b9;
    b9.AdicionaContadores(t.b.Contadores());
    QStringList entradas;
    for (int i = 0; i < b9.Registro9900().Count(); ++i) entradas << b9.Registro9900()[i].fREG_BLC;
    EXPECT_EQ(entradas, (QStringList{"F010", "F100", "F111", "F120", "F129", "F130", "F139", "F150", "F200", "F205",
                                     "F210", "F211", "F500", "F510", "F525", "F550", "F559", "F560", "F600", "F700",
                                     "F800"}));
}

// Checks that clearing the block resets lines, counters and records together. If one of them
// survived, the second filing would carry over lines or totals of the first.
TEST(EpcBlocoF, LimpaRegistrosStartsANewFiling)
{
    BlocoF t;
    preencheUmDeCada(t.b);
    t.escreve();
    t.b.LimpaRegistros();
    EXPECT_TRUE(t.b.Conteudo().isEmpty());
    EXPECT_EQ(t.b.QtdLinhas(), 0);
    // The counters go back to zero but stay in the list: block 9 depends on finding them in their
    // order.
    EXPECT_EQ(t.b.Contadores().size(), 24u);
    for (const TFisContador& c : t.b.Contadores()) EXPECT_EQ(c.Count, 0) << c.Registro.toStdString();
    EXPECT_EQ(t.b.RegistroF001().FRegistroF010.Count(), 0);
    // A second filing counts only its own records.
    t.escrito = false;
    // A filled establishment is enough for a second filing. Just three lines are expected, so
    // nothing of the twenty-one record types written before may remain.
    t.b.RegistroF010New().fCNPJ = "11222333000181";
    EXPECT_EQ(t.escreve(), (QStringList{"|F001|0|", "|F010|11222333000181|", "|F990|3|"}));
    EXPECT_EQ(t.b.Contador("F010"), 1);
}

// ---- block M

TFisVariant valor(const char* texto)
{
    return TFisVariant(money(texto));
}

// The block linked to a block 0 of the nature and layout given.
struct BlocoM {
    // Comes before b for the same reason as in BlocoF: the block reads it through a link and must
    // be destroyed first.
    TBloco_0 b0;
    TBloco_M b;
    bool escrito = false;

    explicit BlocoM(TFisVersaoLeiauteSPEDContribuicoes versao = vlVersao320,
                    TFisIndNatPJ natureza = indNatPJSocEmpresariaGeral)
    {
        comoOComponente(b);
        b.SetDT_INI(QDate(2024, 3, 1));
        b.SetDT_FIN(QDate(2024, 3, 31));
        b.SetBloco_0(&b0);
        // Both calls have to reach the same record of block 0. The version decides the layout of
        // M210 and M610, the nature decides whether M211 and M611 are written, and the block reads
        // both while writing.
        b0.Registro0000New().FCOD_VER = versao;
        b0.Registro0000New().FIND_NAT_PJ = natureza;
    }

    // Works like its namesake in BlocoF: the first call writes, later ones return the same lines.
    // After an error, the fixture does not try again, so tests that expect one go on with a new
    // block.
    QStringList escreve()
    {
        if (!escrito) {
            escrito = true;
            b.WriteRegistroM001();
            b.WriteRegistroM990();
        }
        return b.Conteudo();
    }

    QStringList linhas(const QString& registro)
    {
        return escreve().filter(QRegularExpression("^\\|" + registro + "\\|"));
    }

    // The record types in the order their lines were written.
    QStringList ordem()
    {
        QStringList r;
        for (const QString& l : escreve()) r << l.section('|', 1, 1);
        return r;
    }
};

// The month of the issue: revenue 1000.00 of the cumulative regime at
// 0.65 %, nothing withheld, revenue code 810902.
void preencheOMes(TBloco_M& b)
{
    // The total M200 is a single register and the parent of both M205 and M210, so the three fills
    // describe one contribution: 1000 at 0.65 % is 6.50, repeated as debit, as contribution and in
    // the totals.
    TRegistroM200& total = b.RegistroM200New();
    total.FVL_TOT_CONT_CUM_PER = money("6.5");
    total.FVL_CONT_CUM_REC = money("6.5");
    total.FVL_TOT_CONT_REC = money("6.5");
    TRegistroM205& debito = b.RegistroM205New();
    debito.fNUM_CAMPO = "12";
    debito.fCOD_REC = "810902";
    debito.fVL_DEBITO = money("6.5");
    TRegistroM210& c = b.RegistroM210New();
    c.FCOD_CONT = ccAcumAliqBasica;
    c.FVL_REC_BRT = money("1000");
    c.FVL_BC_CONT = money("1000");
    c.FVL_BC_CONT_AJUS = money("1000");
    c.FALIQ_PIS = valor("0.65");
    // An explicit zero, which is written as 0,000. The rate per unit next to it is left unset and
    // shows as the empty field in the expected lines.
    c.FQUANT_BC_PIS = valor("0");
    c.FVL_CONT_APUR = money("6.5");
    c.FVL_CONT_DIFER = valor("0");
    c.FVL_CONT_DIFER_ANT = valor("0");
    c.FVL_CONT_PER = money("6.5");
}

// Runs the same fill through two layouts. In version 3.2.0 the line has the base increase, the
// base reduction and the adjusted base after the base; in 2.0.2 the line goes from the base
// straight to the rate.
TEST(EpcBlocoM, TheMonthsContributionFromFilledRegisters)
{
    BlocoM t;
    preencheOMes(t.b);
    EXPECT_EQ(t.linhas("M200"), QStringList{"|M200|0,00|0,00|0,00|0,00|0,00|0,00|0,00|6,50|0,00|0,00|6,50|6,50|"});
    EXPECT_EQ(t.linhas("M205"), QStringList{"|M205|12|810902|6,50|"});
    EXPECT_EQ(t.linhas("M210"),
              QStringList{"|M210|51|1000,00|1000,00|0,00|0,00|1000,00|0,6500|0,000||6,50|0,00|0,00|0,00|0,00|6,50|"});

    BlocoM antes(vlVersao202);
    preencheOMes(antes.b);
    EXPECT_EQ(antes.linhas("M210"),
              QStringList{"|M210|51|1000,00|1000,00|0,6500|0,000||6,50|0,00|0,00|0,00|0,00|6,50|"});
}

// Fixes where the layout changes: versions up to 2.0.2 have 12 fields, 3.1.0 and later have 15.
// PIS and COFINS must switch together, so both are checked in the same block.
TEST(EpcBlocoM, TheContributionsLayoutByVersion)
{
    const std::pair<TFisVersaoLeiauteSPEDContribuicoes, int> versoes[] = {
        {vlVersao100, 12}, {vlVersao101, 12}, {vlVersao200, 12}, {vlVersao201, 12},
        {vlVersao202, 12}, {vlVersao310, 15}, {vlVersao320, 15},
    };
    for (const auto& [versao, campos] : versoes) {
        BlocoM t(versao);
        TRegistroM210& pis = t.b.RegistroM210New();
        // The four amounts differ from one another, so two swapped fields would be noticed. They
        // also agree: 100 plus 1 less 2 is 99.
        pis.FVL_BC_CONT = money("100");
        pis.FVL_AJUS_ACRES_BC_PIS = money("1");
        pis.FVL_AJUS_REDUC_BC_PIS = money("2");
        pis.FVL_BC_CONT_AJUS = money("99");
        pis.FALIQ_PIS = valor("1.65");
        TRegistroM610& cofins = t.b.RegistroM610New();
        cofins.FVL_BC_CONT = money("100");
        cofins.FVL_AJUS_ACRES_BC_COFINS = money("1");
        cofins.FVL_AJUS_REDUC_BC_COFINS = money("2");
        cofins.FVL_BC_CONT_AJUS = money("99");
        cofins.FALIQ_COFINS = valor("7.6");
        for (const auto& [registro, aliquota] : {std::pair{"M210", "1,6500"}, std::pair{"M610", "7,6000"}}) {
            const QString l = t.linhas(registro).value(0);
            SCOPED_TRACE(l.toStdString());
            // The fields after the record name, the closing delimiter aside.
            EXPECT_EQ(l.count('|') - 2, campos);
            if (campos == 15) {
                EXPECT_EQ(l.section('|', 4, 8), QString("100,00|1,00|2,00|99,00|") + aliquota);
            } else {
                EXPECT_EQ(l.section('|', 4, 5), QString("100,00|") + aliquota);
            }
        }
    }
}

// A variant may hold a decimal, a floating number, an integer, null, nothing or a text. Numbers
// are formatted to the decimals of their field, null and nothing are written empty, and a text is
// an error.
TEST(EpcBlocoM, VariantsOfTheContributionAndTheirFills)
{
    BlocoM t;
    TRegistroM210& c = t.b.RegistroM210New();
    c.FALIQ_PIS = TFisVariant(0.65);
    c.FQUANT_BC_PIS = TFisVariant(0.0);
    c.FALIQ_PIS_QUANT = TFisVariant::Null();
    c.FVL_CONT_DIFER = TFisVariant(2);
    // Reads like a number, but it is a text, and the block refuses it instead of converting it.
    // The message does not say which field was at fault.
    c.FVL_CONT_DIFER_ANT = TFisVariant("1,5");
    EXPECT_EQ(erroDe([&] { t.escreve(); }), "Parâmetro \"Value\" não possui um valor numérico.");

    // A new block with the same fills except the text, because the first one stopped halfway. It
    // shows that the text alone caused the error: the integer 2 is written as 2,00 and the field
    // left out stays empty.
    BlocoM u;
    TRegistroM210& d = u.b.RegistroM210New();
    d.FALIQ_PIS = TFisVariant(0.65);
    d.FQUANT_BC_PIS = TFisVariant(0.0);
    d.FALIQ_PIS_QUANT = TFisVariant::Null();
    d.FVL_CONT_DIFER = TFisVariant(2);
    EXPECT_EQ(u.linhas("M210"),
              QStringList{"|M210|01|0,00|0,00|0,00|0,00|0,00|0,6500|0,000||0,00|0,00|0,00|2,00||0,00|"});
    // The credit's variants: a base left without value and a text where a
    // number is wanted.
    BlocoM v;
    v.b.RegistroM100New().FVL_CRED_DESC = TFisVariant("dez");
    EXPECT_EQ(erroDe([&] { v.escreve(); }), "Parâmetro \"Value\" não possui um valor numérico.");
    BlocoM w;
    w.b.RegistroM100New().FALIQ_PIS = TFisVariant(1.65);
    // The rate is the one variant that was set. Base, quantity, rate per unit and discounted
    // credit are empty, while the plain amounts of the same record show 0,00.
    EXPECT_EQ(w.linhas("M100"), QStringList{"|M100||0||1,6500|||0,00|0,00|0,00|0,00|0,00|0||0,00|"});
}

// M200 and M600 are written with zeros even when nothing was filled, so the smallest block with
// data has four lines. Marked as without data, the block drops them too, along with what was
// filled.
TEST(EpcBlocoM, ABlockWithDataButNothingFilledAndOneWithout)
{
    BlocoM t;
    EXPECT_EQ(t.escreve(), (QStringList{"|M001|0|",
                                        "|M200|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
                                        "|M600|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
                                        "|M990|4|"}));
    for (const TFisContador& c : t.b.Contadores())
        EXPECT_EQ(c.Count, c.Registro == "M200" || c.Registro == "M600" ? 1 : 0) << c.Registro.toStdString();

    BlocoM sem;
    preencheOMes(sem.b);
    sem.b.RegistroM350New().FVL_TOT_FOL = money("100");
    sem.b.RegistroM001New().FIND_MOV = imSemDados;
    EXPECT_EQ(sem.escreve(), (QStringList{"|M001|1|", "|M990|2|"}));
    for (const TFisContador& c : sem.b.Contadores()) EXPECT_EQ(c.Count, 0) << c.Registro.toStdString();
}

// M211 and M611 depend on one nature, indNatPJSocCooperativa. The similarly named
// indNatPJSocCooperativaSCP does not qualify. The records are filled in all cases, so their
// absence comes from the rule and not from a missing fill.
TEST(EpcBlocoM, TheCooperativesDeductionsByNatureOfTheCompany)
{
    const std::pair<TFisIndNatPJ, bool> naturezas[] = {
        {indNatPJSocEmpresariaGeral, false}, {indNatPJSocCooperativa, true},   {indNatPJEntExclusivaFolhaSal, false},
        {indNatPJSocEmpresariaGeralSCP, false}, {indNatPJSocCooperativaSCP, false}, {indNatPJSocContaParticante, false},
        {indNatPJNenhum, false},
    };
    for (const auto& [natureza, escrito] : naturezas) {
        BlocoM t(vlVersao320, natureza);
        t.b.RegistroM210New();
        t.b.RegistroM211New().FIND_TIP_COOP = itcCredito;
        t.b.RegistroM215New();
        t.b.RegistroM610New();
        t.b.RegistroM611New().FIND_TIP_COOP = itcOutras;
        t.b.RegistroM615New();
        const QStringList esperado =
            escrito ? QStringList{"M001", "M200", "M210", "M211", "M215", "M600", "M610", "M611", "M615", "M990"}
                    : QStringList{"M001", "M200", "M210", "M215", "M600", "M610", "M615", "M990"};
        // The nature is added to the message because the loop has no other trace of the case that
        // failed.
        EXPECT_EQ(t.ordem(), esperado) << FisCodigoOuVazio(natureza).toStdString();
        EXPECT_EQ(t.b.Contador("M211"), escrito ? 1 : 0);
        EXPECT_EQ(t.b.Contador("M611"), escrito ? 1 : 0);
        if (escrito) {
            EXPECT_EQ(t.linhas("M211"), QStringList{"|M211|03|0,00|0,00|0,00|0,00|"});
            EXPECT_EQ(t.linhas("M611"), QStringList{"|M611|99|0,00|0,00|0,00|0,00|"});
        }
    }
}

// M350 is written when the total payroll is above zero, and the other fields have no say in it.
// The cases are zero, -1 and the smallest positive amount, 0.01.
TEST(EpcBlocoM, ThePayrollOnlyWhenThereIsOne)
{
    BlocoM zero;
    zero.b.RegistroM350New().FVL_EXC_BC = money("50");
    // Reaches the same register as the line before, since there is one M350 per block. Even with
    // an exclusion and a contribution filled it is left out, because the total is still zero.
    zero.b.RegistroM350New().FVL_TOT_CONT_FOL = money("1");
    EXPECT_TRUE(zero.linhas("M350").isEmpty());
    EXPECT_EQ(zero.b.Contador("M350"), 0);

    BlocoM negativa;
    negativa.b.RegistroM350New().FVL_TOT_FOL = money("-1");
    EXPECT_TRUE(negativa.linhas("M350").isEmpty());

    BlocoM folha;
    TRegistroM350& f = folha.b.RegistroM350New();
    EXPECT_EQ(&f, &folha.b.RegistroM001().FRegistroM350);
    f.FVL_TOT_FOL = money("0.01");
    f.FALIQ_PIS_FOL = money("1");
    EXPECT_EQ(folha.linhas("M350"), QStringList{"|M350|0,01|0,00|0,00|1,00|0,00|"});
    EXPECT_EQ(folha.b.Contador("M350"), 1);
    // It follows the deferred contributions of PIS and comes before the
    // revenues without contribution.
    BlocoM ordem;
    // The fills start with M350, ahead of M300, so the expected order can come just from the
    // writing and not from the order of creation.
    ordem.b.RegistroM350New().FVL_TOT_FOL = money("1");
    ordem.b.RegistroM300New();
    ordem.b.RegistroM400New();
    ordem.b.RegistroM700New();
    EXPECT_EQ(ordem.ordem(), (QStringList{"M001", "M200", "M300", "M350", "M400", "M600", "M700", "M990"}));
}

// Children are written under their own parent before the next parent starts. M211 appears twice
// although it was not filled: for a cooperative it is part of each M210 and goes out with it.
TEST(EpcBlocoM, EachContributionWithItsChildrenBeforeTheNext)
{
    BlocoM t(vlVersao320, indNatPJSocCooperativa);
    t.b.RegistroM205New();
    for (int i = 0; i < 2; ++i) {
        t.b.RegistroM210New();
        t.b.RegistroM215New();
        t.b.RegistroM220New();
        t.b.RegistroM225New();
        t.b.RegistroM225New();
        t.b.RegistroM230New();
    }
    t.b.RegistroM300New();
    // The credit is filled after the contributions and the deferred amounts but has to be written
    // first.
    t.b.RegistroM100New();
    t.b.RegistroM105New();
    t.b.RegistroM110New();
    t.b.RegistroM115New();
    EXPECT_EQ(t.ordem(), (QStringList{"M001", "M100", "M105", "M110", "M115", "M200", "M205",
                                      "M210", "M211", "M215", "M220", "M225", "M225", "M230",
                                      "M210", "M211", "M215", "M220", "M225", "M225", "M230",
                                      "M300", "M600", "M990"}));
    EXPECT_EQ(t.b.Contador("M210"), 2);
    EXPECT_EQ(t.b.Contador("M211"), 2);
    // Two details below each of the two adjustments: the counter adds up over all parents and does
    // not start again with each one.
    EXPECT_EQ(t.b.Contador("M225"), 4);
}

// Texts of a fixed size are padded with zeros on the left or cut on the right: "8" becomes 08,
// "123" becomes 12, and an empty text becomes 00. The same goes for the six digits of the revenue
// code.
TEST(EpcBlocoM, TextsOfASizeAndCodesWrittenEmpty)
{
    BlocoM t;
    for (const auto& [campo, codigo] : {std::pair{"8", "6912"}, std::pair{"123", "12345678"}, std::pair{"", ""}}) {
        TRegistroM605& d = t.b.RegistroM605New();
        d.fNUM_CAMPO = campo;
        d.fCOD_REC = codigo;
    }
    t.b.RegistroM100New();
    t.b.RegistroM105New().FNAT_BC_CRED = bccEstoqueAberturaBens;
    // bccVazio is a value of its own for a base without a code, and it has to leave the field
    // empty.
    t.b.RegistroM105New().FNAT_BC_CRED = bccVazio;
    // Three of the adjustments have no code and are written empty. The list returns to
    // codAjEstorno and then to one of the three, so a code kept over from the line before would
    // show up as a wrong 06.
    const std::pair<TFisCodAj, const char*> ajustes[] = {
        {codAjAcaoJudicial, "01"}, {codAjProAdministrativo, "02"}, {codAjLegTributaria, "03"},
        {codAjEspRTI, "04"},       {codAjOutrasSituacaoes, "05"},  {codAjEstorno, "06"},
        {codAjCPRBAdocaoRegCaixa, ""}, {codAjCPRBDiferValRecPer, ""}, {codAjCPRBAdicValDifPerAnt, ""},
        {codAjEstorno, "06"},      {codAjCPRBAdicValDifPerAnt, ""},
    };
    for (const auto& [ajuste, codigo] : ajustes) t.b.RegistroM110New().FCOD_AJ = ajuste;
    // The adjustments M220 need a contribution to hang from, as the M110 above needed the credit.
    t.b.RegistroM210New();
    for (const auto& [ajuste, codigo] : ajustes) t.b.RegistroM220New().FCOD_AJ = ajuste;

    EXPECT_EQ(t.linhas("M605"),
              (QStringList{"|M605|08|006912|0,00|", "|M605|12|123456|0,00|", "|M605|00|000000|0,00|"}));
    EXPECT_EQ(t.linhas("M105").value(0).section('|', 2, 2), "18");
    EXPECT_EQ(t.linhas("M105").value(1).section('|', 2, 2), "");
    QStringList m110, m220, esperado;
    // Section 4 is the adjustment code, after the kind of adjustment and its amount, in both M110
    // and M220.
    for (const QString& l : t.linhas("M110")) m110 << l.section('|', 4, 4);
    for (const QString& l : t.linhas("M220")) m220 << l.section('|', 4, 4);
    for (const auto& [ajuste, codigo] : ajustes) esperado << codigo;
    EXPECT_EQ(m110, esperado);
    EXPECT_EQ(m220, esperado);
}

TEST(EpcBlocoM, RecordsNeedTheirParent)
{
    BlocoM t;
    // As in block F, a second round picks some of these calls by their position, so the order of
    // the list matters.
    const std::function<void()> semPai[] = {
        [&] { t.b.RegistroM105New(); }, [&] { t.b.RegistroM110New(); }, [&] { t.b.RegistroM115New(); },
        [&] { t.b.RegistroM211New(); }, [&] { t.b.RegistroM215New(); }, [&] { t.b.RegistroM220New(); },
        [&] { t.b.RegistroM225New(); }, [&] { t.b.RegistroM230New(); }, [&] { t.b.RegistroM410New(); },
        [&] { t.b.RegistroM505New(); }, [&] { t.b.RegistroM510New(); }, [&] { t.b.RegistroM515New(); },
        [&] { t.b.RegistroM611New(); }, [&] { t.b.RegistroM615New(); }, [&] { t.b.RegistroM620New(); },
        [&] { t.b.RegistroM625New(); }, [&] { t.b.RegistroM630New(); }, [&] { t.b.RegistroM810New(); },
    };
    for (const auto& novo : semPai) EXPECT_EQ(erroDe(novo), "Índice da lista fora dos limites (-1)");
    // The deepest ones need theirs even below an existing grandparent.
    t.b.RegistroM100New();
    t.b.RegistroM210New();
    t.b.RegistroM500New();
    t.b.RegistroM610New();
    // The positions are M115, M225, M515 and M625. Their parents are the adjustments M110, M220,
    // M510 and M620, which do not exist yet although the credit or contribution above them does.
    for (const auto& novo : {semPai[2], semPai[6], semPai[11], semPai[15]})
        EXPECT_EQ(erroDe(novo), "Índice da lista fora dos limites (-1)");
    // The single registers exist from the start.
    EXPECT_EQ(&t.b.RegistroM200New(), &t.b.RegistroM001().FRegistroM200);
    EXPECT_EQ(&t.b.RegistroM600New(), &t.b.RegistroM001().FRegistroM600);
    EXPECT_EQ(&t.b.RegistroM211New(), &t.b.RegistroM001().FRegistroM200.FRegistroM210[0].FRegistroM211);
    // New records go under the last parent.
    t.b.RegistroM210New();
    t.b.RegistroM215New();
    // M215 must not have gone to the first contribution, which existed before and has none.
    EXPECT_EQ(t.b.RegistroM001().FRegistroM200.FRegistroM210[0].FRegistroM215.Count(), 0);
    EXPECT_EQ(t.b.RegistroM001().FRegistroM200.FRegistroM210[1].FRegistroM215.Count(), 1);
}

// A credit can be written without block 0, since nothing in it depends on version or nature. A
// contribution depends on both and stops the writing when the link is missing.
TEST(EpcBlocoM, TheNatureAndVersionAreReadThroughTheLinkToBlock0)
{
    BlocoM t;
    t.b.SetBloco_0(nullptr);
    t.b.RegistroM100New();
    // The lines are M001, M100, the two totals and M990.
    EXPECT_EQ(t.escreve().size(), 5);

    BlocoM s;
    s.b.SetBloco_0(nullptr);
    s.b.RegistroM610New();
    EXPECT_EQ(erroDe([&] { s.b.WriteRegistroM001(); }), "O bloco M não está ligado ao bloco 0.");
}

// The lookups compare all three keys exactly and return the first record that fits, or a null
// pointer if none does. The block is used bare here: filling and searching need neither period nor
// block 0.
TEST(EpcBlocoM, LookupsOfTheRevenuesWithoutContribution)
{
    TBloco_M b;
    TRegistroM001& m001 = b.RegistroM001();
    EXPECT_EQ(m001.LocalizaRegistroM400(stpisAliquotaZero, "3.2", "A"), nullptr);
    // Creates a record with its three keys and returns a reference into the list. The tests
    // compare that address after more records were added, so the list must not move its records
    // when it grows.
    const auto m400 = [&](TFisCstPis cst, const char* conta, const char* descricao) -> TRegistroM400& {
        TRegistroM400& r = b.RegistroM400New();
        r.FCST_PIS = cst;
        r.FCOD_CTA = conta;
        r.FDESC_COMPL = descricao;
        return r;
    };
    TRegistroM400& outra = m400(stpisIsentaContribuicao, "3.2", "A");
    // Same keys as the next record, so the pair shows that the earlier of two duplicates is found.
    TRegistroM400& primeira = m400(stpisAliquotaZero, "3.2", "A");
    TRegistroM400& segunda = m400(stpisAliquotaZero, "3.2", "A");
    EXPECT_EQ(m001.LocalizaRegistroM400(stpisAliquotaZero, "3.2", "A"), &primeira);
    EXPECT_EQ(m001.LocalizaRegistroM400(stpisIsentaContribuicao, "3.2", "A"), &outra);
    EXPECT_EQ(m001.LocalizaRegistroM400(stpisAliquotaZero, "3.2", "a"), nullptr);
    // A trailing space makes another account. The keys are compared as filled, without trimming.
    EXPECT_EQ(m001.LocalizaRegistroM400(stpisAliquotaZero, "3.2 ", "A"), nullptr);
    EXPECT_EQ(m001.LocalizaRegistroM400(stpisSuspensaoContribuicao, "3.2", "A"), nullptr);
    (void)segunda;

    for (const char* natureza : {"101", "101", "102"}) {
        // The records go under the third M400, the last one created. That is why the search from
        // the first one finds nothing further down, even with the right keys.
        TRegistroM410& n = b.RegistroM410New();
        n.FNAT_REC = natureza;
        n.FCOD_CTA = "3.2";
        n.FDESC_COMPL = "Zero";
    }
    TRegistroM400& ultima = m001.FRegistroM400[2];
    EXPECT_EQ(ultima.LocalizaRegistroM410("101", "3.2", "Zero"), &ultima.FRegistroM410[0]);
    EXPECT_EQ(ultima.LocalizaRegistroM410("102", "3.2", "Zero"), &ultima.FRegistroM410[2]);
    EXPECT_EQ(ultima.LocalizaRegistroM410("101", "3.2", "ZERO"), nullptr);
    EXPECT_EQ(primeira.LocalizaRegistroM410("101", "3.2", "Zero"), nullptr);

    // Two equal descriptions and one that differs just in capitals. The last is a record of its
    // own, found at position 2, and the spelling "isenta" matches none.
    for (const char* descricao : {"Isenta", "Isenta", "ISENTA"}) {
        TRegistroM800& r = b.RegistroM800New();
        r.FCST_COFINS = stcofinsIsentaContribuicao;
        r.FCOD_CTA = "3.3";
        r.FDESC_COMPL = descricao;
    }
    EXPECT_EQ(m001.LocalizaRegistroM800(stcofinsIsentaContribuicao, "3.3", "Isenta"), &m001.FRegistroM800[0]);
    EXPECT_EQ(m001.LocalizaRegistroM800(stcofinsIsentaContribuicao, "3.3", "ISENTA"), &m001.FRegistroM800[2]);
    EXPECT_EQ(m001.LocalizaRegistroM800(stcofinsIsentaContribuicao, "3.3", "isenta"), nullptr);
    EXPECT_EQ(m001.LocalizaRegistroM800(stcofinsAliquotaZero, "3.3", "Isenta"), nullptr);
    for (const char* conta : {"3.3", "3.3"}) {
        TRegistroM810& n = b.RegistroM810New();
        n.FNAT_REC = "201";
        n.FCOD_CTA = conta;
    }
    TRegistroM800& cofins = m001.FRegistroM800[2];
    // The description was not filled, and an unset text is found with an empty key.
    EXPECT_EQ(cofins.LocalizaRegistroM810("201", "3.3", ""), &cofins.FRegistroM810[0]);
    // Accounts are texts and not numbers, so 3.30 is different from 3.3.
    EXPECT_EQ(cofins.LocalizaRegistroM810("201", "3.30", ""), nullptr);
}

// Both contributions of a month of a cooperative, one record of every type
// and two contributions of PIS; the golden file was written by hand from
// the rules of the records.
void preencheOsDois(TBloco_M& b)
{
    // The credit adds up: 1000 at 1.65 % is 16.50, plus the increase of 1 is 17.50 available; with
    // 10 discounted, 7.50 is left, which is why the discount is marked as partial.
    TRegistroM100& credito = b.RegistroM100New();
    credito.FCOD_CRED = "101";
    credito.FVL_BC_PIS = valor("1000");
    credito.FALIQ_PIS = valor("1.65");
    credito.FVL_CRED = money("16.5");
    credito.FVL_AJUS_ACRES = money("1");
    credito.FVL_CRED_DISP = money("17.5");
    credito.FIND_DESC_CRED = idcParcial;
    credito.FVL_CRED_DESC = valor("10");
    credito.FSLD_CRED = money("7.5");
    TRegistroM105& base = b.RegistroM105New();
    base.FNAT_BC_CRED = bccAqBensUtiComoInsumo;
    base.FCST_PIS = stpisOperCredExcRecTribMercInt;
    base.FVL_BC_PIS_TOT = valor("1000");
    base.FVL_BC_PIS_CUM = valor("0");
    base.FVL_BC_PIS_NC = valor("1000");
    base.FVL_BC_PIS = valor("1000");
    // Given as a floating number while the other variants here are exact amounts, so the golden
    // file covers both kinds.
    base.FQUANT_BC_PIS = TFisVariant(12.5);
    base.FDESC_CRED = "INSUMOS";
    TRegistroM110& ajuste = b.RegistroM110New();
    ajuste.FIND_AJ = indAjAcressimo;
    ajuste.FVL_AJ = money("1");
    ajuste.FCOD_AJ = codAjEstorno;
    ajuste.FNUM_DOC = "AJ1";
    ajuste.FDESCR_AJ = "ESTORNO";
    ajuste.FDT_REF = QDate(2024, 3, 31);
    TRegistroM115& detalhe = b.RegistroM115New();
    detalhe.fDET_VALOR_AJ = money("1");
    detalhe.FCST_PIS = stpisOperCredExcRecTribMercInt;
    // The base is worked back from the adjustment: 60.606 at 1.65 % is 1.00. The bases of the
    // other details below are found in the same way, such as 307.692 at 0.65 % for 2.00.
    detalhe.FDET_BC_CRED = money("60.606");
    detalhe.FDET_ALIQ = money("1.65");
    detalhe.FDT_OPER_AJ = QDate(2024, 3, 15);
    detalhe.FDESC_AJ = "DETALHE";
    detalhe.FCOD_CTA = "1.1";
    // Created after the detail M115, which therefore belongs to the first adjustment. This second
    // one has no detail and carries one of the adjustments whose code is written empty.
    b.RegistroM110New().FCOD_AJ = codAjCPRBAdocaoRegCaixa;

    TRegistroM200& total = b.RegistroM200New();
    // The sum of the two contributions below: 6.50 on the basic rate and 4.00 on the
    // differentiated one.
    total.FVL_TOT_CONT_CUM_PER = money("10.5");
    total.FVL_CONT_CUM_REC = money("10.5");
    total.FVL_TOT_CONT_REC = money("10.5");
    TRegistroM205& debito = b.RegistroM205New();
    debito.fNUM_CAMPO = "12";
    debito.fCOD_REC = "810902";
    debito.fVL_DEBITO = money("10.5");
    TRegistroM210& basica = b.RegistroM210New();
    basica.FCOD_CONT = ccAcumAliqBasica;
    basica.FVL_REC_BRT = money("1000");
    basica.FVL_BC_CONT = money("1000");
    basica.FVL_BC_CONT_AJUS = money("1000");
    basica.FALIQ_PIS = valor("0.65");
    basica.FQUANT_BC_PIS = valor("0");
    basica.FVL_CONT_APUR = money("6.5");
    basica.FVL_CONT_DIFER = valor("0");
    basica.FVL_CONT_DIFER_ANT = valor("0");
    basica.FVL_CONT_PER = money("6.5");
    TRegistroM211& coop = b.RegistroM211New();
    coop.FIND_TIP_COOP = itcConsumo;
    coop.FVL_BC_CONT_ANT_EXC_COOP = money("1000");
    coop.FVL_BC_CONT = money("1000");
    TRegistroM215& ajusteBase = b.RegistroM215New();
    ajusteBase.FIND_AJ_BC = indAjReducao;
    ajusteBase.FVL_AJ_BC = money("50");
    ajusteBase.FCOD_AJ_BC = tcaDevolucoesVendas;
    ajusteBase.FNUM_DOC = "NF10";
    ajusteBase.FDESCR_AJ_BC = "DEVOLUCAO";
    ajusteBase.FDT_REF = QDate(2024, 3, 20);
    ajusteBase.FCOD_CTA = "3.1";
    ajusteBase.FCNPJ = "44555666000199";
    TRegistroM220& ajusteContrib = b.RegistroM220New();
    ajusteContrib.FIND_AJ = indAjAcressimo;
    ajusteContrib.FVL_AJ = money("2");
    ajusteContrib.FCOD_AJ = codAjAcaoJudicial;
    ajusteContrib.FNUM_DOC = "PROC9";
    ajusteContrib.FDESCR_AJ = "ACAO";
    TRegistroM225& detalheContrib = b.RegistroM225New();
    detalheContrib.fDET_VALOR_AJ = money("2");
    detalheContrib.FDET_BC_CRED = money("307.692");
    detalheContrib.FDET_ALIQ = money("0.65");
    detalheContrib.FINFO_COMPL = "X";
    TRegistroM230& diferido = b.RegistroM230New();
    diferido.FCNPJ = "44555666000199";
    diferido.FVL_VEND = money("500");
    diferido.FVL_NAO_RECEB = money("200");
    // The part not yet received bears the deferred contribution: 200 at 0.65 % is 1.30. The COFINS
    // record further down does the same at 3 % and gets 6.
    diferido.FVL_CONT_DIF = money("1.3");
    // Starts the second contribution, so it must come after all children of the first. Its M211 is
    // not filled, but it is still written with default values for a cooperative.
    TRegistroM210& diferenciada = b.RegistroM210New();
    diferenciada.FCOD_CONT = ccAcumAliqDiferenciada;
    diferenciada.FVL_REC_BRT = money("200");
    diferenciada.FVL_BC_CONT = money("200");
    diferenciada.FVL_BC_CONT_AJUS = money("200");
    diferenciada.FALIQ_PIS = TFisVariant(2.0);
    diferenciada.FVL_CONT_APUR = money("4");
    diferenciada.FVL_CONT_PER = money("4");

    // Hangs directly from the block and not from the contribution before it, as do the payroll and
    // the revenues without contribution that follow.
    TRegistroM300& anterior = b.RegistroM300New();
    anterior.FCOD_CONT = ccAcumAliqBasica;
    anterior.FVL_CONT_APUR_DIFER = money("1.3");
    anterior.FVL_CONT_DIFER_ANT = money("1.3");
    anterior.FPER_APUR = "022024";
    anterior.FDT_RECEB = QDate(2024, 3, 10);
    TRegistroM350& folha = b.RegistroM350New();
    folha.FVL_TOT_FOL = money("10000");
    folha.FVL_TOT_BC = money("10000");
    folha.FALIQ_PIS_FOL = money("1");
    folha.FVL_TOT_CONT_FOL = money("100");
    TRegistroM400& semPis = b.RegistroM400New();
    semPis.FCST_PIS = stpisAliquotaZero;
    semPis.FVL_TOT_REC = money("300");
    semPis.FCOD_CTA = "3.2";
    TRegistroM410& natureza = b.RegistroM410New();
    natureza.FNAT_REC = "101";
    natureza.FVL_REC = money("300");
    natureza.FCOD_CTA = "3.2";
    natureza.FDESC_COMPL = "ALIQUOTA ZERO";

    TRegistroM500& creditoC = b.RegistroM500New();
    creditoC.FCOD_CRED = "101";
    creditoC.FIND_CRED_ORI = icoEvenFusaoCisao;
    creditoC.FVL_BC_COFINS = valor("1000");
    creditoC.FALIQ_COFINS = valor("7.6");
    creditoC.FVL_CRED = money("76");
    creditoC.FVL_CRED_DISP = money("76");
    TRegistroM505& baseC = b.RegistroM505New();
    baseC.FCST_COFINS = stcofinsOperCredExcRecTribMercInt;
    baseC.FVL_BC_COFINS_TOT = valor("1000");
    baseC.FVL_BC_COFINS_NC = valor("1000");
    baseC.FVL_BC_COFINS = valor("1000");
    TRegistroM510& ajusteC = b.RegistroM510New();
    ajusteC.FVL_AJ = money("3");
    ajusteC.FCOD_AJ = codAjOutrasSituacaoes;
    ajusteC.FDESCR_AJ = "OUTRAS";
    ajusteC.FDT_REF = QDate(2024, 3, 31);
    TRegistroM515& detalheC = b.RegistroM515New();
    detalheC.fDET_VALOR_AJ = money("3");
    detalheC.FCST_COFINS = stcofinsOperCredExcRecTribMercInt;
    detalheC.FDET_BC_CRED = money("39.474");
    detalheC.FDET_ALIQ = money("7.6");
    detalheC.FDT_OPER_AJ = QDate(2024, 3, 31);
    detalheC.FCOD_CTA = "1.1";

    TRegistroM600& totalC = b.RegistroM600New();
    totalC.FVL_TOT_CONT_CUM_PER = money("30");
    totalC.FVL_CONT_CUM_REC = money("30");
    totalC.FVL_TOT_CONT_REC = money("30");
    TRegistroM605& debitoC = b.RegistroM605New();
    // Shorter than its two digits, like the revenue code after it, which lacks two of its six. The
    // golden file therefore shows the padding too: 08 and 002172.
    debitoC.fNUM_CAMPO = "8";
    debitoC.fCOD_REC = "2172";
    debitoC.fVL_DEBITO = money("30");
    TRegistroM610& contribC = b.RegistroM610New();
    contribC.FCOD_CONT = ccAcumAliqBasica;
    contribC.FVL_REC_BRT = money("1000");
    contribC.FVL_BC_CONT = money("1000");
    contribC.FVL_BC_CONT_AJUS = money("1000");
    contribC.FALIQ_COFINS = valor("3");
    contribC.FQUANT_BC_COFINS = TFisVariant(0.0);
    contribC.FVL_CONT_APUR = money("30");
    contribC.FVL_CONT_DIFER = valor("0");
    contribC.FVL_CONT_DIFER_ANT = valor("0");
    contribC.FVL_CONT_PER = money("30");
    TRegistroM611& coopC = b.RegistroM611New();
    coopC.FIND_TIP_COOP = itcOutras;
    coopC.FVL_BC_CONT_ANT_EXC_COOP = money("1000");
    coopC.FVL_BC_CONT = money("1000");
    TRegistroM615& ajusteBaseC = b.RegistroM615New();
    ajusteBaseC.FIND_AJ_BC = indAjAcressimo;
    ajusteBaseC.FVL_AJ_BC = money("10");
    ajusteBaseC.FCOD_AJ_BC = tcaOutrVlrsSemDecJudicial;
    TRegistroM620& ajusteContribC = b.RegistroM620New();
    ajusteContribC.FVL_AJ = money("5");
    // An adjustment without a code, this time on the COFINS side. Its detail below is filled as
    // usual.
    ajusteContribC.FCOD_AJ = codAjCPRBDiferValRecPer;
    ajusteContribC.FDESCR_AJ = "CPRB";
    TRegistroM625& detalheContribC = b.RegistroM625New();
    detalheContribC.fDET_VALOR_AJ = money("5");
    detalheContribC.FDET_BC_CRED = money("166.667");
    detalheContribC.FDET_ALIQ = money("3");
    TRegistroM630& diferidoC = b.RegistroM630New();
    diferidoC.FCNPJ = "44555666000199";
    diferidoC.FVL_VEND = money("500");
    diferidoC.FVL_NAO_RECEB = money("200");
    diferidoC.FVL_CONT_DIF = money("6");
    diferidoC.FCOD_CRED = "101";

    TRegistroM700& anteriorC = b.RegistroM700New();
    anteriorC.FCOD_CONT = ccAcumAliqBasica;
    anteriorC.FVL_CONT_APUR_DIFER = money("6");
    anteriorC.FNAT_CRED_DESC = ncdPresAgroindustria;
    anteriorC.FVL_CONT_DIFER_ANT = money("6");
    anteriorC.FPER_APUR = "022024";
    TRegistroM800& semCofins = b.RegistroM800New();
    semCofins.FCST_COFINS = stcofinsIsentaContribuicao;
    semCofins.FVL_TOT_REC = money("400");
    semCofins.FCOD_CTA = "3.3";
    semCofins.FDESC_COMPL = "ISENTA";
    TRegistroM810& naturezaC = b.RegistroM810New();
    naturezaC.FNAT_REC = "201";
    naturezaC.FVL_REC = money("400");
    naturezaC.FCOD_CTA = "3.3";
}

TEST(EpcBlocoM, BothContributionsAgainstTheirGoldenFile)
{
    // A cooperative in version 3.2.0 is the combination that gives the most output: the longer
    // layout of the contributions and the records M211 and M611.
    BlocoM t(vlVersao320, indNatPJSocCooperativa);
    preencheOsDois(t.b);
    const QString arquivo = QDir(test::tempDir()).filePath("blocoM.txt");
    t.b.SetNomeArquivo(arquivo);
    // The lines are written before the file is saved, and the copy kept here is compared with the
    // number of lines the block reports.
    const QStringList linhas = t.escreve();
    t.b.WriteBuffer();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    test::expectGolden(f.readAll(), "contributions/bloco_m.txt");

    EXPECT_EQ(t.b.QtdLinhas(), linhas.size());
    // M211 is counted twice with a single fill, once for each M210. None of the 31 counters is
    // zero, so the fill reaches each record type of the list.
    EXPECT_EQ(contagens(t.b.Contadores()),
              (QStringList{"M100=1", "M105=1", "M110=2", "M115=1", "M200=1", "M205=1", "M210=2", "M211=2",
                           "M215=1", "M220=1", "M225=1", "M230=1", "M300=1", "M350=1", "M400=1", "M410=1",
                           "M500=1", "M505=1", "M510=1", "M515=1", "M600=1", "M605=1", "M610=1", "M611=1",
                           "M615=1", "M620=1", "M625=1", "M630=1", "M700=1", "M800=1", "M810=1"}));
    // Block 9 takes the counters in this order.
    TBloco_9 b9;
    b9.AdicionaContadores(t.b.Contadores());
    // Since no counter is zero, block 9 makes an entry for all 31, and the last one, at position
    // 30, is M810.
    EXPECT_EQ(b9.Registro9900().Count(), 31);
    EXPECT_EQ(b9.Registro9900()[30].fREG_BLC, "M810");
}

// Same rule as for block F, with one addition: the single registers cannot be removed from the
// block, so their fields have to be reset instead.
TEST(EpcBlocoM, LimpaRegistrosStartsANewFiling)
{
    BlocoM t(vlVersao320, indNatPJSocCooperativa);
    preencheOsDois(t.b);
    t.escreve();
    t.b.LimpaRegistros();
    EXPECT_TRUE(t.b.Conteudo().isEmpty());
    EXPECT_EQ(t.b.QtdLinhas(), 0);
    EXPECT_EQ(t.b.Contadores().size(), 31u);
    for (const TFisContador& c : t.b.Contadores()) EXPECT_EQ(c.Count, 0) << c.Registro.toStdString();
    EXPECT_EQ(t.b.RegistroM001().FRegistroM200.FRegistroM210.Count(), 0);
    // A payroll left over from the first filing would bring M350 back in the second one, because
    // it is written whenever this total is above zero.
    EXPECT_TRUE(t.b.RegistroM001().FRegistroM350.FVL_TOT_FOL.isZero());
    t.escrito = false;
    // Back to the smallest block with data: the opening, the two totals with zeros and the closing
    // line.
    EXPECT_EQ(t.escreve().size(), 4);
}

}  // namespace
