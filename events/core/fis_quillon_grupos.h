/*
 * Models payroll data as a tree of plain groups whose public fields are assigned directly. Single
 * parts are filled in place, and list items and on-demand groups through the reference that the
 * list or getter returns; finished groups then go by reference to writers such as those of
 * TGruposQuillon. A part held by value exists from the start, so only its contents tell whether
 * anyone filled it, while an on-demand part is asked through its Inst test, before its getter is
 * called. Fields are neither checked nor computed from one another here; only the few pairs of
 * names bound to one value stay in step. Small groups are declared before the larger ones that
 * embed them, because a member held by value needs its complete type.
 */
#pragma once
// The groups that many payroll events share, held in memory for the event
// writers and filled by the screens and the readers: employer and event
// identification, the worker with documents, address, dependants and
// disabilities, the employment link with its contract, hours, regime,
// leave and termination, rubric items, establishments and lotations,
// processes, remarks and the rest. Field names are the element names of the
// government's layouts, first-letter case as the event code has always
// spelt them.
//
// Every group owns the groups and lists in its fields and frees them with
// itself. Groups are objects with one owner, so they are neither copied nor
// moved. The optional groups that an event writes only when someone touched
// them exist only after first use: their getter creates them, and their
// Inst test tells whether they exist without creating them.
//
// Every field starts at zero: empty text, 0, no date (a null QDate), off,
// or the first value of its enumeration; the exceptions are set where they
// are declared. Amounts are Currency; rates, factors, quantities and hours
// are double.
#include "fis_quillon_collection.h"
#include "fis_quillon_conversao.h"
#include "text/currency.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>

namespace fiscal::events {

// The root of the groups: one owner each, never copied.
class TGrupoQuillon {
public:
    // Needed because declaring the copy constructor, even as deleted, stops the compiler from
    // supplying a default one, and the groups are built empty and filled afterwards.
    TGrupoQuillon() = default;
    // Deleting the copy also leaves the derived groups without an implicit copy or move, so they
    // travel by reference or by std::unique_ptr. It protects the groups with reference members
    // too: a copied reference would still point into the source object.
    TGrupoQuillon(const TGrupoQuillon&) = delete;
    TGrupoQuillon& operator=(const TGrupoQuillon&) = delete;
    // Virtual so that a group deleted through a pointer to this base still frees the lists and
    // nested groups of its real type.
    virtual ~TGrupoQuillon() = default;
};

// A group that exists only after first use.
template <typename T>
class TSobDemanda {
public:
    // Creates the group on the first call and returns that same object on later ones, so values
    // set through one call are seen by the next. There is no way to drop it again: once touched,
    // it exists until its owner is destroyed. T must be default-constructible. Being non-const, it
    // can't be called through a const owner, so a function that reads an on-demand group needs a
    // non-const reference, as GerarAliqGilRat, GerarIdeEstabLot and GerarInfoRRA take.
    T& Obter()
    {
        // Without this test every call would replace the group, losing its values and leaving
        // earlier references dangling.
        if (!grupo_)
            grupo_ = std::make_unique<T>();
        return *grupo_;
    }
    // Tells only that Obter was called at some time, not that any field was filled: a group
    // created by a mere read counts as existing.
    bool Existe() const { return grupo_ != nullptr; }

private:
    // A null pointer is the state "not touched"; no separate flag has to be kept in step with it.
    std::unique_ptr<T> grupo_;
};

// The getter under the group's name and under get + its name, and the Inst
// test, of an on-demand group; the event classes declare theirs with it too.
#define FIS_QN_SOB_DEMANDA(Tipo, Nome, Getter, Inst)      \
    Tipo& Nome() { return Nome##_.Obter(); }              \
    Tipo& Getter() { return Nome##_.Obter(); }            \
    bool Inst() const { return Nome##_.Existe(); }        \
                                                          \
private:                                                  \
    TSobDemanda<Tipo> Nome##_;                            \
                                                          \
public:

class TIdeFolhaPagto : public TGrupoQuillon {
public:
    events::tpIndApuracao indApuracao{};
    QString perApur;
};

// Common part of the two process groups below, which add only tpProc. GerarProcessoGenerico takes
// this base, so it accepts either of them but sees just these two fields.
class TProcesso : public TGrupoQuillon {
public:
    QString nrProc;
    QString codSusp;
};

class TProcAdmJudFap : public TProcesso {
public:
    events::tpTpProc tpProc{};
};

class TProcAdmJudRat : public TProcesso {
public:
    events::tpTpProc tpProc{};
};

// The rate and its factors sit beside two independent on-demand processes; creating one doesn't
// create the other. AliqRatAjust is stored as given and isn't recalculated when Fap or AliqRat
// changes.
class TAliqGilRat : public TGrupoQuillon {
public:
    events::tpAliqRat AliqRat{};
    double Fap = 0;
    double AliqRatAjust = 0;
    // The macro ends in "public:", so whatever follows it in the class is public again, and it
    // brings its own semicolons. Ask procAdmJudRatInst first: calling ProcAdmJudRat or
    // getProcAdmJudRat just to look creates an empty process, and the test answers true from then
    // on.
    FIS_QN_SOB_DEMANDA(TProcAdmJudRat, ProcAdmJudRat, getProcAdmJudRat, procAdmJudRatInst)
    FIS_QN_SOB_DEMANDA(TProcAdmJudFap, ProcAdmJudFap, getProcAdmJudFap, procAdmJudFapInst)
};

class TAlvaraJudicial : public TGrupoQuillon {
public:
    QString NrProcJud;
};

class TAposentadoria : public TGrupoQuillon {
public:
    events::tpSimNao TrabAposent{};
};

class TBrasil : public TGrupoQuillon {
public:
    QString TpLograd;
    QString DscLograd;
    QString NrLograd;
    QString Complemento;
    QString Bairro;
    // Text, because a number would lose leading zeros: 01234567 would become 1234567.
    QString Cep;
    // 0 is the unfilled state, as an int has no empty value.
    int CodMunic = 0;
    QString UF;
};

class TCNH : public TGrupoQuillon {
public:
    QString nrRegCnh;
    QDate DtExped;
    QString ufCnh;
    QDate DtValid;
    QDate dtPriHab;
    events::tpCnh categoriaCnh{};
};

class TContato : public TGrupoQuillon {
public:
    QString NmCtt;
    QString CpfCtt;
    QString FoneFixo;
    QString FoneCel;
    QString Email;
};

class TContatoTrabalhador : public TGrupoQuillon {
public:
    QString FonePrinc;
    QString FoneAlternat;
    QString EmailPrinc;
    QString EmailAlternat;
};

class TDuracao : public TGrupoQuillon {
public:
    // Starts at an explicit "not applicable", so an untouched duration doesn't pass for a
    // particular kind of contract. The field of the same type in TinfoRegCTPS has no such default
    // and starts at the first value of the enumeration.
    events::tpTpContr TpContr = events::tpTpContr::PrazoNaoAplicavel;
    QDate dtTerm;
    events::tpSimNao clauAssec{};
    QString objDet;
};

class TFiliacaoSindicalItem : public TGrupoQuillon {
public:
    QString CnpjSindTrab;
};

// A plain collection: Add and Items.
class TFiliacaoSindical : public TFisObjectList<TFiliacaoSindicalItem> {
public:
    // Builds the item on the heap, hands its ownership to the list and returns a reference to fill
    // in place. Items can't be copied, so one can't be prepared elsewhere and added by value.
    TFiliacaoSindicalItem& Add() { return Anexar(std::make_unique<TFiliacaoSindicalItem>()); }
};

class THorarioCollectionItem : public TGrupoQuillon {
public:
    events::tpTpDia Dia{};
    QString CodHorContrat;
};

class THorarioCollection : public TListaQuillon<THorarioCollectionItem> {};

class THorContratual : public TGrupoQuillon {
public:
    // A double, so part hours fit: 37.5 is kept as it is, where an int would cut it to 37.
    double qtdHrsSem = 0;
    events::tpTpJornada tpJornada{};
    QString dscTpJorn;
    events::tpTmpParc tmpParc{};
    THorarioCollection horario;
    QString dscJorn;
    // Left out until the contract says; see HorNoturnoDoContrato.
    events::tpSimNaoFacultativo horNoturno{};
};

class TDescAtividadeCollectionItem : public TGrupoQuillon {
public:
    QString descAtivDesemp;
};

class TDescAtividadeCollection : public TListaQuillon<TDescAtividadeCollectionItem> {};

class TInfoAtivDesemp : public TGrupoQuillon {
public:
    TDescAtividadeCollection DescAtividade;
};

class TLocalTrabGeral : public TGrupoQuillon {
public:
    events::tpTpInsc TpInsc{};
    QString NrInsc;
    QString DescComp;
};

class TLocalTrabDom : public TGrupoQuillon {
public:
    QString TpLograd;
    QString DscLograd;
    QString NrLograd;
    QString Complemento;
    QString Bairro;
    QString Cep;
    int CodMunic = 0;
    QString Uf;
};

// Same fields as TLocalTrabDom but an unrelated type: neither converts to the other, and values
// must be carried over field by field. GerarLocalTempDom and GerarEnderecoLocalTrabInterm accept
// only this one.
class TLocalTempDom : public TGrupoQuillon {
public:
    QString TpLograd;
    QString DscLograd;
    QString NrLograd;
    QString Complemento;
    QString Bairro;
    QString Cep;
    int CodMunic = 0;
    QString Uf;
};

// All three places exist in every object, and nothing here records which of them applies. Filling
// one leaves the others as they were, so an object used again may still carry an earlier place.
class TLocalTrabalho : public TGrupoQuillon {
public:
    TLocalTrabGeral LocalTrabGeral;
    TLocalTrabDom LocalTrabDom;
    TLocalTempDom LocalTempDom;
};

class TRemuneracao : public TGrupoQuillon {
public:
    Currency VrSalFx;
    events::tpUndSalFixo UndSalFixo{};
    QString DscSalVar;
};

class TObservacoesCollectionItem : public TGrupoQuillon {
public:
    QString observacao;
};

class TObservacoesCollection : public TListaQuillon<TObservacoesCollectionItem> {};

class TtreiCapCollectionItem : public TGrupoQuillon {
public:
    int codTreiCap = 0;
};

class TtreiCapCollection : public TListaQuillon<TtreiCapCollectionItem> {};

// Most parts are held by value and exist even when empty; only treiCap is created on demand. As
// treiCap is itself a list, it has three states: never touched, touched but without items, and
// filled. treiCapInst answers true for the last two.
class TInfoContrato : public TGrupoQuillon {
public:
    QString CodCargo;
    QString CodFuncao;
    int CodCateg = 0;
    QString codCarreira;
    QDate dtIngrCarr;
    TRemuneracao Remuneracao;
    TDuracao Duracao;
    TLocalTrabalho LocalTrabalho;
    THorContratual HorContratual;
    TInfoAtivDesemp InfoAtivDesemp;
    TFiliacaoSindical FiliacaoSindical;
    TAlvaraJudicial AlvaraJudicial;
    TObservacoesCollection observacoes;
    QString nmCargo;
    QString CBOCargo;
    QDate dtIngrCargo;
    QString nmFuncao;
    QString CBOFuncao;
    events::tpSimNaoFacultativo acumCargo{};
    FIS_QN_SOB_DEMANDA(TtreiCapCollection, treiCap, getTreiCap, treiCapInst)
};

class TCTPS : public TGrupoQuillon {
public:
    QString NrCtps;
    QString SerieCtps;
    QString UfCtps;
};

// incTrab and incFisMen share storage, so a dependant can't hold different answers for the two
// forms that GerarDependente writes: after incTrab is set, incFisMen reads the same, and the last
// assignment under either name wins.
class TDependenteCollectionItem : public TGrupoQuillon {
public:
    events::tpTpDep tpDep{};
    QString nmDep;
    QDate dtNascto;
    QString cpfDep;
    events::tpSimNao depIRRF{};
    events::tpSimNao depSF{};
    QString sexoDep;
    events::tpSimNao incTrab{};
    QString descrDep;
    events::tpSimNao& incFisMen = incTrab;  // one value under two names
};

class TDependenteCollection : public TListaQuillon<TDependenteCollectionItem> {};

class TRG : public TGrupoQuillon {
public:
    QString NrRg;
    QString OrgaoEmissor;
    QDate DtExped;
};

class TRNE : public TGrupoQuillon {
public:
    QString NrRne;
    QString OrgaoEmissor;
    QDate DtExped;
};

class TOC : public TGrupoQuillon {
public:
    QString NrOc;
    QString OrgaoEmissor;
    QDate DtExped;
    QDate DtValid;
};

class TRIC : public TGrupoQuillon {
public:
    QString NrRic;
    QString OrgaoEmissor;
    QDate DtExped;
};

class TDocumentos : public TGrupoQuillon {
public:
    TCTPS CTPS;
    TRIC RIC;
    TRG RG;
    TRNE RNE;
    TOC OC;
    TCNH CNH;
};

class TExterior : public TGrupoQuillon {
public:
    QString PaisResid;
    QString DscLograd;
    QString NrLograd;
    QString Complemento;
    QString Bairro;
    QString NmCid;
    QString CodPostal;
};

// Both addresses are present side by side and neither clears the other. The choice isn't stored
// here; GerarEndereco receives it as its Estrangeiro argument.
class TEndereco : public TGrupoQuillon {
public:
    TBrasil Brasil;
    TExterior Exterior;
};

class TFGTS : public TGrupoQuillon {
public:
    events::tpOpcFGTS OpcFGTS{};
    QDate DtOpcFGTS;
};

class THorarioIntervaloCollectionItem : public TGrupoQuillon {
public:
    int durInterv = 0;
    QString iniInterv;
    QString termInterv;
};

class THorarioIntervaloCollection : public TListaQuillon<THorarioIntervaloCollectionItem> {};

// Pairs a registration number with its type, and serves as the base of the employer,
// establishment, service-taker and apprentice groups. The number is text: leading zeros survive,
// and the 14 digits of a CNPJ would not fit a 32-bit int.
class TInscricao : public TGrupoQuillon {
public:
    events::tpTpInsc TpInsc{};
    QString NrInsc;
};

class TIdeEmpregador : public TInscricao {
public:
    bool OrgaoPublico = false;
};

// Adds nothing, but keeps the transmitter a type of its own. It converts to TIdeEmpregador, so
// GerarIdeEmpregador accepts it; the reverse doesn't hold.
class TIdeTransmissor : public TIdeEmpregador {};

class TIdeEvento : public TGrupoQuillon {
public:
    events::TpProcEmi ProcEmi{};
    QString VerProc;
};

class TIdeEvento2 : public TIdeEvento {
public:
    events::tpIndRetificacao indRetif{};
    QString NrRecibo;
    QString indGuia;
};

// Extends TIdeEvento2, so it also carries the rectification fields and can be passed where
// TIdeEvento2 or TIdeEvento is expected; seen through those types, its period fields are out of
// reach.
class TIdeEvento3 : public TIdeEvento2 {
public:
    events::tpIndApuracao IndApuracao{};
    QString perApur;
};

// Derives from TIdeEvento directly and so has no rectification fields. It declares its own period
// and indGuia, and it converts neither to TIdeEvento2 nor to TIdeEvento3, although it shares field
// names with both.
class TIdeEvento4 : public TIdeEvento {
public:
    events::tpIndApuracao IndApuracao{};
    QString perApur;
    QString indGuia;
};

// Starts from the root rather than from TIdeEvento: it has no ProcEmi or VerProc and can't be
// passed to the GerarIdeEvento writers.
class TIdeEvento5 : public TGrupoQuillon {
public:
    QString nrRecArqBase;
    events::tpIndApuracao IndApuracao{};
    QString perApur;
};

class TIdePeriodo : public TGrupoQuillon {
public:
    QString IniValid;
    QString FimValid;
};

class TIdeEstabVinc : public TInscricao {};

// Besides its own inherited registration it contains that of an establishment. The two are
// separate values, so setting NrInsc leaves ideEstabVinc.NrInsc empty.
class TIdeTomadorServ : public TInscricao {
public:
    TIdeEstabVinc ideEstabVinc;
};

class TIdeTrabSubstituidoCollectionItem : public TGrupoQuillon {
public:
    QString CpfTrabSubst;
};

class TIdeTrabSubstituidoCollection : public TListaQuillon<TIdeTrabSubstituidoCollectionItem> {};

class TIdeVinculo : public TGrupoQuillon {
public:
    QString cpfTrab;
    QString nisTrab;
    QString matricula;
    int codCateg = 0;
};

class TInfoDeficiencia : public TGrupoQuillon {
public:
    // These answers are set to "no" by name, so an untouched group denies each of them whatever
    // value the enumeration lists first. infoCota alone uses the optional yes/no type and starts
    // at its first value.
    events::tpSimNao DefFisica = events::tpSimNao::tpNao;
    events::tpSimNao DefMental = events::tpSimNao::tpNao;
    events::tpSimNao DefIntelectual = events::tpSimNao::tpNao;
    events::tpSimNao DefMotora = events::tpSimNao::tpNao;
    events::tpSimNao DefVisual = events::tpSimNao::tpNao;
    events::tpSimNao DefAuditiva = events::tpSimNao::tpNao;
    events::tpSimNao ReabReadap = events::tpSimNao::tpNao;
    events::tpSimNaoFacultativo infoCota{};
    QString Observacao;
};

class TNascimento : public TGrupoQuillon {
public:
    QDate dtNascto;
    int codMunic = 0;
    QString UF;
    QString PaisNascto;
    QString PaisNac;
    QString NmMae;
    QString NmPai;
};

// tpInscAnt and cnpjEmpregAnt are references to tpInsc and nrInsc, so code may use either
// spelling: a number assigned to cnpjEmpregAnt is what nrInsc returns. Setting the number doesn't
// adjust the type, which must be assigned too.
class TSucessaoVinc : public TGrupoQuillon {
public:
    events::tpTpInsc tpInsc{};
    QString nrInsc;
    QString matricAnt;
    QDate dtTransf;
    QString observacao;
    events::tpTpInsc& tpInscAnt = tpInsc;  // one value under two names
    QString& cnpjEmpregAnt = nrInsc;  // one value under two names
};

// The same sharing as in TSucessaoVinc, under names ending in Suc and Sucessora, but without the
// earlier registration, the date and the remark. The types are unrelated, so neither can stand in
// for the other.
class TSucessaoVinc2 : public TGrupoQuillon {
public:
    events::tpTpInsc tpInsc{};
    QString nrInsc;
    events::tpTpInsc& tpInscSuc = tpInsc;  // one value under two names
    QString& cnpjSucessora = nrInsc;  // one value under two names
};

class TTrabEstrangeiro : public TGrupoQuillon {
public:
    QDate DtChegada;
    events::tpClassTrabEstrang ClassTrabEstrang{};
    // Text here, as is FilhosBr, and not tpSimNao as in most yes/no fields, so an empty answer can
    // be told from a given one.
    QString CasadoBr;
    QString FilhosBr;
};

class TtrabImig : public TGrupoQuillon {
public:
    events::tpTmpResid tmpResid{};
    events::tpCondIng condIng{};
};

class TTrabalhador : public TGrupoQuillon {
public:
    QString CpfTrab;
    QString NisTrab;
    QString NmTrab;
    QString Sexo;
    int RacaCor = 0;
    int EstCiv = 0;
    QString GrauInstr;
    QString nmSoc;
    events::tpSimNao IndPriEmpr{};
    TNascimento Nascimento;
    TDocumentos Documentos;
    TEndereco Endereco;
    TTrabEstrangeiro TrabEstrangeiro;
    TInfoDeficiencia InfoDeficiencia;
    TDependenteCollection Dependente;
    TAposentadoria Aposentadoria;
    TContatoTrabalhador Contato;
    // A flag of its own: filling TrabEstrangeiro, trabImig or the foreign address doesn't switch
    // it on, so whoever fills the worker must set it.
    bool ExtrangeiroSN = false;
    TtrabImig trabImig;
    // Independent of Nascimento.PaisNac, which has the same name; a value set in one doesn't reach
    // the other.
    QString PaisNac;
};

class TTrabTemporario : public TGrupoQuillon {
public:
    int hipLeg = 0;
    QString justContr;
    QString justProrr;
    TIdeTomadorServ IdeTomadorServ;
    TIdeTrabSubstituidoCollection IdeTrabSubstituido;
    // A different object from IdeTomadorServ.ideEstabVinc, though of the same type. Either can be
    // given to GerarIdeEstabVinc, so take care which one has been filled.
    TIdeEstabVinc IdeEstabVinc;
};

class TAprend : public TInscricao {
public:
    events::tpIndAprend indAprend{};
    QString cnpjEntQual;
    QString cnpjPrat;
};

class TInfoCeletista : public TGrupoQuillon {
public:
    QDate DtAdm;
    events::tpTpAdmissao TpAdmissao{};
    events::tpTpIndAdmissao IndAdmissao{};
    QString nrProcTrab;
    events::tpTpRegJor TpRegJor{};
    events::tpNatAtividade NatAtividade{};
    // An int and not a QDate, despite its prefix; 0 means that nothing was set.
    int dtBase = 0;
    QString cnpjSindCategProf;
    TFGTS FGTS;
    TTrabTemporario TrabTemporario;
    TAprend aprend;
    QString matAnotJud;
};

class TInfoDecJud : public TGrupoQuillon {
public:
    QString nrProcJud;
};

class TInfoEstatutario : public TGrupoQuillon {
public:
    events::tpIndProvim indProvim{};
    events::tpTpProv tpProv{};
    QDate dtNomeacao;
    QDate dtPosse;
    QDate dtExercicio;
    // The field bears the name of its type, so the type has to be written with events:: here; the
    // unqualified name would change its meaning within the class.
    events::tpPlanRP tpPlanRP = events::tpPlanRP::prpNenhum;
    TInfoDecJud infoDecJud;
    events::tpSimNaoFacultativo indTetoRGPS{};
    events::tpSimNaoFacultativo indAbonoPerm{};
    QDate dtIniAbono;
};

// Both regimes are present in every object, so the existence of one says nothing about which
// applies; that has to be read from elsewhere or from their contents.
class TInfoRegimeTrab : public TGrupoQuillon {
public:
    TInfoCeletista InfoCeletista;
    TInfoEstatutario InfoEstatutario;
};

class TInfoASO : public TGrupoQuillon {
public:
    QDate DtAso;
    QString NrCRM;
    QString UfCRM;
};

class TAfastamento : public TGrupoQuillon {
public:
    QDate DtIniAfast;
    events::tpMotivosAfastamento codMotAfast{};
};

class TDesligamento : public TGrupoQuillon {
public:
    QDate DtDeslig;
};

class TtransfDom : public TGrupoQuillon {
public:
    QString cpfSubstituido;
    QString matricAnt;
    QDate dtTransf;
};

class TMudancaCPF : public TGrupoQuillon {
public:
    QString cpfAnt;
    QString matricAnt;
    QDate dtAltCPF;
    QString observacao;
};

// Has the same four fields as TMudancaCPF in another order, yet it is a separate type with its own
// writer, GerarMudancaCPF2. Code that needs both must fill each one.
class TMudancaCPF2 : public TGrupoQuillon {
public:
    QString cpfAnt;
    QDate dtAltCPF;
    QString observacao;
    QString matricAnt;
};

class TMudancaCPF3 : public TGrupoQuillon {
public:
    QString novoCPF;
};

class Tcessao : public TGrupoQuillon {
public:
    QDate dtIniCessao;
};

// Gathers the whole employment link by value. Succession, transfer, CPF change, leave, termination
// and cession therefore exist even for a link that never had them, with empty text and null dates;
// there is no Inst test to ask, so a reader must look at their fields, such as a null DtDeslig.
class TVinculo : public TGrupoQuillon {
public:
    QString matricula;
    events::tpTpRegTrab tpRegTrab{};
    events::tpTpRegPrev tpRegPrev{};
    QString nrRecInfPrelim;
    events::tpSimNao cadIni{};
    TInfoRegimeTrab infoRegimeTrab;
    TInfoContrato infoContrato;
    TSucessaoVinc sucessaoVinc;
    TtransfDom transfDom;
    TMudancaCPF mudancaCPF;
    TAfastamento afastamento;
    TDesligamento desligamento;
    TInfoASO infoASO;
    Tcessao cessao;
};

// Base of the other worker identifications. GerarIdeTrabalhador takes this type, so it accepts any
// of them but reaches only cpfTrab through it.
class TideTrabalhador : public TGrupoQuillon {
public:
    QString cpfTrab;
};

class TideTrabalhador2 : public TideTrabalhador {
public:
    QString nisTrab;
};

class TProcJudTrabCollectionItem : public TGrupoQuillon {
public:
    events::tpTpTributo tpTrib{};
    QString nrProcJud;
    // Text here, while TInfoProcJudItem and TInfoProcJItem keep the field of this name as an int.
    // Carrying a value across drops leading zeros, and an empty text has no counterpart but 0.
    QString codSusp;
};

class TProcJudTrabCollection : public TListaQuillon<TProcJudTrabCollectionItem> {};

class TideTrabalhador3 : public TideTrabalhador {
public:
    TProcJudTrabCollection procJudTrab;
};

class TideTrabSemVinc : public TideTrabalhador2 {
public:
    int codCateg = 0;
    QString matricula;
};

class TEmitente : public TGrupoQuillon {
public:
    QString nmEmit;
    events::tpIdeOC ideOC{};
    QString nrOc;
    QString ufOC;
};

class TEndExt : public TGrupoQuillon {
public:
    QString dscLograd;
    QString nrLograd;
    QString complem;
    QString bairro;
    QString nmCid;
    QString codPostal;
};

// Not derived from TEndExt: the names carry an "end" prefix, and it adds a state and a telephone.
// The two must be filled separately.
class TEndExtV110 : public TGrupoQuillon {
public:
    QString endDscLograd;
    QString endNrLograd;
    QString endComplem;
    QString endBairro;
    QString endCidade;
    QString endEstado;
    QString endCodPostal;
    QString telef;
};

class TIdePais : public TGrupoQuillon {
public:
    QString codPais;
    events::tpIndNIF indNIF{};
    QString nifBenef;
};

class TInfoAgNocivo : public TGrupoQuillon {
public:
    events::tpGrauExp grauExp{};
};

class TdescFolha : public TGrupoQuillon {
public:
    // The explicit "not informed" start matters because each rubric item holds this group by
    // value: this field tells an untouched group from a filled one.
    events::TtpDesc tpDesc = events::TtpDesc::tpdNaoInformado;
    QString instFinanc;
    QString nrDoc;
    QString observacao;
};

class TRubricaCollectionItem : public TGrupoQuillon {
public:
    QString matricula;
    QString codRubr;
    QString ideTabRubr;
    double qtdRubr = 0;
    double fatorRubr = 0;
    Currency vrUnit;
    // Stored as given, not computed: a qtdRubr of 2 with a vrUnit of 10 leaves vrRubr at 0 until
    // it is assigned.
    Currency vrRubr;
    events::tpIndApurIR indApurIR{};
    TdescFolha descFolha;
};

class TRubricaCollection : public TListaQuillon<TRubricaCollectionItem> {};

class TinfoSimples : public TGrupoQuillon {
public:
    events::tpIndSimples indSimples{};
};

class TDetPlanoCollectionItem : public TGrupoQuillon {
public:
    events::tpTpDep tpDep{};
    QString cpfDep;
    QDate dtNascto;
    QString nmDep;
    Currency vlrPgDep;
};

class TDetPlanoCollection : public TListaQuillon<TDetPlanoCollectionItem> {};

class TDetOperCollectionItem : public TGrupoQuillon {
public:
    QString cnpjOper;
    QString regANS;
    Currency vrPgTit;
    TDetPlanoCollection detPlano;
};

class TDetOperCollection : public TListaQuillon<TDetOperCollectionItem> {};

// Top of a three-level chain: operators in detOper, each with its own detPlano list of dependants.
// Where it is held on demand, its Inst test may be true while detOper is still empty.
class TInfoSaudeColet : public TGrupoQuillon {
public:
    TDetOperCollection detOper;
};

// The rubric items always exist as a list, possibly empty, while the three groups below are
// created separately on demand. Touching infoAgNocivo or infoSimples without assigning its field
// leaves a group that exists with the first value of its enumeration, which can't be told from a
// deliberate choice.
class TideEstabLotItem : public TGrupoQuillon {
public:
    events::tpTpInsc tpInsc{};
    QString nrInsc;
    QString codLotacao;
    TRubricaCollection detVerbas;
    FIS_QN_SOB_DEMANDA(TInfoSaudeColet, infoSaudeColet, getInfoSaudeColet, infoSaudeColetInst)
    FIS_QN_SOB_DEMANDA(TInfoAgNocivo, infoAgNocivo, getInfoAgNocivo, infoAgNocivoInst)
    FIS_QN_SOB_DEMANDA(TinfoSimples, infoSimples, getInfoSimples, infoSimplesInst)
};

class TideEstabLotCollection : public TListaQuillon<TideEstabLotItem> {};

class TcargoFuncao : public TGrupoQuillon {
public:
    QString codCargo;
    QString codFuncao;
    QString nmCargo;
    QString CBOCargo;
    QString nmFuncao;
    QString CBOFuncao;
};

class TinstEnsino : public TGrupoQuillon {
public:
    QString cnpjInstEnsino;
    QString nmRazao;
    QString dscLograd;
    QString nrLograd;
    QString bairro;
    QString Cep;
    int codMunic = 0;
    QString Uf;
};

class TageIntegracao : public TGrupoQuillon {
public:
    QString cnpjAgntInteg;
    QString nmRazao;
    QString dscLograd;
    QString nrLograd;
    QString bairro;
    QString Cep;
    int codMunic = 0;
    QString Uf;
};

class TsupervisorEstagio : public TGrupoQuillon {
public:
    QString cpfSupervisor;
    QString nmSuperv;
};

// School, integration agent and supervisor are always present, so an internship without an agent
// shows only as empty fields in ageIntegracao.
class TinfoEstagiario : public TGrupoQuillon {
public:
    events::tpNatEstagio natEstagio{};
    events::tpNivelEstagio nivEstagio{};
    QString areaAtuacao;
    QString nrApol;
    Currency vlrBolsa;
    QDate dtPrevTerm;
    TinstEnsino instEnsino;
    TageIntegracao ageIntegracao;
    TsupervisorEstagio supervisorEstagio;
};

class TQuarentena : public TGrupoQuillon {
public:
    QDate dtFimQuar;
};

class TRemunOutrEmprCollectionItem : public TGrupoQuillon {
public:
    events::tpTpInsc tpInsc{};
    QString nrInsc;
    int codCateg = 0;
    Currency vlrRemunOE;
};

class TRemunOutrEmprCollection : public TListaQuillon<TRemunOutrEmprCollectionItem> {};

class TInfoMV : public TGrupoQuillon {
public:
    events::tpIndMV indMV{};
    TRemunOutrEmprCollection remunOutrEmpr;
};

// Holds nothing but on-demand groups, so a fresh object has neither the process list nor infoMV
// allocated.
class TVerbasResc : public TGrupoQuillon {
public:
    FIS_QN_SOB_DEMANDA(TProcJudTrabCollection, procJudTrab, getProcJudTrab, procJudTrabInst)
    FIS_QN_SOB_DEMANDA(TInfoMV, infoMV, getInfoMV, infoMVInst)
};

class TInfoProcJudItem : public TGrupoQuillon {
public:
    events::tpTpProc tpProc{};
    events::tpTpTributo tpTrib{};
    QString nrProcJud;
    int codSusp = 0;
    Currency vrCPNRet;
    Currency vrRatNRet;
    Currency vrSenarNRet;
    Currency vrCPSusp;
    Currency vrRatSusp;
    Currency vrSenarSusp;
};

class TInfoProcJudCollection : public TListaQuillon<TInfoProcJudItem> {};

// A shorter relative of TInfoProcJudItem, without the process type, the tax type and the three
// amounts ending in Susp. It is no base of it, so lists of the two can't be exchanged.
class TInfoProcJItem : public TGrupoQuillon {
public:
    QString nrProcJud;
    int codSusp = 0;
    Currency vrCPNRet;
    Currency vrRatNRet;
    Currency vrSenarNRet;
};

class TInfoProcJCollection : public TListaQuillon<TInfoProcJItem> {};

class TPensaoAlimCollectionItem : public TGrupoQuillon {
public:
    QString cpfBenef;
    QDate dtNasctoBenef;
    QString nmBenefic;
    Currency vlrPensao;
};

class TPensaoAlimCollection : public TListaQuillon<TPensaoAlimCollectionItem> {};

class TRemunPerCollectionItem : public TGrupoQuillon {
public:
    QString matricula;
    TRubricaCollection itensRemun;
    FIS_QN_SOB_DEMANDA(TInfoSaudeColet, infoSaudeColet, getInfoSaudeColet, infoSaudeColetInst)
};

class TNfsItem : public TGrupoQuillon {
public:
    QString serie;
    QString nrDocto;
    QDate dtEmisNF;
    Currency vlrBruto;
    Currency vrCPDescPR;
    Currency vrRatDescPR;
    Currency vrSenarDesc;
};

class TNfsColecao : public TListaQuillon<TNfsItem> {};

class TIdeRespInf : public TGrupoQuillon {
public:
    QString nmResp;
    QString cpfResp;
    QString telefone;
    QString email;
};

class TinfoRegCTPS : public TGrupoQuillon {
public:
    QString CBOCargo;
    Currency vrSalFx;
    events::tpUndSalFixo undSalFixo{};
    events::tpTpContr tpContr{};
    QDate dtTerm;
};

class TDespProcJud : public TGrupoQuillon {
public:
    Currency vlrDespCustas;
    Currency vlrDespAdvogados;
};

class TIdeAdvCollectionItem : public TGrupoQuillon {
public:
    events::tpTpInsc tpInsc{};
    QString nrInsc;
    Currency vlrAdv;
};

// Offers New only.
class TIdeAdvCollection : public TFisObjectList<TIdeAdvCollectionItem> {
public:
    // Does what Add does in TFiliacaoSindical: the list owns the new item, and the caller fills it
    // through the returned reference.
    TIdeAdvCollectionItem& New() { return Anexar(std::make_unique<TIdeAdvCollectionItem>()); }
};

// Ask instDespProcJud and instIdeAdv before the getters; here the tests carry "inst" in front,
// unlike the other groups in this header. An existing ideAdv may still have no items.
class TInfoRRA : public TGrupoQuillon {
public:
    events::tpTpProcRRA tpProcRRA{};
    QString nrProcRRA;
    QString descRRA;
    // A double, so a fraction of a month such as 1.5 can be held.
    double qtdMesesRRA = 0;
    FIS_QN_SOB_DEMANDA(TDespProcJud, despProcJud, getDespProcJud, instDespProcJud)
    FIS_QN_SOB_DEMANDA(TIdeAdvCollection, ideAdv, getIdeAdv, instIdeAdv)
};

class TinfoIntermCollectionItem : public TGrupoQuillon {
public:
    // Holds 0 to 255: assigning 256 wraps to 0 without an error. As an 8-bit type it is a
    // character type to C++ streams, which print it as a character unless it is first converted to
    // int.
    std::uint8_t qtdDiasInterm = 0;
    int dia = 0;
    QString hrsTrab;
};

class TinfoIntermCollection : public TListaQuillon<TinfoIntermCollectionItem> {};

class TperAnt : public TGrupoQuillon {
public:
    QString perRefAjuste;
    QString nrRec1210Orig;
};

}  // namespace fiscal::events
