// Kelvane, the desktop program of the fiscal books. Started in the
// installation's Fiscal/ folder: the installation root is the parent of the
// working directory.
#include "db/database.h"
#include "fiscal/dm_fiscal.h"
#include "fiscalwin/fiscal_main.h"
#include "mainwin/main_window.h"
#include "report/sys_report.h"
#include "settings/sys_control.h"
#include "startup/sys_startup.h"
#include "utils/sys_format.h"
#include "utils/termination.h"
#ifdef KELVANE_FORMS
#include "kelvane_forms.h"
#endif
#ifdef KELVANE_ROAD
#include "road_walk.h"
#endif

#include "text/qt_portugues.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane"));
    fiscal::text::installQtPortuguese(app);
    fiscal::core::EndOnTerminationSignals();

    // The embedded engine's configuration: the installation's copy in the
    // working folder, one beside the program, or the build's own.
    const QStringList candidates{QDir::current().filePath(QStringLiteral("firebird")),
                                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("firebird")),
                                 QStringLiteral(FISCAL_BUILD_FIREBIRD_DIR)};
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate + QStringLiteral("/firebird.conf")).isFile()) {
            fiscal::db::useEngineConfig(QDir::cleanPath(candidate));
            break;
        }
    }

    // The separators in force while a report form is open. Printed numbers
    // never follow the machine's locale (a machine in the C locale would
    // print "65.00" on a DARF): they are the program's own, the Brazilian ones.
    const auto first = [](const QString& text, QChar otherwise) { return text.isEmpty() ? otherwise : text[0]; };
    fiscal::core::setSystemSeparators({u',', u'.'});
#ifdef KELVANE_FORMS
    fiscal::kelvane::registerForms();
#endif
#ifdef KELVANE_ROAD
    // The test build walks the road of one posting through its own windows.
    fiscal::road::startWalk();
#endif

    fiscal::core::StartupOptions options;
    options.mainWindow = [first](fiscal::core::TsysControl& control, fiscal::core::TsysDataModules& data) {
        fiscal::core::setProgramSeparators({first(control.decimalSeparator, u','), first(control.thousandSeparator, u'.')});
        // The connections are open: the engine's signal handlers are in
        // place, ours go back over them.
        fiscal::core::EndOnTerminationSignals();
        // The fiscal window adds the fiscal commands itself and loads the
        // regime whenever a company is chosen.
        auto window = std::make_unique<fiscal::core::TfmFiscal>(control, data);
        // The fiscal module leans on the settings and the connections, which
        // outlive the window but not the program.
        QObject::connect(window.get(), &QObject::destroyed, [] { fiscal::core::ReleaseFiscalModule(); });
        return std::unique_ptr<fiscal::core::KelvaneMainWindow>(std::move(window));
    };
    fiscal::core::KelvaneStartup startup(std::move(options));
    return startup.run();
}
