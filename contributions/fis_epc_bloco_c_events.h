#pragma once
// The holder of block C's four handlers on the file component, so that a
// caller sets them on the component itself; it stores nothing of its own
// and reads and writes the handlers of the component's block C writer.

#include "fis_epc_bloco_c.h"

#include <QString>

namespace fiscal::sped {

class TFisSPEDPisCofins;

class TEventsBloco_C {
public:
    explicit TEventsBloco_C(TFisSPEDPisCofins* AOwner) : FOwner(AOwner) {}
    ~TEventsBloco_C() { FOwner = nullptr; }
    TEventsBloco_C(const TEventsBloco_C&) = delete;
    TEventsBloco_C& operator=(const TEventsBloco_C&) = delete;

    QString Name() const { return QStringLiteral("EventsBloco_C"); }
    TFisSPEDPisCofins* Owner() const { return FOwner; }

    const TWriteRegistroC481Event& GetOnBeforeWriteRegistroC481() const;
    void SetOnBeforeWriteRegistroC481(TWriteRegistroC481Event Value);
    const TWriteRegistroC485Event& GetOnBeforeWriteRegistroC485() const;
    void SetOnBeforeWriteRegistroC485(TWriteRegistroC485Event Value);
    const TWriteRegistroC491Event& GetOnBeforeWriteRegistroC491() const;
    void SetOnBeforeWriteRegistroC491(TWriteRegistroC491Event Value);
    const TWriteRegistroC495Event& GetOnBeforeWriteRegistroC495() const;
    void SetOnBeforeWriteRegistroC495(TWriteRegistroC495Event Value);

private:
    TBloco_C& Bloco() const;

    TFisSPEDPisCofins* FOwner;
};

}  // namespace fiscal::sped
