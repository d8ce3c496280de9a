// The EFD-Contribuições record model: a record's line built from its field
// table, the owning lists with their lookups, and the block-writer pattern on
// a small block of three levels.
#include "fis_epc_campos.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace fiscal;
using namespace fiscal::sped;

namespace {

QString erroDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EFisEPCErro& e) {
        return e.message();
    } catch (const EFisTXTClassErro& e) {
        return e.message();
    }
    return "<nenhum erro>";
}

// The settings that the file component gives every block writer.
void comoOComponente(TFisTXTClass& w)
{
    w.SetDelimitador("|");
    w.SetCurMascara("#0.00");
    w.SetTrimString(true);
    w.SetReplaceDelimitador(false);
}

// A register with one field of every kind and fill.
struct TRegistroCampos {
    QString fCNPJ;
    QString fNOME;
    std::int32_t fCOD_MUN = 0;
    Currency fVL_DOC;
    Currency fVL_DESC;
    double fQTD = 0;
    TFisVariant fVL_BC;
    TFisVariant fALIQ;
    TFisVariant fVL_RET;
    QDate fDT_DOC;
    QDate fDT_EXE;
    TFisIndOper fIND_OPER = itoContratado;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
};

const TFisCampos<TRegistroCampos>& camposTeste()
{
    using R = TRegistroCampos;
    static const TFisCampos<R> campos = {
        CampoTexto("CNPJ", &R::fCNPJ, 14),       CampoTexto("NOME", &R::fNOME),
        CampoInteiro("COD_MUN", &R::fCOD_MUN, 7), CampoMoeda("VL_DOC", &R::fVL_DOC),
        CampoMoeda("VL_DESC", &R::fVL_DESC, 2, true), CampoDFill("QTD", &R::fQTD, 3),
        CampoMoeda("VL_BC", &R::fVL_BC),         CampoVDFill("ALIQ", &R::fALIQ, 4),
        CampoVLFill("VL_RET", &R::fVL_RET),      CampoData("DT_DOC", &R::fDT_DOC),
        CampoData("DT_EXE", &R::fDT_EXE),        CampoCodigo("IND_OPER", &R::fIND_OPER),
        CampoCodigo("CST_PIS", &R::fCST_PIS),
    };
    return campos;
}

TEST(EpcFields, OneLineFromTheFieldTable)
{
    TFisTXTClass w;
    comoOComponente(w);
    TRegistroCampos r;
    r.fCNPJ = "123";
    r.fNOME = "  Ana  ";
    r.fCOD_MUN = 3550308;
    r.fVL_DOC = *Currency::parse("1234.5");
    r.fQTD = 1.5;
    r.fALIQ = *Currency::parse("1.65");
    r.fVL_RET = TFisVariant::Null();
    r.fDT_DOC = QDate(2024, 3, 5);
    r.fIND_OPER = itoPrestado;
    r.fCST_PIS = stpisNenhum;
    w.Add(FisMontaLinha(w, "X100", r, camposTeste()));
    ASSERT_EQ(w.Conteudo().size(), 1);
    EXPECT_EQ(w.Conteudo()[0], "|X100|00000000000123|Ana|3550308|1234,50||1,500|0,00|1,6500||05032024||1||");

    const TFisCampos<TRegistroCampos>& c = camposTeste();
    EXPECT_EQ(c[6].Tipo, tcVariante);
    EXPECT_EQ(c[6].Preenchimento, fpMoeda);
    EXPECT_EQ(c[3].Tipo, tcMoeda);
    EXPECT_EQ(c[12].Tipo, tcCodigo);
}

TEST(EpcFields, AVariantReadAsANumber)
{
    TFisTXTClass w;
    comoOComponente(w);
    const TFisCampo<TRegistroCampos>& vlBc = camposTeste()[6];
    TRegistroCampos r;
    const std::pair<TFisVariant, const char*> casos[] = {
        {TFisVariant(), "|0,00"},
        {TFisVariant(*Currency::parse("12.345")), "|12,35"},
        {TFisVariant(2.5), "|2,50"},
        {TFisVariant("7,5"), "|7,50"},
    };
    for (const auto& [valor, esperado] : casos) {
        r.fVL_BC = valor;
        EXPECT_EQ(vlBc.Escreve(w, r, vlBc), esperado);
    }
    const QString erro = "O valor do campo VL_BC não pode ser convertido em número.";
    r.fVL_BC = TFisVariant::Null();
    EXPECT_EQ(erroDe([&] { FisMontaLinha(w, "X100", r, camposTeste()); }), erro);
    r.fVL_BC = TFisVariant("abc");
    EXPECT_EQ(erroDe([&] { vlBc.Escreve(w, r, vlBc); }), erro);
}

}  // namespace
