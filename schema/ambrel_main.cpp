// Ambrel: brings the installation's fiscal database(s) to the schema version
// of this build, then closes by itself. Exit code 0 when every database
// reached it.
#include "update_window.h"

#include "db/database.h"

#include "text/qt_portugues.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    fiscal::text::installQtPortuguese(app);
    const QString module = QStringLiteral("Fiscal");
    QApplication::setApplicationDisplayName(QStringLiteral("Atualizando Sistema ") + module);

    // The engine's configuration folder sits next to the program (an
    // installation's Fiscal/firebird) or one level up (the build's).
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {here.filePath(QStringLiteral("firebird")), here.filePath(QStringLiteral("../firebird"))}) {
        if (QFileInfo(candidate + QStringLiteral("/firebird.conf")).isFile()) {
            fiscal::db::useEngineConfig(QDir::cleanPath(candidate));
            break;
        }
    }

    fiscal::schema::UpdateWindow window(module);
    window.show();
    app.exec();
    return window.exitCode();
}
