// One user posting entry documents, as a process of its own, for the tests
// and the benchmark of several users on one database. Each document is typed
// on the entry form and saved through the base form's save, exactly as the
// entry window does it.
//
//   entry_writer prepare <database>
//       the company, branch, supplier and regime of the postings, and every
//       month of 2024 assessed ("2");
//   entry_writer post <database> <writer> <count> [--lock-timeout <s>]
//       <count> documents numbered <writer> * 100000 + 1, 2, ... into
//       March 2024; one line "gravado <number> <id> <lines>" per committed
//       document, then "conflitos <n>", "falhas <n>", "tempo_ms <n>" (from the
//       first document to the last) and "conexao_ms <n>" (the connection).
//
// A database with a host ("127.0.0.1/3050:/path") reads its SYSDBA password
// from the first line of the standard input.
#include "entries/entry_form.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "forms/form_audit.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "entry_company_rows.h"
#include "table/sys_sql.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace fiscal;
using namespace fiscal::core;
using namespace fiscal::movements;

namespace {

// Beside the entry company: the CFOP the writers post with and its
// accounting configuration.
const char* const kFixture[] = {
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('1.102', 'COMPRA PARA COMERCIALIZACAO', '00', 'E') MATCHING (ID_CODIGO_FISCAL)",
    "INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, "
    "ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) "
    "VALUES (91, '1.102', 2, 1, 1, 1, 1, 'PADRAO')",
};

struct Answers : EntryPostingAsker {
    bool redoMismatchedCfop(const TaxLine&) override { return false; }
    std::optional<int> fiscalDetail(const TaxInfo&, const TaxLine&) override { return 0; }
    std::optional<SubstitutionValues> substitution(const TaxInfo&, const TaxLine&,
                                                   const SubstitutionValues& prepared) override
    {
        return prepared;
    }
    bool redoInstalments() override { return false; }
    void message(const QString&) override {}
};

int usage()
{
    std::fprintf(stderr, "uso: entry_writer prepare <banco> | post <banco> <escritor> <quantidade> "
                         "[--lock-timeout <segundos>]\n");
    return 2;
}

db::Coordinates coordinatesOf(const QString& database)
{
    db::Coordinates c{database};
    // A host before the path (not a drive letter): a server, whose password
    // comes on the input.
    const int colon = static_cast<int>(database.indexOf(u':'));
    if (colon > 1) {
        std::string line;
        std::getline(std::cin, line);
        c.password = QString::fromStdString(line).trimmed();
    }
    return c;
}

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("FIREBIRD", FISCAL_BUILD_FIREBIRD_CONF, 0);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string runtime = "/tmp/fiscal-runtime-" + std::to_string(::getuid());
        ::mkdir(runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return usage();
    const QString mode = args.at(1);
    const QString database = args.at(2);

    QTemporaryDir work;
    TsysControl control{work.path()};
    control.company = 91;
    control.branch = 1;
    control.year = 2024;
    control.month = 3;
    control.user = 1;
    TsysDataModules data{control};
    QElapsedTimer connecting;
    connecting.start();
    try {
        data.TarvelServer().connection().open(coordinatesOf(database));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sem conexão: %s\n", e.what());
        return 1;
    }
    const qint64 connectionMs = connecting.elapsed();
    db::Connection& db = data.database();

    if (mode == QLatin1String("prepare")) {
        try {
            db.startTransactionIfNone();
            for (const char* s : test::kEntryCompanyRows) db.execute(QString::fromUtf8(s));
            for (const char* s : kFixture) db.execute(QString::fromUtf8(s));
            for (int month = 1; month <= 12; ++month)
                db.executeProcedure(QStringLiteral("SP_SITUACAO_APURACAO"), {{"PID_EMPRESA", 91},
                                                                             {"PID_FILIAL", 1},
                                                                             {"PEXERCICIO", QDate(2024, month, 1)},
                                                                             {"PST_APURADO", "2"},
                                                                             {"POPERACAO", "U"}});
            db.commitIfActive();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (mode != QLatin1String("post") || args.size() < 5) return usage();
    bool ok1 = false, ok2 = false;
    const int writer = args.at(3).toInt(&ok1);
    const int count = args.at(4).toInt(&ok2);
    if (!ok1 || !ok2 || writer < 1 || writer > 9999 || count < 0) return usage();
    control.lockTimeoutSeconds = 5;  // as Fiscal.ini has it unless told otherwise
    if (args.size() >= 7 && args.at(5) == QLatin1String("--lock-timeout")) {
        bool ok = false;
        control.lockTimeoutSeconds = args.at(6).toInt(&ok);
        if (!ok || control.lockTimeoutSeconds < 0) return usage();
    }

    TsysDataModules_Fiscal fm{data, control};
    DataModuleAuditLog audit{data};
    EntryRunState run;
    Answers answers;
    int conflicts = 0, failures = 0;
    QElapsedTimer clock;
    clock.start();
    try {
        fm.LoadCurrentRegime();
        EntryForm form(FormContext{&db, &control, &audit, work.path()}, true, 31, fm, run);
        form.Initialize();
        form.setAsker(&answers);
        // Every round that failed on a lock or update conflict is counted,
        // whether or not the save paused before the next one.
        form.pause = [&](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
        form.onConflict = [&] { ++conflicts; };
        for (int i = 1; i <= count; ++i) {
            const int number = writer * 100000 + i;
            form.acNew();
            TSysTable& t = form.defTable;
            t.fieldByName("ID_REPRESENTANTE").setValue(8);
            t.fieldByName("LA_ESPECIE").setValue("NF");
            t.fieldByName("LA_SERIE").setValue("1");
            t.fieldByName("LA_NOTA_FISCAL").setValue(number);
            t.fieldByName("LA_EMISSAO").setValue(QDate(2024, 3, 17));
            t.fieldByName("LA_ENTRADA").setValue(QDate(2024, 3, 20));
            TaxLine line;
            line.taxId = 5;
            line.cfop = QStringLiteral("1.102");
            line.base = Currency::fromUnits(100 + i % 50);
            line.rate = Currency::fromUnits(18);
            if (!form.PostLine(line, -1)) throw std::runtime_error("linha recusada");
            form.lines().discardOpenLine();
            const int lines = static_cast<int>(form.lines().lines().size());
            try {
                form.SaveRecord();
            } catch (const SilentAbort&) {
                // The record stays in edit, as the window leaves it: this
                // user stops here.
                ++failures;
                for (const auto& e : form.defTable.errors())
                    std::fprintf(stderr, "documento %d: %s\n", number, e.message.toUtf8().constData());
                break;
            }
            std::printf("gravado %d %d %d\n", number, form.LastInsertedId(), lines);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("conflitos %d\nfalhas %d\ntempo_ms %lld\nconexao_ms %lld\n", conflicts, failures,
                static_cast<long long>(clock.elapsed()), static_cast<long long>(connectionMs));
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
