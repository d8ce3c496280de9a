/*
 * Runs a private Firebird process for the tests as a child of the test program. start() makes a
 * temporary folder and a password, then in each attempt picks a port, writes the configuration,
 * has a helper create the security database, forks, executes the server and polls the port until a
 * connection is accepted. The methods share folder_, password_, port_ and pid_: the configuration
 * needs the first and third set, the helper needs the written configuration, and a pid_ above zero
 * marks the server as running. stop() ends the process group and reaps the child.
 */
#include "firebird_server.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef FISCAL_FIREBIRD_ENGINE_DIR
#define FISCAL_FIREBIRD_ENGINE_DIR "/usr/lib/x86_64-linux-gnu/firebird/3.0"
#endif
#ifndef FISCAL_MAKE_SERVER_SECURITY
#define FISCAL_MAKE_SERVER_SECURITY ""
#endif

namespace fiscal::test {
namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(("Servidor Firebird de teste: " + text).toStdString());
}

// A port nobody listens on now; the server binds it a moment later, and a
// port taken in between makes start() try again with another.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) fail(QStringLiteral("não foi possível abrir um socket"));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to choose an unused port; getsockname() then reads the choice back.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    if (port == 0) fail(QStringLiteral("nenhuma porta livre em 127.0.0.1"));
    return port;
}

// Probes with a plain TCP connection that is closed at once. No Firebird protocol is spoken, so
// true means only that something listens on the port.
bool accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        fail(QStringLiteral("não foi possível gravar ") + path);
}

// The 56 characters (24 lower case, 24 upper case, 8 digits) leave out l, o, I, O, 0 and 1.
// bounded(56) yields 0 to 55, so a change of the list must change that number too. The helper
// accepts only 8 to 32 letters and digits, which these 24 satisfy.
QString randomPassword()
{
    static const char digits[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString p;
    for (int i = 0; i < 24; ++i) p += QChar::fromLatin1(digits[QRandomGenerator::system()->bounded(56)]);
    return p;
}

}  // namespace

FirebirdServer::FirebirdServer() = default;

FirebirdServer::~FirebirdServer()
{
    stop();
}

QString FirebirdServer::serverBinary()
{
    // A variable that is set but empty counts as unset.
    const QByteArray env = qgetenv("FISCAL_FIREBIRD_SERVER");
    return env.isEmpty() ? QStringLiteral("/usr/sbin/firebird") : QString::fromLocal8Bit(env);
}

db::Coordinates FirebirdServer::coordinates(const QString& path) const
{
    db::Coordinates c;
    c.database = QStringLiteral("127.0.0.1/%1:%2").arg(port_).arg(QFileInfo(path).absoluteFilePath());
    c.user = QStringLiteral("SYSDBA");
    c.password = password_;
    return c;
}

void FirebirdServer::writeConfiguration()
{
    const QString dir = folder_->path();
    const QString engine = QStringLiteral(FISCAL_FIREBIRD_ENGINE_DIR);
    // Only 127.0.0.1 and the run's port; users in the run's own security
    // database; locks in the run's folder, apart from every other engine.
    writeFile(dir + QStringLiteral("/firebird.conf"),
              QStringLiteral("# Written by the tests: a server of this run only.\n"
                             "ServerMode = Super\n"
                             "RemoteBindAddress = 127.0.0.1\n"
                             "RemoteServicePort = %1\n"
                             "SecurityDatabase = %2/security3.fdb\n"
                             "AuthServer = Srp\n"
                             "AuthClient = Srp\n"
                             "UserManager = Srp\n"
                             "WireCrypt = Enabled\n"
                             "UdfAccess = None\n"
                             "ExternalFileAccess = None\n")
                  .arg(port_)
                  .arg(dir)
                  .toUtf8());
    // A file the engine's folder lacks is skipped without an error; only a failed copy ends the
    // start.
    for (const char* f : {"plugins.conf", "firebird.msg"}) {
        const QString source = engine + u'/' + QLatin1String(f);
        const QString target = dir + u'/' + QLatin1String(f);
        if (QFileInfo::exists(source) && !QFileInfo::exists(target) && !QFile::copy(source, target))
            fail(QStringLiteral("não foi possível copiar ") + source);
    }
    // The same rule as the build's folder: plugins may be a link, intl
    // must hold real copies.
    if (!QFileInfo::exists(dir + QStringLiteral("/plugins")) &&
        !QFile::link(engine + QStringLiteral("/plugins"), dir + QStringLiteral("/plugins")))
        fail(QStringLiteral("não foi possível ligar os plugins de ") + engine);
    QDir().mkpath(dir + QStringLiteral("/intl"));
    for (const QFileInfo& f : QDir(engine + QStringLiteral("/intl")).entryInfoList(QDir::Files)) {
        const QString target = dir + QStringLiteral("/intl/") + f.fileName();
        if (!QFileInfo::exists(target) && !QFile::copy(f.absoluteFilePath(), target))
            fail(QStringLiteral("não foi possível copiar ") + f.absoluteFilePath());
    }
    // FIREBIRD_LOCK names this folder for the helper and for the server, so it is made before
    // either starts.
    QDir().mkpath(dir + QStringLiteral("/lock"));
}

void FirebirdServer::makeSecurityDatabase()
{
    // The embedded engine of another process, pointed at the run's folder,
    // creates the security database and its SYSDBA; the password goes on
    // the helper's input, never on a command line.
    const QString helper = QStringLiteral(FISCAL_MAKE_SERVER_SECURITY);
    if (helper.isEmpty() || !QFileInfo(helper).isExecutable())
        fail(QStringLiteral("o programa que cria a base de segurança não existe: ") + helper);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), folder_->path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), folder_->path() + QStringLiteral("/lock"));
    p.setProcessEnvironment(env);
    // With both streams merged, readAll() below puts the helper's error output into the exception.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(helper, {folder_->path() + QStringLiteral("/security3.fdb")});
    if (!p.waitForStarted(10000)) fail(QStringLiteral("não foi possível iniciar ") + helper);
    // The helper reads one line, so the newline ends the password.
    p.write(password_.toUtf8() + '\n');
    p.closeWriteChannel();
    // The order matters: exit status and code mean something only once waitForFinished() has seen
    // the end. A timeout, a crash and a non-zero code all end in the same message.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(QStringLiteral("a base de segurança não foi criada: ") + QString::fromLocal8Bit(p.readAll()));
}

// An unreadable file gives an empty string, not an error, as the text only fills out the message
// of a failed start.
QString FirebirdServer::serverOutput() const
{
    QFile f(folder_->path() + QStringLiteral("/server.out"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
}

// The count covers the sleeps only: 20000 ms makes up to 400 rounds of 50 ms, plus the time the
// probes take. The child is checked before the port, so another program listening there is not
// taken for a server that has already ended.
bool FirebirdServer::waitUntilListening(int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        int status = 0;
        // waitpid() gives 0 while the child runs and its pid once it has ended. That call also
        // reaps it, so pid_ must be cleared, or stop() would signal a number the system may have
        // given away again.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return false;
        }
        if (accepts(port_)) return true;
        QThread::msleep(50);
    }
    return false;
}

void FirebirdServer::start()
{
    // shared() comes here on each call; while a child is held, its folder, password and port stay
    // as they are.
    if (running()) return;
    const QString binary = serverBinary();
    if (!QFileInfo(binary).isExecutable())
        fail(QStringLiteral("%1 não existe; instale o pacote firebird3.0-server (tools/install-deps.sh)").arg(binary));
    folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/fiscal-fbserver-XXXXXX"));
    if (!folder_->isValid()) fail(QStringLiteral("não foi possível criar a pasta do servidor"));
    // One password serves all the attempts; the security database of each new folder is made with
    // it.
    password_ = randomPassword();
    QString lastError;
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = freePort();
        writeConfiguration();
        if (!QFileInfo::exists(folder_->path() + QStringLiteral("/security3.fdb"))) makeSecurityDatabase();

        // The strings are built before fork(), so the child only reads finished buffers and does
        // no Qt work between fork() and execv().
        const QByteArray bin = binary.toLocal8Bit();
        // The child hands setenv() the value alone by skipping the prefix: 9 characters for
        // "FIREBIRD=", 14 for "FIREBIRD_LOCK=". Another name needs another offset.
        const QByteArray fbEnv = ("FIREBIRD=" + folder_->path()).toLocal8Bit();
        const QByteArray lockEnv = ("FIREBIRD_LOCK=" + folder_->path() + "/lock").toLocal8Bit();
        const QByteArray out = (folder_->path() + QStringLiteral("/server.out")).toLocal8Bit();
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0) fail(QStringLiteral("fork falhou"));
        if (pid == 0) {
            // A process group of its own, so that stop() reaches every
            // process it may start; killed with the test process.
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The death signal counts only from prctl() on. Had the parent died before that, no
            // signal would ever come, so the child leaves by itself.
            if (::getppid() != parent) ::_exit(127);
            const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
                ::close(fd);
            }
            const int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0) ::dup2(null, 0);
            ::setenv("FIREBIRD", fbEnv.constData() + 9, 1);
            ::setenv("FIREBIRD_LOCK", lockEnv.constData() + 14, 1);
            ::unsetenv("ISC_USER");
            ::unsetenv("ISC_PASSWORD");
            // execv() returns only on failure. _exit() then ends the child without running the
            // test program's exit handlers, and waitUntilListening() sees it as ended.
            char* argv[] = {const_cast<char*>(bin.constData()), nullptr};
            ::execv(bin.constData(), argv);
            ::_exit(127);
        }
        ::setpgid(pid, pid);
        // Parent and child both call setpgid(), so the group exists whichever runs first, and the
        // negative pid in stop() finds it.
        pid_ = pid;
        if (waitUntilListening(20000)) return;
        // Read before the folder is replaced, since the old QTemporaryDir deletes server.out with
        // it. stop() comes in between so that the server is gone before its folder.
        lastError = serverOutput();
        stop();
        folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/fiscal-fbserver-XXXXXX"));
    }
    fail(QStringLiteral("%1 não respondeu em 127.0.0.1: %2").arg(binary, lastError));
}

// Does nothing without a child, so the destructor may follow an explicit stop(). The folder and
// password stay until the next start() or the destructor.
void FirebirdServer::stop()
{
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 10000; waited += 50) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            break;
        }
        QThread::msleep(50);
    }
    // Still set after about ten seconds of SIGTERM: the group is killed, and waitpid() without
    // WNOHANG blocks until the child is reaped.
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }
}

FirebirdServer& FirebirdServer::shared()
{
    // Destroyed at the end of the process, which stops the server.
    static FirebirdServer server;
    // Called each time, so a server that was stopped, or whose start threw, is tried again.
    server.start();
    return server;
}

}  // namespace fiscal::test
