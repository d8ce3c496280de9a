// The consolidated totals that come back with a consult (R-9011, R-5011,
// R-9015), the plain answer of a consult by receipt, and the request of
// that consult as a REST path and as a SOAP body.
#include "fis_reinf.h"
#include "fis_reinf_consolidados.h"
#include "fis_reinf_consolidados_r9015.h"
#include "fis_reinf_consulta.h"
#include "respostas_teste.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace fiscal::events::reinf;
using namespace fiscal::test::reinf;

// Amounts are compared as text with two decimals, so a field that was never read shows as "0.00"
// and a decimal lost in the conversion shows up in the comparison.
QString dinheiro(const fiscal::Currency& c)
{
    return c.toString(2);
}

// The esquema argument picks one event out of a batch answer that holds several; the bytes found
// are decoded as UTF-8, so accented text reaches the reader intact.
QString eventoDaResposta(const char* arquivo, const char* esquema)
{
    return QString::fromUtf8(documentoInterno(bytesDe(arquivo), esquema));
}

// One document fills all the lists of the R-9011 totals. Each list is counted with ASSERT before
// its items are indexed, because ASSERT leaves the test at once and Items(0) of an empty list
// would otherwise be reached.
TEST(ReinfConsolidados, TotalContribReadsEveryList)
{
    TRetConsulta_R9011 r;
    r.Leitor.Arquivo = eventoDaResposta("retornoLote-consolidados-v1_00_00.xml", "evtTotalContrib/");
    ASSERT_TRUE(r.LerXml());
    // After a reading, XML must hold the very text that was handed to the reader.
    EXPECT_EQ(r.XML, r.Leitor.Arquivo);
    const auto& e = r.evtTotalContrib;
    EXPECT_EQ(e.Id, QStringLiteral("ID0000000000000000000000000000009011"));
    EXPECT_EQ(e.IdeEvento.perApur, QStringLiteral("2024-02"));
    EXPECT_EQ(e.IdeContri.NrInsc, QStringLiteral("12345678"));
    EXPECT_EQ(e.IdeStatus.cdRetorno, QStringLiteral("0"));
    ASSERT_EQ(e.IdeStatus.regOcorrs.Count(), 1);
    EXPECT_EQ(e.IdeStatus.regOcorrs.Items(0).tpOcorr, 2);
    // The ampersand is expected as a plain character, so the reader has to undo the XML escaping
    // of the text.
    EXPECT_EQ(e.IdeStatus.regOcorrs.Items(0).dscResp, QStringLiteral("Aviso de fechamento & totais"));
    EXPECT_EQ(e.InfoRecEv.nrProtEntr, QStringLiteral("2.202403.7654321"));
    EXPECT_EQ(e.InfoRecEv.nrRecArqBase, QStringLiteral("12345-02-2099-2402-12345"));
    EXPECT_EQ(e.InfoRecEv.dhProcess.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), QStringLiteral("2024-03-05T14:21:02"));
    const auto& t = e.InfoTotalContrib;
    EXPECT_EQ(t.indExistInfo, TindExistInfo::eiComMovSemInfo);
    EXPECT_EQ(t.identEscritDCTF, QStringLiteral("123456789012345"));
    ASSERT_EQ(t.RTom.Count(), 2);
    EXPECT_EQ(t.RTom.Items(0).cnpjPrestador, QStringLiteral("98765432000198"));
    EXPECT_EQ(dinheiro(t.RTom.Items(0).vlrTotalBaseRet), QStringLiteral("10000.00"));
    ASSERT_EQ(t.RTom.Items(0).infoCRTom.Count(), 2);
    EXPECT_EQ(t.RTom.Items(0).infoCRTom.Items(0).CRTom, QStringLiteral("116201"));
    EXPECT_EQ(dinheiro(t.RTom.Items(0).infoCRTom.Items(0).VlrCRTom), QStringLiteral("1100.00"));
    EXPECT_EQ(dinheiro(t.RTom.Items(0).infoCRTom.Items(0).VlrCRTomSusp), QStringLiteral("0.50"));
    EXPECT_EQ(t.RTom.Items(0).infoCRTom.Items(1).CRTom, QStringLiteral("114106"));
    // The second entry has no credits of its own. A count of 0 shows that the two credits of the
    // entry before it were not carried over.
    EXPECT_EQ(t.RTom.Items(1).infoCRTom.Count(), 0);
    EXPECT_EQ(dinheiro(t.RTom.Items(1).vlrTotalBaseRet), QStringLiteral("500.25"));
    ASSERT_EQ(t.RPrest.Count(), 1);
    EXPECT_EQ(t.RPrest.Items(0).tpInscTomador, TtpInsc::tiCNO);
    EXPECT_EQ(t.RPrest.Items(0).nrInscTomador, QStringLiteral("123456789012"));
    EXPECT_EQ(dinheiro(t.RPrest.Items(0).vlrTotalRetPrinc), QStringLiteral("330.00"));
    EXPECT_EQ(dinheiro(t.RPrest.Items(0).vlrTotalRetAdic), QStringLiteral("12.34"));
    ASSERT_EQ(t.RRecRepAD.Count(), 1);
    EXPECT_EQ(t.RRecRepAD.Items(0).CRRecRepAD, QStringLiteral("115102"));
    EXPECT_EQ(dinheiro(t.RRecRepAD.Items(0).vlrCRRecRepAD), QStringLiteral("450.00"));
    ASSERT_EQ(t.RComl.Count(), 1);
    EXPECT_EQ(t.RComl.Items(0).CRComl, QStringLiteral("165701"));
    EXPECT_EQ(dinheiro(t.RComl.Items(0).vlrCRComlSusp), QStringLiteral("1.10"));
    ASSERT_EQ(t.RAquis.Count(), 1);
    EXPECT_EQ(dinheiro(t.RAquis.Items(0).vlrCRAquis), QStringLiteral("66.60"));
    ASSERT_EQ(t.RCPRB.Count(), 1);
    EXPECT_EQ(t.RCPRB.Items(0).CRCPRB, QStringLiteral("299101"));
    EXPECT_EQ(dinheiro(t.RCPRB.Items(0).vlrCRCPRB), QStringLiteral("1234.56"));
    EXPECT_EQ(dinheiro(t.RCPRB.Items(0).vlrCRCPRBSusp), QStringLiteral("7.89"));
    // A document with totals brings no events found; RetornoEventos is filled by the answer of a
    // consult by receipt, as LayoutsDifferOnlyInTheirOwnFields checks.
    EXPECT_EQ(e.RetornoEventos.Count(), 0);
}

// More credits by taker than the schema allows are all kept, each list is
// read to its end whatever the order of the text, and a code that matches
// nothing gives the first one.
TEST(ReinfConsolidados, TotalContribKeepsEveryItemInAnyOrder)
{
    TRetConsulta_R9011 r;
    // RAquis is written ahead of RTom, and the credit code 116201 comes twice under the same
    // entry. Amounts use a decimal comma here, so "3,00" must come out as 3.00.
    r.Leitor.Arquivo = QStringLiteral(
        "<Reinf><evtTotalContrib id=\"ID9\"><infoTotalContrib><indExistInfo>7</indExistInfo>"
        "<RAquis><CRAquis>165601</CRAquis></RAquis>"
        "<RTom><cnpjPrestador>98765432000198</cnpjPrestador>"
        "<infoCRTom><CRTom>116201</CRTom><vlrCRTom>1,00</vlrCRTom></infoCRTom>"
        "<infoCRTom><CRTom>114106</CRTom><vlrCRTom>2,00</vlrCRTom></infoCRTom>"
        "<infoCRTom><CRTom>116201</CRTom><vlrCRTom>3,00</vlrCRTom></infoCRTom></RTom>"
        "<RTom><cnpjPrestador>11222333000181</cnpjPrestador><cno>123456789012</cno>"
        "<infoCRTom><CRTom>114106</CRTom><vlrCRTom>4,00</vlrCRTom></infoCRTom></RTom>"
        "</infoTotalContrib></evtTotalContrib></Reinf>");
    // Set before the reading to a value other than the expected one, so that the check below
    // proves the reader wrote the field and did not merely leave it as it was.
    r.evtTotalContrib.InfoTotalContrib.indExistInfo = TindExistInfo::eiSemMov;
    ASSERT_TRUE(r.LerXml());
    const auto& t = r.evtTotalContrib.InfoTotalContrib;
    // The text holds 7, which no value of the enumeration matches; the result is eiComMovComInfo
    // and the value set beforehand is gone.
    EXPECT_EQ(t.indExistInfo, TindExistInfo::eiComMovComInfo);
    ASSERT_EQ(t.RTom.Count(), 2);
    // Three credits are expected although two share the code 116201: items are neither merged nor
    // dropped as duplicates.
    ASSERT_EQ(t.RTom.Items(0).infoCRTom.Count(), 3);
    EXPECT_EQ(dinheiro(t.RTom.Items(0).infoCRTom.Items(2).VlrCRTom), QStringLiteral("3.00"));
    ASSERT_EQ(t.RTom.Items(1).infoCRTom.Count(), 1);
    // The document has four credits in all, three in the first entry and one in the second.
    // Finding 4.00 at index 0 here shows that each credit went to the entry that encloses it.
    EXPECT_EQ(dinheiro(t.RTom.Items(1).infoCRTom.Items(0).VlrCRTom), QStringLiteral("4.00"));
    // The 2.x reader leaves the building site of the 1.x layouts unread.
    EXPECT_TRUE(t.RTom.Items(1).cno.isEmpty());
    ASSERT_EQ(t.RAquis.Count(), 1);

    // Read again, the lists grow: reading never clears.
    ASSERT_TRUE(r.LerXml());
    // The reference t still points into r, so it sees the second reading: 2 + 2 entries in RTom
    // and 1 + 1 in RAquis. Code that wants the totals of one answer only must use a new object for
    // each reading.
    EXPECT_EQ(t.RTom.Count(), 4);
    EXPECT_EQ(t.RAquis.Count(), 2);
}

// The two layouts read the same document apart from their own fields.
TEST(ReinfConsolidados, LayoutsDifferOnlyInTheirOwnFields)
{
    // One row for each reader class, with the values expected in the fields where the classes
    // differ; whatever is not in the row must be equal for all of them.
    struct Caso {
        const char* nome;
        // Makes a new reader at each call. Every row reads two documents, and reading both into
        // one object would mix their lists and leave values of the first in the second.
        std::function<std::unique_ptr<TRetConsultaTotalContrib>()> novo;
        const char* cno;
        const char* identEscritDCTF;
        // tpEntLig, cnpjLig, tpProc, nrProc of the first event found.
        QStringList ligacao;
    };
    // The rows mirror each other: R-9011 fills identEscritDCTF and the four link fields but leaves
    // cno empty, while R-5011 and TRetConsulta fill cno and leave the others empty. A new layout
    // is added as one more row.
    const Caso casos[] = {
        {"R-9011", [] { return std::make_unique<TRetConsulta_R9011>(); }, "", "123456789012345",
         {"2", "11222333000181", "1", "0001234-56.2024.8.26.0100"}},
        {"R-5011", [] { return std::make_unique<TRetConsulta_R5011>(); }, "123456789012", "", {"", "", "", ""}},
        {"TRetConsulta", [] { return std::make_unique<TRetConsulta>(); }, "123456789012", "", {"", "", "", ""}},
    };
    for (const Caso& c : casos) {
        // The reader is used through the base type TRetConsultaTotalContrib, so LerXml has to
        // reach the fields of the concrete layout from there. The row name goes into each message,
        // since the same lines run for every layout.
        const auto totais = c.novo();
        totais->Leitor.Arquivo = textoDe("evtTotalContrib-v1_05_01.xml");
        ASSERT_TRUE(totais->LerXml()) << c.nome;
        const auto& t = totais->evtTotalContrib.InfoTotalContrib;
        ASSERT_EQ(t.RTom.Count(), 1) << c.nome;
        EXPECT_EQ(t.RTom.Items(0).cnpjPrestador, QStringLiteral("98765432000198")) << c.nome;
        EXPECT_EQ(t.RTom.Items(0).cno, QLatin1String(c.cno)) << c.nome;
        EXPECT_EQ(dinheiro(t.RTom.Items(0).vlrTotalRetPrinc), QStringLiteral("275.00")) << c.nome;
        // In this document the receipt number is expected in the totals block, while the R-9011
        // answer of the first test has it in InfoRecEv.
        EXPECT_EQ(t.nrRecArqBase, QStringLiteral("1-00-2099-1901-1")) << c.nome;
        EXPECT_EQ(t.identEscritDCTF, QLatin1String(c.identEscritDCTF)) << c.nome;

        // A consult by receipt: no totals, the status and the events found.
        const auto recibos = c.novo();
        recibos->Leitor.Arquivo = textoDe("consulta-recibo-v2_01_02.xml");
        ASSERT_TRUE(recibos->LerXml()) << c.nome;
        const auto& e = recibos->evtTotalContrib;
        // The answer carries no totals event, so there is no identifier to read, and yet LerXml
        // succeeds. An empty Id is therefore not a sign of a failed reading.
        EXPECT_TRUE(e.Id.isEmpty()) << c.nome;
        EXPECT_EQ(e.IdeStatus.cdRetorno, QStringLiteral("0")) << c.nome;
        EXPECT_EQ(e.IdeStatus.descRetorno, QStringLiteral("SUCESSO")) << c.nome;
        ASSERT_EQ(e.IdeStatus.regOcorrs.Count(), 1) << c.nome;
        EXPECT_EQ(e.IdeStatus.regOcorrs.Items(0).tpOcorr, 3) << c.nome;
        ASSERT_EQ(e.RetornoEventos.Count(), 2) << c.nome;
        const auto& a = e.RetornoEventos.Items(0);
        EXPECT_EQ(a.id, QStringLiteral("ID1123456780000002024030514200100001")) << c.nome;
        EXPECT_EQ(a.iniValid, QStringLiteral("2024-01")) << c.nome;
        EXPECT_EQ(a.fimValid, QStringLiteral("2024-12")) << c.nome;
        EXPECT_EQ(a.dtHoraRecebimento, QStringLiteral("2024-03-05T14:20:31")) << c.nome;
        EXPECT_EQ(a.nrProtocolo, QStringLiteral("2.202403.1234567")) << c.nome;
        EXPECT_EQ(a.nrRecibo, QStringLiteral("12345-01-1000-2403-12345")) << c.nome;
        EXPECT_EQ(a.situacaoEvento, QStringLiteral("1")) << c.nome;
        EXPECT_EQ(a.aplicacaoRecepcao, QStringLiteral("1")) << c.nome;
        // The additional parentheses are needed: the preprocessor does not treat braces as
        // grouping, so the commas of the list would otherwise split it into several macro
        // arguments.
        EXPECT_EQ((QStringList{a.tpEntLig, a.cnpjLig, a.tpProc, a.nrProc}), c.ligacao) << c.nome;
        const auto& b = e.RetornoEventos.Items(1);
        EXPECT_EQ(b.nrRecibo, QStringLiteral("12345-01-1000-2404-22222")) << c.nome;
        // The second event has no end of validity. It must stay empty and not repeat the 2024-12
        // of the first one.
        EXPECT_TRUE(b.fimValid.isEmpty()) << c.nome;
        EXPECT_EQ(b.situacaoEvento, QStringLiteral("2")) << c.nome;
    }
}

// Two kinds of damaged input behave differently: a date that cannot be converted makes LerXml
// return false, while a text that simply stops is still read with success.
TEST(ReinfConsolidados, MalformedDateEndsTheReadingKeepingWhatWasRead)
{
    TRetConsulta_R9011 r;
    // The bad date sits between fields that are fine, so the checks can tell what was read before
    // it from what comes after it.
    r.Leitor.Arquivo = QStringLiteral(
        "<Reinf><evtTotalContrib id=\"ID7\"><ideEvento><perApur>2024-02</perApur></ideEvento>"
        "<infoRecEv><nrProtEntr>2.1</nrProtEntr><dhProcess>amanha</dhProcess></infoRecEv>"
        "<infoTotalContrib><RTom><cnpjPrestador>98765432000198</cnpjPrestador></RTom></infoTotalContrib>"
        "</evtTotalContrib></Reinf>");
    // On false the object is not emptied: perApur and nrProtEntr, read before the date, keep their
    // values, while RTom, which follows it, was never reached and counts 0. Callers must look at
    // the result before using the totals.
    EXPECT_FALSE(r.LerXml());
    // XML is filled even when the reading fails, so the text received is still at hand.
    EXPECT_EQ(r.XML, r.Leitor.Arquivo);
    EXPECT_EQ(r.evtTotalContrib.IdeEvento.perApur, QStringLiteral("2024-02"));
    EXPECT_EQ(r.evtTotalContrib.InfoRecEv.nrProtEntr, QStringLiteral("2.1"));
    EXPECT_EQ(r.evtTotalContrib.InfoTotalContrib.RTom.Count(), 0);

    // The R-9015 reader follows the same rule for its own date field, dhRecepcao.
    TRetConsulta_R9015 c;
    c.Leitor.Arquivo = QStringLiteral("<Reinf><evtRetCons><infoRecEv><dhRecepcao>x</dhRecepcao></infoRecEv></evtRetCons></Reinf>");
    EXPECT_FALSE(c.LerXml());

    // A cut answer gives what it holds whole; the value cut short is none.
    TRetConsulta_R9015 cortada;
    // The text ends inside vlrCRMenInf, after "15" and with no closing tag, and none of the
    // enclosing elements is closed either.
    const QString texto = QStringLiteral(
        "<Reinf><evtRetCons id=\"ID2\"><infoRecEv><fechRet>1</fechRet></infoRecEv><infoCR_CNR><totApurMen>"
        "<CRMen>170806</CRMen><vlrCRMenInf>15");
    cortada.Leitor.Arquivo = texto;
    ASSERT_TRUE(cortada.LerXml());
    EXPECT_EQ(cortada.XML, texto);
    // The reader must leave its input as it was given, without completing the missing tags in it.
    EXPECT_EQ(cortada.Leitor.Arquivo, texto);
    EXPECT_EQ(cortada.evtRetCons.InfoRecEv.fechRet, TtpFechRet::tfrReabertura);
    // The item exists although its totApurMen element never closes. It keeps CRMen, which was
    // complete.
    ASSERT_EQ(cortada.evtRetCons.infoCR_CNR.totApurMen.Count(), 1);
    EXPECT_EQ(cortada.evtRetCons.infoCR_CNR.totApurMen.Items(0).CRMen, QStringLiteral("170806"));
    // The digits "15" are not taken as 15.00: without the closing tag nobody can tell whether the
    // amount went on, so the field stays at zero.
    EXPECT_EQ(dinheiro(cortada.evtRetCons.infoCR_CNR.totApurMen.Items(0).vlrCRMenInf), QStringLiteral("0.00"));
}

// The return of a closing has two blocks of totals with the same item types. infoCR_CNR is read in
// full, while infoTotalCR takes just the code and the DCTF amounts.
TEST(ReinfConsolidados, RetConsReadsReopeningAndBothTotals)
{
    TRetConsulta_R9015 r;
    r.Leitor.Arquivo = eventoDaResposta("retornoLote-consolidados-v1_00_00.xml", "evtRetCons/");
    ASSERT_TRUE(r.LerXml());
    const auto& e = r.evtRetCons;
    EXPECT_EQ(e.Id, QStringLiteral("ID0000000000000000000000000000009015"));
    EXPECT_EQ(e.InfoRecEv.fechRet, TtpFechRet::tfrReabertura);
    EXPECT_EQ(e.InfoRecEv.nrProtLote, QStringLiteral("2.202403.7654321"));
    EXPECT_EQ(e.InfoRecEv.nrRecArqBase, QStringLiteral("54321-04-4099-2402-54321"));
    EXPECT_EQ(e.InfoRecEv.tpEv, QStringLiteral("R-4099"));
    const auto& cr = e.infoCR_CNR;
    EXPECT_EQ(cr.indExistInfo, TindExistInfo::eiComMovComInfo);
    EXPECT_EQ(cr.identEscritDCTF, QStringLiteral("98765432101"));
    ASSERT_EQ(cr.totApurMen.Count(), 2);
    const auto& m = cr.totApurMen.Items(1);
    EXPECT_EQ(m.CRMen, QStringLiteral("056107"));
    // The six amounts differ from one another, so two fields read from each other's tags would
    // break the comparison. The order is informed, calculated and DCTF, first the plain values and
    // then the suspended ones.
    const QStringList seis{dinheiro(m.vlrCRMenInf),     dinheiro(m.vlrCRMenCalc),     dinheiro(m.vlrCRMenDCTF),
                           dinheiro(m.vlrCRMenSuspInf), dinheiro(m.vlrCRMenSuspCalc), dinheiro(m.vlrCRMenSuspDCTF)};
    EXPECT_EQ(seis, (QStringList{"20.01", "20.02", "20.03", "0.04", "0.05", "0.06"}));
    EXPECT_EQ(m.natRend, QStringLiteral("12001"));
    EXPECT_EQ(dinheiro(cr.totApurMen.Items(0).vlrCRMenInf), QStringLiteral("1500.00"));
    ASSERT_EQ(cr.totApurDia.Count(), 1);
    // The day stays as the document writes it.
    EXPECT_EQ(cr.totApurDia.Items(0).perApurDia, QStringLiteral("07"));
    EXPECT_EQ(cr.totApurDia.Items(0).CRDia, QStringLiteral("588506"));
    EXPECT_EQ(dinheiro(cr.totApurDia.Items(0).vlrCRDiaDCTF), QStringLiteral("9.80"));
    EXPECT_EQ(cr.totApurDia.Items(0).natRend, QStringLiteral("13002"));
    // Counts cannot be negative, so a sum of 0 proves that each of the three lists is empty.
    EXPECT_EQ(cr.totApurQui.Count() + cr.totApurDec.Count() + cr.totApurSem.Count(), 0);

    const auto& tot = e.infoTotalCR;
    ASSERT_EQ(tot.totApurMen.Count(), 1);
    const auto& d = tot.totApurMen.Items(0);
    EXPECT_EQ(d.CRMen, QStringLiteral("170806"));
    EXPECT_EQ(dinheiro(d.vlrCRMenDCTF), QStringLiteral("1480.00"));
    EXPECT_EQ(dinheiro(d.vlrCRMenSuspDCTF), QStringLiteral("13.00"));
    // In the infoTotalCR block the informed amount stays at zero and natRend stays empty, though
    // the item type has both fields.
    EXPECT_EQ(dinheiro(d.vlrCRMenInf), QStringLiteral("0.00"));
    EXPECT_TRUE(d.natRend.isEmpty());
    EXPECT_EQ(tot.totApurDia.Count(), 0);
}

TEST(ReinfConsolidados, RetConsSubPeriodsAndDctfOnlyTotals)
{
    TRetConsulta_R9015 r;
    // Each sub-period fills a different amount field. The infoTotalCR item also carries
    // vlrCRSemInf and natRend, which that block must ignore, so the test does not depend on their
    // absence from the text.
    r.Leitor.Arquivo = QStringLiteral(
        "<Reinf><evtRetCons id=\"ID1\"><infoCR_CNR>"
        "<totApurQui><perApurQui>2</perApurQui><CRQui>170806</CRQui><vlrCRQuiInf>1,00</vlrCRQuiInf></totApurQui>"
        "<totApurDec><perApurDec>3</perApurDec><CRDec>170807</CRDec><vlrCRDecCalc>2,00</vlrCRDecCalc></totApurDec>"
        "<totApurSem><perApurSem>5</perApurSem><CRSem>170808</CRSem><vlrCRSemSuspCalc>3,00</vlrCRSemSuspCalc></totApurSem>"
        "</infoCR_CNR><infoTotalCR>"
        "<totApurSem><perApurSem>4</perApurSem><CRSem>170808</CRSem><vlrCRSemInf>9,00</vlrCRSemInf>"
        "<vlrCRSemDCTF>4,00</vlrCRSemDCTF><vlrCRSemSuspDCTF>0,40</vlrCRSemSuspDCTF><natRend>17001</natRend></totApurSem>"
        "</infoTotalCR></evtRetCons></Reinf>");
    ASSERT_TRUE(r.LerXml());
    const auto& cr = r.evtRetCons.infoCR_CNR;
    ASSERT_EQ(cr.totApurQui.Count(), 1);
    EXPECT_EQ(cr.totApurQui.Items(0).perApurQui, QStringLiteral("2"));
    EXPECT_EQ(dinheiro(cr.totApurQui.Items(0).vlrCRQuiInf), QStringLiteral("1.00"));
    ASSERT_EQ(cr.totApurDec.Count(), 1);
    EXPECT_EQ(cr.totApurDec.Items(0).perApurDec, QStringLiteral("3"));
    EXPECT_EQ(dinheiro(cr.totApurDec.Items(0).vlrCRDecCalc), QStringLiteral("2.00"));
    ASSERT_EQ(cr.totApurSem.Count(), 1);
    EXPECT_EQ(dinheiro(cr.totApurSem.Items(0).vlrCRSemSuspCalc), QStringLiteral("3.00"));
    const auto& s = r.evtRetCons.infoTotalCR.totApurSem;
    ASSERT_EQ(s.Count(), 1);
    // The week is 4 here and 5 in infoCR_CNR, which shows that the two blocks do not share their
    // lists.
    EXPECT_EQ(s.Items(0).perApurSem, QStringLiteral("4"));
    EXPECT_EQ(dinheiro(s.Items(0).vlrCRSemDCTF), QStringLiteral("4.00"));
    EXPECT_EQ(dinheiro(s.Items(0).vlrCRSemSuspDCTF), QStringLiteral("0.40"));
    // The text does hold 9,00 for this amount; the zero means that the reader skips it in this
    // block, not that it was missing.
    EXPECT_EQ(dinheiro(s.Items(0).vlrCRSemInf), QStringLiteral("0.00"));
    EXPECT_TRUE(s.Items(0).natRend.isEmpty());
}

TEST(ReinfConsolidados, RejectedClosingLeavesEveryListEmpty)
{
    TRetConsulta_R9015 r;
    r.Leitor.Arquivo = textoDe("evtRetCons-rejeitado-v2_01_02.xml");
    // LerXml tells whether the text could be read, not whether the closing was accepted. The
    // rejection is found in cdRetorno, "1" here against "0" in the accepted answers above.
    ASSERT_TRUE(r.LerXml());
    const auto& e = r.evtRetCons;
    EXPECT_EQ(e.IdeStatus.cdRetorno, QStringLiteral("1"));
    EXPECT_EQ(e.IdeStatus.descRetorno, QStringLiteral("ERRO"));
    ASSERT_EQ(e.IdeStatus.regOcorrs.Count(), 2);
    EXPECT_EQ(e.IdeStatus.regOcorrs.Items(0).codResp, QStringLiteral("MS1083"));
    EXPECT_EQ(e.IdeStatus.regOcorrs.Items(0).dscResp, QStringLiteral("Fechamento não permitido: há eventos pendentes."));
    EXPECT_EQ(e.IdeStatus.regOcorrs.Items(1).tpOcorr, 2);
    EXPECT_TRUE(e.IdeStatus.regOcorrs.Items(1).localErroAviso.isEmpty());
    EXPECT_EQ(e.InfoRecEv.fechRet, TtpFechRet::tfrFechamento);
    // Both blocks are viewed through their common base TtotApur so that one check serves the two.
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (const retcons::TtotApur* t : {static_cast<const retcons::TtotApur*>(&e.infoCR_CNR),
                                       static_cast<const retcons::TtotApur*>(&e.infoTotalCR)})
        EXPECT_EQ(t->totApurMen.Count() + t->totApurQui.Count() + t->totApurDec.Count() + t->totApurSem.Count() +
                      t->totApurDia.Count(),
                  0);
    EXPECT_EQ(e.RetornoEventos.Count(), 0);
}

// The keys of a consult as the tests set them.
struct Chaves {
    // Has no default, so every row must name its kind. Rows are filled by position or by
    // designated names, and both depend on the order of these members: moving one would put keys
    // in the wrong place or stop the rows from compiling.
    TTipoEvento tipo;
    const char* contribuinte = "12345678000195";
    const char* estabelecimento = "12345678000195";
    const char* beneficiario = "";
    const char* prestador = "";
    const char* tomador = "";
    const char* fonte = "";
};

// Sets the keys for every kind of event, including those the kind does not use, so the tests also
// show which ones are left out. The period is fixed at 2024-01; dtApur is not set here and the
// SOAP test gives it a value itself.
void preencher(TReinfConsulta& c, const Chaves& k)
{
    c.TipoEvento = k.tipo;
    c.nrInscContrib = QLatin1String(k.contribuinte);
    c.nrInscEstab = QLatin1String(k.estabelecimento);
    c.perApur = QStringLiteral("2024-01");
    c.cpfCnpjBenef = QLatin1String(k.beneficiario);
    c.cnpjPrestador = QLatin1String(k.prestador);
    c.nrInscTomador = QLatin1String(k.tomador);
    c.cnpjFonte = QLatin1String(k.fonte);
}

// The registration type in the path follows from the length of the number: 8 or 14 digits give 1,
// 11 give 2 and 12 give 4. A contributor of 14 digits is cut to its first eight, so 12345678000195
// becomes /1/12345678, while the 11 digits of 12345678909 are kept whole.
TEST(ReinfConsulta, RestPathByEventKind)
{
    using T = TTipoEvento;
    struct Caso {
        Chaves chaves;
        const char* caminho;
    };
    // Without a beneficiary, R4010 and R4020 gain a word of their own before the contributor
    // instead of an empty last segment. R2020, R2040 and R3010 write the establishment without its
    // type, and R9011 and R2070 give just the name of the event.
    const Caso casos[] = {
        {{T::teR4010, "12345678000195", "12345678000195", "12345678909"},
         "/R4010/1/12345678/2024-01/1/12345678000195/12345678909"},
        {{T::teR4010}, "/R4010/semCpfBeneficiario/1/12345678/2024-01/1/12345678000195"},
        {{T::teR4020}, "/R4020/semCnpjBeneficiario/1/12345678/2024-01/1/12345678000195"},
        {{T::teR4020, "12345678000195", "12345678000195", "98765432000198"},
         "/R4020/1/12345678/2024-01/1/12345678000195/98765432000198"},
        {{T::teR1000, "12345678909"}, "/R1000/2/12345678909"},
        {{T::teR1070, "12345678"}, "/R1070/1/12345678"},
        {{T::teR2099}, "/R2099/1/12345678/2024-01"},
        {{T::teR4099}, "/R4099/1/12345678/2024-01"},
        {{.tipo = T::teR2010, .prestador = "98765432000198"}, "/R2010/1/12345678/2024-01/1/12345678000195/98765432000198"},
        {{.tipo = T::teR2020, .tomador = "123456789012"}, "/R2020/1/12345678/2024-01/12345678000195/4/123456789012"},
        {{.tipo = T::teR2020, .tomador = "98765432000198"}, "/R2020/1/12345678/2024-01/12345678000195/1/98765432000198"},
        {{T::teR2040}, "/R2040/1/12345678/2024-01/12345678000195"},
        {{T::teR3010}, "/R3010/1/12345678/2024-01/12345678000195"},
        {{T::teR2055, "12345678000195", "12345678909"}, "/R2055/1/12345678/2024-01/1/12345678000195/2/12345678909"},
        {{T::teR2060, "12345678000195", "123456789012"}, "/R2060/1/12345678/2024-01/4/123456789012"},
        {{T::teR4040}, "/R4040/1/12345678/2024-01/1/12345678000195"},
        {{.tipo = T::teR4080, .fonte = "98765432000198"}, "/R4080/1/12345678/2024-01/1/12345678000195/98765432000198"},
        {{T::teR9011}, "/R9011"},
        {{T::teR2070}, "/R2070"},
        // A key with a blank or a percent stays one segment.
        {{.tipo = T::teR2010, .prestador = "98 76%"}, "/R2010/1/12345678/2024-01/1/12345678000195/98%2076%25"},
    };
    for (const Caso& c : casos) {
        TReinfConsulta consulta;
        preencher(consulta, c.chaves);
        QString url = QStringLiteral("https://servico/consulta");
        // The path is appended to the text passed in, so the address of the service must already
        // be there.
        consulta.DefinirParametros(url);
        EXPECT_EQ(url, QStringLiteral("https://servico/consulta") + QLatin1String(c.caminho)) << c.caminho;
        // Done again, the normalised keys give the same path.
        QString outra;
        // The first call has cut nrInscContrib to eight digits, yet R2055 must still write the
        // full 12345678000195 as acquirer. The object therefore has to keep the full number apart
        // from the shortened one.
        consulta.DefinirParametros(outra);
        EXPECT_EQ(outra, QLatin1String(c.caminho)) << c.caminho;
    }
    TReinfConsulta consulta;
    preencher(consulta, {TTipoEvento::teR4010, "12345678000195", "12345678000195", "12345678909"});
    QString url;
    consulta.DefinirParametros(url);
    // preencher never sets nrInscAdq: DefinirParametros fills it with the complete number, while
    // nrInscContrib below ends up with eight digits. The call changes the keys of the object, not
    // only the address.
    EXPECT_EQ(consulta.nrInscAdq, QStringLiteral("12345678000195"));
    EXPECT_EQ(consulta.nrInscContrib, QStringLiteral("12345678"));
}

TEST(ReinfConsulta, KeyThatLeavesItsSegmentIsRefused)
{
    // A slash, a backslash or two dots in a row, even in the middle as in "a..b", are refused. A
    // blank or a percent is instead escaped, as the last row of the path test shows.
    for (const char* chave : {"123/456", "..", "12\\34", "a..b"}) {
        TReinfConsulta consulta;
        preencher(consulta, {TTipoEvento::teR4010, "12345678000195", "12345678000195", chave});
        QString url = QStringLiteral("https://servico/consulta");
        try {
            consulta.DefinirParametros(url);
            // Reached only if no exception came; without this line a key that was wrongly accepted
            // would go unnoticed here.
            ADD_FAILURE() << chave;
        } catch (const EFisReinfException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Chave de consulta inválida: ") + QLatin1String(chave));
        }
        // The address must be untouched after the exception, so the keys have to be checked before
        // anything is appended and no half-made path is left to the caller.
        EXPECT_EQ(url, QStringLiteral("https://servico/consulta")) << chave;
    }
    // The period is a key as well.
    TReinfConsulta consulta;
    preencher(consulta, {TTipoEvento::teR2099});
    consulta.perApur = QStringLiteral("../..");
    QString url;
    EXPECT_THROW(consulta.DefinirParametros(url), EFisReinfException);
    EXPECT_TRUE(url.isEmpty());
}

// GerarXML returns whether the body is valid, but writes it in either case. The texts are compared
// whole, so the order of the tags counts too.
TEST(ReinfConsulta, SoapBodyByEventKind)
{
    using T = TTipoEvento;
    struct Caso {
        Chaves chaves;
        // Expected result of GerarXML. It is false for R2010 without a provider: the body is still
        // written, with an empty cnpjPrestador element, and an alert is recorded.
        bool valido;
        const char* corpo;
    };
    // For R4010 the body stops at the contributor even though a beneficiary is set; that key
    // appears in the REST path only. In R2055 the acquirer gets the full contributor number, type
    // 1, and the producer gets the 11 digits of the establishment key, type 2.
    const Caso casos[] = {
        {{T::teR1000}, true,
         "<consultar xmlns:v1=\"http://sped.fazenda.gov.br/\"><v1:tipoEvento>1000</v1:tipoEvento><v1:tpInsc>1</v1:tpInsc>"
         "<v1:nrInsc>12345678</v1:nrInsc></consultar>"},
        {{T::teR4010, "12345678000195", "12345678000195", "12345678909"}, true,
         "<consultar xmlns:v1=\"http://sped.fazenda.gov.br/\"><v1:tipoEvento>4010</v1:tipoEvento><v1:tpInsc>1</v1:tpInsc>"
         "<v1:nrInsc>12345678</v1:nrInsc></consultar>"},
        {{T::teR2010}, false,
         "<consultar xmlns:v1=\"http://sped.fazenda.gov.br/\"><v1:tipoEvento>2010</v1:tipoEvento><v1:tpInsc>1</v1:tpInsc>"
         "<v1:nrInsc>12345678</v1:nrInsc><v1:perApur>2024-01</v1:perApur><v1:tpInscEstab>1</v1:tpInscEstab>"
         "<v1:nrInscEstab>12345678000195</v1:nrInscEstab><v1:cnpjPrestador/></consultar>"},
        {{.tipo = T::teR2020, .tomador = "98765432000198"}, true,
         "<consultar xmlns:v1=\"http://sped.fazenda.gov.br/\"><v1:tipoEvento>2020</v1:tipoEvento><v1:tpInsc>1</v1:tpInsc>"
         "<v1:nrInsc>12345678</v1:nrInsc><v1:perApur>2024-01</v1:perApur>"
         "<v1:nrInscEstabPrest>12345678000195</v1:nrInscEstabPrest><v1:tpInscTomador>1</v1:tpInscTomador>"
         "<v1:nrInscTomador>98765432000198</v1:nrInscTomador></consultar>"},
        {{T::teR2055, "12345678000195", "12345678909"}, true,
         "<consultar xmlns:v1=\"http://sped.fazenda.gov.br/\"><v1:tipoEvento>2055</v1:tipoEvento><v1:tpInsc>1</v1:tpInsc>"
         "<v1:nrInsc>12345678</v1:nrInsc><v1:perApur>2024-01</v1:perApur><v1:tpInscAdq>1</v1:tpInscAdq>"
         "<v1:nrInscAdq>12345678000195</v1:nrInscAdq><v1:tpInscProd>2</v1:tpInscProd>"
         "<v1:nrInscProd>12345678909</v1:nrInscProd></consultar>"},
        {{T::teR3010}, true,
         "<consultar xmlns:v1=\"http://sped.fazenda.gov.br/\"><v1:tipoEvento>3010</v1:tipoEvento><v1:tpInsc>1</v1:tpInsc>"
         "<v1:nrInsc>12345678</v1:nrInsc><v1:dtApur>2024-01-15</v1:dtApur>"
         "<v1:nrInscEstab>12345678000195</v1:nrInscEstab></consultar>"},
    };
    for (const Caso& c : casos) {
        TReinfConsulta consulta;
        preencher(consulta, c.chaves);
        // Of these rows only R3010 writes it, as 2024-01-15 without the time, where the other
        // periodic kinds write perApur.
        consulta.dtApur = QDateTime(QDate(2024, 1, 15), QTime(0, 0));
        // The text goes as it is into the opening tag of consultar and declares the v1 prefix that
        // the child elements use, so it must be set before GerarXML.
        consulta.SoapEnvelope = QStringLiteral("xmlns:v1=\"http://sped.fazenda.gov.br/\"");
        // On a failure the message shows the expected body and the alerts, which tell why a body
        // was judged invalid.
        EXPECT_EQ(consulta.GerarXML(), c.valido) << c.corpo << consulta.Gerador.ListaDeAlertas.join(u'|').toStdString();
        EXPECT_EQ(consulta.Gerador.ArquivoFormatoXML.toStdString(), c.corpo);
        // Written again, the body is the same and not appended to.
        EXPECT_EQ(consulta.GerarXML(), c.valido);
        EXPECT_EQ(consulta.Gerador.ArquivoFormatoXML.toStdString(), c.corpo);
    }
    // A new object written just once, so that the count of alerts below belongs to a single call.
    TReinfConsulta consulta;
    preencher(consulta, {T::teR2010});
    consulta.GerarXML();
    ASSERT_EQ(consulta.Gerador.ListaDeAlertas.size(), 1);
    // Only two fragments of the alert are checked, so the rest of its wording can change without
    // breaking the test.
    EXPECT_TRUE(consulta.Gerador.ListaDeAlertas.at(0).contains(QStringLiteral("C09")));
    EXPECT_TRUE(consulta.Gerador.ListaDeAlertas.at(0).contains(QStringLiteral("XXX")));
}

}  // namespace
