#pragma once
// The EFD-Reinf family's name over the shared event base: the root element
// Reinf with the namespace of the event's schema and layout, the 36-character
// Id, the identification groups, and the schema file names of the layout in
// force.
#include "fis_evento.h"
#include "fis_gerador.h"
#include "fis_gerador_campos.h"
#include "fis_quillon_exception.h"
#include "fis_reinf.h"
#include "fis_reinf_grupos.h"

#include <QDateTime>
#include <QString>

#include <span>
#include <utility>

namespace fiscal::events::reinf {

// One element row of a withholding group: the payroll family's row
// description over the withholding layouts.
template <typename G>
using TCampoReinf = TCampoDescricao<G, TVersaoReinf>;

// The version branches of the writers: true from layout desde on, comparing
// the enumeration's order (so v1_05_01 lies between v1_05_00 and v2_01_01,
// whatever its namespace reads).
constexpr bool VersaoAPartirDe(TVersaoReinf versao, TVersaoReinf desde) { return versao >= desde; }

// The decimal digits of a text, in order: what of an Id reaches file names.
QString DigitosReinf(const QString& texto);

// The process kind as the official schemas take it, 1 or 2: a process of
// kind 3 refuses its event with EFisReinfException naming the process.
QString TpProcDoLeiaute(TtpProc tipo, const QString& numero);

// The alert of a value the official schema requires that the event does
// not have, in the writer's alert format; the event is then refused.
void ExigirValor(TGerador& gerador, const QString& tag, const QString& descricao);

// The validity a change of a table item moves it to: made on first touch
// of its getter, written only by a change.
class TNovaValidade {
public:
    TidePeriodo& novaValidade() { return novaValidade_.Get(); }
    bool novaValidadeInst() const { return novaValidade_.Inst(); }
    const TidePeriodo& novaValidadeExistente() const { return novaValidade_.Existente(); }

private:
    TGrupoOpcional<TidePeriodo> novaValidade_;
};

// What a sent event's receipt is written back under: its period and its
// party (the number of the receipt table's party column).
struct TChaveReciboReinf {
    QString perApur;
    QString documento;
};

// The withholding family: "id" in the event element, in the signature's
// reference and read back, "," for decimals, a declaration put in front of
// a text signed without one, and saved files in CR LF lines.
extern const TFamiliaEvento kFamiliaReinf;

class TReinfEvento : public TEventoBase {
public:
    // AFisReinf must be the component; none throws EFisReinfException
    // "Parâmetro AFisReinf precisa ser do tipo TFisReinf.".
    explicit TReinfEvento(TFisReinf* AFisReinf);

    // The layout in force at the last generation.
    TVersaoReinf VersaoDF = TVersaoReinf::v1_03_00;

    // Each event's writer calls the base first: it copies the layout and the
    // writer options from the settings. The base writes nothing and answers
    // false.
    bool GerarXML() override;
    // The key of the receipt of a kind whose receipts are kept (its row in
    // the kinds' table names the table); empty for the others.
    virtual TChaveReciboReinf ChaveRecibo() const { return {}; }

    // "http://" + ReinfSchemaHost + "/schemas/" + Schema + "/v" + the
    // layout's namespace text, handed to the signer, then the declaration
    // and the root element Reinf with that namespace.
    void GerarCabecalho(const QString& Schema);
    void GerarRodape();
    void GerarIdeEvento(const TIdeEvento& ideEvento, bool GeraGrupo = true);
    void GerarIdeEvento2(const TIdeEvento2& ideEvento, bool GeraGrupo = true, bool GeraIndRetif = true);
    void GerarIdeEvento3(const TIdeEvento3& ideEvento);
    // nrInsc: the whole number (14) for public bodies and individuals; for
    // companies the whole CPF (11), else the first 8 characters.
    void GerarIdeContri(const TideContri& ideContri, bool GeraGrupo = true);
    void GerarModoAbertura(TTipoOperacao modo);
    void GerarModoFechamento(TTipoOperacao modo);
    // A table event's body (R-1000, R-1050, R-1070): Grupo, the operation
    // modo, what Corpo writes and, on a change, the novaValidade info holds.
    template <typename Corpo>
    void GerarTabela(const QString& Grupo, TTipoOperacao modo, const TNovaValidade& info, Corpo&& corpo)
    {
        EscreverTabela(Grupo, OperacaoTabela(modo), std::forward<Corpo>(corpo), [&] {
            if (info.novaValidadeInst())
                GerarIdePeriodo(info.novaValidadeExistente(), QStringLiteral("novaValidade"));
        });
    }
    static TOperacaoTabela OperacaoTabela(TTipoOperacao modo);
    void GerarIdePeriodo(const TidePeriodo& idePeriodo, const QString& GroupName = QStringLiteral("idePeriodo"));

    // "ID", the inscription kind, 14 characters of the contributor (its
    // letters and digits: an alphanumeric CNPJ keeps its letters), the
    // generation time as yyyyMMddhhmmss and 5 digits of sequence. An Id of
    // 36 characters already held is kept.
    QString GerarChaveReinf(const QString& NrInsc, int sequencial, TtpInsc TpInsc, const QDateTime& emissao);
    // The layout's text in namespaces and schema file names.
    QString VersaoReinfToStrHibrido() const;

    // Validates XMLAssinado (signing XML first when nothing is signed yet)
    // against the schema's file of the layout in force; a failure throws
    // EFisReinfException and is kept in ErroValidacao and
    // ErroValidacaoCompleto.
    void Validar(TReinfSchema Schema);

protected:
    TFisReinf& FisReinf() const { return *fisReinf_; }
    QString ElementoRaiz() const override { return QStringLiteral("Reinf"); }
    // A text taken in unsigned is signed as the event it holds, its Id read
    // when none is held, and validated against that event's schema.
    void AssinarTexto() override;

    // The first step of every generation: the base step, taking the layout
    // and the writer options from the settings. An event that keeps its own
    // writer options takes only the layout.
    virtual void LerConfiguracoes() { TReinfEvento::GerarXML(); }
    // The message a failure while writing is raised again with: "ID: ", the
    // Id, CR LF, a blank and the cause's message.
    virtual QString MensagemFalha(const EFisException& causa) const;

    // What every event's GerarXML does, in this order: LerConfiguracoes, a
    // fresh writer, the Id from the contributor, Sequencial and the
    // component's clock, the head, the event element (Elemento with its
    // id), the identification and body Grupos writes, the closing tags;
    // then XML holds the writer's text. A failure of the library's
    // exception kinds throws EFisReinfException "ID: " + Id + CR LF + " " +
    // its message and leaves XML as it was; any other passes as it is. True
    // when the writer holds text.
    template <typename Grupos>
    bool GerarDocumento(TReinfSchema Schema, const QString& Elemento, const TideContri& ideContri, Grupos&& grupos)
    {
        return GerarDocumento(SchemaReinfToStr(Schema), Elemento, ideContri, std::forward<Grupos>(grupos));
    }
    // The same with the schema name the namespace is built with, for the
    // event whose namespace differs from its kind's schema.
    template <typename Grupos>
    bool GerarDocumento(const QString& SchemaNamespace, const QString& Elemento, const TideContri& ideContri,
                        Grupos&& grupos)
    {
        // Refused before anything is written: the host goes into the
        // namespace as it is.
        FisReinf().SchemaHostValido();
        try {
            LerConfiguracoes();
            Gerador.Iniciar();
            Id = GerarChaveReinf(ideContri.NrInsc, Sequencial, ideContri.TpInsc, Contexto().Agora());
            GerarCabecalho(SchemaNamespace);
            AbrirEvento(Elemento);
            grupos();
            FecharDocumento(Elemento);
        } catch (const EFisException& e) {
            falhaGeracao(e);
        }
        return !Gerador.ArquivoFormatoXML.isEmpty();
    }

    // The rows of a group, through the one routine of the row descriptions.
    template <typename G>
    void EscreverCampos(const G& grupo, std::span<const TCampoReinf<G>> campos)
    {
        fiscal::events::EscreverCampos<G, TVersaoReinf>(Gerador, VersaoDF, grupo, campos);
    }
    template <typename G>
    void EscreverGrupo(const QString& nome, const G& grupo, std::span<const TCampoReinf<G>> campos)
    {
        fiscal::events::EscreverGrupo<G, TVersaoReinf>(Gerador, VersaoDF, nome, grupo, campos);
    }

private:
    [[noreturn]] void falhaGeracao(const EFisException& causa) const;

    TFisReinf* fisReinf_;
};

// An event kind's base: the event with the identification groups every
// kind holds, ideEvento (of the kind's form Ide) and ideContri.
template <typename Ide>
class TReinfEventoDe : public TReinfEvento {
public:
    using TReinfEvento::TReinfEvento;

    Ide ideEvento;
    TideContri ideContri;
};

// A table kind's base (R-1000, R-1050, R-1070): the operation it states,
// written through GerarTabela.
class TReinfEventoTabela : public TReinfEventoDe<TIdeEvento> {
public:
    using TReinfEventoDe::TReinfEventoDe;

    TTipoOperacao ModoLancamento = TTipoOperacao::toInclusao;
};

}  // namespace fiscal::events::reinf
