#include "update_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#ifdef FISCAL_HAVE_INI
#include "ini/ini_file.h"
#endif

namespace fiscal::schema {

namespace {

#ifndef FISCAL_HAVE_INI
// Minimal reading of the profile files until the shared INI class is in the
// build: sections and keys without regard to case, first match wins.
struct Profile {
    struct Entry { QString section, key, value; };
    std::vector<Entry> entries;
    QStringList lines;
    bool read(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return false;
        lines = splitLines(QString::fromUtf8(f.readAll()));
        QString section;
        for (const QString& raw : lines) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                section = line.mid(1, line.size() - 2).trimmed();
                continue;
            }
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq <= 0 || line.startsWith(QLatin1Char(';'))) continue;
            entries.push_back({section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
        }
        return true;
    }
    QStringList sections() const
    {
        QStringList names;
        for (const QString& raw : lines) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                const QString name = line.mid(1, line.size() - 2).trimmed();
                if (!names.contains(name, Qt::CaseInsensitive)) names << name;
            }
        }
        return names;
    }
    QString readString(const QString& section, const QString& key, const QString& def = {}) const
    {
        for (const Entry& e : entries)
            if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
        return def;
    }
    // name=value lines regardless of sections, value as written.
    QString lineValue(const QString& name) const
    {
        for (const QString& line : lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
        }
        return {};
    }
};
#endif

QString errorMessage(const std::exception& e)
{
    if (auto* d = dynamic_cast<const db::Error*>(&e)) return d->message();
    if (auto* f = dynamic_cast<const FatalError*>(&e)) return f->message();
    return QString::fromLocal8Bit(e.what());
}

}  // namespace

QString installationRoot()
{
    QDir dir = QDir::current();
    dir.cdUp();
    return dir.absolutePath();
}

QString settingsFile(const QString& root, const QString& module)
{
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
#ifdef FISCAL_HAVE_INI
    NameValueLines lines;
    if (!lines.load(path)) throw FatalError(QStringLiteral("Não foi possível ler o arquivo de configuração: ") + path);
    settings.hosted = lines.value(QStringLiteral("MultiAliasWeb")) == QLatin1String("1");
    const IniFile ini(path);
    settings.password = ini.readString(QLatin1String(kPasswordSection), QLatin1String(kPasswordKey),
                                       QLatin1String(kDefaultPassword));
    const IniFile aliases(aliasPath);
    if (!aliases.isReadable())
        throw FatalError(QStringLiteral("Não foi possível ler o arquivo de aliases: ") + aliasPath);
    for (const QString& name : aliases.sections())
        settings.aliases.push_back({name, aliases.readString(name, QStringLiteral("ServerName")),
                                    aliases.readString(name, QStringLiteral("UserName"))});
#else
    Profile ini;
    if (!ini.read(path)) throw FatalError(QStringLiteral("Não foi possível ler o arquivo de configuração: ") + path);
    settings.hosted = ini.lineValue(QStringLiteral("MultiAliasWeb")) == QLatin1String("1");
    settings.password = ini.readString(QLatin1String(kPasswordSection), QLatin1String(kPasswordKey),
                                       QLatin1String(kDefaultPassword));
    Profile aliases;
    if (QFileInfo::exists(aliasPath) && !aliases.read(aliasPath))
        throw FatalError(QStringLiteral("Não foi possível ler o arquivo de aliases: ") + aliasPath);
    for (const QString& name : aliases.sections())
        settings.aliases.push_back({name, aliases.readString(name, QStringLiteral("ServerName")),
                                    aliases.readString(name, QStringLiteral("UserName"))});
#endif
    std::sort(settings.aliases.begin(), settings.aliases.end(),
              [](const Alias& a, const Alias& b) { return a.name < b.name; });
    return settings;
}

UpdateRun::UpdateRun(Reporter& reporter, std::vector<ScriptItem> items, QString errorFile, QString root, QString module)
    : reporter_(reporter), items_(std::move(items)), errorFile_(std::move(errorFile)), root_(std::move(root)),
      module_(std::move(module))
{
}

void UpdateRun::updateAlias(Updater& updater, const Alias& alias, const QString& password, RunResult& result)
{
    if (alias.serverName.trimmed().isEmpty())
        throw FatalError(QStringLiteral("Alias ") + alias.name + QStringLiteral(" sem ServerName em ") +
                         aliasesFile(root_, module_));
    db::Connection connection;
    db::Coordinates where;
    where.database = alias.serverName;
    if (!alias.userName.isEmpty()) where.user = alias.userName;
    where.password = password;
    try {
        connection.open(where);
    } catch (const db::Error& e) {
        throw FatalError(e.message());
    }
    try {
        const DatabaseResult r = updater.updateDatabase(connection);
        result.failedStatements += r.failedStatements;
        connection.close();
    } catch (...) {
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
            auto it = std::find_if(settings.aliases.begin(), settings.aliases.end(),
                                   [&](const Alias& a) { return a.name.compare(module_, Qt::CaseInsensitive) == 0; });
            if (it == settings.aliases.end())
                throw FatalError(QStringLiteral("Alias ") + module_ + QStringLiteral(" não encontrado em ") +
                                 aliasesFile(root_, module_));
            updateAlias(updater, *it, settings.password, result);
        } else {
            for (const Alias& alias : settings.aliases) {
                if (SomenteLetras(alias.name).trimmed() != module_) continue;
                updateAlias(updater, alias, settings.password, result);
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
        result.ok = result.failedStatements == 0;
    } catch (const std::exception& e) {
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
