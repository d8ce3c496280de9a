/*
 * Runs the import program's session: it reads the settings, opens one database connection and
 * fills the lists the window binds. Data flows from the settings, through the command line, into
 * the connection, then to companies, branches and services, each step using the selection made by
 * the one before. The free loaders only turn query rows into lists; the session methods hold the
 * state and choose when to call them. The start and the change of target turn database errors into
 * notices, while the single-list methods let them reach the caller.
 */
#include "app/trindle_session.h"

#include "db/stored_password.h"

#include <QFileInfo>
#include <QSaveFile>

namespace fiscal::trindle {

namespace {

// The combos show the fixed-width columns without their padding.
QString text(const db::Value& value)
{
    // Only trailing blanks go, so "SP  " becomes "SP" while leading blanks stay. Lookups by id or
    // name rely on this, since they compare whole strings.
    QString s = value.toString();
    while (!s.isEmpty() && s.back() == u' ') s.chop(1);
    return s;
}

// Column 0 becomes the value and column 1 the shown text; column 2 is read only with withData, so
// such a query must select three columns. Dados gets an entry even without data, which keeps the
// three lists the same length under one index.
ListaCombo rows(const std::vector<db::Row>& found, bool withData)
{
    ListaCombo list;
    for (const db::Row& row : found) {
        list.Values << text(row.at(0));
        list.Items << text(row.at(1));
        list.Dados << (withData ? text(row.at(2)) : QString());
    }
    return list;
}

QString errorText(const std::exception& e)
{
    // A db::Error carries its text as a QString; what() of any other exception is read as UTF-8.
    if (auto* d = dynamic_cast<const db::Error*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

void aplicarLinhaComando(TConfiguracao& configuracao, const QStringList& arguments)
{
    // value() gives an empty string past the end of the list, so a short command line needs no
    // length check.
    const QString server = arguments.value(1);
    const QString database = arguments.value(2);
    // An empty server with a path is the embedded database Kelvane runs on:
    // taken too, or Trindle opened on the settings' company with an empty
    // branch list.
    if (database.isEmpty()) return;
    configuracao.fServer = server;
    configuracao.fDatabase = database;
    bool ok = false;
    // A missing company, "abc" or "-3" fails to parse and gives 1, while " 12 " gives 12. A plain
    // "0" parses and stays 0, which carregaEmpresa treats as none chosen.
    const std::uint32_t company = arguments.value(3).trimmed().toUInt(&ok);
    configuracao.fEmpresa = ok ? company : 1u;
}

ListaCombo carregarEmpresas(db::Connection& connection)
{
    return rows(connection.selectAll(
                    QStringLiteral("select id_empresa, em_nomerazao, em_fantasia from EMPRESA order by em_nomerazao")),
                false);
}

TEmpresa carregarFiliais(db::Connection& connection, int empresa, const QDate& dia)
{
    TEmpresa filiais;
    const auto found = connection.selectProcedure(QStringLiteral("SP_LOCATE_FILIAL_DADOS"),
                                                  {{QStringLiteral("PID_EMPRESA"), empresa},
                                                   {QStringLiteral("PEXERCICIO"), dia}});
    for (const db::Row& row : found) {
        // One append per list per row keeps the lists parallel: entry i of each describes the same
        // branch.
        filiais.fEmpresa_ID << text(row[QStringLiteral("RID_FILIAL")]);
        filiais.fEmpresa << text(row[QStringLiteral("RFL_NOME")]);
        filiais.fCNPJ << text(row[QStringLiteral("RFL_CGC")]);
        filiais.fMatriz << text(row[QStringLiteral("RFL_MATRIZ")]);
        filiais.fUF << text(row[QStringLiteral("RID_UF")]);
    }
    return filiais;
}

ListaCombo carregarServicos(db::Connection& connection, int empresa)
{
    ListaCombo list = rows(connection.selectAll(QStringLiteral("select id_produto, pr_nome from PRODUTO "
                                                               "where id_empresa = :empresa "
                                                               "and pr_situacao_estoque = :situacao "
                                                               "order by id_produto"),
                                                {{QStringLiteral("empresa"), empresa},
                                                 {QStringLiteral("situacao"), QStringLiteral("2")}}),
                           false);
    if (list.count() == 0) {
        list.Items << QStringLiteral("Serviço Genérico");
        list.Values << QStringLiteral("1");
        list.Dados << QString();
    }
    return list;
}

ListaCombo carregarProdutos(db::Connection& connection, int empresa)
{
    return rows(connection.selectAll(QStringLiteral("select id_produto, pr_nome, pr_referencia from PRODUTO "
                                                    "where id_empresa = :empresa order by pr_nome"),
                                     {{QStringLiteral("empresa"), empresa}}),
                true);
}

ListaCombo carregarFabricantes(db::Connection& connection, int empresa)
{
    ListaCombo list = rows(connection.selectAll(QStringLiteral("select id_representante, re_nome from REPRESENTANTE "
                                                               "where id_empresa = :empresa "
                                                               "and re_tipo in ('B', 'A')"),
                                                {{QStringLiteral("empresa"), empresa}}),
                           false);
    // The match is exact and case-sensitive; without a "GERAL" row indexOf gives -1, meaning
    // nothing selected.
    list.ItemIndex = static_cast<int>(list.Items.indexOf(QStringLiteral("GERAL")));
    return list;
}

ListaCombo carregarCentrosCusto(db::Connection& connection, int empresa)
{
    return rows(connection.selectAll(QStringLiteral("select id_custo, cu_descricao from CENTRO_CUSTO "
                                                    "where id_empresa = :empresa"),
                                     {{QStringLiteral("empresa"), empresa}}),
                false);
}

// The settings are built from the members, not the parameters, which have been moved from by then.
// This relies on the folders being declared before configuracao_ in the class.
TrindleSession::TrindleSession(QString programFolder, QString workingDirectory, QStringList arguments, Aviso aviso)
    : programFolder_(std::move(programFolder)),
      workingDirectory_(std::move(workingDirectory)),
      arguments_(std::move(arguments)),
      aviso_(std::move(aviso)),
      configuracao_(std::make_unique<TConfiguracao>(programFolder_, workingDirectory_))
{
}

TrindleSession::~TrindleSession()
{
    // An exception leaving a destructor would end the program, so a failing rollback or close is
    // swallowed here.
    try {
        if (connection_.isOpen()) {
            connection_.rollbackIfActive();
            connection_.close();
        }
    } catch (...) {
    }
}

void TrindleSession::avisar(const QString& text)
{
    // Kept even when no callback was given, so avisos() holds every notice in order.
    avisos_ << text;
    if (aviso_) aviso_(text);
}

void TrindleSession::avisarErroBanco(const std::exception& e)
{
    QString message = errorText(e);
    // The engine names what failed; a password it might echo stays out.
    const QString& password = configuracao_->fPassword;
    // Replacing an empty string would insert the asterisks between all the characters, hence the
    // check.
    if (!password.isEmpty()) message.replace(password, QStringLiteral("****"));
    avisar(erroBanco() + message);
}

bool TrindleSession::iniciar()
{
    const bool fiscalSettings = QFileInfo(configuracao_->arquivoFiscal()).isFile();
    if (connection_.isOpen()) {
        connection_.rollbackIfActive();
        connection_.close();
        connected_.reset();
    }

    // The error log starts empty at every start. It will hold tax numbers
    // and names, so it is readable by its owner only, as the run keeps it.
    // A link in its place is left for the run to refuse by name: emptying
    // the log through it would empty a file elsewhere.
    if (!QFileInfo(configuracao_->arquivoLogErros()).isSymLink()) {
        // QSaveFile writes a temporary file and puts it in the log's place at commit; without the
        // commit the old log would remain.
        QSaveFile log(configuracao_->arquivoLogErros());
        if (log.open(QIODevice::WriteOnly)) {
            log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            log.commit();
        }
    }

    // A fresh object drops whatever an earlier start or command line had left in the settings.
    configuracao_ = std::make_unique<TConfiguracao>(programFolder_, workingDirectory_);
    configuracao_->fSystema = TTipoSystema::tpFiscal;
    configuracao_->fArquivoIni = QLatin1String(kArquivoIni);
    if (fiscalSettings) {
        configuracao_->LerIni();
    } else {
        configuracao_->CriarIni();
        return false;
    }

    try {
        configuracao_->LoadDados();
        // Comes after LoadDados so that the command line wins over the stored connection data, and
        // before conectar, which uses the result.
        aplicarLinhaComando(*configuracao_, arguments_);
        conectar();
    } catch (const std::exception& e) {
        avisarErroBanco(e);
    }

    if (connection_.isOpen()) {
        try {
            carregaEmpresa();
        } catch (const std::exception& e) {
            avisarErroBanco(e);
        }
    }

    caminhoBanco_ = configuracao_->fDatabase;
    // Replaces the first branch that mudarEmpresa selected. With ids "1", "2", "5" and fFilial 5
    // the index is 2; an id not in the list gives -1.
    filiais.ItemIndex = filiais.indexOfValue(QString::number(configuracao_->fFilial));
    return true;
}

void TrindleSession::conectar()
{
    if (connection_.isOpen()) {
        connection_.rollbackIfActive();
        connection_.close();
    }
    // Cleared before anything can throw, so after a failed opening no target counts as connected
    // and the next choice in escolherSistema tries again.
    connected_.reset();
    caminhoBanco_ = configuracao_->fDatabase;
    if (configuracao_->fDatabase.trimmed().isEmpty())
        throw db::Error(QStringLiteral("Banco de dados não informado"));
    connection_.open(db::serverCoordinates(configuracao_->fServer, configuracao_->fDatabase,
                                           configuracao_->fUserName, configuracao_->fPassword));
    connected_ = configuracao_->fSystema;
}

bool TrindleSession::escolherSistema(TTipoSystema alvo)
{
    TConfiguracao& cfg = *configuracao_;
    cfg.fSystema = alvo;
    // With tpFiscal connected, choosing tpFiscal again returns at once and keeps the lists and
    // selections; tpAutomacao reconnects even when it is already the connected one.
    const bool reconnect = alvo == TTipoSystema::tpAutomacao || !connected_ || *connected_ != alvo;
    if (!reconnect) return true;
    CursorSQL wait;
    try {
        cfg.LoadDados();
        // Kelvane's command line names its fiscal database.
        if (alvo == TTipoSystema::tpFiscal) aplicarLinhaComando(cfg, arguments_);
        conectar();
        // Ids of the former database mean nothing in the new one, so all lists go before the
        // companies are loaded.
        empresas.clear();
        filiais.clear();
        dadosFiliais = TEmpresa();
        produtos.clear();
        fabricantes.clear();
        centrosCusto.clear();
        carregaEmpresa();
        return true;
    } catch (const std::exception& e) {
        avisarErroBanco(e);
        return false;
    }
}

int TrindleSession::empresaSelecionada() const
{
    bool ok = false;
    // No selection gives an empty string, which fails to parse just as a non-numeric id does; both
    // end in the exception.
    const int id = empresas.selectedValue().toInt(&ok);
    if (!ok) throw db::Error(QStringLiteral("Nenhuma empresa selecionada"));
    return id;
}

void TrindleSession::carregaEmpresa()
{
    empresas = carregarEmpresas(connection_);
    empresas.ItemIndex = empresas.indexOfValue(QString::number(configuracao_->fEmpresa));
    if (empresas.ItemIndex < 0) {
        // Nothing selected: the lists of a company stay empty, and the
        // start goes on.
        filiais.clear();
        dadosFiliais = TEmpresa();
        produtos.clear();
        // A company of 0 is none chosen yet (a new installation's settings):
        // the person chooses one, with nothing to report.
        if (configuracao_->fEmpresa != 0) avisar(empresaNaoEncontrada());
        return;
    }
    mudarEmpresa(empresas.ItemIndex);
}

void TrindleSession::mudarEmpresa(int index)
{
    // Set first because empresaSelecionada reads it. The branches are cleared before that call can
    // throw, so a bad index leaves none of the previous company's.
    empresas.ItemIndex = index;
    filiais.clear();
    dadosFiliais = TEmpresa();
    const int empresa = empresaSelecionada();
    dadosFiliais = carregarFiliais(connection_, empresa, hoje);
    // The combo copies the branch lists in their order, so filiais.ItemIndex also indexes
    // dadosFiliais.
    filiais.Values = dadosFiliais.fEmpresa_ID;
    filiais.Items = dadosFiliais.fEmpresa;
    filiais.Dados = dadosFiliais.fCNPJ;
    filiais.ItemIndex = filiais.count() > 0 ? 0 : -1;
    carregaServico();
}

void TrindleSession::carregaServico()
{
    // Cleared before the query, so a failure leaves an empty list instead of the previous
    // company's rows. Manufacturers are emptied and disabled too, until carregaFabricantes is
    // called.
    produtos.clear();
    fabricantes.clear();
    fabricanteHabilitado = false;
    rotuloProdutos = QStringLiteral("Serviço padrão (Tomados ou Prestados)");
    produtos = carregarServicos(connection_, empresaSelecionada());
}

void TrindleSession::carregaProdutos()
{
    // Fills the same list as carregaServico, so the later call wins; the label changes with it.
    produtos.clear();
    rotuloProdutos = QStringLiteral("Produto / Serviço");
    produtos = carregarProdutos(connection_, empresaSelecionada());
}

void TrindleSession::carregaFabricantes()
{
    fabricanteHabilitado = true;
    fabricantes = carregarFabricantes(connection_, empresaSelecionada());
}

void TrindleSession::carregaCentroCustos()
{
    centrosCusto = carregarCentrosCusto(connection_, empresaSelecionada());
}

}  // namespace fiscal::trindle
