/*
 * Follows events through the containers that hold them by kind: made or loaded from text,
 * generated, signed, validated, saved to files and listed. A kind creates the plain event base
 * unless a test registers a class for it, and that registration is shared state which has to be
 * put back, as have the totalizer factories. The operations run in container, collection and index
 * order and stop at the first failure. Stub events count what is done to them, so the tests can
 * tell which ones were reached.
 */
#include "eventos_stub_teste.h"

#include "fis_quillon_containers.h"
#include "fis_quillon_eventos_totalizador.h"
#include "xml/xml_signature.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

using namespace fiscal::events;
using fiscal::test::ComponenteEventos;
using fiscal::test::EventosRegistrados;
using fiscal::test::TEventoStub;
using fiscal::test::mensagemDaExcecao;
using fiscal::test::textoAssinadoDe;

const QString kIdA = QStringLiteral("ID1123456780000002024030514070900001");
const QString kIdB = QStringLiteral("ID1123456780000002024030514070900002");

// Turns the container's enumerator into the matching member of eventos. The switch has no default,
// so a compiler can warn about a new enumerator, and Periodicos leaves it by break so that the
// function ends in a return on every path.
TContainerEventosQuillon& containerDe(TEventos& eventos, TContainerQuillon grupo)
{
    switch (grupo) {
    case TContainerQuillon::Iniciais: return eventos.Iniciais();
    case TContainerQuillon::Tabelas: return eventos.Tabelas();
    case TContainerQuillon::NaoPeriodicos: return eventos.NaoPeriodicos();
    case TContainerQuillon::Periodicos: break;
    }
    return eventos.Periodicos();
}

// Every kind of the table has its collection in its own container and in
// no other, creates items of its kind holding the event base, and is
// validated against the schema the layout tables give it.
TEST(QuillonContainers, EachKindHasItsCollectionInItsContainerOnly)
{
    ComponenteEventos comp;
    TEventos& eventos = comp.eventos();
    // Counts the table's rows per container, indexed by the enumerator's position; the braces
    // start all four at zero.
    int porGrupo[4] = {};
    for (const TLinhaEventoContainer& linha : kEventosContainers) {
        SCOPED_TRACE(linha.Propriedade);
        ++porGrupo[static_cast<int>(linha.Container)];
        // The property's name must follow from the kind: "S-2220" without its first two characters
        // is "2220", and "S" in front gives "S2220".
        EXPECT_EQ(QStringLiteral("S") + TipoEventoToStr(linha.TipoEvento).mid(2), QString::fromUtf8(linha.Propriedade));
        // The schema in the table is the one for layout S-1.2, so a change of that layout's schema
        // names must reach both places.
        EXPECT_EQ(linha.Schema, TipoEventoToSchemaQuillon(linha.TipoEvento, TVersaoQuillon::veS01_02_00));
        for (const TContainerQuillon grupo : {TContainerQuillon::Iniciais, TContainerQuillon::Tabelas,
                                              TContainerQuillon::NaoPeriodicos, TContainerQuillon::Periodicos}) {
            TQuillonEventoCollection* colecao = containerDe(eventos, grupo).Colecao(linha.TipoEvento);
            if (grupo != linha.Container) {
                // A container answers null for a kind it does not hold, so callers of Colecao have
                // to check before using the result.
                EXPECT_EQ(colecao, nullptr);
                continue;
            }
            ASSERT_NE(colecao, nullptr);
            TQuillonCollectionItem& item = colecao->New();
            EXPECT_EQ(item.TipoEvento(), linha.TipoEvento);
            // typeid on a reference to a polymorphic object gives its real class; with nothing
            // registered that must be the base itself and no derived class.
            EXPECT_EQ(typeid(item.Evento()), typeid(TQuillonEvento));
            EXPECT_TRUE(item.Evento().XML().isEmpty());
        }
    }
    // The four counts add up to the total checked below, 2 + 9 + 29 + 13 = 53, because the loop
    // made one item for each row.
    EXPECT_EQ(porGrupo[0], 2);
    EXPECT_EQ(porGrupo[1], 9);
    EXPECT_EQ(porGrupo[2], 29);
    EXPECT_EQ(porGrupo[3], 13);
    EXPECT_EQ(eventos.Count(), 53);
    // The properties reach the same collections.
    EXPECT_EQ(&eventos.Iniciais().S1005(), eventos.Iniciais().Colecao(TTipoEvento::teS1005));
    // Addresses are compared, since an equal but separate collection would lose whatever is added
    // through the other route.
    EXPECT_EQ(&eventos.NaoPeriodicos().S2220(), eventos.NaoPeriodicos().Colecao(TTipoEvento::teS2220));
    EXPECT_EQ(&eventos.Periodicos().S1300(), eventos.Periodicos().Colecao(TTipoEvento::teS1300));
    EXPECT_EQ(eventos.Tabelas().S1060().Count(), 1);
    eventos.Clear();
    EXPECT_EQ(eventos.Count(), 0);
}

TEST(QuillonContainers, AKindTakesTheClassItIsGivenUntilItIsPutBack)
{
    ComponenteEventos comp;
    {
        // The inner block limits the registration: when registro is destroyed at its end the kind
        // goes back to the plain base.
        auto registro = EventosRegistrados::De({TTipoEvento::teS2240});
        TQuillonCollectionItem& item = comp.eventos().NaoPeriodicos().S2240().New();
        EXPECT_NO_THROW(item.Evento<TEventoStub>());
        // Asking for a class the event does not have raises a message with the kind, instead of
        // giving back a wrong reference.
        EXPECT_EQ(mensagemDaExcecao<EFisException>([&] { item.Evento<fiscal::test::TEvtMonitTeste>(); }),
                  QStringLiteral("O evento do tipo S-2240 não é da classe esperada."));
    }
    // The item made inside the block keeps its class; what changes back is the class of items
    // created from here on.
    EXPECT_EQ(typeid(comp.eventos().NaoPeriodicos().S2240().New().Evento()), typeid(TQuillonEvento));
    // S-5001 comes back in answers as a totalizer and belongs to no container, so registering an
    // event class for it is refused.
    EXPECT_EQ(mensagemDaExcecao<EFisException>([] { RegistrarEvento<TEventoStub>(TTipoEvento::teS5001); }),
              QStringLiteral("Nenhum contêiner guarda eventos do tipo S-5001."));
}

TEST(QuillonContainers, SavedEventsAreNamedByIdKindAndIndexAndListed)
{
    auto registro = EventosRegistrados::De({TTipoEvento::teS2220, TTipoEvento::teS1000});
    ComponenteEventos comp;
    TEventos& eventos = comp.eventos();
    // A container without events writes nothing, not even its folder.
    eventos.SaveToFiles();
    EXPECT_TRUE(eventos.Gerados().Empty());
    EXPECT_FALSE(QFileInfo::exists(ComponenteEventos::PastaEventos()));

    TNaoPeriodicos& nao = eventos.NaoPeriodicos();
    // Both texts go into the same collection, where their positions 0 and 1 become the last part
    // of the file names.
    ASSERT_TRUE(nao.LoadFromString(fiscal::test::s2220Assinado(comp.quillon, 1)));
    ASSERT_TRUE(nao.LoadFromString(fiscal::test::s2220Assinado(comp.quillon, 2)));
    // An event whose Id is empty: its name starts with the hyphen.
    eventos.Iniciais().S1000().New().Evento().SetXML(QStringLiteral("<eSocial><Signature/></eSocial>"));
    eventos.SaveToFiles();

    const QString pasta = ComponenteEventos::PastaEventos() + u'/';
    struct Esperado {
        TTipoEvento tipo;
        QString nome;
        QString id;
    };
    // S-1000 was added last but is expected first, as Iniciais is saved before NaoPeriodicos. The
    // index counts within a collection, so both kinds start at 0.
    const Esperado esperados[] = {
        {TTipoEvento::teS1000, "-S-1000-0", ""},
        {TTipoEvento::teS2220, "1123456780000002024030514070900001-S-2220-0", kIdA.mid(2)},
        {TTipoEvento::teS2220, "1123456780000002024030514070900002-S-2220-1", kIdB.mid(2)},
    };
    // The earlier call saved nothing, so the three entries come from the second one; the count
    // must hold before the list is indexed.
    ASSERT_EQ(eventos.Gerados().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(esperados[i].nome.toStdString());
        const TGeradosCollectionItem& gerado = eventos.Gerados()[i];
        EXPECT_EQ(gerado.TipoEvento, esperados[i].tipo);
        // PathNome has no extension; whoever opens the file has to add ".xml", as the next checks
        // do.
        EXPECT_EQ(gerado.PathNome, pasta + esperados[i].nome);
        EXPECT_EQ(gerado.idEvento, esperados[i].id);
        EXPECT_EQ(fiscal::test::lerTexto(gerado.PathNome + QStringLiteral(".xml")), gerado.XML);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(gerado.PathNome + QStringLiteral(".xml")).constData(), &st), 0);
        // Event files carry personal data of workers, and just the owner may read or write them;
        // the folder checked below is 0700 for the same reason.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    EXPECT_EQ(eventos.Gerados()[1].XML, nao.S2220()[0].Evento().XML());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ComponenteEventos::PastaEventos()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // Exactly three files also means that no temporary one stays behind after writing.
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files).size(), 3);
}

// Only the digits of an Id reach the name: an Id read from an outside file
// cannot lead out of the events folder.
TEST(QuillonContainers, AnIdCannotLeadOutOfTheFolder)
{
    auto registro = EventosRegistrados::De({TTipoEvento::teS2220});
    ComponenteEventos comp;
    // The Id tries to climb two folders; after the other characters are dropped "7" is left, and
    // the file lands directly in the events folder.
    comp.eventos().NaoPeriodicos().LoadFromString(textoAssinadoDe(QStringLiteral("evtMonit"), QStringLiteral("../../7")));
    comp.eventos().SaveToFiles();
    ASSERT_EQ(comp.eventos().Gerados().Count(), 1);
    EXPECT_EQ(comp.eventos().Gerados()[0].PathNome, ComponenteEventos::PastaEventos() + QStringLiteral("/7-S-2220-0"));
}

// Which container takes a text is the event matrix's say for the layout.
TEST(QuillonContainers, ATextIsTakenOnlyByTheContainerOfItsKind)
{
    struct Caso {
        const char* oQue;
        TVersaoQuillon versao;
        QString elemento;
        int tomadoPor;  // the container's position, -1 for none
    };
    // The numbers follow the order of the containers array below: 0 Iniciais, 1 Tabelas, 2
    // NaoPeriodicos, 3 Periodicos. The first two rows differ in the layout alone, which decides
    // between refused and taken.
    const Caso casos[] = {
        {"S-2221 before its layout", TVersaoQuillon::veS01_01_00, "evtToxic", -1},
        {"S-2221 in its layout", TVersaoQuillon::veS01_02_00, "evtToxic", 2},
        {"S-1030, in no S-1 layout", TVersaoQuillon::veS01_02_00, "evtTabCargo", -1},
        {"S-1220, not identified", TVersaoQuillon::veS01_03_00, "evtInfoIR", -1},
        {"S-1005", TVersaoQuillon::veS01_02_00, "evtTabEstab", 0},
        {"S-1070", TVersaoQuillon::veS01_02_00, "evtTabProcesso", 1},
        {"S-1300, in no S-1 layout", TVersaoQuillon::veS01_02_00, "evtContrSindPatr", -1},
        {"S-1299", TVersaoQuillon::veS01_02_00, "evtFechaEvPer", 3},
        {"no Id at all", TVersaoQuillon::veS01_02_00, "", -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        // A new component for each row is needed because LoadFromString answers true for a refused
        // text once the container holds something, as the next test shows.
        ComponenteEventos comp;
        // The version has to be set before the text is loaded, since the kind is looked up for the
        // configured layout.
        comp.quillon.Configuracoes().Geral().SetVersaoDF(c.versao);
        TEventos& eventos = comp.eventos();
        const QString texto = c.elemento.isEmpty() ? QStringLiteral("<eSocial><Signature/></eSocial>")
                                                   : textoAssinadoDe(c.elemento, kIdA);
        TContainerEventosQuillon* containers[] = {&eventos.Iniciais(), &eventos.Tabelas(), &eventos.NaoPeriodicos(),
                                                  &eventos.Periodicos()};
        for (int i = 0; i < 4; ++i) {
            // With -1 the comparison is false at all four positions, so the row expects every
            // container to refuse the text.
            EXPECT_EQ(containers[i]->LoadFromString(texto), i == c.tomadoPor) << "container " << i;
            EXPECT_EQ(containers[i]->Count(), i == c.tomadoPor ? 1 : 0) << "container " << i;
        }
    }
}

TEST(QuillonContainers, ATextNotTakenStillAnswersTrueWhenTheContainerHoldsEvents)
{
    ComponenteEventos comp;
    TNaoPeriodicos& nao = comp.eventos().NaoPeriodicos();
    ASSERT_TRUE(nao.LoadFromString(textoAssinadoDe(QStringLiteral("evtAfastTemp"), kIdA)));
    // The answer says that the container holds events, not that this text was taken. A caller who
    // needs to know the latter has to use Tomar, which answers false for the same text.
    EXPECT_TRUE(nao.LoadFromString(textoAssinadoDe(QStringLiteral("evtTabEstab"), kIdB)));
    EXPECT_FALSE(nao.Tomar(textoAssinadoDe(QStringLiteral("evtTabEstab"), kIdB)));
    EXPECT_EQ(nao.Count(), 1);
    EXPECT_EQ(nao.S2230()[0].Evento().Id, kIdA);
}

// The hand-written S-2240 is signed, validated and read back as it is taken
// in; a kind that is not read back is only stored.
TEST(QuillonContainers, AnImportedS2240IsSignedValidatedAndReadBack)
{
    auto registro = EventosRegistrados::De({TTipoEvento::teS2240, TTipoEvento::teS2230});
    ComponenteEventos comp;
    TNaoPeriodicos& nao = comp.eventos().NaoPeriodicos();
    // The text comes in without a signature, which makes the container sign and validate it; the
    // later S-2230 text arrives already signed.
    ASSERT_TRUE(nao.LoadFromString(fiscal::test::s2240SemAssinatura()));
    ASSERT_EQ(nao.Count(), 1);
    auto& evento = nao.S2240()[0].Evento<TEventoStub>();
    EXPECT_EQ(evento.Id, kIdB);
    EXPECT_TRUE(evento.XML().contains(QStringLiteral("<SignatureValue>")));
    EXPECT_EQ(evento.XMLAssinado, evento.XML());
    // The event is read once, and the text it read is the final signed one, so its fields match
    // what will be sent.
    EXPECT_EQ(evento.Leituras, 1);
    EXPECT_EQ(evento.Lido, evento.XML());
    // Checks the signature itself against the test CA, since the presence of the elements would
    // not prove that the text still matches its digest.
    const auto verificacao = fiscal::xml::verifyEnveloped(evento.XML().toUtf8(), {fiscal::test::testPki().caPem});
    EXPECT_TRUE(verificacao.valid) << verificacao.message.toStdString();

    // The stub is registered for S-2230 as well, just so that its counter can show that no
    // read-back took place.
    ASSERT_TRUE(nao.LoadFromString(textoAssinadoDe(QStringLiteral("evtAfastTemp"), kIdA)));
    EXPECT_EQ(nao.Count(), 2);
    EXPECT_EQ(nao.S2230()[0].Evento<TEventoStub>().Leituras, 0);
}

// The container checks what the read-back answers: a reader that fails
// raises its message, and the item stays held with its text.
TEST(QuillonContainers, AReadBackThatFailsRaisesItsMessage)
{
    auto registro = EventosRegistrados::De({TTipoEvento::teS2240});
    ComponenteEventos comp;
    TNaoPeriodicos& nao = comp.eventos().NaoPeriodicos();
    // The message is static and would make the read-back of other stub events fail too, so it is
    // cleared right after the call, before an assertion can end the test.
    TEventoStub::FalhaDeLeitura = QStringLiteral("grupo infoExpRisco ilegível");
    const QString mensagem =
        mensagemDaExcecao<EFisQuillonException>([&] { nao.LoadFromString(fiscal::test::s2240SemAssinatura()); });
    TEventoStub::FalhaDeLeitura.clear();
    EXPECT_EQ(mensagem, QStringLiteral("grupo infoExpRisco ilegível"));
    // Raising does not undo the load: a caller who catches the message finds the item still in the
    // container and has to remove it if it is not wanted.
    ASSERT_EQ(nao.Count(), 1);
    EXPECT_EQ(nao.S2240()[0].Evento<TEventoStub>().Leituras, 1);
}

TEST(QuillonContainers, AnUnsignedTextThatFailsValidationStaysHeld)
{
    auto registro = EventosRegistrados::De({TTipoEvento::teS2240});
    ComponenteEventos comp;
    TNaoPeriodicos& nao = comp.eventos().NaoPeriodicos();
    // Takes out the worker's number, which the schema requires; the rest of the text stays valid,
    // so the failure has this single cause.
    const QString semCpf = fiscal::test::s2240SemAssinatura().remove(QStringLiteral("<cpfTrab>12345678909</cpfTrab>"));
    const QString mensagem = mensagemDaExcecao<EFisQuillonException>([&] { nao.LoadFromString(semCpf); });
    // The message names the schema used, S-2240's for layout S-1.2.
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Falha na validação dos dados do evento: evtExpRisco-v_S_01_02_00")))
        << mensagem.toStdString();
    ASSERT_EQ(nao.Count(), 1);
    const auto& evento = nao.S2240()[0].Evento<TEventoStub>();
    EXPECT_TRUE(evento.XML().contains(QStringLiteral("<evtExpRisco Id=\"") + kIdB));
    // Reading back comes after validation, so a text that fails there is held but its fields were
    // not filled from it.
    EXPECT_EQ(evento.Leituras, 0);
}

// Every operation stops at the first event that fails, in container,
// collection and index order.
TEST(QuillonContainers, AFailedGenerationStopsTheRestUntouched)
{
    auto registro = EventosRegistrados::De({TTipoEvento::teS2220, TTipoEvento::teS2240, TTipoEvento::teS1010});
    ComponenteEventos comp;
    TEventos& eventos = comp.eventos();
    // The items are made in another order than they are processed, S-2240 first, so creation order
    // cannot pass for operation order. The pointers are kept while more items are added, which
    // needs collections that do not move their events.
    TEventoStub* ordem[] = {
        &eventos.NaoPeriodicos().S2240().New().Evento<TEventoStub>(),
        &eventos.Tabelas().S1010().New().Evento<TEventoStub>(),
        &eventos.NaoPeriodicos().S2220().New().Evento<TEventoStub>(),
        &eventos.NaoPeriodicos().S2220().New().Evento<TEventoStub>(),
    };
    // In operation order: S-1010 (tables), then S-2220 #0, S-2220 #1, S-2240.
    ordem[2]->Falhar = true;
    // The Id is put at the head of the raised message, which lets the user find the failing event.
    ordem[2]->Id = kIdA;
    EXPECT_EQ(mensagemDaExcecao<EFisException>([&] { eventos.Gerar(); }),
              QStringLiteral("ID: ") + kIdA + QStringLiteral("\r\n falha de teste"));
    // S-1010 ran and S-2220 #0 ran and failed, hence 1 and 1; S-2220 #1 and S-2240 come later in
    // the order and stay at 0.
    EXPECT_EQ(ordem[1]->Geracoes, 1);
    EXPECT_EQ(ordem[2]->Geracoes, 1);
    EXPECT_EQ(ordem[3]->Geracoes, 0);
    EXPECT_EQ(ordem[0]->Geracoes, 0);
}

// The whole road with a real writer: generated, signed once, validated.
// Signing again leaves a signed text as it is: a second signature would
// make it invalid.
TEST(QuillonContainers, GeneratedEventsAreSignedOnceAndValidate)
{
    auto registro = EventosRegistrados::De<fiscal::test::TEvtMonitTeste>({TTipoEvento::teS2220});
    ComponenteEventos comp;
    TEventos& eventos = comp.eventos();
    eventos.NaoPeriodicos().S2220().New().Evento<fiscal::test::TEvtMonitTeste>().Sequencial = 1;
    eventos.NaoPeriodicos().S2220().New().Evento<fiscal::test::TEvtMonitTeste>().Sequencial = 2;
    // One call generates, signs and validates; the steps are repeated one by one below on the
    // finished texts.
    ASSERT_NO_THROW(eventos.GerarXMLs());
    // Kept as a value of its own, so the last check compares the text with what it was before the
    // second signing.
    const QString assinado = eventos.NaoPeriodicos().S2220()[1].Evento().XML();
    // The space after the name keeps elements such as SignatureValue out of the count.
    EXPECT_EQ(assinado.count(QStringLiteral("<Signature ")), 1);
    // The signature points at the event by its Id, so a changed Id would leave the reference
    // without a target.
    EXPECT_TRUE(assinado.contains(QStringLiteral("<Reference URI=\"#ID1123456780000002024030514070900002\">")));
    EXPECT_NO_THROW(eventos.Assinar());
    EXPECT_NO_THROW(eventos.Validar());
    EXPECT_EQ(eventos.NaoPeriodicos().S2220()[1].Evento().XML(), assinado);
}

// The totalizers the answers carry: each of the four kinds gets a holder of
// its document until a reader class is given, and a document is read only
// when it changes.
TEST(QuillonContainers, TotalizersAreHeldByKindAndReadWhenTheirTextChanges)
{
    // A reader that just counts its readings; it inherits the base's constructor so that the
    // factory below can pass it the kind.
    struct Leitor : TTotalizadorQuillon {
        using TTotalizadorQuillon::TTotalizadorQuillon;
        int leituras = 0;
        void LerXML() override { ++leituras; }
    };
    for (const TTipoEvento tipo : {TTipoEvento::teS5001, TTipoEvento::teS5002, TTipoEvento::teS5011,
                                   TTipoEvento::teS5012}) {
        SCOPED_TRACE(TipoEventoToStr(tipo).toStdString());
        const auto simples = CriarTotalizador(tipo);
        ASSERT_NE(simples, nullptr);
        EXPECT_EQ(simples->GetTipoEvento(), tipo);
        simples->SetXml(QStringLiteral("<eSocial/>"));
        EXPECT_EQ(simples->GetXml(), QStringLiteral("<eSocial/>"));
        // GetEvento gives null when the object is not of the class asked for; unlike Evento<T> of
        // the containers it does not raise.
        EXPECT_EQ(simples->GetEvento<Leitor>(), nullptr);

        // Registering returns the factory that was there before. It is kept so that this shared
        // registration can be undone at the end of the pass.
        TFabricaTotalizador anterior = RegistrarTotalizador(tipo, [tipo] { return std::make_shared<Leitor>(tipo); });
        const auto lido = CriarTotalizador(tipo);
        Leitor* leitor = lido->GetEvento<Leitor>();
        ASSERT_NE(leitor, nullptr);
        lido->SetXml(QStringLiteral("<a/>"));
        lido->SetXml(QStringLiteral("<a/>"));
        lido->SetXml(QStringLiteral("<b/>"));
        // Three texts are set but two readings happen: "<a/>" is read, the same text again is
        // skipped, and "<b/>" is read.
        EXPECT_EQ(leitor->leituras, 2);
        // Put back for the sake of the tests that follow in the same process, and the next line
        // proves that a plain holder is made again.
        RegistrarTotalizador(tipo, std::move(anterior));
        EXPECT_EQ(CriarTotalizador(tipo)->GetEvento<Leitor>(), nullptr);
    }
    // Asking for a kind that is no totalizer just gives null, while registering a reader for one,
    // as below, raises an error that names the kind.
    EXPECT_EQ(CriarTotalizador(TTipoEvento::teS2220), nullptr);
    EXPECT_EQ(mensagemDaExcecao<EFisException>([] { RegistrarTotalizador(TTipoEvento::teS5003, {}); }),
              QStringLiteral("O tipo S-5003 não é um totalizador."));
}

}  // namespace
