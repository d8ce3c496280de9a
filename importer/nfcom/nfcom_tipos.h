#pragma once
// The enumerations of an NFCom document with the codes its XML carries, and
// the conversions of those codes that the reader uses. Each enumeration has
// one code table, its members' codes in ordinal order; one template looks a
// code up in it and spells the failure with the enumeration's name.

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace fiscal::nfcom {

// A failure of the NFCom model; the message is Portuguese.
class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A code that is not in the table of its enumeration.
class ErroCodigo : public Erro {
public:
    using Erro::Erro;
};

// A position outside a collection.
class ErroIndiceLista : public Erro {
public:
    explicit ErroIndiceLista(std::ptrdiff_t indice);
};

enum class TIndicador : std::uint8_t { tiSim, tiNao };
enum class TIndicadorEx : std::uint8_t { tieNenhum, tieSim, tieNao };
enum class TFisTipoAmbiente : std::uint8_t { taProducao, taHomologacao };
enum class TFisTipoEmissao : std::uint8_t {
    teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine,
};
enum class TSiteAutorizador : std::uint8_t { sa0, sa1, sa2, sa3, sa4, sa5, sa6, sa7, sa8, sa9 };
enum class TFinalidadeNFCom : std::uint8_t { fnNormal, fnSubstituicao, fnAjuste };
enum class TindIEDest : std::uint8_t { inContribuinte, inIsento, inNaoContribuinte };
enum class TTipoFaturamento : std::uint8_t { tfNormal, tfCentralizado, tfCofaturamento };
enum class TtpAssinante : std::uint8_t {
    taComercial, taIndustrial, taResidencial, taProdutorRural, taOrgaoPublico,
    taPrestadorServicoTeleCom, taMissoesDiplomaticas, taIgrejasTemplos, taOutros,
};
enum class TtpServUtil : std::uint8_t {
    suTelefonia, suComunicacaoDados, suTVAssinatura, suAcessoInternet, suMultimidia, suOutros, suCombo,
};
enum class TmotSub : std::uint8_t {
    msErroPreco, msErroCadastral, msDecisaoJudicial, msErroTributacao, msDescontServico, msComplValores,
};
enum class TuMed : std::uint8_t { umMinuto, umMB, umGB, umUN };
enum class TCSTIcms : std::uint8_t { cst00, cst20, cst40, cst41, cst51, cst90, cstICMSSN };
enum class TCSTPis : std::uint8_t { pis01, pis02, pis06, pis07, pis08, pis09, pis49 };
enum class TCSTCofins : std::uint8_t { cof01, cof02, cof06, cof07, cof08, cof09, cof49 };
enum class TtpProc : std::uint8_t { tpSEFAZ, tpJusticaFederal, tpJusticaEstadual };
enum class TtpRessarc : std::uint8_t { tpCobrancaIndevida, tpInterrupcao, tpOutros };
enum class TCRT : std::uint8_t { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal };
enum class TtpEnteGov : std::uint8_t { tcgNenhum, tcgUniao, tcgEstados, tcgDistritoFederal, tcgMunicipios };
enum class TCSTIBSCBS : std::uint8_t {
    cstNenhum,
    cst000, cst010, cst011, cst200, cst220, cst221, cst222, cst400, cst410,
    cst510, cst515, cst550, cst620, cst800, cst810, cst811, cst820, cst830,
};
enum class TVersaoNFCom : std::uint8_t { ve100 };

// The code table of an enumeration: the name its failures carry and the code
// of each member, by ordinal. An empty code is a member's code like any other.
template <std::size_t N>
struct Codigos {
    const char* nome;
    std::array<const char*, N> codigos;
};

template <typename... C>
constexpr Codigos<sizeof...(C)> codigos(const char* nome, C... codigo)
{
    return {nome, {codigo...}};
}

// Specialised for each enumeration with its member "tabela".
template <typename E>
struct TabelaCodigos;

template <> struct TabelaCodigos<TIndicador> {
    static constexpr auto tabela = codigos("TIndicador", "1", "0");
};
template <> struct TabelaCodigos<TIndicadorEx> {
    static constexpr auto tabela = codigos("TIndicadorEx", "", "1", "0");
};
template <> struct TabelaCodigos<TFisTipoAmbiente> {
    static constexpr auto tabela = codigos("TFisTipoAmbiente", "1", "2");
};
template <> struct TabelaCodigos<TFisTipoEmissao> {
    static constexpr auto tabela = codigos("TFisTipoEmissao", "1", "2", "3", "4", "5", "6", "7", "8", "9");
};
template <> struct TabelaCodigos<TSiteAutorizador> {
    static constexpr auto tabela = codigos("TSiteAutorizador", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9");
};
template <> struct TabelaCodigos<TFinalidadeNFCom> {
    static constexpr auto tabela = codigos("TFinalidadeNFCom", "0", "3", "4");
};
template <> struct TabelaCodigos<TindIEDest> {
    static constexpr auto tabela = codigos("TindIEDest", "1", "2", "9");
};
template <> struct TabelaCodigos<TTipoFaturamento> {
    static constexpr auto tabela = codigos("TTipoFaturamento", "0", "1", "2");
};
template <> struct TabelaCodigos<TtpAssinante> {
    static constexpr auto tabela = codigos("TtpAssinante", "1", "2", "3", "4", "5", "6", "7", "8", "99");
};
template <> struct TabelaCodigos<TtpServUtil> {
    static constexpr auto tabela = codigos("TtpServUtil", "1", "2", "3", "4", "5", "6", "7");
};
template <> struct TabelaCodigos<TmotSub> {
    static constexpr auto tabela = codigos("TmotSub", "01", "02", "03", "04", "05", "06");
};
template <> struct TabelaCodigos<TuMed> {
    static constexpr auto tabela = codigos("TuMed", "1", "2", "3", "4");
};
template <> struct TabelaCodigos<TCSTIcms> {
    static constexpr auto tabela = codigos("TCSTIcms", "00", "20", "40", "41", "51", "90", "SN");
};
// The failures of the PIS situation have always named it "TCSTPIS": the
// messages already in users' logs keep that spelling.
template <> struct TabelaCodigos<TCSTPis> {
    static constexpr auto tabela = codigos("TCSTPIS", "01", "02", "06", "07", "08", "09", "49");
};
template <> struct TabelaCodigos<TCSTCofins> {
    static constexpr auto tabela = codigos("TCSTCofins", "01", "02", "06", "07", "08", "09", "49");
};
template <> struct TabelaCodigos<TtpProc> {
    static constexpr auto tabela = codigos("TtpProc", "0", "1", "2");
};
template <> struct TabelaCodigos<TtpRessarc> {
    static constexpr auto tabela = codigos("TtpRessarc", "1", "2", "99");
};
template <> struct TabelaCodigos<TCRT> {
    static constexpr auto tabela = codigos("TCRT", "1", "2", "3");
};
template <> struct TabelaCodigos<TtpEnteGov> {
    static constexpr auto tabela = codigos("TtpEnteGov", "", "1", "2", "3", "4");
};
template <> struct TabelaCodigos<TCSTIBSCBS> {
    static constexpr auto tabela = codigos("TCSTIBSCBS", "", "000", "010", "011", "200", "220", "221", "222", "400",
                                           "410", "510", "515", "550", "620", "800", "810", "811", "820", "830");
};

namespace detail {
// The ordinal of the code in the table, exact case; -1 when it is not there.
int posicaoDoCodigo(QStringView codigo, const char* const* codigos, std::size_t quantidade);
[[noreturn]] void codigoInvalido(const char* nome, const QString& codigo);
}  // namespace detail

// The member whose code is the text, exactly (same case, no trimming); any
// other text throws ErroCodigo "Valor string inválido para <name>: <text>".
template <typename E>
E membroDoCodigo(const QString& codigo)
{
    constexpr const auto& tabela = TabelaCodigos<E>::tabela;
    const int posicao = detail::posicaoDoCodigo(codigo, tabela.codigos.data(), tabela.codigos.size());
    if (posicao < 0) detail::codigoInvalido(tabela.nome, codigo);
    return static_cast<E>(posicao);
}

// The code of a member, as the XML carries it.
template <typename E>
QString codigoDoMembro(E membro)
{
    return QString::fromLatin1(TabelaCodigos<E>::tabela.codigos.at(static_cast<std::size_t>(membro)));
}

TIndicador StrToTIndicador(const QString& s);
TSiteAutorizador StrToSiteAutorizator(const QString& s);
TFinalidadeNFCom StrTofinNFCom(const QString& s);
TindIEDest StrToindIEDest(const QString& s);
TTipoFaturamento StrToTipoFaturamento(const QString& s);
TtpAssinante StrTotpAssinante(const QString& s);
TtpServUtil StrTotpServUtil(const QString& s);
TmotSub StrToMotSub(const QString& s);
TuMed StrTouMed(const QString& s);
TCSTIcms StrToCSTICMS(const QString& s);
TCSTPis StrToCSTPIS(const QString& s);
TCSTCofins StrToCSTCOFINS(const QString& s);
TtpProc StrTotpProc(const QString& s);
TtpRessarc StrTotpRessarc(const QString& s);
TFisTipoAmbiente StrToTipoAmbiente(const QString& s);
TFisTipoEmissao StrToTipoEmissao(const QString& s);
TtpEnteGov StrTotpEnteGov(const QString& s);
TCSTIBSCBS StrToCSTIBSCBS(const QString& s);

// The donation indicator is optional: "1" and "0" in any case give their
// members, every other text tieNenhum. It never fails.
TIndicadorEx StrToTIndicadorEx(const QString& s);

// The layout version as the document's "versao" holds it.
double VersaoNFComToDbl(TVersaoNFCom versao);

}  // namespace fiscal::nfcom
