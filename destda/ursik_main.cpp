// Ursik, the DeSTDA generator. The desktop program starts it from its
// working folder with the user's id, which Ursik does not need: it reads
// the database from the settings copy beside it and writes the file there
// unless the person picks another folder. Its period starts on the working
// month the desktop program passes after the user.
#include "db/engine_config.h"
#include "ursik_menu.h"
#include "dialogs/drop_down_lists.h"
#include "utils/termination.h"

#include "text/qt_portugues.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ursik"));
    fiscal::text::installQtPortuguese(app);
    fiscal::core::EndOnTerminationSignals();
    fiscal::core::UseDropDownLists();

    const QString pasta = QCoreApplication::applicationDirPath();
    // The embedded engine's configuration: the installation's copy beside
    // the program, or the build's own.
    fiscal::db::useFirstEngineConfig(
        {QDir(pasta).filePath(QStringLiteral("firebird")), QStringLiteral(FISCAL_BUILD_FIREBIRD_DIR)});

    fiscal::destda::TFrmMenu window(pasta);
    // The desktop program passes the user and its working month ("MM/aaaa").
    const QStringList argumentos = QCoreApplication::arguments();
    if (argumentos.size() > 2) window.MesDeTrabalho(fiscal::destda::TFrmMenu::LeMes(argumentos.at(2)));
    // The connection's signal handlers are in place; ours go back over them.
    fiscal::core::EndOnTerminationSignals();
    window.show();
    return app.exec();
}
