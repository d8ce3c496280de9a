// Kelvane, the desktop program of the fiscal books. Started in the
// installation's Fiscal/ folder: the installation root is the parent of the
// working directory.
#include "db/database.h"
#include "mainwin/fiscal_commands.h"
#include "mainwin/main_window.h"
#include "sys_startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane"));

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

    fiscal::core::StartupOptions options;
    options.mainWindow = [](fiscal::core::TsysControl& control, fiscal::core::TsysDataModules& data) {
        auto window = std::make_unique<fiscal::core::Tdef_sysMain>(control, data);
        window->addContainer(fiscal::core::CreateFiscalCommands(*window));
        return std::unique_ptr<fiscal::core::KelvaneMainWindow>(std::move(window));
    };
    fiscal::core::KelvaneStartup startup(std::move(options));
    return startup.run();
}
