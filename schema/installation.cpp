#include "installation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace fiscal::schema {

namespace {

bool writeNewBytes(const QString& path, const QByteArray& bytes)
{
    if (QFileInfo::exists(path)) return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    return file.commit();
}

bool writeNew(const QString& path, const QString& text)
{
    return writeNewBytes(path, text.toUtf8());
}

// The published income-nature table the schema library carries.
QByteArray incomeNatureTable()
{
    QFile file(QStringLiteral(":/reference/natureza_rendimentos.csv"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace

QString installationDatabase(const QString& root)
{
    return QDir(root).filePath(QStringLiteral("Dados/FISCAL.FDB"));
}

bool copyFolder(const QString& from, const QString& to)
{
    const QDir source(from);
    if (!source.exists() || !QDir().mkpath(to)) return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = QDir(to).filePath(info.fileName());
        if (info.isSymLink()) {
            if (QFileInfo(target).isSymLink() || QFileInfo::exists(target)) QFile::remove(target);
            if (!QFile::link(info.symLinkTarget(), target)) return false;
        } else if (info.isDir()) {
            if (!copyFolder(info.filePath(), target)) return false;
        } else {
            if (QFileInfo::exists(target)) QFile::remove(target);
            if (!QFile::copy(info.filePath(), target)) return false;
        }
    }
    return true;
}

QString createLayout(const QString& root, const QString& firebirdSource)
{
    const QDir dir(root);
    for (const char* folder : {"Fiscal", "Dll", "Dados", "ZoltuFiscal/Reports"})
        if (!dir.mkpath(QLatin1String(folder)))
            return QStringLiteral("Não foi possível criar a pasta ") + dir.filePath(QLatin1String(folder));

    const QString reports = dir.filePath(QStringLiteral("ZoltuFiscal/Reports")) + QLatin1Char('/');
    // The program's own keys with their defaults; the database password is
    // left out, so that its default applies until it is set (encrypted).
    const QString settings = QStringLiteral(
        "[Fiscal]\n"
        "ServerName=Fiscal\n"
        "LoginServerName=\n"
        "LogName=ZoltuRozudova\n"
        "DecimalSeparator=,\n"
        "ThousandSeparator=.\n"
        "Station=0\n"
        "Login=\n"
        "Empresa=0\n"
        "Estabelecimento=0\n"
        "Ano=0\n"
        "Mes=0\n"
        "SGDB=0\n"
        "Reports=%1\n"
        "MultiAlias=0\n"
        "MultiAliasWeb=0\n"
        "DiretorioMagneticos=\n"
        "AlertaBackup=1\n"
        "AlertaAtualizacao=1\n"
        "HostName=\n"
        "HostPath=\n").arg(reports);
    const QString settingsPath = dir.filePath(QStringLiteral("ZoltuFiscal/Fiscal.ini"));
    if (!writeNew(settingsPath, settings)) return QStringLiteral("Não foi possível gravar ") + settingsPath;

    const QString aliases = QStringLiteral("[Fiscal]\nServerName=%1\nUserName=SYSDBA\n").arg(installationDatabase(root));
    const QString aliasesPath = dir.filePath(QStringLiteral("ZoltuFiscal/aliases.ini"));
    if (!writeNew(aliasesPath, aliases)) return QStringLiteral("Não foi possível gravar ") + aliasesPath;

    // The events library's own settings, its keys empty: the hosts of the
    // services are the installation's to give, and the database password
    // is left out, so that its default applies until it is set (encrypted).
    const QString quillon = QStringLiteral(
        "[Quillon]\n"
        "[Reinf]\n"
        "ReinfSchemaHost=\n"
        "ReinfSoapHost=\n"
        "HostProducao1=\n"
        "HostProducao2=\n"
        "HostHomologacao1=\n"
        "HostHomologacao2=\n"
        "ReinfServiceTable=\n"
        "PortalLogin=\n"
        "[SoftwareHouse]\n"
        "CNPJ=\n"
        "RazaoSocial=\n"
        "Contato=\n"
        "Telefone=\n"
        "Email=\n"
        "[Certificado]\n"
        "PastaCertificados=\n"
        "ArquivoCA=\n");
    const QString quillonPath = dir.filePath(QStringLiteral("ZoltuFiscal/Quillon.ini"));
    if (!writeNew(quillonPath, quillon)) return QStringLiteral("Não foi possível gravar ") + quillonPath;

    // Where the fiscal main window's refresh of the income natures reads
    // them; a table put there by the user (a newer edition) is kept.
    const QString naturesPath = dir.filePath(QStringLiteral("ZoltuFiscal/natureza_rendimentos.csv"));
    const QByteArray natures = incomeNatureTable();
    if (natures.isEmpty() || !writeNewBytes(naturesPath, natures))
        return QStringLiteral("Não foi possível gravar ") + naturesPath;

    for (const char* folder : {"Fiscal/firebird", "Dll/firebird"})
        if (!copyFolder(firebirdSource, dir.filePath(QLatin1String(folder))))
            return QStringLiteral("Não foi possível copiar a configuração do Firebird de ") + firebirdSource;
    return {};
}

}  // namespace fiscal::schema
