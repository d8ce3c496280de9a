#pragma once
// The copy of the fiscal companies, branches and accountants into the
// database of Brovik, the sibling business system, with the least that
// system needs to start working with a company: a product group and
// sub-group, a cost centre, the two standard persons, and the chart of
// accounts and settings of its own company 1. One-way, and it only adds.

#include "db/database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace fiscal::core {

class TsysControl;
class TsysDataModules;

// One accountant as the copy takes it: the texts cut to Brovik's widths.
struct BrovikAccountant {
    int id = 0;
    int municipality = 0;
    int user = 6;
    QDateTime updated;
    QString nome, crc, cpf, endereco, bairro, complemento, numero, telefone, cep, tipoPessoa, cei, cnpj;
};

// What a run added.
struct BrovikCopyResult {
    int accountants = 0;
    int companies = 0;
    int branches = 0;
};

class BrovikCompanyCopy {
public:
    // Shown for a company whose registration failed; the copy goes on.
    using ErrorSink = std::function<void(const QString&)>;
    // Told the step being done (a text for the progress dialog), the count
    // done and the count to do in the step.
    using Progress = std::function<void(const QString& step, int done, int total)>;

    BrovikCompanyCopy(db::Connection& fiscal, db::Connection& brovik, ErrorSink onCompanyError, Progress progress = {});

    // The whole copy. A failure other than a company's registration stops
    // it and passes on; what was committed before stays.
    BrovikCopyResult CopyCompaniesToBrovik();

    // One slot per fiscal accountant, filled only when Brovik has none yet
    // (otherwise every slot stays empty, id 0).
    std::vector<BrovikAccountant> CollectAccountants();
    bool BrovikCompanyExists(int company);
    bool BrovikBranchExists(int company, int branch);
    bool BrovikCompanyNameExists(const QString& name);
    int FiscalCompanyAccountant(int company);

    static QString companyErrorText(const QString& error) { return QStringLiteral("Erro ao Gravar Empresa :") + error; }

private:
    int copyAccountants();
    void copyMunicipalities();
    int copyCompanies();
    int copyBranches();
    void registerCompany(const db::Row& company);
    void copyCompanyOneRegistrations(int company);
    void step(const QString& text, int done, int total);

    db::Connection& fiscal_;
    db::Connection& brovik_;
    ErrorSink onCompanyError_;
    Progress progress_;
};

// Where the Brovik database is: the "ServerName" of the alias "Automacao"
// of aliases.ini on the settings' host, with the alias's user (SYSDBA
// when it names none) and the database password of the settings. An
// unknown alias throws a db::Error naming it.
db::Coordinates BrovikCoordinates(const TsysControl& control, const TsysDataModules& dataModules);

// The utilities entry: the wait cursor and a progress dialog over the copy,
// the errors shown, and at the end how many rows of each kind it added.
void RunBrovikCompanyCopy(TsysControl& control, TsysDataModules& dataModules);

}  // namespace fiscal::core
