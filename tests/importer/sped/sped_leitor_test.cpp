// The reader of EFD ICMS/IPI files: the hand-written file of
// tests/data/sped gives its participants, document headers and tax rows
// field by field; a date or an amount that does not read marks its document
// instead of becoming today or 0; the bad files of the fault corpus are
// refused with a message naming them.

#include "sped/sped_leitor.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

using namespace fiscal;
using namespace fiscal::sped;
using test::money;

namespace {

// Gives each test its own freshly read object. The path goes in first because SerializaDados_Sped
// takes no argument and finds the file through fArquivo_Sped. If it throws, the calling test fails
// at once instead of going on with empty lists.
TSped lerFixture()
{
    TSped s;
    s.fArquivo_Sped = test::testDataPath(QStringLiteral("sped/efd_icms_ipi.txt"));
    s.SerializaDados_Sped();
    return s;
}

}  // namespace

// One participant has a CNPJ and no CPF, the other a CPF and no CNPJ, so a reader that shifts a
// field or fills the missing one from its neighbour fails here. The accented names come out wrong
// if the bytes are taken as UTF-8.
TEST(SpedLeitor, ParticipantsAreReadFieldByFieldFromWindows1252)
{
    const TSped s = lerFixture();
    // An ASSERT, since the lines below index fNotas and a shorter list would be read past its end.
    ASSERT_EQ(s.NotasCount(), 2);
    const TNF_Sped_150& a = s.fNotas[0];
    EXPECT_EQ(a.Documento_ID, 101);
    EXPECT_EQ(a.Representante, QStringLiteral("Distribuidora São João Ltda"));
    EXPECT_EQ(a.Pais_ID, QStringLiteral("01058"));
    EXPECT_EQ(a.CNPJ, QStringLiteral("33000167000101"));
    EXPECT_EQ(a.CPF, QString());
    EXPECT_EQ(a.IE, QStringLiteral("123456789"));
    EXPECT_EQ(a.Municipio_ID, QStringLiteral("2927408"));
    EXPECT_EQ(a.Suframa, QString());
    EXPECT_EQ(a.Endereco, QStringLiteral("Rua da Graça"));
    EXPECT_EQ(a.Numero, QStringLiteral("15"));
    EXPECT_EQ(a.Complemento, QStringLiteral("Sala 2"));
    EXPECT_EQ(a.Bairro, QStringLiteral("Graça"));
    const TNF_Sped_150& b = s.fNotas[1];
    EXPECT_EQ(b.Documento_ID, 102);
    EXPECT_EQ(b.Representante, QStringLiteral("José Antônio Ferreira"));
    EXPECT_EQ(b.CNPJ, QString());
    EXPECT_EQ(b.CPF, QStringLiteral("52998224725"));
    EXPECT_EQ(b.Municipio_ID, QStringLiteral("2919207"));
    EXPECT_EQ(b.Bairro, QStringLiteral("Itapuã"));
}

TEST(SpedLeitor, DocumentHeadersAreReadFieldByField)
{
    const TSped s = lerFixture();
    ASSERT_EQ(s.CabecalhoCount(), 6);
    const TNF_Sped_Itens_100& e = s.fCabecalho[0];
    EXPECT_EQ(e.linha, 7);
    EXPECT_EQ(e.IND_OPER, QStringLiteral("0"));
    EXPECT_EQ(e.IND_EMIT, QStringLiteral("1"));
    EXPECT_EQ(e.Documento_ID, 101);
    EXPECT_EQ(e.COD_MOD, QStringLiteral("55"));
    EXPECT_EQ(e.COD_SIT, QStringLiteral("00"));
    EXPECT_EQ(e.SERIE, QStringLiteral("1"));
    EXPECT_EQ(e.NUM_DOC, QStringLiteral("4521"));
    // The key has 44 digits and stays text, as no integer type would hold it. It agrees with the
    // other fields: after 2926 and 03 come the CNPJ 33000167000101, model 55, series 001 and
    // number 000004521.
    EXPECT_EQ(e.Chave_NFe, QStringLiteral("29260333000167000101550010000045211000045210"));
    EXPECT_EQ(e.Data_Emissao, QDate(2026, 3, 5));
    EXPECT_EQ(e.Data_Entrada_Saida, QDate(2026, 3, 6));
    EXPECT_EQ(e.VL_Total, money("1500"));
    EXPECT_EQ(e.IND_PGTO, QStringLiteral("1"));
    EXPECT_EQ(e.VL_MERC, money("1500"));
    EXPECT_EQ(e.IND_FRT, QStringLiteral("9"));
    EXPECT_EQ(e.VL_BC_ICMS, money("1500"));
    EXPECT_EQ(e.VL_ICMS, money("225"));
    EXPECT_EQ(e.VL_IPI, money("0"));
    EXPECT_TRUE(e.erro.isEmpty()) << e.erro.toStdString();

    // The kinds of the file: an exit, an IND_OPER 2 and a document of a
    // consumer without participant (code 0).
    EXPECT_EQ(s.fCabecalho[1].IND_OPER, QStringLiteral("1"));
    EXPECT_EQ(s.fCabecalho[1].Documento_ID, 102);
    EXPECT_EQ(s.fCabecalho[2].IND_OPER, QStringLiteral("2"));
    // A document without participant is kept with 0, neither dropped nor given the ID of the
    // header before it.
    EXPECT_EQ(s.fCabecalho[3].Documento_ID, 0);
    EXPECT_EQ(s.fCabecalho[3].COD_MOD, QStringLiteral("65"));
    EXPECT_EQ(s.fCabecalho[3].VL_ICMS, money("14.40"));
}

// Both bad documents stay in the list, so the count is still six. The failure is told only through
// erro, which gives the line, the record, the field and the text as found.
TEST(SpedLeitor, UnreadableDateOrAmountMarksItsDocument)
{
    const TSped s = lerFixture();
    ASSERT_EQ(s.CabecalhoCount(), 6);
    // A 7-character date is no date: not today.
    EXPECT_FALSE(s.fCabecalho[4].Data_Emissao.isValid());
    EXPECT_EQ(s.fCabecalho[4].erro, QStringLiteral("Linha 17 (registro C100): o campo DT_DOC \"1503202\" não é uma data ddmmaaaa"));
    // A letter O for a zero is no amount: not 0.
    EXPECT_EQ(s.fCabecalho[5].erro, QStringLiteral("Linha 19 (registro C100): o campo VL_DOC \"12O,00\" não é um valor"));
    // An error belongs to its own document and does not spread to those read before it.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.fCabecalho[i].erro.isEmpty()) << i;
}

TEST(SpedLeitor, TaxRowsCarryTheirDocumentAndKeepEachRate)
{
    const TSped s = lerFixture();
    ASSERT_EQ(s.ImpostosCount(), 7);
    ASSERT_EQ(s.ItensCount(), 1);
    // documento is the position of the header in fCabecalho, counted from 0, and not the
    // document's number. NUM_DOC is copied beside it.
    EXPECT_EQ(s.fItens[0].documento, 0);
    EXPECT_EQ(s.fItens[0].NUM_DOC, QStringLiteral("4521"));
    EXPECT_EQ(s.fItens[0].campos.value(1), QStringLiteral("MER-A"));

    // The same CFOP at 18 % and at 9 %: two rows, each with its own base,
    // rate and ICMS.
    const TNF_Sped_Itens_190& a = s.fImpostos[0];
    const TNF_Sped_Itens_190& b = s.fImpostos[1];
    // The pair agrees in everything a grouping by CFOP or CST would use, so only the rate can tell
    // the rows apart.
    for (const TNF_Sped_Itens_190* r : {&a, &b}) {
        EXPECT_EQ(r->Documento_ID, 101);
        EXPECT_EQ(r->NUM_DOC, QStringLiteral("4521"));
        EXPECT_EQ(r->documento, 0);
        EXPECT_EQ(r->CST_ICMS, QStringLiteral("000"));
        EXPECT_EQ(r->CFOP, QStringLiteral("1102"));
        EXPECT_TRUE(r->erro.isEmpty());
    }
    // 1000 at 18 % gives 180 and 500 at 9 % gives 45. Together they make the base of 1500 and the
    // ICMS of 225 of the header, which a merged row would also show, but with one of the rates
    // lost.
    EXPECT_EQ(a.ALIQ_ICMS, money("18"));
    EXPECT_EQ(a.VL_OPR, money("1000"));
    EXPECT_EQ(a.VL_BC_ICMS, money("1000"));
    EXPECT_EQ(a.VL_ICMS, money("180"));
    EXPECT_EQ(b.ALIQ_ICMS, money("9"));
    EXPECT_EQ(b.VL_BC_ICMS, money("500"));
    EXPECT_EQ(b.VL_ICMS, money("45"));
    // Every later row belongs to the C100 before it.
    const int documentos[] = {0, 0, 1, 2, 3, 4, 5};
    // Rows 0 and 1 share document 0, then each row moves on by one, so row 6 belongs to document
    // 5.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(s.fImpostos[i].documento, documentos[i]) << i;
    EXPECT_EQ(s.fImpostos[4].Documento_ID, 0);  // the consumer's document
    // Document 5 is the one marked for its amount, and its tax row is read and linked all the
    // same.
    EXPECT_EQ(s.fImpostos[6].NUM_DOC, QStringLiteral("4601"));
}

TEST(SpedLeitor, AmountsDatesAndCfopOfTheFile)
{
    const struct {
        const char* texto;
        const char* valor;  // nullptr: does not read
    } valores[] = {
        {"1234,56", "1234.56"}, {"0,5", "0.5"}, {"-10,00", "-10"}, {"", "0"},   {"1500", "1500"},
        {"1.234,56", nullptr},  {"12O,00", nullptr}, {"1234.56", nullptr}, {"1,23456", nullptr}, {"abc", nullptr},
    };
    // The comma is the only decimal mark and an empty field reads as 0. A dot is refused both as
    // thousands mark and as decimal point, and a fifth decimal is refused rather than rounded.
    for (const auto& v : valores) {
        const std::optional<Currency> r = lerValorSped(QString::fromLatin1(v.texto));
        if (v.valor) {
            // Taking the value of an empty optional is undefined, so the test stops here when
            // nothing was read.
            ASSERT_TRUE(r.has_value()) << v.texto;
            EXPECT_EQ(*r, money(v.valor)) << v.texto;
        } else {
            EXPECT_FALSE(r.has_value()) << v.texto;
        }
    }
    // 2024 is a leap year and 2025 is not, so the same day and month reads here and is refused in
    // the list below.
    EXPECT_EQ(lerDataSped(QStringLiteral("29022024")), QDate(2024, 2, 29));
    // The cases are a day that does not exist, seven digits, nine digits, nothing, eight
    // characters with dashes and day 32. Unlike an empty amount, an empty date gives no value at
    // all.
    for (const char* ruim : {"29022025", "1503202", "150320260", "", "15-03-26", "32012026"})
        EXPECT_FALSE(lerDataSped(QString::fromLatin1(ruim)).has_value()) << ruim;
    EXPECT_EQ(cfopPontuado(QStringLiteral("1102")), QStringLiteral("1.102"));
    EXPECT_EQ(cfopPontuado(QStringLiteral("5102")), QStringLiteral("5.102"));
    // A CFOP that already has its dot comes back unchanged, so applying the function twice does no
    // harm.
    EXPECT_EQ(cfopPontuado(QStringLiteral("5.102")), QStringLiteral("5.102"));
}

TEST(SpedLeitor, TheFaultCorpusIsRefusedNamingTheFile)
{
    const struct {
        const char* arquivo;
        const char* mensagem;
    } casos[] = {
        {"vazio.txt", "O arquivo vazio.txt não é um arquivo Sped: não tem o registro de abertura |0000|"},
        {"binario.txt", "O arquivo binario.txt não é um arquivo Sped: não tem o registro de abertura |0000|"},
        {"planilha.txt", "O arquivo planilha.txt não é um arquivo Sped: não tem o registro de abertura |0000|"},
        {"c190-sem-c100.txt", "Arquivo Sped c190-sem-c100.txt, linha 3: registro C190 antes de qualquer C100"},
        {"cod-ver-999.txt", "Arquivo Sped cod-ver-999.txt, linha 1 (registro 0000): o campo COD_VER \"999\" não é uma "
                            "versão do leiaute; nada foi importado"},
        {"cortado.txt", "Arquivo Sped cortado.txt: o arquivo está incompleto: não tem o registro de encerramento "
                        "|9999|; nada foi importado"},
    };
    // A new object for each file, so that the count of rows at the end of the loop cannot come
    // from the file before.
    for (const auto& c : casos) {
        TSped s;
        s.fArquivo_Sped = test::testDataPath(QStringLiteral("faults/sped/") + QLatin1String(c.arquivo));
        // The whole text is compared, which EXPECT_THROW cannot do. Reading without an exception
        // is reported by ADD_FAILURE.
        try {
            s.SerializaDados_Sped();
            ADD_FAILURE() << c.arquivo << " foi lido";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.mensagem)) << c.arquivo << ": " << e.what();
        }
        // A refused file leaves no rows. This matters most for cortado.txt, where the missing
        // |9999| is known only after the last line, when the rows before it have already gone by.
        EXPECT_EQ(s.NotasCount() + s.CabecalhoCount() + s.ItensCount() + s.ImpostosCount(), 0) << c.arquivo;
    }
    TSped s;
    s.fArquivo_Sped = test::testDataPath(QStringLiteral("faults/sped/nao-existe.txt"));
    EXPECT_THROW(s.SerializaDados_Sped(), std::runtime_error);

    // A pipe, a device and a folder are refused at once, unread.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString fifo = pasta.filePath(QStringLiteral("fifo.txt"));
    // Opening a pipe that has no writer blocks, and /dev/zero never ends, so the kind of the path
    // has to be checked before anything is opened or read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = pasta.filePath(QStringLiteral("zero.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& caminho : {fifo, zero, pasta.path()}) {
        QElapsedTimer relogio;
        relogio.start();
        TSped t;
        t.fArquivo_Sped = caminho;
        try {
            t.SerializaDados_Sped();
            ADD_FAILURE() << caminho.toStdString() << " foi lido";
        } catch (const std::runtime_error& e) {
            // The message carries the name that was asked for, so the link appears as zero.txt and
            // not as the device it points to.
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("O arquivo \"%1\" não pode ser lido: não é um arquivo comum.")
                          .arg(QFileInfo(caminho).fileName()))
                << e.what();
        }
        EXPECT_LT(relogio.elapsed(), 1000);
    }
}

// Each document that cannot be posted as read keeps its reason, naming the
// line and the field; the others of the file are read as they are.
TEST(SpedLeitor, BadDocumentsAreMarkedAndTheRestOfTheFileIsRead)
{
    // Nothing is thrown for this file: a fault inside one document marks that document, while a
    // fault in the structure refuses the whole file.
    TSped s;
    s.fArquivo_Sped = test::testDataPath(QStringLiteral("faults/sped/documentos-ruins.txt"));
    s.SerializaDados_Sped();
    EXPECT_EQ(s.fVersao, QStringLiteral("017"));
    EXPECT_EQ(s.fCnpj, QStringLiteral("11222333000181"));
    // The period of the opening record is also the measure for DT_E_S: 05/04/2026 falls after
    // 31/03/2026 and is marked below.
    EXPECT_EQ(s.fDataInicial, QDate(2026, 3, 1));
    EXPECT_EQ(s.fDataFinal, QDate(2026, 3, 31));
    const char* const esperados[] = {
        "",
        "Linha 7 (registro C100): o campo DT_DOC \"31129999\" está fora do período aceito (1900 a 2100)",
        "Linha 9 (registro C100): o campo VL_DOC \"-1500,00\" é negativo, e o leiaute não tem valor negativo",
        "Linha 11 (registro C100): o campo NUM_DOC \"4\\05\" não é um número de até 9 algarismos",
        "Linha 13 (registro C100): o campo NUM_DOC (número do documento) não foi informado",
        "Linha 15 (registro C100): o documento 1 repete o da linha 5",
        "Linha 17 (registro C100): o campo DT_E_S 05/04/2026 está fora do período do arquivo (01/03/2026 a 31/03/2026)",
        "Linha 19 (registro C100): o CNPJ \"33000167000102\" do participante 103 (registro 0150) tem dígitos "
        "verificadores inválidos",
        "",
    };
    ASSERT_EQ(s.CabecalhoCount(), static_cast<int>(std::size(esperados)));
    for (int i = 0; i < s.CabecalhoCount(); ++i)
        EXPECT_EQ(s.fCabecalho[static_cast<std::size_t>(i)].erro, QString::fromUtf8(esperados[i]))
            << i << ": " << s.fCabecalho[static_cast<std::size_t>(i)].erro.toStdString();
    // A participant code of letters is a participant all the same, the one
    // of its 0150.
    const TNF_Sped_Itens_100& letras = s.fCabecalho.back();
    EXPECT_EQ(letras.COD_PART, QStringLiteral("FORN-A"));
    // The ID made for a code of letters lies above 103, a numeric code of this file, so it cannot
    // be taken for that participant.
    EXPECT_GT(letras.Documento_ID, 103);
    EXPECT_EQ(s.fNotas.back().COD_PART, QStringLiteral("FORN-A"));
    EXPECT_EQ(s.fNotas.back().Documento_ID, letras.Documento_ID);
}

TEST(SpedLeitor, TaxRowsToPostAreOnePerC190WithTheCfopDotted)
{
    const TSped s = lerFixture();
    const std::vector<TNF_Sped_Itens_190> linhas = s.Load_Impostos();
    // As many rows come out as were read, those of the two marked documents included:
    // Load_Impostos does not filter by erro.
    ASSERT_EQ(linhas.size(), 7u);
    // The same-CFOP pair stays two rows, each with its base, rate and ICMS.
    EXPECT_EQ(linhas[0].CFOP, QStringLiteral("1.102"));
    EXPECT_EQ(linhas[1].CFOP, QStringLiteral("1.102"));
    EXPECT_EQ(linhas[0].VL_BC_ICMS, money("1000"));
    EXPECT_EQ(linhas[0].ALIQ_ICMS, money("18"));
    EXPECT_EQ(linhas[0].VL_ICMS, money("180"));
    EXPECT_EQ(linhas[1].VL_BC_ICMS, money("500"));
    EXPECT_EQ(linhas[1].ALIQ_ICMS, money("9"));
    EXPECT_EQ(linhas[1].VL_ICMS, money("45"));
    EXPECT_EQ(linhas[2].CFOP, QStringLiteral("5.102"));
    EXPECT_EQ(linhas[2].VL_OPR, money("300"));
    // The reader's rows keep the file's text.
    EXPECT_EQ(s.fImpostos[0].CFOP, QStringLiteral("1102"));
}

// A model outside the table gives an empty text and no error. The code must match exactly: "1" is
// not taken for "01".
TEST(SpedLeitor, SpeciesOfEachDocumentModel)
{
    const struct {
        const char* modelo;
        const char* especie;
    } casos[] = {{"01", "01"}, {"55", "NFE"}, {"65", "CFe"}, {"60", "CFe"}, {"2D", "ECF"},
                 {"02", "ECF"}, {"57", ""},    {"", ""},     {"1", ""}};
    for (const auto& c : casos)
        EXPECT_EQ(getEspecie(QString::fromLatin1(c.modelo)), QString::fromLatin1(c.especie)) << c.modelo;
}
