// Block C of the EFD-Contribuições file: the goods documents of each
// establishment, written in passes that free what they wrote, with the
// rules of the invoice records and the order of the groups.
#include "epc_arquivo_teste.h"
#include "epc_teste.h"
#include "fis_epc_bloco_0.h"
#include "fis_epc_bloco_c.h"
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

// Values of the variant fields are built from exact decimals; fields of type Currency take money
// directly.
TFisVariant valor(const char* texto)
{
    return TFisVariant(money(texto));
}

// Block C tied to a block 0 that gives it the version of the layout. The order of the members
// matters: b is destroyed before b0, so the pointer it holds does not outlive its target. The
// error handler keeps this object's address, so an instance must not be copied.
struct BlocoC {
    TBloco_0 b0;
    TBloco_C b;
    QStringList erros;

    // The initial date decides some of the rules, such as the code for no payment and whether SAT
    // equipment is filed, so tests of those rules pass their own date.
    explicit BlocoC(QDate inicio = QDate(2024, 3, 1))
    {
        comoOComponente(b);
        b.SetOnError([this](const QString& m) { erros << m; });
        b.SetDT_INI(inicio);
        // The C500 record asks block 0 for the version, and a bill cannot be written without it.
        // Version 320 is the one that adds the document's key.
        b0.Registro0000New().FCOD_VER = vlVersao320;
        b.SetBloco_0(&b0);
    }

    // One pass; the lines it wrote.
    QStringList passo()
    {
        // Lines pile up over the passes; what lies past the former size belongs to this one.
        const qsizetype antes = b.Conteudo().size();
        b.WriteRegistroC001();
        return b.Conteudo().mid(antes);
    }

    QStringList contagens() const
    {
        QStringList lista;
        // Counters still at zero are left out, so that a test lists just the records that were
        // written.
        for (const TFisContador& c : b.Contadores())
            if (c.Count) lista << c.Registro + "=" + QString::number(c.Count);
        return lista;
    }
};

// Whatever is added next goes under this establishment, until another one is created. The default
// CNPJ passes the check, which keeps the list of errors empty.
TRegistroC010& estabelecimento(TBloco_C& b, const char* cnpj = "11222333000181")
{
    TRegistroC010& e = b.RegistroC010New();
    e.fCNPJ = cnpj;
    e.fIND_ESCRI = IndEscriIndividualizado;
    return e;
}

// A sale invoice with every value set.
TRegistroC100& nota(TBloco_C& b, const char* numero, const char* total)
{
    // The invoice needs an establishment before it. The reference is good until a complete pass
    // frees the documents.
    TRegistroC100& d = b.RegistroC100New();
    d.fIND_OPER = tpSaidaPrestacao;
    d.fIND_EMIT = edEmissaoPropria;
    d.fCOD_PART = "C1";
    d.fCOD_MOD = "55";
    d.fSER = "1";
    d.fNUM_DOC = numero;
    // The key is a fixed start followed by the number, so it is shorter than a real key of 44
    // digits: number 7 gives 31 characters. It is written as it stands; tests that look at real
    // keys replace it.
    d.fCHV_NFE = QString("352403112223330001815500100000") + numero;
    d.fDT_DOC = QDate(2024, 3, 5);
    d.fDT_E_S = QDate(2024, 3, 5);
    d.fVL_DOC = money(total);
    d.fIND_PGTO = tpPrazo;
    d.fVL_MERC = money(total);
    d.fIND_FRT = tfPorContaEmitente;
    // The ICMS base follows the total, so a document without ICMS has to reset it.
    d.fVL_BC_ICMS = money(total);
    d.fVL_PIS = money("1.65");
    d.fVL_COFINS = money("7.6");
    return d;
}

// The indicator decides what the pass writes, not the contents of the block. C001 and C990 are
// counted as lines by C990 but have no counter in contagens.
TEST(EpcBlocoC, OpeningAndClosingWithAndWithoutData)
{
    // Without data nothing of what was added is written.
    BlocoC sem;
    estabelecimento(sem.b);
    nota(sem.b, "1", "100");
    sem.b.RegistroC001New().FIND_MOV = imSemDados;
    sem.b.WriteRegistroC001();
    sem.b.WriteRegistroC990();
    EXPECT_EQ(sem.b.Conteudo(), (QStringList{"|C001|1|", "|C990|2|"}));
    EXPECT_TRUE(sem.contagens().isEmpty());

    BlocoC com;
    estabelecimento(com.b);
    com.b.WriteRegistroC001();
    com.b.WriteRegistroC990();
    EXPECT_EQ(com.b.Conteudo(), (QStringList{"|C001|0|", "|C010|11222333000181|2|", "|C990|3|"}));
    EXPECT_EQ(com.contagens(), QStringList{"C010=1"});
}

// A document of these situations keeps its model, situation, series and number. The participant,
// the dates and the values are emptied, even the total of 100, whereas a cancelled document of
// block A keeps values other than zero.
TEST(EpcBlocoC, DocumentsWithoutValuesAreFiledEmpty)
{
    const char* kChave = "35240311222333000181550010000000011000000010";
    const std::pair<TFisCodSit, const char*> casos[] = {
        {sdfCancelado, "02"}, {sdfExtCancelado, "03"}, {sdfDenegado, "04"}, {sdfInutilizado, "05"}};
    for (const auto& [situacao, codigo] : casos) {
        BlocoC t;
        estabelecimento(t.b);
        TRegistroC100& d = nota(t.b, "1", "100");
        // A full key, so that the line shows it being kept for three of the situations and dropped
        // for sdfInutilizado.
        d.fCHV_NFE = kChave;
        d.fCOD_SIT = situacao;
        const QStringList linhas = t.passo();
        ASSERT_EQ(linhas.size(), 3);
        const QString chave = situacao == sdfInutilizado ? QString() : QString(kChave);
        // The key is followed by 21 separators, which enclose the 20 empty fields from the date to
        // the end of the record.
        EXPECT_EQ(linhas[2], QString("|C100|1|0||55|%1|1|1|%2").arg(codigo, chave) + QString(21, '|'));
    }

    // The register keeps what was filed. A null item value stops the pass
    // right after the document's line and its complement, before the
    // written documents are freed.
    BlocoC t;
    estabelecimento(t.b);
    TRegistroC100& d = nota(t.b, "1", "100");
    d.fCOD_SIT = sdfInutilizado;
    t.b.RegistroC110New().fTXT_COMPL = "NUMERO INUTILIZADO";
    // The first item is readable and gets its line; the second one raises the error. Since the
    // documents are freed at the end of a pass, the reference d can still be read below.
    t.b.RegistroC170New().fQTD = valor("1");
    t.b.RegistroC170New().fVL_PIS = TFisVariant::Null();
    EXPECT_EQ(erroDe([&] { t.b.WriteRegistroC001(); }), "O valor do campo VL_PIS não pode ser convertido em número.");
    // The fields were cleared in the register itself, so the caller sees what the line shows.
    EXPECT_TRUE(d.fCHV_NFE.isEmpty());
    EXPECT_TRUE(d.fCOD_PART.isEmpty());
    EXPECT_TRUE(d.fDT_DOC.isNull());
    EXPECT_TRUE(d.fDT_E_S.isNull());
    EXPECT_EQ(d.fIND_PGTO, tpNenhum);
    EXPECT_EQ(d.fIND_FRT, tfNenhum);
    EXPECT_TRUE(d.fVL_DOC.isZero() && d.fVL_MERC.isZero() && d.fVL_COFINS.isZero());
    // The item that could not be read has no line.
    EXPECT_EQ(t.b.Conteudo().mid(3),
              (QStringList{"|C110||NUMERO INUTILIZADO|",
                           "|C170||||1,00000||0,00|0,00|0||0000||0,00|0,00|0,00|0,00|0,00|0,00|||||||01|||||0,00|01|||||"
                           "0,00||"}));

    // A regular document writes its zeros.
    BlocoC regular;
    estabelecimento(regular.b);
    nota(regular.b, "7", "100");
    EXPECT_EQ(regular.passo().last(),
              "|C100|1|0|C1|55|00|1|7|3524031122233300018155001000007|05032024|05032024|100,00|1|0,00|0,00|100,00|0|"
              "0,00|0,00|0,00|100,00|0,00|0,00|0,00|0,00|1,65|7,60|0,00|0,00|");
}

// No payment is coded 9 up to June 2012 and 2 from 1 July 2012. What counts is the initial date of
// the block: the invoice is dated March 2024 in each case. The other indicators keep their codes
// on either side of the change.
TEST(EpcBlocoC, ThePaymentIndicatorOfTheDocument)
{
    const std::tuple<QDate, TFisIndPgto, const char*> casos[] = {
        {QDate(2012, 6, 1), tpSemPagamento, "9"}, {QDate(2012, 7, 1), tpSemPagamento, "2"},
        {QDate(2024, 3, 1), tpSemPagamento, "2"}, {QDate(2012, 6, 1), tpVista, "0"},
        {QDate(2012, 7, 1), tpPrazo, "1"},        {QDate(2012, 7, 1), tpNenhum, ""},
    };
    for (const auto& [inicio, pagamento, codigo] : casos) {
        BlocoC t(inicio);
        estabelecimento(t.b);
        nota(t.b, "1", "100").fIND_PGTO = pagamento;
        const QStringList linhas = t.passo();
        ASSERT_EQ(linhas.size(), 3);
        // Section 0 is the empty text before the first separator, so section 13 is the thirteenth
        // field, the payment indicator.
        EXPECT_EQ(linhas[2].section('|', 13, 13), codigo) << inicio.toString().toStdString();
    }
}

// Unassigned and zero differ here. The PIS base was left alone and is empty, while the COFINS rate
// was set to 0 and is written as 0,0000. The PIS amount is an exception: unassigned, it still
// comes out as 0,00.
TEST(EpcBlocoC, AnItemWithoutIpiAndWithUnassignedContributions)
{
    BlocoC t;
    estabelecimento(t.b);
    nota(t.b, "1", "100");
    TRegistroC170& i = t.b.RegistroC170New();
    i.fNUM_ITEM = "1";
    i.fCOD_ITEM = "P1";
    i.fQTD = valor("1.5");
    i.fUNID = "UN";
    i.fVL_ITEM = money("100");
    i.fCST_ICMS = sticmsTributadaIntegralmente;
    i.fCFOP = "5102";
    i.fIND_APUR = iaMensal;
    // With this CST the fields that follow it, from the framing code to the IPI amount, are left
    // empty.
    i.fCST_IPI = stipiSaidaNaoTributada;
    i.fALIQ_PIS_PERC = valor("1.65");
    i.fCST_COFINS = stcofinsAliquotaZero;
    i.fVL_BC_COFINS = valor("100");
    i.fALIQ_COFINS_PERC = valor("0");
    i.fVL_COFINS = valor("0");
    EXPECT_EQ(t.passo().last(), "|C170|1|P1||1,50000|UN|100,00|0,00|0|000|5102||0,00|0,00|0,00|0,00|0,00|0,00|0|53|||||"
                                "01||1,6500|||0,00|06|100,00|0,0000|||0,00||");
}

// The number of the act has a fixed size of 20 in C120: a shorter one is filled with zeros on the
// left, and of one with 25 digits the first 20 are kept. C199 writes the same number as it was
// given.
TEST(EpcBlocoC, TheDrawbackActOfTheImports)
{
    const std::pair<const char*, const char*> casos[] = {
        {"", "00000000000000000000"},
        {"123", "00000000000000000123"},
        {"1234567890123456789012345", "12345678901234567890"},
    };
    for (const auto& [ato, c120] : casos) {
        BlocoC t;
        estabelecimento(t.b);
        nota(t.b, "1", "100");
        TRegistroC120& importacao = t.b.RegistroC120New();
        importacao.fNUM_DOC__IMP = "DI1";
        importacao.fNUM_ACDRAW = ato;
        // The consolidation is added empty because C199 needs it as a parent.
        t.b.RegistroC190New();
        TRegistroC199& consolidada = t.b.RegistroC199New();
        consolidada.fCOD_DOC_IMP = diSimplificadaImport;
        consolidada.fNUM_ACDRAW = ato;
        const QStringList linhas = t.passo();
        // C001, C010, C100, C120, C190 and C199, in this order.
        ASSERT_EQ(linhas.size(), 6);
        EXPECT_EQ(linhas[3], QString("|C120|0|DI1|0,00|0,00|%1|").arg(c120));
        // The consolidation's act has no size.
        EXPECT_EQ(linhas[5], QString("|C199|1||0,00|0,00|%1|").arg(ato));
    }
}

// What was written is freed and the establishment stays, so that a long period can be filed in
// pieces without holding its documents. New entries go under the last establishment.
TEST(EpcBlocoC, PassesWriteOnlyWhatWasAddedUnderTheLastEstablishment)
{
    BlocoC t;
    estabelecimento(t.b);
    nota(t.b, "1", "10");
    t.b.RegistroC170New().fNUM_ITEM = "1";
    const QStringList primeiro = t.passo();
    ASSERT_EQ(primeiro.size(), 4);
    EXPECT_EQ(primeiro[0], "|C001|0|");
    EXPECT_TRUE(t.b.RegistroC001().FRegistroC010[0].FRegistroC100.IsEmpty());

    for (const char* n : {"2", "3", "4"}) {
        nota(t.b, n, "10");
        t.b.RegistroC170New().fNUM_ITEM = "1";
    }
    const QStringList segundo = t.passo();
    ASSERT_EQ(segundo.size(), 6);
    // Documents and items alternate: each invoice is followed by its own item before the next
    // invoice starts, rather than the items being gathered at the end.
    for (int i = 0; i < 6; i += 2) {
        EXPECT_TRUE(segundo[i].startsWith("|C100|")) << segundo[i].toStdString();
        EXPECT_TRUE(segundo[i + 1].startsWith("|C170|1|")) << segundo[i + 1].toStdString();
    }

    // A second establishment with its groups; a third pass writes only the
    // new groups of that one.
    estabelecimento(t.b, "11444777000161");
    nota(t.b, "5", "10");
    t.b.RegistroC180New().fCOD_MOD = "55";
    const QStringList terceiro = t.passo();
    ASSERT_EQ(terceiro.size(), 3);
    EXPECT_EQ(terceiro[0], "|C010|11444777000161|2|");
    EXPECT_TRUE(terceiro[1].startsWith("|C100|1|0|C1|55|00|1|5|"));
    EXPECT_TRUE(terceiro[2].startsWith("|C180|55|"));
    t.b.RegistroC190New().fCOD_MOD = "55";
    // A group can be filed by itself in a later pass; the C180 of the previous one does not come
    // back.
    EXPECT_EQ(t.passo(), QStringList{"|C190|55||||||0,00|"});

    t.b.WriteRegistroC990();
    // The passes wrote 4, 6, 3 and 1 lines, and C990 counts itself: 15.
    EXPECT_EQ(t.b.Conteudo().last(), "|C990|15|");
    EXPECT_EQ(t.b.QtdLinhas(), t.b.Conteudo().size());
    EXPECT_EQ(t.contagens(), (QStringList{"C010=2", "C100=5", "C170=4", "C180=1", "C190=1"}));
}

// The equipment records depend on the initial date, with the change on 1 May 2015. The coupons are
// accepted into the tree on both dates, yet they produce neither lines nor counts.
TEST(EpcBlocoC, SatEquipmentFromMay2015AndSatCouponsNever)
{
    for (const auto& [inicio, escrito] : {std::pair{QDate(2015, 4, 30), false}, std::pair{QDate(2015, 5, 1), true}}) {
        BlocoC t(inicio);
        estabelecimento(t.b);
        TRegistroC800& cupom = t.b.RegistroC800New();
        cupom.FCOD_MOD = "59";
        cupom.FVL_CFE = valor("10");
        // These three belong to the coupon above, so they show that its children are left out
        // together with it.
        t.b.RegistroC810New().fCOD_ITEM = "P1";
        t.b.RegistroC820New().fCOD_ITEM = "P1";
        t.b.RegistroC830New().fNUM_PROC = "1";
        TRegistroC860& sat = t.b.RegistroC860New();
        sat.fCOD_MOD = "59";
        // The equipment's number is filled to nine digits: 123 becomes 000000123.
        sat.fNR_SAT = 123;
        t.b.RegistroC890New().fNUM_PROC = "2";
        const QStringList linhas = t.passo();
        const QStringList esperadas = escrito ? QStringList{"|C001|0|", "|C010|11222333000181|2|",
                                                            "|C860|59|000000123||000000|000000|", "|C890|2|1|"}
                                              : QStringList{"|C001|0|", "|C010|11222333000181|2|"};
        EXPECT_EQ(linhas, esperadas) << inicio.toString().toStdString();
        EXPECT_EQ(t.contagens(), escrito ? (QStringList{"C010=1", "C860=1", "C890=1"}) : QStringList{"C010=1"});
    }
}

// An invalid CNPJ is reported and the establishment is filed anyway. The first number has 13
// digits, and its line carries it filled to 14; the second has 14 digits and ends in 82 where the
// default CNPJ ends in 81.
TEST(EpcBlocoC, TheEstablishmentsCnpj)
{
    BlocoC t;
    estabelecimento(t.b, "1222333000181");
    estabelecimento(t.b, "11222333000182");
    EXPECT_EQ(t.passo(), (QStringList{"|C001|0|", "|C010|01222333000181|2|", "|C010|11222333000182|2|"}));
    // The check reads the number as it is held: 13 digits fail it too.
    EXPECT_EQ(t.erros, (QStringList{"(C-010) ESTABELECIMENTO: O CNPJ \"1222333000181\" digitado é inválido!",
                                    "(C-010) ESTABELECIMENTO: O CNPJ \"11222333000182\" digitado é inválido!"}));
}

TEST(EpcBlocoC, WhatNeedsAParent)
{
    // The function that adds the child, the child's record and the parent it asks for. The last
    // two build the expected message.
    const std::tuple<std::function<void(TBloco_C&)>, const char*, const char*> casos[] = {
        {[](TBloco_C& b) { b.RegistroC100New(); }, "C100", "C010"},
        {[](TBloco_C& b) { b.RegistroC860New(); }, "C860", "C010"},
        {[](TBloco_C& b) { b.RegistroC170New(); }, "C170", "C100"},
        {[](TBloco_C& b) { b.RegistroC120New(); }, "C120", "C100"},
        {[](TBloco_C& b) { b.RegistroC185New(); }, "C185", "C180"},
        {[](TBloco_C& b) { b.RegistroC199New(); }, "C199", "C190"},
        {[](TBloco_C& b) { b.RegistroC405New(); }, "C405", "C400"},
        {[](TBloco_C& b) { b.RegistroC870New(); }, "C870", "C860"},
    };
    for (const auto& [novo, registro, pai] : casos) {
        BlocoC t;
        const QString mensagem =
            QString("O registro %1 deve ser filho do registro %2, e não existe nenhum %2 pai!").arg(registro, pai);
        // For a child of a group an establishment is needed, or the missing C010 would be reported
        // in place of the group.
        if (QString(pai) != "C010") {
            // An establishment without the group; nothing is added to it.
            estabelecimento(t.b);
            EXPECT_EQ(erroDe([&] { novo(t.b); }), mensagem);
            // The failed call must not create the missing parent on the way, so the groups named
            // in the cases are checked for being empty.
            const TRegistroC010& e = t.b.RegistroC001().FRegistroC010[0];
            EXPECT_TRUE(e.FRegistroC100.IsEmpty() && e.FRegistroC180.IsEmpty() && e.FRegistroC190.IsEmpty() &&
                        e.FRegistroC400.IsEmpty() && e.FRegistroC860.IsEmpty());
        } else {
            EXPECT_EQ(erroDe([&] { novo(t.b); }), mensagem);
            EXPECT_TRUE(t.b.RegistroC001().FRegistroC010.IsEmpty());
        }
    }
    // Without any establishment the child's group is the one reported.
    BlocoC vazio;
    // The parents are looked up from the top down. Without C010 the search for C481 stops at C400,
    // and so the message names C400 and C010, not the record that was asked for.
    EXPECT_EQ(erroDe([&] { vazio.b.RegistroC481New(); }),
              "O registro C400 deve ser filho do registro C010, e não existe nenhum C010 pai!");
    vazio.b.RegistroC010New();
    // With C400 in place the search gets one level further, and the missing parent is C405.
    vazio.b.RegistroC400New();
    EXPECT_EQ(erroDe([&] { vazio.b.RegistroC481New(); }),
              "O registro C481 deve ser filho do registro C405, e não existe nenhum C405 pai!");

    // A block with data and no establishment: C001 is written, then the
    // documents have nowhere to go.
    BlocoC t;
    EXPECT_EQ(erroDe([&] { t.b.WriteRegistroC001(); }),
              "O registro C100 deve ser filho do registro C010, e não existe nenhum C010 pai!");
    EXPECT_EQ(t.b.Conteudo(), QStringList{"|C001|0|"});
}

// The key is a field that exists from version 320 on. In 310 the record ends at the COFINS amount,
// without even an empty field for the key, although the bill holds one.
TEST(EpcBlocoC, TheBillsKeyFromLayout320)
{
    for (const auto& [versao, linha] :
         {std::pair{vlVersao310, "|C500|F3|06|00||000|000000001|||0,00|0,00||0,00|0,00|"},
          std::pair{vlVersao320, "|C500|F3|06|00||000|000000001|||0,00|0,00||0,00|0,00|CHAVE|"}}) {
        BlocoC t;
        // The version is read from block 0 when the bill is written, so it can be changed after
        // the two blocks were tied together.
        t.b0.Registro0000New().FCOD_VER = versao;
        estabelecimento(t.b);
        TRegistroC500& conta = t.b.RegistroC500New();
        conta.fCOD_PART = "F3";
        conta.fCOD_MOD = "06";
        conta.fNUM_DOC = 1;
        conta.FCHV_DOCe = "CHAVE";
        EXPECT_EQ(t.passo().last().toStdString(), linha);
    }

    // Without block 0 the version is unknown: nothing of the bill is written.
    BlocoC t;
    t.b.SetBloco_0(nullptr);
    estabelecimento(t.b);
    t.b.RegistroC500New().fCOD_PART = "F3";
    // The error comes before the C500 line is added, and C001 and C010 remain.
    EXPECT_EQ(erroDe([&] { t.b.WriteRegistroC001(); }),
              "O bloco C não está ligado ao bloco 0 para ler a versão do leiaute.");
    EXPECT_EQ(t.b.Conteudo(), (QStringList{"|C001|0|", "|C010|11222333000181|2|"}));
}

// The fields this block's retail, utility and SAT records write by rules of
// their own: integers of a size, empty on zero or not, a series of four, a
// rate left empty under substitution, and the credit's nature of each item.
TEST(EpcBlocoC, RetailUtilityAndSatFieldsByTheirOwnRules)
{
    struct Caso {
        const char* nome;
        std::function<void(TBloco_C&)> preenche;
        // The first two lines of the pass are the same in each case and are cut off before the
        // comparison.
        QStringList linhas;  // after C001 and C010
    };
    const Caso casos[] = {
        {"C380: números do primeiro e do último documento",
         [](TBloco_C& b) {
             // The first number is left at 0 and gives an empty field, while the last one, 123, is
             // filled to six digits: 000123.
             TRegistroC380& c = b.RegistroC380New();
             c.fCOD_MOD = "02";
             c.fNUM_DOC_FIN = 123;
         },
         {"|C380|02||||000123|0,00|0,00|"}},
        {"C405: CRO e CRZ",
         [](TBloco_C& b) {
             // CRO has three digits and CRZ six. Unlike the numbers of C380, zeros are written
             // here: the counter of the last coupon comes out as 000000.
             b.RegistroC400New().fCOD_MOD = "2D";
             TRegistroC405& z = b.RegistroC405New();
             z.fCRO = 5;
             z.fCRZ = 12;
         },
         {"|C400|2D|||000|", "|C405||005|000012|000000|0,00|0,00|"}},
        {"C600: série de quatro e município de sete",
         [](TBloco_C& b) {
             // The series is filled to four characters, 0001, and the city left at 0 becomes seven
             // zeros instead of an empty field.
             TRegistroC600& c = b.RegistroC600New();
             c.fCOD_MOD = "06";
             c.fSER = "1";
         },
         {"|C600|06|0000000|0001|000|00|0|0||0,00|0,00|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"}},
        {"C870: alíquota zero vazia só com o CST 05",
         [](TBloco_C& b) {
             // Two items separate the conditions. In the first, a zero rate is empty under CST 05
             // and written as 0,0000 under CST 01. In the second, a rate of 1.65 is written even
             // under CST 05.
             b.RegistroC860New().fCOD_MOD = "59";
             TRegistroC870& zero = b.RegistroC870New();
             zero.fCOD_ITEM = "P1";
             zero.fCFOP = "5405";
             zero.fCST_PIS = stpisValorAliquotaPorST;
             zero.fALIQ_PIS = valor("0");
             zero.fCST_COFINS = stcofinsValorAliquotaNormal;
             zero.fALIQ_COFINS = valor("0");
             TRegistroC870& taxa = b.RegistroC870New();
             taxa.fCOD_ITEM = "P2";
             taxa.fCFOP = "5405";
             taxa.fCST_PIS = stpisValorAliquotaPorST;
             taxa.fALIQ_PIS = valor("1.65");
             taxa.fCST_COFINS = stcofinsValorAliquotaPorST;
         },
         {"|C860|59|000000000||000000|000000|", "|C870|P1|5405|0,00|0,00|05|0,00||0,00|01|0,00|0,0000|0,00||",
          "|C870|P2|5405|0,00|0,00|05|0,00|1,6500|0,00|05|0,00||0,00||"}},
        {"C501 e C505: natureza do crédito de cada item",
         [](TBloco_C& b) {
             // Each item carries its own nature: 04 and 13 are written for the two that have one,
             // and bccVazio leaves the field empty without taking over the nature of the item
             // before it.
             TRegistroC500& conta = b.RegistroC500New();
             conta.fCOD_PART = "F3";
             conta.fCOD_MOD = "06";
             conta.fNUM_DOC = 1;
             b.RegistroC501New().fNAT_BC_CRED = bccEnergiaEletricaTermica;
             b.RegistroC501New().fNAT_BC_CRED = bccVazio;
             b.RegistroC505New().fNAT_BC_CRED = bccOutrasOpeComDirCredito;
             b.RegistroC505New().fNAT_BC_CRED = bccVazio;
         },
         {"|C500|F3|06|00||000|000000001|||0,00|0,00||0,00|0,00||", "|C501|01|0,00|04|0,00|0,0000|0,00||",
          "|C501|01|0,00||0,00|0,0000|0,00||", "|C505|01|0,00|13|0,00|0,0000|0,00||",
          "|C505|01|0,00||0,00|0,0000|0,00||"}},
    };
    for (const Caso& caso : casos) {
        BlocoC t;
        estabelecimento(t.b);
        caso.preenche(t.b);
        // The comparison is made on joined text, so that a failure prints the lines in a readable
        // form.
        EXPECT_EQ(t.passo().mid(2).join('\n').toStdString(), caso.linhas.join('\n').toStdString()) << caso.nome;
        EXPECT_TRUE(t.erros.isEmpty()) << caso.nome;
    }
}

// Two reductions Z and a consolidation of a fiscal printer; the items have
// no values but for B, whose base and rate are set and whose value is 0.
void preencheImpressora(TBloco_C& b)
{
    // C481 and C485 go under the last reduction, so A and B belong to the first C405 and C to the
    // second. This split is what shows when the handlers' flags start over.
    estabelecimento(b);
    b.RegistroC400New().fCOD_MOD = "2D";
    b.RegistroC405New();
    b.RegistroC481New().fCOD_ITEM = "A";
    // B has an assigned zero in its amount, which is written as 0,00 where an unassigned one would
    // be empty; its base and rate show that the flags do not touch other values.
    TRegistroC481& comBase = b.RegistroC481New();
    comBase.fCOD_ITEM = "B";
    comBase.fVL_BC_PIS = valor("100");
    comBase.fALIQ_PIS = valor("1.65");
    comBase.fVL_PIS = valor("0");
    b.RegistroC485New().fCOD_ITEM = "A";
    b.RegistroC405New();
    b.RegistroC481New().fCOD_ITEM = "C";
    b.RegistroC490New().fCOD_MOD = "2D";
    TRegistroC491& c491 = b.RegistroC491New();
    c491.fCOD_ITEM = "A";
    // A rate without a base, so that C491 has one value other than zero for the flags to leave
    // alone.
    c491.fALIQ_PIS = valor("1.65");
    b.RegistroC495New().fCOD_ITEM = "A";
}

// The flags as the handler received them, one digit each.
QString comoChegaram(const QString& item, bool a, bool b, bool c, bool d, bool e)
{
    // For item B with just the last flag set the text is B:00001, so a test can compare both the
    // order of the calls and the state of the flags.
    QString s = item + ":";
    for (bool f : {a, b, c, d, e}) s += f ? '1' : '0';
    return s;
}

// The flags stand for the base, the rate, the base in quantity, the rate per unit and the
// contribution amount, in this order. A flag set to true leaves its field empty when the value is
// zero. The mere presence of a handler changes the record: unassigned values are then written as
// zeros unless their flag says otherwise.
TEST(EpcBlocoC, TheFiscalPrinterHandlersChooseWhichZerosAreEmpty)
{
    struct Caso {
        const char* nome;
        std::function<void(TBloco_C&, QStringList&)> handlers;
        QStringList linhas;
        QStringList chamadas;
    };
    const Caso casos[] = {
        {"sem handler: vazio o que não tem valor",
         [](TBloco_C&, QStringList&) {},
         {"|C481|01|0,00||||||A||", "|C481|01|0,00|100,00|1,6500|||0,00|B||", "|C485|01|0,00||||||A||",
          "|C481|01|0,00||||||C||", "|C491|A|01|0000|0,00||1,6500|||||", "|C495|A|01|0000|0,00|||||||"},
         {}},
        {"handler que não muda nada: zeros com suas decimais",
         [](TBloco_C& b, QStringList& chamadas) {
             // The handler leaves the flags at false, and the zeros appear with the decimals of
             // their fields: 0,00 for the base, 0,0000 for the rates, 0,000 for the quantity.
             b.SetOnBeforeWriteRegistroC481(
                 [&chamadas](const TRegistroC481& r, bool& a, bool& bc, bool& c, bool& d, bool& e) {
                     chamadas << comoChegaram(r.fCOD_ITEM, a, bc, c, d, e);
                 });
         },
         {"|C481|01|0,00|0,00|0,0000|0,000|0,0000|0,00|A||", "|C481|01|0,00|100,00|1,6500|0,000|0,0000|0,00|B||",
          "|C485|01|0,00||||||A||", "|C481|01|0,00|0,00|0,0000|0,000|0,0000|0,00|C||",
          "|C491|A|01|0000|0,00||1,6500|||||", "|C495|A|01|0000|0,00|||||||"},
         {"A:00000", "B:00000", "C:00000"}},
        {"VL_PIS vazio desde o primeiro item até o fim da redução",
         [](TBloco_C& b, QStringList& chamadas) {
             b.SetOnBeforeWriteRegistroC481(
                 [&chamadas](const TRegistroC481& r, bool& a, bool& bc, bool& c, bool& d, bool& e) {
                     chamadas << comoChegaram(r.fCOD_ITEM, a, bc, c, d, e);
                     // The flags are shared by the items of one reduction. What is set at A still
                     // holds when the handler is called for B, which arrives as 00001, and C, in
                     // the next reduction, starts from zeros again.
                     if (r.fCOD_ITEM == "A") e = true;
                 });
         },
         {"|C481|01|0,00|0,00|0,0000|0,000|0,0000||A||", "|C481|01|0,00|100,00|1,6500|0,000|0,0000||B||",
          "|C485|01|0,00||||||A||", "|C481|01|0,00|0,00|0,0000|0,000|0,0000|0,00|C||",
          "|C491|A|01|0000|0,00||1,6500|||||", "|C495|A|01|0000|0,00|||||||"},
         {"A:00000", "B:00001", "C:00000"}},
        {"cada registro com o seu handler",
         [](TBloco_C& b, QStringList& chamadas) {
             // A handler acts on its own record: C481 has none in this case and keeps its
             // unassigned values empty.
             b.SetOnBeforeWriteRegistroC485(
                 [&chamadas](const TRegistroC485& r, bool& a, bool& bc, bool& c, bool& d, bool& e) {
                     chamadas << "C485 " + comoChegaram(r.fCOD_ITEM, a, bc, c, d, e);
                 });
             // With each flag set the line matches the one written without a handler. The rate of
             // 1.65 stays, since a flag empties zeros and not other values.
             b.SetOnBeforeWriteRegistroC491([](const TRegistroC491&, bool& a, bool& bc, bool& c, bool& d,
                                               bool& e) { a = bc = c = d = e = true; });
             b.SetOnBeforeWriteRegistroC495([&chamadas](const TRegistroC495& r, bool& a, bool& bc, bool& c,
                                                        bool& d, bool& e) {
                 chamadas << "C495 " + comoChegaram(r.fCOD_ITEM, a, bc, c, d, e);
                 // The second flag is the rate: its field is empty in the C495 line, while the
                 // base before it and the quantity after it are written as zeros.
                 bc = true;
             });
         },
         {"|C481|01|0,00||||||A||", "|C481|01|0,00|100,00|1,6500|||0,00|B||",
          "|C485|01|0,00|0,00|0,0000|0,000|0,0000|0,00|A||", "|C481|01|0,00||||||C||",
          "|C491|A|01|0000|0,00||1,6500|||||", "|C495|A|01|0000|0,00|0,00||0,000|0,0000|0,00||"},
         {"C485 A:00000", "C495 A:00000"}},
    };
    for (const Caso& caso : casos) {
        BlocoC t;
        // The handlers keep a reference to this list, so it has to live until the pass has ended.
        QStringList chamadas;
        caso.handlers(t.b, chamadas);
        preencheImpressora(t.b);
        // The pattern lets through C481, C485, C491 and C495; the parents C400, C405 and C490 do
        // not matter here.
        EXPECT_EQ(t.passo().filter(QRegularExpression("^\\|C4[89][15]\\|")).join('\n').toStdString(),
                  caso.linhas.join('\n').toStdString())
            << caso.nome;
        EXPECT_EQ(chamadas, caso.chamadas) << caso.nome;
    }

    // A null value cannot be read as a number: with a handler the line is
    // not written; without one it is an empty field.
    for (const bool comHandler : {false, true}) {
        BlocoC t;
        if (comHandler)
            t.b.SetOnBeforeWriteRegistroC481([](const TRegistroC481&, bool&, bool&, bool&, bool&, bool&) {});
        estabelecimento(t.b);
        t.b.RegistroC400New();
        t.b.RegistroC405New();
        // Without a handler the values are tested for being present and not read as numbers, which
        // is why null gets through as an empty field.
        t.b.RegistroC481New().fVL_BC_PIS = TFisVariant::Null();
        if (comHandler) {
            EXPECT_EQ(erroDe([&] { t.b.WriteRegistroC001(); }),
                      "O valor do campo VL_BC_PIS não pode ser convertido em número.");
            EXPECT_TRUE(t.b.Conteudo().filter(QRegularExpression("^\\|C481\\|")).isEmpty());
        } else {
            EXPECT_EQ(t.passo().last().toStdString(), "|C481|01|0,00||||||||");
        }
    }
}

// The pass leaves lines and counts behind, and the second establishment is data not yet written,
// so the call has both kinds of state to remove. The indicator goes on saying that there is data.
TEST(EpcBlocoC, LimpaRegistrosEmptiesTheTreeAndEveryCounter)
{
    BlocoC t;
    estabelecimento(t.b);
    nota(t.b, "1", "10");
    t.passo();
    estabelecimento(t.b, "11444777000161");
    t.b.LimpaRegistros();
    EXPECT_TRUE(t.b.RegistroC001().FRegistroC010.IsEmpty());
    EXPECT_EQ(t.b.RegistroC001().FIND_MOV, imComDados);
    EXPECT_TRUE(t.contagens().isEmpty());
    EXPECT_EQ(t.b.QtdLinhas(), 0);
    EXPECT_TRUE(t.b.Conteudo().isEmpty());
}

// One establishment with one entry of every group written, the documents
// of a sale, a consumer electronic invoice and an import, and a cancelled
// document added after the first pass.
void preencheBlocoC(TBloco_C& b)
{
    // Both the block test and the whole file rely on this call: in the whole file, a block that is
    // merely filled is filed as one without data. It comes before the entries are added.
    b.RegistroC001New().FIND_MOV = imComDados;
    estabelecimento(b);

    // The total is 1000 of goods plus 150 of freight. On the 1150, ICMS at 18% is 207, COFINS at
    // 7.6% is 87.40, and PIS at 1.65% is 18.975, rounded to 18.98.
    TRegistroC100& venda = nota(b, "1001", "1150");
    venda.fCHV_NFE = "35240311222333000181550010000010011000010010";
    venda.fVL_MERC = money("1000");
    venda.fVL_FRT = money("150");
    venda.fVL_ICMS = money("207");
    venda.fVL_PIS = money("18.98");
    venda.fVL_COFINS = money("87.4");
    TRegistroC110& info = b.RegistroC110New();
    info.fCOD_INF = "1";
    info.fTXT_COMPL = "PEDIDO 77";
    TRegistroC111& processo = b.RegistroC111New();
    processo.fNUM_PROC = "5000123-45.2023.4.03.6100";
    processo.fIND_PROC = opJusticaFederal;
    // This item carries the whole document: its bases are 1150, with the freight, although its own
    // value is 1000.
    TRegistroC170& camisa = b.RegistroC170New();
    camisa.fNUM_ITEM = "1";
    camisa.fCOD_ITEM = "P1";
    camisa.fDESCR_COMPL = "CAMISA AZUL";
    camisa.fQTD = valor("10");
    camisa.fUNID = "UN";
    camisa.fVL_ITEM = money("1000");
    camisa.fCST_ICMS = sticmsTributadaIntegralmente;
    camisa.fCFOP = "5102";
    camisa.fVL_BC_ICMS = money("1150");
    camisa.fALIQ_ICMS = money("18");
    camisa.fVL_ICMS = money("207");
    camisa.fIND_APUR = iaMensal;
    camisa.fCST_IPI = stipiSaidaNaoTributada;
    camisa.fVL_BC_PIS = valor("1150");
    camisa.fALIQ_PIS_PERC = valor("1.65");
    camisa.fVL_PIS = valor("18.98");
    camisa.fVL_BC_COFINS = valor("1150");
    camisa.fALIQ_COFINS_PERC = valor("7.6");
    camisa.fVL_COFINS = valor("87.4");
    camisa.fCOD_CTA = "3.1.01";

    TRegistroC100& consumidor = nota(b, "501", "200");
    // The consumer's invoice has no participant, so the one set by the helper is removed.
    consumidor.fCOD_PART.clear();
    consumidor.fCOD_MOD = "65";
    consumidor.fSER = "2";
    consumidor.fCHV_NFE = "35240311222333000181650020000005011000005010";
    consumidor.fDT_DOC = consumidor.fDT_E_S = QDate(2024, 3, 10);
    consumidor.fIND_PGTO = tpVista;
    consumidor.fIND_FRT = tfSemCobrancaFrete;
    consumidor.fVL_ICMS = money("36");
    consumidor.fVL_PIS = money("3.3");
    consumidor.fVL_COFINS = money("15.2");
    // The consumer's invoice is detailed by a C175 and not by items. On 200, PIS is 3.30 and
    // COFINS 15.20.
    TRegistroC175& analitico = b.RegistroC175New();
    analitico.fCFOP = "5102";
    analitico.fVL_OPR = valor("200");
    analitico.fVL_DESC = valor("0");
    analitico.fVL_BC_PIS = valor("200");
    analitico.fALIQ_PIS = valor("1.65");
    analitico.fVL_PIS = valor("3.3");
    analitico.fVL_BC_COFINS = valor("200");
    analitico.fALIQ_COFINS = valor("7.6");
    analitico.fVL_COFINS = valor("15.2");
    analitico.fCOD_CTA = "3.1.01";

    // The total is 5000 of goods plus 500 of IPI, at 10%. Both contributions are taken on 5500:
    // 1.65% is 90.75 and 7.6% is 418.
    TRegistroC100& importacao = nota(b, "77", "5500");
    importacao.fIND_OPER = tpEntradaAquisicao;
    importacao.fCOD_PART = "F1";
    importacao.fSER = "3";
    importacao.fCHV_NFE = "35240311222333000181550030000000771000000770";
    importacao.fDT_DOC = QDate(2024, 3, 12);
    importacao.fDT_E_S = QDate(2024, 3, 13);
    importacao.fIND_PGTO = tpSemPagamento;
    importacao.fVL_MERC = money("5000");
    importacao.fIND_FRT = tfPorContaDestinatario;
    // The helper set the ICMS base to the total; this import has no ICMS, so it goes back to zero.
    importacao.fVL_BC_ICMS = Currency();
    importacao.fVL_IPI = money("500");
    importacao.fVL_PIS = money("90.75");
    importacao.fVL_COFINS = money("418");
    TRegistroC120& di = b.RegistroC120New();
    di.fNUM_DOC__IMP = "2400012345";
    di.fPIS_IMP = money("90.75");
    di.fCOFINS_IMP = money("418");
    TRegistroC170& maquina = b.RegistroC170New();
    maquina.fNUM_ITEM = "1";
    maquina.fCOD_ITEM = "M1";
    maquina.fQTD = valor("2.5");
    maquina.fUNID = "KG";
    maquina.fVL_ITEM = money("5000");
    maquina.fCST_ICMS = sticmsTributadaIntegralmente;
    maquina.fCFOP = "3102";
    maquina.fIND_APUR = iaMensal;
    // An entry with recovery of credit has its IPI fields filled, in contrast to the shirt above,
    // whose CST leaves them empty.
    maquina.fCST_IPI = stipiEntradaRecuperacaoCredito;
    maquina.fCOD_ENQ = "999";
    maquina.fVL_BC_IPI = money("5000");
    maquina.fALIQ_IPI = money("10");
    maquina.fVL_IPI = money("500");
    maquina.fCST_PIS = stpisOperCredExcRecTribMercInt;
    maquina.fVL_BC_PIS = valor("5500");
    maquina.fALIQ_PIS_PERC = valor("1.65");
    maquina.fVL_PIS = valor("90.75");
    maquina.fCST_COFINS = stcofinsOperCredExcRecTribMercInt;
    maquina.fVL_BC_COFINS = valor("5500");
    maquina.fALIQ_COFINS_PERC = valor("7.6");
    maquina.fVL_COFINS = valor("418");
    maquina.fCOD_CTA = "1.1.05";

    // The consolidation of sales splits the contributions into two records with the same base: on
    // 1000, C181 holds 16.50 of PIS and C185 holds 76 of COFINS.
    TRegistroC180& vendas = b.RegistroC180New();
    vendas.fCOD_MOD = "55";
    vendas.fDT_DOC_INI = QDate(2024, 3, 1);
    vendas.fDT_DOC_FIN = QDate(2024, 3, 31);
    vendas.fCOD_ITEM = "P1";
    vendas.fCOD_NCM = "61051000";
    vendas.fVL_TOT_ITEM = money("1000");
    TRegistroC181& c181 = b.RegistroC181New();
    c181.fCFOP = "5102";
    c181.fVL_ITEM = money("1000");
    c181.fVL_DESC = valor("0");
    c181.fVL_BC_PIS = valor("1000");
    c181.fALIQ_PIS = valor("1.65");
    c181.fVL_PIS = valor("16.5");
    c181.fCOD_CTA = "3.1.01";
    TRegistroC185& c185 = b.RegistroC185New();
    c185.fCFOP = "5102";
    c185.fVL_ITEM = money("1000");
    c185.fVL_DESC = valor("0");
    c185.fVL_BC_COFINS = valor("1000");
    c185.fALIQ_COFINS = valor("7.6");
    c185.fVL_COFINS = valor("76");
    c185.fCOD_CTA = "3.1.01";
    TRegistroC188& c188 = b.RegistroC188New();
    c188.fNUM_PROC = "12345";
    c188.fIND_PROC = opOutros;

    // Purchases are consolidated by supplier: on 3000, PIS is 49.50 and COFINS 228. The import
    // record C199 repeats these amounts.
    TRegistroC190& compras = b.RegistroC190New();
    compras.fCOD_MOD = "55";
    compras.fDT_REF_INI = QDate(2024, 3, 1);
    compras.fDT_REF_FIN = QDate(2024, 3, 31);
    compras.fCOD_ITEM = "M2";
    compras.fCOD_NCM = "84713012";
    compras.fEX_IPI = "01";
    compras.fVL_TOT_ITEM = money("3000");
    TRegistroC191& c191 = b.RegistroC191New();
    c191.fCNPJ_CPF_PART = "11444777000161";
    c191.fCST_PIS = stpisOperCredExcRecTribMercInt;
    // The CFOP is a number in this record and a text in C181, so the two are assigned differently.
    c191.fCFOP = 1102;
    c191.fVL_ITEM = money("3000");
    c191.fVL_DESC = valor("0");
    c191.fVL_BC_PIS = valor("3000");
    c191.fALIQ_PIS = valor("1.65");
    c191.fVL_PIS = valor("49.5");
    c191.fCOD_CTA = "1.1.05";
    TRegistroC195& c195 = b.RegistroC195New();
    c195.fCNPJ_CPF_PART = "11444777000161";
    c195.fCST_COFINS = stcofinsOperCredExcRecTribMercInt;
    c195.fCFOP = 1102;
    c195.fVL_ITEM = money("3000");
    c195.fVL_DESC = valor("0");
    c195.fVL_BC_COFINS = valor("3000");
    c195.fALIQ_COFINS = valor("7.6");
    c195.fVL_COFINS = money("228");
    c195.fCOD_CTA = "1.1.05";
    TRegistroC198& c198 = b.RegistroC198New();
    c198.fNUM_PROC = "98765";
    c198.fIND_PROC = opSecexRFB;
    TRegistroC199& c199 = b.RegistroC199New();
    c199.fCOD_DOC_IMP = diSimplificadaImport;
    c199.fNUM_DOC__IMP = "2400099";
    c199.fVL_PIS_IMP = money("49.5");
    c199.fVL_COFINS_IMP = money("228");

    // PIS on 350 is 5.775, held as 5.78; COFINS is 26.60.
    TRegistroC380& c380 = b.RegistroC380New();
    c380.fCOD_MOD = "02";
    c380.fDT_DOC_INI = QDate(2024, 3, 1);
    c380.fDT_DOC_FIN = QDate(2024, 3, 31);
    c380.fNUM_DOC_INI = 123;
    c380.fVL_DOC = money("350");
    TRegistroC381& c381 = b.RegistroC381New();
    c381.fCOD_ITEM = "P1";
    c381.fVL_ITEM = money("350");
    c381.fVL_BC_PIS = valor("350");
    c381.fALIQ_PIS = valor("1.65");
    c381.fVL_PIS = valor("5.78");
    c381.fCOD_CTA = "3.1.01";
    TRegistroC385& c385 = b.RegistroC385New();
    c385.fCOD_ITEM = "P1";
    c385.fVL_ITEM = money("350");
    c385.fVL_BC_COFINS = valor("350");
    c385.fALIQ_COFINS = valor("7.6");
    c385.fVL_COFINS = valor("26.6");
    c385.fCOD_CTA = "3.1.01";

    // The two items add up to the note: 100 with a right to credit and 20 without. The second
    // keeps its bases, rates and amounts at their defaults.
    TRegistroC395& c395 = b.RegistroC395New();
    c395.fCOD_MOD = "02";
    c395.fCOD_PART = "F2";
    c395.fSER = "U";
    c395.fNUM_DOC = "88";
    c395.fDT_DOC = QDate(2024, 3, 15);
    c395.fVL_DOC = money("120");
    TRegistroC396& credito = b.RegistroC396New();
    credito.fCOD_ITEM = "M3";
    credito.fVL_ITEM = money("100");
    credito.fNAT_BC_CRED = bccOutrasOpeComDirCredito;
    credito.fCST_PIS = stpisOperCredExcRecTribMercInt;
    credito.fVL_BC_PIS = money("100");
    credito.fALIQ_PIS = money("1.65");
    credito.fVL_PIS = money("1.65");
    credito.fCST_COFINS = stcofinsOperCredExcRecTribMercInt;
    credito.fVL_BC_COFINS = money("100");
    credito.fALIQ_COFINS = money("7.6");
    credito.fVL_COFINS = money("7.6");
    credito.fCOD_CTA = "1.1.05";
    TRegistroC396& semCredito = b.RegistroC396New();
    semCredito.fCOD_ITEM = "M4";
    semCredito.fVL_ITEM = money("20");
    semCredito.fCST_PIS = stpisOperAquiSemDirCredito;
    semCredito.fCST_COFINS = stcofinsOperAquiSemDirCredito;
    semCredito.fCOD_CTA = "1.1.05";

    // The printer comes first, then its reduction Z, and then the items and the process of that
    // day; each of them needs the one before it. On 980, PIS is 16.17 and COFINS 74.48.
    TRegistroC400& ecf = b.RegistroC400New();
    ecf.fCOD_MOD = "2D";
    ecf.fECF_MOD = "MP-4000";
    ecf.fECF_FAB = "BE0123456789";
    ecf.fECF_CX = 1;
    TRegistroC405& reducao = b.RegistroC405New();
    reducao.fDT_DOC = QDate(2024, 3, 20);
    reducao.fCRO = 5;
    reducao.fCRZ = 12;
    reducao.fNUM_COO_FIN = 4567;
    reducao.fGT_FIN = money("123456.78");
    reducao.fVL_BRT = money("980");
    TRegistroC481& c481 = b.RegistroC481New();
    c481.fVL_ITEM = money("980");
    c481.fVL_BC_PIS = valor("980");
    c481.fALIQ_PIS = valor("1.65");
    c481.fVL_PIS = valor("16.17");
    c481.fCOD_ITEM = "P1";
    c481.fCOD_CTA = "3.1.01";
    TRegistroC485& c485 = b.RegistroC485New();
    c485.fVL_ITEM = money("980");
    c485.fVL_BC_COFINS = valor("980");
    c485.fALIQ_COFINS = valor("7.6");
    c485.fVL_COFINS = valor("74.48");
    c485.fCOD_ITEM = "P1";
    c485.fCOD_CTA = "3.1.01";
    TRegistroC489& c489 = b.RegistroC489New();
    c489.fNUM_PROC = "555";
    c489.fIND_PROC = opNenhum;

    // The consolidation stands beside C400 and not below it, and has items of its own: on 400, PIS
    // is 6.60 and COFINS 30.40.
    TRegistroC490& c490 = b.RegistroC490New();
    c490.fDT_DOC_INI = QDate(2024, 3, 1);
    c490.fDT_DOC_FIN = QDate(2024, 3, 31);
    c490.fCOD_MOD = "2D";
    TRegistroC491& c491 = b.RegistroC491New();
    c491.fCOD_ITEM = "P2";
    c491.fCFOP = 5102;
    c491.fVL_ITEM = money("400");
    c491.fVL_BC_PIS = valor("400");
    c491.fALIQ_PIS = valor("1.65");
    c491.fVL_PIS = valor("6.6");
    c491.fCOD_CTA = "3.1.01";
    TRegistroC495& c495 = b.RegistroC495New();
    c495.fCOD_ITEM = "P2";
    c495.fCFOP = 5102;
    c495.fVL_ITEM = money("400");
    c495.fVL_BC_COFINS = valor("400");
    c495.fALIQ_COFINS = valor("7.6");
    c495.fVL_COFINS = valor("30.4");
    c495.fCOD_CTA = "3.1.01";
    TRegistroC499& c499 = b.RegistroC499New();
    c499.fNUM_PROC = "777";
    c499.fIND_PROC = opJusticaFederal;

    // ICMS is 12% of the 800, PIS 13.20 and COFINS 60.80. C501 and C505 divide the two
    // contributions between them and each give the nature of the credit.
    TRegistroC500& energia = b.RegistroC500New();
    energia.fCOD_PART = "F3";
    energia.fCOD_MOD = "06";
    energia.fSER = "U";
    energia.fSUB = 1;
    energia.fNUM_DOC = 123456;
    energia.fDT_DOC = QDate(2024, 3, 18);
    energia.fDT_ENT = QDate(2024, 3, 19);
    energia.fVL_DOC = money("800");
    energia.fVL_ICMS = money("96");
    energia.fVL_PIS = money("13.2");
    energia.fVL_COFINS = money("60.8");
    TRegistroC501& c501 = b.RegistroC501New();
    c501.fCST_PIS = stpisOperCredExcRecTribMercInt;
    c501.fVL_ITEM = money("800");
    c501.fNAT_BC_CRED = bccEnergiaEletricaTermica;
    c501.fVL_BC_PIS = money("800");
    c501.fALIQ_PIS = money("1.65");
    c501.fVL_PIS = money("13.2");
    c501.fCOD_CTA = "4.1.10";
    TRegistroC505& c505 = b.RegistroC505New();
    c505.fCST_COFINS = stcofinsOperCredExcRecTribMercInt;
    c505.fVL_ITEM = money("800");
    c505.fNAT_BC_CRED = bccEnergiaEletricaTermica;
    c505.fVL_BC_COFINS = money("800");
    c505.fALIQ_COFINS = money("7.6");
    c505.fVL_COFINS = money("60.8");
    c505.fCOD_CTA = "4.1.10";
    TRegistroC509& c509 = b.RegistroC509New();
    c509.fNUM_PROC = "888";
    c509.fIND_PROC = opOutros;

    // The figures come from the 15000 supplied: ICMS at 18% is 2700, PIS 247.50 and COFINS 1140.
    // The 2 cancelled bills are counted apart from the 150 issued.
    TRegistroC600& contas = b.RegistroC600New();
    contas.fCOD_MOD = "06";
    contas.fCOD_MUN = 3550308;
    contas.fSER = "1";
    contas.fCOD_CONS = 1;
    contas.fQTD_CONS = 150;
    contas.fQTD_CANC = 2;
    contas.fDT_DOC = QDate(2024, 3, 31);
    contas.fVL_DOC = money("15000");
    contas.fCONS = 45000;
    contas.fVL_FORN = money("15000");
    contas.fVL_BC_ICMS = money("15000");
    contas.fVL_ICMS = money("2700");
    contas.fVL_PIS = money("247.5");
    contas.fVL_COFINS = money("1140");
    TRegistroC601& c601 = b.RegistroC601New();
    c601.fVL_ITEM = money("15000");
    c601.fVL_BC_PIS = money("15000");
    c601.fALIQ_PIS = money("1.65");
    c601.fVL_PIS = money("247.5");
    c601.fCOD_CTA = "3.1.02";
    TRegistroC605& c605 = b.RegistroC605New();
    c605.fVL_ITEM = money("15000");
    c605.fVL_BC_COFINS = money("15000");
    c605.fALIQ_COFINS = money("7.6");
    c605.fVL_COFINS = money("1140");
    c605.fCOD_CTA = "3.1.02";
    TRegistroC609& c609 = b.RegistroC609New();
    c609.fNUM_PROC = "999";
    c609.fIND_PROC = opSecexRFB;

    // A SAT coupon is held and not filed.
    b.RegistroC800New().FCOD_MOD = "59";
    b.RegistroC810New().fCOD_ITEM = "P1";

    // The equipment is filed because both tests that use this data start in March 2024. Its nine
    // digits fill the whole field.
    TRegistroC860& sat = b.RegistroC860New();
    sat.fCOD_MOD = "59";
    sat.fNR_SAT = 900001234;
    sat.fDT_DOC = QDate(2024, 3, 25);
    sat.fDOC_INI = 1;
    sat.fDOC_FIM = 250;
    // Both rates are assigned zeros under CST 05, the case in which the field is left empty.
    TRegistroC870& substituicao = b.RegistroC870New();
    substituicao.fCOD_ITEM = "P1";
    substituicao.fCFOP = "5405";
    substituicao.fVL_ITEM = valor("500");
    substituicao.fVL_DESC = valor("0");
    substituicao.fCST_PIS = stpisValorAliquotaPorST;
    substituicao.fVL_BC_PIS = valor("0");
    substituicao.fALIQ_PIS = valor("0");
    substituicao.fVL_PIS = valor("0");
    substituicao.fCST_COFINS = stcofinsValorAliquotaPorST;
    substituicao.fVL_BC_COFINS = valor("0");
    substituicao.fALIQ_COFINS = valor("0");
    substituicao.fVL_COFINS = valor("0");
    substituicao.fCOD_CTA = "3.1.01";
    // The rates are not assigned here and the CST is that of a zero rate, so this item differs
    // from the previous one in both conditions.
    TRegistroC870& zero = b.RegistroC870New();
    zero.fCOD_ITEM = "P2";
    zero.fCFOP = "5102";
    zero.fVL_ITEM = valor("300");
    zero.fCST_PIS = stpisAliquotaZero;
    zero.fVL_BC_PIS = valor("300");
    zero.fCST_COFINS = stcofinsAliquotaZero;
    zero.fVL_BC_COFINS = valor("300");
    zero.fCOD_CTA = "3.1.01";
    // Contributions by quantity: 100 units at 0.1234 give 12.34 of PIS, and at 0.5678 they give
    // 56.78 of COFINS. The rates need their four decimals for these products to come out.
    TRegistroC880& unidade = b.RegistroC880New();
    unidade.fCOD_ITEM = "P3";
    unidade.fCFOP = "5405";
    unidade.fVL_ITEM = valor("120");
    unidade.fCST_PIS = stpisQtdeAliquotaUnidade;
    unidade.fQUANT_BC_PIS = valor("100");
    unidade.fALIQ_PIS_QUANT = valor("0.1234");
    unidade.fVL_PIS = valor("12.34");
    unidade.fCST_COFINS = stcofinsQtdeAliquotaUnidade;
    unidade.fQUANT_BC_COFINS = valor("100");
    unidade.fALIQ_COFINS_QUANT = valor("0.5678");
    unidade.fVL_COFINS = valor("56.78");
    unidade.fCOD_CTA = "3.1.01";
    TRegistroC890& c890 = b.RegistroC890New();
    c890.fNUM_PROC = "1010";
    c890.fIND_PROC = opJusticaFederal;
}

// This is called after a pass. The establishment is still there, so the invoice goes under it, and
// its line comes after the other groups of the block instead of next to the earlier invoices.
void cancelaDepoisDoPrimeiroPasso(TBloco_C& b)
{
    TRegistroC100& cancelada = nota(b, "1002", "300");
    cancelada.fCHV_NFE = "35240311222333000181550010000010021000010020";
    cancelada.fCOD_SIT = sdfCancelado;
}

QStringList linhasDoOuro()
{
    QFile f(test::testDataPath("contributions/bloco_c.txt"));
    // An unreadable file gives an empty list, which makes the comparison in the caller fail rather
    // than pass unnoticed.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList linhas = QString::fromLatin1(f.readAll()).split("\r\n");
    // The file ends with a line break, so the split leaves an empty text after the last line.
    linhas.removeLast();
    return linhas;
}

TEST(EpcBlocoC, OneEstablishmentAgainstItsGoldenFile)
{
    BlocoC t;
    preencheBlocoC(t.b);
    t.b.WriteRegistroC001();
    cancelaDepoisDoPrimeiroPasso(t.b);
    // The second pass adds a single line, the cancelled invoice, which makes the count of C100
    // reach 4.
    t.b.WriteRegistroC001();
    t.b.WriteRegistroC990();

    const QString arquivo = QDir(test::tempDir()).filePath("blocoC.txt");
    t.b.SetNomeArquivo(arquivo);
    t.b.WriteBuffer();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    test::expectGolden(f.readAll(), "contributions/bloco_c.txt");

    EXPECT_TRUE(t.erros.isEmpty()) << t.erros.join('\n').toStdString();
    // The counters below add up to 48 records; C001 and C990 complete the 50.
    EXPECT_EQ(t.b.QtdLinhas(), 50);
    EXPECT_EQ(t.contagens(),
              (QStringList{"C010=1", "C100=4", "C110=1", "C111=1", "C120=1", "C170=2", "C175=1", "C180=1", "C181=1",
                           "C185=1", "C188=1", "C190=1", "C191=1", "C195=1", "C198=1", "C199=1", "C380=1", "C381=1",
                           "C385=1", "C395=1", "C396=2", "C400=1", "C405=1", "C481=1", "C485=1", "C489=1", "C490=1",
                           "C491=1", "C495=1", "C499=1", "C500=1", "C501=1", "C505=1", "C509=1", "C600=1", "C601=1",
                           "C605=1", "C609=1", "C860=1", "C870=2", "C880=1", "C890=1"}));
}

// The component writes the block in the same passes into a whole file
// whose control records hold.
TEST(EpcBlocoC, AWholeFileWithTheGoldenBlock)
{
    const QString pasta = QDir(test::tempDir()).filePath("sped_c");
    // The folder has to exist before the component is asked to save into it.
    QDir().mkpath(pasta);
    TFisSPEDPisCofins c;
    QStringList erros;
    c.SetOnError([&erros](const QString& m) { erros << m; });
    c.SetDT_INI(QDate(2024, 3, 1));
    c.SetDT_FIN(QDate(2024, 3, 31));
    c.SetPath(pasta);
    c.SetArquivo("SPED_C.txt");
    // The layout's version has to be set for block C, whose bill reads it from block 0.
    TRegistro0000& r0000 = c.Bloco_0().Registro0000New();
    r0000.FCOD_VER = vlVersao320;
    r0000.FNOME = "EMPRESA MODELO LTDA";
    r0000.FCNPJ = "11222333000181";
    r0000.FUF = "SP";
    r0000.FCOD_MUN = 3550308;

    preencheBlocoC(c.Bloco_C());
    c.IniciaGeracao();
    // The argument false leaves the block open: the invoice cancelled afterwards still comes
    // before C990, and SaveFileTXT writes the rest and closes the block.
    c.WriteBloco_C(false);
    cancelaDepoisDoPrimeiroPasso(c.Bloco_C());
    c.SaveFileTXT();

    const QString caminho = pasta + "/SPED_C.txt";
    EXPECT_EQ(confereArquivo(caminho), QStringList());
    const QStringList linhas = linhasDoArquivo(caminho);
    // The block has to be the same, line by line, as the one written without the component.
    EXPECT_EQ(linhas.filter(QRegularExpression("^\\|C")), linhasDoOuro());
    const QStringList entradas = linhas.filter(QRegularExpression("^\\|9900\\|C"));
    // The block has 42 kinds of record with a counter; C001 and C990 have entries too, which gives
    // 44.
    EXPECT_EQ(entradas.size(), 44);
    EXPECT_TRUE(entradas.contains("|9900|C396|2|"));
    // The coupon and its item are in the block, and the totals must not mention them either.
    EXPECT_TRUE(linhas.filter(QRegularExpression("^\\|9900\\|C8[0-3]")).isEmpty());
    // Messages about other blocks are let through, since this file fills in little besides block
    // C; what matters is that the establishment's CNPJ was accepted.
    EXPECT_TRUE(erros.filter("C-010").isEmpty()) << erros.join('\n').toStdString();
}

// A file whose block C has no data lists C001 and C990 only, whatever the
// block holds.
TEST(EpcBlocoC, AWholeFileWithBlockCWithoutData)
{
    const QString pasta = QDir(test::tempDir()).filePath("sped_c_vazio");
    QDir().mkpath(pasta);
    TFisSPEDPisCofins c;
    c.SetDT_INI(QDate(2024, 3, 1));
    c.SetDT_FIN(QDate(2024, 3, 31));
    c.SetPath(pasta);
    c.SetArquivo("SPED_C.txt");
    // The entries are added without setting FIND_MOV, which preencheBlocoC does set, so they are
    // held and not filed.
    estabelecimento(c.Bloco_C());
    nota(c.Bloco_C(), "1", "10");
    // Saving is enough when there are no partial passes: neither IniciaGeracao nor WriteBloco_C
    // has to be called first.
    c.SaveFileTXT();

    const QString caminho = pasta + "/SPED_C.txt";
    EXPECT_EQ(confereArquivo(caminho), QStringList());
    const QStringList linhas = linhasDoArquivo(caminho);
    EXPECT_EQ(linhas.filter(QRegularExpression("^\\|C")), (QStringList{"|C001|1|", "|C990|2|"}));
    // The totals follow the lines written and not the contents of the tree, so C010 and C100 have
    // no entry.
    EXPECT_EQ(linhas.filter(QRegularExpression("^\\|9900\\|C")), (QStringList{"|9900|C001|1|", "|9900|C990|1|"}));
}

}  // namespace
