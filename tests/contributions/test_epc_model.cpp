// The EFD-Contribuições record model: a record's line built from its field
// table, the owning lists with their lookups, and the block-writer pattern on
// a small block of three levels.
#include "fis_epc_bloco_0.h"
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

TEST(EpcLists, NewAppendsInOrderAndAnIndexOutsideRaises)
{
    TRegistro0190List lista;
    lista.New().FUNID = "UN";
    lista.New().FUNID = "KG";
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista[0].FUNID, "UN");
    EXPECT_EQ(lista.Last().FUNID, "KG");
    TRegistro0190& primeiro = lista[0];
    for (int i = 0; i < 100; ++i) lista.New();
    EXPECT_EQ(&primeiro, &lista[0]);  // the items stay where they are

    EXPECT_EQ(erroDe([&] { lista.GetItem(102); }), "Índice da lista fora dos limites (102)");
    EXPECT_EQ(erroDe([&] { lista.GetItem(-1); }), "Índice da lista fora dos limites (-1)");
    TRegistro0500List vazia;
    EXPECT_EQ(erroDe([&] { vazia.Last(); }), "Índice da lista fora dos limites (-1)");
}

TEST(EpcLists, ParticipantByCnpjCpfOrCode)
{
    TRegistro0150List lista;
    TRegistro0150& empresa = lista.New();
    empresa.FCOD_PART = "C1";
    empresa.FCNPJ = "11222333000181";
    TRegistro0150& pessoa = lista.New();
    pessoa.FCOD_PART = "12345678901234";  // a code as long as a CNPJ
    pessoa.FCPF = "12345678909";

    EXPECT_TRUE(lista.LocalizaRegistro("11222333000181"));
    EXPECT_TRUE(lista.LocalizaRegistro("12345678909"));
    EXPECT_TRUE(lista.LocalizaRegistro("C1"));
    // A 14-character value is a CNPJ, never a code; the match is exact.
    EXPECT_FALSE(lista.LocalizaRegistro("12345678901234"));
    EXPECT_FALSE(lista.LocalizaRegistro("1122233300018"));
    EXPECT_FALSE(lista.LocalizaRegistro("c1"));
    EXPECT_FALSE(lista.LocalizaRegistro("C2"));

    // A participant added after a lookup is found by the next one.
    lista.New().FCOD_PART = "C2";
    EXPECT_TRUE(lista.LocalizaRegistro("C2"));
    lista.Clear();
    EXPECT_FALSE(lista.LocalizaRegistro("C1"));
}

TEST(EpcLists, TheOtherLookupsByTheirKeys)
{
    TRegistro0190List unidades;
    TRegistro0200List itens;
    TRegistro0400List naturezas;
    TRegistro0500List contas;
    EXPECT_FALSE(itens.LocalizaRegistro("P1"));
    unidades.New().FUNID = "UN";
    itens.New().FCOD_ITEM = "P1";
    naturezas.New().FCOD_NAT = "VENDA";
    contas.New().FCOD_CTA = "1.1.01";
    EXPECT_TRUE(unidades.LocalizaRegistro("UN"));
    EXPECT_FALSE(unidades.LocalizaRegistro("KG"));
    EXPECT_TRUE(itens.LocalizaRegistro("P1"));
    EXPECT_FALSE(itens.LocalizaRegistro("P"));
    EXPECT_TRUE(naturezas.LocalizaRegistro("VENDA"));
    EXPECT_TRUE(contas.LocalizaRegistro("1.1.01"));
    EXPECT_FALSE(contas.LocalizaRegistro("1.1.01 "));

    // A month of many participants: each looked up before it is added.
    TRegistro0150List participantes;
    for (int i = 0; i < 20000; ++i) {
        const QString codigo = QString::number(i);
        ASSERT_FALSE(participantes.LocalizaRegistro(codigo));
        participantes.New().FCOD_PART = codigo;
    }
    EXPECT_TRUE(participantes.LocalizaRegistro("19999"));
}

}  // namespace
