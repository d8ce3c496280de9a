// The test host as a program of its own, without an application object, as
// the payroll product calls the library:
//
//   quillon_host <libQuillon.so> <module> <server> <database> <yyyy-mm-dd> [13]
//
// The boxes are answered by scripted messages: their number is printed,
// then their texts (which may hold line breaks). Exits
// 0 when the call returned and left no application object behind.
//
//   quillon_host --criar-banco-folha <database.fdb> [--semente]
//
// makes a stand-in payroll database at that path (a new file, embedded) for
// a manual try of the payroll screen, with the seeded month of the tests
// when --semente is given. Exits 0 when it was made, 5 when not (the
// reason on the error output; no file is left behind).
#include "quillon_host.h"

#include "console_reporter.h"
#include "db/engine_config.h"
#include "dialogs/message_boxes.h"
#include "payroll_database.h"
#include "payroll_seed.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <exception>

namespace {

int criarBancoFolha(const QString& path, bool semente)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(file)) {
        std::fprintf(stderr, "O arquivo %s já existe; o banco da folha não foi criado.\n", file.toUtf8().constData());
        return 5;
    }
    fiscal::db::useFirstEngineConfig({QStringLiteral(FISCAL_BUILD_FIREBIRD_DIR)});
    fiscal::db::Coordinates where;
    where.database = file;
    fiscal::schema::ConsoleReporter reporter;
    QString error = fiscal::schema::createPayrollDatabase(where, reporter, QString());
    if (error.isEmpty() && semente) {
        try {
            fiscal::db::Connection connection;
            connection.open(where);
            connection.startTransactionIfNone();
            fiscal::test::runFixture(connection, QString::fromLatin1(fiscal::test::payroll::kSeed));
            connection.commitIfActive();
        } catch (const fiscal::db::Error& e) {
            error = QStringLiteral("Semente do banco da folha: ") + e.message();
        } catch (const std::exception& e) {
            error = QStringLiteral("Semente do banco da folha: ") + QString::fromLocal8Bit(e.what());
        }
        if (!error.isEmpty()) QFile::remove(file);
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 5;
    }
    std::printf("%s\n", file.toUtf8().constData());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--criar-banco-folha") {
        const bool semente = argc == 4 && QByteArray(argv[3]) == "--semente";
        if (argc > 4 || (argc == 4 && !semente)) {
            std::fprintf(stderr, "uso: %s --criar-banco-folha <banco.fdb> [--semente]\n", argv[0]);
            return 2;
        }
        return criarBancoFolha(QString::fromLocal8Bit(argv[2]), semente);
    }
    if (argc < 6) {
        std::fprintf(stderr,
                     "uso: %s <biblioteca> <modulo> <servidor> <banco> <aaaa-mm-dd> [13]\n"
                     "     %s --criar-banco-folha <banco.fdb> [--semente]\n",
                     argv[0], argv[0]);
        return 2;
    }
    fiscal::core::ScriptedMessages messages;
    fiscal::core::ScopedMessagePresenter presenter(messages);
    fiscal::test::QuillonCall call;
    call.modulo = std::atoi(argv[2]);
    call.server = QString::fromLocal8Bit(argv[3]);
    call.database = QString::fromLocal8Bit(argv[4]);
    call.exercicio = fiscal::test::quillonDate(QDate::fromString(QString::fromLatin1(argv[5]), Qt::ISODate));
    call.decimo13 = argc > 6 && QByteArray(argv[6]) == "13";
    QString error;
    if (!fiscal::test::callQuillon(QString::fromLocal8Bit(argv[1]), call, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 3;
    }
    if (QCoreApplication::instance()) {
        std::fprintf(stderr, "o objeto de aplicação sobreviveu à chamada\n");
        return 4;
    }
    std::printf("%zu\n", messages.shown().size());
    for (const auto& shown : messages.shown()) std::printf("%s\n", shown.text.toUtf8().constData());
    return 0;
}
