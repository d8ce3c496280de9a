// Trindle's import run against the engine's raw insert rate: 10,000
// Salvador notes of services taken (1,000 providers, none registered yet)
// made from one hand-written note, written into files of 1,000 notes each,
// are imported through the run of "Importar Notas" into a fresh copy of the
// tests' seeded fiscal database with the whole IBGE table; in the same
// database and the same run, as many rows as the import wrote go into a
// scratch table through one prepared INSERT in one transaction. Then the
// same with 5,000 notes in another fresh database.
//
//   trindle-import-bench [--notes N] [--folder DIR]
//
//   trindle-import-bench --target brovik [--notes N] [--folder DIR]
//
// The Brovik target ("Automação" page) imports the same notes into a fresh
// copy of the tests' seeded Brovik database; its floor is the same rows
// (movements, items, parties, municipalities) written again with the same
// values through their own INSERTs, each prepared once, in one transaction
// of the same run: the least that writing those notes costs. Both are
// timed three times on fresh databases, the best kept. Its bars: the
// floor's time over the import's writing (the run less the reading of the
// XML, which the floor has nothing of) at least 0.50, and the same time
// ratio; the ratio over the whole run is printed beside it.
//
// Prints notes/s, rows written/s (headers, tax lines, PIS/COFINS rows,
// instalments, parties, municipalities), the raw rate and their ratio for
// each size with the time spent reading the XML and posting, and the time of
// the larger run over the smaller one. Then the error log: 10,000 and 5,000
// notes whose value cannot be read, each refused and logged, and the time of
// the larger over the smaller. Last, memory: one file of about 60 MB (some
// 26,000 notes) imported in a process of its own, whose peak resident size
// is printed against the file's size. The floor of the fiscal target: the
// rows the run wrote, read back and written into another fresh copy through
// the import's own statements, each prepared once and bound by position, in
// one transaction. The bars: the import at least 0.60 of that floor, the
// time ratios at most 2.2 and the peak at most 3 times the file (--notes 0
// skips the first two); the exit status is 1 below them.
#include "db/database.h"
#include "fiscal/tabela_ibge.h"
#include "import_seed.h"
#include "run/processa_notas.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace fiscal;
using namespace fiscal::trindle;
namespace seed = fiscal::test::seed;

constexpr int kNotasPorArquivo = 1000;
constexpr int kPrestadores = 1000;

// The hand-written note (tests/data/import/trindle_s2.xml) and the frame of
// its file.
struct Modelo {
    QString cabeca, nota, pe;
};

Modelo lerModelo()
{
    QFile f(test::testDataPath(QStringLiteral("import/trindle_s2.xml")));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("sem a nota modelo trindle_s2.xml");
    const QString texto = QString::fromUtf8(f.readAll());
    const qsizetype inicio = texto.indexOf(QStringLiteral("    <CompNfse>"));
    const qsizetype fim = texto.indexOf(QStringLiteral("    </CompNfse>")) + 16;
    return {texto.left(inicio), texto.mid(inicio, fim - inicio), texto.mid(fim)};
}

// Note i: its own number and key, one of the 1,000 providers.
QString nota(const Modelo& m, int i)
{
    const int prestador = i % kPrestadores;
    QString n = m.nota;
    n.replace(QStringLiteral("202600000000321"), QStringLiteral("2026%1").arg(i + 1, 11, 10, QChar(u'0')))
        .replace(QStringLiteral("S2TOMADO"), QStringLiteral("BENCH%1").arg(i + 1, 6, 10, QChar(u'0')))
        .replace(QStringLiteral("<Cnpj>11444777000161</Cnpj>"),
                 QStringLiteral("<Cnpj>%1</Cnpj>")
                     .arg(test::cnpjComDigitos(QStringLiteral("7%1").arg(prestador, 11, 10, QChar(u'0')))))
        .replace(QStringLiteral("Limpeza Lauro Serviços Ltda"), QStringLiteral("Prestador %1 Ltda").arg(prestador));
    return n;
}

// With recusadas, every note's value is unreadable ("1O00.00"): each is
// refused and logged.
QStringList escreverArquivos(const Modelo& m, const QString& pasta, int notas, bool recusadas = false,
                             int porArquivo = kNotasPorArquivo)
{
    QDir().mkpath(pasta);
    QStringList nomes;
    for (int inicio = 0; inicio < notas; inicio += porArquivo) {
        const QString nome = QStringLiteral("notas_%1.xml").arg(inicio / porArquivo + 1, 3, 10, QChar(u'0'));
        QString texto = m.cabeca;
        for (int i = inicio; i < std::min(notas, inicio + porArquivo); ++i) {
            QString n = nota(m, i);
            if (recusadas)
                n.replace(QStringLiteral("<ValorServicos>1000.00</ValorServicos>"),
                          QStringLiteral("<ValorServicos>1O00.00</ValorServicos>"));
            texto += n;
        }
        texto += m.pe;
        QFile f(QDir(pasta).filePath(nome));
        if (!f.open(QIODevice::WriteOnly) || f.write(texto.toUtf8()) < 0) throw std::runtime_error("arquivo não gravado");
        nomes << nome;
    }
    return nomes;
}

// The tables a run writes; for the Brovik floor, in the order their rows
// are written again, with the id column moved out of the way of the rows
// the run wrote. (Services taken have no instalment.)
struct Tabela {
    const char* nome;
    const char* id;
};
const std::vector<Tabela> kTabelasFiscal = {{"lancamento_servico_ent", nullptr}, {"item_lancamento_servico_ent", nullptr},
                                            {"item_servico_ent", nullptr},       {"parcela_servico", nullptr},
                                            {"representante", nullptr},          {"municipio", nullptr}};
const std::vector<Tabela> kTabelasBrovik = {{"municipio", "ID_MUNICIPIO"},
                                            {"representante", "ID_REPRESENTANTE"},
                                            {"movimentacao", "ID_DOCUMENTO"},
                                            {"item_movimentacao", "ID_DOCUMENTO"}};

long contar(db::Connection& c, const std::vector<Tabela>& tabelas)
{
    long total = 0;
    for (const Tabela& t : tabelas)
        total += c.selectOne(QStringLiteral("select count(*) from ") + QLatin1String(t.nome)).at(0).toInt();
    return total;
}

// The rows the run wrote (stamped today, the seed's rows long before), in
// memory, so that only their writing is timed.
struct Linhas {
    QString insert;
    QStringList colunas;
    std::vector<db::Row> linhas;
};

// The Brovik floor: the run's rows written again, each table's INSERT
// prepared once, the id moved by `deslocamento`, in one transaction; the
// seconds it took.
double pisoBrovik(db::Connection& c, const std::vector<Linhas>& tabelas, const std::vector<Tabela>& def,
                  int deslocamento)
{
    db::Transaction tx(c);
    tx.start();
    std::vector<std::unique_ptr<db::Query>> qs;
    for (const Linhas& l : tabelas) qs.push_back(std::make_unique<db::Query>(tx, l.insert));
    QElapsedTimer t;
    t.start();
    for (size_t k = 0; k < tabelas.size(); ++k) {
        const QString id = QLatin1String(def[k].id);
        db::Query& q = *qs[k];
        for (const db::Row& r : tabelas[k].linhas) {
            for (int i = 0; i < r.size(); ++i) {
                const QString& nome = tabelas[k].colunas[i];
                q.bind(nome, nome == id ? db::Value(r.at(i).toInt64() + deslocamento) : r.at(i));
            }
            q.execute();
        }
    }
    tx.commit();
    return t.nsecsElapsed() / 1e9;
}

std::vector<Linhas> linhasDaExecucao(db::Connection& c, const std::vector<Tabela>& tabelas, const QDateTime& desde)
{
    std::vector<Linhas> r;
    for (const Tabela& t : tabelas) {
        Linhas l;
        const QString nome = QLatin1String(t.nome);
        l.linhas = c.selectAll(QStringLiteral("select * from %1 where dt_update >= :d").arg(nome), {{QStringLiteral("d"), desde}});
        l.colunas = l.linhas.empty() ? QStringList() : l.linhas.front().names();
        QStringList marcas;
        for (const QString& col : l.colunas) marcas << u':' + col;
        l.insert = QStringLiteral("insert into %1 (%2) values (%3)")
                       .arg(nome, l.colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
        r.push_back(std::move(l));
    }
    return r;
}

// The fiscal floor: the rows a run wrote, read back, and the import's own
// statements that wrote them (the party's insert, the header's and the tax
// line's procedures, the PIS/COFINS row's insert; a municipality's insert),
// each prepared once and bound by position.
struct EscritaPiso {
    QString sql;
    std::vector<int> colunas;  // the row's column of each parameter (-1: null)
    std::vector<db::Row> linhas;
};

// Parameter names of a procedure are its columns with a P before them.
EscritaPiso escritaPiso(db::Connection& c, const QString& sql, std::vector<db::Row> linhas, bool procedimento)
{
    EscritaPiso e;
    e.sql = sql;
    e.linhas = std::move(linhas);
    db::Query q(c, sql);
    for (const QString& p : q.paramNames()) {
        const QString coluna = procedimento ? p.mid(1) : p;
        e.colunas.push_back(e.linhas.empty() ? -1 : e.linhas.front().indexOf(coluna));
    }
    return e;
}

QString insertDe(const QString& tabela, const db::Row& modelo)
{
    QStringList marcas;
    for (const QString& col : modelo.names()) marcas << u':' + col;
    return QStringLiteral("insert into %1 (%2) values (%3)").arg(tabela, modelo.names().join(QStringLiteral(", ")),
                                                                  marcas.join(QStringLiteral(", ")));
}

std::vector<EscritaPiso> escritasDaExecucao(db::Connection& c, const QDateTime& desde)
{
    const db::Params d{{QStringLiteral("d"), desde}};
    std::vector<EscritaPiso> r;
    for (const char* t : {"municipio", "representante"}) {
        std::vector<db::Row> linhas =
            c.selectAll(QStringLiteral("select * from %1 where dt_update >= :d").arg(QLatin1String(t)), d);
        if (linhas.empty()) continue;
        const QString sql = insertDe(QLatin1String(t), linhas.front());
        r.push_back(escritaPiso(c, sql, std::move(linhas), false));
    }
    const QStringList entradas = c.procedureInputs(QStringLiteral("SP_INSERT_LANCAMENTO_SERVICO_EN"));
    QStringList marcas;
    for (const QString& e : entradas) marcas << u':' + e;
    r.push_back(escritaPiso(c,
                            QStringLiteral("execute procedure SP_INSERT_LANCAMENTO_SERVICO_EN(%1)")
                                .arg(marcas.join(QStringLiteral(", "))),
                            c.selectAll(QStringLiteral("select * from lancamento_servico_ent where dt_update >= :d "
                                                       "order by id_lancamento"),
                                        d),
                            true));
    const QString dosLancamentos = QStringLiteral(
        "select i.* from %1 i join lancamento_servico_ent l on l.id_empresa = i.id_empresa and l.id_filial = i.id_filial "
        "and l.id_lancamento = i.id_lancamento where l.dt_update >= :d order by i.id_lancamento");
    r.push_back(escritaPiso(c,
                            QStringLiteral("execute procedure SP_INSERT_ITEM_SERVICO_EN(:PID_EMPRESA, :PID_FILIAL, "
                                           ":PID_LANCAMENTO, :PID_IMPOSTO, :PIT_VALOR_BASE, :PIT_ALIQUOTA, "
                                           ":PIT_VALOR_IMPOSTO, :PIT_VALOR_ISENTAS, :PIT_VALOR_OUTRAS, null, "
                                           ":PIT_VALOR_CONTABIL)"),
                            c.selectAll(dosLancamentos.arg(QStringLiteral("item_lancamento_servico_ent")), d), true));
    std::vector<db::Row> pisCofins = c.selectAll(dosLancamentos.arg(QStringLiteral("item_servico_ent")), d);
    if (!pisCofins.empty()) {
        const QString sql = insertDe(QStringLiteral("item_servico_ent"), pisCofins.front());
        r.push_back(escritaPiso(c, sql, std::move(pisCofins), false));
    }
    return r;
}

// The floor's writing into a fresh copy of the database: the seconds it took.
double pisoFiscal(db::Connection& c, const std::vector<EscritaPiso>& escritas)
{
    db::Transaction tx(c);
    tx.start();
    std::vector<std::unique_ptr<db::Query>> qs;
    for (const EscritaPiso& e : escritas) qs.push_back(std::make_unique<db::Query>(tx, e.sql));
    static const db::Value nulo;
    QElapsedTimer t;
    t.start();
    for (size_t k = 0; k < escritas.size(); ++k) {
        const EscritaPiso& e = escritas[k];
        db::Query& q = *qs[k];
        for (const db::Row& r : e.linhas) {
            for (size_t i = 0; i < e.colunas.size(); ++i)
                q.bindAt(static_cast<int>(i), e.colunas[i] < 0 ? nulo : r.at(e.colunas[i]));
            q.execute();
            q.close();
        }
    }
    tx.commit();
    return t.nsecsElapsed() / 1e9;
}

struct Medida {
    int notas = 0;
    long linhas = 0;
    double segundos = 0;
    double bruto = 0;  // raw rows/s
    double piso = 0;   // rows/s of the import's own statements prepared once (fiscal)
    double leitura = 0;  // seconds spent reading the files' XML
    double taxaLinhas() const { return linhas / segundos; }
    double razao() const { return taxaLinhas() / bruto; }
    double razaoPiso() const { return taxaLinhas() / piso; }
    // The writing alone (the run without the reading of the XML) against
    // the floor of the same rows: the Brovik bar.
    double razaoGravacao() const { return linhas / (segundos - leitura) / bruto; }
};

// A fresh copy of the seeded database with the whole IBGE table, the
// providers new to it.
void novoBanco(db::Connection& c, const QString& arquivo, bool brovik = false)
{
    const QString modelo =
        QStringLiteral(FISCAL_TEMPLATE_DIR) + (brovik ? QStringLiteral("/brovik.fdb") : QStringLiteral("/fiscal.fdb"));
    QFile::remove(arquivo);
    if (!QFile::copy(modelo, arquivo)) throw std::runtime_error("sem o banco modelo " + modelo.toStdString());
    QFile(arquivo).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    c.open(db::Coordinates{arquivo});
    test::runFixture(c, brovik ? QStringLiteral("import/brovik_seed.sql") : QStringLiteral("import/fiscal_seed.sql"));
    c.commitIfActive();
    criarTabelaIbge(c);
    // The providers are new to this database (the bench gives them CNPJs
    // of their own; the fiscal seed's provider of the model goes).
    if (!brovik)
        c.execute(QStringLiteral("delete from representante where id_empresa = 2 and id_representante = :id"),
                  {{QStringLiteral("id"), seed::kServiceTaker}});
    c.commitIfActive();
}

EscolhasImportacao escolhas(const QString& pasta, const QStringList& nomes)
{
    EscolhasImportacao e;
    e.empresa = QString::number(seed::kCompany);
    e.filial = QString::number(seed::kBranch);
    e.cnpjFilial = QString::fromLatin1(seed::kBranchCnpj);
    e.servicoPadrao = QString::number(seed::kServiceProduct);
    e.pasta = pasta;
    for (int i = 0; i < nomes.size(); ++i) e.arquivos.push_back({QDir(pasta).filePath(nomes[i]), nomes[i], i});
    e.arquivosNaLista = static_cast<int>(nomes.size());
    return e;
}

// The run over notes that are all refused: its time is the reading and the
// error log's.
double medirLog(const Modelo& m, const QString& pasta, int notas)
{
    db::Connection c;
    novoBanco(c, QDir(pasta).filePath(QStringLiteral("trindle-log-%1.fdb").arg(notas)));
    const QString notasPasta = QDir(pasta).filePath(QStringLiteral("recusadas-%1").arg(notas));
    const QStringList nomes = escreverArquivos(m, notasPasta, notas, true);
    const QString programa = QDir(pasta).filePath(QStringLiteral("Dll-log-%1").arg(notas));
    QDir().mkpath(programa);
    ProcessaNotasXML run(c, programa);
    QElapsedTimer t;
    t.start();
    const ResultadoImportacao r = run.importar(escolhas(notasPasta, nomes), {});
    const double s = t.nsecsElapsed() / 1e9;
    c.close();
    QFile::remove(QDir(pasta).filePath(QStringLiteral("trindle-log-%1.fdb").arg(notas)));
    QDir(notasPasta).removeRecursively();
    if (r.comErro != notas || r.gravadas != 0)
        throw std::runtime_error(QStringLiteral("%1 de %2 notas recusadas").arg(r.comErro).arg(notas).toStdString());
    return s;
}

// One large file imported in a child process (the engine not started in
// this one yet): its size and the child's peak resident size, in bytes.
std::pair<qint64, qint64> medirMemoria(const Modelo& m, const QString& pasta, qint64 bytesAlvo)
{
    const QString notasPasta = QDir(pasta).filePath(QStringLiteral("grande"));
    const int porNota = static_cast<int>(nota(m, 0).toUtf8().size());
    const int notas = static_cast<int>(bytesAlvo / porNota);
    const QStringList nomes = escreverArquivos(m, notasPasta, notas, false, notas);
    const qint64 tamanho = QFileInfo(QDir(notasPasta).filePath(nomes.first())).size();
    int canal[2];
    if (::pipe(canal) != 0) throw std::runtime_error("pipe");
    std::fflush(stdout);
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(canal[0]);
        qint64 pico = -1;
        try {
            db::Connection c;
            novoBanco(c, QDir(pasta).filePath(QStringLiteral("trindle-grande.fdb")));
            const QString programa = QDir(pasta).filePath(QStringLiteral("Dll-grande"));
            QDir().mkpath(programa);
            ProcessaNotasXML run(c, programa);
            const ResultadoImportacao r = run.importar(escolhas(notasPasta, nomes), {});
            rusage uso {};
            ::getrusage(RUSAGE_SELF, &uso);
            if (r.gravadas == notas) pico = static_cast<qint64>(uso.ru_maxrss) * 1024;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        (void)!::write(canal[1], &pico, sizeof pico);
        ::_exit(0);
    }
    ::close(canal[1]);
    qint64 pico = -1;
    if (::read(canal[0], &pico, sizeof pico) != sizeof pico) pico = -1;
    ::close(canal[0]);
    ::waitpid(filho, nullptr, 0);
    QDir(notasPasta).removeRecursively();
    QFile::remove(QDir(pasta).filePath(QStringLiteral("trindle-grande.fdb")));
    if (pico < 0) throw std::runtime_error("a importação do arquivo grande falhou");
    return {tamanho, pico};
}

Medida medir(const Modelo& m, const QString& pasta, int notas, bool brovik)
{
    db::Connection c;
    const QString arquivoBanco =
        QDir(pasta).filePath(QStringLiteral("trindle-bench-%1-%2.fdb").arg(brovik ? "brovik" : "fiscal").arg(notas));
    novoBanco(c, arquivoBanco, brovik);
    // Each measure's database goes once measured: the disk is shared.
    struct Remover {
        QString arquivo;
        ~Remover() { QFile::remove(arquivo); }
    } remover{arquivoBanco};
    const std::vector<Tabela>& tabelas = brovik ? kTabelasBrovik : kTabelasFiscal;

    const QString notasPasta = QDir(pasta).filePath(QStringLiteral("notas-%1").arg(notas));
    const QStringList nomes = escreverArquivos(m, notasPasta, notas);
    const QString programa = QDir(pasta).filePath(QStringLiteral("Dll-%1").arg(notas));
    QDir().mkpath(programa);

    EscolhasImportacao e = escolhas(notasPasta, nomes);
    if (brovik) e.pagina = TPaginaSistema::pgAutomacao;
    int ultimo = -1;
    long passos = 0;
    AcompanhamentoImportacao a;
    // Where the time goes: a file is read between its announcement and
    // the bar's first step for it; the rest is the posting of its notes.
    QElapsedTimer relogio;
    qint64 lidoEm = -1;
    qint64 leitura = 0;
    a.arquivo = [&](const QString& nome, int) {
        if (!nome.isEmpty()) lidoEm = relogio.nsecsElapsed();
    };
    a.progresso = [&](int p) {
        ultimo = p;
        ++passos;
        if (lidoEm >= 0) {
            leitura += relogio.nsecsElapsed() - lidoEm;
            lidoEm = -1;
        }
    };

    const long antes = contar(c, tabelas);
    ProcessaNotasXML run(c, programa);
    // The rows of the run are stamped today: the day's start or the
    // server's clock.
    const QDateTime inicio = run.hoje.startOfDay();
    QElapsedTimer t;
    t.start();
    relogio.start();
    const db::ConnectionCounters c0 = c.counters();
    const ResultadoImportacao r = run.importar(e, a);
    if (qEnvironmentVariableIsSet("TRINDLE_BENCH_CONTADORES"))
        std::printf("        instruções preparadas %ld, executadas %ld, transações %ld\n",
                    c.counters().prepares - c0.prepares, c.counters().executes - c0.executes,
                    c.counters().transactions - c0.transactions);
    Medida md;
    md.notas = notas;
    md.segundos = t.nsecsElapsed() / 1e9;
    md.leitura = leitura / 1e9;
    md.linhas = contar(c, tabelas) - antes;
    if (r.fim != ResultadoImportacao::Fim::Normal || r.gravadas != notas)
        throw std::runtime_error(QStringLiteral("a importação gravou %1 de %2 notas").arg(r.gravadas).arg(notas).toStdString());
    // A complete run leaves the bar full.
    if (passos < notas || ultimo != 100) throw std::runtime_error("a barra não andou a cada nota");

    if (brovik) {
        // The floor: the same rows again, through their own INSERTs.
        const std::vector<Linhas> linhas = linhasDaExecucao(c, tabelas, inicio);
        long escritas = 0;
        for (const Linhas& l : linhas) escritas += static_cast<long>(l.linhas.size());
        if (escritas != md.linhas)
            throw std::runtime_error(QStringLiteral("o piso leu %1 das %2 linhas da importação").arg(escritas).arg(md.linhas).toStdString());
        md.bruto = md.linhas / pisoBrovik(c, linhas, tabelas, 10000000);
        c.close();
        return md;
    }

    // The floor: the same rows through the import's own statements, into a
    // fresh copy of the database.
    {
        const std::vector<EscritaPiso> escritas = escritasDaExecucao(c, inicio);
        long escritas_ = 0;
        for (const EscritaPiso& e : escritas) escritas_ += static_cast<long>(e.linhas.size());
        if (escritas_ != md.linhas)
            throw std::runtime_error(
                QStringLiteral("o piso leu %1 das %2 linhas da importação").arg(escritas_).arg(md.linhas).toStdString());
        db::Connection piso;
        const QString arquivoPiso = QDir(pasta).filePath(QStringLiteral("trindle-piso-%1.fdb").arg(notas));
        novoBanco(piso, arquivoPiso);
        md.piso = md.linhas / pisoFiscal(piso, escritas);
        piso.close();
        QFile::remove(arquivoPiso);
    }

    // The raw rate: the same number of rows through one prepared INSERT.
    c.executeRaw(QStringLiteral("CREATE TABLE BENCH_BRUTO (ID INTEGER NOT NULL, EMPRESA INTEGER, VALOR NUMERIC(15,4), "
                                "TEXTO VARCHAR(60), DIA DATE)"));
    c.commitIfActive();
    db::Transaction tx(c);
    tx.start();
    db::Query q(tx, QStringLiteral("INSERT INTO BENCH_BRUTO (ID, EMPRESA, VALOR, TEXTO, DIA) VALUES (:ID, :E, :V, :T, :D)"));
    const QDate dia(2026, 3, 10);
    QElapsedTimer b;
    b.start();
    for (long i = 0; i < md.linhas; ++i) {
        q.bind(QStringLiteral("ID"), static_cast<int>(i))
            .bind(QStringLiteral("E"), seed::kCompany)
            .bind(QStringLiteral("V"), Currency::fromUnits(1000))
            .bind(QStringLiteral("T"), QStringLiteral("Prestador %1 Ltda").arg(i % kPrestadores))
            .bind(QStringLiteral("D"), dia);
        q.execute();
    }
    tx.commit();
    md.bruto = md.linhas / (b.nsecsElapsed() / 1e9);
    c.close();
    return md;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int notas = 10000;
    qint64 megabytes = 60;  // of the memory run's file
    int recusadas = 10000;  // of the error log's larger run
    bool brovik = false;
    QString pasta;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--notes") && i + 1 < args.size()) notas = args[++i].toInt();
        else if (args[i] == QLatin1String("--folder") && i + 1 < args.size()) pasta = args[++i];
        else if (args[i] == QLatin1String("--memory-mb") && i + 1 < args.size()) megabytes = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--log-notes") && i + 1 < args.size()) recusadas = std::max(2, args[++i].toInt());
        else if (args[i] == QLatin1String("--target") && i + 1 < args.size() &&
                 (args[i + 1] == QLatin1String("brovik") || args[i + 1] == QLatin1String("fiscal")))
            brovik = args[++i] == QLatin1String("brovik");
        else {
            std::fprintf(stderr, "uso: trindle-import-bench [--target fiscal|brovik] [--notes N (0: só a memória)] "
                                 "[--memory-mb N] [--log-notes N] [--folder DIR]\n");
            return 2;
        }
    }
    if (notas != 0 && notas < 2) notas = 2;
    db::useEngineConfig(QStringLiteral(FISCAL_BUILD_FIREBIRD_CONF));
    QTemporaryDir temp;
    const QString dir = pasta.isEmpty() ? temp.path() : pasta;
    QDir().mkpath(dir);
    try {
        const Modelo m = lerModelo();
        bool ok = true;
        // First, while no engine runs in this process: the child's memory
        // (the fiscal target's reading, which both targets share).
        if (!brovik) {
            const auto [tamanho, pico] = medirMemoria(m, dir, megabytes * 1000 * 1000);
            std::printf("arquivo de %.1f MB: pico de memória %.1f MB, %.2f vezes o arquivo (máximo 3.00)\n",
                        tamanho / 1e6, pico / 1e6, static_cast<double>(pico) / tamanho);
            if (pico > 3 * tamanho) ok = false;
        }
        if (notas == 0) return ok ? 0 : 1;
        std::vector<Medida> medidas;
        for (int n : {notas, notas / 2}) {
            // The import and its floor are timed three times, each on a
            // fresh database, the best of each kept: the machine is shared.
            Medida md = medir(m, dir, n, brovik);
            for (int vez = 1; vez < 3; ++vez) {
                const Medida outra = medir(m, dir, n, brovik);
                if (outra.segundos < md.segundos) {
                    md.segundos = outra.segundos;
                    md.leitura = outra.leitura;
                }
                md.bruto = std::max(md.bruto, outra.bruto);
                md.piso = std::max(md.piso, outra.piso);
            }
            medidas.push_back(md);
            const double minimo = brovik ? 0.50 : 0.60;
            std::printf("%6d notas: %.1f s, %.0f notas/s, %ld linhas, %.0f linhas/s; %s %.0f linhas/s; razão %.2f\n",
                        md.notas, md.segundos, md.notas / md.segundos, md.linhas, md.taxaLinhas(),
                        brovik ? "as mesmas inserções preparadas" : "inserção preparada", md.bruto, md.razao());
            std::printf("        leitura do XML %.2f s (%.0f µs por nota), gravação %.2f s (%.0f µs por nota, "
                        "%.1f µs por linha; inserção preparada %.1f µs por linha)\n",
                        md.leitura, md.leitura * 1e6 / md.notas, md.segundos - md.leitura,
                        (md.segundos - md.leitura) * 1e6 / md.notas, (md.segundos - md.leitura) * 1e6 / md.linhas,
                        1e6 / md.bruto);
            if (brovik)
                std::printf("        gravação / as mesmas inserções: razão %.2f (mínimo %.2f); com a leitura %.2f\n",
                            md.razaoGravacao(), minimo, md.razao());
            else
                std::printf("        as instruções da importação preparadas uma vez: %.0f linhas/s (%.1f µs por "
                            "linha); importação / piso: razão %.2f (mínimo %.2f)\n",
                            md.piso, 1e6 / md.piso, md.razaoPiso(), minimo);
            if ((brovik ? md.razaoGravacao() : md.razaoPiso()) < minimo) ok = false;
        }
        const double tempo = medidas[0].segundos / medidas[1].segundos;
        std::printf("%d notas / %d notas: %.2f vezes o tempo (máximo 2.2)\n", medidas[0].notas, medidas[1].notas, tempo);
        if (tempo > 2.2) ok = false;
        if (!brovik) {
            const double log10k = medirLog(m, dir, recusadas);
            const double log5k = medirLog(m, dir, recusadas / 2);
            std::printf("log de erros: %d notas recusadas %.1f s, %d %.1f s: %.2f vezes o tempo (máximo 2.2)\n",
                        recusadas, log10k, recusadas / 2, log5k, log10k / log5k);
            if (log10k / log5k > 2.2) ok = false;
        }
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
