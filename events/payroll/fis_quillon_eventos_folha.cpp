#include "fis_quillon_eventos_folha.h"

#include "fis_quillon_eventos_colecao.h"
#include "fis_quillon_s1000.h"
#include "fis_quillon_s2298.h"
#include "fis_quillon_s3000.h"

namespace fiscal::events {

void RegistrarEventosFolha()
{
    RegistrarEvento<TevtInfoEmpregador>(TTipoEvento::teS1000);
    RegistrarEvento<TEvtReintegr>(TTipoEvento::teS2298);
    RegistrarEvento<TEvtExclusao>(TTipoEvento::teS3000);
}

}  // namespace fiscal::events
