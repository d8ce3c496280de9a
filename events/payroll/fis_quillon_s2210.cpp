/*
 * Builds the XML of the work accident notice. GerarXML passes GerarDocumento a callback that
 * writes the event, employer and worker identification in turn and then calls gerarCat, which
 * nests the accident's place, body part, causing agent, medical certificate and original notice
 * inside the cat group. Each optional group hangs on one key value, such as a number or a date,
 * and is left out whole when that value is missing. The environment and the accident date together
 * decide whether the last working day is written.
 */
#include "fis_quillon_s2210.h"

#include "fis_gerador_campos.h"
#include "fis_quillon_campos_folha.h"
#include "fis_quillon_conversao.h"

#include <span>

namespace fiscal::events {

namespace {

using enum TFisTipoCampo;

using namespace campos_folha;

// Every layout holds one body part and one causing agent, whatever the
// lists carry: the first item of each is written.
constexpr int kMaximoPartesAtingidas = 1;

// cat as written: the group and whether the rule of the last working day
// holds for the component's environment.
struct TCatEscrito {
    // Refers to the event's own cat_, so it must not outlive the event.
    const TCat& cat;
    // Worked out beforehand because the environment belongs to the component, and the field table
    // sees just the group and the version.
    bool ultDiaTrab;
};

namespace cat {
using G = TCatEscrito;
// Times are four characters without a separator: "1430" fits, "14:30" does not. ultDiaTrab and
// houveAfast share one flag and appear or vanish together; houveAfast always has a value, so
// nothing but the flag can keep it out.
const TCampoDesc<G> campos[] = {
    FR_C(tcDat, "dtAcid", 10, 10, 1, x.cat.dtAcid),
    FR_C(tcStr, "tpAcid", 1, 6, 1, x.cat.tpAcid),
    FR_C(tcStr, "hrAcid", 4, 4, 0, x.cat.hrAcid),
    FR_C(tcStr, "hrsTrabAntesAcid", 4, 4, 0, x.cat.hrsTrabAntesAcid),
    FR_C(tcStr, "tpCat", 1, 1, 1, CodigoQuillon(x.cat.tpCat)),
    FR_C(tcStr, "indCatObito", 1, 1, 1, CodigoQuillon(x.cat.indCatObito)),
    FR_C(tcDat, "dtObito", 10, 10, 0, x.cat.dtOBito),
    FR_C(tcStr, "indComunPolicia", 1, 1, 1, CodigoQuillon(x.cat.indComunPolicia)),
    FR_C(tcInt, "codSitGeradora", 1, 9, 1, x.cat.codSitGeradora),
    FR_C(tcStr, "iniciatCAT", 1, 1, 1, CodigoQuillon(x.cat.iniciatCAT)),
    FR_C(tcStr, "obsCAT", 1, 255, 0, x.cat.obsCAT),
    FR_CS(tcDat, "ultDiaTrab", 10, 10, 1, x.cat.ultDiaTrab, x.ultDiaTrab),
    FR_CS(tcStr, "houveAfast", 1, 1, 1, CodigoQuillon(x.cat.houveAfast), x.ultDiaTrab),
};
}  // namespace cat

namespace localAcidente {
using G = TLocalAcidente;
// The kind of place is the one required field. The address parts are optional because a national
// address uses cep, codMunic and uf where a foreign one uses pais and codPostal.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpLocal", 1, 1, 1, CodigoQuillon(x.tpLocal)),
    FR_C(tcStr, "dscLocal", 1, 80, 0, x.dscLocal),
    FR_C(tcStr, "tpLograd", 1, 4, 0, x.tpLograd),
    FR_C(tcStr, "dscLograd", 1, 100, 0, x.dscLograd),
    FR_C(tcStr, "nrLograd", 1, 10, 0, x.nrLograd),
    FR_C(tcStr, "complemento", 1, 30, 0, x.complemento),
    FR_C(tcStr, "bairro", 1, 90, 0, x.bairro),
    FR_C(tcStr, "cep", 1, 8, 0, x.cep),
    FR_C(tcInt, "codMunic", 7, 7, 0, x.codMunic),
    FR_C(tcStr, "uf", 2, 2, 0, x.uf),
    FR_C(tcStr, "pais", 1, 3, 0, x.pais),
    FR_C(tcStr, "codPostal", 1, 12, 0, x.codPostal),
};
}  // namespace localAcidente

namespace ideLocalAcid {
using G = TideLocalAcid;
// tpInsc is taken as it stands here, without the CodigoQuillon conversion the enum fields go
// through.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpInsc", 1, 1, 1, x.tpInsc),
    FR_C(tcStr, "nrInsc", 1, 15, 1, x.nrInsc),
};
}  // namespace ideLocalAcid

namespace parteAtingida {
using G = TParteAtingidaItem;
const TCampoDesc<G> campos[] = {
    FR_C(tcInt, "codParteAting", 1, 9, 1, x.codParteAting),
    FR_C(tcStr, "lateralidade", 1, 1, 1, CodigoQuillon(x.lateralidade)),
};
}  // namespace parteAtingida

namespace agenteCausador {
using G = TAgenteCausadorItem;
const TCampoDesc<G> campos[] = {
    FR_C(tcInt, "codAgntCausador", 1, 9, 1, x.codAgntCausador),
};
}  // namespace agenteCausador

namespace atestado {
using G = TAtestado;
// The doctor is not among these fields: gerarCat writes that group separately, after them.
// dscLesao goes as an integer code, and the free description has its own field, dscCompLesao.
const TCampoDesc<G> campos[] = {
    FR_C(tcDat, "dtAtendimento", 10, 10, 1, x.dtAtendimento),
    FR_C(tcStr, "hrAtendimento", 4, 4, 1, x.hrAtendimento),
    FR_C(tcStr, "indInternacao", 1, 1, 1, CodigoQuillon(x.indInternacao)),
    FR_C(tcInt, "durTrat", 1, 4, 1, x.durTrat),
    FR_C(tcStr, "indAfast", 1, 1, 1, CodigoQuillon(x.indAfast)),
    FR_C(tcInt, "dscLesao", 1, 9, 0, x.dscLesao),
    FR_C(tcStr, "dscCompLesao", 1, 200, 0, x.dscCompLesao),
    FR_C(tcStr, "diagProvavel", 1, 100, 0, x.diagProvavel),
    FR_C(tcStr, "codCID", 1, 4, 1, x.codCID),
    FR_C(tcStr, "observacao", 1, 255, 0, x.observacao),
};
}  // namespace atestado

namespace catOrigem {
using G = TCatOrigem;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "nrRecCatOrig", 1, 40, 1, x.nrRecCatOrig),
};
}  // namespace catOrigem

}  // namespace

// Tells whether ultDiaTrab and houveAfast belong in the notice, judged by the date of the accident
// and not by the day the XML is built.
bool UltDiaTrabEscrito(TFisTipoAmbiente ambiente, const QDate& dtAcid)
{
    // Any environment other than production gets the earlier date. An accident of 2022-06-10
    // therefore has the two fields in a test environment and lacks them in production.
    const QDate desde = ambiente == TFisTipoAmbiente::taProducao ? QDate(2023, 1, 16) : QDate(2022, 1, 16);
    // The first day counts: in production 2023-01-16 is in and 2023-01-15 is out. An unset date
    // gives false, so the two fields are left out.
    return dtAcid.isValid() && dtAcid >= desde;
}

bool TEvtCAT::GerarXML()
{
    // The identification groups come before cat, and the callback must keep that order because it
    // is the order of the elements in the XML.
    return GerarDocumento(QStringLiteral("evtCAT"), QStringLiteral("evtCAT"), ideEmpregador.NrInsc, [this] {
        GerarIdeEvento2(ideEvento, true, true, false);
        GerarIdeEmpregador(ideEmpregador);
        GerarIdeVinculo(ideVinculo, true);
        gerarCat();
    });
}

void TEvtCAT::gerarCat()
{
    const TVersaoQuillon v = VersaoDF;
    Gerador.wGrupo(QStringLiteral("cat"));
    // The flag is computed on each generation, so a change of the accident date or the environment
    // takes effect the next time the XML is built.
    const TCatEscrito escrito{cat_, UltDiaTrabEscrito(AmbienteGrupos(), cat_.dtAcid)};
    EscreverCampos<TCatEscrito, TVersaoQuillon>(Gerador, v, escrito, cat::campos);

    const TLocalAcidente& local = cat_.localAcidente;
    // This group is opened whatever was filled in; just the inscription inside it is optional.
    Gerador.wGrupo(QStringLiteral("localAcidente"));
    EscreverCampos<TLocalAcidente, TVersaoQuillon>(Gerador, v, local, localAcidente::campos);
    // The inscription's number decides: a tpInsc without a nrInsc writes nothing.
    if (!local.ideLocalAcid.nrInsc.isEmpty())
        EscreverGrupo<TideLocalAcid, TVersaoQuillon>(Gerador, v, QStringLiteral("ideLocalAcid"), local.ideLocalAcid,
                                                     ideLocalAcid::campos);
    Gerador.wGrupo(QStringLiteral("/localAcidente"));

    // The count is checked before item 0 is read, so an empty list leaves the group out.
    if (cat_.parteAtingida.Count() > 0)
        EscreverGrupo<TParteAtingidaItem, TVersaoQuillon>(Gerador, v, QStringLiteral("parteAtingida"),
                                                          cat_.parteAtingida[0], parteAtingida::campos);
    // With three parts filled, the first is in the XML and this warning is the one sign that the
    // other two were dropped.
    if (cat_.parteAtingida.Count() > kMaximoPartesAtingidas)
        Gerador.wAlerta(QString(), QStringLiteral("parteAtingida"), QStringLiteral("Lista de Partes Atingidas"),
                        kMsgOcorrenciasMaior + QString::number(kMaximoPartesAtingidas));

    if (cat_.agenteCausador.Count() > 0)
        EscreverGrupo<TAgenteCausadorItem, TVersaoQuillon>(Gerador, v, QStringLiteral("agenteCausador"),
                                                           cat_.agenteCausador[0], agenteCausador::campos);

    // The certificate exists once the patient was seen: the doctor's data
    // alone write nothing.
    const TAtestado& ates = cat_.atestado;
    // With no valid date of attendance the whole certificate is dropped, including a filled
    // codCID.
    if (ates.dtAtendimento.isValid()) {
        Gerador.wGrupo(QStringLiteral("atestado"));
        EscreverCampos<TAtestado, TVersaoQuillon>(Gerador, v, ates, atestado::campos);
        // Must come before the closing tag, since the doctor's group is a child of atestado. The
        // event type is passed along because the method is not specific to this event.
        GerarEmitente(ates.emitente, TTipoEvento::teS2210);
        Gerador.wGrupo(QStringLiteral("/atestado"));
    }

    // Written just when the receipt number of an earlier notice was given, as this one then refers
    // back to it.
    if (!cat_.catOrigem.nrRecCatOrig.isEmpty())
        EscreverGrupo<TCatOrigem, TVersaoQuillon>(Gerador, v, QStringLiteral("catOrigem"), cat_.catOrigem,
                                                  catOrigem::campos);
    Gerador.wGrupo(QStringLiteral("/cat"));
}

}  // namespace fiscal::events
