#pragma once
// An S-2220 (health monitoring) written through the event base and the
// field writer, for the tests and the signing benchmark: its values start
// as those of tests/data/events/evtMonit-v_S_01_02_00.xml, and the
// generated document is that file's content.
#include "fis_quillon_evento.h"

#include <QDate>
#include <QString>

namespace fiscal::test {

class TEvtMonitTeste : public events::TQuillonEvento {
public:
    using events::TQuillonEvento::TQuillonEvento;

    // The employer's inscription the Id is made from; nrInsc takes its root.
    QString NrInscEmpregador = QStringLiteral("12345678000100");
    QString CpfTrab = QStringLiteral("12345678909");
    QDate DtAso = QDate(2024, 3, 4);
    QDate DtExm = QDate(2024, 3, 1);
    QString ProcRealizado = QStringLiteral("0295");
    QString NmMed = QStringLiteral("MARIA DA SILVA");

    bool GerarXML() override;
};

}  // namespace fiscal::test
