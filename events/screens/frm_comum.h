#pragma once
// What the payroll and withholding screens' views do alike: the five
// library lists of the certificate page, the certificate test boxes and the
// portal button.
#include "reinf_configuracao.h"

#include "ssl/certificate.h"
#include "ssl/certificate_store.h"

class QComboBox;
class QWidget;

namespace fiscal::events::telas {

struct TListasLibs {
    QComboBox* ssl = nullptr;
    QComboBox* crypt = nullptr;
    QComboBox* http = nullptr;
    QComboBox* xmlSign = nullptr;
    QComboBox* sslType = nullptr;

    TLibsReinf Posicoes() const;
    // The positions, the TLS list enabled only for the transports that take it.
    void Mostrar(const TLibsReinf& libs) const;
    // After a choice in the SSL list: its companions; false when none is chosen.
    bool MostrarFamilia() const;
};

// The certificate test page: 1 expiry date, 2 serial number, 4 tax number,
// 5 issuer and certification authority, each in an information box.
void InformarDoCertificado(const ssl::Certificate& certificado, int qual);

// Opens the portal's https address in the browser, the host's window
// minimised; another address is refused with the button's name.
void AbrirPortal(QWidget* form, const QString& configurado, const QString& botao);

}  // namespace fiscal::events::telas
