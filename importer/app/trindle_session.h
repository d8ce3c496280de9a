#pragma once
// The import program's start and its database: the steps the main window
// runs when it is created (the error log emptied, the settings read, the
// command line applied, the connection opened, the companies loaded and the
// settings' company and branch preselected), the change of target database,
// and the loaders of the window's lists over whichever database is
// connected. The window shows what this class reports and binds its lists.

#include "app/configuracao.h"
#include "db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace fiscal::trindle {

// The rows of one of the window's combo boxes: what is shown, the row ids
// and one extra text per row (a branch's CNPJ, a product's reference), read
// through the same selected index.
struct ListaCombo {
    QStringList Items;
    QStringList Values;
    QStringList Dados;
    int ItemIndex = -1;

    int count() const { return static_cast<int>(Values.size()); }
    int indexOfValue(const QString& value) const { return static_cast<int>(Values.indexOf(value)); }
    // Empty when nothing is selected.
    QString selectedValue() const { return ItemIndex >= 0 && ItemIndex < count() ? Values.at(ItemIndex) : QString(); }
    void clear() { *this = ListaCombo(); }
};

// Kelvane's command line (arguments[0] is the program): the server, the
// database path and the company replace the settings' ones only when the
// first two are both given and not empty; a company that is not a number
// gives 1. Later arguments are ignored.
void aplicarLinhaComando(TConfiguracao& configuracao, const QStringList& arguments);

// The list loaders, over either database. The company is the id of the
// selected company row.
ListaCombo carregarEmpresas(db::Connection& connection);
// The branches of a company valid on the given day.
TEmpresa carregarFiliais(db::Connection& connection, int empresa, const QDate& dia);
// The service products of the company, or the single "Serviço Genérico"
// with value "1" when it has none.
ListaCombo carregarServicos(db::Connection& connection, int empresa);
// Every product of the company by name, the reference in Dados.
ListaCombo carregarProdutos(db::Connection& connection, int empresa);
// The manufacturers and suppliers of the company, "GERAL" selected.
ListaCombo carregarFabricantes(db::Connection& connection, int empresa);
ListaCombo carregarCentrosCusto(db::Connection& connection, int empresa);

class TrindleSession {
public:
    // What the window shows in a message box.
    using Aviso = std::function<void(const QString&)>;

    static constexpr const char* kArquivoIni = "VrkTrindle.ini";
    static QString erroBanco() { return QStringLiteral("Erro ao acessar o banco de dados : "); }
    static QString empresaNaoEncontrada()
    {
        return QStringLiteral("Empresa Gravada no Fiscal.ini ou Brovik.ini não encontrada na base de dados");
    }

    // programFolder and workingDirectory as TConfiguracao takes them;
    // arguments: the command line, the program first.
    TrindleSession(QString programFolder, QString workingDirectory, QStringList arguments, Aviso aviso = {});
    ~TrindleSession();

    // The start. False when the fiscal settings file is missing: then
    // "VrkTrindle.ini" holds the defaults and no connection was tried.
    // Failures to connect or to load a list are reported and the start goes
    // on, as far as it can without them.
    bool iniciar();

    // A kind chosen on a system page: the target becomes this one. Choosing
    // the Automação target reads its connection data again and reconnects;
    // any choice that changes the connected database reconnects, so that no
    // write of one target lands in the other's database. After a
    // reconnection the companies are loaded again. False when it failed
    // (reported).
    bool escolherSistema(TTipoSystema alvo);

    // The company change: branches of the selected company (the first one
    // selected), then its default services.
    void mudarEmpresa(int index);
    // The loaders of the window, for the selected company; each throws
    // db::Error when no company is selected or the database fails.
    void carregaServico();
    void carregaProdutos();
    void carregaFabricantes();
    void carregaCentroCustos();
    // Loads the companies and selects the settings' one, running the
    // company change; when that fails, reports that the settings' company
    // is not in the database.
    void carregaEmpresa();

    TConfiguracao& configuracao() { return *configuracao_; }
    db::Connection& conexao() { return connection_; }
    bool conectado() const { return connection_.isOpen(); }
    // The target whose database is open, if any.
    std::optional<TTipoSystema> sistemaConectado() const { return connected_; }
    // The database path the window shows.
    const QString& caminhoBanco() const { return caminhoBanco_; }
    const QStringList& avisos() const { return avisos_; }

    // The day the branch query is asked for; today unless a test sets it.
    QDate hoje = QDate::currentDate();

    ListaCombo empresas;
    ListaCombo filiais;
    ListaCombo produtos;  // the default service, or the products
    ListaCombo fabricantes;
    ListaCombo centrosCusto;
    TEmpresa dadosFiliais;
    QString rotuloProdutos;
    bool fabricanteHabilitado = false;

private:
    void avisar(const QString& text);
    // The engine's text after the fixed beginning, never with the password.
    void avisarErroBanco(const std::exception& e);
    void conectar();  // throws db::Error
    int empresaSelecionada() const;  // throws db::Error when none

    QString programFolder_;
    QString workingDirectory_;
    QStringList arguments_;
    Aviso aviso_;
    std::unique_ptr<TConfiguracao> configuracao_;
    db::Connection connection_;
    std::optional<TTipoSystema> connected_;
    QString caminhoBanco_;
    QStringList avisos_;
};

}  // namespace fiscal::trindle
