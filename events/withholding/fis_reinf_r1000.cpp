/*
 * Writes the R-1000 document from the event's fields. GerarXML hands GerarDocumento the body as
 * nested lambdas: event and contributor identification first, then the table group for the
 * operation in ModoLancamento, with the period and, unless it is a deletion, the registration. The
 * registration is written from row tables, split where a condition decides whether some rows go.
 * Elements come out in the order of the rows and calls, so moving either changes the document.
 */
#include "fis_reinf_r1000.h"

#include "fis_quillon_gerar_grupos.h"

namespace fiscal::events::reinf {

namespace {

using enum TFisTipoCampo;

// A limit for the alert, not for the writing: 100 software houses give 100 groups and one alert.
constexpr int kMaximoSoftwareHouses = 99;

namespace infoCadastro {
using G = TInfoCadastro;
const TCampoReinf<G> indicadores[] = {
    FR_C(tcStr, "classTrib", 2, 2, 1, tpClassTribToStr(x.ClassTrib)),
    FR_C(tcStr, "indEscrituracao", 1, 1, 1, indEscrituracaoToStr(x.indEscrituracao)),
    FR_C(tcStr, "indDesoneracao", 1, 1, 1, indDesoneracaoToStr(x.indDesoneracao)),
    FR_C(tcStr, "indAcordoIsenMulta", 1, 1, 1, indAcordoIsenMultaToStr(x.indAcordoIsenMulta)),
};
// Kept apart from the indicators because these rows depend on the kind of inscription.
const TCampoReinf<G> situacaoPJ[] = {
    FR_C(tcStr, "indSitPJ", 1, 1, 0, indSitPJToStr(x.indSitPJ)),
};
// The layouts before v2_01_01 (v1_05_01 included, whatever its namespace
// reads) have none of these.
const TCampoReinf<G> desde2_01_01[] = {
    FR_C(tcStr, "indUniao", 1, 1, 0, x.indUniao),
    FR_C(tcDat, "dtTransfFinsLucr", 10, 10, 0, x.dtTransfFinsLucr),
    FR_C(tcDat, "dtObito", 10, 10, 0, x.dtObito),
};
}  // namespace infoCadastro

FR_TABELA(contato, TContato,
    FR_C(tcStr, "nmCtt", 1, 70, 1, x.NmCtt),
    FR_C(tcStr, "cpfCtt", 11, 11, 1, x.CpfCtt),
    FR_C(tcStr, "foneFixo", 1, 13, 0, x.FoneFixo),
    FR_C(tcStr, "foneCel", 1, 13, 0, x.FoneCel),
    FR_C(tcStr, "email", 1, 60, 0, x.Email))

FR_TABELA(softHouse, TSoftwareHouseCollectionItem,
    FR_C(tcStr, "cnpjSoftHouse", 14, 14, 1, x.CnpjSoftHouse),
    FR_C(tcStr, "nmRazao", 1, 115, 1, x.NmRazao),
    FR_C(tcStr, "nmCont", 1, 70, 1, x.NmCont),
    FR_C(tcStr, "telefone", 1, 13, 0, x.Telefone),
    FR_C(tcStr, "email", 1, 60, 0, x.email))

FR_TABELA(infoEFR, TInfoEFR,
    FR_C(tcStr, "ideEFR", 1, 1, 1, SimNaoToStr(x.ideEFR)),
    FR_C(tcStr, "cnpjEFR", 14, 14, 0, x.cnpjEFR))

}  // namespace

bool TevtInfoContri::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevtInfoContribuinte, QStringLiteral("evtInfoContri"), ideContri, [this] {
        GerarIdeEvento(ideEvento);
        GerarIdeContri(ideContri);
        GerarTabela(QStringLiteral("infoContri"), ModoLancamento, infoContribuinte, [this] {
            GerarIdePeriodo(infoContribuinte.idePeriodo);
            // A deletion carries the period alone; as the getter is not reached, it does not
            // create the registration either.
            if (ModoLancamento != TTipoOperacao::toExclusao)
                gerarInfoCadastro();
        });
    });
}

void TevtInfoContri::gerarInfoCadastro()
{
    // Read through the getter: a registration the builder never touched is
    // still written, with the first value of each indicator.
    const TInfoCadastro& cad = infoContribuinte.infoCadastro();
    Gerador.wGrupo(QStringLiteral("infoCadastro"));
    EscreverCampos<TInfoCadastro>(cad, infoCadastro::indicadores);
    // The legal situation applies to a CNPJ contributor; for another inscription type the value in
    // indSitPJ is ignored.
    if (ideContri.TpInsc == TtpInsc::tiCNPJ)
        EscreverCampos<TInfoCadastro>(cad, infoCadastro::situacaoPJ);
    if (VersaoAPartirDe(VersaoDF, TVersaoReinf::v2_01_01))
        EscreverCampos<TInfoCadastro>(cad, infoCadastro::desde2_01_01);
    // Written without a condition, so a contact left blank still goes through its rows, where the
    // name and CPF are required.
    EscreverGrupo<TContato>(QStringLiteral("contato"), cad.Contato, contato::campos);
    for (int i = 0; i < cad.SoftwareHouse.Count(); ++i)
        EscreverGrupo<TSoftwareHouseCollectionItem>(QStringLiteral("softHouse"), cad.SoftwareHouse.Items(i),
                                                    softHouse::campos);
    if (cad.SoftwareHouse.Count() > kMaximoSoftwareHouses)
        Gerador.wAlerta(QString(), QStringLiteral("softHouse"), QStringLiteral("Lista de Software House"),
                        kMsgOcorrenciasMaior + QString::number(kMaximoSoftwareHouses));
    // Both conditions must hold. The kind of contributor comes from the component's configuration,
    // not from OrgaoPublico in ideContri, so setting that field does not bring the group out.
    if (FisReinf().Configuracoes().Geral().TipoContribuinte() == TContribuinte::tcOrgaoPublico &&
        cad.infoEFR.PossuiNaturezaJuridicaNaRegra)
        EscreverGrupo<TInfoEFR>(QStringLiteral("infoEFR"), cad.infoEFR, infoEFR::campos);
    Gerador.wGrupo(QStringLiteral("/infoCadastro"));
}

}  // namespace fiscal::events::reinf
