/*
 * Finds the fiscal database and the credentials to open it, from ini files on disk.
 * CoordenadasUrsik takes host and path from the program's own Fiscal.ini and joins them through
 * BancoDoHost, or falls back to an alias when no path is given. The password comes from a second
 * Fiscal.ini, in the configuration folder.
 */
#include "ursik_conexao.h"

#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"

#include <QDir>

namespace fiscal::destda {

QString BancoDoHost(const QString& hostName, const QString& hostPath)
{
    if (hostName == QLatin1String("localhost") || hostName.trimmed().isEmpty()) return hostPath;
    return hostName + u':' + hostPath;
}

db::Coordinates CoordenadasUrsik(const QString& pastaPrograma)
{
    const QString arquivo = QDir(pastaPrograma).filePath(QStringLiteral("Fiscal.ini"));
    NameValueLines settings;
    if (!settings.load(arquivo))
        throw EUrsikErro(QStringLiteral("Arquivo de configuração não encontrado: ") + QDir::toNativeSeparators(arquivo));

    // The installation's own settings and aliases lie under the root, the
    // parent of the program's folder.
    QDir raiz(pastaPrograma);
    // For /opt/suite/ursik this gives /opt/suite, so pastaConfig becomes /opt/suite/ZoltuFiscal.
    raiz.cdUp();
    const QString pastaConfig = raiz.filePath(QStringLiteral("ZoltuFiscal"));

    QString banco = BancoDoHost(settings.value(QStringLiteral("HostName")), settings.value(QStringLiteral("HostPath")));
    if (settings.value(QStringLiteral("HostPath")).trimmed().isEmpty()) {
        QString alias = settings.value(QStringLiteral("ServerName")).trimmed();
        if (alias.isEmpty()) alias = QStringLiteral("Fiscal");
        // With a host but no path BancoDoHost gives "host:", which would pass the empty test below
        // as a database.
        banco.clear();
        // The loop runs to its end, so the last alias of a repeated name wins.
        for (const core::DatabaseAlias& a : core::readDatabaseAliases(pastaConfig + QStringLiteral("/aliases.ini")))
            if (a.name.compare(alias, Qt::CaseInsensitive) == 0) banco = a.serverName.trimmed();
        if (banco.isEmpty())
            throw EUrsikErro(QStringLiteral("Banco de dados não informado em ") + QDir::toNativeSeparators(arquivo) +
                             QStringLiteral(" nem no alias ") + alias + QStringLiteral(" de ") +
                             QDir::toNativeSeparators(pastaConfig + QStringLiteral("/aliases.ini")));
    }

    db::Coordinates where;
    where.database = banco;
    where.user = QStringLiteral("SYSDBA");
    const QString principal = pastaConfig + QStringLiteral("/Fiscal.ini");
    where.password = core::TsysControl::StoredDatabasePassword(IniFile(principal), QStringLiteral("Fiscal"), principal);
    return where;
}

}  // namespace fiscal::destda
