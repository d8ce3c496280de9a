#pragma once
// The government's consolidated totals of a contributor's period for the
// R-2000 series (evtTotalContrib: R-9011 in the 2.x layouts, R-5011 in the
// 1.x ones), and the plain answer of a consult by receipt: its status and
// the events found. One reader serves both layouts; the fields each reads
// differ only where the layouts do.
#include "fis_leitor.h"
#include "fis_reinf_comum.h"
#include "fis_reinf_conversao.h"
#include "fis_reinf_grupos.h"
#include "fis_reinf_retorno_evtret.h"
#include "fis_reinf_totais.h"
#include "text/currency.h"

#include <QString>

#include <exception>

namespace fiscal::events::reinf {

namespace totalcontrib {

// The groups both totals carry.
using namespace totais;

struct TRTomCollectionItem : TTotaisRetencao {
    QString cnpjPrestador;
    QString cno;
    TListaDona<TinfoCRTomCollectionItem> infoCRTom;
};

struct TRPrestCollectionItem : TTotaisRetencao {
    TtpInsc tpInscTomador = TtpInsc::tiCNPJ;
    QString nrInscTomador;
};

struct TInfoTotalContrib {
    QString nrRecArqBase;
    TindExistInfo indExistInfo = TindExistInfo::eiComMovComInfo;
    QString identEscritDCTF;
    TListaDona<TRTomCollectionItem> RTom;
    TListaDona<TRPrestCollectionItem> RPrest;
    TListaDona<TRRecRepADCollectionItem> RRecRepAD;
    TListaDona<TRComlCollectionItem> RComl;
    TListaDona<TRAquisCollectionItem> RAquis;
    TListaDona<TRCPRBCollectionItem> RCPRB;
};

}  // namespace totalcontrib

// One event found by a consult by receipt.
struct TRetornoEventosCollectionItem {
    QString id;
    QString nrRecibo;
    QString dtHoraRecebimento;
    QString situacaoEvento;
    QString aplicacaoRecepcao;
    QString iniValid;
    QString fimValid;
    QString nrProtocolo;
    QString tpEntLig;
    QString cnpjLig;
    QString tpProc;
    QString nrProc;
};
using TRetornoEventosCollection = TListaDona<TRetornoEventosCollectionItem>;

struct TEvtTotalContrib {
    QString Id;
    TIdeEvento1 IdeEvento;
    TideContrib IdeContri;
    TideStatus IdeStatus;
    TInfoRecEv InfoRecEv;
    totalcontrib::TInfoTotalContrib InfoTotalContrib;
    TRetornoEventosCollection RetornoEventos;
};

namespace leitura {
// What a layout reads of the consolidated totals beyond the fields both share.
struct TCamposTotalContrib {
    bool identEscritDCTF;  // the DCTF bookkeeping of the 2.x layouts
    bool cno;              // the building site of RTom, in the 1.x layouts
    bool ligacao;          // tpEntLig, cnpjLig, tpProc and nrProc of each event found
};
// The status (ideStatus, first anywhere) and the events found
// (retornoEventos / evento) of a plain Reinf answer, current group at the
// level nivel - 1; ligacao: whether the link and process fields are read.
void LerRetornoConsulta(fiscal::events::TLeitor& l, int nivel, TideStatus& status, TRetornoEventosCollection& eventos,
                        bool ligacao);

// A totals answer read from l.Arquivo, a copy kept in xml: the event `raiz`
// with its identification, status and receipt (the rest read by `resto`),
// else a plain Reinf answer. False when the text cannot be read.
template <typename E, typename Resto>
bool LerTotaisOuRetorno(fiscal::events::TLeitor& l, QString& xml, const QString& raiz, E& e,
                        TProtocoloRecibo protocolo, bool ligacao, Resto&& resto)
{
    xml = l.Arquivo;
    const TextoCompleto completo(l);
    try {
        l.Grupo = l.Arquivo;
        const bool evento = Grupo(l, 1, raiz, [&] {
            Id(l, e.Id);
            LerIdentificacao(l, 2, e.IdeEvento, e.IdeContri);
            LerIdeRecRetorno(l, 2, e.IdeStatus);
            LerInfoRecEv(l, 2, e.InfoRecEv, protocolo);
            resto();
        });
        if (!evento)
            Grupo(l, 1, QStringLiteral("Reinf"), [&] { LerRetornoConsulta(l, 2, e.IdeStatus, e.RetornoEventos, ligacao); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace leitura

// Reads the text in Leitor.Arquivo, keeping a copy in XML: an evtTotalContrib
// when there is one, else the plain Reinf answer of a consult by receipt.
// Reading adds to what is there and never clears it. LerXml is false only
// when the reading failed (a malformed date-time); what was read before stays.
class TRetConsultaTotalContrib : public TRespostaLida {
public:
    bool LerXml();

    TEvtTotalContrib evtTotalContrib;

protected:
    explicit TRetConsultaTotalContrib(leitura::TCamposTotalContrib campos) : campos_(campos) {}

private:
    leitura::TCamposTotalContrib campos_;
};

// R-9011 of the 2.x layouts.
class TRetConsulta_R9011 : public TRetConsultaTotalContrib {
public:
    TRetConsulta_R9011() : TRetConsultaTotalContrib({.identEscritDCTF = true, .cno = false, .ligacao = true}) {}
};

// R-5011 of the 1.x layouts.
class TRetConsulta_R5011 : public TRetConsultaTotalContrib {
public:
    TRetConsulta_R5011() : TRetConsultaTotalContrib({.identEscritDCTF = false, .cno = true, .ligacao = false}) {}
};

class TRetConsulta : public TRetConsulta_R5011 {};

}  // namespace fiscal::events::reinf
