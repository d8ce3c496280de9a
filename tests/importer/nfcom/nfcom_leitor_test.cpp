/*
 * Exercises the reading of NFCom documents: the conversion of element texts, the splitting of a
 * text into documents, the filling of the model, the failure messages and the hand-over to the
 * NFS-e parser. Most tests are tables of cases. Each case loads a file or a text into a fresh list
 * inside erroDe, which turns a thrown reader error into its message; the test compares that
 * message first, then the number of documents, and at the end runs the case's own checks. One test
 * takes another path: it flattens a whole document into lines of text through Campos and compares
 * them with a stored golden file. The expected values are tied to the fixture files, down to their
 * line numbers, so an edit to a fixture can require an edit here.
 */
#include "nfcom/nfcom_conversao.h"
#include "nfcom/nfcom_notas.h"
#include "nfse/nfse_parser.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include <type_traits>

using namespace fiscal::nfcom;
using fiscal::Currency;
using fiscal::test::money;
using fiscal::test::testDataPath;
namespace xml = fiscal::xml;

namespace {

// The digits carry the values the c1 checks expect: CNPJ 12345678000195, model 62, series 001 and
// number 000001234. The key and the fixture therefore have to change together.
const QString kChave1 = QStringLiteral("29240112345678000195620010000012341012345678");
// The line break after the declaration and the space after the element name are part of the match,
// so a document passes only if its original text was kept from the very first character.
const QString kDeclaracaoEProcesso = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfcomProc ");
// Differs from the first key in the document number, 000001235, which is the number the second
// document of c6 is expected to hold.
const QString kChave2 = QStringLiteral("29240112345678000195620010000012351076543213");

// The name is taken as Latin-1 while the accents in this source are UTF-8, so fixture names have
// to stay plain ASCII.
QString fixture(const char* nome) { return testDataPath(QStringLiteral("nfcom/") + QLatin1StringView(nome)); }

// Decodes the bytes as UTF-8 whatever the XML declares, which suits fixtures used as text; tests
// about encodings read raw bytes instead.
QString lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    // Records the failure and carries on, because the fatal assertions of GoogleTest cannot be
    // used in a function that returns a value. The caller then gets an empty text.
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "fixture not found: " << caminho.toStdString();
    return QString::fromUtf8(f.readAll());
}

// The message of what the call throws; empty when it returns.
QString erroDe(const std::function<void()>& chamada)
{
    // The two reader error types are turned into text. Another exception passes through and makes
    // GoogleTest fail the test, so an unexpected kind of error cannot be mistaken for an expected
    // message.
    try {
        chamada();
    } catch (const Erro& e) {
        return e.message();
    } catch (const xml::Error& e) {
        return e.message();
    }
    // An empty result means "did not throw", so callers compare with an empty string to require
    // success.
    return {};
}

QDateTime momento(int a, int m, int d, int h = 0, int min = 0, int s = 0)
{
    // Equality of QDateTime compares instants, so the expected clock is fixed in UTC; in local
    // time the outcome would depend on the zone of the machine that runs the tests.
    return QDateTime(QDate(a, m, d), QTime(h, min, s), Qt::UTC);
}

// Every field of a document, one "path=value" line each: enumerations by
// their code, decimals with every place the model keeps.
class Campos {
public:
    // The type of the value selects the texto overload, and the order of the calls is the order of
    // the lines: c("Ide.nNF", 1234) appends "Ide.nNF=1234". Renaming a path or moving a call
    // therefore changes the golden comparison.
    template <typename T>
    void operator()(const QString& nome, const T& valor)
    {
        linhas_ += nome + u'=' + texto(valor) + u'\n';
    }
    QByteArray bytes() const { return linhas_.toUtf8(); }

private:
    // Texts go out as they are, without quotes or escapes, so a value that holds a line break
    // spreads over more than one line of the listing.
    static QString texto(const QString& v) { return v; }
    static QString texto(std::int32_t v) { return QString::number(v); }
    // Two fixed places, so 1.0 is written as 1.00; a difference beyond the second place does not
    // show in the listing.
    static QString texto(double v) { return QString::number(v, 'f', 2); }
    // Printing at the full scale of the type makes a value that was rounded while being read
    // visible as a changed digit.
    static QString texto(const Currency& v) { return v.toString(Currency::kScale); }
    // N is deduced from the argument, so decimals of different scales share this one function and
    // each is written by its own toString.
    template <int N>
    static QString texto(const DecimalExato<N>& v)
    {
        return v.toString();
    }
    static QString texto(const QDateTime& v)
    {
        // A date that was not read gives an empty value after the equals sign. A date read without
        // a time is written with 00:00:00, since the format has no shorter form.
        return v.isNull() ? QString() : v.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    // The constraint keeps this overload to enumerations. The quotes set a code apart from a
    // number or a text with the same characters, and make an empty code visible as "".
    template <typename E>
        requires std::is_enum_v<E>
    static QString texto(E v)
    {
        return u'"' + codigoDoMembro(v) + u'"';
    }

    QString linhas_;
};

// Shared by the issuer, the recipient and the billing address; the prefix p is what tells their
// lines apart.
void endereco(Campos& c, const QString& p, const TEndereco& e)
{
    c(p + ".xLgr", e.xLgr); c(p + ".nro", e.nro); c(p + ".xCpl", e.xCpl); c(p + ".xBairro", e.xBairro);
    c(p + ".cMun", e.cMun); c(p + ".xMun", e.xMun); c(p + ".CEP", e.CEP); c(p + ".UF", e.UF);
    c(p + ".fone", e.fone); c(p + ".email", e.email); c(p + ".cPais", e.cPais); c(p + ".xPais", e.xPais);
}

// Used for the reference inside gSub and for the one inside gCofat, again told apart by the
// prefix.
void gnf(Campos& c, const QString& p, const TgNF& n)
{
    c(p + ".CNPJ", n.CNPJ); c(p + ".Modelo", n.Modelo); c(p + ".serie", n.serie); c(p + ".nNF", n.nNF);
    c(p + ".CompetEmis", n.CompetEmis); c(p + ".hash115", n.hash115);
}

// The three tax groups have the same inner groups but name their rate and amount differently, pIBS
// and vIBS against pCBS and vCBS. The caller passes those two by hand, the template reaches the
// rest through g, and the listing shows them uniformly as ".p" and ".v".
template <typename V>
void valoresIbs(Campos& c, const QString& p, const Decimal4& aliquota, const Currency& valor, const V& g)
{
    c(p + ".p", aliquota);
    c(p + ".gDif.pDif", g.gDif.pDif); c(p + ".gDif.vDif", g.gDif.vDif);
    c(p + ".gDevTrib.vDevTrib", g.gDevTrib.vDevTrib);
    c(p + ".gRed.pRedAliq", g.gRed.pRedAliq); c(p + ".gRed.pAliqEfet", g.gRed.pAliqEfet);
    c(p + ".v", valor);
}

// Writes the fields of a group even when the document lacks that group, with the defaults the
// model holds. A value read into the wrong group then changes two lines of the listing: the one
// that lost it and the one that gained it.
void item(Campos& c, const QString& p, const TDetCollectionItem& d)
{
    c(p + ".nItem", d.nItem); c(p + ".chNFComAnt", d.chNFComAnt); c(p + ".nItemAnt", d.nItemAnt);
    c(p + ".indNFComAntPapelFatCentral", d.indNFComAntPapelFatCentral); c(p + ".infAdProd", d.infAdProd);
    const TProd& pr = d.Prod;
    c(p + ".Prod.cProd", pr.cProd); c(p + ".Prod.xProd", pr.xProd); c(p + ".Prod.cClass", pr.cClass);
    c(p + ".Prod.CFOP", pr.CFOP); c(p + ".Prod.CNPJLD", pr.CNPJLD); c(p + ".Prod.uMed", pr.uMed);
    c(p + ".Prod.qFaturada", pr.qFaturada); c(p + ".Prod.vItem", pr.vItem); c(p + ".Prod.vDesc", pr.vDesc);
    c(p + ".Prod.vOutro", pr.vOutro); c(p + ".Prod.vProd", pr.vProd); c(p + ".Prod.dExpiracao", pr.dExpiracao);
    c(p + ".Prod.indDevolucao", pr.indDevolucao);
    // The paths leave out the Imposto level, so the CST of the first item is written as
    // "Det[0].ICMS.CST". The golden file has to use the same shortened paths.
    const TImposto& im = d.Imposto;
    const TICMS& i = im.ICMS;
    c(p + ".ICMS.CST", i.CST); c(p + ".ICMS.vBC", i.vBC); c(p + ".ICMS.pICMS", i.pICMS); c(p + ".ICMS.vICMS", i.vICMS);
    c(p + ".ICMS.pFCP", i.pFCP); c(p + ".ICMS.vFCP", i.vFCP); c(p + ".ICMS.pRedBC", i.pRedBC);
    c(p + ".ICMS.vICMSDeson", i.vICMSDeson); c(p + ".ICMS.cBenef", i.cBenef); c(p + ".ICMS.indSN", i.indSN);
    // A collection gives one set of lines per entry and none when it is empty. The index in the
    // path, as in "Det[0].ICMSUFDest[1].cUFDest", makes a lost or reordered entry visible.
    for (int k = 0; k < im.ICMSUFDest.Count(); ++k) {
        const TICMSUFDestCollectionItem& u = im.ICMSUFDest.Items(k);
        const QString q = p + ".ICMSUFDest[" + QString::number(k) + "]";
        c(q + ".cUFDest", u.cUFDest); c(q + ".vBCUFDest", u.vBCUFDest); c(q + ".pFCPUFDest", u.pFCPUFDest);
        c(q + ".pICMSUFDest", u.pICMSUFDest); c(q + ".pICMSInter", u.pICMSInter); c(q + ".vFCPUFDest", u.vFCPUFDest);
        c(q + ".vICMSUFDest", u.vICMSUFDest); c(q + ".vICMSUFEmi", u.vICMSUFEmi);
        c(q + ".cBenefUFDest", u.cBenefUFDest);
    }
    c(p + ".indSemCST", im.indSemCST);
    c(p + ".PIS.CST", im.PIS.CST); c(p + ".PIS.vBC", im.PIS.vBC); c(p + ".PIS.pPIS", im.PIS.pPIS);
    c(p + ".PIS.vPIS", im.PIS.vPIS);
    c(p + ".COFINS.CST", im.COFINS.CST); c(p + ".COFINS.vBC", im.COFINS.vBC);
    c(p + ".COFINS.pCOFINS", im.COFINS.pCOFINS); c(p + ".COFINS.vCOFINS", im.COFINS.vCOFINS);
    c(p + ".FUST.vBC", im.FUST.vBC); c(p + ".FUST.pFUST", im.FUST.pFUST); c(p + ".FUST.vFUST", im.FUST.vFUST);
    c(p + ".FUNTTEL.vBC", im.FUNTTEL.vBC); c(p + ".FUNTTEL.pFUNTTEL", im.FUNTTEL.pFUNTTEL);
    c(p + ".FUNTTEL.vFUNTTEL", im.FUNTTEL.vFUNTTEL);
    c(p + ".retTrib.vRetPIS", im.retTrib.vRetPIS); c(p + ".retTrib.vRetCOFINS", im.retTrib.vRetCOFINS);
    c(p + ".retTrib.vRetCSLL", im.retTrib.vRetCSLL); c(p + ".retTrib.vBCIRRF", im.retTrib.vBCIRRF);
    c(p + ".retTrib.vIRRF", im.retTrib.vIRRF);
    const TIBSCBS& t = im.IBSCBS;
    c(p + ".IBSCBS.CST", t.CST); c(p + ".IBSCBS.cClassTrib", t.cClassTrib); c(p + ".IBSCBS.indDoacao", t.indDoacao);
    const TgIBSCBS& g = t.gIBSCBS;
    c(p + ".IBSCBS.gIBSCBS.vBC", g.vBC); c(p + ".IBSCBS.gIBSCBS.vIBS", g.vIBS);
    // The three calls differ in group and path only; a rate or amount taken from a neighbouring
    // group would put a wrong value under a correct path, so the arguments of each line have to
    // name the same group.
    valoresIbs(c, p + ".IBSCBS.gIBSCBS.gIBSUF", g.gIBSUF.pIBS, g.gIBSUF.vIBS, g.gIBSUF);
    valoresIbs(c, p + ".IBSCBS.gIBSCBS.gIBSMun", g.gIBSMun.pIBS, g.gIBSMun.vIBS, g.gIBSMun);
    valoresIbs(c, p + ".IBSCBS.gIBSCBS.gCBS", g.gCBS.pCBS, g.gCBS.vCBS, g.gCBS);
    const TgTribRegular& r = g.gTribRegular;
    const QString tr = p + ".IBSCBS.gIBSCBS.gTribRegular";
    c(tr + ".CSTReg", r.CSTReg); c(tr + ".cClassTribReg", r.cClassTribReg);
    c(tr + ".pAliqEfetRegIBSUF", r.pAliqEfetRegIBSUF); c(tr + ".vTribRegIBSUF", r.vTribRegIBSUF);
    c(tr + ".pAliqEfetRegIBSMun", r.pAliqEfetRegIBSMun); c(tr + ".vTribRegIBSMun", r.vTribRegIBSMun);
    c(tr + ".pAliqEfetRegCBS", r.pAliqEfetRegCBS); c(tr + ".vTribRegCBS", r.vTribRegCBS);
    const TgTribCompraGov& cg = g.gTribCompraGov;
    const QString gv = p + ".IBSCBS.gIBSCBS.gTribCompraGov";
    c(gv + ".pAliqIBSUF", cg.pAliqIBSUF); c(gv + ".vTribIBSUF", cg.vTribIBSUF);
    c(gv + ".pAliqIBSMun", cg.pAliqIBSMun); c(gv + ".vTribIBSMun", cg.vTribIBSMun);
    c(gv + ".pAliqCBS", cg.pAliqCBS); c(gv + ".vTribCBS", cg.vTribCBS);
    c(p + ".IBSCBS.gEstornoCred.vIBSEstCred", t.gEstornoCred.vIBSEstCred);
    c(p + ".IBSCBS.gEstornoCred.vCBSEstCred", t.gEstornoCred.vCBSEstCred);
    const TgProcRef& pr2 = d.gProcRef;
    c(p + ".gProcRef.vItem", pr2.vItem); c(p + ".gProcRef.vProd", pr2.vProd); c(p + ".gProcRef.vDesc", pr2.vDesc);
    c(p + ".gProcRef.vOutro", pr2.vOutro); c(p + ".gProcRef.qFaturada", pr2.qFaturada);
    c(p + ".gProcRef.indDevolucao", pr2.indDevolucao); c(p + ".gProcRef.vBC", pr2.vBC);
    c(p + ".gProcRef.pICMS", pr2.pICMS); c(p + ".gProcRef.vICMS", pr2.vICMS); c(p + ".gProcRef.vPIS", pr2.vPIS);
    c(p + ".gProcRef.vCOFINS", pr2.vCOFINS);
    // Processes are nested inside an item, so their path carries two indexes, as in
    // "Det[0].gProcRef.gProc[0].tpProc".
    for (int k = 0; k < pr2.gProc.Count(); ++k) {
        const QString q = p + ".gProcRef.gProc[" + QString::number(k) + "]";
        c(q + ".tpProc", pr2.gProc.Items(k).tpProc); c(q + ".nProcesso", pr2.gProc.Items(k).nProcesso);
    }
    const TgRessarc& rs = d.gRessarc;
    c(p + ".gRessarc.tpRessarc", rs.tpRessarc); c(p + ".gRessarc.dRef", rs.dRef);
    c(p + ".gRessarc.nProcesso", rs.nProcesso); c(p + ".gRessarc.nProtReclama", rs.nProtReclama);
    c(p + ".gRessarc.xObs", rs.xObs);
}

// The listing is written by hand, field by field. A field added to the model is not covered by the
// golden test until it gets a line here, and that line then has to be added to the golden file at
// the same place.
QByteArray campos(const TNFCom& n)
{
    Campos c;
    c("infNFCom.ID", n.infNFCom.ID); c("infNFCom.Versao", n.infNFCom.Versao);
    const TIde& i = n.Ide;
    c("Ide.cUF", i.cUF); c("Ide.tpAmb", i.tpAmb); c("Ide.modelo", i.modelo); c("Ide.serie", i.serie);
    c("Ide.nNF", i.nNF); c("Ide.cNF", i.cNF); c("Ide.cDV", i.cDV); c("Ide.dhEmi", i.dhEmi); c("Ide.tpEmis", i.tpEmis);
    c("Ide.nSiteAutoriz", i.nSiteAutoriz); c("Ide.cMunFG", i.cMunFG); c("Ide.finNFCom", i.finNFCom);
    c("Ide.tpFat", i.tpFat); c("Ide.verProc", i.verProc); c("Ide.indPrePago", i.indPrePago);
    c("Ide.indCessaoMeiosRede", i.indCessaoMeiosRede); c("Ide.indNotaEntrada", i.indNotaEntrada);
    c("Ide.dhCont", i.dhCont); c("Ide.xJust", i.xJust); c("Ide.gCompraGov.tpEnteGov", i.gCompraGov.tpEnteGov);
    c("Ide.gCompraGov.pRedutor", i.gCompraGov.pRedutor);
    c("Emit.CNPJ", n.Emit.CNPJ); c("Emit.IE", n.Emit.IE); c("Emit.IEUFDest", n.Emit.IEUFDest);
    c("Emit.CRT", n.Emit.CRT);
    c("Emit.xNome", n.Emit.xNome); c("Emit.xFant", n.Emit.xFant);
    endereco(c, "Emit.EnderEmit", n.Emit.EnderEmit);
    c("Dest.xNome", n.Dest.xNome); c("Dest.CNPJCPF", n.Dest.CNPJCPF); c("Dest.idOutros", n.Dest.idOutros);
    c("Dest.indIEDest", n.Dest.indIEDest); c("Dest.IE", n.Dest.IE); c("Dest.IM", n.Dest.IM);
    endereco(c, "Dest.EnderDest", n.Dest.EnderDest);
    const Tassinante& a = n.assinante;
    c("assinante.iCodAssinante", a.iCodAssinante); c("assinante.tpAssinante", a.tpAssinante);
    c("assinante.tpServUtil", a.tpServUtil); c("assinante.nContrato", a.nContrato);
    c("assinante.dContratoIni", a.dContratoIni); c("assinante.dContratoFim", a.dContratoFim);
    c("assinante.NroTermPrinc", a.NroTermPrinc); c("assinante.cUFPrinc", a.cUFPrinc);
    for (int k = 0; k < a.TermAdic.Count(); ++k) {
        const QString q = "assinante.TermAdic[" + QString::number(k) + "]";
        c(q + ".NroTermAdic", a.TermAdic.Items(k).NroTermAdic); c(q + ".cUFAdic", a.TermAdic.Items(k).cUFAdic);
    }
    c("gSub.chNFCom", n.gSub.chNFCom); c("gSub.motSub", n.gSub.motSub); gnf(c, "gSub.gNF", n.gSub.gNF);
    c("gCofat.chNFComLocal", n.gCofat.chNFComLocal); gnf(c, "gCofat.gNF", n.gCofat.gNF);
    // The items stand between gCofat and Total, and item writes into the same Campos, so their
    // lines land at this place in the listing.
    for (int k = 0; k < n.Det.Count(); ++k) item(c, "Det[" + QString::number(k) + "]", n.Det.Items(k));
    const TTotal& t = n.Total;
    c("Total.vProd", t.vProd); c("Total.vBC", t.vBC); c("Total.vICMS", t.vICMS); c("Total.vICMSDeson", t.vICMSDeson);
    c("Total.vFCP", t.vFCP); c("Total.vCOFINS", t.vCOFINS); c("Total.vPIS", t.vPIS); c("Total.vFUNTTEL", t.vFUNTTEL);
    c("Total.vFUST", t.vFUST); c("Total.vRetPIS", t.vRetPIS); c("Total.vRetCOFINS", t.vRetCOFINS);
    c("Total.vRetCSLL", t.vRetCSLL); c("Total.vIRRF", t.vIRRF); c("Total.vDesc", t.vDesc); c("Total.vOutro", t.vOutro);
    c("Total.vNF", t.vNF);
    const TIBSCBSTot& bt = t.IBSCBSTot;
    c("Total.IBSCBSTot.vBCIBSCBS", bt.vBCIBSCBS);
    c("Total.IBSCBSTot.gIBS.gIBSUFTot.vDif", bt.gIBS.gIBSUFTot.vDif);
    c("Total.IBSCBSTot.gIBS.gIBSUFTot.vDevTrib", bt.gIBS.gIBSUFTot.vDevTrib);
    c("Total.IBSCBSTot.gIBS.gIBSUFTot.vIBSUF", bt.gIBS.gIBSUFTot.vIBSUF);
    c("Total.IBSCBSTot.gIBS.gIBSMunTot.vDif", bt.gIBS.gIBSMunTot.vDif);
    c("Total.IBSCBSTot.gIBS.gIBSMunTot.vDevTrib", bt.gIBS.gIBSMunTot.vDevTrib);
    c("Total.IBSCBSTot.gIBS.gIBSMunTot.vIBSMun", bt.gIBS.gIBSMunTot.vIBSMun);
    c("Total.IBSCBSTot.gIBS.vIBS", bt.gIBS.vIBS);
    c("Total.IBSCBSTot.gCBS.vDif", bt.gCBS.vDif); c("Total.IBSCBSTot.gCBS.vDevTrib", bt.gCBS.vDevTrib);
    c("Total.IBSCBSTot.gCBS.vCBS", bt.gCBS.vCBS);
    c("Total.IBSCBSTot.gEstornoCred.vIBSEstCred", bt.gEstornoCred.vIBSEstCred);
    c("Total.IBSCBSTot.gEstornoCred.vCBSEstCred", bt.gEstornoCred.vCBSEstCred);
    c("Total.vTotDFe", t.vTotDFe);
    const TgFidelidade& f = n.gFidelidade;
    c("gFidelidade.qtdSaldoPts", f.qtdSaldoPts); c("gFidelidade.dRefSaldoPts", f.dRefSaldoPts);
    c("gFidelidade.qtdPtsResg", f.qtdPtsResg); c("gFidelidade.dRefResgPts", f.dRefResgPts);
    const TgFat& ft = n.gFat;
    c("gFat.CompetFat", ft.CompetFat); c("gFat.dVencFat", ft.dVencFat); c("gFat.dPerUsoIni", ft.dPerUsoIni);
    c("gFat.dPerUsoFim", ft.dPerUsoFim); c("gFat.codBarras", ft.codBarras); c("gFat.codDebAuto", ft.codDebAuto);
    c("gFat.codBanco", ft.codBanco); c("gFat.codAgencia", ft.codAgencia);
    endereco(c, "gFat.enderCorresp", ft.enderCorresp);
    c("gFat.gPIX.urlQRCodePIX", ft.gPIX.urlQRCodePIX);
    c("gFatCentral.CNPJ", n.gFatCentral.CNPJ); c("gFatCentral.cUF", n.gFatCentral.cUF);
    for (int k = 0; k < n.autXML.Count(); ++k)
        c("autXML[" + QString::number(k) + "].CNPJCPF", n.autXML.Items(k).CNPJCPF);
    c("infAdic.infAdFisco", n.infAdic.infAdFisco); c("infAdic.infCpl", n.infAdic.infCpl);
    const TinfRespTec& r = n.infRespTec;
    c("infRespTec.CNPJ", r.CNPJ); c("infRespTec.xContato", r.xContato); c("infRespTec.email", r.email);
    c("infRespTec.fone", r.fone); c("infRespTec.idCSRT", r.idCSRT); c("infRespTec.hashCSRT", r.hashCSRT);
    c("infNFComSupl.qrCodNFCom", n.infNFComSupl.qrCodNFCom);
    c("Signature.URI", n.Signature.URI); c("Signature.DigestValue", n.Signature.DigestValue);
    c("Signature.SignatureValue", n.Signature.SignatureValue);
    c("Signature.X509Certificate", n.Signature.X509Certificate);
    // The protocol is listed last although the reader fills it before the document's own groups,
    // as the c4 case below shows. The order here is that of the listing, not of the reading.
    const TProcDFe& p = n.procNFCom;
    c("procNFCom.tpAmb", p.tpAmb); c("procNFCom.verAplic", p.verAplic); c("procNFCom.chDFe", p.chDFe);
    c("procNFCom.dhRecbto", p.dhRecbto); c("procNFCom.nProt", p.nProt); c("procNFCom.digVal", p.digVal);
    c("procNFCom.cStat", p.cStat); c("procNFCom.xMotivo", p.xMotivo); c("procNFCom.cMsg", p.cMsg);
    c("procNFCom.xMsg", p.xMsg);
    return c.bytes();
}

}  // namespace

// Covers two families of conversions. The lenient ones answer zero for a text they cannot read,
// while the strict ones answer nullopt, so that the caller can report the fault instead of storing
// a zero.
TEST(NfcomConversao, ContentTypesReadTheirTexts)
{
    struct Decimal {
        const char* texto;
        const char* valor;
    };
    // The last separator counts as the decimal one and the earlier ones are dropped: "1.234,56"
    // and "1,234.56" both give 1234.56, and "1.2.3,4" gives 123.4. A letter spoils the whole text,
    // so "12a" gives 0 and not 12.
    for (const Decimal& d : {Decimal{"1.234,56", "1234.56"}, Decimal{"1,234.56", "1234.56"}, Decimal{"10,50", "10.5"},
                             Decimal{"10.50", "10.5"}, Decimal{" -3,5 ", "-3.5"}, Decimal{"1.2.3,4", "123.4"},
                             Decimal{"", "0"}, Decimal{"abc", "0"}, Decimal{"12a", "0"}})
        EXPECT_EQ(lerDecimal<Currency>(QString::fromUtf8(d.texto)), money(d.valor)) << d.texto;
    // raw() is the number without its decimal point: 0.12345678 at eight places is 12345678. The
    // next check reaches the same raw value from 1234.5678 at four places, which shows that the
    // scale comes from the type.
    EXPECT_EQ(lerDecimal<Decimal8>(QStringLiteral("0,12345678")).raw(), 12345678);
    EXPECT_EQ(lerDecimal<Decimal4>(QStringLiteral("1.234,5678")).raw(), 12345678);

    struct Inteiro {
        const char* texto;
        std::int32_t valor;
    };
    // The lenient integer keeps the digits and drops the rest, the sign included: "01234-567"
    // gives 1234567 and "-12" gives 12. One above the 32-bit maximum, 2147483648, gives 0 instead
    // of wrapping to a negative number.
    for (const Inteiro& i : {Inteiro{"01234-567", 1234567}, Inteiro{" 2927408 ", 2927408}, Inteiro{"-12", 12},
                             Inteiro{"abc", 0}, Inteiro{"", 0}, Inteiro{"2147483647", 2147483647},
                             Inteiro{"2147483648", 0}, Inteiro{"99999999999999999999", 0}})
        EXPECT_EQ(lerInteiro(QString::fromUtf8(i.texto)), i.valor) << i.texto;

    struct Estrito {
        const char* texto;
        std::optional<std::int32_t> valor;
    };
    // The strict integer trims blanks and keeps the sign, but accepts nothing besides digits: "1a"
    // and even "1.0" are refused, and so are an empty text and a number above 32 bits.
    for (const Estrito& e : {Estrito{"1", 1}, Estrito{" 12 ", 12}, Estrito{"-7", -7}, Estrito{"", std::nullopt},
                             Estrito{"1a", std::nullopt}, Estrito{"1.0", std::nullopt},
                             Estrito{"2147483648", std::nullopt}})
        EXPECT_EQ(lerInteiroEstrito(QString::fromUtf8(e.texto)), e.valor) << e.texto;
    // The strict decimal still accepts a comma. It differs from lerDecimal in the two checks that
    // follow, where a word and an empty text give no value instead of zero.
    EXPECT_EQ(lerDecimalEstrito(QStringLiteral("1,00")), 1.0);
    EXPECT_EQ(lerDecimalEstrito(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(lerDecimalEstrito(QString()), std::nullopt);

    struct Data {
        const char* texto;
        // Three outcomes have to stay apart: a date, a null QDateTime for an empty text, and
        // nullopt for a text that is not a date. The first two are acceptable input, the third is
        // a fault.
        std::optional<QDateTime> valor;
    };
    // Missing seconds count as zero and fractions are cut, not rounded: 14:30:59.999 stays at
    // second 59. A well-formed text with an impossible day or hour, such as February 30 or 25:00,
    // is refused rather than moved to the next valid moment.
    for (const Data& d : {Data{"2024-03-05T14:30:00-03:00", momento(2024, 3, 5, 14, 30)},
                          Data{"2024-03-05T14:30:00Z", momento(2024, 3, 5, 14, 30)},
                          Data{"2024-03-05T14:30:59.999+05:30", momento(2024, 3, 5, 14, 30, 59)},
                          Data{"2024-03-05T14:30", momento(2024, 3, 5, 14, 30)},
                          Data{"2024-03-05", momento(2024, 3, 5)}, Data{"", QDateTime()},
                          Data{"05/03/2024", std::nullopt}, Data{"2024-02-30", std::nullopt},
                          Data{"2024-03-05T25:00:00", std::nullopt}})
        EXPECT_EQ(lerDataHora(QString::fromUtf8(d.texto)), d.valor) << d.texto;
    // The clock as written, whatever the zone: no shift.
    EXPECT_EQ(lerDataHora(QStringLiteral("2024-03-05T14:30:00-03:00"))->time(), QTime(14, 30));

    // A month is six digits and becomes midnight of its first day, so "202401" gives 2024-01-01.
    // The form with a hyphen and month 13 are refused, and an empty text is again a null date.
    for (const Data& m : {Data{"202401", momento(2024, 1, 1)}, Data{"", QDateTime()}, Data{"2024-01", std::nullopt},
                          Data{"202413", std::nullopt}})
        EXPECT_EQ(lerMes(QString::fromUtf8(m.texto)), m.valor) << m.texto;

    // Text other than "1" counts as no, without a failure. "11" shows that the whole text is
    // compared and not just its first character.
    for (const char* t : {"0", "2", "", "sim", "11"})
        EXPECT_EQ(lerIndicador(QString::fromUtf8(t)), TIndicador::tiNao) << t;
    EXPECT_EQ(lerIndicador(QStringLiteral("1")), TIndicador::tiSim);
}

// Each file through LoadFromFile, as the import loads it: how many documents
// the list holds afterwards, the failure (%1 stands for the file's path) and
// what the documents hold.
TEST(NfcomLeitura, FilesGiveTheirDocumentsOrFailAsTheirFaultSays)
{
    struct Caso {
        const char* arquivo;
        // Compared after a failure too: a document that breaks while it is being read stays in the
        // list, so a case can expect both one document and a message.
        int documentos;
        const char* falha;  // the message, when the file fails
        // Receives the list and the path the file was loaded from. A null function means that the
        // message and the count are the whole check.
        std::function<void(const TNotasFiscais&, const QString&)> confere;
    };
    const Caso casos[] = {
        {"c1_autorizada.xml", 1, nullptr,
         [](const TNotasFiscais& l, const QString& caminho) {
             const TNotaFiscal& nota = l.Items(0);
             const TNFCom& n = nota.NFCom();
             EXPECT_EQ(nota.NomeArq, caminho);
             EXPECT_EQ(n.procNFCom.chDFe, kChave1);
             EXPECT_EQ(n.procNFCom.cStat, 100);
             EXPECT_EQ(n.procNFCom.dhRecbto, momento(2024, 1, 15, 9, 46, 2));
             EXPECT_EQ(n.infNFCom.ID, QStringLiteral("NFCom") + kChave1);
             EXPECT_EQ(n.Ide.modelo, 62);
             EXPECT_EQ(n.Ide.serie, 1);
             EXPECT_EQ(n.Ide.nNF, 1234);
             EXPECT_EQ(n.Ide.tpAmb, TFisTipoAmbiente::taHomologacao);
             EXPECT_EQ(n.Ide.dhEmi, momento(2024, 1, 15, 9, 45, 30));
             EXPECT_EQ(n.Ide.indPrePago, TIndicador::tiNao);  // absent
             EXPECT_EQ(n.Emit.CNPJ, QStringLiteral("12345678000195"));
             // The CEP is held as a number, so an eight-digit code that begins with zero shows up
             // here with seven digits.
             EXPECT_EQ(n.Emit.EnderEmit.CEP, 1234567);
             EXPECT_EQ(n.Dest.CNPJCPF, QStringLiteral("98765432000198"));
             EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inNaoContribuinte);
             EXPECT_EQ(n.assinante.tpAssinante, TtpAssinante::taResidencial);
             // A fatal assertion inside this lambda leaves the lambda alone. It keeps Items(0)
             // from being reached on an empty collection, and the loop over the files goes on.
             ASSERT_EQ(n.Det.Count(), 1);
             EXPECT_EQ(n.Det.Items(0).nItem, 1);
             EXPECT_EQ(n.Det.Items(0).Prod.CFOP, 5307);
             EXPECT_EQ(n.Det.Items(0).Prod.uMed, TuMed::umUN);
             EXPECT_EQ(n.Det.Items(0).Imposto.ICMS.CST, TCSTIcms::cst00);
             EXPECT_EQ(n.Det.Items(0).Imposto.ICMS.vICMS, money("30.73"));
             EXPECT_EQ(n.Total.vNF, money("149.90"));
             EXPECT_EQ(n.gFat.CompetFat, momento(2024, 1, 1));
             // Written as a CDATA section, the QR code arrives bare.
             EXPECT_EQ(n.infNFComSupl.qrCodNFCom,
                       QStringLiteral("https://dfe-portal.svrs.rs.gov.br/NFCom/QRCode?chNFCom=") + kChave1 +
                           QStringLiteral("&tpAmb=2"));
             EXPECT_EQ(n.Signature.URI, QStringLiteral("#NFCom") + kChave1);
             EXPECT_EQ(n.Signature.DigestValue, QStringLiteral("ZGlnZXN0LWRhLW5mY29t"));
             EXPECT_EQ(n.Signature.X509Certificate, QStringLiteral("Y2VydGlmaWNhZG8tZG8tZW1pdGVudGU="));
             EXPECT_TRUE(nota.XMLOriginal().startsWith(kDeclaracaoEProcesso));
             // The original text ends exactly at the end tag, so whatever follows the document in
             // the file is not part of it.
             EXPECT_TRUE(nota.XMLOriginal().endsWith(QStringLiteral("</nfcomProc>")));
             EXPECT_EQ(nota.XMLAssinado(), nota.XMLOriginal());
         }},
        {"c2_sem_protocolo.xml", 1, nullptr,
         [](const TNotasFiscais& l, const QString&) {
             // Comparing with a freshly built TProcDFe checks its fields at once: without a
             // protocol in the file they keep their defaults.
             EXPECT_EQ(l.Items(0).NFCom().procNFCom, TProcDFe{});
             EXPECT_EQ(l.Items(0).NFCom().Ide.nNF, 1234);
         }},
        {"c3_raiz_procnfcom.xml", 1, "Arquivo xml incorreto.",
         [](const TNotasFiscais& l, const QString&) { EXPECT_EQ(l.Items(0).NFCom().procNFCom, TProcDFe{}); }},
        // The failing document stays as far as it was read: the protocol and
        // the groups before the subscriber.
        {"c4_tpassinante_10.xml", 1, "Valor string inválido para TtpAssinante: 10",
         [](const TNotasFiscais& l, const QString&) {
             const TNFCom& n = l.Items(0).NFCom();
             EXPECT_EQ(n.procNFCom.chDFe, kChave1);
             EXPECT_EQ(n.Ide.nNF, 1234);
             EXPECT_EQ(n.Dest.xNome, QStringLiteral("Padaria Boa Massa"));
             EXPECT_EQ(n.Det.Count(), 0);
             // The file name is missing on a document whose reading failed, whereas c1 and the
             // second document of c6 carry the path.
             EXPECT_TRUE(l.Items(0).NomeArq.isEmpty());
         }},
        {"c5_sem_fim.xml", 0, nullptr, nullptr},
        {"c6_dois_documentos.xml", 2, nullptr,
         [](const TNotasFiscais& l, const QString& caminho) {
             // The number and the protocol key are checked in pairs, 1234 with the first key and
             // 1235 with the second, to show that each document got its own protocol and not its
             // neighbour's.
             EXPECT_EQ(l.Items(0).NFCom().Ide.nNF, 1234);
             EXPECT_EQ(l.Items(0).NFCom().procNFCom.chDFe, kChave1);
             EXPECT_EQ(l.Items(1).NFCom().Ide.nNF, 1235);
             EXPECT_EQ(l.Items(1).NFCom().procNFCom.chDFe, kChave2);
             EXPECT_EQ(l.Items(1).NomeArq, caminho);
             // The second document keeps its own declaration.
             EXPECT_TRUE(l.Items(1).XMLOriginal().startsWith(kDeclaracaoEProcesso));
         }},
        // Declared UTF-8: the accents survive; a letter that Windows-1252
        // cannot hold does not.
        {"c7_utf8_acentos.xml", 1, nullptr,
         [](const TNotasFiscais& l, const QString&) {
             EXPECT_EQ(l.Items(0).NFCom().Emit.xNome, QStringLiteral("Comunicação São João Ltda"));
             EXPECT_EQ(l.Items(0).NFCom().Emit.xFant, QStringLiteral("Rede ?"));
         }},
        {"c8_det_sem_nitem.xml", 1,
         "O atributo \"nItem\" do elemento \"det\" não foi informado (arquivo \"%1\", linha 62).",
         [](const TNotasFiscais& l, const QString&) { EXPECT_EQ(l.Items(0).NFCom().Det.Count(), 1); }},
        {"c9_dois_termadic.xml", 1, nullptr,
         [](const TNotasFiscais& l, const QString&) {
             const TTermAdicCollection& termos = l.Items(0).NFCom().assinante.TermAdic;
             ASSERT_EQ(termos.Count(), 2);
             // The terminals keep the order of the file, and each number stays with its own state
             // code.
             EXPECT_EQ(termos.Items(0).NroTermAdic, QStringLiteral("7132221101"));
             EXPECT_EQ(termos.Items(0).cUFAdic, 29);
             EXPECT_EQ(termos.Items(1).NroTermAdic, QStringLiteral("1133334402"));
             EXPECT_EQ(termos.Items(1).cUFAdic, 35);
         }},
        // The DOCTYPE's outside file and entity are never fetched, and the
        // text that uses the entity is refused rather than read without it.
        {"c1_doctype.xml", 1,
         "O elemento \"xMotivo\" usa a entidade externa \"segredo\", que não é lida (arquivo \"%1\", linha 155).",
         nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.arquivo);
        const QString caminho = fixture(caso.arquivo);
        TNotasFiscais lista;
        bool algum = false;
        const QString erro = erroDe([&] { algum = lista.LoadFromFile(caminho); });
        // A case without a failure expects an empty message. Otherwise the real path replaces %1,
        // since the fixture folder depends on where the tests run.
        EXPECT_EQ(erro, caso.falha ? QString::fromUtf8(caso.falha).replace(QStringLiteral("%1"), caminho) : QString());
        // After an exception algum still holds its initial false, which says nothing about the
        // loader, so the result is checked for successful loads only.
        if (!caso.falha) {
            EXPECT_EQ(algum, caso.documentos > 0);
        }
        // Has to come before the case's checks, which index the list. Here a failed assertion ends
        // the whole test, so the remaining files are not tried.
        ASSERT_EQ(lista.Count(), caso.documentos);
        if (caso.confere) caso.confere(lista, caminho);
    }
}

TEST(NfcomLeitura, EveryGroupReachesItsFields)
{
    TNotasFiscais lista;
    // Not wrapped in erroDe: this fixture has to load without a failure, and an exception ends the
    // test.
    lista.LoadFromFile(fixture("c10_todos_os_grupos.xml"));
    ASSERT_EQ(lista.Count(), 1);
    // Compares the whole listing in one go, so a field that is read into the wrong place, lost or
    // rounded shows as a differing line with its path. A deliberate change in the model or in
    // campos needs the golden file updated with it.
    fiscal::test::expectGolden(campos(lista.Items(0).NFCom()), QStringLiteral("nfcom/c10_todos_os_grupos.campos"));
}

// C1 changed in one place and read from memory: the fault each change makes,
// or what the change reads.
TEST(NfcomLeitura, OneChangeToAnAuthorisedDocument)
{
    const QString c1 = lerArquivo(fixture("c1_autorizada.xml"));
    // Has to match the attributes of c1 character by character, order and spacing included,
    // because the cases replace it as plain text.
    const QString idEVersao = QStringLiteral("Id=\"NFCom") + kChave1 + QStringLiteral("\" versao=\"1.00\"");
    struct Troca {
        QString de;
        QString para;
    };
    struct Caso {
        const char* nome;
        std::vector<Troca> trocas;
        const char* falha;         // the whole message, or its start when inicioDaFalha
        bool inicioDaFalha = false;
        std::function<void(const TNFCom&)> confere = nullptr;
    };
    // Shortens the table by building a Troca from two UTF-8 literals; it serves replacements of
    // whatever element, not just "ide".
    const auto ide = [](const char* antes, const char* depois) {
        return Troca{QString::fromUtf8(antes), QString::fromUtf8(depois)};
    };
    // The replacements add no line breaks, so the line numbers in the messages are those of c1
    // itself. The tpAmb case includes the line break and the <mod> that follows, which ties the
    // replacement to the document's own tpAmb rather than to the one in the protocol. "(memória)"
    // takes the place of the file name when the text does not come from a file.
    const Caso casos[] = {
        {"sem Id", {{idEVersao, QStringLiteral("versao=\"1.00\"")}}, "Não encontrei o atributo: Id"},
        {"sem versao", {{idEVersao, QStringLiteral("Id=\"NFCom") + kChave1 + u'"'}}, "Não encontrei o atributo: versao"},
        {"versao que não é número",
         {{idEVersao, QStringLiteral("Id=\"NFCom") + kChave1 + QStringLiteral("\" versao=\"abc\"")}},
         "O atributo \"versao\" do elemento \"infNFCom\" não é um número: \"abc\" (arquivo \"(memória)\", linha 4)."},
        {"assinante sem tpAssinante", {ide("<tpAssinante>3</tpAssinante>", "")},
         "Valor string inválido para TtpAssinante: "},
        {"dhEmi que não é data", {ide("2024-01-15T09:45:30-03:00", "15/01/2024")},
         "O elemento \"dhEmi\" não contém uma data (aaaa-mm-dd ou aaaa-mm-ddThh:mm:ss): \"15/01/2024\" "
         "(arquivo \"(memória)\", linha 13)."},
        {"ICMSUFDest sem cUFDest", {ide("</COFINS>", "</COFINS><ICMSUFDest><vBCUFDest>1</vBCUFDest></ICMSUFDest>")},
         "O atributo \"cUFDest\" do elemento \"ICMSUFDest\" não foi informado (arquivo \"(memória)\", linha 92)."},
        {"tpAmb fora da tabela", {ide("<tpAmb>2</tpAmb>\n        <mod>", "<tpAmb>3</tpAmb>\n        <mod>")},
         "Valor string inválido para TFisTipoAmbiente: 3"},
        {"XML mal formado", {ide("</emit>", "")}, "O arquivo XML \"(memória)\" não pôde ser lido (linha ", true},
        {"indPrePago 0", {ide("</verProc>", "</verProc><indPrePago>0</indPrePago>")}, nullptr, false,
         [](const TNFCom& n) { EXPECT_EQ(n.Ide.indPrePago, TIndicador::tiNao); }},
        {"indPrePago 1", {ide("</verProc>", "</verProc><indPrePago>1</indPrePago>")}, nullptr, false,
         [](const TNFCom& n) { EXPECT_EQ(n.Ide.indPrePago, TIndicador::tiSim); }},
        {"CPF do destinatário", {ide("<CNPJ>98765432000198</CNPJ>", "<CPF>12345678909</CPF>")}, nullptr, false,
         [](const TNFCom& n) { EXPECT_EQ(n.Dest.CNPJCPF, QStringLiteral("12345678909")); }},
        // "ide" is found by its name as written only; the other groups in
        // any namespace.
        {"ide e emit com prefixo",
         {ide("<NFCom xmlns=\"http://www.portalfiscal.inf.br/nfcom\">",
              "<NFCom xmlns=\"http://www.portalfiscal.inf.br/nfcom\" xmlns:n=\"http://www.portalfiscal.inf.br/nfcom\">"),
          ide("<ide>", "<n:ide>"), ide("</ide>", "</n:ide>"), ide("<emit>", "<n:emit>"), ide("</emit>", "</n:emit>")},
         nullptr, false,
         [](const TNFCom& n) {
             // The prefixed "ide" is passed over without a failure and the number keeps its
             // default of zero, while the equally prefixed "emit" below is read.
             EXPECT_EQ(n.Ide.nNF, 0);
             EXPECT_EQ(n.Emit.xNome, QStringLiteral("Telecom Exemplo Ltda"));
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QString texto = c1;
        for (const Troca& t : caso.trocas) {
            // Without this check a replacement that no longer matches the fixture would leave the
            // text unchanged, and the case would quietly test plain c1.
            ASSERT_TRUE(texto.contains(t.de)) << t.de.toStdString();
            // QString::replace changes each occurrence and not just the first, so the searched
            // text has to be specific enough to hit the intended place alone.
            texto.replace(t.de, t.para);
        }
        TNotasFiscais lista;
        const QString erro = erroDe([&] { lista.LoadFromString(texto); });
        // For malformed XML only the start of the message is compared, up to the point where the
        // line number begins.
        if (caso.inicioDaFalha)
            EXPECT_TRUE(erro.startsWith(QString::fromUtf8(caso.falha))) << erro.toStdString();
        else
            EXPECT_EQ(erro, caso.falha ? QString::fromUtf8(caso.falha) : QString());
        // The document is in the list before its reading starts to fail, so the failing cases
        // count one as well.
        ASSERT_EQ(lista.Count(), 1);
        if (caso.confere) caso.confere(lista.Items(0).NFCom());
    }
}

// How a text splits into documents, whatever it holds.
TEST(NfcomLeitura, TheTextSplitsAtTheEndTags)
{
    // Id and versao have to be present because reading fails without either of them, as the cases
    // of the previous test show. The %1 gives each copy its own Id, by which the checks recognise
    // it.
    const QString minimo = QStringLiteral("<NFCom><infNFCom Id=\"NFCom%1\" versao=\"1.00\"/></NFCom>");
    struct Caso {
        const char* nome;
        QString texto;
        int documentos;
        const char* inicioDaFalha;  // nullptr: no failure
        // Expected Id of each document in order. A single empty string stands for a document that
        // exists but was never filled, which differs from an empty list, where no Id is checked.
        QStringList ids = {};
    };
    // The split works on the text before the XML is parsed. In the case "protocolo sem NFCom" the
    // end tag occurs only inside an XML comment, and the text still counts as one document. A
    // remainder without an end tag, as in the last case, is dropped without a failure.
    const Caso casos[] = {
        {"vazio", QString(), 0, nullptr},
        {"só a marca de fim", QStringLiteral("</NFCom>"), 1, "O arquivo XML \"(memória)\" não pôde ser lido"},
        // The protocol's end tag before the document's: the pass still takes
        // text, and the broken piece fails.
        {"fim de protocolo antes", QStringLiteral("<a></a></nfcomProc>") + minimo.arg(1), 1,
         "O arquivo XML \"(memória)\" não pôde ser lido"},
        {"dois documentos entre brancos",
         QStringLiteral("  \n") + minimo.arg(1) + QStringLiteral(" \r\n\t ") + minimo.arg(2) + QStringLiteral("\n"),
         2, nullptr, {QStringLiteral("NFCom1"), QStringLiteral("NFCom2")}},
        // An "nfcomProc" without its NFCom: the document is kept, empty.
        {"protocolo sem NFCom", QStringLiteral("<nfcomProc><!-- </NFCom> --></nfcomProc>"), 1, nullptr, {QString()}},
        {"resto sem marca de fim", minimo.arg(1) + QStringLiteral("<NFCom><infNFCom"), 1, nullptr,
         {QStringLiteral("NFCom1")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNotasFiscais lista;
        bool algum = false;
        const QString erro = erroDe([&] { algum = lista.LoadFromString(caso.texto); });
        if (caso.inicioDaFalha)
            EXPECT_TRUE(erro.startsWith(QString::fromUtf8(caso.inicioDaFalha))) << erro.toStdString();
        else {
            EXPECT_EQ(erro, QString());
            EXPECT_EQ(algum, caso.documentos > 0);
        }
        ASSERT_EQ(lista.Count(), caso.documentos);
        for (int i = 0; i < caso.ids.size(); ++i) {
            EXPECT_EQ(lista.Items(i).NFCom().infNFCom.ID, caso.ids[i]);
            // These minimal documents have neither signature nor protocol and give an empty signed
            // text, in contrast to c1, where it equals the original.
            EXPECT_TRUE(lista.Items(i).XMLAssinado().isEmpty());
        }
    }

    // Many documents in one text: each pass takes one, and the end tags are
    // searched once over the text, not once per document.
    QString muitos;
    constexpr int kMuitos = 30000;
    // The Ids run from NFCom0 to NFCom29999 and the copies follow each other with nothing in
    // between, so a split that is off by one character would break the next document.
    for (int i = 0; i < kMuitos; ++i) muitos += minimo.arg(i);
    TNotasFiscais lista;
    QElapsedTimer relogio;
    // Started after the text is built, so the limit below measures the loading and not the
    // concatenation.
    relogio.start();
    EXPECT_TRUE(lista.LoadFromString(muitos));
    ASSERT_EQ(lista.Count(), kMuitos);
    // The Id of the last document, together with the count, shows that the order was kept and that
    // no piece was merged or skipped.
    EXPECT_EQ(lista.Items(kMuitos - 1).NFCom().infNFCom.ID, QStringLiteral("NFCom%1").arg(kMuitos - 1));
    // Searching the whole remainder again on every pass takes some thirty
    // seconds here; the single search, about one.
    EXPECT_LT(relogio.elapsed(), 10000);
}

// Bad files are refused with a message that names the file, or give no
// document when they hold none.
TEST(NfcomLeitura, BadFilesAreRefusedOrGiveNothing)
{
    // The folder and the files written into it are removed when the test ends, so nothing is left
    // behind for a later run.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Raw bytes and not decoded text, because the cases cut and join the file at byte positions.
    const QByteArray c1 = [] {
        QFile f(fixture("c1_autorizada.xml"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    // Eleven bytes repeated a hundred times make 1100 bytes without an end tag. Alone they give no
    // document and no failure; with the end tag put between two copies they count as one document,
    // which then fails to parse.
    const QByteArray binario = QByteArray::fromHex("00ff10e2809cfeff0d0a1b").repeated(100);
    struct Caso {
        const char* nome;
        // An absent value and an empty one are different cases: the first leaves the path without
        // a file and is refused, the second writes a file of zero bytes, which loads as nothing.
        std::optional<QByteArray> bytes;  // nullopt: no file at all
        int documentos;
        const char* inicioDaFalha;        // %1 stands for the path
    };
    // "</NFCom>" has eight characters, so cutting at its position plus 8 keeps the end tag and
    // loses the closing tag of the enclosing element: a document is found and its XML is broken.
    // Half of the file does not reach the end tag, so nothing is found and nothing fails.
    const Caso casos[] = {
        {"inexistente", std::nullopt, 0, "O arquivo \"%1\" não pode ser lido: o arquivo não existe."},
        {"vazio", QByteArray(), 0, nullptr},
        {"binário", binario, 0, nullptr},
        {"binário com marca de fim", binario + "</NFCom>" + binario, 1,
         "O arquivo XML \"%1\" não pôde ser lido (linha "},
        {"cortado depois do documento", c1.left(c1.indexOf("</NFCom>") + 8), 1,
         "O arquivo XML \"%1\" não pôde ser lido (linha "},
        {"cortado no meio", c1.left(c1.size() / 2), 0, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString caminho = pasta.filePath(QString::fromUtf8(caso.nome) + QStringLiteral(".xml"));
        if (caso.bytes) {
            // The file object lives in this block alone; leaving the block closes it, so the bytes
            // are on disk before the list opens the same path.
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*caso.bytes);
        }
        TNotasFiscais lista;
        const QString erro = erroDe([&] { lista.LoadFromFile(caminho); });
        if (caso.inicioDaFalha)
            EXPECT_TRUE(erro.startsWith(QString::fromUtf8(caso.inicioDaFalha).replace(QStringLiteral("%1"), caminho)))
                << erro.toStdString();
        else
            EXPECT_EQ(erro, QString());
        EXPECT_EQ(lista.Count(), caso.documentos);
    }

    // The declared code page is honoured: Latin-1 bytes, and UTF-8 behind a
    // byte-order mark.
    const QByteArray c7 = [] {
        QFile f(fixture("c7_utf8_acentos.xml"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    struct Codificacao {
        const char* nome;
        QByteArray bytes;
    };
    // Omega does not exist in Latin-1, so it is replaced before the conversion, and the
    // declaration is changed to match the new bytes. The second case puts the three bytes of the
    // mark before the unchanged file. Both have to give the same accented name.
    for (const Codificacao& c :
         {Codificacao{"latin1", QString::fromUtf8(c7).replace(QStringLiteral("UTF-8"), QStringLiteral("ISO-8859-1"))
                                     .replace(QStringLiteral("Ω"), QStringLiteral("?"))
                                     .toLatin1()},
          Codificacao{"bom", QByteArray("\xEF\xBB\xBF") + c7}}) {
        SCOPED_TRACE(c.nome);
        const QString caminho = pasta.filePath(QString::fromUtf8(c.nome) + QStringLiteral(".xml"));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // The object is still in scope while the list reads the path, so the close has to be
        // explicit; otherwise the written bytes could still sit in its buffer.
        f.close();
        TNotasFiscais lista;
        EXPECT_EQ(erroDe([&] { lista.LoadFromFile(caminho); }), QString());
        ASSERT_EQ(lista.Count(), 1);
        EXPECT_EQ(lista.Items(0).NFCom().Emit.xNome, QStringLiteral("Comunicação São João Ltda"));
    }

    // Above the XML size limit the file is refused before it is read.
    const QString enorme = pasta.filePath(QStringLiteral("enorme.xml"));
    {
        QFile f(enorme);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest refused size: 67108864 + 1 gives the 67108865 in
        // the message. Resizing sets the length without the test having to build the content in
        // memory.
        ASSERT_TRUE(f.resize(xml::kMaxDocumentBytes + 1));
    }
    TNotasFiscais lista;
    EXPECT_EQ(erroDe([&] { lista.LoadFromFile(enorme); }),
              QStringLiteral("O arquivo \"%1\" não pode ser lido: tem 67108865 bytes, acima do limite de 67108864 bytes.")
                  .arg(enorme));
    EXPECT_EQ(lista.Count(), 0);
}

// The steps share one list and build on each other, so their order matters.
TEST(NfcomLeitura, TheListAndItsDocuments)
{
    TNotasFiscais lista;
    // Set before Add, because the new document takes its environment and emission type from the
    // list's settings at that moment.
    lista.Configuracoes.tpAmb = TFisTipoAmbiente::taHomologacao;
    lista.Configuracoes.tpEmis = TFisTipoEmissao::teOffLine;
    // The reference is used again further down. The two loads in between add no document, as the
    // count of one confirms, so it still refers to the same list entry.
    TNotaFiscal& nova = lista.Add();
    EXPECT_EQ(nova.NFCom().Ide.modelo, 62);
    EXPECT_EQ(nova.NFCom().infNFCom.Versao, 1.0);
    EXPECT_EQ(nova.NFCom().Ide.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(nova.NFCom().Ide.tpEmis, TFisTipoEmissao::teOffLine);
    // With one document, index 1 is the first one past the end. Both this and a negative index
    // throw with the index in the message, instead of reading outside the list.
    EXPECT_EQ(erroDe([&] { lista.Items(1); }), QStringLiteral("Índice da lista fora dos limites (1)"));
    EXPECT_EQ(erroDe([&] { lista.Items(-1); }), QStringLiteral("Índice da lista fora dos limites (-1)"));

    // True while the list holds a document, also one of an earlier call.
    EXPECT_TRUE(lista.LoadFromString(QString()));
    // The second argument asks for the XML to be generated, which is refused. The count that
    // follows shows that the refused call did not add the document it was given.
    EXPECT_EQ(erroDe([&] { lista.LoadFromString(lerArquivo(fixture("c2_sem_protocolo.xml")), true); }),
              QStringLiteral("Este programa não gera o XML das NFCom: carregue-as sem gerá-las."));
    EXPECT_EQ(lista.Count(), 1);

    // A second reading into the same document rebuilds the subscriber's
    // terminals and appends to the items.
    const QString c9 = lerArquivo(fixture("c9_dois_termadic.xml"));
    nova.LerXML(c9);
    nova.LerXML(c9);
    // The file holds two terminals and one item. Had the terminals been appended like the items,
    // two readings would give four here; the items grow from one to two.
    EXPECT_EQ(nova.NFCom().assinante.TermAdic.Count(), 2);
    EXPECT_EQ(nova.NFCom().Det.Count(), 2);

    // The reader on its own.
    TNFComXmlReader semDestino(nullptr);
    // The text is set so that the missing destination is the only fault. The next reader has the
    // opposite one, a destination but no text.
    semDestino.Arquivo = c9;
    EXPECT_EQ(erroDe([&] { semDestino.LerXml(); }),
              QStringLiteral("Destino não informado, informe a classe [TNFCom] de destino."));
    TNFCom modelo;
    TNFComXmlReader leitor(&modelo);
    EXPECT_EQ(erroDe([&] { leitor.LerXml(); }), QStringLiteral("Arquivo xml da NFCom não carregado."));
    leitor.Arquivo = QStringLiteral("<nfcomProc><protNFCom><infProt><tpAmb>1</tpAmb><cStat>217</cStat></infProt>"
                                    "</protNFCom></nfcomProc>");
    // False because there is no NFCom element to read, although the protocol was read and its
    // status is already in the model.
    EXPECT_FALSE(leitor.LerXml());
    EXPECT_EQ(modelo.procNFCom.cStat, 217);
    // This root differs from the accepted "nfcomProc" in upper and lower case alone, and it is
    // refused with the message that c3 also gives.
    leitor.Arquivo = QStringLiteral("<NFComProc><NFCom><infNFCom Id=\"a\" versao=\"1\"/></NFCom></NFComProc>");
    EXPECT_EQ(erroDe([&] { leitor.LerXml(); }), QStringLiteral("Arquivo xml incorreto."));
}

// The NFS-e parser loads an NFCom file through the list: the list is
// emptied first, and the documents are not yet turned into notes, which
// the parser reports.
TEST(NfcomLeitura, TheParserLoadsAnNFComFileThroughTheList)
{
    TNotasFiscais lista;
    // The list starts with two documents, so that a parser that appended would end with three and
    // not with one.
    lista.LoadFromFile(fixture("c6_dois_documentos.xml"));
    fiscal::nfse::TLayoutXML_Base parser;
    parser.NFSeCom = true;
    // The parser works through a pointer to this list. The list is declared before the parser and
    // so is destroyed after it, which keeps the pointer valid for the parser's whole life.
    parser.NFSeMod62 = &lista;
    parser.ArquivoXML = fixture("c2_sem_protocolo.xml");
    parser.LoadXML();
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_EQ(lista.Items(0).NomeArq, fixture("c2_sem_protocolo.xml"));
    // Needs the list that LoadXML has just filled; the results are read from Notas and the
    // problems from ErrosSerializacao.
    parser.SerializaNFSe();
    // The loaded document, not the one read before, becomes the note.
    EXPECT_TRUE(parser.ErrosSerializacao.isEmpty()) << parser.ErrosSerializacao.join(u'\n').toStdString();
    ASSERT_EQ(parser.Notas.size(), 1u);
    // The number 1234 also belongs to the first document of c6, so it does not prove which
    // document was used. The empty key does: c2 has no protocol, while that c6 document has one
    // with a key.
    EXPECT_TRUE(parser.Notas[0].Chave_NFSe.isEmpty());
    EXPECT_EQ(parser.Notas[0].NFSe_ID, 1234);
}
