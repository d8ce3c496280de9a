/*
 * Forwards the getters and setters of the C481, C485, C491 and C495 handlers to the block C writer
 * that the owner holds, so a handler set here is the one the writer itself keeps and gives back.
 */
#include "fis_epc_bloco_c_events.h"

#include "fis_sped_pis_cofins.h"

namespace fiscal::sped {

// Asks the owner for its block on every call instead of keeping a reference, so the owner must be
// set and alive whenever a handler is read or set.
TBloco_C& TEventsBloco_C::Bloco() const
{
    return FOwner->Bloco_C();
}

const TWriteRegistroC481Event& TEventsBloco_C::GetOnBeforeWriteRegistroC481() const
{
    return Bloco().OnBeforeWriteRegistroC481();
}

void TEventsBloco_C::SetOnBeforeWriteRegistroC481(TWriteRegistroC481Event Value)
{
    Bloco().SetOnBeforeWriteRegistroC481(std::move(Value));
}

const TWriteRegistroC485Event& TEventsBloco_C::GetOnBeforeWriteRegistroC485() const
{
    return Bloco().OnBeforeWriteRegistroC485();
}

void TEventsBloco_C::SetOnBeforeWriteRegistroC485(TWriteRegistroC485Event Value)
{
    Bloco().SetOnBeforeWriteRegistroC485(std::move(Value));
}

const TWriteRegistroC491Event& TEventsBloco_C::GetOnBeforeWriteRegistroC491() const
{
    return Bloco().OnBeforeWriteRegistroC491();
}

void TEventsBloco_C::SetOnBeforeWriteRegistroC491(TWriteRegistroC491Event Value)
{
    Bloco().SetOnBeforeWriteRegistroC491(std::move(Value));
}

const TWriteRegistroC495Event& TEventsBloco_C::GetOnBeforeWriteRegistroC495() const
{
    return Bloco().OnBeforeWriteRegistroC495();
}

void TEventsBloco_C::SetOnBeforeWriteRegistroC495(TWriteRegistroC495Event Value)
{
    Bloco().SetOnBeforeWriteRegistroC495(std::move(Value));
}

}  // namespace fiscal::sped
