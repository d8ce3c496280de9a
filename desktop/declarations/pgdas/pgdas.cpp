/*
 * Turns a branch and a working month into the argument vector of a Java program and starts that
 * program detached. The free functions format and check single values without the database;
 * PgdasLauncher holds the branch, the month and what was read for them. The month must be set
 * before Carrega, whose lookup is dated by it, and Conectar relies on the CNPJ and CPF that
 * Carrega left in dados_. Conectar checks, reads the revenue, stores the code, looks for the jar
 * and for Java, then starts, ending at the first step that fails. Database errors are thrown on to
 * the caller, with the code masked where it is written.
 */
#include "pgdas/pgdas.h"

#include "report/sys_report.h"
#include "utils/sys_format.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace fiscal::pgdas {

namespace {

// Month 0, the launcher's state before setPeriodo, gives an invalid QDate.
QDate primeiroDia(int ano, int mes) { return QDate(ano, mes, 1); }

// An engine error about the branch's row can quote the row's values; the
// code never reaches the user's box.
db::Error semCodigo(const db::Error& e, const QString& codigo)
{
    // An empty code is left alone: replacing an empty search text would put the asterisks between
    // all the characters of the message.
    QString texto = e.message();
    if (!codigo.isEmpty()) texto.replace(codigo, QStringLiteral("***"));
    // The SQL code, engine code, exception name and transient flag are carried over, so the caller
    // can still tell one failure from another.
    return db::Error(QStringLiteral("Não foi possível gravar o código de acesso da filial: ") + texto, e.sqlCode(),
                     e.engineCode(), e.exceptionName(), e.isTransient());
}

}  // namespace

QString PeriodoPgdas(int ano, int mes)
{
    // The padding keeps the text at six characters; without it month 3 of 2024 would give "32024".
    return QStringLiteral("%1%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano, 4, 10, QLatin1Char('0'));
}

QString ReceitaPgdas(Currency receita)
{
    return core::FormatCurr(QStringLiteral(",0.00"), receita, core::systemSeparators());
}

QString ArquivoPgdas(const QString& root)
{
    return QDir(root).filePath(QStringLiteral("Fiscal/Pgdas.jar"));
}

const QStringList& NavegadoresPgdas()
{
    static const QStringList nomes{QStringLiteral("chrome"), QStringLiteral("firefox")};
    return nomes;
}

QString ProblemaCodigoAcesso(const QString& codigo)
{
    // Spaces are looked for before the length, so a code of 40 characters with a space in it is
    // reported for the space. Control characters, such as a pasted tab, get the same text. An
    // empty code passes both checks; Conectar deals with it before calling.
    for (const QChar c : codigo)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return QStringLiteral("O código de acesso não pode ter espaços: digite-o sem espaços.");
    if (codigo.size() > kTamanhoCodigoAcesso)
        return QStringLiteral("O código de acesso tem no máximo %1 caracteres.").arg(kTamanhoCodigoAcesso);
    return QString();
}

QString ProblemaNavegador(const QString& navegador)
{
    // The comparison is case-sensitive: "chrome" passes and "Chrome" is refused.
    if (NavegadoresPgdas().contains(navegador)) return QString();
    return QStringLiteral("Navegador inválido: escolha \"chrome\" ou \"firefox\".");
}

QStringList ArgumentosPgdas(const QString& jar, const TPgdas& dados, const QString& navegador,
                            const QString& periodo, const QString& receita)
{
    // The order is the contract with the outside program, which takes its values by position.
    // dados.CodigoAcesso must already hold the code to send.
    return {QStringLiteral("-jar"), jar, dados.Cnpj, dados.Cpf, dados.CodigoAcesso, navegador, periodo, receita};
}

QString TextoSemModulo() { return QStringLiteral("Módulo Pgdas não foi localizado na máquina!"); }

QString TextoSemJava()
{
    return QStringLiteral("O Java não foi localizado na máquina: o módulo Pgdas precisa dele (programa java no "
                          "caminho do sistema).");
}

// The connection is kept by reference and must outlive the launcher.
PgdasLauncher::PgdasLauncher(db::Connection& database, int empresa, int filial, QString root,
                             core::DetachedStarter start)
    : database_(database), empresa_(empresa), filial_(filial), root_(std::move(root)), start_(std::move(start))
{
}

void PgdasLauncher::setPeriodo(int ano, int mes)
{
    ano_ = ano;
    mes_ = mes;
}

void PgdasLauncher::Carrega()
{
    // The row is the one in force on the first day of the month, so a branch whose data changed
    // over time gives the values of that date.
    const db::Row filial = database_.lookupProcedure(
        QStringLiteral("SP_LOCATE_FILIAL"), {{QStringLiteral("PID_EMPRESA"), empresa_},
                                             {QStringLiteral("PID_FILIAL"), filial_},
                                             {QStringLiteral("PEXERCICIO"), primeiroDia(ano_, mes_)},
                                             {QStringLiteral("PLOCATE_MATRIZ"), QStringLiteral("N")}});
    // Reads a column by name; one that is missing or null gives an empty text. Trimming makes a
    // value of spaces empty too, so Conectar refuses it instead of sending a blank argument.
    const auto texto = [&filial](const char* coluna) {
        const int i = filial.indexOf(QString::fromLatin1(coluna));
        return i < 0 || filial.at(i).isNull() ? QString() : filial.at(i).toString().trimmed();
    };
    dados_.Cnpj = texto("RFL_CGC");
    dados_.Cpf = texto("RFL_RESPONSAVEL_CPF");
    const db::Row acesso = database_.selectOne(
        QStringLiteral("select fa_codigo_acesso_pgdas from filial_acesso where id_empresa = :id_empresa and "
                       "id_filial = :id_filial"),
        {{QStringLiteral("id_empresa"), empresa_}, {QStringLiteral("id_filial"), filial_}});
    // Not trimmed, unlike the two fields above: the form gets the code exactly as the row holds
    // it.
    codigoGravado_ = acesso.isEmpty() || acesso.at(0).isNull() ? QString() : acesso.at(0).toString();
}

Currency PgdasLauncher::Receita() const
{
    // March 2024 asks for exercicio 2024-03-01 and periodo 2024-01-01. The columns are added up by
    // position below, so a column added to this select becomes part of the revenue.
    const db::Row linha = database_.selectOne(
        QStringLiteral("select ROR_VAL_MERCADORIA, ROR_VAL_COMBUSTIVEL, ROR_VAL_SERVICO1, ROR_VAL_SERVICO2, "
                       "ROR_VAL_MATERIA_PRIMA, ROR_VAL_OUTRAS_RECEITAS "
                       "from sp_locate_outra_receita(:empresa, :filial, :exercicio, 'N', :periodo)"),
        {{QStringLiteral("empresa"), empresa_},
         {QStringLiteral("filial"), filial_},
         {QStringLiteral("exercicio"), primeiroDia(ano_, mes_)},
         {QStringLiteral("periodo"), primeiroDia(ano_, 1)}});
    Currency soma;
    // A month without a row has no columns to visit and stays at zero. Values of 1000.00, null and
    // 250.50 give 1250.50.
    for (int i = 0; i < linha.size(); ++i)
        if (!linha.at(i).isNull()) soma += linha.at(i).toCurrency();
    return soma;
}

bool PgdasLauncher::GravaCodigo(const QString& codigo)
{
    const db::Params chave{{QStringLiteral("id_empresa"), empresa_}, {QStringLiteral("id_filial"), filial_}};
    try {
        // The table is read again instead of trusting codigoGravado_, which may be older than the
        // row. Several rows for the branch, or a null code, count as different and are rewritten.
        const std::vector<db::Row> linhas = database_.selectAll(
            QStringLiteral("select fa_codigo_acesso_pgdas from filial_acesso where id_empresa = :id_empresa and "
                           "id_filial = :id_filial"),
            chave);
        if (linhas.size() == 1 && !linhas.front().at(0).isNull() && linhas.front().at(0).toString() == codigo) {
            codigoGravado_ = codigo;
            return false;
        }
        // Delete and insert serve none, one or several old rows alike. Without the transaction a
        // failed insert would leave the branch with no code.
        db::ScopedTransaction transacao(database_);
        database_.execute(QStringLiteral("delete from filial_acesso where id_empresa = :id_empresa and "
                                         "id_filial = :id_filial"),
                          chave);
        database_.execute(QStringLiteral("insert into filial_acesso (id_filial, id_empresa, fa_codigo_acesso_pgdas) "
                                         "values (:id_filial, :id_empresa, :fa_codigo_acesso_pgdas)"),
                          {{QStringLiteral("id_filial"), filial_},
                           {QStringLiteral("id_empresa"), empresa_},
                           {QStringLiteral("fa_codigo_acesso_pgdas"), codigo}});
        transacao.commit();
    } catch (const db::Error& e) {
        throw semCodigo(e, codigo);
    }
    // Set only after the commit, so a failed write leaves the field as it was.
    codigoGravado_ = codigo;
    return true;
}

PgdasLauncher::Conexao PgdasLauncher::Conectar(const QString& codigo, const QString& navegador)
{
    Conexao c;
    if (codigo.isEmpty()) return c;
    // The refusal is assumed first, and each check runs only while there is no message, so the
    // user sees the first problem found.
    c.resultado = Resultado::Recusado;
    c.mensagem = ProblemaCodigoAcesso(codigo);
    if (c.mensagem.isEmpty()) c.mensagem = ProblemaNavegador(navegador);
    // An empty value would leave the outside program reading every later
    // value one place early.
    if (c.mensagem.isEmpty() && dados_.Cnpj.isEmpty())
        c.mensagem = QStringLiteral("A filial não tem CNPJ cadastrado no mês de trabalho: informe-o em Cadastro → "
                                    "\"Empresas/Filiais\".");
    if (c.mensagem.isEmpty() && dados_.Cpf.isEmpty())
        c.mensagem = QStringLiteral("A filial não tem o CPF do responsável cadastrado: informe-o em Cadastro → "
                                    "\"Empresas/Filiais\" (CPF Responsável).");
    if (!c.mensagem.isEmpty()) return c;

    const QString periodo = PeriodoPgdas(ano_, mes_);
    // The revenue is read before the code is stored: if that query fails, nothing has been
    // written.
    const QString receita = ReceitaPgdas(Receita());
    GravaCodigo(codigo);
    dados_.CodigoAcesso = codigo;

    const QString jar = ArquivoPgdas(root_);
    // Tested after the code is stored, so a machine without the module still keeps what was typed.
    // A folder of that name does not count as the jar.
    if (!QFileInfo(jar).isFile()) {
        c.resultado = Resultado::SemModulo;
        c.mensagem = TextoSemModulo();
        return c;
    }
    // Filled before Java is looked for, so a result of NaoIniciado carries the arguments too.
    c.argumentos = ArgumentosPgdas(jar, dados_, navegador, periodo, receita);
    // Without a word here a missing runtime would look like a start that
    // only took its time.
    const QString java = core::FindOnSystemPath(QStringLiteral("java"));
    if (java.isEmpty()) {
        c.resultado = Resultado::NaoIniciado;
        c.mensagem = TextoSemJava();
        return c;
    }
    // The jar's own folder is the working directory. Success means only that the process was
    // started; its outcome is not followed.
    if (!core::startProgram(java, c.argumentos, start_, QFileInfo(jar).absolutePath())) {
        c.resultado = Resultado::NaoIniciado;
        c.mensagem = QStringLiteral("Não foi possível iniciar o módulo Pgdas (%1).").arg(java);
        return c;
    }
    c.resultado = Resultado::Iniciado;
    return c;
}

}  // namespace fiscal::pgdas
