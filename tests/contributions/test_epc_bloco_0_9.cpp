// Blocks 0 and 9 of the EFD-Contribuições file: the filing and its
// establishments written record by record, the checks that report and go
// on, the parents a record needs, and the closing counts of block 9.
#include "fis_epc_bloco_0.h"
#include "fis_epc_bloco_9.h"
#include "epc_teste.h"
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

// A block 0 whose 0000 passes its checks, for a period of one month.
struct Bloco0 {
    TBloco_0 b;
    // Messages in the order the block raised them; the tests compare this list with the messages
    // they expect.
    QStringList erros;

    explicit Bloco0(QDate inicio = QDate(2024, 1, 1), TFisVersaoLeiauteSPEDContribuicoes versao = vlVersao320)
    {
        comoOComponente(b);
        // The handler keeps a pointer to this object, so a Bloco0 has to stay where it was built:
        // a copy would still report into the first one's list.
        b.SetOnError([this](const QString& m) { erros << m; });
        b.SetDT_INI(inicio);
        // Adding a month and taking off a day gives the month's last day when the start is its
        // first: 2024-01-01 goes to 2024-02-01 and back to 2024-01-31.
        b.SetDT_FIN(inicio.addMonths(1).addDays(-1));
        // Asking for the 0000 again hands back this same record with its fields kept, so a test
        // can change one field later and leave the rest valid.
        TRegistro0000& r = b.Registro0000New();
        // The layout lives in the record and not in a setting of the block; the shape of other
        // lines, such as 0110, depends on it.
        r.FCOD_VER = versao;
        r.FDT_INI = b.DT_INI();
        r.FDT_FIN = b.DT_FIN();
        r.FNOME = "EMPRESA MODELO LTDA";
        r.FCNPJ = "11222333000181";
        r.FUF = "SP";
        r.FCOD_MUN = 3550308;
        r.FIND_ATIV = indAtivPrestadorServico;
    }

    // The block as the component writes it.
    QStringList escreve()
    {
        // The order is the file's order. Writing 0001 also writes the records below it, and 0990
        // goes last because its count covers the lines before it and its own.
        b.WriteRegistro0000();
        b.WriteRegistro0001();
        b.WriteRegistro0990();
        return b.Conteudo();
    }

    // The lines of one record type.
    QStringList linhas(const QString& registro)
    {
        // The text goes into the pattern unescaped, so "020[68]" picks two record types at once.
        // The anchor and the bars match the first field alone. The call writes the whole block, so
        // counters are filled after it and not before.
        return escreve().filter(QRegularExpression("^\\|" + registro + "\\|"));
    }
};

TRegistro0110& regime(TBloco_0& b, TFisCodIncTrib inc, TFisIndAproCred apro, TFisIndRegCum cum)
{
    // The kind of contribution is fixed, as no case varies it; it is the 1 in the third field
    // after the record's code.
    TRegistro0110& r = b.Registro0110New();
    r.FCOD_INC_TRIB = inc;
    r.FIND_APRO_CRED = apro;
    r.FCOD_TIPO_CONT = codIndTipoConExclAliqBasica;
    r.FIND_REG_CUM = cum;
    return r;
}

TEST(EpcBloco0, RegimeLineByLayoutVersion)
{
    struct Caso {
        TFisVersaoLeiauteSPEDContribuicoes versao;
        TFisCodIncTrib inc;
        TFisIndAproCred apro;
        TFisIndRegCum cum;
        TFisIndAtiv ativ;
        const char* linha;
    };
    const auto direta = indMetodoApropriacaoDireta;
    const auto caixa = codRegimeCaixa;
    const auto servico = indAtivPrestadorServico;
    // Three rules show in the rows. Layout 1.0.0 writes the appropriation method even for the
    // cumulative incidence, the later ones leave it empty. The regime field exists from layout
    // 2.0.1 on, so 2.0.0 ends one field earlier. A regime value outside the known ones, here 255,
    // gives an empty field and not a number.
    const Caso casos[] = {
        {vlVersao202, codEscrOpIncCumulativo, direta, caixa, servico, "|0110|2||1|1|"},
        {vlVersao201, codEscrOpIncCumulativo, direta, codRegimeCompetEscritDetalhada, servico, "|0110|2||1|9|"},
        {vlVersao200, codEscrOpIncCumulativo, direta, caixa, servico, "|0110|2||1|"},
        {vlVersao101, codEscrOpIncCumulativo, direta, caixa, servico, "|0110|2||1|"},
        {vlVersao100, codEscrOpIncCumulativo, direta, caixa, servico, "|0110|2|1|1|"},
        // Only a cumulative incidence outside a financial institution files
        // its regime.
        {vlVersao320, codEscrOpIncNaoCumulativo, direta, caixa, servico, "|0110|1|1|1||"},
        {vlVersao320, codEscrOpIncAmbos, direta, caixa, servico, "|0110|3|1|1||"},
        {vlVersao320, codEscrOpIncCumulativo, direta, caixa, indAtivoFincanceira, "|0110|2||1||"},
        {vlVersao320, codEscrOpIncCumulativo, direta, static_cast<TFisIndRegCum>(255), servico, "|0110|2||1||"},
        {vlVersao200, codEscrOpIncNaoCumulativo, indMetodoDeRateioProporcional, caixa, servico, "|0110|1|2|1|"},
    };
    for (const Caso& c : casos) {
        Bloco0 t(QDate(2024, 1, 1), c.versao);
        // Changes the activity on the 0000 the constructor filled; the layout version set there
        // stays.
        t.b.Registro0000New().FIND_ATIV = c.ativ;
        regime(t.b, c.inc, c.apro, c.cum);
        EXPECT_EQ(t.linhas("0110"), QStringList{c.linha}) << c.linha;
        // Read after linhas(), which did the writing.
        EXPECT_EQ(t.b.Contador("0110"), 1);
    }
}

TEST(EpcBloco0, ProportionalAppropriationWritesTheRevenueAfterTheRegime)
{
    struct Caso {
        TFisCodIncTrib inc;
        TFisIndAproCred apro;
        bool com0111;
    };
    // The 0111 needs both conditions: the proportional method and an incidence that is
    // non-cumulative or mixed. The last two rows break one condition each.
    const Caso casos[] = {
        {codEscrOpIncNaoCumulativo, indMetodoDeRateioProporcional, true},
        {codEscrOpIncAmbos, indMetodoDeRateioProporcional, true},
        {codEscrOpIncNaoCumulativo, indMetodoApropriacaoDireta, false},
        {codEscrOpIncCumulativo, indMetodoDeRateioProporcional, false},
    };
    for (const Caso& c : casos) {
        Bloco0 t;
        regime(t.b, c.inc, c.apro, codRegimeCaixa);
        // Filled in the cases that expect no line too, so its absence comes from the regime and
        // not from missing data.
        TRegistro0111& receitas = t.b.Registro0111New();
        receitas.FREC_BRU_NCUM_TRIB_MI = money("1000");
        receitas.FREC_BRU_CUM = money("250.5");
        receitas.FREC_BRU_TOTAL = money("1250.5");
        const QStringList linhas = t.escreve();
        // If no 0110 is found the index ends at the list's size, and the assertion below stops the
        // test before anything is read past the end.
        qsizetype regimeEm = 0;
        while (regimeEm < linhas.size() && !linhas[regimeEm].startsWith("|0110|")) ++regimeEm;
        ASSERT_LT(regimeEm + 1, linhas.size());
        if (c.com0111) {
            // The two revenues left unset are written as 0,00 and not as empty fields.
            EXPECT_EQ(linhas[regimeEm + 1], "|0111|1000,00|0,00|0,00|250,50|1250,50|");
            EXPECT_EQ(t.b.Contador("0111"), 1);
        } else {
            EXPECT_FALSE(linhas[regimeEm + 1].startsWith("|0111|")) << linhas[regimeEm + 1].toStdString();
            EXPECT_EQ(t.b.Contador("0111"), 0);
        }
    }
}

TRegistro0150& participante(TBloco_0& b, const char* pais)
{
    // The establishment comes first: a 0150 goes under the last 0140 and raises an error when
    // there is none.
    b.Registro0140New().FCOD_EST = "001";
    TRegistro0150& p = b.Registro0150New();
    p.FCOD_PART = "C1";
    p.FNOME = "CLIENTE";
    p.FCOD_PAIS = pais;
    // Set for foreign participants as well, so that the case of country 00132 shows the block
    // emptying the municipality. Both spellings of Brazil, 01058 and 1058, keep it.
    p.FCOD_MUN = 3550308;
    return p;
}

TEST(EpcBloco0, RecordCases)
{
    struct Caso {
        const char* nome;
        QDate inicio;
        // Runs on a block whose 0000 is already filled, and adds the parents its record needs.
        std::function<void(TBloco_0&)> preenche;
        const char* registro;
        // An empty list means the record must not be written at all.
        QStringList esperadas;
    };
    const QDate janeiro(2024, 1, 1);
    // Several rows sit on either side of a limit. The 0035 appears for a period starting
    // 2014-03-01 and not for 2014-02-01; the 0145 appears for December 2024 and not for January
    // 2025. Numeric codes are padded with zeros on the left: SCP "77" to fourteen digits, month
    // "12023" to "012023".
    const Caso casos[] = {
        {"participante do Brasil", janeiro, [](TBloco_0& b) { participante(b, "01058"); }, "0150",
         {"|0150|C1|CLIENTE|01058||||3550308||||||"}},
        {"Brasil em quatro dígitos", janeiro, [](TBloco_0& b) { participante(b, "1058"); }, "0150",
         {"|0150|C1|CLIENTE|1058||||3550308||||||"}},
        {"participante do exterior", janeiro, [](TBloco_0& b) { participante(b, "00132"); }, "0150",
         {"|0150|C1|CLIENTE|00132||||||||||"}},
        {"contador sem telefone", janeiro,
         [](TBloco_0& b) {
             // The postal code is padded to eight digits, "1310100" to "01310100". A missing phone
             // becomes ten zeros, while a missing fax stays empty.
             TRegistro0100& c = b.Registro0100New();
             c.FNOME = "ANA";
             c.FCPF = "12345678909";
             c.FCRC = "SP1";
             c.FCEP = "1310100";
             c.FCOD_MUN = 3550308;
         },
         "0100", {"|0100|ANA|12345678909|SP1||01310100|||||0000000000|||3550308|"}},
        {"telefone longo e fax", janeiro,
         [](TBloco_0& b) {
             // The phone field holds ten digits: "11999998888" loses its last one, and the fax
             // "33334444" gains two zeros on the left. The missing postal code and municipality
             // are written as zeros.
             TRegistro0100& c = b.Registro0100New();
             c.FNOME = "ANA";
             c.FFONE = "11999998888";
             c.FFAX = "33334444";
         },
         "0100", {"|0100|ANA||||00000000|||||1199999888|0033334444||0000000|"}},
        {"SCP desde março de 2014", QDate(2014, 3, 1),
         [](TBloco_0& b) { b.Registro0035New().FCOD_SCP = "77"; }, "0035", {"|0035|00000000000077|||"}},
        {"SCP antes de março de 2014", QDate(2014, 2, 1),
         [](TBloco_0& b) { b.Registro0035New().FCOD_SCP = "77"; }, "0035", {}},
        {"receita por incidência até 2024", QDate(2024, 12, 1),
         [](TBloco_0& b) {
             TRegistro0145& r = b.Registro0140New().FRegistro0145;
             r.FCOD_INC_TRIB = "1";
             r.FVL_REC_TOT = money("10");
         },
         "0145", {"|0145|1|10,00|0,00|0,00||"}},
        {"receita por incidência a partir de 2025", QDate(2025, 1, 1),
         [](TBloco_0& b) { b.Registro0140New().FRegistro0145.FCOD_INC_TRIB = "1"; }, "0145", {}},
        {"receita sem incidência", janeiro,
         [](TBloco_0& b) {
             // The incidence code decides whether the 0145 is written; a value without the code is
             // not enough.
             b.Registro0140New();
             b.Registro0145New().FVL_REC_TOT = money("10");
         },
         "0145", {}},
        {"dispensa do mês", janeiro, [](TBloco_0& b) { b.Registro0120New().FMES_DISPENSA = "12023"; }, "0120",
         {"|0120|012023||"}},
        {"item sem alíquota de ICMS", janeiro,
         [](TBloco_0& b) {
             // The ICMS rate is left unset, and the last field stays empty instead of showing
             // 0,00, which would declare a rate of zero.
             b.Registro0140New();
             TRegistro0200& i = b.Registro0200New();
             i.FCOD_ITEM = "P1";
             i.FTIPO_ITEM = tiOutras;
         },
         "0200", {"|0200|P1|||||99||||||"}},
        {"combustível em branco e sem tabela", janeiro,
         [](TBloco_0& b) {
             // A fuel code made of blanks counts as none, and a 0208 needs its table even when the
             // group is given. Both are looked for with one pattern.
             b.Registro0140New();
             b.Registro0200New();
             b.Registro0206New().FCOD_COMB = "   ";
             b.Registro0208New().FCOD_GRU = "01";
         },
         "020[68]", {}},
        {"tabela de incidência XII", janeiro,
         [](TBloco_0& b) {
             b.Registro0140New();
             b.Registro0200New();
             b.Registro0208New().FCOD_TAB = codIndiTabXII;
         },
         "0208", {"|0208|12|||"}},
    };
    for (const Caso& c : casos) {
        Bloco0 t(c.inicio);
        c.preenche(t.b);
        EXPECT_EQ(t.linhas(c.registro), c.esperadas) << c.nome;
    }
}

TEST(EpcBloco0, TheHeaderOfTheFiling)
{
    Bloco0 t;
    TRegistro0000& r = t.b.Registro0000New();
    r.FNUM_REC_ANTERIOR = "1234567890";
    // Padded to nine digits, 000012345. In the same line the merger is written as 2, and the
    // nature "nenhum" as an empty field.
    r.FSUFRAMA = "12345";
    r.FIND_SIT_ESP = indSitFusao;
    r.FIND_NAT_PJ = indNatPJNenhum;
    r.FIND_ATIV = indAtivoOutros;
    // An original filing names no earlier receipt, whatever the field holds.
    EXPECT_EQ(t.linhas("0000"),
              QStringList{"|0000|006|0|2||01012024|31012024|EMPRESA MODELO LTDA|11222333000181|SP|3550308|000012345||9|"});
    // Clearing empties the 0000, so the second line below has no name, dates or CNPJ. The error
    // handler survives it: the message about municipality 123 still reaches the list.
    t.b.LimpaRegistros();
    comoOComponente(t.b);
    TRegistro0000& retifica = t.b.Registro0000New();
    retifica.FCOD_VER = vlVersao101;
    // With the rectifying kind the receipt number is written, where the original filing above left
    // it out.
    retifica.FTIPO_ESCRIT = tpEscrRetificadora;
    retifica.FNUM_REC_ANTERIOR = "1234567890";
    retifica.FIND_SIT_ESP = indNenhum;
    retifica.FCOD_MUN = 123;
    EXPECT_EQ(t.linhas("0000"), QStringList{"|0000|002|1||1234567890||||||0000123||00|0|"});
    // The message quotes the code as given, 123, although the line carries it padded to 0000123.
    // The search is for this one message, since a record this empty can fail other checks too.
    EXPECT_TRUE(t.erros.contains("(0-0000) ENTIDADE: O código do município \"123\" digitado é inválido!"));
}

TEST(EpcBloco0, ABlockWithoutData)
{
    Bloco0 t;
    t.b.Registro0140New().FCOD_EST = "001";
    // With no data declared, the establishment made above must not reach the file nor its counter.
    t.b.Registro0001New().FIND_MOV = imSemDados;
    const QStringList linhas = t.escreve();
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_TRUE(linhas[0].startsWith("|0000|006|"));
    EXPECT_EQ(linhas[1], "|0001|1|");
    // Three lines: 0000, 0001 and the 0990 itself.
    EXPECT_EQ(linhas[2], "|0990|3|");
    for (const TFisContador& c : t.b.Contadores()) EXPECT_EQ(c.Count, 0) << c.Registro.toStdString();
}

TEST(EpcBloco0, FailedChecksAreReportedAndTheLinesWritten)
{
    Bloco0 t;
    TRegistro0000& e = t.b.Registro0000New();
    e.FCNPJ = "11222333000100";
    e.FUF = "XX";
    e.FCOD_MUN = 1234567;
    // An accountant with nothing but a valid municipality gives exactly the three messages on
    // missing document, CRC and name.
    t.b.Registro0100New().FCOD_MUN = 3550308;
    TRegistro0100& contador = t.b.Registro0100New();
    contador.FNOME = "ANA";
    // CPF and CNPJ are both checked when both are filled, so this record gives two messages.
    contador.FCPF = "12345678900";
    contador.FCNPJ = "11222333000100";
    contador.FCRC = "SP1";
    contador.FCOD_MUN = 3550308;
    t.b.Registro0140New();
    TRegistro0150& p = t.b.Registro0150New();
    p.FCOD_PART = "C1";
    p.FNOME = "CLIENTE";
    p.FCNPJ = "123";
    p.FCPF = "111";
    t.b.Registro0150New().FCOD_PART = "C2";
    t.b.Registro0200New().FCOD_GEN = "A1";
    // An empty gender code is not reported, though funChecaGENERO refuses it: the item's check is
    // skipped when the field is empty. The two items give one message.
    t.b.Registro0200New().FCOD_GEN = "";
    TRegistro0500& conta = t.b.Registro0500New();
    // Values that match no known code turn into an empty text, which is why the two messages quote
    // "" and not 40 or 7.
    conta.FCOD_NAT_CC = static_cast<TFisNaturezaConta>(40);
    conta.FIND_CTA = static_cast<TFisIndCTA>(7);
    conta.FCOD_CTA = "9";

    const QStringList linhas = t.escreve();
    // The order is that of the records in the block, and within a record that of its checks; the
    // comparison fails if either changes.
    const QStringList esperados = {
        "(0-0000) ENTIDADE: O CNPJ \"11222333000100\" digitado é inválido!",
        "(0-0000) ENTIDADE: A UF \"XX\" digitada é inválido!",
        "(0-0000) ENTIDADE: O código do município \"1234567\" digitado é inválido!",
        "(0-0100) CONTADOR : O CNPJ/CPF é obrigatório!",
        "(0-0100) CONTADOR : O CRC é obrigatório!",
        "(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!",
        "(0-0100) CONTADOR ANA: O CPF \"12345678900\" digitado é inválido!",
        "(0-0100) CONTADOR ANA: O CNPJ \"11222333000100\" digitado é inválido!",
        "(0-0150) C1-CLIENTE, o CNPJ \"123\" digitado é inválido!",
        "(0-0150) C1-CLIENTE, o CPF \"111\" digitado é inválido!",
        "(0-0150) O nome do participante é obrigatório!",
        "(0-0200) O código do gênero \"A1\" digitado é inválido!",
        "(0-0500) O código da natureza da conta/grupo de contas \"\" digitado é inválido!",
        "(0-0500) O indicador \"\" do tipo de conta, deve ser informado  S ou A!",
    };
    EXPECT_EQ(t.erros, esperados);
    // Every record is still written; the account's unknown codes are empty.
    EXPECT_EQ(linhas.filter(QRegularExpression("^\\|0(100|150|200)\\|")).size(), 6);
    EXPECT_TRUE(linhas.contains("|0500|||||9||||"));

    // Without a handler the messages go nowhere and the lines are written.
    TBloco_0 semHandler;
    // No handler is set on this block, and its 0000 starts from the defaults: layout 001, an
    // original filing, municipality as seven zeros.
    comoOComponente(semHandler);
    semHandler.Registro0000New().FCNPJ = "123";
    semHandler.WriteRegistro0000();
    EXPECT_EQ(semHandler.Conteudo(), QStringList{"|0000|001|0|0|||||123||0000000||00|0|"});
}

TEST(EpcBloco0, TheAccountKindCheckNamesTheKindGiven)
{
    // A bare writer is enough here: the check needs it just to pass the message on to the handler.
    TFisTXTClass w;
    QStringList erros;
    w.SetOnError([&](const QString& m) { erros << m; });
    // The codes 01, 09, 10 and 99 pass and 06 does not. The kind is compared with its case, so "a"
    // is refused where "A" is accepted. The message quotes what was given.
    FisChecaConta(w, "01", "X");
    FisChecaConta(w, "09", "S");
    FisChecaConta(w, "10", "A");
    FisChecaConta(w, "99", "a");
    FisChecaConta(w, "06", "A");
    EXPECT_EQ(erros, (QStringList{
                         "(0-0500) O indicador \"X\" do tipo de conta, deve ser informado  S ou A!",
                         "(0-0500) O indicador \"a\" do tipo de conta, deve ser informado  S ou A!",
                         "(0-0500) O código da natureza da conta/grupo de contas \"06\" digitado é inválido!",
                     }));
}

TEST(EpcBloco0, RecordsOfAnEstablishmentNeedTheirParent)
{
    // No settings are given, as nothing is written in this test; it looks at where records are
    // attached.
    TBloco_0 b;
    const std::pair<const char*, std::function<void()>> filhos0140[] = {
        {"0150", [&] { b.Registro0150New(); }}, {"0190", [&] { b.Registro0190New(); }},
        {"0200", [&] { b.Registro0200New(); }}, {"0400", [&] { b.Registro0400New(); }},
        {"0450", [&] { b.Registro0450New(); }},
    };
    for (const auto& [registro, novo] : filhos0140)
        EXPECT_EQ(erroDe(novo), QString("O registro %1 deve ser filho do registro 0140, e não existe nenhum 0140 pai!")
                                    .arg(registro));
    // These two look up the last 0140 without asking whether there is one: with an empty list the
    // position is 0 - 1, and the list itself raises the error.
    EXPECT_EQ(erroDe([&] { b.Registro0205New(); }), "Índice da lista fora dos limites (-1)");
    EXPECT_EQ(erroDe([&] { b.Registro0145New(); }), "Índice da lista fora dos limites (-1)");

    TRegistro0140& estabelecimento = b.Registro0140New();
    // With an establishment present but no item, the 0205 has its own message about the parent,
    // while the 0206 below falls through to the list's error again.
    EXPECT_EQ(erroDe([&] { b.Registro0205New(); }),
              "O registro 0205 deve ser filho do registro 0200, e não existe nenhum 0200 pai!");
    EXPECT_EQ(erroDe([&] { b.Registro0206New(); }), "Índice da lista fora dos limites (-1)");
    // The failed calls must not have created an item on the way.
    EXPECT_EQ(estabelecimento.FRegistro0200.Count(), 0);

    // With parents, each record goes under the last one.
    b.Registro0200New();
    b.Registro0140New();
    TRegistro0200& item = b.Registro0200New();
    b.Registro0205New().FCOD_ANT_ITEM = "A";
    // The 0206 is a single member of its item, unlike the 0205, which is a list; asking for it
    // returns that member, so the addresses are equal.
    EXPECT_EQ(&b.Registro0206New(), &item.FRegistro0206);
    EXPECT_EQ(item.FRegistro0205.Count(), 1);
    // This reference was taken before the second 0140 was added. The test relies on records
    // keeping their place in memory when the list grows.
    EXPECT_EQ(estabelecimento.FRegistro0200[0].FRegistro0205.Count(), 0);
    EXPECT_EQ(&b.Registro0145New(), &b.Registro0001().FRegistro0140[1].FRegistro0145);
}

TEST(EpcBloco0, TheRevenueSummaryExistsOnceAsked)
{
    Bloco0 t;
    EXPECT_EQ(t.b.Registro0001().FRegistro0900, nullptr);
    TRegistro0900& r = t.b.Registro0900New();
    // Asking twice gives the same record, so figures already filled in are not lost.
    EXPECT_EQ(&t.b.Registro0900New(), &r);
    r.FREC_TOTAL_BLOCO_A = 10;
    // A zero and a null differ in the file: the first is written as 0,00, the second as an empty
    // field. Those left unset come out empty too, as the rest of the line shows.
    r.FREC_NRB_BLOCO_A = TFisVariant(0.0);
    r.FREC_NRB_BLOCO_C = TFisVariant::Null();
    EXPECT_EQ(t.linhas("0900"), QStringList{"|0900|10,00|0,00|0,00||0,00||0,00||0,00||0,00||0,00||"});
    EXPECT_EQ(t.b.Contador("0900"), 1);

    Bloco0 sem;
    EXPECT_TRUE(sem.linhas("0900").isEmpty());
}

// One record of every type, each field filled as the rules of its record
// ask; the golden file was written by hand from those rules.
void preencheUmDeCada(TBloco_0& b)
{
    // Expects a block whose 0000 is already filled, as Bloco0 leaves it, and changes three of its
    // fields.
    TRegistro0000& e = b.Registro0000New();
    e.FTIPO_ESCRIT = tpEscrRetificadora;
    e.FIND_SIT_ESP = indNenhum;
    e.FNUM_REC_ANTERIOR = "1234567890";

    TRegistro0035& scp = b.Registro0035New();
    scp.FCOD_SCP = "123";
    scp.FDESC_SCP = "SCP OBRAS";

    TRegistro0100& c = b.Registro0100New();
    c.FNOME = "JOÃO CONTADOR";
    c.FCPF = "12345678909";
    c.FCRC = "SP123456";
    c.FCEP = "1310100";
    c.FEND = "AV PAULISTA";
    c.FNUM = "1000";
    c.FCOMPL = "SALA 1";
    c.FBAIRRO = "BELA VISTA";
    c.FFONE = "1133334444";
    c.FEMAIL = "contador@exemplo.com.br";
    c.FCOD_MUN = 3550308;

    TRegistro0110& reg = b.Registro0110New();
    // Mixed incidence with the proportional method is what lets the 0111 be written. The cash
    // regime set below is not filed for this incidence.
    reg.FCOD_INC_TRIB = codEscrOpIncAmbos;
    reg.FIND_APRO_CRED = indMetodoDeRateioProporcional;
    reg.FCOD_TIPO_CONT = codIndTipoConExclAliqBasica;
    reg.FIND_REG_CUM = codRegimeCaixa;
    TRegistro0111& rec = b.Registro0111New();
    rec.FREC_BRU_NCUM_TRIB_MI = money("1000");
    rec.FREC_BRU_NCUM_NT_MI = money("200");
    rec.FREC_BRU_NCUM_EXP = money("300");
    rec.FREC_BRU_CUM = money("400");
    rec.FREC_BRU_TOTAL = money("1900");

    TRegistro0120& disp = b.Registro0120New();
    disp.FMES_DISPENSA = "12023";
    disp.FINF_COMP = "SEM ATIVIDADE";

    // Has to come before the 0145, 0150, 0190, 0200, 0400 and 0450, which are attached to the last
    // establishment.
    TRegistro0140& est = b.Registro0140New();
    est.FCOD_EST = "001";
    est.FNOME = "EMPRESA MODELO LTDA";
    est.FCNPJ = "11222333000181";
    est.FUF = "SP";
    est.FIE = "110042490114";
    est.FCOD_MUN = 3550308;
    est.FIM = "12345";

    TRegistro0145& inc = b.Registro0145New();
    inc.FCOD_INC_TRIB = "1";
    inc.FVL_REC_TOT = money("5000");
    inc.FVL_REC_ATIV = money("4000");
    inc.FVL_REC_DEMAIS_ATIV = money("1000");

    TRegistro0150& p = b.Registro0150New();
    p.FCOD_PART = "C1";
    p.FNOME = "CLIENTE UM SA";
    p.FCOD_PAIS = "01058";
    p.FCNPJ = "11444777000161";
    p.FCOD_MUN = 3304557;
    p.FEND = "RUA A";
    p.FNUM = "10";
    p.FBAIRRO = "CENTRO";

    TRegistro0190& u = b.Registro0190New();
    u.FUNID = "UN";
    u.FDESCR = "UNIDADE";

    // Has to come before the 0205, 0206 and 0208, which are attached to the last item.
    TRegistro0200& i = b.Registro0200New();
    i.FCOD_ITEM = "P1";
    i.FDESCR_ITEM = "GASOLINA COMUM";
    i.FUNID_INV = "UN";
    i.FTIPO_ITEM = tiMercadoriaRevenda;
    i.FCOD_NCM = "27101259";
    i.FCOD_GEN = "27";
    i.FALIQ_ICMS = TFisVariant(18.0);

    TRegistro0205& ant = b.Registro0205New();
    ant.FDESCR_ANT_ITEM = "GASOLINA";
    ant.FDT_INI = QDate(2023, 1, 1);
    ant.FDT_FIM = QDate(2023, 12, 31);
    ant.FCOD_ANT_ITEM = "G1";
    b.Registro0206New().FCOD_COMB = "320102001";
    TRegistro0208& tab = b.Registro0208New();
    tab.FCOD_TAB = codIndTabIII;
    tab.FCOD_GRU = "01";
    tab.FMARCA_COM = "MARCA X";

    TRegistro0400& nat = b.Registro0400New();
    nat.FCOD_NAT = "VENDA";
    nat.FDESCR_NAT = "VENDA DE MERCADORIA";
    TRegistro0450& inf = b.Registro0450New();
    inf.FCOD_INF = "1";
    inf.FTXT = "INFORMACAO COMPLEMENTAR";

    TRegistro0500& conta = b.Registro0500New();
    conta.FDT_ALT = QDate(2020, 1, 1);
    conta.FCOD_NAT_CC = ncgAtivo;
    conta.FIND_CTA = indCTAnalitica;
    conta.FNIVEL = "5";
    conta.FCOD_CTA = "1.1.01.001";
    conta.FNOME_CTA = "CAIXA";
    conta.FCOD_CTA_REF = "1.01.01.01.01";

    TRegistro0600& cc = b.Registro0600New();
    cc.FDT_ALT = QDate(2020, 1, 1);
    cc.FCOD_CCUS = "CC1";
    cc.FCCUS = "ADMINISTRATIVO";

    TRegistro0900& resumo = b.Registro0900New();
    resumo.FREC_TOTAL_BLOCO_A = 5000;
    resumo.FREC_NRB_BLOCO_A = TFisVariant(money("100.5"));
    resumo.FREC_TOTAL_PERIODO = 5000;
    resumo.FREC_TOTAL_NRB_PERIODO = TFisVariant(100.5);
}

TEST(EpcBloco0, OneOfEachRecordAgainstItsGoldenFile)
{
    // The default period, January 2024, lies inside the limits of the records that depend on the
    // date: after the start of the 0035 and before the end of the 0145.
    Bloco0 t;
    preencheUmDeCada(t.b);
    const QString arquivo = QDir(test::tempDir()).filePath("bloco0.txt");
    t.b.SetNomeArquivo(arquivo);
    const QStringList linhas = t.escreve();
    // Sends the written lines to the file named above; the comparison is then made on the file's
    // bytes, line ends included.
    t.b.WriteBuffer();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    test::expectGolden(f.readAll(), "contributions/bloco_0.txt");

    EXPECT_TRUE(t.erros.isEmpty()) << t.erros.join('\n').toStdString();
    EXPECT_EQ(linhas.last(), QString("|0990|%1|").arg(linhas.size()));
    EXPECT_EQ(t.b.QtdLinhas(), linhas.size());
    // Every counter below 0001 holds its one record, in the layout's order.
    QStringList ordem;
    for (const TFisContador& c : t.b.Contadores()) {
        ordem << c.Registro;
        EXPECT_EQ(c.Count, 1) << c.Registro.toStdString();
    }
    // The opening and closing records 0000, 0001 and 0990 have no counter here, so their entries
    // in block 9 are added separately.
    EXPECT_EQ(ordem, (QStringList{"0035", "0100", "0110", "0111", "0120", "0140", "0145", "0150", "0190", "0200",
                                  "0205", "0206", "0208", "0400", "0450", "0500", "0600", "0900"}));
}

TEST(EpcBloco0, LimpaRegistrosStartsANewFiling)
{
    Bloco0 t;
    preencheUmDeCada(t.b);
    // Written first so that there are lines and counts to clear.
    t.escreve();
    t.b.LimpaRegistros();
    EXPECT_TRUE(t.b.Conteudo().isEmpty());
    EXPECT_EQ(t.b.QtdLinhas(), 0);
    // The registers still exist after clearing, empty and ready for the next filing; releasing
    // them, further down, is a different step.
    EXPECT_EQ(t.b.Registro0001().FRegistro0140.Count(), 0);
    EXPECT_EQ(t.b.Registro0001().FRegistro0900, nullptr);
    EXPECT_TRUE(t.b.Registro0000().FNOME.isEmpty());
    for (const TFisContador& c : t.b.Contadores()) EXPECT_EQ(c.Count, 0) << c.Registro.toStdString();

    // Without its registers the block writes nothing.
    t.b.LiberaRegistros();
    t.b.WriteRegistro0000();
    EXPECT_TRUE(t.b.Conteudo().isEmpty());
}

// ---- block 9

struct Bloco9 {
    TBloco_9 b;
    Bloco9() { comoOComponente(b); }

    QStringList escreve()
    {
        // The 9990 is written before the 9999 and already counts it: in the first test below, 1 +
        // 24 + 1 + 1 gives 27.
        b.WriteRegistro9001();
        b.WriteRegistro9900();
        b.WriteRegistro9990();
        b.WriteRegistro9999();
        return b.Conteudo();
    }
};

TEST(EpcBloco9, TheCountsCloseTheFile)
{
    Bloco9 t;
    // The entries of blocks 0 to 1 and of 9001, as the component adds them.
    const char* registros[] = {"0000", "0001", "0110", "0140", "0150", "0990", "A001", "A990", "C001", "C990", "D001",
                               "D990", "F001", "F990", "M001", "M990", "P001", "P990", "1001", "1990", "9001"};
    for (const char* r : registros) t.b.AdicionaContagem(r, 1);
    // Position 4 is the 0150. Its line is the sixth, at index 5, because the 9001 comes before the
    // entries.
    t.b.Registro9900()[4].fQTD_REG_BLC = 12;
    // Called after the other entries are in, since it adds 9900, 9990 and 9999 and the first of
    // them states the total of entries: 21 + 3 = 24.
    t.b.AdicionaContagensDoBloco9();
    // The file's total comes from the caller; the block writes it as given and does not work it
    // out from its own lines.
    t.b.Registro9999().fQTD_LIN = 61;

    const QStringList linhas = t.escreve();
    ASSERT_EQ(linhas.size(), 27);
    EXPECT_EQ(linhas[0], "|9001|0|");
    EXPECT_EQ(linhas[1], "|9900|0000|1|");
    EXPECT_EQ(linhas[5], "|9900|0150|12|");
    EXPECT_EQ(linhas[21], "|9900|9001|1|");
    EXPECT_EQ(linhas[22], "|9900|9900|24|");
    EXPECT_EQ(linhas[23], "|9900|9990|1|");
    EXPECT_EQ(linhas[24], "|9900|9999|1|");
    EXPECT_EQ(linhas.filter(QRegularExpression("^\\|9900\\|")).size(), 24);
    EXPECT_EQ(linhas[25], "|9990|27|");
    EXPECT_EQ(linhas[26], "|9999|61|");
    EXPECT_EQ(t.b.QtdLinhas(), 27);
}

TEST(EpcBloco9, AnEntryIsWrittenWithTheCountItHolds)
{
    Bloco9 t;
    // A zero is not dropped at this point; leaving out types without records is the work of
    // AdicionaContadores.
    t.b.AdicionaContagem("A100", 0);
    t.b.WriteRegistro9900();
    EXPECT_EQ(t.b.Conteudo(), QStringList{"|9900|A100|0|"});
}

TEST(EpcBloco9, ABlockReportsTheRecordTypesItWrote)
{
    Bloco0 t0;
    TRegistro0140& est = t0.b.Registro0140New();
    est.FCOD_EST = "001";
    t0.b.Registro0150New().FNOME = "A";
    t0.b.Registro0150New().FNOME = "B";
    // The counters are filled by writing; before this call there would be nothing to report.
    t0.escreve();

    Bloco9 t;
    // Added by hand because the 0000 is not among block 0's counters.
    t.b.AdicionaContagem("0000", 1);
    t.b.AdicionaContadores(t0.b.Contadores());
    QStringList entradas;
    for (int i = 0; i < t.b.Registro9900().Count(); ++i)
        entradas << t.b.Registro9900()[i].fREG_BLC + "=" + QString::number(t.b.Registro9900()[i].fQTD_REG_BLC);
    // The regime is always written; types without records give no entry.
    EXPECT_EQ(entradas, (QStringList{"0000=1", "0110=1", "0140=1", "0150=2"}));
}

TEST(EpcBloco9, LimpaRegistrosEmptiesTheCounts)
{
    Bloco9 t;
    t.b.AdicionaContagem("0000", 1);
    t.b.AdicionaContagensDoBloco9();
    t.b.Registro9999().fQTD_LIN = 9;
    t.escreve();
    t.b.LimpaRegistros();
    EXPECT_TRUE(t.b.Conteudo().isEmpty());
    EXPECT_EQ(t.b.Registro9900().Count(), 0);
    EXPECT_EQ(t.b.QtdLinhas(), 0);
    EXPECT_EQ(t.b.Registro9999().fQTD_LIN, 0);
    EXPECT_EQ(t.b.Registro9001().FIND_MOV, imComDados);
    // With no entries left the 9990 counts three lines: 9001, itself and 9999.
    EXPECT_EQ(t.escreve(), (QStringList{"|9001|0|", "|9990|3|", "|9999|0|"}));

    // Without its registers the block writes nothing.
    t.b.LiberaRegistros();
    // Clearing after a release and releasing a second time must both be accepted, and the block
    // still writes nothing afterwards.
    t.b.LimpaRegistros();
    t.b.LiberaRegistros();
    EXPECT_TRUE(t.escreve().isEmpty());
}

}  // namespace
