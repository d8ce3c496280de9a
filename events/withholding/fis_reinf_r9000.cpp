/*
 * Writes the exclusion event in one pass: the identification and contributor groups come first,
 * then infoExclusao from its field table, and a document that was written goes back through SetXML
 * as text.
 */
#include "fis_reinf_r9000.h"

#include "fis_reinf_evento.h"

namespace fiscal::events::reinf {

namespace {

using enum TFisTipoCampo;

FR_TABELA(infoExclusao, TinfoExclusao,
    FR_C(tcStr, "tpEvento", 6, 6, 1, x.tpEvento),
    FR_C(tcStr, "nrRecEvt", 1, 52, 1, x.nrRecEvt),
    FR_C(tcStr, "perApur", 7, 10, 1, x.perApur))

}  // namespace

bool TevtExclusao::GerarXML()
{
    const bool escrito = GerarDocumento(TReinfSchema::schevtExclusao, QStringLiteral("evtExclusao"), ideContri, [this] {
        GerarIdeEvento(ideEvento);
        GerarIdeContri(ideContri);
        EscreverGrupo<TinfoExclusao>(QStringLiteral("infoExclusao"), infoExclusao, infoExclusao::campos);
    });
    // Signed (and validated) at once; a failure passes with its own message.
    if (escrito)
        SetXML(QString::fromUtf8(XML().toUtf8()));
    // escrito is settled before SetXML runs, so it tells only of the writing.
    return escrito;
}

}  // namespace fiscal::events::reinf
