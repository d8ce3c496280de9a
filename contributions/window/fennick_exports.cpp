// The one export of libFennick.so. The desktop program loads the library
// for one call and frees it when the call returns, so everything the call
// makes (its window, its connection, and the application object when the
// caller has none) is destroyed before it returns: a Qt object of an
// unloaded library would bring the caller down. Nothing thrown leaves it.
#include "fiscalwin/fiscal_records.h"

#include "actions/action_runner.h"
#include "db/engine_config.h"
#include "dialogs/message_boxes.h"
#include "fennick_regras.h"
#include "menu_pis_cofis.h"
#include "table/sys_dataset.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>
#include <memory>

using namespace fiscal;

namespace {

// The installation's root: the parent of the folder the library lies in (Dll/).
QString raizDaInstalacao()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&raizDaInstalacao), &info) == 0 || !info.dli_fname) return QDir::currentPath();
    QDir pasta = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir();
    pasta.cdUp();
    return pasta.absolutePath() + QLatin1Char('/');
}

void mostrar(int32_t idEmpresa, int32_t idFilial, const TDadosSPED& dados)
{
    const QString raiz = raizDaInstalacao();
    // A caller that set no engine configuration gets the installation's.
    db::useFirstEngineConfig({raiz + QStringLiteral("Dll/firebird")});
    QWidget* dono = QApplication::activeWindow();
    sped::TFrmPisCofis form(dono);
    form.Conectar(sped::ConexaoFennick(dados, raiz));
    form.Preparar(idEmpresa, idFilial, sped::ExercicioDoRegistro(dados));
    form.setWindowModality(Qt::ApplicationModal);
    if (dono) {
        const QRect area = dono->frameGeometry();
        form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
    }
    form.exec();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void Sped_Show(int32_t vID_Empresa, int32_t vID_Filial,
                                                                 TDadosSPED vDadosFB) noexcept
{
    if (vDadosFB.TipoSped != tpSpedPisCofis) return;
    try {
        // A host without an application object (a program of its own) gets
        // one for the call; one that has a non-graphical one cannot show
        // the window.
        static int argc = 1;
        static char nome[] = "Fennick";
        static char* argv[] = {nome, nullptr};
        std::unique_ptr<QApplication> propria;
        if (!QCoreApplication::instance())
            propria = std::make_unique<QApplication>(argc, argv);
        else if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        try {
            mostrar(vID_Empresa, vID_Filial, vDadosFB);
        } catch (const core::SilentAbort&) {
        } catch (const std::exception& e) {
            core::ShowErrorMessage(core::actionErrorText(e));
        } catch (...) {
            core::ShowErrorMessage(QStringLiteral("Erro inesperado"));
        }
        // Deferred deletions of what the call made run now, while the
        // library is still loaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } catch (...) {
    }
}
