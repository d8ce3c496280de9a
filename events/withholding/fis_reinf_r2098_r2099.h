#pragma once
// R-2098 reopens a closed period of the periodic events (R-2010 to R-2060)
// so that they can be sent again; R-2099 closes it, telling which kinds of
// event were sent for the period and who answers for the information.
#include "fis_reinf_evento.h"
#include "fis_reinf_grupos.h"

#include <QString>

namespace fiscal::events::reinf {

// ---- R-2098

class TevtReabreEvPer : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;


    bool GerarXML() override;
};

// ---- R-2099

// The person who answers for the information; written only with both a name
// and a CPF.
struct TideRespInf {
    QString nmResp;
    QString cpfResp;
    QString telefone;
    QString email;
};

// Whether events of each kind were sent for the period.
struct TinfoFech {
    TtpSimNao evtServTm = TtpSimNao::tpSim;
    TtpSimNao evtServPr = TtpSimNao::tpSim;
    TtpSimNao evtAssDespRec = TtpSimNao::tpSim;
    TtpSimNao evtAssDespRep = TtpSimNao::tpSim;
    TtpSimNao evtComProd = TtpSimNao::tpSim;
    TtpSimNao evtCPRB = TtpSimNao::tpSim;
    TtpSimNao evtPgtos = TtpSimNao::tpSim;
    TtpSimNao evtAquis = TtpSimNao::tpSim;
    QString compSemMovto;  // "yyyy-mm": the first period without movement
};

class TevtFechaEvPer : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    TideRespInf ideRespInf;
    TinfoFech infoFech;

    bool GerarXML() override;
};

// ideRespInf, only with both a name and a CPF: the telephone and the e-mail
// alone never open it. The closing of the R-4000 series writes it too.
void EscreverIdeRespInf(TGerador& g, TVersaoReinf versao, const TideRespInf& resp);

// ---- The collections the component's container holds

FIS_REINF_COLECAO(R2098, TevtReabreEvPer, evtReabreEvPer)
FIS_REINF_COLECAO(R2099, TevtFechaEvPer, evtFechaEvPer)

}  // namespace fiscal::events::reinf
