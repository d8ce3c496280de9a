/*
 * Holds the column tables for the sixteen record types of a 126-column Sintegra line. Each entry
 * gives a name, the first column counted from 1, the width, the kind and, in a few cases, a final
 * false that makes the reader skip the field. Within a table the fields run from column 1 to 126
 * without gap or overlap, so a changed width moves the first column of what follows. One
 * RecordLayout object wraps each table, and the accessors at the end hand out references to these
 * objects, whose addresses serve as their identity.
 */
#include "sintegra/sintegra_layout.h"

#include <array>

namespace fiscal::sintegra {

namespace {

using K = FieldKind;

// Has to stay the first entry of each table: MontaLinha writes the type code itself and goes on
// from index 1, so another field in this place would be dropped.
constexpr FieldLayout kTipo{"Tipo", 1, 2, K::Text};

// First plus width gives the next first column: CNPJ at 3 with 14 columns ends at 16, so
// InscricaoEstadual begins at 17.
constexpr FieldLayout k10[] = {
    kTipo,
    {"CNPJ", 3, 14, K::Digits},
    {"InscricaoEstadual", 17, 14, K::Text},
    {"RazaoSocial", 31, 35, K::Text},
    {"Municipio", 66, 30, K::Text},
    {"UF", 96, 2, K::Text},
    {"Fax", 98, 10, K::Digits},
    {"DataInicial", 108, 8, K::Date},
    {"DataFinal", 116, 8, K::Date},
    {"CodigoConvenio", 124, 1, K::Text},
    {"CodigoNatureza", 125, 1, K::Text},
    {"CodigoFinalidade", 126, 1, K::Text},
};

// The last entry has to end at column 126, here 115 + 12 - 1.
constexpr FieldLayout k11[] = {
    kTipo,
    {"Logradouro", 3, 34, K::Text},
    {"Numero", 37, 5, K::Digits},
    {"Complemento", 42, 22, K::Text},
    {"Bairro", 64, 15, K::Text},
    {"CEP", 79, 8, K::Digits},
    {"Contato", 87, 28, K::Text},
    {"Telefone", 115, 12, K::Digits},
};

// Columns 1 to 56 are the same as in k53, so a change to the document's key belongs in both
// tables; from column 57 on the two differ.
constexpr FieldLayout k50[] = {
    kTipo,
    {"CNPJ", 3, 14, K::Digits},
    {"InscricaoEstadual", 17, 14, K::Text},
    {"DataEmissao", 31, 8, K::Date},
    {"UF", 39, 2, K::Text},
    {"Modelo", 41, 2, K::Digits},
    {"Serie", 43, 3, K::Text},
    {"Numero", 46, 6, K::Digits},
    {"CFOP", 52, 4, K::Digits},
    {"Emitente", 56, 1, K::Text},
    {"ValorTotal", 57, 13, K::Amount},
    {"BaseICMS", 70, 13, K::Amount},
    {"ValorICMS", 83, 13, K::Amount},
    {"IsentaNaoTributada", 96, 13, K::Amount},
    {"Outras", 109, 13, K::Amount},
    {"Aliquota", 122, 4, K::Amount},
    {"Situacao", 126, 1, K::Text},
};

// There is no Modelo here, so Serie moves up to column 41 and Numero to 44, two columns before
// their places in k50. Situacao is still at 126 because Brancos fills 106 to 125.
constexpr FieldLayout k51[] = {
    kTipo,
    {"CNPJ", 3, 14, K::Digits},
    {"InscricaoEstadual", 17, 14, K::Text},
    {"DataEmissao", 31, 8, K::Date},
    {"UF", 39, 2, K::Text},
    {"Serie", 41, 3, K::Text},
    {"Numero", 44, 6, K::Digits},
    {"CFOP", 50, 4, K::Digits},
    {"ValorTotal", 54, 13, K::Amount},
    {"ValorIPI", 67, 13, K::Amount},
    {"IsentaNaoTributadaIPI", 80, 13, K::Amount},
    {"OutrasIPI", 93, 13, K::Amount},
    {"Brancos", 106, 20, K::Blank},
    {"Situacao", 126, 1, K::Text},
};

// Situacao is at column 96, not at the end of the line as in records 50, 51 and 70.
constexpr FieldLayout k53[] = {
    kTipo,
    {"CNPJ", 3, 14, K::Digits},
    {"InscricaoEstadual", 17, 14, K::Text},
    {"DataEmissao", 31, 8, K::Date},
    {"UF", 39, 2, K::Text},
    {"Modelo", 41, 2, K::Digits},
    {"Serie", 43, 3, K::Text},
    {"Numero", 46, 6, K::Digits},
    {"CFOP", 52, 4, K::Digits},
    {"Emitente", 56, 1, K::Text},
    {"BaseICMSST", 57, 13, K::Amount},
    {"ICMSRetido", 70, 13, K::Amount},
    {"DespesasAcessorias", 83, 13, K::Amount},
    {"Situacao", 96, 1, K::Text},
    {"CodigoAntecipacao", 97, 1, K::Text},
    {"Brancos", 98, 29, K::Blank},
};

// An item carries no date or state registration, so Modelo follows the CNPJ directly at column 17.
// CNPJ, Modelo, Serie and Numero are what it shares with record 50. Its amounts are 12 columns
// wide, not 13.
constexpr FieldLayout k54[] = {
    kTipo,
    {"CNPJ", 3, 14, K::Digits},
    {"Modelo", 17, 2, K::Digits},
    {"Serie", 19, 3, K::Text},
    {"Numero", 22, 6, K::Digits},
    {"CFOP", 28, 4, K::Digits},
    {"CST", 32, 3, K::Text},
    {"NumeroItem", 35, 3, K::Digits},
    {"CodigoProduto", 38, 14, K::Text},
    {"Quantidade", 52, 11, K::Digits},
    {"ValorProduto", 63, 12, K::Amount},
    {"ValorDesconto", 75, 12, K::Amount},
    {"BaseICMS", 87, 12, K::Amount},
    {"BaseICMSST", 99, 12, K::Amount},
    {"ValorIPI", 111, 12, K::Amount},
    {"Aliquota", 123, 4, K::Amount},
};

// MesAnoReferencia has six digits and no day, hence Digits: the Date fields are eight columns
// wide, and Data() converts only eight characters.
constexpr FieldLayout k55[] = {
    kTipo,
    {"CNPJ", 3, 14, K::Digits},
    {"InscricaoEstadual", 17, 14, K::Text},
    {"DataPagamento", 31, 8, K::Date},
    {"UF", 39, 2, K::Text},
    {"UFFavorecida", 41, 2, K::Text},
    {"Banco", 43, 3, K::Digits},
    {"Agencia", 46, 4, K::Digits},
    {"NumeroGNRE", 50, 20, K::Text},
    {"Valor", 70, 13, K::Amount},
    {"DataVencimento", 83, 8, K::Date},
    {"MesAnoReferencia", 91, 6, K::Digits},
    {"NumeroConvenio", 97, 30, K::Text},
};

// The three 60 tables share the type code 60 and part ways after column 3, where Subtipo stands.
constexpr FieldLayout k60M[] = {
    kTipo,
    {"Subtipo", 3, 1, K::Text},
    {"DataEmissao", 4, 8, K::Date},
    {"NumeroSerie", 12, 20, K::Text},
    {"NumeroOrdem", 32, 3, K::Digits},
    {"ModeloDocumento", 35, 2, K::Text},
    {"COOInicial", 37, 6, K::Digits},
    {"COOFinal", 43, 6, K::Digits},
    {"CRZ", 49, 6, K::Digits},
    {"CRO", 55, 3, K::Digits},
    {"VendaBruta", 58, 16, K::Amount},
    {"GrandeTotal", 74, 16, K::Amount},
    {"Brancos", 90, 37, K::Blank},
};

constexpr FieldLayout k60A[] = {
    kTipo,
    {"Subtipo", 3, 1, K::Text},
    {"DataEmissao", 4, 8, K::Date},
    {"NumeroSerie", 12, 20, K::Text},
    // A rate as four digits, or a code of four characters ("DESC", "N   ").
    {"SituacaoTributaria", 32, 4, K::Text},
    {"ValorAcumulado", 36, 12, K::Amount},
    {"Brancos", 48, 79, K::Blank},
};

// MesAno takes six columns where 60M and 60A have an eight-column date, so everything after
// Subtipo is placed differently.
constexpr FieldLayout k60R[] = {
    kTipo,
    {"Subtipo", 3, 1, K::Text},
    {"MesAno", 4, 6, K::Digits},
    {"CodigoProduto", 10, 14, K::Text},
    {"Quantidade", 24, 13, K::Digits},
    {"ValorBruto", 37, 16, K::Amount},
    {"BaseICMS", 53, 16, K::Amount},
    {"SituacaoTributaria", 69, 4, K::Text},
    {"Brancos", 73, 54, K::Blank},
};

// The two blank areas cover the columns of CNPJ and InscricaoEstadual in k50 and have different
// names because fields are looked up by name. ValorICMS is 12 wide between neighbours of 13: 84 +
// 12 = 96. The last blank is marked false, so LerLinha leaves it empty whatever the column holds.
constexpr FieldLayout k61[] = {
    kTipo,
    {"Brancos1", 3, 14, K::Blank},
    {"Brancos2", 17, 14, K::Blank},
    {"DataEmissao", 31, 8, K::Date},
    {"Modelo", 39, 2, K::Digits},
    {"Serie", 41, 3, K::Text},
    {"Subserie", 44, 2, K::Text},
    {"NumeroInicial", 46, 6, K::Digits},
    {"NumeroFinal", 52, 6, K::Digits},
    {"ValorTotal", 58, 13, K::Amount},
    {"BaseICMS", 71, 13, K::Amount},
    {"ValorICMS", 84, 12, K::Amount},
    {"IsentaNaoTributada", 96, 13, K::Amount},
    {"Outras", 109, 13, K::Amount},
    {"Aliquota", 122, 4, K::Amount},
    {"Branco", 126, 1, K::Blank, false},
};

// Serie and Subserie share the three columns that Serie has in k50, which keeps Numero at 46 and
// CFOP at 52. With no Emitente, ValorTotal starts at 56, one column earlier. No rate is stored, so
// the import has to derive it from BaseICMS and ValorICMS.
constexpr FieldLayout k70[] = {
    kTipo,
    {"CNPJ", 3, 14, K::Digits},
    {"InscricaoEstadual", 17, 14, K::Text},
    {"DataEmissao", 31, 8, K::Date},
    {"UF", 39, 2, K::Text},
    {"Modelo", 41, 2, K::Digits},
    {"Serie", 43, 1, K::Text},
    {"Subserie", 44, 2, K::Text},
    {"Numero", 46, 6, K::Digits},
    {"CFOP", 52, 4, K::Digits},
    {"ValorTotal", 56, 13, K::Amount},
    {"BaseICMS", 69, 14, K::Amount},
    {"ValorICMS", 83, 14, K::Amount},
    {"IsentaNaoTributada", 97, 14, K::Amount},
    {"Outras", 111, 14, K::Amount},
    {"ModalidadeFrete", 125, 1, K::Text},
    {"Situacao", 126, 1, K::Text},
};

// Two documents share this line, the freight document first and the invoice it carries from column
// 52 on. The suffixes Tomador and Nota keep the names apart, since a lookup by name could reach
// only one of two equal ones.
constexpr FieldLayout k71[] = {
    kTipo,
    {"CNPJTomador", 3, 14, K::Digits},
    {"InscricaoEstadualTomador", 17, 14, K::Text},
    {"DataEmissao", 31, 8, K::Date},
    {"UFTomador", 39, 2, K::Text},
    {"Modelo", 41, 2, K::Digits},
    {"Serie", 43, 1, K::Text},
    {"Subserie", 44, 2, K::Text},
    {"Numero", 46, 6, K::Digits},
    {"UFNota", 52, 2, K::Text},
    {"CNPJNota", 54, 14, K::Digits},
    {"InscricaoEstadualNota", 68, 14, K::Text},
    {"DataEmissaoNota", 82, 8, K::Date},
    {"ModeloNota", 90, 2, K::Digits},
    {"SerieNota", 92, 3, K::Text},
    {"NumeroNota", 95, 6, K::Digits},
    {"ValorTotalNota", 101, 14, K::Amount},
    {"Brancos", 115, 12, K::Blank},
};

// The trailing blanks are marked false, so they are neither cut by LerLinha nor joined by
// MontaLinha.
constexpr FieldLayout k74[] = {
    kTipo,
    {"DataInventario", 3, 8, K::Date},
    {"CodigoProduto", 11, 14, K::Text},
    {"Quantidade", 25, 13, K::Digits},
    {"ValorProduto", 38, 13, K::Amount},
    {"CodigoPosse", 51, 1, K::Text},
    {"CNPJPossuidor", 52, 14, K::Digits},
    {"InscricaoEstadualPossuidor", 66, 14, K::Text},
    {"UFPossuidor", 80, 2, K::Text},
    {"Brancos", 82, 45, K::Blank, false},
};

// The rates differ in width: AliquotaIPI and ReducaoBase have five columns, AliquotaICMS four.
constexpr FieldLayout k75[] = {
    kTipo,
    {"DataInicial", 3, 8, K::Date},
    {"DataFinal", 11, 8, K::Date},
    {"CodigoProduto", 19, 14, K::Text},
    {"CodigoNCM", 33, 8, K::Text},
    {"Descricao", 41, 53, K::Text},
    {"Unidade", 94, 6, K::Text},
    {"AliquotaIPI", 100, 5, K::Amount},
    {"AliquotaICMS", 105, 4, K::Amount},
    {"ReducaoBase", 109, 5, K::Amount},
    {"BaseICMSST", 114, 13, K::Amount},
};

// The class keeps the first pair only; the further pairs and the blanks up
// to column 125 are one area the writer fills as a whole.
constexpr FieldLayout k90[] = {
    kTipo,
    {"CNPJ", 3, 14, K::Digits},
    {"InscricaoEstadual", 17, 14, K::Text},
    {"TipoTotalizado", 31, 2, K::Text},
    {"TotalRegistros", 33, 8, K::Digits},
    {"Totais", 41, 85, K::Text, false},
    {"NumeroRegistros90", 126, 1, K::Digits},
};

// The code keeps the letter of the 60 records for error messages; the type check uses its first
// two characters.
const RecordLayout r10{"10", k10}, r11{"11", k11}, r50{"50", k50}, r51{"51", k51}, r53{"53", k53},
    r54{"54", k54}, r55{"55", k55}, r60M{"60M", k60M}, r60A{"60A", k60A}, r60R{"60R", k60R},
    r61{"61", k61}, r70{"70", k70}, r71{"71", k71}, r74{"74", k74}, r75{"75", k75}, r90{"90", k90};

// The size 16 is repeated in the array typeCodeOf fills from this list without a bounds check, so
// a new layout means raising both numbers together.
const std::array<const RecordLayout*, 16> kAll = {&r10, &r11, &r50, &r51, &r53, &r54, &r55, &r60A,
                                                  &r60M, &r60R, &r61, &r70, &r71, &r74, &r75, &r90};

}  // namespace

// Each accessor returns the same object on every call. Pass it on by reference: typeCodeOf finds a
// layout by address and throws for a copy.
const RecordLayout& layout10() { return r10; }
const RecordLayout& layout11() { return r11; }
const RecordLayout& layout50() { return r50; }
const RecordLayout& layout51() { return r51; }
const RecordLayout& layout53() { return r53; }
const RecordLayout& layout54() { return r54; }
const RecordLayout& layout55() { return r55; }
const RecordLayout& layout60M() { return r60M; }
const RecordLayout& layout60A() { return r60A; }
const RecordLayout& layout60R() { return r60R; }
const RecordLayout& layout61() { return r61; }
const RecordLayout& layout70() { return r70; }
const RecordLayout& layout71() { return r71; }
const RecordLayout& layout74() { return r74; }
const RecordLayout& layout75() { return r75; }
const RecordLayout& layout90() { return r90; }
// The span points into a static array, so callers may hold it for the whole run.
std::span<const RecordLayout* const> allLayouts() { return kAll; }

}  // namespace fiscal::sintegra
