#pragma once
// The certificate picker of both screens: the certificates the filter let
// through, one row each; OK hands back the chosen serial number.
#include "reinf_configuracao.h"

#include <QDialog>
#include <optional>

class QTableWidget;

namespace fiscal::events::telas {

// An information box whose text is a copy of its own: the caller's
// presenter may keep it after this library is freed.
void Informar(const QString& texto);

class TfrmSelecionarCertificado : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelecionarCertificado(const QList<TCertificadoListado>& certificados, QWidget* parent = nullptr);

    QString SerialEscolhido() const;
    QTableWidget* Grade() const { return grade_; }

    // Shows the picker; the chosen serial number, or nothing when cancelled.
    static std::optional<QString> Escolher(const QList<TCertificadoListado>& certificados, QWidget* parent);

private:
    void copiarSerial();
    QTableWidget* grade_ = nullptr;
};

}  // namespace fiscal::events::telas
