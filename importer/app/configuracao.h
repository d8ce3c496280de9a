#pragma once
// The import program's settings: its own file "VrkTrindle.ini" in the
// installation's settings folder "ZoltuFiscal/" (the folder, document tab
// and municipal layout of the last run),
// and the connection data of the target database, which the program never
// keeps but reads from the settings files of the modules that own the
// databases: the fiscal desktop program's "ZoltuFiscal/Fiscal.ini" and the
// Brovik module's "ZoltuAutomacao/Automacao.ini", both under the parent of
// the working directory (the installation's root), and the Brovik files
// beside the program. The program writes only its own file.

#include "app/trindle_types.h"
#include "nfse/nfse_model.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace fiscal {
class IniFile;
}

namespace fiscal::trindle {

class TConfiguracao {
public:
    // The Brovik files keep their scrambled password under this name (the
    // programs that write those files use it as it stands).
    static constexpr const char* kChaveSenhaBrovik = "LoginServerPwd";

    // programFolder: where the program and its own files are (Dll/);
    // workingDirectory: the process's working folder, whose parent is the
    // installation's root. The connection fields are primed from
    // "Brovik/Brovik.ini" of the program's folder until LoadDados replaces
    // them.
    TConfiguracao(QString programFolder, QString workingDirectory);

    // Reads the three keys of section "Dados" of the program's own file.
    void LerIni();
    // Writes them back, creating the file when missing; the file's other
    // sections and keys stay. False when the file could not be written.
    bool CriarIni();
    // Reads the connection data of the target fSystema. Throws db::Error
    // when a stored password does not open (the text names the key only).
    void LoadDados();

    QString programFolder() const { return programFolder_; }
    // The parent of the working directory, with a trailing '/'.
    QString installationRoot() const { return root_; }
    // The installation's settings folder "ZoltuFiscal/", where the program's
    // own file and its error log lie: the folder of the programs and shared
    // libraries (Dll/) need not be writable by those who import.
    QString pastaConfiguracao() const;
    QString arquivoIniPrograma() const;
    QString arquivoFiscal() const;
    QString arquivoAliasesFiscal() const;
    QString arquivoAutomacao() const;
    QString arquivoBrovik() const;
    QString arquivoBrovikPrimario() const;
    // The error log of the import runs, in the settings folder.
    QString arquivoLogErros() const;

    QString fArquivoIni;  // set by the window to "VrkTrindle.ini", in the settings folder
    QString fDiretorioNotas;
    std::uint32_t fAbaAtiva = 0;
    QString fDatabase;
    QString fServer;
    std::uint32_t fEmpresa = 0;
    std::uint32_t fFilial = 0;
    QString fUserName;
    QString fPassword;
    std::uint32_t fLayout_Municipio = 0;
    TTipoSystema fSystema = TTipoSystema::tpAutomacao;
    // The password of the Automação and Brovik targets while their files
    // hold none; a setting with the administrator's default.
    QString fSenhaPadraoBrovik;

private:
    // Server, database, company and branch of a section; a text in an
    // integer key gives 0.
    void lerConexao(const IniFile& ini, const QString& section);
    // The password of a Brovik section: the encrypted key when present,
    // else the scrambled key, else the default setting.
    QString senhaBrovik(const IniFile& ini, const QString& section, const QString& fileName) const;
    void lerBrovik(const QString& fileName, const QString& section, const QString& defaultUser);

    QString programFolder_;
    QString root_;
};

// The program's reversible text scrambler over 8-bit text: only the first
// (length mod 256) characters are processed; an even code gets the key value
// added, an odd code subtracted, the four key values cycling and the codes
// wrapping at 256. The key values are odd, which keeps each code's parity,
// so scrambling twice gives the text back.
QByteArray CriptoStr(const QByteArray& text);
// The same over text: converted to the peers' code page and back.
QString CriptoStr(const QString& text);

// The municipal layout of the radio group's index; tpSalvador for an index
// outside the list (-1 when none is selected).
nfse::TLayoutMunicipios SetLayoutMunicipios(int index);

// The database-wait cursor for the length of a scope (shown only where a
// graphical application runs); restored also when the scope ends by an
// exception.
class CursorSQL {
public:
    CursorSQL();
    ~CursorSQL();
    CursorSQL(const CursorSQL&) = delete;
    CursorSQL& operator=(const CursorSQL&) = delete;

private:
    bool active_ = false;
};

// The branches of one company, one line per branch in the order the branch
// query gives them, in five parallel lists.
struct TEmpresa {
    QStringList fEmpresa_ID;  // branch ids
    QStringList fEmpresa;     // branch names
    QStringList fCNPJ;
    QStringList fMatriz;      // head-office flags
    QStringList fUF;          // state ids
    int count() const { return static_cast<int>(fEmpresa_ID.size()); }
};

}  // namespace fiscal::trindle
