#include "importacao_janela.h"

#include <QDir>

namespace fiscal::trindle {

EscolhasImportacao escolhasDaJanela(TrindleJanela& janela)
{
    const TrindleSession& s = janela.sessao();
    EscolhasImportacao e;
    e.empresa = s.empresas.selectedValue();
    e.filial = s.filiais.selectedValue();
    if (s.filiais.ItemIndex >= 0 && s.filiais.ItemIndex < s.filiais.Dados.size())
        e.cnpjFilial = s.filiais.Dados.at(s.filiais.ItemIndex);
    e.servicoPadrao = s.produtos.selectedValue();
    e.centroCusto = s.centrosCusto.selectedValue();
    e.incluirAliquotas = janela.incluirAliquotas;
    e.aliquotaIRRF = janela.aliquotaIRRF;
    e.aliquotaCS = janela.aliquotaCS;
    e.optanteSimples = janela.optanteSimples.selectedValue() == QLatin1String("1");
    e.pagina = janela.paginaSistema;
    e.itemBrovik = janela.itemBrovik;
    e.itemFiscal = janela.itemFiscal;
    e.abaAtiva = janela.abaAtiva;
    e.vTipoAba_Ativa = janela.vTipoAba_Ativa;
    e.layout = janela.layoutMunicipio;
    const ListaArquivosXML& lista = janela.listaDaImportacao();
    e.pasta = lista.pasta;
    e.arquivosNaLista = lista.count();
    for (int i = 0; i < lista.count(); ++i)
        if (lista.marcados.value(i)) e.arquivos.push_back({QDir(lista.pasta).filePath(lista.nomes.at(i)), lista.nomes.at(i), i});
    return e;
}

void ImportacaoJanela::importar(TrindleJanela& janela)
{
    TrindleSession& s = janela.sessao();
    TConfiguracao& cfg = s.configuracao();
    if (!run_) run_ = std::make_unique<ProcessaNotasXML>(s.conexao(), cfg.pastaConfiguracao());
    // The settings object is made anew by every start.
    run_->configuracao = &cfg;
    run_->senhaOculta = cfg.fPassword;

    AcompanhamentoImportacao a;
    a.mensagem = [&janela](TrindleJanela::TipoMensagem tipo, const QString& texto) {
        // The box comes over the window as the run left it (the bar back at
        // 0 at the end).
        if (janela.mostrarProgresso) janela.mostrarProgresso();
        janela.avisar(tipo, texto);
    };
    a.arquivo = [&janela](const QString& nome, int linha) {
        janela.nomeXml = nome;
        janela.linhaImportacao = linha;
    };
    a.progresso = [&janela](int p) { janela.progresso = p; };
    a.eventos = [&janela] {
        if (janela.mostrarProgresso) janela.mostrarProgresso();
    };
    const auto copiarErros = [&] {
        using Fim = ResultadoImportacao::Fim;
        const Fim fim = run_->resultado().fim;
        if (fim == Fim::Normal || fim == Fim::Parada || fim == Fim::Erro) janela.ListaErros = run_->resultado().ListaErros;
    };
    try {
        run_->importar(escolhasDaJanela(janela), a);
    } catch (...) {
        copiarErros();
        throw;
    }
    copiarErros();
    // A run that walked its files says what it did: without a word the
    // person could not tell an import from a click that did nothing.
    if (run_->resultado().fim == ResultadoImportacao::Fim::Normal)
        a.mensagem(TrindleJanela::TipoMensagem::Informacao, resumoImportacao(run_->resultado()));
}

}  // namespace fiscal::trindle
