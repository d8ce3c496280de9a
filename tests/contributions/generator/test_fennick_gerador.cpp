// The month's EFD-Contribuições file generated from a database built by the
// schema scripts: March 2024 as the simplest month of a cumulative company,
// April 2024 with documents provided, taken and cancelled, two rates,
// instalments and withholdings, against a file written by hand; the bad
// input that leaves the previous file and the registers as they were. The
// program links no widget library: the generation runs headless.
#include "../epc_arquivo_teste.h"
#include "fennick_gerador.h"
#include "table/sys_dataset.h"
#include "testsupport.h"
#include "utils/message_presenter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

using namespace fiscal;
using namespace fiscal::sped;
using namespace fiscal::sped::teste;

namespace {

// What the generation tells the user, recorded: this program has no boxes.
// It asks nothing; a question would be answered as a box closed with Esc.
class AvisosGravados : public core::MessagePresenter {
public:
    struct Mostrado {
        core::MessageKind kind;
        QString text;
    };
    const std::vector<Mostrado>& shown() const { return mostrados_; }
    int perguntas() const { return perguntas_; }
    void clear() { mostrados_.clear(); }

    void showMessage(core::MessageKind kind, const QString& message) override { mostrados_.push_back({kind, message}); }
    bool confirmYesNo(const QString&) override { return ++perguntas_, false; }
    core::ConfirmResult confirmYesNoCancel(const QString&) override { return ++perguntas_, core::ConfirmResult::Cancel; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return ++perguntas_, std::nullopt;
    }
    QString selectAlias(const QStringList&, const QString&) override { return ++perguntas_, QString(); }
    bool editDuplicates(core::DuplicationsModel&) override { return ++perguntas_, false; }
    std::optional<QString> saveFile(const core::SaveFileQuestion&) override { return ++perguntas_, std::nullopt; }

private:
    std::vector<Mostrado> mostrados_;
    int perguntas_ = 0;
};

const QByteArray kAnterior("|0000|ARQUIVO ANTERIOR|\r\n|9999|2|\r\n");

class Geracao : public ::testing::Test {
protected:
    void SetUp() override
    {
        coordinates = test::schemaDatabase();
        connection.open(coordinates);
        test::runFixture(connection, QStringLiteral("fennick/sped.sql"));
        connection.commitIfActive();
        pasta = QDir(test::tempDir()).filePath(QStringLiteral("sped_gerado"));
        QDir().mkpath(pasta);
        QFile f(caminho());
        if (f.open(QIODevice::WriteOnly)) f.write(kAnterior);
        gerador = std::make_unique<TGeradorSpedPisCofins>(connection);
    }

    TEscolhasSped escolhas(const QDate& inicio) const
    {
        TEscolhasSped e;
        e.versao = vlVersao320;
        e.dataInicial = inicio;
        e.dataFinal = inicio.addMonths(1).addDays(-1);
        e.pasta = pasta;
        e.pisRecolher = QStringLiteral("810902");
        e.cofinsRecolher = QStringLiteral("217201");
        return e;
    }

    QString gera(const TEscolhasSped& e, int filial = 1)
    {
        return gerador->Gerar(71, filial, e.dataInicial, e, messages);
    }

    QString caminho() const { return pasta + QStringLiteral("/SPED_PIS_COFINS.txt"); }
    QByteArray bytes() const
    {
        QFile f(caminho());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    }
    QStringList linhas() const { return linhasDoArquivo(caminho()); }
    QStringList doRegistro(const QString& registro) const
    {
        return linhas().filter(QRegularExpression(QStringLiteral("^\\|") + registro + QStringLiteral("\\|")));
    }
    // The registers the component holds: none after any generation.
    void esperaRegistrosVazios()
    {
        TFisSPEDPisCofins& c = gerador->SpedPisCofis();
        EXPECT_TRUE(c.Bloco_0().Registro0000().FNOME.isEmpty());
        EXPECT_TRUE(c.Bloco_0().Registro0001().FRegistro0140.IsEmpty());
        EXPECT_TRUE(c.Bloco_A().RegistroA001().FRegistroA010.IsEmpty());
        EXPECT_TRUE(c.Bloco_F().RegistroF001().FRegistroF010.IsEmpty());
        EXPECT_TRUE(c.Bloco_M().RegistroM001().FRegistroM200.FRegistroM210.IsEmpty());
        EXPECT_FALSE(c.Inicializado());
    }
    void executa(const QString& sql)
    {
        connection.execute(sql);
        connection.commitIfActive();
    }

    db::Coordinates coordinates;
    db::Connection connection;
    QString pasta;
    std::unique_ptr<TGeradorSpedPisCofins> gerador;
    AvisosGravados messages;
};

}  // namespace

TEST_F(Geracao, MarchWritesTheMonthOfOneProvidedDocument)
{
    EXPECT_EQ(gera(escolhas(QDate(2024, 3, 1))), caminho());
    EXPECT_EQ(confereArquivo(caminho()), QStringList());
    EXPECT_EQ(doRegistro("0000"),
              QStringList{"|0000|006|0|||01032024|31032024|SERVIÇOS MODELO LTDA|11222333000181|BA|2927408||00|1|"});
    EXPECT_EQ(doRegistro("0110"), QStringList{"|0110|2||1||"});
    EXPECT_EQ(doRegistro("0140"), QStringList{"|0140|1|SERVIÇOS MODELO MATRIZ|11222333000181|BA||2927408|||"});
    EXPECT_EQ(doRegistro("0190"), (QStringList{"|0190|KG||", "|0190|UN|UNIDADE|"}));
    EXPECT_EQ(doRegistro("A100").size(), 1);
    EXPECT_EQ(doRegistro("A170"),
              QStringList{"|A170|1|7|SERVICO|1000,00|0,00|||01|1000,00|0,6500|6,50|01|1000,00|3,0000|30,00|01||"});
    EXPECT_EQ(doRegistro("M200"), QStringList{"|M200|0,00|0,00|0,00|0,00|0,00|0,00|0,00|6,50|0,00|0,00|6,50|6,50|"});
    EXPECT_EQ(doRegistro("M205"), QStringList{"|M205|12|810902|6,50|"});
    EXPECT_EQ(doRegistro("M210"),
              QStringList{"|M210|51|1000,00|1000,00|0,00|0,00|1000,00|0,6500|0,000||6,50|0,00|0,00|0,00|0,00|6,50|"});
    EXPECT_EQ(doRegistro("M605"), QStringList{"|M605|12|217201|30,00|"});
    EXPECT_TRUE(doRegistro("F600").isEmpty());
    // The account's name in the file's code page: Ã is the byte C3.
    const QByteArray arquivo = bytes();
    EXPECT_TRUE(arquivo.contains(QByteArray("|0500|01032024|09|S|5|01|PADR\xC3O||11222333000181|\r\n")));
    esperaRegistrosVazios();
}

// Record 0110 of a company in the cumulative regime carries the kind of
// cumulative bookkeeping chosen on the company's properties; none chosen,
// the field stays empty; outside the cumulative regime it is emptied.
TEST_F(Geracao, The0110CarriesTheCumulativeRegimeChosenForTheCompany)
{
    struct Case {
        const char* incidencia;
        const char* regime;  // nullptr: none chosen
        const char* linha;
    } const cases[] = {{"2", nullptr, "|0110|2||1||"},
                       {"2", "1", "|0110|2||1|1|"},
                       {"2", "2", "|0110|2||1|2|"},
                       {"2", "9", "|0110|2||1|9|"},
                       {"1", "1", "|0110|1|1|1||"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.incidencia) + "/" + (c.regime ? c.regime : "-"));
        executa(QStringLiteral("UPDATE PROPRIEDADE_EMPRESA SET PR_COD_INCIDENCIA_TRIBUTARIA = '%1', "
                               "PR_IND_APROPRIACAO_CREDITO = '1', PR_IND_REG_CUM = %2 WHERE ID_EMPRESA = 71")
                    .arg(QLatin1String(c.incidencia),
                         c.regime ? QStringLiteral("'%1'").arg(QLatin1String(c.regime)) : QStringLiteral("NULL")));
        gera(escolhas(QDate(2024, 3, 1)));
        EXPECT_EQ(doRegistro("0110"), QStringList{QString::fromLatin1(c.linha)});
    }
}

TEST_F(Geracao, Layout40WritesM210WithTwelveFields)
{
    TEscolhasSped e = escolhas(QDate(2024, 3, 1));
    e.versao = vlVersao202;
    gera(e);
    // Before layout 3.1.0 the base's adjustments are not in the record.
    EXPECT_EQ(doRegistro("M210"), QStringList{"|M210|51|1000,00|1000,00|0,6500|0,000||6,50|0,00|0,00|0,00|0,00|6,50|"});
    EXPECT_EQ(confereArquivo(caminho()), QStringList());
}

TEST_F(Geracao, AprilMatchesTheFileWrittenByHand)
{
    gera(escolhas(QDate(2024, 4, 1)));
    test::expectGolden(bytes(), QStringLiteral("contributions/sped_abril_2024.txt"));
    EXPECT_EQ(confereArquivo(caminho()), QStringList());
    // The last item read is at 1.65 %: so is the month's rate.
    EXPECT_EQ(doRegistro("M210").value(0).section('|', 8, 8), "1,6500");
    EXPECT_EQ(doRegistro("0150").filter("JOSE DA SILVA"),
              QStringList{"|0150|2|JOSE DA SILVA|1058||52998224725||2927408||RUA DAS FLORES|||BARRA|"});
    EXPECT_EQ(doRegistro("F600"),
              (QStringList{"|F600|03|10042024|2200,0000|80,30|||11444777000161|14,30|66,00|0|",
                           "|F600|03|20042024|800,0000|29,20|||11444777000161|5,20|24,00|0|"}));
}

// What another user commits while the file is written stays out of it: every
// block sees the month as it was when the generation started.
TEST_F(Geracao, WhatOthersCommitDuringTheGenerationStaysOutOfTheFile)
{
    db::Connection outro;
    outro.open(coordinates);
    gerador->AposBloco = [&](const QString& bloco) {
        if (bloco != QLatin1String("0")) return;
        outro.execute("update ITEM_SERVICO set IT_VALOR_PIS = IT_VALOR_PIS + 1, IT_VALOR_COFINS = IT_VALOR_COFINS + 1 "
                      "where ID_EMPRESA = 71");
        outro.commitIfActive();
    };
    gera(escolhas(QDate(2024, 4, 1)));
    test::expectGolden(bytes(), QStringLiteral("contributions/sped_abril_2024.txt"));
    // The next generation sees the change.
    const QByteArray antes = bytes();
    gerador->AposBloco = nullptr;
    gera(escolhas(QDate(2024, 4, 1)));
    EXPECT_NE(bytes(), antes);
    EXPECT_EQ(confereArquivo(caminho()), QStringList());
}

TEST_F(Geracao, TheSameParticipantAndDateJoinPisAndCofinsInOneF600)
{
    executa("INSERT INTO PARCELA_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, PR_PAGAMENTO, PR_VALOR) VALUES (71, 1, 1, '2024-03-15', 1000)");
    executa("INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) VALUES (71, 1, 1, 2, 1000, 3, 30, 0, 0, 0)");
    executa("INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) VALUES (71, 1, 1, 13, 1000, 0.65, 6.5, 0, 0, 0)");
    gera(escolhas(QDate(2024, 3, 1)));
    EXPECT_EQ(doRegistro("F600"), QStringList{"|F600|03|15032024|1000,0000|36,50|||11444777000161|6,50|30,00|0|"});
    // What was withheld comes off the month's contributions.
    EXPECT_EQ(doRegistro("M200").value(0).section('|', 9, 13), "6,50|6,50|0,00|0,00|0,00");
    EXPECT_EQ(doRegistro("M605"), QStringList{"|M605|12|217201|0,00|"});

    // A PIS line at a second rate on the same document adds to its PIS.
    executa("INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) VALUES (71, 1, 1, 13, 100, 1, 1, 0, 0, 0)");
    gera(escolhas(QDate(2024, 3, 1)));
    EXPECT_EQ(doRegistro("F600"), QStringList{"|F600|03|15032024|1000,0000|37,50|||11444777000161|7,50|30,00|0|"});
}

TEST_F(Geracao, WithoutMovementTheMonthIsDeclaredWithoutDataButBlockMStays)
{
    TEscolhasSped e = escolhas(QDate(2024, 3, 1));
    e.dadosMovimento = QStringLiteral("SEM MOVIMENTO");
    gera(e);
    EXPECT_EQ(doRegistro("0120"), QStringList{"|0120|032024|99|"});
    const QStringList l = linhas();
    EXPECT_TRUE(l.join('\n').contains("|A001|1|\n|A990|2|")) << l.join('\n').toStdString();
    EXPECT_TRUE(l.join('\n').contains("|F001|1|\n|F990|2|"));
    EXPECT_TRUE(doRegistro("A100").isEmpty());
    EXPECT_EQ(doRegistro("M001"), QStringList{"|M001|0|"});
    EXPECT_EQ(doRegistro("M205"), QStringList{"|M205|12|810902|6,50|"});
    EXPECT_EQ(confereArquivo(caminho()), QStringList());
}

TEST_F(Geracao, AMonthWithoutThePisAssessmentWritesBlockMWithoutData)
{
    executa("DELETE FROM APURACAO_IMPOSTO WHERE ID_EMPRESA = 71");
    gera(escolhas(QDate(2024, 3, 1)));
    EXPECT_TRUE(linhas().join('\n').contains("|M001|1|\n|M990|2|"));
    EXPECT_EQ(doRegistro("A170").size(), 1);
    EXPECT_EQ(confereArquivo(caminho()), QStringList());
}

TEST_F(Geracao, BadInputKeepsThePreviousFileAndLeavesNoRegisters)
{
    // Each case after a good generation of March, whose file is the one to keep.
    gera(escolhas(QDate(2024, 3, 1)));
    const QByteArray marco = bytes();

    TEscolhasSped e = escolhas(QDate(2024, 3, 1));
    e.pisRecolher.clear();
    try {
        gera(e);
        ADD_FAILURE() << "no PIS code accepted";
    } catch (const EReceitaNaoInformada& x) {
        EXPECT_FALSE(x.cofins());
        EXPECT_EQ(x.mensagem(), "Informe o Pis a Recolher");
    }
    EXPECT_EQ(bytes(), marco);
    esperaRegistrosVazios();

    e = escolhas(QDate(2024, 3, 1));
    e.cofinsRecolher.clear();
    try {
        gera(e);
        ADD_FAILURE() << "no COFINS code accepted";
    } catch (const EReceitaNaoInformada& x) {
        EXPECT_TRUE(x.cofins());
        EXPECT_EQ(x.mensagem(), "Informe o Cofis a Recolher");
    }
    EXPECT_EQ(bytes(), marco);

    // Branch 2 has no data valid in March.
    try {
        gera(escolhas(QDate(2024, 3, 1)), 2);
        ADD_FAILURE() << "a branch without data accepted";
    } catch (const EFisEPCErro& x) {
        EXPECT_EQ(x.message(), "Filial sem dados cadastrais válidos na data inicial do período!");
    }
    EXPECT_EQ(bytes(), marco);
    esperaRegistrosVazios();

    // Settings that cannot be read: their message, then a silent stop.
    executa("UPDATE PROPRIEDADE_EMPRESA SET PR_COD_INCIDENCIA_TRIBUTARIA = 'A' WHERE ID_EMPRESA = 71");
    EXPECT_THROW(gera(escolhas(QDate(2024, 3, 1))), core::SilentAbort);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
    EXPECT_EQ(messages.shown()[0].text, "Erro : Propriedade empresa faltando dados verifique...");
    EXPECT_EQ(messages.perguntas(), 0);
    EXPECT_EQ(bytes(), marco);
    esperaRegistrosVazios();
    executa("UPDATE PROPRIEDADE_EMPRESA SET PR_COD_INCIDENCIA_TRIBUTARIA = '2' WHERE ID_EMPRESA = 71");
    // No settings row at all: the same message and stop.
    messages.clear();
    executa("UPDATE PROPRIEDADE_EMPRESA SET ID_EMPRESA = 72 WHERE ID_EMPRESA = 71");
    EXPECT_THROW(gera(escolhas(QDate(2024, 3, 1))), core::SilentAbort);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Erro : Propriedade empresa faltando dados verifique...");
    EXPECT_EQ(bytes(), marco);
    executa("UPDATE PROPRIEDADE_EMPRESA SET ID_EMPRESA = 71 WHERE ID_EMPRESA = 72");

    // A kind of issuer that is no number: the database layer's error.
    executa("UPDATE LANCAMENTO_SERVICO SET LA_IND_EMITENTE = 'X' WHERE ID_EMPRESA = 71 AND ID_LANCAMENTO = 1");
    EXPECT_ANY_THROW(gera(escolhas(QDate(2024, 3, 1))));
    EXPECT_EQ(bytes(), marco);
    esperaRegistrosVazios();
}

TEST_F(Geracao, AFailureAfterBlockAKeepsThePreviousFileAndTheNextGenerationIsClean)
{
    gera(escolhas(QDate(2024, 4, 1)));
    const QByteArray abril = bytes();
    gerador->AposBloco = [](const QString& bloco) {
        if (bloco == QLatin1String("A")) throw std::runtime_error("falha depois do bloco A");
    };
    EXPECT_THROW(gera(escolhas(QDate(2024, 3, 1))), std::runtime_error);
    EXPECT_EQ(bytes(), abril);
    esperaRegistrosVazios();
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden), QStringList{"SPED_PIS_COFINS.txt"});

    // The generation after the failed one writes what a fresh one writes.
    gerador->AposBloco = nullptr;
    gera(escolhas(QDate(2024, 4, 1)));
    EXPECT_EQ(bytes(), abril);
    EXPECT_TRUE(gerador->QryF600().size() == 2u);
}
