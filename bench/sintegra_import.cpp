// The Sintegra import against the floor of what it must write: a file of N
// records 50 (default 10,000: N/2 invoices of two rates, 17 % and 12 %, half
// entries and half exits, from N/5 persons not yet known) is imported into
// a copy of the tests' schema database through the import's run, and beside
// it, into another copy, the same procedure calls with the same values are
// made directly (SP_INSERT_REPRESENTANTE for each new person,
// SP_INSERT_LANCAMENTO_ENTRADA or _SAIDA for each invoice and
// SP_INSERT_ITEM_ENTRADA or _SAIDA for each of its lines), each prepared
// once, in one transaction. Then the import runs again on a file twice as
// large; each is timed three times, alternately, on fresh databases, the
// best of each kept. The import is held to half the floor's rate, and the larger file to
// at most 2.2 times the time of the smaller.
//
//   sintegra-import-bench [--records N] [--folder DIR]
//
// Prints the rates and ratios; the exit status is 1 below a bar.
#include "bench_cli.h"
#include "db/database.h"
#include "exchange/error_list.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "sintegra/sintegra_import.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace fiscal;
using bench::seconds;

// The SQL texts in importRun and floorRun spell this number out as 96, so a change here has to be
// made there too.
constexpr int kCompany = 96;

// One entry stands for two records 50 in the file and, in the floor, for one posting with two
// items; exit picks the exit tables, procedures and fiscal codes over the entry ones.
struct Invoice {
    QString cnpj;
    int number;
    bool exit;
};

// A CNPJ of its own for each person, with its check digits (the import
// refuses a document of wrong digits).
QString cnpjOf(int person)
{
    // Person 7 becomes the twelve digits 400000000007 before the check digits are put on, so
    // different persons get different documents of equal length.
    return fiscal::test::cnpjComDigitos(QStringLiteral("4%1").arg(person, 11, 10, QLatin1Char('0')));
}

std::vector<Invoice> invoices(int records)
{
    std::vector<Invoice> out;
    // 10,000 records give 5,000 invoices and 2,000 persons: the first 2,000 invoices bring in a
    // new person, the other 3,000 meet a known one. The lower bound of 1 keeps the modulo below
    // from dividing by zero when records is under 5.
    const int persons = std::max(1, records / 5);
    for (int i = 0; i < records / 2; ++i) out.push_back({cnpjOf(i % persons), 1 + i, i % 2 == 1});
    return out;
}

// Pads with zeros on the left but does not cut: 17000 in width 13 gives 0000000017000, while a
// value with more digits than the width would push the later columns of the line out of place.
// Invoice numbers therefore have to stay within six digits, also in the list of double size.
QString field(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Lines of 126 columns at the layout's places.
QByteArray sintegraFile(const std::vector<Invoice>& list)
{
    QByteArray out;
    // The widths are 2, 14, 14, 35, 30, 2, 10, 8, 8 and 3, which add up to 126 before the line
    // end. The period covers March 2024, where the invoices' date of 5 March falls.
    out += "10" "11222333000181" "12345678      " + QByteArray("EMPRESA IMPORTACAO").leftJustified(35, ' ') +
           QByteArray("SALVADOR").leftJustified(30, ' ') + "BA" "0000000000" "20240301" "20240331" "331\r\n";
    for (const Invoice& inv : list) {
        // The two lines of an invoice stand together and differ only in rate and tax; importRun
        // later checks that such a pair became a single posting.
        for (int rate : {17, 12}) {
            const qint64 base = 100000;  // 1000.00
            // Amounts are whole cents, so the division is exact: 100000 at 17 % is 17000, or
            // 170.00, and at 12 % it is 12000. The rate column has two decimals as well, hence
            // 1700 for 17 %.
            const qint64 icms = base * rate / 100;
            QString l = QStringLiteral("50") + inv.cnpj + QStringLiteral("98765").leftJustified(14, u' ') +
                        QStringLiteral("20240305") + QStringLiteral("SP") + QStringLiteral("01") +
                        QStringLiteral("1  ") + field(inv.number, 6) +
                        (inv.exit ? QStringLiteral("5102") : QStringLiteral("1102")) + QStringLiteral("T") +
                        field(base, 13) + field(base, 13) + field(icms, 13) + field(0, 13) + field(0, 13) +
                        field(rate * 100, 4) + QStringLiteral("N");
            out += l.toLatin1() + "\r\n";
        }
    }
    // A whole file ends in its 90 (its totals are not read by the import).
    out += "90" "11222333000181" "12345678      " + QByteArray("50") + field(static_cast<int>(list.size() * 2), 8).toLatin1() +
           QByteArray(85, ' ') + "1\r\n";
    return out;
}

QString freshDatabase(const QString& dir, const QString& name)
{
    const QString file = dir + QLatin1Char('/') + name;
    // QFile::copy does not overwrite, so the copy left by the previous round has to go first. Its
    // connections were local to floorRun or importRun and have ended by then.
    QFile::remove(file);
    if (!QFile::copy(QStringLiteral(FISCAL_TEMPLATE_DIR "/fiscal.fdb"), file))
        throw std::runtime_error("sem o banco modelo " FISCAL_TEMPLATE_DIR "/fiscal.fdb");
    // The copy takes over the template's permissions; a read-only template would otherwise give a
    // database that cannot be written.
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db::Connection c;
    c.open(db::Coordinates{file});
    test::runFixture(c, QStringLiteral("sintegra_import/branch.sql"));
    return file;
}

// The import's run as the dialog makes it.
double importRun(const QString& dir, const QString& database, const QString& file, int records)
{
    // The control, the data modules and the fiscal module are built on one another, so their order
    // of declaration also ensures that the later ones are destroyed first.
    core::TsysControl control{dir};
    control.company = kCompany;
    control.branch = 1;
    control.year = 2024;
    control.month = 4;
    control.user = 1;
    core::TsysDataModules data{control};
    data.TarvelServer().connection().open(db::Coordinates{database});
    core::TsysDataModules_Fiscal fm{data, control};
    // Has to come before the options are filled, since they take their regime from currentRegime.
    fm.LoadCurrentRegime();
    exchange::ErrorList errors;
    sintegra::OpcoesImportacao o;
    o.empresa = kCompany;
    o.filial = 1;
    o.usuario = 1;
    o.regime = fm.currentRegime();
    o.referencia = QDate(2024, 4, 1);
    sintegra::SintegraImport run(data, fm, errors, o);
    sintegra::RetornoImportacao r;
    // Only the run itself is timed. Copying the database, opening the connection and loading the
    // regime stay outside, as the copy and the opening do in floorRun.
    const double s = seconds([&] { r = run.Executa(file); });
    // A run that did not complete has no meaningful time, so it ends the benchmark with the
    // import's message and its error lines.
    if (r.resultado != sintegra::ResultadoImportacao::Concluida) {
        QStringList lines;
        for (const auto& l : errors.linhas()) lines << l.texto;
        throw std::runtime_error((r.mensagem + QLatin1Char(' ') + lines.join(QLatin1Char('|'))).toStdString());
    }
    // Guards against a fast time won by writing too little: 10,000 records must leave 5,000
    // postings, entries and exits counted together. RDB$DATABASE has exactly one row, so the two
    // counts come back as one sum.
    const int postings =
        data.database().selectOne("select (select count(*) from LANCAMENTO_ENTRADA where ID_EMPRESA = 96) + "
                                  "(select count(*) from LANCAMENTO_SAIDA where ID_EMPRESA = 96) from RDB$DATABASE")
            .at(0)
            .toInt();
    if (postings != records / 2) throw std::runtime_error("a importação não gravou um lançamento por nota");
    return s;
}

// The same calls with the same values, nothing else.
double floorRun(const QString& database, const std::vector<Invoice>& list)
{
    db::Connection c;
    c.open(db::Coordinates{database});
    // The transaction, the search for the first free number, the calls and the commit are all
    // inside the measured time.
    return seconds([&] {
        db::ScopedTransaction tx(c);
        QHash<QString, int> persons;
        // Asked once; from here on the numbers are counted locally. A company without persons
        // starts at 1.
        int next = c.selectOne("select coalesce(max(ID_REPRESENTANTE), 0) + 1 from REPRESENTANTE where ID_EMPRESA = 96")
                       .at(0)
                       .toInt();
        const QDateTime now = QDateTime::currentDateTime();
        for (const Invoice& inv : list) {
            // The hash gives 0 for a document it does not hold, which serves as the mark of a new
            // person because numbering starts at 1 or above.
            int person = persons.value(inv.cnpj);
            if (person == 0) {
                person = c.executeProcedure(QStringLiteral("SP_INSERT_REPRESENTANTE"),
                                            {{"PID_EMPRESA", kCompany}, {"PID_REPRESENTANTE", next++}, {"PID_MUNICIPIO", 3500105}, {"PID_REGIME", 996},
                                             {"PRE_RAZAO_SOCIAL", inv.cnpj}, {"PRE_CGC", inv.cnpj}, {"PRE_CPF", QString()},
                                             {"PRE_INSCRICAO_ESTADUAL", QString()}, {"PRE_COMPLEMENTO", QString()},
                                             {"PRE_CEP", QString()}, {"PRE_TELEFONE", QString()},
                                             {"PRE_ENDERECO", QString()}, {"PRE_BAIRRO", QString()}, {"PRE_TIPO", "0"},
                                             {"PID_USUARIO", 1}, {"PDT_UPDATE", now}, {"PRE_CONTRIBUINTE", "S"},
                                             {"PRE_CNPJ_ID", 1}})
                             .at(0)
                             .toInt();
                persons.insert(inv.cnpj, person);
            }
            // The header must agree with the two items below: 1000 + 1000 makes 2000, and 170 +
            // 120 makes the 290 of ICMS.
            const Currency total = Currency::fromUnits(2000);
            db::Params head{{"PID_EMPRESA", kCompany}, {"PID_FILIAL", 1}, {"PID_LANCAMENTO", 0},
                            {"PLA_ESPECIE", "NF"}, {"PLA_SERIE", "1"}, {"PID_REPRESENTANTE", person},
                            {"PLA_VALOR_CONTABIL", total}, {"PLA_TIPO", "1"}, {"PLA_FILIAL", 0}, {"PID_USUARIO", 1},
                            {"PDT_UPDATE", now}, {"PLA_TOT_ICMS", Currency::fromUnits(290)},
                            {"PLA_TOT_SUBST", Currency()}, {"PLA_TOT_IPI", Currency()}, {"PLA_TOT_OUTRO", Currency()},
                            {"PLA_IMPORTACAO", "S"}, {"PID_REMETENTE_DESTINATARIO", 0}, {"PLA_NOTA_CARGA", 0},
                            {"PLA_VALOR_CARGA", Currency()}, {"PLA_SERIE_CARGA", QString()}};
            // An exit carries a range of note numbers, here with both ends equal, and an exit
            // date; an entry has one number and separate dates of issue and entry.
            if (inv.exit) {
                head.emplace_back("PLA_NOTA_FISCAL_INICIAL", inv.number);
                head.emplace_back("PLA_NOTA_FISCAL_FINAL", inv.number);
                head.emplace_back("PLA_SAIDA", QDate(2024, 3, 5));
                head.emplace_back("PID_FORNECEDOR", 0);
                head.emplace_back("PID_CENTRO_CUSTO", 1);
            } else {
                head.emplace_back("PLA_NOTA_FISCAL", inv.number);
                head.emplace_back("PLA_EMISSAO", QDate(2024, 3, 5));
                head.emplace_back("PLA_ENTRADA", QDate(2024, 3, 5));
                head.emplace_back("PLA_MODELO_CARGA", QString());
            }
            // The posting's number is taken from the procedure's first result column, since the
            // header was sent with 0; the items need it to refer to their posting.
            const int id = c.executeProcedure(inv.exit ? QStringLiteral("SP_INSERT_LANCAMENTO_SAIDA")
                                                       : QStringLiteral("SP_INSERT_LANCAMENTO_ENTRADA"),
                                              head)
                               .at(0)
                               .toInt();
            // Same rates in the same order as in sintegraFile. The fiscal code is written with a
            // dot here, 5.102 for the file's 5102, and the tax of 10 times the rate is 1000 at
            // that percentage: 170 for 17.
            for (int rate : {17, 12}) {
                db::Params item{{"PID_EMPRESA", kCompany}, {"PID_FILIAL", 1}, {"PID_LANCAMENTO", id},
                                {"PID_CODIGO_FISCAL", inv.exit ? "5.102" : "1.102"}, {"PID_IMPOSTO", 5},
                                {"PIT_VALOR_BASE", Currency::fromUnits(1000)}, {"PIT_ALIQUOTA", Currency::fromUnits(rate)},
                                {"PIT_VALOR_IMPOSTO", Currency::fromUnits(10 * rate)},
                                {"PIT_VALOR_ISENTAS", Currency()}, {"PIT_VALOR_OUTRAS", Currency()},
                                {"PIT_OBSERVACAO", QString()}, {"PIT_TVA", Currency()},
                                {"PIT_VALOR_ICMS", Currency::fromUnits(10 * rate)}, {"PID_DETALHE_FISCAL", 0},
                                {"PID_CONFIGURACAO_CONTABIL", 1}, {"PID_CUSTO", 1},
                                {"PIT_VALOR_CONTABIL", Currency::fromUnits(1000)}};
                if (inv.exit) {
                    item.emplace_back("PIT_SUB_COFINS", "N");
                    item.emplace_back("PIT_SUB_PIS", "N");
                    item.emplace_back("PIT_SUB_IPI", "S");
                }
                c.executeProcedure(inv.exit ? QStringLiteral("SP_INSERT_ITEM_SAIDA") : QStringLiteral("SP_INSERT_ITEM_ENTRADA"),
                                   item);
            }
        }
        // Committing inside the measured block counts the cost of making the rows permanent.
        tx.commit();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<bench::SizeAndFolder> options =
        bench::sizeAndFolder(app.arguments(), "sintegra-import-bench", "--records", 10000);
    // Status 2 stands for a run that gave no result, apart from the 1 of a missed bar.
    if (!options) return 2;
    int records = options->size;
    const QString folder = options->folder;
    // Rounds down to an even number, as an invoice takes two records: 10,001 becomes 10,000. The
    // minimum of 10 leaves five invoices from two persons.
    records = std::max(10, records / 2 * 2);
    db::useEngineConfig(QStringLiteral(FISCAL_BUILD_FIREBIRD_CONF));
    QTemporaryDir temp;
    // The temporary folder is removed at the end, while files written to a given folder stay
    // there.
    const QString dir = folder.isEmpty() ? temp.path() : folder;
    QDir().mkpath(dir);
    try {
        const std::vector<Invoice> list = invoices(records);
        // Persons double along with the invoices, so the share of new persons is unchanged and
        // only the size differs.
        const std::vector<Invoice> twice = invoices(2 * records);
        const QString file = dir + QStringLiteral("/sintegra.txt");
        const QString file2 = dir + QStringLiteral("/sintegra2.txt");
        for (const auto& [path, l] : {std::pair{file, &list}, std::pair{file2, &twice}}) {
            // The file object ends with each pass of the loop, which closes the file before an
            // import reads it.
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(sintegraFile(*l)) < 0)
                throw std::runtime_error("não foi possível gravar o arquivo de teste");
        }
        // Three rounds, alternately, each on fresh databases; the best of each kept.
        double floorSeconds = 1e30, floor2Seconds = 1e30, importSeconds = 1e30, import2Seconds = 1e30;
        for (int round = 0; round < 3; ++round) {
            // freshDatabase is evaluated as an argument, before floorRun starts its clock, so the
            // copy and the fixture are not counted.
            floorSeconds = std::min(floorSeconds, floorRun(freshDatabase(dir, QStringLiteral("floor.fdb")), list));
            importSeconds = std::min(
                importSeconds, importRun(dir, freshDatabase(dir, QStringLiteral("import.fdb")), file, records));
            floor2Seconds = std::min(floor2Seconds, floorRun(freshDatabase(dir, QStringLiteral("floor2.fdb")), twice));
            import2Seconds = std::min(
                import2Seconds, importRun(dir, freshDatabase(dir, QStringLiteral("import2.fdb")), file2, 2 * records));
        }
        const double floorRate = records / floorSeconds, importRate = records / importSeconds;
        // With equal record counts the ratio comes down to floor time over import time: 2 s
        // against 3 s gives 0.67 and passes. If the double file then takes 6.3 s, growth is 2.10
        // and passes too.
        const double ratio = importRate / floorRate, growth = import2Seconds / importSeconds;
        std::printf("piso (mesmas chamadas): %d registros 50, %.0f registros/s (%.3f s)\n", records, floorRate,
                    floorSeconds);
        std::printf("importação: %d registros 50, %.0f registros/s (%.3f s)\n", records, importRate, importSeconds);
        // The floor's own growth is only printed, not judged; it shows how much of the import's
        // growth the database calls alone account for.
        std::printf("piso: %d registros 50, %.3f s (%.2f vezes o de %d)\n", 2 * records, floor2Seconds,
                    floor2Seconds / floorSeconds, records);
        std::printf("importação: %d registros 50, %.3f s\n", 2 * records, import2Seconds);
        std::printf("razão importação / piso: %.2f (mínimo 0.50)\n", ratio);
        std::printf("tempo de %d / tempo de %d: %.2f (máximo 2.20)\n", 2 * records, records, growth);
        // Both bars must hold, and a value exactly on a bar passes. The unrounded values are
        // compared, so a growth of 2.204 prints as 2.20 and still fails.
        return ratio >= 0.50 && growth <= 2.20 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
