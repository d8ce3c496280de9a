// The whole EFD-Contribuições file: the blocks in the layout's order, the
// blocks without data as their opening and closing lines, block 9's counts
// against the lines of the file, the checks before a file is started, and
// the previous file kept whole when writing fails.
#include "epc_arquivo_teste.h"
#include "epc_teste.h"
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

// The record is deliberately unlike anything the component writes, so a byte comparison against it
// tells at once whether a failed run touched the old file.
const QByteArray kAnterior("|0000|ARQUIVO ANTERIOR|\r\n|9999|1|\r\n");

// A component as the form holds it, writing into a folder of the test with
// a file of the previous run already there.
struct Arquivo {
    TFisSPEDPisCofins c;
    QStringList erros;
    QString pasta = QDir(test::tempDir()).filePath(QStringLiteral("sped"));

    explicit Arquivo(QDate inicio = QDate(2014, 1, 1))
    {
        QDir().mkpath(pasta);
        QFile f(caminho());
        if (f.open(QIODevice::WriteOnly)) f.write(kAnterior);
        f.close();
        // The handler captures this object by address, so an Arquivo has to stay where it was
        // built. Tests create it in place and pass it by reference, never by copy.
        c.SetOnError([this](const QString& m) { erros << m; });
        periodo(inicio);
        c.SetPath(pasta);
        c.SetArquivo(QStringLiteral("SPED_PIS_COFINS.txt"));
    }

    void periodo(QDate inicio)
    {
        c.SetDT_INI(inicio);
        // The last day is found by going one month on and one day back: 2014-02-01 gives
        // 2014-03-01, then 2014-02-28. This holds only when the start is the first of a month, so
        // cases with other dates set both ends themselves.
        c.SetDT_FIN(inicio.addMonths(1).addDays(-1));
    }

    QString caminho() const { return pasta + QStringLiteral("/SPED_PIS_COFINS.txt"); }
    QByteArray bytes() const
    {
        QFile f(caminho());
        // The marker keeps a file that cannot be opened apart from one that exists and is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    }
    QStringList linhas() const { return linhasDoArquivo(caminho()); }
    QStringList doRegistro(const QString& prefixo) const
    {
        return linhas().filter(QRegularExpression(QStringLiteral("^\\|") + prefixo));
    }
    // The files in the folder, hidden ones (a temporary file) included.
    QStringList naPasta() const { return QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    // Empty mandatory fields report through the same handler as the period checks, so only
    // messages with this opening count as checks of the period.
    QStringList checagens() const { return erros.filter(QRegularExpression(QStringLiteral("^CHECAGEM INICIAL"))); }
};

// Records in blocks 0, A, F and M of a month of 2024, each block with data;
// the accounts' establishment files its revenue by incidence (0145).
void preencheMes(TFisSPEDPisCofins& c)
{
    TRegistro0000& r0000 = c.Bloco_0().Registro0000New();
    r0000.FCOD_VER = vlVersao320;
    r0000.FNOME = "EMPRESA MODELO LTDA";
    r0000.FCNPJ = "11222333000181";
    r0000.FUF = "SP";
    r0000.FCOD_MUN = 3550308;
    r0000.FIND_ATIV = indAtivPrestadorServico;
    TRegistro0140& estabelecimento = c.Bloco_0().Registro0140New();
    estabelecimento.FCOD_EST = "001";
    estabelecimento.FNOME = "EMPRESA MODELO LTDA";
    estabelecimento.FCNPJ = "11222333000181";
    estabelecimento.FUF = "SP";
    estabelecimento.FCOD_MUN = 3550308;
    // A test of block P depends on this code being filled: with it a December 2024 block P that
    // has data is written, and with a further 0145 whose code is blank it is left out.
    c.Bloco_0().Registro0145New().FCOD_INC_TRIB = "1";
    TRegistro0150& cliente = c.Bloco_0().Registro0150New();
    cliente.FCOD_PART = "C1";
    cliente.FNOME = "CLIENTE UM";
    cliente.FCOD_PAIS = "01058";
    cliente.FCNPJ = "11444777000161";
    cliente.FCOD_MUN = 3550308;

    c.Bloco_A().RegistroA001New().FIND_MOV = imComDados;
    c.Bloco_A().RegistroA010New().fCNPJ = "11222333000181";
    TRegistroA100& nota = c.Bloco_A().RegistroA100New();
    nota.fIND_OPER = itoPrestado;
    nota.fCOD_PART = "C1";
    nota.fNUM_DOC = "101";
    // Reading the date from the component keeps the document inside whatever month the test chose.
    // Clearing the period before this call would give the document an invalid date.
    nota.fDT_DOC = c.DT_INI();
    nota.fVL_DOC = TFisVariant(money("1000"));

    c.Bloco_F().RegistroF001New().FIND_MOV = imComDados;
    c.Bloco_F().RegistroF010New().fCNPJ = "11222333000181";

    c.Bloco_M().RegistroM001New().FIND_MOV = imComDados;
    TRegistroM100& credito = c.Bloco_M().RegistroM100New();
    credito.FCOD_CRED = "101";
    credito.FVL_BC_PIS = TFisVariant(money("1000"));
    credito.FALIQ_PIS = TFisVariant(money("1.65"));
    // The amount agrees with the base and rate above it: 1000 at 1.65 percent is 16.5.
    credito.FVL_CRED = money("16.5");
}

// Every block back to its empty tree, its opening record without data and
// 0001 as created; nothing counted, nothing in memory, no file started.
void esperaVazio(const TFisSPEDPisCofins& c)
{
    EXPECT_FALSE(c.Inicializado());
    EXPECT_TRUE(c.Conteudo().isEmpty());
    // Blocks 0 and 9 stand apart from the other eight: their opening records say "with data" even
    // when untouched, which is why an empty file still has |0001|0| and |9001|0| while the others
    // open with 1.
    EXPECT_EQ(c.Bloco_0().Registro0001().FIND_MOV, imComDados);
    EXPECT_EQ(c.Bloco_9().Registro9001().FIND_MOV, imComDados);
    for (const TFisIndMov m : {c.Bloco_A().RegistroA001().FIND_MOV, c.Bloco_C().RegistroC001().FIND_MOV,
                               c.Bloco_D().RegistroD001().FIND_MOV, c.Bloco_F().RegistroF001().FIND_MOV,
                               c.Bloco_I().RegistroI001().FIND_MOV, c.Bloco_M().RegistroM001().FIND_MOV,
                               c.Bloco_P().RegistroP001().FIND_MOV, c.Bloco_1().Registro1001().FIND_MOV})
        EXPECT_EQ(m, imSemDados);
    EXPECT_TRUE(c.Bloco_0().Registro0001().FRegistro0140.IsEmpty());
    EXPECT_TRUE(c.Bloco_0().Registro0000().FNOME.isEmpty());
    EXPECT_TRUE(c.Bloco_A().RegistroA001().FRegistroA010.IsEmpty());
    EXPECT_TRUE(c.Bloco_F().RegistroF001().FRegistroF010.IsEmpty());
    EXPECT_TRUE(c.Bloco_I().RegistroI001().FRegistroI010.IsEmpty());
    EXPECT_TRUE(c.Bloco_M().RegistroM001().FRegistroM100.IsEmpty());
    EXPECT_TRUE(c.Bloco_9().Registro9900().IsEmpty());
    EXPECT_EQ(c.Bloco_9().Registro9999().fQTD_LIN, 0);

    // One total for nine blocks is enough, since counts only go up from zero: a single register
    // still counted anywhere makes the sum differ from 0. Block 9 is covered by its list of
    // entries, its 9999 total and its line count.
    int contadores = 0;
    const auto soma = [&contadores](const std::vector<TFisContador>& lista) {
        for (const TFisContador& x : lista) contadores += x.Count;
    };
    soma(c.Bloco_0().Contadores());
    soma(c.Bloco_A().Contadores());
    soma(c.Bloco_C().Contadores());
    soma(c.Bloco_D().Contadores());
    soma(c.Bloco_F().Contadores());
    soma(c.Bloco_I().Contadores());
    soma(c.Bloco_M().Contadores());
    soma(c.Bloco_P().Contadores());
    soma(c.Bloco_1().Contadores());
    EXPECT_EQ(contadores, 0);
    for (const int linhas : {c.Bloco_0().QtdLinhas(), c.Bloco_A().QtdLinhas(), c.Bloco_C().QtdLinhas(),
                             c.Bloco_D().QtdLinhas(), c.Bloco_F().QtdLinhas(), c.Bloco_I().QtdLinhas(),
                             c.Bloco_M().QtdLinhas(), c.Bloco_P().QtdLinhas(), c.Bloco_1().QtdLinhas(),
                             c.Bloco_9().QtdLinhas()})
        EXPECT_EQ(linhas, 0);
    // Pointers are listed so that each block's own buffer is looked at without copying the lists.
    for (const QStringList* conteudo :
         {&c.Bloco_0().Conteudo(), &c.Bloco_A().Conteudo(), &c.Bloco_C().Conteudo(), &c.Bloco_D().Conteudo(),
          &c.Bloco_F().Conteudo(), &c.Bloco_I().Conteudo(), &c.Bloco_M().Conteudo(), &c.Bloco_P().Conteudo(),
          &c.Bloco_1().Conteudo(), &c.Bloco_9().Conteudo()})
        EXPECT_TRUE(conteudo->isEmpty());
}

// The 43 lines add up as 4 of block 0, 2 for each of the seven blocks A, C, D, F, M, P and 1 (14),
// then 9001, 22 lines of 9900, 9990 and 9999. The checks below walk through the file by these
// positions.
TEST(SpedPisCofins, TheComponentAsCreatedWritesEveryBlockWithoutData)
{
    Arquivo t;
    t.c.SaveFileTXT();

    // The file replaced the previous one, and no temporary file is left.
    test::expectGolden(t.bytes(), "contributions/arquivo_sem_dados.txt");
    EXPECT_EQ(t.naPasta(), QStringList{"SPED_PIS_COFINS.txt"});
    EXPECT_EQ(confereArquivo(t.caminho()), QStringList());

    const QStringList linhas = t.linhas();
    // This stops the test when the size is wrong, because the fixed indexes below, up to 42, would
    // otherwise read past the end of the list.
    ASSERT_EQ(linhas.size(), 43);
    EXPECT_EQ(linhas[3], "|0990|4|");
    EXPECT_EQ(linhas.mid(4, 14),
              (QStringList{"|A001|1|", "|A990|2|", "|C001|1|", "|C990|2|", "|D001|1|", "|D990|2|", "|F001|1|",
                           "|F990|2|", "|M001|1|", "|M990|2|", "|P001|1|", "|P990|2|", "|1001|1|", "|1990|2|"}));
    EXPECT_EQ(linhas[18], "|9001|0|");
    EXPECT_TRUE(t.doRegistro("I").isEmpty());
    EXPECT_TRUE(t.doRegistro("9900\\|I").isEmpty());
    // The 18 registers of blocks 0 to 1 each have an entry, and 9001, 9900, 9990 and 9999 add four
    // more: 22. The entry for 9900 counts itself, hence |9900|9900|22|.
    EXPECT_EQ(t.doRegistro("9900\\|").size(), 22);
    EXPECT_TRUE(t.doRegistro("9900\\|").contains("|9900|9900|22|"));
    // Block 9 counts 9001, the 22 entries, 9990 itself and also 9999, so 1 + 22 + 2 = 25.
    EXPECT_EQ(linhas[41], "|9990|25|");
    EXPECT_EQ(linhas[42], "|9999|43|");
    // Only the empty 0000 reports: no check of the period failed.
    EXPECT_TRUE(t.checagens().isEmpty()) << t.erros.join('\n').toStdString();
    esperaVazio(t.c);
}

TEST(SpedPisCofins, DefaultsAndTheSettingsEveryBlockIsGiven)
{
    TFisSPEDPisCofins c;
    EXPECT_EQ(c.Delimitador(), "|");
    EXPECT_FALSE(c.ReplaceDelimitador());
    EXPECT_EQ(c.CurMascara(), "#0.00");
    EXPECT_TRUE(c.TrimString());
    EXPECT_EQ(c.LinhasBuffer(), 1000);
    // The folder of the running program: here, the test's.
    EXPECT_TRUE(c.Path().endsWith('/'));
    // Canonical paths are compared because the same folder may be reached through links or written
    // with a trailing slash, which would make equal folders differ as text.
    EXPECT_EQ(QFileInfo(c.Path()).canonicalFilePath(),
              QFileInfo(test::binaryDir() + "/tests/contributions").canonicalFilePath());
    EXPECT_TRUE(c.Arquivo().isEmpty());
    EXPECT_FALSE(c.Inicializado());
    EXPECT_EQ(c.EventsBloco_C().Name(), "EventsBloco_C");
    EXPECT_EQ(c.EventsBloco_C().Owner(), &c);
    esperaVazio(c);

    const std::vector<TFisSPED*> blocos = {&c.Bloco_0(), &c.Bloco_A(), &c.Bloco_C(), &c.Bloco_D(), &c.Bloco_F(),
                                           &c.Bloco_I(), &c.Bloco_M(), &c.Bloco_P(), &c.Bloco_1(), &c.Bloco_9()};
    for (TFisSPED* b : blocos) {
        EXPECT_EQ(b->Delimitador(), "|");
        EXPECT_FALSE(b->ReplaceDelimitador());
        EXPECT_EQ(b->CurMascara(), "#0.00");
        EXPECT_TRUE(b->TrimString());
    }
    // Each block must point at this component's own block 0, not at a copy. Decisions that read
    // block 0, such as whether block P is filed, would otherwise look at a different tree from the
    // one the user fills.
    for (TBloco_0* link : {c.Bloco_A().Bloco_0(), c.Bloco_C().Bloco_0(), c.Bloco_D().Bloco_0(), c.Bloco_F().Bloco_0(),
                           c.Bloco_I().Bloco_0(), c.Bloco_M().Bloco_0(), c.Bloco_P().Bloco_0(), c.Bloco_1().Bloco_0(),
                           c.Bloco_9().Bloco_0()})
        EXPECT_EQ(link, &c.Bloco_0());

    // Settings changed after construction must reach blocks that already exist, so each one is
    // read back from all ten blocks and not from the component.
    c.SetDelimitador(";");
    c.SetReplaceDelimitador(true);
    c.SetCurMascara("###0.00");
    c.SetTrimString(false);
    c.SetDT_INI(QDate(2024, 3, 1));
    c.SetDT_FIN(QDate(2024, 3, 31));
    QStringList recebidas;
    c.SetOnError([&recebidas](const QString& m) { recebidas << m; });
    for (TFisSPED* b : blocos) {
        EXPECT_EQ(b->Delimitador(), ";");
        EXPECT_TRUE(b->ReplaceDelimitador());
        EXPECT_EQ(b->CurMascara(), "###0.00");
        EXPECT_FALSE(b->TrimString());
        EXPECT_EQ(b->DT_INI(), QDate(2024, 3, 1));
        EXPECT_EQ(b->DT_FIN(), QDate(2024, 3, 31));
        // A failed check on a block is the way to see that the handler was passed on to it. One
        // call for each of the ten blocks gives the ten messages counted after the loop.
        b->Check(false, "falhou");
    }
    EXPECT_EQ(recebidas.size(), 10);
    // The 0000 record takes the dates as soon as they are set, without waiting for a save.
    EXPECT_EQ(c.Bloco_0().Registro0000().FDT_INI, QDate(2024, 3, 1));
    EXPECT_EQ(c.Bloco_0().Registro0000().FDT_FIN, QDate(2024, 3, 31));

    // A name with a folder moves the folder; a folder gets its delimiter.
    c.SetArquivo("/var/tmp/saida/EFD.txt");
    EXPECT_EQ(c.Arquivo(), "EFD.txt");
    EXPECT_EQ(c.Path(), "/var/tmp/saida/");
    // A bare name must leave the folder alone, so the path from the call before is still expected.
    c.SetArquivo("OUTRO.txt");
    EXPECT_EQ(c.Arquivo(), "OUTRO.txt");
    EXPECT_EQ(c.Path(), "/var/tmp/saida/");
    c.SetPath("/var/tmp/outra");
    EXPECT_EQ(c.Path(), "/var/tmp/outra/");
    c.SetPath("/var/tmp/outra/");
    EXPECT_EQ(c.Path(), "/var/tmp/outra/");
}

TEST(SpedPisCofins, TheBlocksTakeTheLineBufferAndTheFileAtTheStart)
{
    Arquivo t;
    t.c.SetLinhasBuffer(7);
    // The buffer size, unlike the delimiter or the mask, is not handed on when it is set: the
    // block still has 0 here and gets 7 only when the file is started. A size changed after the
    // start therefore needs care.
    EXPECT_EQ(t.c.Bloco_M().LinhasBuffer(), 0);
    t.c.IniciaGeracao();
    EXPECT_TRUE(t.c.Inicializado());
    for (TFisSPED* b : std::vector<TFisSPED*>{&t.c.Bloco_0(), &t.c.Bloco_A(), &t.c.Bloco_C(), &t.c.Bloco_D(),
                                              &t.c.Bloco_F(), &t.c.Bloco_I(), &t.c.Bloco_M(), &t.c.Bloco_P(),
                                              &t.c.Bloco_1(), &t.c.Bloco_9()}) {
        EXPECT_EQ(b->LinhasBuffer(), 7);
        EXPECT_FALSE(b->Gravado());
        // The new file is begun beside the old one, which is still whole.
        EXPECT_EQ(QFileInfo(b->NomeArquivo()).absolutePath(), QFileInfo(t.caminho()).absolutePath());
        // All the blocks must already point at the temporary name. A block left with the final
        // name would write straight into the previous file.
        EXPECT_NE(QFileInfo(b->NomeArquivo()).fileName(), "SPED_PIS_COFINS.txt");
    }
    EXPECT_EQ(t.bytes(), kAnterior);
    // A second start changes nothing.
    const QString temporario = t.c.Bloco_0().NomeArquivo();
    // The same name afterwards shows that no second temporary file was begun. This matters because
    // SaveFileTXT is also called on files that are already started, and has to carry on with what
    // the blocks have written.
    t.c.IniciaGeracao();
    EXPECT_EQ(t.c.Bloco_0().NomeArquivo(), temporario);
    t.c.SaveFileTXT();
    EXPECT_EQ(confereArquivo(t.caminho()), QStringList());
    EXPECT_EQ(t.naPasta(), QStringList{"SPED_PIS_COFINS.txt"});
}

// The events object and block C must share one set of handlers, so some are set through one and
// read through the other, in both directions.
TEST(SpedPisCofins, EventsOfBlockCAreTheBlockWritersHandlers)
{
    TFisSPEDPisCofins c;
    // Each lambda has a type of its own, and target() returns a pointer only when the stored
    // callable has exactly the type asked for. A non-null result thus proves that this very
    // handler arrived, neither swapped with another nor wrapped in a further function.
    const auto c481 = [](const TRegistroC481&, bool&, bool&, bool&, bool&, bool&) {};
    const auto c485 = [](const TRegistroC485&, bool&, bool&, bool&, bool&, bool&) {};
    const auto c491 = [](const TRegistroC491&, bool&, bool&, bool&, bool&, bool&) {};
    const auto c495 = [](const TRegistroC495&, bool&, bool&, bool&, bool&, bool&) {};
    c.EventsBloco_C().SetOnBeforeWriteRegistroC481(c481);
    c.EventsBloco_C().SetOnBeforeWriteRegistroC491(c491);
    EXPECT_NE(c.Bloco_C().OnBeforeWriteRegistroC481().target<decltype(c481)>(), nullptr);
    EXPECT_NE(c.Bloco_C().OnBeforeWriteRegistroC491().target<decltype(c491)>(), nullptr);
    // Still empty after C481 and C491 were set, so a setter does not reach a neighbouring event.
    EXPECT_FALSE(c.Bloco_C().OnBeforeWriteRegistroC485());
    c.Bloco_C().SetOnBeforeWriteRegistroC485(c485);
    c.Bloco_C().SetOnBeforeWriteRegistroC495(c495);
    EXPECT_NE(c.EventsBloco_C().GetOnBeforeWriteRegistroC485().target<decltype(c485)>(), nullptr);
    EXPECT_NE(c.EventsBloco_C().GetOnBeforeWriteRegistroC495().target<decltype(c495)>(), nullptr);
    // An empty function removes the handler, and the block sees the removal as well.
    c.EventsBloco_C().SetOnBeforeWriteRegistroC481({});
    EXPECT_FALSE(c.Bloco_C().OnBeforeWriteRegistroC481());
}

TEST(SpedPisCofins, TheOpeningChecksReportAndTheFileIsWritten)
{
    const QDate hoje = QDate::currentDate();
    // The first of the month is built before a month is added, so a late day never gets shortened
    // and December rolls into January. On 31 January this gives 1 February, and the end date
    // becomes the last day of February, which is after today on any day of the year.
    const QDate proximoMes = QDate(hoje.year(), hoje.month(), 1).addMonths(1);
    const QDate fimProximoMes = proximoMes.addMonths(1).addDays(-1);
    const QString mensagemFutura = QStringLiteral("CHECAGEM INICIAL: A data final \"%1\" não pode ser superior a data atual \"%2\"!")
                                       .arg(fimProximoMes.toString("dd/MM/yyyy"), hoje.toString("dd/MM/yyyy"));
    struct Caso {
        QDate inicio;
        QDate fim;
        QStringList mensagens;
    };
    // Each case breaks one rule and respects the rest, so exactly one message is expected. The
    // reversed period, for instance, still starts on a first day and ends on a last day. The final
    // case breaks none and, with 28 days in February 2014, also tests the end of a short month.
    const Caso casos[] = {
        {QDate(2014, 1, 2), QDate(2014, 1, 31),
         {"CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!"}},
        {QDate(2014, 2, 1), QDate(2014, 1, 31), {"CHECAGEM INICIAL: A data final deve se maior que a data inicial!"}},
        {proximoMes, fimProximoMes, {mensagemFutura}},
        {QDate(2014, 1, 1), QDate(2014, 1, 30),
         {"CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!"}},
        {QDate(2014, 2, 1), QDate(2014, 2, 28), {}},
    };
    for (const Caso& caso : casos) {
        // A fresh component per case keeps the messages of one period out of the next one's list.
        Arquivo t;
        t.c.SetDT_INI(caso.inicio);
        t.c.SetDT_FIN(caso.fim);
        t.c.SaveFileTXT();
        EXPECT_EQ(t.checagens(), caso.mensagens) << caso.inicio.toString().toStdString();
        // The opening checks only report: with a handler that returns, the file is still written
        // and its counts still agree.
        EXPECT_EQ(confereArquivo(t.caminho()), QStringList());
        // The line begins with a bar, so section 0 is empty and sections 6 and 7 hold the start
        // and end dates, as in "01022014|28022014". Taking value(0) yields an empty text instead
        // of a crash when there are no lines.
        EXPECT_EQ(t.linhas().value(0).section('|', 6, 7), caso.inicio.toString("ddMMyyyy") + "|" + caso.fim.toString("ddMMyyyy"));
    }
}

TEST(SpedPisCofins, AMissingPeriodOrNameStopsBeforeAnythingIsTouched)
{
    struct Caso {
        std::function<void(TFisSPEDPisCofins&)> ajusta;
        const char* mensagem;
    };
    const Caso casos[] = {
        {[](TFisSPEDPisCofins& c) { c.SetDT_INI(QDate()); },
         "Informe a data inicial das informações contidas no arquivo!"},
        {[](TFisSPEDPisCofins& c) { c.SetDT_FIN(QDate()); }, "Informe a data final das informações contidas no arquivo!"},
        {[](TFisSPEDPisCofins& c) { c.SetArquivo(""); }, "Caminho ou nome do arquivo não informado!"},
        {[](TFisSPEDPisCofins& c) { c.SetArquivo("   "); }, "Caminho ou nome do arquivo não informado!"},
        {[](TFisSPEDPisCofins& c) { c.SetPath(""); }, "Caminho ou nome do arquivo não informado!"},
    };
    for (const Caso& caso : casos) {
        Arquivo t(QDate(2024, 1, 1));
        // The records go in before the case spoils the settings, for two reasons: the document
        // needs a valid start date, and there must be something in the trees for the final
        // emptiness check to prove.
        preencheMes(t.c);
        caso.ajusta(t.c);
        EXPECT_EQ(erroDe([&] { t.c.SaveFileTXT(); }), caso.mensagem);
        EXPECT_EQ(t.bytes(), kAnterior);
        EXPECT_EQ(t.naPasta(), QStringList{"SPED_PIS_COFINS.txt"});
        // These refusals arrive as exceptions, not through the error handler, and no opening check
        // has reported by then.
        EXPECT_TRUE(t.checagens().isEmpty());
        // The save ends as every save does: its registers are gone.
        esperaVazio(t.c);
        // IniciaGeracao on its own says the same.
        EXPECT_EQ(erroDe([&] { t.c.IniciaGeracao(); }), caso.mensagem);
        EXPECT_FALSE(t.c.Inicializado());
    }
}

TEST(SpedPisCofins, ABlockNeedsAStartedFile)
{
    Arquivo t;
    const QString mensagem = "Métodos \"IniciaGeracao\" não foi executado";
    // The refusal must come before any line is written, whether the block is called directly or,
    // as with M and 9 below, has others to write first.
    EXPECT_EQ(erroDe([&] { t.c.WriteBloco_0(); }), mensagem);
    // The other blocks reach block 0 through the chain.
    EXPECT_EQ(erroDe([&] { t.c.WriteBloco_M(); }), mensagem);
    EXPECT_EQ(erroDe([&] { t.c.WriteBloco_9(); }), mensagem);
    EXPECT_EQ(t.bytes(), kAnterior);

    // Nor after a file is finished: nothing goes to the file just replaced.
    t.c.SaveFileTXT();
    const QByteArray escrito = t.bytes();
    // A finished save ends the started state, so a late call to a block is refused just as before
    // the first start. The bytes read just above show that the finished file gets no extra lines.
    EXPECT_EQ(erroDe([&] { t.c.WriteBloco_D(); }), mensagem);
    EXPECT_EQ(t.bytes(), escrito);
    EXPECT_EQ(t.naPasta(), QStringList{"SPED_PIS_COFINS.txt"});
}

TEST(SpedPisCofins, TheChainWritesTheBlocksBeforeAndLeavesOutBlockI)
{
    Arquivo t;
    t.c.Bloco_I().RegistroI001New().FIND_MOV = imComDados;
    t.c.Bloco_I().RegistroI010New().fCNPJ = "11222333000181";
    t.c.IniciaGeracao();
    t.c.WriteBloco_M();
    EXPECT_TRUE(t.c.Bloco_0().Gravado());
    EXPECT_TRUE(t.c.Bloco_F().Gravado());
    EXPECT_TRUE(t.c.Bloco_M().Gravado());
    EXPECT_FALSE(t.c.Bloco_I().Gravado());
    // The chain only goes backwards: P comes after M and stays unwritten.
    EXPECT_FALSE(t.c.Bloco_P().Gravado());
    QStringList entradas;
    // Each block adds its entries as it is written, so their order shows the order of the chain:
    // four registers for block 0, then an opening and a closing one for A, C, D, F and M, 14 in
    // all.
    for (int i = 0; i < t.c.Bloco_9().Registro9900().Count(); ++i)
        entradas << t.c.Bloco_9().Registro9900().GetItem(i).fREG_BLC;
    EXPECT_EQ(entradas, (QStringList{"0000", "0001", "0110", "0990", "A001", "A990", "C001", "C990", "D001", "D990",
                                     "F001", "F990", "M001", "M990"}));
}

TEST(SpedPisCofins, BlockIIsFiledFrom2014)
{
    struct Caso {
        QDate inicio;
        QStringList linhasI;
    };
    const Caso casos[] = {
        {QDate(2013, 12, 1), {}},
        {QDate(2014, 1, 1), {"|I001|0|", "|I010|11222333000181|00||", "|I100|1000,00|01|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00||", "|I990|4|"}},
    };
    for (const Caso& caso : casos) {
        Arquivo t(caso.inicio);
        t.c.Bloco_I().RegistroI001New().FIND_MOV = imComDados;
        t.c.Bloco_I().RegistroI010New().fCNPJ = "11222333000181";
        t.c.Bloco_I().RegistroI100New().fVL_REC = 1000;
        t.c.SaveFileTXT();
        EXPECT_EQ(confereArquivo(t.caminho()), QStringList()) << caso.inicio.year();
        EXPECT_EQ(t.doRegistro("I"), caso.linhasI) << t.doRegistro("I").join(' ').toStdString();
        EXPECT_EQ(t.doRegistro("9900\\|I").size(), caso.linhasI.size()) << caso.inicio.year();
        EXPECT_EQ(t.doRegistro("9999\\|"), QStringList{QStringLiteral("|9999|%1|").arg(43 + caso.linhasI.size() * 2)});
        esperaVazio(t.c);
    }
}

// Three things decide on block P: the period, whether its opening record says it has data, and the
// code in 0145. An empty block in 2024 is still written as an opening and closing pair, whereas
// one with data but no code vanishes entirely.
TEST(SpedPisCofins, BlockPByItsDataBlock0AndThePeriod)
{
    struct Caso {
        const char* nome;
        QDate inicio;
        bool comDados;
        bool com0145;
        QStringList linhasP;
        bool comRegistros = false;  // one P010 with one P100, and one P200
    };
    // The values agree with each other: 1000 at 1.5 percent is 15, which P200 repeats as the
    // total. P990 counts all five lines, itself included.
    const QStringList umDeCada = {"|P001|0|", "|P010|11222333000181|",
                                  "|P100|01122024|31122024|1000,00|00000012|1000,00|0,00|1000,00|1,5000|15,00|||",
                                  "|P200|122024|15,00|0,00|0,00|15,00|299101|", "|P990|5|"};
    const Caso casos[] = {
        {"sem dados em 2024", QDate(2024, 12, 1), false, false, {"|P001|1|", "|P990|2|"}},
        {"com dados e 0145", QDate(2024, 12, 1), true, true, {"|P001|0|", "|P990|2|"}},
        {"com dados sem 0145", QDate(2024, 12, 1), true, false, {}},
        // From 2025 there is no block P, nor any count of it.
        {"sem dados em 2025", QDate(2025, 1, 1), false, false, {}},
        {"com dados em 2025", QDate(2025, 3, 1), true, true, {}},
        {"com registros e 0145", QDate(2024, 12, 1), true, true, umDeCada, true},
        {"com registros sem 0145", QDate(2024, 12, 1), true, false, {}, true},
        {"com registros em 2025", QDate(2025, 1, 1), true, true, {}, true},
    };
    for (const Caso& caso : casos) {
        Arquivo t(caso.inicio);
        preencheMes(t.c);
        // The first 0145 stays where it is; a second one with a blank code is added after it, and
        // that is enough to keep block P out.
        if (!caso.com0145) t.c.Bloco_0().Registro0145New().FCOD_INC_TRIB.clear();
        if (caso.comDados) t.c.Bloco_P().RegistroP001New().FIND_MOV = imComDados;
        // The records keep their December 2024 dates even when the file is for January 2025, so it
        // is the period of the file, not the dates inside the records, that removes the block.
        if (caso.comRegistros) {
            TBloco_P& p = t.c.Bloco_P();
            p.RegistroP010New().fCNPJ = "11222333000181";
            TRegistroP100& atividade = p.RegistroP100New();
            atividade.fDT_INI = QDate(2024, 12, 1);
            atividade.fDT_FIM = QDate(2024, 12, 31);
            atividade.fVL_REC_TOT_EST = money("1000");
            atividade.fCOD_ATIV_ECON = "00000012";
            atividade.fVL_REC_ATIV_ESTAB = money("1000");
            atividade.fVL_BC_CONT = money("1000");
            atividade.fALIQ_CONT = money("1.5");
            atividade.fVL_CONT_APU = money("15");
            TRegistroP200& consolidacao = p.RegistroP200New();
            consolidacao.fPER_REF = "122024";
            consolidacao.fVL_TOT_CONT_APU = money("15");
            consolidacao.fVL_TOT_CONT_DEV = money("15");
            consolidacao.fCOD_REC = "299101";
        }
        t.c.SaveFileTXT();
        EXPECT_EQ(confereArquivo(t.caminho()), QStringList()) << caso.nome;
        EXPECT_EQ(t.doRegistro("P"), caso.linhasP) << caso.nome;
        // Each register of block P appears once, so there are as many entries as lines. When the
        // block is left out both are zero, and no entry may remain for lines that were never
        // written.
        EXPECT_EQ(t.doRegistro("9900\\|P").size(), caso.linhasP.size()) << caso.nome;
        // Block 1 still follows M or P.
        EXPECT_EQ(t.doRegistro("1"), (QStringList{"|1001|1|", "|1990|2|"})) << caso.nome;
    }
}

// A 1011 count with no 1010 must not reach block 9: with 0 and 3 the list goes straight from 1001
// to 1990, while with 2 and 3 both are listed.
TEST(SpedPisCofins, A1011CountIsListedOnlyUnderA1010)
{
    struct Caso {
        int c1010;
        int c1011;
        QStringList entradas;
    };
    const Caso casos[] = {
        {0, 3, {"1001", "1990"}},
        {2, 3, {"1001", "1010", "1011", "1990"}},
        {2, 0, {"1001", "1010", "1990"}},
    };
    for (const Caso& caso : casos) {
        Arquivo t;
        t.c.Bloco_1().Registro1001New().FIND_MOV = imComDados;
        t.c.IniciaGeracao();
        // The counters are set by hand, without any records behind them, so the test looks at the
        // listing rule alone. It must happen before the block is written, because that is when the
        // entries are made.
        t.c.Bloco_1().Contador("1010") = caso.c1010;
        t.c.Bloco_1().Contador("1011") = caso.c1011;
        t.c.WriteBloco_1();
        QStringList entradas;
        for (int i = 0; i < t.c.Bloco_9().Registro9900().Count(); ++i) {
            const TRegistro9900& e = t.c.Bloco_9().Registro9900().GetItem(i);
            // Writing block 1 also writes the blocks before it, and their entries are in the same
            // list.
            if (e.fREG_BLC.startsWith('1')) entradas << e.fREG_BLC;
            if (e.fREG_BLC == u"1011") {
                EXPECT_EQ(e.fQTD_REG_BLC, caso.c1011);
            }
        }
        EXPECT_EQ(entradas, caso.entradas) << caso.c1010 << " " << caso.c1011;
    }
}

TEST(SpedPisCofins, AFullMonthWithBlockAInTwoPasses)
{
    const auto escreve = [](Arquivo& t, int linhasBuffer) {
        // The size has to be set before the start, since that is when the blocks take it over.
        t.c.SetLinhasBuffer(linhasBuffer);
        t.c.IniciaGeracao();
        preencheMes(t.c);
        // The generator writes block A as it reads the documents.
        t.c.WriteBloco_A(false);
        EXPECT_FALSE(t.c.Bloco_A().Gravado());
        // These records join a block that is already partly on disk. The second pass must write
        // only them, and must not repeat the opening line or restart the counts.
        t.c.Bloco_A().RegistroA010New().fCNPJ = "11222333000262";
        TRegistroA100& nota = t.c.Bloco_A().RegistroA100New();
        nota.fCOD_PART = "C1";
        nota.fNUM_DOC = "7";
        nota.fVL_DOC = TFisVariant(money("250"));
        t.c.SaveFileTXT();
    };
    Arquivo t(QDate(2024, 1, 1));
    escreve(t, 1000);
    EXPECT_EQ(confereArquivo(t.caminho()), QStringList());
    EXPECT_EQ(t.naPasta(), QStringList{"SPED_PIS_COFINS.txt"});
    EXPECT_EQ(t.doRegistro("A001"), QStringList{"|A001|0|"});
    EXPECT_EQ(t.doRegistro("A010").size(), 2);
    // The closing line covers both passes: one A001, two A010, two A100 and A990 itself make 6,
    // the same sum as the entries checked next.
    EXPECT_EQ(t.doRegistro("A990"), QStringList{"|A990|6|"});
    EXPECT_EQ(t.doRegistro("9900\\|A"),
              (QStringList{"|9900|A001|1|", "|9900|A010|2|", "|9900|A100|2|", "|9900|A990|1|"}));
    EXPECT_EQ(t.doRegistro("9900\\|0145"), QStringList{"|9900|0145|1|"});
    EXPECT_EQ(t.doRegistro("F0"), (QStringList{"|F001|0|", "|F010|11222333000181|"}));
    EXPECT_EQ(t.doRegistro("M001"), QStringList{"|M001|0|"});
    esperaVazio(t.c);

    // Written in slices of two lines the file is the same, byte for byte.
    const QByteArray inteiro = t.bytes();
    Arquivo fatias(QDate(2024, 1, 1));
    escreve(fatias, 2);
    // The buffer size may change only when lines go to disk, never what is written, so the version
    // with 1000 lines serves as the reference.
    EXPECT_EQ(fatias.bytes(), inteiro);
}

TEST(SpedPisCofins, AFailureWhileBlockMIsWrittenKeepsThePreviousFile)
{
    Arquivo t(QDate(2024, 1, 1));
    preencheMes(t.c);
    // The first M100 is valid and this second one is not, so the failure comes in the middle of
    // the block. The field is a variant, which accepts the text now and fails only when it has to
    // be formatted as a number.
    t.c.Bloco_M().RegistroM100New().FVL_BC_PIS = TFisVariant("abc");
    // Blocks 0 to F are in the new file when M fails.
    t.c.IniciaGeracao();
    t.c.WriteBloco_F();
    const QString temporario = t.c.Bloco_F().NomeArquivo();
    // The few lines so far are far below the buffer of 1000, yet they are already in the temporary
    // file: a finished block is written out whatever the buffer size. The 3 stands for F001, F010
    // and F990.
    EXPECT_EQ(linhasDoArquivo(temporario).last(), "|F990|3|");
    // The save carries on with the file started above, so it is block M that raises the error,
    // with earlier blocks already on disk.
    EXPECT_EQ(erroDe([&] { t.c.SaveFileTXT(); }), "Parâmetro \"Value\" não possui um valor numérico.");
    EXPECT_EQ(t.bytes(), kAnterior);
    EXPECT_EQ(t.naPasta(), QStringList{"SPED_PIS_COFINS.txt"});
    esperaVazio(t.c);

    // The same component writes the next file with only its own counts.
    preencheMes(t.c);
    t.c.SaveFileTXT();
    EXPECT_EQ(confereArquivo(t.caminho()), QStringList());
    // One M100 and one A010 are expected, as in a first run. Anything higher would mean that
    // counts of the failed file had survived.
    EXPECT_EQ(t.doRegistro("9900\\|M100"), QStringList{"|9900|M100|1|"});
    EXPECT_EQ(t.doRegistro("9900\\|A010"), QStringList{"|9900|A010|1|"});
}

TEST(SpedPisCofins, AHandlerThatRaisesEndsTheSaveLikeAnyFailure)
{
    Arquivo t(QDate(2024, 1, 1));
    t.c.SetDT_INI(QDate(2024, 1, 2));
    // Only messages of the opening checks raise; those about empty fields are let through, so the
    // exception is sure to come from the check of the start date.
    t.c.SetOnError([](const QString& m) {
        if (m.startsWith("CHECAGEM INICIAL")) throw EFisEPCErro("parou: " + m);
    });
    preencheMes(t.c);
    EXPECT_EQ(erroDe([&] { t.c.SaveFileTXT(); }),
              "parou: CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!");
    EXPECT_EQ(t.bytes(), kAnterior);
    EXPECT_EQ(t.naPasta(), QStringList{"SPED_PIS_COFINS.txt"});
    esperaVazio(t.c);
    // Started on its own, the same.
    EXPECT_THROW(t.c.IniciaGeracao(), EFisEPCErro);
    // The failed save dropped the records but kept the period and the handler, so the start on its
    // own fails for the same reason, and it too must leave the component as not started.
    EXPECT_FALSE(t.c.Inicializado());
    EXPECT_EQ(t.naPasta(), QStringList{"SPED_PIS_COFINS.txt"});
}

TEST(SpedPisCofins, AFolderThatCannotBeWrittenKeepsThePreviousFile)
{
    Arquivo t(QDate(2024, 1, 1));
    preencheMes(t.c);
    // The component does not create a folder that does not exist. The helpers still look in the
    // original folder, because they build their path from pasta and not from the component's
    // setting.
    t.c.SetPath(t.pasta + "/nao_existe");
    const QString erro = erroDe([&] { t.c.SaveFileTXT(); });
    EXPECT_TRUE(erro.startsWith("Não foi possível criar o arquivo")) << erro.toStdString();
    EXPECT_EQ(t.bytes(), kAnterior);
    EXPECT_EQ(t.naPasta(), QStringList{"SPED_PIS_COFINS.txt"});
    esperaVazio(t.c);
}

// The checker itself: a file whose control lines contradict its lines is
// found out, each fault by its own message.
TEST(SpedPisCofins, TheCheckerFindsAFileThatContradictsItsCounts)
{
    QFile golden(test::testDataPath("contributions/arquivo_sem_dados.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray certo = golden.readAll();
    struct Caso {
        const char* nome;
        std::function<QByteArray(QByteArray)> estraga;
        const char* problema;
    };
    // Whole lines are replaced: "|P001|1|" is also the end of its 9900 line.
    const auto troca = [](QByteArray b, const char* de, const char* para) {
        // The search text starts with the line break before the line, so the first line of the
        // file cannot be replaced this way. The replacement supplies its own ending: an empty text
        // removes the line, and one ending in a bare LF produces the line without CR. If the line
        // is not found the content stays unchanged, and the case fails for want of its message.
        return b.replace(QByteArray("\n") + de + "\r\n", QByteArray("\n") + para);
    };
    const Caso casos[] = {
        // The P990 of a period without P001 that still claims both.
        {"P001 ausente", [&](QByteArray b) { return troca(troca(b, "|P001|1|", ""), "|P990|2|", "|P990|1|\r\n"); },
         "9900 de P001 sem nenhuma linha no arquivo"},
        {"9999 errado", [&](QByteArray b) { return troca(b, "|9999|43|", "|9999|44|\r\n"); },
         "9999 diz 44 linhas, o arquivo tem 43"},
        {"9900 a mais", [&](QByteArray b) { return troca(b, "|9900|C990|1|", "|9900|C990|2|\r\n"); },
         "9900 de C990 diz 2, o arquivo tem 1"},
        {"9990 errado", [&](QByteArray b) { return troca(b, "|9990|25|", "|9990|24|\r\n"); },
         "9990 diz 24, 1 + 22 + 2 esperado"},
        {"X990 errado", [&](QByteArray b) { return troca(b, "|D990|2|", "|D990|3|\r\n"); },
         "D990 diz 3, o bloco tem 2 linhas"},
        {"sem 9900", [&](QByteArray b) { return troca(b, "|9900|F001|1|", ""); }, "F001 (1 linhas) sem 9900"},
        {"fora de ordem",
         [&](QByteArray b) {
             // Both lines of block A are taken out and put back behind 1990, so the counts stay
             // right and only the order is wrong. The message gives one letter per block as it
             // appears: 0CDFMP1A9 instead of 0ACDFMP19.
             return troca(troca(troca(b, "|A001|1|", ""), "|A990|2|", ""), "|1990|2|",
                          "|1990|2|\r\n|A001|1|\r\n|A990|2|\r\n");
         },
         "blocos fora de ordem: 0CDFMP1A9"},
        {"sem CR", [&](QByteArray b) { return troca(b, "|0001|0|", "|0001|0|\n"); }, "linha sem CR antes do LF"},
    };
    const QString caminho = QDir(test::tempDir()).filePath("estragado.txt");
    for (const Caso& caso : casos) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The function takes its argument by value, so every case starts from the untouched
        // content and not from the previous case's damage.
        f.write(caso.estraga(certo));
        f.close();
        const QStringList problemas = confereArquivo(caminho);
        // The message is looked for among others, since one change can upset several counts:
        // without P001 the file has 42 lines while 9999 still says 43.
        EXPECT_TRUE(problemas.contains(caso.problema)) << caso.nome << ": " << problemas.join(" / ").toStdString();
    }
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(certo);
    f.close();
    // The unchanged content goes through the same path and gives no message, so the ones above
    // come from the changes and not from the way the file is written here.
    EXPECT_EQ(confereArquivo(caminho), QStringList());
}

}  // namespace
