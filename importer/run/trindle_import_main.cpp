// trindle-import: the import run of Trindle's "Importar Notas" from the
// command line, over the same run class the window uses. It posts the notes
// of the files given into the database, prints what it did and where the
// error log is, and ends with 0 only when nothing was logged.
//
//   trindle-import --database PATH --company N --branch N --layout L
//                  --kind taken|provided --service N [--cost-centre N]
//                  [--document nfse|nfcom] [--log-folder DIR] [--] FILE.xml...
//
// --document chooses the kind of document the files hold: NFS-e (by
// default, of the layout given) or NFCom, the window's "Importar [NFS-e
// Modelo 62]", which needs no layout.
//
// "--" ends the options: every argument after it is a file, even one whose
// name begins with "--".
// The database is a path (embedded) or host:path; a server's user comes
// from --user (SYSDBA by default) and its password from the environment
// variable FISCAL_DB_PASSWORD, never from the command line.
#include "app/trindle_session.h"
#include "db/engine_config.h"
#include "nfse/nfse_model.h"
#include "run/processa_notas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

using namespace fiscal;
using namespace fiscal::trindle;

// Each line goes out when written: one who watches the run (or ends it)
// sees where it is, even through a pipe.
void escrever(FILE* f, const QString& texto)
{
    std::fputs((texto + u'\n').toUtf8().constData(), f);
    std::fflush(f);
}

int uso(const QString& erro)
{
    if (!erro.isEmpty()) escrever(stderr, erro);
    escrever(stderr, QStringLiteral(
                         "uso: trindle-import --database CAMINHO --company N --branch N --layout N|NOME\n"
                         "                    --kind taken|provided --service N [--cost-centre N]\n"
                         "                    [--document nfse|nfcom] [--user USUARIO] [--log-folder PASTA]\n"
                         "                    [--] ARQUIVO.xml..."));
    return 2;
}

// What the run has done so far, for the words a signal leaves: taken from
// the run at every note and at every file's start and end (after its
// commit), read by the handler, which may only write.
std::atomic<int> gArquivos{0}, gNotas{0}, gGravadas{0};
char gCaminhoLog[4096] = {};
static_assert(std::atomic<int>::is_always_lock_free);

void escreverSinal(const char* texto) { [[maybe_unused]] const auto n = ::write(STDERR_FILENO, texto, std::strlen(texto)); }

void escreverNumero(int n)
{
    char digitos[16];
    int i = sizeof digitos - 1;
    digitos[i] = '\0';
    unsigned v = n < 0 ? 0u : static_cast<unsigned>(n);
    do {
        digitos[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && i > 0);
    escreverSinal(digitos + i);
}

// SIGTERM ends the run at once. The database engine's own handlers would
// otherwise keep the process alive (waiting on a pipe, or between notes):
// what was committed stays, the note in hand goes as it would on a kill,
// and the error log is already on the disk block by block. What was kept is
// said on the error output before the end.
extern "C" void terminar(int sinal)
{
    escreverSinal(sinal == SIGINT ? "Importação interrompida (SIGINT). " : "Importação interrompida (SIGTERM). ");
    escreverSinal("Ficaram gravadas as notas confirmadas até a interrupção: ");
    escreverNumero(gGravadas.load());
    escreverSinal(" (de ");
    escreverNumero(gNotas.load());
    escreverSinal(" notas lidas; arquivos lidos: ");
    escreverNumero(gArquivos.load());
    escreverSinal("); a nota em curso e as ainda não confirmadas não foram gravadas.\n");
    if (gCaminhoLog[0]) {
        escreverSinal("Log de erros: ");
        escreverSinal(gCaminhoLog);
        escreverSinal("\n");
    }
    ::_exit(128 + sinal);
}

void encerrarComSigterm()
{
    struct sigaction acao {};
    acao.sa_handler = terminar;
    sigemptyset(&acao.sa_mask);
    ::sigaction(SIGTERM, &acao, nullptr);
    ::sigaction(SIGINT, &acao, nullptr);
}

// The layout by its index (0 to 7) or its name ("Salvador", "Feira de Santana", ...).
std::optional<int> lerLayout(const QString& texto)
{
    bool ok = false;
    const int n = texto.toInt(&ok);
    if (ok) return n >= 0 && n < nfse::kQuantidadeLayouts ? std::optional<int>(n) : std::nullopt;
    for (int i = 0; i < nfse::kQuantidadeLayouts; ++i)
        if (nfse::nomeLayout(static_cast<nfse::TLayoutMunicipios>(i)).compare(texto, Qt::CaseInsensitive) == 0) return i;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString pasta = QCoreApplication::applicationDirPath();
    db::useFirstEngineConfig({QDir(pasta).filePath(QStringLiteral("firebird")), QStringLiteral(FISCAL_BUILD_FIREBIRD_DIR)});

    // The log lies in the installation's settings folder beside Dll/, which
    // those who import need not be able to write into.
    QString banco, empresa, filial, layoutTexto, tipo, servico, custo, usuario, documento = QStringLiteral("nfse"),
        pastaLog = QDir::cleanPath(pasta + QStringLiteral("/../ZoltuFiscal"));
    QStringList arquivos;
    const QStringList args = app.arguments();
    bool fimDasOpcoes = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (fimDasOpcoes) {
            arquivos << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            fimDasOpcoes = true;
            continue;
        }
        const auto valor = [&](QString& destino) {
            if (i + 1 >= args.size()) return false;
            destino = args[++i];
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--database")) ok = valor(banco);
        else if (a == QLatin1String("--company")) ok = valor(empresa);
        else if (a == QLatin1String("--branch")) ok = valor(filial);
        else if (a == QLatin1String("--layout")) ok = valor(layoutTexto);
        else if (a == QLatin1String("--kind")) ok = valor(tipo);
        else if (a == QLatin1String("--service")) ok = valor(servico);
        else if (a == QLatin1String("--cost-centre")) ok = valor(custo);
        else if (a == QLatin1String("--user")) ok = valor(usuario);
        else if (a == QLatin1String("--document")) ok = valor(documento);
        else if (a == QLatin1String("--log-folder")) ok = valor(pastaLog);
        else if (a.startsWith(QLatin1String("--"))) return uso(QStringLiteral("Opção desconhecida: ") + a);
        else arquivos << a;
        if (!ok) return uso(QStringLiteral("Falta o valor de ") + a);
    }
    if (documento != QLatin1String("nfse") && documento != QLatin1String("nfcom"))
        return uso(QStringLiteral("Documento desconhecido (nfse ou nfcom): ") + documento);
    const bool nfcom = documento == QLatin1String("nfcom");
    // The NFCom has no municipal layout: the first one stands for none.
    if (nfcom && layoutTexto.isEmpty()) layoutTexto = QStringLiteral("0");
    if (banco.isEmpty() || empresa.isEmpty() || filial.isEmpty() || layoutTexto.isEmpty() || tipo.isEmpty() ||
        servico.isEmpty())
        return uso(QStringLiteral("Informe o banco, a empresa, a filial, o leiaute, o tipo e o serviço padrão."));
    const std::optional<int> layout = lerLayout(layoutTexto);
    if (!layout) return uso(QStringLiteral("Leiaute desconhecido: ") + layoutTexto);
    if (tipo != QLatin1String("taken") && tipo != QLatin1String("provided"))
        return uso(QStringLiteral("Tipo desconhecido (taken ou provided): ") + tipo);
    if (arquivos.isEmpty()) return uso(QStringLiteral("Nenhum arquivo informado."));
    if (!QFileInfo(pastaLog).isDir()) return uso(QStringLiteral("A pasta do log não existe: ") + pastaLog);

    const QString senha = qEnvironmentVariable("FISCAL_DB_PASSWORD");
    db::Connection conexao;
    try {
        db::Coordinates c;
        c.database = banco;
        if (!usuario.isEmpty()) c.user = usuario;
        // An embedded file needs no password; a server takes only the one
        // the environment gives: the built-in one is no server's password.
        if (senha.isEmpty() && banco.contains(u':') && !QFileInfo(banco).exists()) {
            escrever(stderr, QStringLiteral("Informe a senha do banco de dados do servidor na variável FISCAL_DB_PASSWORD."));
            return 2;
        }
        c.password = senha;
        conexao.open(c);
        // After the engine set up its own handlers, which ours replace.
        encerrarComSigterm();
    } catch (const std::exception& e) {
        QString texto = QString::fromUtf8(e.what());
        if (!senha.isEmpty()) texto.replace(senha, QStringLiteral("****"));
        escrever(stderr, TrindleSession::erroBanco() + texto);
        return 1;
    }

    EscolhasImportacao e;
    e.empresa = empresa;
    e.filial = filial;
    e.servicoPadrao = servico;
    e.centroCusto = custo;
    e.layout = *layout;
    e.pagina = TPaginaSistema::pgFiscal;
    e.itemFiscal = nfcom ? 3 : 0;  // "Importar [NFS-e Modelo 62]"
    const bool tomado = tipo == QLatin1String("taken");
    e.abaAtiva = tomado ? abaServicoTomado : abaServicoPrestado;
    e.vTipoAba_Ativa = tomado ? TTipoImportacao::tpTomadorServico : TTipoImportacao::tpPrestadorServico;
    // The branch's CNPJ, as the window's branch list holds it.
    try {
        bool ok = false;
        const int idEmpresa = empresa.toInt(&ok);
        if (ok) {
            const TEmpresa filiais = carregarFiliais(conexao, idEmpresa, QDate::currentDate());
            const int i = static_cast<int>(filiais.fEmpresa_ID.indexOf(filial.trimmed()));
            if (i < 0) {
                escrever(stderr, QStringLiteral("Filial %1 não encontrada na empresa %2.").arg(filial, empresa));
                return 1;
            }
            e.cnpjFilial = filiais.fCNPJ.at(i);
        }
    } catch (const std::exception& ex) {
        escrever(stderr, TrindleSession::erroBanco() + QString::fromUtf8(ex.what()));
        return 1;
    }
    for (int i = 0; i < arquivos.size(); ++i) {
        const QFileInfo f(arquivos[i]);
        e.arquivos.push_back({f.absoluteFilePath(), f.fileName(), i});
    }
    e.arquivosNaLista = static_cast<int>(arquivos.size());
    e.pasta = QFileInfo(arquivos.first()).absolutePath();

    ProcessaNotasXML run(conexao, pastaLog);
    run.senhaOculta = senha;
    AcompanhamentoImportacao a;
    a.mensagem = [](TrindleJanela::TipoMensagem, const QString& texto) { escrever(stderr, texto.trimmed()); };
    const auto guardarContagem = [&run] {
        const ResultadoImportacao& r = run.resultado();
        gArquivos.store(r.arquivos);
        gNotas.store(r.notas);
        gGravadas.store(r.gravadas);
    };
    a.arquivo = [&run, guardarContagem](const QString& nome, int) {
        guardarContagem();
        if (!gCaminhoLog[0]) {
            const QByteArray caminho = QDir::toNativeSeparators(run.resultado().caminhoLog).toUtf8();
            // Its first byte last: the handler reads a whole path or none.
            if (!caminho.isEmpty() && caminho.size() < static_cast<int>(sizeof gCaminhoLog)) {
                std::memcpy(gCaminhoLog + 1, caminho.constData() + 1, static_cast<std::size_t>(caminho.size() - 1));
                std::atomic_signal_fence(std::memory_order_release);
                gCaminhoLog[0] = caminho.at(0);
            }
        }
        if (!nome.isEmpty()) escrever(stdout, QStringLiteral("Importando ") + nome);
    };
    a.eventos = guardarContagem;
    int codigo = 0;
    try {
        run.importar(e, a);
    } catch (const std::exception& ex) {
        QString texto = ex.what();
        if (auto* d = dynamic_cast<const db::Error*>(&ex)) texto = d->message();
        escrever(stderr, texto);
        codigo = 1;
    }
    const ResultadoImportacao& r = run.resultado();
    escrever(stdout, QStringLiteral("Arquivos lidos: %1\nNotas: %2\nGravadas: %3\nJá importadas: %4\n"
                                    "Sem representante: %5\nCom erro: %6\nIgnoradas: %7")
                         .arg(r.arquivos)
                         .arg(r.notas)
                         .arg(r.gravadas)
                         .arg(r.jaImportadas)
                         .arg(r.semRepresentante)
                         .arg(r.comErro)
                         .arg(r.ignoradas));
    escrever(stdout, QStringLiteral("Log de erros: %1 (%2 linhas)").arg(QDir::toNativeSeparators(r.caminhoLog)).arg(r.ListaErros.size()));
    if (r.fim != ResultadoImportacao::Fim::Normal || !r.ListaErros.isEmpty()) codigo = 1;
    return codigo;
}
