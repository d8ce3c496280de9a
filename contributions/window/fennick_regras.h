#pragma once
// The rules behind the EFD-Contribuições generator's window: where its
// connection goes, the period of the exercise month, the layout versions and
// revenue codes of its lists, the folder list, and the readers of the
// accountant, the municipality and the company's settings that the
// generation uses. The window only binds them.

#include "fiscalwin/fiscal_records.h"

#include "db/database.h"
#include "fis_epc_blocos.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace fiscal::sped {

// ---- Connection ------------------------------------------------------------

// Where the window's connection goes: the server and the database of the
// record, trimmed of blanks, with the administrator login and the database
// password of the installation's settings.
struct TConexaoFennick {
    QString server;
    QString database;
    QString userName;
    QString password;
};

// The installation's settings file: <root>ZoltuFiscal/Fiscal.ini.
QString ArquivoConfiguracaoFennick(const QString& raiz);
// The record's server and database with the login ("LoginServerName",
// SYSDBA when blank) and the stored password of the settings under the
// root (the default password while none is stored). An encrypted password
// that cannot be opened throws, naming the key, never a value.
TConexaoFennick ConexaoFennick(const TDadosSPED& dados, const QString& raiz);

// ---- Period and lists --------------------------------------------------------

struct TPeriodoSped {
    QDate inicio;
    QDate fim;
};
// The first and the last day of the exercise's month.
TPeriodoSped PeriodoDoExercicio(const QDate& exercicio);
// The record's date (days since 1899-12-30).
QDate ExercicioDoRegistro(const TDadosSPED& dados);

// "1.0" to "6.0", and the one selected at first ("6.0").
const QStringList& VersoesLayout();
int VersaoLayoutInicial();
// The layout version of an entry of the list; an unknown text throws
// EFisEPCErro.
TFisVersaoLeiauteSPEDContribuicoes VersaoDoLayout(const QString& item);

// "COM MOVIMENTO", "SEM MOVIMENTO".
const QStringList& DadosMovimento();

// The revenue codes of the PIS/Pasep and COFINS lists: code, description,
// first and last day of validity and periodicity, joined by "|".
const QStringList& ReceitasPis();
const QStringList& ReceitasCofins();
// An item's value: its code, the text before the first "|".
QString ValorReceita(const QString& item);

// ---- Folder list ---------------------------------------------------------------

// One line of the folder list: the folders from the root down to the open
// one, then the open folder's sub-folders in name order.
struct TEntradaPasta {
    QString caminho;  // absolute path
    QString nome;     // what the line shows
    int nivel = 0;    // indentation
    bool aberta = false;  // the root, its path down, and the open folder
};
std::vector<TEntradaPasta> EntradasDaPasta(const QString& pasta);

// ---- Readers -----------------------------------------------------------------

struct TContador {
    int ID_CONTADOR = 0;
    int ID_MUNICIPIO = 0;
    QString CONTADOR;     // 60
    QString CRC;          // 15
    QString CPF;          // 11
    QString ENDERECO;     // 60
    QString BAIRRO;       // 60
    QString COMPLEMENTO;  // 60
    QString NUMERO;       // 10
    QString TELEFONE;     // 15
    QString CEP;          // 8
    QString CEI;          // 14
    QString CNPJ;         // 14
};

struct TMunicipio {
    int ID_MUNICIPIO = 0;  // the IBGE code, not the row id
    QString UF;            // 2
    QString MUNICIPIO;     // 20
};

struct TEmpPropriedade {
    int ID_REGIME = 0;
    int Atividade_Comercial = 0;
    int PrInd_SitEspecial = 0;  // -1 when the column holds no number
    int PrCod_Incidencia_Trib = 0;
    int PrInd_Apropriacao_Cedito = 0;
    int PrCod_TipoContribuicao = 0;
    int PrInd_Reg_Cum = 0;  // 1 cash, 2 consolidated accrual, 9 detailed accrual; 0 none
    QString PrCod_CONT;
};

struct TEmpresas {
    int ID_EMPRESA = 0;
    int ID_FILIAL = 0;
    int ID_MUNICIPIO = 0;
    QString EMPRESA;  // 60
    QString UF;       // 2
};
using arEmpresas = std::vector<TEmpresas>;

// "Erro : Propriedade empresa faltando dados verifique..."
QString ErroPropriedadeEmpresa();

// The readers run in read-only transactions of their own: the generator
// writes nothing to the database. A missing row gives zeros and empty texts.
class TLeitorFennick {
public:
    explicit TLeitorFennick(db::Connection& conexao) : conexao_(conexao) {}

    int cID_Empresa = 0;
    int cID_Filial = 0;
    QDate cExercicio;

    TContador getContador(int idContador) const;
    // idMunicipio: the row id; the result's ID_MUNICIPIO is the IBGE code.
    TMunicipio getMunicipio(int idMunicipio) const;
    // The settings of cID_Empresa. A value that is no whole number shows
    // ErroPropriedadeEmpresa() and stops silently (core::SilentAbort).
    TEmpPropriedade getPropriedade_emp() const;
    // The month as two digits and the year as four ("112024").
    static QString getDataAbreviada(const QDate& data);

    // While set, the readers read in this transaction instead of one of
    // their own: a generation reads everything in one view of the database.
    void usarTransacao(db::Transaction* transacao) { transacao_ = transacao; }

private:
    db::Row primeiraLinha(const QString& sql, const QString& parametro, int valor) const;

    db::Connection& conexao_;
    db::Transaction* transacao_ = nullptr;
};

}  // namespace fiscal::sped
