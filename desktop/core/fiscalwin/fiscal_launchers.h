#pragma once
// What the fiscal main window hands to the other deliverables: the records
// of the events and contributions libraries, the command lines of the
// import programs, the libraries loaded for one call and freed, the
// invoice-validity warnings after a company choice, the EFD-Reinf folders
// and the refresh of the income-nature table.

#include "fiscalwin/fiscal_records.h"

#include "db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>

namespace fiscal::core {

class TsysControl;
class TsysDataModules;

// ---- Record fields -----------------------------------------------------------

// Days since 1899-12-30, the way dates cross as numbers.
double DateAsDouble(const QDate& date);
QDate DateFromDouble(double value);

// ---- What the launchers read -------------------------------------------------

struct LaunchContext {
    QString root;            // installation root, trailing "/"
    QString server;          // server of the second fiscal connection
    QString database;        // its database text
    bool hostedMode = false;
    QString clientDatabase;  // hosted mode
    QString clientCode;
    bool multiAlias = false;
    QString hostName;        // "HostName"
    QString hostPath;        // "HostPath"
    QString version;
    QString branchTaxNumber;
    int company = 0;
    int branch = 0;
    QDate exercise;          // day 1 of the working month
    QString magneticFolder;  // "DiretorioMagneticos"
};
LaunchContext MakeLaunchContext(TsysControl& control, TsysDataModules& data);

// The database text with its first "server:" removed.
QString DatabaseWithoutServer(const QString& server, const QString& database);

// The installation's files of the other deliverables.
QString QuillonLibraryPath(const QString& root);   // root + "Dll/libQuillon.so"
QString FennickLibraryPath(const QString& root);   // root + "Dll/libFennick.so"
QString TrindleProgramPath(const QString& root);   // root + "Dll/ZoltuTrindle"
QString PelmoraProgramPath(const QString& root);   // root + "Dll/ZoltuPelmora"
QString ReinfFolder(const QString& root);          // root + "ZoltuFiscal/EFD-Reinf"

TDadosFB MakeDadosFB(const LaunchContext& context);
TDadosSPED MakeDadosSPED(const LaunchContext& context);

// Server, database without the server, company, branch, magnetic-files
// folder joined with the client code.
QStringList TrindleArguments(const LaunchContext& context);
// Server, database without the server, company.
QStringList PelmoraArguments(const LaunchContext& context);

// ---- Launchers -----------------------------------------------------------------

// Starts a program without waiting, in its own folder; false when it could
// not start. Replaceable in tests.
using DetachedStarter = std::function<bool(const QString& program, const QStringList& arguments,
                                           const QString& folder)>;
DetachedStarter defaultDetachedStarter();

// Starts the program through the starter under the wait cursor, in the
// folder given (the program's own folder when none is); false when it
// could not start.
bool startProgram(const QString& program, const QStringList& arguments, const DetachedStarter& start,
                  const QString& folder = QString());

// The program of that name in a folder of the system's path, only folders
// given in full: an empty or relative entry (the current folder) is passed
// over. Empty when none holds it.
QString FindOnSystemPath(const QString& name);

// Nothing is shown when the program cannot be started.
bool StartTrindle(const LaunchContext& context, const DetachedStarter& start = defaultDetachedStarter());
bool StartPelmora(const LaunchContext& context, const DetachedStarter& start = defaultDetachedStarter());

// Loads the library for this call only and frees it afterwards. A missing
// library does nothing (false); a missing export is a silent abort.
bool ShowEfdReinf(const LaunchContext& context);
bool ShowSpedContribuicoes(const LaunchContext& context);

// ---- After a company choice ------------------------------------------------------

// The calendar difference between two dates, whichever comes first.
struct CalendarDifference {
    int years = 0;
    int months = 0;
    int days = 0;
};
CalendarDifference CalendarDiff(const QDate& a, const QDate& b);

// The information texts for the validity dates of the output and the
// service invoices (an invalid date or day 0 is unset), in that order.
QStringList InvoiceValidityWarnings(const QDate& today, const QDate& outputValidity, const QDate& serviceValidity);

// Creates the EFD-Reinf folder and its sub-folders when the folder does not
// exist; an existing folder is left as it is.
void CreateReinfFolders(const QString& root);

// ---- Income natures of the withholding events -------------------------------------

// The file the refresh reads: one "code;text;tax" line per row, UTF-8; a
// text holding ";" or a quote is given in double quotes.
QString IncomeNatureFile(const QString& root);  // root + "ZoltuFiscal/natureza_rendimentos.csv"

struct IncomeNature {
    int id = 0;
    QString text;
    QString tax;
};
// Throws std::runtime_error with the user's text for a missing file or a
// malformed line.
std::vector<IncomeNature> ReadIncomeNatures(const QString& fileName);
// Empties NATREND and inserts the rows in one transaction of its own: a
// failure leaves the table as it was. Returns the rows written.
int RefreshIncomeNatures(db::Connection& connection, const std::vector<IncomeNature>& rows);
// "Tabelas Natureza Redndimento R4000 atualizadas com sucesso"
QString IncomeNatureSuccessText();

}  // namespace fiscal::core
