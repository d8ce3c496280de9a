/*
 * Answers every lookup of the withholding vocabulary from constant tables. The coded fields get
 * their converters from macros run over the enumeration lists, while event kinds, schemas and
 * versions are read by using the enumerator's value as the row number. A row's place is therefore
 * part of its meaning: rows and enumerators must be added, moved or removed together. Going back
 * from a text to an event kind is a search of the roots in table order, where the first match
 * wins.
 */
#include "fis_reinf_conversao.h"

#include <cstddef>

namespace fiscal::events::reinf {

// One use defines both directions for an enumeration. Each call builds its converter from the
// constexpr table, so no static object or initialisation order is involved.
#define FIS_RF_DEFINE_CONVERSORES(E, ToStr, StrTo)                                          \
    QString ToStr(E valor) { return ConversorReinf<E>().paraTexto(valor); }                   \
    E StrTo(bool& ok, const QString& texto) { return ConversorReinf<E>().deTexto(ok, texto); }
#define FIS_RF_DEFINE_LEITOR(E, StrTo) \
    E StrTo(bool& ok, const QString& texto) { return ConversorReinf<E>().deTexto(ok, texto); }
FIS_RF_ENUMERACOES_COM_CODIGO(FIS_RF_DEFINE_CONVERSORES)
FIS_RF_ENUMERACOES_SO_LEITURA(FIS_RF_DEFINE_LEITOR)
#undef FIS_RF_DEFINE_LEITOR
#undef FIS_RF_DEFINE_CONVERSORES

namespace {

// The root serves two ends: it names the kind's document, and the finders look for it in settings
// and XML texts.
struct Tipo {
    const char* codigo;
    const char* raiz;
    TReinfSchema schema;
};

// Rows follow TTipoEvento exactly, which is why R-2099 comes second and R-1050 after R-9000. The
// order also settles shared roots: "evtTotal" is found at R-5001 before R-9001 is reached.
constexpr Tipo kTipos[] = {
    {"R-1000", "evtInfoContri", TReinfSchema::schevtInfoContribuinte},
    {"R-2099", "evtFechaEvPer", TReinfSchema::schevtFechamento},
    {"R-1070", "evtTabProcesso", TReinfSchema::schevtTabProcesso},
    {"R-2010", "evtServTom", TReinfSchema::schevtTomadorServicos},
    {"R-2020", "evtServPrest", TReinfSchema::schevtPrestadorServicos},
    {"R-2030", "evtAssocDespRec", TReinfSchema::schevtRecursoRecebidoAssociacao},
    {"R-2040", "evtAssocDespRep", TReinfSchema::schevtRecursoRepassadoAssociacao},
    {"R-2050", "evtComProd", TReinfSchema::schevtInfoProdRural},
    {"R-2055", "evtAqProd", TReinfSchema::schevtAquisicaoProdRural},
    {"R-2060", "evtCPRB", TReinfSchema::schevtInfoCPRB},
    {"R-2070", "evtPgtosDivs", TReinfSchema::schevtPgtosDivs},
    {"R-2098", "evtReabreEvPer", TReinfSchema::schevtReabreEvPer},
    {"R-3010", "evtEspDesportivo", TReinfSchema::schevtEspDesportivo},
    {"R-5001", "evtTotal", TReinfSchema::schevtTotal},
    {"R-5011", "evtTotalContrib", TReinfSchema::schevtTotalConsolid},
    {"R-9000", "evtExclusao", TReinfSchema::schevtExclusao},
    {"R-1050", "evtTabLig", TReinfSchema::schevt1050TabLig},
    {"R-4010", "evtRetPF", TReinfSchema::schevt4010PagtoBeneficiarioPF},
    {"R-4020", "evtRetPJ", TReinfSchema::schevt4020PagtoBeneficiarioPJ},
    {"R-4040", "evtBenefNId", TReinfSchema::schevt4040PagtoBenefNaoIdentificado},
    {"R-4080", "evtRetRec", TReinfSchema::schevt4080RetencaoRecebimento},
    {"R-4099", "evtFech", TReinfSchema::schevt4099FechamentoDirf},
    {"R-9001", "evtTotal", TReinfSchema::schevtTotal},
    {"R-9005", "evtRet", TReinfSchema::schevtRet},
    {"R-9011", "evtTotalContrib", TReinfSchema::schevtTotalConsolid},
    // The R-9015 documents open with "evtRetCons" (the schema's name is
    // longer): with the longer name the finder could never tell them.
    {"R-9015", "evtRetCons", TReinfSchema::schevtRetConsolid},
};
// This catches a missing or extra row, but two swapped rows would still compile and give wrong
// codes.
static_assert(std::size(kTipos) == kQuantidadeTiposEventoReinf);

// Same order as TReinfSchema, with each name spelled like its enumerator, since SchemaReinfToStr
// picks the name by position.
constexpr const char* kSchemas[] = {
    "schevtInfoContribuinte", "schevtFechamento", "schevtTabProcesso", "schevtTomadorServicos",
    "schevtPrestadorServicos", "schevtRecursoRecebidoAssociacao", "schevtRecursoRepassadoAssociacao",
    "schevtInfoProdRural", "schevtAquisicaoProdRural", "schevtInfoCPRB", "schevtPgtosDivs",
    "schevtReabreEvPer", "schevtEspDesportivo", "schevtTotalv1", "schevtTotalConsolidv1", "schevtExclusao",
    "schErro", "schConsultaLoteEventos", "schEnvioLoteEventos", "schevt1050TabLig",
    "schevt4010PagtoBeneficiarioPF", "schevt4020PagtoBeneficiarioPJ",
    "schevt4040PagtoBenefNaoIdentificado", "schevt4080RetencaoRecebimento",
    "schevt4099FechamentoDirf", "schevtTotal", "schevtRet", "schevtTotalConsolid", "schevtRetConsolid",
};
static_assert(std::size(kSchemas) == kQuantidadeSchemasReinf);

struct Versao {
    const char* texto;
    double numero;
    const char* hibrido;
};

// Rows follow TVersaoReinf. The numbers rise with the rows, so comparing numbers agrees with
// comparing versions.
constexpr Versao kVersoes[] = {
    {"1_03_00", 1.3, "1_03_00"},
    {"1_03_02", 1.32, "1_03_02"},
    {"1_04_00", 1.4, "1_04_00"},
    {"1_05_00", 1.5, "1_05_00"},
    // The 1.5.1 documents are written in the 2.1.2 namespace.
    {"1_05_01", 1.51, "2_01_02"},
    // Numbered above every 1.x layout so that the endpoint lookup, which
    // takes the highest key not above the number, finds the 2.x services.
    {"2_01_01", 2.21, "2_01_01"},
    {"2_01_02", 2.22, "2_01_02"},
};
static_assert(std::size(kVersoes) == kQuantidadeVersoesReinf);

// A value cast from outside the enumeration gives null instead of a read past the table; each
// caller turns that into its own empty result.
const Tipo* tipo(TTipoEvento t)
{
    const auto posicao = static_cast<std::size_t>(t);
    return posicao < std::size(kTipos) ? &kTipos[posicao] : nullptr;
}

const Versao* versao(TVersaoReinf v)
{
    const auto posicao = static_cast<std::size_t>(v);
    return posicao < std::size(kVersoes) ? &kVersoes[posicao] : nullptr;
}

bool fechaNome(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
           c == QLatin1Char('>') || c == QLatin1Char('/');
}

// Whether the text holds the root's start tag, the name whole.
bool abreElemento(const QString& texto, const QString& abertura)
{
    // A longer name does not end the search: in "<evtTotalContrib><evtTotal>" the first hit is
    // followed by "C", so the loop goes on and accepts the second.
    for (qsizetype de = texto.indexOf(abertura); de >= 0; de = texto.indexOf(abertura, de + 1)) {
        // A text that stops right after the name has no closing character and does not count.
        const qsizetype depois = de + abertura.size();
        if (depois < texto.size() && fechaNome(texto[depois]))
            return true;
    }
    return false;
}

// The test is passed in, so the settings and XML finders share one order and one failure result.
// The returned kind is the row number, which again relies on the table's order.
template <typename Achou>
TTipoEvento procurarTipo(bool& ok, Achou achou)
{
    for (std::size_t i = 0; i < std::size(kTipos); ++i) {
        if (achou(QString::fromLatin1(kTipos[i].raiz))) {
            ok = true;
            return static_cast<TTipoEvento>(i);
        }
    }
    ok = false;
    return TTipoEvento::teR1000;
}

constexpr CodigoEnum<TLayOutReinf> kServicos[] = {
    {TLayOutReinf::LayEnvioLoteEventos, "EnviarLoteEventos"},
    {TLayOutReinf::LayConsultaLoteEventos, "ConsultarLoteEventos"},
};

}  // namespace

QString TipoEventoToStr(TTipoEvento t)
{
    const Tipo* k = tipo(t);
    return k ? QString::fromLatin1(k->codigo) : QString();
}

QString TipoEventoToStrEvento(TTipoEvento t)
{
    const Tipo* k = tipo(t);
    return k ? QString::fromLatin1(k->raiz) : QString();
}

TReinfSchema TipoEventiToSchemaReinf(TTipoEvento t)
{
    const Tipo* k = tipo(t);
    return k ? k->schema : TReinfSchema::schErro;
}

// The name differs from the document's root: for R-2010 this gives "evtTomadorServicos", while
// TipoEventoToStrEvento gives "evtServTom".
QString SchemaReinfToStr(TReinfSchema schema)
{
    const auto posicao = static_cast<std::size_t>(schema);
    if (posicao >= std::size(kSchemas))
        return {};
    return QString::fromLatin1(kSchemas[posicao]).mid(3);
}

TTipoEvento StringINIToTipoEvento(bool& ok, const QString& texto)
{
    // The brackets keep "[evtTotal]" from matching inside "[evtTotalContrib]". If a text holds
    // several sections, the table's order decides, not their order in the text.
    return procurarTipo(ok, [&](const QString& raiz) {
        return texto.contains(QLatin1Char('[') + raiz + QLatin1Char(']'));
    });
}

TTipoEvento StringXMLToTipoEvento(bool& ok, const QString& texto)
{
    // The name must follow "<" directly, so a root written with a namespace prefix is not found.
    return procurarTipo(ok, [&](const QString& raiz) { return abreElemento(texto, QLatin1Char('<') + raiz); });
}

QString VersaoReinfToStr(TVersaoReinf v)
{
    const Versao* k = versao(v);
    return k ? QString::fromLatin1(k->texto) : QString();
}

// The 0.0 of an unknown version lies below every number in the table.
double VersaoReinfToDbl(TVersaoReinf v)
{
    const Versao* k = versao(v);
    return k ? k->numero : 0.0;
}

QString VersaoReinfToStrHibrido(TVersaoReinf v)
{
    const Versao* k = versao(v);
    return k ? QString::fromLatin1(k->hibrido) : QString();
}

QString LayOutReinfToServico(TLayOutReinf layout)
{
    return ConversorCodigo<TLayOutReinf>(kServicos).paraTexto(layout);
}

TLayOutReinf ServicoToLayOut(bool& ok, const QString& texto)
{
    return ConversorCodigo<TLayOutReinf>(kServicos).deTexto(ok, texto);
}

TReinfSchema LayOutReinfToSchema(TLayOutReinf layout)
{
    // There is no default label; a value outside the two services leaves the switch and gets
    // schErro.
    switch (layout) {
    case TLayOutReinf::LayEnvioLoteEventos:
        return TReinfSchema::schEnvioLoteEventos;
    case TLayOutReinf::LayConsultaLoteEventos:
        return TReinfSchema::schConsultaLoteEventos;
    }
    return TReinfSchema::schErro;
}

}  // namespace fiscal::events::reinf
