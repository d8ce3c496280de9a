#pragma once
// The rules behind the EFD-Contribuições generator's window: where its
// connection goes, the period of the exercise month, the layout versions and
// revenue codes of its lists and the folder list. The window only binds
// them.

#include "fiscalwin/fiscal_records.h"

#include "db/database.h"
#include "fennick_leitor.h"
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
// What the list shows of an item: its code and description and, for a code
// no longer in force, its last day ("067901 - ... (até 30/04/2015)").
QString TextoReceita(const QString& item);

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

}  // namespace fiscal::sped
