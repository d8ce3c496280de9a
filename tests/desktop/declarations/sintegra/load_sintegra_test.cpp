/*
 * Writes small text files, loads them with TLoadSintegra and checks which record lists fill up and
 * what the record getters return. A second group of tests hands single lines straight to LerLinha,
 * with no file between. Text fields are cut by column and trimmed when read back; dates are
 * converted in the getter, so a bad date lets the file load and throws later. MontaLinha is
 * checked as a join of the held values, which can be shorter than the line read.
 */
#include "sintegra/load_sintegra.h"

#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace fiscal::sintegra;

namespace {

// The static counter gives each call a new path, so files of one test do not overwrite one
// another. The bytes reach the disk when QFile closes in its destructor, before the caller can
// open the path. A failed open is recorded with ADD_FAILURE because the fatal gtest macros cannot
// be used in a function that returns a value.
QString fileWith(const QByteArray& bytes)
{
    static int n = 0;
    const QString path = fiscal::test::tempDir() + QStringLiteral("/sintegra%1.txt").arg(++n);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(bytes);
    return path;
}

// A record 50 as the writer lays it out: 126 columns.
const QByteArray k50 =
    "50123456780001950000012345678920230131BA01D  0000125102P0000000100000000000010000000000000180000000000000000000"
    "00000000001800N";

// Counts of the sixteen lists, in the loader's order.
std::vector<size_t> counts(const TLoadSintegra& l)
{
    // Positions in this vector are the indexes that only() takes: 2 is record 50, 10 is record 61
    // and 15 is record 90. A change of order here has to be made in the expected vectors too.
    return {l.Lista10().size(),  l.Lista11().size(),  l.Lista50().size(),  l.Lista51().size(),
            l.Lista53().size(),  l.Lista54().size(),  l.Lista55().size(),  l.Lista60A().size(),
            l.Lista60M().size(), l.Lista60R().size(), l.Lista61().size(),  l.Lista70().size(),
            l.Lista71().size(),  l.Lista74().size(),  l.Lista75().size(),  l.Lista90().size()};
}

// The index must be below 16, since operator[] on the vector does not check it. only(15, 2) means
// two records 90 and nothing else.
std::vector<size_t> only(int index, size_t count = 1)
{
    std::vector<size_t> c(16, 0);
    c[static_cast<size_t>(index)] = count;
    return c;
}

}  // namespace

TEST(LoadSintegra, DispatchTable)
{
    // The cases below and the field test cut this sample by position, so a slip in its hand-made
    // columns is caught here first.
    ASSERT_EQ(k50.size(), 126);
    // The type is matched exactly from the first column. "61" goes to its list alone or with a
    // blank third column, but "61R" does not; record 60 needs a capital A, M or R after it, so
    // "60D" and "60a" are dropped without an error, as is the unknown 99.
    struct Case {
        const char* what;
        QByteArray contents;
        std::vector<size_t> expected;
    } cases[] = {
        {"empty file", "", std::vector<size_t>(16, 0)},
        {"61 with a blank column 3", "61 " + QByteArray(123, ' ') + "\r\n", only(10)},
        {"61 alone", "61", only(10)},
        {"61R", "61R" + QByteArray(123, ' ') + "\r\n", std::vector<size_t>(16, 0)},
        {"60D", "60D20230131\r\n", std::vector<size_t>(16, 0)},
        {"blank then 50", " 50" + k50.mid(2) + "\r\n", std::vector<size_t>(16, 0)},
        {"lower-case 60a", "60a20230131\r\n", std::vector<size_t>(16, 0)},
        {"60A, 60M, 60R", "60A20230131\r\n60M20230131\r\n60R012023\r\n",
         {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0}},
        {"two 90 lines", "90a\r\n90b\r\n", only(15, 2)},
        {"LF line ends, no end after the last", k50 + "\n" + k50 + "\n\n" + k50, only(2, 3)},
        {"every type once",
         "10\r\n11\r\n50\r\n51\r\n53\r\n54\r\n55\r\n60A\r\n60M\r\n60R\r\n61\r\n70\r\n71\r\n74\r\n75\r\n90\r\n99\r\n",
         std::vector<size_t>(16, 1)},
    };
    // A new loader for each case keeps counts from carrying over. Carregado() is expected to be
    // true even for the empty file, so it tells that the file was read, not that records were
    // found.
    for (const Case& c : cases) {
        TLoadSintegra loader;
        loader.CarregaArquivo(fileWith(c.contents));
        EXPECT_EQ(counts(loader), c.expected) << c.what;
        EXPECT_TRUE(loader.Carregado());
    }
}

// Columns counted from 1: CNPJ 3 to 16, registration 17 to 30, date 31 to 38, series 43 to 45,
// number 46 to 51, CFOP 52 to 55, then five amounts of 13 digits from 57. Amounts stay text, so
// "0000000100000" keeps its zeros.
TEST(LoadSintegra, Record50FieldsAreCutAndTrimmed)
{
    TLoadSintegra loader;
    loader.CarregaArquivo(fileWith(k50 + "\r\n"));
    ASSERT_EQ(loader.Lista50().size(), 1u);
    const TSintegraReg50& r = *loader.Lista50()[0];
    EXPECT_EQ(r.CNPJ(), "12345678000195");
    EXPECT_EQ(r.InscricaoEstadual(), "00000123456789");
    EXPECT_EQ(r.DataEmissao(), QDate(2023, 1, 31));
    EXPECT_EQ(r.UF(), "BA");
    EXPECT_EQ(r.Modelo(), "01");
    EXPECT_EQ(r.Serie(), "D");  // "D  " in the file
    EXPECT_EQ(r.Numero(), "000012");
    EXPECT_EQ(r.CFOP(), "5102");
    EXPECT_EQ(r.Emitente(), "P");
    EXPECT_EQ(r.ValorTotal(), "0000000100000");  // leading zeros kept
    EXPECT_EQ(r.BaseICMS(), "0000000100000");
    EXPECT_EQ(r.ValorICMS(), "0000000018000");
    EXPECT_EQ(r.IsentaNaoTributada(), "0000000000000");
    EXPECT_EQ(r.Outras(), "0000000000000");
    EXPECT_EQ(r.Aliquota(), "1800");
    EXPECT_EQ(r.Situacao(), "N");
    EXPECT_EQ(r.Linha(), QString::fromLatin1(k50));
    // Joined as held, without padding back.
    // Joined as held, without padding back: the series loses its blanks.
    EXPECT_EQ(const_cast<TSintegraReg50&>(r).MontaLinha(),
              "501234567800019500000123456789" "20230131BA01D0000125102P" "0000000100000" "0000000100000"
              "0000000018000" "0000000000000" "0000000000000" "1800N");
    // A record that has read no line holds empty fields, and MontaLinha does not pad them, which
    // leaves the type alone.
    EXPECT_EQ(TSintegraReg50().MontaLinha(), "50");
}

TEST(LoadSintegra, ShortLinesAndDates)
{
    TLoadSintegra loader;
    // At 100 columns the line stops before the start date of record 10, at column 108. Fields past
    // the end read as empty and dates as invalid, without an exception.
    QByteArray r10(100, ' ');
    r10.replace(0, 2, "10");
    QByteArray bad50 = k50;
    // Offset 30 counts from 0, which is column 31, where the date of record 50 starts.
    bad50.replace(30, 8, "20230230");
    QByteArray blank50 = k50;
    blank50.replace(30, 8, "        ");
    QByteArray bad53 = "53" + QByteArray(28, '0') + "20231301";
    // The order of the lines fixes the indexes used below: in Lista50, 0 is the bare "50", 1 has
    // 30 February and 2 has a blank date. Loading must get through the bad dates.
    loader.CarregaArquivo(fileWith("50\r\n" + bad50 + "\r\n" + blank50 + "\r\n" + r10 + "\r\n" + bad53 + "\r\n"));
    ASSERT_EQ(loader.Lista50().size(), 3u);

    const TSintegraReg50& alone = *loader.Lista50()[0];
    EXPECT_EQ(alone.CNPJ(), "");
    EXPECT_EQ(alone.Situacao(), "");
    EXPECT_FALSE(alone.DataEmissao().isValid());

    try {
        (void)loader.Lista50()[1]->DataEmissao();
        ADD_FAILURE() << "30 February accepted";
    } catch (const SintegraRecordError& error) {
        EXPECT_EQ(error.message().toStdString(), "Campo Data de Emissão ou Recebimento com valor inválido");
    }
    EXPECT_EQ(loader.Lista50()[1]->CFOP(), "5102");  // the rest of the line still reads
    EXPECT_FALSE(loader.Lista50()[2]->DataEmissao().isValid());

    ASSERT_EQ(loader.Lista10().size(), 1u);
    EXPECT_FALSE(loader.Lista10()[0]->DataInicial().isValid());
    EXPECT_FALSE(loader.Lista10()[0]->DataFinal().isValid());
    EXPECT_EQ(loader.Lista10()[0]->CodigoFinalidade(), "");

    ASSERT_EQ(loader.Lista53().size(), 1u);
    try {
        (void)loader.Lista53()[0]->DataEmissao();
        ADD_FAILURE() << "month 13 accepted";
    } catch (const SintegraRecordError& error) {
        // Texts are compared exactly, including the two blanks before "com" for record 53.
        EXPECT_EQ(error.message().toStdString(), "Campo Data de Emissão  com valor inválido");
    }
}

TEST(SintegraRecords, DateMessagesPerProperty)
{
    // The line is parsed and the getter called inside read, so an exception from either falls
    // within the try below. The dates fail for different reasons: month 13, letters, month and day
    // zero, 31 April, 29 February of a common year, and year 0.
    struct Case {
        std::function<void()> read;
        const char* message;
    } cases[] = {
        {[] { TSintegraReg10 r; r.LerLinha("10" + QString(105, ' ') + "20231301"); (void)r.DataInicial(); },
         "Campo Data Inicial com valor inválido"},
        {[] { TSintegraReg10 r; r.LerLinha("10" + QString(113, ' ') + "2023AB01"); (void)r.DataFinal(); },
         "Campo Data Final com valor inválido"},
        {[] { TSintegraReg51 r; r.LerLinha("51" + QString(28, ' ') + "20230000"); (void)r.DataEmissao(); },
         "Campo Data de Emissão / Recebimento com valor inválido"},
        {[] { TSintegraReg60A r; r.LerLinha("60A20230431"); (void)r.DataEmissao(); },
         "Campo Data de Emissão com valor inválido"},
        {[] { TSintegraReg61 r; r.LerLinha("61" + QString(28, ' ') + "20220229"); (void)r.DataEmissao(); },
         "Campo Data de Emissão com valor inválido"},
        {[] { TSintegraReg70 r; r.LerLinha("70" + QString(28, ' ') + "00000101"); (void)r.DataEmissao(); },
         "Campo Data de Emissão ou Recebimento com valor inválido"},
    };
    for (const Case& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.message << ": not raised";
        } catch (const SintegraRecordError& error) {
            EXPECT_EQ(error.message().toStdString(), c.message);
        }
    }
    // The counterpart of the cases above: 29 February is accepted in a leap year, and a line that
    // ends inside the serial still gives it.
    TSintegraReg60A ok;
    ok.LerLinha("60A20240229ECF-1");
    EXPECT_EQ(ok.DataEmissao(), QDate(2024, 2, 29));
    EXPECT_EQ(ok.NumeroSerie(), "ECF-1");
}

// LerLinha compares the type itself, apart from the loader's dispatch. An empty line is refused
// too, so a record cannot be filled from nothing.
TEST(SintegraRecords, LineOfAnotherTypeIsRefused)
{
    struct Case {
        std::function<void()> read;
        const char* message;
    } cases[] = {
        {[] { TSintegraReg50().LerLinha("51"); }, "Registro não é do tipo 50!"},
        {[] { TSintegraReg60M().LerLinha("61M"); }, "Registro não é do tipo 60M!"},
        {[] { TSintegraReg90().LerLinha(""); }, "Registro não é do tipo 90!"},
    };
    for (const Case& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.message << ": not raised";
        } catch (const SintegraRecordError& error) {
            EXPECT_EQ(error.message().toStdString(), c.message);
        }
    }
}

TEST(SintegraRecords, Record90KeepsTheFirstPairAndMontaLinhaJoinsAsHeld)
{
    // The line carries three pairs of type and count: 50 with 2, 51 with 1 and 99 with 6. The
    // record keeps the first, so MontaLinha cannot give back the line it was read from.
    TSintegraReg90 r;
    const QString line = QStringLiteral("90123456780001950000012345678950000000025100000001" "9900000006") +
                         QString(65, ' ') + "1";
    ASSERT_EQ(line.size(), 126);
    r.LerLinha(line);
    EXPECT_EQ(r.Campo("TipoTotalizado"), "50");
    EXPECT_EQ(r.Campo("TotalRegistros"), "00000002");
    EXPECT_EQ(r.Campo("NumeroRegistros90"), "1");
    EXPECT_EQ(r.MontaLinha(), "9012345678000195000001234567895000000002" "1");

    TSintegraReg60A a;
    // Trimming works on the ends: the blank inside "ECF 1" stays and the fifteen after it go.
    a.LerLinha("60A20240229ECF 1               1700000000001000");
    EXPECT_EQ(a.MontaLinha(), "60A20240229ECF 11700000000001000");
}

TEST(LoadSintegra, FileThatCannotBeOpenedNamesIt)
{
    TLoadSintegra loader;
    const QString path = fiscal::test::tempDir() + "/nao_existe.txt";
    try {
        loader.CarregaArquivo(path);
        ADD_FAILURE() << "no error";
    } catch (const SintegraFileError& error) {
        EXPECT_EQ(error.message(), "O arquivo \"" + path + "\" não pode ser lido: o arquivo não existe.") << error.what();
    }
    EXPECT_FALSE(loader.Carregado());
}

TEST(LoadSintegra, Windows1252TextIsRead)
{
    TLoadSintegra loader;
    // The byte 0xC3 is one letter in Windows-1252 but the start of a two-byte sequence in UTF-8.
    // One byte per character is also what keeps the columns in place.
    QByteArray r10 = "1012345678000195ISENTO        " + QByteArray("S\xC3O JO\xC3O");
    loader.CarregaArquivo(fileWith(r10 + "\r\n"));
    ASSERT_EQ(loader.Lista10().size(), 1u);
    EXPECT_EQ(loader.Lista10()[0]->RazaoSocial(), QStringLiteral("SÃO JOÃO"));
}
