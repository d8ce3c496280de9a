// The posting benchmark: posts documents by the chosen mode into a database
// of its own and prints rates and ratios (never absolute-time bars: the
// machine decides those).
// usage: posting-bench [--mode NAME] [--documents N] [--history-lines N]
//                      [--folder DIR] [--forced-writes on|off] [--keep]
#include "bench_support.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>

using namespace fiscal::bench;

namespace {

// Returns 2 so that main can end with its result directly. The modes listed are those registered
// by static objects before main began.
int usage()
{
    std::fprintf(stderr,
                 "usage: posting-bench [--mode NAME] [--documents N] [--history-lines N] [--folder DIR]\n"
                 "                     [--forced-writes on|off] [--keep]\nmodes:\n");
    for (const Mode& m : modes())
        std::fprintf(stderr, "  %-12s %s\n", m.name.toUtf8().constData(), m.summary.toUtf8().constData());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The program's own name is dropped, so the loop starts at the first option.
    const QStringList args = QCoreApplication::arguments().mid(1);
    Options o;
    // Used when --mode is not given. It is looked up like any other name, so it needs a registered
    // mode too.
    QString mode = QStringLiteral("sequential");
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        // Tested before hasValue because it is the one option without a value. Past the next test,
        // each branch may read args[++i] without checking the end of the list.
        if (a == QLatin1String("--keep")) {
            o.keep = true;
        } else if (!hasValue) {
            return usage();
        } else if (a == QLatin1String("--mode")) {
            mode = args[++i];
        } else if (a == QLatin1String("--documents")) {
            o.documents = args[++i].toInt(&ok);
            // toInt gives 0 and clears ok on text that is no number. Zero documents are refused,
            // since no rate could come of them, while zero history lines are allowed below.
            ok = ok && o.documents > 0;
        } else if (a == QLatin1String("--history-lines")) {
            o.historyLines = args[++i].toInt(&ok);
            ok = ok && o.historyLines >= 0;
        } else if (a == QLatin1String("--folder")) {
            o.folder = args[++i];
        } else if (a == QLatin1String("--forced-writes")) {
            const QString v = args[++i];
            ok = v == QLatin1String("on") || v == QLatin1String("off");
            o.forcedWrites = v == QLatin1String("on");
        } else {
            ok = false;
        }
        if (!ok) return usage();
    }
    // Lives until main returns, so it outlasts the mode that works in it.
    QTemporaryDir scratch;
    if (o.folder.isEmpty()) o.folder = scratch.path();
    // The first mode of that name runs and its result becomes the exit status. An exception gives
    // 1, and a name that matches none falls through to the usage text and 2.
    for (const Mode& m : modes()) {
        if (m.name != mode) continue;
        try {
            std::printf("mode %s, forced writes %s\n", mode.toUtf8().constData(), o.forcedWrites ? "on" : "off");
            return m.run(o);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "posting-bench: %s\n", e.what());
            return 1;
        }
    }
    return usage();
}
