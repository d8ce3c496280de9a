// Block P of the EFD-Contribuições file: the contribution on gross revenue
// per establishment and its consolidation, for the periods before 2025.
#include "epc_teste.h"
#include "fis_epc_bloco_p.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace fiscal;
using namespace fiscal::sped;
using namespace fiscal::sped::teste;
using fiscal::test::money;

namespace {

// Holds the block under test together with the error messages it reports. The handler set in the
// constructor captures this, so a BlocoP has to stay where it was built: the handler in a copy
// would still append to the erros of the first object.
struct BlocoP {
    TBloco_P b;
    QStringList erros;

    // The default start is the last month before 2025, when the block is still written. The cases
    // that start in 2025 pass their own date and expect no lines.
    explicit BlocoP(QDate inicio = QDate(2024, 12, 1))
    {
        comoOComponente(b);
        b.SetOnError([this](const QString& m) { erros << m; });
        b.SetDT_INI(inicio);
    }

    // P001 has to come before P990, because the closing line carries the total of the lines
    // written so far, itself included.
    QStringList escreve()
    {
        b.WriteRegistroP001();
        b.WriteRegistroP990();
        return b.Conteudo();
    }

    // The order is P010, P100, P110, P199, P200, P210, and the expected lists in the tests follow
    // it by position. The numbers are turned into text so that one QStringList comparison shows
    // all six on a failure.
    QStringList contagens()
    {
        return {QString::number(b.RegistroP010Count()), QString::number(b.RegistroP100Count()),
                QString::number(b.RegistroP110Count()), QString::number(b.RegistroP199Count()),
                QString::number(b.RegistroP200Count()), QString::number(b.RegistroP210Count())};
    }
};

// Two establishments, the second with a CNPJ of 13 digits that fails the
// check; two activities under the first, one without an end date; the
// consolidation with an adjustment and one left empty.
void preencheBlocoP(TBloco_P& b)
{
    // The order of the calls below builds the tree, since a new record goes under the last parent
    // of its kind. Moving a call can move its record to another activity or establishment.
    b.RegistroP001New().FIND_MOV = imComDados;
    b.RegistroP010New().fCNPJ = "11222333000181";
    TRegistroP100& atividade = b.RegistroP100New();
    atividade.fDT_INI = QDate(2024, 12, 1);
    atividade.fDT_FIM = QDate(2024, 12, 31);
    atividade.fVL_REC_TOT_EST = money("150000");
    atividade.fCOD_ATIV_ECON = "00000012";
    atividade.fVL_REC_ATIV_ESTAB = money("100000");
    atividade.fVL_EXC = money("5000");
    // The amounts agree with each other: 100000 less the exclusion of 5000 is 95000, and 4.5% of
    // that is 4275, the value repeated in P200.
    atividade.fVL_BC_CONT = money("95000");
    atividade.fALIQ_CONT = money("4.5");
    atividade.fVL_CONT_APU = money("4275");
    atividade.fCOD_CTA = "2.1.05";
    TRegistroP110& complemento = b.RegistroP110New();
    complemento.fNUM_CAMPO = "08";
    complemento.fCOD_DET = "EX01";
    complemento.fDET_VALOR = money("5000");
    complemento.fINF_COMPL = "EXPORTACAO";
    TRegistroP199& processo = b.RegistroP199New();
    processo.fNUM_PROC = "5000123-45.2024.4.03.6100";
    processo.fIND_PROC = "1";
    TRegistroP100& semFim = b.RegistroP100New();
    semFim.fDT_INI = QDate(2024, 12, 1);
    semFim.fALIQ_CONT = money("1.5");
    // This process belongs to semFim, now the last activity, and not to the first one.
    b.RegistroP199New().fNUM_PROC = "777";
    b.RegistroP010New().fCNPJ = "1222333000181";

    TRegistroP200& consolidacao = b.RegistroP200New();
    consolidacao.fPER_REF = "122024";
    consolidacao.fVL_TOT_CONT_APU = money("4275");
    consolidacao.fVL_TOT_AJ_REDUC = money("100");
    // The contribution due is the 4275 assessed less the reduction of 100, which P210 then
    // details.
    consolidacao.fVL_TOT_CONT_DEV = money("4175");
    consolidacao.fCOD_REC = "299101";
    TRegistroP210& ajuste = b.RegistroP210New();
    ajuste.fIND_AJ = "0";
    ajuste.fVL_AJ = money("100");
    ajuste.fCOD_AJ = "01";
    ajuste.fNUM_DOC = "NF 55";
    ajuste.fDESCR_AJ = "ESTORNO";
    ajuste.fDT_REF = QDate(2024, 12, 15);
    // The empty adjustment still makes a line of its own, which is why two P210 records are
    // counted.
    b.RegistroP210New();
}

TEST(EpcBlocoP, TheBlockWithDataAgainstItsGoldenFile)
{
    BlocoP t;
    preencheBlocoP(t.b);
    // The lines are first built in memory; only WriteBuffer puts them in the file. The file is
    // then opened without text mode, so the comparison gets its bytes with no line end conversion.
    t.escreve();
    const QString arquivo = QDir(test::tempDir()).filePath("blocoP.txt");
    t.b.SetNomeArquivo(arquivo);
    t.b.WriteBuffer();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    test::expectGolden(f.readAll(), "contributions/bloco_p.txt");

    // The establishment that fails the check is written all the same.
    EXPECT_EQ(t.erros, QStringList{"(P-010) ESTABELECIMENTO: O CNPJ \"1222333000181\" digitado é inválido!"});
    // The ten records counted below (2 + 2 + 1 + 2 + 1 + 2) plus P001 and P990 make 12.
    EXPECT_EQ(t.b.QtdLinhas(), 12);
    EXPECT_EQ(t.contagens(), (QStringList{"2", "2", "1", "2", "1", "2"}));
}

TEST(EpcBlocoP, WhatIsWrittenByThePeriodAndTheMovement)
{
    // Dates and amounts are left unset here to show their default form: an unset date gives an
    // empty field, an unset amount 0,00.
    const auto umDeCada = [](TBloco_P& b) {
        b.RegistroP001New().FIND_MOV = imComDados;
        b.RegistroP010New().fCNPJ = "11222333000181";
        b.RegistroP100New().fALIQ_CONT = money("1.5");
        b.RegistroP200New().fPER_REF = "122024";
    };
    // The block is filled first and marked as without data afterwards, so the short output must
    // come from the indicator and not from a lack of records.
    const auto semDados = [](TBloco_P& b) {
        preencheBlocoP(b);
        b.RegistroP001New().FIND_MOV = imSemDados;
    };
    struct Caso {
        const char* nome;
        QDate inicio;
        std::function<void(TBloco_P&)> preenche;
        QStringList linhas;
        QStringList contagens;
    };
    const QStringList nenhuma = {"0", "0", "0", "0", "0", "0"};
    // The period is decided before the movement: in 2025 not even the opening and closing lines
    // appear, with data or without.
    const Caso casos[] = {
        {"sem dados em dezembro de 2024", QDate(2024, 12, 1), semDados, {"|P001|1|", "|P990|2|"}, nenhuma},
        {"um de cada em dezembro de 2024",
         QDate(2024, 12, 1),
         umDeCada,
         {"|P001|0|", "|P010|11222333000181|", "|P100|||0,00||0,00|0,00|0,00|1,5000|0,00|||",
          "|P200|122024|0,00|0,00|0,00|0,00||",
          "|P990|5|"},
         {"1", "1", "0", "0", "1", "0"}},
        {"com dados em janeiro de 2025", QDate(2025, 1, 1), preencheBlocoP, {}, nenhuma},
        {"sem dados em março de 2025", QDate(2025, 3, 1), semDados, {}, nenhuma},
    };
    for (const Caso& caso : casos) {
        BlocoP t(caso.inicio);
        caso.preenche(t.b);
        EXPECT_EQ(t.escreve().join('\n').toStdString(), caso.linhas.join('\n').toStdString()) << caso.nome;
        EXPECT_EQ(t.contagens(), caso.contagens) << caso.nome;
        // An empty list and a list holding one empty line join to the same text, so the line total
        // is compared as well.
        EXPECT_EQ(t.b.QtdLinhas(), caso.linhas.size()) << caso.nome;
    }
}

TEST(EpcBlocoP, WhatNeedsAParent)
{
    // A row holds the call that lacks a parent, the record named as the child and the one named as
    // its parent.
    const std::tuple<std::function<void(TBloco_P&)>, const char*, const char*> casos[] = {
        {[](TBloco_P& b) { b.RegistroP100New(); }, "P100", "P010"},
        // Without an establishment the activity is what is missing.
        {[](TBloco_P& b) { b.RegistroP110New(); }, "P100", "P010"},
        {[](TBloco_P& b) { b.RegistroP010New().fCNPJ = "1"; b.RegistroP110New(); }, "P110", "P100"},
        {[](TBloco_P& b) { b.RegistroP010New().fCNPJ = "1"; b.RegistroP199New(); }, "P199", "P100"},
        {[](TBloco_P& b) { b.RegistroP210New(); }, "P210", "P200"},
    };
    for (const auto& [novo, registro, pai] : casos) {
        BlocoP t;
        // arg replaces both places where %2 stands, so the parent is named twice in the message.
        const QString mensagem =
            QString("O registro %1 deve ser filho do registro %2, e não existe nenhum %2 pai!").arg(registro, pai);
        EXPECT_EQ(erroDe([&] { novo(t.b); }), mensagem);
        const TRegistroP001& p001 = t.b.RegistroP001();
        EXPECT_TRUE(p001.fRegistroP200.IsEmpty());
        // The failed call must leave no child behind. In the rows without an establishment this
        // loop runs zero times.
        for (int i = 0; i < p001.fRegistroP010.Count(); ++i) EXPECT_TRUE(p001.fRegistroP010[i].fRegistroP100.IsEmpty());
    }
}

}  // namespace
