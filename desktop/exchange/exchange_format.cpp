/*
 * Turns fiscal records into fixed-width text lines for export and reads such lines back into
 * structs for import. Tables give each field a name, a start position counted from 1, a width and
 * a kind; the export functions fill a LineBuilder against a table, the read functions query a
 * RecordReader against one. On import, importLines cuts the bytes into numbered lines,
 * importRecordOf classes a line by its first two characters, and that class tells which read
 * function fits. The document, service, reduction and totaliser readers carry on past a bad field
 * and collect entries in the struct's errors, so look there before using the values. The header,
 * branch and participant readers keep no such list.
 */
#include "exchange/exchange_format.h"

#include "writer/declaration_writer.h"
#include "text/cp1252.h"
#include "text/fixed_fields.h"

#include <array>
#include <stdexcept>

namespace fiscal::exchange {

using text::FieldKind;
using text::FieldLayout;
using text::LineBuilder;
using text::RecordLayout;
using text::RecordReader;

namespace {

using K = FieldKind;

// ---- Export tables ---------------------------------------------------------

constexpr FieldLayout kExportHeader[] = {
    {"DataGeracao", 1, 8, K::DateDmy},
    {"Tipo", 9, 2, K::Text},
    {"Modulo", 11, 60, K::Text},
    {"DataInicial", 71, 8, K::DateDmy},
    {"DataFinal", 79, 8, K::DateDmy},
};

// Serves both directions: exportBranchLine writes with this table and readBranch reads with it, so
// moving a field here changes the export and the import format together.
constexpr FieldLayout kBranch[] = {
    {"Tipo", 1, 2, K::Text},
    {"Empresa", 3, 5, K::Digits},
    {"Filial", 8, 5, K::Digits},
    {"NomeEmpresa", 13, 60, K::Text},
    {"NomeFilial", 73, 60, K::Text},
};

// The part every posting line shares, positions 1-444.
#define FISCAL_POSTING_FIELDS                                                                        \
    {"Tipo", 1, 2, K::Text}, {"Agrupamento", 3, 1, K::Text}, {"Empresa", 4, 5, K::Digits},          \
        {"Filial", 9, 5, K::Digits}, {"Participante", 14, 60, K::Text}, {"UF", 74, 2, K::Text},     \
        {"Especie", 76, 3, K::Text}, {"Serie", 79, 3, K::Text}, {"Emissao", 82, 8, K::DateDmy},     \
        {"Entrada", 90, 8, K::DateDmy}, {"Saida", 98, 8, K::DateDmy},                               \
        {"TipoLancamento", 106, 1, K::Text}, {"NotaInicial", 107, 10, K::Digits},                   \
        {"NotaFinal", 117, 10, K::Digits}, {"Brancos", 127, 3, K::Blank},                           \
        {"TipoImposto", 130, 2, K::Text}, {"TituloImposto", 132, 60, K::Text},                      \
        {"Base", 192, 15, K::SignedAmount}, {"Aliquota", 207, 15, K::SignedAmount},                 \
        {"Imposto", 222, 15, K::SignedAmount}, {"Isentas", 237, 15, K::SignedAmount},               \
        {"Outras", 252, 15, K::SignedAmount}, {"Observacao", 267, 100, K::Text},                    \
        {"DetalheFiscal", 367, 4, K::Digits}, {"DescricaoDetalhe", 371, 60, K::Text},               \
        {"Representante", 431, 10, K::Digits}, { "CFOP", 441, 4, K::Cfop }

// Used for records 01 and 02. The shared part ends at 444 (441 + 4 - 1), so the tail has to start
// at 445; it ends at 461.
constexpr FieldLayout kGoodsPosting[] = {
    FISCAL_POSTING_FIELDS,
    {"Igual", 445, 1, K::Text},
    {"Documento", 446, 14, K::Text},
    {"TipoNota", 460, 2, K::Text},
};

// Used for records 03 and 15. Three withholding fields come right after the shared part, which
// pushes Igual from 445 to 462 and Documento from 446 to 463. Fields are addressed by name, so
// exportPostingLine writes both with the same calls whichever table is in use.
constexpr FieldLayout kServicePosting[] = {
    FISCAL_POSTING_FIELDS,
    {"Retido", 445, 15, K::SignedAmount},
    {"Situacao", 460, 1, K::Text},
    {"Retencao", 461, 1, K::Text},
    {"Igual", 462, 1, K::Text},
    {"Documento", 463, 14, K::Text},
    {"TipoNota", 477, 2, K::Text},
};

#undef FISCAL_POSTING_FIELDS

// Second halves of field names: exportAssessmentLine puts Entrada, Saida or Servico in front, so
// the spelling must match kAssessment. The order is also the index order of the sums arrays in
// AssessmentLine; swapping two entries would put amounts into the wrong columns without any error.
constexpr const char* kSums[4] = {"Base", "Imposto", "Isentas", "Outras"};

// Positions 190 to 369 hold three groups of four sums, 3 * 4 * 15 = 180 characters, which is why
// IdImposto starts at 370. exportAssessmentLine builds the names of those twelve fields at run
// time, so a search for one of them finds only this table.
constexpr FieldLayout kAssessment[] = {
    {"Tipo", 1, 2, K::Text},
    {"Empresa", 3, 5, K::Digits},
    {"Filial", 8, 5, K::Digits},
    {"UltimoDia", 13, 8, K::DateDmy},
    {"TipoImposto", 21, 2, K::Text},
    {"TipoPeriodo", 23, 1, K::Text},
    {"TituloImposto", 24, 60, K::Text},
    {"Periodo", 84, 1, K::Text},
    {"SaldoAnterior", 85, 15, K::SignedAmount},
    {"Valor", 100, 15, K::SignedAmount},
    {"Saldo", 115, 15, K::SignedAmount},
    {"EstornoDebito", 130, 15, K::SignedAmount},
    {"OutroCredito", 145, 15, K::SignedAmount},
    {"OutroDebito", 160, 15, K::SignedAmount},
    {"EstornoCredito", 175, 15, K::SignedAmount},
    {"EntradaBase", 190, 15, K::SignedAmount},
    {"EntradaImposto", 205, 15, K::SignedAmount},
    {"EntradaIsentas", 220, 15, K::SignedAmount},
    {"EntradaOutras", 235, 15, K::SignedAmount},
    {"SaidaBase", 250, 15, K::SignedAmount},
    {"SaidaImposto", 265, 15, K::SignedAmount},
    {"SaidaIsentas", 280, 15, K::SignedAmount},
    {"SaidaOutras", 295, 15, K::SignedAmount},
    {"ServicoBase", 310, 15, K::SignedAmount},
    {"ServicoImposto", 325, 15, K::SignedAmount},
    {"ServicoIsentas", 340, 15, K::SignedAmount},
    {"ServicoOutras", 355, 15, K::SignedAmount},
    {"IdImposto", 370, 2, K::Digits},
    {"Retido", 372, 15, K::SignedAmount},
};

// The position in this list is the index into OtherRevenueLine's amounts, and each name must exist
// in kOtherRevenue. Reordering the list moves amounts to other columns.
constexpr const char* kOtherRevenues[10] = {"Mercadoria",  "Combustivel",    "Servico1",         "Servico2",
                                            "OutrasReceitas", "IRRF",         "LucroPresumido",   "ReceitaFinanceira",
                                            "DevolucaoVenda", "DevolucaoCompra"};

// The ten amounts follow each other from 21 in steps of 15: index 5, IRRF, starts at 21 + 5 * 15 =
// 96. The last one ends at 170.
constexpr FieldLayout kOtherRevenue[] = {
    {"Tipo", 1, 2, K::Text},
    {"Empresa", 3, 5, K::Digits},
    {"Filial", 8, 5, K::Digits},
    {"PrimeiroDia", 13, 8, K::DateDmy},
    {"Mercadoria", 21, 15, K::SignedAmount},
    {"Combustivel", 36, 15, K::SignedAmount},
    {"Servico1", 51, 15, K::SignedAmount},
    {"Servico2", 66, 15, K::SignedAmount},
    {"OutrasReceitas", 81, 15, K::SignedAmount},
    {"IRRF", 96, 15, K::SignedAmount},
    {"LucroPresumido", 111, 15, K::SignedAmount},
    {"ReceitaFinanceira", 126, 15, K::SignedAmount},
    {"DevolucaoVenda", 141, 15, K::SignedAmount},
    {"DevolucaoCompra", 156, 15, K::SignedAmount},
};

// The 9 matches the place of Tipo in kExportHeader, where a date comes first; the other records
// here have theirs at 1. Header and branch share the code 00, so the code alone does not tell them
// apart. r03 and r15 must stay separate objects from r01 and r02, because exportPostingLine
// recognises a service record by its address.
const RecordLayout rExportHeader{"00", kExportHeader, 9}, rBranch{"00", kBranch}, r01{"01", kGoodsPosting},
    r02{"02", kGoodsPosting}, r03{"03", kServicePosting}, r15{"15", kServicePosting}, r04{"04", kAssessment},
    r05{"05", kOtherRevenue};

// ---- Import tables ---------------------------------------------------------

constexpr FieldLayout kImportHeader[] = {
    {"Livre", 1, 12, K::Blank},
    {"Sistema", 13, 60, K::Text},
    {"DataInicial", 73, 8, K::DateDmy},
    {"DataFinal", 81, 8, K::DateDmy},
    {"Remetente", 89, 60, K::Text},
};

// The name follows the branch id the line carries at 8-12.
constexpr FieldLayout kParticipant[] = {
    {"Tipo", 1, 2, K::Text},
    {"Empresa", 3, 5, K::Digits},
    {"Filial", 8, 5, K::Digits},
    {"Nome", 13, 55, K::Text},
    {"Documento", 68, 14, K::Text},
    {"InscricaoEstadual", 82, 15, K::Text},
    {"Endereco", 97, 60, K::Text},
    {"Numero", 157, 6, K::Text},
    {"Bairro", 163, 60, K::Text},
    {"CEP", 229, 8, K::Text},
    {"Telefone", 237, 14, K::Text},
    {"TipoParticipante", 251, 1, K::Text},
    {"Contribuinte", 252, 1, K::Text},
    {"UF", 253, 2, K::Text},
    {"Codigo", 255, 10, K::Text},
    {"IBGE", 266, 10, K::Text},
    {"Municipio", 276, 60, K::Text},
};

// Positions 1-117, shared by the document and the service lines.
#define FISCAL_DOCUMENT_FIELDS                                                                       \
    {"Tipo", 1, 2, K::Text}, {"Empresa", 3, 5, K::Digits}, {"Filial", 8, 5, K::Digits},             \
        {"Documento", 13, 14, K::Text}, {"Emissao", 27, 8, K::DateDmy},                             \
        {"Saida", 35, 8, K::DateDmy}, {"Serie", 43, 3, K::Text}, {"NumeroCurto", 46, 6, K::Digits}, \
        {"CFOP", 52, 4, K::Cfop}, {"Situacao", 56, 1, K::Text}, {"Movimento", 57, 1, K::Text},      \
        {"Base", 58, 14, K::Amount}, {"Imposto", 72, 14, K::Amount}, {"Aliquota", 86, 4, K::Amount}, \
        {"Isentas", 90, 14, K::Amount}, {"Outras", 104, 14, K::Amount}

// Used for records 02, 03, 05 and 06. Custo ends at 122 and Observacao starts at 136; no field
// covers 123 to 135, so nothing reports characters found there.
constexpr FieldLayout kDocument[] = {
    FISCAL_DOCUMENT_FIELDS,
    {"Custo", 118, 5, K::Digits},
    {"Observacao", 136, 50, K::Text},
    {"CodigoParticipante", 186, 10, K::Text},
    {"TipoLancamento", 196, 1, K::Text},
    {"Especie", 197, 3, K::Text},
    {"Numero", 200, 10, K::Text},
};

// TVA and ICMSRetido take the place that Custo has in kDocument, so Custo moves to 136 and
// TipoLancamento to 151, and there is no Observacao. The participant code, Especie and Numero stay
// where kDocument has them.
constexpr FieldLayout kSubstitution[] = {
    FISCAL_DOCUMENT_FIELDS,
    {"TVA", 118, 4, K::Amount},
    {"ICMSRetido", 122, 14, K::Amount},
    {"Custo", 136, 5, K::Digits},
    {"TipoLancamento", 151, 1, K::Text},
    {"CodigoParticipante", 186, 10, K::Text},
    {"Especie", 197, 3, K::Text},
    {"Numero", 200, 10, K::Text},
};

// Has no Especie field; readDocumentLine supplies a fixed one for this record. The last field ends
// at 255 (242 + 14 - 1).
constexpr FieldLayout kTransport[] = {
    FISCAL_DOCUMENT_FIELDS,
    {"Custo", 118, 5, K::Digits},
    {"Observacao", 136, 50, K::Text},
    {"CodigoParticipante", 186, 10, K::Text},
    {"TipoLancamento", 196, 1, K::Text},
    {"Numero", 200, 10, K::Text},
    {"CNPJCarga", 197, 14, K::Text},
    {"CodigoCarga", 211, 10, K::Text},
    {"SerieCarga", 221, 3, K::Text},
    {"NotaCarga", 224, 10, K::Text},
    {"EmissaoCarga", 234, 8, K::DateDmy},
    {"ValorCarga", 242, 14, K::Amount},
};

// TipoNota and SituacaoNota fill positions 197 to 199, the three characters kDocument gives to
// Especie. There is no TipoLancamento here, so readServiceLine must not ask for one.
constexpr FieldLayout kService[] = {
    FISCAL_DOCUMENT_FIELDS,
    {"Custo", 118, 5, K::Digits},
    {"Observacao", 136, 50, K::Text},
    {"CodigoParticipante", 186, 10, K::Text},
    {"TipoNota", 197, 2, K::Text},
    {"SituacaoNota", 199, 1, K::Text},
    {"Numero", 200, 10, K::Text},
};

#undef FISCAL_DOCUMENT_FIELDS

// The fields follow each other without a gap from 1 to 165 (106 + 60 - 1). readReduction checks
// the line's length as well as its fields.
constexpr FieldLayout kReduction[] = {
    {"Tipo", 1, 2, K::Text},
    {"Empresa", 3, 5, K::Digits},
    {"Filial", 8, 5, K::Digits},
    {"Livre", 13, 14, K::Blank},
    {"Data", 27, 8, K::DateDmy},
    {"NumeroSerie", 35, 20, K::Text},
    {"Equipamento", 55, 3, K::Digits},
    {"CupomInicial", 58, 6, K::Digits},
    {"CupomFinal", 64, 6, K::Digits},
    {"ContadorZ", 70, 6, K::Digits},
    {"GrandeTotal", 76, 16, K::Amount},
    {"VendaBruta", 92, 14, K::Amount},
    {"Descricao", 106, 60, K::Text},
};

// Date and serial number stand at the same positions as in kReduction. Totalizador is declared as
// text because it can hold a code or a rate; readTotaliser tries the second reading itself. The
// fields run without a gap up to 86.
constexpr FieldLayout kTotaliser[] = {
    {"Tipo", 1, 2, K::Text},
    {"Empresa", 3, 5, K::Digits},
    {"Filial", 8, 5, K::Digits},
    {"Livre", 13, 14, K::Blank},
    {"Data", 27, 8, K::DateDmy},
    {"NumeroSerie", 35, 20, K::Text},
    {"Totalizador", 55, 4, K::Text},
    {"Base", 59, 14, K::Amount},
    {"Valor", 73, 14, K::Amount},
};

// The codes mean something else than on export: 01 is a participant here and a goods posting
// there. Do not hand a layout of one direction to code for the other.
const RecordLayout rImportHeader{"", kImportHeader, 0}, rParticipant{"01", kParticipant},
    rDocument02{"02", kDocument}, rDocument03{"03", kDocument}, rDocument04{"04", kSubstitution},
    rDocument05{"05", kDocument}, rDocument06{"06", kDocument}, rDocument10{"10", kTransport},
    rService{"07", kService}, rReduction{"08", kReduction}, rTotaliser{"09", kTotaliser};

// The one list behind both importRecordOf and importDocumentLayout. Adding a document record here
// makes both know it at once, but readDocumentLine must also be able to find its fields. Record 07
// is left out because readServiceLine handles it.
const RecordLayout* const kDocuments[] = {&rDocument02, &rDocument03, &rDocument04,
                                          &rDocument05, &rDocument06, &rDocument10};

const QString kBadLength = QStringLiteral("Tamanho de linha inválido !");

// The field's number, or 0 with its error kept.
std::int64_t numberOf(const RecordReader& in, const char* field, FieldErrors& errors, const QString& message)
{
    // The test is for a value being present, not for it being non-zero: a field that reads as 0
    // returns 0 without an error. Only the errors list tells that 0 from an unreadable field.
    if (const auto value = in.number(field)) return *value;
    errors.push_back({QString::fromLatin1(field), message});
    return 0;
}

// Same contract as numberOf: a default Currency comes back when the field cannot be read, and the
// added entry is the only sign of it.
Currency amountOf(const RecordReader& in, const char* field, FieldErrors& errors, const QString& message)
{
    if (const auto value = in.amount(field)) return *value;
    errors.push_back({QString::fromLatin1(field), message});
    return {};
}

// Unlike numberOf, this passes the empty optional on, so the struct itself also shows that the
// date is missing.
std::optional<QDate> dateOf(const RecordReader& in, const char* field, FieldErrors& errors, const QString& message)
{
    const auto value = in.date(field);
    if (!value) errors.push_back({QString::fromLatin1(field), message});
    return value;
}

// Takes UTF-8 because the labels carry accents, while the plain field names elsewhere go through
// fromLatin1. "Código da filial" becomes "Código da filial inválido !".
QString invalid(const char* what) { return QStringLiteral("%1 inválido !").arg(QString::fromUtf8(what)); }

// "1102" stored as "1.102"; anything else stays as read for its check.
QString storedCfop(const QString& digits)
{
    // Length alone is not enough: "11A2" has four characters but gets no dot, so a later check
    // sees it as it was read.
    if (digits.size() == 4 && text::IsAllDigits(digits)) return digits.left(1) + u'.' + digits.mid(1);
    return digits;
}

// Positions 1-117 of the document and the service lines.
void readDocumentPart(const RecordReader& in, DocumentPart& out)
{
    // Takes the shared base, so readDocumentLine and readServiceLine both pass their own struct
    // and find these errors at the front of the same list as their later ones.
    out.company = numberOf(in, "Empresa", out.errors, invalid("Código da empresa"));
    out.branch = numberOf(in, "Filial", out.errors, invalid("Código da filial"));
    out.document = in.raw("Documento");
    out.shortNumber = in.raw("NumeroCurto");
    // Document and short number have to be read before this line, since the date messages cite
    // them. The two-value arg() fills both places in one pass, so a percent sign followed by a
    // digit in the imported text is not taken for a placeholder.
    const QString cited = QStringLiteral("Nota [%1], CNPJ [%2]").arg(out.shortNumber, out.document);
    out.issued = dateOf(in, "Emissao", out.errors, QStringLiteral("Data da emissão inválida! ") + cited);
    out.moved = dateOf(in, "Saida", out.errors, QStringLiteral("Data da saída inválida! ") + cited);
    out.series = in.text("Serie");
    // The short number is kept as text, so numberOf never sees it and the digit check has to
    // happen here. A bad number stays in the struct next to its error.
    if (!text::IsAllDigits(out.shortNumber))
        out.errors.push_back({QStringLiteral("NumeroCurto"), QStringLiteral("Número da nota inválido! [%1]! CNPJ [%2]")
                                                                 .arg(out.shortNumber, out.document)});
    out.cfop = storedCfop(in.text("CFOP"));
    out.situation = in.text("Situacao");
    out.movement = in.text("Movimento");
    out.base = amountOf(in, "Base", out.errors, QStringLiteral("Valor da base inválido !"));
    out.tax = amountOf(in, "Imposto", out.errors, QStringLiteral("Valor do imposto inválido !"));
    out.rate = amountOf(in, "Aliquota", out.errors, QStringLiteral("Valor da alíquota inválido !"));
    out.exempt = amountOf(in, "Isentas", out.errors, QStringLiteral("Valor de isentas inválido !"));
    out.other = amountOf(in, "Outras", out.errors, QStringLiteral("Valor de outras inválido !"));
}

void checkLength(const RecordLayout& record, const QString& line, FieldErrors& errors)
{
    // Counts characters, which equals the bytes of the line because importLines decodes from
    // CP1252, one byte per character. A mismatch does not stop the caller, so one line cut short
    // can give this error and several field errors.
    if (line.size() != record.length()) errors.push_back({QStringLiteral("Tamanho"), kBadLength});
}

}  // namespace

// ---- Export ------------------------------------------------------------------

const RecordLayout& exportHeaderLayout() { return rExportHeader; }
const RecordLayout& exportBranchLayout() { return rBranch; }
const RecordLayout& exportAssessmentLayout() { return r04; }
const RecordLayout& exportOtherRevenueLayout() { return r05; }

// Returns the shared constant itself, not a copy; exportPostingLine compares its address. The
// codes 04 and 05 exist on export but are not postings, so they throw here like an unknown code.
const RecordLayout& exportPostingLayout(const QString& type)
{
    if (type == u"01") return r01;
    if (type == u"02") return r02;
    if (type == u"03") return r03;
    if (type == u"15") return r15;
    throw std::invalid_argument("no posting record " + type.toStdString());
}

// No export function here sets Tipo; the code is part of the RecordLayout handed to LineBuilder.
QString exportHeaderLine(const ExportHeader& header)
{
    return LineBuilder(rExportHeader, QStringLiteral("cabeçalho"))
        .date("DataGeracao", header.written)
        .text("Modulo", header.module)
        .date("DataInicial", header.first)
        .date("DataFinal", header.last)
        .line();
}

// The branch name is what follows the first hyphen of the caption: "12-Centro" gives "Centro" and
// "1-Sul-2" gives "Sul-2". Without a hyphen indexOf returns -1, so mid(0) keeps the whole caption.
QString exportBranchLine(const BranchRecord& branch)
{
    const QString& caption = branch.branchCaption;
    return LineBuilder(rBranch, QStringLiteral("filial %1").arg(branch.branch))
        .number("Empresa", branch.company)
        .number("Filial", branch.branch)
        .text("NomeEmpresa", branch.companyName)
        .text("NomeFilial", caption.mid(caption.indexOf(u'-') + 1))
        .line();
}

// Amount and flag follow separate rules. Only tax kinds 06 and 15 get an amount: the service tax
// sum for situations R, L and 4, or the other two totals added up for P. With kind 06, situation L
// and a sum of 50, the result is 50 with flag S; with kind 04 and L the amount keeps its default
// and the flag is N.
Withholding serviceWithholding(const QString& taxKind, const QString& situation, Currency serviceTaxSum,
                               Currency totalIrpf, Currency totalOther)
{
    const bool iss = taxKind == u"06" || taxKind == u"15";
    Withholding out{Currency(), situation, QChar('N')};
    if (iss) {
        if (situation == u"R" || situation == u"L" || situation == u"4") out.amount = serviceTaxSum;
        else if (situation == u"P") out.amount = totalIrpf + totalOther;
    }
    // Must run after the amount is set, because L depends on it. R and 4 give S whatever the tax
    // kind or amount; P stays at N even when it has an amount.
    if (situation == u"R" || situation == u"4") out.flag = QChar('S');
    else if (situation == u"L" && out.amount.raw() > 0) out.flag = QChar('S');
    return out;
}

// An unknown type throws before anything is built. The calls need not follow the column order:
// Emissao, at 82, is written after Igual, which stands at 445 or later.
QString exportPostingLine(const PostingLine& in)
{
    const RecordLayout& record = exportPostingLayout(in.type);
    // Decides whether the withholding fields may be written; the goods table has no Retido,
    // Situacao or Retencao.
    const bool service = &record == &r03 || &record == &r15;
    LineBuilder out(record, QStringLiteral("nota %1").arg(in.firstNumber));
    out.text("Agrupamento", in.byDay ? QStringLiteral("1") : QStringLiteral("0"))
        .number("Empresa", in.company)
        .number("Filial", in.branch)
        .text("Participante", in.participantName)
        .text("UF", in.state)
        .date("Entrada", in.entered)
        .date("Saida", in.left)
        .text("TipoLancamento", in.postingKind)
        .text("TipoImposto", in.taxKind)
        .text("TituloImposto", in.taxTitle)
        .amount("Base", in.base)
        .amount("Imposto", in.tax)
        .amount("Isentas", in.exempt)
        .amount("Outras", in.other)
        .number("DetalheFiscal", in.fiscalDetail)
        .text("DescricaoDetalhe", in.fiscalDetailText)
        .number("Representante", in.participant)
        .cfop("CFOP", in.cfop)
        .text("Igual", QStringLiteral("="));
    // A line of day sums has no document of its own.
    if (in.byDay) {
        // A day line has no issue date to format, so the eight zeros that fill the field go in as
        // text.
        out.text("Emissao", QStringLiteral("00000000"));
    } else {
        out.text("Especie", in.species)
            .text("Serie", in.series)
            .date("Emissao", in.issued)
            .number("NotaInicial", in.firstNumber)
            .number("NotaFinal", in.lastNumber)
            .amount("Aliquota", in.rate)
            .text("Observacao", in.remark);
    }
    // A CPF of 11 characters wins over the CNPJ, and a CNPJ counts only with 14. A missing CPF
    // becomes an empty string and fails the length test; if neither fits, the field gets 14 zeros,
    // not blanks.
    const QString cpf = in.cpf ? in.cpf->trimmed() : QString();
    const QString cnpj = in.cnpj.trimmed();
    out.text("Documento", cpf.size() == 11 ? cpf : cnpj.size() == 14 ? cnpj : QString(14, u'0'));
    if (service) {
        // The withholding is taken as given. The caller must have filled it beforehand, and
        // serviceWithholding returns a value of this form.
        out.amount("Retido", in.withholding.amount)
            .text("Situacao", in.withholding.situation)
            .text("Retencao", QString(in.withholding.flag))
            .text("TipoNota", in.noteType);
    }
    return out.line();
}

// A kind that is not listed is no error and gives a default Currency, so the caller can use the
// result without testing the kind first.
Currency withheldOfKind(const QString& taxKind, const MonthWithholding& month)
{
    if (taxKind == u"08") return month.irrf;
    if (taxKind == u"04") return month.cofins;
    if (taxKind == u"09") return month.socialContribution;
    if (taxKind == u"12") return month.pis;
    if (taxKind == u"06") return month.iss;
    return {};
}

// For period kind T the list runs from the first month of the quarter up to the given month, not
// to the quarter's end; for other kinds it holds just that month. Expects a month from 1 to 12.
QList<int> withholdingMonths(const QString& periodKind, int month)
{
    QList<int> months;
    // Integer division drops the months already passed in the quarter: for month 5, (5 - 1) / 3 *
    // 3 + 1 = 4, so the list is 4, 5. Month 12 gives 10, 11, 12.
    const int first = periodKind == u"T" ? (month - 1) / 3 * 3 + 1 : month;
    for (int m = first; m <= month; ++m) months.append(m);
    return months;
}

QString exportAssessmentLine(const AssessmentLine& in)
{
    // The number is filled in first and the title last, so a percent sign inside the title is not
    // replaced by a later arg().
    const QString tax = QStringLiteral("imposto %1 %2").arg(in.taxId).arg(in.taxTitle.trimmed());
    LineBuilder out(r04, tax);
    out.number("Empresa", in.company)
        .number("Filial", in.branch)
        .date("UltimoDia", in.lastDay)
        .text("TipoImposto", in.taxKind)
        .text("TipoPeriodo", in.periodKind)
        .text("TituloImposto", in.taxTitle)
        .text("Periodo", in.subPeriod)
        .amount("SaldoAnterior", in.previousBalance)
        .amount("Valor", in.value)
        .amount("Saldo", in.balance)
        .amount("EstornoDebito", in.debitReversals)
        .amount("OutroCredito", in.otherCredits)
        .amount("OutroDebito", in.otherDebits)
        .amount("EstornoCredito", in.creditReversals)
        .number("IdImposto", in.taxId)
        .amount("Retido", in.withheld);
    // Holds bare pointers into the caller's line, valid for this call only. Every array must have
    // four entries in the order of kSums.
    const struct {
        const char* prefix;
        const Currency* sums;
    } groups[] = {{"Entrada", in.entries}, {"Saida", in.exits}, {"Servico", in.services}};
    // Builds each field name from prefix and sum: "Saida" with index 2 gives SaidaIsentas, at 280.
    // The temporary string lives until the amount call returns, which is as long as its c_str()
    // pointer may be used.
    for (const auto& group : groups)
        for (int i = 0; i < 4; ++i)
            out.amount((std::string(group.prefix) + kSums[i]).c_str(), group.sums[i]);
    return out.line();
}

QString exportOtherRevenueLine(const OtherRevenueLine& in)
{
    LineBuilder out(r05, QStringLiteral("outras receitas %1").arg(in.firstDay.toString(QStringLiteral("MM/yyyy"))));
    out.number("Empresa", in.company).number("Filial", in.branch).date("PrimeiroDia", in.firstDay);
    // The bound is the size of kOtherRevenues. A new revenue needs a change here, in that list, in
    // kOtherRevenue and in the amounts array.
    for (int i = 0; i < 10; ++i) out.amount(kOtherRevenues[i], in.amounts[i]);
    return out.line();
}

// Neither the lines nor their order are checked here; the caller has to put header, branch and
// detail lines in sequence.
void writeExportFile(const QString& target, const QStringList& lines)
{
    declarations::writeDeclarationFile(target, lines);
}

// ---- Import ------------------------------------------------------------------

const RecordLayout& importHeaderLayout() { return rImportHeader; }
const RecordLayout& importParticipantLayout() { return rParticipant; }
const RecordLayout& importServiceLayout() { return rService; }
const RecordLayout& importReductionLayout() { return rReduction; }
const RecordLayout& importTotaliserLayout() { return rTotaliser; }

// Accepts exactly the codes for which importRecordOf answers Document, since both walk kDocuments.
// Anything else throws, the service code 07 included.
const RecordLayout& importDocumentLayout(const QString& type)
{
    for (const RecordLayout* record : kDocuments)
        if (type == QLatin1String(record->code)) return *record;
    throw std::invalid_argument("no document record " + type.toStdString());
}

// A header line has no type field, so the caller must know which line it is. An unreadable date
// just stays empty.
ImportHeader readImportHeader(const QString& line)
{
    const RecordReader in(rImportHeader, line);
    ImportHeader out;
    // Upper-casing makes "Fiscal" and "FISCAL" equal, but the whole field must match. The rest is
    // filled even when this is false, so the caller has to test it.
    out.accepted = in.text("Sistema").toUpper() == u"FISCAL";
    out.first = in.date("DataInicial");
    out.last = in.date("DataFinal");
    out.sender = in.text("Remetente");
    return out;
}

// An unreadable company or branch becomes 0 without a report, and cannot be told from a real 0. A
// caption written by exportBranchLine comes back without its part before the hyphen.
BranchRecord readBranch(const QString& line)
{
    const RecordReader in(rBranch, line);
    BranchRecord out;
    out.company = in.number("Empresa").value_or(0);
    out.branch = in.number("Filial").value_or(0);
    out.companyName = in.text("NomeEmpresa");
    out.branchCaption = in.text("NomeFilial");
    return out;
}

// Company and branch fall back to 0 silently, as in readBranch, so any check on them is up to the
// caller.
Participant readParticipant(const QString& line)
{
    const RecordReader in(rParticipant, line);
    Participant out;
    out.company = in.number("Empresa").value_or(0);
    out.branch = in.number("Filial").value_or(0);
    out.name = in.text("Nome");
    out.document = in.onlyDigits("Documento");
    out.stateRegistration = in.onlyDigits("InscricaoEstadual");
    out.street = in.text("Endereco");
    out.number = in.text("Numero");
    out.district = in.text("Bairro");
    out.postalCode = in.text("CEP");
    out.phone = in.text("Telefone");
    out.kind = in.text("TipoParticipante");
    out.contributor = in.text("Contribuinte");
    // A blank contributor field counts as S, so later code does not meet an empty value here.
    if (out.contributor.isEmpty()) out.contributor = QStringLiteral("S");
    out.state = in.text("UF");
    out.code = in.text("Codigo");
    out.ibge = in.text("IBGE");
    out.municipality = in.text("Municipio");
    return out;
}

// Throws when the first two characters are no document code, so pass only lines that
// importRecordOf classes as Document.
DocumentLine readDocumentLine(const QString& line)
{
    DocumentLine out;
    out.type = line.left(2);
    const RecordReader in(importDocumentLayout(out.type), line);
    readDocumentPart(in, out);
    out.costCentre = numberOf(in, "Custo", out.errors, invalid("Centro de custo"));
    // Cost centre 0 becomes 1, and so does an unreadable one, because numberOf returns 0 for it;
    // in that case the error stays in the list. readServiceLine has no such default.
    if (out.costCentre == 0) out.costCentre = 1;
    out.participantCode = in.text("CodigoParticipante");
    out.postingKind = in.text("TipoLancamento");
    if (out.postingKind.isEmpty()) out.postingKind = QStringLiteral("0");
    out.number = in.text("Numero");
    // The branch follows the tables: only kSubstitution has TVA and ICMSRetido, and it is the one
    // document table without Observacao.
    if (out.type == u"04") {
        out.margin = amountOf(in, "TVA", out.errors, QStringLiteral("Valor TVA inválido !"));
        out.withheldIcms = amountOf(in, "ICMSRetido", out.errors, QStringLiteral("Valor ICMS Retido inválido !"));
    } else {
        out.remark = in.text("Observacao");
    }
    if (out.type == u"10") {
        out.species = QStringLiteral("CTR");
        out.cargoDocument = in.text("CNPJCarga");
        out.cargoCode = in.text("CodigoCarga");
        out.cargoSeries = in.text("SerieCarga");
        out.cargoNumber = in.text("NotaCarga");
        out.cargoIssued = dateOf(in, "EmissaoCarga", out.errors,
                                 QStringLiteral("Data da Emissão CT inválida! Nota [%1], CNPJ [%2]")
                                     .arg(out.shortNumber, out.document));
        out.cargoValue = amountOf(in, "ValorCarga", out.errors, QStringLiteral("Valor Nota Fiscal Carga inválido !"));
    } else {
        out.species = in.text("Especie");
    }
    return out;
}

// Does not look at the line's code; the caller must have classed it as Service. A cost centre of 0
// stays 0 here.
ServiceLine readServiceLine(const QString& line)
{
    const RecordReader in(rService, line);
    ServiceLine out;
    readDocumentPart(in, out);
    out.costCentre = numberOf(in, "Custo", out.errors, invalid("Centro de custo"));
    out.remark = in.text("Observacao");
    out.participantCode = in.text("CodigoParticipante");
    out.noteType = in.text("TipoNota");
    out.noteSituation = in.text("SituacaoNota");
    out.number = in.text("Numero");
    return out;
}

Reduction readReduction(const QString& line)
{
    const RecordReader in(rReduction, line);
    Reduction out;
    // Comes first so that a wrong length heads the list, ahead of the field errors it may cause.
    checkLength(rReduction, line, out.errors);
    out.company = numberOf(in, "Empresa", out.errors, invalid("Código da empresa"));
    out.branch = numberOf(in, "Filial", out.errors, invalid("Código da filial"));
    out.date = dateOf(in, "Data", out.errors, QStringLiteral("Data da redução inválida !"));
    out.serial = in.text("NumeroSerie");
    out.printer = numberOf(in, "Equipamento", out.errors, QStringLiteral("Número do equipamento fiscal não informado !"));
    // The message quotes the characters from the line, because the stored number is just 0 after a
    // failure.
    out.firstCoupon = numberOf(in, "CupomInicial", out.errors,
                               QStringLiteral("Número do cupom inicial inválido. [%1] !").arg(in.raw("CupomInicial")));
    out.lastCoupon = numberOf(in, "CupomFinal", out.errors,
                              QStringLiteral("Número do cupom final inválido. [%1] !").arg(in.raw("CupomFinal")));
    out.counter = numberOf(in, "ContadorZ", out.errors,
                           QStringLiteral("É preciso ser informado o contador de Redução Z !"));
    out.grandTotal = amountOf(in, "GrandeTotal", out.errors,
                              QStringLiteral("É preciso ser informado o Grande Total (GT) !"));
    // The day's gross sale is not imported; a bad one is no error.
    out.grossSale = in.amount("VendaBruta").value_or(Currency());
    out.description = in.text("Descricao");
    return out;
}

Totaliser readTotaliser(const QString& line)
{
    const RecordReader in(rTotaliser, line);
    Totaliser out;
    checkLength(rTotaliser, line, out.errors);
    out.company = numberOf(in, "Empresa", out.errors, invalid("Código da empresa"));
    out.branch = numberOf(in, "Filial", out.errors, invalid("Código da filial"));
    out.date = dateOf(in, "Data", out.errors, QStringLiteral("Data da redução inválida !"));
    out.serial = in.text("NumeroSerie");
    out.totaliser = in.text("Totalizador");
    // The text is kept in every case. Only a value of four characters, such as "1800", is also
    // tried as a rate; a shorter code is not. A failed try leaves the rate empty and adds no
    // error.
    if (out.totaliser.size() == 4) out.rate = in.amount("Totalizador");
    out.base = amountOf(in, "Base", out.errors, QStringLiteral("Base de calculo não informada !"));
    out.amount = amountOf(in, "Valor", out.errors, QStringLiteral("Valor do totalizador inválido !"));
    return out;
}

// Never throws for an unknown code: it gives Other. A line shorter than two characters also ends
// there, since left(2) then returns what there is. The codes compared here must agree with those
// in the import layouts.
ImportRecord importRecordOf(const QString& line)
{
    const QString type = line.left(2);
    if (type == u"00") return ImportRecord::Branch;
    if (type == u"01") return ImportRecord::Participant;
    if (type == u"07") return ImportRecord::Service;
    if (type == u"08") return ImportRecord::Reduction;
    if (type == u"09") return ImportRecord::Totaliser;
    for (const RecordLayout* record : kDocuments)
        if (type == QLatin1String(record->code)) return ImportRecord::Document;
    return ImportRecord::Other;
}

// Works on bytes and decodes line by line. Numbers start at 1 and match the lines of the file,
// because nothing is skipped before the end.
std::vector<NumberedLine> importLines(const QByteArray& bytes)
{
    std::vector<NumberedLine> lines;
    qsizetype start = 0;
    int number = 0;
    // A line ends in CR LF, LF or a CR alone: a file of CR-only lines is
    // read line by line, not as one line that holds no record.
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
        const QByteArray raw = bytes.mid(start, end - start);
        // The file ends at its first empty line, whatever follows.
        if (raw.isEmpty()) break;
        lines.push_back({++number, text::fromCp1252(raw)});
        // Steps over CR LF as one ending. For "AB", CR, LF, "C" the first end is 2 and the next
        // start is 4. Stepping by 1 would leave the LF as an empty line, and the loop would stop
        // there and drop the rest. Without a final line ending, start passes the size and the loop
        // ends.
        start = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

}  // namespace fiscal::exchange
