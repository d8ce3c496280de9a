#pragma once
// The answers of the four services of the payroll-event system, read into
// records the screens use: the protocol of a submitted batch, the reception
// and processing status with their occurrences, each event's receipt with
// its rubrics and contract, the totalizers the government computed, the
// Ids and receipts of a worker's events and the events downloaded; and the
// request of the worker's event identifiers. The readers store what the
// answer says and judge no code; they never raise: a failure ends LerXml
// with false and keeps what was read before it.

#include "fis_gerador.h"
#include "fis_leitor.h"
#include "fis_quillon_collection.h"
#include "fis_quillon_configuracoes.h"
#include "fis_quillon_eventos_totalizador.h"
#include "fis_quillon_grupos.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

namespace fiscal::events {

class TOcorrenciasCollectionItem {
public:
    int Codigo = 0;
    QString Descricao;
    std::uint8_t Tipo = 0;
    QString Localizacao;
};
class TOcorrenciasCollection : public TListaQuillon<TOcorrenciasCollectionItem> {};
class TOcorrenciasProcCollectionItem : public TOcorrenciasCollectionItem {};
class TOcorrenciasProcCollection : public TListaQuillon<TOcorrenciasProcCollectionItem> {};

class TStatus {
public:
    int cdResposta = 0;
    QString descResposta;
    int tempoEstimadoConclusao = 0;
    TOcorrenciasCollection Ocorrencias;
};

class TProcessamento {
public:
    int cdResposta = 0;
    QString descResposta;
    QString versaoAplicProcLote;
    QDateTime dhProcessamento;
    TOcorrenciasProcCollection Ocorrencias;
};

class TDadosRecepcaoLote {
public:
    QDateTime dhRecepcao;
    QString versaoAplicRecepcao;
    QString Protocolo;
};

class TdadosProcLote {
public:
    QString versaoAplicProcLote;
};

class TRecepcao {
public:
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QDateTime dhRecepcao;
    QString versaoAplicRecepcao;
    QString Protocolo;
};

class TRubricasNoReciboCollectionItem {
public:
    QString nrR, idE, prA, idT, cdR, ntR, tpR, inCP, inFGTS, inIR;
};
class TRubricasNoReciboCollection : public TListaQuillon<TRubricasNoReciboCollectionItem> {};

class TTrabalhadorConsulta {
public:
    QString CpfTrab, NisTrab, NmTrab;
};
class TInfoDeficienciaConsulta {
public:
    QString InfoCota;
};
class TVinculoConsulta {
public:
    QString Matricula;
};
class TInfoCeletistaConsulta {
public:
    QDateTime DtAdm;
    tpTpRegJor TpRegJor{};
    int dtBase = 0;
    QString cnpjSindCategProf;
};
class TInfoEstatutarioConsulta {
public:
    QDateTime DtPosse, DtExercicio;
};
class TCargo {
public:
    QString codCargo, nmCargo, codCBO;
};
class TFuncao {
public:
    QString codFuncao, nmFuncao, codCBO;
};
class TinfoContratoConsulta {
public:
    TCargo Cargo;
    TFuncao Funcao;
    QString codCateg;
};
class TLocalTrabGeralConsulta {
public:
    tpTpInsc TpInsc{};
    QString NrInsc;
    QString Cnae;
};
class THorarioConsultaCollectionItem {
public:
    tpTpDia dia{};
    QString codHorContrat, hrEntr, hrSaida;
    int durJornada = 0;
    QString perHorFlexivel;
    THorarioIntervaloCollection horarioIntervalo;
};
class THorarioConsultaCollection : public TListaQuillon<THorarioConsultaCollectionItem> {};
class THorContratualConsulta {
public:
    int QtdHrsSem = 0;
    tpTpJornada TpJornada{};
    QString DscTpJorn;
    tpTmpParc tmpParc{};
    THorarioConsultaCollection horario;
};

class TContrato {
public:
    TInscricao IdeEmpregador;
    TTrabalhadorConsulta Trabalhador;
    TInfoDeficienciaConsulta InfoDeficiencia;
    TVinculoConsulta Vinculo;
    TInfoCeletistaConsulta InfoCeletista;
    TInfoEstatutarioConsulta InfoEstatutario;
    TinfoContratoConsulta InfoContrato;
    TRemuneracao Remuneracao;
    TDuracao Duracao;
    TLocalTrabGeralConsulta LocalTrabGeral;
    THorContratualConsulta HorContratual;
};

class TRecibo {
public:
    QString nrRecibo;
    QString Hash;
    TContrato Contrato;
    TRubricasNoReciboCollection Rubricas;
};

class TtotCollectionItem {
public:
    QString tipo;
    // The totalizer's own document, without the `tot` tags.
    QString XML;
    // The totalizer's reader, for "S5001", "S5002", "S5011" and "S5012" only.
    std::shared_ptr<IEventoQuillon> Evento;
};
class TtotCollection : public TListaQuillon<TtotCollectionItem> {};

class TRetEventosCollectionItem {
public:
    QString Id;
    bool evtDupl = false;
    TInscricao IdeEmpregador;
    TRecepcao Recepcao;
    TProcessamento Processamento;
    TRecibo Recibo;
    TtotCollection tot;
};
class TRetEventosCollection : public TListaQuillon<TRetEventosCollectionItem> {};

// The answer of a batch submission.
class TRetEnvioLote {
public:
    TLeitor Leitor;
    TIdeEmpregador IdeEmpregador;
    TIdeTransmissor IdeTransmissor;
    TStatus Status;
    TDadosRecepcaoLote DadosRecLote;

    bool LerXml();
};

// The answer of a batch consultation.
class TRetConsultaLote {
public:
    TLeitor Leitor;
    TInscricao IdeEmpregador;
    TInscricao IdeTransmissor;
    TStatus Status;
    TDadosRecepcaoLote DadosRecLote;
    TdadosProcLote DadosProcLote;
    // The root element of each event's own return.
    QString ElementoRaiz = QStringLiteral("eSocial");
    TRetEventosCollection RetEventos;

    bool LerXml();
};

// The rubrics of a receipt from the text of its `rubricas` group: one item
// per `<rubrica .../>` element, an attribute it lacks left empty.
void LerRubricas(const QString& texto, TRubricasNoReciboCollection& Rubricas);

// The request of the event identifiers of one worker.
class TConsultaIdentEvt {
public:
    TGerador Gerador;
    // The namespace written on the root element.
    QString SoapEnvelope;
    // The root element's name.
    QString ElementoRaiz = QStringLiteral("eSocial");
    QString tpInsc;
    QString nrInsc;
    QString cpfTrab;
    QDateTime dtIni;
    QDateTime dtFim;

    // Writes the request into Gerador; true when no alert was recorded.
    bool GerarXML();
};

class TRetIdentEvtsCollectionItem {
public:
    QString Id;
    QString nrRec;
};
class TRetIdentEvtsCollection : public TListaQuillon<TRetIdentEvtsCollectionItem> {
public:
    int qtdeTotEvtsConsulta = 0;
    QDateTime dhUltimoEvtRetornado;
};

class TRetConsultaIdentEvt {
public:
    TLeitor Leitor;
    TStatus Status;
    TRetIdentEvtsCollection RetIdentEvts;

    bool LerXml();
};

class TArquivoCollectionItem {
public:
    TStatus Status;
    TProcessamento Processamento;
    QString Id;
    QString nrRec;
    QString XML;
};
class TArquivoCollection : public TListaQuillon<TArquivoCollectionItem> {};

class TRetDownloadEvt {
public:
    TLeitor Leitor;
    TStatus Status;
    TArquivoCollection Arquivo;
    // The root element of each receipt's return.
    QString ElementoRaiz = QStringLiteral("eSocial");

    bool LerXml();
};

}  // namespace fiscal::events
