/*
 * Locates the settings files, loads the import program's own choices and the target database's
 * connection, and holds the scrambler, the layout lookup and the wait cursor. The constructor
 * fixes two base folders, from which the path methods build every file name, and primes the
 * connection fields. LerIni and CriarIni use the path that fArquivoIni completes, so that field
 * must be set before either is called. LoadDados goes by fSystema, so the target is chosen first;
 * it overwrites the shared connection fields in place.
 */
#include "app/configuracao.h"

#include "db/stored_password.h"
#include "ini/ini_file.h"
#include "text/cp1252.h"

#include <QDir>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <array>

namespace fiscal::trindle {

namespace {

// The scrambler's key. The values are odd: an odd value turns an even code
// odd and an odd one even, so the second pass subtracts what the first
// added and the scrambler undoes itself.
constexpr std::array<std::int8_t, 4> Codes = {9, -5, 3, -7};

const QString kDados = QStringLiteral("Dados");
const QString kFiscal = QStringLiteral("Fiscal");
const QString kAutomacao = QStringLiteral("Automacao");
const QString kBrovik = QStringLiteral("Brovik");

// An empty folder stays empty: adding "/" would turn a relative path into one from the file
// system's root.
QString withTrailingSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/')) return folder;
    return folder + u'/';
}

// A module file name of the Windows layout, "\" becoming "/".
QString modulePath(const QString& folder, const char* name)
{
    // The folder must already end in "/", since nothing is put between the two parts.
    return folder + QString::fromLatin1(name).replace(u'\\', u'/');
}

// A settings file the connection comes from: one that reads as nothing
// (unreadable, empty, binary, lines broken by CR alone) would connect with
// defaults; its problem, naming the file, stops the load instead.
void requireSettings(const IniFile& ini)
{
    if (!ini.problem().isEmpty()) throw db::Error(ini.problem());
}

// A plain cast would turn -1 into 4294967295; a negative setting counts as 0 instead.
std::uint32_t unsignedOrZero(int value)
{
    return value < 0 ? 0u : static_cast<std::uint32_t>(value);
}

}  // namespace

QByteArray CriptoStr(const QByteArray& text)
{
    const qsizetype n = text.size() % 256;
    QByteArray result;
    result.reserve(n);
    std::size_t k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        const int v = Codes[k];
        // With key value 9, "A" (65, odd) becomes 56, and the second pass finds 56 even and
        // returns 65. Wrapping keeps this true: 254 gives 263, stored as 7, and 7 - 9 = -2 is
        // stored as 254 again.
        const int code = (c % 2 == 0) ? c + v : c - v;
        result += static_cast<char>(static_cast<unsigned char>(code & 0xFF));
        // The key moves on at each character whatever its parity, so both passes use the same
        // value at the same position.
        k = (k + 1) % Codes.size();
    }
    return result;
}

QString CriptoStr(const QString& text)
{
    // The key runs over bytes, so the code page matters: in UTF-8 an accented letter would take
    // two bytes and shift the key for all that follows.
    return text::fromCp1252(CriptoStr(text::toCp1252(text)));
}

nfse::TLayoutMunicipios SetLayoutMunicipios(int index)
{
    // The range is checked before the cast, so no enum value without a layout can arise; the count
    // itself is already outside.
    if (index < 0 || index >= nfse::kQuantidadeLayouts) return nfse::TLayoutMunicipios::tpSalvador;
    return static_cast<nfse::TLayoutMunicipios>(index);
}

CursorSQL::CursorSQL()
{
    // The cast gives null without an application or with a console one, where no cursor may be
    // set.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        active_ = true;
    }
}

CursorSQL::~CursorSQL()
{
    // Qt stacks override cursors, so a nested scope removes just the one it pushed.
    if (active_) QGuiApplication::restoreOverrideCursor();
}

TConfiguracao::TConfiguracao(QString programFolder, QString workingDirectory)
    : fSenhaPadraoBrovik(QLatin1String(db::kDefaultDatabasePassword))
{
    if (workingDirectory.isEmpty()) workingDirectory = QDir::currentPath();
    // Cleaning drops a trailing "/", without which the next step would return this folder instead
    // of its parent: "/opt/app/Dll/" must give the root "/opt/app/".
    const QString working = QDir::cleanPath(QDir(workingDirectory).absolutePath());
    root_ = withTrailingSlash(QFileInfo(working).absolutePath());
    programFolder_ = withTrailingSlash(QDir::cleanPath(programFolder.isEmpty() ? working : programFolder));
    try {
        lerBrovik(arquivoBrovikPrimario(), kBrovik, QString());
    } catch (const db::Error&) {
        // These values serve only until LoadDados reads the target's own,
        // which reports an unreadable password when it matters.
        fPassword.clear();
    }
}

QString TConfiguracao::pastaConfiguracao() const { return modulePath(root_, "ZoltuFiscal\\"); }
QString TConfiguracao::arquivoIniPrograma() const { return pastaConfiguracao() + fArquivoIni; }
QString TConfiguracao::arquivoFiscal() const { return modulePath(root_, "ZoltuFiscal\\Fiscal.ini"); }
QString TConfiguracao::arquivoAliasesFiscal() const { return modulePath(root_, "ZoltuFiscal\\aliases.ini"); }
QString TConfiguracao::arquivoAutomacao() const { return modulePath(root_, "ZoltuAutomacao\\Automacao.ini"); }
QString TConfiguracao::arquivoBrovik() const { return modulePath(programFolder_, "Brovik.ini"); }
// Read by the constructor alone; LoadDados takes the Brovik target from the file one folder
// higher.
QString TConfiguracao::arquivoBrovikPrimario() const { return modulePath(programFolder_, "Brovik\\Brovik.ini"); }
QString TConfiguracao::arquivoLogErros() const { return pastaConfiguracao() + QStringLiteral("LogErrosNFSe.txt"); }

void TConfiguracao::LerIni()
{
    const IniFile ini(arquivoIniPrograma());
    fDiretorioNotas = ini.readString(kDados, QStringLiteral("DiretorioNFe"));
    fAbaAtiva = unsignedOrZero(ini.readInteger(kDados, QStringLiteral("AbaAtiva_Entrada_Saida")));
    fLayout_Municipio = unsignedOrZero(ini.readInteger(kDados, QStringLiteral("Municipio")));
}

bool TConfiguracao::CriarIni()
{
    IniFile ini(arquivoIniPrograma());
    // Gives up before any write, so a file whose other keys could not be read is not saved over.
    if (!ini.isReadable()) return false;
    ini.writeString(kDados, QStringLiteral("DiretorioNFe"), fDiretorioNotas);
    ini.writeString(kDados, QStringLiteral("AbaAtiva_Entrada_Saida"), QString::number(fAbaAtiva));
    ini.writeString(kDados, QStringLiteral("Municipio"), QString::number(fLayout_Municipio));
    return ini.save();
}

void TConfiguracao::lerConexao(const IniFile& ini, const QString& section)
{
    fServer = ini.readString(section, QStringLiteral("HostName"));
    fDatabase = ini.readString(section, QStringLiteral("HostPath"));
    fEmpresa = unsignedOrZero(ini.readInteger(section, QStringLiteral("Empresa")));
    fFilial = unsignedOrZero(ini.readInteger(section, QStringLiteral("Estabelecimento")));
}

QString TConfiguracao::senhaBrovik(const IniFile& ini, const QString& section, const QString& fileName) const
{
    // The choice goes by a key's presence, not its value: an encrypted password that does not open
    // raises an error and never falls back to the scrambled key or the default.
    if (ini.valueExists(section, QLatin1String(db::kDatabasePasswordKey)))
        return db::storedDatabasePassword(ini, section, fileName);
    const QString scrambledKey = QLatin1String(kChaveSenhaBrovik);
    if (ini.valueExists(section, scrambledKey)) return CriptoStr(ini.readString(section, scrambledKey));
    return fSenhaPadraoBrovik;
}

void TConfiguracao::lerBrovik(const QString& fileName, const QString& section, const QString& defaultUser)
{
    // A peer's file, read only: it holds a secret of that module.
    const IniFile ini(fileName, IniEncoding::Windows1252);
    // Checked before the first assignment, so a refused file leaves the connection fields as they
    // were.
    requireSettings(ini);
    lerConexao(ini, section);
    fUserName = ini.readString(section, QStringLiteral("LoginServerName"), defaultUser);
    fPassword = senhaBrovik(ini, section, fileName);
}

void TConfiguracao::LoadDados()
{
    switch (fSystema) {
    case TTipoSystema::tpAutomacao:
        lerBrovik(arquivoAutomacao(), kAutomacao, QStringLiteral("SYSDBA"));
        break;
    case TTipoSystema::tpBrovik:
        lerBrovik(arquivoBrovik(), kBrovik, QStringLiteral("SYSDBA"));
        break;
    case TTipoSystema::tpFiscal: {
        const QString fileName = arquivoFiscal();
        const IniFile ini(fileName);
        requireSettings(ini);
        lerConexao(ini, kFiscal);
        // A fresh installation names its database through the alias of the
        // desktop program instead of a path.
        if (fDatabase.trimmed().isEmpty()) {
            // The alias is a section name in the second file: "ServerName=Matriz" here leads to
            // section "Matriz" there, whose own ServerName holds the database. Without the key,
            // section "Fiscal" is used.
            const QString alias = ini.readString(kFiscal, QStringLiteral("ServerName"), kFiscal);
            const IniFile aliases(arquivoAliasesFiscal());
            requireSettings(aliases);
            fDatabase = aliases.readString(alias, QStringLiteral("ServerName"));
        }
        fUserName = QStringLiteral("sysdba");
        // This target has neither the scrambled key nor the default password to fall back on.
        fPassword = db::storedDatabasePassword(ini, kFiscal, fileName);
        break;
    }
    // Reads nothing, so the connection fields keep their earlier values.
    case TTipoSystema::tpFennick:
        break;
    }
}

}  // namespace fiscal::trindle
