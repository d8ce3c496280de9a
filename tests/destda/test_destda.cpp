// The DeSTDA declaration: its codes and registers, the line rules, the
// blocks 0, G and 9 with their counts, the file written whole through the
// replacing file, and the errors reported in Portuguese.
#include "destda_writer.h"
#include "testsupport.h"
#include "text/cp1252.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <sys/inotify.h>
#include <unistd.h>

using namespace fiscal;
using namespace fiscal::destda;
using fiscal::test::money;
using sped::TFisVariant;

namespace {

// Returns a marker for a file that cannot be opened, so that a missing file never compares equal
// to an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

// Decodes the code page and splits at CR LF. Text that ends in CR LF yields one empty piece after
// the last line, which is dropped: "a\r\nb\r\n" splits into three pieces and returns two. The size
// is therefore the real number of lines, which the tests compare with the totals in 9999.
QStringList linesOf(const QString& path)
{
    QStringList lines = text::fromCp1252(readAll(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Runs the callable and returns the message of whichever of the three expected exception types it
// throws. Another type passes through and fails the test; a call that does not throw gives the
// "<no error>" text.
template <typename F>
QString errorOf(F f)
{
    try {
        f();
    } catch (const EDUZiDaRORIException& e) {
        return e.message();
    } catch (const sped::EFisTXTClassErro& e) {
        return e.message();
    } catch (const EListError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// A component already pointed at destda.txt in the test folder. The full name is put together only
// after both setters have run, and needs no separator because SetPath ends the path with a slash.
struct Declaracao {
    TDUZiDaRORI c;
    QString file;
    Declaracao()
    {
        c.SetPath(test::tempDir());
        c.SetArquivo(QStringLiteral("destda.txt"));
        file = c.Path() + c.Arquivo();
    }
};

QStringList startingWith(const QStringList& lines, const char* prefix)
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String(prefix))) out << l;
    return out;
}

// The 9900 entries of a file, by record.
std::map<QString, int> entries9900(const QStringList& lines)
{
    // section counts the empty text before the first delimiter as field 0, so "|9900|0001|1|" has
    // 9900 in field 1, the record in field 2 and its count in field 3. If a record were listed
    // twice, the later entry would replace the earlier one.
    std::map<QString, int> m;
    for (const QString& l : lines)
        if (l.startsWith(QStringLiteral("|9900|"))) m[l.section(u'|', 2, 2)] = l.section(u'|', 3, 3).toInt();
    return m;
}

}  // namespace

TEST(DestdaCodes, EveryEnumerationWritesTheCodeOfItsTable)
{
    const char* assinantes[] = {"203", "204", "205", "206", "207", "220", "222", "223",
                                "226", "309", "312", "313", "315", "801", "900", "999"};
    // The loop walks the enumeration by number up to asOutros, so the 16 codes above must stand in
    // the order of the enumerators. A new signatory needs its code at the same position in the
    // table, or the indexes no longer match.
    for (int i = 0; i <= asOutros; ++i)
        EXPECT_EQ(codAssinanteToStr(static_cast<TFisAssinante>(i)), QString::fromLatin1(assinantes[i])) << i;

    const std::pair<QString, const char*> cases[] = {
        {codigoDe(imComDados), "0"},          {codigoDe(imSemDados), "1"},
        {codigoDe(vlVersao2010), "2010"},     {codigoDe(vlVersao2100), "2100"},
        {codigoDe(raSubstituto), "1"},        {codigoDe(cn30), "30"},
        {codigoDe(cnNullo), ""},              {codigoDe(edExportArquivo), "3"},
        {codigoDe(dcGuiasInfEconFisc), "7"},  {codigoDe(exISSIntegral), "2"},
        {codigoDe(exISSNaoObrigado), "9"},    {codigoDe(exICMSIntermediario), "1"},
        {codigoDe(exICMSNaoObrigado), "9"},   {codigoDe(snNao), "1"},
        {codigoDe(ecLivroCaixaRegistradoPapel), "5"}, {codigoDe(ecNaoObrigado), "9"},
        {codigoDe(igRecalcICMS), "8"},        {codigoDe(igGuiaSemDados), "9"},
        {codigoDe(dfAntEntEncerrComCobICMS), "3"}, {codigoDe(tpSaidaPrestacao), "1"},
        {codigoDe(edTerceiros), "1"},         {codigoDe(stRefCombustiveis), "3"},
        {codigoDe(laLECD), "LECD"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, QString::fromLatin1(want));
    // A number that is not an enumerator has no code, and must throw instead of writing a blank or
    // a neighbouring code.
    EXPECT_THROW(codigoDe(static_cast<TFisCodFin>(2)), std::out_of_range);
}

TEST(DestdaRegisters, NewRegistersStartEmptyAndTheOpeningOnesAsThePartSays)
{
    TRegistro0001 r0001;
    TRegistroG001 g001;
    TRegistro9001 r9001;
    // Block 0 starts as having no data, while blocks G and 9 start as having some. A caller who
    // fills block 0 must therefore set its IND_MOV, as the tests below do.
    EXPECT_EQ(r0001.IND_MOV, imSemDados);
    EXPECT_EQ(g001.IND_MOV, imComDados);
    EXPECT_EQ(r9001.IND_MOV, imComDados);
    EXPECT_EQ(g001.FRegistroG020.IND_GEF, igISS);
    EXPECT_FALSE(g001.FRegistroG020.DT_INI.isValid());
    // Two kinds of amount behave differently when nobody sets them. An unassigned variant is
    // written as an empty field, but a Currency starts at zero and is written as 0,00; the G600
    // and G620 lines expected further down show both.
    EXPECT_TRUE(g001.FRegistroG020.FRegistroG600.VL_TOT_NF.isUnassigned());
    TRegistroG620 g620;
    EXPECT_EQ(g620.VL_TOT_ST_COMB, Currency());
    TRegistro0000 r0000;
    EXPECT_EQ(r0000.COD_MUN, 0);
    EXPECT_TRUE(r0000.NOME_EMPR.isEmpty());
    EXPECT_EQ(r0000.COD_VER, vlVersao2000);
}

TEST(DestdaRegisters, ListsAppendInOrderAndRefuseAnIndexOutside)
{
    TRegistro0002List list;
    list.New()->UF = QStringLiteral("SP");
    list.New()->UF = QStringLiteral("RJ");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1)->UF, QStringLiteral("RJ"));
    auto outro = std::make_unique<TRegistro0002>();
    outro->UF = QStringLiteral("MG");
    // The entry is handed over as a unique_ptr, so outro must not be used after this call.
    list.SetItems(0, std::move(outro));
    EXPECT_EQ(list.Items(0)->UF, QStringLiteral("MG"));
    EXPECT_EQ(errorOf([&] { list.Items(2); }), QStringLiteral("Índice da lista fora dos limites (2)"));
    EXPECT_EQ(errorOf([&] { list.Items(-1); }), QStringLiteral("Índice da lista fora dos limites (-1)"));

    TBloco_G g;
    // A G625 belongs to the last G620 added. With no G620 yet, the last index is Count - 1 = -1,
    // and that is the number in the message.
    EXPECT_EQ(errorOf([&] { g.RegistroG625New(); }), QStringLiteral("Índice da lista fora dos limites (-1)"));
    g.RegistroG620New();
    g.RegistroG625New();
    g.RegistroG620New();
    g.RegistroG625New();
    g.RegistroG625New();
    // The order of the calls decides the parent: the first G620 gets the one G625 made before the
    // second G620, and the second gets the two made after it. 9030 hangs from the last 9020 in the
    // same way.
    EXPECT_EQ(g.RegistroG001()->FRegistroG020.FRegistroG620.Items(0)->FRegistroG625List.Count(), 1);
    EXPECT_EQ(g.RegistroG001()->FRegistroG020.FRegistroG620.Items(1)->FRegistroG625List.Count(), 2);

    TBloco_9 b9;
    EXPECT_EQ(errorOf([&] { b9.Registro9030New(); }), QStringLiteral("Índice da lista fora dos limites (-1)"));
    b9.Registro9020New();
    b9.Registro9030New();
    EXPECT_EQ(b9.Registro9001()->FRegistro9020.Items(0)->FRegistro9030.Count(), 1);
}

TEST(DestdaLineRules, FieldsFollowTheDelimiterFirstThenWidthThenTrimOrder)
{
    // The delimiter goes in front first, the value is then fitted to its width, and trimming comes
    // last. So " A " keeps its leading blank, which the delimiter shields, and loses the trailing
    // one. "1234 " is five characters, becomes "0001234 " at width 8, and ends as seven digits
    // once trimmed. A value that is too long keeps its leftmost characters: 12345678 at width 7
    // gives 1234567. Amounts use a comma, no thousands separator, and round halves away from zero,
    // so -12.345 gives -12,35.
    TDUZiDaRORI4715 w;
    const std::pair<QString, const char*> cases[] = {
        {w.CampoTexto(QStringLiteral(" A ")), "| A"},
        {w.CampoTexto(QStringLiteral("1234 "), 8), "|0001234"},
        {w.CampoTexto(QString(), 8), "|00000000"},
        {w.CampoTexto(QString()), "|"},
        {w.CampoTexto(QStringLiteral("123456789"), 8), "|12345678"},
        {w.CampoTexto(QStringLiteral("A|B")), "|A|B"},
        {w.CampoInteiro(0, 7), "|0000000"},
        {w.CampoInteiro(0), "|0"},
        {w.CampoInteiro(12345678, 7), "|1234567"},
        {w.CampoInteiro(42, 7), "|0000042"},
        {w.CampoInteiro(123456789), "|123456789"},
        {w.CampoData(QDate()), "|"},
        {w.CampoData(QDate(2024, 3, 5)), "|05032024"},
        {w.CampoCodigo(codigoDe(cnNullo)), "|"},
        {w.CampoValorOpcional(TFisVariant()), "|"},
        {w.CampoValorOpcional(TFisVariant::Null()), "|"},
        {w.CampoValorOpcional(money("1234.5")), "|1234,50"},
        {w.CampoValorOpcional(money("0")), "|0,00"},
        {w.CampoValorOpcional(0.005), "|0,01"},
        {w.CampoValor(Currency()), "|0,00"},
        {w.CampoValor(money("-12.345")), "|-12,35"},
        {w.CampoValor(money("1234567.891")), "|1234567,89"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, QString::fromUtf8(want));
    // Null and unassigned both pass as empty fields, but text that is not a number is refused with
    // an error.
    EXPECT_EQ(errorOf([&] { w.CampoValorOpcional(TFisVariant("abc")); }),
              QStringLiteral("Parâmetro \"Value\" não possui um valor numérico."));
    w.SetTrimString(false);
    EXPECT_EQ(w.CampoTexto(QStringLiteral(" A ")), QStringLiteral("| A "));
}

TEST(DestdaComponent, AboutDefaultsAndTheFanOutOfItsProperties)
{
    TDUZiDaRORI c;
    EXPECT_EQ(c.About(), QStringLiteral("DUZiDaRORI Ver: 1.00"));
    EXPECT_TRUE(c.Path().endsWith(u'/'));
    EXPECT_EQ(c.Delimitador(), QStringLiteral("|"));
    EXPECT_EQ(c.CurMascara(), QStringLiteral("#0.00"));
    EXPECT_TRUE(c.TrimString());
    EXPECT_EQ(c.LinhasBuffer(), 1000);
    // A negative buffer size is stored as zero.
    c.SetLinhasBuffer(-3);
    EXPECT_EQ(c.LinhasBuffer(), 0);

    // SetPath strips the blanks around the folder and adds the closing slash. SetArquivo splits a
    // name that carries a folder and moves that folder into Path, replacing the earlier one; a
    // bare name leaves Path alone. When both are set, the later call decides the folder.
    c.SetPath(QStringLiteral("  /tmp/x  "));
    EXPECT_EQ(c.Path(), QStringLiteral("/tmp/x/"));
    c.SetArquivo(QStringLiteral("/srv/decl/abril.txt"));
    EXPECT_EQ(c.Arquivo(), QStringLiteral("abril.txt"));
    EXPECT_EQ(c.Path(), QStringLiteral("/srv/decl/"));
    c.SetArquivo(QStringLiteral("maio.txt"));
    EXPECT_EQ(c.Path(), QStringLiteral("/srv/decl/"));

    // The component passes its settings on to its blocks, so they are set once here and read back
    // from the blocks. The period goes further, down to the 0000 register itself.
    c.SetDelimitador(QStringLiteral(";"));
    c.SetTrimString(false);
    EXPECT_EQ(c.Bloco_0().Delimitador(), QStringLiteral(";"));
    EXPECT_EQ(c.Bloco_9().Delimitador(), QStringLiteral(";"));
    EXPECT_FALSE(c.Bloco_G().TrimString());
    c.SetDT_INI(QDate(2024, 3, 1));
    c.SetDT_FIN(QDate(2024, 3, 31));
    EXPECT_EQ(c.Bloco_G().DT_INI(), QDate(2024, 3, 1));
    EXPECT_EQ(c.Bloco_0().Registro0000()->DT_FIN, QDate(2024, 3, 31));
}

TEST(DestdaFile, BlankPathOrNameAndABlockBeforeTheStartAreRefused)
{
    const QString dir = test::tempDir();
    {
        TDUZiDaRORI c;
        c.SetPath(dir);
        EXPECT_EQ(errorOf([&] { c.IniciaGeracao(); }), QStringLiteral("Caminho ou nome do arquivo não informado!"));
        c.SetArquivo(QStringLiteral("d.txt"));
        // Blanks count as no path at all, and SaveFileTXT refuses them just as IniciaGeracao does.
        c.SetPath(QStringLiteral("   "));
        EXPECT_EQ(errorOf([&] { c.SaveFileTXT(); }), QStringLiteral("Caminho ou nome do arquivo não informado!"));
        EXPECT_FALSE(c.Inicializado());
    }
    // The refusal must come before a file is created, so the folder has to be empty still.
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    Declaracao d;
    const QString msg = QStringLiteral("Métodos \"IniciaGeracao\" não foi executado");
    // The single-block calls need IniciaGeracao first. SaveFileTXT does not, because it goes
    // through the whole sequence itself.
    EXPECT_EQ(errorOf([&] { d.c.WriteBloco_0(); }), msg);
    EXPECT_EQ(errorOf([&] { d.c.WriteBloco_G(true); }), msg);
    EXPECT_EQ(errorOf([&] { d.c.WriteBloco_9(); }), msg);

    // A folder that does not exist: the writer's own Portuguese error.
    TDUZiDaRORI c;
    c.SetPath(dir + QStringLiteral("/nao/existe"));
    c.SetArquivo(QStringLiteral("d.txt"));
    EXPECT_TRUE(errorOf([&] { c.SaveFileTXT(); }).contains(QStringLiteral("d.txt")));
    EXPECT_FALSE(c.Inicializado());
}

// A new 0001 says the block has no data, so only 0000, 0001 and 0990 are written. The 0990 counts
// itself, which makes 3, and the registers that were skipped must have no 9900 entry.
TEST(DestdaFile, ABlock0WithoutDataHasThreeLinesAndThreeEntries)
{
    Declaracao d;
    d.c.SaveFileTXT();
    const QStringList lines = linesOf(d.file);
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("|0000|LFPD|")));
    EXPECT_EQ(lines[1], QStringLiteral("|0001|1|"));
    EXPECT_EQ(lines[2], QStringLiteral("|0990|3|"));
    const auto e = entries9900(lines);
    for (const char* reg : {"0002", "0005", "0030", "0100"}) EXPECT_EQ(e.count(QString::fromLatin1(reg)), 0u) << reg;
    EXPECT_EQ(e.at(QStringLiteral("0000")), 1);
    EXPECT_EQ(e.at(QStringLiteral("0001")), 1);
    EXPECT_EQ(e.at(QStringLiteral("0990")), 1);
}

TEST(DestdaFile, ABlock0WithDataAndNoSubstituteHasNo0002LineOrEntry)
{
    Declaracao d;
    // Setting IND_MOV is enough to bring out 0005, 0030 and 0100 with default values, though none
    // of them was created. 0002 appears only for a substitute that was added. The block then has
    // 0000, 0001, 0005, 0030, 0100 and 0990, hence the 6 expected below.
    d.c.Bloco_0().Registro0001New()->IND_MOV = imComDados;
    d.c.SaveFileTXT();
    const QStringList lines = linesOf(d.file);
    EXPECT_TRUE(startingWith(lines, "|0002|").isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral("|0990|6|")));
    const auto e = entries9900(lines);
    EXPECT_EQ(e.count(QStringLiteral("0002")), 0u);
    for (const char* reg : {"0005", "0030", "0100"}) {
        EXPECT_EQ(e.at(QString::fromLatin1(reg)), 1) << reg;
        EXPECT_EQ(startingWith(lines, (std::string("|") + reg + "|").c_str()).size(), 1) << reg;
    }
    // An empty CEP_CP: eight zeros in 0005, an empty field in 0100.
    EXPECT_EQ(startingWith(lines, "|0005|")[0], QStringLiteral("|0005||203||00000000|||||00000000|0||||"));
    EXPECT_EQ(startingWith(lines, "|0100|")[0], QStringLiteral("|0100||203||||00000000||||||0000000||0||||"));
}

TEST(DestdaFile, AG001WithoutDataIsClosedEvenWhenAskedToStayOpen)
{
    Declaracao d;
    d.c.Bloco_G().RegistroG001New()->IND_MOV = imSemDados;
    d.c.IniciaGeracao();
    // False asks for the block to stay open for more lines. With no data there is nothing to add,
    // so the block is closed at once and Gravado turns true.
    d.c.WriteBloco_G(false);
    EXPECT_TRUE(d.c.Bloco_G().Gravado());
    d.c.WriteBloco_9();
    const QStringList lines = linesOf(d.file);
    // WriteBloco_0 was not called, yet G001 is the fourth line: writing block G puts the three
    // lines of block 0 in front of it. G990 counts G001 and itself, 2, and WriteBloco_9 must not
    // write it again.
    EXPECT_EQ(lines[3], QStringLiteral("|G001|1|"));
    EXPECT_EQ(lines[4], QStringLiteral("|G990|2|"));
    EXPECT_EQ(lines.count(QStringLiteral("|G990|2|")), 1);
}

TEST(DestdaFile, BlockGAsCreatedAndAG620WithOnlyItsFuelTotal)
{
    Declaracao d;
    // Asking for a G620 makes its parents as well. G020, G600 and G610 are written with empty
    // fields for their unset dates and amounts, while the unset totals of G620 come out as 0,00.
    d.c.Bloco_G().RegistroG620New()->VL_TOT_ST_COMB = money("12.34");
    d.c.SaveFileTXT();
    const QStringList lines = linesOf(d.file);
    EXPECT_TRUE(lines.contains(QStringLiteral("|G020|0|||")));
    EXPECT_TRUE(lines.contains(QStringLiteral("|G600||||")));
    EXPECT_TRUE(lines.contains(QStringLiteral("|G610||||")));
    EXPECT_TRUE(lines.contains(QStringLiteral("|G620|0|0|0,00|0,00|0,00|12,34|")));
}

TEST(DestdaFile, ASecondStartDoesNothingAndAnOpenBlockGIsOnlyClosedLater)
{
    Declaracao d;
    d.c.Bloco_G().RegistroG605New();
    d.c.IniciaGeracao();
    const QString temp = d.c.ArquivoTemporario();
    d.c.WriteBloco_0();
    d.c.WriteBloco_G(false);
    // A generation is already running, so this call must keep its temporary file and the lines in
    // it. Starting over would lose block 0 and leave the first temporary file behind.
    d.c.IniciaGeracao();
    EXPECT_EQ(d.c.ArquivoTemporario(), temp);
    EXPECT_FALSE(d.c.Bloco_G().Gravado());
    // Block G was left open, so WriteBloco_9 has to close it first, without writing its registers
    // a second time. The single G001 and G605 lines and the count of 1 in 9900 prove that.
    d.c.WriteBloco_9();
    const QStringList lines = linesOf(d.file);
    EXPECT_EQ(startingWith(lines, "|0000|").size(), 1);
    EXPECT_EQ(startingWith(lines, "|G001|").size(), 1);
    EXPECT_EQ(startingWith(lines, "|G605|").size(), 1);
    EXPECT_EQ(entries9900(lines).at(QStringLiteral("G001")), 1);
    EXPECT_EQ(linesOf(d.file).last(), QStringLiteral("|9999|%1|").arg(lines.size()));
}

TEST(DestdaFile, ManyG605LinesReachTheFileInOrder)
{
    Declaracao d;
    for (int i = 0; i < 2500; ++i) d.c.Bloco_G().RegistroG605New()->VL_TOT_ANTC_NF = i;
    d.c.IniciaGeracao();
    EXPECT_EQ(d.c.Bloco_G().LinhasBuffer(), 1000);
    d.c.WriteBloco_0();
    // Every slice opens and closes the file once: count the closes (the opens
    // in between keep the kernel from merging them into one event).
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The watch starts only after block 0 has been written, so the closes of that block stay out
    // of the count.
    ASSERT_GE(::inotify_add_watch(fd, QFile::encodeName(d.c.ArquivoTemporario()).constData(), IN_OPEN | IN_CLOSE_WRITE), 0);
    d.c.WriteBloco_G(true);
    int writes = 0;
    // The kernel fills the buffer with inotify_event records that are read in place through a
    // cast, so the buffer needs the alignment of that type.
    alignas(inotify_event) char buffer[4096];
    // One read may return several events, and each is followed by len bytes of name, which the
    // step has to skip. The descriptor is non-blocking, so once the queue is empty read returns -1
    // and the loop ends instead of waiting.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            if (reinterpret_cast<inotify_event*>(p)->mask & IN_CLOSE_WRITE) ++writes;
    ::close(fd);
    // With a buffer of 1000 lines, the 2500 G605 lines and the few others of the block take two
    // full slices and a shorter one, so three closes.
    EXPECT_EQ(writes, 3);
    d.c.WriteBloco_9();
    const QStringList g605 = startingWith(linesOf(d.file), "|G605|");
    ASSERT_EQ(g605.size(), 2500);
    // Checks the positions 0, 499, 998, 1497, 1996 and 2495, spread from the first slice to the
    // last. Each value equals its index, so a line lost or moved at a slice boundary shows up.
    for (int i = 0; i < 2500; i += 499) EXPECT_EQ(g605[i], QStringLiteral("|G605|0|%1,00|||").arg(i));
    EXPECT_EQ(entries9900(linesOf(d.file)).at(QStringLiteral("G605")), 2500);
}

TEST(DestdaFile, TheLinesOfThe0990EventsAreInTheFileAndInNoCount)
{
    Declaracao d;
    // The events before and after supply whole lines of their own, while OnWriteRegistro0990
    // changes the line itself. It runs before the closing delimiter is added: "|0990|3" becomes
    // "|0990|3|X" and is written as "|0990|3|X|".
    d.c.Bloco_0().OnBeforeWriteRegistro0990 = [](QString& l) { l = QStringLiteral("|ANTES|"); };
    d.c.Bloco_0().OnWriteRegistro0990 = [](QString& l) { l += QStringLiteral("|X"); };
    d.c.Bloco_0().OnAfterWriteRegistro0990 = [](QString& l) { l = QStringLiteral("|DEPOIS|"); };
    d.c.SaveFileTXT();
    const QStringList lines = linesOf(d.file);
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[2], QStringLiteral("|ANTES|"));
    EXPECT_EQ(lines[3], QStringLiteral("|0990|3|X|"));
    EXPECT_EQ(lines[4], QStringLiteral("|DEPOIS|"));
    // The two extra lines are in the file but not in the total, so 9999 is two less than the
    // number of lines. The 0990 stays at 3 for the same reason.
    EXPECT_EQ(lines.last(), QStringLiteral("|9999|%1|").arg(lines.size() - 2));
}

TEST(DestdaFile, AFailureInBlockGLeavesThePreviousFileAndNoTemporaryFile)
{
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    Declaracao d;
    {
        QFile f(d.file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("|0000|ANTERIOR|\r\n");
    }
    for (int i = 0; i < 10; ++i) d.c.Bloco_G().RegistroG605New();
    d.c.IniciaGeracao();
    d.c.WriteBloco_0();
    // The disk fills up while block G is written.
    const QString temp = d.c.ArquivoTemporario();
    // The temporary file is swapped for a link to /dev/full, where writes fail with "no space
    // left". This works because the writer opens the file again by name for each slice, so the
    // next slice goes to the link.
    ASSERT_TRUE(QFile::remove(temp));
    ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(temp).constData()), 0);
    // SaveFileTXT carries on with the generation already started, so the failure comes in block G,
    // after block 0 was written without trouble.
    EXPECT_NE(errorOf([&] { d.c.SaveFileTXT(); }), QStringLiteral("<no error>"));
    EXPECT_EQ(readAll(d.file), QByteArray("|0000|ANTERIOR|\r\n"));
    // A link to a device is listed only with the System filter; without it, a leftover temporary
    // link would go unnoticed.
    EXPECT_EQ(QDir(QFileInfo(d.file).path()).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("destda.txt")});
    EXPECT_FALSE(d.c.Inicializado());
    // A failed save also empties the registers: the ten G605 entries are gone, and the caller must
    // fill them again before another attempt.
    EXPECT_EQ(d.c.Bloco_G().RegistroG001()->FRegistroG020.FRegistroG600.FRegistroG605List.Count(), 0);
}

TEST(DestdaFile, CancellingAbandonsTheNewFileAndKeepsTheOldOne)
{
    Declaracao d;
    {
        QFile f(d.file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo\r\n");
    }
    d.c.IniciaGeracao();
    d.c.WriteBloco_0();
    d.c.CancelaGeracao();
    EXPECT_EQ(readAll(d.file), QByteArray("antigo\r\n"));
    // The old file must be the only one left, hidden files included.
    EXPECT_EQ(QDir(test::tempDir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

TEST(DestdaChecks, FailedChecksGoToOnErrorAndTheLineIsWrittenAllTheSame)
{
    Declaracao d;
    QStringList errors;
    // Errors are collected through the callback and do not stop the writing, so one save can
    // report several registers.
    d.c.SetOnError([&](const QString& m) { errors << m; });
    TRegistro0000* r = d.c.Bloco_0().Registro0000New();
    // The last digit is wrong on purpose: the filled declaration further down uses the same number
    // ending in 81. The CPF is spoiled in the same way, with 00 where 09 would be right.
    r->CNPJ = QStringLiteral("11222333000180");
    r->CPF = QStringLiteral("12345678900");
    r->UF = QStringLiteral("XX");
    r->COD_MUN = 1;
    r->IE = QStringLiteral("123");
    TRegistro0001* r0001 = d.c.Bloco_0().Registro0001New();
    r0001->IND_MOV = imComDados;
    TRegistro0002* s = d.c.Bloco_0().Registro0002New();
    s->UF = QStringLiteral("ZZ");
    s->IE_ST = QStringLiteral("999");
    TRegistro0005* c = d.c.Bloco_0().Registro0005New();
    c->NOME_RESP = QStringLiteral("ANA");
    // The 0005 has no state of its own, so its CEP is checked against the UF of 0000. That is why
    // the message names XX.
    c->CEP = QStringLiteral("20000000");
    d.c.Bloco_0().Registro0100New()->COD_MUN = 3550308;
    d.c.SaveFileTXT();
    const QStringList want = {
        QStringLiteral("(0-0000) ENTIDADE: O CNPJ \"11222333000180\" digitado é inválido!"),
        QStringLiteral("(0-0000) ENTIDADE: O CPF \"12345678900\" digitado é inválido!"),
        QStringLiteral("(0-0000) ENTIDADE: A UF \"XX\" digitada é inválido!"),
        QStringLiteral("(0-0000) ENTIDADE: A inscrição estadual \"123\" digitada é inválida!"),
        QStringLiteral("(0-0000) ENTIDADE: O código do município \"1\" digitado é inválido!"),
        QStringLiteral("(0-0002) CONTRIBUINTE SUBSTITUTO: A Inscrição Estadual \"999\" digitada é inválida!"),
        QStringLiteral("(0-0002) CONTRIBUINTE SUBSTITUTO: A UF \"ZZ\" digitada é inválido!"),
        QStringLiteral("(0-0005) COMPLEMENTO DO CONTRIBUITE \"ANA\": O CEP \"20000000\" digitada é inválido para a "
                       "unidade de federação \"XX\"!"),
        QStringLiteral("(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!"),
    };
    // Only the first four messages are compared in order. The others are just looked for, so the
    // order of the checks in the later registers is left open.
    EXPECT_EQ(errors.mid(0, 4), want.mid(0, 4));
    for (const QString& m : want) EXPECT_TRUE(errors.contains(m)) << m.toStdString();
    EXPECT_FALSE(errors.join(u'\n').contains(QStringLiteral("CONTADOR: , o código")));
    EXPECT_TRUE(linesOf(d.file)[0].startsWith(QStringLiteral("|0000|LFPD|")));
}

// A CEP must have exactly eight digits and fall within a range of the state. The first two digits
// alone do not settle it: 69050000 is in AM and 69301000 in RR.
TEST(DestdaChecks, CepRangesPerState)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"01310100", "SP", true}, {"20040002", "RJ", true}, {"20040002", "SP", false}, {"69301000", "RR", true},
        {"69050000", "AM", true}, {"70040010", "DF", true}, {"74000000", "GO", true}, {"0131010", "SP", false},
        {"0131010A", "SP", false}, {"90000000", "RS", true}, {"88000000", "RS", false},
    };
    for (const auto& [cep, uf, ok] : cases)
        EXPECT_EQ(CEPValidoParaUF(QString::fromLatin1(cep), QString::fromLatin1(uf)), ok) << cep << " " << uf;
}

TEST(DestdaFile, AFilledDeclarationIsWrittenByteForByte)
{
    Declaracao d;
    d.c.SetDT_INI(QDate(2024, 3, 1));
    d.c.SetDT_FIN(QDate(2024, 3, 31));
    TBloco_0& b0 = d.c.Bloco_0();
    TRegistro0000* r = b0.Registro0000New();
    r->NOME_EMPR = QStringLiteral("CONFECÇÕES EXEMPLO LTDA");
    r->CNPJ = QStringLiteral("11222333000181");
    r->UF = QStringLiteral("SP");
    r->IE = QStringLiteral("110042490114");
    r->COD_MUN = 3550308;
    r->COD_VER = vlVersao2100;
    r->FANTASIA = QStringLiteral("EXEMPLO");
    b0.Registro0001New()->IND_MOV = imComDados;
    TRegistro0002* s = b0.Registro0002New();
    s->UF = QStringLiteral("RJ");
    s->IE_ST = QStringLiteral("12345678");
    TRegistro0005* c = b0.Registro0005New();
    c->NOME_RESP = QStringLiteral("MARIA SILVA");
    c->COD_ASSIN = asEmpresario;
    c->CPF_RESP = QStringLiteral("12345678909");
    c->CEP = QStringLiteral("01310100");
    c->ENDR = QStringLiteral("AV PAULISTA");
    c->NUM = QStringLiteral("1000");
    c->BAIRRO = QStringLiteral("BELA VISTA");
    c->FONE = QStringLiteral("1133334444");
    c->EMAIL = QStringLiteral("maria@exemplo.com.br");
    TRegistro0030* i = b0.Registro0030New();
    i->PRF_ISS = exISSNaoObrigado;
    i->PRF_RIDF = i->PRF_RUDF = i->PRF_LMC = i->PRF_RV = i->PRF_RI = snNao;
    i->IND_EC = ecNaoObrigado;
    i->IND_ISS = i->IND_RT = i->IND_IPI = i->IND_RI = snNao;
    TRegistro0100* a = b0.Registro0100New();
    a->NOME = QStringLiteral("JOSÉ CONTADOR");
    a->COD_ASSIN = asContador;
    a->CPF = QStringLiteral("98765432100");
    a->CRC = QStringLiteral("SP123456");
    // Only seven digits on purpose: a text field of width 8 fills it on the left, to 01310200.
    a->CEP = QStringLiteral("1310200");
    a->ENDR = QStringLiteral("RUA AUGUSTA");
    a->NUM = QStringLiteral("50");
    a->COMPL = QStringLiteral("SALA 2");
    a->BAIRRO = QStringLiteral("CONSOLAÇÃO");
    a->UF = QStringLiteral("SP");
    a->COD_MUN = 3550308;
    a->FONE = QStringLiteral("1122223333");

    TBloco_G& g = d.c.Bloco_G();
    TRegistroG020* g020 = g.RegistroG020New();
    g020->IND_GEF = igSimples;
    g020->DT_INI = QDate(2024, 3, 1);
    g020->DT_FIN = QDate(2024, 3, 31);
    TRegistroG600* g600 = g.RegistroG600New();
    // An explicit null leaves the field empty, just like a value that was never set, while the
    // zero given to VL_TOT_AJ_ANTC below is written as 0,00.
    g600->VL_TOT_AJ = TFisVariant::Null();
    g600->VL_TOT_DA = money("150.5");
    TRegistroG605* g605 = g.RegistroG605New();
    g605->IND_SIT = dfAntEntUsoEConsumo;
    g605->VL_TOT_ANTC_NF = money("100");
    g605->VL_TOT_AJ_ANTC = money("0");
    g605->VL_TOT_DA_ANTC = money("100");
    // The pointer now refers to a second entry; the first one stays in the list with the values
    // set above.
    g605 = g.RegistroG605New();
    g605->VL_TOT_ANTC_NF = money("50.5");
    // Three decimals on purpose: the half is rounded away from zero, to 50,51.
    g605->VL_TOT_DA_ANTC = money("50.505");
    TRegistroG610* g610 = g.RegistroG610New();
    g610->VL_TOT_ST_NF = money("1234.56");
    g610->VL_TOT_AJ_ST = money("-10");
    g610->VL_TOT_ST_DEC = money("1224.56");
    TRegistroG615* g615 = g.RegistroG615New();
    g615->UF = QStringLiteral("MG");
    g615->VL_TOT_ST_UF_NF = money("1234.56");
    g615->VL_TOT_ST_UF_DEC = money("1234.56");
    TRegistroG620* g620 = g.RegistroG620New();
    g620->IND_OPER = tpSaidaPrestacao;
    g620->IND_EMIT = edTerceiros;
    g620->VL_TOT_ST_NF = money("300");
    g620->VL_TOT_ST_DEC = money("300");
    TRegistroG625* g625 = g.RegistroG625New();
    g625->UF = QStringLiteral("PR");
    g625->IND_TP_ST = stRefCombustiveis;
    g625->VL_TOT_ST_NF = money("300");
    g625->VL_TOT_DEC_ST = money("300");

    TBloco_9& b9 = d.c.Bloco_9();
    TRegistro9020* f = b9.Registro9020New();
    f->ARQ_DT_INI = QDate(2024, 2, 1);
    f->ARQ_DT_FIN = QDate(2024, 2, 29);
    f->ARQ_NOME_EMPR = QStringLiteral("CONFECÇÕES EXEMPLO LTDA");
    f->ARQ_CNPJ = QStringLiteral("11222333000181");
    f->ARQ_UF = QStringLiteral("SP");
    f->ARQ_IE = QStringLiteral("110042490114");
    f->ARQ_COD_MUN = 3550308;
    f->ARQ_COD_VER = QStringLiteral("2100");
    f->ARQ_COD_FIN = QStringLiteral("0");
    f->ARQ_COD_CTD = QStringLiteral("30");
    f->ARQ_FANTASIA = QStringLiteral("EXEMPLO");
    f->ARQ_QTD_LIN = 25;
    f->ARQ_NOME = QStringLiteral("DESTDA_022024.txt");
    f->ASS_HASH = QStringLiteral("ABCDEF0123");
    TRegistro9030* l = b9.Registro9030New();
    l->ARQ_LIN_BLC = QStringLiteral("G");
    l->ARQ_QTD_LIN_BLC = 10;

    d.c.SaveFileTXT();
    // Compares the raw bytes, so code page, line ends and field order are all covered.
    test::expectGolden(readAll(d.file), QStringLiteral("destda/declaracao.txt"));

    // Read back: every count agrees with the lines of the file.
    const QStringList lines = linesOf(d.file);
    std::map<QString, int> porTipo;
    int bloco9 = 0;
    for (const QString& line : lines) {
        // Field 1 is the record code, because field 0 is the empty text before the first
        // delimiter.
        ++porTipo[line.section(u'|', 1, 1)];
        if (line.startsWith(QStringLiteral("|9"))) ++bloco9;
    }
    // Comparing whole maps works both ways: each record in the file needs a 9900 entry with the
    // right count, the 9900 lines themselves included, and no entry may name a record that is
    // absent.
    EXPECT_EQ(entries9900(lines), porTipo);
    // The total of block 9 takes in the 9990 line itself and the closing 9999, since both start
    // with "|9".
    EXPECT_TRUE(lines.contains(QStringLiteral("|9990|%1|").arg(bloco9)));
    EXPECT_EQ(lines.last(), QStringLiteral("|9999|%1|").arg(lines.size()));
    // The registers are fresh for the next declaration.
    EXPECT_EQ(d.c.Bloco_0().Registro0001()->IND_MOV, imSemDados);
    EXPECT_TRUE(d.c.Conteudo().isEmpty());
}
