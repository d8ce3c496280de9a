/*
 * Lays out an installation under one root folder, sets its file modes and stores encrypted
 * passwords in its settings. createLayout makes the folders first, then writes the settings files
 * that are not there yet, then copies the Firebird configuration to two places.
 * setInstallationModes passes over paths that do not exist, so it can run before the databases or
 * key files are made, but files created afterwards need another run. These two and
 * storeDatabasePassword stop at the first failure and return its message, leaving the steps
 * already done in place.
 */
#include "installation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "db/stored_password.h"
#include "ini/ini_file.h"
#ifdef FISCAL_HAVE_SECRET_BOX
#include "ssl/secret_box.h"
#endif

#include <cerrno>
#include <sys/stat.h>

namespace fiscal::schema {

namespace {

// An existing path counts as success whatever it holds, which lets createLayout run again over an
// edited installation. New bytes go to a temporary file that commit renames into place; commit
// also returns false after a failed write, so write needs no check of its own.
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

// Sets the mode of a plain file or folder; a link is never followed.
bool setMode(const QString& path, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat describes the link itself, so a link fails both type tests below and is left as it is.
    // A path that does not exist is a success; other lstat errors are failures.
    if (::lstat(native.constData(), &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return true;
    // The mask keeps the setuid, setgid and sticky bits in the comparison, so 04755 differs from
    // 0755 and is reset. When the mode already matches, chmod is skipped and cannot fail on a file
    // of another owner.
    return (st.st_mode & 07777) == mode || ::chmod(native.constData(), mode) == 0;
}

// A program or library by what it holds (an ELF image or a script), not by
// its mode: under umask 000 every file may carry the execute bits.
bool isProgram(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4);
    return head == QByteArrayLiteral("\x7F" "ELF") || head.startsWith("#!");
}

// A folder of programs and libraries with everything below it.
bool setProgramModes(const QString& folder)
{
    // The iterator yields only what lies below the folder, so the folder itself is set here, and
    // first, so that its owner can list it.
    if (!setMode(folder, 0755)) return false;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink()) continue;
        if (!setMode(path, info.isDir() ? 0755 : isProgram(path) ? 0755 : 0644)) return false;
    }
    return true;
}

}  // namespace

QString setInstallationModes(const QString& root)
{
    const QDir dir(root);
    auto failed = [&](const QString& path) { return QStringLiteral("Não foi possível ajustar as permissões de ") + path; };
    // The empty name is the root itself. These folders are set without their contents; only Fiscal
    // and Dll are walked.
    for (const char* folder : {"", "Dados", "ZoltuFiscal", "ZoltuFiscal/Reports", "ZoltuAutomacao"})
        if (!setMode(dir.filePath(QLatin1String(folder)), 0755)) return failed(dir.filePath(QLatin1String(folder)));
    for (const char* folder : {"Fiscal", "Dll"})
        if (!setProgramModes(dir.filePath(QLatin1String(folder)))) return failed(dir.filePath(QLatin1String(folder)));
    const struct {
        const char* file;
        mode_t mode;
    } files[] = {
        {"ZoltuFiscal/Fiscal.ini", 0644},      {"ZoltuFiscal/aliases.ini", 0644},
        {"ZoltuFiscal/natureza_rendimentos.csv", 0644}, {"ZoltuAutomacao/Automacao.ini", 0644},
        {"ZoltuFiscal/fiscal.key", 0600},      {"ZoltuAutomacao/fiscal.key", 0600},
        {"Dados/FISCAL.FDB", 0660},            {"Dados/BROVIK.FDB", 0660},
    };
    for (const auto& f : files)
        if (!setMode(dir.filePath(QLatin1String(f.file)), f.mode)) return failed(dir.filePath(QLatin1String(f.file)));
    return {};
}

QString storeDatabasePassword(const QString& root, const QString& key, const QString& password)
{
#ifndef FISCAL_HAVE_SECRET_BOX
    (void)root;
    (void)key;
    (void)password;
    return QStringLiteral("Esta versão não guarda senhas cifradas.");
#else
    const QString path = QDir(root).filePath(QStringLiteral("ZoltuFiscal/Fiscal.ini"));
    IniFile ini(path);
    if (!ini.isReadable()) return ini.errorString();
    try {
        // The encryption runs before writeString is entered, so when it throws, neither
        // writeString nor save is reached. The key path is derived from the folder of Fiscal.ini.
        ini.writeString(QStringLiteral("Fiscal"), key,
                        ssl::encryptSecret(password, ssl::secretKeyPath(QFileInfo(path).absolutePath())));
    } catch (const ssl::Error& e) {
        return e.message();
    }
    if (!ini.save()) return ini.errorString();
    return {};
#endif
}

QString installationDatabase(const QString& root)
{
    return QDir(root).filePath(QStringLiteral("Dados/FISCAL.FDB"));
}

bool copyFolder(const QString& from, const QString& to)
{
    const QDir source(from);
    if (!source.exists() || !QDir().mkpath(to)) return false;
    // Without the Subdirectories flag this lists one level, and the recursive call handles each
    // subfolder. Entries of the target that the source lacks stay there.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = QDir(to).filePath(info.fileName());
        if (info.isSymLink()) {
            // exists follows a link and is false when its target is gone, so isSymLink is asked as
            // well; otherwise a dangling link would keep the name and QFile::link would fail.
            if (QFileInfo(target).isSymLink() || QFileInfo::exists(target)) QFile::remove(target);
            if (!QFile::link(info.symLinkTarget(), target)) return false;
        } else if (info.isDir()) {
            if (!copyFolder(info.filePath(), target)) return false;
        } else {
            // QFile::copy refuses to overwrite, so an existing target goes first; if it cannot be
            // removed, the copy fails and reports it.
            if (QFileInfo::exists(target)) QFile::remove(target);
            if (!QFile::copy(info.filePath(), target)) return false;
        }
    }
    return true;
}

QString createLayout(const QString& root, const QString& firebirdSource)
{
    const QDir dir(root);
    // mkpath creates missing parents too, so ZoltuFiscal appears along with its Reports folder,
    // ahead of the files written into it below.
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
    // The empty test comes first, so an unreadable built-in table is an error even when the user's
    // own file is already in place.
    if (natures.isEmpty() || !writeNewBytes(naturesPath, natures))
        return QStringLiteral("Não foi possível gravar ") + naturesPath;

    // Unlike the settings files, files of the same name are replaced here on every run.
    for (const char* folder : {"Fiscal/firebird", "Dll/firebird"})
        if (!copyFolder(firebirdSource, dir.filePath(QLatin1String(folder))))
            return QStringLiteral("Não foi possível copiar a configuração do Firebird de ") + firebirdSource;
    return {};
}

}  // namespace fiscal::schema
