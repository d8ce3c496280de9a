#pragma once
// The rules and the state of the import program's main window: the
// company, branch, service, cost-centre and manufacturer lists over the
// session, the municipal layout, the system page with its kind groups, the
// document tabs with their captions and the import kind they give, the two
// folder lists of XML files, the tax page, the entry-date box and the error
// viewer. The window binds these fields and forwards its events to the
// handlers; the import run itself is handed in behind TImportacaoNotas.

#include "app/trindle_session.h"
#include "app/trindle_types.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace fiscal::trindle {

class TrindleJanela;

// The pages of the system page control.
enum class TPaginaSistema : std::uint8_t { pgAutomacao = 0, pgFiscal = 1, pgSped = 2 };

// The document tabs, in their order.
enum TAbaNotas : int {
    abaServicoTomado = 0,
    abaServicoPrestado = 1,
    abaSpedFiscal = 2,
    abaNFeCTe = 3,
    abaXmlOnLine = 4,
    abaAliquotas = 5,
};

// The virtual key of Delete, which clears the cost-centre choice.
inline constexpr int kTeclaDelete = 46;

// A folder chosen in one of the trees and the XML files listed from it.
struct ListaArquivosXML {
    QString pasta;
    QStringList nomes;
    QList<bool> marcados;

    int count() const { return static_cast<int>(nomes.size()); }
    // The names checked, in the list's order.
    QStringList marcadosNomes() const;
};

// The "*.xml" files of a folder (names only, by name); a folder that
// cannot be read gives none.
QStringList arquivosXML(const QString& pasta);

// The run of "Importar Notas". It reads the window's choices from the
// rules it is given, shows its progress through nomeXml, progresso and
// mostrarProgresso, and leaves the engine's error list in ListaErros.
class TImportacaoNotas {
public:
    virtual ~TImportacaoNotas() = default;
    virtual void importar(TrindleJanela& janela) = 0;
};

class TrindleJanela {
public:
    enum class TipoMensagem { Erro, Informacao };
    // A box the window shows.
    using Mensagem = std::function<void(TipoMensagem, const QString&)>;

    static QString titulo() { return QStringLiteral("Tarvel Zorezovo - Importação de NFS-e"); }
    static QString versao() { return QStringLiteral("Versão : 3.47"); }
    static QString mensagemCTe() { return QStringLiteral("Modelo de Importação em Desenvolimento, Aguarde conclusão..."); }
    static QString semEmpresa()
    {
        return QStringLiteral("Nenhuma empresa selecionada: escolha a empresa para carregar as listas.");
    }
    static QString semImportacao()
    {
        return QStringLiteral("A importação das notas não está disponível nesta instalação.");
    }
    // The files listed: a file may hold many notes, which only its reading
    // counts (the box at the end of a run tells them).
    static QString totalArquivos(int n) { return QStringLiteral("Total Arquivos : ") + QString::number(n); }
    // The captions of the taken and the provided tabs as the form has them
    // (the NFCom kind shows them again).
    static QString captionTomadoNFCom() { return QStringLiteral("NFS-e Serviço Tomado \t| NFCom [ Nota de Entrada ]"); }
    static QString captionPrestadoNFCom() { return QStringLiteral("NFS-e Serviço Prestado | NFCom [ Nota de Saida   ]"); }
    static QString rotuloServicos() { return QStringLiteral("Serviço padrão (Tomados ou Prestados)"); }
    // The text colours of the entry-date edit (RGB): the panel grey, and
    // the system window colour while the box is checked.
    static constexpr unsigned kCinzaPainel = 0x373737;

    // As TrindleSession takes them.
    TrindleJanela(QString programFolder, QString workingDirectory, QStringList arguments, Mensagem mensagem = {});
    ~TrindleJanela();
    TrindleJanela(const TrindleJanela&) = delete;
    TrindleJanela& operator=(const TrindleJanela&) = delete;

    // ---- handlers ----
    // The start: first pages, the session's start (settings, command line,
    // connection, companies, the settings' company and branch).
    void FormCreate();
    // The "Fiscal" system page and the cost centres of the company.
    void FormShow();
    void cb_EmpresaChange(int index);
    void cb_FilialChange(int index) { sessao_.filiais.ItemIndex = index; }
    void cb_produtoChange(int index) { sessao_.produtos.ItemIndex = index; }
    void cb_centro_custoChange(int index) { sessao_.centrosCusto.ItemIndex = index; }
    void cb_FabricanteChange(int index) { sessao_.fabricantes.ItemIndex = index; }
    void cb_centro_custoKeyDown(int key);
    // A kind chosen on the "Fiscal" page (and the "Sped" page's item, which
    // runs the fiscal choice of the Fiscal group's current item).
    void rdgTipoXML_FiscalClick(int item);
    void Rdg_SpedClick(int item);
    // A kind chosen on the "Automação" page.
    void rdgTipoXML_BrovikClick(int item);
    void rzPageRozudovaChange(int pagina) { paginaSistema = static_cast<TPaginaSistema>(pagina); }
    // The only place that recomputes vTipoAba_Ativa.
    void rzPageNotasChange(int aba);
    void rzRD_LayoutXMLClick(int item) { layoutMunicipio = item; }
    // A folder chosen in the taken (0) or provided (1) tree.
    void rzDir_ServicoTomadosChange(const QString& pasta) { listarPasta(tomadas, pasta); }
    void rzDir_ServicoPrestadosChange(const QString& pasta) { listarPasta(prestadas, pasta); }
    void marcarArquivo(ListaArquivosXML& lista, int linha, bool marcado);
    void rz_ck_todas_entradasClick(bool marcado);
    void ckData_EntradaClick(bool marcado);
    void RzBitBtn1Click();
    void bt_fechar_logClick();
    // "Importar Notas": the run handed in, once at a time.
    void btn_importarClick();

    void definirImportacao(std::unique_ptr<TImportacaoNotas> importacao) { importacao_ = std::move(importacao); }
    bool importando() const { return importando_; }
    // A box of the run, through the window's presenter.
    void avisar(TipoMensagem tipo, const QString& texto) { mostrar(tipo, texto); }

    TrindleSession& sessao() { return sessao_; }
    const TrindleSession& sessao() const { return sessao_; }
    // The folder list the import takes: the taken one for services taken,
    // the provided one for every other kind.
    ListaArquivosXML& listaDaImportacao();
    // The Automação page's or the Fiscal page's kind item, as the tabs read it.
    int itemTipoAtual() const;

    // ---- what the window shows ----
    QString diretorioBanco;  // edt_diretorio_db, never read back
    int layoutMunicipio = 0;
    bool layoutHabilitado = true;
    TPaginaSistema paginaSistema = TPaginaSistema::pgFiscal;
    int itemBrovik = 0;
    int itemFiscal = 0;
    int itemSped = -1;
    QString captionTomado = captionTomadoNFCom();
    QString captionPrestado = captionPrestadoNFCom();
    bool prestadoVisivel = true;
    int abaAtiva = abaServicoTomado;
    TTipoImportacao vTipoAba_Ativa = TTipoImportacao::tpTomadorServico;
    // The engine's document kind as the kind choices set it.
    TTipoXML tipoXML = TTipoXML::tpNFSe;
    ListaArquivosXML tomadas;
    ListaArquivosXML prestadas;
    QString lbTotalEntrada = totalArquivos(0);
    bool todas = false;
    // "Config. Impostos".
    QString aliquotaIRRF = QStringLiteral("1,50");
    QString aliquotaCS = QStringLiteral("1,00");
    ListaCombo optanteSimples;
    bool incluirAliquotas = true;
    // "Tipo de Pesquisa Produto" and "Outras Opções": shown, read by no run.
    int codProdutoNFe = 0;
    int codProdutoBrovik = 0;
    int tipoMovimentacao = 0;
    bool comparaNomeProduto = false;
    bool cadastrarFaturas = false;
    int paginaDetalheNota = 0;
    // The entry-date box and its edit (always disabled).
    bool dataEntradaMarcada = false;
    QString dataEntrada;
    bool dataEntradaEditavel = false;
    bool dataEntradaCorJanela = false;  // the system window colour, else the panel grey
    // The error viewer.
    QStringList ListaErros;
    bool painelErrosVisivel = false;
    QPoint painelErrosPosicao{848, 277};
    QString memoErros;
    // The run's progress.
    QString nomeXml;
    int linhaImportacao = -1;  // the row of the file being imported, highlighted
    int progresso = 0;
    // Called by the run after it changed nomeXml or progresso, once per
    // note, so that the window repaints and lets its events through.
    std::function<void()> mostrarProgresso;

private:
    void mostrar(TipoMensagem tipo, const QString& texto);
    // Runs a loader of the selected company; a failure shows the database
    // error, a missing company the message that asks for one (or nothing
    // when quiet: the start has said why already).
    void carregar(const std::function<void()>& carga, bool quieto = false);
    void captionsNFSe();
    void captionsNFe();
    void captionsCTe();
    // CT-e on a page: its tabs and message; the connection changes only
    // when it is the other target's.
    void escolherCTe(TTipoSystema alvo);
    void listarPasta(ListaArquivosXML& lista, const QString& pasta);

    Mensagem mensagem_;
    TrindleSession sessao_;
    std::unique_ptr<TImportacaoNotas> importacao_;
    bool importando_ = false;
};

}  // namespace fiscal::trindle
