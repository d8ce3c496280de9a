/*
 * Checks how event batches are written and how a text is split back into events. Signed texts are
 * put in the collections of a component, and GerarXML collects them into the batch's own items and
 * writes one document, which is compared character for character with text assembled here. The
 * collections and the two identifications must therefore be filled before GerarXML is called.
 * LoadFromString goes the other way and cuts a text into items. The last test covers the separate
 * request for event identifiers, which is signed and checked against its schema.
 */
#include "eventos_stub_teste.h"
#include "fis_quillon_lote.h"
#include "fis_quillon_retornos.h"

#include "xml/xml_schema.h"

namespace {

using namespace fiscal::events;
using fiscal::test::ComponenteEventos;
using fiscal::test::mensagemDaExcecao;
using fiscal::test::s2220Assinado;
using fiscal::test::textoAssinadoDe;

// The places stand for the group, the employer's registration type and its number. The transmitter
// is fixed and has to agree with identificar. Callers pass the three values to a single arg call,
// which fills them in one pass, so a percent sign inside a value would not be taken for a place.
const QString kCabecalho = QStringLiteral(
    "<eSocial xmlns=\"http://www.esocial.gov.br/schema/lote/eventos/envio/v1_1_1\"><envioLoteEventos grupo=\"%1\">"
    "<ideEmpregador><tpInsc>%2</tpInsc><nrInsc>%3</nrInsc></ideEmpregador>"
    "<ideTransmissor><tpInsc>1</tpInsc><nrInsc>98765432000199</nrInsc></ideTransmissor><eventos>");
const QString kRodape = QStringLiteral("</eventos></envioLoteEventos></eSocial>");

// With a one-digit sequence the Id has 36 characters, 35 fixed and one added. A sequence above 9
// would make it longer.
QString idDe(int sequencial)
{
    return QStringLiteral("ID112345678000000202403051407090000") + QString::number(sequencial);
}

// The blank after the opening tag belongs to the expected output. The comparisons are exact, so it
// has to change together with the writer.
QString evento(const QString& id, const QString& xml)
{
    return QStringLiteral("<evento Id=\"") + id + QStringLiteral("\"> ") + xml + QStringLiteral("</evento>");
}

// The employer's number is given with all 14 digits. Whether the batch shortens it depends on the
// type and on the public body flag, which is why both are parameters.
void identificar(TLoteEventos& lote, tpTpInsc tipo, bool orgaoPublico)
{
    lote.IdeEmpregador.TpInsc = tipo;
    lote.IdeEmpregador.NrInsc = QStringLiteral("12345678000100");
    lote.IdeEmpregador.OrgaoPublico = orgaoPublico;
    lote.IdeTransmissor.TpInsc = tpTpInsc::tiCNPJ;
    lote.IdeTransmissor.NrInsc = QStringLiteral("98765432000199");
}

// Puts a ready text straight into a new item, so a test controls exactly what the batch will wrap.
void tomar(TQuillonEventoCollection& colecao, const QString& xml)
{
    colecao.New().Evento().SetXML(xml);
}

TEST(QuillonLote, TwoSignedEventsMakeTheExactBatchThatValidates)
{
    ComponenteEventos comp;
    const QString s1 = s2220Assinado(comp.quillon, 1);
    const QString s2 = s2220Assinado(comp.quillon, 2);
    tomar(comp.eventos().NaoPeriodicos().S2220(), s1);
    tomar(comp.eventos().NaoPeriodicos().S2220(), s2);
    TLoteEventos lote(&comp.quillon);
    identificar(lote, tpTpInsc::tiCNPJ, false);
    // Also fills the batch's own list from the component's collections, which is why Count below
    // is 2 although nothing was added to the batch directly.
    lote.GerarXML(TQuillonGrupo::egNaoPeriodicos);
    // The events appear in the order they were added, each wrapped with the Id found in its own
    // text. The employer's 12345678000100 is written as 12345678.
    EXPECT_EQ(lote.XML, kCabecalho.arg(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("12345678"))
                            + evento(idDe(1), s1) + evento(idDe(2), s2) + kRodape);
    EXPECT_EQ(lote.Count(), 2);
    EXPECT_TRUE(lote.Validar()) << lote.ErroValidacao().toStdString();
}

TEST(QuillonLote, GroupEmployerNumberAndLeftOutEvents)
{
    struct Caso {
        const char* nome;
        TQuillonGrupo grupo;
        tpTpInsc tipo;
        bool orgaoPublico;
        bool comS2555;
        const char* grupoEsperado;
        const char* tpInsc;
        const char* nrInsc;
    };
    // A CNPJ is cut to its first eight digits, 12345678000100 becoming 12345678, unless the
    // employer is a public body. With the CPF type nothing is cut, even though the number given
    // here has 14 digits. The S-2555 case has an event in its collection and must still give an
    // empty batch.
    const Caso casos[] = {
        {"empty set", TQuillonGrupo::egIniciais, tpTpInsc::tiCNPJ, false, false, "1", "1", "12345678"},
        {"S-2555 left out", TQuillonGrupo::egNaoPeriodicos, tpTpInsc::tiCNPJ, false, true, "2", "1", "12345678"},
        {"public body", TQuillonGrupo::egPeriodicos, tpTpInsc::tiCNPJ, true, false, "3", "1", "12345678000100"},
        {"CPF", TQuillonGrupo::egPeriodicos, tpTpInsc::tiCPF, false, false, "3", "2", "12345678000100"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new component for each case keeps the S-2555 event of one case out of the next.
        ComponenteEventos comp;
        if (c.comS2555)
            tomar(comp.eventos().NaoPeriodicos().S2555(), textoAssinadoDe(QStringLiteral("evtConsolidContProc"), idDe(1)));
        // With this setting off, GerarXML does not raise for a batch the schema refuses, so the
        // text can be compared in each case.
        comp.quillon.Configuracoes().Geral().SetExibirErroSchema(false);
        TLoteEventos lote(&comp.quillon);
        identificar(lote, c.tipo, c.orgaoPublico);
        lote.GerarXML(c.grupo);
        EXPECT_EQ(lote.XML, kCabecalho.arg(QLatin1String(c.grupoEsperado), QLatin1String(c.tpInsc),
                                           QLatin1String(c.nrInsc))
                                + kRodape);
        EXPECT_EQ(lote.Count(), 0);
    }
}

// The group comes from the argument alone. The S-2220 event sits in the non-periodic collection,
// yet the batch says group 3 and still contains it: the argument neither follows the events nor
// filters them.
TEST(QuillonLote, TheGroupGivenIsWrittenWhateverTheEvents)
{
    ComponenteEventos comp;
    const QString s1 = s2220Assinado(comp.quillon, 1);
    tomar(comp.eventos().NaoPeriodicos().S2220(), s1);
    TLoteEventos lote(&comp.quillon);
    identificar(lote, tpTpInsc::tiCNPJ, false);
    lote.GerarXML(TQuillonGrupo::egPeriodicos);
    EXPECT_EQ(lote.XML, kCabecalho.arg(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("12345678"))
                            + evento(idDe(1), s1) + kRodape);
}

TEST(QuillonLote, TextsAreCutOnTheClosingRootTag)
{
    const QString declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const QString a = QStringLiteral("<eSocial><evtMonit Id=\"ID1123456780000002024030514070900001\"/></eSocial>");
    const QString b = QStringLiteral("<eSocial><evtMonit/></eSocial>");
    ComponenteEventos comp;
    TLoteEventos lote(&comp.quillon);
    // Without a closing root tag there is nothing to cut on, so the answer is false and no item is
    // added.
    EXPECT_FALSE(lote.LoadFromString(QStringLiteral("<eSocial><evtMonit Id=\"ID1\"/>")));
    EXPECT_EQ(lote.Count(), 0);
    // Two documents in one text: the blanks between them are dropped, each declaration stays with
    // the document after it, and the trailing word, which no closing tag follows, makes no item.
    EXPECT_TRUE(lote.LoadFromString(declaracao + a + QStringLiteral("\n \r\n") + declaracao + b + QStringLiteral(" resto")));
    ASSERT_EQ(lote.Count(), 2);
    EXPECT_EQ(lote[0].XML(), declaracao + a);
    EXPECT_EQ(lote[1].XML(), declaracao + b);
    // The item's reader holds the same text as the item, so it can be read without being handed
    // over again.
    EXPECT_EQ(lote[0].Leitor().Arquivo, declaracao + a);
    EXPECT_EQ(lote[0].IDEvento(), QStringLiteral("ID1123456780000002024030514070900001"));
    EXPECT_EQ(lote[1].IDEvento(), QString());
    // A short or odd Id keeps only the digits of its 38 characters.
    lote[1].SetXML(QStringLiteral("<e Id=\"ID12\"><x>345</x></e>"));
    // The 38 characters run past the closing quote into the next element. The digits 12 of the Id
    // and 345 of that element's text are kept, which gives ID12345.
    EXPECT_EQ(lote[1].IDEvento(), QStringLiteral("ID12345"));
    // The Id of an employer with an alphanumeric CNPJ keeps its letters.
    lote[1].SetXML(QStringLiteral("<eSocial><evtMonit Id=\"ID112ABC3450000002024030514070900001\"/></eSocial>"));
    EXPECT_EQ(lote[1].IDEvento(), QStringLiteral("ID112ABC3450000002024030514070900001"));
}

TEST(QuillonLote, SettingsValuesAreEscapedAndDeclarationsDropped)
{
    ComponenteEventos comp;
    comp.quillon.Configuracoes().Geral().SetExibirErroSchema(false);
    const QString declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const QString corpo = textoAssinadoDe(QStringLiteral("evtMonit"), idDe(1));
    tomar(comp.eventos().NaoPeriodicos().S2220(), corpo);
    TLoteEventos lote(&comp.quillon);
    identificar(lote, tpTpInsc::tiCPF, false);
    // Holds the five characters that XML reserves. The apostrophe is expected as a numeric
    // reference and the other four as named ones, and the exact comparison depends on that choice.
    lote.IdeEmpregador.NrInsc = QStringLiteral("1<2&\"'>");
    lote.GerarXML(TQuillonGrupo::egNaoPeriodicos);
    EXPECT_EQ(lote.XML, kCabecalho.arg(QStringLiteral("2"), QStringLiteral("2"),
                                       QStringLiteral("1&lt;2&amp;&quot;&#39;&gt;"))
                            + evento(idDe(1), corpo) + kRodape);
    // An event without an Id is wrapped with an empty one.
    const QString semId = QStringLiteral("<eSocial><evtMonit></evtMonit><Signature></Signature></eSocial>");
    tomar(comp.eventos().NaoPeriodicos().S2220(), semId);
    lote.GerarXML(TQuillonGrupo::egNaoPeriodicos);
    // Only the end is compared, which is where the event added last must be. The first event was
    // already checked above.
    EXPECT_TRUE(lote.XML.endsWith(evento(QString(), semId) + kRodape)) << lote.XML.toStdString();
    // An item's declaration stays in the item and leaves the document.
    lote.Clear();
    // The batch still held the items collected by GerarXML, so it is cleared first to make item 0
    // the text loaded here.
    lote.LoadFromString(declaracao + corpo);
    EXPECT_EQ(lote[0].XML(), declaracao + corpo);
}

TEST(QuillonLote, AnInvalidBatchRaisesOnlyWhenTheSettingsSaySo)
{
    // The same invalid batch is built under both settings. One raises and the other stays silent,
    // but both must leave the same text in XML.
    for (const bool exibir : {true, false}) {
        SCOPED_TRACE(exibir);
        ComponenteEventos comp;
        comp.quillon.Configuracoes().Geral().SetExibirErroSchema(exibir);
        TLoteEventos lote(&comp.quillon);
        identificar(lote, tpTpInsc::tiCNPJ, true);
        // As a public body the employer's number is written uncut, so these four digits reach the
        // document as they are and the schema refuses them.
        lote.IdeEmpregador.NrInsc = QStringLiteral("1234");
        const QString esperado =
            kCabecalho.arg(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1234")) + kRodape;
        if (exibir) {
            const QString msg = mensagemDaExcecao<EFisQuillonException>([&] { lote.GerarXML(TQuillonGrupo::egIniciais); });
            EXPECT_TRUE(msg.startsWith(QStringLiteral("Houve erro na validação do Lote: "))) << msg.toStdString();
            EXPECT_TRUE(msg.contains(QStringLiteral("nrInsc"))) << msg.toStdString();
            // The exception carries the whole validation message after its prefix, and
            // ErroValidacao can still be read once the exception has been caught.
            EXPECT_EQ(msg, QStringLiteral("Houve erro na validação do Lote: ") + lote.ErroValidacao());
        } else {
            lote.GerarXML(TQuillonGrupo::egIniciais);
            // Without the exception, calling Validar is how the caller learns that the batch was
            // refused.
            EXPECT_FALSE(lote.Validar());
        }
        // Also holds after the exception, so the text has to be stored before validation can
        // raise.
        EXPECT_EQ(lote.XML, esperado);
    }
}

TEST(QuillonLote, TheIdentifierRequestOfACnpjRootIsWrittenWithItsAlertAndValidatesSigned)
{
    ComponenteEventos comp;
    TConsultaIdentEvt req;
    // The namespace is put together from the configured root and the path of the request. It
    // becomes the xmlns of the root element in the text expected below.
    req.SoapEnvelope = comp.quillon.Configuracoes().Servicos().NamespaceRaiz()
                       + QStringLiteral("/schema/consulta/identificadores-eventos/trabalhador/v1_0_0");
    req.tpInsc = QStringLiteral("1");
    req.nrInsc = QStringLiteral("12345678");
    req.cpfTrab = QStringLiteral("12345678909");
    req.dtIni = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    req.dtFim = QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59));
    // False here means that an alert was recorded, not that nothing was written: the complete
    // document is in ArquivoFormatoXML all the same.
    EXPECT_FALSE(req.GerarXML());
    ASSERT_EQ(req.Gerador.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(req.Gerador.ListaDeAlertas[0].contains(QStringLiteral("Tamanho menor que o mínimo permitido")))
        << req.Gerador.ListaDeAlertas[0].toStdString();
    EXPECT_TRUE(req.Gerador.ListaDeAlertas[0].contains(QStringLiteral("XXX")));
    EXPECT_EQ(req.Gerador.ArquivoFormatoXML,
              QStringLiteral("<eSocial xmlns=\"http://www.esocial.gov.br/schema/consulta/identificadores-eventos/"
                             "trabalhador/v1_0_0\"><consultaIdentificadoresEvts><ideEmpregador><tpInsc>1</tpInsc>"
                             "<nrInsc>12345678</nrInsc></ideEmpregador><consultaEvtsTrabalhador>"
                             "<cpfTrab>12345678909</cpfTrab><dtIni>2024-01-01T00:00:00</dtIni>"
                             "<dtFim>2024-01-31T23:59:59</dtFim></consultaEvtsTrabalhador>"
                             "</consultaIdentificadoresEvts></eSocial>"));
    // Written again, the request starts afresh.
    req.GerarXML();
    EXPECT_EQ(req.Gerador.ListaDeAlertas.size(), 1);
    // The signature is added before validation, because it is the signed document that has to
    // match the schema.
    const QByteArray assinado = comp.quillon.SSL().Assinar(req.Gerador.ArquivoFormatoXML.toUtf8(), QStringLiteral("eSocial"),
                                                           QStringLiteral("consultaIdentificadoresEvts"), QString());
    const auto r = fiscal::xml::validateWithSchema(assinado, QStringLiteral(FISCAL_SCHEMAS_DIR),
                                                   QStringLiteral("ConsultaIdentificadoresEventosTrabalhador-v1_0_0.xsd"));
    EXPECT_TRUE(r.valid) << r.message.toStdString();
}

}  // namespace
