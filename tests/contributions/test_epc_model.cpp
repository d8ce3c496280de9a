// The EFD-Contribuições record model: a record's line built from its field
// table, the owning lists with their lookups, and the block-writer pattern on
// a small block of three levels.
#include "fis_epc_bloco.h"
#include "fis_epc_bloco_0.h"
#include "fis_txt_utils.h"
#include "fis_epc_campos.h"
#include "epc_teste.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace fiscal;
using namespace fiscal::sped;
using namespace fiscal::sped::teste;

namespace {

// A register with one field of every kind and fill.
struct TRegistroCampos {
    QString fCNPJ;
    QString fNOME;
    std::int32_t fCOD_MUN = 0;
    Currency fVL_DOC;
    Currency fVL_DESC;
    double fQTD = 0;
    // The three variants cover different states in the line test: this one stays unassigned, fALIQ
    // gets a number and fVL_RET is set to Null.
    TFisVariant fVL_BC;
    TFisVariant fALIQ;
    TFisVariant fVL_RET;
    QDate fDT_DOC;
    QDate fDT_EXE;
    TFisIndOper fIND_OPER = itoContratado;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
};

// The order of the entries is the order of the fields in the line. The tests also pick entries by
// position (3 is VL_DOC, 6 is VL_BC, 12 is CST_PIS), so an entry added in the middle changes what
// they look at.
const TFisCampos<TRegistroCampos>& camposTeste()
{
    using R = TRegistroCampos;
    // The table is static because a reference to it is returned; it is built on the first call and
    // shared from then on.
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
    // Three digits for a field of 14: the expected line shows the zeros added on the left. The
    // blanks around the name below are expected to disappear.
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
    // Fields left alone show their empty forms. VL_DESC is zero and its table entry asks for the
    // null form, so it is blank; VL_BC is an unassigned variant and gives 0,00; VL_RET is Null and
    // is blank; the unset DT_EXE and the empty CST_PIS are blank too.
    EXPECT_EQ(w.Conteudo()[0], "|X100|00000000000123|Ana|3550308|1234,50||1,500|0,00|1,6500||05032024||1||");

    const TFisCampos<TRegistroCampos>& c = camposTeste();
    // What a field stores and how it is filled are separate. CampoMoeda on a variant member gives
    // tcVariante with the money fill, while on a Currency member it gives tcMoeda.
    EXPECT_EQ(c[6].Tipo, tcVariante);
    EXPECT_EQ(c[6].Preenchimento, fpMoeda);
    EXPECT_EQ(c[3].Tipo, tcMoeda);
    EXPECT_EQ(c[12].Tipo, tcCodigo);
}

TEST(EpcFields, AVariantReadAsANumber)
{
    TFisTXTClass w;
    comoOComponente(w);
    // The field is written on its own, without a whole line. It gets its own table entry as the
    // last argument, and the result has only the leading delimiter.
    const TFisCampo<TRegistroCampos>& vlBc = camposTeste()[6];
    TRegistroCampos r;
    // Under the money fill an unassigned variant counts as zero, 12.345 rounds to 12,35 and text
    // is accepted when it reads as a number with a decimal comma.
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
    // Null is not the same as unassigned here: it raises and names the field. The line test
    // accepts a Null in VL_RET because that field uses another fill, CampoVLFill.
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
    // Callers keep the reference that New returns while they add more records. The hundred
    // additions would show a list that moves its items when it grows.
    TRegistro0190& primeiro = lista[0];
    for (int i = 0; i < 100; ++i) lista.New();
    EXPECT_EQ(&primeiro, &lista[0]);  // the items stay where they are

    // The list now has 102 entries, with valid indexes 0 to 101, so 102 is the first one outside.
    EXPECT_EQ(erroDe([&] { lista.GetItem(102); }), "Índice da lista fora dos limites (102)");
    EXPECT_EQ(erroDe([&] { lista.GetItem(-1); }), "Índice da lista fora dos limites (-1)");
    TRegistro0500List vazia;
    // Last asks for index Count() - 1, which is -1 for an empty list. That is why a missing parent
    // shows up as this same message in the block tests below.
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
    // One digit short of the company's CNPJ: a beginning of a key is not a match.
    EXPECT_FALSE(lista.LocalizaRegistro("1122233300018"));
    EXPECT_FALSE(lista.LocalizaRegistro("c1"));
    EXPECT_FALSE(lista.LocalizaRegistro("C2"));

    // A participant added after a lookup is found by the next one.
    lista.New().FCOD_PART = "C2";
    EXPECT_TRUE(lista.LocalizaRegistro("C2"));
    // Clear has to drop whatever the lookups remember along with the entries, or C1 would still be
    // found.
    lista.Clear();
    EXPECT_FALSE(lista.LocalizaRegistro("C1"));
}

TEST(EpcLists, TheOtherLookupsByTheirKeys)
{
    TRegistro0190List unidades;
    TRegistro0200List itens;
    TRegistro0400List naturezas;
    TRegistro0500List contas;
    // Asked while the list is empty and asked again once P1 is there: the first negative answer
    // must not be kept.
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
    // The blank at the end counts, as keys are compared without trimming.
    EXPECT_FALSE(contas.LocalizaRegistro("1.1.01 "));

    // A month of many participants: each looked up before it is added.
    TRegistro0150List participantes;
    // Lookups and additions alternate, so a search through the whole list would need close to 200
    // million comparisons (20000 * 19999 / 2). The code is assigned only after New has returned,
    // so a key noted inside New would still be empty.
    for (int i = 0; i < 20000; ++i) {
        const QString codigo = QString::number(i);
        ASSERT_FALSE(participantes.LocalizaRegistro(codigo));
        participantes.New().FCOD_PART = codigo;
    }
    EXPECT_TRUE(participantes.LocalizaRegistro("19999"));
}

// A small block of the same pattern: T001 owns T010 entries, each T010 its
// T100 documents, each T100 a single T105 and its T110 and T120 lists.
struct TRegistroT105 {
    QString fOBS;
};
struct TRegistroT110 {
    QString fTXT;
};
struct TRegistroT120 {
    std::int32_t fNUM_ITEM = 0;
    Currency fVL_ITEM;
};
// T105 is held by value, so a document has exactly one and it exists even when nobody filled it;
// the writer has to decide from its content whether it gets a line. T110 and T120 are lists and
// may hold none or several.
struct TRegistroT100 {
    QString fNUM_DOC;
    Currency fVL_DOC;
    TRegistroT105 FRegistroT105;
    TFisRegistroList<TRegistroT110> FRegistroT110;
    TFisRegistroList<TRegistroT120> FRegistroT120;
};
struct TRegistroT010 {
    QString fCNPJ;
    TFisRegistroList<TRegistroT100> FRegistroT100;
};
struct TRegistroT001 : TOpenBlocos {
    TFisRegistroList<TRegistroT010> FRegistroT010;
};
// The base class receives a pointer to this member as a template argument, and that is how it
// knows where the line total of the closing record belongs.
struct TRegistroT990 {
    int fQTD_LIN_T = 0;
};

// A block in the style of the real ones, used to test the base class. The base writes T001 and
// T990, keeps the counters and holds the tree in FRegistroX001; this class adds the methods that
// fill the tree and WriteRegistrosDoBloco, which walks it.
class TBloco_T : public TFisBlocoEPC<TRegistroT001, TRegistroT990, &TRegistroT990::fQTD_LIN_T> {
public:
    // The names passed to the base are the records it counts, in the order Contadores lists them.
    // Asking for a name that is not among them, such as T200, raises.
    explicit TBloco_T(bool Incremental)
        : TFisBlocoEPC("T", {"T010", "T100", "T105", "T110", "T120"}, Incremental), FIncremental(Incremental)
    {
        comoOComponente(*this);
    }

    TRegistroT010& RegistroT010New() { return FRegistroX001->FRegistroT010.New(); }
    // The new document goes under the last establishment. Last raises when there is none, before
    // anything is added.
    TRegistroT100& RegistroT100New() { return FRegistroX001->FRegistroT010.Last().FRegistroT100.New(); }
    // Unlike its neighbours this adds nothing: it returns the T105 inside the last document, so a
    // second call for the same document changes the same record.
    TRegistroT105& RegistroT105New()
    {
        return FRegistroX001->FRegistroT010.Last().FRegistroT100.Last().FRegistroT105;
    }
    TRegistroT110& RegistroT110New()
    {
        return FRegistroX001->FRegistroT010.Last().FRegistroT100.Last().FRegistroT110.New();
    }
    TRegistroT120& RegistroT120New()
    {
        return FRegistroX001->FRegistroT010.Last().FRegistroT100.Last().FRegistroT120.New();
    }

protected:
    // Writes the establishments, with their documents handed over as a callback. As filhos runs
    // right after the line of its own T010, the output is depth first.
    void WriteRegistrosDoBloco() override
    {
        using R = TRegistroT010;
        static const TFisCampos<R> campos = {CampoTexto("CNPJ", &R::fCNPJ, 14)};
        const auto filhos = [this](R& r) { WriteRegistroT100(r); };
        // The check sees the CNPJ as it was entered, before padding. So "123" is reported as such
        // although its line shows 00000000000123.
        const auto checa = [this](R& r) {
            Check(funChecaCNPJ(r.fCNPJ), "(T-010) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", r.fCNPJ);
        };
        // With WriteListaIncremental the block can be written in several passes: it writes the
        // establishments added since the last pass or, when there are none, the new documents of
        // the last one.
        if (FIncremental)
            WriteListaIncremental(FRegistroX001->FRegistroT010, "T010", campos, filhos, checa);
        else
            WriteLista(&FRegistroX001->FRegistroT010, "T010", campos, filhos, checa);
    }

private:
    void WriteRegistroT100(TRegistroT010& pai)
    {
        using R = TRegistroT100;
        static const TFisCampos<R> campos = {CampoTexto("NUM_DOC", &R::fNUM_DOC), CampoMoeda("VL_DOC", &R::fVL_DOC)};
        static const TFisCampos<TRegistroT105> campos105 = {CampoTexto("OBS", &TRegistroT105::fOBS)};
        static const TFisCampos<TRegistroT110> campos110 = {CampoTexto("TXT", &TRegistroT110::fTXT)};
        static const TFisCampos<TRegistroT120> campos120 = {CampoInteiro("NUM_ITEM", &TRegistroT120::fNUM_ITEM),
                                                            CampoMoeda("VL_ITEM", &TRegistroT120::fVL_ITEM)};
        // The order of the calls in the callback fixes the order of the lines under a document:
        // T105, then T110, then T120, whatever order they were added in. The last argument passes
        // on the incremental mode, in which the documents are freed once written.
        WriteLista(
            &pai.FRegistroT100, "T100", campos,
            [this](R& r) {
                // The condition keeps an unused T105 out of the file; a document with an empty OBS
                // gets no such line.
                WriteUnico(&r.FRegistroT105, "T105", campos105, !r.FRegistroT105.fOBS.isEmpty());
                WriteLista(&r.FRegistroT110, "T110", campos110);
                WriteLista(&r.FRegistroT120, "T120", campos120);
            },
            {}, FIncremental);
    }

    bool FIncremental;
};

Currency reais(int valor)
{
    return Currency::fromUnits(valor);
}

void documento(TBloco_T& b, const char* numero, int valor)
{
    TRegistroT100& d = b.RegistroT100New();
    d.fNUM_DOC = numero;
    d.fVL_DOC = reais(valor);
}

// Conteudo keeps growing over the passes, so a test notes its size before a pass and compares only
// what follows.
QStringList linhasDesde(const TFisTXTClass& w, int inicio)
{
    return w.Conteudo().mid(inicio);
}

TEST(EpcBlock, ListsAreWrittenDepthFirstAndCounted)
{
    TBloco_T b(false);
    QStringList erros;
    b.SetOnError([&](const QString& m) { erros << m; });
    b.RegistroT010New().fCNPJ = "11222333000181";
    documento(b, "D1", 10);
    b.RegistroT110New().fTXT = "x";
    // Added between two T110 records but expected ahead of both in the output, because the writer
    // sets the order.
    b.RegistroT105New().fOBS = "obs";
    b.RegistroT110New().fTXT = "y";
    TRegistroT120& item = b.RegistroT120New();
    item.fNUM_ITEM = 1;
    item.fVL_ITEM = reais(5);
    documento(b, "D2", 20);
    b.RegistroT120New().fNUM_ITEM = 2;
    b.RegistroT010New().fCNPJ = "123";
    documento(b, "D3", 30);

    b.WriteRegistroX001();
    b.WriteRegistroX990();
    const QStringList esperadas = {
        "|T001|0|",     "|T010|11222333000181|", "|T100|D1|10,00|", "|T105|obs|",
        "|T110|x|",     "|T110|y|",              "|T120|1|5,00|",   "|T100|D2|20,00|",
        "|T120|2|0,00|", "|T010|00000000000123|", "|T100|D3|30,00|", "|T990|12|",
    };
    EXPECT_EQ(b.Conteudo(), esperadas);
    // Ten records plus T001 and T990 make 12, so the closing line counts itself.
    EXPECT_EQ(b.QtdLinhas(), esperadas.size());
    EXPECT_EQ(b.Contador("T010"), 2);
    EXPECT_EQ(b.Contador("T100"), 3);
    EXPECT_EQ(b.Contador("T105"), 1);
    EXPECT_EQ(b.Contador("T110"), 2);
    EXPECT_EQ(b.Contador("T120"), 2);
    std::vector<QString> ordem;
    for (const TFisContador& c : b.Contadores()) ordem.push_back(c.Registro);
    EXPECT_EQ(ordem, (std::vector<QString>{"T010", "T100", "T105", "T110", "T120"}));
    // A failed check is reported and the line written all the same.
    EXPECT_EQ(erros, QStringList{"(T-010) ESTABELECIMENTO: O CNPJ \"123\" digitado é inválido!"});
    EXPECT_EQ(erroDe([&] { b.Contador("T200"); }), "O registro T200 não pertence ao bloco T.");
}

TEST(EpcBlock, ABlockWithoutDataWritesOnlyItsOpeningAndClosing)
{
    TBloco_T b(false);
    b.RegistroT010New().fCNPJ = "11222333000181";
    documento(b, "D1", 10);
    // The indicator decides against the records already in the tree: they are neither written nor
    // counted.
    b.RegistroX001New().FIND_MOV = imSemDados;
    b.WriteRegistroX001();
    b.WriteRegistroX990();
    EXPECT_EQ(b.Conteudo(), (QStringList{"|T001|1|", "|T990|2|"}));
    EXPECT_EQ(b.Contador("T010"), 0);
}

TEST(EpcBlock, ADeeperRecordWithoutItsParent)
{
    TBloco_T b(false);
    EXPECT_EQ(erroDe([&] { b.RegistroT100New(); }), "Índice da lista fora dos limites (-1)");
    b.RegistroT010New();
    EXPECT_EQ(erroDe([&] { b.RegistroT110New(); }), "Índice da lista fora dos limites (-1)");
    // The failed call left the establishment without a half-made document.
    EXPECT_EQ(b.RegistroX001().FRegistroT010[0].FRegistroT100.Count(), 0);
    // A new record goes under the last parent of every level.
    b.RegistroT010New();
    documento(b, "D9", 1);
    EXPECT_EQ(b.RegistroX001().FRegistroT010[0].FRegistroT100.Count(), 0);
    EXPECT_EQ(b.RegistroX001().FRegistroT010[1].FRegistroT100.Count(), 1);
    // RegistroX001New returns the existing opening record and does not replace it, so the
    // indicator can be changed after the tree has been filled.
    EXPECT_EQ(&b.RegistroX001New(), &b.RegistroX001());

    // The records of block 0 check their parent and name it.
    TFisRegistroList<TRegistro0200> itens;
    // The same situation as the bare index error above, but FisUltimoPai receives both record
    // names and can say which parent is missing.
    EXPECT_EQ(erroDe([&] { FisUltimoPai(itens, "0205", "0200"); }),
              "O registro 0205 deve ser filho do registro 0200, e não existe nenhum 0200 pai!");
    itens.New().FCOD_ITEM = "P1";
    EXPECT_EQ(FisUltimoPai(itens, "0205", "0200").FCOD_ITEM, "P1");

    // The record is created on the first call and the same one is returned afterwards, so values
    // already set in it are kept.
    std::unique_ptr<TRegistroT110> sobDemanda;
    TRegistroT110& primeiro = FisSobDemanda(sobDemanda);
    EXPECT_EQ(&FisSobDemanda(sobDemanda), &primeiro);
}

TEST(EpcBlock, IncrementalPassesWriteOnlyWhatWasAdded)
{
    TBloco_T b(true);
    b.RegistroT010New().fCNPJ = "11222333000181";
    documento(b, "D1", 10);
    b.RegistroT110New().fTXT = "x";
    b.WriteRegistroX001();
    EXPECT_EQ(b.Conteudo(), (QStringList{"|T001|0|", "|T010|11222333000181|", "|T100|D1|10,00|", "|T110|x|"}));
    // The written documents are freed; the establishments stay.
    EXPECT_EQ(b.RegistroX001().FRegistroT010[0].FRegistroT100.Count(), 0);

    int inicio = b.Conteudo().size();
    // Two establishments in a single pass: both are written with their own documents, while the
    // first establishment, already in the file, is not repeated.
    b.RegistroT010New().fCNPJ = "22";
    documento(b, "D2", 20);
    b.RegistroT010New().fCNPJ = "33";
    documento(b, "D3", 30);
    b.WriteRegistroX001();
    EXPECT_EQ(linhasDesde(b, inicio), (QStringList{"|T010|00000000000022|", "|T100|D2|20,00|",
                                                   "|T010|00000000000033|", "|T100|D3|30,00|"}));
    EXPECT_EQ(b.Contador("T010"), 3);

    // No new establishment: the new documents of the last one.
    inicio = b.Conteudo().size();
    // The document hangs under establishment 33, whose T010 line is already out, so only the T100
    // line follows it.
    documento(b, "D4", 40);
    b.WriteRegistroX001();
    EXPECT_EQ(linhasDesde(b, inicio), QStringList{"|T100|D4|40,00|"});

    b.WriteRegistroX990();
    // The passes wrote 4, 4 and 1 lines, and the closing line makes 10.
    EXPECT_EQ(b.Conteudo().last(), "|T990|10|");
    EXPECT_EQ(b.QtdLinhas(), b.Conteudo().size());
    EXPECT_EQ(b.Contador("T010"), 3);
    // The counters add up over the passes; they cannot be read from the tree, where the written
    // documents are gone.
    EXPECT_EQ(b.Contador("T100"), 4);
    EXPECT_EQ(b.Contador("T110"), 1);
    EXPECT_EQ(std::count(b.Conteudo().begin(), b.Conteudo().end(), QString("|T001|0|")), 1);
}

TEST(EpcBlock, AnIncrementalBlockWithDataButNoEntry)
{
    TBloco_T b(true);
    // The indicator says there is data by default, but with no establishment there is no last one
    // whose documents could be continued, so the write raises instead of producing an empty block.
    EXPECT_EQ(erroDe([&] { b.WriteRegistroX001(); }), "Índice da lista fora dos limites (-1)");
}

TEST(EpcBlock, LimpaRegistrosStartsTheBlockAgain)
{
    TBloco_T b(false);
    b.RegistroT010New().fCNPJ = "11222333000181";
    documento(b, "D1", 10);
    // Written once as without data and once as with data, so that lines, total and counters all
    // hold something before the cleaning.
    b.RegistroX001New().FIND_MOV = imSemDados;
    b.WriteRegistroX001();
    b.RegistroX001New().FIND_MOV = imComDados;
    b.WriteRegistroX001();
    b.WriteRegistroX990();
    ASSERT_GT(b.Contador("T100"), 0);

    b.LimpaRegistros();
    EXPECT_TRUE(b.Conteudo().isEmpty());
    EXPECT_EQ(b.QtdLinhas(), 0);
    // The indicator goes back to its default too. Here it was already imComDados, set before the
    // second write.
    EXPECT_EQ(b.RegistroX001().FIND_MOV, imComDados);
    EXPECT_EQ(b.RegistroX001().FRegistroT010.Count(), 0);
    for (const TFisContador& c : b.Contadores()) EXPECT_EQ(c.Count, 0) << c.Registro.toStdString();

    // A second file counts only its own records.
    b.RegistroT010New().fCNPJ = "11222333000181";
    b.WriteRegistroX001();
    b.WriteRegistroX990();
    // A total left over from the first file would show in T990, which must say 3 for the three
    // lines of this one.
    EXPECT_EQ(b.Conteudo(), (QStringList{"|T001|0|", "|T010|11222333000181|", "|T990|3|"}));
    EXPECT_EQ(b.Contador("T010"), 1);
    EXPECT_EQ(b.Contador("T100"), 0);
}

}  // namespace
