/*
 * Writes the body of a health monitoring event through the inherited field writer, inside the
 * document that GerarDocumento wraps around it. The lambda runs within that call and reads the
 * object's public fields, so a test that changes CpfTrab or a date must do so before GerarXML.
 * Groups are opened by name and closed by the same name with a slash, and the order of the calls
 * is the order of the elements in the document.
 */
#include "evento_monit_teste.h"

namespace fiscal::test {

using events::TFisTipoCampo;

bool TEvtMonitTeste::GerarXML()
{
    return GerarDocumento(QStringLiteral("evtMonit"), QStringLiteral("evtMonit"), NrInscEmpregador, [this] {
        events::TGerador& g = Gerador;
        g.wGrupo(QStringLiteral("ideEvento"));
        g.wCampo(TFisTipoCampo::tcStr, {}, QStringLiteral("indRetif"), 1, 1, 1, QStringLiteral("1"));
        g.wCampo(TFisTipoCampo::tcStr, {}, QStringLiteral("tpAmb"), 1, 1, 1, QStringLiteral("2"));
        g.wCampo(TFisTipoCampo::tcStr, {}, QStringLiteral("procEmi"), 1, 1, 1, QStringLiteral("1"));
        g.wCampo(TFisTipoCampo::tcStr, {}, QStringLiteral("verProc"), 1, 20, 1, QStringLiteral("2.5.2.9"));
        g.wGrupo(QStringLiteral("/ideEvento"));
        g.wGrupo(QStringLiteral("ideEmpregador"));
        g.wCampo(TFisTipoCampo::tcStr, {}, QStringLiteral("tpInsc"), 1, 1, 1, QStringLiteral("1"));
        // The element takes the root only: 12345678000100 gives 12345678, which just meets the
        // minimum of 8. GerarDocumento is still handed the whole inscription.
        g.wCampo(TFisTipoCampo::tcStr, {}, QStringLiteral("nrInsc"), 8, 15, 1, NrInscEmpregador.left(8));
        g.wGrupo(QStringLiteral("/ideEmpregador"));
        g.wGrupo(QStringLiteral("ideVinculo"));
        g.wCampo(TFisTipoCampo::tcStr, {}, QStringLiteral("cpfTrab"), 11, 11, 1, CpfTrab);
        g.wGrupo(QStringLiteral("/ideVinculo"));
        g.wGrupo(QStringLiteral("exMedOcup"));
        g.wCampo(TFisTipoCampo::tcStr, {}, QStringLiteral("tpExameOcup"), 1, 1, 1, QStringLiteral("0"));
        g.wGrupo(QStringLiteral("aso"));
        g.wCampo(TFisTipoCampo::tcDat, {}, QStringLiteral("dtAso"), 10, 10, 1, DtAso);
        g.wGrupo(QStringLiteral("exame"));
        g.wCampo(TFisTipoCampo::tcDat, {}, QStringLiteral("dtExm"), 10, 10, 1, DtExm);
        g.wCampo(TFisTipoCampo::tcStr, {}, QStringLiteral("procRealizado"), 4, 4, 1, ProcRealizado);
        g.wGrupo(QStringLiteral("/exame"));
        g.wGrupo(QStringLiteral("medico"));
        g.wCampo(TFisTipoCampo::tcStr, {}, QStringLiteral("nmMed"), 2, 70, 1, NmMed);
        g.wGrupo(QStringLiteral("/medico"));
        g.wGrupo(QStringLiteral("/aso"));
        g.wGrupo(QStringLiteral("/exMedOcup"));
    });
}

}  // namespace fiscal::test
