/*
 * Supplies the non-template half of the code conversion: the error's constructor, the one function
 * that raises it for a bad value, and a plain named function for each enumeration that callers
 * convert by name. Each named function passes its argument to FisCodigoToStr, which picks the
 * table from the argument's type and comes back to FisValorInvalido when that table's policy is to
 * raise.
 */
#include "fis_epc_blocos.h"

namespace fiscal::sped {

// The text is stored twice: as UTF-8 for what(), since toStdString encodes that way, and unchanged
// as a QString for message().
EFisEPCErro::EFisEPCErro(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

void FisValorInvalido(const char* nome)
{
    // A bad TFisIndAJ ends the message with "TFisIndAJ"; a bad layout version ends it with
    // "TFisCodVer", the short name in its table.
    throw EFisEPCErro(QStringLiteral("Valor informado inválido para ser convertido em ") + QString::fromLatin1(nome));
}

QString CodVerToStr(TFisVersaoLeiauteSPEDContribuicoes valor) { return FisCodigoToStr(valor); }
QString CodSitToStr(TFisCodSit valor) { return FisCodigoToStr(valor); }
QString CodSitFToStr(TFisCodSitF valor) { return FisCodigoToStr(valor); }
QString NatBcCredToStr(TFisNatBcCred valor) { return FisCodigoToStr(valor); }
QString IndOrigCredToStr(TFisIndOrigCred valor) { return FisCodigoToStr(valor); }
QString OrigemProcessoToStr(TFisOrigemProcesso valor) { return FisCodigoToStr(valor); }
QString CstPisToStr(TFisCstPis valor) { return FisCodigoToStr(valor); }
QString CstCofinsToStr(TFisCstCofins valor) { return FisCodigoToStr(valor); }
QString CstPisCofinsToStr(TFisCstPisCofins valor) { return FisCodigoToStr(valor); }
QString CstIcmsToStr(TFisCstIcms valor) { return FisCodigoToStr(valor); }
QString CstIpiToStr(TFisCstIpi valor) { return FisCodigoToStr(valor); }
QString IndTipoOperToStr(TFisIndTipoOper valor) { return FisCodigoToStr(valor); }
QString IndFrtToStr(TFisIndFrt valor) { return FisCodigoToStr(valor); }
QString IndTpOperacaoReceitaToStr(TFisIndTpOperacaoReceita valor) { return FisCodigoToStr(valor); }
QString IdentBemImobToStr(TFisIdentBemImob valor) { return FisCodigoToStr(valor); }
QString IndUtilBemImobToStr(TFisIndUtilBemImob valor) { return FisCodigoToStr(valor); }
QString IndNrParcToStr(TFisIndNrParc valor) { return FisCodigoToStr(valor); }
QString IndAJToStr(TFisIndAJ valor) { return FisCodigoToStr(valor); }
QString CodContToStr(TFisCodCont valor) { return FisCodigoToStr(valor); }
QString IndTipCoopToStr(TFisIndTipCoop valor) { return FisCodigoToStr(valor); }
QString TabCodAjBaseCalcToStr(TFisTabCodAjBaseCalcContrib valor) { return FisCodigoToStr(valor); }
QString IndicadorApropAjusteToStr(TFisIndicadorApropAjuste valor) { return FisCodigoToStr(valor); }

}  // namespace fiscal::sped
