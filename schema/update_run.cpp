/*
 * Brings an installation's databases up to date, as its settings and alias files direct.
 * AtualizaBancos reads both files, chooses the aliases and passes them one at a time to
 * updateAlias, which connects, runs the shared Updater and renews the formulas' reading rights. A
 * hosted installation may have several databases for the module, any other has one. The inner
 * steps report trouble by throwing; AtualizaBancos catches it, so the first such error ends the
 * run and is turned into reporter texts and a RunResult.
 */
#include "update_run.h"

#include "formula_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "ini/ini_file.h"

#ifdef FISCAL_HAVE_SECRET_BOX
#include "ssl/secret_box.h"
#endif

namespace fiscal::schema {

namespace {

// The two error types of this program carry their text as a QString, so they are tried before
// what(), whose bytes are read in the local encoding.
QString errorMessage(const std::exception& e)
{
    if (auto* d = dynamic_cast<const db::Error*>(&e)) return d->message();
    if (auto* f = dynamic_cast<const FatalError*>(&e)) return f->message();
    return QString::fromLocal8Bit(e.what());
}

// The stored text is encrypted with the installation's key file beside the
// settings; a value written by hand in the clear is taken as it is.
QString databasePassword(const IniFile& ini, const QString& settingsPath)
{
    const QString stored = ini.readString(QLatin1String(kPasswordSection), QLatin1String(kPasswordKey));
    // An empty entry means the engine's default password, not a login without one.
    if (stored.isEmpty()) return QLatin1String(db::kDefaultDatabasePassword);
#ifdef FISCAL_HAVE_SECRET_BOX
    if (ssl::isEncryptedSecret(stored)) {
        try {
            return ssl::decryptSecret(stored, ssl::secretKeyPath(QFileInfo(settingsPath).absolutePath()));
        } catch (const ssl::Error& e) {
            // A secret that cannot be decrypted stops the run here; the encrypted text is not
            // tried as a password.
            throw FatalError(db::unreadablePasswordText(settingsPath, QLatin1String(kPasswordSection),
                                                        QLatin1String(kPasswordKey), e.message()));
        }
    }
#endif
    return stored;
}

}  // namespace

QString installationRoot()
{
    // The root is the parent of the current folder, so the program has to be started from a folder
    // directly below it: from /x/ZoltuFiscal the root is /x.
    QDir dir = QDir::current();
    dir.cdUp();
    return dir.absolutePath();
}

QString settingsFile(const QString& root, const QString& module)
{
    // Root /x and module Fiscal give /x/ZoltuFiscal/Fiscal.ini; the aliases file lies in the same
    // folder.
    return QDir(root).filePath(QStringLiteral("Zoltu") + module + QLatin1Char('/') + module + QStringLiteral(".ini"));
}

QString aliasesFile(const QString& root, const QString& module)
{
    return QDir(root).filePath(QStringLiteral("Zoltu") + module + QStringLiteral("/aliases.ini"));
}

UpdaterSettings readSettings(const QString& root, const QString& module)
{
    const QString path = settingsFile(root, module);
    if (!QFileInfo(path).isFile())
        throw FatalError(QStringLiteral("Arquivo de configuração não encontrado: ") + path);

    UpdaterSettings settings;
    const QString aliasPath = aliasesFile(root, module);
    // Both files are needed: one that reads as nothing (empty, binary, cut
    // into lines by CR alone) would send the run on with defaults.
    const IniFile ini(path);
    if (!ini.problem().isEmpty()) throw FatalError(ini.problem());
    NameValueLines lines;
    if (!lines.load(path)) throw FatalError(QStringLiteral("Não foi possível ler o arquivo de configuração: ") + path);
    // The switch is looked up by name alone, without a section, which is why the file is loaded a
    // second time as plain name and value lines. Only the exact value "1" turns hosting on.
    settings.hosted = lines.value(QStringLiteral("MultiAliasWeb")) == QLatin1String("1");
    settings.password = databasePassword(ini, path);
    const IniFile aliases(aliasPath);
    // An unreadable aliases file is fatal in both modes. A readable one with a problem is fatal
    // only for a single installation; a hosted one goes on with the sections that were found.
    if (!aliases.isReadable() || (!settings.hosted && !aliases.problem().isEmpty()))
        throw FatalError(aliases.problem());
    for (const QString& name : aliases.sections())
        settings.aliases.push_back({name, aliases.readString(name, QStringLiteral("ServerName")),
                                    aliases.readString(name, QStringLiteral("UserName"))});
    // Sorting makes a hosted run take its databases in name order, whatever their order in the
    // file.
    std::sort(settings.aliases.begin(), settings.aliases.end(),
              [](const Alias& a, const Alias& b) { return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0; });
    return settings;
}

UpdateRun::UpdateRun(Reporter& reporter, std::vector<ScriptItem> items, QString errorFile, QString root, QString module)
    : reporter_(reporter), items_(std::move(items)), errorFile_(std::move(errorFile)), root_(std::move(root)),
      module_(std::move(module))
{
}

void UpdateRun::updateAlias(Updater& updater, const Alias& alias, const QString& password, RunResult& result)
{
    // Checked before connecting, so that the message can name the alias and the file to correct.
    if (alias.serverName.trimmed().isEmpty())
        throw FatalError(QStringLiteral("Alias ") + alias.name + QStringLiteral(" sem ServerName em ") +
                         aliasesFile(root_, module_));
    db::Connection connection;
    db::Coordinates where;
    where.database = alias.serverName;
    // Without a UserName the default user of Coordinates stays in place.
    if (!alias.userName.isEmpty()) where.user = alias.userName;
    where.password = password;
    try {
        connection.open(where);
    } catch (const db::Error& e) {
        throw FatalError(e.message());
    }
    try {
        const DatabaseResult r = updater.updateDatabase(connection);
        // Tables a version added become readable to the formulas too.
        grantFormulaReading(connection);
        // Counts statements that failed without ending the update. It is added only after the
        // update and the grants have both come through.
        result.failedStatements += r.failedStatements;
        connection.close();
    } catch (...) {
        // Cleaning up may throw as well, for instance on a lost connection. That second error is
        // swallowed so that the bare throw below passes on the one that caused the trouble.
        try {
            connection.rollbackIfActive();
            connection.close();
        } catch (const std::exception&) {
        }
        throw;
    }
}

RunResult UpdateRun::AtualizaBancos()
{
    RunResult result;
    reporter_.status(QStringLiteral("Aguarde... Conectando com o banco de dados"));
    reporter_.setWorking(true);
    reporter_.item(QString());
    reporter_.progress(0, 0);

    Updater updater(reporter_, items_, errorFile_);
    bool hosted = false;
    try {
        const UpdaterSettings settings = readSettings(root_, module_);
        hosted = settings.hosted;
        if (!hosted) {
            // The single mode ignores case, so module Fiscal also finds an alias written FISCAL; a
            // missing alias is fatal.
            auto it = std::find_if(settings.aliases.begin(), settings.aliases.end(),
                                   [&](const Alias& a) { return a.name.compare(module_, Qt::CaseInsensitive) == 0; });
            if (it == settings.aliases.end())
                throw FatalError(QStringLiteral("Alias ") + module_ + QStringLiteral(" não encontrado em ") +
                                 aliasesFile(root_, module_));
            updateAlias(updater, *it, settings.password, result);
        } else {
            for (const Alias& alias : settings.aliases) {
                // The hosted comparison does respect case, and aliases that do not match are
                // skipped without a message. If none matches, the run ends normally with a total
                // of 0.
                if (SomenteLetras(alias.name).trimmed() != module_) continue;
                updateAlias(updater, alias, settings.password, result);
                // Added only after updateAlias returns, so if a later alias fails, the closing
                // message still lists just the finished databases. The single mode adds no name.
                result.updated << alias.name;
            }
        }
        if (hosted) {
            reporter_.message(QStringLiteral("Bancos de Dados Atualizados Total : ") +
                              QString::number(result.updated.size()) + QLatin1Char('\n') +
                              QStringLiteral("Relação de Banco Atualizados :      ") + QLatin1Char('\n') +
                              result.updated.join(QLatin1Char('\n')));
        }
        reporter_.status(QStringLiteral("Sistema ") + module_ + QStringLiteral(" atualizado com êxito"));
        reporter_.setWorking(false);
        // This point can be reached with failed statements behind it; ok is then false although
        // nothing was thrown, so ok and fatal tell different things.
        result.ok = result.failedStatements == 0;
    } catch (const std::exception& e) {
        // The throw skipped the call above, so the working sign is switched off here too.
        reporter_.setWorking(false);
        result.fatal = true;
        result.message = errorMessage(e);
        const QString text = QStringLiteral("Não foi possível atualizar banco de dados. ") + QStringLiteral("\n\n") +
                             result.message;
        reporter_.status(text);
        reporter_.message(text);
        reporter_.message(QStringLiteral("Bancos de Dados Atualizados : ") + result.updated.join(QLatin1Char('\n')));
    }
    return result;
}

}  // namespace fiscal::schema
