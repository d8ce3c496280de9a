// The readers of the government's answers to a withholding batch, tried on
// hand-written answers shaped as the service sends them: the REST answers
// and the event returns inside them pass the official schemas.
#include "fis_reinf_retorno.h"
#include "fis_reinf_retorno_evtret.h"
#include "fis_reinf_retorno_leitura.h"
#include "xml/xml_document.h"
#include "xml/xml_schema.h"
#include "respostas_teste.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <limits>

namespace {

using namespace fiscal::events::reinf;
using namespace fiscal::test::reinf;

// The directory comes from a macro holding a string literal, joined with "/Reinf" when compiling.
const QString kSchemasReinf = QStringLiteral(FISCAL_SCHEMAS_DIR "/Reinf");

// Gives amounts a single spelling for comparison, with a point and two decimals: an answer's
// "10,10" becomes 10.10 and its "1.5" becomes 1.50.
QString dinheiro(const fiscal::Currency& c)
{
    return c.toString(2);
}

// Ties the sample answers to the official schemas, so that the reader tests below are not built on
// shapes the service would not send. A sample changed for another test has to keep passing here.
TEST(ReinfRetorno, CannedAnswersFollowTheServiceSchemas)
{
    struct Caso {
        const char* arquivo;
        // One file can appear several times: once as a whole against the batch schema, and once
        // for each event document it carries, against that event's own schema.
        const char* esquemaInterno;  // the event inside, or null for the file itself
        const char* xsd;
    };
    const Caso casos[] = {
        {"retornoLote-recepcao-v1_00_00.xml", nullptr, "retornoLoteEventosAssincrono-v1_00_00.xsd"},
        {"retornoLote-consulta-v1_00_00.xml", nullptr, "retornoLoteEventosAssincrono-v1_00_00.xsd"},
        {"retornoLote-consulta-v1_00_00.xml", "evtTotal/", "evtTotal-v2_01_02.xsd"},
        {"retornoLote-consulta-v1_00_00.xml", "evtRet/", "evtRet-v2_01_02.xsd"},
        {"evtRet-rejeitado-v2_01_02.xml", nullptr, "evtRet-v2_01_02.xsd"},
        {"retornoLote-consolidados-v1_00_00.xml", nullptr, "retornoLoteEventosAssincrono-v1_00_00.xsd"},
        {"retornoLote-consolidados-v1_00_00.xml", "evtTotalContrib/", "evtTotalConsolid-v2_01_02.xsd"},
        {"retornoLote-consolidados-v1_00_00.xml", "evtRetCons/", "evtRetConsolid-v2_01_02.xsd"},
        {"evtRetCons-rejeitado-v2_01_02.xml", nullptr, "evtRetConsolid-v2_01_02.xsd"},
        {"retornoLote-r9011-v1_00_00.xml", nullptr, "retornoLoteEventosAssincrono-v1_00_00.xsd"},
        {"retornoLote-r9011-v1_00_00.xml", "evtTotalContrib/", "evtTotalConsolid-v2_01_02.xsd"},
        {"retornoLote-r9015-v1_00_00.xml", nullptr, "retornoLoteEventosAssincrono-v1_00_00.xsd"},
        {"retornoLote-r9015-v1_00_00.xml", "evtRetCons/", "evtRetConsolid-v2_01_02.xsd"},
        {"retornoLote-sem-protocolo-v1_00_00.xml", nullptr, "retornoLoteEventosAssincrono-v1_00_00.xsd"},
    };
    for (const Caso& c : casos) {
        QByteArray xml = bytesDe(c.arquivo);
        // The inner event is cut out first because it is validated as a document of its own.
        if (c.esquemaInterno)
            xml = documentoInterno(xml, c.esquemaInterno);
        // Without this stop, a file or inner event that was not found would show up only as a
        // confusing schema error.
        ASSERT_FALSE(xml.isEmpty()) << c.arquivo;
        const auto r = fiscal::xml::validateWithSchema(xml, kSchemasReinf, QLatin1String(c.xsd));
        EXPECT_TRUE(r.valid) << c.arquivo << " / " << c.xsd << ": " << r.message.toStdString();
    }
    // The 1.x answers and the consult by receipt have no schema package here:
    // they are at least well-formed.
    for (const char* nome : {"retornoLoteEventos-soap.xml", "retorno-reinf-v1_05_01.xml", "consulta-recibo-v2_01_02.xml",
                             "evtTotalContrib-v1_05_01.xml", "soap-consulta-fechamento-v1_05_01.xml"})
        EXPECT_NO_THROW(fiscal::xml::Document::fromBytes(bytesDe(nome), QLatin1String(nome))) << nome;
}

TEST(ReinfRetorno, RestReceptionGivesStatusAndProtocol)
{
    TRetEnvioLote r;
    // A reader takes its text through Leitor.Arquivo; LerXml then fills the fields from it. The
    // tests of this reader follow the same two steps.
    r.Leitor.Arquivo = textoDe("retornoLote-recepcao-v1_00_00.xml");
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.IdeContribuinte.TpInsc, TtpInsc::tiCNPJ);
    EXPECT_EQ(r.IdeContribuinte.NrInsc, QStringLiteral("12345678"));
    // In this answer the value stands in cdResposta; other answers below carry it in cdStatus.
    // Both end up in the same field.
    EXPECT_EQ(r.Status.cdStatus, 1);
    EXPECT_EQ(r.Status.descRetorno, QStringLiteral("Lote recebido com sucesso."));
    EXPECT_EQ(r.Status.Ocorrencias.Count(), 0);
    EXPECT_EQ(r.dadosRecepcaoLote.protocoloEnvio, QStringLiteral("2.202403.1234567"));
    EXPECT_EQ(r.dadosRecepcaoLote.versaoAplicativoRecepcao, QStringLiteral("1.4.0.1"));
    EXPECT_EQ(r.dadosRecepcaoLote.dhRecepcao.toString(Qt::ISODate), QStringLiteral("2024-03-05T14:20:31Z"));
    // A reception only acknowledges the batch, so there are no event results yet.
    EXPECT_EQ(r.evento.Count(), 0);
}

TEST(ReinfRetorno, RestConsultGivesTotalsAndReturnByEvent)
{
    TRetEnvioLote r;
    r.Leitor.Arquivo = textoDe("retornoLote-consulta-v1_00_00.xml");
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.Status.cdStatus, 2);
    EXPECT_EQ(r.dadosProcessamentoLote.versaoAplicativoProcessamentoLote, QStringLiteral("2.1.2.7"));
    // The items are taken by index below, so the count is asserted first and a wrong one ends the
    // test.
    ASSERT_EQ(r.evento.Count(), 2);

    const auto& e0 = r.evento.Items(0);
    EXPECT_EQ(e0.Id, QStringLiteral("ID1123456780000002024030514200100001"));
    // The piece kept for each event includes the retornoEvento tags themselves, not only what is
    // between them.
    EXPECT_TRUE(e0.ArquivoReinf.trimmed().startsWith(QStringLiteral("<retornoEvento>")));
    EXPECT_TRUE(e0.ArquivoReinf.trimmed().endsWith(QStringLiteral("</retornoEvento>")));
    // Each event carries one kind of return, and the object for the other kind must stay
    // untouched; an empty Id is how the two are told apart here.
    EXPECT_TRUE(e0.evtRet.Id.isEmpty());
    const TEvtTotal& t = e0.evtTotal;
    EXPECT_EQ(t.Id, QStringLiteral("ID0000000000000000000000000000000901"));
    EXPECT_EQ(t.IdeEvento.perApur, QStringLiteral("2024-02"));
    EXPECT_EQ(t.IdeContrib.NrInsc, QStringLiteral("12345678"));
    EXPECT_EQ(t.IdeStatus.cdRetorno, QStringLiteral("0"));
    EXPECT_EQ(t.IdeStatus.descRetorno, QStringLiteral("SUCESSO"));
    EXPECT_EQ(t.InfoRecEv.nrRecArqBase, QStringLiteral("12345-02-2010-2402-12345"));
    EXPECT_EQ(t.InfoRecEv.nrProtEntr, QStringLiteral("2.202403.1234567"));
    // The delivery protocol and the batch protocol are separate fields. This return fills the
    // first and the R-4020 return further down fills the second, so a mix-up would show in both
    // places.
    EXPECT_TRUE(t.InfoRecEv.nrProtLote.isEmpty());
    EXPECT_EQ(t.InfoRecEv.dhProcess.toString(Qt::ISODate), QStringLiteral("2024-03-05T14:21:02Z"));
    EXPECT_EQ(t.InfoRecEv.tpEv, QStringLiteral("R-2010"));
    EXPECT_EQ(t.InfoRecEv.hash, QStringLiteral("4cV1oq9sU8v3Jm0aYtPd5RkLw2Xe7HnZbGfQiCsTuAo="));
    EXPECT_EQ(t.InfoTotal.RTom.cnpjPrestador, QStringLiteral("98765432000198"));
    EXPECT_EQ(dinheiro(t.InfoTotal.RTom.vlrTotalBaseRet), QStringLiteral("10000.00"));
    ASSERT_EQ(t.InfoTotal.RTom.infoCRTom.Count(), 2);
    EXPECT_EQ(t.InfoTotal.RTom.infoCRTom.Items(0).CRTom, QStringLiteral("116201"));
    EXPECT_EQ(dinheiro(t.InfoTotal.RTom.infoCRTom.Items(0).VlrCRTom), QStringLiteral("1100.00"));
    EXPECT_EQ(dinheiro(t.InfoTotal.RTom.infoCRTom.Items(1).VlrCRTomSusp), QStringLiteral("50.25"));
    // Counts cannot be negative, so a sum of zero proves that each of these lists is empty.
    EXPECT_EQ(t.InfoTotal.RRecRepAD.Count() + t.InfoTotal.RComl.Count() + t.InfoTotal.RAquis.Count() + t.InfoTotal.RCPRB.Count(), 0);

    const auto& e1 = r.evento.Items(1);
    EXPECT_EQ(e1.Id, QStringLiteral("ID1123456780000002024030514200100002"));
    EXPECT_TRUE(e1.evtTotal.Id.isEmpty());
    const TevtRet& ret = e1.evtRet;
    EXPECT_EQ(ret.Id, QStringLiteral("ID0000000000000000000000000000000905"));
    // The return was read from exactly the piece that was kept for the event.
    EXPECT_EQ(ret.XML, e1.ArquivoReinf);
    EXPECT_EQ(ret.InfoRecEv.nrRecArqBase, QStringLiteral("54321-04-4020-2402-54321"));
    EXPECT_EQ(ret.InfoRecEv.nrProtLote, QStringLiteral("2.202403.1234567"));
    EXPECT_TRUE(ret.InfoRecEv.nrProtEntr.isEmpty());
    const auto& estab = ret.InfoTotal.ideEstab;
    EXPECT_EQ(estab.nrInsc, QStringLiteral("12345678000195"));
    EXPECT_EQ(estab.nrInscBenef, QStringLiteral("98765432000198"));
    EXPECT_EQ(estab.nmBenef, QStringLiteral("Transportes Ribeira & Filhos"));
    ASSERT_EQ(estab.totApurMen.Count(), 2);
    ASSERT_EQ(estab.totApurDia.Count(), 1);
    EXPECT_EQ(estab.totApurQui.Count() + estab.totApurDec.Count() + estab.totApurSem.Count(), 0);
    // The second item is checked rather than the first, which shows that the items do not all take
    // their values from the first one in the text.
    const auto& men1 = estab.totApurMen.Items(1);
    EXPECT_EQ(men1.CRMen, QStringLiteral("5952"));
    EXPECT_EQ(dinheiro(men1.vlrBaseCRMenSusp), QStringLiteral("1000.50"));
    EXPECT_EQ(dinheiro(men1.totApurTribMen.vlrCRMenInf), QStringLiteral("232.50"));
    EXPECT_EQ(dinheiro(men1.totApurTribMen.vlrCRMenSuspCalc), QStringLiteral("46.52"));
    EXPECT_TRUE(men1.totApurTribMen.vlrCRMenCalc.isZero());
    const auto& dia = estab.totApurDia.Items(0);
    EXPECT_EQ(dia.perApurDia, QStringLiteral("12"));
    EXPECT_EQ(dia.CRDia, QStringLiteral("5979"));
    EXPECT_EQ(dinheiro(dia.totApurTribDia.vlrCRDiaInf), QStringLiteral("12.00"));
}

// A fault in the answer ends the reading with false and keeps what came
// before; a cut answer reads what it holds.
TEST(ReinfRetorno, BrokenRestAnswersKeepWhatWasRead)
{
    struct Caso {
        const char* antes;
        const char* depois;
        // This flag does two jobs: it is the result expected from LerXml, and when true it also
        // makes the loop cut the text right after the replacement.
        bool resultado;
        int cdStatus;
        const char* descRetorno;
        const char* protocolo;
    };
    // The expected values follow the order of reading. A bad code fails before the description is
    // reached, so that stays empty; a bad date fails after the status but before the protocol, so
    // only the protocol is missing.
    const Caso casos[] = {
        {"<cdResposta>1</cdResposta>", "<cdResposta>abc</cdResposta>", false, 0, "", ""},
        {"<cdResposta>1</cdResposta>", "<cdResposta></cdResposta>", false, 0, "", ""},
        {"2024-03-05T14:20:31", "2024-13-45T14:20:31", false, 1, "Lote recebido com sucesso.", ""},
        // Cut inside a value: the fields before it are read, the cut one not.
        {"1234567</protocoloEnvio>", "12", true, 1, "Lote recebido com sucesso.", ""},
        // Cut inside a tag: the last whole field is read.
        {"</dadosRecepcaoLote>", "</dadosRec", true, 1, "Lote recebido com sucesso.", "2.202403.1234567"},
    };
    const QString original = textoDe("retornoLote-recepcao-v1_00_00.xml");
    for (const Caso& c : casos) {
        QString texto = original;
        // Only the first match is changed, and the assertion catches a sample that no longer
        // contains the text to replace; otherwise the case would silently read an intact answer.
        const qsizetype p = texto.indexOf(QLatin1String(c.antes));
        ASSERT_GE(p, 0) << c.antes;
        texto.replace(p, qsizetype(qstrlen(c.antes)), QLatin1String(c.depois));
        // In the fourth case the text now ends in "2.202403.12". The protocol must come out empty
        // and not as that half value, which would look like a real one.
        if (c.resultado)
            texto.truncate(p + qsizetype(qstrlen(c.depois)));
        TRetEnvioLote r;
        r.Leitor.Arquivo = texto;
        EXPECT_EQ(r.LerXml(), c.resultado) << c.depois;
        // The contributor stands before every fault in the table, so it must survive in all cases.
        EXPECT_EQ(r.IdeContribuinte.NrInsc, QStringLiteral("12345678")) << c.depois;
        EXPECT_EQ(r.Status.cdStatus, c.cdStatus) << c.depois;
        EXPECT_EQ(r.Status.descRetorno, QLatin1String(c.descRetorno)) << c.depois;
        EXPECT_EQ(r.dadosRecepcaoLote.protocoloEnvio, QLatin1String(c.protocolo)) << c.depois;
    }
}

// Every R-9001 group under its own names; amounts with either separator.
TEST(ReinfRetorno, TotalsOfEveryKind)
{
    TRetEnvioLote r;
    // Written by hand so that every amount within a group can be told from its neighbours where
    // fields might be swapped, and with both "10,10" and "1.5" to cover the two decimal
    // separators. The text uses retornoLoteEventos as its root.
    r.Leitor.Arquivo = QStringLiteral(
        "<retornoLoteEventos><status><cdStatus>2</cdStatus></status>"
        "<retornoEventos><evento id=\"E1\"><evtTotal id=\"T1\">"
        "<ideContri><tpInsc>7</tpInsc><nrInsc>11222333</nrInsc></ideContri>"
        "<infoTotal><nrRecArqBase>1.2.3</nrRecArqBase>"
        "<RCPRB><codRec>299101</codRec><vlrCPApurTotal>10,10</vlrCPApurTotal><vlrCPRBSusp>1.5</vlrCPRBSusp>"
        "<CRCPRB>299101</CRCPRB><vlrCRCPRB>2,20</vlrCRCPRB><vlrCRCPRBSusp>0,01</vlrCRCPRBSusp></RCPRB>"
        "<RPrest><tpInscTomador>4</tpInscTomador><nrInscTomador>123456789012</nrInscTomador>"
        "<vlrTotalBaseRet>100,00</vlrTotalBaseRet><vlrTotalRetPrinc>11,00</vlrTotalRetPrinc><vlrTotalRetAdic>1,00</vlrTotalRetAdic>"
        "<vlrTotalNRetPrinc>2,00</vlrTotalNRetPrinc><vlrTotalNRetAdic>3,00</vlrTotalNRetAdic></RPrest>"
        "<RRecRepAD><cnpjAssocDesp>11222333000181</cnpjAssocDesp><vlrTotalRep>50,00</vlrTotalRep><vlrTotalRet>2,50</vlrTotalRet>"
        "<vlrTotalNRet>0,50</vlrTotalNRet><CRRecRepAD>115102</CRRecRepAD><vlrCRRecRepAD>2,50</vlrCRRecRepAD>"
        "<vlrCRRecRepADSusp>0,50</vlrCRRecRepADSusp></RRecRepAD>"
        "<RComl><vlrCPApur>1,00</vlrCPApur><vlrRatApur>2,00</vlrRatApur><vlrSenarApur>3,00</vlrSenarApur><vlrCPSusp>4,00</vlrCPSusp>"
        "<vlrRatSusp>5,00</vlrRatSusp><vlrSenarSusp>6,00</vlrSenarSusp><CRComl>165701</CRComl><vlrCRComl>7,00</vlrCRComl>"
        "<vlrCRComlSusp>8,00</vlrCRComlSusp></RComl>"
        "<RComl><CRComl>165702</CRComl></RComl>"
        "<RAquis><CRAquis>165601</CRAquis><vlrCRAquis>9,99</vlrCRAquis><vlrCRAquisSusp>0,99</vlrCRAquisSusp></RAquis>"
        "<RRecEspetDesp><CRRecEspetDesp>115101</CRRecEspetDesp><vlrReceitaTotal>1000,00</vlrReceitaTotal>"
        "<vlrCPApurTotal>50,00</vlrCPApurTotal><vlrCPSuspTotal>5,00</vlrCPSuspTotal><vlrCRRecEspetDesp>45,00</vlrCRRecEspetDesp>"
        "<vlrCRRecEspetDespSusp>5,00</vlrCRRecEspetDespSusp></RRecEspetDesp>"
        "</infoTotal></evtTotal></evento></retornoEventos></retornoLoteEventos>");
    ASSERT_TRUE(r.LerXml());
    ASSERT_EQ(r.evento.Count(), 1);
    const TEvtTotal& t = r.evento.Items(0).evtTotal;
    EXPECT_EQ(t.Id, QStringLiteral("T1"));
    EXPECT_EQ(t.IdeContrib.TpInsc, TtpInsc::tiCNPJ);  // no such code
    const auto& i = t.InfoTotal;
    EXPECT_EQ(i.nrRecArqBase, QStringLiteral("1.2.3"));
    // The code 4 goes through the table and gives tiCNO, whereas the 7 above has no entry and ends
    // at tiCNPJ.
    EXPECT_EQ(i.RPrest.tpInscTomador, TtpInsc::tiCNO);
    EXPECT_EQ(i.RPrest.nrInscTomador, QStringLiteral("123456789012"));
    // The amounts are gathered into one list so that a single failure prints them all side by
    // side.
    const QStringList prest = {dinheiro(i.RPrest.vlrTotalBaseRet), dinheiro(i.RPrest.vlrTotalRetPrinc),
                               dinheiro(i.RPrest.vlrTotalRetAdic), dinheiro(i.RPrest.vlrTotalNRetPrinc),
                               dinheiro(i.RPrest.vlrTotalNRetAdic)};
    EXPECT_EQ(prest, QStringList({"100.00", "11.00", "1.00", "2.00", "3.00"}));
    ASSERT_EQ(i.RRecRepAD.Count(), 1);
    const auto& ad = i.RRecRepAD.Items(0);
    EXPECT_EQ(ad.cnpjAssocDesp, QStringLiteral("11222333000181"));
    EXPECT_EQ(QStringList({dinheiro(ad.vlrTotalRep), dinheiro(ad.vlrTotalRet), dinheiro(ad.vlrTotalNRet), ad.CRRecRepAD,
                           dinheiro(ad.vlrCRRecRepAD), dinheiro(ad.vlrCRRecRepADSusp)}),
              QStringList({"50.00", "2.50", "0.50", "115102", "2.50", "0.50"}));
    // The group may repeat, and each repetition becomes an item. The second one holds a code
    // alone, which is enough to make an item.
    ASSERT_EQ(i.RComl.Count(), 2);
    const auto& c = i.RComl.Items(0);
    EXPECT_EQ(QStringList({dinheiro(c.vlrCPApur), dinheiro(c.vlrRatApur), dinheiro(c.vlrSenarApur), dinheiro(c.vlrCPSusp),
                           dinheiro(c.vlrRatSusp), dinheiro(c.vlrSenarSusp), c.CRComl, dinheiro(c.vlrCRComl),
                           dinheiro(c.vlrCRComlSusp)}),
              QStringList({"1.00", "2.00", "3.00", "4.00", "5.00", "6.00", "165701", "7.00", "8.00"}));
    EXPECT_EQ(i.RComl.Items(1).CRComl, QStringLiteral("165702"));
    ASSERT_EQ(i.RAquis.Count(), 1);
    EXPECT_EQ(QStringList({i.RAquis.Items(0).CRAquis, dinheiro(i.RAquis.Items(0).vlrCRAquis), dinheiro(i.RAquis.Items(0).vlrCRAquisSusp)}),
              QStringList({"165601", "9.99", "0.99"}));
    ASSERT_EQ(i.RCPRB.Count(), 1);
    const auto& b = i.RCPRB.Items(0);
    // codRec is read as a number, while CRCPRB, with the same digits in the text, stays a string.
    EXPECT_EQ(b.codRec, 299101);
    EXPECT_EQ(QStringList({dinheiro(b.vlrCPApurTotal), dinheiro(b.vlrCPRBSusp), b.CRCPRB, dinheiro(b.vlrCRCPRB),
                           dinheiro(b.vlrCRCPRBSusp)}),
              QStringList({"10.10", "1.50", "299101", "2.20", "0.01"}));
    // Unlike the groups above, this one is a plain member and not a list, so there is no count to
    // check.
    const auto& e = i.RRecEspetDesp;
    EXPECT_EQ(QStringList({dinheiro(e.vlrReceitaTotal), dinheiro(e.vlrCPApurTotal), dinheiro(e.vlrCPSuspTotal), e.CRRecEspetDesp,
                           dinheiro(e.vlrCRRecEspetDesp), dinheiro(e.vlrCRRecEspetDespSusp)}),
              QStringList({"1000.00", "50.00", "5.00", "115101", "45.00", "5.00"}));
}

// A return that fails its own reading does not stop the batch.
TEST(ReinfRetorno, FailedEventReturnLeavesTheBatchGoingOn)
{
    TRetEnvioLote r;
    QString texto = textoDe("retornoLote-consulta-v1_00_00.xml");
    // Month 99 makes the date of the second event's return unreadable; the first event has another
    // time and is left alone.
    texto.replace(QStringLiteral("2024-03-05T14:21:05"), QStringLiteral("2024-99-05T14:21:05"));
    r.Leitor.Arquivo = texto;
    // The overall result stays true although one return failed, so a caller cannot learn of such a
    // failure from this value.
    ASSERT_TRUE(r.LerXml());
    ASSERT_EQ(r.evento.Count(), 2);
    const TevtRet& ret = r.evento.Items(1).evtRet;
    EXPECT_EQ(ret.Id, QStringLiteral("ID0000000000000000000000000000000905"));
    // What stood before the bad date in the order of reading is kept, and the totals, read later,
    // are missing. The event therefore remains in the list half filled.
    EXPECT_EQ(ret.InfoRecEv.nrProtLote, QStringLiteral("2.202403.1234567"));
    EXPECT_EQ(ret.InfoTotal.ideEstab.totApurMen.Count(), 0);
}

TEST(ReinfRetorno, RestOccurrencesOfTheBatch)
{
    TRetEnvioLote r;
    // The spaces around the 7 and the character reference in the description are deliberate: the
    // number must be read despite the spaces, and the reference must become the letter it stands
    // for.
    r.Leitor.Arquivo = QStringLiteral(
        "<Reinf><retornoLoteEventosAssincrono><status><cdResposta> 7 </cdResposta><descResposta>Lote com erro</descResposta>"
        "<ocorrencias><ocorrencia><codigo>MS0031</codigo><descricao>Schema inv&#225;lido</descricao><tipo>1</tipo>"
        "<localizacao>/Reinf/envioLoteEventos</localizacao></ocorrencia>"
        "<ocorrencia><codigo>12</codigo><descricao>Outra</descricao><tipo>300</tipo></ocorrencia></ocorrencias>"
        "</status></retornoLoteEventosAssincrono></Reinf>");
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.Status.cdStatus, 7);
    ASSERT_EQ(r.Status.Ocorrencias.Count(), 2);
    const auto& o0 = r.Status.Ocorrencias.Items(0);
    EXPECT_EQ(o0.Codigo, 31);  // an integer field keeps the digits of its text
    EXPECT_EQ(o0.Descricao, QStringLiteral("Schema inválido"));
    EXPECT_EQ(o0.Tipo, 1);
    EXPECT_EQ(o0.Localizacao, QStringLiteral("/Reinf/envioLoteEventos"));
    const auto& o1 = r.Status.Ocorrencias.Items(1);
    EXPECT_EQ(o1.Codigo, 12);
    // The field holds one byte, so 300 becomes 300 - 256 = 44.
    EXPECT_EQ(o1.Tipo, 44);
    // The second occurrence has no localizacao, and nothing of the first one's may be carried over
    // to it.
    EXPECT_TRUE(o1.Localizacao.isEmpty());
}

// How a cut answer is made whole before it is read.
TEST(ReinfRetorno, CutAnswersAreClosedAfterTheirLastWholeField)
{
    struct Caso {
        const char* texto;
        const char* completo;
    };
    // In the second case the last whole field is d: the unfinished "<e>12" is dropped, and the
    // elements still open, c and a, are closed in that order. A whole text returns unchanged, tags
    // inside a comment do not count, and a text without one finished field gives an empty string.
    const Caso casos[] = {
        {"<?xml version=\"1.0\"?><a x=\"1\"><b>1</b><c/></a>\n", "<?xml version=\"1.0\"?><a x=\"1\"><b>1</b><c/></a>\n"},
        {"<a><b>1</b><c><d>2,5</d><e>12", "<a><b>1</b><c><d>2,5</d></c></a>"},
        {"<a><b>1</b><c><d>2,5</d></c", "<a><b>1</b><c><d>2,5</d></c></a>"},
        {"<a><!-- <x> --><b>1</b><c>", "<a><!-- <x> --><b>1</b></a>"},
        {"<a><b>1</b><c x=\"", "<a><b>1</b></a>"},
        {"<a>", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(leitura::CompletarTruncado(QString::fromUtf8(c.texto)), QString::fromUtf8(c.completo)) << c.texto;
}

TEST(ReinfRetorno, SoapAnswerGivesItsOccurrences)
{
    TRetEnvioLote r;
    // The SOAP answer goes through the same LerXml as the REST ones; the caller does not say which
    // form it has.
    r.Leitor.Arquivo = textoDe("retornoLoteEventos-soap.xml");
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.Id, QStringLiteral("ID0000000000000000000000000000000777"));
    EXPECT_EQ(r.IdeTransmissor.IdTransmissor, QStringLiteral("12345678000195"));
    EXPECT_EQ(r.Status.cdStatus, 1);
    EXPECT_EQ(r.Status.descRetorno, QStringLiteral("Lote rejeitado."));
    struct Esperado {
        int tipo;
        const char* localizacao;
        int codigo;
        const char* descricao;
    };
    const Esperado esperados[] = {
        {1, "/Reinf/loteEventos", 401, "Lote inválido: o schema não foi encontrado."},
        {2, "/Reinf/Signature", 402, "Aviso sobre o certificado \"A1\"."},
        {44, "", 999, "Ocorrência de tipo desconhecido."},  // 300 kept in a byte
    };
    // The loop below indexes exactly three items, so another count must end the test here.
    ASSERT_EQ(r.Status.Ocorrencias.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto& o = r.Status.Ocorrencias.Items(i);
        EXPECT_EQ(o.Tipo, esperados[i].tipo) << i;
        // The descriptions and places hold text beyond ASCII or may be empty, so both are compared
        // after decoding the literal from UTF-8.
        EXPECT_EQ(o.Localizacao, QString::fromUtf8(esperados[i].localizacao)) << i;
        EXPECT_EQ(o.Codigo, esperados[i].codigo) << i;
        EXPECT_EQ(o.Descricao, QString::fromUtf8(esperados[i].descricao)) << i;
    }
    EXPECT_EQ(r.evento.Count(), 0);
}

// The bare document of the 2.x service: the first status is the batch's, and
// an evtTotal without infoTotal still gives its receipt.
TEST(ReinfRetorno, BareReinfAnswerAndTotalsWithoutInfoTotal)
{
    TRetEnvioLote r;
    r.Leitor.Arquivo = textoDe("retorno-reinf-v1_05_01.xml");
    // Calls the REST reading directly, without the choice of format that LerXml makes from the
    // text.
    ASSERT_TRUE(r.LerXmlRetornadoAPIRest());
    // The event inside has a status of its own, which goes to evtTotal.IdeStatus below and must
    // not replace this one.
    EXPECT_EQ(r.Status.cdStatus, 1);
    EXPECT_EQ(r.Status.descRetorno, QStringLiteral("Evento com erro."));
    ASSERT_EQ(r.evento.Count(), 1);
    const auto& e = r.evento.Items(0);
    EXPECT_EQ(e.Id, QStringLiteral("ID1123456780000002024030514200100009"));
    EXPECT_EQ(e.evtTotal.Id, QStringLiteral("ID0000000000000000000000000000000904"));
    EXPECT_EQ(e.evtTotal.IdeStatus.cdRetorno, QStringLiteral("1"));
    EXPECT_EQ(e.evtTotal.InfoRecEv.nrRecArqBase, QStringLiteral("999-01"));
    EXPECT_EQ(e.evtTotal.InfoRecEv.nrProtEntr, QStringLiteral("1.202101.99"));
    // The receipt number exists in two places: InfoRecEv has it although the group is absent, and
    // the copy in InfoTotal stays empty.
    EXPECT_TRUE(e.evtTotal.InfoTotal.nrRecArqBase.isEmpty());
}

// A text without a root the reader knows, or a root without the batch's
// status, is a failed reading: nothing read, and never a status 0 taken
// for an answer.
TEST(ReinfRetorno, TextWithoutRootReadsNothing)
{
    // The texts cover an unknown root, the root of another kind of answer, nothing at all, and a
    // known root whose status has a description but no code. The first two hold values that would
    // be read, or would fail to convert, if the root were not checked.
    const char* textos[] = {
        "<outro><status><cdStatus>3</cdStatus><cdResposta>x</cdResposta></status></outro>",
        "<retornoRecibosChaveEvento><status><cdResposta>x</cdResposta></status></retornoRecibosChaveEvento>",
        "",
        "<retornoLoteEventos><status><descRetorno>sem código</descRetorno></status></retornoLoteEventos>",
    };
    for (const char* t : textos) {
        TRetEnvioLote r;
        r.Leitor.Arquivo = QString::fromUtf8(t);
        // The status is 0 in a fresh reader too, so the return value is what tells a failed
        // reading from a real answer.
        EXPECT_FALSE(r.LerXml()) << t;
        EXPECT_EQ(r.Status.cdStatus, 0) << t;
        EXPECT_EQ(r.evento.Count(), 0) << t;
    }
}

// Reading adds to what the reader holds; absent groups leave it be.
TEST(ReinfRetorno, ReadingNeverClears)
{
    TRetEnvioLote r;
    // Set by hand to stand for the remains of an earlier reading; neither answer used here has the
    // group that would overwrite it.
    r.dadosProcessamentoLote.versaoAplicativoProcessamentoLote = QStringLiteral("anterior");
    r.Leitor.Arquivo = textoDe("retornoLoteEventos-soap.xml");
    ASSERT_TRUE(r.LerXml());
    ASSERT_TRUE(r.LerXml());
    // The same three occurrences are appended twice, hence six. A caller who wants the result of
    // one answer alone needs a new reader for it.
    EXPECT_EQ(r.Status.Ocorrencias.Count(), 6);
    r.Leitor.Arquivo = textoDe("retornoLote-recepcao-v1_00_00.xml");
    ASSERT_TRUE(r.LerXml());
    // Single fields behave differently from lists: a value present in the new text replaces the
    // old one, while the six occurrences stay beside a status they do not belong to.
    EXPECT_EQ(r.Status.cdStatus, 1);
    EXPECT_EQ(r.Status.descRetorno, QStringLiteral("Lote recebido com sucesso."));
    EXPECT_EQ(r.Status.Ocorrencias.Count(), 6);
    EXPECT_EQ(r.IdeTransmissor.IdTransmissor, QStringLiteral("12345678000195"));
    EXPECT_EQ(r.dadosProcessamentoLote.versaoAplicativoProcessamentoLote, QStringLiteral("anterior"));
}

// The answer is outside input: only the predefined entities and character
// references are decoded, a declared entity never.
TEST(ReinfRetorno, DeclaredEntitiesAreNotExpanded)
{
    TRetEnvioLote r;
    // The text has one reference of each sort: the declared &e;, which must remain as written, the
    // numeric &#65; for A, and the predefined &amp; for an ampersand.
    r.Leitor.Arquivo = QStringLiteral(
        "<!DOCTYPE Reinf [<!ENTITY e \"EXPANDIDO\">]><Reinf><retornoLoteEventosAssincrono><status>"
        "<cdResposta>1</cdResposta><descResposta>&e; &#65;&amp;</descResposta>"
        "</status></retornoLoteEventosAssincrono></Reinf>");
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.Status.descRetorno, QStringLiteral("&e; A&"));
}

TEST(ReinfRetornoEvtRet, RejectedReturnFillsStatusOnly)
{
    // Uses the reader of a single return on its own, without a batch around it; its text goes in
    // through its own Leitor.
    TevtRet ret;
    ret.Leitor.Arquivo = textoDe("evtRet-rejeitado-v2_01_02.xml");
    ASSERT_TRUE(ret.LerXML());
    EXPECT_EQ(ret.Id, QStringLiteral("ID0000000000000000000000000000000906"));
    EXPECT_EQ(ret.IdeStatus.cdRetorno, QStringLiteral("1"));
    EXPECT_EQ(ret.IdeStatus.descRetorno, QStringLiteral("ERRO"));
    ASSERT_EQ(ret.IdeStatus.regOcorrs.Count(), 2);
    const auto& o0 = ret.IdeStatus.regOcorrs.Items(0);
    EXPECT_EQ(o0.tpOcorr, 1);
    EXPECT_EQ(o0.localErroAviso, QStringLiteral("/Reinf/evtRetPJ/ideEstab/ideBenef/idePgto/infoPgto/dtFG"));
    // The response code is kept as text, letters included.
    EXPECT_EQ(o0.codResp, QStringLiteral("MS1032"));
    const auto& o1 = ret.IdeStatus.regOcorrs.Items(1);
    EXPECT_EQ(o1.tpOcorr, 2);
    EXPECT_TRUE(o1.localErroAviso.isEmpty());
    EXPECT_EQ(o1.dscResp, QStringLiteral("O CNPJ do beneficiário <98765432000198> não consta no cadastro."));
    // A rejected event gets no receipt number, yet the protocol and the event type are still
    // given, so an empty receipt does not mean that the group was missing.
    EXPECT_TRUE(ret.InfoRecEv.nrRecArqBase.isEmpty());
    EXPECT_EQ(ret.InfoRecEv.nrProtLote, QStringLiteral("2.202403.1234568"));
    EXPECT_EQ(ret.InfoRecEv.tpEv, QStringLiteral("R-4020"));
    EXPECT_TRUE(ret.InfoTotal.nrRecArqBase.isEmpty());
    const auto& e = ret.InfoTotal.ideEstab;
    EXPECT_TRUE(e.nrInsc.isEmpty());
    // A zero sum shows that none of the five period lists got an item from an answer without
    // totals.
    EXPECT_EQ(e.totApurMen.Count() + e.totApurQui.Count() + e.totApurDec.Count() + e.totApurSem.Count() + e.totApurDia.Count(), 0);
}

// The period lists are read Men, Qui, Dec, Sem, Dia whatever their order in
// the text, the codes through their tables, the tax amounts wherever they
// stand in the item; only the first establishment counts.
TEST(ReinfRetornoEvtRet, PeriodListsAndTheirCodes)
{
    TevtRet ret;
    // The lists are put in another order than the one they are read in, one tax amount stands
    // directly in its item and another inside totApurTribQui, and a second establishment follows.
    // Each of these is picked up by a check below.
    ret.Leitor.Arquivo = QStringLiteral(
        "<Reinf><evtRet id=\"ID1\"><infoTotal><ideEstab><tpInsc>4</tpInsc><nrInsc>123456789012</nrInsc>"
        "<totApurSem><perApurSem>5</perApurSem><CRSem>5952</CRSem><vlrBaseCRSem>10.5</vlrBaseCRSem></totApurSem>"
        "<totApurQui><perApurQui>9</perApurQui><CRQui>1708</CRQui><vlrCRQuiInf>1,25</vlrCRQuiInf></totApurQui>"
        "<totApurQui><perApurQui>2</perApurQui><CRQui>1709</CRQui>"
        "<totApurTribQui><vlrCRQuiCalc>3,00</vlrCRQuiCalc></totApurTribQui></totApurQui>"
        "<totApurDec><perApurDec>3</perApurDec><CRDec>5979</CRDec><natRend>12001</natRend></totApurDec>"
        "<totApurMen><CRMen>0588</CRMen></totApurMen>"
        "</ideEstab><ideEstab><nrInsc>99999999</nrInsc><totApurMen><CRMen>9999</CRMen></totApurMen></ideEstab>"
        "</infoTotal></evtRet></Reinf>");
    ASSERT_TRUE(ret.LerXML());
    const auto& e = ret.InfoTotal.ideEstab;
    EXPECT_EQ(e.tpInsc, TtpInsc::tiCNO);
    EXPECT_EQ(e.nrInsc, QStringLiteral("123456789012"));
    // The second establishment also has a monthly item, with code 9999. A count of two would mean
    // that its items were added to those of the first.
    ASSERT_EQ(e.totApurMen.Count(), 1);
    EXPECT_EQ(e.totApurMen.Items(0).CRMen, QStringLiteral("0588"));
    ASSERT_EQ(e.totApurQui.Count(), 2);
    // The 9 in the text reads as paq01a15, and the 2 of the next item as paq16a31. The items keep
    // their order from the text and are not sorted by period.
    EXPECT_EQ(e.totApurQui.Items(0).perApurQui, TtpPerApurQui::paq01a15);
    // This amount stands directly in the item, without the inner group, and still arrives in
    // totApurTribQui, as does the one of the next item, which has the group.
    EXPECT_EQ(dinheiro(e.totApurQui.Items(0).totApurTribQui.vlrCRQuiInf), QStringLiteral("1.25"));
    EXPECT_EQ(e.totApurQui.Items(1).perApurQui, TtpPerApurQui::paq16a31);
    EXPECT_EQ(dinheiro(e.totApurQui.Items(1).totApurTribQui.vlrCRQuiCalc), QStringLiteral("3.00"));
    ASSERT_EQ(e.totApurDec.Count(), 1);
    EXPECT_EQ(e.totApurDec.Items(0).perApurDec, TtpPerApurDec::pad21a31);
    EXPECT_EQ(e.totApurDec.Items(0).natRend, QStringLiteral("12001"));
    ASSERT_EQ(e.totApurSem.Count(), 1);
    EXPECT_EQ(e.totApurSem.Items(0).perApurSem, TtpPerApurSem::pasSemana05);
    EXPECT_EQ(dinheiro(e.totApurSem.Items(0).vlrBaseCRSem), QStringLiteral("10.50"));
    EXPECT_EQ(e.totApurDia.Count(), 0);
}

TEST(ReinfRetornoEvtRet, TextWithoutEvtRetSetsOnlyXml)
{
    // True here does not mean that a return was found: a text without evtRet is no failure for
    // this reader, unlike an unknown root for the batch reader. An empty Id is what shows that
    // nothing was read.
    TevtRet ret;
    const QString texto = QStringLiteral("<Reinf><evtTotal id=\"ID9\"><ideEvento><perApur>2024-01</perApur></ideEvento></evtTotal></Reinf>");
    ret.Leitor.Arquivo = texto;
    ASSERT_TRUE(ret.LerXML());
    // The text is kept whole even though no field came from it.
    EXPECT_EQ(ret.XML, texto);
    EXPECT_TRUE(ret.Id.isEmpty());
    EXPECT_TRUE(ret.IdeEvento.perApur.isEmpty());
}

TEST(ReinfRetornoEvtRet, MalformedDateTimeKeepsEarlierFields)
{
    TevtRet ret;
    QString texto = textoDe("evtRet-rejeitado-v2_01_02.xml");
    // The replacement is no ISO date and has an impossible hour, so the conversion must fail
    // rather than give some date.
    texto.replace(QStringLiteral("2024-03-05T15:00:09"), QStringLiteral("05/03/2024 25h"));
    ret.Leitor.Arquivo = texto;
    EXPECT_FALSE(ret.LerXML());
    // The text is stored even when the reading fails, so a caller can still show or save what was
    // received.
    EXPECT_EQ(ret.XML, texto);
    EXPECT_EQ(ret.Id, QStringLiteral("ID0000000000000000000000000000000906"));
    EXPECT_EQ(ret.IdeEvento.perApur, QStringLiteral("2024-02"));
    EXPECT_EQ(ret.IdeStatus.regOcorrs.Count(), 2);
    EXPECT_EQ(ret.InfoRecEv.nrProtLote, QStringLiteral("2.202403.1234568"));
    // dhProcess is read before dhRecepcao, whatever their order in the text.
    EXPECT_TRUE(ret.InfoRecEv.dhRecepcao.isNull());
    // The event type is read after the dates, so the failure leaves it empty although the text
    // holds it.
    EXPECT_TRUE(ret.InfoRecEv.tpEv.isEmpty());
}

}  // namespace

namespace {

// Reads a sample of the fault corpus as UTF-8. The check on opening matters more than usual: an
// unopened file yields an empty text, which also counts as a failed reading, so a missing sample
// would otherwise pass unnoticed.
QString falhaDe(const char* nome)
{
    QFile f(fiscal::test::testDataPath(QStringLiteral("faults/reinf/") + QLatin1String(nome)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return QString::fromUtf8(f.readAll());
}

}  // namespace

// The bad answers of the fault corpus: an empty text, a server's error page,
// a bare Reinf and a Reinf answer without its status are failed readings
// with nothing read, both as the whole answer and as the content of its
// Reinf root, as the services hand it over.
TEST(ReinfRetorno, TheFaultCorpusIsAFailedReading)
{
    for (const char* nome : {"vazio.xml", "erro-servidor.html", "reinf-vazio.xml", "reinf-sem-status.xml", "resposta-vazia.xml",
                             "pagina-html-de-erro.xml", "reinf-sem-conteudo.xml"}) {
        const QString texto = falhaDe(nome);
        // The first round uses the text as it is; the second only what lies inside the Reinf root,
        // from the batch element up to the last closing tag.
        for (const bool soConteudo : {false, true}) {
            QString entrada = texto;
            if (soConteudo) {
                const qsizetype abre = texto.indexOf(QLatin1String("<retornoLoteEventosAssincrono>"));
                const qsizetype fecha = texto.lastIndexOf(QLatin1String("</Reinf>"));
                // Samples without both marks, such as an empty text, have no inner content to cut
                // out and are tried only as a whole.
                if (abre < 0 || fecha < 0)
                    continue;
                entrada = texto.mid(abre, fecha - abre);
            }
            // A reader keeps what earlier readings gave it, so each round needs a new one for the
            // zero checks to mean something.
            TRetEnvioLote r;
            r.Leitor.Arquivo = entrada;
            EXPECT_FALSE(r.LerXml()) << nome << soConteudo;
            EXPECT_EQ(r.Status.cdStatus, 0) << nome;
            EXPECT_EQ(r.evento.Count(), 0) << nome;
        }
    }
}

// An answer of many events is read in a time that grows with their number:
// twice the events take about twice as long (2.1 times measured here alone).
// The bound is generous, so that a busy machine does not decide, and still
// far below the four times of a reading that walks the answer again for
// each event; each size is read three times, in turns, and the best counts.
TEST(ReinfRetorno, ManyEventsAreReadInLinearTime)
{
    const QString consulta = textoDe("retornoLote-consulta-v1_00_00.xml");
    // The space after the name keeps the search to an evento element with attributes and away from
    // longer names beginning alike.
    const qsizetype inicio = consulta.indexOf(QLatin1String("<evento "));
    // 9 is the length of "</evento>", so that the closing tag is included; the 16 used for the
    // header below is the length of "<retornoEventos>" in the same way.
    const qsizetype fim = consulta.indexOf(QLatin1String("</evento>"), inicio) + 9;
    ASSERT_GT(inicio, 0);
    const QString evento = consulta.mid(inicio, fim - inicio);
    const QString cabeca = consulta.left(consulta.indexOf(QLatin1String("<retornoEventos>")) + 16);
    auto resposta = [&](int eventos) {
        QString r = cabeca;
        // The space is reserved at once, with some to spare for each event, so that the large text
        // is not moved again and again while it grows.
        r.reserve(cabeca.size() + qsizetype(eventos) * (evento.size() + 8) + 100);
        // Gives each copy its own Id by replacing the last six digits: for i = 42 the ending
        // 100001 becomes 000042. The replacement changes the string it is called on, hence the
        // copy of evento.
        for (int i = 0; i < eventos; ++i)
            r += QString(evento).replace(QLatin1String("100001\""), QStringLiteral("%1\"").arg(i, 6, 10, QLatin1Char('0')));
        return r + QStringLiteral("</retornoEventos></retornoLoteEventosAssincrono></Reinf>");
    };
    auto ler = [](const QString& texto, int eventos) {
        TRetEnvioLote r;
        // The text is handed over before the timer starts and the checks run after it is read, so
        // the time covers LerXml alone.
        r.Leitor.Arquivo = texto;
        QElapsedTimer relogio;
        relogio.start();
        EXPECT_TRUE(r.LerXml());
        const qint64 tempo = relogio.nsecsElapsed();
        EXPECT_EQ(r.evento.Count(), eventos);
        // The last event must hold its receipt; a reading that stopped early or skipped the
        // contents would be fast but wrong.
        EXPECT_EQ(r.evento.Items(eventos - 1).evtTotal.InfoRecEv.nrRecArqBase, QStringLiteral("12345-02-2010-2402-12345"));
        return tempo;
    };
    const QString menor = resposta(10000);
    const QString maior = resposta(20000);
    // Starting from the largest value lets the first measurement replace it in std::min.
    qint64 dez = std::numeric_limits<qint64>::max();
    qint64 vinte = std::numeric_limits<qint64>::max();
    // The two sizes take turns, so that a slow phase of the machine tends to touch both and not
    // just one of them.
    for (int vez = 0; vez < 3; ++vez) {
        dez = std::min(dez, ler(menor, 10000));
        vinte = std::min(vinte, ler(maior, 20000));
    }
    // With 100 ms for 10000 events, 20000 may take up to 300 ms, while a time growing with the
    // square would need about 400.
    EXPECT_LE(double(vinte), 3.0 * double(dez)) << "10000: " << dez / 1000000 << " ms, 20000: " << vinte / 1000000 << " ms";
}

// The 2.x occurrence codes are texts: they are kept as the answer spells them.
TEST(ReinfRetorno, OccurrenceCodesKeepTheirText)
{
    TRetEnvioLote r;
    r.Leitor.Arquivo = textoDe("retornoLote-sem-protocolo-v1_00_00.xml");
    ASSERT_TRUE(r.LerXml());
    ASSERT_EQ(r.Status.Ocorrencias.Count(), 1);
    // The integer field Codigo would keep only the digits of such a code, so the letters and
    // leading zeros can be had from CodigoTexto alone.
    EXPECT_EQ(r.Status.Ocorrencias.Items(0).CodigoTexto, QStringLiteral("MS0017"));
    EXPECT_EQ(r.Status.Ocorrencias.Items(0).Localizacao, QStringLiteral("/Reinf/loteEventos"));
}
