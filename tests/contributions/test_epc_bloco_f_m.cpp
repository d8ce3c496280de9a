// Blocks F and M of the EFD-Contribuições file: the other operations of
// each establishment with the contributions withheld at source, and the
// assessment of the month's PIS and COFINS, with the conditions that leave
// records out and the fills of their fields.
#include "epc_teste.h"
#include "fis_epc_bloco_0.h"
#include "fis_epc_bloco_9.h"
#include "fis_epc_bloco_f.h"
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

QStringList contagens(const std::vector<TFisContador>& contadores)
{
    QStringList r;
    for (const TFisContador& c : contadores) r << c.Registro + "=" + QString::number(c.Count);
    return r;
}

// The block as the component sets it up: linked to a block 0 of the
// regime given, for the period that starts on Inicio.
struct BlocoF {
    TBloco_0 b0;
    TBloco_F b;
    QStringList erros;

    explicit BlocoF(QDate inicio = QDate(2024, 3, 1), TFisCodIncTrib regime = codEscrOpIncNaoCumulativo)
    {
        comoOComponente(b);
        b.SetOnError([this](const QString& m) { erros << m; });
        b.SetDT_INI(inicio);
        b.SetDT_FIN(inicio.addMonths(1).addDays(-1));
        b.SetBloco_0(&b0);
        b0.Registro0110New().FCOD_INC_TRIB = regime;
    }

    // The block as the component writes it, once.
    QStringList escreve()
    {
        if (!escrito) {
            escrito = true;
            b.WriteRegistroF001();
            b.WriteRegistroF990();
        }
        return b.Conteudo();
    }
    bool escrito = false;

    QStringList linhas(const QString& registro)
    {
        return escreve().filter(QRegularExpression("^\\|" + registro + "\\|"));
    }
};

TEST(EpcBlocoF, TheWithholdingAsTheGeneratorFillsIt)
{
    BlocoF t;
    t.b.RegistroF010New().fCNPJ = "11222333000181";
    TRegistroF600& r = t.b.RegistroF600New();
    r.FIND_NAT_RET = indRetPesJuridicasDireitoPri;
    r.FDT_RET = QDate(2024, 3, 15);
    r.FVL_BC_RET = money("1000");
    r.FVL_RET = money("36.5");
    r.FIND_NAT_REC = inrNenhum;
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
    EXPECT_EQ(t.b.Contador("F600"), 2);
}

TEST(EpcBlocoF, TheCodesOfAWithholding)
{
    const std::pair<TFisIndNatRetFonte, const char*> naturezas[] = {
        {indRetOrgAutarquiasFundFederais, "01"}, {indRetEntAdmPublicaFederal, "02"},
        {indRetPesJuridicasDireitoPri, "03"},    {indRecolhimentoSociedadeCoop, "04"},
        {indRetFabricanteMaqVeiculos, "05"},     {indOutrasRetencoes, "99"},
    };
    for (const auto& [natureza, codigo] : naturezas) {
        BlocoF t;
        t.b.RegistroF010New().fCNPJ = "11222333000181";
        t.b.RegistroF600New().FIND_NAT_RET = natureza;
        EXPECT_EQ(t.linhas("F600").value(0).section('|', 2, 2), codigo);
    }
    const std::pair<TFisIndNatRec, const char*> receitas[] = {
        {inrNaoCumulativa, "0"}, {inrCumulativa, "1"}, {inrNenhum, ""}, {static_cast<TFisIndNatRec>(5), ""}};
    for (const auto& [natureza, codigo] : receitas) EXPECT_EQ(IndNatRecToStr(natureza), codigo);
}

TEST(EpcBlocoF, ABlockWithoutDataAndAnEstablishmentAlone)
{
    BlocoF sem;
    sem.b.RegistroF010New().fCNPJ = "11222333000181";
    sem.b.RegistroF600New().FVL_RET = money("10");
    sem.b.RegistroF001New().FIND_MOV = imSemDados;
    EXPECT_EQ(sem.escreve(), (QStringList{"|F001|1|", "|F990|2|"}));
    for (const TFisContador& c : sem.b.Contadores()) EXPECT_EQ(c.Count, 0) << c.Registro.toStdString();

    BlocoF so;
    so.b.RegistroF010New().fCNPJ = "11222333000181";
    EXPECT_EQ(so.escreve(), (QStringList{"|F001|0|", "|F010|11222333000181|", "|F990|3|"}));
    EXPECT_EQ(so.b.Contador("F010"), 1);
    // The component lists F010 once in block 9.
    TBloco_9 b9;
    b9.AdicionaContadores(so.b.Contadores());
    ASSERT_EQ(b9.Registro9900().Count(), 1);
    EXPECT_EQ(b9.Registro9900()[0].fREG_BLC, "F010");
    EXPECT_EQ(b9.Registro9900()[0].fQTD_REG_BLC, 1);
}

TEST(EpcBlocoF, TheEstablishmentIsCheckedAndRecordsNeedTheirParent)
{
    BlocoF t;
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
    for (const auto& novo : semPai) EXPECT_EQ(erroDe(novo), "Índice da lista fora dos limites (-1)");
    // With the establishment, the deeper ones still need theirs.
    t.b.RegistroF010New().fCNPJ = "1122233300018";
    for (const auto& novo : {semPai[1], semPai[3], semPai[5], semPai[8], semPai[9], semPai[10], semPai[12],
                             semPai[14], semPai[17], semPai[19]})
        EXPECT_EQ(erroDe(novo), "Índice da lista fora dos limites (-1)");
    EXPECT_EQ(t.b.RegistroF001().FRegistroF010[0].FRegistroF100.Count(), 0);

    // A CNPJ that fails its check is reported as it was filled and written
    // padded to 14 digits; without a handler the line is written alike.
    EXPECT_EQ(t.linhas("F010"), QStringList{"|F010|01122233300018|"});
    EXPECT_EQ(t.erros, QStringList{"(F-010) ESTABELECIMENTO: O CNPJ \"1122233300018\" digitado é inválido!"});
    BlocoF semAviso;
    semAviso.b.SetOnError({});
    semAviso.b.RegistroF010New().fCNPJ = "123456789012345";
    EXPECT_EQ(semAviso.linhas("F010"), QStringList{"|F010|12345678901234|"});
}

TEST(EpcBlocoF, NewRecordsGoUnderTheLastParent)
{
    BlocoF t;
    t.b.RegistroF010New().fCNPJ = "11222333000181";
    t.b.RegistroF200New().FIND_OPER = "01";
    t.b.RegistroF010New().fCNPJ = "44555666000199";
    t.b.RegistroF200New().FIND_OPER = "02";
    TRegistroF200& segunda = t.b.RegistroF200New();
    TRegistroF205& custo = t.b.RegistroF205New();
    EXPECT_EQ(&custo, &segunda.FRegistroF205);
    EXPECT_EQ(&t.b.RegistroF205New(), &custo);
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
    struct Caso {
        const char* nome;
        QDate inicio;
        TFisCodIncTrib regime;
        QStringList registros;  // the record types written, in order
        QStringList contadores;  // the counters above 0
    };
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
        t.b.RegistroF200New();
        t.b.RegistroF210New();
        t.b.RegistroF210New();
        t.b.RegistroF211New();
        t.b.RegistroF500New();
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
        EXPECT_EQ(escritos.join(' ').toStdString(), c.registros.join(' ').toStdString());
        EXPECT_EQ(linhas.last(), QString("|F990|%1|").arg(linhas.size()));
        QStringList acima;
        for (const TFisContador& k : t.b.Contadores())
            if (k.Count > 0) acima << k.Registro + "=" + QString::number(k.Count);
        EXPECT_EQ(acima.join(' ').toStdString(), c.contadores.join(' ').toStdString());
        // The processes of the cash revenues are never written or counted.
        for (const char* r : {"F509", "F519", "F569"}) EXPECT_EQ(t.b.Contador(r), 0) << r;
    }
}

TEST(EpcBlocoF, TheRegimeIsReadThroughTheLinkToBlock0)
{
    BlocoF t;
    t.b.SetBloco_0(nullptr);
    t.b.RegistroF010New().fCNPJ = "11222333000181";
    t.b.RegistroF600New();
    // Nothing asks for the regime without a sale of a real-estate unit.
    EXPECT_EQ(t.escreve().size(), 4);

    BlocoF s;
    s.b.SetBloco_0(nullptr);
    s.b.RegistroF010New().fCNPJ = "11222333000181";
    s.b.RegistroF200New();
    EXPECT_EQ(erroDe([&] { s.b.WriteRegistroF001(); }), "O bloco F não está ligado ao bloco 0.");
}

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
        ASSERT_EQ(l.size(), 7);
        // CFOP is the 14th field of the four.
        EXPECT_EQ(l[2].section('|', 14, 14), c.f500) << l[2].toStdString();
        EXPECT_EQ(l[3].section('|', 14, 14), c.f510) << l[3].toStdString();
        EXPECT_EQ(l[4].section('|', 14, 14), c.f550) << l[4].toStdString();
        EXPECT_EQ(l[5].section('|', 14, 14), c.f560) << l[5].toStdString();
    }
}

TEST(EpcBlocoF, ProcessesOfEveryOrigin)
{
    const std::tuple<TFisOrigemProcesso, const char*, const char*> casos[] = {
        {opJusticaFederal, "1", "1"}, {opSecexRFB, "3", "3"}, {opOutros, "9", "9"}, {opNenhum, "", "0"}};
    for (const auto& [origem, comum, f559] : casos) {
        BlocoF t;
        t.b.RegistroF010New().fCNPJ = "11222333000181";
        t.b.RegistroF100New();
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
        EXPECT_EQ(t.linhas("F559"), QStringList{QString("|F559|00000000000001234567|%1|").arg(f559)});
    }
    // A number longer than 20 is cut.
    BlocoF t;
    t.b.RegistroF010New().fCNPJ = "11222333000181";
    t.b.RegistroF550New();
    t.b.RegistroF559New().fNUM_PROC = "1234567890123456789012";
    EXPECT_EQ(t.linhas("F559"), QStringList{"|F559|12345678901234567890|1|"});
}

TEST(EpcBlocoF, RatesAndValuesOfTheirFills)
{
    BlocoF t;
    t.b.RegistroF010New().fCNPJ = "11222333000181";
    TRegistroF100& op = t.b.RegistroF100New();
    op.FALIQ_PIS = money("1.65");
    op.FVL_BC_PIS = money("123.456");
    op.FALIQ_COFINS = money("7.6");
    op.FVL_PIS = money("2.005");
    t.b.RegistroF120New().fALIQ_PIS = money("0.65");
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
    EXPECT_EQ(l[5].section('|', 8, 8), "12,50");
    EXPECT_EQ(l[6], "|F800|||||399|0,00|0,00|100,00|");
}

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
        d.FIND_NAT_DED = o == indOutrasDeducoes ? indAcumulativa : indNaoAcumulativa;
    }
    for (const auto& [c, codigo] : composicoes) t.b.RegistroF525New().FIND_REC = c;
    const QStringList linhas = t.escreve();
    QStringList f800, f700, f525;
    for (const QString& l : linhas) {
        if (l.startsWith("|F800|")) f800 << l.section('|', 6, 6);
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
    b.RegistroF111New() = {"PROC1", opNenhum};

    TRegistroF120& dep = b.RegistroF120New();
    dep.fNAT_BC_CRED = bccMaqCredDepreciacao;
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
    b.RegistroF509New() = {"NAO ESCRITO", opOutros};

    TRegistroF510& caixaQ = b.RegistroF510New();
    caixaQ.FVL_REC_CAIXA = money("500");
    caixaQ.FCST_PIS = stpisQtdeAliquotaUnidade;
    caixaQ.FQUANT_BC_PIS = money("1000");
    caixaQ.FALIQ_PIS_QUANT = money("0.0186");
    caixaQ.FVL_PIS = money("18.6");
    caixaQ.FCST_COFINS = stcofinsQtdeAliquotaUnidade;
    caixaQ.FQUANT_BC_COFINS = money("1000");
    caixaQ.FALIQ_COFINS_QUANT = money("0.0858");
    caixaQ.FVL_COFINS = money("85.8");
    caixaQ.FCOD_CTA = "3.1.02";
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

TEST(EpcBlocoF, OneOfEachRecordAgainstItsGoldenFile)
{
    BlocoF t;
    preencheUmDeCada(t.b);
    const QString arquivo = QDir(test::tempDir()).filePath("blocoF.txt");
    t.b.SetNomeArquivo(arquivo);
    const QStringList linhas = t.escreve();
    t.b.WriteBuffer();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    test::expectGolden(f.readAll(), "contributions/bloco_f.txt");

    EXPECT_TRUE(t.erros.isEmpty()) << t.erros.join('\n').toStdString();
    EXPECT_EQ(t.b.QtdLinhas(), linhas.size());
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

TEST(EpcBlocoF, LimpaRegistrosStartsANewFiling)
{
    BlocoF t;
    preencheUmDeCada(t.b);
    t.escreve();
    t.b.LimpaRegistros();
    EXPECT_TRUE(t.b.Conteudo().isEmpty());
    EXPECT_EQ(t.b.QtdLinhas(), 0);
    EXPECT_EQ(t.b.Contadores().size(), 24u);
    for (const TFisContador& c : t.b.Contadores()) EXPECT_EQ(c.Count, 0) << c.Registro.toStdString();
    EXPECT_EQ(t.b.RegistroF001().FRegistroF010.Count(), 0);
    // A second filing counts only its own records.
    t.escrito = false;
    t.b.RegistroF010New().fCNPJ = "11222333000181";
    EXPECT_EQ(t.escreve(), (QStringList{"|F001|0|", "|F010|11222333000181|", "|F990|3|"}));
    EXPECT_EQ(t.b.Contador("F010"), 1);
}

}  // namespace
