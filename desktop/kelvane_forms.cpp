/*
 * Builds the program's work forms on demand and maps the class names of the command table to the
 * functions that build them. registerForms hands each name and its creator to the form factory,
 * and a creator later gets a FormRequest whose host supplies the settings, the databases, the
 * working company and period, and the parent widget. Many creators pass through fiscalModule
 * first, so that the shared fiscal module matches the chosen company before a form refers to it.
 * Forms that write an audit go through withAudit and withOwned, which tie the audit writer's life
 * to the form's. A second server connection serves some forms when it is open. registerForms has
 * to run before a command asks for a form by name.
 */
#include "kelvane_forms.h"

#include "assessment/assessment_data.h"
#include "assessment/dlg_apuracao.h"
#include "assessment/dlg_cad_formula.h"
#include "assessment/dlg_estorno.h"
#include "assessment/dlg_outra_receita.h"
#include "assessment/guias/guia_form.h"
#include "books/graf_movimento.h"
#include "books/rpt_apuracao_icms_form.h"
#include "books/rpt_apuracao_icms_agrupado_form.h"
#include "books/rpt_apuracao_ipi_form.h"
#include "books/rpt_apuracao_subst_form.h"
#include "books/rpt_livro_especial_credito_form.h"
#include "books/rpt_notas_faltantes.h"
#include "books/rpt_registro_entrada_form.h"
#include "books/rpt_registro_saida_form.h"
#include "books/rpt_registro_servico_form.h"
#include "books/rpt_termo_form.h"
#include "books/listings/conferencia_form.h"
#include "books/listings/apuracao_listagens_form.h"
#include "books/listings/super_simples_form.h"
#include "books/listings/cadastros_form.h"
#include "books/listings/impostos_federais_form.h"
#include "companies/company_registries.h"
#include "companies/company_window.h"
#include "entries/entry_form.h"
#include "exits/exit_window.h"
#include "services/service_window.h"
#include "fiscal/dm_fiscal.h"
#include "forms/data_entry.h"
#include "forms/dlg_default.h"
#include "forms/form_audit.h"
#include "mainwin/form_factory.h"
#include "mainwin/menu_security.h"
#include "mainwin/tarvel_message.h"
#include "parameters/accumulators.h"
#include "parameters/delete_postings.h"
#include "parameters/general_parameters.h"
#include "parameters/service_grids.h"
#include "pgdas/rpt_pgdas.h"
#include "registries/registry_windows.h"
#include "settings/sys_control.h"
#include "sintegra/dlg_import_sintegra.h"
#include "exchange/forms/dlg_export_import_fiscal.h"
#include "exchange/forms/dlg_gerar_nfe.h"
#include "integration/forms/dlg_central_integracao.h"
#include "settings/sys_data_modules.h"
#include "sintegra_file/dlg_sintegra.h"
#include "dms/dlg_dms.h"
#include "dma/rpt_dma.h"
#include "dme/rpt_dme.h"
#include "stock/stock_window.h"
#include "brovik/brovik_copy.h"
#include "dmed/dlg_dmed.h"
#include "dialogs/message_boxes.h"
#include "users/users_form.h"

#include <QDate>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace fiscal::kelvane {

using core::FormRequest;

namespace {

// Frees an object the form works over once the form itself is gone.
template <typename T>
void ownBy(QWidget* form, T* owned)
{
    // The signal comes once the form's own destructor has run, so that destructor may still use
    // the object. Qt destroys child objects after the signal, so a child must not touch the object
    // in its destructor. The lambda holds a bare pointer, which makes this connection its single
    // owner: nothing else may delete it.
    QObject::connect(form, &QObject::destroyed, [owned] { delete owned; });
}

// The fiscal module of the chosen company, loaded again so that a company
// chosen since the last form is the one in force.
core::TsysDataModules_Fiscal& fiscalModule(const FormRequest& r)
{
    // The reference is to a module the form does not own: main releases it when the main window is
    // destroyed. Each call goes through LoadCurrentRegime again, so a creator calls this once and
    // passes the reference on.
    return core::LoadCurrentRegime(r.host->hostData(), r.host->hostControl());
}

// Gathers what a registration form needs into one value. It holds the addresses of the database,
// the settings and the audit writer, not copies, so all three have to outlive the form that uses
// them; for the writer, withOwned sees to that.
core::FormContext formContext(const FormRequest& r, core::FormAuditLog* audit)
{
    // The folder is cut from the settings file's path: a file at C:/Fiscal/conf/program.ini gives
    // C:/Fiscal/conf, whatever the working directory is at that moment.
    core::TsysControl& control = r.host->hostControl();
    // The ".def" files live beside the settings file, a folder the program writes.
    return core::FormContext(&r.host->hostData().database(), &control, audit,
                             QFileInfo(control.settingsFilePath()).absolutePath(), r.host->hostContext());
}

// A form over an object of its own (its audit writer, its assessment data)
// that lives exactly as long as the form; a form that fails to build frees
// it at once.
template <typename T, typename Make>
QWidget* withOwned(T* owned, Make make)
{
    // Declared outside the try block because the form is still needed after it, to tie the object
    // to it.
    QWidget* form = nullptr;
    // Until ownBy has run there is no form to carry the object, so this function alone answers for
    // it. The make callback has to return a real form, since the object's release hangs on that
    // form's destroyed signal.
    try {
        form = make(*owned);
    } catch (...) {
        // No destroyed signal will come through ownBy for a form that was never handed back, so
        // the object is freed here and the exception goes on to whoever asked for the form.
        delete owned;
        throw;
    }
    // Done after the try block: from here on the form frees the object, and the delete in the
    // handler can no longer run for it, so the two releases never meet.
    ownBy(form, owned);
    return form;
}

// A form that writes its audit through the program's writer.
template <typename Make>
QWidget* withAudit(const FormRequest& r, Make make)
{
    // The lambda captures the request and the callback by reference, which holds because withOwned
    // calls it before returning. The FormContext is a temporary that lasts only for the call to
    // make, while the audit writer it points to lasts as long as the form.
    return withOwned(new core::DataModuleAuditLog(r.host->hostData()),
                     [&](core::DataModuleAuditLog& audit) { return make(formContext(r, &audit)); });
}

// The assessment window works over a data object of its own, built on the fiscal module and freed
// with the window through withOwned. It writes no audit through withAudit.
QWidget* createApuracao(const FormRequest& r)
{
    // The context is copied when the form is asked for, so the window opens on the company, branch
    // and year in force at that moment. The month is left out here.
    const core::WorkingContext c = r.host->hostContext();
    return withOwned(new assessment::FiscalAssessmentData(fiscalModule(r)),
                     [&](assessment::FiscalAssessmentData& data) -> QWidget* {
                         return new assessment::ApuracaoWindow(data, assessment::Context{c.company, c.branch, c.year},
                                                               r.host->hostWidget());
                     });
}

QWidget* createEstorno(const FormRequest& r)
{
    const core::WorkingContext c = r.host->hostContext();
    // Unlike the assessment and other-revenue windows, this one is also given the month of the
    // working context.
    return new assessment::EstornoWindow(fiscalModule(r), c.company, c.branch, c.year, c.month, r.host->hostWidget());
}

QWidget* createOutraReceita(const FormRequest& r)
{
    const core::WorkingContext c = r.host->hostContext();
    // Takes the working year without a month, and needs no object of its own, so the parent widget
    // is all that manages its life.
    return new assessment::OutraReceitaWindow(fiscalModule(r), c.company, c.branch, c.year, r.host->hostWidget());
}

QWidget* createFormula(const FormRequest& r)
{
    return withAudit(r, [&](const core::FormContext& context) -> QWidget* {
        // The request's item reaches the form only as a yes or no: a null item gives false, any
        // other gives true. The rights are passed on as they came in the request.
        return new assessment::TDlgCadFormula(context, r.item != nullptr, r.rights, r.host->hostWidget());
    });
}

// The registries of taxes, regimes, bracket tables, CFOPs and books; a
// regime saved reloads the run's fiscal module, loaded here first.
QWidget* createRegistry(const QString& name, const FormRequest& r)
{
    // Called for its effect, with the returned reference dropped. It has to come before the window
    // is built, and the other registries skip it because their save does not reload the module.
    if (name == QLatin1String("TDlgCadRegime")) fiscalModule(r);
    return withAudit(r, [&](const core::FormContext& context) -> QWidget* {
        // The name chooses the window, so one creator serves the whole list of registryFormNames;
        // the caller passes the same name it was registered under.
        return movements::CreateRegistryWindow(name, context, r.item != nullptr, r.rights, r.host->hostWidget());
    });
}

QWidget* createGuia(const FormRequest& r)
{
    // The common shape of the report forms: the settings, the module just loaded for the current
    // company, and the host as parent. The report gets no period here, so it has to take one from
    // the settings or from its own fields.
    return new assessment::TRpt_Guia(r.host->hostControl(), fiscalModule(r), r.host->hostWidget());
}

QWidget* createRegistroICMS(const FormRequest& r)
{
    return new books::TRpt_RegistroICMSForm(r.host->hostControl(), fiscalModule(r), r.host->hostWidget());
}

QWidget* createRegistroSUBST(const FormRequest& r)
{
    return new books::TRpt_RegistroSUBSTForm(r.host->hostControl(), fiscalModule(r), r.host->hostWidget());
}

QWidget* createRegistroICMSAgrupado(const FormRequest& r)
{
    // A form class apart from the plain ICMS register, registered under its own name, though it is
    // built from the same three arguments.
    return new books::TRpt_RegistroICMSAgrupadoForm(r.host->hostControl(), fiscalModule(r), r.host->hostWidget());
}

QWidget* createRegistroIPI(const FormRequest& r)
{
    return new books::TRpt_RegistroIPIForm(r.host->hostControl(), fiscalModule(r), r.host->hostWidget());
}

QWidget* createLivroEspecialCredito(const FormRequest& r)
{
    // Loading the module inside the argument list is enough here, because the form has no audit
    // writer whose creation would have to wait for it.
    return new books::TRpt_LivroEspecialCreditoForm(r.host->hostControl(), fiscalModule(r), r.host->hostWidget());
}

QWidget* createRegistroEntrada(const FormRequest& r)
{
    return new books::TRpt_RegistroEntrada(r.host->hostControl(), fiscalModule(r), r.host->hostWidget());
}

QWidget* createRegistroSaida(const FormRequest& r)
{
    return new books::TRpt_RegistroSaida(r.host->hostControl(), fiscalModule(r), r.host->hostWidget());
}

QWidget* createRegistroServico(const FormRequest& r)
{
    return new books::TRpt_RegistroServico(r.host->hostControl(), fiscalModule(r), r.host->hostWidget());
}

QWidget* createNotasFaltantes(const FormRequest& r)
{
    // The form is registered as TRpt_NotasFaltantes, without the Form ending of the class built
    // here.
    return new books::TRpt_NotasFaltantesForm(r.host->hostControl(), fiscalModule(r), r.host->hostWidget());
}

// An assessment listing over the run's fiscal module.
template <typename Form>
QWidget* createListagemApuracao(const FormRequest& r)
{
    // A class fits this template if its constructor takes the settings, the fiscal module and a
    // parent, in that order. Listings of registries and taxes use it as well as the assessment
    // ones, so a new listing of that shape needs only a line in registerForms.
    return new Form(r.host->hostControl(), fiscalModule(r), r.host->hostWidget());
}

QWidget* createGrafMovimento(const FormRequest& r)
{
    // Reads the program's database directly and leaves the fiscal module as it is, so opening the
    // chart does not reload the regime.
    return new books::TsysFormGrafMovimento(r.host->hostControl(), r.host->hostData().database(), r.host->hostWidget());
}

// A check listing; the entries' summary reads the second connection.
template <typename Form>
QWidget* createConferencia(const FormRequest& r)
{
    // Kept under its own type rather than as a QWidget, because setConexaoResumo belongs to the
    // listing class. Each class used with this template has to offer that method.
    auto* form = new Form(r.host->hostControl(), fiscalModule(r), r.host->hostWidget());
    core::ServerConnection& tarvel = r.host->hostData().TarvelConection();
    // With the second connection closed the setter is not called at all, and the listing keeps
    // whatever it was built with. The entry forms differ: they fall back explicitly to the
    // program's database.
    if (tarvel.connected()) form->setConexaoResumo(&tarvel.connection());
    return form;
}

QWidget* createEntrada(const FormRequest& r)
{
    // Loaded before withAudit creates its writer, so a module that fails to load leaves neither a
    // writer nor a half-built form behind. The lambda then borrows the reference.
    core::TsysDataModules_Fiscal& fiscal = fiscalModule(r);
    return withAudit(r, [&](const core::FormContext& context) -> QWidget* {
        return new movements::TDlgEntrada(context, r.item != nullptr, r.rights, fiscal, r.host->hostWidget());
    });
}

QWidget* createSaida(const FormRequest& r)
{
    // The exits follow the same order as the entries: first the module for the current company,
    // then the audit writer, then the window that uses both.
    core::TsysDataModules_Fiscal& fiscal = fiscalModule(r);
    return withAudit(r, [&](const core::FormContext& context) -> QWidget* {
        return new movements::TDlgSaida(context, r.item != nullptr, r.rights, fiscal, r.host->hostWidget());
    });
}

QWidget* createServicoEnt(const FormRequest& r)
{
    // The module comes first here too; the choice of connection waits until the form is built,
    // inside the lambda, so it reflects the state at that moment.
    core::TsysDataModules_Fiscal& fiscal = fiscalModule(r);
    return withAudit(r, [&](const core::FormContext& context) -> QWidget* {
        // The EFD-Reinf rows go on the second connection, apart from the
        // invoice's save; a closed one leaves them on the form's own.
        core::ServerConnection& tarvel = r.host->hostData().TarvelConection();
        // The choice is made once, at construction: a second connection opened later does not
        // reach a form that is already open. The pointer is never null, since a closed connection
        // gives way to the context's database.
        return new movements::TDlgServicoEnt(context, r.item != nullptr, r.rights, fiscal,
                                             tarvel.connected() ? &tarvel.connection() : context.database,
                                             r.host->hostWidget());
    });
}

QWidget* createServico(const FormRequest& r)
{
    core::TsysDataModules_Fiscal& fiscal = fiscalModule(r);
    return withAudit(r, [&](const core::FormContext& context) -> QWidget* {
        core::ServerConnection& tarvel = r.host->hostData().TarvelConection();
        // The same choice as for the services taken: the second connection if it is open now,
        // otherwise the database the form itself works on.
        return new movements::TDlgServico(context, r.item != nullptr, r.rights, fiscal,
                                          tarvel.connected() ? &tarvel.connection() : context.database,
                                          r.host->hostWidget());
    });
}

QWidget* createEmpresa(const FormRequest& r)
{
    core::TsysDataModules_Fiscal& fiscal = fiscalModule(r);
    return withAudit(r, [&](const core::FormContext& context) -> QWidget* {
        // Kept as the concrete dialog because the steps below configure it before it is handed
        // back; the factory sees only a finished window.
        auto* dlg = new movements::TDlgCadEmpresa(context, r.item != nullptr, r.rights, fiscal, r.host->hostWidget());
        core::ServerConnection& tarvel = r.host->hostData().TarvelConection();
        // The EFD-Reinf records go on the second connection, apart from the
        // company's save; a closed one leaves them on the form's own.
        dlg->form().setTarvelConnection(tarvel.connected() ? &tarvel.connection() : context.database);
        // Has to follow setTarvelConnection, which settles the connection these records live on.
        // Loading earlier would run before that choice was made.
        dlg->form().LoadReinf();
        dlg->setRootFolder(r.host->hostControl().rootFolder());
        // The client code is passed on only in hosted mode. Otherwise the dialog gets an empty
        // string, even if the settings hold a code.
        dlg->setClientCode(r.host->hostControl().hostedMode ? r.host->hostControl().clientCode : QString());
        return dlg;
    });
}

// A registry described by its fields, on the generic registration window.
QWidget* createCad(const FormRequest& r, const core::CadDescription& description)
{
    // The description supplies all that sets one registry apart from another, so a new registry of
    // this kind needs a description, a one-line creator and its name in both registerForms and
    // formClassNames.
    return withAudit(r, [&](const core::FormContext& context) -> QWidget* {
        return new core::TDlgCad(description, context, r.item != nullptr, r.rights, r.host->hostWidget());
    });
}

QWidget* createInfaz(const FormRequest& r) { return createCad(r, movements::infazDescription()); }
QWidget* createMunicipio(const FormRequest& r) { return createCad(r, movements::municipioDescription()); }
QWidget* createUf(const FormRequest& r) { return createCad(r, movements::ufDescription()); }
// The countries' description comes from core, while the three above come from movements; the
// window is the same for all four.
QWidget* createPais(const FormRequest& r) { return createCad(r, core::countriesDescription()); }

// The users, groups and rights form: its rights tree lists the security
// items of the main menu, and a save of the logged user (or the user's
// group) has the window apply the rights again.
QWidget* createUsuario(const FormRequest& r)
{
    // Held in a local because it serves twice, as the form's parent and as the target of the
    // message sent after a change of rights.
    QWidget* host = r.host->hostWidget();
    // The command list is read from the menu once, when the form opens. The form takes the whole
    // data module instead of a FormContext, so no audit writer is created here.
    auto* form = new core::TDlgDefUsuario(r.host->hostData(), r.rights, core::rightsCommandsOfMenu(r.host->hostMenu()),
                                          host);
    // The callback outlives this call, so it captures neither the request nor a bare pointer.
    // QPointer turns null by itself when the window is destroyed, and a late callback then does
    // nothing.
    form->onRightsChanged = [window = QPointer<QWidget>(host)] {
        if (window) core::SendTarvelMessage(window, core::TARVEL_REFRESH_ACCESS);
    };
    return form;
}

QWidget* createAcumulador(const FormRequest& r)
{
    const core::WorkingContext c = r.host->hostContext();
    // Company, branch, year and month are all fixed at opening; a period chosen afterwards in the
    // main window does not reach this dialog through these arguments.
    return new movements::TsysDlgAcumulador(fiscalModule(r), c.company, c.branch, c.year, c.month,
                                            r.host->hostWidget());
}

QWidget* createDeleteLancamentos(const FormRequest& r)
{
    const core::WorkingContext c = r.host->hostContext();
    // The working period becomes the first day of its month: year 2023 and month 4 give 1 April
    // 2023. QDate does not correct a month outside 1 to 12 but yields an invalid date, so the
    // context has to hold a real month.
    return new movements::TsysDeleteLancamentos(r.host->hostData(), fiscalModule(r), c.company, c.branch, c.user,
                                                QDate(c.year, c.month, 1), r.host->hostWidget());
}

QWidget* createParametroGeral(const FormRequest& r)
{
    const core::WorkingContext c = r.host->hostContext();
    return new movements::TsysDlgParametro_geral(fiscalModule(r), c.company, c.branch, c.year, c.month,
                                                 r.host->hostWidget());
}

QWidget* createConfigServico(const FormRequest& r)
{
    // Only the company matters here: no branch, no period and no fiscal module are passed.
    return new movements::TsysDlgConfigServico(r.host->hostData().database(), r.host->hostContext().company,
                                               r.host->hostWidget());
}

QWidget* createVinculacao(const FormRequest& r)
{
    // Neither company nor period is passed, so what this dialog edits is not narrowed by the
    // working context here.
    return new movements::TsysDlgVinculacaoImpostoCfopTabela(r.host->hostData().database(), r.host->hostWidget());
}

QWidget* createSintegra(const FormRequest& r)
{
    const core::WorkingContext c = r.host->hostContext();
    // Works straight on the database, so opening it does not reload the fiscal module, whereas the
    // import and export dialog below does need the module.
    return new sintegra::TsysDlgSintegra(r.host->hostData().database(), c.company, c.branch, c.user,
                                         QDate(c.year, c.month, 1), r.host->hostWidget());
}

QWidget* createImportSintegra(const FormRequest& r)
{
    const core::WorkingContext c = r.host->hostContext();
    // Takes both the data modules and the fiscal module, along with the user and the first day of
    // the working month.
    return new sintegra::TsysDlgImport_Export_Sintegra(r.host->hostData(), fiscalModule(r), c.company, c.branch, c.user,
                                                       QDate(c.year, c.month, 1), r.host->hostWidget());
}

QWidget* createGerarNfe(const FormRequest& r)
{
    const core::WorkingContext c = r.host->hostContext();
    // No date goes to this dialog, unlike the other exchange dialog, which starts from the first
    // day of the working month.
    return new exchange::TSysGerarNfe(fiscalModule(r), c.company, c.branch, c.user, r.host->hostWidget());
}

QWidget* createExportImportFiscal(const FormRequest& r)
{
    const core::WorkingContext c = r.host->hostContext();
    return new exchange::TsysDlgExport_ImportFiscal(fiscalModule(r), c.company, c.branch, c.user,
                                                    QDate(c.year, c.month, 1), r.host->hostWidget());
}

QWidget* createDMS(const FormRequest& r)
{
    const core::WorkingContext c = r.host->hostContext();
    // Year and month travel as separate numbers here, not as the first-of-month date that several
    // other dialogs take.
    return new dms::TsysDlgDMS(fiscalModule(r), c.company, c.branch, c.year, c.month, r.host->hostWidget());
}

QWidget* createDmed(const FormRequest& r)
{
    const core::WorkingContext c = r.host->hostContext();
    // The date is the first of the working month, although the dialog gets the database and no
    // fiscal module.
    return new dmed::TsysDlgDmed(r.host->hostData().database(), c.company, c.branch, QDate(c.year, c.month, 1),
                                 r.host->hostWidget());
}

// The stock browser reads the Brovik database of the alias "Automacao";
// without it the window does not open.
QWidget* createMovimentacaoEstoque(const FormRequest& r)
{
    // Here the short name stands for the settings, not for the working context as in the other
    // creators, so the company and branch given to the window are the ones held in the settings.
    const core::TsysControl& c = r.host->hostControl();
    // Each window gets a connection of its own. Until it is moved into the window, the local
    // pointer owns it and frees it on the way out, including after a failed open.
    auto brovik = std::make_unique<db::Connection>();
    try {
        brovik->open(core::BrovikCoordinates(c, r.host->hostData()));
    } catch (const db::Error& e) {
        // Only a database error ends in this message; any other exception passes through to the
        // caller. The engine's own text follows the line break, so the user sees the cause.
        core::ShowErrorMessage(QStringLiteral("Não foi possível abrir o banco de dados da Automação (alias "
                                              "Automacao):\r\n") +
                               e.message());
        // The message has already been shown, so the null result only tells the caller that there
        // is no window. Callers of this creator have to accept null.
        return nullptr;
    }
    // Ownership of the open connection moves to the window, and the local pointer is empty from
    // here on.
    return new movements::TFrmMovimentacaoEstoque(std::move(brovik), c.company, c.branch, r.host->hostWidget());
}

QWidget* createDMA(const FormRequest& r)
{
    return new dma::TRpt_DMA(r.host->hostControl(), fiscalModule(r), r.host->hostWidget());
}

QWidget* createCentralIntegracao(const FormRequest& r)
{
    // The preferences file is named by the integration code itself, and the window gets the
    // settings and the data modules without the fiscal module being reloaded.
    return new integration::TsysDlgCentralIntegracao(r.host->hostControl(), r.host->hostData(),
                                                     integration::arquivoPreferenciasIntegracao(), r.host->hostWidget());
}

QWidget* createDME(const FormRequest& r)
{
    return new dme::TRpt_DME(r.host->hostControl(), fiscalModule(r), r.host->hostWidget());
}

QWidget* createPgdas(const FormRequest& r)
{
    // Like the movement chart, this form takes the database and not the fiscal module, so no
    // regime is loaded on its account.
    return new pgdas::TRpt_Pgdas(r.host->hostControl(), r.host->hostData().database(), r.host->hostWidget());
}

}  // namespace

const QStringList& formClassNames()
{
    // Built on the first call and kept for the rest of the run. The registry names are spliced in
    // from the same function the registration loop reads, so those agree by themselves; every
    // other name is written by hand here and in registerForms, and the two have to change
    // together. The order differs from that of registration, so nothing should depend on it.
    static const QStringList names = QStringList{QStringLiteral("TDlgApuracao"), QStringLiteral("TDlgCadFormula"),
                                                 QStringLiteral("TRpt_Guia"), QStringLiteral("TDlgEntrada"),
                                                 QStringLiteral("TDlgDefUsuario"), QStringLiteral("TsysDlgAcumulador"),
                                                 QStringLiteral("TsysDeleteLancamentos"),
                                                 QStringLiteral("TsysDlgParametro_geral"),
                                                 QStringLiteral("TsysDlgConfigServico"),
                                                 QStringLiteral("TsysDlgVinculacaoImpostoCfopTabela"),
                                                 QStringLiteral("TDlgCadEmpresa"), QStringLiteral("TDlgCadInfaz"),
                                                 QStringLiteral("TDlgCadMunicipio"), QStringLiteral("TDlgCadUf"),
                                                 QStringLiteral("TDlgCadPais"), QStringLiteral("TRpt_RegistroICMS"),
                                                 QStringLiteral("TsysDlgSintegra"), QStringLiteral("TsysDlgDMS"),
                                                 QStringLiteral("TsysDlgDmed"),
                                                 QStringLiteral("TsysDlgImport_Export_Sintegra"), QStringLiteral("TSysGerarNfe"),
                                                 QStringLiteral("TsysDlgExport_ImportFiscal"),
                                                 QStringLiteral("TsysDlgCentralIntegracao"),
                                                 QStringLiteral("TDlgSaida"), QStringLiteral("TDlgServicoEnt"),
                                                 QStringLiteral("TDlgServico")} +
                                     movements::registryFormNames() +
                                     QStringList{QStringLiteral("TRpt_RegistroEntrada")} +
                                     QStringList{QStringLiteral("TRpt_RegistroSaida")} +
                                     QStringList{QStringLiteral("TRpt_RegistroServico")} +
                                     QStringList{QStringLiteral("TRpt_Termo")} +
                                     QStringList{QStringLiteral("TFrmMovimentacaoEstoque")} +
                                     QStringList{QStringLiteral("TRpt_NotasFaltantes"), QStringLiteral("TsysFormGrafMovimento")} +
                                     QStringList{QStringLiteral("TRpt_ConfEntrada"), QStringLiteral("TRpt_ConfSaida"),
                                                 QStringLiteral("TRpt_ConfServico"),
                                                 QStringLiteral("TRpt_ConfServicoTomado"),
                                                 QStringLiteral("TRpt_ConfPagServicos")} +
                                     QStringList{QStringLiteral("TDlgEstorno"), QStringLiteral("TDlgOutraReceita")} +
                                     QStringList{QStringLiteral("TRpt_Apuracao"), QStringLiteral("TRpt_OutrasReceitas"),
                                                 QStringLiteral("TRpt_ApuracaoAnual"),
                                                 QStringLiteral("TRpt_MensalApuracao"), QStringLiteral("TRpt_Estorno")} +
                                     QStringList{QStringLiteral("TRpt_RegistroSUBST"), QStringLiteral("TRpt_RegistroIPI")} +
                                     QStringList{QStringLiteral("TRpt_LivroEspecialCredito")} +
                                     QStringList{QStringLiteral("TRpt_SuperSimples"), QStringLiteral("TRpt_ParcelaImobilizado")} +
                                     QStringList{QStringLiteral("TRpt_CodigoFiscal"), QStringLiteral("TRpt_Empresa"),
                                                 QStringLiteral("TRpt_Representante"),
                                                 QStringLiteral("TRpt_Detalhe_Fiscal"),
                                                 QStringLiteral("TRpt_ListImpostoFed"),
                                                 QStringLiteral("TRpt_RegistroConfImposto"),
                                                 QStringLiteral("TRpt_RegistroConfImpostoTomado")} +
                                     QStringList{QStringLiteral("TRpt_Pgdas"), QStringLiteral("TRpt_DMA"), QStringLiteral("TRpt_DME")} +
                                     QStringList{QStringLiteral("TRpt_RegistroICMSAgrupado")};
    // The reference stays valid until the program ends, so callers need no copy.
    return names;
}

// Only stores creators; no form is built and no database is touched, which is why main can call it
// before the startup has opened the connections.
void registerForms()
{
    // The key is the spelling the command table uses, which need not be the C++ class: this one
    // builds an ApuracaoWindow, and TDlgCadUf builds a generic TDlgCad. Renaming a class leaves
    // the key alone.
    core::registerFormClass(QStringLiteral("TDlgApuracao"), createApuracao);
    core::registerFormClass(QStringLiteral("TDlgCadFormula"), createFormula);
    core::registerFormClass(QStringLiteral("TRpt_Guia"), createGuia);
    core::registerFormClass(QStringLiteral("TDlgEntrada"), createEntrada);
    core::registerFormClass(QStringLiteral("TDlgSaida"), createSaida);
    core::registerFormClass(QStringLiteral("TDlgServicoEnt"), createServicoEnt);
    core::registerFormClass(QStringLiteral("TDlgServico"), createServico);
    core::registerFormClass(QStringLiteral("TDlgDefUsuario"), createUsuario);
    core::registerFormClass(QStringLiteral("TsysDlgAcumulador"), createAcumulador);
    core::registerFormClass(QStringLiteral("TsysDeleteLancamentos"), createDeleteLancamentos);
    core::registerFormClass(QStringLiteral("TsysDlgImport_Export_Sintegra"), createImportSintegra);
    core::registerFormClass(QStringLiteral("TSysGerarNfe"), createGerarNfe);
    core::registerFormClass(QStringLiteral("TsysDlgExport_ImportFiscal"), createExportImportFiscal);
    core::registerFormClass(QStringLiteral("TsysDlgCentralIntegracao"), createCentralIntegracao);
    core::registerFormClass(QStringLiteral("TsysDlgParametro_geral"), createParametroGeral);
    core::registerFormClass(QStringLiteral("TsysDlgConfigServico"), createConfigServico);
    core::registerFormClass(QStringLiteral("TsysDlgVinculacaoImpostoCfopTabela"), createVinculacao);
    // The lambda copies the name, because the loop's reference is gone by the time the form is
    // asked for. createRegistry then gets the very name it was registered under.
    for (const QString& name : movements::registryFormNames())
        core::registerFormClass(name, [name](const FormRequest& r) { return createRegistry(name, r); });
    core::registerFormClass(QStringLiteral("TDlgCadEmpresa"), createEmpresa);
    core::registerFormClass(QStringLiteral("TDlgCadInfaz"), createInfaz);
    core::registerFormClass(QStringLiteral("TDlgCadMunicipio"), createMunicipio);
    core::registerFormClass(QStringLiteral("TDlgCadUf"), createUf);
    core::registerFormClass(QStringLiteral("TDlgCadPais"), createPais);
    core::registerFormClass(QStringLiteral("TRpt_RegistroICMS"), createRegistroICMS);
    core::registerFormClass(QStringLiteral("TsysDlgSintegra"), createSintegra);
    core::registerFormClass(QStringLiteral("TsysDlgDMS"), createDMS);
    core::registerFormClass(QStringLiteral("TsysDlgDmed"), createDmed);
    core::registerFormClass(QStringLiteral("TRpt_RegistroEntrada"), createRegistroEntrada);
    core::registerFormClass(QStringLiteral("TRpt_RegistroSaida"), createRegistroSaida);
    core::registerFormClass(QStringLiteral("TRpt_RegistroServico"), createRegistroServico);
    core::registerFormClass(QStringLiteral("TRpt_Termo"), createListagemApuracao<books::TRpt_Termo>);
    // The creator behind this name can return null, when the Automacao database does not open.
    core::registerFormClass(QStringLiteral("TFrmMovimentacaoEstoque"), createMovimentacaoEstoque);
    core::registerFormClass(QStringLiteral("TRpt_NotasFaltantes"), createNotasFaltantes);
    core::registerFormClass(QStringLiteral("TsysFormGrafMovimento"), createGrafMovimento);
    // Naming the listing type here instantiates the template, so a class without the expected
    // constructor or setConexaoResumo fails to compile at its own line.
    core::registerFormClass(QStringLiteral("TRpt_ConfEntrada"), createConferencia<books::TRpt_ConfEntrada>);
    core::registerFormClass(QStringLiteral("TRpt_ConfSaida"), createConferencia<books::TRpt_ConfSaida>);
    core::registerFormClass(QStringLiteral("TRpt_ConfServico"), createConferencia<books::TRpt_ConfServico>);
    core::registerFormClass(QStringLiteral("TRpt_ConfServicoTomado"), createConferencia<books::TRpt_ConfServicoTomado>);
    core::registerFormClass(QStringLiteral("TRpt_ConfPagServicos"), createConferencia<books::TRpt_ConfPagServicos>);
    core::registerFormClass(QStringLiteral("TDlgEstorno"), createEstorno);
    core::registerFormClass(QStringLiteral("TDlgOutraReceita"), createOutraReceita);
    core::registerFormClass(QStringLiteral("TRpt_Apuracao"), createListagemApuracao<books::TRpt_Apuracao>);
    core::registerFormClass(QStringLiteral("TRpt_OutrasReceitas"), createListagemApuracao<books::TRpt_OutrasReceitas>);
    core::registerFormClass(QStringLiteral("TRpt_ApuracaoAnual"), createListagemApuracao<books::TRpt_ApuracaoAnual>);
    core::registerFormClass(QStringLiteral("TRpt_MensalApuracao"), createListagemApuracao<books::TRpt_MensalApuracao>);
    core::registerFormClass(QStringLiteral("TRpt_Estorno"), createListagemApuracao<books::TRpt_Estorno>);
    core::registerFormClass(QStringLiteral("TRpt_RegistroSUBST"), createRegistroSUBST);
    core::registerFormClass(QStringLiteral("TRpt_RegistroIPI"), createRegistroIPI);
    core::registerFormClass(QStringLiteral("TRpt_RegistroICMSAgrupado"), createRegistroICMSAgrupado);
    core::registerFormClass(QStringLiteral("TRpt_LivroEspecialCredito"), createLivroEspecialCredito);
    core::registerFormClass(QStringLiteral("TRpt_SuperSimples"), createListagemApuracao<books::TRpt_SuperSimples>);
    core::registerFormClass(QStringLiteral("TRpt_ParcelaImobilizado"),
                            createListagemApuracao<books::TRpt_ParcelaImobilizado>);
    // These registry listings share the assessment template because their constructors have the
    // same shape, so opening one also reloads the fiscal module.
    core::registerFormClass(QStringLiteral("TRpt_CodigoFiscal"), createListagemApuracao<books::TRpt_CodigoFiscal>);
    core::registerFormClass(QStringLiteral("TRpt_Empresa"), createListagemApuracao<books::TRpt_Empresa>);
    core::registerFormClass(QStringLiteral("TRpt_Representante"), createListagemApuracao<books::TRpt_Representante>);
    core::registerFormClass(QStringLiteral("TRpt_Detalhe_Fiscal"), createListagemApuracao<books::TRpt_Detalhe_Fiscal>);
    core::registerFormClass(QStringLiteral("TRpt_ListImpostoFed"), createListagemApuracao<books::TRpt_ListImpostoFed>);
    core::registerFormClass(QStringLiteral("TRpt_RegistroConfImposto"),
                            createListagemApuracao<books::TRpt_RegistroConfImposto>);
    core::registerFormClass(QStringLiteral("TRpt_RegistroConfImpostoTomado"),
                            createListagemApuracao<books::TRpt_RegistroConfImpostoTomado>);
    core::registerFormClass(QStringLiteral("TRpt_Pgdas"), createPgdas);
    core::registerFormClass(QStringLiteral("TRpt_DMA"), createDMA);
    core::registerFormClass(QStringLiteral("TRpt_DME"), createDME);
}

}  // namespace fiscal::kelvane
