/*
 * Drives the event batch and the event container through their public calls: batch messages for
 * several layouts, splitting text into documents, saving to files, and signing followed by
 * batching. A batch is first filled, from text or from the container's signed events; then
 * GerarXML builds the message in XML, and Validar checks that message, so the three steps must run
 * in this order. The event Id ties the parts together: it is the attribute in the document, the
 * key of the batch entry and, without its "ID" prefix, the start of the saved file's name.
 */
#include "fis_reinf_eventos.h"
#include "fis_reinf_lote.h"
#include "reinf_servicos_teste.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Put before a document to show that the batch drops it: an XML declaration may stand only at the
// very start of a text, so one kept inside an envelope would make the message malformed.
const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// A signed document as the component keeps it, written by hand.
QString documento(const QString& id)
{
    // The text starts at the Reinf tag and ends at its closing tag, with no blanks outside, so
    // tests can compare it whole with what a batch stores. The id goes in unescaped, and the
    // Signature is an empty element that only marks the place of a real one.
    return QStringLiteral("<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtTomadorServicos/v2_01_02\">"
                          "<evtServTom id=\"") +
           id + QStringLiteral("\"><ideEvento><perApur>2024-03</perApur></ideEvento></evtServTom>"
                               "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/></Reinf>");
}

// 36 characters: "ID", the registration type 1, the number 12345678 filled with zeros to 14
// digits, the moment 20240305140709 and the sequence 00007. The two Ids differ in the last digit
// only.
const QString kId1 = QStringLiteral("ID1123456780000002024030514070900007");
const QString kId2 = QStringLiteral("ID1123456780000002024030514070900008");

// Hands back the text of the component's own exception. An exception of another type passes
// through and fails the test by itself.
QString erroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EFisReinfException& e) {
        return QString::fromUtf8(e.what());
    }
    // A non-fatal failure, since the fatal form cannot be used in a function that returns a value.
    // The caller goes on with an empty text.
    ADD_FAILURE() << "nothing was raised";
    return {};
}

// Each row fixes the exact message. The 2.x layouts use the asynchronous envelope and name the
// contributor: a legal entity's 12345678000195 is cut to 12345678, a public body keeps all 14
// digits and a person keeps the 11 of the CPF. The 1.x layouts have no contributor block.
TEST(ReinfLote, MessageOfEachLayoutLineAndContributorKind)
{
    const QString ev = QStringLiteral("<evento Id=\"") + kId1 + QStringLiteral("\"> ") + documento(kId1) +
                       QStringLiteral("</evento>");
    // XML attribute names are case-sensitive: the 1.x envelope writes "id" where the 2.x one
    // writes "Id", so each needs its own expected text.
    const QString ev1 = QStringLiteral("<evento id=\"") + kId1 + QStringLiteral("\"> ") + documento(kId1) +
                        QStringLiteral("</evento>");
    // Both 2.x rows share this v1_00_00 namespace, while the 1.x rows carry their own layout
    // version in theirs.
    const QString assincrono = QStringLiteral("<Reinf xmlns=\"http://H/schemas/envioLoteEventosAssincrono/v1_00_00\">"
                                              "<envioLoteEventos><ideContribuinte>");
    const QString fimAssincrono = QStringLiteral("</envioLoteEventos></Reinf>");
    struct Caso {
        TVersaoReinf versao;
        TContribuinte tipo;
        QString id;
        bool comEvento;
        QString esperado;
    } casos[] = {
        {TVersaoReinf::v2_01_02, TContribuinte::tcPessoaJuridica, QStringLiteral("12345678000195"), true,
         assincrono + QStringLiteral("<tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContribuinte><eventos>") + ev +
             QStringLiteral("</eventos>") + fimAssincrono},
        {TVersaoReinf::v2_01_01, TContribuinte::tcPessoaFisica, QStringLiteral("12345678909"), true,
         assincrono + QStringLiteral("<tpInsc>2</tpInsc><nrInsc>12345678909</nrInsc></ideContribuinte><eventos>") + ev +
             QStringLiteral("</eventos>") + fimAssincrono},
        {TVersaoReinf::v2_01_02, TContribuinte::tcOrgaoPublico, QStringLiteral("12345678000195"), false,
         assincrono + QStringLiteral("<tpInsc>1</tpInsc><nrInsc>12345678000195</nrInsc></ideContribuinte><eventos>"
                                     "</eventos>") +
             fimAssincrono},
        {TVersaoReinf::v1_05_01, TContribuinte::tcPessoaJuridica, QStringLiteral("12345678000195"), true,
         QStringLiteral("<Reinf xmlns=\"http://H/schemas/envioLoteEventos/v1_05_01\"><loteEventos>") + ev1 +
             QStringLiteral("</loteEventos></Reinf>")},
        {TVersaoReinf::v1_04_00, TContribuinte::tcPessoaJuridica, QStringLiteral("12345678000195"), false,
         QStringLiteral("<Reinf xmlns=\"http://H/schemas/envioLoteEventos/v1_04_00\"><loteEventos></loteEventos>"
                        "</Reinf>")},
    };
    for (const Caso& c : casos) {
        TFisReinf reinf;
        reinf.Configuracoes().Servicos().SetSchemaHost(QStringLiteral("H"));
        reinf.Configuracoes().Geral().SetVersaoDF(c.versao);
        reinf.Configuracoes().Geral().SetTipoContribuinte(c.tipo);
        reinf.Configuracoes().Geral().SetIdContribuinte(c.id);
        TLoteEventos lote(&reinf);
        // The declaration and the blanks around a document do not reach the
        // message.
        EXPECT_EQ(lote.LoadFromString(c.comEvento ? kDeclaracao + QStringLiteral("\r\n") + documento(kId1) : QString()),
                  c.comEvento);
        // Also run when nothing was loaded: the rows without an event expect a complete envelope
        // around an empty list, not an empty text.
        lote.GerarXML();
        EXPECT_EQ(lote.XML, c.esperado) << c.id.toStdString();
    }
}

TEST(ReinfLote, DocumentsAreSplitAtEachReinfEnd)
{
    TFisReinf reinf;
    TLoteEventos lote(&reinf);
    // Without a closing Reinf tag there is no document: the call answers false and keeps nothing,
    // as the count of 2 after the next load shows.
    EXPECT_FALSE(lote.LoadFromString(QStringLiteral("<Reinf><evtServTom id=\"") + kId1 + QStringLiteral("\"/>")));
    // The blanks between the documents are dropped, and so is the unclosed third one, which does
    // not turn the answer to false.
    EXPECT_TRUE(lote.LoadFromString(documento(kId1) + QStringLiteral(" \r\n ") + documento(kId2) +
                                    QStringLiteral("\r\n<Reinf><evtServTom id=\"ID2\">")));
    ASSERT_EQ(lote.Count(), 2);
    EXPECT_EQ(lote.Items(0).XML(), documento(kId1));
    EXPECT_EQ(lote.Items(1).XML(), documento(kId2));
    EXPECT_EQ(lote.Items(0).IDEvento(), kId1);
    // The entry's reader receives the same text as the entry itself.
    EXPECT_EQ(lote.Items(0).Leitor.Arquivo, documento(kId1));
    // Only digits follow "ID", whatever the attribute held.
    lote.Items(1).SetXML(QStringLiteral("<Reinf><e id=\"ID../../9x8\"/></Reinf>"));
    // From "../../9x8" the dots, the slashes and the x go, which leaves 98 behind the prefix.
    EXPECT_EQ(lote.Items(1).IDEvento(), QStringLiteral("ID98"));
    lote.Items(1).SetXML(QStringLiteral("<Reinf/>"));
    // A document without an id gives an empty Id, neither a bare "ID" nor the one of the text held
    // before.
    EXPECT_EQ(lote.Items(1).IDEvento(), QString());
    // The Id of a contributor with an alphanumeric CNPJ keeps its letters.
    lote.Items(1).SetXML(QStringLiteral("<Reinf><e id=\"ID112ABC3450000002024030514070900007\"/></Reinf>"));
    // The letters sit inside the contributor number 12ABC345, unlike the stray x above, which was
    // dropped.
    EXPECT_EQ(lote.Items(1).IDEvento(), QStringLiteral("ID112ABC3450000002024030514070900007"));
}

TEST(ReinfEventos, TakenInDocumentsAreSavedUnderIdKindAndPosition)
{
    TFisReinf reinf;
    const QString pasta = fiscal::test::tempDir() + QStringLiteral("/salvar");
    // The blanks around the folder are deliberate: the names expected below have none, so the path
    // must be trimmed before use.
    reinf.Configuracoes().Arquivos().SetPathSalvar(QStringLiteral(" ") + pasta + QStringLiteral(" "));
    TEventos& eventos = reinf.Eventos();
    // Documents taken in, not generated: saving writes them as they came.
    auto& r3010 = eventos.ReinfEventos().Lista<reinf::TTipoEvento::teR3010>();
    r3010.New().Evento().SetXML(documento(kId1));
    // An Id made of path text: its digits alone name the file.
    r3010.New().Evento().SetXML(documento(QStringLiteral("../../ID2")));
    EXPECT_EQ(eventos.Count(), 2);

    eventos.SaveToFiles();
    // The second run writes the same two names again. Gerados must then hold two entries, not
    // four, and the folder two files.
    eventos.SaveToFiles();  // describes the last run only
    // The name is the Id without "ID", the event kind and the zero-based position in that kind's
    // list. PathNome leaves the extension out.
    const QString base1 = pasta + QStringLiteral("/1123456780000002024030514070900007-R-3010-0");
    const QString base2 = pasta + QStringLiteral("/2-R-3010-1");
    ASSERT_EQ(eventos.Gerados.size(), 2u);
    EXPECT_EQ(eventos.Gerados[0].TipoEvento, reinf::TTipoEvento::teR3010);
    EXPECT_EQ(eventos.Gerados[0].PathNome, base1);
    EXPECT_EQ(eventos.Gerados[0].IdEvento, QStringLiteral("1123456780000002024030514070900007"));
    EXPECT_EQ(eventos.Gerados[0].XML, documento(kId1));
    EXPECT_EQ(eventos.Gerados[1].PathNome, base2);
    EXPECT_EQ(eventos.Gerados[1].IdEvento, QStringLiteral("2"));
    QFile f(base1 + QStringLiteral(".xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file ends with a line break that the text in Gerados does not have.
    EXPECT_EQ(f.readAll(), (documento(kId1) + QStringLiteral("\r\n")).toUtf8());
    // The mask leaves just the read bits of group and others, and neither may be set on a saved
    // event.
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_TRUE(QFile::exists(base2 + QStringLiteral(".xml")));
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files).size(), 2);

    eventos.Clear();
    EXPECT_EQ(eventos.Count(), 0);
    EXPECT_TRUE(eventos.Gerados.empty());
}

TEST(ReinfEventos, SignedEventsMakeABatchTheOfficialSchemaTakes)
{
    Componente comp;
    TFisReinf& reinf = comp.reinf;
    reinf.Configuracoes().Geral().SetIdContribuinte(QStringLiteral("12345678000195"));
    // No save folder: the files go to the contributor's event folder of the
    // day, below the event-file base.
    reinf.Configuracoes().Arquivos().SetPathReinf(fiscal::test::tempDir() + QStringLiteral("/eventos"));
    reinf.Configuracoes().Arquivos().SetSepararPorCNPJ(true);
    TR2010Collection& r2010 = reinf.Eventos().ReinfEventos().R2010();
    preencher(r2010.New().evtServTom());
    preencher(r2010.New().evtServTom());
    // The sequence becomes the last five digits of the Id, 00008, which the file name below shows.
    r2010.Items(1).evtServTom().Sequencial = 8;
    // With saving off, signing leaves Gerados empty; the second run, with saving on, records both
    // events.
    reinf.Configuracoes().Geral().SetSalvar(false);
    reinf.AssinarEventos();
    EXPECT_TRUE(reinf.Eventos().Gerados.empty());
    reinf.Configuracoes().Geral().SetSalvar(true);
    reinf.AssinarEventos();
    ASSERT_EQ(reinf.Eventos().Gerados.size(), 2u);
    // The folder is asked for with the emission date, and the full 14-digit number is a level of
    // it because separation by CNPJ is on.
    const QString pasta = reinf.Configuracoes().Arquivos().GetPathReinf(QStringLiteral("12345678000195"), kEmissao.date());
    EXPECT_TRUE(pasta.startsWith(fiscal::test::tempDir() + QStringLiteral("/eventos/12345678000195/")));
    EXPECT_EQ(reinf.Eventos().Gerados[1].PathNome,
              pasta + QStringLiteral("1123456780000002024030514070900008-R-2010-1"));
    EXPECT_TRUE(QFile::exists(reinf.Eventos().Gerados[1].PathNome + QStringLiteral(".xml")));
    const TevtServTom& primeiro = r2010.Items(0).evtServTom();
    ASSERT_EQ(primeiro.Id.size(), 36);
    EXPECT_TRUE(primeiro.XML().contains(QStringLiteral("<Signature")));

    TLoteEventos lote(&reinf);
    lote.CarregarXmlEventos();
    ASSERT_EQ(lote.Count(), 2);
    EXPECT_EQ(lote.Items(0).TipoEvento, reinf::TTipoEvento::teR2010);
    EXPECT_EQ(lote.Items(1).IDEvento(), r2010.Items(1).evtServTom().Id);
    lote.GerarXML();
    // The signed text must enter the envelope unchanged, since a change inside the signed part
    // would break its signature.
    EXPECT_TRUE(lote.XML.startsWith(
        QStringLiteral("<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/envioLoteEventosAssincrono/v1_00_00\">"
                       "<envioLoteEventos><ideContribuinte><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc>"
                       "</ideContribuinte><eventos><evento Id=\"") +
        primeiro.Id + QStringLiteral("\"> ") + primeiro.XML() + QStringLiteral("</evento><evento Id=\"")));
    EXPECT_NO_THROW(lote.Validar());

    const QString prefixo = QStringLiteral("Houve erro na validação do Lote: ");
    // 50 events a batch takes, 51 it refuses; each copy has an Id of its
    // own, since the batch's Ids are unique.
    QString cinquenta;
    // The first 31 characters of the Id stay and 100 to 149 follow, so no two copies share an Id.
    for (int i = 0; i < 50; ++i) {
        QString copia = primeiro.XML();
        cinquenta += copia.replace(primeiro.Id, primeiro.Id.left(31) + QString::number(100 + i));
    }
    // Needed because LoadFromString adds to what the batch holds; the load of one more document
    // further down relies on that to reach 51.
    lote.Clear();
    lote.LoadFromString(cinquenta);
    ASSERT_EQ(lote.Count(), 50);
    lote.GerarXML();
    EXPECT_NO_THROW(lote.Validar());
    lote.LoadFromString(r2010.Items(1).evtServTom().XML());
    lote.GerarXML();
    const QString excesso = erroDe([&] { lote.Validar(); });
    EXPECT_TRUE(excesso.startsWith(prefixo)) << excesso.toStdString();
    EXPECT_TRUE(excesso.contains(QStringLiteral("evento"))) << excesso.toStdString();
    EXPECT_FALSE(excesso.contains(QStringLiteral("ID"))) << excesso.toStdString();

    reinf.Configuracoes().Geral().SetTipoContribuinte(TContribuinte::tcPessoaFisica);
    // Nine digits where a CPF has eleven. The number in the message comes from the settings and
    // not from the events, so changing it here is enough to have nrInsc refused.
    reinf.Configuracoes().Geral().SetIdContribuinte(QStringLiteral("123456789"));
    lote.CarregarXmlEventos();
    lote.GerarXML();
    const QString numero = erroDe([&] { lote.Validar(); });
    EXPECT_TRUE(numero.startsWith(prefixo)) << numero.toStdString();
    EXPECT_TRUE(numero.contains(QStringLiteral("nrInsc"))) << numero.toStdString();
}

// Three events with a bad one in the middle show the state left behind: the first is complete, the
// second holds the error and the third was not started.
TEST(ReinfEventos, AFailingEventStopsTheWalkThere)
{
    Componente comp;
    TR2010Collection& r2010 = comp.reinf.Eventos().ReinfEventos().R2010();
    for (int i = 0; i < 3; ++i)
        preencher(r2010.New().evtServTom());
    // A period needs year and month, so "2024" alone fails validation.
    r2010.Items(1).evtServTom().ideEvento.perApur = QStringLiteral("2024");
    const QString erro = erroDe([&] { comp.reinf.Eventos().Gerar(); });
    // The exception carries the same full text that the failing event keeps.
    EXPECT_EQ(erro, r2010.Items(1).evtServTom().ErroValidacaoCompleto());
    EXPECT_TRUE(r2010.Items(0).evtServTom().XML().contains(QStringLiteral("<Signature")));
    EXPECT_TRUE(r2010.Items(2).evtServTom().XML().isEmpty());
    EXPECT_TRUE(r2010.Items(2).evtServTom().Id.isEmpty());
    comp.reinf.Eventos().Clear();
    EXPECT_EQ(comp.reinf.Eventos().Count(), 0);
}

}  // namespace
