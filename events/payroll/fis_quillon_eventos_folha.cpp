/*
 * Binds six payroll event kinds, from S-1000 to S-3000, to their classes through RegistrarEvento.
 */
#include "fis_quillon_eventos_folha.h"

#include "fis_quillon_eventos_colecao.h"
#include "fis_quillon_s1000.h"
#include "fis_quillon_s1010.h"
#include "fis_quillon_s1020.h"
#include "fis_quillon_s2210.h"
#include "fis_quillon_s2298.h"
#include "fis_quillon_s3000.h"

namespace fiscal::events {

void RegistrarEventosFolha()
{
    // The template argument is the class, the call's argument the kind it serves; a further kind
    // needs its header and its line here.
    RegistrarEvento<TevtInfoEmpregador>(TTipoEvento::teS1000);
    RegistrarEvento<TEvtTabRubrica>(TTipoEvento::teS1010);
    RegistrarEvento<TevtTabLotacao>(TTipoEvento::teS1020);
    RegistrarEvento<TEvtCAT>(TTipoEvento::teS2210);
    RegistrarEvento<TEvtReintegr>(TTipoEvento::teS2298);
    RegistrarEvento<TEvtExclusao>(TTipoEvento::teS3000);
}

}  // namespace fiscal::events
