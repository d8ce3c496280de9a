// Blocks A and I of the EFD-Contribuições file: the service documents of
// each establishment and the records of financial institutions, written in
// passes that free what they wrote, with the rules of their records.
#include "epc_teste.h"
#include "fis_epc_bloco_a.h"
#include "fis_epc_bloco_i.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <tuple>

using namespace fiscal;
using namespace fiscal::sped;
using namespace fiscal::sped::teste;
using fiscal::test::money;

namespace {

TFisVariant valor(const char* texto)
{
    return TFisVariant(money(texto));
}

// Block A with the error messages it reports. The handler captures this object's address, so an
// instance has to stay where it was built; a copy would go on filling the list of the first one.
struct BlocoA {
    TBloco_A b;
    QStringList erros;

    BlocoA()
    {
        comoOComponente(b);
        b.SetOnError([this](const QString& m) { erros << m; });
        b.SetDT_INI(QDate(2024, 1, 1));
    }

    // One pass; the lines it wrote.
    QStringList passo()
    {
        // Conteudo keeps the lines of earlier passes, so the size before the pass marks where the
        // new ones begin.
        const qsizetype antes = b.Conteudo().size();
        b.WriteRegistroA001();
        return b.Conteudo().mid(antes);
    }
};

// A document whose every value is set, as the generator sets them.
TRegistroA100& documento(TBloco_A& b, const char* numero, const char* total)
{
    // The document joins the last establishment, so RegistroA010New has to come first. The
    // reference stays usable while further documents are added, but not after a complete pass,
    // which frees the documents it wrote.
    TRegistroA100& d = b.RegistroA100New();
    d.fIND_OPER = itoPrestado;
    d.fIND_EMIT = iedfProprio;
    d.fCOD_PART = "C1";
    d.fNUM_DOC = numero;
    d.fDT_DOC = QDate(2024, 1, 15);
    d.fDT_EXE_SERV = QDate(2024, 1, 15);
    // A fresh document leaves these values unassigned. Setting them to 0 lets the tests tell a
    // zero that is written as 0,00 from one that a cancelled document files as an empty field.
    for (TFisVariant* v : {&d.fVL_DESC, &d.fVL_BC_PIS, &d.fVL_PIS, &d.fVL_BC_COFINS, &d.fVL_COFINS, &d.fVL_PIS_RET,
                           &d.fVL_COFINS_RET, &d.fVL_ISS})
        *v = valor("0");
    d.fVL_DOC = valor(total);
    return d;
}

// Cancelling empties the key, the dates and the payment indicator, and turns zero values into
// empty fields. A value other than zero survives: document 103 keeps its 150,00 and the 7,50 of
// its ISS.
TEST(EpcBlocoA, ACancelledDocumentFilesOnlyWhatItStillHas)
{
    BlocoA t;
    t.b.RegistroA010New().fCNPJ = "11222333000181";
    TRegistroA100& cancelado = documento(t.b, "102", "0");
    cancelado.fCOD_SIT = sdfCancelado;
    cancelado.fCHV_NFSE = "NFSE102";
    cancelado.fIND_PGTO = tpVista;
    TRegistroA100& comValor = documento(t.b, "103", "150");
    comValor.fCOD_SIT = sdfCancelado;
    comValor.fVL_ISS = valor("7.5");
    documento(t.b, "104", "0");

    const QStringList linhas = t.passo();
    // A001 and A010 come before the three documents, so the documents start at index 2.
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas[2], "|A100|1|0|C1|02|||102||||||||||||||");
    EXPECT_EQ(linhas[3], "|A100|1|0|C1|02|||103||||150,00|||||||||7,50|");
    // A regular document writes its zeros.
    EXPECT_EQ(linhas[4], "|A100|1|0|C1|00|||104||15012024|15012024|0,00|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|");
}

// The writer clears the fields in the register it was given, not in a copy, so a caller who still
// holds the reference sees the change.
TEST(EpcBlocoA, TheCancelledRegisterIsChangedAsItIsFiled)
{
    // A document whose value cannot be read stops the pass after the
    // cancelled one was written, so that its register is still there.
    BlocoA t;
    t.b.RegistroA010New().fCNPJ = "11222333000181";
    TRegistroA100& cancelado = documento(t.b, "102", "0");
    cancelado.fCOD_SIT = sdfCancelado;
    cancelado.fCHV_NFSE = "NFSE102";
    cancelado.fIND_PGTO = tpVista;
    // Null differs from unassigned: an unassigned value counts as 0, while a null one raises an
    // error when it is read as a number.
    documento(t.b, "103", "10").fVL_DOC = TFisVariant::Null();

    // The lines written before the error stay in Conteudo: A001, A010 and document 102.
    EXPECT_EQ(erroDe([&] { t.b.WriteRegistroA001(); }), "O valor do campo VL_DOC não pode ser convertido em número.");
    EXPECT_TRUE(cancelado.fCHV_NFSE.isEmpty());
    EXPECT_TRUE(cancelado.fDT_DOC.isNull());
    EXPECT_TRUE(cancelado.fDT_EXE_SERV.isNull());
    EXPECT_EQ(cancelado.fIND_PGTO, tpNenhum);
    // The document that could not be read has no line.
    EXPECT_EQ(t.b.Conteudo().size(), 3);
    EXPECT_EQ(t.b.Conteudo().last(), "|A100|1|0|C1|02|||102||||||||||||||");
}

// A situation without a code of its own still produces the A100 line, with the field left empty;
// the document is not dropped.
TEST(EpcBlocoA, OnlyRegularAndCancelledAreFiledAsSituations)
{
    const std::pair<TFisCodSit, const char*> casos[] = {
        {sdfRegular, "00"},      {sdfCancelado, "02"},  {sdfExtRegular, ""},
        {sdfExtCancelado, ""},   {sdfDenegado, ""},     {sdfEspecial, ""},
    };
    for (const auto& [situacao, codigo] : casos) {
        BlocoA t;
        t.b.RegistroA010New().fCNPJ = "11222333000181";
        documento(t.b, "1", "10").fCOD_SIT = situacao;
        const QStringList linhas = t.passo();
        ASSERT_EQ(linhas.size(), 3);
        // The line starts with a separator, so section 0 is empty and section n is field n of the
        // record; field 5 is the situation.
        EXPECT_EQ(linhas[2].section('|', 5, 5), codigo) << linhas[2].toStdString();
    }
}

// An item under the last document, with both bases equal to its total. The contribution amounts
// are left unassigned, and callers that need them set them afterwards.
TRegistroA170& item(TBloco_A& b, int numero, const char* codigo, const char* descricao, const char* total)
{
    TRegistroA170& i = b.RegistroA170New();
    i.fNUM_ITEM = numero;
    i.fCOD_ITEM = codigo;
    i.fDESCR_COMPL = descricao;
    i.fVL_ITEM = valor(total);
    i.fVL_DESC = valor("0");
    i.fNAT_BC_CRED = bccVazio;
    i.fIND_ORIG_CRED = opcVazio;
    i.fCST_PIS = stpisValorAliquotaNormal;
    i.fVL_BC_PIS = valor(total);
    i.fALIQ_PIS = valor("0.65");
    i.fCST_COFINS = stcofinsValorAliquotaNormal;
    i.fVL_BC_COFINS = valor(total);
    i.fALIQ_COFINS = valor("3");
    i.fCOD_CTA = "3.1.01";
    i.fCOD_CCUS = "CC1";
    return i;
}

TEST(EpcBlocoA, AnItemWithItsRatesOfFourDecimals)
{
    BlocoA t;
    t.b.RegistroA010New().fCNPJ = "11222333000181";
    documento(t.b, "1", "1000");
    TRegistroA170& i = item(t.b, 1, "7", "SERVICO", "1000");
    i.fVL_PIS = valor("6.5");
    // A rate held as a double gets the same four decimals as the one that came from money: 3.0 is
    // written as 3,0000 and 0.65 as 0,6500.
    i.fALIQ_COFINS = TFisVariant(3.0);
    i.fVL_COFINS = valor("30");
    i.fCOD_CCUS.clear();
    i.fCOD_CTA = "01";
    const QStringList linhas = t.passo();
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[3], "|A170|1|7|SERVICO|1000,00|0,00|||01|1000,00|0,6500|6,50|01|1000,00|3,0000|30,00|01||");

    // Values left unassigned count as 0.
    BlocoA vazio;
    vazio.b.RegistroA010New().fCNPJ = "11222333000181";
    documento(vazio.b, "1", "1000");
    // Apart from the credit's origin nothing is assigned here, so the line shows the defaults:
    // item number 0, CST 01 for both contributions and an empty nature of the credit.
    vazio.b.RegistroA170New().fIND_ORIG_CRED = opcImportacao;
    EXPECT_EQ(vazio.passo().last(), "|A170|0|||0,00|0,00||1|01|0,00|0,0000|0,00|01|0,00|0,0000|0,00|||");
}

// A pass frees the documents but keeps the establishment, so document 3 goes under the same A010
// and the second pass repeats neither A001 nor A010.
TEST(EpcBlocoA, PassesWriteOnlyWhatWasAddedSince)
{
    BlocoA t;
    t.b.RegistroA010New().fCNPJ = "11222333000181";
    documento(t.b, "1", "10");
    documento(t.b, "2", "20");
    const QStringList primeiro = t.passo();
    ASSERT_EQ(primeiro.size(), 4);
    EXPECT_EQ(primeiro[0], "|A001|0|");
    EXPECT_EQ(primeiro[1], "|A010|11222333000181|");
    EXPECT_EQ(t.b.RegistroA001().FRegistroA010[0].FRegistroA100.Count(), 0);

    documento(t.b, "3", "30");
    const QStringList segundo = t.passo();
    ASSERT_EQ(segundo.size(), 1);
    EXPECT_TRUE(segundo[0].startsWith("|A100|1|0|C1|00|||3|"));

    t.b.WriteRegistroA990();
    // The closing record counts itself: A001, A010, three A100 and A990 make 6.
    EXPECT_EQ(t.b.Conteudo().last(), "|A990|6|");
    EXPECT_EQ(t.b.Contador("A010"), 1);
    EXPECT_EQ(t.b.Contador("A100"), 3);
}

TEST(EpcBlocoA, TheEstablishmentAndWhatNeedsAParent)
{
    BlocoA t;
    // Adding a child reads the last entry of the parent's list; on an empty list that index is -1,
    // and this is the message the caller gets.
    EXPECT_EQ(erroDe([&] { t.b.RegistroA100New(); }), "Índice da lista fora dos limites (-1)");
    // A block with data but no establishment has nothing to write under.
    EXPECT_EQ(erroDe([&] { t.b.WriteRegistroA001(); }), "Índice da lista fora dos limites (-1)");

    // Here the establishment exists and the document is missing, so the children of A100 fail in
    // the same way.
    BlocoA u;
    u.b.RegistroA010New().fCNPJ = "123";
    const std::function<void()> filhos[] = {[&] { u.b.RegistroA110New(); }, [&] { u.b.RegistroA111New(); },
                                            [&] { u.b.RegistroA120New(); }, [&] { u.b.RegistroA170New(); }};
    for (const auto& novo : filhos) EXPECT_EQ(erroDe(novo), "Índice da lista fora dos limites (-1)");
    // The failed calls left nothing behind. The CNPJ is reported through the handler as it was
    // typed, yet the line is still written, filled with zeros on the left to 14 digits.
    EXPECT_EQ(u.passo(), (QStringList{"|A001|0|", "|A010|00000000000123|"}));
    EXPECT_EQ(u.erros, QStringList{"(A-010) ESTABELECIMENTO: O CNPJ \"123\" digitado é inválido!"});
}

TEST(EpcBlocoA, ABlockWithoutData)
{
    BlocoA t;
    t.b.RegistroA010New().fCNPJ = "11222333000181";
    documento(t.b, "1", "10");
    // The indicator can be set after data was added. With imSemDados the pass writes A001 alone,
    // and A990 counts 2 lines.
    t.b.RegistroA001New().FIND_MOV = imSemDados;
    t.b.WriteRegistroA001();
    t.b.WriteRegistroA990();
    EXPECT_EQ(t.b.Conteudo(), (QStringList{"|A001|1|", "|A990|2|"}));
}

// One establishment: a provided document with three items, its text and
// its process; a taken service from abroad with its import record; a
// cancelled document added after the first pass. The golden file was
// written by hand from the rules of the records.
TEST(EpcBlocoA, OneEstablishmentAgainstItsGoldenFile)
{
    BlocoA t;
    t.b.RegistroA010New().fCNPJ = "11222333000181";

    TRegistroA100& prestado = documento(t.b, "101", "3000");
    prestado.fSER = "A";
    prestado.fCHV_NFSE = "NFSE101";
    prestado.fIND_PGTO = tpPrazo;
    prestado.fVL_BC_PIS = valor("3000");
    prestado.fVL_PIS = valor("19.5");
    prestado.fVL_BC_COFINS = valor("3000");
    prestado.fVL_COFINS = valor("90");
    prestado.fVL_ISS = valor("150");
    TRegistroA110& texto = t.b.RegistroA110New();
    texto.fCOD_INF = "1";
    texto.fTXT_COMPL = "SERVIÇO PRESTADO NO CLIENTE";
    TRegistroA111& processo = t.b.RegistroA111New();
    processo.fNUM_PROC = "0001234-56.2023.4.03.6100";
    processo.fIND_PROC = opJusticaFederal;
    // The items add up to document 101: 1000 + 1500 + 500 = 3000 of value, 6.5 + 9.75 + 3.25 =
    // 19.5 of PIS and 30 + 45 + 15 = 90 of COFINS.
    const std::tuple<int, const char*, const char*, const char*, const char*, const char*> itens[] = {
        {1, "S1", "CONSULTORIA", "1000", "6.5", "30"},
        {2, "S2", "TREINAMENTO", "1500", "9.75", "45"},
        {3, "S3", "SUPORTE", "500", "3.25", "15"},
    };
    for (const auto& [numero, codigo, descricao, total, pis, cofins] : itens) {
        TRegistroA170& i = item(t.b, numero, codigo, descricao, total);
        i.fVL_PIS = valor(pis);
        i.fVL_COFINS = valor(cofins);
    }

    // The discount lowers the base: 2000 - 100 = 1900, of which 1.65% is 31.35 and 7.6% is 144.40.
    // The import record and the item below repeat these figures.
    TRegistroA100& tomado = documento(t.b, "55", "2000");
    tomado.fIND_OPER = itoContratado;
    tomado.fIND_EMIT = iedfTerceiro;
    tomado.fCOD_PART = "F1";
    tomado.fDT_DOC = QDate(2024, 1, 20);
    tomado.fDT_EXE_SERV = QDate(2024, 1, 18);
    tomado.fVL_DESC = valor("100");
    tomado.fVL_BC_PIS = valor("1900");
    tomado.fVL_PIS = valor("31.35");
    tomado.fVL_BC_COFINS = valor("1900");
    tomado.fVL_COFINS = valor("144.4");
    TRegistroA120& importado = t.b.RegistroA120New();
    importado.fVL_TOT_SERV = valor("2000");
    importado.fVL_BC_PIS = valor("1900");
    importado.fVL_PIS_IMP = valor("31.35");
    importado.fDT_PAG_PIS = QDate(2024, 1, 25);
    importado.fVL_BC_COFINS = valor("1900");
    importado.fVL_COFINS_IMP = valor("144.4");
    importado.fDT_PAG_COFINS = QDate(2024, 1, 25);
    importado.fLOC_EXE_SERV = lesExecutExterior;
    // The helper fills an item of a provided service, so the base, rates, CST, account and cost
    // centre are replaced here.
    TRegistroA170& licenca = item(t.b, 1, "S9", "LICENCA DE SOFTWARE", "2000");
    licenca.fVL_DESC = valor("100");
    licenca.fNAT_BC_CRED = bccAqServUtiComoInsumo;
    licenca.fIND_ORIG_CRED = opcImportacao;
    licenca.fCST_PIS = stpisOperCredExcRecTribMercInt;
    licenca.fVL_BC_PIS = valor("1900");
    licenca.fALIQ_PIS = valor("1.65");
    licenca.fVL_PIS = valor("31.35");
    licenca.fCST_COFINS = stcofinsOperCredExcRecTribMercInt;
    licenca.fVL_BC_COFINS = valor("1900");
    licenca.fALIQ_COFINS = valor("7.6");
    licenca.fVL_COFINS = valor("144.4");
    licenca.fCOD_CTA = "4.1.02";
    licenca.fCOD_CCUS.clear();
    // This pass frees both documents with their children, so none of the references taken above
    // may be used from here on.
    t.b.WriteRegistroA001();

    TRegistroA100& cancelado = documento(t.b, "102", "0");
    cancelado.fCOD_PART = "C2";
    cancelado.fSER = "A";
    cancelado.fCHV_NFSE = "NFSE102";
    cancelado.fCOD_SIT = sdfCancelado;
    t.b.WriteRegistroA001();
    t.b.WriteRegistroA990();

    const QString arquivo = QDir(test::tempDir()).filePath("blocoA.txt");
    t.b.SetNomeArquivo(arquivo);
    t.b.WriteBuffer();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    test::expectGolden(f.readAll(), "contributions/bloco_a.txt");

    EXPECT_TRUE(t.erros.isEmpty()) << t.erros.join('\n').toStdString();
    EXPECT_EQ(t.b.QtdLinhas(), t.b.Conteudo().size());
    QStringList contagens;
    // The list takes in each counter the block holds, even one at zero, and A001 and A990 are not
    // among them. A100 counts the cancelled document of the second pass too.
    for (const TFisContador& c : t.b.Contadores()) contagens << c.Registro + "=" + QString::number(c.Count);
    EXPECT_EQ(contagens, (QStringList{"A010=1", "A100=3", "A110=1", "A111=1", "A120=1", "A170=4"}));
}

// ---- block I

struct BlocoI {
    TBloco_I b;
    QStringList erros;

    BlocoI()
    {
        comoOComponente(b);
        b.SetOnError([this](const QString& m) { erros << m; });
    }

    QStringList passo()
    {
        const qsizetype antes = b.Conteudo().size();
        b.WriteRegistroI001();
        return b.Conteudo().mid(antes);
    }
};

// Each register is added right after its parent, because a child joins the last one there. The
// amounts follow from the base: 0.65% of 1000 is 6.50 and 4% is 40.00.
TEST(EpcBlocoI, EveryLevelInItsOrder)
{
    BlocoI t;
    TRegistroI010& e = t.b.RegistroI010New();
    e.fCNPJ = "123";
    e.fIND_ATIV = 1;
    TRegistroI100& r = t.b.RegistroI100New();
    r.fVL_REC = 1000;
    r.fCST_PIS_COFINS = stpiscofinsOperTribuComAliqBasica;
    r.fVL_BC_PIS = 1000;
    r.fALIQ_PIS = 0.65;
    r.fVL_PIS = 6.5;
    r.fVL_BC_COFINS = 1000;
    r.fALIQ_COFINS = 4;
    r.fVL_COFINS = 40;
    TRegistroI199& p = t.b.RegistroI199New();
    p.fNUM_PROC = "P1";
    p.fIND_PROC = opNenhum;
    TRegistroI200& d = t.b.RegistroI200New();
    // Codes are filled with zeros on the left: the field number 4 becomes 04 and the detail 101
    // becomes 00101.
    d.fNUM_CAMPO = "4";
    d.fCOD_DET = "101";
    d.fDET_VALOR = 12.5;
    t.b.RegistroI299New().fIND_PROC = opSecexRFB;
    TRegistroI300& c = t.b.RegistroI300New();
    c.fCOD_COMP = "C1";
    c.fDET_VALOR = 12.5;
    t.b.RegistroI399New().fIND_PROC = opOutros;
    // A second revenue without a CST closes the details of the first one. Its field is empty
    // because of stpiscofinsNenhum; a revenue left at its default is written with 01.
    t.b.RegistroI100New().fCST_PIS_COFINS = stpiscofinsNenhum;

    EXPECT_EQ(t.passo(), (QStringList{
                             "|I001|0|",
                             "|I010|00000000000123|01||",
                             "|I100|1000,00|01|0,00|0,00|1000,00|0,65|6,50|1000,00|4,00|40,00||",
                             "|I199|P1|0|",
                             "|I200|04|00101|12,50|||",
                             "|I299||3|",
                             "|I300|C1|12,50|||",
                             "|I399||9|",
                             "|I100|0,00||0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00||",
                         }));
    EXPECT_EQ(t.erros, QStringList{"(I-010) ESTABELECIMENTO: O CNPJ \"123\" digitado é inválido!"});
    t.b.WriteRegistroI990();
    // Nine lines and the closing record itself make 10.
    EXPECT_EQ(t.b.Conteudo().last(), "|I990|10|");
    QStringList contagens;
    for (const TFisContador& c : t.b.Contadores()) contagens << c.Registro + "=" + QString::number(c.Count);
    EXPECT_EQ(contagens, (QStringList{"I010=1", "I100=2", "I199=1", "I200=1", "I299=1", "I300=1", "I399=1"}));
    // The written revenues are freed, and with them their details.
    EXPECT_EQ(t.b.RegistroI001().FRegistroI010[0].FRegistroI100.Count(), 0);
}

TEST(EpcBlocoI, ProcessesOfEveryOrigin)
{
    const std::pair<TFisOrigemProcesso, const char*> casos[] = {
        {opJusticaFederal, "|I199|P|1|"}, {opSecexRFB, "|I199|P|3|"}, {opOutros, "|I199|P|9|"}, {opNenhum, "|I199|P|0|"}};
    for (const auto& [origem, linha] : casos) {
        BlocoI t;
        t.b.RegistroI010New().fCNPJ = "11222333000181";
        // The process needs a revenue above it, even one without values.
        t.b.RegistroI100New();
        TRegistroI199& p = t.b.RegistroI199New();
        p.fNUM_PROC = "P";
        p.fIND_PROC = origem;
        EXPECT_EQ(t.passo().last(), linha);
    }
}

TEST(EpcBlocoI, PassesWriteTheOpeningOnce)
{
    BlocoI t;
    t.b.RegistroI010New().fCNPJ = "11222333000181";
    t.b.RegistroI100New().fVL_REC = 1;
    EXPECT_EQ(t.passo().size(), 3);
    t.b.RegistroI100New().fVL_REC = 2;
    // The detail joins the revenue added just before it, since the first one was freed by the
    // previous pass.
    t.b.RegistroI200New().fCOD_DET = "1";
    EXPECT_EQ(t.passo(), (QStringList{"|I100|2,00|01|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00||",
                                      "|I200|00|00001|0,00|||"}));
    t.b.WriteRegistroI990();
    EXPECT_EQ(t.b.Conteudo().count("|I001|0|"), 1);
    // Three lines of the first pass, two of the second and I990 make 6.
    EXPECT_EQ(t.b.Conteudo().last(), "|I990|6|");
    EXPECT_EQ(t.b.Contador("I100"), 2);
}

TEST(EpcBlocoI, WithoutDataOrWithoutParents)
{
    BlocoI t;
    const std::function<void()> semPai[] = {
        [&] { t.b.RegistroI100New(); }, [&] { t.b.RegistroI199New(); }, [&] { t.b.RegistroI200New(); },
        [&] { t.b.RegistroI299New(); }, [&] { t.b.RegistroI300New(); }, [&] { t.b.RegistroI399New(); },
    };
    for (const auto& novo : semPai) EXPECT_EQ(erroDe(novo), "Índice da lista fora dos limites (-1)");
    // Without an establishment the pass itself fails with the same message.
    EXPECT_EQ(erroDe([&] { t.b.WriteRegistroI001(); }), "Índice da lista fora dos limites (-1)");

    BlocoI sem;
    sem.b.RegistroI010New().fCNPJ = "11222333000181";
    sem.b.RegistroI001New().FIND_MOV = imSemDados;
    sem.b.WriteRegistroI001();
    sem.b.WriteRegistroI990();
    EXPECT_EQ(sem.b.Conteudo(), (QStringList{"|I001|1|", "|I990|2|"}));
}

}  // namespace
