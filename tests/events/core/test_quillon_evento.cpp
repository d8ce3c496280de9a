/*
 * Exercises a single event from the making of its Id to the file on disk: generation, signing,
 * schema validation, saving and reading back. Each test builds its own component with a fixed
 * clock and the test certificate, changes one or two settings and drives an event through it. The
 * usual order is GerarXML, then Assinar on the text it made, then Validar, which judges the signed
 * text; SetXML takes a finished text in by a shorter way. Failures are compared by message, since
 * the wording, the Id and the schema name in it are part of what callers rely on. The last test
 * reads the installed schemas themselves and holds them against the event matrix.
 */
#include "evento_monit_teste.h"
#include "fis_quillon.h"
#include "fis_quillon_evento.h"
#include "fis_quillon_exception.h"
#include "xml/xml_document.h"
#include "xml/xml_signature.h"

#include "test_certificates.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace {

using namespace fiscal::events;
using fiscal::test::TEvtMonitTeste;

// Both folders come from the build as macros: the schemas as installed, with the version in their
// file names, and the source packages with one folder for each layout.
const QString kSchemas = QStringLiteral(FISCAL_SCHEMAS_DIR);
const QString kFontesXsd = QStringLiteral(FISCAL_XSD_SOURCE_DIR);
// One-digit month, day, minute and second show that the Id pads them: this moment must appear as
// 20240305140709.
const QDateTime kEmissao(QDate(2024, 3, 5), QTime(14, 7, 9));

// Returns empty bytes on failure and lets the test go on. A helper that returns a value cannot use
// the ASSERT_ macros, which need a void function, so the failure is recorded with ADD_FAILURE.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << caminho.toStdString();
        return {};
    }
    return f.readAll();
}

// A component as the screens leave it: the test company's certificate, the
// installed schemas and a fixed clock.
struct Componente {
    TFisQuillon quillon;
    Componente()
    {
        const auto& pki = fiscal::test::testPki();
        quillon.Configuracoes().Certificados().SetArquivoPFX(pki.client.pkcs12File);
        quillon.Configuracoes().Certificados().SetSenha(QString::fromLatin1(fiscal::test::kTestPkcs12Password));
        quillon.Configuracoes().Arquivos().SetPathSchemas(kSchemas);
        // The clock feeds the date and time part of generated Ids. Without it no expected Id or
        // golden document could be written down.
        quillon.SetRelogio([] { return kEmissao; });
    }
    TGeralConfQuillon& geral() { return quillon.Configuracoes().Geral(); }
};

// The message of the exception the call raises; fails when none is raised.
template <typename Excecao, typename F>
QString mensagemDe(F&& f)
{
    // An exception of another type is not caught here and fails the test through gtest, so the
    // template argument also checks the type raised. Derived types are caught as well, because the
    // catch is by reference.
    try {
        f();
    } catch (const Excecao& e) {
        // The messages carry accents as UTF-8 bytes; reading them as Latin-1 would break the
        // comparisons.
        return QString::fromUtf8(e.what());
    }
    ADD_FAILURE() << "nothing was raised";
    return {};
}

TEST(QuillonEvento, CreateWithoutTheComponentIsRefused)
{
    EXPECT_EQ(mensagemDe<EFisException>([] { TEvtMonitTeste evento(nullptr); }),
              QStringLiteral("Parâmetro AFisQuillon precisa ser do tipo TFisQuillon."));
}

TEST(QuillonEvento, IdsByEmployerKind)
{
    const QString guardado = QStringLiteral("ID1999999990000002020010100000012345");
    struct Caso {
        const char* oQue;
        TEmpregador tipo;
        QString inscricao;
        int sequencial;
        QString idAnterior;
        QString id;
    };
    // The 36 characters are "ID", one digit for the kind of number, 14 for the number filled with
    // zeros on the right, 14 for date and time, and 5 for the sequence. The first case splits as
    // ID, 1, 12345678000000, 20240305140709, 00007. In the formatted case the 18 characters do not
    // count as a CNPJ, so the digit is 2, and the first eight, "12.345.6", leave 123456 once the
    // dots go.
    const Caso casos[] = {
        {"a company: the CNPJ root", TEmpregador::tePessoaJuridica, "12345678000100", 7, {},
         "ID1123456780000002024030514070900007"},
        {"a person: the 11 digits", TEmpregador::tePessoaFisica, "12345678909", 123, {},
         "ID2123456789090002024030514070900123"},
        {"a federal body: the whole CNPJ", TEmpregador::teOrgaoPublicoExecutivoFederal, "12345678000100", 99998, {},
         "ID1123456780001002024030514070999998"},
        {"a formatted number is counted and cut as written", TEmpregador::teOrgaoPublico, "12.345.678/0001-00", 1, {},
         "ID2123456000000002024030514070900001"},
        {"a longer sequence keeps its first five digits", TEmpregador::tePessoaJuridica, "12345678", 1234567, {},
         "ID1123456780000002024030514070912345"},
        {"an Id of 36 characters is kept", TEmpregador::tePessoaJuridica, "12345678000100", 7, guardado, guardado},
        // The alphanumeric CNPJ: twelve letters or digits and two check
        // digits, the letters kept as the Id's pattern allows them.
        {"an alphanumeric CNPJ keeps the letters of its root", TEmpregador::tePessoaJuridica, "12ABC34501DE35", 7,
         {}, "ID112ABC3450000002024030514070900007"},
        {"a federal body keeps the whole alphanumeric CNPJ", TEmpregador::teOrgaoPublicoExecutivoFederal,
         "12ABC34501DE35", 7, {}, "ID112ABC34501DE352024030514070900007"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        Componente comp;
        comp.geral().SetTipoEmpregador(c.tipo);
        TEvtMonitTeste evento(&comp.quillon);
        // Only one case fills this beforehand. An Id that already has 36 characters wins over the
        // date, number and sequence passed in the next call.
        evento.Id = c.idAnterior;
        const QString id = evento.GerarChaveQuillon(kEmissao, c.inscricao, c.sequencial);
        EXPECT_EQ(id, c.id);
        // The length is checked apart from the text, so that a wrongly typed expectation in the
        // table is noticed too.
        EXPECT_EQ(id.size(), 36);
    }
}

// The sequence of a run counts up: fifty events at one and the same second
// never share an Id.
TEST(QuillonEvento, EventsOfOneSecondGetDistinctIds)
{
    Componente comp;
    QSet<QString> ids;
    for (int i = 0; i < 50; ++i) {
        // Sequencial is left unset here, so the number comes from the running count. A new event
        // object each time shows that the count is not kept in the event.
        TEvtMonitTeste evento(&comp.quillon);
        ASSERT_TRUE(evento.GerarXML());
        // The prefix stops before the last five digits. Their value depends on how many events the
        // process generated earlier, so only their being distinct can be tested.
        EXPECT_TRUE(evento.Id.startsWith(QStringLiteral("ID112345678000000") + QStringLiteral("20240305140709")))
            << evento.Id.toStdString();
        ids.insert(evento.Id);
    }
    EXPECT_EQ(ids.size(), 50);
}

// A second generation makes the document again: one declaration, one event
// element and the alerts of one run, not those of both.
TEST(QuillonEvento, ASecondGenerationMakesTheDocumentAgain)
{
    Componente comp;
    TEvtMonitTeste evento(&comp.quillon);
    evento.NmMed = QStringLiteral("M");  // shorter than the layout allows: one alert
    ASSERT_TRUE(evento.GerarXML());
    const QString primeiro = evento.XML();
    // Copied before the second run, because that run fills the same list again. An alert does not
    // make the generation fail: GerarXML still returns true with one in the list.
    const QStringList alertas = evento.Gerador.ListaDeAlertas;
    ASSERT_EQ(alertas.size(), 1);
    ASSERT_TRUE(evento.GerarXML());
    EXPECT_EQ(evento.XML(), primeiro);
    EXPECT_EQ(evento.XML().count(QStringLiteral("<evtMonit")), 1);
    EXPECT_EQ(evento.XML().count(QStringLiteral("<?xml")), 1);
    EXPECT_EQ(evento.Gerador.ListaDeAlertas, alertas);
}

TEST(QuillonEvento, HeadNamespaceAndSchemaFollowTheLayout)
{
    struct Caso {
        TVersaoQuillon versao;
        QString tag;
        TQuillonSchema schema;
        QString ns;
        QString arquivo;
    };
    // The namespace is built from the tag and the file name from the schema value, which is why
    // the evtToxic case has a small e in one and a capital in the other. The oldest layout writes
    // its version as v02_05_00, without the S.
    const Caso casos[] = {
        {TVersaoQuillon::veS01_02_00, "evtAdmissao", TQuillonSchema::schevtAdmissao,
         "http://www.esocial.gov.br/schema/evt/evtAdmissao/v_S_01_02_00", "evtAdmissao-v_S_01_02_00.xsd"},
        {TVersaoQuillon::veS01_03_00, "evtToxic", TQuillonSchema::schEvtToxic,
         "http://www.esocial.gov.br/schema/evt/evtToxic/v_S_01_03_00", "EvtToxic-v_S_01_03_00.xsd"},
        {TVersaoQuillon::ve02_05_00, "evtMonit", TQuillonSchema::schevtMonit,
         "http://www.esocial.gov.br/schema/evt/evtMonit/v02_05_00", "evtMonit-v02_05_00.xsd"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString());
        Componente comp;
        comp.geral().SetVersaoDF(c.versao);
        comp.quillon.Configuracoes().Arquivos().SetPathSchemas(fiscal::test::tempDir());
        TQuillonEvento evento(&comp.quillon);
        // The base event has no document of its own, so generation reports false, yet it still
        // takes the version from the settings. The head written below depends on that version.
        EXPECT_FALSE(evento.GerarXML());
        EXPECT_EQ(evento.VersaoDF, c.versao);
        evento.GerarCabecalho(c.tag);
        evento.GerarRodape();
        // Head and foot are written with nothing between them, which leaves the root element and
        // its namespace alone to compare.
        EXPECT_EQ(evento.Gerador.ArquivoFormatoXML,
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial xmlns=\"") + c.ns +
                      QStringLiteral("\"></eSocial>"));
        // Writing the head also hands the namespace to the component's SSL object, so the two must
        // stay equal when the layout changes.
        EXPECT_EQ(comp.quillon.SSL().NameSpaceURI, c.ns);

        // An empty schemas folder: the validator names the file it looked for.
        evento.XMLAssinado = QStringLiteral("<eSocial/>");
        const QString mensagem = mensagemDe<EFisQuillonException>([&] { evento.Validar(c.schema); });
        // Cutting four characters takes ".xsd" off, since the first line of the message gives the
        // schema name without its extension. The full file name is looked for separately in the
        // rest of the message.
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Falha na validação dos dados do evento: ") +
                                        c.arquivo.chopped(4) + QStringLiteral("\r\n")))
            << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(c.arquivo)) << mensagem.toStdString();
    }
}

// Each generation takes the writer's options from the settings as they are
// then, so a change reaches the next event generated.
TEST(QuillonEvento, GenerationCopiesTheWritersOptionsFromTheSettings)
{
    Componente comp;
    TQuillonEvento evento(&comp.quillon);
    // The event already exists when the settings change, so options copied in the constructor
    // would fail the checks below.
    comp.geral().SetFormatoAlerta(QStringLiteral("%TAG%: %MSG%"));
    comp.geral().SetRetirarAcentos(false);
    comp.geral().SetRetirarEspacos(false);
    comp.geral().SetIdentarXML(true);
    comp.geral().SetVersaoDF(TVersaoQuillon::veS01_03_00);
    evento.GerarXML();
    EXPECT_EQ(evento.Gerador.Opcoes.FormatoAlerta, QStringLiteral("%TAG%: %MSG%"));
    EXPECT_FALSE(evento.Gerador.Opcoes.RetirarAcentos);
    EXPECT_FALSE(evento.Gerador.Opcoes.RetirarEspacos);
    EXPECT_TRUE(evento.Gerador.Opcoes.IdentarXML);
    EXPECT_EQ(evento.VersaoDF, TVersaoQuillon::veS01_03_00);

    // A format without the markers is not usable for an alert and is replaced by the default,
    // instead of being copied like the one set above.
    comp.geral().SetFormatoAlerta(QStringLiteral("sem marcadores"));
    comp.geral().SetIdentarXML(false);
    evento.GerarXML();
    EXPECT_EQ(evento.Gerador.Opcoes.FormatoAlerta, kFormatoAlertaPadrao);
    EXPECT_FALSE(evento.Gerador.Opcoes.IdentarXML);
}

// The document the test event writes is the official sample, tag for tag.
TEST(QuillonEvento, GeneratesTheSampleS2220)
{
    Componente comp;
    TEvtMonitTeste evento(&comp.quillon);
    // A sequence set by hand replaces the running count and ends the Id in 00001. The golden file
    // and the sample both hold that Id, so the comparison would fail without this line.
    evento.Sequencial = 1;
    ASSERT_TRUE(evento.GerarXML());
    EXPECT_EQ(evento.Id, QStringLiteral("ID1123456780000002024030514070900001"));
    EXPECT_EQ(evento.XML(), evento.Gerador.ArquivoFormatoXML);
    EXPECT_TRUE(evento.Gerador.ListaDeAlertas.isEmpty()) << evento.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    fiscal::test::expectGolden(evento.XML().toUtf8(), QStringLiteral("events/evtMonit-gerado.xml"));

    QString amostra = QString::fromUtf8(
        lerArquivo(fiscal::test::testDataPath(QStringLiteral("events/evtMonit-v_S_01_02_00.xml"))));
    // The sample is indented for reading while the event is written without breaks. Only blanks
    // between two tags are dropped; blanks inside a value stay and would show as a difference.
    amostra = amostra.trimmed().replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    EXPECT_EQ(evento.XML(), amostra);
}

TEST(QuillonEvento, SignedS2220ValidatesAndVerifies)
{
    Componente comp;
    TEvtMonitTeste evento(&comp.quillon);
    ASSERT_TRUE(evento.GerarXML());
    const QString assinado = evento.Assinar(evento.XML(), QStringLiteral("evtMonit"));
    EXPECT_EQ(evento.XMLAssinado, assinado);
    // Signing stores its result in both fields as well as returning it, so later steps may read
    // whichever they need without being handed the text.
    EXPECT_EQ(evento.XMLOriginal, assinado);
    EXPECT_FALSE(assinado.contains(QStringLiteral("<?xml")));
    EXPECT_TRUE(assinado.startsWith(QStringLiteral("<eSocial xmlns=")));
    // The signature must point at the event by its Id. A reference to another Id, or to the whole
    // document, would not match what this layout expects of the event element.
    EXPECT_TRUE(assinado.contains(QStringLiteral("<Reference URI=\"#") + evento.Id + QStringLiteral("\">")));
    EXPECT_NO_THROW(evento.Validar(TQuillonSchema::schevtMonit));
    EXPECT_TRUE(evento.ErroValidacao().isEmpty());
    // Checked against the test authority's certificate, so this covers the digest and signature
    // value as well as the chain of the signing certificate.
    const auto verificacao = fiscal::xml::verifyEnveloped(assinado.toUtf8(), {fiscal::test::testPki().caPem});
    EXPECT_TRUE(verificacao.valid) << verificacao.message.toStdString();
}

TEST(QuillonEvento, AFailedValidationNamesTheSchemaAndTheElement)
{
    // The setting picks which message is raised, nothing else: the short and the complete text are
    // both kept in the event whether it is on or off.
    for (const bool exibir : {true, false}) {
        SCOPED_TRACE(exibir ? "ExibirErroSchema on" : "ExibirErroSchema off");
        Componente comp;
        comp.geral().SetExibirErroSchema(exibir);
        TEvtMonitTeste evento(&comp.quillon);
        // An empty CPF does not stop generation or signing, so the error appears where this test
        // wants it, in the schema validation.
        evento.CpfTrab.clear();
        ASSERT_TRUE(evento.GerarXML());
        evento.Assinar(evento.XML(), QStringLiteral("evtMonit"));
        const QString mensagem =
            mensagemDe<EFisQuillonException>([&] { evento.Validar(TQuillonSchema::schevtMonit); });
        const QString curta = QStringLiteral("Falha na validação dos dados do evento: evtMonit-v_S_01_02_00\r\n");
        EXPECT_EQ(evento.ErroValidacao(), curta);
        // The field named in Portuguese, not the validator's English.
        EXPECT_TRUE(evento.ErroValidacaoCompleto().startsWith(curta + QStringLiteral("\r\ncampo ")))
            << evento.ErroValidacaoCompleto().toStdString();
        EXPECT_TRUE(evento.ErroValidacaoCompleto().contains(QStringLiteral("cpfTrab")));
        EXPECT_EQ(mensagem, exibir ? evento.ErroValidacaoCompleto() : curta);
    }
}

// Kinds the S-1.x packages do not hold have no schema to validate against.
TEST(QuillonEvento, AKindWithoutSchemaFailsNamingTheMissingFile)
{
    Componente comp;
    TEvtMonitTeste evento(&comp.quillon);
    ASSERT_TRUE(evento.GerarXML());
    evento.Assinar(evento.XML(), QStringLiteral("evtMonit"));
    // The kind is turned into a schema value and a file name without a look at the disk; the
    // absence is noticed when the validator tries to load the file. The signed S-2220 text is
    // therefore just something to validate, and its content does not matter.
    const QString mensagem = mensagemDe<EFisQuillonException>([&] {
        evento.Validar(TipoEventoToSchemaQuillon(TTipoEvento::teS2250, TVersaoQuillon::veS01_02_00));
    });
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Falha na validação dos dados do evento: evtAvPrevio-v_S_01_02_00\r\n")))
        << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("evtAvPrevio-v_S_01_02_00.xsd"))) << mensagem.toStdString();
}

TEST(QuillonEvento, LibrariesThatCannotSignWithSha256AreRefused)
{
    struct Caso {
        TSSLCryptLib crypt;
        TSSLXmlSignLib xmlSign;
        const char* mensagem;
    };
    // Each case has one unfit library beside a fit one, so the message shows which of the two
    // properties was rejected: the first two blame SSLCryptLib, the last two SSLXmlSignLib.
    const Caso casos[] = {
        {TSSLCryptLib::cryCapicom, TSSLXmlSignLib::xsXmlSec,
         "Necessário DigestMethod Algorithm SHA256. use cryOpenSSL ou cryWinCrypt na propriedade SSLCryptLib."},
        {TSSLCryptLib::cryNone, TSSLXmlSignLib::xsLibXml2,
         "Necessário DigestMethod Algorithm SHA256. use cryOpenSSL ou cryWinCrypt na propriedade SSLCryptLib."},
        {TSSLCryptLib::cryOpenSSL, TSSLXmlSignLib::xsMsXml,
         "Necessário DigestMethod Algorithm SHA256. use xsXmlSec ou xsLibXml2 na propriedade SSLXmlSignLib."},
        {TSSLCryptLib::cryWinCrypt, TSSLXmlSignLib::xsMsXmlCapicom,
         "Necessário DigestMethod Algorithm SHA256. use xsXmlSec ou xsLibXml2 na propriedade SSLXmlSignLib."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        Componente comp;
        comp.geral().SetSSLCryptLib(c.crypt);
        comp.geral().SetSSLXmlSignLib(c.xmlSign);
        TEvtMonitTeste evento(&comp.quillon);
        ASSERT_TRUE(evento.GerarXML());
        // A marker from an earlier signing. The refusal must come before the field is written, so
        // the marker has to be there afterwards.
        evento.XMLAssinado = QStringLiteral("anterior");
        EXPECT_EQ(mensagemDe<EFisQuillonException>([&] { evento.Assinar(evento.XML(), QStringLiteral("evtMonit")); }),
                  QString::fromUtf8(c.mensagem));
        EXPECT_EQ(evento.XMLAssinado, QStringLiteral("anterior"));
    }
}

// The two declaration forms a signer may put back are both taken out.
TEST(QuillonEvento, SigningLeavesNoDeclaration)
{
    Componente comp;
    TEvtMonitTeste gerado(&comp.quillon);
    ASSERT_TRUE(gerado.GerarXML());
    // The body is cut from the root element on, which takes the generated declaration away. Each
    // pass then puts its own declaration in front, and two in one text would not be well formed.
    const QString corpo = gerado.XML().mid(gerado.XML().indexOf(QStringLiteral("<eSocial")));
    for (const QString& declaracao : {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"),
                                      QStringLiteral("<?xml version=\"1.0\"?>"),
                                      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")}) {
        SCOPED_TRACE(declaracao.toStdString());
        // This event never generated anything: Assinar works on the text it is given, not on the
        // event's own document.
        TEvtMonitTeste evento(&comp.quillon);
        const QString assinado = evento.Assinar(declaracao + corpo, QStringLiteral("evtMonit"));
        EXPECT_FALSE(assinado.contains(QStringLiteral("<?xml"))) << assinado.left(80).toStdString();
        EXPECT_EQ(evento.XMLOriginal, evento.XMLAssinado);
    }
}

TEST(QuillonEvento, SetXMLKeepsASignedTextAndSignsAnUnsignedOne)
{
    Componente comp;
    TEvtMonitTeste fonte(&comp.quillon);
    ASSERT_TRUE(fonte.GerarXML());
    // Taken before signing; both halves of the test start from the same document, once with a
    // signature and once without.
    const QString semAssinatura = fonte.XML();
    const QString assinado = fonte.Assinar(semAssinatura, QStringLiteral("evtMonit"));

    // Signed: kept as it is and never validated (no schema is reachable).
    {
        Componente semSchemas;
        semSchemas.quillon.Configuracoes().Arquivos().SetPathSchemas(fiscal::test::tempDir());
        // The second text changes only the opening tags, as the closing ones begin with "</", so
        // it is no longer well formed. It must still be kept and its Id read, which shows that the
        // signature is found in any letter case and that the text is not parsed strictly.
        for (const QString& texto : {assinado, QString(assinado).replace(QStringLiteral("<Signature"),
                                                                           QStringLiteral("<SIGNATURE"))}) {
            TQuillonEvento evento(&semSchemas.quillon);
            EXPECT_NO_THROW(evento.SetXML(texto));
            EXPECT_EQ(evento.XML(), texto);
            EXPECT_EQ(evento.XMLAssinado, texto);
            EXPECT_EQ(evento.Id, fonte.Id);
        }
        TQuillonEvento comId(&semSchemas.quillon);
        // The Id is read from the text only when the event has none; one set earlier stays, even
        // when the text says otherwise.
        comId.Id = QStringLiteral("mantido");
        comId.SetXML(assinado);
        EXPECT_EQ(comId.Id, QStringLiteral("mantido"));
    }
    // Unsigned: signed, its Id read, validated.
    {
        TQuillonEvento evento(&comp.quillon);
        // The component with the installed schemas is used from here on, because an unsigned text
        // goes through validation after it is signed.
        ASSERT_NO_THROW(evento.SetXML(semAssinatura));
        EXPECT_EQ(evento.Id, fonte.Id);
        EXPECT_TRUE(evento.XML().startsWith(QStringLiteral("<eSocial xmlns=")));
        EXPECT_TRUE(evento.XML().contains(QStringLiteral("<SignatureValue>")));
        EXPECT_EQ(evento.XMLAssinado.toUtf8(), evento.XML().toUtf8());
        // XML() must return the signed text and not the one passed in; the signature is verified
        // on exactly those bytes.
        EXPECT_TRUE(fiscal::xml::verifyEnveloped(evento.XML().toUtf8(), {fiscal::test::testPki().caPem}).valid);
    }
    // Unsigned and invalid: signed, then refused by the schema.
    {
        TQuillonEvento evento(&comp.quillon);
        QString semCpf = semAssinatura;
        // Matches the test event's CPF literally. With another number in the event nothing would
        // be removed, the text would stay valid and mensagemDe would report that nothing was
        // raised.
        semCpf.remove(QStringLiteral("<cpfTrab>12345678909</cpfTrab>"));
        const QString mensagem = mensagemDe<EFisQuillonException>([&] { evento.SetXML(semCpf); });
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Falha na validação dos dados do evento: evtMonit-v_S_01_02_00")))
            << mensagem.toStdString();
        // Signing comes before validation and is not undone when validation fails. A filled
        // XMLAssinado therefore does not mean that the schema accepted the text.
        EXPECT_TRUE(evento.XMLAssinado.contains(QStringLiteral("<SignatureValue>")));
    }
}

TEST(QuillonEvento, SetXMLOfATextThatIsNotWellFormedRaisesTheLayersError)
{
    Componente comp;
    TQuillonEvento evento(&comp.quillon);
    evento.XMLAssinado = QStringLiteral("anterior");
    // The event element is never closed, so the XML layer fails while the text is being signed.
    // Its own exception type comes through without being wrapped in an event exception.
    const QString quebrado = QStringLiteral("<eSocial><evtMonit Id=\"ID1\"></eSocial>");
    EXPECT_THROW(evento.SetXML(quebrado), fiscal::xml::Error);
    // The text is stored before it is signed: after the error XML() already holds the new one
    // while XMLAssinado still holds the old.
    EXPECT_EQ(evento.XML(), quebrado);
    EXPECT_EQ(evento.XMLAssinado, QStringLiteral("anterior"));
}

TEST(QuillonEvento, AFailedGenerationNamesTheIdAndKeepsTheXML)
{
    // An event whose body writes a word into a date field. The writer raises on it in the middle
    // of the document, which lets the test see what GerarDocumento does with a half-written one.
    struct Quebrado : TEvtMonitTeste {
        using TEvtMonitTeste::TEvtMonitTeste;
        bool GerarXML() override
        {
            return GerarDocumento(QStringLiteral("evtMonit"), QStringLiteral("evtMonit"), NrInscEmpregador, [this] {
                Gerador.wCampo(TFisTipoCampo::tcDat, {}, QStringLiteral("dtAso"), 10, 10, 1, QStringLiteral("ontem"));
            });
        }
    };
    Componente comp;
    Quebrado evento(&comp.quillon);
    evento.Sequencial = 3;
    // GerarDocumento puts the Id and a line break before the writer's message, so that one bad
    // event can be found among many. The Id is known by then because it is made before the body
    // runs.
    EXPECT_EQ(mensagemDe<EFisException>([&] { evento.GerarXML(); }),
              QStringLiteral("ID: ID1123456780000002024030514070900003\r\n Valor inválido para a tag dtAso: ontem"));
    EXPECT_TRUE(evento.XML().isEmpty());
}

// Accents kept (RetirarAcentos off) survive generation, signing, saving and
// reading back as UTF-8, and the saved bytes still verify.
TEST(QuillonEvento, SavedEventsAreUtf8AndPrivate)
{
    Componente comp;
    comp.geral().SetRetirarAcentos(false);
    TEvtMonitTeste evento(&comp.quillon);
    evento.NmMed = QStringLiteral("Maria da Anunciação");
    ASSERT_TRUE(evento.GerarXML());
    // Passing the signed text back makes XML() return it, signature included; this is the text
    // that the save below is compared with.
    evento.SetXML(evento.Assinar(evento.XML(), QStringLiteral("evtMonit")));
    EXPECT_NO_THROW(evento.Validar(TQuillonSchema::schevtMonit));

    const QString pasta = fiscal::test::tempDir() + QStringLiteral("/eventos/2024");
    // Neither folder in the path needs to exist, and the extension is replaced: a name ending in
    // .txt is written as .xml, with nothing left under the name asked for.
    evento.SaveToFile(pasta + QStringLiteral("/") + evento.Id + QStringLiteral(".txt"));
    const QString caminho = pasta + QStringLiteral("/") + evento.Id + QStringLiteral(".xml");
    const QByteArray bytes = lerArquivo(caminho);
    // Comparing whole byte arrays also rules out a byte order mark or changed line breaks, either
    // of which would alter a document that is already signed.
    EXPECT_EQ(bytes, evento.XML().toUtf8());
    EXPECT_TRUE(bytes.contains(QStringLiteral("<nmMed>Maria da Anunciação</nmMed>").toUtf8()));
    const auto verificacao = fiscal::xml::verifyEnveloped(bytes, {fiscal::test::testPki().caPem});
    EXPECT_TRUE(verificacao.valid) << verificacao.message.toStdString();
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/") + evento.Id + QStringLiteral(".txt")));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(caminho).constData(), &st), 0);
    // The mask keeps the special bits along with the permissions, so the file must be readable and
    // writable by its owner and nothing more. The folder below needs 0700, as its owner has to
    // enter it.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(pasta).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // A file it replaces does not lend it its mode.
    ::chmod(QFile::encodeName(caminho).constData(), 0644);
    evento.SaveToFile(caminho);
    ASSERT_EQ(::stat(QFile::encodeName(caminho).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // Read back: taken in as signed, unchanged.
    TQuillonEvento lido(&comp.quillon);
    lido.SetXML(QString::fromUtf8(bytes));
    EXPECT_EQ(lido.Id, evento.Id);
    EXPECT_EQ(lido.XMLAssinado.toUtf8(), bytes);
}

TEST(QuillonEvento, TheCertificatesCnpjNamesTheEmployersFolder)
{
    Componente comp;
    TArquivosConfQuillon& arquivos = comp.quillon.Configuracoes().Arquivos();
    arquivos.SetPathQuillon(fiscal::test::tempDir());
    arquivos.SetSepararPorCNPJ(true);
    // Read from the certificate, not written out, so the expected path follows whatever
    // certificate the test support made. The check below keeps an empty value from making both
    // paths agree by accident.
    const QString cnpj = fiscal::test::testPki().client.cnpj;
    ASSERT_FALSE(cnpj.isEmpty());
    const QDate dia(2024, 3, 5);
    // With no number given, the folder comes from the certificate; with one given, as in the next
    // call, it is that number without its punctuation.
    EXPECT_EQ(comp.quillon.Configuracoes().GetPathQuillon(dia, QString()),
              fiscal::test::tempDir() + QStringLiteral("/") + cnpj + QStringLiteral("/"));
    EXPECT_EQ(comp.quillon.Configuracoes().GetPathQuillon(dia, QStringLiteral("11.222.333/0001-81")),
              fiscal::test::tempDir() + QStringLiteral("/11222333000181/"));
}

// The top element of a schema and the names of every element declared
// inside it; the schema's targetNamespace, or nothing when it has none.
struct DeclaracoesDoSchema {
    QString elementoTopo;
    QSet<QString> elementosDentro;
    std::optional<QString> targetNamespace;
};

DeclaracoesDoSchema lerSchema(const QString& caminho)
{
    DeclaracoesDoSchema d;
    // The reader works on a copy of the file's bytes, so the file is closed before parsing begins.
    QXmlStreamReader leitor(lerArquivo(caminho));
    int profundidade = 0;
    const QString xs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isStartElement()) {
            // Depth counts the open elements: the schema element is 1, its direct children are 2.
            // In schema, element eSocial, complexType, sequence, element evtMonit the depths run
            // from 1 to 5, so eSocial becomes the top element and evtMonit goes into the set.
            ++profundidade;
            const auto nome = leitor.attributes().value(QStringLiteral("name")).toString();
            if (profundidade == 1 && leitor.attributes().hasAttribute(QStringLiteral("targetNamespace")))
                d.targetNamespace = leitor.attributes().value(QStringLiteral("targetNamespace")).toString();
            if (leitor.namespaceUri() == xs && leitor.name() == QStringLiteral("element")) {
                // Only the first global element is kept as the top one. An element that has a ref
                // in place of a name adds an empty string to the set, which matches no event.
                if (profundidade == 2 && d.elementoTopo.isEmpty()) d.elementoTopo = nome;
                else if (profundidade > 2) d.elementosDentro.insert(nome);
            }
        } else if (leitor.isEndElement()) {
            --profundidade;
        }
    }
    // A parse error also ends the loop, so without this check a broken schema would pass for a
    // short one.
    EXPECT_FALSE(leitor.hasError()) << caminho.toStdString() << ": " << leitor.errorString().toStdString();
    return d;
}

// The matrix, the name rule and the installed schemas agree: every event of
// every S-1.x package the matrix holds is found under the name the rule
// gives, and declares the element the matrix names inside the root element.
TEST(QuillonEvento, TheNameRuleFindsEveryInstalledEventSchema)
{
    const TServicosConfQuillon servicos;
    const QStringList instalados = QDir(kSchemas).entryList(QDir::Files);
    struct Pacote {
        TVersaoQuillon versao;
        const char* pasta;
    };
    const Pacote pacotes[] = {
        {TVersaoQuillon::veS01_01_00, "S-1.1"},
        {TVersaoQuillon::veS01_02_00, "S-1.2"},
        {TVersaoQuillon::veS01_03_00, "S-1.3"},
    };
    int conferidos = 0;
    QStringList semSchema;
    // Rows without a usable schema and operational events have no file to look for and are passed
    // over before any count is taken.
    for (int i = 0; i < QuantidadeLinhasMatrix(); ++i) {
        const TRecMatrixEventoInfo linha = LinhaMatrix(i);
        if (linha.Schema == TQuillonSchema::schErro || linha.Schema == TQuillonSchema::schNaoIdentificado ||
            linha.Observacao == QStringLiteral("Evento operacional"))
            continue;
        const QString schema = SchemaQuillonToStr(linha.Schema);
        for (const Pacote& p : pacotes) {
            // Compares the enumerators by their order, so the versions must stay declared from
            // oldest to newest. Both ends of the row's range are included.
            if (p.versao < linha.VersaoQuillonDe || p.versao > linha.VersaoQuillonAte) continue;
            const QStringList doPacote =
                QDir(kFontesXsd + QStringLiteral("/esocial/") + QLatin1String(p.pasta)).entryList({QStringLiteral("*.xsd")});
            // The source packages do not always use the letter case of the rule, so case is
            // ignored here. The installed name is then checked exactly, since file names may be
            // case sensitive.
            const bool temEvento = std::any_of(doPacote.begin(), doPacote.end(), [&](const QString& nome) {
                return nome.compare(schema + QStringLiteral(".xsd"), Qt::CaseInsensitive) == 0;
            });
            if (!temEvento) {
                semSchema << schema + QLatin1Char('-') + QLatin1String(p.pasta);
                continue;
            }
            const QString arquivo = schema + QLatin1Char('-') + VersaoQuillonToStrSchemas(p.versao) + QStringLiteral(".xsd");
            SCOPED_TRACE(arquivo.toStdString());
            ++conferidos;
            // A missing file ends the whole test, because reading it would only add failures that
            // follow from the first.
            ASSERT_TRUE(instalados.contains(arquivo));
            const DeclaracoesDoSchema d = lerSchema(kSchemas + QLatin1Char('/') + arquivo);
            EXPECT_EQ(d.elementoTopo, servicos.ElementoRaiz());
            EXPECT_TRUE(d.elementosDentro.contains(linha.EventoString)) << linha.EventoString.toStdString();
        }
    }
    // A fixed count, so that a skip condition that grew too wide cannot let the loop pass with
    // little or nothing checked. It has to be changed along with the matrix rows or the packages.
    EXPECT_EQ(conferidos, 126);
    // Only the kinds the matrix keeps from before the S-1.x layouts have none.
    semSchema.sort();
    // Three kinds in three packages give nine names. They are sorted first, so the order of the
    // matrix does not matter.
    EXPECT_EQ(semSchema.join(u' ').toStdString(),
              "evtAdesao-S-1.1 evtAdesao-S-1.2 evtAdesao-S-1.3 evtCadInicial-S-1.1 evtCadInicial-S-1.2 evtCadInicial-S-1.3 evtInsApo-S-1.1 evtInsApo-S-1.2 "
              "evtInsApo-S-1.3");

    // The second pass starts from the folder instead of the matrix, so it also reaches installed
    // schemas that no matrix row names. The XML signature schema is left out because its namespace
    // belongs to the W3C.
    for (const QString& nome : instalados) {
        if (nome.startsWith(QStringLiteral("xmldsig-core-schema"))) continue;
        SCOPED_TRACE(nome.toStdString());
        const DeclaracoesDoSchema d = lerSchema(kSchemas + QLatin1Char('/') + nome);
        if (!d.targetNamespace) {
            // The shared types take the namespace of the schema that includes them.
            EXPECT_TRUE(nome.startsWith(QStringLiteral("tipos-")));
            continue;
        }
        EXPECT_TRUE(d.targetNamespace->startsWith(servicos.NamespaceRaiz() + QStringLiteral("/schema/")))
            << d.targetNamespace->toStdString();
    }
}

}  // namespace
