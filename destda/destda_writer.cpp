/*
 * Turns filled registers into delimited text lines and writes them to a file in three blocks, 0, G
 * and 9. The caller fills the registers held by the block objects; each write method pairs a
 * register with its field table, and the line writer joins the fields in table order. The blocks
 * count their own lines, while the component records in block 9 how often each record type was
 * written, which becomes the 9900 records and the 9999 total. IniciaGeracao must run before a
 * block is written, and writing a later block first writes any earlier one still due. The lines go
 * to a temporary file, which replaces the previous declaration after block 9 has been sent.
 */
#include "destda_writer.h"

#include "fis_txt_utils.h"
#include "text/documento_fiscal.h"

#include <QCoreApplication>
#include <QDir>

namespace fiscal::destda {

using sped::TFisVariant;

// The base class gets the text as UTF-8 for what(), while message_ keeps the QString so that a
// caller can show it without converting it back.
EDUZiDaRORIException::EDUZiDaRORIException(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

// ---------------------------------------------------------------------------
// Line rules

TDUZiDaRORI4715::TDUZiDaRORI4715()
{
    // These are the defaults for a block used on its own; under the component, its constructor and
    // setters overwrite them.
    SetDelimitador(QStringLiteral("|"));
    SetTrimString(true);
    SetCurMascara(QStringLiteral("#0.00"));
}

namespace {

// Cut to the width or padded on the left with zeros up to it.
QString ajusta(QString value, int largura)
{
    // A width of zero or less means no fixed width, so the value passes unchanged. With width 8,
    // "1310100" becomes "01310100", a nine-character value loses its last character, and an empty
    // value becomes eight zeros.
    if (largura <= 0) return value;
    if (value.size() > largura) return value.left(largura);
    return value.rightJustified(largura, u'0');
}

// Two decimals, at least one integer digit, no thousands separator and the
// comma the layout asks for.
QString duasCasas(Currency value)
{
    // The dot from toString is the decimal separator, so replacing it is enough to get the comma:
    // 1234.5 gives "1234,50" and zero gives "0,00".
    QString text = value.toString(2);
    text.replace(u'.', u',');
    return text;
}

}  // namespace

QString TDUZiDaRORI4715::CampoTexto(const QString& value, int largura) const
{
    // The delimiter goes in front before the trim, so leading blanks stay.
    const QString field = Delimitador() + ajusta(value, largura);
    // The trim runs after ajusta has fixed the width, so blanks at the end of a value count
    // towards the width before they are removed.
    return TrimString() ? TrimText(field) : field;
}

QString TDUZiDaRORI4715::CampoInteiro(qint64 value, int largura) const
{
    // No trim is needed, since number() yields no blanks. A municipality code of 7 digits fits its
    // width of 7 exactly, and a zero there is written as "0000000".
    return Delimitador() + ajusta(QString::number(value), largura);
}

QString TDUZiDaRORI4715::CampoData(const QDate& value) const
{
    // An unset date still writes its delimiter. Leaving the field out altogether would shift all
    // the following fields one place to the left. A valid 5 March 2024 gives "|05032024".
    if (!value.isValid()) return Delimitador();
    return Delimitador() + value.toString(QStringLiteral("ddMMyyyy"));
}

QString TDUZiDaRORI4715::CampoCodigo(const QString& codigo) const
{
    // Codes skip both the width and the trim, so the text from codigoDe reaches the line exactly
    // as it is.
    return Delimitador() + codigo;
}

QString TDUZiDaRORI4715::CampoValorOpcional(const TFisVariant& value) const
{
    // Empty and zero are different here: an empty variant leaves the field blank, while a numeric
    // zero is written as "0,00". A variant holding something that is neither empty nor a number is
    // refused with an exception rather than written as text.
    if (value.isEmpty()) return Delimitador();
    if (!value.isNumber())
        throw sped::EFisTXTClassErro(QStringLiteral("Parâmetro \"Value\" não possui um valor numérico."));
    // The number may be held as Currency or as double. A double is converted to Currency first, so
    // both kinds go through the same two-decimal formatting.
    const auto& n = value.number();
    const Currency money = std::holds_alternative<Currency>(n) ? std::get<Currency>(n)
                                                               : Currency::fromDouble(std::get<double>(n));
    return Delimitador() + duasCasas(money);
}

QString TDUZiDaRORI4715::CampoValor(Currency value) const
{
    // A plain Currency has no empty state, so unlike CampoValorOpcional this always writes an
    // amount, "0,00" for zero.
    return Delimitador() + duasCasas(value);
}

QString TDUZiDaRORI4715::Campo(TTipoCampo tipo, int largura, const TValorCampo& value) const
{
    // The kind decides which alternative is taken from the variant, so the two must agree. A table
    // entry whose reader returns another type than its kind expects makes std::get throw
    // std::bad_variant_access when the line is built, not when the code is compiled.
    switch (tipo) {
    case TTipoCampo::Texto: return CampoTexto(std::get<QString>(value), largura);
    case TTipoCampo::Inteiro: return CampoInteiro(std::get<int>(value), largura);
    case TTipoCampo::Data: return CampoData(std::get<QDate>(value));
    case TTipoCampo::Codigo: return CampoCodigo(std::get<QString>(value));
    case TTipoCampo::ValorOpcional: return CampoValorOpcional(std::get<TFisVariant>(value));
    case TTipoCampo::Valor: return CampoValor(std::get<Currency>(value));
    }
    // Reached just for a kind outside the enumeration; the field then stays blank but keeps its
    // place in the line.
    return Delimitador();
}

// ---------------------------------------------------------------------------
// Field tables: one per record, in written order.

namespace {

using T = TTipoCampo;
// Each macro builds one TCampo for member F of register R: #F supplies the name, and the lambda
// reads the member when the line is written, so the tables hold no register data. The macro chosen
// must match the member's type, because it also sets the kind that Campo uses to unpack the value.
#define TX(R, F) {#F, T::Texto, 0, [](const R& r) -> TValorCampo { return r.F; }}
// The same text kind with a fixed width, for fields such as a CEP whose leading zeros must be
// present in the file.
#define TW(R, F, W) {#F, T::Texto, W, [](const R& r) -> TValorCampo { return r.F; }}
#define IN(R, F, W) {#F, T::Inteiro, W, [](const R& r) -> TValorCampo { return r.F; }}
#define DT(R, F) {#F, T::Data, 0, [](const R& r) -> TValorCampo { return r.F; }}
// The coded members are turned into their text by codigoDe here, so Campo receives a QString and
// never sees the original type.
#define CD(R, F) {#F, T::Codigo, 0, [](const R& r) -> TValorCampo { return codigoDe(r.F); }}
// For members of type TFisVariant, which can be left empty; VL is for Currency members, which
// cannot.
#define VO(R, F) {#F, T::ValorOpcional, 0, [](const R& r) -> TValorCampo { return r.F; }}
#define VL(R, F) {#F, T::Valor, 0, [](const R& r) -> TValorCampo { return r.F; }}

// The position in the table is the position in the line, so entries must not be reordered, and the
// VAZIO members stay in place even when blank. The table is built on the first call and shared by
// later ones, which makes the returned reference valid for the rest of the program.
const std::vector<TCampo<TRegistro0000>>& campos0000()
{
    using R = TRegistro0000;
    // The first entry ignores the register and gives a constant, so the line begins "|0000|LFPD|"
    // before the two dates.
    static const std::vector<TCampo<R>> t = {
        {"LFPD", T::Texto, 0, [](const R&) -> TValorCampo { return QStringLiteral("LFPD"); }},
        DT(R, DT_INI), DT(R, DT_FIN), TX(R, NOME_EMPR), TX(R, CNPJ), TX(R, UF), TX(R, IE), IN(R, COD_MUN, 7),
        TX(R, IM), TX(R, VAZIO1), TX(R, SUFRAMA), CD(R, COD_VER), CD(R, COD_FIN), CD(R, COD_CTD), TX(R, PAIS),
        TX(R, FANTASIA), TX(R, NIRE), TX(R, CPF), TX(R, VAZIO2)};
    return t;
}

// The opening records 0001, G001 and 9001 share this shape. Each register type instantiates its
// own function and therefore its own static table.
template <typename R>
const std::vector<TCampo<R>>& camposAbertura()
{
    static const std::vector<TCampo<R>> t = {CD(R, IND_MOV)};
    return t;
}

const std::vector<TCampo<TRegistro0002>>& campos0002()
{
    using R = TRegistro0002;
    static const std::vector<TCampo<R>> t = {TX(R, UF), TX(R, IE_ST)};
    return t;
}

const std::vector<TCampo<TRegistro0005>>& campos0005()
{
    using R = TRegistro0005;
    // Both CEPs are padded to eight digits, whereas CP has width 0 and is written with as many
    // digits as it has.
    static const std::vector<TCampo<R>> t = {
        TX(R, NOME_RESP), CD(R, COD_ASSIN), TX(R, CPF_RESP), TW(R, CEP, 8), TX(R, ENDR), TX(R, NUM), TX(R, COMPL),
        TX(R, BAIRRO), TW(R, CEP_CP, 8), IN(R, CP, 0), TX(R, FONE), TX(R, FAX), TX(R, EMAIL)};
    return t;
}

const std::vector<TCampo<TRegistro0030>>& campos0030()
{
    using R = TRegistro0030;
    // This record consists entirely of coded indicators, so a blank appears in the line only if
    // codigoDe returns an empty text for the value.
    static const std::vector<TCampo<R>> t = {
        CD(R, IND_ED), CD(R, IND_ARQ), CD(R, PRF_ISS), CD(R, PRF_ICMS), CD(R, PRF_RIDF), CD(R, PRF_RUDF),
        CD(R, PRF_LMC), CD(R, PRF_RV), CD(R, PRF_RI), CD(R, IND_EC), CD(R, IND_ISS), CD(R, IND_RT),
        CD(R, IND_ICMS), CD(R, IND_ST), CD(R, IND_AT), CD(R, IND_IPI), CD(R, IND_RI)};
    return t;
}

const std::vector<TCampo<TRegistro0100>>& campos0100()
{
    using R = TRegistro0100;
    static const std::vector<TCampo<R>> t = {
        TX(R, NOME), CD(R, COD_ASSIN), TX(R, CNPJ), TX(R, CPF), TX(R, CRC), TW(R, CEP, 8), TX(R, ENDR),
        TX(R, NUM), TX(R, COMPL), TX(R, BAIRRO), TX(R, UF), IN(R, COD_MUN, 7), TX(R, CEP_CP), IN(R, CP, 0),
        TX(R, FONE), TX(R, FAX), TX(R, EMAIL)};
    return t;
}

// F is a template argument, so the lambda can use the member pointer without capturing it, and
// each pairing of register and counter gets its own table. It serves the closing records 0990,
// G990, 9990 and 9999.
template <typename R, int R::*F>
const std::vector<TCampo<R>>& camposContagem()
{
    static const std::vector<TCampo<R>> t = {
        {"QTD", T::Inteiro, 0, [](const R& r) -> TValorCampo { return r.*F; }}};
    return t;
}

const std::vector<TCampo<TRegistroG020>>& camposG020()
{
    using R = TRegistroG020;
    static const std::vector<TCampo<R>> t = {CD(R, IND_GEF), DT(R, DT_INI), DT(R, DT_FIN)};
    return t;
}

const std::vector<TCampo<TRegistroG600>>& camposG600()
{
    using R = TRegistroG600;
    // These totals are optional: one that was not filled in leaves a blank field, which a reader
    // can tell apart from a total of zero.
    static const std::vector<TCampo<R>> t = {VO(R, VL_TOT_NF), VO(R, VL_TOT_AJ), VO(R, VL_TOT_DA)};
    return t;
}

const std::vector<TCampo<TRegistroG605>>& camposG605()
{
    using R = TRegistroG605;
    static const std::vector<TCampo<R>> t = {CD(R, IND_SIT), VO(R, VL_TOT_ANTC_NF), VO(R, VL_TOT_AJ_ANTC),
                                             VO(R, VL_TOT_DA_ANTC)};
    return t;
}

const std::vector<TCampo<TRegistroG610>>& camposG610()
{
    using R = TRegistroG610;
    static const std::vector<TCampo<R>> t = {VO(R, VL_TOT_ST_NF), VO(R, VL_TOT_AJ_ST), VO(R, VL_TOT_ST_DEC)};
    return t;
}

const std::vector<TCampo<TRegistroG615>>& camposG615()
{
    using R = TRegistroG615;
    static const std::vector<TCampo<R>> t = {TX(R, UF), VO(R, VL_TOT_ST_UF_NF), VO(R, VL_TOT_AJ_ST_UF),
                                             VO(R, VL_TOT_ST_UF_DEC)};
    return t;
}

const std::vector<TCampo<TRegistroG620>>& camposG620()
{
    using R = TRegistroG620;
    // Unlike the G600 and G610 totals, these amounts are plain Currency values, so a zero is
    // written as "0,00" and never as a blank.
    static const std::vector<TCampo<R>> t = {CD(R, IND_OPER), CD(R, IND_EMIT), VL(R, VL_TOT_ST_NF),
                                             VL(R, VL_TOT_AJ_ST), VL(R, VL_TOT_ST_DEC), VL(R, VL_TOT_ST_COMB)};
    return t;
}

const std::vector<TCampo<TRegistroG625>>& camposG625()
{
    using R = TRegistroG625;
    static const std::vector<TCampo<R>> t = {TX(R, UF), CD(R, IND_TP_ST), VL(R, VL_TOT_ST_NF), VL(R, VL_TOT_AJ_ST),
                                             VL(R, VL_TOT_DEC_ST)};
    return t;
}

const std::vector<TCampo<TRegistro9020>>& campos9020()
{
    using R = TRegistro9020;
    // The code fields copied from the listed file are held as text and written with TX, while
    // LEIAUTE is this record's one coded member.
    static const std::vector<TCampo<R>> t = {
        CD(R, LEIAUTE), DT(R, ARQ_DT_INI), DT(R, ARQ_DT_FIN), TX(R, ARQ_NOME_EMPR), TX(R, ARQ_CNPJ),
        TX(R, ARQ_UF), TX(R, ARQ_IE), IN(R, ARQ_COD_MUN, 7), TX(R, ARQ_IM), TX(R, VAZIO), TX(R, ARQ_SUFRAMA),
        TX(R, ARQ_COD_VER), TX(R, ARQ_COD_FIN), TX(R, ARQ_COD_CTD), TX(R, ARQ_PAIS), TX(R, ARQ_CPF),
        TX(R, ARQ_FANTASIA), IN(R, ARQ_QTD_LIN, 0), TX(R, ARQ_NOME), TX(R, ASS_HASH)};
    return t;
}

const std::vector<TCampo<TRegistro9030>>& campos9030()
{
    using R = TRegistro9030;
    static const std::vector<TCampo<R>> t = {TX(R, ARQ_LIN_BLC), IN(R, ARQ_QTD_LIN_BLC, 0)};
    return t;
}

const std::vector<TCampo<TRegistro9900>>& campos9900()
{
    using R = TRegistro9900;
    static const std::vector<TCampo<R>> t = {TX(R, REG_BLC), IN(R, QTD_REG_BLC, 0)};
    return t;
}

#undef TX
#undef TW
#undef IN
#undef DT
#undef CD
#undef VO
#undef VL

}  // namespace

// ---------------------------------------------------------------------------
// Block 0

void TBloco_0::Linha(const QString& line)
{
    // Adds a finished line and counts it in one step, so the count cannot drift from the lines
    // written this way. Its name hides the base template that builds the text, which is why the
    // calls to that one are qualified with TDUZiDaRORI4715.
    Add(line, true);
    ++FRegistro0990->QTD_LIN_0;
}

void TBloco_0::LimpaRegistros()
{
    // The old registers are destroyed, so pointers obtained earlier from the New methods or the
    // getters become invalid and must be fetched again.
    FRegistro0000 = std::make_unique<TRegistro0000>();
    FRegistro0001 = std::make_unique<TRegistro0001>();
    FRegistro0990 = std::make_unique<TRegistro0990>();
    FRegistro0002Count = 0;
    LimpaLinhas();
}

void TBloco_0::WriteRegistro0000()
{
    // The registration is checked together with the UF, so both must be filled in before the block
    // is written.
    const TRegistro0000& r = *FRegistro0000;
    Check(sped::funChecaCNPJ(r.CNPJ), QStringLiteral("(0-0000) ENTIDADE: O CNPJ \"%s\" digitado é inválido!"), r.CNPJ);
    Check(sped::funChecaCPF(r.CPF), QStringLiteral("(0-0000) ENTIDADE: O CPF \"%s\" digitado é inválido!"), r.CPF);
    Check(sped::funChecaUF(r.UF), QStringLiteral("(0-0000) ENTIDADE: A UF \"%s\" digitada é inválido!"), r.UF);
    Check(text::inscricaoEstadualValida(r.IE, r.UF),
          QStringLiteral("(0-0000) ENTIDADE: A inscrição estadual \"%s\" digitada é inválida!"), r.IE);
    Check(sped::funChecaMUN(r.COD_MUN),
          QStringLiteral("(0-0000) ENTIDADE: O código do município \"%s\" digitado é inválido!"), r.COD_MUN);
    Linha(TDUZiDaRORI4715::Linha("0000", campos0000(), r));
}

void TBloco_0::WriteRegistro0001()
{
    const TRegistro0001& r = *FRegistro0001;
    Linha(TDUZiDaRORI4715::Linha("0001", camposAbertura<TRegistro0001>(), r));
    // Without data the block has no child records, and their registers are neither checked nor
    // written, whatever they contain.
    if (r.IND_MOV != imComDados) return;
    for (int i = 0; i < r.FRegistro0002.Count(); ++i) {
        const TRegistro0002& s = *r.FRegistro0002.Items(i);
        Check(sped::funChecaUF(s.UF),
              QStringLiteral("(0-0002) CONTRIBUINTE SUBSTITUTO: A UF \"%s\" digitada é inválido!"), s.UF);
        Check(text::inscricaoEstadualValida(s.IE_ST, s.UF),
              QStringLiteral("(0-0002) CONTRIBUINTE SUBSTITUTO: A Inscrição Estadual \"%s\" digitada é inválida!"),
              s.IE_ST);
        Linha(TDUZiDaRORI4715::Linha("0002", campos0002(), s));
    }
    // Recorded after the loop because WriteBloco_0 reads it to announce the 0002 records in block
    // 9.
    FRegistro0002Count += r.FRegistro0002.Count();

    const TRegistro0005& c = r.FRegistro0005;
    // The CEP is tested against the UF of record 0000, not against a field of this record, so the
    // two registers must describe the same entity.
    Check(CEPValidoParaUF(c.CEP, FRegistro0000->UF),
          QStringLiteral("(0-0005) COMPLEMENTO DO CONTRIBUITE \"%s\": O CEP \"%s\" digitada é inválido para a "
                         "unidade de federação \"%s\"!"),
          c.NOME_RESP, c.CEP, FRegistro0000->UF);
    Check(sped::funChecaCPF(c.CPF_RESP),
          QStringLiteral("(0-0005) COMPLEMENTO DO CONTRIBUINTE: %s, o CPF \"%s\" digitado é inválido!"), c.NOME_RESP,
          c.CPF_RESP);
    Linha(TDUZiDaRORI4715::Linha("0005", campos0005(), c));
    Linha(TDUZiDaRORI4715::Linha("0030", campos0030(), r.FRegistro0030));

    const TRegistro0100& a = r.FRegistro0100;
    Check(sped::funChecaCPF(a.CPF), QStringLiteral("(0-0100) CONTADOR: %s, o CPF \"%s\" digitado é inválido!"),
          a.NOME, a.CPF);
    Check(sped::funChecaCNPJ(a.CNPJ), QStringLiteral("(0-0100) CONTADOR: %s, o CNPJ \"%s\" digitado é inválido!"),
          a.NOME, a.CNPJ);
    Check(sped::funChecaMUN(a.COD_MUN),
          QStringLiteral("(0-0100) CONTADOR: %s, o código do município \"%s\" digitado é inválido!"), a.NOME,
          a.COD_MUN);
    Check(!a.NOME.isEmpty(), QStringLiteral("(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!"));
    Linha(TDUZiDaRORI4715::Linha("0100", campos0100(), a));
}

void TBloco_0::WriteRegistro0990()
{
    // The lines the handlers give go into the file and into no count.
    if (OnBeforeWriteRegistro0990) {
        // The text starts empty and the handler fills it in; if it stays empty, no blank line is
        // added.
        QString extra;
        OnBeforeWriteRegistro0990(extra);
        if (!extra.isEmpty()) Add(extra, false);
    }
    ++FRegistro0990->QTD_LIN_0;
    QString line = TDUZiDaRORI4715::Linha("0990", camposContagem<TRegistro0990, &TRegistro0990::QTD_LIN_0>(),
                                          *FRegistro0990);
    if (OnWriteRegistro0990) OnWriteRegistro0990(line);
    Add(line, true);
    if (OnAfterWriteRegistro0990) {
        QString extra;
        OnAfterWriteRegistro0990(extra);
        if (!extra.isEmpty()) Add(extra, false);
    }
}

// ---------------------------------------------------------------------------
// Block G

void TBloco_G::Linha(const QString& line)
{
    Add(line, true);
    ++FRegistroG990->QTD_LIN_G;
}

void TBloco_G::LimpaRegistros()
{
    // Besides fresh registers, this resets the record counts, which the write methods only add to.
    // Leftover counts would end up in the next file's 9900 records.
    FRegistroG001 = std::make_unique<TRegistroG001>();
    FRegistroG990 = std::make_unique<TRegistroG990>();
    FRegistroG605Count = FRegistroG610Count = FRegistroG615Count = FRegistroG620Count = FRegistroG625Count = 0;
    FAberto = false;
    LimpaLinhas();
}

TRegistroG625* TBloco_G::RegistroG625New()
{
    // The new record goes under the G620 created last, so a G620 must receive all its G625 records
    // before the next G620 is created.
    TRegistroG620List& g620 = FRegistroG001->FRegistroG020.FRegistroG620;
    return g620.Items(g620.Count() - 1)->FRegistroG625List.New();
}

void TBloco_G::WriteRegistroG001()
{
    const TRegistroG001& r = *FRegistroG001;
    Linha(TDUZiDaRORI4715::Linha("G001", camposAbertura<TRegistroG001>(), r));
    // Set as soon as the opening line is in, so that a later call to WriteBloco_G does not write
    // G001 a second time.
    FAberto = true;
    if (r.IND_MOV != imComDados) return;
    const TRegistroG020& g020 = r.FRegistroG020;
    Linha(TDUZiDaRORI4715::Linha("G020", camposG020(), g020));
    const TRegistroG600& g600 = g020.FRegistroG600;
    Linha(TDUZiDaRORI4715::Linha("G600", camposG600(), g600));
    for (int i = 0; i < g600.FRegistroG605List.Count(); ++i)
        Linha(TDUZiDaRORI4715::Linha("G605", camposG605(), *g600.FRegistroG605List.Items(i)));
    FRegistroG605Count += g600.FRegistroG605List.Count();
    const TRegistroG610& g610 = g020.FRegistroG610;
    // G610 occurs once whenever the block has data, even with no G615 beneath it.
    Linha(TDUZiDaRORI4715::Linha("G610", camposG610(), g610));
    ++FRegistroG610Count;
    for (int i = 0; i < g610.FRegistroG615List.Count(); ++i)
        Linha(TDUZiDaRORI4715::Linha("G615", camposG615(), *g610.FRegistroG615List.Items(i)));
    FRegistroG615Count += g610.FRegistroG615List.Count();
    for (int i = 0; i < g020.FRegistroG620.Count(); ++i) {
        const TRegistroG620& g620 = *g020.FRegistroG620.Items(i);
        Linha(TDUZiDaRORI4715::Linha("G620", camposG620(), g620));
        // Each G620 is followed directly by its own G625 records, since the line carries no key
        // that would tie them together. Two G620 with three and one G625 give counts of 2 and 4.
        for (int j = 0; j < g620.FRegistroG625List.Count(); ++j)
            Linha(TDUZiDaRORI4715::Linha("G625", camposG625(), *g620.FRegistroG625List.Items(j)));
        FRegistroG625Count += g620.FRegistroG625List.Count();
    }
    FRegistroG620Count += g020.FRegistroG620.Count();
}

void TBloco_G::WriteRegistroG990()
{
    // The closing line counts itself, so a block without data, holding just G001 and G990, states
    // 2.
    ++FRegistroG990->QTD_LIN_G;
    Add(TDUZiDaRORI4715::Linha("G990", camposContagem<TRegistroG990, &TRegistroG990::QTD_LIN_G>(), *FRegistroG990),
        true);
}

// ---------------------------------------------------------------------------
// Block 9

void TBloco_9::Linha(const QString& line)
{
    Add(line, true);
    ++FRegistro9990->QTD_LIN_9;
}

void TBloco_9::LimpaRegistros()
{
    // The 9900 list goes too, so the record counts gathered so far from blocks 0 and G are lost
    // along with block 9's own registers.
    FRegistro9001 = std::make_unique<TRegistro9001>();
    FRegistro9900 = std::make_unique<TRegistro9900List>();
    FRegistro9990 = std::make_unique<TRegistro9990>();
    FRegistro9999 = std::make_unique<TRegistro9999>();
    FRegistro9020Count = FRegistro9030Count = 0;
    LimpaLinhas();
}

TRegistro9030* TBloco_9::Registro9030New()
{
    // A 9030 belongs to the 9020 created last, so the two must be created in the order in which
    // they are to be written.
    TRegistro9020List& l = FRegistro9001->FRegistro9020;
    return l.Items(l.Count() - 1)->FRegistro9030.New();
}

void TBloco_9::AddRegistro9900(const QString& reg, int count)
{
    // Entries are appended without merging, so calling this twice with the same record name gives
    // two 9900 lines.
    TRegistro9900* r = FRegistro9900->New();
    r->REG_BLC = reg;
    r->QTD_REG_BLC = count;
}

void TBloco_9::WriteRegistro9001()
{
    const TRegistro9001& r = *FRegistro9001;
    Linha(TDUZiDaRORI4715::Linha("9001", camposAbertura<TRegistro9001>(), r));
    if (r.IND_MOV != imComDados) return;
    for (int i = 0; i < r.FRegistro9020.Count(); ++i) {
        // Each listed file is written with its 9030 lines right after it, and the 9030 count is
        // summed over all the files.
        const TRegistro9020& f = *r.FRegistro9020.Items(i);
        Linha(TDUZiDaRORI4715::Linha("9020", campos9020(), f));
        for (int j = 0; j < f.FRegistro9030.Count(); ++j)
            Linha(TDUZiDaRORI4715::Linha("9030", campos9030(), *f.FRegistro9030.Items(j)));
        FRegistro9030Count += f.FRegistro9030.Count();
    }
    FRegistro9020Count += r.FRegistro9020.Count();
}

void TBloco_9::WriteRegistro9900()
{
    // The list must be complete by now, including the entries for 9900, 9990 and 9999 themselves,
    // because what is added later no longer reaches the file.
    for (int i = 0; i < FRegistro9900->Count(); ++i)
        Add(TDUZiDaRORI4715::Linha("9900", campos9900(), *FRegistro9900->Items(i)), true);
    // Counted at once, with the 9990 and 9999 lines still to come.
    FRegistro9990->QTD_LIN_9 += FRegistro9900->Count() + 2;
}

void TBloco_9::WriteRegistro9990()
{
    // The count is not raised here, since WriteRegistro9900 has already included this line;
    // calling Linha would count it twice.
    Add(TDUZiDaRORI4715::Linha("9990", camposContagem<TRegistro9990, &TRegistro9990::QTD_LIN_9>(), *FRegistro9990),
        true);
}

void TBloco_9::WriteRegistro9999()
{
    Add(TDUZiDaRORI4715::Linha("9999", camposContagem<TRegistro9999, &TRegistro9999::QTD_LIN>(), *FRegistro9999),
        true);
}

// ---------------------------------------------------------------------------
// Component

TDUZiDaRORI::TDUZiDaRORI()
    : FBloco_0(std::make_unique<TBloco_0>()),
      FBloco_G(std::make_unique<TBloco_G>()),
      FBloco_9(std::make_unique<TBloco_9>())
{
    // The setters below pass their values on to the blocks, so the blocks have to exist already,
    // which the initializer list ensures. The default folder is that of the application, or the
    // current one when no application object exists.
    FFisTXT.SetLinhasBuffer(1000);
    SetPath(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath());
    SetDelimitador(QStringLiteral("|"));
    SetCurMascara(QStringLiteral("#0.00"));
    SetTrimString(true);
}

TDUZiDaRORI::~TDUZiDaRORI() = default;

void TDUZiDaRORI::ParaBlocos(const std::function<void(TDUZiDaRORI4715&)>& f)
{
    // FFisTXT is not among the blocks, so a setting that it needs has to be given to it
    // separately, as IniciaGeracao does with the file name.
    f(*FBloco_0);
    f(*FBloco_G);
    f(*FBloco_9);
}

void TDUZiDaRORI::SetPath(const QString& value)
{
    FPath = value.trimmed();
    // The ending slash lets IniciaGeracao simply join path and name. An empty path stays empty
    // instead of becoming "/", so that IniciaGeracao can still reject it.
    if (!FPath.isEmpty() && !FPath.endsWith(u'/')) FPath += u'/';
}

void TDUZiDaRORI::SetArquivo(const QString& value)
{
    if (value == FArquivo) return;
    // A value with a folder is split: "/dados/jan.txt" sets the name to "jan.txt" and the path to
    // "/dados/". Without a slash the index is -1, so the whole value is the name and the path is
    // kept.
    const qsizetype slash = value.lastIndexOf(u'/');
    FArquivo = value.mid(slash + 1);
    if (slash >= 0) SetPath(value.left(slash + 1));
}

void TDUZiDaRORI::SetDelimitador(const QString& value)
{
    FDelimitador = value;
    ParaBlocos([&](TDUZiDaRORI4715& b) { b.SetDelimitador(value); });
}

void TDUZiDaRORI::SetTrimString(bool value)
{
    FTrimString = value;
    ParaBlocos([&](TDUZiDaRORI4715& b) { b.SetTrimString(value); });
}

void TDUZiDaRORI::SetCurMascara(const QString& value)
{
    FCurMascara = value;
    ParaBlocos([&](TDUZiDaRORI4715& b) { b.SetCurMascara(value); });
}

void TDUZiDaRORI::SetOnError(sped::TFisErrorEvent value)
{
    FOnError = value;
    ParaBlocos([&](TDUZiDaRORI4715& b) { b.SetOnError(value); });
}

void TDUZiDaRORI::SetDT_INI(const QDate& value)
{
    FDT_INI = value;
    ParaBlocos([&](TDUZiDaRORI4715& b) { b.SetDT_INI(value); });
    // The date is also put into record 0000, from which the line is written. LimpaRegistros
    // replaces that register without copying the date into it, so the date must be set again for
    // the next declaration.
    FBloco_0->Registro0000()->DT_INI = value;
}

void TDUZiDaRORI::SetDT_FIN(const QDate& value)
{
    FDT_FIN = value;
    ParaBlocos([&](TDUZiDaRORI4715& b) { b.SetDT_FIN(value); });
    FBloco_0->Registro0000()->DT_FIN = value;
}

void TDUZiDaRORI::LimpaRegistros()
{
    FBloco_0->LimpaRegistros();
    FBloco_G->LimpaRegistros();
    FBloco_9->LimpaRegistros();
}

void TDUZiDaRORI::CancelaGeracao()
{
    // Filled registers are discarded along with the temporary file, and with FInicializado false
    // the write methods throw until IniciaGeracao runs again.
    LimpaRegistros();
    FSubstituto.Abandon();
    FInicializado = false;
}

void TDUZiDaRORI::IniciaGeracao()
{
    // A second call during a generation does nothing, so SaveFileTXT can continue one the caller
    // has already started.
    if (FInicializado) return;
    if (FArquivo.trimmed().isEmpty() || FPath.trimmed().isEmpty())
        throw EDUZiDaRORIException(QStringLiteral("Caminho ou nome do arquivo não informado!"));
    FFisTXT.Limpa();
    // The previous declaration stays whole until the new one is complete.
    const QString temporario = FSubstituto.Begin(FPath.trimmed() + FArquivo.trimmed());
    FFisTXT.SetNomeArquivo(temporario);
    const int linhas = FFisTXT.LinhasBuffer();
    // The three blocks write to the same temporary file. Their written marks are cleared here
    // because a previous generation leaves them set, and WriteBloco_0, G and 9 would otherwise
    // return at once.
    ParaBlocos([&](TDUZiDaRORI4715& b) {
        b.SetNomeArquivo(temporario);
        b.SetLinhasBuffer(linhas);
        b.SetGravado(false);
        b.LimpaLinhas();
    });
    FBloco_G->SetAberto(false);
    // Only the totals and the 9900 list are reset; the data registers are kept, since the caller
    // may have filled them before this call.
    FBloco_0->Registro0990()->QTD_LIN_0 = 0;
    FBloco_G->RegistroG990()->QTD_LIN_G = 0;
    FBloco_9->Registro9990()->QTD_LIN_9 = 0;
    FBloco_9->Registro9999()->QTD_LIN = 0;
    FBloco_9->Registro9900()->Clear();
    // Set last, so that an exception in the steps above leaves the component uninitialized.
    FInicializado = true;
}

namespace {
void envia(TDUZiDaRORI4715& bloco)
{
    // Clearing after the write leaves the block with no lines, so when a block G left open is
    // closed by a later call, just its new line is handed over.
    bloco.WriteBuffer();
    bloco.LimpaLinhas();
}
}  // namespace

void TDUZiDaRORI::WriteBloco_0()
{
    // Checked first: after a finished file the blocks are still marked
    // written, and nothing may be appended to a file already in place.
    if (!FInicializado) throw EDUZiDaRORIException(QStringLiteral("Métodos \"IniciaGeracao\" não foi executado"));
    if (FBloco_0->Gravado()) return;
    TBloco_9& b9 = *FBloco_9;
    // The entries are added in the order in which the records appear in the file, and that is also
    // the order of the 9900 lines.
    b9.AddRegistro9900(QStringLiteral("0000"), 1);
    FBloco_0->WriteRegistro0000();
    FBloco_0->WriteRegistro0001();
    b9.AddRegistro9900(QStringLiteral("0001"), 1);
    if (FBloco_0->Registro0001()->IND_MOV == imComDados) {
        // A record type that did not occur gets no 9900 entry, instead of one with a count of
        // zero.
        if (FBloco_0->Registro0002Count() > 0) b9.AddRegistro9900(QStringLiteral("0002"), FBloco_0->Registro0002Count());
        b9.AddRegistro9900(QStringLiteral("0005"), 1);
        b9.AddRegistro9900(QStringLiteral("0030"), 1);
        b9.AddRegistro9900(QStringLiteral("0100"), 1);
    }
    b9.AddRegistro9900(QStringLiteral("0990"), 1);
    FBloco_0->WriteRegistro0990();
    envia(*FBloco_0);
    FBloco_0->SetGravado(true);
}

void TDUZiDaRORI::WriteBloco_G(bool FechaBloco)
{
    if (!FInicializado) throw EDUZiDaRORIException(QStringLiteral("Métodos \"IniciaGeracao\" não foi executado"));
    if (FBloco_G->Gravado()) return;
    // Keeps block 0 ahead of block G in the file; it returns at once if block 0 has been written.
    WriteBloco_0();
    TBloco_G& g = *FBloco_G;
    TBloco_9& b9 = *FBloco_9;
    // A block left open by an earlier call gets only its closing line.
    if (!g.Aberto()) {
        g.WriteRegistroG001();
        b9.AddRegistro9900(QStringLiteral("G001"), 1);
        if (g.RegistroG001()->IND_MOV == imComDados) {
            b9.AddRegistro9900(QStringLiteral("G020"), 1);
            b9.AddRegistro9900(QStringLiteral("G600"), 1);
            const std::pair<const char*, int> contagens[] = {
                {"G605", g.RegistroG605Count()}, {"G610", g.RegistroG610Count()}, {"G615", g.RegistroG615Count()},
                {"G620", g.RegistroG620Count()}, {"G625", g.RegistroG625Count()}};
            for (const auto& [reg, n] : contagens)
                if (n > 0) b9.AddRegistro9900(QString::fromLatin1(reg), n);
        }
    }
    // Without data there is nothing to wait for, so the block is closed even if the caller asked
    // to leave it open.
    if (g.RegistroG001()->IND_MOV == imSemDados) FechaBloco = true;
    if (FechaBloco) {
        b9.AddRegistro9900(QStringLiteral("G990"), 1);
        g.WriteRegistroG990();
    }
    envia(g);
    // A block left open is not marked as written, so a later call can still add G990; WriteBloco_9
    // makes that call itself with true.
    if (FechaBloco) g.SetGravado(true);
}

void TDUZiDaRORI::WriteBloco_9()
{
    if (!FInicializado) throw EDUZiDaRORIException(QStringLiteral("Métodos \"IniciaGeracao\" não foi executado"));
    if (FBloco_9->Gravado()) return;
    // Writes block G if it is still due, or just closes it if open, so that both earlier blocks
    // have their final line counts before the total is made.
    WriteBloco_G(true);
    TBloco_9& b9 = *FBloco_9;
    b9.AddRegistro9900(QStringLiteral("9001"), 1);
    b9.WriteRegistro9001();
    if (b9.Registro9001()->IND_MOV == imComDados) {
        if (b9.Registro9020Count() > 0) b9.AddRegistro9900(QStringLiteral("9020"), b9.Registro9020Count());
        if (b9.Registro9030Count() > 0) b9.AddRegistro9900(QStringLiteral("9030"), b9.Registro9030Count());
    }
    // The list so far, plus this entry, plus those for 9990 and 9999. With no data in any block
    // there are six entries (0000, 0001, 0990, G001, G990, 9001), so the count is 9.
    b9.AddRegistro9900(QStringLiteral("9900"), b9.Registro9900()->Count() + 1 + 2);
    b9.AddRegistro9900(QStringLiteral("9990"), 1);
    b9.AddRegistro9900(QStringLiteral("9999"), 1);
    b9.WriteRegistro9900();
    b9.WriteRegistro9990();
    // Each block total already includes its closing line, and block 9's also includes 9999. With
    // no data in any block that is 3 + 2 + 12 = 17. Lines added by the 0990 handlers are not part
    // of the sum.
    b9.Registro9999()->QTD_LIN =
        FBloco_0->Registro0990()->QTD_LIN_0 + FBloco_G->RegistroG990()->QTD_LIN_G + b9.Registro9990()->QTD_LIN_9;
    b9.WriteRegistro9999();
    envia(b9);
    b9.SetGravado(true);
    // The declaration is whole: it takes the previous one's place.
    FSubstituto.Commit();
}

void TDUZiDaRORI::SaveFileTXT()
{
    // Used after success and after failure alike: the registers are emptied either way, so the
    // caller must fill them again before saving another declaration.
    auto limpa = [this] {
        LimpaRegistros();
        FFisTXT.Limpa();
        FInicializado = false;
    };
    try {
        // Each step skips what has already been done, so this also finishes a generation in which
        // the caller wrote some of the blocks.
        IniciaGeracao();
        WriteBloco_0();
        WriteBloco_G(true);
        WriteBloco_9();
    } catch (...) {
        // The unfinished temporary file is given up before the state is cleared, and the exception
        // is then passed on. This may run with no file begun, since IniciaGeracao can throw on an
        // empty name first.
        FSubstituto.Abandon();
        limpa();
        throw;
    }
    limpa();
}

}  // namespace fiscal::destda
