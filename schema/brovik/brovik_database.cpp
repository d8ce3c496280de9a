#include "brovik_database.h"

#include "ini/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace fiscal::schema {

QString createBrovikDatabase(const db::Coordinates& where, Reporter& reporter, const QString& errorFile,
                             bool* created)
{
    if (created) *created = false;
    bool made = false;
    try {
        if (!QFileInfo::exists(where.database)) {
            db::Connection::createDatabase(where);
            made = true;
        }
        db::Connection connection;
        connection.open(where);
        // The updater's runner, item by item, without recording a version:
        // the database is the other product's, it keeps no version of ours.
        Updater updater(reporter, brovikScripts(), errorFile);
        for (const ScriptItem& item : updater.items()) updater.ExecutaVersao(connection, item, false);
        connection.commitIfActive();
        connection.close();
    } catch (const FatalError& e) {
        if (made) QFile::remove(where.database);
        return e.message();
    } catch (const db::Error& e) {
        if (made) QFile::remove(where.database);
        return e.message();
    } catch (const std::exception& e) {
        if (made) QFile::remove(where.database);
        return QString::fromLocal8Bit(e.what());
    }
    if (created) *created = made;
    return {};
}

QString brovikDemoDatabase(const QString& root)
{
    return QDir(root).filePath(QStringLiteral("Dados/BROVIK.FDB"));
}

QString createBrovikDemo(const QString& root, Reporter& reporter, const QString& errorFile)
{
    const QDir dir(root);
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
        QSaveFile file(settingsPath);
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
    if (QFileInfo::exists(aliasesPath) && !aliases.isReadable())
        return QStringLiteral("Não foi possível ler ") + aliasesPath;
    if (!aliases.sectionExists(QStringLiteral("Automacao"))) {
        aliases.writeString(QStringLiteral("Automacao"), QStringLiteral("ServerName"), database);
        aliases.writeString(QStringLiteral("Automacao"), QStringLiteral("UserName"), QStringLiteral("SYSDBA"));
        if (!aliases.save()) return QStringLiteral("Não foi possível gravar ") + aliasesPath;
    }
    return {};
}

}  // namespace fiscal::schema
