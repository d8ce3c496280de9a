#pragma once
// The request of the consult of the receipts of one event kind: the REST
// path of the 2.x services (DefinirParametros) or the SOAP body of the 1.x
// ones (GerarXML). The keys come from the settings, typed text or earlier
// answers, so every one placed in a path is checked and percent-encoded.
#include "fis_gerador.h"
#include "fis_reinf_conversao.h"

#include <QDateTime>
#include <QString>

namespace fiscal::events::reinf {

// The keys a receipt is asked after, each kind taking those of its own.
struct TChavesRecibo {
    QString nrInscEstab;
    QString perApur;
    QString cnpjPrestador;
    QString nrInscTomador;
    QDateTime dtApur;
    QString cpfCnpjBenef;
    QString cnpjFonte;
};

class TReinfConsulta : public TChavesRecibo {
public:
    TReinfConsulta() = default;
    TReinfConsulta(const TReinfConsulta&) = delete;
    TReinfConsulta& operator=(const TReinfConsulta&) = delete;

    // Appends the consult's path to url. A key holding "/", "\" or ".."
    // raises EFisReinfException and leaves url as it was.
    void DefinirParametros(QString& url);
    // Writes the SOAP body into Gerador.ArquivoFormatoXML; false when the
    // writer recorded any alert (the body is written all the same).
    bool GerarXML();

    fiscal::events::TGerador Gerador;

    TTipoEvento TipoEvento = TTipoEvento::teR1000;
    QString SoapEnvelope;
    QString nrInscContrib;
    QString nrInscAdq;

    // Derived from the keys by both operations.
    QString tpInscContrib;
    QString tpInscEstab;
    QString tpInscTomador;
    QString tpInscProd;

private:
    void Normalizar();
};

}  // namespace fiscal::events::reinf
