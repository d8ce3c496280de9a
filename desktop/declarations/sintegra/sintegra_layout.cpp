#include "sintegra/sintegra_layout.h"

#include "utils/sys_utils.h"

#include <array>
#include <cstring>

namespace fiscal::sintegra {

namespace {

using K = FieldKind;

constexpr FieldLayout kTipo{"Tipo", 1, 2, K::Text};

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

const RecordLayout r10{"10", k10}, r11{"11", k11}, r50{"50", k50}, r51{"51", k51}, r53{"53", k53},
    r54{"54", k54}, r55{"55", k55}, r60M{"60M", k60M}, r60A{"60A", k60A}, r60R{"60R", k60R},
    r61{"61", k61}, r70{"70", k70}, r71{"71", k71}, r74{"74", k74}, r75{"75", k75}, r90{"90", k90};

const std::array<const RecordLayout*, 16> kAll = {&r10, &r11, &r50, &r51, &r53, &r54, &r55, &r60A,
                                                  &r60M, &r60R, &r61, &r70, &r71, &r74, &r75, &r90};

[[noreturn]] void refuse(const RecordLayout& record, const FieldLayout& field, const QString& value,
                         const QString& document, const QString& why)
{
    throw SintegraFieldError(QStringLiteral("Registro %1, campo %2, documento %3: o valor \"%4\" %5")
                                 .arg(QString::fromLatin1(record.code), QString::fromLatin1(field.name), document,
                                      value, why));
}

QString tooWide(const FieldLayout& field)
{
    return QStringLiteral("não cabe em %1 posições").arg(field.width);
}

}  // namespace

int RecordLayout::indexOf(const char* name) const
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (std::strcmp(fields[i].name, name) == 0) return static_cast<int>(i);
    return -1;
}

const FieldLayout& RecordLayout::field(const char* name) const
{
    const int i = indexOf(name);
    if (i < 0) throw std::invalid_argument(std::string("Sintegra record ") + code + " has no field " + name);
    return fields[static_cast<std::size_t>(i)];
}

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
std::span<const RecordLayout* const> allLayouts() { return kAll; }

QString formatText(const RecordLayout&, const FieldLayout& field, const QString& value)
{
    return core::PadRight(value, QChar(' '), field.width);
}

QString formatDigits(const RecordLayout& record, const FieldLayout& field, const QString& digits,
                     const QString& document)
{
    if (!core::IsAllDigits(digits)) refuse(record, field, digits, document, QStringLiteral("não é numérico"));
    if (digits.size() > field.width) refuse(record, field, digits, document, tooWide(field));
    return core::PadLeft(digits, QChar('0'), field.width);
}

QString formatNumber(const RecordLayout& record, const FieldLayout& field, std::int64_t value,
                     const QString& document)
{
    if (value < 0) refuse(record, field, QString::number(value), document, QStringLiteral("é negativo"));
    return formatDigits(record, field, QString::number(value), document);
}

QString formatDate(const RecordLayout&, const FieldLayout& field, const QDate& date)
{
    if (!date.isValid()) return QString(field.width, QChar(' '));
    return core::PadRight(date.toString(QStringLiteral("yyyyMMdd")), QChar(' '), field.width);
}

QString formatAmount(const RecordLayout& record, const FieldLayout& field, Currency value, const QString& document)
{
    // The digits carry no sign: a negative amount has no place in the file.
    if (value.raw() < 0)
        refuse(record, field, QStringLiteral("-") + core::MoneyDigits(-value, field.width), document,
               QStringLiteral("é negativo"));
    const QString digits = core::MoneyDigits(value, field.width);
    if (digits.size() > field.width) refuse(record, field, digits, document, tooWide(field));
    return digits;
}

LineBuilder::LineBuilder(const RecordLayout& record, QString document)
    : record_(record), document_(std::move(document))
{
    const FieldLayout& last = record.fields.back();
    line_ = QString(last.first + last.width - 1, QChar(' '));
    for (const FieldLayout& field : record.fields)
        if (field.kind == FieldKind::Digits || field.kind == FieldKind::Amount)
            line_.replace(field.first - 1, field.width, QString(field.width, QChar('0')));
    const QString code = QString::fromLatin1(record.code);
    line_.replace(0, 2, code.left(2));
    if (code.size() > 2) line_[2] = code[2];
}

void LineBuilder::put(const FieldLayout& field, const QString& formatted)
{
    line_.replace(field.first - 1, field.width, formatted);
}

LineBuilder& LineBuilder::text(const char* name, const QString& value)
{
    const FieldLayout& field = record_.field(name);
    put(field, formatText(record_, field, value));
    return *this;
}

LineBuilder& LineBuilder::digits(const char* name, const QString& value)
{
    const FieldLayout& field = record_.field(name);
    put(field, formatDigits(record_, field, value, document_));
    return *this;
}

LineBuilder& LineBuilder::number(const char* name, std::int64_t value)
{
    const FieldLayout& field = record_.field(name);
    put(field, formatNumber(record_, field, value, document_));
    return *this;
}

LineBuilder& LineBuilder::date(const char* name, const QDate& value)
{
    const FieldLayout& field = record_.field(name);
    put(field, formatDate(record_, field, value));
    return *this;
}

LineBuilder& LineBuilder::amount(const char* name, Currency value)
{
    const FieldLayout& field = record_.field(name);
    put(field, formatAmount(record_, field, value, document_));
    return *this;
}

QString LineBuilder::line() const { return line_; }

}  // namespace fiscal::sintegra
