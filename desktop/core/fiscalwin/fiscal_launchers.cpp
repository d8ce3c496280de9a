/*
 * Copies the window's settings into one LaunchContext and derives from it what the outside
 * deliverables need: zeroed records for two shared libraries and positional argument lists for two
 * programs. The libraries run inside this process and are closed after their call, while the
 * programs are started detached through a replaceable starter. Date arithmetic backs both the
 * numeric dates in the records and the validity warnings. The income-nature refresh is a separate
 * path in two steps, which reads and checks the whole file before the table is emptied.
 */
#include "fiscalwin/fiscal_launchers.h"

#include "actions/action_runner.h"
#include "mainwin/main_window.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "table/sys_dataset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <cstring>
#include <dlfcn.h>
#include <optional>
#include <stdexcept>

namespace fiscal::core {

namespace {

// Day 0 of the numeric dates, so 1900-01-01 is 2. An unset date also crosses as 0 and comes back
// as this day, which is why isSet treats it as no date.
const QDate kDateZero(1899, 12, 30);

// A library held for one call.
class OneCallLibrary {
public:
    // RTLD_NOW resolves the library's functions at load, so an unresolved one gives a null handle
    // here instead of ending the process in the middle of the call.
    explicit OneCallLibrary(const QString& path)
        : handle_(::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~OneCallLibrary()
    {
        if (handle_) ::dlclose(handle_);
    }
    OneCallLibrary(const OneCallLibrary&) = delete;
    OneCallLibrary& operator=(const OneCallLibrary&) = delete;
    void* handle() const { return handle_; }

private:
    void* handle_;
};

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

// ---- Record fields -----------------------------------------------------------

double DateAsDouble(const QDate& date)
{
    return date.isValid() ? double(kDateZero.daysTo(date)) : 0.0;
}

QDate DateFromDouble(double value)
{
    // The cast drops the time of day held in the fraction: 45000.75 becomes day 45000, which is
    // 2023-03-15.
    return kDateZero.addDays(qint64(value));
}

// ---- Context -------------------------------------------------------------------

LaunchContext MakeLaunchContext(TsysControl& control, TsysDataModules& data)
{
    LaunchContext c;
    c.root = withSlash(control.rootFolder());
    c.server = data.TarvelConection().server;
    c.database = data.TarvelConection().database;
    c.hostedMode = control.hostedMode;
    c.clientDatabase = control.clientDatabase;
    c.clientCode = control.clientCode;
    c.multiAlias = control.multiAlias;
    c.hostName = control.hostName;
    c.hostPath = control.hostPath;
    c.version = control.version;
    c.branchTaxNumber = control.branchTaxNumber;
    c.company = control.company;
    c.branch = control.branch;
    c.exercise = control.FirstDayOfPeriod();
    c.magneticFolder = control.magneticFolder;
    return c;
}

QString DatabaseWithoutServer(const QString& server, const QString& database)
{
    // With an empty server the prefix would be a bare colon, and the first colon of the database
    // text would be cut out. Otherwise server "srv" turns "srv:/data/f.fdb" into "/data/f.fdb";
    // text without the prefix comes back unchanged.
    if (server.isEmpty()) return database;
    QString result = database;
    const QString prefix = server + QLatin1Char(':');
    const qsizetype at = result.indexOf(prefix);
    if (at >= 0) result.remove(at, prefix.size());
    return result;
}

QString QuillonLibraryPath(const QString& root) { return withSlash(root) + QStringLiteral("Dll/libQuillon.so"); }
QString FennickLibraryPath(const QString& root) { return withSlash(root) + QStringLiteral("Dll/libFennick.so"); }
QString TrindleProgramPath(const QString& root) { return withSlash(root) + QStringLiteral("Dll/ZoltuTrindle"); }
QString PelmoraProgramPath(const QString& root) { return withSlash(root) + QStringLiteral("Dll/ZoltuPelmora"); }
QString ReinfFolder(const QString& root) { return withSlash(root) + QStringLiteral("ZoltuFiscal/EFD-Reinf"); }

TDadosFB MakeDadosFB(const LaunchContext& c)
{
    TDadosFB d;
    // Clears padding and every field not assigned below, so no stray stack bytes cross to the
    // library. It has to come before the setters.
    std::memset(&d, 0, sizeof d);
    QString database = DatabaseWithoutServer(c.server, c.database);
    // Hosted mode wins over multi-alias when both are set; with neither, the connection's own
    // database text is used.
    if (c.hostedMode)
        database = c.clientDatabase;
    else if (c.multiAlias)
        database = c.hostPath;
    // The payroll product's version, the inscription kind and the
    // 13th-salary flag stay zero: the withholding screen reads none of them.
    const QString reinf = ReinfFolder(c.root) + QLatin1Char('/');
    records::SetShortText(d.Server, c.server);
    records::SetShortText(d.Database, database);
    records::SetShortText(d.Schemas, reinf + QStringLiteral("Schemas/"));
    records::SetShortText(d.Envio_Resposta, reinf + QStringLiteral("Envio_Resposta/"));
    records::SetShortText(d.Arq_Quillon, reinf + QStringLiteral("Evento/"));
    records::SetShortText(d.Logs, reinf + QStringLiteral("Logs/"));
    records::SetShortText(d.VersaoFiscal, c.version);
    records::SetShortText(d.Nr_Insc, c.branchTaxNumber);
    d.Exercicio = DateAsDouble(c.exercise);
    return d;
}

TDadosSPED MakeDadosSPED(const LaunchContext& c)
{
    TDadosSPED d;
    std::memset(&d, 0, sizeof d);
    records::SetPaddedShortText(d.Server, c.hostName);
    records::SetPaddedShortText(d.Database, c.hostedMode ? c.clientDatabase : c.hostPath);
    records::SetShortText(d.Nr_Insc, c.branchTaxNumber);
    d.Exercicio = DateAsDouble(c.exercise);
    // The same day crosses twice, as a number and as text: 2024-03-01 gives 45352 above and
    // "01/03/2024" here.
    records::SetShortText(d.DataTexto, c.exercise.toString(QStringLiteral("dd/MM/yyyy")));
    d.TipoSped = tpSpedPisCofis;
    return d;
}

QStringList TrindleArguments(const LaunchContext& c)
{
    // The values go by position, so the order is fixed and an empty one still holds its place. The
    // last two parts are joined with nothing between them: "/mag/" and "17" give "/mag/17".
    return {c.server, DatabaseWithoutServer(c.server, c.database), QString::number(c.company),
            QString::number(c.branch), c.magneticFolder + c.clientCode};
}

QStringList PelmoraArguments(const LaunchContext& c)
{
    return {c.server, DatabaseWithoutServer(c.server, c.database), QString::number(c.company)};
}

// ---- Launchers -----------------------------------------------------------------

DetachedStarter defaultDetachedStarter()
{
    return [](const QString& program, const QStringList& arguments, const QString& folder) {
        // The result tells just whether the process started. Arguments travel as a list without a
        // shell, so blanks in a folder name need no quoting.
        return QProcess::startDetached(program, arguments, folder);
    };
}

bool startProgram(const QString& program, const QStringList& arguments, const DetachedStarter& start,
                  const QString& folder)
{
    WaitCursor cursor;
    // An empty starter counts as a failed start, since calling an empty std::function would throw.
    return start && start(program, arguments, folder.isEmpty() ? QFileInfo(program).absolutePath() : folder);
}

QString FindOnSystemPath(const QString& name)
{
    const QStringList entries = QString::fromLocal8Bit(qgetenv("PATH")).split(u':', Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        if (!QDir::isAbsolutePath(entry)) continue;
        const QFileInfo candidate(QDir(entry).filePath(name));
        // Folders often carry the execute bit too, hence the test for a regular file.
        if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
    }
    return QString();
}

bool StartTrindle(const LaunchContext& context, const DetachedStarter& start)
{
    return startProgram(TrindleProgramPath(context.root), TrindleArguments(context), start);
}

bool StartPelmora(const LaunchContext& context, const DetachedStarter& start)
{
    return startProgram(PelmoraProgramPath(context.root), PelmoraArguments(context), start);
}

namespace {

// Loads the library for one call, finds its export by name and runs it
// with the normal cursor (the library's window is used with it); the
// library is freed when the call returns.
template <typename Fn, typename Call>
bool callOnce(const QString& path, const QString& exportName, const char* failure, const Call& call)
{
    // Held in an optional so that the wait cursor can end before the function does: it covers
    // loading and lookup, and reset() takes it away before the library's window opens.
    std::optional<WaitCursor> cursor(std::in_place);
    OneCallLibrary library(path);
    if (!library.handle()) return false;
    auto show = reinterpret_cast<Fn>(Tdef_sysMain::GetLibraryFunction(exportName, library.handle()));
    cursor.reset();
    try {
        call(show);
    } catch (...) {
        // The library's exception is replaced rather than passed on: its type data and destructor
        // may live in the library, which the unwinding closes. Throwing SilentAbort from the
        // handler destroys the old exception while the library is still loaded.
        qWarning("%s", failure);
        throw SilentAbort();
    }
    return true;
}

}  // namespace

bool ShowEfdReinf(const LaunchContext& context)
{
    const TDadosFB data = MakeDadosFB(context);
    return callOnce<Quillon_ShowFn>(QuillonLibraryPath(context.root), QStringLiteral("Quillon_Show"),
                                    "EFD-Reinf não instalado!!!", [&](Quillon_ShowFn show) {
                                        show(context.company, context.branch, data, tpFiscal, 0, -1);
                                    });
}

bool ShowSpedContribuicoes(const LaunchContext& context)
{
    const TDadosSPED data = MakeDadosSPED(context);
    return callOnce<Sped_ShowFn>(FennickLibraryPath(context.root), QStringLiteral("Sped_Show"),
                                 "Sped não instalado!!!",
                                 [&](Sped_ShowFn show) { show(context.company, context.branch, data); });
}

// ---- After a company choice ------------------------------------------------------

CalendarDifference CalendarDiff(const QDate& a, const QDate& b)
{
    QDate from = a, to = b;
    if (to < from) std::swap(from, to);
    // Counts whole months first, one too many when the day of the month is not reached yet. From
    // 2024-01-31 to 2024-03-01 the count is 2, but two months on is 03-31, so it drops to 1;
    // addMonths then clamps to 02-29, leaving 1 day.
    int months = (to.year() - from.year()) * 12 + (to.month() - from.month());
    if (from.addMonths(months) > to) --months;
    CalendarDifference d;
    d.days = int(from.addMonths(months).daysTo(to));
    d.years = months / 12;
    d.months = months % 12;
    return d;
}

namespace {

bool isSet(const QDate& date)
{
    return date.isValid() && date != kDateZero;
}

void addValidityWarning(QStringList& out, const QDate& today, const QDate& validity, const QString& expired,
                        const QString& remainingEnd)
{
    if (!isSet(validity)) return;
    const CalendarDifference d = CalendarDiff(today, validity);
    // The difference has no direction, so this keeps validities less than four months away on
    // either side. From 2024-05-10, a validity of 2024-08-25 is 3 months and 15 days off and is
    // announced, while 2024-09-10 is 4 months off and is not.
    if (d.years != 0 || d.months > 3) return;
    if (validity <= today)
        out << expired;
    else
        out << QStringLiteral("Faltam exatamente ") + QString::number(d.months) + QStringLiteral(" mes(es) e ")
                   + QString::number(d.days) + remainingEnd;
}

}  // namespace

QStringList InvoiceValidityWarnings(const QDate& today, const QDate& outputValidity, const QDate& serviceValidity)
{
    QStringList out;
    addValidityWarning(out, today, outputValidity, QStringLiteral("A Nota fiscal de saída VENCEU A VALIDADE !"),
                       QStringLiteral(" dia(s) para o término da validade da nota fiscal desta empresa!"));
    addValidityWarning(out, today, serviceValidity,
                       QStringLiteral("A Nota fiscal de serviço VENCEU A VALIDADE !"),
                       QStringLiteral(" dia(s) para o término da validade da nota fiscal de serviço desta empresa!"));
    return out;
}

void CreateReinfFolders(const QString& root)
{
    const QString folder = ReinfFolder(root);
    if (QFileInfo::exists(folder)) return;
    QDir dir;
    dir.mkpath(folder);
    // The first four names must match the paths MakeDadosFB writes into the record. mkpath also
    // makes missing parents, so the order of the list does not matter.
    for (const char* sub : {"Schemas", "Envio_Resposta", "Evento", "Logs", "Schemas/Reinf"})
        dir.mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
}

// ---- Income natures ---------------------------------------------------------------

namespace {

// The fields of one line: a field in double quotes may hold ";" and doubled
// quotes, as the published table writes the texts that need them.
QStringList incomeNatureFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    bool atStart = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && atStart) {
            quoted = true;
            atStart = false;
        } else if (c == u';') {
            fields << field;
            field.clear();
            atStart = true;
        } else {
            field += c;
            atStart = false;
        }
    }
    // The last field has no separator after it. Adding it here means that the list is never empty,
    // which ReadIncomeNatures relies on when it calls last().
    fields << field;
    return fields;
}

}  // namespace

QString IncomeNatureFile(const QString& root)
{
    return withSlash(root) + QStringLiteral("ZoltuFiscal/natureza_rendimentos.csv");
}

std::vector<IncomeNature> ReadIncomeNatures(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(
            QStringLiteral("Arquivo da tabela de natureza de rendimento não encontrado: %1").arg(fileName).toStdString());
    std::vector<IncomeNature> rows;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNumber;
        // Blank lines are counted before they are skipped, so the number in the error text is the
        // line's place in the file.
        if (line.trimmed().isEmpty()) continue;
        const QStringList parts = incomeNatureFields(line);
        bool ok = false;
        const int id = parts.value(0).trimmed().toInt(&ok);
        if (!ok && lineNumber == 1) continue;  // a heading line
        // Everything between the first and last field is text, so an unquoted 5;a;b;IR still gives
        // "a;b". With two fields the middle is empty and the line is refused below, while 5;text;
        // passes with an empty tax.
        const QString text = parts.mid(1, parts.size() - 2).join(QLatin1Char(';')).trimmed();
        if (!ok || parts.size() < 3 || text.isEmpty() || text.size() > 500 || parts.last().trimmed().size() > 30)
            throw std::runtime_error(QStringLiteral("Linha %1 inválida no arquivo %2")
                                         .arg(lineNumber)
                                         .arg(fileName)
                                         .toStdString());
        rows.push_back({id, text, parts.last().trimmed()});
    }
    return rows;
}

int RefreshIncomeNatures(db::Connection& connection, const std::vector<IncomeNature>& rows)
{
    db::Transaction transaction(connection);
    transaction.start();
    try {
        db::Query(transaction, QStringLiteral("DELETE FROM NATREND")).execute();
        db::Query insert(transaction,
                         QStringLiteral("INSERT INTO NATREND (ID_NATREND, NATREND, TRIBUTO) VALUES (:ID, :TEXTO, :TRIBUTO)"));
        for (const IncomeNature& row : rows) {
            insert.bind(QStringLiteral("ID"), row.id)
                .bind(QStringLiteral("TEXTO"), row.text)
                .bind(QStringLiteral("TRIBUTO"), row.tax.isEmpty() ? db::Value() : db::Value(row.tax));
            insert.execute();
        }
        // Committing inside the try sends a failed commit through the rollback as well, and the
        // caller still gets the original exception.
        transaction.commit();
    } catch (...) {
        transaction.rollbackIfActive();
        throw;
    }
    return int(rows.size());
}

QString IncomeNatureSuccessText()
{
    return QStringLiteral("Tabelas Natureza Redndimento R4000 atualizadas com sucesso");
}

}  // namespace fiscal::core
