#include "app/trindle_janela.h"

#include "db/database.h"

#include <QDir>

namespace fiscal::trindle {

namespace {

// Clears the flag however the run ends.
struct Flag {
    bool& flag;
    explicit Flag(bool& f) : flag(f) { flag = true; }
    ~Flag() { flag = false; }
};

QString errorText(const std::exception& e)
{
    if (auto* d = dynamic_cast<const db::Error*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

QStringList ListaArquivosXML::marcadosNomes() const
{
    QStringList result;
    for (int i = 0; i < count(); ++i)
        if (marcados.value(i)) result << nomes.at(i);
    return result;
}

QStringList arquivosXML(const QString& pasta)
{
    if (pasta.isEmpty()) return {};
    // Without CaseSensitive the filter matches "NOTA.XML" too, as the
    // Windows folders the files come from do.
    return QDir(pasta).entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden,
                                 QDir::Name | QDir::IgnoreCase);
}

TrindleJanela::TrindleJanela(QString programFolder, QString workingDirectory, QStringList arguments,
                             Mensagem mensagem)
    : mensagem_(std::move(mensagem)),
      sessao_(std::move(programFolder), std::move(workingDirectory), std::move(arguments),
              [this](const QString& texto) { mostrar(TipoMensagem::Erro, texto); })
{
    optanteSimples.Items = {QStringLiteral("SIM"), QStringLiteral("NÃO")};
    optanteSimples.Values = {QStringLiteral("1"), QStringLiteral("2")};
    optanteSimples.Dados = {QString(), QString()};
    optanteSimples.ItemIndex = 1;
}

TrindleJanela::~TrindleJanela() = default;

void TrindleJanela::mostrar(TipoMensagem tipo, const QString& texto)
{
    if (mensagem_) mensagem_(tipo, texto);
}

void TrindleJanela::carregar(const std::function<void()>& carga, bool quieto)
{
    if (sessao_.empresas.ItemIndex < 0 || sessao_.empresas.ItemIndex >= sessao_.empresas.count()) {
        if (!quieto) mostrar(TipoMensagem::Informacao, semEmpresa());
        return;
    }
    try {
        CursorSQL wait;
        carga();
    } catch (const std::exception& e) {
        mostrar(TipoMensagem::Erro, TrindleSession::erroBanco() + errorText(e));
    }
}

void TrindleJanela::FormCreate()
{
    paginaDetalheNota = 0;
    abaAtiva = abaServicoTomado;
    dataEntradaCorJanela = false;
    paginaSistema = TPaginaSistema::pgFiscal;
    sessao_.iniciar();
    diretorioBanco = sessao_.caminhoBanco();
}

void TrindleJanela::FormShow()
{
    paginaSistema = TPaginaSistema::pgFiscal;
    // Without a company the start has said why (no settings, no
    // connection, the settings' company missing): nothing more to tell.
    carregar([this] { sessao_.carregaCentroCustos(); }, true);
}

void TrindleJanela::cb_EmpresaChange(int index)
{
    if (index < 0 || index >= sessao_.empresas.count()) {
        sessao_.empresas.ItemIndex = -1;
        sessao_.filiais.clear();
        sessao_.dadosFiliais = TEmpresa();
        sessao_.produtos.clear();
        sessao_.centrosCusto.clear();
        return;
    }
    sessao_.empresas.ItemIndex = index;
    // The cost centres are the company's too: the previous company's would
    // post this one's notes under a cost centre it does not have.
    carregar([this, index] {
        sessao_.centrosCusto.clear();
        sessao_.mudarEmpresa(index);
        sessao_.carregaCentroCustos();
    });
}

void TrindleJanela::cb_centro_custoKeyDown(int key)
{
    if (key == kTeclaDelete) sessao_.centrosCusto.ItemIndex = -1;
}

void TrindleJanela::captionsNFSe()
{
    prestadoVisivel = true;
    captionTomado = QStringLiteral("NFS-e Serviço Tomado");
    captionPrestado = QStringLiteral("NFS-e Serviço Prestado");
}

void TrindleJanela::captionsNFe()
{
    prestadoVisivel = true;
    captionTomado = QStringLiteral("NF-e Nota de Entrada");
    captionPrestado = QStringLiteral("NF-e Nota de Saída");
}

void TrindleJanela::captionsCTe()
{
    captionTomado = QStringLiteral("CT-e Conhecimento e Transporte");
    prestadoVisivel = false;
}

void TrindleJanela::rdgTipoXML_FiscalClick(int item)
{
    itemFiscal = item;
    if (item == kItemCTe) {
        escolherCTe(TTipoSystema::tpFiscal);
        return;
    }
    switch (item) {
    case 0:
        captionsNFSe();
        layoutHabilitado = true;
        tipoXML = TTipoXML::tpNFSe;
        break;
    case 1:
        captionsNFe();
        layoutHabilitado = false;
        break;
    case 3:
        prestadoVisivel = true;
        captionTomado = captionTomadoNFCom();
        captionPrestado = captionPrestadoNFCom();
        layoutHabilitado = false;
        layoutMunicipio = 0;
        tipoXML = TTipoXML::tpNFSeMod62;
        break;
    default:
        sessao_.configuracao().fSystema = TTipoSystema::tpFiscal;
        return;
    }
    // A connection to the Brovik database is given up here: the fiscal
    // target writes to the fiscal database only. A failure has been shown.
    const bool conectado = sessao_.escolherSistema(TTipoSystema::tpFiscal);
    diretorioBanco = sessao_.caminhoBanco();
    if (!conectado) return;
    carregar([this] {
        sessao_.carregaServico();
        sessao_.carregaCentroCustos();
    });
}

void TrindleJanela::Rdg_SpedClick(int item)
{
    itemSped = item;
    rdgTipoXML_FiscalClick(itemFiscal);
}

void TrindleJanela::rdgTipoXML_BrovikClick(int item)
{
    itemBrovik = item;
    if (item == kItemCTe) {
        escolherCTe(TTipoSystema::tpAutomacao);
        return;
    }
    if (item == 0) {
        captionsNFSe();
        layoutHabilitado = true;
    } else if (item == 1) {
        captionsNFe();
        layoutHabilitado = false;
    } else {
        return;
    }
    diretorioBanco.clear();
    // Reads the Automação settings again, reconnects and reloads the
    // companies with the settings' company (its branches and services).
    const bool conectou = sessao_.escolherSistema(TTipoSystema::tpAutomacao);
    diretorioBanco = sessao_.caminhoBanco();
    if (!conectou) return;
    carregar(
        [this, item] {
            if (item == 1) {
                sessao_.carregaProdutos();
                sessao_.carregaFabricantes();
            }
            sessao_.carregaCentroCustos();
        },
        true);
}

void TrindleJanela::escolherCTe(TTipoSystema alvo)
{
    const std::optional<TTipoSystema> conectado = sessao_.sistemaConectado();
    if (conectado && *conectado != alvo) {
        // The connection of the other target is given up, as for every
        // kind: a target never works through the other's database.
        sessao_.escolherSistema(alvo);
        diretorioBanco = sessao_.caminhoBanco();
    } else {
        TConfiguracao& cfg = sessao_.configuracao();
        cfg.fSystema = alvo;
        if (alvo == TTipoSystema::tpAutomacao) {
            try {
                cfg.LoadDados();
            } catch (const std::exception& e) {
                mostrar(TipoMensagem::Erro, TrindleSession::erroBanco() + errorText(e));
            }
        }
    }
    captionsCTe();
    layoutHabilitado = false;
    mostrar(TipoMensagem::Informacao, mensagemCTe());
}

int TrindleJanela::itemTipoAtual() const
{
    return paginaSistema == TPaginaSistema::pgAutomacao ? itemBrovik : itemFiscal;
}

void TrindleJanela::rzPageNotasChange(int aba)
{
    abaAtiva = aba;
    vTipoAba_Ativa = tipoImportacao(aba, itemTipoAtual(), vTipoAba_Ativa);
}

ListaArquivosXML& TrindleJanela::listaDaImportacao()
{
    return vTipoAba_Ativa == TTipoImportacao::tpTomadorServico ? tomadas : prestadas;
}

void TrindleJanela::listarPasta(ListaArquivosXML& lista, const QString& pasta)
{
    lista.pasta = pasta;
    lista.nomes = arquivosXML(pasta);
    lista.marcados = QList<bool>(lista.count(), false);
    lbTotalEntrada = totalArquivos(lista.count());
}

void TrindleJanela::marcarArquivo(ListaArquivosXML& lista, int linha, bool marcado)
{
    if (linha >= 0 && linha < lista.marcados.size()) lista.marcados[linha] = marcado;
}

void TrindleJanela::rz_ck_todas_entradasClick(bool marcado)
{
    todas = marcado;
    // The provided files always follow the box; the taken ones too unless
    // the provided tab is the active one.
    if (abaAtiva != abaServicoPrestado) tomadas.marcados.fill(marcado);
    prestadas.marcados.fill(marcado);
}

void TrindleJanela::ckData_EntradaClick(bool marcado)
{
    dataEntradaMarcada = marcado;
    dataEntrada.clear();
    dataEntradaEditavel = marcado;
    dataEntradaCorJanela = marcado;
}

void TrindleJanela::RzBitBtn1Click()
{
    if (ListaErros.isEmpty()) return;
    painelErrosPosicao = QPoint(20, 182);
    memoErros = ListaErros.join(u'\n');
    painelErrosVisivel = true;
}

void TrindleJanela::bt_fechar_logClick()
{
    painelErrosVisivel = false;
    painelErrosPosicao = QPoint(848, 277);
}

void TrindleJanela::btn_importarClick()
{
    // The run lets the window's events through; a second click meanwhile
    // must not start a run inside the first.
    if (importando_) return;
    if (!importacao_) {
        mostrar(TipoMensagem::Informacao, semImportacao());
        return;
    }
    Flag running(importando_);
    // The viewer shows the run's errors as soon as the run is over, however
    // it ended.
    try {
        importacao_->importar(*this);
    } catch (...) {
        memoErros = ListaErros.join(u'\n');
        throw;
    }
    memoErros = ListaErros.join(u'\n');
}

}  // namespace fiscal::trindle
