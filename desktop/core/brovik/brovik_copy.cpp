/*
 * Copies accountants, municipality codes, companies and branches from the fiscal database to the
 * Brovik one, adding what is absent there. RunBrovikCompanyCopy opens the target through
 * BrovikCoordinates, shows progress and hands both connections to BrovikCompanyCopy, whose
 * CopyCompaniesToBrovik runs the four stages in a fixed order. Each stage reads its fiscal rows
 * first and writes under a BrovikTransaction: one for all accountants, one for all municipalities,
 * then one for each company and each branch. A later run therefore skips what earlier ones
 * committed.
 */
#include "brovik/brovik_copy.h"

#include "actions/action_runner.h"
#include "db/stored_password.h"
#include "dialogs/message_boxes.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"

#include <QApplication>
#include <QProgressDialog>

namespace fiscal::core {

namespace {

using db::Row;
using db::Value;

// Every row the copy writes carries the user the other product reserves
// for rows that came from the fiscal program.
constexpr int kCopyUser = 6;
// The municipality Brovik gives its two standard persons.
constexpr int kStandardPersonMunicipality = 27400;

// Keeps at most width characters: with width 60 a name of 70 loses its last ten, and a shorter one
// is not padded.
QString text(const Row& r, const char* column, int width)
{
    return r.value(QString::fromLatin1(column)).toString().left(width);
}

int integer(const Row& r, const char* column)
{
    return r.value(QString::fromLatin1(column)).toInt();
}

// A db::Error gives its own message(); for another exception what() is read as UTF-8.
QString errorText(const std::exception& e)
{
    if (auto* d = dynamic_cast<const db::Error*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

// A Brovik transaction that is rolled back unless committed: a company or a
// branch is written whole or not at all, so the next run can try it again.
class BrovikTransaction {
public:
    // Starts the transaction at once, so the object's scope is the extent of the transaction.
    // Leaving that scope by an exception runs the destructor and rolls back.
    explicit BrovikTransaction(db::Connection& c) : c_(c) { c_.transaction().start(); }
    ~BrovikTransaction()
    {
        if (!done_) c_.rollbackIfActive();
    }
    void commit()
    {
        c_.transaction().commit();
        // Set only after the commit has returned: if the commit throws, the destructor still rolls
        // back.
        done_ = true;
    }

private:
    db::Connection& c_;
    bool done_ = false;
};

}  // namespace

// Both connections are kept by reference and must outlive the copy. Either callback may be empty,
// as each is tested before it is called.
BrovikCompanyCopy::BrovikCompanyCopy(db::Connection& fiscal, db::Connection& brovik, ErrorSink onCompanyError,
                                     Progress progress)
    : fiscal_(fiscal), brovik_(brovik), onCompanyError_(std::move(onCompanyError)), progress_(std::move(progress))
{
}

void BrovikCompanyCopy::step(const QString& text, int done, int total)
{
    if (progress_) progress_(text, done, total);
}

// Companies must come before branches, because copyBranches passes over a company Brovik does not
// hold. Only a failure inside registerCompany is reported and survived; other errors leave this
// method and end the run, with the transactions committed so far kept.
BrovikCopyResult BrovikCompanyCopy::CopyCompaniesToBrovik()
{
    BrovikCopyResult result;
    result.accountants = copyAccountants();
    copyMunicipalities();
    result.companies = copyCompanies();
    result.branches = copyBranches();
    return result;
}

// Returns one slot for each fiscal accountant, filled or not. When Brovik already has an
// accountant the slots come back unfilled, so the size of the buffer says nothing about how many
// will be written.
std::vector<BrovikAccountant> BrovikCompanyCopy::CollectAccountants()
{
    const std::vector<Row> rows = fiscal_.selectAll(QStringLiteral("SELECT * FROM CONTADOR ORDER BY ID_CONTADOR"));
    std::vector<BrovikAccountant> buffer(rows.size());
    // Brovik's accountants are its own once it has any: the copy only
    // starts an empty table.
    if (!brovik_.selectOne(QStringLiteral("SELECT FIRST 1 ID_CONTADOR FROM CONTADOR")).isEmpty()) return buffer;
    const QDateTime now = QDateTime::currentDateTime();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        BrovikAccountant& a = buffer[i];
        a.id = integer(r, "ID_CONTADOR");
        a.municipality = integer(r, "ID_MUNICIPIO");
        a.user = kCopyUser;
        a.updated = now;
        a.nome = text(r, "CO_NOME", 60);
        a.crc = text(r, "CO_CRC", 15);
        a.cpf = text(r, "CO_CPF", 11);
        a.endereco = text(r, "CO_ENDERECO", 60);
        a.bairro = text(r, "CO_BAIRRO", 60);
        a.complemento = text(r, "CO_COMPLEMENTO", 60);
        a.numero = text(r, "CO_NUMERO", 10);
        a.telefone = text(r, "CO_TELEFONE", 15);
        a.cep = text(r, "CO_CEP", 8);
        a.tipoPessoa = text(r, "CO_TIPO_PESSOA", 1);
        a.cei = text(r, "CO_CEI", 14);
        a.cnpj = text(r, "CO_CNPJ", 14);
    }
    return buffer;
}

// All accountants share one transaction: an insert that fails takes the earlier ones back with it,
// and the exception goes on to the caller. The count returned covers inserted rows only.
int BrovikCompanyCopy::copyAccountants()
{
    const std::vector<BrovikAccountant> buffer = CollectAccountants();
    BrovikTransaction tx(brovik_);
    int added = 0;
    for (const BrovikAccountant& a : buffer) {
        // Passes over the slots CollectAccountants left unfilled, as well as rows without a
        // positive id.
        if (a.id <= 0) continue;
        step(QStringLiteral("Copiando contadores..."), added, static_cast<int>(buffer.size()));
        brovik_.execute(QStringLiteral("INSERT INTO CONTADOR (ID_CONTADOR, ID_MUNICIPIO, CO_NOME, CO_CRC, CO_CPF, "
                                       "CO_ENDERECO, CO_BAIRRO, CO_COMPLEMENTO, CO_NUMERO, CO_TELEFONE, CO_CEP, "
                                       "ID_USUARIO, DT_UPDATE, CO_TIPO_PESSOA, CO_CEI, CO_CNPJ) VALUES (:ID, :MUN, "
                                       ":NOME, :CRC, :CPF, :ENDERECO, :BAIRRO, :COMPLEMENTO, :NUMERO, :TELEFONE, "
                                       ":CEP, :USUARIO, :DT, :TIPO, :CEI, :CNPJ)"),
                        {{"ID", a.id},
                         {"MUN", a.municipality},
                         {"NOME", a.nome},
                         {"CRC", a.crc},
                         {"CPF", a.cpf},
                         {"ENDERECO", a.endereco},
                         {"BAIRRO", a.bairro},
                         {"COMPLEMENTO", a.complemento},
                         {"NUMERO", a.numero},
                         {"TELEFONE", a.telefone},
                         {"CEP", a.cep},
                         {"USUARIO", a.user},
                         // Written as a date: the day of the copy.
                         {"DT", QDateTime(a.updated.date(), QTime(0, 0))},
                         {"TIPO", a.tipoPessoa},
                         {"CEI", a.cei},
                         {"CNPJ", a.cnpj}});
        ++added;
    }
    tx.commit();
    return added;
}

// Only updates: a municipality that Brovik lacks matches no row and is not added. The whole table
// is gone through on each run, and the result carries no count of it.
void BrovikCompanyCopy::copyMunicipalities()
{
    const std::vector<Row> rows =
        fiscal_.selectAll(QStringLiteral("SELECT ID_MUNICIPIO, MU_CODIGO_IBGE FROM MUNICIPIO ORDER BY ID_MUNICIPIO"));
    BrovikTransaction tx(brovik_);
    int done = 0;
    for (const Row& r : rows) {
        // Reports every 500th row, so 1200 rows give reports at 0, 500 and 1000. A report can
        // redraw the dialog, which would be slow for each single update.
        if (done % 500 == 0) step(QStringLiteral("Atualizando municípios..."), done, static_cast<int>(rows.size()));
        brovik_.execute(QStringLiteral("UPDATE MUNICIPIO SET MU_CODIGO_IBGE = :IBGE WHERE ID_MUNICIPIO = :ID"),
                        {{"IBGE", r.value(QStringLiteral("MU_CODIGO_IBGE"))}, {"ID", r.value(QStringLiteral("ID_MUNICIPIO"))}});
        ++done;
    }
    tx.commit();
}

bool BrovikCompanyCopy::BrovikCompanyExists(int company)
{
    return !brovik_.selectOne(QStringLiteral("SELECT ID_EMPRESA FROM EMPRESA WHERE ID_EMPRESA = :E"), {{"E", company}})
                .isEmpty();
}

// The year, FL_EXERCICIO, is not part of the test: one row of any year makes the branch count as
// present.
bool BrovikCompanyCopy::BrovikBranchExists(int company, int branch)
{
    return !brovik_
                .selectOne(QStringLiteral("SELECT FIRST 1 ID_FILIAL FROM FILIAL_DADOS WHERE ID_FILIAL = :F AND "
                                          "ID_EMPRESA = :E"),
                           {{"F", branch}, {"E", company}})
                .isEmpty();
}

// Finds a company that Brovik registered under another id, which the test by id would miss.
bool BrovikCompanyCopy::BrovikCompanyNameExists(const QString& name)
{
    return !brovik_
                .selectOne(QStringLiteral("SELECT FIRST 1 ID_EMPRESA FROM EMPRESA WHERE EM_NOMERAZAO = :N"), {{"N", name}})
                .isEmpty();
}

// Reads the fiscal database, and gives 0 when the company has no settings row there; the caller
// turns 0 into NULL.
int BrovikCompanyCopy::FiscalCompanyAccountant(int company)
{
    const Row r = fiscal_.selectOne(QStringLiteral("SELECT ID_CONTADOR FROM PROPRIEDADE_EMPRESA WHERE ID_EMPRESA = :E"),
                                    {{"E", company}});
    return r.isEmpty() ? 0 : integer(r, "ID_CONTADOR");
}

// Company 1 is left out because its Brovik counterpart serves as the template for charts and
// settings. The existence tests also see companies committed earlier in this loop, so of two
// fiscal companies with the same legal name, the one with the higher id is skipped once the first
// is in.
int BrovikCompanyCopy::copyCompanies()
{
    const std::vector<Row> rows = fiscal_.selectAll(
        QStringLiteral("SELECT ID_EMPRESA, EM_FANTASIA, ID_USUARIO, DT_UPDATE, EM_NOMERAZAO FROM EMPRESA "
                       "WHERE ID_EMPRESA > 1 ORDER BY ID_EMPRESA"));
    int added = 0;
    int done = 0;
    for (const Row& r : rows) {
        // Reported before the work on the row, so five companies give 0 to 4 and the total itself
        // is not reached.
        step(QStringLiteral("Copiando empresas..."), done++, static_cast<int>(rows.size()));
        const int company = integer(r, "ID_EMPRESA");
        if (BrovikCompanyExists(company) || BrovikCompanyNameExists(r.value(QStringLiteral("EM_NOMERAZAO")).toString()))
            continue;
        try {
            // Returns only after its commit. If it throws, its transaction has been rolled back by
            // the time the handler runs, and the company is not counted.
            registerCompany(r);
            ++added;
        } catch (const std::exception& e) {
            // Nothing of the company stays; the next company is copied.
            if (onCompanyError_) onCompanyError_(companyErrorText(errorText(e)));
        }
    }
    return added;
}

// Writes the company row first, then the starting rows that bear its id: two persons, a group with
// its subgroup, and a cost centre. The company keeps the fiscal DT_UPDATE, while the starting rows
// get the time of the copy.
void BrovikCompanyCopy::registerCompany(const Row& r)
{
    const int company = integer(r, "ID_EMPRESA");
    const QDateTime now = QDateTime::currentDateTime();
    BrovikTransaction tx(brovik_);
    brovik_.execute(QStringLiteral("INSERT INTO EMPRESA (ID_EMPRESA, EM_FANTASIA, ID_USUARIO, DT_UPDATE, EM_NOMERAZAO) "
                                   "VALUES (:E, :FANTASIA, :USUARIO, :DT, :RAZAO)"),
                    {{"E", company},
                     {"FANTASIA", r.value(QStringLiteral("EM_FANTASIA"))},
                     {"USUARIO", kCopyUser},
                     {"DT", r.value(QStringLiteral("DT_UPDATE"))},
                     {"RAZAO", r.value(QStringLiteral("EM_NOMERAZAO"))}});
    // The manufacturer and the consumer every Brovik company starts with.
    for (const auto& [id, name, kind] : {std::tuple{3, "FABRICANTE GERAL", "B"}, std::tuple{1, "CONSUMIDOR", "C"}}) {
        // Only the id, the name and RE_TIPO differ between the two persons; the other values are
        // the same for both.
        brovik_.execute(QStringLiteral("INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, RE_NOME, ID_ATIVIDADE, "
                                       "DT_UPDATE, RE_LIMITE_CREDITO, RE_CONTRIBUICAO, RE_TIPO_PESSOA, RE_SITUACAO, "
                                       "ID_USUARIO, ID_MUNICIPIO, RE_TIPO) VALUES (:E, :ID, :NOME, 1, :DT, 0, 'C', 'J', "
                                       "'A', :USUARIO, :MUN, :TIPO)"),
                        {{"E", company},
                         {"ID", id},
                         {"NOME", name},
                         {"DT", now},
                         {"USUARIO", kCopyUser},
                         {"MUN", kStandardPersonMunicipality},
                         {"TIPO", kind}});
    }
    brovik_.execute(QStringLiteral("INSERT INTO GRUPO (ID_EMPRESA, ID_GRUPO, GR_NOME, ID_USUARIO, DT_UPDATE, GR_COMISSAO, "
                                   "ID_PLANO_COMPRA, ID_PLANO_VENDA) VALUES (:E, 1, 'GERAL', :USUARIO, :DT, 0, NULL, NULL)"),
                    {{"E", company}, {"USUARIO", kCopyUser}, {"DT", now}});
    // Belongs to group 1, which the statement before has just created.
    brovik_.execute(QStringLiteral("INSERT INTO SUB_GRUPO (ID_EMPRESA, ID_SUB_GRUPO, ID_GRUPO, ID_USUARIO, SU_NOME, "
                                   "DT_UPDATE, SU_COMISSAO, ID_PLANO_COMPRA, ID_PLANO_VENDA) VALUES (:E, 1, 1, :USUARIO, "
                                   "'GERAL', :DT, 0, NULL, NULL)"),
                    {{"E", company}, {"USUARIO", kCopyUser}, {"DT", now}});
    brovik_.execute(QStringLiteral("INSERT INTO CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, CU_OBSERVACAO, "
                                   "ID_USUARIO, DT_UPDATE, ID_CUSTO_FOLHA) VALUES (:E, 1, 'MIGRACAO', NULL, :USUARIO, "
                                   ":DT, 3)"),
                    {{"E", company}, {"USUARIO", kCopyUser}, {"DT", now}});
    tx.commit();
}

// Copies one row for each branch, that of its latest year. The years come in descending order, so
// with 2023, 2022 and 2021 the first is inserted and BrovikBranchExists then skips the other two.
// Changing the sort order would change which year reaches Brovik.
int BrovikCompanyCopy::copyBranches()
{
    const std::vector<Row> rows = fiscal_.selectAll(
        QStringLiteral("SELECT * FROM FILIAL_DADOS WHERE ID_EMPRESA > 1 ORDER BY ID_EMPRESA, FL_EXERCICIO DESC"));
    // This list feeds the column names, the placeholders and the parameters alike: "FL_CEP" adds
    // ", FL_CEP" and ", :FL_CEP" here and a parameter of that name in the loop. A name added must
    // exist in FILIAL_DADOS of both databases.
    static const char* const kColumns[] = {
        "ID_REGIME",  "ID_INFAZ",      "ID_MUNICIPIO",   "FL_NOME",     "FL_CGC",    "FL_INSCRICAOESTADUAL",
        "FL_TIPO",    "FL_INSCRICAOMUNICIPAL", "FL_RESPONSAVEL", "FL_ENDERECO", "FL_COMPLEMENTO", "FL_CONTATO",
        "FL_BAIRRO",  "FL_CEP",        "FL_TEL",         "FL_FAX",      "FL_MATRIZ"};
    QString columns = QStringLiteral("ID_EMPRESA, ID_FILIAL, FL_EXERCICIO, ID_USUARIO, DT_UPDATE");
    QString values = QStringLiteral(":ID_EMPRESA, :ID_FILIAL, :FL_EXERCICIO, :ID_USUARIO, :DT_UPDATE");
    for (const char* c : kColumns) {
        columns += QStringLiteral(", ") + QLatin1String(c);
        values += QStringLiteral(", :") + QLatin1String(c);
    }
    const QString insertData = QStringLiteral("INSERT INTO FILIAL_DADOS (%1) VALUES (%2)").arg(columns, values);

    int added = 0;
    int done = 0;
    // The rows are sorted by company, so comparing with the previous one is enough to run the
    // company's part once. The query returns ids above 1, so 0 equals none of them.
    int lastCompany = 0;  // none handled yet
    for (const Row& r : rows) {
        step(QStringLiteral("Copiando filiais..."), done++, static_cast<int>(rows.size()));
        const int company = integer(r, "ID_EMPRESA");
        const int branch = integer(r, "ID_FILIAL");
        // Only Brovik's branch data decides: a head office usually bears
        // its company's legal name, and must still be copied.
        if (BrovikBranchExists(company, branch)) continue;
        // A company Brovik does not hold (its legal name was there under
        // another id, or its registration failed in this run) gets no
        // branches, chart or settings there: they would belong to no
        // company, and the next run copies them once the company is in.
        if (!BrovikCompanyExists(company)) continue;
        // Nothing in this loop catches an error: a failing branch is rolled back and ends the run,
        // while the branches before it stay.
        BrovikTransaction tx(brovik_);
        db::Params p{{"ID_EMPRESA", company},
                     {"ID_FILIAL", branch},
                     {"FL_EXERCICIO", r.value(QStringLiteral("FL_EXERCICIO"))},
                     {"ID_USUARIO", kCopyUser},
                     {"DT_UPDATE", r.value(QStringLiteral("DT_UPDATE"))}};
        for (const char* c : kColumns) p.push_back({QString::fromLatin1(c), r.value(QString::fromLatin1(c))});
        brovik_.execute(insertData, p);
        // FILIAL has no year, so a second year of the same branch would insert the same company
        // and branch again; the existence test above prevents that.
        brovik_.execute(QStringLiteral("INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL, ID_USUARIO, DT_UPDATE, "
                                       "ID_FILIAL_CONTABIL) VALUES (:E, :F, :USUARIO, :DT, 1)"),
                        {{"E", company}, {"F", branch}, {"USUARIO", kCopyUser}, {"DT", QDateTime::currentDateTime()}});
        // Reached only when a branch is being added, so a company whose branches are all in Brovik
        // is left as it is. The chart and settings share this branch's transaction and are undone
        // with it.
        if (company != lastCompany) {
            copyCompanyOneRegistrations(company);
            lastCompany = company;
        }
        tx.commit();
        ++added;
    }
    return added;
}

// Opens no transaction of its own: it must be called inside the caller's, whose commit makes the
// rows permanent. Source and target are both Brovik tables; only the accountant comes from the
// fiscal side.
void BrovikCompanyCopy::copyCompanyOneRegistrations(int company)
{
    // A company copied before keeps what it has: the chart of accounts and
    // the settings are copied only when it has none, so a later run that
    // adds a branch neither clashes with their keys nor stops.
    const bool hasChart =
        !brovik_.selectOne(QStringLiteral("SELECT FIRST 1 ID_PLANO FROM PLANO_CONTA WHERE ID_EMPRESA = :E"), {{"E", company}})
             .isEmpty();
    if (!hasChart) {
        const QString chart = QStringLiteral(
            "ID_PLANO, PL_DESCRICAO, PL_COD_ORDEM_PARENTE, PL_COD_ORDEM, PL_GRAU, PL_DEPRECIACAO, PL_SINAL, PL_TAXA, "
            "PL_CORRECAO, ID_PLANO_DEPRECIACAO, PL_TIPO, ID_USUARIO, DT_UPDATE, PL_COD_PERSONALIZADO, ID_FISCAL, "
            "ID_AUTOMACAO, ID_FOLHA, PL_COD_NATUREZA, PL_COD_REFERENCIAL, ID_AGLUTINACAO_CONTA, PL_COD_REFERENCIAL_FCONT");
        // The same column list fills both %1, which keeps source and target columns aligned. The
        // CAST gives the parameter a type, which Firebird cannot infer for a bare parameter in a
        // select list. If company 1 has no chart, no row is inserted and no error arises.
        brovik_.execute(QStringLiteral("INSERT INTO PLANO_CONTA (ID_EMPRESA, %1) SELECT CAST(:E AS INTEGER), %1 FROM "
                                       "PLANO_CONTA WHERE ID_EMPRESA = 1")
                            .arg(chart),
                        {{"E", company}});
    }
    const bool hasSettings =
        !brovik_.selectOne(QStringLiteral("SELECT ID_EMPRESA FROM PROPRIEDADE_EMPRESA WHERE ID_EMPRESA = :E"), {{"E", company}})
             .isEmpty();
    if (hasSettings) return;
    // Every setting column of the table, in its order: the other product
    // adds settings of its own, and company 1's values are copied whole.
    const std::vector<Row> fields = brovik_.selectAll(
        QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) AS NOME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                       "'PROPRIEDADE_EMPRESA' ORDER BY RDB$FIELD_POSITION"));
    QStringList columns;
    for (const Row& f : fields) {
        const QString name = f.value(QStringLiteral("NOME")).toString();
        // The insert names ID_EMPRESA itself, with the new company's value, so it must not occur
        // in the list a second time. The comparison relies on the TRIM in the query, as the
        // catalogue pads names with blanks.
        if (name.compare(QLatin1String("ID_EMPRESA"), Qt::CaseInsensitive) == 0) continue;
        // A name read from the catalogue, quoted as the catalogue holds it.
        columns << u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    const QString list = columns.join(QStringLiteral(", "));
    const long copied = brovik_.execute(QStringLiteral("INSERT INTO PROPRIEDADE_EMPRESA (ID_EMPRESA, %1) SELECT CAST(:E AS "
                                                       "INTEGER), %1 FROM PROPRIEDADE_EMPRESA WHERE ID_EMPRESA = 1")
                                            .arg(list),
                                        {{"E", company}});
    // Company 1 had no settings to copy, so there is no row to receive an accountant.
    if (copied == 0) return;
    const int accountant = FiscalCompanyAccountant(company);
    // The copied row still bears company 1's accountant; it is replaced by the one the fiscal
    // database gives this company, or by NULL when there is none.
    brovik_.execute(QStringLiteral("UPDATE PROPRIEDADE_EMPRESA SET ID_CONTADOR = :C WHERE ID_EMPRESA = :E"),
                    {{"C", accountant > 0 ? Value(accountant) : Value()}, {"E", company}});
}

// The first alias with the name, in any letter case, decides. If its server name is blank the
// search stops and ends in the same error as a missing alias. An alias without a user falls back
// to SYSDBA; host and password come from control.
db::Coordinates BrovikCoordinates(const TsysControl& control, const TsysDataModules& dataModules)
{
    const QString alias = QStringLiteral("Automacao");
    for (const DatabaseAlias& a : dataModules.aliases()) {
        if (a.name.compare(alias, Qt::CaseInsensitive) != 0) continue;
        if (a.serverName.trimmed().isEmpty()) break;
        return db::serverCoordinates(control.hostName, a.serverName.trimmed(),
                                     a.userName.isEmpty() ? QStringLiteral("SYSDBA") : a.userName, control.databasePassword);
    }
    throw db::Error(QStringLiteral("Alias ") + alias + QStringLiteral(" não encontrado em ") + control.aliasesFilePath());
}

void RunBrovikCompanyCopy(TsysControl& control, TsysDataModules& dataModules)
{
    db::Connection brovik;
    {
        WaitCursor cursor;
        // Any error here (no alias, the database out of reach) is shown by
        // the caller's action runner: nothing was copied.
        brovik.open(BrovikCoordinates(control, dataModules));
    }
    std::unique_ptr<QProgressDialog> dialog;
    // Widgets need a QApplication. Under a plain QCoreApplication the dialog stays null and the
    // progress callback returns at once.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        dialog = std::make_unique<QProgressDialog>(QStringLiteral("Sincronizando empresas com a Automação..."),
                                                   QString(), 0, 0, QApplication::activeWindow());
        dialog->setWindowTitle(QStringLiteral("Sicronizar Empresa  Automação"));
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setMinimumDuration(0);
        // The run cannot be cancelled from the dialog. Its range of 0 to 0 shows a busy bar until
        // the first step sets a maximum.
        dialog->setCancelButton(nullptr);
        dialog->show();
    }
    // The progress callback holds the dialog pointer by reference, so the pointer is declared
    // before the copy and lives longer.
    BrovikCompanyCopy copy(dataModules.database(), brovik, [](const QString& message) { ShowErrorMessage(message); },
                           [&dialog](const QString& step, int done, int total) {
                               if (!dialog) return;
                               dialog->setLabelText(step);
                               // A maximum of 0 would bring back the busy bar, so it is at least
                               // 1, and the value is held within it: done 3 of 10 shows 3, and a
                               // total of 0 would show 0 of 1.
                               dialog->setMaximum(std::max(total, 1));
                               dialog->setValue(std::min(done, std::max(total, 1)));
                               // The copy occupies the thread of the user interface, so pending
                               // events are handled here to repaint the dialog. Application
                               // modality keeps user input away from the other windows meanwhile.
                               QCoreApplication::processEvents();
                           });
    BrovikCopyResult result;
    {
        WaitCursor cursor;
        result = copy.CopyCompaniesToBrovik();
    }
    // Removes the modal dialog before the closing message appears. An exception from the copy
    // bypasses this line, and unwinding destroys the dialog instead.
    dialog.reset();
    brovik.close();
    // The figures count records added in this run, so a repeat with nothing new reports zeros.
    // Companies that failed were shown one by one through the error callback and are not in the
    // totals.
    ShowInfoMessage(QStringLiteral("Sincronização concluída: %1 contador(es), %2 empresa(s) e %3 filial(is) incluídos.")
                        .arg(result.accountants)
                        .arg(result.companies)
                        .arg(result.branches));
}

}  // namespace fiscal::core
