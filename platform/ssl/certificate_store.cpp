/*
 * Keeps PKCS#12 files in one folder, each beside a file with its encrypted password. Adding proves
 * the password against the bytes and then writes the pair under the certificate's serial number.
 * Listing and loading decrypt and open the files again on each call, since the store object holds
 * just two paths and no cache. A stored file that does not open is passed over, while a failed
 * addition throws Error.
 */
#include "ssl/certificate_store.h"

#include "ssl/secret_box.h"

#include <QCryptographicHash>
#include <QDir>
#include "text/arquivo_comum.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace fiscal::ssl {

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder needs the execute bit to be entered; without it the owner could not open the files
// inside.
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

// The suffix follows the whole name, "0A1B.pfx.senha", so password files do not match the patterns
// in storedFiles.
QString passwordFileOf(const QString& pkcs12)
{
    return pkcs12 + QStringLiteral(".senha");
}

// A failed read and an empty file look the same to callers: both give empty bytes.
QByteArray readAll(const QString& path)
{
    // Only a regular file of the folder is read: a pipe put in its place
    // would hold the program.
    try {
        return text::lerArquivoComum(path, 1024 * 1024);
    } catch (const text::ErroArquivoComum&) {
        return {};
    }
}

void writeOwnerOnly(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an earlier file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QStringLiteral("Não foi possível gravar ") + path);
    QFile::setPermissions(path, kOwnerFile);
}

// The file and its password, or a null certificate when either fails.
Certificate openStored(const QString& file, const QString& keyFile)
{
    try {
        const QString password = decryptSecret(QString::fromUtf8(readAll(passwordFileOf(file))).trimmed(), keyFile);
        return Certificate::fromPkcs12File(file, password);
    } catch (const Error&) {
        return {};
    }
}

QStringList storedFiles(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    // Sorting by name gives list and load the same order, so load's first match is repeatable. The
    // patterns ignore case: "X.PFX" is found too.
    for (const QString& name : dir.entryList({QStringLiteral("*.pfx"), QStringLiteral("*.p12")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

}  // namespace

QString certificateStoreFolder(const QString& setting, const QString& settingsFolder)
{
    const QString folder = setting.trimmed();
    return folder.isEmpty() ? settingsFolder + QStringLiteral("Certificados") : folder;
}

QString certificationAuthority(const Certificate& certificate)
{
    // RFC 2253: the attributes are separated by unescaped commas.
    const QString name = certificate.issuerName();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name.at(i) == QLatin1Char('\\')) {
            // Steps over the escaped character, so its comma does not split: in "O=A\, B,CN=AC X"
            // the first part is "O=A\, B" and the second yields "AC X". The loop runs to i == size
            // because no comma follows the last attribute.
            ++i;
            continue;
        }
        if (i == name.size() || name.at(i) == QLatin1Char(',')) {
            const QString part = name.mid(start, i - start).trimmed();
            if (part.startsWith(QLatin1String("CN="), Qt::CaseInsensitive)) return part.mid(3);
            start = i + 1;
        }
    }
    return {};
}

CertificateStore::CertificateStore(QString folder, QString keyFile) : folder_(std::move(folder)), keyFile_(std::move(keyFile))
{
}

QList<StoredCertificate> CertificateStore::list() const
{
    QList<StoredCertificate> found;
    for (const QString& file : storedFiles(folder_)) {
        const Certificate c = openStored(file, keyFile_);
        if (c.isNull()) continue;
        found << StoredCertificate{file, c.serialNumber(), c.commonName(), c.cnpj(), c.notAfter(),
                                   certificationAuthority(c)};
    }
    return found;
}

Certificate CertificateStore::load(const QString& serial) const
{
    const QString wanted = serial.trimmed();
    for (const QString& file : storedFiles(folder_)) {
        const Certificate c = openStored(file, keyFile_);
        // The serial comes from the opened certificate, not from the file name, so a renamed file
        // is still found if its password file was renamed with it.
        if (!c.isNull() && c.serialNumber().compare(wanted, Qt::CaseInsensitive) == 0) return c;
    }
    throw Error(QStringLiteral("Certificado não encontrado no repositório: ") + wanted);
}

QString CertificateStore::add(const QString& pkcs12File, const QString& password) const
{
    const QByteArray bytes = readAll(pkcs12File);
    if (bytes.isEmpty()) throw Error(QStringLiteral("Não foi possível ler o certificado ") + pkcs12File);
    // Done before the folder is touched, so a wrong password creates nothing.
    const Certificate c = Certificate::fromPkcs12(bytes, password);  // throws on a wrong password
    if (!QDir().mkpath(folder_)) throw Error(QStringLiteral("Não foi possível criar a pasta ") + folder_);
    QFile::setPermissions(folder_, kOwnerFolder);
    const QString target = QDir(folder_).filePath(c.serialNumber() + QStringLiteral(".pfx"));
    const QString stored = encryptSecret(password, keyFile_);
    // The password goes first: the .pfx is what storedFiles looks for, so it appears only once its
    // password is in place. Adding the same serial again replaces both files.
    writeOwnerOnly(passwordFileOf(target), stored.toUtf8());
    writeOwnerOnly(target, bytes);
    return target;
}

}  // namespace fiscal::ssl
