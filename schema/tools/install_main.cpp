// fiscal-install [--demo-brovik] [--senha-banco] <installation root>: lays
// out a fresh installation, creates its database through the schema engine
// and sets the first supervisor's password (from FISCAL_SUPERVISOR_PASSWORD,
// or asked on the terminal). --demo-brovik also lays out a demonstration
// database of the sibling system Brovik with its Automação settings; a real
// installation uses that system's own database instead. The password of
// the database administrator of a server installation comes from
// FISCAL_DATABASE_PASSWORD, or is asked with --senha-banco, and that of the
// formulas' user from FISCAL_FORMULA_PASSWORD; both are stored encrypted,
// and without them the embedded engine needs none. Whatever the umask,
// the installation ends with the modes of setInstallationModes.
//
// fiscal-install --certificado <file.pfx> <installation root> adds a
// company's certificate to the installation's store, its password asked
// without echo and checked before anything is copied in.
#include "brovik_database.h"
#include "console_reporter.h"
#include "db/stored_password.h"
#include "installation.h"
#include "initial_rights.h"
#include "ini/ini_file.h"
#include "ssl/certificate_store.h"
#include "ssl/password_hash.h"
#include "ssl/secret_box.h"

#ifdef FISCAL_HAVE_FIRST_SUPERVISOR
#include "first_supervisor.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace fiscal::schema;

namespace {

// The seeded group of the first supervisor.
constexpr int kSupervisorGroup = 1;

std::string readHidden(const char* prompt)
{
    std::fprintf(stderr, "%s", prompt);
    std::fflush(stderr);
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fprintf(stderr, "\n");
    return line;
}

// The database administrator's password of a server installation; false
// when it was asked for and not given twice alike.
bool databasePassword(bool ask, QString& password)
{
    const QByteArray fromEnv = qgetenv("FISCAL_DATABASE_PASSWORD");
    if (!fromEnv.isEmpty()) {
        password = QString::fromUtf8(fromEnv);
        return true;
    }
    if (!ask) return true;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string first = readHidden("Senha do administrador do banco de dados (servidor): ");
        if (first.empty()) {
            std::fprintf(stderr, "A senha não pode ficar vazia.\n");
            continue;
        }
        if (first == readHidden("Confirme a senha: ")) {
            password = QString::fromStdString(first);
            return true;
        }
        std::fprintf(stderr, "As senhas não conferem.\n");
    }
    return false;
}

#ifdef FISCAL_HAVE_FIRST_SUPERVISOR

// The login dialog takes no longer password: a supervisor with one could
// never log in, and the new database would be of no use.
void tellTooLong()
{
    std::fprintf(stderr,
                 "A senha do supervisor pode ter no máximo %d caracteres (letras acentuadas contam como dois): "
                 "a tela de acesso não aceita mais.\n",
                 fiscal::ssl::kLoginPasswordMaxBytes);
}

bool supervisorPassword(QString& password)
{
    const QByteArray fromEnv = qgetenv("FISCAL_SUPERVISOR_PASSWORD");
    if (!fromEnv.isEmpty()) {
        password = QString::fromUtf8(fromEnv);
        if (fiscal::ssl::passwordFitsLogin(password)) return true;
        tellTooLong();
        password.fill(u'\0');
        password.clear();
        return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string first = readHidden("Senha do supervisor: ");
        if (first.empty()) {
            std::fprintf(stderr, "A senha não pode ficar vazia.\n");
            continue;
        }
        if (!fiscal::ssl::passwordFitsLogin(QString::fromStdString(first))) {
            tellTooLong();
            continue;
        }
        const std::string second = readHidden("Confirme a senha: ");
        if (first == second) {
            password = QString::fromStdString(first);
            return true;
        }
        std::fprintf(stderr, "As senhas não conferem.\n");
    }
    return false;
}
#endif

// Adds the certificate to the store the library's settings name.
int addCertificate(const QString& pkcs12, const QString& root)
{
    const QString settings = QDir(root).filePath(QStringLiteral("ZoltuFiscal")) + QLatin1Char('/');
    if (!QFileInfo(settings).isDir()) {
        std::fprintf(stderr, "Instalação não encontrada em %s\n", root.toUtf8().constData());
        return 1;
    }
    const fiscal::IniFile quillon(settings + QStringLiteral("Quillon.ini"));
    const fiscal::ssl::CertificateStore store(
        fiscal::ssl::certificateStoreFolder(quillon.readString(QStringLiteral("Certificado"),
                                                               QStringLiteral("PastaCertificados")),
                                            settings),
        fiscal::ssl::secretKeyPath(settings));
    QString password = QString::fromStdString(readHidden("Senha do certificado: "));
    try {
        const QString stored = store.add(pkcs12, password);
        password.fill(u'\0');
        std::fprintf(stdout, "Certificado gravado em %s\n", stored.toUtf8().constData());
        return 0;
    } catch (const fiscal::ssl::Error& e) {
        password.fill(u'\0');
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Nothing made here is writable by others, whatever the caller's umask;
    // the modes the installation needs are then set one by one at the end.
    ::umask(022);
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--certificado")
        return addCertificate(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    bool demoBrovik = false;
    bool askDatabasePassword = false;
    int arg = 1;
    for (; arg < argc - 1; ++arg) {
        const QByteArray option(argv[arg]);
        if (option == "--demo-brovik") demoBrovik = true;
        else if (option == "--senha-banco") askDatabasePassword = true;
        else break;
    }
    if (arg != argc - 1 || QByteArray(argv[arg]).startsWith("--")) {
        std::fprintf(stderr, "uso: fiscal-install [--demo-brovik] [--senha-banco] <pasta da instalação>\n"
                             "     fiscal-install --certificado <arquivo.pfx> <pasta da instalação>\n");
        return 2;
    }
    QString databaseAdminPassword;
    if (!databasePassword(askDatabasePassword, databaseAdminPassword)) {
        std::fprintf(stderr, "Senha do banco de dados não definida.\n");
        return 1;
    }
    const QString root = QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath());

    // The build's Firebird configuration, or the one beside this program.
    QString firebird = QCoreApplication::applicationDirPath() + QStringLiteral("/firebird");
    if (!QFileInfo(firebird + QStringLiteral("/firebird.conf")).isFile())
        firebird = QStringLiteral(FISCAL_BUILD_FIREBIRD_DIR);

    QString error = createLayout(root, firebird);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    // The formulas' user of a server, made there by its administrator.
    QString formulaPassword = qEnvironmentVariable("FISCAL_FORMULA_PASSWORD");
    for (auto [key, secret] : {std::pair{fiscal::db::kDatabasePasswordKey, &databaseAdminPassword},
                               std::pair{fiscal::db::kFormulaPasswordKey, &formulaPassword}}) {
        if (secret->isEmpty()) continue;
        error = storeDatabasePassword(root, QLatin1String(key), *secret);
        secret->fill(u'\0');
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
    }
    fiscal::db::useEngineConfig(QDir(root).filePath(QStringLiteral("Fiscal/firebird")));

    fiscal::db::Coordinates where;
    where.database = installationDatabase(root);
    const bool fresh = !QFileInfo::exists(where.database);

#ifdef FISCAL_HAVE_FIRST_SUPERVISOR
    // Asked before the database exists: a new database is left only with its
    // supervisor's password set, so that a second run never meets a database
    // whose supervisor cannot log in.
    QString password;
    if (fresh && !supervisorPassword(password)) {
        std::fprintf(stderr, "Senha do supervisor não definida.\n");
        return 1;
    }
#endif

    ConsoleReporter reporter;
    error = createAndUpdate(where, reporter, embeddedScripts(),
                            QDir(root).filePath(QStringLiteral("Fiscal/ErroSQL_Ambrel.sql")));
    if (error.isEmpty() && fresh) {
#ifdef FISCAL_HAVE_FIRST_SUPERVISOR
        try {
            fiscal::db::Connection connection;
            connection.open(where);
            setFirstSupervisorPassword(connection, password);
            // The supervisor group reaches every command of a new
            // installation; its members grant the others their rights.
            GrantAllRights(connection, kSupervisorGroup);
            connection.close();
        } catch (const fiscal::db::Error& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
#endif
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "Não foi possível atualizar banco de dados. %s\n", error.toUtf8().constData());
        if (fresh) QFile::remove(where.database);
        return 1;
    }
    if (demoBrovik) {
        error = createBrovikDemo(root, reporter, QDir(root).filePath(QStringLiteral("Fiscal/ErroSQL_Brovik.sql")));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
    }
    error = setInstallationModes(root);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    std::fprintf(stdout, "Instalação pronta em %s\n", root.toUtf8().constData());
    return 0;
}
