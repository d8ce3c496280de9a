#pragma once
// R-9000 asks for the exclusion of an event already accepted, named by its
// code, its receipt and its period. Unlike the other events it is signed as
// soon as it is written.
#include "fis_reinf_evento.h"
#include "fis_reinf_grupos.h"

#include <QString>

namespace fiscal::events::reinf {

struct TinfoExclusao {
    QString tpEvento;  // the code of the event excluded, as "R-4010"
    QString nrRecEvt;  // its receipt
    QString perApur;   // its period: a month or a date
};

// Of its ideEvento only ProcEmi and VerProc are written.
class TevtExclusao : public TReinfEventoDe<TIdeEvento2> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    TinfoExclusao infoExclusao;

    // Writes, then hands the text to SetXML: XML holds the signed document
    // when it returns.
    bool GerarXML() override;

protected:
    // A failure reaches the caller with its own message.
    QString MensagemFalha(const EFisException& causa) const override { return causa.message(); }
};

FIS_REINF_COLECAO(R9000, TevtExclusao, evtExclusao)

}  // namespace fiscal::events::reinf
