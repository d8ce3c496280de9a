#include "fis_quillon_eventos_folha.h"

#include "fis_quillon_eventos_colecao.h"
#include "fis_quillon_s1000.h"
#include "fis_quillon_s2210.h"

namespace fiscal::events {

void RegistrarEventosFolha()
{
    RegistrarEvento<TevtInfoEmpregador>(TTipoEvento::teS1000);
    RegistrarEvento<TEvtCAT>(TTipoEvento::teS2210);
}

}  // namespace fiscal::events
