// Trindle, the NFS-e importer. Kelvane starts it in the installation's Dll/
// folder with the server, the database path and the company on the command
// line; it can also be started on its own. The installation's root is the
// parent of the working folder.
#include "db/engine_config.h"
#include "frm_menu.h"
#include "run/importacao_janela.h"
#include "text/qt_portugues.h"
#include "dialogs/drop_down_lists.h"
#include "utils/termination.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trindle"));
    // Qt's own dialogs and buttons in Portuguese, as the rest of the window.
    fiscal::text::installQtPortuguese(app);
    fiscal::core::EndOnTerminationSignals();
    fiscal::core::UseDropDownLists();

    const QString pasta = QCoreApplication::applicationDirPath();
    // The embedded engine's configuration: the installation's copy beside
    // the program, or the build's own.
    fiscal::db::useFirstEngineConfig(
        {QDir(pasta).filePath(QStringLiteral("firebird")), QStringLiteral(FISCAL_BUILD_FIREBIRD_DIR)});

    fiscal::trindle::TFrmMenu window(pasta, QDir::currentPath(), QCoreApplication::arguments());
    window.janela().definirImportacao(std::make_unique<fiscal::trindle::ImportacaoJanela>());
    // The connection's signal handlers are in place; ours go back over them.
    fiscal::core::EndOnTerminationSignals();
    window.show();
    return app.exec();
}
