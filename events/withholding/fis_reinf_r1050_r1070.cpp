/*
 * Writes two table events, the linked entities (evtTabLig) and the processes (evtTabProcesso).
 * Both pass GerarDocumento a body that writes the identification groups and then the table group
 * for the operation in ModoLancamento. Rows that a deletion must leave out stand in tables of
 * their own, so that the identifying rows can be written alone. What depends on the layout version
 * or needs padding is worked out by the small helpers at the top.
 */
#include "fis_reinf_r1050_r1070.h"

#include "fis_reinf_evento.h"
#include "fis_reinf_listas.h"

namespace fiscal::events::reinf {

namespace {

using enum TFisTipoCampo;

// A suspension code counts only as a whole number above 0; it is sent as
// 14 characters, zeros on the left.
QString codigoSuspensao(const QString& codSusp)
{
    const QString texto = codSusp.trimmed();
    // Despite its name, this turns true on a digit other than 0, which is how "000" and a blank
    // code end up as no code.
    bool algumDigito = false;
    for (const QChar c : texto) {
        if (c < u'0' || c > u'9')
            return {};
        algumDigito = algumDigito || c != u'0';
    }
    if (!algumDigito)
        return {};
    // " 123 " becomes "00000000000123", while "12A" has already returned empty above. A code
    // longer than 14 keeps its first 14 characters.
    return texto.rightJustified(14, u'0', true);
}

// The court's identifier grew from 2 to 4 characters with v1_04_00.
int larguraIdVara(TVersaoReinf versao) { return VersaoAPartirDe(versao, TVersaoReinf::v1_04_00) ? 4 : 2; }

namespace ideEntLig {
using G = TideEntLig;
// Apart from the other rows because a deletion omits the type; it is written ahead of them.
const TCampoReinf<G> tipo[] = {
    FR_C(tcStr, "tpEntLig", 1, 1, 1, tpEntLigToStr(x.tpEntLig)),
};
const TCampoReinf<G> campos[] = {
    FR_C(tcStr, "cnpjLig", 1, 14, 1, x.cnpjLig),
    FR_C(tcStr, "iniValid", 7, 7, 1, x.IniValid),
    FR_C(tcStr, "fimValid", 7, 7, 0, x.FimValid),
};
}  // namespace ideEntLig

namespace ideProcesso {
using G = TideProcesso;
// The process type is worked out from the number as well as from tpProc, so a change to nrProc can
// alter both elements.
const TCampoReinf<G> campos[] = {
    FR_C(tcStr, "tpProc", 1, 1, 1, TpProcDoLeiaute(x.tpProc, x.nrProc)),
    FR_C(tcStr, "nrProc", 1, 21, 1, x.nrProc),
    FR_C(tcStr, "iniValid", 7, 7, 1, x.IniValid),
    FR_C(tcStr, "fimValid", 7, 7, 0, x.FimValid),
};
const TCampoReinf<G> autoria[] = {
    FR_C(tcStr, "indAutoria", 1, 1, 0, indAutoriaToStr(x.indAutoria)),
};
}  // namespace ideProcesso

// The 50 is the count above which EscreverLista adds its alert; the items beyond it are written
// all the same.
FR_LISTA(infoSusp, TinfoSuspCollectionItem, "infoSusp", 50, "Lista de Informações de Suspensão",
    FR_C(tcStr, "codSusp", 14, 14, 0, codigoSuspensao(x.codSusp)),
    FR_C(tcStr, "indSusp", 2, 2, 1, IndSuspToStr(x.indSusp)),
    FR_C(tcDat, "dtDecisao", 10, 10, 1, x.dtDecisao),
    FR_C(tcStr, "indDeposito", 1, 1, 1, SimNaoToStr(x.indDeposito)))

namespace dadosProcJud {
using G = TdadosProcJud;
// The rows that precede idVara, which is written by hand below because its width varies with the
// layout and a fixed row cannot express that.
const TCampoReinf<G> antes[] = {
    FR_C(tcStr, "ufVara", 2, 2, 1, x.UfVara),
    FR_C(tcInt, "codMunic", 7, 7, 1, x.codMunic),
};
}  // namespace dadosProcJud

}  // namespace

bool TevtTabLig::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevt1050TabLig, QStringLiteral("evtTabLig"), ideContri, [this] {
        GerarIdeEvento(ideEvento);
        GerarIdeContri(ideContri);
        GerarTabela(QStringLiteral("infoLig"), ModoLancamento, infoLig, [this] {
            Gerador.wGrupo(QStringLiteral("ideEntLig"));
            if (ModoLancamento != TTipoOperacao::toExclusao)
                EscreverCampos<TideEntLig>(infoLig.ideEntLig, ideEntLig::tipo);
            EscreverCampos<TideEntLig>(infoLig.ideEntLig, ideEntLig::campos);
            Gerador.wGrupo(QStringLiteral("/ideEntLig"));
        });
    });
}

bool TevtTabProcesso::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevtTabProcesso, QStringLiteral("evtTabProcesso"), ideContri, [this] {
        GerarIdeEvento(ideEvento);
        GerarIdeContri(ideContri);
        GerarTabela(QStringLiteral("infoProcesso"), ModoLancamento, infoProcesso, [this] { gerarIdeProcesso(); });
    });
}

// A deletion names the process and its validity only.
void TevtTabProcesso::gerarIdeProcesso()
{
    const TideProcesso& proc = infoProcesso.ideProcesso;
    Gerador.wGrupo(QStringLiteral("ideProcesso"));
    EscreverCampos<TideProcesso>(proc, ideProcesso::campos);
    if (ModoLancamento != TTipoOperacao::toExclusao) {
        EscreverCampos<TideProcesso>(proc, ideProcesso::autoria);
        EscreverLista(Gerador, VersaoDF, proc.infoSusp, infoSusp::lista);
        // Court data filled in for a process of another type stays out of the document.
        if (proc.tpProc == TtpProc::tpJudicial) {
            const TdadosProcJud& jud = proc.DadosProcJud;
            const int largura = larguraIdVara(VersaoDF);
            Gerador.wGrupo(QStringLiteral("dadosProcJud"));
            EscreverCampos<TdadosProcJud>(jud, dadosProcJud::antes);
            // A court the user left blank is written as zeros, as the
            // other filled-in defaults, and said.
            if (jud.idVara.trimmed().isEmpty())
                Gerador.wAlerta(QString(), QStringLiteral("idVara"), QStringLiteral("Identificação da Vara"),
                                QStringLiteral("Nenhum valor informado: escrito como zeros"));
            // The width serves as both minimum and maximum, so the value is padded to it exactly:
            // "12" goes as "0012" from v1_04_00 on and as "12" before, and a blank one as "0000"
            // or "00".
            Gerador.wCampo(tcStr, QString(), QStringLiteral("idVara"), largura, largura, 1,
                           jud.idVara.trimmed().rightJustified(largura, u'0', true));
            Gerador.wGrupo(QStringLiteral("/dadosProcJud"));
        }
    }
    Gerador.wGrupo(QStringLiteral("/ideProcesso"));
}

}  // namespace fiscal::events::reinf
