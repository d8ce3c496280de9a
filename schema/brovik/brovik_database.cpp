#include "brovik_database.h"

#include "ini/ini_file.h"
#include "product_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace fiscal::schema {

QString createBrovikDatabase(const db::Coordinates& where, Reporter& reporter, const QString& errorFile,
                             bool* created)
{
    return createProductDatabase(where, reporter, brovikScripts(), errorFile, created);
}

QString brovikDemoDatabase(const QString& root)
{
    // Stays relative when root is relative, and this same text later goes into both settings
    // files.
    return QDir(root).filePath(QStringLiteral("Dados/BROVIK.FDB"));
}

QString createBrovikDemo(const QString& root, Reporter& reporter, const QString& errorFile)
{
    const QDir dir(root);
    // mkpath also makes missing parents, root included, and succeeds on a folder that already
    // exists.
    for (const char* folder : {"Dados", "ZoltuAutomacao", "ZoltuFiscal"})
        if (!dir.mkpath(QLatin1String(folder)))
            return QStringLiteral("Não foi possível criar a pasta ") + dir.filePath(QLatin1String(folder));

    const QString database = brovikDemoDatabase(root);
    if (!QFileInfo::exists(database)) {
        const QString error = createBrovikDatabase(db::Coordinates{database}, reporter, errorFile);
        if (!error.isEmpty()) return QStringLiteral("Não foi possível criar o banco de dados do Brovik. ") + error;
    }

    // The module settings of Automação, where the import program finds the
    // database: no host, so the file is opened embedded.
    const QString settingsPath = dir.filePath(QStringLiteral("ZoltuAutomacao/Automacao.ini"));
    if (!QFileInfo::exists(settingsPath)) {
        // QSaveFile replaces the target only at commit, so a failed write leaves no half file that
        // the next run would find and keep.
        QSaveFile file(settingsPath);
        // With root "/demo" the path line becomes HostPath=/demo/Dados/BROVIK.FDB.
        const QString text = QStringLiteral(
                                 "[Automacao]\n"
                                 "HostName=\n"
                                 "HostPath=%1\n"
                                 "Empresa=0\n"
                                 "Estabelecimento=0\n"
                                 "LoginServerName=SYSDBA\n")
                                 .arg(database);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
            return QStringLiteral("Não foi possível gravar ") + settingsPath;
    }

    // The alias the desktop program's integration centre opens.
    const QString aliasesPath = dir.filePath(QStringLiteral("ZoltuFiscal/aliases.ini"));
    IniFile aliases(aliasesPath);
    // A missing file is no error; one that exists but cannot be read ends the run before anything
    // is saved over it.
    if (QFileInfo::exists(aliasesPath) && !aliases.isReadable())
        return QStringLiteral("Não foi possível ler ") + aliasesPath;
    // The section's presence alone decides: an alias that points elsewhere keeps its values and
    // the file is not saved.
    if (!aliases.sectionExists(QStringLiteral("Automacao"))) {
        aliases.writeString(QStringLiteral("Automacao"), QStringLiteral("ServerName"), database);
        aliases.writeString(QStringLiteral("Automacao"), QStringLiteral("UserName"), QStringLiteral("SYSDBA"));
        if (!aliases.save()) return QStringLiteral("Não foi possível gravar ") + aliasesPath;
    }
    return {};
}

}  // namespace fiscal::schema
