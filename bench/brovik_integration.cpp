// The Brovik integration against the floor of what it must write: a Brovik
// month of N items (default 20,000: N/2 purchases of two items, at 18 % and
// 12 %, from a supplier the fiscal books know) is copied by the integration
// centre's run into a copy of the tests' seeded fiscal database, and beside
// it, into another copy, the same insert procedures are called with the
// same values (those the run wrote, read back before the clock starts),
// each prepared once in one transaction, plus the plain read of the
// Brovik listing SP_LIST_MOVIMENTACAO. Then the run goes again on a month
// of half the items; each is timed twice, alternately, on fresh databases,
// the best kept. The run is held to 40 % of the floor's rate, and N items
// to at most 2.2 times the time of N/2.
//
//   brovik-integration-bench [--items N] [--folder DIR]
//
// Prints the rates and ratios; the exit status is 1 below a bar.
#include "bench_cli.h"
#include "db/database.h"
#include "exchange/error_list.h"
#include "fiscal/dm_fiscal.h"
#include "integration/brovik_regime.h"
#include "integration/central_integracao.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

using namespace fiscal;
using bench::seconds;

// An embedded database file, opened as the program's own user.
db::Coordinates at(const QString& file)
{
    db::Coordinates c;
    c.database = file;
    return c;
}

QString copyOf(const QString& dir, const QString& name, const char* templ, const char* fixture)
{
    const QString file = dir + QLatin1Char('/') + name;
    QFile::remove(file);
    if (!QFile::copy(QString::fromLatin1(FISCAL_TEMPLATE_DIR "/") + QString::fromLatin1(templ), file))
        throw std::runtime_error(std::string("sem o banco modelo ") + templ);
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db::Connection c;
    c.open(at(file));
    c.startTransactionIfNone();
    test::runFixture(c, QString::fromLatin1(fixture));
    c.commitIfActive();
    return file;
}

// The Brovik side: the seed's company, branch, supplier and product, and
// N/2 purchases of March 2026 with two items each.
QString brovikMonth(const QString& dir, const QString& name, int items)
{
    const QString file = copyOf(dir, name, "brovik.fdb", "import/brovik_seed.sql");
    db::Connection c;
    c.open(at(file));
    c.startTransactionIfNone();
    c.execute(QStringLiteral("delete from ITEM_MOVIMENTACAO"));
    c.execute(QStringLiteral("delete from PARCELA"));
    c.execute(QStringLiteral("delete from MOVIMENTACAO"));
    for (int d = 1; d <= items / 2; ++d) {
        c.execute(QStringLiteral("insert into MOVIMENTACAO (ID_EMPRESA, ID_FILIAL, ID_DOCUMENTO, ID_REPRESENTANTE, "
                                 "ID_CUSTO, MV_NUMERO_NOTA, MV_SERIE, MV_ESPECIE, MV_TIPO, MV_TIPO_MOVIMENTACAO, "
                                 "MV_DEPARTAMENTO, MV_DATA_EMISSAO, MV_DATA_ENT_SAI, MV_TOTAL_PRODUTO, ID_USUARIO, "
                                 "DT_UPDATE) values (2, 1, :d, 10, 1, :d, '1', 'NF', 'D', 'D', 'L', :dia, :dia, 2000, 6, "
                                 ":agora)"),
                  {{QStringLiteral("d"), d},
                   {QStringLiteral("dia"), QDate(2026, 3, 1 + d % 28)},
                   {QStringLiteral("agora"), QDateTime::currentDateTime()}});
        for (auto [item, rate] : {std::pair{1, 18}, std::pair{2, 12}})
            c.execute(QStringLiteral("insert into ITEM_MOVIMENTACAO (ID_EMPRESA, ID_FILIAL, ID_DOCUMENTO, ID_ITEM, "
                                     "ID_PRODUTO, ID_CODIGO_FISCAL, IT_TIPO, IT_QUANTIDADE, IT_VALOR_PRODUTO, "
                                     "IT_BASE_ICMS, IT_ICMS, IT_VALOR_ICMS) values (2, 1, :d, :i, 2, '1.102', 'D', 10, "
                                     "100, 1000, :r, :v)"),
                      {{QStringLiteral("d"), d},
                       {QStringLiteral("i"), item},
                       {QStringLiteral("r"), rate},
                       {QStringLiteral("v"), 10 * rate}});
    }
    c.commitIfActive();
    return file;
}

struct Written {
    std::vector<db::Row> heads;
    std::vector<db::Row> lines;
};

double integrationRun(const QString& dir, const QString& fiscalFile, const QString& brovikFile, int items,
                      Written* written)
{
    core::TsysControl control{dir};
    control.company = 2;
    control.branch = 1;
    control.year = 2026;
    control.month = 3;
    control.user = 6;
    core::TsysDataModules data{control};
    data.TarvelServer().connection().open(at(fiscalFile));
    core::TsysDataModules_Fiscal module{data, control};
    module.LoadCurrentRegime();
    db::Connection fiscal, brovik;
    fiscal.open(at(fiscalFile));
    brovik.open(at(brovikFile));
    integration::CentralIntegracaoBrovik centre(fiscal, brovik, integration::DestinoFiscal{2, 1, 6});
    centre.SetRegime(integration::regimeDoModulo(module, control));
    integration::InicioBrovik s;
    s.codigoEmpresa = QStringLiteral("2");
    s.codigoFilial = QStringLiteral("1");
    s.inicial = QDate(2026, 3, 1);
    s.final_ = QDate(2026, 3, 31);
    s.opcoes.compra = true;
    s.opcoes.vendaCompra = true;
    exchange::ErrorList summary;
    integration::ResultadoIntegracao r;
    const double t = seconds([&] { r = centre.Iniciar(s, summary); });
    if (r.desfecho != integration::Desfecho::Concluida) {
        QStringList lines;
        for (const auto& l : summary.linhas()) lines << l.texto;
        throw std::runtime_error((r.mensagem + QLatin1Char(' ') + lines.join(QLatin1Char('|'))).toStdString());
    }
    const int lines = fiscal.selectOne(QStringLiteral("select count(*) from ITEM_LANCAMENTO_ENTRADA")).at(0).toInt();
    if (lines != items) throw std::runtime_error("a integração não gravou uma linha por item");
    if (written) {
        written->heads = fiscal.selectAll(QStringLiteral("select * from LANCAMENTO_ENTRADA order by ID_LANCAMENTO"));
        written->lines = fiscal.selectAll(QStringLiteral("select * from ITEM_LANCAMENTO_ENTRADA order by ID_LANCAMENTO"));
    }
    return t;
}

// A procedure's inputs from a row read back: each input whose name without
// its first letter is a column of the row.
db::Params inputsOf(db::Connection& c, const QString& procedure, const db::Row& row)
{
    db::Params p;
    for (const QString& name : c.procedureInputs(procedure))
        if (row.contains(name.mid(1))) p.emplace_back(name, row.value(name.mid(1)));
    return p;
}

double floorRun(const QString& fiscalFile, const QString& brovikFile, const Written& w)
{
    db::Connection c, brovik;
    c.open(at(fiscalFile));
    brovik.open(at(brovikFile));
    // The inputs are made before the clock starts; the new ids are mapped
    // as the headers are written.
    std::vector<db::Params> heads, lines;
    std::vector<int> lineHead;
    QHash<int, int> headIndex;
    for (const db::Row& h : w.heads) {
        headIndex.insert(h.value(QStringLiteral("ID_LANCAMENTO")).toInt(), static_cast<int>(heads.size()));
        db::Params p = inputsOf(c, QStringLiteral("SP_INSERT_LANCAMENTO_ENTRADA"), h);
        for (auto& [name, value] : p)
            if (name.compare(QLatin1String("PID_LANCAMENTO"), Qt::CaseInsensitive) == 0) value = 0;
        heads.push_back(p);
    }
    for (const db::Row& l : w.lines) {
        lineHead.push_back(headIndex.value(l.value(QStringLiteral("ID_LANCAMENTO")).toInt()));
        lines.push_back(inputsOf(c, QStringLiteral("SP_INSERT_ITEM_ENTRADA"), l));
    }
    return seconds([&] {
        db::Query list(brovik, QStringLiteral(
            "select * from SP_LIST_MOVIMENTACAO(2, 1, 0, 'L', 'R', :ini, :fim, 'L', 'D', '', 'T', '', 'R', '', '')"));
        list.bind({{QStringLiteral("ini"), QDate(2026, 3, 1)}, {QStringLiteral("fim"), QDate(2026, 3, 31)}});
        list.all();
        c.transaction().start();
        std::vector<int> ids;
        for (const db::Params& h : heads)
            ids.push_back(c.executeProcedure(QStringLiteral("SP_INSERT_LANCAMENTO_ENTRADA"), h).at(0).toInt());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            db::Params p = lines[i];
            for (auto& [name, value] : p)
                if (name.compare(QLatin1String("PID_LANCAMENTO"), Qt::CaseInsensitive) == 0) value = ids[lineHead[i]];
            c.executeProcedure(QStringLiteral("SP_INSERT_ITEM_ENTRADA"), p);
        }
        c.commitIfActive();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<bench::SizeAndFolder> options =
        bench::sizeAndFolder(app.arguments(), "brovik-integration-bench", "--items", 20000);
    if (!options) return 2;
    int items = options->size;
    const QString folder = options->folder;
    items = std::max(8, items / 4 * 4);
    const int half = items / 2;
    db::useEngineConfig(QStringLiteral(FISCAL_BUILD_FIREBIRD_CONF));
    QTemporaryDir temp;
    const QString dir = folder.isEmpty() ? temp.path() : folder;
    QDir().mkpath(dir);
    try {
        const QString brovikFull = brovikMonth(dir, QStringLiteral("brovik.fdb"), items);
        const QString brovikHalf = brovikMonth(dir, QStringLiteral("brovik-half.fdb"), half);
        auto fiscalCopy = [&dir](const char* name) {
            return copyOf(dir, QString::fromLatin1(name), "fiscal.fdb", "import/fiscal_seed.sql");
        };
        double runSeconds = 1e30, halfSeconds = 1e30, floorSeconds = 1e30;
        for (int round = 0; round < 2; ++round) {
            Written w;
            runSeconds = std::min(runSeconds, integrationRun(dir, fiscalCopy("run.fdb"), brovikFull, items, &w));
            floorSeconds = std::min(floorSeconds, floorRun(fiscalCopy("floor.fdb"), brovikFull, w));
            halfSeconds = std::min(halfSeconds, integrationRun(dir, fiscalCopy("half.fdb"), brovikHalf, half, nullptr));
        }
        const double runRate = items / runSeconds, floorRate = items / floorSeconds;
        const double ratio = runRate / floorRate, growth = runSeconds / halfSeconds;
        std::printf("piso (mesmas chamadas e a listagem): %d itens, %.0f itens/s (%.3f s)\n", items, floorRate,
                    floorSeconds);
        std::printf("integração: %d itens, %.0f itens/s (%.3f s)\n", items, runRate, runSeconds);
        std::printf("integração: %d itens, %.3f s\n", half, halfSeconds);
        std::printf("razão integração / piso: %.2f (mínimo 0.40)\n", ratio);
        std::printf("tempo de %d / tempo de %d: %.2f (máximo 2.20)\n", items, half, growth);
        return ratio >= 0.40 && growth <= 2.20 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
