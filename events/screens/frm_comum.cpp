/*
 * Helpers shared by the screens: they move positions between the five library lists and a
 * TLibsReinf, show one property of a certificate, and open the portal.
 */
#include "frm_comum.h"

#include "frm_selecionar_certificado.h"

#include "fis_quillon_exception.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QWidget>

namespace fiscal::events::telas {

TLibsReinf TListasLibs::Posicoes() const
{
    return {ssl->currentIndex(), crypt->currentIndex(), http->currentIndex(), xmlSign->currentIndex(),
            sslType->currentIndex()};
}

void TListasLibs::Mostrar(const TLibsReinf& libs) const
{
    ssl->setCurrentIndex(libs.sslLib);
    crypt->setCurrentIndex(libs.cryptLib);
    http->setCurrentIndex(libs.httpLib);
    xmlSign->setCurrentIndex(libs.xmlSignLib);
    sslType->setCurrentIndex(libs.sslType);
    sslType->setEnabled(TLSHabilitado(libs.httpLib));
}

bool TListasLibs::MostrarFamilia() const
{
    // With nothing selected the list reports -1; no family is looked up and no list changes.
    if (ssl->currentIndex() < 0) return false;
    // The current positions go in with the chosen SSL library, and Mostrar writes the result to
    // all five lists.
    Mostrar(LibsDaFamilia(Posicoes(), ssl->currentIndex()));
    return true;
}

void InformarDoCertificado(const ssl::Certificate& cert, int qual)
{
    switch (qual) {
    case 1: Informar(cert.notAfter().toString(QStringLiteral("dd/MM/yyyy"))); break;
    case 2: Informar(cert.serialNumber()); break;
    case 4: Informar(cert.cnpj()); break;
    default: Informar(cert.issuerName() + QStringLiteral("\r\n\r\nCertificadora: ") + ssl::certificationAuthority(cert));
    }
}

void AbrirPortal(QWidget* form, const QString& configurado, const QString& botao)
{
    const QUrl endereco = EnderecoPortal(configurado);
    if (endereco.isEmpty())
        throw events::EFisException(QStringLiteral("Endereço do ") + botao + QStringLiteral(" inválido: use um endereço https."));
    // Only a screen with a parent has a host to minimise. This comes after the address check, so a
    // refused address leaves the windows alone.
    if (form->window()->parentWidget()) form->window()->parentWidget()->window()->showMinimized();
    QDesktopServices::openUrl(endereco);
}

}  // namespace fiscal::events::telas
