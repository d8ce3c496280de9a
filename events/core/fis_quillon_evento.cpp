/*
 * Gives an event of the payroll family its Id, its document head and foot, and the schema it is
 * checked against. Layout, root element and employer kind are read from the component's settings
 * when a method needs them, not stored at construction, so the component must outlive the event. A
 * text taken in unsigned is signed first and then validated as the event it holds.
 */
#include "fis_quillon_evento.h"

#include "fis_quillon.h"
#include "fis_quillon_exception.h"

#include <QRandomGenerator>

#include <atomic>

namespace fiscal::events {

namespace {

[[noreturn]] void falharQuillon(const QString& mensagem) { throw EFisQuillonException(mensagem); }

// Runs inside the constructor's initialiser list, so a null pointer throws before the base is
// built on it.
TFisQuillon& componente(TFisQuillon* AFisQuillon)
{
    if (!AFisQuillon)
        throw EFisException(QStringLiteral("Parâmetro AFisQuillon precisa ser do tipo TFisQuillon."));
    return *AFisQuillon;
}

constexpr int kSequencias = 99999;  // 00000 to 99998

// The sequence of the Ids that are given none: drawn once per run and
// counted up per event, so that two events of one employer made in the same
// second never share an Id.
int proximaSequencia()
{
    static std::atomic<int> proxima{static_cast<int>(QRandomGenerator::global()->bounded(kSequencias))};
    int atual = proxima.load();
    // A failed exchange reloads atual, so a thread that loses the race retries with the current
    // value. The caller gets the value it replaced, and 99998 is followed by 0.
    while (!proxima.compare_exchange_weak(atual, (atual + 1) % kSequencias)) {
    }
    return atual;
}

bool empregadorPorNumeroInteiro(TEmpregador tipo)
{
    switch (tipo) {
    case TEmpregador::tePessoaFisica:
    case TEmpregador::teOrgaoPublicoExecutivoFederal:
    case TEmpregador::teOrgaoPublicoLegislativoFederal:
    case TEmpregador::teOrgaoPublicoJudiciarioFederal:
    case TEmpregador::teOrgaoPublicoAutonomoFederal:
        return true;
    // Kinds not listed, such as teUniao and teOrgaoPublico, are identified by the 8-digit root.
    default:
        return false;
    }
}

}  // namespace

const TFamiliaEvento kFamiliaQuillon{"Id", "ID", '.', false, false, falharQuillon};

TQuillonEvento::TQuillonEvento(TFisQuillon* AFisQuillon)
    : TEventoBase(kFamiliaQuillon, componente(AFisQuillon)), fisQuillon_(AFisQuillon)
{
}

bool TQuillonEvento::GerarXML()
{
    VersaoDF = fisQuillon_->Configuracoes().Geral().VersaoDF();
    return TEventoBase::GerarXML();
}

void TQuillonEvento::falhaGeracao(const std::exception& causa) const
{
    throw EFisException(MensagemFalhaGeracao(QString::fromUtf8(causa.what())));
}

QString TQuillonEvento::ElementoRaiz() const { return fisQuillon_->Configuracoes().Servicos().ElementoRaiz(); }

void TQuillonEvento::GerarCabecalho(const QString& Namespace)
{
    const TConfiguracoesQuillon& conf = fisQuillon_->Configuracoes();
    AbrirDocumento(conf.Servicos().NamespaceRaiz() + QStringLiteral("/schema/evt/") + Namespace + QLatin1Char('/') +
                   VersaoQuillonToStrSchemas(conf.Geral().VersaoDF()));
}

void TQuillonEvento::GerarRodape() { Gerador.wGrupo(QStringLiteral("/") + ElementoRaiz()); }

QString TQuillonEvento::GerarChaveQuillon(const QDateTime& emissao, const QString& CNPJF, int sequencial)
{
    // Generating again keeps the Id already held, whatever emission or sequence is passed.
    if (Id.size() == 36)
        return Id;
    if (sequencial == 0)
        sequencial = proximaSequencia();
    const bool inteiro = empregadorPorNumeroInteiro(fisQuillon_->Configuracoes().Geral().TipoEmpregador());
    const QString numero = InscricaoDoId(inteiro ? CNPJF : CNPJF.left(8));
    // The kind comes from the length of the whole CNPJF, not of the cut root: 8 or 14 characters
    // give 1, an 11-digit number gives 2.
    const QString tipo = (CNPJF.size() == 8 || CNPJF.size() == 14) ? QStringLiteral("1") : QStringLiteral("2");
    const QString sequencia = QString::number(sequencial).rightJustified(5, u'0').left(5);
    // The lengths add up to 2 + 1 + 14 + 14 + 5 = 36, the size tested above.
    return QStringLiteral("ID") + tipo + numero + emissao.toString(QStringLiteral("yyyyMMddHHmmss")) + sequencia;
}

void TQuillonEvento::Validar(TQuillonSchema Schema)
{
    ValidarContra(SchemaQuillonToStr(Schema) + QLatin1Char('-') +
                  VersaoQuillonToStrSchemas(fisQuillon_->Configuracoes().Geral().VersaoDF()));
}

void TQuillonEvento::AssinarTexto()
{
    const TVersaoQuillon versao = fisQuillon_->Configuracoes().Geral().VersaoDF();
    bool ok = false;
    TTipoEvento tipo = StringXMLToTipoEvento(ok, XML(), versao);
    DefinirXML(Assinar(XML(), TipoEventoToStrEvento(tipo, versao)));
    LerId();
    // The type is read again from the signed text, which is what Validar checks.
    tipo = StringXMLToTipoEvento(ok, XML(), versao);
    Validar(TipoEventoToSchemaQuillon(tipo, versao));
}

}  // namespace fiscal::events
