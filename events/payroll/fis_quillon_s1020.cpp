/*
 * Builds the XML of the tax lotation table event. GerarXML supplies GerarTabela with callbacks for
 * the key and the data; gerarDadosLotacao writes the lotation's own fields, then the FPAS group
 * with its lawsuits, then the two optional groups, and the nesting depends on that order. Enum
 * fields always hold some value, so the optional groups are recognised by a number or a rate that
 * was filled in. A code that must be an integer and is not raises an exception, which ends the
 * generation.
 */
#include "fis_quillon_s1020.h"

#include "fis_gerador_campos.h"
#include "fis_quillon_campos_folha.h"
#include "fis_quillon_conversao.h"
#include "fis_quillon_exception.h"

namespace fiscal::events {

namespace {

using enum TFisTipoCampo;

using namespace campos_folha;

namespace ideLotacao {
using G = TIdeLotacao;
// A lotation needs a start of validity, while the end is optional and may stay empty.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "codLotacao", 1, 30, 1, x.codLotacao),
    FR_C(tcStr, "iniValid", 7, 7, 1, x.iniValid),
    FR_C(tcStr, "fimValid", 7, 7, 0, x.fimValid),
};
}  // namespace ideLotacao

// dadosLotacao as written: the group and its lotation kind as a number,
// which tpInsc depends on.
struct TLotacaoEscrita {
    // A reference, not a copy: the group must outlive this struct, which holds here because it
    // belongs to the event.
    const TDadosLotacao& dados;
    // Converted once by gerarDadosLotacao, because a field's condition sees just the object it is
    // given.
    qint64 tipo;
};

namespace dadosLotacao {
using G = TLotacaoEscrita;
// The kind is compared as a number but written as text, so "05" keeps its zero in the XML while
// its condition tests 5. "01" gives 1 and "10" gives 10, both outside 2 to 9, and tpInsc is left
// out.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpLotacao", 2, 2, 1, x.dados.tpLotacao),
    // The kinds of lotation that name an establishment or a contracting
    // party by its inscription.
    FR_CS(tcStr, "tpInsc", 1, 1, 0, cod(x.dados.tpInsc), x.tipo >= 2 && x.tipo <= 9),
    FR_C(tcStr, "nrInsc", 1, 15, 0, x.dados.nrInsc),
};
}  // namespace dadosLotacao

namespace fpasLotacao {
using G = TFPasLotacao;
// The codes are text, so a leading zero is part of the value: "0015" must not become 15.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "fpas", 1, 3, 1, x.Fpas),
    FR_C(tcStr, "codTercs", 1, 4, 1, x.codTercs),
    FR_C(tcStr, "codTercsSusp", 1, 4, 0, x.codTercsSusp),
};
}  // namespace fpasLotacao

namespace procJudTerceiro {
using G = TProcJudTerceiroCollectionItem;
// Unlike codTerc, codSusp loses its leading zeros: "00000012345678" goes as 12345678. A blank one
// is left out, but other text that is not an integer raises. nrProcJud is another name for the
// inherited nrProc, so setting either sets both.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "codTerc", 1, 4, 1, x.codTerc),
    FR_C(tcStr, "nrProcJud", 1, 20, 1, x.nrProcJud),
    // Up to 14 digits: written as the integer they are, past 32 bits.
    FR_CS(tcInt64, "codSusp", 1, 14, 1, InteiroDoCodigo(x.codSusp), !x.codSusp.trimmed().isEmpty()),
};
}  // namespace procJudTerceiro

namespace infoEmprParcial {
using G = TInfoEmprParcial;
// tpInscProp always has a value and cannot show whether an owner was given, so the owner's number
// decides for both fields.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpInscContrat", 1, 1, 1, cod(x.tpInscContrat)),
    FR_C(tcStr, "nrInscContrat", 1, 14, 1, x.NrInscContrat),
    FR_CS(tcStr, "tpInscProp", 1, 1, 1, cod(x.tpInscProp), !x.nrInscProp.isEmpty()),
    FR_CS(tcStr, "nrInscProp", 1, 14, 1, x.nrInscProp, !x.nrInscProp.isEmpty()),
};
}  // namespace infoEmprParcial

namespace dadosOpPort {
using G = TdadosOpPort;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "aliqRat", 1, 1, 1, cod(x.aliqRat)),
    FR_C(tcDe4, "fap", 1, 5, 1, x.fap),
};
}  // namespace dadosOpPort

}  // namespace

qint64 InteiroDoCodigo(const QString& texto)
{
    bool ok = false;
    // Base 10 is fixed so that a leading zero is not read as octal: "010" is 10. The flag is
    // needed because a failed conversion also returns 0, which "00" gives legitimately; a number
    // beyond 64 bits fails too.
    const qint64 numero = texto.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw EFisException(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return numero;
}

bool TevtTabLotacao::GerarXML()
{
    return GerarDocumento(QStringLiteral("evtTabLotacao"), QStringLiteral("evtTabLotacao"), ideEmpregador.NrInsc,
                          [this] {
                              GerarIdeEvento(IdeEvento);
                              GerarIdeEmpregador(ideEmpregador);
                              // The new validity is passed as null unless it was created, and
                              // novaValidadeInst is asked first because the getter would create
                              // it.
                              GerarTabela(
                                  QStringLiteral("infoLotacao"),
                                  [this] {
                                      EscreverGrupo<TIdeLotacao, TVersaoQuillon>(
                                          Gerador, VersaoDF, QStringLiteral("ideLotacao"), infoLotacao.ideLotacao,
                                          ideLotacao::campos);
                                  },
                                  [this] { gerarDadosLotacao(); },
                                  infoLotacao.novaValidadeInst() ? &infoLotacao.novaValidade() : nullptr,
                                  TRegraNovaValidade::GrupoComInicio);
                          });
}

void TevtTabLotacao::gerarDadosLotacao()
{
    // Reached through the getter: an untouched group is written with the
    // first value of each code, and its empty kind stops the event.
    TDadosLotacao& dados = infoLotacao.dadosLotacao();
    // Converted before the group is opened, so a bad kind raises before the dadosLotacao tag is
    // written.
    const TLotacaoEscrita escrita{dados, InteiroDoCodigo(dados.tpLotacao)};
    Gerador.wGrupo(QStringLiteral("dadosLotacao"));
    EscreverCampos<TLotacaoEscrita, TVersaoQuillon>(Gerador, VersaoDF, escrita, dadosLotacao::campos);
    gerarFPasLotacao(dados.fPasLotacao);
    // The contractor's number stands for the whole group: without it, the owner's data are not
    // written either.
    if (!dados.infoEmprParcial.NrInscContrat.isEmpty())
        EscreverGrupo<TInfoEmprParcial, TVersaoQuillon>(Gerador, VersaoDF, QStringLiteral("infoEmprParcial"),
                                                        dados.infoEmprParcial, infoEmprParcial::campos);
    // A fap of zero, the default, means there is no port operator, and aliqRat is then left out as
    // well.
    if (dados.dadosOpPort.fap > 0)
        EscreverGrupo<TdadosOpPort, TVersaoQuillon>(Gerador, VersaoDF, QStringLiteral("dadosOpPort"),
                                                    dados.dadosOpPort, dadosOpPort::campos);
    Gerador.wGrupo(QStringLiteral("/dadosLotacao"));
}

void TevtTabLotacao::gerarFPasLotacao(TFPasLotacao& fpas)
{
    Gerador.wGrupo(QStringLiteral("fpasLotacao"));
    EscreverCampos<TFPasLotacao, TVersaoQuillon>(Gerador, VersaoDF, fpas, fpasLotacao::campos);
    // The enclosing tag is written just when it will have content: an untouched group and a
    // created but empty list both write nothing. The Inst test comes first so the getter does not
    // create the group.
    if (fpas.infoProcJudTerceirosInst() && !fpas.infoProcJudTerceiros().procJudTerceiro.Empty()) {
        const TProcJudTerceiroCollection& lista = fpas.infoProcJudTerceiros().procJudTerceiro;
        const QString tag = QStringLiteral("infoProcJudTerceiros");
        Gerador.wGrupo(tag);
        for (const TProcJudTerceiroCollectionItem& item : lista)
            EscreverGrupo<TProcJudTerceiroCollectionItem, TVersaoQuillon>(
                Gerador, VersaoDF, QStringLiteral("procJudTerceiro"), item, procJudTerceiro::campos);
        Gerador.wGrupo(QStringLiteral("/") + tag);
        // The lawsuits are already written at this point. With 100 of them, 100 stay in the XML
        // and the warning is added.
        if (lista.Count() > 99)
            Gerador.wAlerta(QString(), tag, QStringLiteral("Lista de Processos Judic. Terceiros"),
                            kMsgOcorrenciasMaior + QStringLiteral("99"));
    }
    Gerador.wGrupo(QStringLiteral("/fpasLotacao"));
}

}  // namespace fiscal::events
