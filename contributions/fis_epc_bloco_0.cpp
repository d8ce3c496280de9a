/*
 * Builds and writes block 0, from the entity's record 0000 down to each establishment's
 * participants, units and items. The caller fills the tree first, with new children going under
 * the 0140 added last; the write methods then walk it depth first in layout order. Each record's
 * line comes from a static field table, and for many records checks run just before that line. The
 * filing period, the layout version and the tax incidence decide whether some records or codes are
 * written. The base class counts the lines as they go out, so the closing record must come last.
 */
#include "fis_epc_bloco_0.h"

#include "fis_epc_campos.h"
#include "fis_txt_utils.h"

#include <QStringList>

namespace fiscal::sped {

// The length alone picks the index: 14 characters search the CNPJs, 11 the CPFs and any other
// length the participant codes. Numbers must come without punctuation, since a formatted CNPJ has
// 18 characters and would be searched as a code.
bool TRegistro0150List::LocalizaRegistro(const QString& Value)
{
    if (Value.size() == 14) return FPorCNPJ.Contem(*this, Value);
    if (Value.size() == 11) return FPorCPF.Contem(*this, Value);
    return FPorCodigo.Contem(*this, Value);
}

namespace {

// The companies' partners in a joint venture (0035) are filed from March
// 2014; the establishments' revenue by incidence (0145) until 2024.
const QDate kInicio0035(2014, 3, 1);
// The first day without the record, as it is compared with '<': a period starting on 2024-12-01
// still files 0145, one starting on 2025-01-01 does not.
const QDate kFim0145(2025, 1, 1);

// Text that TrimText reduces to nothing counts as empty, so a field holding only blanks does not
// make an optional record appear.
bool Vazio(const QString& texto)
{
    return TFisTXTClass::TrimText(texto).isEmpty();
}

// A participant's municipality is filed only for Brazil.
bool PaisBrasil(const QString& pais)
{
    // Compared as text, with and without the leading zero. Any other spelling counts as a foreign
    // country and makes the condition on COD_MUN in Campos0150 false.
    return pais == u"01058" || pais == u"1058";
}

// Like the other tables below, this one lists its entries in the order of the line's fields, so
// moving an entry moves its value to another position in the file.
const TFisCampos<TRegistro0000>& Campos0000()
{
    using R = TRegistro0000;
    // Built on the first call and kept until the program ends. WriteLista captures the table by
    // reference, so it must outlive the call that fetched it.
    static const TFisCampos<R> campos = {
        CampoCodigo("COD_VER", &R::FCOD_VER),
        CampoCodigo("TIPO_ESCRIT", &R::FTIPO_ESCRIT),
        CampoCodigo("IND_SIT_ESP", &R::FIND_SIT_ESP),
        // Only a rectifying filing names the receipt of the one it replaces.
        CampoSe(CampoTexto("NUM_REC_ANTERIOR", &R::FNUM_REC_ANTERIOR),
                [](const R& r) { return r.FTIPO_ESCRIT == tpEscrRetificadora; }),
        CampoData("DT_INI", &R::FDT_INI),
        CampoData("DT_FIN", &R::FDT_FIN),
        CampoTexto("NOME", &R::FNOME),
        CampoTexto("CNPJ", &R::FCNPJ),
        CampoTexto("UF", &R::FUF),
        CampoInteiro("COD_MUN", &R::FCOD_MUN, 7),
        CampoTexto("SUFRAMA", &R::FSUFRAMA, 9, true),
        CampoCodigo("IND_NAT_PJ", &R::FIND_NAT_PJ),
        CampoCodigo("IND_ATIV", &R::FIND_ATIV),
    };
    return campos;
}

const TFisCampos<TRegistro0035>& Campos0035()
{
    using R = TRegistro0035;
    static const TFisCampos<R> campos = {
        CampoTexto("COD_SCP", &R::FCOD_SCP, 14),
        CampoTexto("DESC_SCP", &R::FDESC_SCP),
        CampoTexto("INF_COMP", &R::FINF_COMP),
    };
    return campos;
}

const TFisCampos<TRegistro0100>& Campos0100()
{
    using R = TRegistro0100;
    static const TFisCampos<R> campos = {
        CampoTexto("NOME", &R::FNOME),
        CampoTexto("CPF", &R::FCPF),
        CampoTexto("CRC", &R::FCRC),
        CampoTexto("CNPJ", &R::FCNPJ),
        CampoTexto("CEP", &R::FCEP, 8),
        CampoTexto("END", &R::FEND),
        CampoTexto("NUM", &R::FNUM),
        CampoTexto("COMPL", &R::FCOMPL),
        CampoTexto("BAIRRO", &R::FBAIRRO),
        CampoTexto("FONE", &R::FFONE, 10),
        CampoTexto("FAX", &R::FFAX, 10, true),
        CampoTexto("EMAIL", &R::FEMAIL),
        CampoInteiro("COD_MUN", &R::FCOD_MUN, 7),
    };
    return campos;
}

// The codes of 0110 as the layout version files them.
struct TLinha0110 {
    // The codes are held as text, not as the register's own values, so that WriteRegistro0110 can
    // blank one for the line without changing what the caller stored.
    QString COD_INC_TRIB;
    // Blank for the cumulative incidence from vlVersao101 on.
    QString IND_APRO_CRED;
    QString COD_TIPO_CONT;
    // Filled only for the cumulative incidence outside a financial institution, and left off the
    // line altogether before vlVersao201.
    QString IND_REG_CUM;
};

// From layout 2.01 the line carries IND_REG_CUM; before, only the first
// three codes.
const TFisCampos<TLinha0110>& Campos0110(bool ComRegimeCumulativo)
{
    using R = TLinha0110;
    // The names run one above the number of entries, four here and three in quatro; the record
    // code is passed apart, as Registro.
    static const TFisCampos<R> cinco = {
        CampoTexto("COD_INC_TRIB", &R::COD_INC_TRIB),
        CampoTexto("IND_APRO_CRED", &R::IND_APRO_CRED),
        CampoTexto("COD_TIPO_CONT", &R::COD_TIPO_CONT),
        CampoTexto("IND_REG_CUM", &R::IND_REG_CUM),
    };
    // Copies every entry but the last, so IND_REG_CUM must stay at the end of cinco, and cinco
    // must be declared first.
    static const TFisCampos<R> quatro(cinco.begin(), cinco.end() - 1);
    return ComRegimeCumulativo ? cinco : quatro;
}

const TFisCampos<TRegistro0111>& Campos0111()
{
    using R = TRegistro0111;
    static const TFisCampos<R> campos = {
        CampoMoeda("REC_BRU_NCUM_TRIB_MI", &R::FREC_BRU_NCUM_TRIB_MI),
        CampoMoeda("REC_BRU_NCUM_NT_MI", &R::FREC_BRU_NCUM_NT_MI),
        CampoMoeda("REC_BRU_NCUM_EXP", &R::FREC_BRU_NCUM_EXP),
        CampoMoeda("REC_BRU_CUM", &R::FREC_BRU_CUM),
        CampoMoeda("REC_BRU_TOTAL", &R::FREC_BRU_TOTAL),
    };
    return campos;
}

const TFisCampos<TRegistro0120>& Campos0120()
{
    using R = TRegistro0120;
    static const TFisCampos<R> campos = {
        CampoTexto("MES_DISPENSA", &R::FMES_DISPENSA, 6),
        CampoTexto("INF_COMP", &R::FINF_COMP),
    };
    return campos;
}

const TFisCampos<TRegistro0140>& Campos0140()
{
    using R = TRegistro0140;
    static const TFisCampos<R> campos = {
        CampoTexto("COD_EST", &R::FCOD_EST),
        CampoTexto("NOME", &R::FNOME),
        CampoTexto("CNPJ", &R::FCNPJ),
        CampoTexto("UF", &R::FUF),
        CampoTexto("IE", &R::FIE),
        CampoInteiro("COD_MUN", &R::FCOD_MUN, 7),
        CampoTexto("IM", &R::FIM),
        CampoTexto("SUFRAMA", &R::FSUFRAMA),
    };
    return campos;
}

const TFisCampos<TRegistro0145>& Campos0145()
{
    using R = TRegistro0145;
    // COD_INC_TRIB also decides whether the record exists: while it is blank, WriteRegistro0140
    // writes no 0145.
    static const TFisCampos<R> campos = {
        CampoTexto("COD_INC_TRIB", &R::FCOD_INC_TRIB),
        CampoMoeda("VL_REC_TOT", &R::FVL_REC_TOT),
        CampoMoeda("VL_REC_ATIV", &R::FVL_REC_ATIV),
        CampoMoeda("VL_REC_DEMAIS_ATIV", &R::FVL_REC_DEMAIS_ATIV),
        CampoTexto("INFO_COMPL", &R::FINFO_COMPL),
    };
    return campos;
}

const TFisCampos<TRegistro0150>& Campos0150()
{
    using R = TRegistro0150;
    // The municipality depends on COD_PAIS of the same participant, so the country must be set for
    // a Brazilian address to keep its COD_MUN.
    static const TFisCampos<R> campos = {
        CampoTexto("COD_PART", &R::FCOD_PART),
        CampoTexto("NOME", &R::FNOME),
        CampoTexto("COD_PAIS", &R::FCOD_PAIS),
        CampoTexto("CNPJ", &R::FCNPJ),
        CampoTexto("CPF", &R::FCPF),
        CampoTexto("IE", &R::FIE),
        CampoSe(CampoInteiro("COD_MUN", &R::FCOD_MUN, 7), [](const R& r) { return PaisBrasil(r.FCOD_PAIS); }),
        CampoTexto("SUFRAMA", &R::FSUFRAMA),
        CampoTexto("END", &R::FEND),
        CampoTexto("NUM", &R::FNUM),
        CampoTexto("COMPL", &R::FCOMPL),
        CampoTexto("BAIRRO", &R::FBAIRRO),
    };
    return campos;
}

const TFisCampos<TRegistro0190>& Campos0190()
{
    using R = TRegistro0190;
    static const TFisCampos<R> campos = {CampoTexto("UNID", &R::FUNID), CampoTexto("DESCR", &R::FDESCR)};
    return campos;
}

const TFisCampos<TRegistro0200>& Campos0200()
{
    using R = TRegistro0200;
    static const TFisCampos<R> campos = {
        CampoTexto("COD_ITEM", &R::FCOD_ITEM),
        CampoTexto("DESCR_ITEM", &R::FDESCR_ITEM),
        CampoTexto("COD_BARRA", &R::FCOD_BARRA),
        CampoTexto("COD_ANT_ITEM", &R::FCOD_ANT_ITEM),
        CampoTexto("UNID_INV", &R::FUNID_INV),
        CampoCodigo("TIPO_ITEM", &R::FTIPO_ITEM),
        CampoTexto("COD_NCM", &R::FCOD_NCM),
        CampoTexto("EX_IPI", &R::FEX_IPI),
        CampoTexto("COD_GEN", &R::FCOD_GEN),
        CampoTexto("COD_LST", &R::FCOD_LST),
        CampoVLFill("ALIQ_ICMS", &R::FALIQ_ICMS, 2, 6),
    };
    return campos;
}

const TFisCampos<TRegistro0205>& Campos0205()
{
    using R = TRegistro0205;
    static const TFisCampos<R> campos = {
        CampoTexto("DESCR_ANT_ITEM", &R::FDESCR_ANT_ITEM),
        CampoData("DT_INI", &R::FDT_INI),
        CampoData("DT_FIM", &R::FDT_FIM),
        CampoTexto("COD_ANT_ITEM", &R::FCOD_ANT_ITEM),
    };
    return campos;
}

const TFisCampos<TRegistro0206>& Campos0206()
{
    static const TFisCampos<TRegistro0206> campos = {CampoTexto("COD_COMB", &TRegistro0206::FCOD_COMB)};
    return campos;
}

const TFisCampos<TRegistro0208>& Campos0208()
{
    using R = TRegistro0208;
    // The value codIndiTabNaoTem does not reach this table, since WriteRegistro0200 skips the
    // record for it.
    static const TFisCampos<R> campos = {
        CampoCodigo("COD_TAB", &R::FCOD_TAB),
        CampoTexto("COD_GRU", &R::FCOD_GRU),
        CampoTexto("MARCA_COM", &R::FMARCA_COM),
    };
    return campos;
}

const TFisCampos<TRegistro0400>& Campos0400()
{
    using R = TRegistro0400;
    static const TFisCampos<R> campos = {CampoTexto("COD_NAT", &R::FCOD_NAT), CampoTexto("DESCR_NAT", &R::FDESCR_NAT)};
    return campos;
}

const TFisCampos<TRegistro0450>& Campos0450()
{
    using R = TRegistro0450;
    static const TFisCampos<R> campos = {CampoTexto("COD_INF", &R::FCOD_INF), CampoTexto("TXT", &R::FTXT)};
    return campos;
}

const TFisCampos<TRegistro0500>& Campos0500()
{
    using R = TRegistro0500;
    // A nature or kind outside its list is reported by the checks and
    // written empty.
    static const TFisCampos<R> campos = {
        CampoData("DT_ALT", &R::FDT_ALT),
        CampoCodigo("COD_NAT_CC", &R::FCOD_NAT_CC, 0, true, fsiVazio),
        CampoCodigo("IND_CTA", &R::FIND_CTA, 1, true, fsiVazio),
        CampoTexto("NIVEL", &R::FNIVEL),
        CampoTexto("COD_CTA", &R::FCOD_CTA),
        CampoTexto("NOME_CTA", &R::FNOME_CTA),
        CampoTexto("COD_CTA_REF", &R::FCOD_CTA_REF),
        CampoTexto("CNPJ_EST", &R::FCNPJ_EST),
    };
    return campos;
}

const TFisCampos<TRegistro0600>& Campos0600()
{
    using R = TRegistro0600;
    static const TFisCampos<R> campos = {
        CampoData("DT_ALT", &R::FDT_ALT),
        CampoTexto("COD_CCUS", &R::FCOD_CCUS),
        CampoTexto("CCUS", &R::FCCUS),
    };
    return campos;
}

const TFisCampos<TRegistro0900>& Campos0900()
{
    using R = TRegistro0900;
    static const TFisCampos<R> campos = {
        CampoDFill("REC_TOTAL_BLOCO_A", &R::FREC_TOTAL_BLOCO_A), CampoVDFill("REC_NRB_BLOCO_A", &R::FREC_NRB_BLOCO_A),
        CampoDFill("REC_TOTAL_BLOCO_C", &R::FREC_TOTAL_BLOCO_C), CampoVDFill("REC_NRB_BLOCO_C", &R::FREC_NRB_BLOCO_C),
        CampoDFill("REC_TOTAL_BLOCO_D", &R::FREC_TOTAL_BLOCO_D), CampoVDFill("REC_NRB_BLOCO_D", &R::FREC_NRB_BLOCO_D),
        CampoDFill("REC_TOTAL_BLOCO_F", &R::FREC_TOTAL_BLOCO_F), CampoVDFill("REC_NRB_BLOCO_F", &R::FREC_NRB_BLOCO_F),
        CampoDFill("REC_TOTAL_BLOCO_I", &R::FREC_TOTAL_BLOCO_I), CampoVDFill("REC_NRB_BLOCO_I", &R::FREC_NRB_BLOCO_I),
        CampoDFill("REC_TOTAL_BLOCO_1", &R::FREC_TOTAL_BLOCO_1), CampoVDFill("REC_NRB_BLOCO_1", &R::FREC_NRB_BLOCO_1),
        CampoDFill("REC_TOTAL_PERIODO", &R::FREC_TOTAL_PERIODO),
        CampoVDFill("REC_TOTAL_NRB_PERIODO", &R::FREC_TOTAL_NRB_PERIODO),
    };
    return campos;
}

}  // namespace

// Takes the codes as filed text, not as enum values, and the writing class as a parameter, so it
// does not depend on TBloco_0. Empty text fails both tests, which is how a code outside its list
// gets reported.
void FisChecaConta(TFisTXTClass& w, const QString& COD_NAT_CC, const QString& IND_CTA)
{
    // The codes are not a continuous range: "05" is followed by "09", so "06" is refused.
    static const QStringList naturezas = {"01", "02", "03", "04", "05", "09", "10", "99"};
    w.Check(naturezas.contains(COD_NAT_CC),
            "(0-0500) O código da natureza da conta/grupo de contas \"%s\" digitado é inválido!", COD_NAT_CC);
    w.Check(IND_CTA == u"S" || IND_CTA == u"A", "(0-0500) O indicador \"%s\" do tipo de conta, deve ser informado  S ou A!",
            IND_CTA);
}

// Each type written through WriteLista or WriteUnico must be in this list, because Contador throws
// for a type it does not find. 0000 is absent since it is written without a counter. It is created
// here because the base constructor runs only its own CriaRegistros, which knows nothing of it.
TBloco_0::TBloco_0()
    : TFisBlocoEPC(QStringLiteral("0"), {"0035", "0100", "0110", "0111", "0120", "0140", "0145", "0150", "0190", "0200",
                                         "0205", "0206", "0208", "0400", "0450", "0500", "0600", "0900"}),
      FRegistro0000(std::make_unique<TRegistro0000>())
{
}

TBloco_0::~TBloco_0()
{
    // The base destructor frees its registers once more afterwards; resetting an empty pointer
    // does nothing, so the repetition has no effect.
    TBloco_0::LiberaRegistros();
}

// Replaces 0000 along with the base's registers, so that LimpaRegistros, which calls this
// override, leaves no entity data from the previous filing. References taken from the old
// registers are no longer valid.
void TBloco_0::CriaRegistros()
{
    TFisBlocoEPC::CriaRegistros();
    FRegistro0000 = std::make_unique<TRegistro0000>();
}

// Leaves the block without registers: RegistroX001 and RegistroX990 dereference null pointers
// until CriaRegistros has run again.
void TBloco_0::LiberaRegistros()
{
    TFisBlocoEPC::LiberaRegistros();
    FRegistro0000.reset();
}

// Finds the establishment that receives a new child, which is the 0140 added last. All children of
// one establishment must therefore be added before the next 0140 is. The argument serves only the
// error message, thrown when there is no 0140 yet.
TRegistro0140& TBloco_0::Ultimo0140(const char* registro)
{
    return FisUltimoPai(RegistroX001().FRegistro0140, QString::fromLatin1(registro), QStringLiteral("0140"));
}

// This and the next four methods differ only in the list they extend; each throws through
// Ultimo0140 when no establishment has been added.
TRegistro0150& TBloco_0::Registro0150New()
{
    return Ultimo0140("0150").FRegistro0150.New();
}

TRegistro0190& TBloco_0::Registro0190New()
{
    return Ultimo0140("0190").FRegistro0190.New();
}

TRegistro0200& TBloco_0::Registro0200New()
{
    return Ultimo0140("0200").FRegistro0200.New();
}

TRegistro0400& TBloco_0::Registro0400New()
{
    return Ultimo0140("0400").FRegistro0400.New();
}

TRegistro0450& TBloco_0::Registro0450New()
{
    return Ultimo0140("0450").FRegistro0450.New();
}

TRegistro0205& TBloco_0::Registro0205New()
{
    TRegistro0140& estabelecimento = RegistroX001().FRegistro0140.Last();
    // The parent is the last item of the last establishment. If that establishment has no 0200
    // yet, the error names 0200 as the lacking parent, even when an earlier establishment has
    // items.
    return FisUltimoPai(estabelecimento.FRegistro0200, QStringLiteral("0205"), QStringLiteral("0200")).FRegistro0205.New();
}

// To be written ahead of 0001, as it opens the file's block. It does nothing after LiberaRegistros
// has freed the register.
void TBloco_0::WriteRegistro0000()
{
    if (!FRegistro0000) return;
    const TRegistro0000& r = *FRegistro0000;
    Check(funChecaCNPJ(r.FCNPJ), "(0-0000) ENTIDADE: O CNPJ \"%s\" digitado é inválido!", r.FCNPJ);
    Check(funChecaUF(r.FUF), "(0-0000) ENTIDADE: A UF \"%s\" digitada é inválido!", r.FUF);
    Check(funChecaMUN(r.FCOD_MUN), "(0-0000) ENTIDADE: O código do município \"%s\" digitado é inválido!",
          QString::number(r.FCOD_MUN));
    // Goes straight to WriteLinha, which raises the block's line count. WriteUnico would also ask
    // for a counter of 0000, and Contador would throw.
    WriteLinha(QStringLiteral("0000"), r, Campos0000());
}

// The order of these calls is the order of the lines in the file. A record that is skipped keeps
// its counter at 0.
void TBloco_0::WriteRegistrosDoBloco()
{
    TRegistro0001& r = RegistroX001();
    // The start date itself is included: a period beginning on 2014-03-01 files 0035, one
    // beginning on 2014-02-01 leaves the list unwritten even if it has items.
    if (DT_INI() >= kInicio0035) WriteLista(&r.FRegistro0035, "0035", Campos0035());
    // The empty braces stand for no children; the lambda is the check step, run for each
    // accountant before that accountant's line.
    WriteLista(&r.FRegistro0100, "0100", Campos0100(), {}, [this](TRegistro0100& c) {
        // One of the two numbers is enough, and blanks do not count as a number.
        Check(!Vazio(c.FCPF) || !Vazio(c.FCNPJ), "(0-0100) CONTADOR %s: O CNPJ/CPF é obrigatório!", c.FNOME);
        Check(!c.FCRC.isEmpty(), "(0-0100) CONTADOR %s: O CRC é obrigatório!", c.FNOME);
        Check(funChecaCPF(c.FCPF), "(0-0100) CONTADOR %s: O CPF \"%s\" digitado é inválido!", c.FNOME, c.FCPF);
        Check(funChecaCNPJ(c.FCNPJ), "(0-0100) CONTADOR %s: O CNPJ \"%s\" digitado é inválido!", c.FNOME, c.FCNPJ);
        Check(funChecaMUN(c.FCOD_MUN), "(0-0100) CONTADOR %s: O código do município \"%s\" digitado é inválido!",
              c.FNOME, QString::number(c.FCOD_MUN));
        Check(!c.FNOME.isEmpty(), "(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!");
    });
    // Not conditional: 0110 is part of the opening register, not a list item, so its line goes out
    // once even if the caller set nothing in it.
    WriteRegistro0110(r.FRegistro0110);
    WriteLista(&r.FRegistro0120, "0120", Campos0120());
    // The children are written right after their own establishment. Two establishments with one
    // participant each give 0140, 0150, 0140, 0150, and the counter of 0150 ends at 2.
    WriteLista(&r.FRegistro0140, "0140", Campos0140(), [this](TRegistro0140& e) { WriteRegistro0140(e); });
    // The check receives the codes through FisCodigoOuVazio, so a value outside the list arrives
    // as empty text and is reported instead of stopping the conversion.
    WriteLista(&r.FRegistro0500, "0500", Campos0500(), {}, [this](TRegistro0500& c) {
        FisChecaConta(*this, FisCodigoOuVazio(c.FCOD_NAT_CC), FisCodigoOuVazio(c.FIND_CTA));
    });
    WriteLista(&r.FRegistro0600, "0600", Campos0600());
    // The pointer is null unless the record was created, and WriteUnico then writes nothing; get()
    // lends the register without giving up ownership.
    WriteUnico(r.FRegistro0900.get(), "0900", Campos0900());
}

// Writes 0110 from a text copy of its codes, then 0111 when credits are shared out by revenue. For
// example, a cumulative filing outside a financial institution at vlVersao201 has IND_APRO_CRED
// blank and IND_REG_CUM filled, and no 0111 follows.
void TBloco_0::WriteRegistro0110(TRegistro0110& r)
{
    const TFisVersaoLeiauteSPEDContribuicoes versao = CodVer();
    const bool cumulativo = r.FCOD_INC_TRIB == codEscrOpIncCumulativo;
    TLinha0110 linha{FisCodigoToStr(r.FCOD_INC_TRIB), FisCodigoToStr(r.FIND_APRO_CRED),
                     FisCodigoToStr(r.FCOD_TIPO_CONT), FisCodigoOuVazio(r.FIND_REG_CUM)};
    // The cumulative incidence has no credits to appropriate, and only it
    // (outside a financial institution) files its regime.
    if (versao >= vlVersao101 && cumulativo) linha.IND_APRO_CRED.clear();
    // Reads the activity from 0000, so FIND_ATIV must be set, and the register must exist, before
    // the block's records are written.
    if (!cumulativo || FRegistro0000->FIND_ATIV == indAtivoFincanceira) linha.IND_REG_CUM.clear();
    // The address of a local is enough, because WriteUnico builds the line at once and keeps no
    // pointer.
    WriteUnico(&linha, "0110", Campos0110(versao >= vlVersao201));

    const bool temCredito = r.FCOD_INC_TRIB == codEscrOpIncNaoCumulativo || r.FCOD_INC_TRIB == codEscrOpIncAmbos;
    // Needs both an incidence with credits and the proportional method. A proportional method left
    // over in a cumulative filing does not bring in 0111, because temCredito is false there.
    WriteUnico(&r.FRegistro0111, "0111", Campos0111(),
               temCredito && r.FIND_APRO_CRED == indMetodoDeRateioProporcional);
}

// Runs once per establishment, after its 0140 line. The order of the calls is the layout order of
// the children.
void TBloco_0::WriteRegistro0140(TRegistro0140& r)
{
    // 0145 is a member of the establishment and so always exists; a filled COD_INC_TRIB is what
    // marks it as used.
    WriteUnico(&r.FRegistro0145, "0145", Campos0145(), !Vazio(r.FRegistro0145.FCOD_INC_TRIB) && DT_INI() < kFim0145);
    WriteLista(&r.FRegistro0150, "0150", Campos0150(), {}, [this](TRegistro0150& p) {
        // A participant may have neither number: each is tested only when filled, and no check
        // demands one. The name is the only value required here.
        if (!p.FCNPJ.isEmpty())
            Check(funChecaCNPJ(p.FCNPJ), "(0-0150) %s-%s, o CNPJ \"%s\" digitado é inválido!", p.FCOD_PART, p.FNOME,
                  p.FCNPJ);
        if (!p.FCPF.isEmpty())
            Check(funChecaCPF(p.FCPF), "(0-0150) %s-%s, o CPF \"%s\" digitado é inválido!", p.FCOD_PART, p.FNOME,
                  p.FCPF);
        Check(!p.FNOME.isEmpty(), "(0-0150) O nome do participante é obrigatório!");
    });
    WriteLista(&r.FRegistro0190, "0190", Campos0190());
    // The check step is the last argument but runs first: for each item come the genre check, the
    // 0200 line and then the children from WriteRegistro0200.
    WriteLista(&r.FRegistro0200, "0200", Campos0200(), [this](TRegistro0200& i) { WriteRegistro0200(i); },
               [this](TRegistro0200& i) {
                   // The genre is optional, so an empty code is not reported.
                   if (!i.FCOD_GEN.isEmpty())
                       Check(funChecaGENERO(i.FCOD_GEN), "(0-0200) O código do gênero \"%s\" digitado é inválido!",
                             i.FCOD_GEN);
               });
    // Comes after the whole item list, so no 0400 line can separate a 0200 from its own 0205, 0206
    // or 0208.
    WriteLista(&r.FRegistro0400, "0400", Campos0400());
    WriteLista(&r.FRegistro0450, "0450", Campos0450());
}

// Writes what belongs to one item, directly under its 0200 line: any number of 0205 changes, then
// at most one 0206 and one 0208.
void TBloco_0::WriteRegistro0200(TRegistro0200& r)
{
    WriteLista(&r.FRegistro0205, "0205", Campos0205());
    // The register always exists inside the item, so a code that is not blank stands for its
    // presence.
    WriteUnico(&r.FRegistro0206, "0206", Campos0206(), !Vazio(r.FRegistro0206.FCOD_COMB));
    // Here the mark of absence is an enum value, codIndiTabNaoTem, not blank text; any other table
    // code writes the line, even with the group and brand empty.
    WriteUnico(&r.FRegistro0208, "0208", Campos0208(), r.FRegistro0208.FCOD_TAB != codIndiTabNaoTem);
}

}  // namespace fiscal::sped
