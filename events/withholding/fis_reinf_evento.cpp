/*
 * Writes the parts that EFD-Reinf events share: the namespace, the identification groups, the
 * operation and period tags, and the Id. It also signs a document and checks it against its
 * schema. The FR_TABELA rows describe elements filled from the event's structs, while values that
 * come from the settings are written by hand around them. During generation the settings' layout
 * is copied into VersaoDF before any rows are written, because the rows are chosen by that copy.
 * Namespaces and schema names read the settings again. Failures leave as EFisReinfException, with
 * the Id put in front when they happen during generation.
 */
#include "fis_reinf_evento.h"
#include "fis_reinf_rotulos.h"


namespace fiscal::events::reinf {

namespace {

using enum TFisTipoCampo;

// Decides for both nrInsc and the Id whether the inscription is used whole or cut to 8 characters,
// so the two places cannot disagree.
bool contribuintePorNumeroInteiro(TContribuinte tipo)
{
    return tipo == TContribuinte::tcOrgaoPublico || tipo == TContribuinte::tcPessoaFisica;
}

// Compares the code that would be written, so it holds exactly when indRetif goes out as "2". The
// nrRecibo rows of ideEvento2 and ideEvento3 both depend on it.
bool retificacao(TIndRetificacao ind) { return IndRetificacaoToStr(ind) == QStringLiteral("2"); }

// tpAmb has no row here because it comes from the settings and not from the struct; GerarIdeEvento
// writes it just before these rows.
FR_TABELA(ideEvento, TIdeEvento,
    FR_C(tcStr, "procEmi", 1, 1, 1, procEmiReinfToStr(x.ProcEmi)),
    FR_C(tcStr, "verProc", 1, 20, 1, x.VerProc))

FR_TABELA(ideEvento2, TIdeEvento2,
    FR_CS(tcStr, "nrRecibo", 1, 52, 0, x.NrRecibo, retificacao(x.indRetif)),
    FR_C(tcStr, "perApur", 7, 7, 1, x.perApur))

FR_TABELA(ideEvento3, TIdeEvento3,
    FR_C(tcStr, "indRetif", 1, 1, 1, IndRetificacaoToStr(x.indRetif)),
    FR_CS(tcStr, "nrRecibo", 1, 52, 0, x.NrRecibo, retificacao(x.indRetif)),
    FR_C(tcDat, "dtApuracao", 10, 10, 1, x.dtApuracao))

FR_TABELA(infoComplContri, TinfoComplContri,
    FR_C(tcStr, "natJur", 1, 4, 0, x.natJur))

FR_TABELA(idePeriodo, TidePeriodo,
    FR_C(tcStr, "iniValid", 7, 7, 1, x.IniValid),
    FR_C(tcStr, "fimValid", 7, 7, 0, x.FimValid))


[[noreturn]] void falharReinf(const QString& mensagem) { throw EFisReinfException(mensagem); }

// Runs inside the constructor's initializer list, so a null component throws before the base
// receives a reference to it. Every later use of fisReinf_ relies on this check.
TFisReinf& componente(TFisReinf* AFisReinf)
{
    if (!AFisReinf)
        throw EFisReinfException(QStringLiteral("Parâmetro AFisReinf precisa ser do tipo TFisReinf."));
    return *AFisReinf;
}

}  // namespace

QString DigitosReinf(const QString& texto)
{
    QString s;
    // Compares against the ASCII range, so digits of other scripts are dropped along with letters
    // and signs: "ID1A-23" gives "123".
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            s += c;
    return s;
}

const TFamiliaEvento kFamiliaReinf{"id", "id", ',', true, true, falharReinf, RotuloCampoReinf};

TReinfEvento::TReinfEvento(TFisReinf* AFisReinf) : TEventoBase(kFamiliaReinf, componente(AFisReinf)), fisReinf_(AFisReinf)
{
    Gerador.Opcoes.RetirarEspacos = true;
}

bool TReinfEvento::GerarXML()
{
    // Copied again at each generation, since the setting may have changed since the last one and
    // EscreverCampos picks its rows by this member.
    VersaoDF = fisReinf_->Configuracoes().Geral().VersaoDF();
    return TEventoBase::GerarXML();
}

QString TpProcDoLeiaute(TtpProc tipo, const QString& numero)
{
    // Kind 3 is stopped here and not left to the schema check, so the message can name the
    // process; a blank number is shown as "sem número".
    if (tipo == TtpProc::tpSemProcesso)
        throw EFisReinfException(QStringLiteral("O processo %1 tem o tipo 3, que o leiaute do EFD-Reinf não aceita: "
                                                "informe 1 (administrativo) ou 2 (judicial).")
                                     .arg(numero.trimmed().isEmpty() ? QStringLiteral("sem número") : numero.trimmed()));
    return TpProcToStr(tipo);
}

void ExigirValor(TGerador& gerador, const QString& tag, const QString& descricao)
{
    // The alert is recorded before the throw, so the writer still holds it after the exception has
    // left.
    gerador.wAlerta(QString(), tag, descricao, QStringLiteral("Nenhum valor informado"));
    throw EFisReinfException(QStringLiteral("O campo %1 (%2) é obrigatório no leiaute e não foi informado: o evento "
                                            "não foi enviado.")
                                 .arg(descricao, tag));
}

QString TReinfEvento::MensagemFalha(const EFisException& causa) const
{
    // Id is whatever the event holds at that moment: a failure before GerarChaveReinf has run
    // shows the previous Id, or none.
    return QStringLiteral("ID: ") + Id + QStringLiteral("\r\n ") + causa.message();
}

void TReinfEvento::falhaGeracao(const EFisException& causa) const { throw EFisReinfException(MensagemFalha(causa)); }

QString TReinfEvento::VersaoReinfToStrHibrido() const
{
    // The reinf:: qualifier is required: inside the class the unqualified name finds this member,
    // which takes no argument, and hides the free function.
    return reinf::VersaoReinfToStrHibrido(fisReinf_->Configuracoes().Geral().VersaoDF());
}

void TReinfEvento::GerarCabecalho(const QString& Schema)
{
    AbrirDocumento(QStringLiteral("http://") + fisReinf_->SchemaHostValido() + QStringLiteral("/schemas/") + Schema +
                   QStringLiteral("/v") + VersaoReinfToStrHibrido());
}

void TReinfEvento::GerarRodape() { Gerador.wGrupo(QStringLiteral("/") + ElementoRaiz()); }

void TReinfEvento::GerarIdeEvento(const TIdeEvento& ideEvento, bool GeraGrupo)
{
    if (GeraGrupo)
        Gerador.wGrupo(QStringLiteral("ideEvento"));
    // Only taProducao is written as "1"; any other environment goes out as "2".
    const bool producao = fisReinf_->Configuracoes().WebServices().Ambiente() == TFisTipoAmbiente::taProducao;
    Gerador.wCampo(tcStr, {}, QStringLiteral("tpAmb"), 1, 1, 1, producao ? QStringLiteral("1") : QStringLiteral("2"));
    EscreverCampos<TIdeEvento>(ideEvento, ideEvento::campos);
    if (GeraGrupo)
        Gerador.wGrupo(QStringLiteral("/ideEvento"));
}

void TReinfEvento::GerarIdeEvento2(const TIdeEvento2& ideEvento, bool GeraGrupo, bool GeraIndRetif)
{
    if (GeraGrupo)
        Gerador.wGrupo(QStringLiteral("ideEvento"));
    if (GeraIndRetif)
        Gerador.wCampo(tcStr, {}, QStringLiteral("indRetif"), 1, 1, 1, IndRetificacaoToStr(ideEvento.indRetif));
    // With GeraGrupo false only this struct's own elements are written: the tags, tpAmb, procEmi
    // and verProc are then left to the caller. With it true the order is indRetif, nrRecibo,
    // perApur, tpAmb, procEmi, verProc.
    EscreverCampos<TIdeEvento2>(ideEvento, ideEvento2::campos);
    if (GeraGrupo) {
        GerarIdeEvento(ideEvento, false);
        Gerador.wGrupo(QStringLiteral("/ideEvento"));
    }
}

void TReinfEvento::GerarIdeEvento3(const TIdeEvento3& ideEvento)
{
    Gerador.wGrupo(QStringLiteral("ideEvento"));
    EscreverCampos<TIdeEvento3>(ideEvento, ideEvento3::campos);
    // The base fields go into the group already open, hence false; true would nest a second
    // ideEvento inside it.
    GerarIdeEvento(ideEvento, false);
    Gerador.wGrupo(QStringLiteral("/ideEvento"));
}

void TReinfEvento::GerarIdeContri(const TideContri& ideContri, bool GeraGrupo)
{
    if (GeraGrupo)
        Gerador.wGrupo(QStringLiteral("ideContri"));
    Gerador.wCampo(tcStr, {}, QStringLiteral("tpInsc"), 1, 1, 1, TpInscricaoToStr(ideContri.TpInsc));
    // The contributor kind of the settings is tested before TpInsc. For a 14-character
    // 12345678000100, a public body writes all 14 characters, while a company whose TpInsc is not
    // tiCPF writes 12345678.
    const TContribuinte tipo = fisReinf_->Configuracoes().Geral().TipoContribuinte();
    if (contribuintePorNumeroInteiro(tipo))
        Gerador.wCampo(tcStr, {}, QStringLiteral("nrInsc"), 14, 14, 1, ideContri.NrInsc);
    else if (ideContri.TpInsc == TtpInsc::tiCPF)
        Gerador.wCampo(tcStr, {}, QStringLiteral("nrInsc"), 11, 11, 1, ideContri.NrInsc);
    else
        Gerador.wCampo(tcStr, {}, QStringLiteral("nrInsc"), 8, 8, 1, ideContri.NrInsc.left(8));
    // Without natJur the whole infoComplContri group is left out, so no empty element appears.
    if (!ideContri.infoComplContri.natJur.isEmpty())
        EscreverGrupo<TinfoComplContri>(QStringLiteral("infoComplContri"), ideContri.infoComplContri,
                                        infoComplContri::campos);
    if (GeraGrupo)
        Gerador.wGrupo(QStringLiteral("/ideContri"));
}

TOperacaoTabela TReinfEvento::OperacaoTabela(TTipoOperacao modo)
{
    switch (modo) {
    case TTipoOperacao::toAlteracao: return TOperacaoTabela::Alteracao;
    case TTipoOperacao::toExclusao: return TOperacaoTabela::Exclusao;
    // There is no default, so the compiler can warn about an enumerator added later; until it gets
    // a case it would be written as an inclusion.
    case TTipoOperacao::toInclusao: break;
    }
    return TOperacaoTabela::Inclusao;
}

void TReinfEvento::GerarModoAbertura(TTipoOperacao modo) { Gerador.wGrupo(ElementoOperacao(OperacaoTabela(modo))); }

void TReinfEvento::GerarModoFechamento(TTipoOperacao modo)
{
    // Must receive the same modo as GerarModoAbertura, since the closing tag's name is derived
    // from it again.
    Gerador.wGrupo(QStringLiteral("/") + ElementoOperacao(OperacaoTabela(modo)));
}

void TReinfEvento::GerarIdePeriodo(const TidePeriodo& periodo, const QString& GroupName)
{
    EscreverGrupo<TidePeriodo>(GroupName, periodo, idePeriodo::campos);
}

QString TReinfEvento::GerarChaveReinf(const QString& NrInsc, int sequencial, TtpInsc TpInsc, const QDateTime& emissao)
{
    // Generating again keeps the Id and uses up no sequence number. The length is the whole test:
    // 2 for "ID", 1 for the kind, 14 for the inscription, 14 for the time and 5 for the sequence
    // make 36. Changed contributor data does not alter an Id already held.
    if (Id.size() == 36)
        return Id;
    // Zero means that the caller gave no sequence. The parameter is a copy, so the number drawn
    // here shows up only in the Id.
    if (sequencial == 0)
        sequencial = fisReinf_->ProximaSequencia();
    const bool inteiro = contribuintePorNumeroInteiro(fisReinf_->Configuracoes().Geral().TipoContribuinte());
    const QString numero = InscricaoDoId(inteiro ? NrInsc : NrInsc.left(8));
    // Pads with zeros on the left: 7 becomes "00007".
    const QString sequencia = QString::number(sequencial).rightJustified(5, u'0').left(5);
    return QStringLiteral("ID") + TpInscricaoToStr(TpInsc) + numero +
           emissao.toString(QStringLiteral("yyyyMMddHHmmss")) + sequencia;
}

void TReinfEvento::Validar(TReinfSchema Schema)
{
    if (XMLAssinado.isEmpty()) {
        // Only what is signed is sent, so an event not signed yet is signed
        // as the event it holds before its document is checked.
        bool ok = false;
        const TTipoEvento tipo = StringXMLToTipoEvento(ok, XML());
        DefinirXML(Assinar(XML(), TipoEventoToStrEvento(tipo)));
    }
    // The version comes from the settings as they are now, not from VersaoDF, so changing the
    // layout after generation checks the old document against the new layout's schema.
    ValidarContra(SchemaReinfToStr(Schema) + QStringLiteral("-v") + VersaoReinfToStrHibrido());
}

void TReinfEvento::AssinarTexto()
{
    bool ok = false;
    // The kind is read from the text itself, and it selects both the element to sign and the
    // schema to check against.
    const TTipoEvento tipo = StringXMLToTipoEvento(ok, XML());
    DefinirXML(Assinar(XML(), TipoEventoToStrEvento(tipo)));
    // An Id already held is kept over the one in the text.
    if (Id.isEmpty())
        LerId();
    Validar(TipoEventiToSchemaReinf(tipo));
}

}  // namespace fiscal::events::reinf
