#pragma once
// The codes of the DeSTDA declaration: every enumeration of its registers
// and the text written for each member, read from one table per
// enumeration by the member's ordinal.

#include <QString>
#include <cstddef>
#include <stdexcept>

namespace fiscal::destda {

enum TFisIndMov { imComDados, imSemDados };
enum TFisAssinante {
    asDiretor, asConsAdm, asAdministrador, asAdmGrupo, asAdmSocFiliada, asAdmJudicialPF, asAdmJudicialPJPR,
    asAdmJudicialGestor, asGestorJudicial, asProcurador, asInventariante, asLiquidante, asInterventor,
    asEmpresario, asContador, asOutros
};
enum TFisCodVer { vlVersao2000, vlVersao2001, vlVersao2010, vlVersao2100 };
enum TFisCodFin { raOriginal, raSubstituto };
enum TFisConteudoArquivo { cn30, cnNullo };
enum TFisIndEntrada { edDigitacao, edImportacaoArquivo, edAdicaoDoc_ArqTexto, edExportArquivo };
enum TFisIndDocumentos { dcGuiasInfEconFisc };
enum TFisIndExigISS { exISSSimplificado, exISSIntegral, exISSNaoObrigado };
enum TFisIndExigICMS { exICMSSimplificado, exICMSIntermediario, exICMSIntegral, exICMSNaoObrigado };
enum TFisSimNao { snSim, snNao };
enum TFisIndApresEC {
    ecCompletaEmArquivoDig, ecCompletaRegistradaPapel, ecSimplificadaEmArquivoDig, ecSimplificadaRegistradaPapel,
    ecLivroCaixaArquivoDig, ecLivroCaixaRegistradoPapel, ecNaoObrigado
};
enum TFisIndContGuias { igISS, igICMS, igSimples, igRecalcICMS, igGuiaSemDados };
enum TFisIndSitDifAnt { dfAntEntAtivoPermanente, dfAntEntUsoEConsumo, dfAntEntEncerrSemCobICMS, dfAntEntEncerrComCobICMS };
enum TFisIndOper { tpEntradaAquisicao, tpSaidaPrestacao };
enum TFisIndEmit { edEmissaoPropria, edTerceiros };
enum TFisIndTipoST { stOpSubsequentes, stOpAntecedentes, stServicosTransportes, stRefCombustiveis };
enum TFisDeLeiauteArquivos { laLFPD, laLECD };

// The code table of each enumeration, in ordinal order.
template <typename E> struct TabelaCodigos;
#define FISCAL_DESTDA_CODIGOS(E, ...)                                   \
    template <> struct TabelaCodigos<E> {                               \
        static constexpr const char* codigos[] = {__VA_ARGS__};         \
    };
FISCAL_DESTDA_CODIGOS(TFisIndMov, "0", "1")
FISCAL_DESTDA_CODIGOS(TFisAssinante, "203", "204", "205", "206", "207", "220", "222", "223", "226", "309", "312",
                      "313", "315", "801", "900", "999")
FISCAL_DESTDA_CODIGOS(TFisCodVer, "2000", "2001", "2010", "2100")
FISCAL_DESTDA_CODIGOS(TFisCodFin, "0", "1")
FISCAL_DESTDA_CODIGOS(TFisConteudoArquivo, "30", "")
FISCAL_DESTDA_CODIGOS(TFisIndEntrada, "0", "1", "2", "3")
FISCAL_DESTDA_CODIGOS(TFisIndDocumentos, "7")
FISCAL_DESTDA_CODIGOS(TFisIndExigISS, "0", "2", "9")
FISCAL_DESTDA_CODIGOS(TFisIndExigICMS, "0", "1", "2", "9")
FISCAL_DESTDA_CODIGOS(TFisSimNao, "0", "1")
FISCAL_DESTDA_CODIGOS(TFisIndApresEC, "0", "1", "2", "3", "4", "5", "9")
FISCAL_DESTDA_CODIGOS(TFisIndContGuias, "0", "1", "2", "8", "9")
FISCAL_DESTDA_CODIGOS(TFisIndSitDifAnt, "0", "1", "2", "3")
FISCAL_DESTDA_CODIGOS(TFisIndOper, "0", "1")
FISCAL_DESTDA_CODIGOS(TFisIndEmit, "0", "1")
FISCAL_DESTDA_CODIGOS(TFisIndTipoST, "0", "1", "2", "3")
FISCAL_DESTDA_CODIGOS(TFisDeLeiauteArquivos, "LFPD", "LECD")
#undef FISCAL_DESTDA_CODIGOS

// The code of a member; a value outside the enumeration is a programming
// fault and is refused rather than written as a wrong code.
template <typename E>
QString codigoDe(E value)
{
    constexpr std::size_t n = std::size(TabelaCodigos<E>::codigos);
    const auto i = static_cast<std::size_t>(value);
    if (i >= n) throw std::out_of_range("código fora da enumeração");
    return QString::fromLatin1(TabelaCodigos<E>::codigos[i]);
}

inline QString codAssinanteToStr(TFisAssinante value) { return codigoDe(value); }

// Base of the registers that open a block: whether the block has data.
class TOpenBlocos {
public:
    explicit TOpenBlocos(TFisIndMov indMov = imComDados) : IND_MOV(indMov) {}
    virtual ~TOpenBlocos() = default;
    TFisIndMov IND_MOV;
};

}  // namespace fiscal::destda
