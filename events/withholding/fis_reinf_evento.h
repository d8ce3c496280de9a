#pragma once
// The base of every EFD-Reinf event: its owner (the component), its own
// field writer, the document frame (declaration, root element Reinf with the
// namespace of the event's schema and layout, the event element with its
// 36-character Id, closing tags), the identification groups, the signature
// with the company's certificate, the validation against the government's
// schema of the layout in force and the event's XML text.
//
// Texts are Unicode in memory and UTF-8 everywhere else: what is signed,
// validated and saved are the UTF-8 bytes of the text held, which is what
// the documents declare.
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

class TReinfEvento : public TReinf {
public:
    // AFisReinf must be the component; none throws EFisReinfException
    // "Parâmetro AFisReinf precisa ser do tipo TFisReinf.".
    explicit TReinfEvento(TFisReinf* AFisReinf);
    TReinfEvento(const TReinfEvento&) = delete;
    TReinfEvento& operator=(const TReinfEvento&) = delete;

    // The last signed document, as the signer returned it.
    QString XMLAssinado;
    // The text last handed to signing, then the signed text.
    QString XMLOriginal;
    // The layout in force at the last generation.
    TVersaoReinf VersaoDF = TVersaoReinf::v1_03_00;
    // The event's own field writer; each generation starts it afresh.
    TGerador Gerador;

    QString ErroValidacao() const { return erroValidacao_; }
    QString ErroValidacaoCompleto() const { return erroValidacaoCompleto_; }

    // The event document: what GerarXML produced, or the signed text.
    const QString& XML() const { return xml_; }
    // Takes a document in: XML holds it at once. A text holding no
    // signature is signed as the event it holds, its Id read, and validated
    // against that event's schema; a signed one is kept as it is, its Id
    // read when none is held.
    void SetXML(const QString& Value);

    // Each event's writer calls the base first: it copies the layout and the
    // writer options from the settings. The base writes nothing and answers
    // false.
    virtual bool GerarXML();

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
    void GerarIdePeriodo(const TidePeriodo& idePeriodo, const QString& GroupName = QStringLiteral("idePeriodo"));

    // "ID", the inscription kind, 14 characters of the contributor, the
    // generation time as yyyyMMddhhmmss and 5 digits of sequence. An Id of
    // 36 characters already held is kept.
    QString GerarChaveReinf(const QString& NrInsc, int sequencial, TtpInsc TpInsc, const QDateTime& emissao);
    // The layout's text in namespaces and schema file names.
    QString VersaoReinfToStrHibrido() const;

    // Signs XMLEvento, whose event element is NomeEvento, with the
    // component's certificate; answers the signed text without any XML
    // declaration. Libraries that cannot sign with SHA-256 are refused with
    // EFisReinfException before anything is signed.
    QString Assinar(const QString& XMLEvento, const QString& NomeEvento);
    // Validates XMLAssinado (signing XML first when nothing is signed yet)
    // against the schema's file of the layout in force; a failure throws
    // EFisReinfException and is kept in ErroValidacao and
    // ErroValidacaoCompleto.
    void Validar(TReinfSchema Schema);
    // Writes XML as UTF-8 with CR LF line ends to the path with its
    // extension replaced by ".xml", readable by its owner only, replacing
    // the file only once the new one is whole.
    void SaveToFile(const QString& CaminhoArquivo) const;

protected:
    TFisReinf& FisReinf() const { return *fisReinf_; }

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
            iniciarDocumento();
            Id = GerarChaveReinf(ideContri.NrInsc, Sequencial, ideContri.TpInsc, agora());
            GerarCabecalho(SchemaNamespace);
            Gerador.wGrupo(Elemento + QStringLiteral(" id=\"") + Id + QStringLiteral("\""));
            grupos();
            Gerador.wGrupo(QStringLiteral("/") + Elemento);
            GerarRodape();
            xml_ = Gerador.ArquivoFormatoXML;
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
    QDateTime agora() const;
    void iniciarDocumento();
    [[noreturn]] void falhaGeracao(const EFisException& causa) const;
    void lerId();

    TFisReinf* fisReinf_;
    QString erroValidacao_;
    QString erroValidacaoCompleto_;
    QString xml_;
};

}  // namespace fiscal::events::reinf
