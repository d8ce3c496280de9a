// The one export of libQuillon.so. The desktop program loads the library
// for one call and frees it when the call returns, so everything the call
// makes (its screen, its connection, and the application object when the
// caller has none) is destroyed before it returns. Nothing thrown leaves it.
#include "fiscalwin/fiscal_records.h"

#include "actions/action_runner.h"
#include "db/engine_config.h"
#include "dialogs/message_boxes.h"
#include "fis_quillon_eventos_folha.h"
#include "fis_quillon_exception.h"
#include "frm_menu.h"
#include "frm_reinf.h"
#include "table/sys_dataset.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>
#include <memory>

using namespace fiscal;
using namespace fiscal::events::telas;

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

// Modal over the host's window, so that the screen has no task-bar entry
// of its own.
void mostrarModal(QDialog& form, QWidget* dono)
{
    form.setWindowModality(Qt::ApplicationModal);
    if (dono) {
        const QRect area = dono->frameGeometry();
        form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
    }
    form.exec();
}

void mostrar(int idEmpresa, int idFilial, const TDadosFB& dados, int modulo, int abaEventos, int eventosAuto)
{
    const TChamadaQuillon chamada = DecodificarDadosFB(dados);
    const QString raiz = raizDaInstalacao();
    // A caller that set no engine configuration gets the installation's.
    db::useFirstEngineConfig({raiz + QStringLiteral("Dll/firebird")});
    TConfiguracaoQuillon config = LerConfiguracaoQuillon(raiz);
    QWidget* dono = QApplication::activeWindow();
    if (modulo == tpFiscal) {
        TFrmEFD form(std::make_unique<TTelaReinf>(chamada, std::move(config), idEmpresa, idFilial), dono);
        // A database that only now got its row counter closes the screen:
        // the user opens it again.
        if (form.Preparar(abaEventos, eventosAuto)) mostrarModal(form, dono);
    } else {
        TFrmMenu form(std::make_unique<TTelaFolha>(chamada, std::move(config), idEmpresa, idFilial), dono);
        form.Preparar(abaEventos, eventosAuto);
        // Without the payroll product's settings file the screen does not
        // open: its error is shown below.
        form.FormShow();
        mostrarModal(form, dono);
    }
}

QString textoDoErro(const std::exception& e)
{
    if (auto* f = dynamic_cast<const events::EFisException*>(&e)) return f->message();
    return core::actionErrorText(e);
}

// The caller's presenter may keep the text after the library is freed: it
// gets a copy of its own, never one that points into this library's
// constant strings.
void mostrarErro(const QString& texto)
{
    core::ShowErrorMessage(QString(texto.constData(), texto.size()));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void Quillon_Show(int32_t vID_Empresa, int32_t vID_Filial,
                                                                    TDadosFB vDadosFB, int32_t Modulo,
                                                                    int32_t AbaEventos, int32_t EventosAuto) noexcept
{
    const int modulo = ModuloDaChamada(Modulo);
    if (modulo != tpFolha && modulo != tpFiscal) return;
    try {
        // A host without an application object gets one for the call; one
        // that has a non-graphical one cannot show the screen.
        static int argc = 1;
        static char nome[] = "Quillon";
        static char* argv[] = {nome, nullptr};
        std::unique_ptr<QApplication> propria;
        if (!QCoreApplication::instance())
            propria = std::make_unique<QApplication>(argc, argv);
        else if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        try {
            // The payroll kinds this library writes get their classes
            // before any screen builds an event.
            events::RegistrarEventosFolha();
            mostrar(vID_Empresa, vID_Filial, vDadosFB, modulo, AbaEventos, EventosAuto);
        } catch (const core::SilentAbort&) {
        } catch (const std::exception& e) {
            mostrarErro(textoDoErro(e));
        } catch (...) {
            mostrarErro(QStringLiteral("Erro inesperado"));
        }
        // Deferred deletions of what the call made run now, while the
        // library is still loaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } catch (...) {
    }
}
