/*
 * Drives TLayoutXML_Base from file to notes: the layout and path are set, LoadXML reads the
 * document and finds the notes, and SerializaNFSe runs the layout's step for each one. Small steps
 * defined here take the place of the real ones through a TabelaPassos, so that the parser's own
 * rules can be seen apart from a municipality's fields. Notes gather in Notas and error lines in
 * ErrosSerializacao, and both carry over from one file to the next. A file off its layout throws
 * from LoadXML, while a fault in a note ends up in the error lines or in the note's Recusas.
 */
#include "nfse/nfse_convert.h"
#include "nfse/nfse_parser.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace fiscal::nfse;
using fiscal::test::money;
namespace xml = fiscal::xml;

namespace {

// A small layout of the tests: every child of the root is a note, whose
// values are children named Chave, Numero, Natureza, Valor, ISS, Orgao and
// Data, read in this order.
class PassoTeste : public PassoLayout {
public:
    // The list is borrowed and may be null, in which case nothing is recorded. When given, it must
    // outlive every reading of the parser that uses this step.
    explicit PassoTeste(QStringList* lidas) : lidas_(lidas) {}

    // The note is opened with novaNota before any value is read and closed with concluirNota after
    // the last. An exception in between leaves a half-filled current note, which the error block
    // prints but which is not kept in Notas.
    void lerNota(TLayoutXML_Base& parser, int i) override
    {
        // Recorded before anything can throw, so the note that fails is in the list too.
        if (lidas_) lidas_->append(QString::number(i));
        TNFSe& nota = parser.novaNota();
        parser.fTagCompNfse = parser.XML_Document().documentElement().childNodes().item(i);
        const xml::NodeList campos = parser.fTagCompNfse.childNodes();
        nota.Chave_NFSe = campos.item(QStringLiteral("Chave")).text();
        nota.NFSe_ID = ValidaNFSe_ID(campos.item(QStringLiteral("Numero")).text(), parser.LayoutXML);
        nota.NaturezaOperacao = campos.item(QStringLiteral("Natureza")).text();
        nota.Valor_Servicos = getMoeda(campos.item(QStringLiteral("Valor")).text());
        nota.ValorISS = getMoeda(campos.item(QStringLiteral("ISS")).text());
        // A missing Orgao leaves the list empty. A present one adds two entries, the code and then
        // the state, even when one of them has no text.
        if (const xml::Node orgao = campos.find(QStringLiteral("Orgao"))) {
            nota.OrgaoGerador << orgao.childNodes().item(QStringLiteral("Codigo")).text()
                              << orgao.childNodes().item(QStringLiteral("Uf")).text();
        }
        // Read last, so that a bad date strikes when the other values are already in the note. The
        // test with five notes relies on this to see them in the error block.
        nota.DataEmissao = getDataEmissao(campos.item(QStringLiteral("Data")).text());
        parser.concluirNota();
    }

private:
    QStringList* lidas_;
};

// A reading that fails before its first note.
class PassoQueFalhaAntes : public PassoLayout {
public:
    // The parser calls iniciar before the first lerNota, so the exception comes when no note has
    // been opened.
    void iniciar(TLayoutXML_Base&) override { throw Erro(QStringLiteral("Falta o grupo das notas.")); }
    // Being called at all is the failure: after iniciar has thrown, no note may be read.
    void lerNota(TLayoutXML_Base&, int) override { ADD_FAILURE() << "nota lida"; }
};

constexpr TLayoutMunicipios kTeste = TLayoutMunicipios::tpBeloHorizonte;  // every child of the root is a note

// Only the entry of kTeste is filled; the others stay empty, which the parser treats as layouts it
// does not read. The entry is a factory that makes a new step when called, and it copies the
// pointer to lidas, not the list.
TabelaPassos tabelaTeste(QStringList* lidas = nullptr)
{
    TabelaPassos passos;
    passos[static_cast<std::size_t>(kTeste)] = [lidas] { return std::make_unique<PassoTeste>(lidas); };
    return passos;
}

QString fixture(const char* name) { return fiscal::test::testDataPath(QStringLiteral("nfse/") + QLatin1String(name)); }

auto& writeFile = fiscal::test::writeTempFile;  // a file of the test's folder

// Path, load, serialize, in that order, since serializing works on what the last load found.
// LayoutXML must be right before the call because LoadXML already uses it to find the notes.
// Exceptions pass through to the test.
void readFile(TLayoutXML_Base& parser, const QString& path)
{
    parser.ArquivoXML = path;
    parser.LoadXML();
    parser.SerializaNFSe();
}

// Reduces the notes to their keys, in the order they were read, so that one comparison checks
// count, order and identity.
QStringList keys(const TLayoutXML_Base& parser)
{
    QStringList result;
    for (const TNFSe& n : parser.Notas) result << n.Chave_NFSe;
    return result;
}

}  // namespace

// The third note has its date as 17/05/2023, which getDataEmissao refuses. The two notes before it
// stay, the third is dropped from Notas, and reading stops there.
TEST(NfseParser, ErrorInTheThirdOfFiveNotesKeepsTwoAndLogsTheThird)
{
    QStringList lidas;
    TLayoutXML_Base parser(tabelaTeste(&lidas));
    parser.LayoutXML = kTeste;
    readFile(parser, fixture("cinco_notas.xml"));

    EXPECT_EQ(lidas, QStringList({"0", "1", "2"}));  // neither the fourth nor the fifth is read
    ASSERT_EQ(parser.Notas.size(), 2u);
    EXPECT_EQ(keys(parser), QStringList({"CHAVE-1", "CHAVE-2"}));
    EXPECT_EQ(parser.Notas[0].NFSe_ID, 1);
    // PassoTeste never sets LayoutNF, so the value must come from the parser.
    EXPECT_EQ(parser.Notas[0].LayoutNF, kTeste);
    EXPECT_EQ(parser.Notas[0].DataEmissao, QDate(2023, 5, 1));
    EXPECT_EQ(parser.Notas[1].Valor_Servicos, money("200.25"));

    // Labels are padded to 33 characters before the colon, and a line without a value ends at the
    // colon with no blank after it. The values are those read before the date failed. The issuing
    // body's two entries share one list element, joined by a line break, so the block has 15
    // elements although it prints as 16 lines.
    const QStringList expected = {
        "=============< Erro Não Identificado >===================",
        "Erro                             : \"17/05/2023\" não é uma data no formato aaaa-mm-dd.",
        "Chave NFSe                       : CHAVE-3",
        "NFSe_ID                          : 3",
        "Data Emissao                     :",
        "Natureza Operação                : 1",
        "Regime Especial Tributação       :",
        "Optante Simples Nacional         :",
        "Incentivador Cultural            :",
        "Orgão Gerador                    : 2927408\nBA",
        "ISS Retido                       :",
        "Valor Serviço                    : 300,5",
        "Valor ISS                        : 15,03",
        "Valor INSS                       : 0",
        "Valor ISQN                       : 0",
    };
    EXPECT_EQ(parser.ErrosSerializacao, expected);
}

// Here no note is open when the error comes, so even the number and the amounts are blank. In the
// block of a note that was opened, amounts never read show 0 instead.
TEST(NfseParser, ErrorBeforeTheFirstNoteLogsEmptyValues)
{
    TabelaPassos passos;
    passos[static_cast<std::size_t>(kTeste)] = [] { return std::make_unique<PassoQueFalhaAntes>(); };
    TLayoutXML_Base parser(passos);
    parser.LayoutXML = kTeste;
    readFile(parser, fixture("duas_notas.xml"));

    EXPECT_TRUE(parser.Notas.empty());
    const QStringList expected = {
        "=============< Erro Não Identificado >===================",
        "Erro                             : Falta o grupo das notas.",
        "Chave NFSe                       :",
        "NFSe_ID                          :",
        "Data Emissao                     :",
        "Natureza Operação                :",
        "Regime Especial Tributação       :",
        "Optante Simples Nacional         :",
        "Incentivador Cultural            :",
        "Orgão Gerador                    :",
        "ISS Retido                       :",
        "Valor Serviço                    :",
        "Valor ISS                        :",
        "Valor INSS                       :",
        "Valor ISQN                       :",
    };
    EXPECT_EQ(parser.ErrosSerializacao, expected);
}

// Neither LoadXML nor SerializaNFSe empties what earlier files left, which lets one parser take a
// whole batch.
TEST(NfseParser, ASecondFileAppendsItsNotesAndErrors)
{
    TLayoutXML_Base parser(tabelaTeste());
    parser.LayoutXML = kTeste;
    readFile(parser, fixture("duas_notas.xml"));
    readFile(parser, fixture("uma_nota.xml"));
    EXPECT_EQ(keys(parser), QStringList({"A-1", "A-2", "B-1"}));
    EXPECT_EQ(parser.Notas[2].NFSe_ID, 21);
    EXPECT_EQ(parser.Notas[2].Valor_Servicos, money("7.25"));
    EXPECT_TRUE(parser.ErrosSerializacao.isEmpty());

    // A file that fails adds its block behind; the next file still appends.
    readFile(parser, fixture("cinco_notas.xml"));
    readFile(parser, fixture("uma_nota.xml"));
    // The two notes read before the failure of cinco_notas.xml stay, and B-1 appears twice because
    // uma_nota.xml was read twice: repeated keys are not merged.
    EXPECT_EQ(keys(parser), QStringList({"A-1", "A-2", "B-1", "CHAVE-1", "CHAVE-2", "B-1"}));
    // Still the one block of 15 after a good file, so a later success neither clears the errors
    // nor adds to them.
    EXPECT_EQ(parser.ErrosSerializacao.size(), 15);
}

// No notes is a valid document, not an error. For Salvador this needs the container element to be
// there: a root without it fails in LoadXML, as AFileOffItsLayoutFailsToLoadAndNothingOfItIsKept
// shows.
TEST(NfseParser, AnEmptyContainerGivesNoNotesAndNoErrors)
{
    TLayoutXML_Base teste(tabelaTeste());
    teste.LayoutXML = kTeste;
    readFile(teste, fixture("lista_vazia.xml"));
    EXPECT_EQ(teste.quantidadeNotas(), 0);
    EXPECT_TRUE(teste.Notas.empty());
    EXPECT_TRUE(teste.ErrosSerializacao.isEmpty());

    // Salvador's notes lie in the root's first child; an empty one gives
    // no notes.
    TLayoutXML_Base salvador;
    // LayoutXML is not set for this parser, so the case also rests on the layout a new one starts
    // with.
    readFile(salvador, fixture("salvador_vazia.xml"));
    EXPECT_EQ(salvador.quantidadeNotas(), 0);
    EXPECT_TRUE(salvador.primeiraNota().isNull());
    EXPECT_TRUE(salvador.Notas.empty());
    EXPECT_TRUE(salvador.ErrosSerializacao.isEmpty());
}

// The note count and the first note element of each layout. The document's
// children are its elements only: the declaration, comments and
// instructions around the root count for nothing.
TEST(NfseParser, NoteCountAndFirstNoteOfEachLayout)
{
    const QByteArray prologue = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- gerado -->\n<?sistema x?>\n";
    // Outro stands beside the container and must not be counted: the notes are the three children
    // of the root's first child, whatever follows it.
    const QByteArray salvador =
        prologue + "<ConsultarNfseResposta><ListaNfse><CompNfse/><CompNfse/><CompNfse/></ListaNfse><Outro/>"
                   "</ConsultarNfseResposta>\n<!-- fim -->";
    struct Case {
        TLayoutMunicipios layout;
        QByteArray xml;
        int count;
        const char* first;  // nullptr: not set
    };
    // Three layouts share one document because they find their notes alike, one level below the
    // root. For the others the root's children are the notes. Lauro de Freitas leaves the first
    // note unset even when it counts four, and a bare Nfse root counts as one.
    const Case cases[] = {
        {TLayoutMunicipios::tpSalvador, salvador, 3, "CompNfse"},
        {TLayoutMunicipios::tpFeiraSantana, salvador, 3, "CompNfse"},
        {TLayoutMunicipios::tpPojuca, salvador, 3, "CompNfse"},
        {TLayoutMunicipios::tpSimoesFilhos, prologue + "<ListaRps><Rps/><Rps/><Rps/></ListaRps>", 3, "Rps"},
        {TLayoutMunicipios::tpVitoriaConquista,
         prologue + "<ns2:NFSE xmlns:ns2=\"urn:nfse\"><ns2:Nfse/><ns2:Nfse/></ns2:NFSE>", 2, "ns2:Nfse"},
        {TLayoutMunicipios::tpLauroFreitas,
         prologue + "<ListaNfse xmlns=\"urn:nfse\"><Nfse/><Nfse/><Nfse/><Nfse/></ListaNfse>", 4, nullptr},
        // The single-note shape: the root is the one note.
        {TLayoutMunicipios::tpLauroFreitas, prologue + "<Nfse><Numero>1</Numero><Servico/></Nfse>\n<!-- fim -->", 1,
         nullptr},
        {TLayoutMunicipios::tpLauroFreitas, "<Nfse/>", 1, nullptr},
        {TLayoutMunicipios::tpBeloHorizonte, prologue + "<Lista><Nfse/><Nfse/><Nfse/><Nfse/><Nfse/></Lista>", 5, "Nfse"},
        {TLayoutMunicipios::tpConde, prologue + "<Notas><NotaFiscal/><NotaFiscal/><NotaFiscal/><NotaFiscal/></Notas>", 4,
         "NotaFiscal"},
        {TLayoutMunicipios::tpConde, prologue + "<Notas>\n  <!-- nenhuma -->\n</Notas>", 0, nullptr},
    };
    // Numbers the files, since some layouts have several rows and each needs its own document.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(nomeLayout(c.layout).toStdString() + " " + c.xml.toStdString());
        TLayoutXML_Base parser;
        parser.LayoutXML = c.layout;
        parser.ArquivoXML = writeFile(QStringLiteral("contagem%1.xml").arg(++n), c.xml);
        parser.LoadXML();
        EXPECT_EQ(parser.quantidadeNotas(), c.count);
        if (c.first) {
            // ASSERT, because the two checks after it use the node.
            ASSERT_FALSE(parser.primeiraNota().isNull());
            EXPECT_EQ(parser.primeiraNota().name(), c.first);
            // The node must be the first among its siblings, so a parser that stopped at a later
            // note with the same name would not pass.
            EXPECT_EQ(parser.primeiraNota().parentNode().childNodes().first(), parser.primeiraNota());
        } else {
            EXPECT_TRUE(parser.primeiraNota().isNull());
        }
    }
}

// The step reads fTagCompNfse without setting it, so what it sees is what the parser put there
// before the first lerNota.
TEST(NfseParser, TheCurrentNoteStartsAtTheFirstNote)
{
    xml::Node seen;
    // The parser gets its step from the factory as a unique_ptr and the test keeps no hold on it,
    // so the node is handed out through a pointer to a local of the test.
    struct Passo : PassoLayout {
        xml::Node* seen;
        explicit Passo(xml::Node* s) : seen(s) {}
        void lerNota(TLayoutXML_Base& parser, int) override { *seen = parser.fTagCompNfse; }
    };
    TabelaPassos passos;
    passos[static_cast<std::size_t>(TLayoutMunicipios::tpSimoesFilhos)] = [&] { return std::make_unique<Passo>(&seen); };
    TLayoutXML_Base parser(passos);
    parser.LayoutXML = TLayoutMunicipios::tpSimoesFilhos;
    readFile(parser, writeFile(QStringLiteral("rps.xml"), "<ListaRps><Rps><Id>R1</Id></Rps></ListaRps>"));
    ASSERT_FALSE(seen.isNull());
    EXPECT_EQ(seen.childNodes().item(QStringLiteral("Id")).text(), "R1");
}

// Each case first loads a good file of two notes, then a bad one with the same parser. That makes
// leftovers visible: if the failed load kept the old document, its notes would turn up below.
TEST(NfseParser, AFileOffItsLayoutFailsToLoadAndNothingOfItIsKept)
{
    struct Case {
        TLayoutMunicipios layout;
        const char* name;
        QByteArray xml;
        QString message;  // %1: the file's path
    };
    // Layouts fail for two reasons: a root with the wrong name, or a root without the child that
    // holds the notes. The second message names the root without objecting to it.
    const Case cases[] = {
        {TLayoutMunicipios::tpSimoesFilhos, "simoes.xml", "<Lista><Rps/></Lista>",
         "O arquivo \"%1\" não segue o leiaute de Simões Filho: o elemento raiz é \"Lista\", e não \"ListaRps\"."},
        // The root is compared as written: the prefix must be there.
        {TLayoutMunicipios::tpVitoriaConquista, "conquista.xml", "<NFSE xmlns=\"urn:nfse\"><Nfse/></NFSE>",
         "O arquivo \"%1\" não segue o leiaute de Vitória da Conquista: o elemento raiz é \"NFSE\", e não \"ns2:NFSE\"."},
        {TLayoutMunicipios::tpSalvador, "salvador.xml", "<?xml version=\"1.0\"?>\n<ConsultarNfseResposta>\n</ConsultarNfseResposta>",
         "O arquivo \"%1\" não segue o leiaute de Salvador: o elemento raiz \"ConsultarNfseResposta\" não tem o elemento "
         "que guarda as notas."},
        {TLayoutMunicipios::tpPojuca, "pojuca.xml", "<Lista/>",
         "O arquivo \"%1\" não segue o leiaute de Pojuca: o elemento raiz \"Lista\" não tem o elemento que guarda as "
         "notas."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLayoutXML_Base parser(tabelaTeste());
        // A file read before is not read again after the failure.
        parser.LayoutXML = kTeste;
        parser.ArquivoXML = fixture("duas_notas.xml");
        parser.LoadXML();
        ASSERT_EQ(parser.quantidadeNotas(), 2);

        parser.LayoutXML = c.layout;
        parser.ArquivoXML = writeFile(QString::fromLatin1(c.name), c.xml);
        try {
            parser.LoadXML();
            ADD_FAILURE() << "sem erro";
        } catch (const Erro& e) {
            // The message is a template until here; its %1 takes the path just given to the
            // parser.
            EXPECT_EQ(e.message(), c.message.arg(parser.ArquivoXML));
        }
        EXPECT_TRUE(parser.XML_Document().isEmpty());
        EXPECT_EQ(parser.quantidadeNotas(), 0);
        // Back to the layout that has a step, so that serializing is allowed. With the load undone
        // there is nothing to read, and the result is no notes and no error lines.
        parser.LayoutXML = kTeste;
        parser.SerializaNFSe();
        EXPECT_TRUE(parser.Notas.empty());
        EXPECT_TRUE(parser.ErrosSerializacao.isEmpty());
    }
}

// Text that is not well-formed XML throws xml::Error, not the Erro of a layout mismatch. Only the
// start of the message is compared, up to the line number; the detail behind it is left open.
TEST(NfseParser, AnUnreadableFileFailsToLoadWithThePortugueseText)
{
    TLayoutXML_Base parser(tabelaTeste());
    parser.LayoutXML = kTeste;
    parser.ArquivoXML = fiscal::test::testDataPath(QStringLiteral("xml/truncada.xml"));
    try {
        parser.LoadXML();
        ADD_FAILURE() << "sem erro";
    } catch (const xml::Error& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("O arquivo XML \"%1\" não pôde ser lido (linha 6): ").arg(parser.ArquivoXML)));
    }
    EXPECT_TRUE(parser.XML_Document().isEmpty());
}

// Loading succeeds, because finding the notes does not need a step. SerializaNFSe then throws to
// the caller and writes no error block: a layout without a step is a fault of the whole run, not
// of a note.
TEST(NfseParser, ALayoutNotReadYetIsRefusedToTheCaller)
{
    TLayoutXML_Base parser{TabelaPassos{}};  // a table with no layout read
    parser.LayoutXML = TLayoutMunicipios::tpSalvador;
    parser.ArquivoXML = writeFile(QStringLiteral("salvador.xml"),
                                  "<ConsultarNfseResposta><ListaNfse><CompNfse/></ListaNfse></ConsultarNfseResposta>");
    parser.LoadXML();
    try {
        parser.SerializaNFSe();
        ADD_FAILURE() << "sem erro";
    } catch (const Erro& e) {
        EXPECT_EQ(e.message(), "O leiaute de Salvador ainda não é lido por este programa.");
    }
    EXPECT_TRUE(parser.Notas.empty());
    EXPECT_TRUE(parser.ErrosSerializacao.isEmpty());
}

TEST(NfseParser, NfcomFilesGoThroughTheNfcomList)
{
    // Stands in for the NFCom reader and writes down the order of its calls. It fills the parser
    // through the same novaNota and concluirNota as a layout step.
    struct Leitor : LeitorNFCom {
        QStringList calls;
        bool fail = false;
        void carregar(const QString& arquivo) override { calls << "carregar " + arquivo; }
        void serializar(TLayoutXML_Base& parser) override
        {
            calls << "serializar";
            parser.Notas.clear();
            TNFSe& nota = parser.novaNota();
            nota.Chave_NFSe = QStringLiteral("NFCOM-1");
            // Thrown between novaNota and concluirNota, so the note is not kept but its key still
            // reaches the error block.
            if (fail) throw Erro(QStringLiteral("Arquivo xml incorreto."));
            parser.concluirNota();
        }
    };
    Leitor leitor;
    TLayoutXML_Base parser(tabelaTeste());
    parser.LayoutXML = kTeste;
    // An ordinary file goes first, so that there are two notes and a count which the switch to
    // NFCom must not leave behind.
    readFile(parser, fixture("duas_notas.xml"));
    ASSERT_EQ(parser.Notas.size(), 2u);

    parser.NFSeCom = true;
    // A plain pointer: the reader stays the test's own and is declared before the parser, so it
    // outlives it.
    parser.NFSeMod62 = &leitor;
    readFile(parser, QStringLiteral("/dados/nfcom.xml"));  // the XML layer never sees it
    EXPECT_EQ(leitor.calls, QStringList({"carregar /dados/nfcom.xml", "serializar"}));
    EXPECT_EQ(parser.quantidadeNotas(), 0);
    EXPECT_EQ(keys(parser), QStringList({"NFCOM-1"}));  // the NFCom reading empties the list first

    leitor.fail = true;
    readFile(parser, QStringLiteral("/dados/nfcom2.xml"));
    // The reader emptied the list before it failed, so NFCOM-1 of the earlier file is gone as
    // well.
    EXPECT_TRUE(parser.Notas.empty());
    ASSERT_EQ(parser.ErrosSerializacao.size(), 15);
    EXPECT_EQ(parser.ErrosSerializacao[1], "Erro                             : Arquivo xml incorreto.");
    EXPECT_EQ(parser.ErrosSerializacao[2], "Chave NFSe                       : NFCOM-1");

    parser.NFSeMod62 = nullptr;
    parser.ArquivoXML = QStringLiteral("/dados/nfcom3.xml");
    // With NFSeCom still on and no reader set, the load itself throws; it does not fall back to
    // reading the path as an ordinary note file.
    EXPECT_THROW(parser.LoadXML(), Erro);
}

TEST(NfseParser, TakerAndLayoutBlocksLineByLine)
{
    TNFSe nota;
    nota.Chave_NFSe = QStringLiteral("ABC123");
    nota.NFSe_ID = 42;
    TTomadorServico& t = nota.TomadorServico;
    t.InscricaoMunicipal = QStringLiteral("12345");
    // Blanks only, which must print like an empty field. The blank at the end of the e-mail below
    // checks that values are trimmed in the block.
    t.InscricaoEstadual = QStringLiteral("  ");
    t.RazaoSocial = QStringLiteral("Comércio Ltda");
    t.Endereco = QStringLiteral("Rua A");
    t.Numero = QStringLiteral("10");
    t.Compelmento = QStringLiteral("Sala 2");
    t.Bairro = QStringLiteral("Centro");
    t.Municipio_ID = 2927408;
    t.Municipio = QStringLiteral("SALVADOR");
    t.UF = QStringLiteral("BA");
    t.Email = QStringLiteral("a@b.com.br ");

    // Sixteen lines, one for each value, with the same 33-character labels as the general error
    // block. Telefone and Fantasia were never set and end at the colon.
    const QStringList tomador = {
        "=============< Erro XML, leitura de dados Tomados Serviço >===================",
        "Chave NFSe                       : ABC123",
        "NFSe_ID                          : 42",
        "Inscrição Municipal              : 12345",
        "Inscrição Estadual               :",
        "Razão Social                     : Comércio Ltda",
        "Fantasia                         :",
        "Endereço                         : Rua A",
        "Numero                           : 10",
        "Complemento                      : Sala 2",
        "Bairro                           : Centro",
        "Municipio_ID                     : 2927408",
        "Municipio                        : SALVADOR",
        "UF                               : BA",
        "Telefone                         :",
        "Email                            : a@b.com.br",
    };
    EXPECT_EQ(blocoErroTomador(nota), tomador);

    // This block pads its labels to 21 characters, not 33, and shows only what identifies the
    // note.
    const QStringList layout = {
        "=============< Erro de Layout >===================",
        "Situação             : Nota com layout fora do padrão",
        "Chave NFSe           : ABC123",
        "NFSe_ID              : 42",
    };
    EXPECT_EQ(blocoErroLayout(nota), layout);
    // An empty key leaves its line bare, but the number of a new note is printed as 0.
    const QStringList vazio = {
        "=============< Erro de Layout >===================",
        "Situação             : Nota com layout fora do padrão",
        "Chave NFSe           :",
        "NFSe_ID              : 0",
    };
    EXPECT_EQ(blocoErroLayout(TNFSe{}), vazio);

    // The parser appends them as they come.
    TLayoutXML_Base parser;
    parser.adicionarErroLayout(TNFSe{});
    parser.adicionarErroTomador(nota);
    // Layout block first, taker block second, in the order of the calls, with no separator line
    // between them.
    EXPECT_EQ(parser.ErrosSerializacao, vazio + tomador);
}

// The faults of value and number of the fault corpus in the layouts that
// read every value of a note before they judge it (Simões Filho, Lauro de
// Freitas): the file's good note is read, the bad one after it is refused
// for the field it names, and a Simões Filho file whose names carry a
// prefix reads as any other.
TEST(NfseParser, EveryLayoutRefusesTheNoteWhoseValueOrNumberDoesNotRead)
{
    // The prefix begins the file's name, so a case is found as "simoes-valor-com-letra.xml" or
    // "lauro-valor-com-letra.xml".
    const struct {
        TLayoutMunicipios layout;
        const char* prefixo;
    } leiautes[] = {{TLayoutMunicipios::tpSimoesFilhos, "simoes"}, {TLayoutMunicipios::tpLauroFreitas, "lauro"}};
    const struct {
        const char* arquivo;
        const char* campo;  // the value's element, in the layout's spelling ("*": either)
        const char* motivo;
    } casos[] = {
        {"valor-com-letra", "*", "\"1O00.00\" não é um valor (algarismos e um só separador decimal)"},
        {"valor-20-algarismos", "*", "\"12345678901234567890\" excede o maior valor aceito"},
        {"valor-com-milhar", "*", "\"1,000.00\" não é um valor (algarismos e um só separador decimal)"},
        {"valor-negativo", "*", "\"-1000.00\" é negativo, e o leiaute não tem valor negativo"},
        {"sem-numero", "Numero", "não foi informado"},
        {"numero-com-letra", "Numero", "\"12A\" não é um número de nota"},
    };
    for (const auto& l : leiautes) {
        for (const auto& c : casos) {
            const QString nome = QStringLiteral("%1-%2.xml").arg(QLatin1String(l.prefixo), QLatin1String(c.arquivo));
            SCOPED_TRACE(nome.toStdString());
            TLayoutXML_Base parser;
            parser.LayoutXML = l.layout;
            parser.ArquivoXML = fiscal::test::testDataPath(QStringLiteral("faults/nfse/") + nome);
            parser.LoadXML();
            parser.SerializaNFSe();
            // Both notes are kept, unlike with an exception: the bad one stays in Notas with its
            // reasons in Recusas, so whoever uses the notes has to look there.
            ASSERT_EQ(parser.Notas.size(), 2u) << parser.ErrosSerializacao.join(u'\n').toStdString();
            // The text after the check is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(parser.Notas[0].Recusas.empty()) << parser.Notas[0].Recusas.front().motivo.toStdString();
            const std::vector<RecusaCampo>& recusas = parser.Notas[1].Recusas;
            ASSERT_FALSE(recusas.empty());
            // The two layouts spell the element with a different first letter, and the refusal
            // must name it as the document does.
            const QString valor = l.layout == TLayoutMunicipios::tpLauroFreitas ? QStringLiteral("valorServicos")
                                                                                 : QStringLiteral("ValorServicos");
            // Only the first refusal is compared; a note may carry more.
            EXPECT_EQ(recusas.front().campo, QLatin1String(c.campo) == QLatin1String("*") ? valor : QLatin1String(c.campo));
            EXPECT_EQ(recusas.front().motivo, QString::fromUtf8(c.motivo)) << recusas.front().motivo.toStdString();
        }
    }
    // The same layout with ns2: before its element names. The number and the amount are checked as
    // well as the missing refusals, since names that were not matched could leave a note with
    // nothing in it.
    TLayoutXML_Base parser;
    parser.LayoutXML = TLayoutMunicipios::tpSimoesFilhos;
    parser.ArquivoXML = fiscal::test::testDataPath(QStringLiteral("faults/nfse/simoes-prefixo-ns2.xml"));
    parser.LoadXML();
    parser.SerializaNFSe();
    ASSERT_EQ(parser.Notas.size(), 1u);
    EXPECT_TRUE(parser.Notas[0].Recusas.empty());
    EXPECT_EQ(parser.Notas[0].NFSe_ID, 101);
    EXPECT_EQ(parser.Notas[0].Valor_Servicos, money("1000"));
}
