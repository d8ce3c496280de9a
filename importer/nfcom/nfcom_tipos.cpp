/*
 * Turns the codes of an NFCom XML into enumeration members by position: a code's index in its
 * table is the ordinal of its member. The one-line converters go through membroDoCodigo, which
 * uses the two detail functions here, one to find the code and one to throw. StrToTIndicadorEx
 * scans its table itself, because it has a member to fall back on.
 */
#include "nfcom_tipos.h"

namespace fiscal::nfcom {

ErroIndiceLista::ErroIndiceLista(std::ptrdiff_t indice)
    : Erro(QStringLiteral("Índice da lista fora dos limites (%1)").arg(static_cast<qlonglong>(indice)))
{
}

namespace detail {

// With the codes "0", "3", "4" the text "3" gives 1, which membroDoCodigo casts to fnSubstituicao.
// Reordering a table or its enumeration alone would therefore change meanings silently.
int posicaoDoCodigo(QStringView codigo, const char* const* codigos, std::size_t quantidade)
{
    for (std::size_t i = 0; i < quantidade; ++i)
        if (codigo == QLatin1StringView(codigos[i])) return static_cast<int>(i);
    return -1;
}

void codigoInvalido(const char* nome, const QString& codigo)
{
    throw ErroCodigo(QStringLiteral("Valor string inválido para ") + QLatin1StringView(nome) + QStringLiteral(": ") +
                     codigo);
}

}  // namespace detail

// Empty text throws in these converters, except in StrTotpEnteGov and StrToCSTIBSCBS, whose tables
// start with an empty code.
TIndicador StrToTIndicador(const QString& s) { return membroDoCodigo<TIndicador>(s); }
TSiteAutorizador StrToSiteAutorizator(const QString& s) { return membroDoCodigo<TSiteAutorizador>(s); }
TFinalidadeNFCom StrTofinNFCom(const QString& s) { return membroDoCodigo<TFinalidadeNFCom>(s); }
TindIEDest StrToindIEDest(const QString& s) { return membroDoCodigo<TindIEDest>(s); }
TTipoFaturamento StrToTipoFaturamento(const QString& s) { return membroDoCodigo<TTipoFaturamento>(s); }
TtpAssinante StrTotpAssinante(const QString& s) { return membroDoCodigo<TtpAssinante>(s); }
TtpServUtil StrTotpServUtil(const QString& s) { return membroDoCodigo<TtpServUtil>(s); }
TmotSub StrToMotSub(const QString& s) { return membroDoCodigo<TmotSub>(s); }
TuMed StrTouMed(const QString& s) { return membroDoCodigo<TuMed>(s); }
TCSTIcms StrToCSTICMS(const QString& s) { return membroDoCodigo<TCSTIcms>(s); }
TCSTPis StrToCSTPIS(const QString& s) { return membroDoCodigo<TCSTPis>(s); }
TCSTCofins StrToCSTCOFINS(const QString& s) { return membroDoCodigo<TCSTCofins>(s); }
TtpProc StrTotpProc(const QString& s) { return membroDoCodigo<TtpProc>(s); }
TtpRessarc StrTotpRessarc(const QString& s) { return membroDoCodigo<TtpRessarc>(s); }
TFisTipoAmbiente StrToTipoAmbiente(const QString& s) { return membroDoCodigo<TFisTipoAmbiente>(s); }
TFisTipoEmissao StrToTipoEmissao(const QString& s) { return membroDoCodigo<TFisTipoEmissao>(s); }
TtpEnteGov StrTotpEnteGov(const QString& s) { return membroDoCodigo<TtpEnteGov>(s); }
TCSTIBSCBS StrToCSTIBSCBS(const QString& s) { return membroDoCodigo<TCSTIBSCBS>(s); }

TIndicadorEx StrToTIndicadorEx(const QString& s)
{
    const auto& codigos = TabelaCodigos<TIndicadorEx>::tabela.codigos;
    // Index 0 is the empty code, so empty text matches here and gives the same tieNenhum as
    // unknown text.
    for (std::size_t i = 0; i < codigos.size(); ++i)
        if (s.compare(QLatin1StringView(codigos[i]), Qt::CaseInsensitive) == 0) return static_cast<TIndicadorEx>(i);
    return TIndicadorEx::tieNenhum;
}

double VersaoNFComToDbl(TVersaoNFCom versao)
{
    switch (versao) {
    case TVersaoNFCom::ve100: return 1.00;
    }
    // Reached only by a value cast from outside the enumeration.
    return 0;
}

}  // namespace fiscal::nfcom
