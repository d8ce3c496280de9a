/*
 * Reads the return of an R-4000 event out of the text in the event's own reader. LerXML descends
 * from evtRet through identification, status and receipt to the totals of one establishment, where
 * a macro reads the five period lists with the same code. The readers share the TLeitor, whose
 * Grupo is the element being read, so each must be called inside its parent group and with the
 * level of the group it opens. Those in leitura also serve the R-9001 totals of the batch reader.
 */
#include "fis_reinf_retorno_evtret.h"

#include "fis_reinf_retorno_leitura.h"

#include <exception>

namespace fiscal::events::reinf {

namespace leitura {

// Both groups are siblings at nivel, so the caller passes the level of the children and not that
// of the event.
void LerIdentificacao(fiscal::events::TLeitor& l, int nivel, TIdeEvento1& evento, TideContrib& contrib)
{
    Grupo(l, nivel, QStringLiteral("ideEvento"), [&] { Texto(l, QStringLiteral("perApur"), evento.perApur); });
    Grupo(l, nivel, QStringLiteral("ideContri"), [&] {
        Codigo(l, QStringLiteral("tpInsc"), contrib.TpInsc, StrToTpInscricao);
        Texto(l, QStringLiteral("nrInsc"), contrib.NrInsc);
    });
}

// Each regOcorrs adds an entry through New, so reading into a status already filled appends to its
// occurrences.
void LerIdeStatus(fiscal::events::TLeitor& l, int nivel, TideStatus& status)
{
    Grupo(l, nivel, QStringLiteral("ideStatus"), [&] {
        Texto(l, QStringLiteral("cdRetorno"), status.cdRetorno);
        Texto(l, QStringLiteral("descRetorno"), status.descRetorno);
        Cada(l, nivel + 1, QStringLiteral("regOcorrs"), [&] {
            auto& o = status.regOcorrs.New();
            Inteiro(l, QStringLiteral("tpOcorr"), o.tpOcorr);
            Texto(l, QStringLiteral("localErroAviso"), o.localErroAviso);
            Texto(l, QStringLiteral("codResp"), o.codResp);
            Texto(l, QStringLiteral("dscResp"), o.dscResp);
        });
    });
}

// ideStatus lies one level below ideRecRetorno: called with 2, as LerXML does, this reads
// ideStatus at 3 and each regOcorrs at 4.
void LerIdeRecRetorno(fiscal::events::TLeitor& l, int nivel, TideStatus& status)
{
    Grupo(l, nivel, QStringLiteral("ideRecRetorno"), [&] { LerIdeStatus(l, nivel + 1, status); });
}

void LerInfoRecEv(fiscal::events::TLeitor& l, int nivel, TInfoRecEv& info, TProtocoloRecibo protocolo)
{
    Grupo(l, nivel, QStringLiteral("infoRecEv"), [&] {
        Texto(l, QStringLiteral("nrRecArqBase"), info.nrRecArqBase);
        // Only the protocol chosen by the caller is looked for; the other field of info keeps what
        // it had.
        if (protocolo == TProtocoloRecibo::Lote)
            Texto(l, QStringLiteral("nrProtLote"), info.nrProtLote);
        else
            Texto(l, QStringLiteral("nrProtEntr"), info.nrProtEntr);
        // A malformed date-time raises here. The receipt and protocol numbers are stored by then,
        // but LerXML stops before reading infoTotal.
        DataHora(l, QStringLiteral("dhProcess"), info.dhProcess);
        DataHora(l, QStringLiteral("dhRecepcao"), info.dhRecepcao);
        Texto(l, QStringLiteral("tpEv"), info.tpEv);
        Texto(l, QStringLiteral("idEv"), info.idEv);
        Texto(l, QStringLiteral("hash"), info.hash);
    });
}

}  // namespace leitura

namespace {

using namespace leitura;

// The fields every period list carries, under the list's own names: the
// period code (none in the monthly list), the revenue code, the two bases,
// the nature of the income and the four tax amounts, these anywhere in the
// item (normally in its totApurTrib group).
void LerTotal(const fiscal::events::TLeitor& l, const QString& sufixo, QString& CR, Currency& vlrBase, Currency& vlrBaseSusp,
              QString& natRend, Currency& inf, Currency& calc, Currency& suspInf, Currency& suspCalc)
{
    // The tag names are built from the suffix: with "Qui" they are CRQui, vlrBaseCRQui,
    // vlrBaseCRQuiSusp, vlrCRQuiInf and so on. Presente compares whole names, so an item holding
    // only vlrBaseCRQuiSusp leaves vlrBase untouched.
    Texto(l, QStringLiteral("CR") + sufixo, CR);
    Decimal(l, QStringLiteral("vlrBaseCR") + sufixo, vlrBase);
    Decimal(l, QStringLiteral("vlrBaseCR") + sufixo + QStringLiteral("Susp"), vlrBaseSusp);
    Texto(l, QStringLiteral("natRend"), natRend);
    Decimal(l, QStringLiteral("vlrCR") + sufixo + QStringLiteral("Inf"), inf);
    Decimal(l, QStringLiteral("vlrCR") + sufixo + QStringLiteral("Calc"), calc);
    Decimal(l, QStringLiteral("vlrCR") + sufixo + QStringLiteral("SuspInf"), suspInf);
    Decimal(l, QStringLiteral("vlrCR") + sufixo + QStringLiteral("SuspCalc"), suspCalc);
}

void LerIdeEstab(fiscal::events::TLeitor& l, int nivel, evtret::TideEstab& e)
{
    Codigo(l, QStringLiteral("tpInsc"), e.tpInsc, StrToTpInscricao);
    Texto(l, QStringLiteral("nrInsc"), e.nrInsc);
    Texto(l, QStringLiteral("nrInscBenef"), e.nrInscBenef);
    Texto(l, QStringLiteral("nmBenef"), e.nmBenef);
    Texto(l, QStringLiteral("ideEvtAdic"), e.ideEvtAdic);
// Each period list, its items named by the list's suffix S; PERIODO reads
// the item's period where the list has one.
#define FIS_RF_LER_PERIODOS(S, PERIODO)                                                                             \
    Cada(l, nivel, QStringLiteral("totApur" #S), [&] {                                                           \
        auto& i = e.totApur##S.New();                                                                            \
        auto& t = i.totApurTrib##S;                                                                              \
        PERIODO;                                                                                                 \
        LerTotal(l, QStringLiteral(#S), i.CR##S, i.vlrBaseCR##S, i.vlrBaseCR##S##Susp, i.natRend, t.vlrCR##S##Inf, \
                 t.vlrCR##S##Calc, t.vlrCR##S##SuspInf, t.vlrCR##S##SuspCalc);                                    \
    })
    // The suffix is both turned into tag text and pasted into member names, so a new list must use
    // one spelling for the two. The monthly list has no period, and (void)i merely fills the
    // argument.
    FIS_RF_LER_PERIODOS(Men, (void)i);
    FIS_RF_LER_PERIODOS(Qui, Codigo(l, QStringLiteral("perApurQui"), i.perApurQui, StrToTpPerApurQui));
    FIS_RF_LER_PERIODOS(Dec, Codigo(l, QStringLiteral("perApurDec"), i.perApurDec, StrToTpPerApurDec));
    FIS_RF_LER_PERIODOS(Sem, Codigo(l, QStringLiteral("perApurSem"), i.perApurSem, StrToTpPerApurSem));
    // The day is kept as the text received, while the three lists above convert their period to an
    // enumeration.
    FIS_RF_LER_PERIODOS(Dia, Texto(l, QStringLiteral("perApurDia"), i.perApurDia));
#undef FIS_RF_LER_PERIODOS
}

}  // namespace

bool TevtRet::LerXML()
{
    // The copy is taken before TextoCompleto is set up on the reader, so XML holds the text just
    // as the caller supplied it.
    XML = Leitor.Arquivo;
    auto& l = Leitor;
    const TextoCompleto completo(l);
    try {
        // The search for level 1 starts from the whole text; a Grupo left from an earlier reading
        // would hide evtRet.
        l.Grupo = l.Arquivo;
        Grupo(l, 1, QStringLiteral("evtRet"), [&] {
            leitura::Id(l, Id);
            LerIdentificacao(l, 2, IdeEvento, IdeContrib);
            LerIdeRecRetorno(l, 2, IdeStatus);
            LerInfoRecEv(l, 2, InfoRecEv, TProtocoloRecibo::Lote);
            Grupo(l, 2, QStringLiteral("infoTotal"), [&] {
                Texto(l, QStringLiteral("nrRecArqBase"), InfoTotal.nrRecArqBase);
                // Only the first establishment of the return is read.
                Grupo(l, 3, QStringLiteral("ideEstab"), [&] { LerIdeEstab(l, 4, InfoTotal.ideEstab); });
            });
        });
        // A text without evtRet also ends here, with the fields untouched: true means that nothing
        // raised, not that a return was found.
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace fiscal::events::reinf
