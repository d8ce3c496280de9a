/*
 * Turns enumeration members into the text codes of the file, and supplies the exception and base
 * record that go with them. FIS_EPC_ENUMERACAO expands a list twice, so a member and its code
 * cannot drift apart, and a static assertion checks the resulting table at compile time. At run
 * time FisCodigoToStr checks the range of a value, then reads its code or follows the
 * enumeration's policy, which may raise EFisEPCErro through FisValorInvalido. A member's position
 * is its index, so moving a list entry changes its numeric value. The tables are constants:
 * conversions share no changing state and need no call order.
 */
#pragma once
// The shared types of the EFD-Contribuições record model: the layout
// versions, every enumeration with the code it writes, the opening-record
// base of the X001 records and the error the model raises.
//
// Each enumeration is written once, as a list of (member, code) pairs; the
// list gives both the enumeration and its table, and one converter template
// reads every table by ordinal.

#include <QString>
#include <cstddef>
#include <iterator>
#include <stdexcept>

namespace fiscal::sped {

// The model's error (conversions, missing parents, null values read as
// numbers); its text is for the user.
class EFisEPCErro : public std::runtime_error {
public:
    // Explicit, so that a QString is not silently turned into an error where one is expected. Code
    // that catches std::runtime_error or std::exception catches this type too.
    explicit EFisEPCErro(const QString& message);
    QString message() const { return message_; }

private:
    // Kept beside the base class's byte string so that a Qt caller gets accented text back without
    // having to know that what() holds UTF-8.
    QString message_;
};

// What a converter does with a value outside its enumeration.
enum TFisSeInvalido { fsiLevanta, fsiVazio };

// One row of a table. It is a plain aggregate filled by position from FIS_EPC_ITEM's braces, so
// the two fields must stay in this order, member first and code second.
template <typename E>
struct TFisCodigo {
    // Read only by the compile-time order check. Conversion goes straight to the row by index and
    // does not compare this field.
    E Membro;
    // Points to a string literal of the list, which lives as long as the program, so nothing owns
    // or frees it. An empty literal is a valid code, used by members that stand for a blank field;
    // a null pointer is not used for that.
    const char* Codigo;
};

// Specialised once per enumeration by FIS_EPC_ENUMERACAO: Nome (the short
// name of the error message), SeInvalido and Itens (in ordinal order).
template <typename E>
struct TFisTabelaCodigos;

// Number of rows in the table, which is also one more than the highest valid ordinal: 2 for
// TFisIndMov, 7 for the layout versions. It follows the list, so adding an entry widens the
// accepted range without another edit.
template <typename E>
constexpr std::size_t FisQuantidade()
{
    return std::size(TFisTabelaCodigos<E>::Itens);
}

// The table is read by ordinal, so it must list the members in their order.
template <typename E, std::size_t N>
constexpr bool FisTabelaEmOrdem(const TFisCodigo<E> (&itens)[N])
{
    // Row 0 must hold the member with value 0, row 1 the member with value 1, and so on without
    // gaps. Only the rows present are compared, so a table lacking its last members would still
    // pass; the macro rules that out by building enumeration and table from the same list.
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(itens[i].Membro) != i) return false;
    return true;
}

// Throws EFisEPCErro and does not return, which the attribute tells the compiler. FisCodigoToStr
// relies on this: if control came back, the invalid value would go on to be written as an empty
// code.
[[noreturn]] void FisValorInvalido(const char* nome);

// Tells whether a value can index its table. Two bounds are enough because the order check has
// proved that the members run from 0 without gaps. For TFisIndAJ, 0 and 1 pass, while -1 and 2
// fail.
template <typename E>
constexpr bool FisNaEnumeracao(E valor)
{
    // A signed type wider than the enumerations' int keeps a negative value negative, so that the
    // next line can refuse it as such.
    const auto ordinal = static_cast<long long>(valor);
    // The lower bound is tested first, so the conversion to an unsigned type is reached only by
    // values that are not negative.
    return ordinal >= 0 && static_cast<std::size_t>(ordinal) < FisQuantidade<E>();
}

// The code of a member, or an empty code for a value outside the
// enumeration whatever the enumeration's own rule.
template <typename E>
QString FisCodigoOuVazio(E valor)
{
    // This check must come before the table is read, or the index would run outside the array. The
    // result here is a null QString, whereas a member whose code is "" gives an empty one that is
    // not null; isEmpty() treats both alike, isNull() does not.
    if (!FisNaEnumeracao(valor)) return QString();
    // The ordinal is the row number, not the code: iocInstalacoes has ordinal 1 and gives "03".
    // Casting a number taken from a file's code to the enumeration therefore picks the wrong row
    // wherever the codes have gaps or do not start at zero.
    return QString::fromLatin1(TFisTabelaCodigos<E>::Itens[static_cast<std::size_t>(valor)].Codigo);
}

// The code that a member writes in the file; an empty code writes the bare
// delimiter.
template <typename E>
QString FisCodigoToStr(E valor)
{
    // Only an invalid value in a table marked fsiLevanta raises. TFisIndAJ has two members, so the
    // value 2 throws; TFisIdentBemImob has six and is marked fsiVazio, so the value 6 passes this
    // line and comes out as an empty code.
    if (!FisNaEnumeracao(valor) && TFisTabelaCodigos<E>::SeInvalido == fsiLevanta)
        FisValorInvalido(TFisTabelaCodigos<E>::Nome);
    // Reached by valid members and by invalid values under fsiVazio. The called function checks
    // the range again, and that second check is what keeps the latter from indexing past the
    // table.
    return FisCodigoOuVazio(valor);
}

// First use of a list: keeps the member and drops the code, giving the enumerators. No values are
// assigned, so they count up from 0 in list order. The comma left after the last one is allowed in
// an enumeration.
#define FIS_EPC_MEMBRO(membro, codigo) membro,
// Second use of the same list: makes one braced table row per entry. The trailing comma is valid
// here as well, so list entries need no separator of their own.
#define FIS_EPC_ITEM(membro, codigo) {membro, codigo},
// Defines an enumeration, its table and the check on it, and must be used at namespace level
// because it specialises a template. The fixed int type lets any int be held as a value, so
// testing for one outside the list is well defined. The enumeration is unscoped: its members land
// in fiscal::sped itself, and a name may not occur in two lists, which is why the PIS and COFINS
// lists share their entries under different prefixes. The constexpr members are implicitly inline,
// so the header can be included in many sources.
#define FIS_EPC_ENUMERACAO(Tipo, Lista, Politica, NomeCurto)                   \
    enum Tipo : int { Lista(FIS_EPC_MEMBRO) };                                 \
    template <>                                                                \
    struct TFisTabelaCodigos<Tipo> {                                           \
        static constexpr const char* Nome = NomeCurto;                         \
        static constexpr TFisSeInvalido SeInvalido = Politica;                 \
        static constexpr TFisCodigo<Tipo> Itens[] = {Lista(FIS_EPC_ITEM)};     \
    };                                                                         \
    static_assert(FisTabelaEmOrdem(TFisTabelaCodigos<Tipo>::Itens));

// Layout versions (COD_VER of 0000), in their order: writers that depend on
// the version compare members. 1.01 and 2.00 share the code "002".
#define FIS_LISTA_TFisVersaoLeiauteSPEDContribuicoes(X)  \
    X(vlVersao100, "001")  \
    X(vlVersao101, "002")  \
    X(vlVersao200, "002")  \
    X(vlVersao201, "003")  \
    X(vlVersao202, "004")  \
    X(vlVersao310, "005")  \
    X(vlVersao320, "006")
// Ordinals run from 0 for vlVersao100 to 6 for vlVersao320. A version added to the list must go
// after the ones it follows, since a comparison such as "at least vlVersao310" works on these
// positions. Comparing the written codes instead would not tell ordinal 1 from ordinal 2, and a
// code cannot be turned back into a single member. The name given for messages differs from the
// type's own name.
FIS_EPC_ENUMERACAO(TFisVersaoLeiauteSPEDContribuicoes, FIS_LISTA_TFisVersaoLeiauteSPEDContribuicoes, fsiLevanta, "TFisCodVer")

#define FIS_LISTA_TFisIndMov(X)  \
    X(imComDados, "0")  \
    X(imSemDados, "1")
FIS_EPC_ENUMERACAO(TFisIndMov, FIS_LISTA_TFisIndMov, fsiLevanta, "TFisIndMov")

#define FIS_LISTA_TFisTipoEscrit(X)  \
    X(tpEscrOriginal, "0")  \
    X(tpEscrRetificadora, "1")
FIS_EPC_ENUMERACAO(TFisTipoEscrit, FIS_LISTA_TFisTipoEscrit, fsiLevanta, "TFisTipoEscrit")

#define FIS_LISTA_TFisIndSitEsp(X)  \
    X(indSitAbertura, "0")  \
    X(indSitCisao, "1")  \
    X(indSitFusao, "2")  \
    X(indSitIncorporacao, "3")  \
    X(indSitEncerramento, "4")  \
    X(indNenhum, "")
FIS_EPC_ENUMERACAO(TFisIndSitEsp, FIS_LISTA_TFisIndSitEsp, fsiLevanta, "TFisIndSitEsp")

#define FIS_LISTA_TFisIndNatPJ(X)  \
    X(indNatPJSocEmpresariaGeral, "00")  \
    X(indNatPJSocCooperativa, "01")  \
    X(indNatPJEntExclusivaFolhaSal, "02")  \
    X(indNatPJSocEmpresariaGeralSCP, "03")  \
    X(indNatPJSocCooperativaSCP, "04")  \
    X(indNatPJSocContaParticante, "05")  \
    X(indNatPJNenhum, "")
FIS_EPC_ENUMERACAO(TFisIndNatPJ, FIS_LISTA_TFisIndNatPJ, fsiLevanta, "TFisIndNatPJ")

#define FIS_LISTA_TFisIndAtiv(X)  \
    X(indAtivIndustrial, "0")  \
    X(indAtivPrestadorServico, "1")  \
    X(indAtivComercio, "2")  \
    X(indAtivoFincanceira, "3")  \
    X(indAtivoImobiliaria, "4")  \
    X(indAtivoOutros, "9")
FIS_EPC_ENUMERACAO(TFisIndAtiv, FIS_LISTA_TFisIndAtiv, fsiLevanta, "TFisIndAtiv")

#define FIS_LISTA_TFisCodIncTrib(X)  \
    X(codEscrOpIncNaoCumulativo, "1")  \
    X(codEscrOpIncCumulativo, "2")  \
    X(codEscrOpIncAmbos, "3")
FIS_EPC_ENUMERACAO(TFisCodIncTrib, FIS_LISTA_TFisCodIncTrib, fsiLevanta, "TFisCodIncTrib")

#define FIS_LISTA_TFisIndAproCred(X)  \
    X(indMetodoApropriacaoDireta, "1")  \
    X(indMetodoDeRateioProporcional, "2")
FIS_EPC_ENUMERACAO(TFisIndAproCred, FIS_LISTA_TFisIndAproCred, fsiLevanta, "TFisIndAproCred")

#define FIS_LISTA_TFisCodTipoCont(X)  \
    X(codIndTipoConExclAliqBasica, "1")  \
    X(codIndTipoAliqEspecificas, "2")
FIS_EPC_ENUMERACAO(TFisCodTipoCont, FIS_LISTA_TFisCodTipoCont, fsiLevanta, "TFisCodTipoCont")

#define FIS_LISTA_TFisIndRegCum(X)  \
    X(codRegimeCaixa, "1")  \
    X(codRegimeCompetEscritConsolidada, "2")  \
    X(codRegimeCompetEscritDetalhada, "9")
FIS_EPC_ENUMERACAO(TFisIndRegCum, FIS_LISTA_TFisIndRegCum, fsiLevanta, "TFisIndRegCum")

#define FIS_LISTA_TFisTipoItem(X)  \
    X(tiMercadoriaRevenda, "00")  \
    X(tiMateriaPrima, "01")  \
    X(tiEmbalagem, "02")  \
    X(tiProdutoProcesso, "03")  \
    X(tiProdutoAcabado, "04")  \
    X(tiSubproduto, "05")  \
    X(tiProdutoIntermediario, "06")  \
    X(tiMaterialConsumo, "07")  \
    X(tiAtivoImobilizado, "08")  \
    X(tiServicos, "09")  \
    X(tiOutrosInsumos, "10")  \
    X(tiOutras, "99")
FIS_EPC_ENUMERACAO(TFisTipoItem, FIS_LISTA_TFisTipoItem, fsiLevanta, "TFisTipoItem")

#define FIS_LISTA_TFisIndCodIncidencia(X)  \
    X(codIndiTabNaoTem, "")  \
    X(codIndTabI, "01")  \
    X(codIndTabII, "02")  \
    X(codIndTabIII, "03")  \
    X(codIndTabIV, "04")  \
    X(codIndTabV, "05")  \
    X(codIndTabVI, "06")  \
    X(codIndTabVII, "07")  \
    X(codIndTabVIII, "08")  \
    X(codIndTabIX, "09")  \
    X(codIndTabX, "10")  \
    X(codIndTabXI, "11")  \
    X(codIndiTabXII, "12")
FIS_EPC_ENUMERACAO(TFisIndCodIncidencia, FIS_LISTA_TFisIndCodIncidencia, fsiLevanta, "TFisIndCodIncidencia")

#define FIS_LISTA_TFisNaturezaConta(X)  \
    X(ncgAtivo, "01")  \
    X(ncgPassivo, "02")  \
    X(ncgLiquido, "03")  \
    X(ncgResultado, "04")  \
    X(ncgCompensacao, "05")  \
    X(ncgOutras, "09")
FIS_EPC_ENUMERACAO(TFisNaturezaConta, FIS_LISTA_TFisNaturezaConta, fsiLevanta, "TFisNaturezaConta")

#define FIS_LISTA_TFisIndCTA(X)  \
    X(indCTASintetica, "S")  \
    X(indCTAnalitica, "A")
FIS_EPC_ENUMERACAO(TFisIndCTA, FIS_LISTA_TFisIndCTA, fsiLevanta, "TFisIndCTA")

#define FIS_LISTA_TFisIndOper(X)  \
    X(itoContratado, "0")  \
    X(itoPrestado, "1")
FIS_EPC_ENUMERACAO(TFisIndOper, FIS_LISTA_TFisIndOper, fsiLevanta, "TFisIndOper")

#define FIS_LISTA_TFisIndEmit(X)  \
    X(iedfProprio, "0")  \
    X(iedfTerceiro, "1")
FIS_EPC_ENUMERACAO(TFisIndEmit, FIS_LISTA_TFisIndEmit, fsiLevanta, "TFisIndEmit")

#define FIS_LISTA_TFisIndPgto(X)  \
    X(tpVista, "0")  \
    X(tpPrazo, "1")  \
    X(tpSemPagamento, "9")  \
    X(tpNenhum, "")
FIS_EPC_ENUMERACAO(TFisIndPgto, FIS_LISTA_TFisIndPgto, fsiLevanta, "TFisIndPgto")

#define FIS_LISTA_TFisCodSit(X)  \
    X(sdfRegular, "00")  \
    X(sdfExtRegular, "01")  \
    X(sdfCancelado, "02")  \
    X(sdfExtCancelado, "03")  \
    X(sdfDenegado, "04")  \
    X(sdfInutilizado, "05")  \
    X(sdfComplementar, "06")  \
    X(sdfExtComplementar, "07")  \
    X(sdfEspecial, "08")
FIS_EPC_ENUMERACAO(TFisCodSit, FIS_LISTA_TFisCodSit, fsiLevanta, "TFisCodSit")

#define FIS_LISTA_TFisCodSitF(X)  \
    X(csffRegular, "00")  \
    X(csfCancelado, "02")  \
    X(csfOutros, "99")
FIS_EPC_ENUMERACAO(TFisCodSitF, FIS_LISTA_TFisCodSitF, fsiLevanta, "TFisCodSitF")

#define FIS_LISTA_TFisLocalExecServico(X)  \
    X(lesExecutPais, "0")  \
    X(lesExecutExterior, "1")
FIS_EPC_ENUMERACAO(TFisLocalExecServico, FIS_LISTA_TFisLocalExecServico, fsiLevanta, "TFisLocalExecServico")

#define FIS_LISTA_TFisNatBcCred(X)  \
    X(bccVazio, "")  \
    X(bccAqBensRevenda, "01")  \
    X(bccAqBensUtiComoInsumo, "02")  \
    X(bccAqServUtiComoInsumo, "03")  \
    X(bccEnergiaEletricaTermica, "04")  \
    X(bccAluguelPredios, "05")  \
    X(bccAluguelMaqEquipamentos, "06")  \
    X(bccArmazenagemMercadoria, "07")  \
    X(bccConArrendamentoMercantil, "08")  \
    X(bccMaqCredDepreciacao, "09")  \
    X(bccMaqCredAquisicao, "10")  \
    X(bccAmortizacaoDepreciacaoImoveis, "11")  \
    X(bccDevolucaoSujeita, "12")  \
    X(bccOutrasOpeComDirCredito, "13")  \
    X(bccAtTransporteSubcontratacao, "14")  \
    X(bccAtImobCustoIncorrido, "15")  \
    X(bccAtImobCustoOrcado, "16")  \
    X(bccAtPresServ, "17")  \
    X(bccEstoqueAberturaBens, "18")
FIS_EPC_ENUMERACAO(TFisNatBcCred, FIS_LISTA_TFisNatBcCred, fsiLevanta, "TFisNatBcCred")

#define FIS_LISTA_TFisIndOrigCred(X)  \
    X(opcMercadoInterno, "0")  \
    X(opcImportacao, "1")  \
    X(opcVazio, "")
FIS_EPC_ENUMERACAO(TFisIndOrigCred, FIS_LISTA_TFisIndOrigCred, fsiLevanta, "TFisIndOrigCred")

#define FIS_LISTA_TFisOrigemProcesso(X)  \
    X(opJusticaFederal, "1")  \
    X(opSecexRFB, "3")  \
    X(opOutros, "9")  \
    X(opNenhum, "")
FIS_EPC_ENUMERACAO(TFisOrigemProcesso, FIS_LISTA_TFisOrigemProcesso, fsiLevanta, "TFisOrigemProcesso")

#define FIS_LISTA_CST_PIS_COFINS(X, P)  \
    X(P##ValorAliquotaNormal, "01")  \
    X(P##ValorAliquotaDiferenciada, "02")  \
    X(P##QtdeAliquotaUnidade, "03")  \
    X(P##MonofaticaAliquotaZero, "04")  \
    X(P##ValorAliquotaPorST, "05")  \
    X(P##AliquotaZero, "06")  \
    X(P##IsentaContribuicao, "07")  \
    X(P##SemIncidenciaContribuicao, "08")  \
    X(P##SuspensaoContribuicao, "09")  \
    X(P##OutrasOperacoesSaida, "49")  \
    X(P##OperCredExcRecTribMercInt, "50")  \
    X(P##OperCredExcRecNaoTribMercInt, "51")  \
    X(P##OperCredExcRecExportacao, "52")  \
    X(P##OperCredRecTribNaoTribMercInt, "53")  \
    X(P##OperCredRecTribMercIntEExportacao, "54")  \
    X(P##OperCredRecNaoTribMercIntEExportacao, "55")  \
    X(P##OperCredRecTribENaoTribMercIntEExportacao, "56")  \
    X(P##CredPresAquiExcRecTribMercInt, "60")  \
    X(P##CredPresAquiExcRecNaoTribMercInt, "61")  \
    X(P##CredPresAquiExcExcRecExportacao, "62")  \
    X(P##CredPresAquiRecTribNaoTribMercInt, "63")  \
    X(P##CredPresAquiRecTribMercIntEExportacao, "64")  \
    X(P##CredPresAquiRecNaoTribMercIntEExportacao, "65")  \
    X(P##CredPresAquiRecTribENaoTribMercIntEExportacao, "66")  \
    X(P##OutrasOperacoes_CredPresumido, "67")  \
    X(P##OperAquiSemDirCredito, "70")  \
    X(P##OperAquiComIsensao, "71")  \
    X(P##OperAquiComSuspensao, "72")  \
    X(P##OperAquiAliquotaZero, "73")  \
    X(P##OperAqui_SemIncidenciaContribuicao, "74")  \
    X(P##OperAquiPorST, "75")  \
    X(P##OutrasOperacoesEntrada, "98")  \
    X(P##OutrasOperacoes, "99")  \
    X(P##Nenhum, "")
#define FIS_LISTA_TFisCstPis(X) FIS_LISTA_CST_PIS_COFINS(X, stpis)
#define FIS_LISTA_TFisCstCofins(X) FIS_LISTA_CST_PIS_COFINS(X, stcofins)
FIS_EPC_ENUMERACAO(TFisCstPis, FIS_LISTA_TFisCstPis, fsiLevanta, "TFisCstPis")
FIS_EPC_ENUMERACAO(TFisCstCofins, FIS_LISTA_TFisCstCofins, fsiLevanta, "TFisCstCofins")

#define FIS_LISTA_TFisCstPisCofins(X)  \
    X(stpiscofinsOperTribuComAliqBasica, "01")  \
    X(stpiscofinsOperTribuAliqZero, "06")  \
    X(stpiscofinsOperIsentaContribuicao, "07")  \
    X(stpiscofinsOperSemIncidenciaContribuicao, "08")  \
    X(stpiscofinsOperComSuspensaoContribuicao, "09")  \
    X(stpiscofinsOutrasOperacoesSaida, "49")  \
    X(stpiscofinsOutrasDespesas, "99")  \
    X(stpiscofinsNenhum, "")
FIS_EPC_ENUMERACAO(TFisCstPisCofins, FIS_LISTA_TFisCstPisCofins, fsiLevanta, "TFisCstPisCofins")

#define FIS_LISTA_TFisCstIcms(X)  \
    X(sticmsNenhum, "")  \
    X(sticmsTributadaIntegralmente, "000")  \
    X(sticmsTributadaComCobracaPorST, "010")  \
    X(sticmsComReducao, "020")  \
    X(sticmsIsentaComCobracaPorST, "030")  \
    X(sticmsIsenta, "040")  \
    X(sticmsNaoTributada, "041")  \
    X(sticmsSuspensao, "050")  \
    X(sticmsDiferimento, "051")  \
    X(sticmsCobradoAnteriormentePorST, "060")  \
    X(sticmsComReducaoPorST, "070")  \
    X(sticmsOutros, "090")  \
    X(sticmsEstrangeiraImportacaoDiretaTributadaIntegralmente, "100")  \
    X(sticmsEstrangeiraImportacaoDiretaTributadaComCobracaPorST, "110")  \
    X(sticmsEstrangeiraImportacaoDiretaComReducao, "120")  \
    X(sticmsEstrangeiraImportacaoDiretaIsentaComCobracaPorST, "130")  \
    X(sticmsEstrangeiraImportacaoDiretaIsenta, "140")  \
    X(sticmsEstrangeiraImportacaoDiretaNaoTributada, "141")  \
    X(sticmsEstrangeiraImportacaoDiretaSuspensao, "150")  \
    X(sticmsEstrangeiraImportacaoDiretaDiferimento, "151")  \
    X(sticmsEstrangeiraImportacaoDiretaCobradoAnteriormentePorST, "160")  \
    X(sticmsEstrangeiraImportacaoDiretaComReducaoPorST, "170")  \
    X(sticmsEstrangeiraImportacaoDiretaOutros, "190")  \
    X(sticmsEstrangeiraAdqMercIntTributadaIntegralmente, "200")  \
    X(sticmsEstrangeiraAdqMercIntTributadaComCobracaPorST, "210")  \
    X(sticmsEstrangeiraAdqMercIntComReducao, "220")  \
    X(sticmsEstrangeiraAdqMercIntIsentaComCobracaPorST, "230")  \
    X(sticmsEstrangeiraAdqMercIntIsenta, "240")  \
    X(sticmsEstrangeiraAdqMercIntNaoTributada, "241")  \
    X(sticmsEstrangeiraAdqMercIntSuspensao, "250")  \
    X(sticmsEstrangeiraAdqMercIntDiferimento, "251")  \
    X(sticmsEstrangeiraAdqMercIntCobradoAnteriormentePorST, "260")  \
    X(sticmsEstrangeiraAdqMercIntComReducaoPorST, "270")  \
    X(sticmsEstrangeiraAdqMercIntOutros, "290")  \
    X(csticms300, "300")  \
    X(csticms310, "310")  \
    X(csticms320, "320")  \
    X(csticms330, "330")  \
    X(csticms340, "340")  \
    X(csticms341, "341")  \
    X(csticms350, "350")  \
    X(csticms351, "351")  \
    X(csticms360, "360")  \
    X(csticms370, "370")  \
    X(csticms390, "390")  \
    X(csticms400, "400")  \
    X(csticms410, "410")  \
    X(csticms420, "420")  \
    X(csticms430, "430")  \
    X(csticms440, "440")  \
    X(csticms441, "441")  \
    X(csticms450, "450")  \
    X(csticms451, "451")  \
    X(csticms460, "460")  \
    X(csticms470, "470")  \
    X(csticms490, "490")  \
    X(csticms500, "500")  \
    X(csticms510, "510")  \
    X(csticms520, "520")  \
    X(csticms530, "530")  \
    X(csticms540, "540")  \
    X(csticms541, "541")  \
    X(csticms550, "550")  \
    X(csticms551, "551")  \
    X(csticms560, "560")  \
    X(csticms570, "570")  \
    X(csticms590, "590")  \
    X(csticms600, "600")  \
    X(csticms610, "610")  \
    X(csticms620, "620")  \
    X(csticms630, "630")  \
    X(csticms640, "640")  \
    X(csticms641, "641")  \
    X(csticms650, "650")  \
    X(csticms651, "651")  \
    X(csticms660, "660")  \
    X(csticms670, "670")  \
    X(csticms690, "690")  \
    X(csticms700, "700")  \
    X(csticms710, "710")  \
    X(csticms720, "720")  \
    X(csticms730, "730")  \
    X(csticms740, "740")  \
    X(csticms741, "741")  \
    X(csticms750, "750")  \
    X(csticms751, "751")  \
    X(csticms760, "760")  \
    X(csticms770, "770")  \
    X(csticms790, "790")  \
    X(csticms800, "800")  \
    X(csticms810, "810")  \
    X(csticms820, "820")  \
    X(csticms830, "830")  \
    X(csticms840, "840")  \
    X(csticms841, "841")  \
    X(csticms850, "850")  \
    X(csticms851, "851")  \
    X(csticms860, "860")  \
    X(csticms870, "870")  \
    X(csticms890, "890")  \
    X(sticmsSimplesNacionalTributadaComPermissaoCredito, "101")  \
    X(sticmsSimplesNacionalTributadaSemPermissaoCredito, "102")  \
    X(sticmsSimplesNacionalIsencaoPorFaixaReceitaBruta, "103")  \
    X(sticmsSimplesNacionalTributadaComPermissaoCreditoComST, "201")  \
    X(sticmsSimplesNacionalTributadaSemPermissaoCreditoComST, "202")  \
    X(sticmsSimplesNacionalIsencaoPorFaixaReceitaBrutaComST, "203")  \
    X(sticmsSimplesNacionalImune, "300")  \
    X(sticmsSimplesNacionalNaoTributada, "400")  \
    X(sticmsSimplesNacionalCobradoAnteriormentePorST, "500")  \
    X(sticmsSimplesNacionalOutros, "900")  \
    X(sticmsTributacaoMonofasicaPropriaCombustives, "002")  \
    X(sticmsTributacaoMonofasicaPropriacomRetencaoCombustiveis, "015")  \
    X(sticmsTributacaoMonofasicaRecolhimentoDiferidoCombustiveis, "053")  \
    X(sticmsTributacaoMonofasicaCombustiveisCobradoAnteriormente, "061")
FIS_EPC_ENUMERACAO(TFisCstIcms, FIS_LISTA_TFisCstIcms, fsiLevanta, "TFisCstIcms")

#define FIS_LISTA_TFisCstIpi(X)  \
    X(stipiEntradaRecuperacaoCredito, "00")  \
    X(stipiEntradaTributradaZero, "01")  \
    X(stipiEntradaIsenta, "02")  \
    X(stipiEntradaNaoTributada, "03")  \
    X(stipiEntradaImune, "04")  \
    X(stipiEntradaComSuspensao, "05")  \
    X(stipiOutrasEntradas, "49")  \
    X(stipiSaidaTributada, "50")  \
    X(stipiSaidaTributadaZero, "51")  \
    X(stipiSaidaIsenta, "52")  \
    X(stipiSaidaNaoTributada, "53")  \
    X(stipiSaidaImune, "54")  \
    X(stipiSaidaComSuspensao, "55")  \
    X(stipiOutrasSaidas, "99")  \
    X(stipiVazio, "")
FIS_EPC_ENUMERACAO(TFisCstIpi, FIS_LISTA_TFisCstIpi, fsiLevanta, "TFisCstIpi")

#define FIS_LISTA_TFisIndTipoOper(X)  \
    X(tpEntradaAquisicao, "0")  \
    X(tpSaidaPrestacao, "1")
FIS_EPC_ENUMERACAO(TFisIndTipoOper, FIS_LISTA_TFisIndTipoOper, fsiLevanta, "TFisIndTipoOper")

#define FIS_LISTA_TFisIndFrt(X)  \
    X(tfPorContaEmitente, "0")  \
    X(tfPorContaDestinatario, "1")  \
    X(tfPorContaTerceiros, "2")  \
    X(tfProprioPorContaEmitente, "3")  \
    X(tfProprioPorContaDestinatario, "4")  \
    X(tfSemCobrancaFrete, "9")  \
    X(tfNenhum, "")
FIS_EPC_ENUMERACAO(TFisIndFrt, FIS_LISTA_TFisIndFrt, fsiLevanta, "TFisIndFrt")

#define FIS_LISTA_TFisIndTpOperacaoReceita(X)  \
    X(indRepCustosDespesasEncargos, "0")  \
    X(indRepReceitaAuferida, "1")  \
    X(indRepReceitaNaoAuferida, "2")
FIS_EPC_ENUMERACAO(TFisIndTpOperacaoReceita, FIS_LISTA_TFisIndTpOperacaoReceita, fsiLevanta, "TFisIndTpOperacaoReceita")

#define FIS_LISTA_TFisIdentBemImob(X)  \
    X(iocEdificacoesBenfeitorias, "01")  \
    X(iocInstalacoes, "03")  \
    X(iocMaquinas, "04")  \
    X(iocEquipamentos, "05")  \
    X(iocVeiculos, "06")  \
    X(iocOutros, "99")
FIS_EPC_ENUMERACAO(TFisIdentBemImob, FIS_LISTA_TFisIdentBemImob, fsiVazio, "TFisIdentBemImob")

#define FIS_LISTA_TFisIndUtilBemImob(X)  \
    X(ubiProducaoBensDestinadosVenda, "1")  \
    X(ubiPrestacaoServicos, "2")  \
    X(ubiLocacaoTerceiros, "3")  \
    X(ubiOutros, "9")
FIS_EPC_ENUMERACAO(TFisIndUtilBemImob, FIS_LISTA_TFisIndUtilBemImob, fsiVazio, "TFisIndUtilBemImob")

#define FIS_LISTA_TFisIndNrParc(X)  \
    X(inrIntegral, "1")  \
    X(inr12Meses, "2")  \
    X(inr24Meses, "3")  \
    X(inr48Meses, "4")  \
    X(inr6Meses, "5")  \
    X(inrOutra, "9")
FIS_EPC_ENUMERACAO(TFisIndNrParc, FIS_LISTA_TFisIndNrParc, fsiVazio, "TFisIndNrParc")

#define FIS_LISTA_TFisIndAJ(X)  \
    X(indAjReducao, "0")  \
    X(indAjAcressimo, "1")
FIS_EPC_ENUMERACAO(TFisIndAJ, FIS_LISTA_TFisIndAJ, fsiLevanta, "TFisIndAJ")

#define FIS_LISTA_TFisCodCont(X)  \
    X(ccNaoAcumAliqBasica, "01")  \
    X(ccNaoAcumAliqDiferenciada, "02")  \
    X(ccNaoAcumAliqUnidProduto, "03")  \
    X(ccNaoAcumAliqBasicaAtivImobiliaria, "04")  \
    X(ccApuradaPorST, "31")  \
    X(ccApuradaPorSTManaus, "32")  \
    X(ccAcumAliqBasica, "51")  \
    X(ccAcumAliqDiferenciada, "52")  \
    X(ccAcumAliqUnidProduto, "53")  \
    X(ccAcumAliqBasicaAtivImobiliaria, "54")  \
    X(ccApuradaAtivImobiliaria, "70")  \
    X(ccApuradaSCPNaoCumulativa, "71")  \
    X(ccApuradaSCPCumulativa, "72")  \
    X(ccPISPasepSalarios, "99")
FIS_EPC_ENUMERACAO(TFisCodCont, FIS_LISTA_TFisCodCont, fsiLevanta, "TFisCodCont")

#define FIS_LISTA_TFisIndTipCoop(X)  \
    X(itcProdAgropecuaria, "01")  \
    X(itcConsumo, "02")  \
    X(itcCredito, "03")  \
    X(itcEletRural, "04")  \
    X(itcTransCargas, "05")  \
    X(itcMedicos, "06")  \
    X(itcOutras, "99")
FIS_EPC_ENUMERACAO(TFisIndTipCoop, FIS_LISTA_TFisIndTipCoop, fsiLevanta, "TFisIndTipCoop")

#define FIS_LISTA_TFisTabCodAjBaseCalcContrib(X)  \
    X(tcaVendasCanceladas, "01")  \
    X(tcaDevolucoesVendas, "02")  \
    X(tcaICMSaRecolher, "21")  \
    X(tcaICMSDestacado, "25")  \
    X(tcaOutrVlrsDecJudicial, "41")  \
    X(tcaOutrVlrsSemDecJudicial, "42")
FIS_EPC_ENUMERACAO(TFisTabCodAjBaseCalcContrib, FIS_LISTA_TFisTabCodAjBaseCalcContrib, fsiLevanta, "TFisTabCodAjBaseCalcContrib")

#define FIS_LISTA_TFisIndicadorApropAjuste(X)  \
    X(iaaRefPisCofins, "01")  \
    X(iaaUnicaPISPasep, "02")  \
    X(iaaRefUnicaCofins, "03")
FIS_EPC_ENUMERACAO(TFisIndicadorApropAjuste, FIS_LISTA_TFisIndicadorApropAjuste, fsiLevanta, "TFisIndicadorApropAjuste")

#define FIS_LISTA_TFisIndEscrituracao(X)  \
    X(IndEscriConsolidado, "1")  \
    X(IndEscriIndividualizado, "2")
FIS_EPC_ENUMERACAO(TFisIndEscrituracao, FIS_LISTA_TFisIndEscrituracao, fsiLevanta, "TFisIndEscrituracao")

#define FIS_LISTA_TFisEmitente(X)  \
    X(edEmissaoPropria, "0")  \
    X(edTerceiros, "1")
FIS_EPC_ENUMERACAO(TFisEmitente, FIS_LISTA_TFisEmitente, fsiLevanta, "TFisEmitente")

#define FIS_LISTA_TFisDoctoImporta(X)  \
    X(diImportacao, "0")  \
    X(diSimplificadaImport, "1")
FIS_EPC_ENUMERACAO(TFisDoctoImporta, FIS_LISTA_TFisDoctoImporta, fsiLevanta, "TFisDoctoImporta")

#define FIS_LISTA_TFisIndMovFisica(X)  \
    X(mfSim, "0")  \
    X(mfNao, "1")
FIS_EPC_ENUMERACAO(TFisIndMovFisica, FIS_LISTA_TFisIndMovFisica, fsiLevanta, "TFisIndMovFisica")

#define FIS_LISTA_TFisApuracaoIPI(X)  \
    X(iaMensal, "0")  \
    X(iaDecendial, "1")  \
    X(iaVazio, "")
FIS_EPC_ENUMERACAO(TFisApuracaoIPI, FIS_LISTA_TFisApuracaoIPI, fsiLevanta, "TFisApuracaoIPI")

#define FIS_LISTA_TFisNaturezaFrtContratado(X)  \
    X(nfcVendaOnusEstVendedor, "0")  \
    X(nfcVendaOnusAdquirente, "1")  \
    X(nfcCompraGeraCred, "2")  \
    X(nfcCompraNaoGeraCred, "3")  \
    X(nfcTransfAcabadosPJ, "4")  \
    X(nfcTransfNaoAcabadosPJ, "5")  \
    X(nfcOutras, "9")
FIS_EPC_ENUMERACAO(TFisNaturezaFrtContratado, FIS_LISTA_TFisNaturezaFrtContratado, fsiLevanta, "TFisNaturezaFrtContratado")

#define FIS_LISTA_TFisIndRec(X)  \
    X(irPropServPrestados, "0")  \
    X(irPropCobDebitos, "1")  \
    X(irPropServPrePagAnterior, "2")  \
    X(irPropServPrePagAtual, "3")  \
    X(irPropServOutrosComunicacao, "4")  \
    X(irCFaturamento, "5")  \
    X(irServAFaturar, "6")  \
    X(irNaoAcumulativa, "7")  \
    X(irTerceiros, "8")  \
    X(irOutras, "9")
FIS_EPC_ENUMERACAO(TFisIndRec, FIS_LISTA_TFisIndRec, fsiLevanta, "TFisIndRec")

#define FIS_LISTA_TFisInd_Rec(X)  \
    X(crCliente, "01")  \
    X(crAdministradora, "02")  \
    X(crTituloDeCredito, "03")  \
    X(crDocumentoFiscal, "04")  \
    X(crItemVendido, "05")  \
    X(crOutros, "99")
FIS_EPC_ENUMERACAO(TFisInd_Rec, FIS_LISTA_TFisInd_Rec, fsiLevanta, "TFisInd_Rec")

#define FIS_LISTA_TFisIndNatRetFonte(X)  \
    X(indRetOrgAutarquiasFundFederais, "01")  \
    X(indRetEntAdmPublicaFederal, "02")  \
    X(indRetPesJuridicasDireitoPri, "03")  \
    X(indRecolhimentoSociedadeCoop, "04")  \
    X(indRetFabricanteMaqVeiculos, "05")  \
    X(indOutrasRetencoes, "99")
FIS_EPC_ENUMERACAO(TFisIndNatRetFonte, FIS_LISTA_TFisIndNatRetFonte, fsiLevanta, "TFisIndNatRetFonte")

#define FIS_LISTA_TFisIndOrigemDiversas(X)  \
    X(indCredPreMed, "01")  \
    X(indCredAdmRegCumulativoBeb, "02")  \
    X(indContribSTZFM, "03")  \
    X(indSTNaoOCFatoGeradorPres, "04")  \
    X(indOutrasDeducoes, "99")
FIS_EPC_ENUMERACAO(TFisIndOrigemDiversas, FIS_LISTA_TFisIndOrigemDiversas, fsiLevanta, "TFisIndOrigemDiversas")

#define FIS_LISTA_TFisIndNatDeducao(X)  \
    X(indNaoAcumulativa, "0")  \
    X(indAcumulativa, "1")
FIS_EPC_ENUMERACAO(TFisIndNatDeducao, FIS_LISTA_TFisIndNatDeducao, fsiLevanta, "TFisIndNatDeducao")

#define FIS_LISTA_TFisCodCred(X)  \
    X(ccRTMIAliqBasica, "101")  \
    X(ccRTMIAliqDiferenciada, "102")  \
    X(ccRTMIAliqUnidProduto, "103")  \
    X(ccRTMIEstAbertura, "104")  \
    X(ccRTMIAquiEmbalagem, "105")  \
    X(ccRTMIPreAgroindustria, "106")  \
    X(ccRTMIImportacao, "108")  \
    X(ccRTMIAtivImobiliaria, "109")  \
    X(ccRTMIOutros, "199")  \
    X(ccRNTMIAliqBasica, "201")  \
    X(ccRNTMIAliqDiferenciada, "202")  \
    X(ccRNTMIAliqUnidProduto, "203")  \
    X(ccRNTMIEstAbertura, "204")  \
    X(ccRNTMIAquiEmbalagem, "205")  \
    X(ccRNTMIPreAgroindustria, "206")  \
    X(ccRNTMIImportacao, "208")  \
    X(ccRNTMIOutros, "299")  \
    X(ccREAliqBasica, "301")  \
    X(ccREAliqDiferenciada, "302")  \
    X(ccREAliqUnidProduto, "303")  \
    X(ccREEstAbertura, "304")  \
    X(ccREAquiEmbalagem, "305")  \
    X(ccREPreAgroindustria, "306")  \
    X(ccREPreAgroindustriaPCR, "307")  \
    X(ccREImportacao, "308")  \
    X(ccREOutros, "399")
FIS_EPC_ENUMERACAO(TFisCodCred, FIS_LISTA_TFisCodCred, fsiLevanta, "TFisCodCred")

#define FIS_LISTA_TFisIndCredOri(X)  \
    X(icoOperProprias, "0")  \
    X(icoEvenFusaoCisao, "1")
FIS_EPC_ENUMERACAO(TFisIndCredOri, FIS_LISTA_TFisIndCredOri, fsiLevanta, "TFisIndCredOri")

#define FIS_LISTA_TFisIndDescCred(X)  \
    X(idcTotal, "0")  \
    X(idcParcial, "1")
FIS_EPC_ENUMERACAO(TFisIndDescCred, FIS_LISTA_TFisIndDescCred, fsiLevanta, "TFisIndDescCred")

#define FIS_LISTA_TFisCodAj(X)  \
    X(codAjAcaoJudicial, "01")  \
    X(codAjProAdministrativo, "02")  \
    X(codAjLegTributaria, "03")  \
    X(codAjEspRTI, "04")  \
    X(codAjOutrasSituacaoes, "05")  \
    X(codAjEstorno, "06")  \
    X(codAjCPRBAdocaoRegCaixa, "")  \
    X(codAjCPRBDiferValRecPer, "")  \
    X(codAjCPRBAdicValDifPerAnt, "")
FIS_EPC_ENUMERACAO(TFisCodAj, FIS_LISTA_TFisCodAj, fsiLevanta, "TFisCodAj")

#define FIS_LISTA_TFisNatCredDesc(X)  \
    X(ncdAliqBasica, "01")  \
    X(ncdAliqDiferenciada, "02")  \
    X(ncdAliqUnidProduto, "03")  \
    X(ncdPresAgroindustria, "04")
FIS_EPC_ENUMERACAO(TFisNatCredDesc, FIS_LISTA_TFisNatCredDesc, fsiLevanta, "TFisNatCredDesc")

// The opening record of every block (0001, A001 ... 9001).
struct TOpenBlocos {
    // A fresh opening record declares that the block has data, code "0". A block without data
    // needs imSemDados, whose code is the "1" in "|P001|1|". The virtual destructor lets a derived
    // record such as TRegistroP001 be destroyed through a pointer to this base.
    TFisIndMov FIND_MOV = imComDados;
    virtual ~TOpenBlocos() = default;
};

// The named converters of the model. Those of the layout version, 1900's
// situation, the contribution code, the cooperative kind, the base
// adjustment code and the adjustment appropriation raise on a value outside
// their enumeration; those of the fixed-asset identification and use and of
// the instalment count give an empty code.
QString CodVerToStr(TFisVersaoLeiauteSPEDContribuicoes valor);
// Nine members whose codes are their ordinals in two digits, from "00" to "08". The value 9
// raises, and there is no member for a blank field.
QString CodSitToStr(TFisCodSit valor);
// A shorter list than TFisCodSit, with other positions: csfCancelado has ordinal 1 and code "02",
// while ordinal 2 gives "99". Casting from one type to the other changes the meaning.
QString CodSitFToStr(TFisCodSitF valor);
// The blank member comes first, so a value set to zero writes an empty field, and ordinals 1 to 18
// match codes "01" to "18". Putting a member before bccVazio would break both.
QString NatBcCredToStr(TFisNatBcCred valor);
// The blank member is last here, at ordinal 2. A value set to zero therefore writes "0", the
// domestic market, and a blank field has to be asked for with opcVazio.
QString IndOrigCredToStr(TFisIndOrigCred valor);
// Ordinals 0, 1 and 2 give "1", "3" and "9", and opNenhum gives the blank field. A value of 9 is
// outside the list and raises.
QString OrigemProcessoToStr(TFisOrigemProcesso valor);
// The codes have gaps, so position and code part early: ordinal 8 gives "09" and ordinal 9 gives
// "49". A value set to zero writes "01"; the blank is stpisNenhum, at the end.
QString CstPisToStr(TFisCstPis valor);
// Gives the same codes as CstPisToStr at the same ordinals, because both lists expand one shared
// macro. The types stay distinct, so a PIS value is not accepted here without a cast.
QString CstCofinsToStr(TFisCstCofins valor);
// A reduced list with its own positions: ordinal 1 gives "06" here but "02" in TFisCstPis. Values
// must be mapped by member, not cast between the types.
QString CstPisCofinsToStr(TFisCstPisCofins valor);
// A code does not always identify its member: "300", "400" and "500" each belong both to a csticms
// member and to a Simples Nacional one. Later entries such as "002" stand at the end, so ordinals
// do not follow numeric order. Zero is sticmsNenhum, a blank field.
QString CstIcmsToStr(TFisCstIcms valor);
// Ordinals match the codes only from "00" to "05"; ordinal 6 gives "49". A value set to zero
// writes "00", and the blank is stipiVazio, the last member.
QString CstIpiToStr(TFisCstIpi valor);
// Entries give "0" and exits "1". The list has no blank member, so an operation of unknown
// direction cannot be written through this function.
QString IndTipoOperToStr(TFisIndTipoOper valor);
// Ordinals 0 to 4 equal their codes, but "9" is ordinal 5 and the blank is ordinal 6. Casting the
// number 9 raises instead of giving tfSemCobrancaFrete.
QString IndFrtToStr(TFisIndFrt valor);
// The three ordinals equal their codes "0" to "2". The value 3 raises, and no member gives a
// blank.
QString IndTpOperacaoReceitaToStr(TFisIndTpOperacaoReceita valor);
// Code "02" is not in the list, so ordinal 1 already gives "03". An invalid value leaves the field
// blank without any error, so a caller that needs the field filled must test the result.
QString IdentBemImobToStr(TFisIdentBemImob valor);
// Codes run one ahead of the ordinals, "1" to "3", and then jump to "9" for ubiOutros at ordinal
// 3. The value 4 gives an empty code.
QString IndUtilBemImobToStr(TFisIndUtilBemImob valor);
// The code is not a number of months: inr12Meses gives "2" and inr6Meses gives "5". The list is
// not sorted by duration either, so comparing members says nothing about which term is longer.
QString IndNrParcToStr(TFisIndNrParc valor);
// Reductions give "0" and increases "1". P210 keeps its fIND_AJ as text, so this result fits
// there, while the enumeration itself does not.
QString IndAJToStr(TFisIndAJ valor);
// Fourteen members in groups of codes: ordinal 3 gives "04", ordinal 4 gives "31" and ordinal 13
// gives "99". A value set to zero writes "01", as there is no blank member.
QString CodContToStr(TFisCodCont valor);
// Codes are one ahead of the ordinals up to "06"; itcOutras, ordinal 6, gives "99".
QString IndTipCoopToStr(TFisIndTipCoop valor);
// Codes come in separate groups, so ordinal 1 gives "02" and ordinal 2 gives "21". The value 6 is
// past the last member and raises.
QString TabCodAjBaseCalcToStr(TFisTabCodAjBaseCalcContrib valor);
// Each code is the ordinal plus one in two digits, so iaaRefPisCofins, ordinal 0, gives "01".
// Casting the code's own number would select the next member, and 3 would raise.
QString IndicadorApropAjusteToStr(TFisIndicadorApropAjuste valor);

}  // namespace fiscal::sped
