// Signing and validating payroll events, where users wait on a batch: N
// test S-2220 events (default 500) are generated, signed and validated
// through the event base (Assinar, Validar), and the same N documents go
// through the raw floor: each parsed by libxml2, signed by xmlsec with the
// key loaded once, serialised, parsed again and validated with the schema
// compiled once; and the event base over 2N events. Three rounds of each,
// alternately, the best kept.
//
//   events-sign-bench [--events N]
//
// Bars: the event base reaches at least 50 % of the floor's rate, and 2N
// events take at most 2.2 times the time of N (the key and each schema are
// loaded once per run, not per event). Prints the rates and ratios; the
// exit status is 1 below a bar.
#include "evento_monit_teste.h"
#include "fis_quillon.h"
#include "test_certificates.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>
#include <xmlsec/templates.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/crypto.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using namespace fiscal;

const QString kSchemas = QStringLiteral(FISCAL_SCHEMAS_DIR);
// The government's own package, where the event schema's includes resolve
// as the government wrote them, without the system's lookup of names.
const QByteArray kSchemaOficial = QByteArray(FISCAL_XSD_SOURCE_DIR) + "/esocial/S-1.2/evtMonit.xsd";

void configurar(events::TFisQuillon& quillon)
{
    const auto& pki = test::testPki();
    quillon.Configuracoes().Certificados().SetArquivoPFX(pki.client.pkcs12File);
    quillon.Configuracoes().Certificados().SetSenha(QString::fromLatin1(test::kTestPkcs12Password));
    quillon.Configuracoes().Arquivos().SetPathSchemas(kSchemas);
}

// The event base's road: generate, sign, validate. Seconds taken.
double pelaBase(events::TFisQuillon& quillon, int eventos)
{
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < eventos; ++i) {
        test::TEvtMonitTeste evento(&quillon);
        evento.GerarXML();
        evento.Assinar(evento.XML(), QStringLiteral("evtMonit"));
        evento.Validar(events::TQuillonSchema::schevtMonit);
    }
    return relogio.nsecsElapsed() / 1e9;
}

const xmlChar* x(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// The floor: libxml2 and xmlsec called directly, with nothing around them.
class Piso {
public:
    Piso()
    {
        const auto& pki = test::testPki();
        // The company's key with its own certificate alone, as the event
        // base writes it in KeyInfo: both roads sign the same document.
        chave_ = xmlSecOpenSSLAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(pki.client.keyPem.constData()),
                                               static_cast<xmlSecSize>(pki.client.keyPem.size()),
                                               xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
        if (chave_ &&
            xmlSecOpenSSLAppKeyCertLoadMemory(chave_, reinterpret_cast<const xmlSecByte*>(pki.client.certificatePem.constData()),
                                              static_cast<xmlSecSize>(pki.client.certificatePem.size()),
                                              xmlSecKeyDataFormatPem) < 0)
            throw std::runtime_error("the floor's certificate did not load");
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(kSchemaOficial.constData());
        schema_ = parser ? xmlSchemaParse(parser) : nullptr;
        if (parser) xmlSchemaFreeParserCtxt(parser);
        validador_ = schema_ ? xmlSchemaNewValidCtxt(schema_) : nullptr;
        // The key goes into a keys manager once; every signature finds it there.
        gerente_ = xmlSecKeysMngrCreate();
        if (!gerente_ || xmlSecOpenSSLAppDefaultKeysMngrInit(gerente_) < 0 || !chave_ ||
            xmlSecOpenSSLAppDefaultKeysMngrAdoptKey(gerente_, chave_) < 0 || !validador_)
            throw std::runtime_error("the floor's key or schema did not load");
    }
    ~Piso()
    {
        xmlSchemaFreeValidCtxt(validador_);
        xmlSchemaFree(schema_);
        xmlSecKeysMngrDestroy(gerente_);
    }

    void processar(const QByteArray& documento)
    {
        xmlDocPtr doc = xmlReadMemory(documento.constData(), static_cast<int>(documento.size()), nullptr, nullptr,
                                      XML_PARSE_NONET);
        xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc) : nullptr;
        xmlNodePtr evento = raiz ? xmlSecGetNextElementNode(raiz->children) : nullptr;
        xmlAttrPtr id = evento ? xmlHasProp(evento, x("Id")) : nullptr;
        if (!id) throw std::runtime_error("the floor's document has no event Id");
        xmlChar* valor = xmlNodeListGetString(doc, id->children, 1);
        xmlAddID(nullptr, doc, valor, id);
        const QByteArray uri = QByteArray("#") + reinterpret_cast<const char*>(valor);
        xmlFree(valor);

        xmlNodePtr assinatura =
            xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha256Id, nullptr);
        xmlAddChild(raiz, assinatura);
        xmlNodePtr referencia = xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha256Id, nullptr,
                                                                x(uri.constData()), nullptr);
        xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformEnvelopedId);
        xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformInclC14NId);
        xmlSecTmplX509DataAddCertificate(xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr)));
        xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(gerente_);
        if (xmlSecDSigCtxSign(ctx, assinatura) < 0) throw std::runtime_error("the floor did not sign");
        xmlSecDSigCtxDestroy(ctx);

        xmlBufferPtr buffer = xmlBufferCreate();
        xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
        xmlSaveDoc(save, doc);
        xmlSaveClose(save);
        xmlFreeDoc(doc);

        xmlDocPtr assinado = xmlReadMemory(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                                           xmlBufferLength(buffer), nullptr, nullptr, XML_PARSE_NONET);
        xmlBufferFree(buffer);
        const int resultado = assinado ? xmlSchemaValidateDoc(validador_, assinado) : -1;
        xmlFreeDoc(assinado);
        if (resultado != 0) throw std::runtime_error("the floor's signed document does not validate");
    }

private:
    xmlSecKeyPtr chave_ = nullptr;  // owned by gerente_ once adopted
    xmlSecKeysMngrPtr gerente_ = nullptr;
    xmlSchemaPtr schema_ = nullptr;
    xmlSchemaValidCtxtPtr validador_ = nullptr;
};

double peloPiso(Piso& piso, const std::vector<QByteArray>& documentos)
{
    QElapsedTimer relogio;
    relogio.start();
    for (const QByteArray& d : documentos) piso.processar(d);
    return relogio.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int eventos = 500;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--events") && i + 1 < args.size()) eventos = args[++i].toInt();
        else {
            std::fprintf(stderr, "usage: events-sign-bench [--events N]\n");
            return 2;
        }
    }
    if (eventos <= 0) {
        std::fprintf(stderr, "--events takes a positive number\n");
        return 2;
    }

    try {
        events::TFisQuillon quillon;
        configurar(quillon);
        // A first event reads the certificate and compiles the schema, and
        // has the signing layer start xmlsec and its OpenSSL engine, which
        // the floor then uses as they are.
        pelaBase(quillon, 1);

        std::vector<QByteArray> documentos;
        documentos.reserve(static_cast<std::size_t>(eventos));
        for (int i = 0; i < eventos; ++i) {
            test::TEvtMonitTeste evento(&quillon);
            evento.GerarXML();
            documentos.push_back(evento.XML().toUtf8());
        }
        Piso piso;

        double base = 1e30;
        double floor = 1e30;
        double dobro = 1e30;
        for (int rodada = 0; rodada < 3; ++rodada) {
            base = std::min(base, pelaBase(quillon, eventos));
            floor = std::min(floor, peloPiso(piso, documentos));
            dobro = std::min(dobro, pelaBase(quillon, 2 * eventos));
        }

        const double taxaBase = eventos / base;
        const double taxaPiso = eventos / floor;
        const double razao = taxaBase / taxaPiso;
        const double crescimento = dobro / base;
        std::printf("events:                     %d\n", eventos);
        std::printf("raw floor:                  %.1f events/s\n", taxaPiso);
        std::printf("event base:                 %.1f events/s\n", taxaBase);
        std::printf("event base / floor:         %.2f (bar: at least 0.50)\n", razao);
        std::printf("time of %d / time of %d:  %.2f (bar: at most 2.20)\n", 2 * eventos, eventos, crescimento);
        return razao >= 0.50 && crescimento <= 2.20 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "events-sign-bench: %s\n", e.what());
        return 2;
    }
}
