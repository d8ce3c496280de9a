/*
 * Fills a TNFCom from the XML text of an NFCom document. LerXml parses the text, finds the
 * document element, which may sit inside an nfcomProc envelope, and hands infNFCom to a tree of
 * functions, one per group, that wrap a node in a Grupo and copy its children by name into the
 * model. Most values are read leniently, but malformed dates and months and bad required
 * attributes throw. verificarValores then goes back to the texts of the same nodes and records in
 * Recusas what must not be accepted as read; it runs after lerInfNFCom because it also uses the
 * emission date already in the model.
 */
#include "nfcom_leitor.h"

#include "nfcom_conversao.h"

#include <QRegularExpression>
#include <QSet>

#include <limits>
#include <vector>

namespace fiscal::nfcom {

namespace {

// An absent element and an empty one both give an empty text, so the converters treat them alike.
QString textoDe(const xml::Node& no) { return no ? lerTexto(no.text()) : QString(); }

QString nomeDoArquivo(const xml::Node& no)
{
    return no.fileName().isEmpty() ? QStringLiteral("(memória)") : no.fileName();
}

// Reached only with a filled element, since lerDataHora and lerMes accept an empty text; the name
// and line in the message therefore belong to a real node.
[[noreturn]] void valorInvalido(const xml::Node& no, const QString& valor, const char* tipo)
{
    throw ErroConversao(QStringLiteral("O elemento \"%1\" não contém %2: \"%3\" (arquivo \"%4\", linha %5).")
                            .arg(no.name(), QString::fromUtf8(tipo), valor, nomeDoArquivo(no),
                                 QString::number(no.line())));
}

[[noreturn]] void atributoInvalido(const xml::Node& no, const char* atributo, const std::optional<QString>& valor,
                                   const char* tipo)
{
    const QString quando = valor ? QStringLiteral("não é %1: \"%2\"").arg(QString::fromUtf8(tipo), *valor)
                                 : QStringLiteral("não foi informado");
    // All the texts go into a single arg call. With chained calls a "%1" inside a value of the
    // document, which quando may quote, would be taken for a placeholder.
    throw ErroConversao(QStringLiteral("O atributo \"%1\" do elemento \"%2\" %3 (arquivo \"%4\", linha %5).")
                            .arg(QString::fromLatin1(atributo), no.name(), quando, nomeDoArquivo(no),
                                 QString::number(no.line())));
}

// An attribute that must hold a decimal integer.
std::int32_t atributoInteiro(const xml::Node& no, const char* atributo)
{
    const std::optional<QString> valor = no.attribute(QString::fromLatin1(atributo));
    // The strict reader refuses "1a", where lerInteiro would give 1. valor is kept apart from
    // numero because the message words a missing attribute differently from an unreadable one.
    const std::optional<std::int32_t> numero = valor ? lerInteiroEstrito(*valor) : std::nullopt;
    if (!numero) atributoInvalido(no, atributo, valor, "um número inteiro");
    return *numero;
}

// How the elements of a group are found: by the name without its prefix,
// in any namespace, or by the name exactly as written.
enum class Busca { PorNomeLocal, Exata };

// A group of the document: its elements, read by name into the types of
// the model. An absent element gives the empty value of its type.
class Grupo {
public:
    // The list of children is taken once and serves all the lookups. By default a prefix makes no
    // difference: "x:prod" is found as "prod".
    explicit Grupo(const xml::Node& no, Busca busca = Busca::PorNomeLocal)
        : filhos_(no.childNodes()), busca_(busca)
    {
    }

    const xml::NodeList& filhos() const { return filhos_; }

    xml::Node filho(const char* nome) const
    {
        const QString n = QString::fromLatin1(nome);
        return busca_ == Busca::Exata ? filhos_.findWrittenName(n) : filhos_.findLocalName(n);
    }
    // Ignores the mode of the group: even in a group searched by local name, a prefixed element is
    // not found here.
    xml::Node exato(const char* nome) const { return filhos_.findWrittenName(QString::fromLatin1(nome)); }

    // Every child of that name, in document order.
    std::vector<xml::Node> todos(const char* nome) const
    {
        const QString n = QString::fromLatin1(nome);
        std::vector<xml::Node> achados;
        for (int i = 0; i < filhos_.count(); ++i) {
            const xml::Node c = filhos_.item(i);
            // Has to follow the same choice as filho, so that single and repeated elements of a
            // group are matched by one rule.
            if (busca_ == Busca::Exata ? c.name() == n : c.localName() == n) achados.push_back(c);
        }
        return achados;
    }

    // The integer, decimal, indicator and code readers below start from this text, so for an
    // absent element integers and decimals become 0 and indicators tiNao, with no error.
    QString texto(const char* nome) const { return textoDe(filho(nome)); }
    std::int32_t inteiro(const char* nome) const { return lerInteiro(texto(nome)); }
    template <typename T>
    T decimal(const char* nome) const
    {
        return lerDecimal<T>(texto(nome));
    }
    Currency moeda(const char* nome) const { return decimal<Currency>(nome); }
    Decimal4 d4(const char* nome) const { return decimal<Decimal4>(nome); }
    Decimal8 d8(const char* nome) const { return decimal<Decimal8>(nome); }
    TIndicador indicador(const char* nome) const { return lerIndicador(texto(nome)); }
    template <typename E>
    E codigo(const char* nome) const
    {
        return membroDoCodigo<E>(texto(nome));
    }
    // Keeps the node beside its text because the error names the element and its line. An absent
    // or empty element gives a null QDateTime; "2024-02-30" throws ErroConversao, which ends the
    // whole reading.
    QDateTime data(const char* nome) const
    {
        const xml::Node no = filho(nome);
        const QString t = textoDe(no);
        const std::optional<QDateTime> valor = lerDataHora(t);
        if (!valor) valorInvalido(no, t, "uma data (aaaa-mm-dd ou aaaa-mm-ddThh:mm:ss)");
        return *valor;
    }
    // Same contract as data: empty is a null value, while "202413" or a full date throws.
    QDateTime mes(const char* nome) const
    {
        const xml::Node no = filho(nome);
        const QString t = textoDe(no);
        const std::optional<QDateTime> valor = lerMes(t);
        if (!valor) valorInvalido(no, t, "um mês (aaaamm)");
        return *valor;
    }
    // The "CNPJ" or, when that is empty, the "CPF", both by their exact name.
    QString cnpjOuCpf() const
    {
        const QString cnpj = textoDe(exato("CNPJ"));
        return cnpj.isEmpty() ? textoDe(exato("CPF")) : cnpj;
    }

private:
    xml::NodeList filhos_;
    Busca busca_;
};

// Only the recipient's address is read with comPais. For the issuer and the correspondence address
// cPais and xPais are left untouched.
void lerEndereco(const Grupo& g, TEndereco& e, bool comPais)
{
    e.xLgr = g.texto("xLgr");
    e.nro = g.texto("nro");
    e.xCpl = g.texto("xCpl");
    e.xBairro = g.texto("xBairro");
    e.cMun = g.inteiro("cMun");
    e.xMun = g.texto("xMun");
    // Kept as a number, so punctuation and a leading zero are lost: "01310-100" gives 1310100.
    e.CEP = g.inteiro("CEP");
    e.UF = g.texto("UF");
    e.fone = g.texto("fone");
    e.email = g.texto("email");
    if (comPais) {
        e.cPais = g.inteiro("cPais");
        e.xPais = g.texto("xPais");
    }
}

void lerProtocolo(const xml::Node& protNFCom, TProcDFe& p)
{
    const xml::Node infProt = protNFCom.childNodes().findLocalName(QStringLiteral("infProt"));
    // Without infProt nothing is written and p keeps what it held.
    if (!infProt) return;
    const Grupo g(infProt);
    p.tpAmb = g.codigo<TFisTipoAmbiente>("tpAmb");
    p.verAplic = g.texto("verAplic");
    p.chDFe = g.texto("chNFCom");
    p.dhRecbto = g.data("dhRecbto");
    p.nProt = g.texto("nProt");
    p.digVal = g.texto("digVal");
    p.cStat = g.inteiro("cStat");
    p.xMotivo = g.texto("xMotivo");
    p.cMsg = g.inteiro("cMsg");
    p.xMsg = g.texto("xMsg");
}

void lerIde(const Grupo& g, TIde& ide)
{
    ide.cUF = g.inteiro("cUF");
    ide.tpAmb = g.codigo<TFisTipoAmbiente>("tpAmb");
    ide.modelo = g.inteiro("mod");
    ide.serie = g.inteiro("serie");
    // The lenient reading gives 12 for "12A". verificarValores goes back to the text of nNF and
    // records such a value as refused.
    ide.nNF = g.inteiro("nNF");
    ide.cNF = g.inteiro("cNF");
    ide.cDV = g.inteiro("cDV");
    ide.dhEmi = g.data("dhEmi");
    ide.tpEmis = g.codigo<TFisTipoEmissao>("tpEmis");
    ide.nSiteAutoriz = g.codigo<TSiteAutorizador>("nSiteAutoriz");
    ide.cMunFG = g.inteiro("cMunFG");
    ide.finNFCom = g.codigo<TFinalidadeNFCom>("finNFCom");
    ide.tpFat = g.codigo<TTipoFaturamento>("tpFat");
    ide.verProc = g.texto("verProc");
    ide.indPrePago = g.indicador("indPrePago");
    ide.indCessaoMeiosRede = g.indicador("indCessaoMeiosRede");
    ide.indNotaEntrada = g.indicador("indNotaEntrada");
    ide.dhCont = g.data("dhCont");
    ide.xJust = g.texto("xJust");
    // Both the group and its children must be written without a prefix, since Exata is passed on
    // to the inner Grupo.
    if (const xml::Node compra = g.exato("gCompraGov")) {
        const Grupo c(compra, Busca::Exata);
        ide.gCompraGov.tpEnteGov = c.codigo<TtpEnteGov>("tpEnteGov");
        ide.gCompraGov.pRedutor = c.d4("pRedutor");
    }
}

void lerEmit(const Grupo& g, TEmit& e)
{
    // Despite its name the field holds the CPF when the CNPJ is absent or empty.
    e.CNPJ = g.cnpjOuCpf();
    e.IE = g.texto("IE");
    e.xNome = g.texto("xNome");
    e.xFant = g.texto("xFant");
    if (const xml::Node ender = g.filho("enderEmit")) lerEndereco(Grupo(ender), e.EnderEmit, false);
}

void lerDest(const Grupo& g, TDest& d)
{
    d.xNome = g.texto("xNome");
    d.CNPJCPF = g.cnpjOuCpf();
    // Looked at only when the recipient has neither CNPJ nor CPF; otherwise the field is not
    // written.
    if (d.CNPJCPF.isEmpty()) d.idOutros = g.texto("idOutros");
    d.indIEDest = g.codigo<TindIEDest>("indIEDest");
    d.IE = g.texto("IE");
    d.IM = g.texto("IM");
    if (const xml::Node ender = g.filho("enderDest")) lerEndereco(Grupo(ender), d.EnderDest, true);
}

void lerAssinante(const Grupo& g, Tassinante& a)
{
    a.iCodAssinante = g.texto("iCodAssinante");
    a.tpAssinante = g.codigo<TtpAssinante>("tpAssinante");
    a.tpServUtil = g.codigo<TtpServUtil>("tpServUtil");
    a.nContrato = g.texto("nContrato");
    a.dContratoIni = g.data("dContratoIni");
    a.dContratoFim = g.data("dContratoFim");
    a.NroTermPrinc = g.texto("NroTermPrinc");
    a.cUFPrinc = g.inteiro("cUFPrinc");
    // The additional terminals stand as sibling pairs: the k-th state code
    // goes with the k-th terminal number.
    a.TermAdic.Clear();
    const std::vector<xml::Node> terminais = g.todos("NroTermAdic");
    const std::vector<xml::Node> estados = g.todos("cUFAdic");
    // The terminal numbers decide how many items there are: with three numbers and two state codes
    // the third item gets 0, and surplus codes are ignored.
    for (std::size_t k = 0; k < terminais.size(); ++k) {
        TTermAdicCollectionItem& termo = a.TermAdic.New();
        termo.NroTermAdic = textoDe(terminais[k]);
        termo.cUFAdic = k < estados.size() ? lerInteiro(textoDe(estados[k])) : 0;
    }
}

// Shared by lerGSub and lerGCofat, which both nest a gNF of this shape.
void lerGNF(const Grupo& g, TgNF& nf)
{
    nf.CNPJ = g.texto("CNPJ");
    nf.Modelo = g.inteiro("mod");
    nf.serie = g.texto("serie");
    nf.nNF = g.inteiro("nNF");
    // Only year and month are written in the document: "202403" is held as 1 March 2024 at
    // midnight.
    nf.CompetEmis = g.mes("CompetEmis");
    nf.hash115 = g.texto("hash115");
}

void lerGSub(const Grupo& g, TgSub& s)
{
    s.chNFCom = g.texto("chNFCom");
    s.motSub = g.codigo<TmotSub>("motSub");
    if (const xml::Node nf = g.filho("gNF")) lerGNF(Grupo(nf), s.gNF);
}

void lerGCofat(const Grupo& g, TgCofat& c)
{
    c.chNFComLocal = g.texto("chNFComLocal");
    if (const xml::Node nf = g.filho("gNF")) lerGNF(Grupo(nf), c.gNF);
}

void lerProd(const Grupo& g, TProd& p)
{
    p.cProd = g.texto("cProd");
    p.xProd = g.texto("xProd");
    p.cClass = g.texto("cClass");
    p.CFOP = g.inteiro("CFOP");
    p.CNPJLD = g.texto("CNPJLD");
    p.uMed = g.codigo<TuMed>("uMed");
    p.qFaturada = g.d4("qFaturada");
    // Needs the eight places: "0.00012345" is kept as the count 12345, while Decimal4 would round
    // it to 0.0001.
    p.vItem = g.d8("vItem");
    p.vDesc = g.moeda("vDesc");
    p.vOutro = g.moeda("vOutro");
    p.vProd = g.moeda("vProd");
    p.dExpiracao = g.data("dExpiracao");
    p.indDevolucao = g.indicador("indDevolucao");
}

// Reads the union of the fields that the ICMS groups may carry. Amounts and rates that the given
// group lacks come out as 0, so the CST tells which of them mean anything.
void lerICMS(const Grupo& g, TICMS& i)
{
    i.CST = g.codigo<TCSTIcms>("CST");
    i.vBC = g.moeda("vBC");
    i.pICMS = g.d4("pICMS");
    i.vICMS = g.moeda("vICMS");
    i.pFCP = g.d4("pFCP");
    i.vFCP = g.moeda("vFCP");
    i.pRedBC = g.d4("pRedBC");
    i.vICMSDeson = g.moeda("vICMSDeson");
    i.cBenef = g.texto("cBenef");
    i.indSN = g.indicador("indSN");
}

void lerICMSUFDest(const xml::Node& no, TICMSUFDestCollectionItem& u)
{
    // The state is an attribute of the element, not a child, and is the one value here that must
    // be present: without it the reading throws, while an absent amount or rate is 0.
    u.cUFDest = atributoInteiro(no, "cUFDest");
    const Grupo g(no);
    u.vBCUFDest = g.moeda("vBCUFDest");
    u.pFCPUFDest = g.d4("pFCPUFDest");
    u.pICMSUFDest = g.d4("pICMSUFDest");
    u.vFCPUFDest = g.moeda("vFCPUFDest");
    u.vICMSUFDest = g.moeda("vICMSUFDest");
    u.vICMSUFEmi = g.moeda("vICMSUFEmi");
    u.cBenefUFDest = g.texto("cBenefUFDest");
}

void lerGDif(const Grupo& g, TgDif& d)
{
    d.pDif = g.d4("pDif");
    d.vDif = g.moeda("vDif");
}

// The state's and the municipality's IBS and the CBS share their shape:
// the rate, deferral, tax returned, reduction and the amount.
template <typename V>
void lerValoresIBSCBS(const Grupo& g, const char* aliquota, const char* valor, Decimal4& p, Currency& v,
                      V& grupo)
{
    // The rate and the amount come as separate references because their fields differ in name
    // (pIBS and vIBS against pCBS and vCBS). V only has to offer gDif, gDevTrib and gRed, whose
    // names are the same in the three groups.
    p = g.d4(aliquota);
    if (const xml::Node dif = g.filho("gDif")) lerGDif(Grupo(dif, Busca::Exata), grupo.gDif);
    if (const xml::Node dev = g.filho("gDevTrib")) grupo.gDevTrib.vDevTrib = Grupo(dev, Busca::Exata).moeda("vDevTrib");
    if (const xml::Node red = g.filho("gRed")) {
        const Grupo r(red, Busca::Exata);
        grupo.gRed.pRedAliq = r.d4("pRedAliq");
        grupo.gRed.pAliqEfet = r.d4("pAliqEfet");
    }
    v = g.moeda(valor);
}

// Used both for an item and for the totals. The mode of search comes with g: written names when
// called from lerIBSCBS, local names from lerTotal.
void lerGEstornoCred(const Grupo& g, TgEstornoCred& e)
{
    e.vIBSEstCred = g.moeda("vIBSEstCred");
    e.vCBSEstCred = g.moeda("vCBSEstCred");
}

void lerIBSCBS(const Grupo& g, TIBSCBS& t)
{
    t.CST = g.codigo<TCSTIBSCBS>("CST");
    t.cClassTrib = g.texto("cClassTrib");
    t.indDoacao = StrToTIndicadorEx(g.texto("indDoacao"));
    if (const xml::Node no = g.filho("gIBSCBS")) {
        // The mode is not inherited. Each nested Grupo has to be given Busca::Exata again, or it
        // falls back to the default and also matches prefixed names.
        const Grupo v(no, Busca::Exata);
        TgIBSCBS& i = t.gIBSCBS;
        i.vBC = v.moeda("vBC");
        i.vIBS = v.moeda("vIBS");
        // The two strings are the element names, the references the places they go to: here pIBSUF
        // lands in gIBSUF.pIBS and vIBSUF in gIBSUF.vIBS. gIBSUF is passed once more for its
        // subgroups.
        if (const xml::Node uf = v.filho("gIBSUF"))
            lerValoresIBSCBS(Grupo(uf, Busca::Exata), "pIBSUF", "vIBSUF", i.gIBSUF.pIBS, i.gIBSUF.vIBS, i.gIBSUF);
        if (const xml::Node mun = v.filho("gIBSMun"))
            lerValoresIBSCBS(Grupo(mun, Busca::Exata), "pIBSMun", "vIBSMun", i.gIBSMun.pIBS, i.gIBSMun.vIBS,
                             i.gIBSMun);
        if (const xml::Node cbs = v.filho("gCBS"))
            lerValoresIBSCBS(Grupo(cbs, Busca::Exata), "pCBS", "vCBS", i.gCBS.pCBS, i.gCBS.vCBS, i.gCBS);
        if (const xml::Node reg = v.filho("gTribRegular")) {
            const Grupo r(reg, Busca::Exata);
            TgTribRegular& tr = i.gTribRegular;
            tr.CSTReg = r.codigo<TCSTIBSCBS>("CSTReg");
            tr.cClassTribReg = r.texto("cClassTribReg");
            tr.pAliqEfetRegIBSUF = r.d4("pAliqEfetRegIBSUF");
            tr.vTribRegIBSUF = r.moeda("vTribRegIBSUF");
            tr.pAliqEfetRegIBSMun = r.d4("pAliqEfetRegIBSMun");
            tr.vTribRegIBSMun = r.moeda("vTribRegIBSMun");
            tr.pAliqEfetRegCBS = r.d4("pAliqEfetRegCBS");
            tr.vTribRegCBS = r.moeda("vTribRegCBS");
        }
        if (const xml::Node gov = v.filho("gTribCompraGov")) {
            const Grupo c(gov, Busca::Exata);
            TgTribCompraGov& tg = i.gTribCompraGov;
            tg.pAliqIBSUF = c.d4("pAliqIBSUF");
            tg.vTribIBSUF = c.moeda("vTribIBSUF");
            tg.pAliqIBSMun = c.d4("pAliqIBSMun");
            tg.vTribIBSMun = c.moeda("vTribIBSMun");
            tg.pAliqCBS = c.d4("pAliqCBS");
            tg.vTribCBS = c.moeda("vTribCBS");
        }
    }
    if (const xml::Node estorno = g.filho("gEstornoCred"))
        lerGEstornoCred(Grupo(estorno, Busca::Exata), t.gEstornoCred);
}

void lerImposto(const Grupo& g, TImposto& imp)
{
    // Read before anything else because it decides whether the first child is an ICMS group. With
    // "1" imp.ICMS is not touched, and a first child such as PIS is read only by its name further
    // down.
    imp.indSemCST = g.indicador("indSemCST");
    // The ICMS group of the layout is the first child, whatever its name
    // (ICMS00, ICMS20, ..., ICMSSN).
    if (imp.indSemCST == TIndicador::tiNao && g.filhos().count() > 0) lerICMS(Grupo(g.filhos().first()), imp.ICMS);

    imp.ICMSUFDest.Clear();
    // New appends the item and lerICMSUFDest fills it in place, so the order of the document is
    // kept. When cUFDest is missing, the exception leaves an unfilled item at the end of the list.
    for (const xml::Node& no : g.todos("ICMSUFDest")) lerICMSUFDest(no, imp.ICMSUFDest.New());

    if (const xml::Node no = g.filho("PIS")) {
        const Grupo p(no);
        imp.PIS.CST = p.codigo<TCSTPis>("CST");
        imp.PIS.vBC = p.moeda("vBC");
        imp.PIS.pPIS = p.d4("pPIS");
        imp.PIS.vPIS = p.moeda("vPIS");
    }
    if (const xml::Node no = g.filho("COFINS")) {
        const Grupo c(no);
        imp.COFINS.CST = c.codigo<TCSTCofins>("CST");
        imp.COFINS.vBC = c.moeda("vBC");
        imp.COFINS.pCOFINS = c.d4("pCOFINS");
        imp.COFINS.vCOFINS = c.moeda("vCOFINS");
    }
    if (const xml::Node no = g.filho("FUST")) {
        const Grupo f(no);
        imp.FUST.vBC = f.moeda("vBC");
        imp.FUST.pFUST = f.d4("pFUST");
        imp.FUST.vFUST = f.moeda("vFUST");
    }
    if (const xml::Node no = g.filho("FUNTTEL")) {
        const Grupo f(no);
        imp.FUNTTEL.vBC = f.moeda("vBC");
        imp.FUNTTEL.pFUNTTEL = f.d4("pFUNTTEL");
        imp.FUNTTEL.vFUNTTEL = f.moeda("vFUNTTEL");
    }
    if (const xml::Node no = g.filho("retTrib")) {
        const Grupo r(no);
        imp.retTrib.vRetPIS = r.moeda("vRetPIS");
        // The element is spelled vRetCofins, unlike the field. lerTotal and verificarValores use
        // the same spelling for the totals.
        imp.retTrib.vRetCOFINS = r.moeda("vRetCofins");
        imp.retTrib.vRetCSLL = r.moeda("vRetCSLL");
        imp.retTrib.vBCIRRF = r.moeda("vBCIRRF");
        imp.retTrib.vIRRF = r.moeda("vIRRF");
    }
    // From here down the IBSCBS subtree is matched by written names, unlike the other taxes of the
    // item.
    if (const xml::Node no = g.exato("IBSCBS")) lerIBSCBS(Grupo(no, Busca::Exata), imp.IBSCBS);
}

// A quantity written as a decimal and kept whole: the nearest integer, a
// half to the even neighbour; beyond 32 bits it is 0, as every integer.
std::int32_t inteiroMaisProximo(const Decimal8& valor)
{
    constexpr std::int64_t um = 100000000;
    // Division truncates toward zero and the remainder takes the sign of the value: -2.5 gives -2
    // and a remainder of -50000000.
    std::int64_t inteiro = valor.raw() / um;
    const std::int64_t resto = valor.raw() % um;
    // Comparing twice the remainder with one unit tells below, at or above a half without leaving
    // integers. The double stays under 200000000, so it cannot overflow.
    const std::int64_t dobro = (resto < 0 ? -resto : resto) * 2;
    const std::int64_t passo = valor.raw() < 0 ? -1 : 1;
    // At an exact half only an odd integer moves: 2.5 stays 2, 3.5 becomes 4, -2.5 stays -2 and
    // -3.5 becomes -4.
    if (dobro > um || (dobro == um && inteiro % 2 != 0)) inteiro += passo;
    // Tested after the rounding, which can itself leave the range: 2147483647.5 goes up to
    // 2147483648 and gives 0.
    if (inteiro > std::numeric_limits<std::int32_t>::max() || inteiro < std::numeric_limits<std::int32_t>::min())
        return 0;
    return static_cast<std::int32_t>(inteiro);
}

void lerGProcRef(const Grupo& g, TgProcRef& r)
{
    r.vItem = g.d8("vItem");
    // Read as a decimal first, because inteiro would drop the point and turn "10.5000" into
    // 105000. Here it gives 10, the even neighbour.
    r.qFaturada = inteiroMaisProximo(g.d8("qFaturada"));
    r.vProd = g.moeda("vProd");
    r.vDesc = g.moeda("vDesc");
    r.vOutro = g.moeda("vOutro");
    r.indDevolucao = g.indicador("indDevolucao");
    r.vBC = g.moeda("vBC");
    r.pICMS = g.d4("pICMS");
    r.vICMS = g.moeda("vICMS");
    r.vPIS = g.moeda("vPIS");
    r.vCOFINS = g.moeda("vCOFINS");
    // lerDet passes the gProcRef of an item it has just been given empty, so the list holds
    // exactly the processes of this group, in document order.
    for (const xml::Node& no : g.todos("gProc")) {
        const Grupo p(no);
        TgProcCollectionItem& proc = r.gProc.New();
        proc.tpProc = p.codigo<TtpProc>("tpProc");
        proc.nProcesso = p.texto("nProcesso");
    }
}

void lerGRessarc(const Grupo& g, TgRessarc& r)
{
    r.tpRessarc = g.codigo<TtpRessarc>("tpRessarc");
    r.dRef = g.data("dRef");
    r.nProcesso = g.texto("nProcesso");
    r.nProtReclama = g.texto("nProtReclama");
    r.xObs = g.texto("xObs");
}

void lerDet(const xml::Node& no, TDetCollectionItem& item)
{
    // The one attribute of det that must be there and be an integer; otherwise the reading throws.
    // The three others are optional, and an absent one gives an empty text, 0 or tiNao.
    item.nItem = atributoInteiro(no, "nItem");
    item.chNFComAnt = lerTexto(no.attribute(QStringLiteral("chNFComAnt")).value_or(QString()));
    item.nItemAnt = lerInteiro(no.attribute(QStringLiteral("nItemAnt")).value_or(QString()));
    // Absence is settled here as tiNao; StrToTIndicador is asked only about a text that the
    // document really has.
    const std::optional<QString> papel = no.attribute(QStringLiteral("indNFComAntPapelFatCentral"));
    item.indNFComAntPapelFatCentral = papel ? StrToTIndicador(lerTexto(*papel)) : TIndicador::tiNao;
    const Grupo g(no);
    item.infAdProd = g.texto("infAdProd");
    if (const xml::Node prod = g.filho("prod")) lerProd(Grupo(prod), item.Prod);
    if (const xml::Node imposto = g.filho("imposto")) lerImposto(Grupo(imposto), item.Imposto);
    if (const xml::Node proc = g.filho("gProcRef")) lerGProcRef(Grupo(proc), item.gProcRef);
    if (const xml::Node ressarc = g.filho("gRessarc")) lerGRessarc(Grupo(ressarc), item.gRessarc);
}

void lerTotal(const Grupo& g, TTotal& t)
{
    t.vProd = g.moeda("vProd");
    if (const xml::Node no = g.filho("ICMSTot")) {
        const Grupo i(no);
        t.vBC = i.moeda("vBC");
        t.vICMS = i.moeda("vICMS");
        t.vICMSDeson = i.moeda("vICMSDeson");
        t.vFCP = i.moeda("vFCP");
    }
    // These four totals are direct children of total, while those of ICMS stand in ICMSTot and the
    // withheld taxes in vRetTribTot.
    t.vCOFINS = g.moeda("vCOFINS");
    t.vPIS = g.moeda("vPIS");
    t.vFUNTTEL = g.moeda("vFUNTTEL");
    t.vFUST = g.moeda("vFUST");
    // In spite of the "v" of its name this is a group with children, not an amount.
    if (const xml::Node no = g.filho("vRetTribTot")) {
        const Grupo r(no);
        t.vRetPIS = r.moeda("vRetPIS");
        t.vRetCOFINS = r.moeda("vRetCofins");
        t.vRetCSLL = r.moeda("vRetCSLL");
        t.vIRRF = r.moeda("vIRRF");
    }
    t.vDesc = g.moeda("vDesc");
    t.vOutro = g.moeda("vOutro");
    t.vNF = g.moeda("vNF");
    // The group itself must have its exact written name, but the inner Grupo uses the default
    // mode, so everything below it is found by local name.
    if (const xml::Node no = g.exato("IBSCBSTot")) {
        const Grupo i(no);
        TIBSCBSTot& tot = t.IBSCBSTot;
        tot.vBCIBSCBS = i.moeda("vBCIBSCBS");
        if (const xml::Node ibs = i.filho("gIBS")) {
            const Grupo b(ibs);
            if (const xml::Node uf = b.filho("gIBSUF")) {
                const Grupo u(uf);
                tot.gIBS.gIBSUFTot.vDif = u.moeda("vDif");
                tot.gIBS.gIBSUFTot.vDevTrib = u.moeda("vDevTrib");
                tot.gIBS.gIBSUFTot.vIBSUF = u.moeda("vIBSUF");
            }
            if (const xml::Node mun = b.filho("gIBSMun")) {
                const Grupo m(mun);
                tot.gIBS.gIBSMunTot.vDif = m.moeda("vDif");
                tot.gIBS.gIBSMunTot.vDevTrib = m.moeda("vDevTrib");
                tot.gIBS.gIBSMunTot.vIBSMun = m.moeda("vIBSMun");
            }
            tot.gIBS.vIBS = b.moeda("vIBS");
        }
        if (const xml::Node cbs = i.filho("gCBS")) {
            const Grupo c(cbs);
            tot.gCBS.vDif = c.moeda("vDif");
            tot.gCBS.vDevTrib = c.moeda("vDevTrib");
            tot.gCBS.vCBS = c.moeda("vCBS");
        }
        if (const xml::Node estorno = i.filho("gEstornoCred")) lerGEstornoCred(Grupo(estorno), tot.gEstornoCred);
    }
    // Goes round moeda, which would search by local name, to take the element only by its written
    // name. An absent one still gives 0.
    t.vTotDFe = lerDecimal<Currency>(textoDe(g.exato("vTotDFe")));
}

void lerGFidelidade(const Grupo& g, TgFidelidade& f)
{
    // The two point counts stay as text, so separators and decimals are kept as the issuer wrote
    // them; only the dates are converted.
    f.qtdSaldoPts = g.texto("qtdSaldoPts");
    f.dRefSaldoPts = g.data("dRefSaldoPts");
    f.qtdPtsResg = g.texto("qtdPtsResg");
    f.dRefResgPts = g.data("dRefResgPts");
}

void lerGFat(const Grupo& g, TgFat& f)
{
    // Takes "202403", and a full date here throws ErroConversao; the three fields after it take
    // full dates.
    f.CompetFat = g.mes("CompetFat");
    f.dVencFat = g.data("dVencFat");
    f.dPerUsoIni = g.data("dPerUsoIni");
    f.dPerUsoFim = g.data("dPerUsoFim");
    // The bar code and the bank fields are kept as text because leading zeros count: "001" must
    // not become 1.
    f.codBarras = g.texto("codBarras");
    f.codDebAuto = g.texto("codDebAuto");
    f.codBanco = g.texto("codBanco");
    f.codAgencia = g.texto("codAgencia");
    if (const xml::Node ender = g.filho("enderCorresp")) lerEndereco(Grupo(ender), f.enderCorresp, false);
    if (const xml::Node pix = g.filho("gPIX")) f.gPIX.urlQRCodePIX = Grupo(pix).texto("urlQRCodePIX");
}

void lerGRespTec(const Grupo& g, TinfRespTec& r)
{
    r.CNPJ = g.texto("CNPJ");
    r.xContato = g.texto("xContato");
    r.email = g.texto("email");
    r.fone = g.texto("fone");
    // Kept as a number, so "01" and "1" both give 1.
    r.idCSRT = g.inteiro("idCSRT");
    r.hashCSRT = g.texto("hashCSRT");
}

// The groups do not depend on one another, and an absent one leaves its part of the model as it
// was. An exception in any of them skips all that follow, with the earlier groups already filled
// in.
void lerInfNFCom(const Grupo& g, TNFCom& nfcom)
{
    if (const xml::Node no = g.exato("ide")) lerIde(Grupo(no), nfcom.Ide);
    if (const xml::Node no = g.filho("emit")) lerEmit(Grupo(no), nfcom.Emit);
    if (const xml::Node no = g.filho("dest")) lerDest(Grupo(no), nfcom.Dest);
    if (const xml::Node no = g.filho("assinante")) lerAssinante(Grupo(no), nfcom.assinante);
    if (const xml::Node no = g.filho("gSub")) lerGSub(Grupo(no), nfcom.gSub);
    if (const xml::Node no = g.filho("gCofat")) lerGCofat(Grupo(no), nfcom.gCofat);
    // Each det is read completely before the next is appended, so after an exception the last item
    // of the list is the one that failed.
    for (const xml::Node& no : g.todos("det")) lerDet(no, nfcom.Det.New());
    if (const xml::Node no = g.filho("total")) lerTotal(Grupo(no), nfcom.Total);
    if (const xml::Node no = g.filho("gFidelidade")) lerGFidelidade(Grupo(no), nfcom.gFidelidade);
    if (const xml::Node no = g.filho("gFat")) lerGFat(Grupo(no), nfcom.gFat);
    if (const xml::Node no = g.filho("gFatCentral")) {
        const Grupo c(no);
        nfcom.gFatCentral.CNPJ = c.texto("CNPJ");
        nfcom.gFatCentral.cUF = c.inteiro("cUF");
    }
    for (const xml::Node& no : g.todos("autXML")) nfcom.autXML.New().CNPJCPF = Grupo(no).cnpjOuCpf();
    if (const xml::Node no = g.filho("infAdic")) {
        const Grupo a(no);
        nfcom.infAdic.infAdFisco = a.texto("infAdFisco");
        nfcom.infAdic.infCpl = a.texto("infCpl");
    }
    if (const xml::Node no = g.filho("gRespTec")) lerGRespTec(Grupo(no), nfcom.infRespTec);
}

// The signature's texts. A signature without its reference or its
// certificate leaves those texts empty: the document itself is still read.
void lerAssinatura(const xml::Node& assinatura, TSignature& s)
{
    // Accepts a null parent and then gives a null node, so the chains below need no test at each
    // step: a missing KeyInfo ends as an empty certificate.
    const auto filho = [](const xml::Node& pai, const char* nome) {
        return pai ? pai.childNodes().findLocalName(QString::fromLatin1(nome)) : xml::Node();
    };
    const xml::Node referencia = filho(filho(assinatura, "SignedInfo"), "Reference");
    // An attribute does not pass through textoDe, so the null Reference has to be tested here.
    s.URI = referencia ? lerTexto(referencia.attribute(QStringLiteral("URI")).value_or(QString())) : QString();
    s.DigestValue = textoDe(filho(referencia, "DigestValue"));
    s.SignatureValue = textoDe(filho(assinatura, "SignatureValue"));
    // Only the ends are trimmed here; line breaks within the encoded text are not removed.
    s.X509Certificate = textoDe(filho(filho(filho(assinatura, "KeyInfo"), "X509Data"), "X509Certificate"));
}

// What the posting takes from the document, judged as the layout writes
// it: the number, and the totals of 13 digits and 2 decimals, never
// negative. The lenient reading above gave 0 for what does not read.
void verificarValores(const Grupo& inf, TNFCom& nfcom)
{
    // Keeps one refusal per field, the first one; a later reason for the same field is dropped.
    const auto recusar = [&](const QString& campo, const QString& motivo) {
        for (const auto& r : nfcom.Recusas)
            if (r.first == campo) return;
        nfcom.Recusas.emplace_back(campo, motivo);
    };
    // Nine digits fit an int, so the conversion after a match cannot fail. "000" matches too and
    // is refused by the separate test for zero.
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,9}$"));
    // Narrower than the lenient reader: "1234,56" was read as 1234.56 and "12.345" was accepted as
    // well, but both are refused here, the first for its comma and the second for its third
    // decimal.
    static const QRegularExpression valor(QStringLiteral("^[0-9]{1,13}(\\.[0-9]{1,2})?$"));
    const xml::Node ide = inf.filho("ide");
    const QString nNF = ide ? Grupo(ide).texto("nNF") : QString();
    if (nNF.isEmpty())
        recusar(QStringLiteral("nNF"), QStringLiteral("não foi informado"));
    else if (!numero.match(nNF).hasMatch() || nNF.toInt() == 0)
        recusar(QStringLiteral("nNF"), QStringLiteral("\"%1\" não é um número de nota").arg(nNF.left(40)));
    // A null date has year 0. The test of isValid below keeps a missing emission date from being
    // reported as out of the period.
    const int ano = nfcom.Ide.dhEmi.date().year();
    if (nfcom.Ide.dhEmi.isValid() && (ano < 1900 || ano > 2100))
        recusar(QStringLiteral("dhEmi"), QStringLiteral("\"%1\" está fora do período aceito (1900 a 2100)")
                                             .arg(nfcom.Ide.dhEmi.date().toString(QStringLiteral("yyyy-MM-dd"))));
    // The same item twice would be posted twice.
    QSet<QString> itens;
    for (const xml::Node& det : inf.todos("det")) {
        const QString n = det.attribute(QStringLiteral("nItem")).value_or(QString()).trimmed();
        if (n.isEmpty()) continue;
        // Since recusar keeps one entry per field, only the first repeated number is named,
        // however many there are.
        if (itens.contains(n))
            recusar(QStringLiteral("nItem"),
                    QStringLiteral("\"%1\" aparece em dois itens (det), que seriam contados duas vezes").arg(n.left(40)));
        itens.insert(n);
    }
    const xml::Node total = inf.filho("total");
    if (!total) return;
    const Grupo t(total);
    // Judges the text of the element, not the amount in the model, where an unreadable value can
    // no longer be told from a written zero. An absent or empty element is no refusal.
    const auto conferir = [&](const Grupo& g, const char* nome) {
        const QString texto = g.texto(nome);
        if (texto.isEmpty()) return;
        const QString campo = QString::fromLatin1(nome);
        // Tested before the pattern, which would refuse "-5.00" too but with a reason that speaks
        // of digits and decimals.
        if (texto.startsWith(u'-'))
            recusar(campo, QStringLiteral("\"%1\" é negativo, e o leiaute não tem valor negativo").arg(texto.left(40)));
        else if (!valor.match(texto).hasMatch())
            recusar(campo, QStringLiteral("\"%1\" não é um valor de até 13 algarismos e 2 decimais").arg(texto.left(40)));
    };
    // These are element names, and they also become the field names in Recusas.
    for (const char* nome : {"vProd", "vCOFINS", "vPIS", "vFUNTTEL", "vFUST", "vDesc", "vOutro", "vNF"}) conferir(t, nome);
    if (const xml::Node icms = t.filho("ICMSTot")) {
        const Grupo i(icms);
        for (const char* nome : {"vBC", "vICMS", "vICMSDeson", "vFCP"}) conferir(i, nome);
    }
    if (const xml::Node ret = t.filho("vRetTribTot")) {
        const Grupo r(ret);
        for (const char* nome : {"vRetPIS", "vRetCofins", "vRetCSLL", "vIRRF"}) conferir(r, nome);
    }
}

// Throws the plain Erro, while a versao that is present but no number gives ErroConversao.
[[noreturn]] void semAtributo(const char* atributo)
{
    throw Erro(QStringLiteral("Não encontrei o atributo: ") + QLatin1StringView(atributo));
}

}  // namespace

// Needs FNFCom and Arquivo set beforehand and throws without them. Returns false when there is no
// document element to read, and throws when infNFCom, its attributes or a date are wrong. FNFCom
// is filled as the reading goes, so after an exception it may hold part of the document.
bool TNFComXmlReader::LerXml()
{
    if (!FNFCom) throw Erro(QStringLiteral("Destino não informado, informe a classe [TNFCom] de destino."));
    if (Arquivo.isEmpty()) throw Erro(QStringLiteral("Arquivo xml da NFCom não carregado."));

    // Drops the previous tree first, so that FDocument does not keep the old document if the
    // parsing below throws.
    FDocument = xml::Document();
    // Arquivo is text already decoded, so the bytes handed over are UTF-8 whatever encoding its
    // XML declaration names.
    FDocument = xml::Document::fromBytes(Arquivo.toUtf8(), NomeArquivo);

    // Only a root named exactly "nfcomProc" carries a protocol; any other
    // root is taken as the document itself.
    const xml::Node raiz = FDocument.documentElement();
    xml::Node documento = raiz;
    if (raiz.name() == u"nfcomProc") {
        const xml::NodeList filhos = raiz.childNodes();
        if (const xml::Node prot = filhos.findLocalName(QStringLiteral("protNFCom")))
            lerProtocolo(prot, FNFCom->procNFCom);
        documento = filhos.findLocalName(QStringLiteral("NFCom"));
    }
    // The node is null when the envelope has no NFCom inside. The protocol has been read by then
    // and stays in the model although the result is false.
    if (!documento) return false;

    const xml::NodeList partes = documento.childNodes();
    const xml::Node inf = partes.findWrittenName(QStringLiteral("infNFCom"));
    if (!inf) throw Erro(QStringLiteral("Arquivo xml incorreto."));
    const std::optional<QString> id = inf.attribute(QStringLiteral("Id"));
    if (!id) semAtributo("Id");
    // Removes blanks anywhere in the identifier, not only at the ends as lerTexto does. It works
    // on a copy because remove changes the string in place.
    FNFCom->infNFCom.ID = QString(*id).remove(QRegularExpression(QStringLiteral("\\s")));
    const std::optional<QString> versao = inf.attribute(QStringLiteral("versao"));
    if (!versao) semAtributo("versao");
    // The strict reader is used because a version of 0 would pass for a real value: "1.00" gives
    // 1.0, and an empty text throws.
    const std::optional<double> numero = lerDecimalEstrito(*versao);
    if (!numero) atributoInvalido(inf, "versao", versao, "um número");
    FNFCom->infNFCom.Versao = *numero;

    lerInfNFCom(Grupo(inf), *FNFCom);
    verificarValores(Grupo(inf), *FNFCom);

    if (const xml::Node supl = partes.findWrittenName(QStringLiteral("infNFComSupl"))) {
        // An XML parser resolves a real CDATA section by itself. What is removed here are markers
        // that stand in the text as characters, as when they were written escaped.
        QString qr = textoDe(supl.childNodes().findWrittenName(QStringLiteral("qrCodNFCom")));
        FNFCom->infNFComSupl.qrCodNFCom = qr.remove(QStringLiteral("<![CDATA[")).remove(QStringLiteral("]]>"));
    }
    // The signature is optional, and a document without one still gives true.
    if (const xml::Node assinatura = partes.findWrittenName(QStringLiteral("Signature")))
        lerAssinatura(assinatura, FNFCom->Signature);
    return true;
}

}  // namespace fiscal::nfcom
