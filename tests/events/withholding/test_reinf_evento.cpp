/*
 * Drives a small exclusion event through the whole life of a withholding event: filling,
 * generating, signing, validating, saving and reading back. The usual path is to build a
 * component, attach an event to it, fill it, call GerarXML for the text and the Id, then hand that
 * text to SetXML, which signs it and checks it against the installed schema. Clock, certificate
 * and schema host come from the component, so the expected documents can be written out literally.
 * The last two tests leave events aside and compare the installed schema folder with its sources
 * and the sources with their manifests.
 */
#include "evento_exclusao_teste.h"
#include "fis_reinf.h"
#include "fis_reinf_evento.h"
#include "xml/xml_document.h"
#include "xml/xml_schema.h"
#include "xml/xml_signature.h"

#include "test_certificates.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <stdexcept>

#include <sys/stat.h>

namespace {

using namespace fiscal::events;
using namespace fiscal::events::reinf;
using fiscal::Currency;
using fiscal::test::TevtExclusaoTeste;

// Both folders come from the build as string literals, joined to the suffix at compile time: the
// first is the installed copy, the second holds the sources it is made from.
const QString kSchemasReinf = QStringLiteral(FISCAL_SCHEMAS_DIR "/Reinf");
const QString kFontesReinf = QStringLiteral(FISCAL_XSD_SOURCE_DIR "/reinf");
// Shows up in each generated Id as 20240305140709, so changing it changes the expected Ids and the
// stored document.
const QDateTime kEmissao(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString kCnpj = QStringLiteral("12345678000195");

// A file that cannot be opened gives an empty result and also records a failure. Without that
// record, comparing two unreadable files would pass, since both would be empty.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << caminho.toStdString();
        return {};
    }
    return f.readAll();
}

// A component as the withholding screen leaves it: the test company's
// certificate, the installed schemas, the official schema host, layout
// v2_01_02 and a fixed clock.
struct Componente {
    TFisReinf reinf;
    // Tests change single settings after construction, before they generate. Each test, and mostly
    // each table row, builds its own component, so a changed setting cannot leak into the next
    // case.
    Componente()
    {
        const auto& pki = fiscal::test::testPki();
        reinf.Configuracoes().Certificados().SetArquivoPFX(pki.client.pkcs12File);
        reinf.Configuracoes().Certificados().SetSenha(QString::fromLatin1(fiscal::test::kTestPkcs12Password));
        reinf.Configuracoes().Arquivos().SetPathSchemas(kSchemasReinf);
        reinf.Configuracoes().Geral().SetVersaoDF(TVersaoReinf::v2_01_02);
        reinf.Configuracoes().Servicos().SetSchemaHost(QStringLiteral("www.reinf.esocial.gov.br"));
        // With the clock held still, two Ids of the same contributor can differ only in their last
        // five characters.
        reinf.SetRelogio([] { return kEmissao; });
    }
    TGeralConfReinf& geral() { return reinf.Configuracoes().Geral(); }
};

// An exclusion of the test company, ready to be generated.
void preencher(TevtExclusaoTeste& evento, int sequencial = 7)
{
    evento.Sequencial = sequencial;
    evento.ideEvento.ProcEmi = TprocEmi::peAplicEmpregador;
    evento.ideEvento.VerProc = QStringLiteral("1.0");
    evento.ideContri.TpInsc = TtpInsc::tiCNPJ;
    evento.ideContri.NrInsc = kCnpj;
}

// The exception type is named by the caller and the callable is deduced. An exception of another
// type passes through and fails the test, and a call that raises nothing is recorded as a failure,
// so an empty result is not taken for a message.
template <typename Excecao, typename F>
QString mensagemDe(F&& f)
{
    try {
        f();
    } catch (const Excecao& e) {
        return QString::fromUtf8(e.what());
    }
    ADD_FAILURE() << "nothing was raised";
    return {};
}

// Finds the first element of that name holding text only, without attributes or children.
// "(absent)" keeps a missing element apart from one that is present but empty.
QString elemento(const QString& xml, const QString& nome)
{
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(nome));
    const auto m = re.match(xml);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("(absent)");
}

// The writers' version branches follow the enumeration: v1_05_01, whose
// namespace reads v2_01_02, still lies before v2_01_01.
static_assert(VersaoAPartirDe(TVersaoReinf::v1_05_01, TVersaoReinf::v1_05_00));
// Checked while compiling: reordering the enumerators stops the build before a test can run.
static_assert(!VersaoAPartirDe(TVersaoReinf::v1_05_01, TVersaoReinf::v2_01_01));
static_assert(VersaoAPartirDe(TVersaoReinf::v2_01_02, TVersaoReinf::v2_01_02));

TEST(ReinfEvento, CreateWithoutTheComponentIsRefused)
{
    // The check has to happen in the constructor, as nothing else is called on the event.
    EXPECT_EQ(mensagemDe<EFisReinfException>([] { TevtExclusaoTeste evento(nullptr); }),
              QStringLiteral("Parâmetro AFisReinf precisa ser do tipo TFisReinf."));
}

TEST(ReinfEvento, IdAndNrInscFollowTheContributorKind)
{
    // idAntes is the Id the event already has before it is generated. nrInscEscrito is what the
    // document shows, which may differ from the part used in the Id.
    struct Caso {
        TContribuinte contribuinte;
        TtpInsc tpInsc;
        QString nrInsc;
        int sequencial;
        QString idAntes;
        QString id;
        QString nrInscEscrito;
    };
    // A complete Id of 36 characters: "ID", one digit for the kind of registration, 14 for the
    // registration, 14 for date and time, and 5 for the sequence.
    const QString id36 = QStringLiteral("ID1999999990000002023010101010100001");
    // A company's CNPJ gives its first eight characters, filled with zeros to 14: 12345678000195
    // becomes 12345678000000. A public body keeps all 14. A CPF loses its punctuation in the Id
    // and is filled on the right, but nrInsc keeps it as typed. Sequence 123456 is cut to its
    // first five digits, 12345. An Id of 36 characters is kept, while one of 35 is replaced by a
    // new one.
    const Caso casos[] = {
        {TContribuinte::tcPessoaJuridica, TtpInsc::tiCNPJ, kCnpj, 7, {}, "ID1123456780000002024030514070900007",
         "12345678"},
        {TContribuinte::tcOrgaoPublico, TtpInsc::tiCNPJ, kCnpj, 7, {}, "ID1123456780001952024030514070900007",
         kCnpj},
        {TContribuinte::tcPessoaFisica, TtpInsc::tiCPF, "123.456.789-09", 7, {},
         "ID2123456789090002024030514070900007", "123.456.789-09"},
        {TContribuinte::tcPessoaJuridica, TtpInsc::tiCPF, "12345678909", 7, {}, "ID2123456780000002024030514070900007",
         "12345678909"},
        {TContribuinte::tcPessoaJuridica, TtpInsc::tiCNPJ, kCnpj, 123456, {}, "ID1123456780000002024030514070912345",
         "12345678"},
        {TContribuinte::tcPessoaJuridica, TtpInsc::tiCNPJ, kCnpj, 7, id36, id36, "12345678"},
        {TContribuinte::tcPessoaJuridica, TtpInsc::tiCNPJ, kCnpj, 7, id36.left(35),
         "ID1123456780000002024030514070900007", "12345678"},
        // An alphanumeric CNPJ keeps its letters in the Id as in nrInsc.
        {TContribuinte::tcPessoaJuridica, TtpInsc::tiCNPJ, "12ABC34501DE35", 7, {},
         "ID112ABC3450000002024030514070900007", "12ABC345"},
        {TContribuinte::tcOrgaoPublico, TtpInsc::tiCNPJ, "12ABC34501DE35", 7, {},
         "ID112ABC34501DE352024030514070900007", "12ABC34501DE35"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id.toStdString());
        Componente comp;
        comp.geral().SetTipoContribuinte(c.contribuinte);
        TevtExclusaoTeste evento(&comp.reinf);
        preencher(evento, c.sequencial);
        evento.ideContri.TpInsc = c.tpInsc;
        evento.ideContri.NrInsc = c.nrInsc;
        // Set after filling and before generating, since GerarXML decides whether to keep it.
        evento.Id = c.idAntes;
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_EQ(evento.Id, c.id);
        EXPECT_EQ(elemento(evento.XML(), QStringLiteral("nrInsc")), c.nrInscEscrito);
        EXPECT_TRUE(evento.XML().contains(QStringLiteral("<evtExclusao id=\"") + c.id + QStringLiteral("\">")));
    }
}

TEST(ReinfEvento, EventsOfOneSecondGetIdsOfTheirOwn)
{
    Componente comp;
    // Drawn once, counted up, and wrapping past the last sequence.
    comp.reinf.SetSorteio([](int limite) { return limite - 1; });
    QSet<QString> ids;
    QStringList sequencias;
    for (int i = 0; i < 50; ++i) {
        // The event dies at the end of each round, so the running sequence must be held by the
        // component they share.
        TevtExclusaoTeste evento(&comp.reinf);
        preencher(evento, 0);
        evento.GerarXML();
        ids.insert(evento.Id);
        sequencias << evento.Id.right(5);
    }
    // Clock and contributor are the same for all 50, which leaves the sequence alone to keep the
    // Ids apart.
    EXPECT_EQ(ids.size(), 50);
    EXPECT_EQ(sequencias.mid(0, 3), (QStringList{"99998", "00000", "00001"}));
}

TEST(ReinfEvento, DocumentHeadFollowsTheLayout)
{
    // arquivo is the schema's name without its extension, and valido tells whether SetXML should
    // accept the document.
    struct Caso {
        TVersaoReinf versao;
        const char* ns;
        const char* arquivo;
        bool valido;
    };
    // v1_05_01 takes the namespace and the schema of v2_01_02, and so validates. v1_04_00
    // generates normally and is refused only at SetXML.
    const Caso casos[] = {
        {TVersaoReinf::v2_01_02, "/schemas/evtExclusao/v2_01_02", "evtExclusao-v2_01_02", true},
        {TVersaoReinf::v2_01_01, "/schemas/evtExclusao/v2_01_01", "evtExclusao-v2_01_01", true},
        {TVersaoReinf::v1_05_01, "/schemas/evtExclusao/v2_01_02", "evtExclusao-v2_01_02", true},
        {TVersaoReinf::v1_04_00, "/schemas/evtExclusao/v1_04_00", "evtExclusao-v1_04_00", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        Componente comp;
        comp.geral().SetVersaoDF(c.versao);
        // Makes the exception carry the complete text, which the last comparison of the refused
        // case relies on.
        comp.geral().SetExibirErroSchema(true);
        TevtExclusaoTeste evento(&comp.reinf);
        preencher(evento);
        ASSERT_TRUE(evento.GerarXML());
        const QString ns = QStringLiteral("http://www.reinf.esocial.gov.br") + QLatin1String(c.ns);
        // The start is matched as one string, so a line break or blank between the declaration,
        // the root and the event would fail.
        EXPECT_TRUE(evento.XML().startsWith(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Reinf xmlns=\"") + ns +
            QStringLiteral("\"><evtExclusao id=\"ID1123456780000002024030514070900007\"><ideEvento>")))
            << evento.XML().toStdString();
        EXPECT_TRUE(evento.XML().endsWith(QStringLiteral("</infoExclusao></evtExclusao></Reinf>")));
        // Generating also leaves the namespace on the component's SSL settings, beyond the event
        // itself.
        EXPECT_EQ(comp.reinf.SSL().NameSpaceURI, ns);
        if (c.valido) {
            EXPECT_NO_THROW(evento.SetXML(evento.XML()));
        } else {
            const QString msg = mensagemDe<EFisReinfException>([&] { evento.SetXML(evento.XML()); });
            EXPECT_EQ(evento.ErroValidacao(),
                      QStringLiteral("Falha na validação dos dados do evento: ") + QLatin1String(c.arquivo) + "\r\n");
            EXPECT_TRUE(evento.ErroValidacaoCompleto().contains(QLatin1String(c.arquivo) + QStringLiteral(".xsd")));
            EXPECT_EQ(msg, evento.ErroValidacaoCompleto());
        }
    }
}

// The whole document of the test exclusion, byte for byte.
TEST(ReinfEvento, GeneratedDocumentIsTheExpectedOne)
{
    // The comparison by bytes is possible because clock, sequence and contributor are all set by
    // the helpers. A change to any of them calls for a new stored document.
    Componente comp;
    TevtExclusaoTeste evento(&comp.reinf);
    preencher(evento);
    ASSERT_TRUE(evento.GerarXML());
    EXPECT_EQ(evento.XML().toUtf8(),
              lerArquivo(fiscal::test::testDataPath(QStringLiteral("events/withholding/evtExclusao-v2_01_02.xml"))));
    EXPECT_TRUE(evento.Gerador.ListaDeAlertas.isEmpty()) << evento.Gerador.ListaDeAlertas.join(u'\n').toStdString();
}

TEST(ReinfEvento, IdeEventoWritesTheReceiptOfARectificationOnly)
{
    // geraIndRetif is handed on as the last argument of the writer and decides whether indRetif is
    // written at all.
    struct Caso {
        TIndRetificacao indRetif;
        const char* recibo;
        bool geraIndRetif;
        const char* esperado;
    };
    // A receipt is written only when the event is a rectification and the receipt has text. The
    // second row alone meets both conditions, and the third drops a receipt that was filled in.
    const Caso casos[] = {
        {TIndRetificacao::trRetificacao, "", true,
         "<ideEvento><indRetif>2</indRetif><perApur>2024-02</perApur><tpAmb>2</tpAmb><procEmi>1</procEmi>"
         "<verProc>1.0</verProc></ideEvento>"},
        {TIndRetificacao::trRetificacao, "1-00-1234-1234-1", true,
         "<ideEvento><indRetif>2</indRetif><nrRecibo>1-00-1234-1234-1</nrRecibo><perApur>2024-02</perApur>"
         "<tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>1.0</verProc></ideEvento>"},
        {TIndRetificacao::trOriginal, "1-00-1234-1234-1", true,
         "<ideEvento><indRetif>1</indRetif><perApur>2024-02</perApur><tpAmb>2</tpAmb><procEmi>1</procEmi>"
         "<verProc>1.0</verProc></ideEvento>"},
        {TIndRetificacao::trOriginal, "", false,
         "<ideEvento><perApur>2024-02</perApur><tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>1.0</verProc>"
         "</ideEvento>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        Componente comp;
        TevtExclusaoTeste evento(&comp.reinf);
        evento.GerarXML();
        // Throws away the document just generated, so that the comparison sees nothing but the
        // group written next.
        evento.Gerador.ArquivoFormatoXML.clear();
        TIdeEvento2 ide;
        ide.indRetif = c.indRetif;
        ide.NrRecibo = QString::fromLatin1(c.recibo);
        ide.perApur = QStringLiteral("2024-02");
        ide.ProcEmi = TprocEmi::peAplicEmpregador;
        ide.VerProc = QStringLiteral("1.0");
        // tpAmb appears in the result although the group's data has no such value set: it comes
        // from the component's configuration.
        evento.GerarIdeEvento2(ide, true, c.geraIndRetif);
        EXPECT_EQ(evento.Gerador.ArquivoFormatoXML, QLatin1String(c.esperado));
    }
}

// The official schema takes receipts up to 52 characters (18 digits at
// each end): the longest one is written whole and without an alert.
TEST(ReinfEvento, TheLongestReceiptTheSchemaTakesIsWrittenWhole)
{
    const QString recibo = QStringLiteral("123456789012345678-12-1234-1234-123456789012345678");
    Componente comp;
    TevtExclusaoTeste evento(&comp.reinf);
    evento.GerarXML();
    evento.Gerador.ArquivoFormatoXML.clear();
    // The event was generated without being filled, so alerts from that run have to go too, or the
    // last check would count them.
    evento.Gerador.ListaDeAlertas.clear();
    TIdeEvento2 ide;
    ide.indRetif = TIndRetificacao::trRetificacao;
    ide.NrRecibo = recibo;
    ide.perApur = QStringLiteral("2024-02");
    ide.ProcEmi = TprocEmi::peAplicEmpregador;
    ide.VerProc = QStringLiteral("1.0");
    evento.GerarIdeEvento2(ide, true, true);
    EXPECT_TRUE(evento.Gerador.ArquivoFormatoXML.contains(QStringLiteral("<nrRecibo>") + recibo + QStringLiteral("</nrRecibo>")))
        << evento.Gerador.ArquivoFormatoXML.toStdString();
    EXPECT_TRUE(evento.Gerador.ListaDeAlertas.isEmpty()) << evento.Gerador.ListaDeAlertas.join(u'\n').toStdString();
}

TEST(ReinfEvento, SharedGroupsOfTheBase)
{
    Componente comp;
    // Production makes the groups below carry tpAmb 1, where the default configuration gives 2.
    comp.reinf.Configuracoes().WebServices().SetAmbiente(TFisTipoAmbiente::taProducao);
    TevtExclusaoTeste evento(&comp.reinf);
    evento.GerarXML();
    // A reference to the event's own writer: clearing g empties the buffer the group writers
    // append to.
    TGerador& g = evento.Gerador;

    g.ArquivoFormatoXML.clear();
    TIdeEvento3 ide3;
    ide3.indRetif = TIndRetificacao::trRetificacao;
    ide3.NrRecibo = QStringLiteral("9-9");
    // A leap day, written as year, month and day with hyphens.
    ide3.dtApuracao = QDate(2024, 2, 29);
    ide3.ProcEmi = TprocEmi::peAplicGoverno;
    ide3.VerProc = QStringLiteral("2");
    evento.GerarIdeEvento3(ide3);
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<ideEvento><indRetif>2</indRetif><nrRecibo>9-9</nrRecibo>"
                                                  "<dtApuracao>2024-02-29</dtApuracao><tpAmb>1</tpAmb>"
                                                  "<procEmi>2</procEmi><verProc>2</verProc></ideEvento>"));

    g.ArquivoFormatoXML.clear();
    TideContri contri;
    contri.TpInsc = TtpInsc::tiCNPJ;
    contri.NrInsc = kCnpj;
    // Filling natJur is what brings the infoComplContri group into the result.
    contri.infoComplContri.natJur = QStringLiteral("2062");
    evento.GerarIdeContri(contri);
    // Opens the tag named after the operation and leaves it open. The periods land inside it, and
    // GerarModoFechamento must get the same operation to close it properly.
    evento.GerarModoAbertura(TTipoOperacao::toAlteracao);
    TidePeriodo periodo;
    periodo.IniValid = QStringLiteral("2024-01");
    // The end of validity is still empty here, so fimValid is left out. The second call has it,
    // and also replaces the default group name idePeriodo.
    evento.GerarIdePeriodo(periodo);
    periodo.FimValid = QStringLiteral("2024-12");
    evento.GerarIdePeriodo(periodo, QStringLiteral("novaValidade"));
    evento.GerarModoFechamento(TTipoOperacao::toAlteracao);
    EXPECT_EQ(g.ArquivoFormatoXML,
              QStringLiteral("<ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc><infoComplContri><natJur>2062"
                             "</natJur></infoComplContri></ideContri><alteracao><idePeriodo><iniValid>2024-01"
                             "</iniValid></idePeriodo><novaValidade><iniValid>2024-01</iniValid><fimValid>2024-12"
                             "</fimValid></novaValidade></alteracao>"));
}

TEST(ReinfEvento, AmountsHaveTwoPlacesAndAComma)
{
    // The raw amount counts ten-thousandths: 12345000 stands for 1234.5000 and is written 1234,50.
    struct Caso {
        Currency valor;
        int ocorrencias;
        const char* esperado;
    };
    // 1250 is 0.1250, exactly halfway, and goes to 0,13. The negative one goes to -0,13, so halves
    // move away from zero on both sides. A zero amount is written as 0,00 when one occurrence is
    // required and left out when none is.
    const Caso casos[] = {
        {Currency::fromRaw(12345000), 1, "<vlr>1234,50</vlr>"},
        {Currency::fromRaw(1250), 1, "<vlr>0,13</vlr>"},
        {Currency::fromRaw(-1250), 1, "<vlr>-0,13</vlr>"},
        {Currency(), 1, "<vlr>0,00</vlr>"},
        {Currency(), 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        Componente comp;
        TevtExclusaoTeste evento(&comp.reinf);
        evento.GerarXML();
        evento.Gerador.ArquivoFormatoXML.clear();
        evento.Gerador.wCampo(TFisTipoCampo::tcDe2, {}, QStringLiteral("vlr"), 1, 14, c.ocorrencias, c.valor);
        EXPECT_EQ(evento.Gerador.ArquivoFormatoXML, QLatin1String(c.esperado));
    }
}

TEST(ReinfEvento, FailuresInsideAWriterCarryTheId)
{
    Componente comp;
    TevtExclusaoTeste evento(&comp.reinf);
    preencher(evento);
    // Falha runs while the document is being written, by which time the Id is already known and
    // can be put in front of the message.
    evento.Falha = [] { throw EFisReinfException(QStringLiteral("boom")); };
    EXPECT_EQ(mensagemDe<EFisReinfException>([&] { evento.GerarXML(); }),
              QStringLiteral("ID: ID1123456780000002024030514070900007\r\n boom"));
    // A failed generation leaves no partial text that could be signed or saved by mistake.
    EXPECT_TRUE(evento.XML().isEmpty());

    // What is not the library's passes as it is.
    evento.Falha = [] { throw std::logic_error("fora"); };
    EXPECT_EQ(mensagemDe<std::logic_error>([&] { evento.GerarXML(); }), QStringLiteral("fora"));
}

TEST(ReinfEvento, SchemaHostMustBeAHostName)
{
    // A port and a numeric address are accepted as well as a name.
    const char* bons[] = {"www.reinf.esocial.gov.br", "localhost:8080", "10.0.0.1"};
    for (const char* host : bons) {
        Componente comp;
        comp.reinf.Configuracoes().Servicos().SetSchemaHost(QString::fromLatin1(host));
        TevtExclusaoTeste evento(&comp.reinf);
        preencher(evento);
        EXPECT_TRUE(evento.GerarXML()) << host;
    }
    const char* ruins[] = {"", "evil.example/x", "a\"b", "host name", "http://host", "host:"};
    for (const char* host : ruins) {
        SCOPED_TRACE(host);
        Componente comp;
        comp.reinf.Configuracoes().Servicos().SetSchemaHost(QString::fromLatin1(host));
        TevtExclusaoTeste evento(&comp.reinf);
        preencher(evento);
        EXPECT_EQ(mensagemDe<EFisReinfException>([&] { evento.GerarXML(); }),
                  QStringLiteral("Endereço dos schemas do EFD-Reinf inválido: ") + QString::fromLatin1(host));
        EXPECT_TRUE(evento.XML().isEmpty());
        // The writer's buffer is checked along with the finished text: a refused host leaves
        // nothing started in either.
        EXPECT_TRUE(evento.Gerador.ArquivoFormatoXML.isEmpty());
    }
}

TEST(ReinfEvento, ASecondGenerationMakesTheDocumentAgain)
{
    Componente comp;
    TevtExclusaoTeste evento(&comp.reinf);
    // Sequence 0 makes this a real check: the number drawn the first time must be kept, or the
    // second Id would differ.
    preencher(evento, 0);
    ASSERT_TRUE(evento.GerarXML());
    const QString primeiro = evento.XML();
    const QString id = evento.Id;
    ASSERT_TRUE(evento.GerarXML());
    EXPECT_EQ(evento.Id, id);
    EXPECT_EQ(evento.XML(), primeiro);
    // Exactly one declaration shows that the second run starts from an empty buffer instead of
    // adding to the first.
    EXPECT_EQ(evento.XML().count(QStringLiteral("<?xml")), 1);
}

TEST(ReinfEvento, SignedDocumentVerifiesAndPassesTheOfficialSchema)
{
    Componente comp;
    TevtExclusaoTeste evento(&comp.reinf);
    preencher(evento);
    ASSERT_TRUE(evento.GerarXML());
    // Signs the generated text and validates it. From here on XML() gives the signed document.
    ASSERT_NO_THROW(evento.SetXML(evento.XML()));
    const QString& xml = evento.XML();
    // Signing must not bring in a second declaration in another form than the one the event wrote.
    EXPECT_FALSE(xml.contains(QStringLiteral("<?xml version=\"1.0\"?>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("standalone=\"no\"")));
    // The reference points at the event's Id, so the signature covers that element. It stands
    // right after the event as its sibling, not within it.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Reference URI=\"#") + evento.Id + QStringLiteral("\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("</evtExclusao><Signature")));
    EXPECT_EQ(evento.XMLAssinado, evento.XMLOriginal);
    // Verified against the authority that issued the test certificate, not only for matching
    // digests.
    const auto verificacao = fiscal::xml::verifyEnveloped(xml.toUtf8(), {fiscal::test::testPki().caPem});
    EXPECT_TRUE(verificacao.valid) << verificacao.message.toStdString();
    EXPECT_NO_THROW(evento.Validar(TReinfSchema::schevtExclusao));

    // A signed text is kept as it is and its Id taken, without validating:
    // the schemas folder of this component holds nothing.
    Componente outro;
    outro.reinf.Configuracoes().Arquivos().SetPathSchemas(QStringLiteral("/nonexistent"));
    // Left unfilled on purpose, so the Id it ends up with can only come from the text it was
    // given.
    TevtExclusaoTeste lido(&outro.reinf);
    ASSERT_NO_THROW(lido.SetXML(xml));
    EXPECT_EQ(lido.XML(), xml);
    EXPECT_EQ(lido.Id, evento.Id);
}

TEST(ReinfEvento, AnInvalidDocumentNamesTheSchemaAndTheElement)
{
    // Runs the same refusal with the short and the complete message, and both texts must be
    // available from the event either way.
    for (const bool completo : {false, true}) {
        Componente comp;
        comp.geral().SetExibirErroSchema(completo);
        TevtExclusaoTeste evento(&comp.reinf);
        preencher(evento);
        // Leaves out the group the schema requires. Generating still succeeds, because only the
        // schema check notices the gap.
        evento.ComInfoExclusao = false;
        ASSERT_TRUE(evento.GerarXML());
        const QString msg = mensagemDe<EFisReinfException>([&] { evento.SetXML(evento.XML()); });
        EXPECT_EQ(evento.ErroValidacao(), QStringLiteral("Falha na validação dos dados do evento: evtExclusao-v2_01_02\r\n"));
        // The complete text is the short one followed by a blank line and the details, which name
        // the missing element.
        EXPECT_TRUE(evento.ErroValidacaoCompleto().startsWith(evento.ErroValidacao() + QStringLiteral("\r\n")));
        EXPECT_TRUE(evento.ErroValidacaoCompleto().contains(QStringLiteral("infoExclusao")))
            << evento.ErroValidacaoCompleto().toStdString();
        // The setting changes only what the exception carries, not what the event stores.
        EXPECT_EQ(msg, completo ? evento.ErroValidacaoCompleto() : evento.ErroValidacao());
        // The signed text is held all the same.
        EXPECT_TRUE(evento.XML().contains(QStringLiteral("<Signature")));
    }
}

TEST(ReinfEvento, AnEventNotSignedYetIsSignedBeforeItIsValidated)
{
    Componente comp;
    TevtExclusaoTeste evento(&comp.reinf);
    preencher(evento);
    ASSERT_TRUE(evento.GerarXML());
    // Makes sure the signature found at the end was made by Validar and not left by GerarXML.
    ASSERT_TRUE(evento.XMLAssinado.isEmpty());
    EXPECT_NO_THROW(evento.Validar(TReinfSchema::schevtExclusao));
    EXPECT_TRUE(evento.XMLAssinado.contains(QStringLiteral("<Signature")));
}

TEST(ReinfEvento, TextThatIsNotXmlIsHeldAndRefused)
{
    Componente comp;
    TevtExclusaoTeste evento(&comp.reinf);
    // Both tags stay open, so the text cannot be parsed at all.
    const QString texto = QStringLiteral("<Reinf><evtExclusao id=\"x\">");
    // The XML layer's own exception comes through here, unlike a schema failure, which raises
    // EFisReinfException. The text is stored before that, so it can still be looked at afterwards.
    EXPECT_THROW(evento.SetXML(texto), fiscal::xml::Error);
    EXPECT_EQ(evento.XML(), texto);
}

TEST(ReinfEvento, SigningLibrariesMustDoSha256)
{
    struct Caso {
        TSSLCryptLib crypt;
        TSSLXmlSignLib sign;
        const char* mensagem;
    };
    // The first two rows pair an unsuitable cryptographic library with a suitable signer, the last
    // two the reverse. Each message names the property that has to change.
    const Caso casos[] = {
        {TSSLCryptLib::cryCapicom, TSSLXmlSignLib::xsXmlSec,
         "Necessário DigestMethod Algorithm SHA256. use cryOpenSSL ou cryWinCrypt na propriedade SSLCryptLib."},
        {TSSLCryptLib::cryNone, TSSLXmlSignLib::xsLibXml2,
         "Necessário DigestMethod Algorithm SHA256. use cryOpenSSL ou cryWinCrypt na propriedade SSLCryptLib."},
        {TSSLCryptLib::cryOpenSSL, TSSLXmlSignLib::xsMsXml,
         "Necessário DigestMethod Algorithm SHA256. use xsXmlSec ou xsLibXml2 na propriedade SSLXmlSignLib."},
        {TSSLCryptLib::cryWinCrypt, TSSLXmlSignLib::xsNone,
         "Necessário DigestMethod Algorithm SHA256. use xsXmlSec ou xsLibXml2 na propriedade SSLXmlSignLib."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        Componente comp;
        comp.geral().SetSSLCryptLib(c.crypt);
        comp.geral().SetSSLXmlSignLib(c.sign);
        TevtExclusaoTeste evento(&comp.reinf);
        preencher(evento);
        // Generating does not depend on these libraries. The refusal comes at SetXML, before
        // anything is signed.
        evento.GerarXML();
        EXPECT_EQ(mensagemDe<EFisReinfException>([&] { evento.SetXML(evento.XML()); }),
                  QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(evento.XMLAssinado.isEmpty());
    }
}

TEST(ReinfEvento, SavedFileIsUtf8WithCrLfForItsOwnerOnly)
{
    QTemporaryDir pasta;
    Componente comp;
    // Keeps the accents, so that the file has characters of more than one byte to check.
    comp.geral().SetRetirarAcentos(false);
    // Indenting puts line breaks inside the document. Without them the check on line endings would
    // have little to look at.
    comp.geral().SetIdentarXML(true);
    TevtExclusaoTeste evento(&comp.reinf);
    preencher(evento);
    evento.ideEvento.VerProc = QStringLiteral("ação");
    ASSERT_TRUE(evento.GerarXML());
    ASSERT_NO_THROW(evento.SetXML(evento.XML()));
    // Asked for as .txt and read back as .xml: saving replaces the extension.
    const QString caminho = pasta.path() + QStringLiteral("/R-9000.txt");
    evento.SaveToFile(caminho);
    const QByteArray bytes = lerArquivo(pasta.path() + QStringLiteral("/R-9000.xml"));
    EXPECT_TRUE(bytes.contains("<verProc>a\xc3\xa7\xc3\xa3o</verProc>"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    // Endings are first brought down to a lone line feed and then expanded, so one that is already
    // CR LF does not get a second carriage return. A final line break is expected only if the text
    // lacks one.
    EXPECT_EQ(bytes, evento.XML().toUtf8().replace("\r\n", "\n").replace("\n", "\r\n") +
                         (evento.XML().endsWith(QLatin1Char('\n')) ? "" : "\r\n"));
    // The signature still verifies on the saved bytes.
    EXPECT_TRUE(fiscal::xml::verifyEnveloped(bytes, {fiscal::test::testPki().caPem}).valid);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pasta.path() + QStringLiteral("/R-9000.xml")).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ReinfEvento, CollectionItemsOwnTheirEvents)
{
    Componente comp;
    fiscal::test::TExclusaoTesteCollection lista(&comp.reinf);
    // New and Add both append an item. The first reference is used again after the second item is
    // added, so items must not move in memory as the collection grows.
    auto& primeiro = lista.New();
    auto& segundo = lista.Add();
    EXPECT_EQ(lista.Count(), 2);
    EXPECT_EQ(primeiro.TipoEvento, reinf::TTipoEvento::teR9000);
    // Compares addresses: the collection hands out the item itself, not a copy. Clear ends the
    // items, so neither reference is used after it.
    EXPECT_EQ(&lista.Items(1), &segundo);
    preencher(segundo.Evento());
    EXPECT_TRUE(segundo.Evento().GerarXML());
    lista.Clear();
    EXPECT_EQ(lista.Count(), 0);

    // Asking Inst creates nothing. Get makes the group on first use, and Existente then reads the
    // same one.
    TGrupoOpcional<TidePeriodo> opcional;
    EXPECT_FALSE(opcional.Inst());
    opcional.Get().IniValid = QStringLiteral("2024-01");
    EXPECT_TRUE(opcional.Inst());
    EXPECT_EQ(opcional.Existente().IniValid, QStringLiteral("2024-01"));
}

// The installed folder is the table's: each official file under the
// system's name, byte for byte.
TEST(ReinfSchemas, InstalledFolderFollowsTheTable)
{
    // Each line of the table has three columns. The first is the path of the source and the third
    // the installed name; the middle one is not used here.
    const QList<QByteArray> linhas = lerArquivo(kFontesReinf + QStringLiteral("/layout.txt")).split('\n');
    int arquivos = 0;
    for (const QByteArray& linha : linhas) {
        const QByteArray t = linha.trimmed();
        if (t.isEmpty() || t.startsWith('#'))
            continue;
        // Runs of blanks are reduced to one before splitting, so columns may be aligned freely in
        // the table.
        const QList<QByteArray> colunas = t.simplified().split(' ');
        ASSERT_EQ(colunas.size(), 3) << t.constData();
        const QString instalado = kSchemasReinf + QLatin1Char('/') + QString::fromLatin1(colunas[2]);
        EXPECT_EQ(lerArquivo(instalado), lerArquivo(kFontesReinf + QLatin1Char('/') + QString::fromLatin1(colunas[0])))
            << colunas[2].constData();
        ++arquivos;
    }
    const QStringList presentes = QDir(kSchemasReinf).entryList(QDir::Files);
    // Equal counts catch a file lying in the folder without a line in the table, which the loop
    // above cannot see.
    EXPECT_EQ(arquivos, presentes.size());
    // A root no schema declares: each schema compiled, the text is refused.
    for (const QString& nome : presentes) {
        // The expected message can appear only once the schema has compiled. A broken schema or a
        // missing import would give a different one.
        const auto resultado = fiscal::xml::validateWithSchema("<nenhum/>", kSchemasReinf, nome);
        EXPECT_TRUE(resultado.message.contains(QStringLiteral("No matching global declaration")))
            << nome.toStdString() << ": " << resultado.message.toStdString();
    }
    struct Caso {
        const char* instalado;
        const char* oficial;
    };
    // These pairs are written out here and not taken from the table, so a line pointing at the
    // wrong revision fails even though folder and table agree. They cover sources with a revision
    // suffix, patched sources and names that change on installation.
    const Caso casos[] = {
        {"evtTomadorServicos-v2_01_02.xsd", "2.1.2/R-2010-evtTomadorServicos-v2_01_02_B.xsd"},
        {"evt4010PagtoBeneficiarioPF-v2_01_02.xsd", "2.1.2/R-4010-evt4010PagtoBeneficiarioPF-v2_01_02_C.xsd"},
        {"evtRet-v2_01_02.xsd", "2.1.2/R-9005-evtRet-v2_01_02_B.patched-minLength0.xsd"},
        {"evtRetConsolid-v2_01_02.xsd", "2.1.2/R-9015-evtRetCons-v2_01_02_B.patched-minLength0.xsd"},
        {"evtAquisicaoProdRural-v2_01_01.xsd", "2.1.1/evt2055AquisicaoProdRural-v2_01_01.xsd"},
        {"evtTotalConsolid-v2_01_01.xsd", "2.1.1/evtTotalContrib-v2_01_01.xsd"},
        {"xmldsig-core-schema.xsd", "2.1.2/xmldsig-core-schema.xsd"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(lerArquivo(kSchemasReinf + QLatin1Char('/') + QLatin1String(c.instalado)),
                  lerArquivo(kFontesReinf + QLatin1Char('/') + QLatin1String(c.oficial)))
            << c.instalado;
}

// The copied packages are the official ones: their manifests hold.
TEST(ReinfSchemas, PackagesMatchTheirManifests)
{
    for (const char* pacote : {"2.1.1", "2.1.2"}) {
        const QString pasta = kFontesReinf + QLatin1Char('/') + QLatin1String(pacote);
        const QList<QByteArray> linhas = lerArquivo(pasta + QStringLiteral("/MANIFEST.sha256")).split('\n');
        int conferidos = 0;
        for (const QByteArray& linha : linhas) {
            const QList<QByteArray> colunas = linha.simplified().split(' ');
            // Skips lines that are not a hash and a name, such as the empty one after the last
            // line break.
            if (colunas.size() != 2)
                continue;
            QByteArray nome = colunas[1];
            // The sha256sum tool puts an asterisk before the name of a file read in binary mode,
            // and it is not part of the name.
            if (nome.startsWith('*'))
                nome.remove(0, 1);
            // The hash is produced in lower case and compared as text, so the manifest has to use
            // lower case as well.
            const QByteArray hash = QCryptographicHash::hash(lerArquivo(pasta + QLatin1Char('/') + QString::fromUtf8(nome)),
                                                             QCryptographicHash::Sha256)
                                        .toHex();
            EXPECT_EQ(hash, colunas[0]) << pacote << "/" << nome.constData();
            ++conferidos;
        }
        // Without this, an empty manifest would check nothing and pass.
        EXPECT_GT(conferidos, 20) << pacote;
    }
}

}  // namespace
