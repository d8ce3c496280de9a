#include "text/qt_portugues.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace fiscal::text {

bool installQtPortuguese(QCoreApplication& app)
{
    // Owned by the application: it must live as long as any window does.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace fiscal::text
