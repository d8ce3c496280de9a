#pragma once
// The installation's certificate store, standing where the operating
// system's store would: a folder only its owner reads (mode 0700) of
// PKCS#12 files, each with its password beside it (same name, ".senha")
// encrypted with the installation's key. A hosted installation keeps one
// such folder per client code.
#include "ssl/certificate.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace fiscal::ssl {

struct StoredCertificate {
    QString file;
    QString serial;
    QString subject;  // the subject's CN
    QString cnpj;
    QDateTime notAfter;  // UTC
    QString authority;   // the issuer's CN
};

// The store of an installation: the folder its settings name, else
// "Certificados" in its settings folder (ending with "/").
QString certificateStoreFolder(const QString& setting, const QString& settingsFolder);

// The CN of the issuer: the certification authority.
QString certificationAuthority(const Certificate& certificate);

class CertificateStore {
public:
    // folder: the store (for a hosted client, its subfolder); keyFile: the
    // installation's key file.
    CertificateStore(QString folder, QString keyFile);

    const QString& folder() const { return folder_; }

    // The certificates whose file opens with its stored password; a file
    // that does not open is left out.
    QList<StoredCertificate> list() const;
    // Throws Error "Certificado não encontrado no repositório: <serial>"
    // when no file of the store holds that serial number.
    Certificate load(const QString& serial) const;
    // Checks that the password opens the file, then copies it in (mode
    // 0600) with its password encrypted beside it. Throws Error, adding
    // nothing, when it does not open or cannot be copied. Returns the
    // stored file.
    QString add(const QString& pkcs12File, const QString& password) const;

private:
    QString folder_;
    QString keyFile_;
};

}  // namespace fiscal::ssl
