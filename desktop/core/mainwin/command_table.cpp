/*
 * Holds the fixed lists of commands, utilities and top-level menus with their access numbers, and
 * carries a menu click to the code that runs it. Each list is built once, on first use, and then
 * handed out by reference, so the find functions can return pointers into it. DispatchCommand
 * doesn't read these lists: it takes the identifiers from the clicked security item and searches
 * the containers it is given. CreateFiscalCommands links the two by adding a command to its
 * container for each row of the command table.
 */
#include "mainwin/command_table.h"

#include "mainwin/menu_security.h"

#include <QAction>
#include <QMenuBar>

namespace fiscal::core {

namespace {

using K = CommandKind;

// Captions such as "Municípios" hold accented letters, so the literals are converted from UTF-8
// and this source has to stay in that encoding. The arguments follow the field order of
// CommandEntry, which is filled by position.
CommandEntry entry(const char* name, const char* caption, int access, const char* shortcut, const char* formClass,
                   CommandKind kind)
{
    return {QString::fromUtf8(name), QString::fromUtf8(caption), access, QString::fromUtf8(shortcut),
            QString::fromUtf8(formClass), kind};
}

// Commands that no menu item carried, or that carried no rights, have
// access numbers from 6001 on.
std::vector<CommandEntry> makeTable()
{
    // The name is the key of a row, and no two rows share one. Captions do repeat: "Estornos"
    // belongs to PluginEstorno under 260 and to PluginRelEstorno under 6006. Access numbers are
    // distinct too; reusing one would tie the rights of two commands together.
    // CreateFiscalCommands picks five handlers by exact name, so a name respelled here alone falls
    // through to openForm, which for PluginSPED would mean an empty form class.
    return {
        entry("PluginEmpresa", "Empresas/Filiais", 40, "", "TDlgCadEmpresa", K::DataForm),
        entry("PluginUsuario", "Grupos/&Usuários", 915, "Ctrl+Alt+U", "TDlgDefUsuario", K::Special),
        entry("PluginUF", "Unidade Federativa", 60, "", "TDlgCadUf", K::DataForm),
        entry("PluginMunicipio", "Municípios", 80, "", "TDlgCadMunicipio", K::DataForm),
        entry("PluginInfaz", "Infaz", 110, "", "TDlgCadInfaz", K::DataForm),
        entry("PluginRegime", "Regime Tributário", 140, "Ctrl+Alt+T", "TDlgCadRegime", K::DataForm),
        entry("PluginCodigoFiscal", "Códigos Fiscais", 150, "Ctrl+Alt+F", "TDlgCadCodigoFiscal", K::DataForm),
        entry("PluginRepresentante", "Pessoa (Cliente/Fornecedor)", 160, "Ctrl+Alt+R", "TDlgCadRepresentante",
              K::DataForm),
        entry("PluginImposto", "Impostos", 120, "Ctrl+Alt+I", "TDlgCadImposto", K::DataForm),
        entry("PluginNumeroFiscal", "Numeração dos Livros Fiscais", 170, "", "TDlgCadLivroFiscal", K::DataForm),
        entry("PluginTabela", "Tabela e Faixas", 100, "", "TDlgCadTabela", K::DataForm),
        entry("PluginReceita", "Receitas", 180, "", "TDlgCadReceita", K::DataForm),
        entry("PluginEntrada", "Lançamento de NF de Entrada", 210, "Ctrl+F10", "TDlgEntrada", K::DataForm),
        entry("PluginSaida", "Lançamento de NF de Saída", 220, "Ctrl+F11", "TDlgSaida", K::DataForm),
        entry("PluginServico", "NF de Serviços Prestados", 240, "Ctrl+F12", "TDlgServico", K::DataForm),
        entry("PluginEstorno", "Estornos", 260, "", "TDlgEstorno", K::Form),
        entry("PluginOutraReceita", "Outras Receitas Fiscais", 280, "", "TDlgOutraReceita", K::Form),
        entry("PluginApuracao", "Apuração de Impostos", 300, "F9", "TDlgApuracao", K::Form),
        entry("PluginFormula", "Fórmulas", 185, "", "TDlgCadFormula", K::DataForm),
        entry("PluginRegistroEntrada", "Entradas ( ICMS / IPI )", 4010, "", "TRpt_RegistroEntrada", K::Form),
        entry("PluginRegistroSaida", "Saídas ( ICMS / IPI )", 4020, "", "TRpt_RegistroSaida", K::Form),
        entry("PluginRegistroICMS", "Apuração do ICMS", 4040, "", "TRpt_RegistroICMS", K::Form),
        entry("PluginRegistroSUBST", "Apuração do ICMS SUBST.", 4050, "", "TRpt_RegistroSUBST", K::Form),
        entry("PluginRegistroIPI", "Apuração do IPI", 4060, "", "TRpt_RegistroIPI", K::Form),
        entry("PluginRegistroServico", "Serviços ( ISS )", 4030, "", "TRpt_RegistroServico", K::Form),
        entry("PluginGuia", "Guias/Formulários Oficiais", 4070, "", "TRpt_Guia", K::Form),
        entry("PluginDetalhe_Fiscal", "Detalhamento Fiscal", 190, "", "TDlgCadDetalhe_Fiscal", K::DataForm),
        entry("PluginSintegra", "Sintegra", 4090, "", "TsysDlgSintegra", K::Form),
        entry("PluginTermo", "Termo de Abertura/Encerramento", 4080, "", "TRpt_Termo", K::Form),
        entry("PluginGrafMovimento", "Estatísticas de Lançamento", 5010, "", "TsysFormGrafMovimento", K::Form),
        entry("PluginDMA", "DMA", 4100, "", "TRpt_DMA", K::Form),
        entry("PluginContador", "Contador", 195, "", "TDlgCadContador", K::DataForm),
        entry("PluginConfEntrada", "Lançamentos de Entrada", 4110, "", "TRpt_ConfEntrada", K::Form),
        entry("PluginConfSaida", "Lançamentos de Saída", 4120, "", "TRpt_ConfSaida", K::Form),
        entry("PluginConfServico", "Lançamentos de Serviço", 4130, "", "TRpt_ConfServico", K::Form),
        entry("PluginListDetalheFiscal", "Detalhamento Fiscal", 4140, "", "TRpt_Detalhe_Fiscal", K::Form),
        entry("PluginListRepresentante", "Pessoas", 4150, "", "TRpt_Representante", K::Form),
        entry("PluginListEmpresa", "Empresa", 4151, "", "TRpt_Empresa", K::Form),
        entry("PluginRegistroICMSAgrupado", "Apuração do ICMS Agrupado", 4152, "", "TRpt_RegistroICMSAgrupado",
              K::Form),
        entry("PluginListNotaFaltante", "Notas Fiscais Faltantes", 4153, "", "TRpt_NotasFaltantes", K::Form),
        entry("PluginAcumulador", "Editar Acumuladores", 310, "", "TsysDlgAcumulador", K::Form),
        entry("PluginListOutrasReceitas", "Outras Receitas", 4154, "", "TRpt_OutrasReceitas", K::Form),
        entry("PluginListApuracao", "Apuração de Impostos", 4155, "", "TRpt_Apuracao", K::Form),
        entry("PluginDME", "DME", 4160, "", "TRpt_DME", K::Form),
        entry("PluginECF", "ECF ( Emissor de Cupom Fiscal )", 196, "", "TDlgCadECF", K::DataForm),
        entry("PluginDMS", "DMS", 4161, "", "TsysDlgDMS", K::Form),
        entry("PluginDeleteLancamento", "", 6001, "", "TsysDeleteLancamentos", K::Form),
        entry("PluginListApuracaoAnual", "Anual de Apuração de Impostos", 6002, "", "TRpt_ApuracaoAnual", K::Form),
        entry("PluginLivroEspecialCredito", "Livro Especial de Créditos Acumulados", 6003, "",
              "TRpt_LivroEspecialCredito", K::Form),
        entry("PluginLancaParametro_geral", "", 6004, "", "TsysDlgParametro_geral", K::Special),
        entry("PluginServicoEnt", "NF de Serviços Tomados", 341, "Ctrl+F8", "TDlgServicoEnt", K::DataForm),
        entry("PluginConfServicoTomado", "Lancamentos de Serviço Tomado ", 4162, "", "TRpt_ConfServicoTomado",
              K::Form),
        entry("PluginConfImposFed", "Impostos Federais", 4163, "", "TRpt_RegistroConfImposto", K::Form),
        entry("PluginConfImposFedTomados", "Impostos Federais Tomados", 4164, "", "TRpt_RegistroConfImpostoTomado",
              K::Form),
        entry("PluginListMensalICMS", "Apuração do ICMS", 6005, "", "TRpt_MensalApuracao", K::Form),
        entry("PluginRelEstorno", "Estornos", 6006, "", "TRpt_Estorno", K::Form),
        entry("PluginListImpostosFed", "Impostos Federais", 6007, "", "TRpt_ListImpostoFed", K::Form),
        entry("PluginCentroCusto", "Centro de Custo", 13, "", "TDlgCadCentroCusto", K::DataForm),
        entry("PluginConfiguracaoServico", "", 6008, "", "TsysDlgConfigServico", K::Form),
        entry("PluginConf_Pag_Servico", "Pagamentos de Serviços", 6009, "", "TRpt_ConfPagServicos", K::Form),
        entry("PluginParcelaImobilizado", "Parcela Imobilizado", 6010, "", "TRpt_ParcelaImobilizado", K::Form),
        entry("PluginVinculacaoImpostoCfopTabela", "", 6011, "", "TsysDlgVinculacaoImpostoCfopTabela", K::Form),
        entry("PluginTabelaFator", "Tabela e Faixas de Fatores", 130, "", "TDlgCadTabelaFator", K::DataForm),
        entry("PluginConfSuperSimples", "Super Simples", 4183, "", "TRpt_SuperSimples", K::Form),
        entry("PluginRptCodigoFiscal", "Codigo Fiscal", 6012, "", "TRpt_CodigoFiscal", K::Form),
        entry("PluginCentralIntegracao", "", 6013, "", "TsysDlgCentralIntegracao", K::Form),
        entry("PluginProduto", "Produto / Serviço", 135, "", "TDlgCadProduto", K::DataForm),
        entry("PluginSPED", "SPED", 4190, "", "", K::Special),
        entry("PluinImportNFe", "", 6014, "", "", K::Special),
        entry("PluginDmed", "Dmed", 6015, "", "TsysDlgDmed", K::Form),
        entry("PluginPais", "Pais", 136, "", "TDlgCadPais", K::DataForm),
        entry("PluginPgdas", "Pgdas", 6016, "", "TRpt_Pgdas", K::Form),
        entry("PluginUrsik", "Ursik", 6017, "", "", K::Special),
    };
}

// Two utilities take the number of a command, so one right governs both: ExcluirLancamentos has
// 6001 like PluginDeleteLancamento, and LancamentosParametros has 6004 like
// PluginLancaParametro_geral. The others use 6020 to 6032, above the last command number, 6017.
std::vector<UtilityEntry> makeUtilities()
{
    auto u = [](const char* key, const char* caption, int access) {
        return UtilityEntry{QString::fromUtf8(key), QString::fromUtf8(caption), access};
    };
    return {
        u("ExcluirLancamentos", "Excluir Lançamentos", 6001),
        u("LancamentosParametros", "Lançamentos de Parâmetros", 6004),
        u("ExcluirRetencoes", "Excluir Lançamentos de retenções", 6020),
        u("ImportacaoSintegra", "Importação do Sintegra", 6021),
        u("SincronizarEmpresa", "Sicronizar Empresa  Automação", 6022),
        u("Fennick", "Fennick", 6023),
        u("Movimentacao", "Movimentação", 6024),
        u("EFDReinf", "EFD-Reinf", 6025),
        u("SpedContribuicoes", "Sped Contribuições", 6026),
        u("NaturezaRendimento", "Atualizar Tabela Natureza de Rendimento  ", 6027),
        u("ExportacaoImportacao", "Exportação e Importação de dados", 6028),
        u("LogSistema", "Log do sistema", 6029),
        u("ImportarNFSe", "Importar NFS-e", 6030),
        u("ImportNFe", "Import NF-e", 6031),
        // Our own reader and writer; ImportNFe
        // starts the outside program instead.
        u("ImportarNfe", "Importar Nfe", 6032),
    };
}

std::vector<SecurityMenuEntry> makeSecurityMenus()
{
    return {{QStringLiteral("Cadastro"), 910}, {QStringLiteral("Movimentação"), 200},
            {QStringLiteral("Relatórios"), 4000}};
}

}  // namespace

const std::vector<SecurityMenuEntry>& securityMenus()
{
    // Built on the first call and kept until the program ends; C++ runs this initialisation once
    // even if two threads arrive together.
    static const std::vector<SecurityMenuEntry> list = makeSecurityMenus();
    return list;
}

// Compares the caption exactly, case and accents included: "Movimentação" gives 200,
// "movimentação" gives 0. No listed menu has the number 0, so that result can only mean that the
// caption is not in the list.
int securityMenuAccess(const QString& caption)
{
    for (const SecurityMenuEntry& m : securityMenus())
        if (m.caption == caption) return m.accessNumber;
    return 0;
}

// The table must stay one constant static object. CreateFiscalCommands stores the address of each
// row in the handlers it builds and uses it at later clicks; returning a copy instead would leave
// those pointers dangling.
const std::vector<CommandEntry>& fiscalCommandTable()
{
    static const std::vector<CommandEntry> table = makeTable();
    return table;
}

// A linear search, so "pluginsped" finds PluginSPED. The pointer refers to the static table and
// stays valid until the program ends.
const CommandEntry* findFiscalCommand(const QString& name)
{
    for (const CommandEntry& e : fiscalCommandTable())
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

const std::vector<UtilityEntry>& utilityEntries()
{
    static const std::vector<UtilityEntry> list = makeUtilities();
    return list;
}

// Unlike findFiscalCommand, this match is case-sensitive: "ImportNFe" finds the entry with 6031,
// "importnfe" gives null.
const UtilityEntry* findUtility(const QString& key)
{
    for (const UtilityEntry& e : utilityEntries())
        if (e.key == key) return &e;
    return nullptr;
}

// The pointer leads into commands_, so a later add may move the elements and invalidate it;
// DispatchCommand uses it at once. A second command added under the same name stays in the list
// but is not reached from here.
const PluginCommand* CommandContainer::find(const QString& name) const
{
    for (const PluginCommand& c : commands_)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QString noUserMessage()
{
    return QStringLiteral("Nenhum usuário conectado !");
}

// Finds the security item, requires a logged user, requires the item's rights and only then
// searches the containers. Each failed step throws, so no command starts before all checks have
// passed. Exceptions from the command itself are not caught here and reach the caller, such as the
// CommandError of openUsers for a user who is no supervisor.
void DispatchCommand(QObject* sender, QMenuBar* mainMenu, const std::vector<CommandContainer*>& containers,
                     int loggedUser)
{
    // A null sender gets this far: the name stays empty, both casts below give null, and the
    // message reads "Evento errado []!".
    const QString senderName = sender ? sender->objectName() : QString();
    TMenuSecurity* item = qobject_cast<TMenuSecurity*>(sender);
    if (!item) {
        auto* action = qobject_cast<QAction*>(sender);
        if (!action) throw CommandError(QStringLiteral("Evento errado [%1]!").arg(senderName));
        item = findSecurityItemOfAction(mainMenu, action);
        if (!item) throw CommandError(QStringLiteral("Comando não encontrado para o evento [%1]!").arg(senderName));
    }
    // Tested before the rights, so that without a login the message says that nobody is connected
    // rather than that access is denied.
    if (loggedUser == 0) throw CommandError(noUserMessage());
    if (!item->hasAccess())
        throw CommandError(QStringLiteral("Acesso não permitido [%1] !").arg(item->GetDisplayName()));
    // A container with the right identifier but without the command doesn't end the search, so
    // several containers may share an identifier and divide the commands among them. If two hold
    // the same name, the earlier one in the vector runs it. Null entries are skipped.
    for (CommandContainer* container : containers) {
        if (!container || container->pluginId() != item->pluginID()) continue;
        if (const PluginCommand* command = container->find(item->commandID())) {
            command->execute(*item);
            return;
        }
    }
    // Reached when no container has the item's identifier, or none of those that do has the
    // command. One arg call fills both markers in a single pass, so a percent marker inside the
    // command name is not replaced by the file name.
    throw CommandError(QStringLiteral("Comando não executado [%1] [%2] ").arg(item->commandID(), item->pluginFile()));
}

}  // namespace fiscal::core
