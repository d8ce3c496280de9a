/*
 * Reads the repeated totals groups of the answers into lists by table instead of by hand-written
 * code. For each kind of group a constant table pairs an element's tag with the function that
 * reads it into one property of the item. The public functions only join a group tag, its table
 * and the caller's list, and LerOcorrencias does the walk. The level above nivel must already be
 * the current group, and it is current again afterwards. Items are appended, so a list that
 * already holds some keeps them.
 */
#include "fis_reinf_totais.h"
#include "fis_gerador_campos.h"

#include <cstddef>

namespace fiscal::events::reinf::totais {

namespace {

// One element of a totals group: its tag and how it is read into the item.
template <typename G>
struct TCampoLido {
    const char* tag;
    // A plain function pointer, so what it points to can hold no state: the leitor, the tag and
    // the item all come in with the call. That is what lets the tables be constants shared by
    // every read.
    void (*ler)(const fiscal::events::TLeitor& l, const QString& tag, G& item);
};

// Every occurrence of the group tag at level nivel, each a new item of the
// list read element by element.
template <typename G, std::size_t N>
void LerOcorrencias(fiscal::events::TLeitor& l, int nivel, const char* tag, TListaDona<G>& lista,
                    const TCampoLido<G> (&campos)[N])
{
    leitura::Cada(l, nivel, QString::fromLatin1(tag), [&] {
        // The item is added before its fields are read, so a group with none of the listed
        // elements still gives an item, with its default values.
        G& item = lista.New();
        for (const TCampoLido<G>& c : campos)
            c.ler(l, QString::fromLatin1(c.tag), item);
    });
}

namespace infoCRTom {
using G = TinfoCRTomCollectionItem;
const TCampoLido<G> campos[] = {
    FR_LE(Texto, "CRTom", CRTom),
    FR_LE(Decimal, "VlrCRTom", VlrCRTom),
    FR_LE(Decimal, "VlrCRTomSusp", VlrCRTomSusp),
};
}  // namespace infoCRTom

namespace RRecRepAD {
using G = TRRecRepADCollectionItem;
const TCampoLido<G> campos[] = {
    FR_LE(Texto, "cnpjAssocDesp", cnpjAssocDesp),
    FR_LE(Decimal, "vlrTotalRep", vlrTotalRep),
    FR_LE(Decimal, "vlrTotalRet", vlrTotalRet),
    FR_LE(Decimal, "vlrTotalNRet", vlrTotalNRet),
    FR_LE(Texto, "CRRecRepAD", CRRecRepAD),
    FR_LE(Decimal, "vlrCRRecRepAD", vlrCRRecRepAD),
    FR_LE(Decimal, "vlrCRRecRepADSusp", vlrCRRecRepADSusp),
};
}  // namespace RRecRepAD

namespace RComl {
using G = TRComlCollectionItem;
const TCampoLido<G> campos[] = {
    FR_LE(Decimal, "vlrCPApur", vlrCPApur),
    FR_LE(Decimal, "vlrRatApur", vlrRatApur),
    FR_LE(Decimal, "vlrSenarApur", vlrSenarApur),
    FR_LE(Decimal, "vlrCPSusp", vlrCPSusp),
    FR_LE(Decimal, "vlrRatSusp", vlrRatSusp),
    FR_LE(Decimal, "vlrSenarSusp", vlrSenarSusp),
    FR_LE(Texto, "CRComl", CRComl),
    FR_LE(Decimal, "vlrCRComl", vlrCRComl),
    FR_LE(Decimal, "vlrCRComlSusp", vlrCRComlSusp),
};
}  // namespace RComl

namespace RAquis {
using G = TRAquisCollectionItem;
const TCampoLido<G> campos[] = {
    FR_LE(Texto, "CRAquis", CRAquis),
    FR_LE(Decimal, "vlrCRAquis", vlrCRAquis),
    FR_LE(Decimal, "vlrCRAquisSusp", vlrCRAquisSusp),
};
}  // namespace RAquis

namespace RCPRB {
using G = TRCPRBCollectionItem;
// The code is the one whole number in these tables and stays at 0 when the group has no codRec.
// The rows are looked up by tag, so their order need not follow the order of the answer.
const TCampoLido<G> campos[] = {
    FR_LE(Inteiro, "codRec", codRec),
    FR_LE(Decimal, "vlrCPApurTotal", vlrCPApurTotal),
    FR_LE(Decimal, "vlrCPRBSusp", vlrCPRBSusp),
    FR_LE(Texto, "CRCPRB", CRCPRB),
    FR_LE(Decimal, "vlrCRCPRB", vlrCRCPRB),
    FR_LE(Decimal, "vlrCRCPRBSusp", vlrCRCPRBSusp),
};
}  // namespace RCPRB

#undef FR_LE

}  // namespace

void LerInfoCRTom(fiscal::events::TLeitor& l, int nivel, TListaDona<TinfoCRTomCollectionItem>& lista)
{
    LerOcorrencias(l, nivel, "infoCRTom", lista, infoCRTom::campos);
}

void LerRRecRepAD(fiscal::events::TLeitor& l, int nivel, TListaDona<TRRecRepADCollectionItem>& lista)
{
    LerOcorrencias(l, nivel, "RRecRepAD", lista, RRecRepAD::campos);
}

void LerRComl(fiscal::events::TLeitor& l, int nivel, TListaDona<TRComlCollectionItem>& lista)
{
    LerOcorrencias(l, nivel, "RComl", lista, RComl::campos);
}

void LerRAquis(fiscal::events::TLeitor& l, int nivel, TListaDona<TRAquisCollectionItem>& lista)
{
    LerOcorrencias(l, nivel, "RAquis", lista, RAquis::campos);
}

void LerRCPRB(fiscal::events::TLeitor& l, int nivel, TListaDona<TRCPRBCollectionItem>& lista)
{
    LerOcorrencias(l, nivel, "RCPRB", lista, RCPRB::campos);
}

}  // namespace fiscal::events::reinf::totais
