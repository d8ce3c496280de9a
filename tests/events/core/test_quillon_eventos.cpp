/*
 * Loads whole sets of events from text and files and checks what ends up in the set, in the list
 * of saved events and on disk. A text is cut into single events, either from a batch document or
 * from events laid end to end, and each is offered to the containers until one takes it. With
 * saving on, the load also writes the events and fills Gerados, which must end as a separate save
 * would leave it. Stub events record the files they were asked to write, so a double write is seen
 * even when it leaves just one file.
 */
#include "eventos_stub_teste.h"

#include <QDir>

namespace {

using namespace fiscal::events;
using fiscal::test::ComponenteEventos;
using fiscal::test::EventosRegistrados;
using fiscal::test::TEventoStub;
using fiscal::test::mensagemDaExcecao;
using fiscal::test::s2220Assinado;
using fiscal::test::textoAssinadoDe;

// Works for 1 to 9 only: four zeros and one digit make the five-digit sequence, as in 00007 for 7.
// A two-digit number would give 37 characters.
QString idDe(int sequencial)
{
    return QStringLiteral("ID112345678000000202403051407090000") + QString::number(sequencial);
}

// A batch document as the batch writes it, each event inside its `evento`.
QString lote(const QStringList& eventos, const QString& tagEventos = QStringLiteral("eventos"))
{
    QString s = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<eSocial xmlns=\"http://www.esocial.gov.br/schema/lote/eventos/envio/v1_1_1\">\n"
        "<envioLoteEventos grupo=\"2\"><ideEmpregador><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideEmpregador>"
        "<ideTransmissor><tpInsc>1</tpInsc><nrInsc>12345678000100</nrInsc></ideTransmissor>\n<");
    s += tagEventos + QStringLiteral(">\n");
    for (int i = 0; i < eventos.size(); ++i)
        s += QStringLiteral("  <evento Id=\"%1\">%2</evento>\n").arg(idDe(i + 1), eventos[i]);
    s += QStringLiteral("</") + tagEventos + QStringLiteral(">\n</envioLoteEventos>\n</eSocial>\n");
    return s;
}

QStringList idsDe(TQuillonEventoCollection& colecao)
{
    QStringList ids;
    for (TQuillonCollectionItem& item : colecao)
        ids << item.Evento().Id;
    return ids;
}

TEST(QuillonEventos, ABatchOffersEachOfItsEventsAndAnswersForTheLast)
{
    struct Caso {
        const char* oQue;
        QString tagEventos;
        QString terceiro;
        bool resultado;
        int quantos;
    };
    // The return value is that of the last event, not of the batch as a whole. In the second and
    // fourth cases two events are loaded and kept, and the answer is still false.
    const Caso casos[] = {
        {"the third is taken", "eventos", textoAssinadoDe("evtExpRisco", idDe(3)), true, 3},
        {"the third is of no container", "eventos", textoAssinadoDe("evtTabCargo", idDe(3)), false, 2},
        {"a prefix and letter case on eventos", "lote:EVENTOS xmlns:lote=\"urn:lote\"",
         textoAssinadoDe("evtExpRisco", idDe(3)), true, 3},
        {"an evento without the root element offers an empty text", "eventos", "<evtExpRisco Id=\"x\"/>", false, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        ComponenteEventos comp;
        // The opening tag may carry a namespace declaration that a closing tag cannot have. The
        // part before the first blank, "lote:EVENTOS" in the third case, is used to close it.
        const QString fecho = c.tagEventos.section(u' ', 0, 0);
        QString texto = lote({textoAssinadoDe("evtMonit", idDe(1)), textoAssinadoDe("evtTabRubrica", idDe(2)), c.terceiro});
        texto.replace(QStringLiteral("<eventos>"), u'<' + c.tagEventos + u'>');
        texto.replace(QStringLiteral("</eventos>"), QStringLiteral("</") + fecho + u'>');
        EXPECT_EQ(comp.eventos().LoadFromString(texto), c.resultado);
        EXPECT_EQ(comp.eventos().Count(), c.quantos);
        EXPECT_EQ(idsDe(comp.eventos().NaoPeriodicos().S2220()), QStringList{idDe(1)});
        EXPECT_EQ(idsDe(comp.eventos().Tabelas().S1010()), QStringList{idDe(2)});
        // Each event is its root element alone, as it lay in the batch.
        EXPECT_EQ(comp.eventos().NaoPeriodicos().S2220()[0].Evento().XML(), textoAssinadoDe("evtMonit", idDe(1)));

        // The same batch as a file.
        ComponenteEventos doArquivo;
        EXPECT_EQ(doArquivo.eventos().LoadFromFile(fiscal::test::writeTempFile(QStringLiteral("lote.xml"), texto.toUtf8())),
                  c.resultado);
        EXPECT_EQ(doArquivo.eventos().Count(), c.quantos);
    }
    ComponenteEventos vazio;
    // The single event has no root element, so nothing is offered that a container could take.
    EXPECT_FALSE(vazio.eventos().LoadFromString(lote({QStringLiteral("<sem/>")})));
    EXPECT_EQ(vazio.eventos().Count(), 0);
}

TEST(QuillonEventos, ConcatenatedEventsAreEachOffered)
{
    ComponenteEventos comp;
    const QString primeiro = s2220Assinado(comp.quillon, 1);
    const QString segundo = s2220Assinado(comp.quillon, 2);
    // Blanks between two events and words after the last closing tag belong to no event; they
    // neither end up in an XML nor turn the result to false.
    EXPECT_TRUE(comp.eventos().LoadFromString(primeiro + QStringLiteral("\r\n \t") + segundo +
                                              QStringLiteral("\r\n texto depois do último")));
    TS2220Collection& s2220 = comp.eventos().NaoPeriodicos().S2220();
    ASSERT_EQ(s2220.Count(), 2);
    EXPECT_EQ(s2220[0].Evento().XML(), primeiro);
    EXPECT_EQ(s2220[1].Evento().XML(), segundo);
    EXPECT_EQ(idsDe(s2220), (QStringList{idDe(1), idDe(2)}));

    // Only the exact closing tag ends an event; a text without one offers
    // nothing.
    ComponenteEventos outro;
    EXPECT_FALSE(outro.eventos().LoadFromString(QString(primeiro).replace(QStringLiteral("</eSocial>"),
                                                                          QStringLiteral("</ESOCIAL>"))));
    EXPECT_FALSE(outro.eventos().LoadFromString(QString()));
    EXPECT_EQ(outro.eventos().Count(), 0);
}

// With Salvar on, each event is written once, when the set first holds it,
// and Gerados ends as a save of the whole set leaves it; the events the set
// held before are written too, once.
TEST(QuillonEventos, SavingWhileLoadingWritesEachEventOnce)
{
    // The kinds named here are the ones read below as TEventoStub; a kind left out could not be
    // read that way.
    auto registro = EventosRegistrados::De({TTipoEvento::teS2220, TTipoEvento::teS1000});
    ComponenteEventos comp;
    comp.quillon.Configuracoes().Arquivos().SetSalvar(true);
    TEventos& eventos = comp.eventos();
    // Put in before the load and without an Id. It must be saved along with the loaded events,
    // though it was not part of the text.
    TEventoStub& anterior = eventos.Iniciais().S1000().New().Evento<TEventoStub>();
    // Must stay below 10, because idDe makes a valid Id for one digit only.
    constexpr int n = 6;
    QStringList textos;
    for (int i = 1; i <= n; ++i)
        textos << textoAssinadoDe("evtMonit", idDe(i));
    ASSERT_TRUE(eventos.LoadFromString(lote(textos)));

    ASSERT_EQ(eventos.Gerados().Count(), n + 1);
    EXPECT_EQ(anterior.Gravacoes.size(), 1u);
    const QString pasta = ComponenteEventos::PastaEventos() + u'/';
    // A name is the Id without its "ID", then the kind, then the place within that kind's
    // collection. With no Id the first part is empty, hence the leading dash.
    EXPECT_EQ(eventos.Gerados()[0].PathNome, pasta + QStringLiteral("-S-1000-0"));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const auto& evento = eventos.NaoPeriodicos().S2220()[i].Evento<TEventoStub>();
        const QString nome = pasta + idDe(i + 1).mid(2) + QStringLiteral("-S-2220-") + QString::number(i);
        EXPECT_EQ(evento.Gravacoes, std::vector<QString>{nome + QStringLiteral(".xml")});
        EXPECT_EQ(eventos.Gerados()[i + 1].PathNome, nome);
        EXPECT_EQ(eventos.Gerados()[i + 1].TipoEvento, TTipoEvento::teS2220);
    }
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files).size(), n + 1);

    // A save of the whole set lists the same.
    std::vector<TGeradosCollectionItem> lidos;
    for (const TGeradosCollectionItem& gerado : eventos.Gerados())
        lidos.push_back(gerado);
    eventos.SaveToFiles();
    // The count stays at 7: a save replaces the list and does not add to it.
    ASSERT_EQ(eventos.Gerados().Count(), n + 1);
    for (int i = 0; i <= n; ++i) {
        EXPECT_EQ(eventos.Gerados()[i].PathNome, lidos[i].PathNome);
        EXPECT_EQ(eventos.Gerados()[i].idEvento, lidos[i].idEvento);
        EXPECT_EQ(eventos.Gerados()[i].XML, lidos[i].XML);
    }
}

// An event that fails to validate stops the load: the events before it are
// saved (once each), and all three stay in the set.
TEST(QuillonEventos, AFailingEventStopsTheLoadWithTheEarlierOnesSaved)
{
    auto registro = EventosRegistrados::De({TTipoEvento::teS2220, TTipoEvento::teS2240});
    ComponenteEventos comp;
    comp.quillon.Configuracoes().Arquivos().SetSalvar(true);
    TEventos& eventos = comp.eventos();
    // The text is unsigned, so it is signed and validated on loading, and without its CPF the
    // schema refuses it. The declaration is cut off as well, since one may not stand inside a
    // batch.
    QString invalido = fiscal::test::s2240SemAssinatura();
    invalido = invalido.mid(invalido.indexOf(QStringLiteral("<eSocial")))
                   .remove(QStringLiteral("<cpfTrab>12345678909</cpfTrab>"));
    const QString texto = lote({s2220Assinado(comp.quillon, 1), s2220Assinado(comp.quillon, 2), invalido,
                                s2220Assinado(comp.quillon, 4)});
    const QString mensagem = mensagemDaExcecao<EFisQuillonException>([&] { eventos.LoadFromString(texto); });
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Falha na validação dos dados do evento: evtExpRisco")))
        << mensagem.toStdString();
    // The failing event joined its collection before it was validated and is not taken out, so it
    // counts as the third. The fourth was never offered.
    EXPECT_EQ(eventos.Count(), 3);
    ASSERT_EQ(eventos.Gerados().Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(eventos.NaoPeriodicos().S2220()[i].Evento<TEventoStub>().Gravacoes.size(), 1u);
    EXPECT_TRUE(eventos.NaoPeriodicos().S2240()[0].Evento<TEventoStub>().Gravacoes.empty());
    EXPECT_EQ(QDir(ComponenteEventos::PastaEventos()).entryList(QDir::Files).size(), 2);
}

TEST(QuillonEventos, ClearEmptiesTheSetAndItsList)
{
    ComponenteEventos comp;
    TEventos& eventos = comp.eventos();
    ASSERT_TRUE(eventos.LoadFromString(textoAssinadoDe("evtInfoEmpregador", idDe(1)) +
                                       textoAssinadoDe("evtRemun", idDe(2))));
    eventos.SaveToFiles();
    EXPECT_EQ(eventos.Count(), 2);
    EXPECT_EQ(eventos.Gerados().Count(), 2);
    eventos.Clear();
    EXPECT_EQ(eventos.Count(), 0);
    EXPECT_TRUE(eventos.Gerados().Empty());
    // Saving an emptied set must not bring the old entries back into the list.
    eventos.SaveToFiles();
    EXPECT_TRUE(eventos.Gerados().Empty());
}

// A file's lines come back joined with CR LF whatever ended them; its bytes
// must be UTF-8, or nothing of it is taken.
TEST(QuillonEventos, AFileIsReadAsUtf8LinesJoinedWithCrLf)
{
    // The empty Signature element makes the text count as signed, so it is kept as it is.
    // Otherwise it would be signed and validated, and this small document is no valid event.
    const QString esperado = QStringLiteral("<eSocial>\r\n<evtMonit Id=\"%1\"><nmMed>Anunciação</nmMed></evtMonit>\r\n"
                                            "<Signature/>\r\n</eSocial>")
                                 .arg(idDe(1));
    struct Caso {
        const char* oQue;
        QByteArray bytes;
    };
    const QByteArray corpo = esperado.toUtf8();
    // Three ways to end a line, all of which must give the same text. The final break in the first
    // two is not part of the event, which ends at its closing tag.
    const Caso casos[] = {
        {"LF", QByteArray(corpo).replace("\r\n", "\n") + "\n"},
        {"CR LF", corpo + "\r\n"},
        {"CR, no last break", QByteArray(corpo).replace("\r\n", "\r")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        ComponenteEventos comp;
        const QString caminho = fiscal::test::writeTempFile(QStringLiteral("evento.xml"), c.bytes);
        EXPECT_TRUE(comp.eventos().LoadFromFile(caminho));
        ASSERT_EQ(comp.eventos().Count(), 1);
        EXPECT_EQ(comp.eventos().NaoPeriodicos().S2220()[0].Evento().XML(), esperado);
    }

    ComponenteEventos comp;
    // In Latin-1 the accented letters are single bytes that do not form valid UTF-8, so the file
    // must be refused instead of being read with replacement characters.
    const QString latin1 = fiscal::test::writeTempFile(QStringLiteral("latin1.xml"), esperado.toLatin1());
    EXPECT_EQ(mensagemDaExcecao<EFisException>([&] { comp.eventos().LoadFromFile(latin1); }),
              QStringLiteral("O arquivo \"%1\" não está codificado em UTF-8.").arg(latin1));
    const QString ausente = fiscal::test::tempDir() + QStringLiteral("/ausente.xml");
    // Only the start of the message is compared; the reason after the colon comes from the system
    // and can differ.
    EXPECT_TRUE(mensagemDaExcecao<EFisException>([&] { comp.eventos().LoadFromFile(ausente); })
                    .startsWith(QStringLiteral("Não foi possível ler o arquivo \"%1\": ").arg(ausente)));
    EXPECT_EQ(comp.eventos().Count(), 0);
}

}  // namespace
