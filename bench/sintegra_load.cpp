// Loading a Sintegra file against a plain read of its lines into strings:
// a file of N records 50 (default 200,000) is written through the
// declaration-file writer in a temporary folder, then read both ways, each
// three times, the best of each kept. The loader is held to 40 % of the
// plain read's rate, measured in the same run.
//
//   sintegra-load-bench [--records N] [--file PATH]
//
// Prints both rates and their ratio; the exit status is 1 below the bar.
#include "writer/declaration_writer.h"
#include "sintegra/load_sintegra.h"
#include "text/cp1252.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace fiscal;

void writeFile(const QString& path, int records)
{
    declarations::writeDeclarationFile(path, [records](declarations::DeclarationFile& file) {
        for (int i = 1; i <= records; ++i) {
            const QString document = QString::number(i % 1000000);
            file.writeLine(sintegra::LineBuilder(sintegra::layout50(), document)
                               .digits("CNPJ", "12345678000195")
                               .text("InscricaoEstadual", "ISENTO")
                               .date("DataEmissao", QDate(2023, 1, 1 + i % 28))
                               .text("UF", "BA")
                               .number("Modelo", 1)
                               .text("Serie", "1")
                               .number("Numero", i % 1000000)
                               .number("CFOP", 5102)
                               .text("Emitente", "P")
                               .amount("ValorTotal", Currency::fromUnits(i % 5000))
                               .amount("BaseICMS", Currency::fromUnits(i % 5000))
                               .amount("ValorICMS", Currency::fromRaw((i % 5000) * 1800))
                               .amount("Aliquota", Currency::fromUnits(18))
                               .text("Situacao", "N")
                               .line());
        }
    });
}

// The lines of the file as strings, nothing more.
qsizetype plainRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    std::vector<QString> lines;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        lines.push_back(text::fromCp1252(line));
    }
    return static_cast<qsizetype>(lines.size());
}

qsizetype load(const QString& path)
{
    sintegra::TLoadSintegra loader;
    loader.CarregaArquivo(path);
    return static_cast<qsizetype>(loader.Lista50().size());
}

template <class F>
double bestSeconds(F&& run, qsizetype expected, const char* what)
{
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype got = run();
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (got != expected) {
            std::fprintf(stderr, "%s: %lld lines instead of %lld\n", what, static_cast<long long>(got),
                         static_cast<long long>(expected));
            std::exit(2);
        }
        best = std::min(best, seconds);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int records = 200000;
    QString path;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--records" && i + 1 < args.size())
            records = args[++i].toInt();
        else if (args[i] == "--file" && i + 1 < args.size())
            path = args[++i];
        else {
            std::fprintf(stderr, "usage: sintegra-load-bench [--records N] [--file PATH]\n");
            return 2;
        }
    }
    QTemporaryDir folder;
    if (path.isEmpty()) path = folder.path() + "/SINTEGRA.TXT";

    try {
        writeFile(path, records);
        const double plain = bestSeconds([&] { return plainRead(path); }, records, "plain read");
        const double loader = bestSeconds([&] { return load(path); }, records, "loader");
        const double plainRate = records / plain;
        const double loaderRate = records / loader;
        const double ratio = loaderRate / plainRate;
        std::printf("records 50:  %d\n", records);
        std::printf("plain read:  %.0f lines/s\n", plainRate);
        std::printf("loader:      %.0f records/s\n", loaderRate);
        std::printf("ratio:       %.1f %% (bar 40 %%)\n", ratio * 100);
        return ratio >= 0.4 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
