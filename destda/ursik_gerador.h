#pragma once
// Ursik's generation without a display: the company list, the readers of the company, its accountant and the period's entry
// tax lines, and the filling of the DeSTDA registers from them. The window
// only gathers the choices and shows the outcome.

#include "db/database.h"
#include "destda_writer.h"
#include "ini/ini_file.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

namespace fiscal::destda {

// A refusal of the generation; its text is for the user.
class EUrsikErro : public std::runtime_error {
public:
    explicit EUrsikErro(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// ---------------------------------------------------------------------------
// Connection

// The companies of the list, ordered by name: id and name.
std::vector<std::pair<int, QString>> EmpresasUrsik(db::Connection& connection);

// ---------------------------------------------------------------------------
// Indicator lists

// The 20 lists of the window, in the order of the records' fields; the
// position chosen in each selects the member of the same ordinal.
enum TListaUrsik {
    luIND_ED, luIND_ARQ, luPRF_ISS, luPRF_ICMS, luPRF_RIDF, luPRF_RUDF, luPRF_LMC, luIND_EC, luPRF_RV, luPRF_RI,
    luIND_ISS, luIND_RT, luIND_ICMS, luIND_ST, luIND_AT, luIND_IPI, luIND_RI, luIND_DADG, luIND_GEF, luIND_DAD9,
    luQuantidade
};

enum TPaginaUrsik { pgRegistro030, pgRegistroG, pgRegistro900 };

struct TListaIndicador {
    const char* nome;  // the combo's name
    QString rotulo;    // its label
    QStringList itens;
    TPaginaUrsik pagina;
};

// The lists with their items as the users know them (typos included).
const std::array<TListaIndicador, luQuantidade>& ListasUrsik();
// The titles of the three pages.
QStringList PaginasUrsik();

// ---------------------------------------------------------------------------
// Generation

// One summed group of entry tax lines.
struct TDadosImposto {
    int ID_EMPRESA = 0;
    int ID_FILIAL = 0;
    int ID_IMPOSTO = 0;
    QString ID_CODIGO_FISCAL;  // "2.556"
    Currency TOTAL_IMPOSTO;    // the sum of the lines' base values
};
using arDadosImposto = std::vector<TDadosImposto>;

// What the window hands to one generation.
struct TPedidoUrsik {
    int idEmpresa = 0;  // 0: no company chosen
    QDate dataInicial, dataFinal;
    QString pasta;  // the program's folder
    QString nomeArquivo = QStringLiteral("SpedUrsik");  // without ".txt"
    std::array<int, luQuantidade> posicoes{};           // the item chosen in each list
};

class TGeradorUrsik {
public:
    explicit TGeradorUrsik(db::Connection& connection);

    // The company's first branch with its data valid at `exercicio` (today
    // for the generation), as name=value lines; no lines when the company
    // has no branch data valid then.
    NameValueLines getDadosEmpresa(int idEmpresa, const QDate& exercicio = QDate::currentDate());
    // The first accountant (by id); no lines when there is none.
    NameValueLines getContabilidade();
    // The entry tax lines of the company's branch in the period, summed by
    // company, branch, tax and fiscal code, in that order.
    arDadosImposto getLancamentos(const QDate& dataInicial, const QDate& dataFinal, int idEmpresa, int idFilial);

    // Writes the declaration file and answers its path. The database is
    // read in one read-only transaction before anything is written; a
    // failure leaves the previous file of that name as it was.
    QString Gerar(const TPedidoUrsik& pedido);

    // A whole number of the lines (an id); empty or not a number refuses.
    static int Inteiro(const NameValueLines& lines, const QString& name);

    TDUZiDaRORI& cUrsik() { return cUrsik_; }

private:
    // The municipality's IBGE code; its row id only when the code is empty.
    int CodigoMunicipio(int idMunicipio);
    template <typename F>
    auto Lendo(F f);

    db::Connection& connection_;
    db::Transaction* transaction_ = nullptr;  // the generation's, while it reads
    TDUZiDaRORI cUrsik_;
};

}  // namespace fiscal::destda
