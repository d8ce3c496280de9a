/*
 * Reads the evtRetCons totals, where the same five period lists occur in two groups with different
 * amounts of detail. LerXml passes each group to LerTotApur, which walks the lists through one
 * macro, and LerItem builds the element names from the list's suffix. The shared template handles
 * the identification, status and receipt first, and the plain answer when the event is absent.
 */
#include "fis_reinf_consolidados_r9015.h"

#include "fis_reinf_retorno_leitura.h"

#include <exception>

namespace fiscal::events::reinf {

namespace {

using namespace leitura;
using namespace retcons;

// The amounts of one item under its list's suffix (Men, Qui, ...) and, for
// the sub-period lists, its sub-period; completos: all six amounts and
// natRend (infoCR_CNR), else only the DCTF ones (infoTotalCR).
struct TCamposTotApur {
    // Null for the monthly list, whose items have no sub-period to read.
    QString* perApur;
    QString& CR;
    // These refer straight into the list item, so the struct must not outlive it; here it exists
    // only for the duration of one LerItem call.
    Currency &inf, &calc, &dctf, &suspInf, &suspCalc, &suspDCTF;
    QString& natRend;
};

// With the suffix "Qui" the names become perApurQui, CRQui, vlrCRQuiInf and so on; natRend alone
// takes no suffix. When completos is false, the skipped members keep the values they had.
void LerItem(const fiscal::events::TLeitor& l, const QString& s, const TCamposTotApur& c, bool completos)
{
    if (c.perApur)
        Texto(l, QStringLiteral("perApur") + s, *c.perApur);
    Texto(l, QStringLiteral("CR") + s, c.CR);
    const QString v = QStringLiteral("vlrCR") + s;
    if (completos) {
        Decimal(l, v + QStringLiteral("Inf"), c.inf);
        Decimal(l, v + QStringLiteral("Calc"), c.calc);
    }
    Decimal(l, v + QStringLiteral("DCTF"), c.dctf);
    if (completos) {
        Decimal(l, v + QStringLiteral("SuspInf"), c.suspInf);
        Decimal(l, v + QStringLiteral("SuspCalc"), c.suspCalc);
    }
    Decimal(l, v + QStringLiteral("SuspDCTF"), c.suspDCTF);
    if (completos)
        Texto(l, QStringLiteral("natRend"), c.natRend);
}

// The braces fill TCamposTotApur by position. The six amounts share one type, so swapping two of
// them would still compile and put values in the wrong fields.
#define FIS_RF_LER_TOTAPUR(S, PER)                                                                               \
    Cada(l, nivel, QStringLiteral("totApur" #S), [&] {                                                        \
        auto& i = t.totApur##S.New();                                                                         \
        LerItem(l, QStringLiteral(#S),                                                                        \
                {PER, i.CR##S, i.vlrCR##S##Inf, i.vlrCR##S##Calc, i.vlrCR##S##DCTF, i.vlrCR##S##SuspInf,      \
                 i.vlrCR##S##SuspCalc, i.vlrCR##S##SuspDCTF, i.natRend},                                      \
                completos);                                                                                   \
    })

void LerTotApur(fiscal::events::TLeitor& l, int nivel, TtotApur& t, bool completos)
{
    FIS_RF_LER_TOTAPUR(Men, nullptr);
    // The address names i, the item declared inside the macro's callback, so it is evaluated
    // afresh for each element read.
    FIS_RF_LER_TOTAPUR(Qui, &i.perApurQui);
    FIS_RF_LER_TOTAPUR(Dec, &i.perApurDec);
    FIS_RF_LER_TOTAPUR(Sem, &i.perApurSem);
    FIS_RF_LER_TOTAPUR(Dia, &i.perApurDia);
}
#undef FIS_RF_LER_TOTAPUR

}  // namespace

bool TRetConsulta_R9015::LerXml()
{
    auto& l = Leitor;
    auto& e = evtRetCons;
    return LerTotaisOuRetorno(l, XML, QStringLiteral("evtRetCons"), e, TProtocoloRecibo::Lote, false, [&] {
        // The template has already read the common fields of infoRecEv; the group is entered again
        // for fechRet, which the callback adds to the same record.
        Grupo(l, 2, QStringLiteral("infoRecEv"),
              [&] { Codigo(l, QStringLiteral("fechRet"), e.InfoRecEv.fechRet, StrTotpFechRet); });
        Grupo(l, 2, QStringLiteral("infoCR_CNR"), [&] {
            Texto(l, QStringLiteral("nrRecArqBase"), e.infoCR_CNR.nrRecArqBase);
            Codigo(l, QStringLiteral("indExistInfo"), e.infoCR_CNR.indExistInfo, StrToindExistInfo);
            Texto(l, QStringLiteral("identEscritDCTF"), e.infoCR_CNR.identEscritDCTF);
            LerTotApur(l, 3, e.infoCR_CNR, true);
        });
        // False limits these items to the period, the code and the two DCTF amounts.
        Grupo(l, 2, QStringLiteral("infoTotalCR"), [&] { LerTotApur(l, 3, e.infoTotalCR, false); });
    });
}

}  // namespace fiscal::events::reinf
