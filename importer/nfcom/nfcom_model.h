#pragma once
// One communication-services invoice (NFCom, model 62, layout 1.00) in
// memory: every group of the document, held by value by its owner, and the
// collections that own their items. The reader fills it; the service-note
// import reads it. It is a plain holder: nothing here checks or fails except
// a collection read at a position it does not have.
//
// A new document has every text empty, every number 0, every date-time null
// (no date) and every enumeration at its first member; the only other
// starting value is the item's indNFComAntPapelFatCentral (tiNao). Money of
// two places is Currency; rates and quantities keep four places and unit
// values eight, as exact decimals. Date-times are the clock values the
// document writes, with no zone attached. Every group compares equal to
// another field by field.

#include "nfcom_colecao.h"
#include "nfcom_decimal.h"
#include "nfcom_tipos.h"
#include "text/currency.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace fiscal::nfcom {

struct TinfNFCom {
    QString ID;         // "NFCom" and the 44-digit access key
    double Versao = 0;  // the layout version, 1.00 for this layout

    bool operator==(const TinfNFCom&) const = default;
};

struct TgCompraGovReduzido {
    TtpEnteGov tpEnteGov{};
    Decimal4 pRedutor;  // reduction percentage

    bool operator==(const TgCompraGovReduzido&) const = default;
};

struct TIde {
    std::int32_t cUF = 0;
    TFisTipoAmbiente tpAmb{};
    std::int32_t modelo = 0;  // "mod"
    std::int32_t serie = 0;
    std::int32_t nNF = 0;
    std::int32_t cNF = 0;
    std::int32_t cDV = 0;
    QDateTime dhEmi;
    TFisTipoEmissao tpEmis{};
    TSiteAutorizador nSiteAutoriz{};
    std::int32_t cMunFG = 0;
    TFinalidadeNFCom finNFCom{};
    TTipoFaturamento tpFat{};
    QString verProc;
    TIndicador indPrePago{};
    TIndicador indCessaoMeiosRede{};
    TIndicador indNotaEntrada{};
    QDateTime dhCont;
    QString xJust;
    TgCompraGovReduzido gCompraGov;

    bool operator==(const TIde&) const = default;
};

// The address of the issuer, of the recipient and of the billing
// correspondence.
struct TEndereco {
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    std::int32_t cMun = 0;  // IBGE municipality code
    QString xMun;
    std::int32_t CEP = 0;
    QString UF;
    QString fone;
    QString email;
    std::int32_t cPais = 0;
    QString xPais;

    bool operator==(const TEndereco&) const = default;
};

struct TEmit {
    QString CNPJ;
    QString IE;
    QString IEUFDest;
    TCRT CRT{};  // not in the document's XML
    QString xNome;
    QString xFant;
    TEndereco EnderEmit;

    bool operator==(const TEmit&) const = default;
};

struct TDest {
    QString xNome;
    QString CNPJCPF;   // the "CNPJ" or the "CPF"
    QString idOutros;  // a foreign recipient, when CNPJCPF is empty
    TindIEDest indIEDest{};
    QString IE;
    QString IM;
    TEndereco EnderDest;

    bool operator==(const TDest&) const = default;
};

struct TTermAdicCollectionItem {
    QString NroTermAdic;
    std::int32_t cUFAdic = 0;

    bool operator==(const TTermAdicCollectionItem&) const = default;
};
using TTermAdicCollection = Colecao<TTermAdicCollectionItem>;

struct Tassinante {
    QString iCodAssinante;
    TtpAssinante tpAssinante{};
    TtpServUtil tpServUtil{};
    QString nContrato;
    QDateTime dContratoIni;
    QDateTime dContratoFim;
    QString NroTermPrinc;
    std::int32_t cUFPrinc = 0;
    TTermAdicCollection TermAdic;

    bool operator==(const Tassinante&) const = default;
};

// The earlier paper document that a substitution or a co-billing refers to.
struct TgNF {
    QString CNPJ;
    std::int32_t Modelo = 0;  // "mod"
    QString serie;
    std::int32_t nNF = 0;
    QDateTime CompetEmis;  // the first day of the month of issue
    QString hash115;

    bool operator==(const TgNF&) const = default;
};

struct TgSub {
    QString chNFCom;
    TgNF gNF;
    TmotSub motSub{};

    bool operator==(const TgSub&) const = default;
};

struct TgCofat {
    QString chNFComLocal;
    TgNF gNF;

    bool operator==(const TgCofat&) const = default;
};

struct TProd {
    QString cProd;
    QString xProd;
    QString cClass;
    std::int32_t CFOP = 0;
    QString CNPJLD;
    TuMed uMed{};
    Decimal4 qFaturada;
    Decimal8 vItem;  // unit value
    Currency vDesc;
    Currency vOutro;
    Currency vProd;
    QDateTime dExpiracao;
    TIndicador indDevolucao{};

    bool operator==(const TProd&) const = default;
};

struct TICMS {
    TCSTIcms CST{};
    Currency vBC;
    Decimal4 pICMS;
    Currency vICMS;
    Decimal4 pFCP;
    Currency vFCP;
    Decimal4 pRedBC;
    Currency vICMSDeson;
    QString cBenef;
    TIndicador indSN{};

    bool operator==(const TICMS&) const = default;
};

struct TICMSUFDestCollectionItem {
    std::int32_t cUFDest = 0;
    Currency vBCUFDest;
    Decimal4 pFCPUFDest;
    Decimal4 pICMSUFDest;
    Decimal4 pICMSInter;
    Currency vFCPUFDest;
    Currency vICMSUFDest;
    Currency vICMSUFEmi;
    QString cBenefUFDest;

    bool operator==(const TICMSUFDestCollectionItem&) const = default;
};
using TICMSUFDestCollection = Colecao<TICMSUFDestCollectionItem>;

struct TPIS {
    TCSTPis CST{};
    Currency vBC;
    Decimal4 pPIS;
    Currency vPIS;

    bool operator==(const TPIS&) const = default;
};

struct TCOFINS {
    TCSTCofins CST{};
    Currency vBC;
    Decimal4 pCOFINS;
    Currency vCOFINS;

    bool operator==(const TCOFINS&) const = default;
};

struct TFUST {
    Currency vBC;
    Decimal4 pFUST;
    Currency vFUST;

    bool operator==(const TFUST&) const = default;
};

struct TFUNTTEL {
    Currency vBC;
    Decimal4 pFUNTTEL;
    Currency vFUNTTEL;

    bool operator==(const TFUNTTEL&) const = default;
};

// Amounts withheld.
struct TretTrib {
    Currency vRetPIS;
    Currency vRetCOFINS;
    Currency vRetCSLL;
    Currency vBCIRRF;
    Currency vIRRF;

    bool operator==(const TretTrib&) const = default;
};

// Deferral.
struct TgDif {
    Decimal4 pDif;
    Currency vDif;

    bool operator==(const TgDif&) const = default;
};

// Tax returned.
struct TgDevTrib {
    Currency vDevTrib;

    bool operator==(const TgDevTrib&) const = default;
};

// Rate reduction and the effective rate.
struct TgRed {
    Decimal4 pRedAliq;
    Decimal4 pAliqEfet;

    bool operator==(const TgRed&) const = default;
};

// The state's and the municipality's shares of the IBS have the same fields.
struct TgIBSValores {
    Decimal4 pIBS;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    Currency vIBS;

    bool operator==(const TgIBSValores&) const = default;
};
using TgIBSUFValores = TgIBSValores;
using TgIBSMunValores = TgIBSValores;

struct TgCBSValores {
    Decimal4 pCBS;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    Currency vCBS;

    bool operator==(const TgCBSValores&) const = default;
};

struct TgTribRegular {
    TCSTIBSCBS CSTReg{};
    QString cClassTribReg;
    Decimal4 pAliqEfetRegIBSUF;
    Currency vTribRegIBSUF;
    Decimal4 pAliqEfetRegIBSMun;
    Currency vTribRegIBSMun;
    Decimal4 pAliqEfetRegCBS;
    Currency vTribRegCBS;

    bool operator==(const TgTribRegular&) const = default;
};

struct TgTribCompraGov {
    Decimal4 pAliqIBSUF;
    Currency vTribIBSUF;
    Decimal4 pAliqIBSMun;
    Currency vTribIBSMun;
    Decimal4 pAliqCBS;
    Currency vTribCBS;

    bool operator==(const TgTribCompraGov&) const = default;
};

struct TgIBSCBS {
    Currency vBC;
    Currency vIBS;
    TgIBSUFValores gIBSUF;
    TgIBSMunValores gIBSMun;
    TgCBSValores gCBS;
    TgTribRegular gTribRegular;
    TgTribCompraGov gTribCompraGov;

    bool operator==(const TgIBSCBS&) const = default;
};

// Credit reversal, of an item and of the document's totals.
struct TgEstornoCred {
    Currency vIBSEstCred;
    Currency vCBSEstCred;

    bool operator==(const TgEstornoCred&) const = default;
};

// The IBS and CBS of the tax reform.
struct TIBSCBS {
    TCSTIBSCBS CST{};
    QString cClassTrib;
    TIndicadorEx indDoacao{};
    TgIBSCBS gIBSCBS;
    TgEstornoCred gEstornoCred;

    bool operator==(const TIBSCBS&) const = default;
};

struct TImposto {
    TICMS ICMS;
    TICMSUFDestCollection ICMSUFDest;
    TIndicador indSemCST{};
    TPIS PIS;
    TCOFINS COFINS;
    TFUST FUST;
    TFUNTTEL FUNTTEL;
    TretTrib retTrib;
    TIBSCBS IBSCBS;

    bool operator==(const TImposto&) const = default;
};

struct TgProcCollectionItem {
    TtpProc tpProc{};
    QString nProcesso;

    bool operator==(const TgProcCollectionItem&) const = default;
};
using TgProcCollection = Colecao<TgProcCollectionItem>;

// An item that refers to a judicial or administrative process.
struct TgProcRef {
    Decimal8 vItem;
    Currency vProd;
    Currency vDesc;
    Currency vOutro;
    std::int32_t qFaturada = 0;
    TIndicador indDevolucao{};
    Currency vBC;
    Decimal4 pICMS;
    Currency vICMS;
    Currency vPIS;
    Currency vCOFINS;
    TgProcCollection gProc;

    bool operator==(const TgProcRef&) const = default;
};

// Reimbursement.
struct TgRessarc {
    TtpRessarc tpRessarc{};
    QDateTime dRef;
    QString nProcesso;
    QString nProtReclama;
    QString xObs;

    bool operator==(const TgRessarc&) const = default;
};

// One item ("det").
struct TDetCollectionItem {
    std::int32_t nItem = 0;
    QString chNFComAnt;  // the earlier document's key
    std::int32_t nItemAnt = 0;
    TProd Prod;
    TImposto Imposto;
    TgProcRef gProcRef;
    TgRessarc gRessarc;
    QString infAdProd;
    TIndicador indNFComAntPapelFatCentral = TIndicador::tiNao;

    bool operator==(const TDetCollectionItem&) const = default;
};
using TDetCollection = Colecao<TDetCollectionItem>;

struct TgIBSUFTot {
    Currency vDif;
    Currency vDevTrib;
    Currency vIBSUF;

    bool operator==(const TgIBSUFTot&) const = default;
};

struct TgIBSMunTot {
    Currency vDif;
    Currency vDevTrib;
    Currency vIBSMun;

    bool operator==(const TgIBSMunTot&) const = default;
};

struct TgIBS {
    TgIBSUFTot gIBSUFTot;
    TgIBSMunTot gIBSMunTot;
    Currency vIBS;

    bool operator==(const TgIBS&) const = default;
};

struct TgCBS {
    Currency vDif;
    Currency vDevTrib;
    Currency vCBS;

    bool operator==(const TgCBS&) const = default;
};

struct TIBSCBSTot {
    Currency vBCIBSCBS;
    TgIBS gIBS;
    TgCBS gCBS;
    TgEstornoCred gEstornoCred;

    bool operator==(const TIBSCBSTot&) const = default;
};

struct TTotal {
    Currency vProd;
    Currency vBC;
    Currency vICMS;
    Currency vICMSDeson;
    Currency vFCP;
    Currency vCOFINS;
    Currency vPIS;
    Currency vFUNTTEL;
    Currency vFUST;
    Currency vRetPIS;
    Currency vRetCOFINS;
    Currency vRetCSLL;
    Currency vIRRF;
    Currency vDesc;
    Currency vOutro;
    Currency vNF;  // the document's total
    TIBSCBSTot IBSCBSTot;
    Currency vTotDFe;

    bool operator==(const TTotal&) const = default;
};

// Loyalty programme.
struct TgFidelidade {
    QString qtdSaldoPts;
    QDateTime dRefSaldoPts;
    QString qtdPtsResg;
    QDateTime dRefResgPts;

    bool operator==(const TgFidelidade&) const = default;
};

struct TgPIX {
    QString urlQRCodePIX;

    bool operator==(const TgPIX&) const = default;
};

struct TgFat {
    QDateTime CompetFat;  // the first day of the billing month
    QDateTime dVencFat;
    QDateTime dPerUsoIni;
    QDateTime dPerUsoFim;
    QString codBarras;
    QString codDebAuto;
    QString codBanco;
    QString codAgencia;
    TEndereco enderCorresp;
    TgPIX gPIX;

    bool operator==(const TgFat&) const = default;
};

struct TgFatCentral {
    QString CNPJ;
    std::int32_t cUF = 0;

    bool operator==(const TgFatCentral&) const = default;
};

struct TautXMLCollectionItem {
    QString CNPJCPF;

    bool operator==(const TautXMLCollectionItem&) const = default;
};
using TautXMLCollection = Colecao<TautXMLCollectionItem>;

struct TInfAdic {
    QString infAdFisco;
    QString infCpl;

    bool operator==(const TInfAdic&) const = default;
};

// The technical responsible ("gRespTec").
struct TinfRespTec {
    QString CNPJ;
    QString xContato;
    QString email;
    QString fone;
    std::int32_t idCSRT = 0;
    QString hashCSRT;

    bool operator==(const TinfRespTec&) const = default;
};

struct TinfNFComSupl {
    QString qrCodNFCom;

    bool operator==(const TinfNFComSupl&) const = default;
};

struct TSignature {
    QString URI;
    QString DigestValue;
    QString SignatureValue;
    QString X509Certificate;

    bool operator==(const TSignature&) const = default;
};

// The authorisation protocol ("infProt" of "protNFCom").
struct TProcDFe {
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    QString chDFe;  // "chNFCom", the access key
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    std::int32_t cStat = 0;
    QString xMotivo;
    std::int32_t cMsg = 0;
    QString xMsg;

    bool operator==(const TProcDFe&) const = default;
};

struct TNFCom {
    TinfNFCom infNFCom;
    TIde Ide;
    TEmit Emit;
    TDest Dest;
    Tassinante assinante;
    TgSub gSub;
    TgCofat gCofat;
    TDetCollection Det;  // "det"
    TTotal Total;
    TgFidelidade gFidelidade;
    TgFat gFat;
    TgFatCentral gFatCentral;
    TautXMLCollection autXML;
    TInfAdic infAdic;
    TinfRespTec infRespTec;  // "gRespTec"
    TinfNFComSupl infNFComSupl;
    TSignature Signature;
    TProcDFe procNFCom;
    // The values the document cannot be posted with, as (element, why):
    // the reading above takes them leniently, these are judged strictly.
    std::vector<std::pair<QString, QString>> Recusas;

    bool operator==(const TNFCom&) const = default;
};

}  // namespace fiscal::nfcom
