#pragma once
// The writers of the groups that many payroll events share: each decides
// whether its group appears, spells its fields in the layout's order with
// their type, sizes and occurrence, follows the layout-version switches and
// records an alert when a list holds more items than the layout allows (the
// items are written all the same). They keep no state and raise nothing of
// their own.
//
// TGruposQuillon holds the writers over whatever gives it a field writer,
// the layout, the environment and the employer kind; the payroll events get
// them as members through TQuillonEventoGrupos, and any other event that
// owns a TGerador can derive from TGruposQuillon the same way.
#include "fis_gerador.h"
#include "fis_quillon_configuracoes.h"
#include "fis_quillon_empregador.h"
#include "fis_quillon_evento.h"
#include "fis_quillon_grupos.h"
#include "fis_quillon_versoes.h"

#include <QString>

namespace fiscal::events {

// The message of the alert of a list longer than its layout allows; the
// maximum follows it.
inline const QString kMsgOcorrenciasMaior =
    QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");

// Which event calls the worker and employment-link writers.
enum TSeletorVinculo : int {
    slAltCadastral = 1,  // S-2205
    slAdmissao = 2,      // S-2200
    slSemVinculo = 3,    // S-2300, and the contract of S-2206
};

class TGruposQuillon {
public:
    virtual ~TGruposQuillon() = default;

    // Identification.
    void GerarIdeEvento(const TIdeEvento& evento, bool GeraGrupo = true);
    void GerarIdeEvento2(const TIdeEvento2& evento, bool GeraGrupo = true, bool GeraIndRetif = true,
                         bool GeraIndGuia = false);
    void GerarIdeEvento3(const TIdeEvento3& evento, bool GeraIndRetif = true, bool GeraIndApuracao = true,
                         bool GeraIndGuia = false);
    void GerarIdeEvento4(const TIdeEvento4& evento, bool GeraIndApuracao = true, bool GeraIndGuia = false);
    void GerarIdeEmpregador(const TIdeEmpregador& empregador);
    void GerarModoAbertura(TModoLancamento modo);
    void GerarModoFechamento(TModoLancamento modo);
    void GerarIdePeriodo(const TIdePeriodo& periodo, const QString& GrupoNome = QStringLiteral("idePeriodo"));
    void GerarIdeVinculo(const TIdeVinculo& vinculo, bool GeraCodCateg = false, bool SemCodCateg = false);
    void GerarIdeVinculo2206(const TIdeVinculo& vinculo, bool GeraCodCateg = false, bool SemCodCateg = false);
    void GerarIdeTrabalhador(const TideTrabalhador& ide, bool GeraGrupo = true);
    void GerarIdeFolhaPagto(const TIdeFolhaPagto& folha);
    void GerarIdeFolhaPagto2(const TIdeFolhaPagto& folha);
    void GerarIdeRespInf(const TIdeRespInf& resp);
    void GerarPerAnt(const TperAnt& per);

    // The worker. cadIni and the last integer are taken and not used.
    void GerarTrabalhador(const TTrabalhador& trabalhador, bool cadIni, const QString& GrupoNome, int Seletor,
                          int NaoUsado = 0);
    void GerarNascimento(const TNascimento& nascimento, const QString& GrupoNome = QStringLiteral("nascimento"));
    void GerarEndereco(const TEndereco& endereco, bool Estrangeiro = false);
    void GerarEnderecoBrasil(const TBrasil& brasil, const QString& GrupoNome = QStringLiteral("brasil"));
    void GerarEnderecoExterior(const TExterior& exterior);
    void GerarTrabImig(const TtrabImig& trabImig);
    void GerarInfoDeficiencia(const TInfoDeficiencia& deficiencia, int Seletor);
    // Flag 0: the ordinary form (depSF, incTrab); any other: incFisMen.
    void GerarDependente(const TDependenteCollection& dependentes, int Flag = 0);
    void GerarContatoTrabalhador(const TContatoTrabalhador& contato);

    // The employment link.
    void GerarVinculo(const TVinculo& vinculo, int Seletor);
    void GerarInfoRegimeTrab(const TInfoRegimeTrab& regime);
    void GerarInfoCeletista(const TInfoCeletista& celetista);
    void GerarFGTS(const TFGTS& fgts);
    void GerarTrabTemporario(const TTrabTemporario& temporario);
    void GerarIdeEstabVinc(const TIdeEstabVinc& estab);
    void GerarIdeTrabSubstituido(const TIdeTrabSubstituidoCollection& lista);
    void GerarInfoAprend(const TAprend& aprend);
    void GerarInfoEstatutario(const TInfoEstatutario& estatutario);
    void GerarInfoContrato(const TInfoContrato& contrato, int Seletor, const TInfoRegimeTrab& regime);
    void GerarRemuneracao(const TRemuneracao& remuneracao);
    void GerarDuracao(const TDuracao& duracao, int Seletor);
    void GerarLocalTrabalho(const TLocalTrabalho& local);
    void GerarLocalTrabGeral(const TLocalTrabGeral& geral);
    void GerarLocalTempDom(const TLocalTempDom& dom);
    void GerarEnderecoLocalTrabInterm(const TLocalTempDom& endereco);
    void GerarHorContratual(const THorContratual& horario);
    void GerarAlvaraJudicial(const TAlvaraJudicial& alvara);
    void GerarObservacoes(const TObservacoesCollection& lista);
    void GerarTreinamentoCapacitacao(const TtreiCapCollection& lista);
    void GerarSucessaoVinc(const TSucessaoVinc& sucessao);
    void GerarTransfDom(const TtransfDom& transf);
    void GerarMudancaCPF(const TMudancaCPF& mudanca);
    void GerarMudancaCPF2(const TMudancaCPF2& mudanca);
    void GerarMudancaCPF3(const TMudancaCPF3& mudanca);
    void GerarAfastamento(const TAfastamento& afastamento);
    void GerarDesligamento(const TDesligamento& desligamento);
    void GerarCessao(const Tcessao& cessao);
    void GerarQuarentena(const TQuarentena& quarentena);
    void GerarEmitente(const TEmitente& emitente, TTipoEvento Tipo);

    // Establishments, remuneration and processes.
    void GerarAliqGilRat(const TIdeEmpregador& empregador, tpTpInsc TpInscEstab, TAliqGilRat& aliquota,
                         const QString& GrupoNome = QStringLiteral("aliqGilrat"));
    void GerarProcessoAdmJudRat(const TProcAdmJudRat& proc);
    void GerarProcessoAdmJudFap(const TProcAdmJudFap& proc);
    void GerarProcessoGenerico(const QString& GrupoNome, const TProcesso& processo);
    void GerarProcJudTrab(const TProcJudTrabCollection& lista, bool GeraTpTrib = true);
    void GerarIdeEstabLot(TideEstabLotCollection& lista);
    void GerarItensRemun(const TRubricaCollection& lista, const QString& GrupoNome = QStringLiteral("itensRemun"));
    void GerardescFolha(const TdescFolha& desc);
    void GerarInfoAgNocivo(const TInfoAgNocivo& ag);
    void GerarInfoSimples(const TinfoSimples& simples);
    void GerarInfoMV(const TInfoMV& mv);
    void GerarRemunOutrEmpr(const TRemunOutrEmprCollection& lista);
    void GerarInfoRRA(TInfoRRA& rra);
    void GerarDespProcJud(const TDespProcJud& desp);
    void GerarIdeAdv(const TIdeAdvCollection& lista);
    void GerarInfoInterm(const TinfoIntermCollection& lista);
    // One "nfs" element per invoice, its values as attributes.
    void GerarNfs(const TNfsColecao& lista);

protected:
    // What the writers write into and read their switches from.
    virtual TGerador& GeradorGrupos() = 0;
    virtual TVersaoQuillon VersaoGrupos() const = 0;
    virtual TFisTipoAmbiente AmbienteGrupos() const = 0;
    virtual TEmpregador TipoEmpregadorGrupos() const = 0;

private:
    // The occurrence alert of a list of Quantidade items whose layout allows
    // Maximo; none when the list fits.
    void alertaOcorrencias(int Quantidade, int Maximo, const QString& Tag, const QString& Descricao);
};

// The base of the payroll events that write the shared groups: the writers
// take the event's own field writer, its layout and the component's
// environment and employer kind.
class TQuillonEventoGrupos : public TQuillonEvento, public TGruposQuillon {
public:
    using TQuillonEvento::TQuillonEvento;

protected:
    TGerador& GeradorGrupos() override { return Gerador; }
    TVersaoQuillon VersaoGrupos() const override { return VersaoDF; }
    TFisTipoAmbiente AmbienteGrupos() const override;
    TEmpregador TipoEmpregadorGrupos() const override;
};

}  // namespace fiscal::events
