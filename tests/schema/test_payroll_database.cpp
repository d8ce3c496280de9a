// The stand-in payroll database made from the items of schema/payroll:
// every table and column that the payroll-events screen, its builders, its
// write-backs and its SST import name, with the types chosen for them; its
// keys and send states; the payroll procedures on the seeded month.
#include "firebird_server.h"
#include "payroll_database.h"
#include "payroll_seed.h"
#include "product_database.h"
#include "column_type.h"
#include "console_reporter.h"
#include "testsupport.h"

#include "ssl/secret_box.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <map>

#include <vector>

using namespace fiscal;
using namespace fiscal::db;
namespace seed = fiscal::test::payroll;

namespace {

// What the screen keeps in a column.
enum class Kind {
    Integer,  // whole numbers and numeric codes
    Text,     // a text of at least `length` characters
    Money,    // NUMERIC(15,2)
    Rate,     // rates and quantities, NUMERIC(15,4)
    Date,     // a business date, DATE
    Stamp,    // a date with its time of day, TIMESTAMP
    Memo,     // a text of any length (text blob)
};

using Columns = test::ColumnsOf<Kind>;

// The catalogue readers and the type codes of the column checks.
using namespace test;
using namespace test::field_types;

// Compares the type read from the catalogue with what a kind asks for. The length counts for Text
// alone, which is why the other entries of kColumns carry 0 there. Whole numbers and texts are
// left to the helpers isWholeNumber and isTextOf; the remaining kinds are matched here on exact
// type codes.
bool hasKind(const ColumnType& t, Kind kind, int length)
{
    switch (kind) {
    case Kind::Integer: return isWholeNumber(t);
    case Kind::Text: return isTextOf(t, length);
    case Kind::Money:
        // Firebird keeps a NUMERIC(15,2) of a dialect 3 database as a 64-bit integer with a
        // negative scale: 5200.00 is stored as 520000 with scale -2. Precision has to be compared
        // too, because a NUMERIC(18,2) has the same storage type and the same scale and differs
        // only there.
        return t.type == kBigint && t.precision == 15 && t.scale == -2;
    case Kind::Rate:
        // Four decimal places: a quantity of 1.5 is stored as 15000 with scale -4. The scale is
        // what separates a rate from an amount of money, so a column declared with the wrong one
        // of the two fails the check even though both are 64-bit integers of precision 15.
        return t.type == kBigint && t.precision == 15 && t.scale == -4;
    case Kind::Date:
        // Only the plain DATE passes. A TIMESTAMP in its place would bring a time of day into
        // comparisons with business dates, so it is refused rather than taken as a wider type.
        return t.type == kDate;
    case Kind::Stamp:
        return t.type == kTimestamp;
    case Kind::Memo:
        // Subtype 1 is Firebird's text blob. A binary blob has subtype 0 and is refused, since the
        // engine would not treat its content as characters of the column's character set.
        return t.type == kBlob && t.subType == 1;
    }
    // The switch has no default label, so a compiler that warns of unhandled enumerators can point
    // at a newly added kind. Until such a kind has its own case, its columns end here and fail the
    // check instead of passing unseen.
    return false;
}

// Every column that the payroll-events screen names: its company query and
// settings row; the batch sending, the protocol list and the consult's
// write-backs (receipts, send states, return codes and logs); the lookups of
// the builders; the event queries and detail queries of every builder; the
// import of S-2220 and S-2240 files.
const std::vector<Columns> kColumns = {
    // The screen's settings, its protocol list and what the sending keeps.
    {"CONFIGQUILLON", Kind::Integer, 0, "ID_EMPRESA ID_FILIAL WEB_SERVICE"},
    {"CONFIGQUILLON", Kind::Text, 255, "CERT_CAMINHO SENHA"},
    {"CONFIGQUILLON", Kind::Text, 40, "CERT_NUM_SERIE"},
    {"QUILLON_PROTOCOLOS", Kind::Integer, 0,
     "ID_QUILLON ID_EMPRESA ID_FILIAL COD_RETORNO COD_RESPOSTA TP_AMBIENTE TP_OPERACAO"},
    {"QUILLON_PROTOCOLOS", Kind::Text, 6, "TP_EVENTO"},
    {"QUILLON_PROTOCOLOS", Kind::Text, 8, "NUM_LOTE"},
    {"QUILLON_PROTOCOLOS", Kind::Text, 40, "NUM_PROTOCOLO"},
    {"QUILLON_PROTOCOLOS", Kind::Text, 200, "RET_MENSAGEM"},
    {"QUILLON_PROTOCOLOS", Kind::Text, 7, "PER_APURACAO"},
    {"QUILLON_PROTOCOLOS", Kind::Stamp, 0, "DATA_PROC"},
    {"QUILLON_PROTOCOLOS", Kind::Memo, 0, "DADOS_LOTE LISTA_EVENTOS_ENVIADOS"},
    {"QUILLON_XML", Kind::Integer, 0, "ID_EMPRESA ID_FILIAL ID_FUNCIONARIO"},
    {"QUILLON_XML", Kind::Text, 6, "ID_EVENTO"},
    {"QUILLON_XML", Kind::Memo, 0, "XML"},
    {"QUILLON_LOTE_EVENTOS", Kind::Integer, 0, "ID_QUILLON POSICAO ID_ORIGEM ID_FUNCIONARIO"},
    {"QUILLON_LOTE_EVENTOS", Kind::Text, 36, "ID_EVENTO"},
    {"QUILLON_LOTE_EVENTOS", Kind::Text, 6, "TP_EVENTO"},

    // The registers the builders and lookups read.
    {"CARGO", Kind::Integer, 0, "ID_EMPRESA ID_CARGO"},
    {"CARGO", Kind::Text, 100, "CA_DESCRICAO"},
    {"CARGO", Kind::Text, 6, "CA_CBO"},
    {"HORARIO", Kind::Integer, 0, "ID_EMPRESA ID_HORARIO"},
    {"HORARIO", Kind::Text, 60, "HR_DESCRICAO"},
    {"HORARIO_FUNCIONARIO_S2200", Kind::Integer, 0, "ID_EMPRESA ID_FILIAL ID_FUNCIONARIO ID_HORARIO HORARIO_SEMANA"},
    {"SINDICATO", Kind::Integer, 0, "ID_SINDICATO"},
    {"SINDICATO", Kind::Text, 14, "SI_CNPJ"},
    {"MUNICIPIO", Kind::Integer, 0, "ID_MUNICIPIO"},
    {"MUNICIPIO", Kind::Text, 2, "ID_UF"},
    {"EVENTO", Kind::Integer, 0, "ID_EVENTO"},
    {"EVENTO", Kind::Text, 60, "EV_DESCRICAO"},
    {"EVENTO", Kind::Text, 3, "EV_TIPO"},
    {"EVENTO", Kind::Text, 1, "EV_OPERACAO EV_LIQUIDO"},
    {"FUNCIONARIO", Kind::Integer, 0, "ID_EMPRESA ID_FILIAL ID_FUNCIONARIO FU_CODIGO"},
    {"FUNCIONARIO_DADOS", Kind::Integer, 0, "ID_EMPRESA ID_FILIAL ID_FUNCIONARIO"},
    {"FUNCIONARIO_DADOS", Kind::Text, 60, "FU_NOME"},
    {"FUNCIONARIO_DADOS", Kind::Text, 11, "FU_CPF"},
    {"FOLHA_QUILLON", Kind::Integer, 0, "ID_EMPRESA ID_FILIAL TP_INSC"},
    {"FOLHA_QUILLON", Kind::Text, 14, "NRINSC_IDEEMPREGADOR"},
    {"FOLHA_QUILLON", Kind::Text, 70, "NMRESP"},
    {"FOLHA_QUILLON", Kind::Text, 11, "CPFRESP"},
    {"FOLHA_QUILLON", Kind::Text, 13, "TELEFONE"},
    {"FOLHA_QUILLON", Kind::Text, 60, "EMAIL"},
    {"PLANO_SAUDE", Kind::Integer, 0, "ID_PLANO_SAUDE"},
    {"PLANO_SAUDE", Kind::Text, 1, "PS_TIPO"},
    {"PLANO_SAUDE", Kind::Text, 6, "PS_REGISTRO_ANS"},
    {"PLANO_SAUDE", Kind::Text, 60, "PS_NOME"},
    {"PLANO_SAUDE", Kind::Text, 14, "PS_CNPJ"},
    {"PARAMETRO_GERAL", Kind::Date, 0, "PA_EXERCICIO"},
    {"PARAMETRO_GERAL", Kind::Money, 0, "PA_DEDUCAO_IRRF"},
    {"FERIAS", Kind::Integer, 0, "ID_EMPRESA ID_FILIAL ID_FUNCIONARIO"},
    {"FERIAS", Kind::Date, 0, "FE_EXERCICIO FE_INICIO_AQUISICAO FE_FIM_AQUISICAO FE_INICIO_GOZO FE_FINAL_GOZO"},
    {"FOLHA", Kind::Integer, 0, "ID_EMPRESA ID_FILIAL ID_FUNCIONARIO ID_EVENTO ID_DEPENDENTE"},
    {"FOLHA", Kind::Date, 0, "FH_EXERCICIO"},
    {"FOLHA", Kind::Rate, 0, "FH_QTDE"},
    {"FOLHA", Kind::Money, 0, "FH_PROVENTO FH_DESCONTO"},
    {"FOLHA_RESCISAO", Kind::Integer, 0, "ID_EMPRESA ID_FILIAL ID_FUNCIONARIO ID_EVENTO"},
    {"FOLHA_RESCISAO", Kind::Date, 0, "FR_DTDESLIG"},
    {"FOLHA_RESCISAO", Kind::Rate, 0, "FR_QTDE"},
    {"FOLHA_RESCISAO", Kind::Money, 0, "FR_PROVENTO FR_DESCONTO"},

    // The source tables of the events: the event queries, the builders'
    // columns, the receipts and return logs written back, and the rows the
    // SST import writes.
    {"S1000", Kind::Integer, 0,
     "ID_S1000 ID_EMPRESA ID_FILIAL IDEEMPREGADOR_TPINSC INFOCAD_INDCOOP INFOCAD_INDCONSTR"
     " INFOCAD_INDDESFOLHA INFOCAD_INDOPTREGELETRON DADOS_PAGDOU INFOORGINTER_INDACORDLSENMULTA"
     " COD_RETORNO"},
    {"S1000", Kind::Text, 14, "IDEEMPREGADOR_NRINSC SOFTWAREHOUSE_CNPJHOUSE"},
    {"S1000", Kind::Text, 7, "IDEPERIODO_INIVALID IDEPERIODO_FIMVALID"},
    {"S1000", Kind::Text, 2, "INFOCAD_CLASSTRIB INFOENTE_UF"},
    {"S1000", Kind::Text, 100, "INFOCAD_NMRAZAO INFOENTE_NMENTE SOFTWAREHOUSE_NMRAZAO"},
    {"S1000", Kind::Text, 4, "INFOCAD_NATJURID"},
    {"S1000", Kind::Text, 30, "INFOCAD_NRREGETT"},
    {"S1000", Kind::Text, 1, "INDTRIBFOLHAPISCONFIS TIPO_ENVIO"},
    {"S1000", Kind::Text, 6, "INFOOP_NRSIAFI"},
    {"S1000", Kind::Money, 0, "INFOENTE_VRSUBTETO"},
    {"S1000", Kind::Text, 70, "DADOSISENCAO_IDEMINLEI CONTATO_NMCTT SOFTWAREHOUSE_NMCONT"},
    {"S1000", Kind::Text, 40, "DADOS_NRCERTIF DADOS_NRPROTRENOV"},
    {"S1000", Kind::Date, 0, "DADOS_DTEMISCERTIF DADOS_DTVENCCERTIF DADOS_DTPROTRENOV DADOS_DTDOU"},
    {"S1000", Kind::Text, 11, "CONTATO_CPFCTT"},
    {"S1000", Kind::Text, 13, "CONTATO_FONEFIXO CONTATO_FONECEL SOFTWAREHOUSE_TELEFONE"},
    {"S1000", Kind::Text, 60, "CONTATO_EMAIL SOFTWAREHOUSE_EMAIL"},
    {"S1000", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S1000", Kind::Memo, 0, "LOG_RETORNO"},
    {"S1005", Kind::Integer, 0,
     "ID_S1005 ID_EMPRESA ID_FILIAL ID_S1000 INFOESTAB_TPINSC INFOOBRA_INDSUBSTPATROBRA"
     " INFOCAEPF_TPCAEPF ALIQGILRAT_ALIQRAT PROCADMJUDFAP_TPPROC COD_RETORNO"},
    {"S1005", Kind::Text, 14, "INFOESTAB_NRINSC PROCADMJUDRAT_CODSUSP PROCADMJUDFAP_CODSUSP"},
    {"S1005", Kind::Text, 7, "INFOESTAB_INICIO_VALIDADE INFOESTAB_FIM_VALIDADE DADOSESTAB_CNAEPREP"},
    {"S1005", Kind::Rate, 0, "ALIQGILRAT_FAP ALIQGILRAT_ALIQRATAJUST"},
    {"S1005", Kind::Text, 1, "PROCADMJUDRAT_TPPROC TIPO_ENVIO"},
    {"S1005", Kind::Text, 21, "PROCADMJUDRAT_NRPROC PROCADMJUDFAP_NRPROC"},
    {"S1005", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S1005", Kind::Memo, 0, "LOG_RETORNO"},
    {"S1010", Kind::Integer, 0, "ID_S1010 ID_EMPRESA ID_FILIAL ID_EVENTO_RUBRICA DADOSRUBRICA_TPRUBR COD_RETORNO"},
    {"S1010", Kind::Text, 4, "IDERUBRICA_CODRUBR DADOSRUBRICA_CODINCIRRF"},
    {"S1010", Kind::Text, 7, "IDERUBRICA_INIVALID IDERUBRICA_FIMVALID"},
    {"S1010", Kind::Text, 2,
     "DADOSRUBRICA_CODINCCP DADOSRUBRICA_CODINCFGTS DADOSRUBRICA_CODINCSIND"
     " DADOSRUBRICA_CODINCCPRP DADOSRUBRICA_CODINCPISPASEP"},
    {"S1010", Kind::Text, 255, "DADOSRUBRICA_OBSERVACAO"},
    {"S1010", Kind::Date, 0, "DT_ALTERACAO"},
    {"S1010", Kind::Text, 1, "TIPO_ENVIO"},
    {"S1010", Kind::Text, 52, "NUM_RECIBO"},
    {"S1010", Kind::Memo, 0, "LOG_RETORNO"},
    {"S1020", Kind::Integer, 0,
     "ID_S1020 ID_EMPRESA ID_FILIAL ID_S1000 DADOSLOTACAO_TPINSC FPASLOTACAO_FPAS"
     " PROCJUDTERCEIRO_CODSUSP INFOEMPRPARCIAL_TPINSCCONTRAT INFOEMPRPARCIAL_TPINSCPROP"
     " COD_RETORNO"},
    {"S1020", Kind::Text, 30, "IDELOTACAO_CODLOTACAO"},
    {"S1020", Kind::Text, 7, "IDELOTACAO_INIVALID IDELOTACAO_FIMVALID NOVAVALIDADE_INIVALID NOVAVALIDADE_FIMVALID"},
    {"S1020", Kind::Text, 2, "DADOSLOTACAO_TPLOTACAO"},
    {"S1020", Kind::Text, 14, "DADOSLOTACAO_NRINSC INFOEMPRPARCIAL_NRINSCCONTRAT INFOEMPRPARCIAL_NRINSCPROP"},
    {"S1020", Kind::Text, 4, "FPASLOTACAO_CODTERCS FPASLOTACAO_CODTERCSSUSP PROCJUDTERCEIRO_CODTERC"},
    {"S1020", Kind::Text, 20, "PROCJUDTERCEIRO_NRPROCJUD"},
    {"S1020", Kind::Text, 1, "TIPO_ENVIO"},
    {"S1020", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S1020", Kind::Memo, 0, "LOG_RETORNO"},
    {"S1030", Kind::Integer, 0, "ID_S1030 ID_EMPRESA ID_FILIAL COD_RETORNO"},
    {"S1030", Kind::Text, 30, "IDECARGO_IDECARGO"},
    {"S1030", Kind::Text, 7, "IDECARGO_INIVALID"},
    {"S1030", Kind::Text, 100, "DADOSCARGO_NMCARGO"},
    {"S1030", Kind::Text, 6, "DADOSCARGO_CODCBO"},
    {"S1030", Kind::Text, 1, "TIPO_ENVIO"},
    {"S1030", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S1030", Kind::Memo, 0, "LOG_RETORNO"},
    {"S1050", Kind::Integer, 0, "ID_S1050 ID_EMPRESA ID_FILIAL ID_HORARIO COD_RETORNO"},
    {"S1050", Kind::Text, 7, "IDEHORCONTRATUAL_INIVALID"},
    {"S1050", Kind::Text, 4, "DADOSHORCONTRA_HRENTR DADOSHORCONTRA_HRSAIDA DADOSHORCONTRA_DURJORNADA"},
    {"S1050", Kind::Text, 1, "DADOSHORCONTRA_PERHORFLEXIVEL TIPO_ENVIO"},
    {"S1050", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S1050", Kind::Memo, 0, "LOG_RETORNO"},
    {"S1200", Kind::Integer, 0,
     "ID_S1200 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO INDAPURACAO INDMV TPINSC_REMUNOUTREMPR"
     " CODCATEG_REMUNOUTREMPR TPTRIB QTDDIASINTERM INDSIMPLES_REMUNPERAPUR GRAUEXP_REMUNPERAPUR"
     " COD_RETORNO"},
    {"S1200", Kind::Text, 7, "PERAPUR"},
    {"S1200", Kind::Text, 14, "NRINSC_REMUNOUTREMPR CODSUSP"},
    {"S1200", Kind::Money, 0, "VLRREMUNOE"},
    {"S1200", Kind::Text, 20, "NRPROCJUD"},
    {"S1200", Kind::Text, 1, "TIPO_ENVIO"},
    {"S1200", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S1200", Kind::Memo, 0, "LOG_RETORNO"},
    {"S1210", Kind::Integer, 0, "ID_S1210 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO INDAPURACAO TPPGTO COD_RETORNO"},
    {"S1210", Kind::Text, 7, "PERAPUR"},
    {"S1210", Kind::Money, 0, "VRDEDDEP"},
    {"S1210", Kind::Date, 0, "DTPGTO"},
    {"S1210", Kind::Text, 1, "INDPGTOTT_DETPGTOFL TIPO_ENVIO"},
    {"S1210", Kind::Text, 52, "NRRECARQ IDE_EVENTO_NRRECIBO"},
    {"S1210", Kind::Text, 6, "TPCR"},
    {"S1210", Kind::Memo, 0, "LOG_RETORNO"},
    {"S1280", Kind::Integer, 0, "ID_S1280 ID_EMPRESA ID_FILIAL INDAPURACAO INDSUBSTPATR COD_RETORNO"},
    {"S1280", Kind::Text, 7, "PER_APURACAO"},
    {"S1280", Kind::Rate, 0, "PERCREDCONTRIB FATORMES FATOR13"},
    {"S1280", Kind::Text, 1, "TIPO_ENVIO"},
    {"S1280", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S1280", Kind::Memo, 0, "LOG_RETORNO"},
    {"S1299", Kind::Integer, 0, "ID_S1299 ID_EMPRESA ID_FILIAL INDAPURACAO TPINSC COD_RETORNO"},
    {"S1299", Kind::Text, 7, "PERAPUR COMPSEMMOVTO"},
    {"S1299", Kind::Text, 14, "NRINSC"},
    {"S1299", Kind::Text, 70, "NMRESP"},
    {"S1299", Kind::Text, 11, "CPFRESP"},
    {"S1299", Kind::Text, 13, "TELEFONE"},
    {"S1299", Kind::Text, 60, "EMAIL"},
    {"S1299", Kind::Text, 1,
     "EVTREMUN EVTPGTOS EVTAQPROD EVTCOMPROD EVTCONTRATAVNP EVTINFOCOMPLPER TRANSDCTFWEB"
     " TIPO_ENVIO"},
    {"S1299", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S1299", Kind::Memo, 0, "LOG_RETORNO"},
    {"S2200", Kind::Integer, 0,
     "ID_S2200 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO IDE_EMPREGADOR_TPINSC LOCALTRABGERAL_TPINSC"
     " INFOCONTRATO_CODCATEG INFOCONTRATO_CODCARGO VINCULO_TPREGPREV INFOCELETISTA_INDADMISSAO"
     " INFOCELETISTA_TPREGJOR INFOCELETISTA_NATATIVIDADE INFOCELETISTA_DTBASE FGTS_OPCFGTS"
     " INDAPREND TPINSC APREND_TPINSC IDETOMADORSERV_TPINSC IDEESTABVINC_TPINSC DURACAO_TPCONTR"
     " HORCONTRATUAL_TPJORNADA HORCONTRATUAL_TMPPARC TRABESTRAN_CLASSTRABESTRANG COD_RETORNO"},
    {"S2200", Kind::Text, 14,
     "IDE_EMPREGADOR_NRINSC LOCALTRABGERAL_NRINSC SUCESSAOVINC_CNPJEMPREGANT CNPJENTQUAL"
     " CNPJPRAT NRINSC APREND_NRINSC IDETOMADORSERV_NRINSC IDEESTABVINC_NRINSC RIC_NRRIC"
     " RNE_NRRNE OC_NROC"},
    {"S2200", Kind::Text, 70, "TRABALHADOR_NMSOC"},
    {"S2200", Kind::Text, 3, "NASCIMENTO_PAIS ENDERECO_EXTERIOR_PAISRESID"},
    {"S2200", Kind::Text, 80, "LOCALTRABGERAL_DESCCOMP"},
    {"S2200", Kind::Text, 30, "SUCESSAOVINC_MATRICANT ENDERECO_EXTERIOR_COMPLEMENTO"},
    {"S2200", Kind::Date, 0,
     "SUCESSAOVINC_DTTRANSF INFOCELETISTA_DTADM DURACAO_DTTERM AFASTAMENTO_DTINIAFAST"
     " RIC_DTEXPED RNE_DTEXPED OC_DTEXPED OC_DTVALID CNH_DATAEXPEDICAO CNH_DTPRIHAB"
     " TRABESTRANGEIRO_DTCHEGADA"},
    {"S2200", Kind::Text, 255, "SUCESSAOVINC_OBSERVACAO INFODEFICIENCIA_OBSERVACAO"},
    {"S2200", Kind::Text, 1,
     "INFODEFICIENCIA_DEFFISICA INFODEFICIENCIA_DEFVISUAL INFODEFICIENCIA_DEFAUDITIVA"
     " INFODEFICIENCIA_DEFMENTAL INFODEFICIENCIA_DEFINTELECTUAL INFODEFICIENCIA_REABREADAP"
     " INFODEFICIENCIA_INFOCOTA VINCULO_CADINI DURACAO_CLAUASSEC APOSENTADORIA_TRABAPOSENT"
     " TRABESTRANGEIRO_CASADOBR TRABESTRANGEIRO_FILHOSBR TIPO_ENVIO"},
    {"S2200", Kind::Text, 11, "IDETRABSUBST_CPFTRABSUBST"},
    {"S2200", Kind::Rate, 0, "HORCONTRATUAL_QTDHRSSEM"},
    {"S2200", Kind::Text, 999, "HORCONTRATUAL_DSCTPJORN"},
    {"S2200", Kind::Text, 2, "AFASTAMENTO_CODMOTAFAST CNH_UF"},
    {"S2200", Kind::Text, 4, "ENDERECO_BRASIL_TPLOGRAD"},
    {"S2200", Kind::Text, 100, "ENDERECO_EXTERIOR_DSCLOGRAD"},
    {"S2200", Kind::Text, 10, "ENDERECO_EXTERIOR_NRLOGRAD"},
    {"S2200", Kind::Text, 90, "ENDERECO_EXTERIOR_BAIRRO"},
    {"S2200", Kind::Text, 50, "ENDERECO_EXTERIOR_NMCID"},
    {"S2200", Kind::Text, 12, "ENDERECO_EXTERIOR_CODPOSTAL"},
    {"S2200", Kind::Text, 20, "RIC_ORGAOEMISSOR RNE_ORGAOEMISSOR OC_ORGAOEMISSOR"},
    {"S2200", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S2200", Kind::Memo, 0, "LOG_RETORNO"},
    {"S2200_ECONSIGINADO", Kind::Integer, 0,
     "ID_S2200_ECONSIGINADO ID_EMPRESA ID_FILIAL ID_FUNCIONARIO ID_S2200 ID_EVENTO"
     " DESCFOLHA_TPDESC"},
    {"S2200_ECONSIGINADO", Kind::Text, 3, "DESCFOLHA_INSTFINANC"},
    {"S2200_ECONSIGINADO", Kind::Text, 15, "DESCFOLHA_NRDOC"},
    {"S2200_ECONSIGINADO", Kind::Text, 255, "DESCFOLHA_OBSERVACAO"},
    {"S2205", Kind::Integer, 0, "ID_S2205 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO COD_RETORNO"},
    {"S2205", Kind::Date, 0, "DTALTERACAO"},
    {"S2205", Kind::Text, 1, "TIPO_ENVIO"},
    {"S2205", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S2205", Kind::Memo, 0, "LOG_RETORNO"},
    {"S2206", Kind::Integer, 0, "ID_S2206 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO ID_S2200 COD_RETORNO"},
    {"S2206", Kind::Date, 0, "DTALTERACAO DTEF"},
    {"S2206", Kind::Text, 150, "DESCALT"},
    {"S2206", Kind::Text, 1, "TIPO_ENVIO"},
    {"S2206", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S2206", Kind::Memo, 0, "LOG_RETORNO"},
    {"S2210", Kind::Integer, 0,
     "ID_S2210 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO TPCAT CODSITGERADORA INICIACAT"
     " LOCALACIDENTE_TPLOCAL LOCALACIDENTE_CODMUNIC IDELOCALACID_TPINSC LATERALIDADE DESCLESAO"
     " IDEOC COD_RETORNO"},
    {"S2210", Kind::Date, 0, "DTACID DTOBITO ULTDIATRAB DTATENDIMENTO"},
    {"S2210", Kind::Text, 6, "TPACID"},
    {"S2210", Kind::Text, 1, "INDCATOBITO INDCOMUNPOLICIA HOUVEAFAST INDINTERNACAO INDAFAST TIPO_ENVIO"},
    {"S2210", Kind::Text, 999, "OBSCAT"},
    {"S2210", Kind::Text, 255, "LOCALACIDENTE_DESCLOCAL OBSERVACAO"},
    {"S2210", Kind::Text, 4, "LOCALACIDENTE_TPLOGRAD HRACID HRSTRABANTESACID HRATENDIMENTO DURTRAT CODCID"},
    {"S2210", Kind::Text, 100, "LOCALACIDENTE_DESCLOGRAD DIAGPROVAVEL"},
    {"S2210", Kind::Text, 10, "LOCALACIDENTE_NRLOGRAD"},
    {"S2210", Kind::Text, 30, "LOCALACIDENTE_COMPLEMENTO"},
    {"S2210", Kind::Text, 90, "LOCALACIDENTE_BAIRRO"},
    {"S2210", Kind::Text, 8, "LOCALACIDENTE_CEP"},
    {"S2210", Kind::Text, 2, "LOCALACIDENTE_UF UFOC"},
    {"S2210", Kind::Text, 3, "LOCALACIDENTE_PAIS"},
    {"S2210", Kind::Text, 12, "LOCALACIDENTE_CODPOSTAL"},
    {"S2210", Kind::Text, 14, "IDELOCALACID_NRINSC NROC"},
    {"S2210", Kind::Text, 9, "CODPARTEATING CODAGNTCAUSADOR"},
    {"S2210", Kind::Text, 200, "DESCCOMLESAO"},
    {"S2210", Kind::Text, 70, "NMEMIT"},
    {"S2210", Kind::Text, 52, "NRRECCATORIG IDE_EVENTO_NRRECIBO"},
    {"S2210", Kind::Memo, 0, "LOG_RETORNO"},
    {"S2220", Kind::Integer, 0,
     "ID_S2220 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO IDEEMPREGADOR_TPINSC IDEVINCULO_CODCATEG"
     " TPEXAMEOCUP ASO_RESASO COD_RETORNO"},
    {"S2220", Kind::Text, 14, "IDEEMPREGADOR_NRINSC"},
    {"S2220", Kind::Text, 11, "IDEVINCULO_CPFTRAB RESPMONIT_CFPRESP"},
    {"S2220", Kind::Text, 30, "IDEVINCULO_MATRICULA"},
    {"S2220", Kind::Date, 0, "ASO_DTANO"},
    {"S2220", Kind::Text, 70, "MEDICO_NMMED RESPMONIT_NMRESP"},
    {"S2220", Kind::Text, 10, "MEDICO_NRCRM RESPMONIT_NRCRM"},
    {"S2220", Kind::Text, 2, "MEDICO_UFCRM RESPMONIT_UFCRM"},
    {"S2220", Kind::Text, 1, "TIPO_ENVIO"},
    {"S2220", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S2220", Kind::Memo, 0, "LOG_RETORNO"},
    {"S2220_EXAMES", Kind::Integer, 0, "ID_S2220_EXAMES ID_S2220 PROC_REALIZADO EXAME_ORDEM EXAME_INDC_RESULTADO"},
    {"S2220_EXAMES", Kind::Date, 0, "DATA_EXAME"},
    {"S2220_EXAMES", Kind::Text, 999, "PROC_OBSERVACAO"},
    {"S2230", Kind::Integer, 0,
     "ID_S2230 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO ATESTADO_QTDDIASAFAST EMITENTE_IDEOC"
     " COD_RETORNO"},
    {"S2230", Kind::Date, 0, "AFAST_DTINIAFAST AFAST_DTTERMAFAST"},
    {"S2230", Kind::Text, 2, "AFAST_CODMOTAFAST EMITENTE_UFOC"},
    {"S2230", Kind::Text, 1, "AFAST_INFOMESMOMTV AFAST_TPACIDTRANSITO TIPO_ENVIO"},
    {"S2230", Kind::Text, 255, "AFAST_OBSERVACAO"},
    {"S2230", Kind::Text, 4, "ATESTADO_CODCID"},
    {"S2230", Kind::Text, 70, "EMITENTE_NMEMIT"},
    {"S2230", Kind::Text, 14, "EMITENTE_NROC"},
    {"S2230", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S2230", Kind::Memo, 0, "LOG_RETORNO"},
    {"S2240", Kind::Integer, 0,
     "ID_S2240 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO LOCALAMB TPINSC TPAVAL UNMED UTILIZEEPC"
     " UTILIZEPI IDEOC COD_RETORNO"},
    {"S2240", Kind::Date, 0, "DTINICONDICAO"},
    {"S2240", Kind::Text, 999, "DSCATIVDES DESCEPI OBSCOMPL"},
    {"S2240", Kind::Text, 100, "DSCSETOR DSCAGNOC"},
    {"S2240", Kind::Text, 14, "NRINSC NROC"},
    {"S2240", Kind::Text, 10, "CODAGNOC"},
    {"S2240", Kind::Rate, 0, "INTCONC LIMTOL"},
    {"S2240", Kind::Text, 40, "TECMEDICAO"},
    {"S2240", Kind::Text, 1,
     "EFICEPC EFICEPI MEDPROTECAO CONDFUNCTO USOININT PRZVALID PERIODICTROCA HIGIENIZACAO"
     " TIPO_ENVIO"},
    {"S2240", Kind::Text, 255, "DOCAVAL"},
    {"S2240", Kind::Text, 11, "CPFRESP"},
    {"S2240", Kind::Text, 2, "UFOC"},
    {"S2240", Kind::Text, 20, "DSCOC"},
    {"S2240", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S2240", Kind::Memo, 0, "LOG_RETORNO"},
    {"S2250", Kind::Integer, 0, "ID_S2250 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO COD_RETORNO"},
    {"S2250", Kind::Date, 0, "AVPREVIO_DTAVPRV AVPREVIO_DTPREVDESLIG AVPREVIO_DTCANCAVPRV"},
    {"S2250", Kind::Text, 255, "OBS AVPREVIO_OBS_CANC"},
    {"S2250", Kind::Text, 1, "TIPO_ENVIO"},
    {"S2250", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S2250", Kind::Memo, 0, "LOG_RETORNO"},
    {"S2298", Kind::Integer, 0, "ID_S2298 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO INFOREINTEGR_TPREINT COD_RETORNO"},
    {"S2298", Kind::Text, 20, "INFOREINTEGR_NRPROCJUD"},
    {"S2298", Kind::Text, 13, "INFOREINTEGR_NRLEIANISTIA"},
    {"S2298", Kind::Date, 0, "INFOREINTEGR_DTEFETRETORNO INFOREINTEGR_DTEFEITO"},
    {"S2298", Kind::Text, 1, "TIPO_ENVIO"},
    {"S2298", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S2298", Kind::Memo, 0, "LOG_RETORNO"},
    {"S2299", Kind::Integer, 0,
     "ID_S2299 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO QTDDIASINTERM PENSALIM INDCUMPRPARC GRAUEXP"
     " INDSIMPLES COD_RETORNO"},
    {"S2299", Kind::Text, 2, "MTVDESLIG"},
    {"S2299", Kind::Date, 0, "DTDESLIG"},
    {"S2299", Kind::Text, 14, "CNPJSUCESSORA"},
    {"S2299", Kind::Text, 1, "INDPAGTOAPI TIPO_ENVIO"},
    {"S2299", Kind::Rate, 0, "PERCALIMENT"},
    {"S2299", Kind::Money, 0, "VRALIM"},
    {"S2299", Kind::Text, 32, "NRCERTOBITO"},
    {"S2299", Kind::Text, 20, "NRPROCTRAB"},
    {"S2299", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S2299", Kind::Memo, 0, "LOG_RETORNO"},
    {"S2300", Kind::Integer, 0, "ID_S2300 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO NIVESTAGIO CODMUNIC COD_RETORNO"},
    {"S2300", Kind::Text, 1, "NATESTAGIO TIPO_ENVIO"},
    {"S2300", Kind::Text, 50, "AREAATUACAO"},
    {"S2300", Kind::Text, 30, "NRAPOL"},
    {"S2300", Kind::Money, 0, "VLRBOLSA"},
    {"S2300", Kind::Text, 14, "CNPJINSTENSINO"},
    {"S2300", Kind::Text, 100, "NMRAZAO DSCLOGRAD"},
    {"S2300", Kind::Text, 10, "NRLOGRAD"},
    {"S2300", Kind::Text, 90, "BAIRRO"},
    {"S2300", Kind::Text, 8, "CEP"},
    {"S2300", Kind::Text, 2, "UF CODMOTAFAST"},
    {"S2300", Kind::Text, 11, "CPFSUPERVISOR CPFANT"},
    {"S2300", Kind::Text, 70, "NMSUPERV"},
    {"S2300", Kind::Date, 0, "DTALTCPF DTPREVTERM DATA_ALTERACAO2306 DTINIAFAST"},
    {"S2300", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S2300", Kind::Memo, 0, "LOG_RETORNO"},
    {"S2500", Kind::Integer, 0,
     "ID_S2500 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO INFPROC_ORIGEM INFOPROCJUD_CODMUNIC"
     " INFOPROCJUD_IDVARA INFOCONTR_TPCONTR INFOVLR_INDREPERC COD_RETORNO"},
    {"S2500", Kind::Text, 20, "INFPROC_NRPROCTRAB"},
    {"S2500", Kind::Date, 0, "INFOPROCJUD_DTSENT INFOCONTR_DTADMORIG"},
    {"S2500", Kind::Text, 2, "INFOPROCJUD_UFVARA"},
    {"S2500", Kind::Text, 1,
     "INFOCONTR_INDCONTR INFOCONTR_INDREINT INFOCONTR_INDCATEG INFOCONTR_INDNATATIV"
     " INFOCONTR_INDMOTDESLIG TIPO_ENVIO"},
    {"S2500", Kind::Text, 7, "INFOVLR_COMPINI INFOVLR_COMPFIM"},
    {"S2500", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S2500", Kind::Memo, 0, "LOG_RETORNO"},
    {"S2501", Kind::Integer, 0, "ID_S2501 ID_EMPRESA ID_FILIAL ID_FUNCIONARIO COD_RETORNO"},
    {"S2501", Kind::Text, 20, "INFPROC_NRPROCTRAB"},
    {"S2501", Kind::Text, 7, "PERAPURPGTO"},
    {"S2501", Kind::Text, 1, "TIPO_ENVIO"},
    {"S2501", Kind::Text, 52, "IDE_EVENTO_NRRECIBO"},
    {"S2501", Kind::Memo, 0, "LOG_RETORNO"},
};

using Procedure = test::ProcedureNames;

// Name, inputs and outputs of the procedures. The inputs are compared as a complete list in order,
// because callers pass their arguments by position. The outputs are only looked for by name, so a
// procedure may return more than is listed: SP_FOLHA also gives FH_DECIMO13 and
// SP_LOCATE_RESCISAO_EMPRESA gives RRE_LIQUIDO and RRE_PROVENTOS, which the tests below read.
// Adding an output needs no change here, adding or moving an input does.
const std::vector<Procedure> kProcedures = {
    {"SP_LOCATE_FILIAL_DADOS", "PID_EMPRESA PEXERCICIO",
     "RID_EMPRESA RID_FILIAL RFL_NOME RFL_CNPJ RID_SINDICATO RID_MUNICIPIO RID_CNAE RID_NATUREZA"
     " RFL_TIPO_REGIME_ESTADO"},
    {"SP_LOCATE_FUNCIONARIO_DADOS", "PID_EMPRESA PID_FILIAL PEXERCICIO",
     "RID_EMPRESA RID_FILIAL RID_FUNCIONARIO RID_CARGO RID_MUNICIPIO RID_SINDICATO RID_PLANO_SAUDE"
     " RID_PLANO_ODONTOLOGICO RFU_CODIGO RFU_NOME RFU_CPF RFU_PIS RFU_SEXO RFU_COR RFU_ESTADO_CIVIL"
     " RFU_GRAU_INSTRUCAO RFU_DTNASCIMENTO RFU_NACIONALIDADE RFU_MAE RFU_PAI RFU_ENDERECO RFU_COMPLEMENTO"
     " RFU_BAIRRO RFU_CEP RFU_TEL1 RFU_CELULAR RFU_EMAIL RFU_DEFICIENTE RFU_SALARIO RFU_TIPODESALARIO"
     " RFU_DTADMISSAO RFU_TIPO_ADMISSAO RFU_SITUACAO RFU_VINCULO RFU_TIPO_AFASTAMENTO RFU_DTAFASTAMENTO"
     " RFU_CARTEIRA_TRAB RFU_CARTEIRA_TRAB_SERIE RFU_CARTEIRA_TRAB_UF RFU_RG RFU_RG_ORGAO_EMISSOR"
     " RFU_RG_ORGAO_EMISSAO RFU_HABILITACAO RFU_VALIDADE_HABILITACAO RFU_CATEGORIA_HABILITACAO"},
    {"SP_LOCATE_DEPENDENTE_DADOS", "PID_EMPRESA PID_FILIAL PID_FUNCIONARIO PEXERCICIO",
     "RDE_PARENTESCO RDE_NOME RDE_NASCIMENTO RDE_REGISTRO RDE_DEPIRFF RDE_DEPSF RDE_INCTRAB RDE_PLANO_SAUDE"
     " RDE_PLANO_ODONTOLOGICO"},
    {"SP_FOLHA", "PID_EMPRESA PID_FILIAL PID_FUNCIONARIO PEXERCICIO PDEPENDENTES",
     "ID_EMPRESA ID_FILIAL ID_FUNCIONARIO FH_CPF ID_EVENTO EV_DESCRICAO EV_TIPO EV_OPERACAO"
     " EV_LIQUIDO FH_QTDE FH_PROVENTO FH_DESCONTO"},
    {"SP_FOLHA_RESCISAO", "PID_EMPRESA PID_FILIAL PID_FUNCIONARIO PEXERCICIO POPERACAO",
     "RID_EVENTO RFH_QTDE RFH_PROVENTO RFH_DESCONTO"},
    {"SP_LOCATE_RESCISAO_EMPRESA",
     "PID_EMPRESA PID_FILIAL PEXERCICIO PCOMPLEMENTAR PPOR_FUNCIONARIO PSOMENTE_LIQUIDO",
     "RID_EMPRESA RID_FILIAL RID_FUNCIONARIO"},
};

// The event tables with their keys: each key comes from its sequence and
// each row waits to be sent until the screen says otherwise.
const std::vector<std::pair<const char*, const char*>> kEventTables = {
    {"S1000", "ID_S1000"}, {"S1005", "ID_S1005"}, {"S1010", "ID_S1010"}, {"S1020", "ID_S1020"},
    {"S1030", "ID_S1030"}, {"S1050", "ID_S1050"}, {"S1200", "ID_S1200"}, {"S1210", "ID_S1210"},
    {"S1280", "ID_S1280"}, {"S1299", "ID_S1299"}, {"S2200", "ID_S2200"}, {"S2205", "ID_S2205"},
    {"S2206", "ID_S2206"}, {"S2210", "ID_S2210"}, {"S2220", "ID_S2220"}, {"S2230", "ID_S2230"},
    {"S2240", "ID_S2240"}, {"S2250", "ID_S2250"}, {"S2298", "ID_S2298"}, {"S2299", "ID_S2299"},
    {"S2300", "ID_S2300"}, {"S2500", "ID_S2500"}, {"S2501", "ID_S2501"},
};

// The wording of a kind for the failure messages of the column check. For a text the caller adds
// the length, so a CA_CBO that is too short reads "CARGO.CA_CBO não é texto de 6". A new kind
// needs a case here as well as in hasKind.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Integer: return QStringLiteral("inteiro");
    case Kind::Text: return QStringLiteral("texto");
    case Kind::Money: return QStringLiteral("NUMERIC(15,2)");
    case Kind::Rate: return QStringLiteral("NUMERIC(15,4)");
    case Kind::Date: return QStringLiteral("DATE");
    case Kind::Stamp: return QStringLiteral("TIMESTAMP");
    case Kind::Memo: return QStringLiteral("texto longo");
    }
    return {};
}

// What a run of the items could change: the user objects with their
// definitions and the values of the sequences.
QStringList metadata(Connection& conn)
{
    // The result is one flat list: columns, then indices, procedures, triggers and sequences. The
    // queries sort their rows, so two databases with the same objects give equal lists whatever
    // the order in which the objects were created, and a plain comparison of the lists is enough.
    QStringList out;
    // One text per column: table, name, type code, scale, character length and position. The
    // coalesce calls are needed because in SQL a null operand makes the whole concatenation null;
    // a column without a character length, such as a date, would otherwise lose its text. The trim
    // calls cut the blanks with which the system tables pad names. Moving a column within its
    // table shows as a change, since the position is part of the text.
    for (const Row& r : conn.selectAll(
             "select trim(RF.RDB$RELATION_NAME) || '.' || trim(RF.RDB$FIELD_NAME) || ' ' || F.RDB$FIELD_TYPE"
             " || ' ' || coalesce(F.RDB$FIELD_SCALE, 0) || ' ' || coalesce(F.RDB$CHARACTER_LENGTH, 0)"
             " || ' ' || coalesce(RF.RDB$FIELD_POSITION, -1)"
             " from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
             " where coalesce(RF.RDB$SYSTEM_FLAG, 0) = 0 order by 1"))
        out << r.at(0).toString();
    // An index is recorded by its name and its table. Here, as in the other queries, a null system
    // flag is read as 0 and therefore as a user object, while the engine's own objects stay out.
    for (const Row& r : conn.selectAll("select trim(RDB$INDEX_NAME) || ' ' || trim(RDB$RELATION_NAME) from RDB$INDICES"
                                       " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"))
        out << r.at(0).toString();
    // Name and source come as two columns and are joined in C++ instead of in SQL, so the source
    // blob is not drawn into an SQL concatenation. The source is compared as written: a procedure
    // recreated with a different blank or comment already counts as changed.
    for (const Row& r : conn.selectAll("select trim(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE from RDB$PROCEDURES"
                                       " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"))
        out << r.at(0).toString() + r.at(1).toString();
    // Triggers are compared by source in the same way as the procedures, so a changed default or
    // key assignment inside a trigger body is noticed even when its name stays.
    for (const Row& r : conn.selectAll("select trim(RDB$TRIGGER_NAME), RDB$TRIGGER_SOURCE from RDB$TRIGGERS"
                                       " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"))
        out << r.at(0).toString() + r.at(1).toString();
    // The names are read first, and the value of each sequence is then asked for with a statement
    // of its own.
    for (const Row& r : conn.selectAll("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS"
                                       " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1")) {
        const QString name = r.at(0).toString();
        // gen_id with a step of 0 reads the current value without advancing it, so taking this
        // list does not alter what it describes. The name is put into the statement text because
        // an identifier cannot be a parameter; it stands unquoted, which suits ordinary upper-case
        // names. A sequence used once gives a line such as "GEN_S2240 1".
        out << name + QLatin1Char(' ') +
                   conn.selectOne(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(name)).at(0).toString();
    }
    return out;
}

// An embedded database file.
db::Coordinates embedded(const QString& path)
{
    // Only the path is filled in; the other members of Coordinates keep their defaults. The test
    // with two simultaneous users goes through the tests' server instead.
    db::Coordinates where;
    where.database = path;
    return where;
}

// The new key of an insert, in the connection's open transaction.
int insertReturningKey(Connection& conn, const QString& sql)
{
    // The statement has to end in a returning clause with the key in first place, because column 0
    // of the returned row is read. Nothing is committed here: the caller decides when, so two keys
    // can be drawn in one transaction, or in two transactions that are open side by side.
    Query q(conn, sql);
    q.execute();
    return q.row().at(0).toInt();
}

}  // namespace

// Takes the entries of kColumns one by one and asks the catalogue for each column, then does the
// same for the procedures. The column checks are EXPECT, not ASSERT, so a single run reports all
// the columns that are missing or wrong instead of stopping at the first. No row is needed, since
// only definitions are read.
TEST(PayrollDatabase, EveryColumnTheScreenNamesIsThereWithTheChosenType)
{
    Connection conn;
    conn.open(test::payrollDatabase());
    int checked = 0;
    for (const Columns& c : kColumns) {
        // An entry packs several columns of one table, kind and length into one text separated by
        // blanks, which is split here. The entry {"CARGO", Kind::Integer, 0, "ID_EMPRESA
        // ID_CARGO"} thus gives two lookups.
        for (const QString& column : words(c.names)) {
            const ColumnType t = columnType(conn, QString::fromLatin1(c.table), column);
            EXPECT_TRUE(t.found) << c.table << "." << column.toStdString() << " falta";
            // A column that is not there has no type to judge. Skipping the type check keeps its
            // failure to the one message that says it is missing, instead of a second one about a
            // wrong kind.
            if (t.found) {
                EXPECT_TRUE(hasKind(t, c.kind, c.length))
                    << c.table << "." << column.toStdString() << " não é " << kindName(c.kind).toStdString()
                    << (c.kind == Kind::Text ? " de " + std::to_string(c.length) : std::string());
            }
            // Counts names and not successes: a missing column is counted too. The total therefore
            // measures how much of kColumns was walked, independent of the state of the database.
            ++checked;
        }
    }
    // A lower bound and not an exact total, so that columns can be added to the table without
    // touching this line. Should the split give one word per entry, or none, the count would fall
    // far below it.
    EXPECT_GT(checked, 650);  // the table above, so that a broken split is seen

    for (const Procedure& p : kProcedures) {
        const QString name = QString::fromLatin1(p.name);
        // ASSERT here, because the input and output lists of a procedure that does not exist mean
        // nothing and would only bury the real cause under further messages.
        ASSERT_TRUE(conn.procedureExists(name)) << p.name;
        // Compared as a whole, order included. The calls in these tests bind by place, as in
        // SP_FOLHA(:E, :F, :W, :P, :D), so two inputs of the same type that changed places would
        // still run and answer for the wrong branch or worker.
        EXPECT_EQ(conn.procedureInputs(name), words(p.inputs)) << p.name;
        // Read once per procedure and searched for each expected name; the longest list has more
        // than forty outputs, and asking the catalogue again for each would only repeat the query.
        const QStringList outputs = conn.procedureOutputs(name);
        for (const QString& output : words(p.outputs))
            EXPECT_TRUE(outputs.contains(output)) << p.name << " sem " << output.toStdString();
    }

    // The settings row takes the password as the withholding screen encrypts
    // it: a certificate password of a hundred bytes still fits.
    EXPECT_LE(ssl::encryptedSecretLength(100), columnType(conn, "CONFIGQUILLON", "SENHA").length);
    // Nothing of the fiscal version history: the database is another product's.
    EXPECT_FALSE(conn.tableExists(QStringLiteral("KVNVERSIONDB")));
}

// Made from nothing, then the collection run again on the made database:
// nothing changes, rows written meanwhile stay.
TEST(PayrollDatabase, CollectionRunAgainChangesNothing)
{
    schema::ConsoleReporter reporter;
    // A path of this test's own and not the shared helper's database, because the collection
    // itself has to be run twice on the same file.
    const db::Coordinates where = embedded(test::tempDir() + QStringLiteral("/folha.fdb"));
    bool created = false;
    // The build answers with an error text, and an empty one stands for success. Comparing with an
    // empty QString makes a failure print that text, whereas a bare true or false would hide it.
    ASSERT_EQ(schema::createPayrollDatabase(where, reporter, QString(), &created), QString());
    // The flag tells a database that was made from one that was found. The same variable is passed
    // to the second run and has to turn false there, which shows that the run writes it in both
    // cases.
    EXPECT_TRUE(created);
    QStringList before;
    {
        // The braces end this connection before the collection runs again, so the second run does
        // not meet an attachment or a transaction left over from the test.
        Connection conn;
        conn.open(where);
        // The key is left out on purpose, so that the row takes it from the sequence. This moves
        // GEN_S2240 from 0 to 1, and a second run that set sequences back would be noticed in the
        // comparison of the lists.
        conn.execute(
            "insert into S2240 (ID_EMPRESA, ID_FILIAL, ID_FUNCIONARIO, CODAGNOC) values (1, 1, 7, '09.01.001')");
        // Without the commit the row would be gone with the connection, and the count after the
        // second run would be 0 for a reason that has nothing to do with the collection.
        conn.commitIfActive();
        // Taken after the insert and not before it, so that the advanced sequence is part of what
        // has to stay the same.
        before = metadata(conn);
    }
    ASSERT_EQ(schema::createPayrollDatabase(where, reporter, QString(), &created), QString());
    EXPECT_FALSE(created);
    Connection conn;
    conn.open(where);
    // A fresh connection reads the catalogue, so the comparison shows what is stored in the file
    // and not what an earlier connection had cached. On a difference gtest prints both lists, in
    // which the changed object can be found by name.
    EXPECT_EQ(metadata(conn), before);
    // The unchanged definitions alone would not show that tables were kept rather than dropped and
    // made again in the same form; the surviving row of worker 7 does.
    EXPECT_EQ(conn.selectOne("select count(*) from S2240 where ID_FUNCIONARIO = 7").at(0).toInt(), 1);

    // The template the tests copy is the same database.
    Connection made;
    made.open(test::payrollDatabase(QStringLiteral("modelo.fdb")));
    QStringList expected = before;
    // The two databases differ in one known point: here one row was inserted into S2240, in the
    // template none. Its sequence line is set back from 1 to 0 before comparing. A second insert
    // above would make the line read 2, this replacement would find nothing and the comparison
    // would fail.
    expected.replaceInStrings(QStringLiteral("GEN_S2240 1"), QStringLiteral("GEN_S2240 0"));
    EXPECT_EQ(metadata(made), expected);
}

// A statement of the collection that fails stops the build, names its item
// and statement, and leaves no database behind.
TEST(PayrollDatabase, FailedStatementNamesItsItemAndLeavesNothing)
{
    schema::ConsoleReporter reporter;
    std::vector<schema::ScriptItem> items = schema::payrollScripts();
    // The broken item is to stand between two real ones, which takes at least two. ASSERT is
    // required because begin() + 1 on an empty vector would be undefined.
    ASSERT_GE(items.size(), 2u);
    // The item goes into second place, behind the first real one, so there is already a database
    // to clear away when the failure comes. Its one statement uses a type that does not exist and
    // is closed by the @ sign; the comment lines before it serve to show below that the message
    // leaves them out.
    items.insert(items.begin() + 1,
                 schema::makeItem(QStringLiteral("1.0.0.0"),
                                  QStringLiteral("-- Um comando que falha.\n/*#EXIST_TABLE: QUEBRADA*/\n"
                                                 "CREATE TABLE QUEBRADA (X NOSUCHTYPE)@\n"),
                                  QStringLiteral("015-quebrado.sql")));
    const QString path = test::tempDir() + QStringLiteral("/quebrado.fdb");
    const QString error = schema::createProductDatabase(embedded(path), reporter, items, QString());
    // The file name of the item is the part that leads a maintainer to the script, so it has to be
    // in the text and not only the engine's complaint.
    EXPECT_TRUE(error.contains(QStringLiteral("015-quebrado.sql"))) << error.toStdString();
    // The statement is quoted without the comments before it and without its closing @. It is the
    // only one of its item and carries the number 1, so the count starts at one.
    EXPECT_TRUE(error.contains(QStringLiteral("comando [1] CREATE TABLE QUEBRADA (X NOSUCHTYPE)")))
        << error.toStdString();
    // The engine's own reason has to reach the caller as well; item and statement alone would say
    // where the build stopped but not why.
    EXPECT_TRUE(error.contains(QStringLiteral("NOSUCHTYPE does not exist"))) << error.toStdString();
    // A half-built file left at the path would be taken for an existing database by the next run,
    // so the failed build has to remove what it had made.
    EXPECT_FALSE(QFileInfo::exists(path));

    // The folders falta and pasta are never made, so the engine cannot create the file. This is
    // the other way to fail: before the first statement, with no database to remove. The created
    // flag is left out here, as it is optional.
    const QString nowhere = test::tempDir() + QStringLiteral("/falta/pasta/folha.fdb");
    EXPECT_NE(schema::createPayrollDatabase(embedded(nowhere), reporter, QString()), QString());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// The payroll procedures answer the seeded month of November 2026.
TEST(PayrollDatabase, PayrollProceduresReturnTheSeededMonth)
{
    Connection conn;
    conn.open(test::seededPayrollDatabase());
    // Calls SP_FOLHA for the seeded company. The period travels as text in the form of "20261001",
    // not as a date, and the last argument is "S" to ask for the lines of dependants or "N" for
    // the ordinary ones. A branch or worker of 0 means no restriction.
    const auto folha = [&](int branch, int worker, const char* period, const char* dependants) {
        return conn.selectAll("select * from SP_FOLHA(:E, :F, :W, :P, :D)",
                              {{"E", seed::kCompany}, {"F", branch}, {"W", worker},
                               {"P", QString::fromLatin1(period)}, {"D", QString::fromLatin1(dependants)}});
    };

    // Branch 0 and worker 0: every line of the company's month, both branches.
    const auto month = folha(0, 0, seed::kPayrollPeriod, "N");
    // ASSERT, since the sets gathered below would say little about a month of the wrong size. The
    // twelve lines are the sum over both branches; the worker looked at next accounts for seven of
    // them.
    ASSERT_EQ(month.size(), 12u);
    QSet<int> workers, branches;
    for (const Row& r : month) {
        workers.insert(r["ID_FUNCIONARIO"].toInt());
        branches.insert(r["ID_FILIAL"].toInt());
        EXPECT_EQ(r["FH_DECIMO13"].toString(), QStringLiteral("N"));
    }
    // The dismissed worker is not in this set although he belongs to the same company: his amounts
    // are answered by SP_FOLHA_RESCISAO, which is checked at the end. Sets are compared, so
    // neither the order of the lines nor their number per worker matters here.
    EXPECT_EQ(workers, (QSet<int>{seed::kChanged, seed::kOnLeave, seed::kIntern, seed::kAdmitted}));
    EXPECT_EQ(branches, (QSet<int>{seed::kHeadOffice, seed::kBranch}));

    // One worker: only his lines, earnings before deductions, with his CPF.
    const auto ana = folha(seed::kHeadOffice, seed::kChanged, seed::kPayrollPeriod, "N");
    ASSERT_EQ(ana.size(), 7u);
    // The first and the last line are enough to show the direction of the sort: "P" for earnings
    // comes before "D" for deductions. The ASSERT on the size above makes front() and back()
    // valid.
    EXPECT_EQ(ana.front()["EV_OPERACAO"].toString(), QStringLiteral("P"));
    EXPECT_EQ(ana.back()["EV_OPERACAO"].toString(), QStringLiteral("D"));
    for (const Row& r : ana) {
        EXPECT_EQ(r["ID_FUNCIONARIO"].toInt(), seed::kChanged);
        EXPECT_EQ(r["FH_CPF"].toString(), QStringLiteral("12345678909"));
    }
    // The first line of her month is 5200, the same amount that the registration at the end of
    // November gives as RFU_SALARIO further down. The seed has to change both together, otherwise
    // payroll and contract contradict each other.
    EXPECT_EQ(ana.front()["FH_PROVENTO"].toCurrency(), test::money("5200"));
    // Only the lines of a dependant.
    const auto dependants = folha(seed::kHeadOffice, seed::kChanged, seed::kPayrollPeriod, "S");
    // With "S" the same worker and period shrink from seven lines to a single one. ASSERT guards
    // the front() that follows.
    ASSERT_EQ(dependants.size(), 1u);
    EXPECT_EQ(dependants.front()["EV_TIPO"].toString(), QStringLiteral("105"));
    // The 13th-salary run is apart from the month.
    const auto thirteenth = folha(0, 0, seed::kThirteenthPeriod, "N");
    // Four lines, and they carry FH_DECIMO13 "S" where the twelve of the month carry "N". The two
    // runs differ only in the period that is passed, so the period text alone selects the run.
    ASSERT_EQ(thirteenth.size(), 4u);
    for (const Row& r : thirteenth) EXPECT_EQ(r["FH_DECIMO13"].toString(), QStringLiteral("S"));
    // A month without payroll gives no rows and no error. October is chosen because the workers
    // are already registered then, as the lookup for 31 October shows, so the emptiness comes from
    // the payroll and not from missing workers.
    EXPECT_TRUE(folha(0, 0, "20261001", "N").empty());

    // The registration in force: the dismissed worker is "02" once his day
    // has come, the worker on leave keeps his "03", the changed contract
    // gives the new salary.
    const auto workersAt = [&](int branch, const QDate& date) {
        // Keyed by worker, so that the checks need not rely on the order in which the procedure
        // returns its rows. Were a worker returned twice, the later row would replace the earlier
        // one; the sizes checked below therefore count workers and not rows.
        std::map<int, Row> byWorker;
        for (const Row& r : conn.selectAll("select * from SP_LOCATE_FUNCIONARIO_DADOS(:E, :F, :D)",
                                           {{"E", seed::kCompany}, {"F", branch}, {"D", date}}))
            byWorker[r["RID_FUNCIONARIO"].toInt()] = r;
        return byWorker;
    };
    // Not const, because operator[] of std::map is not a const operation: it adds an empty Row for
    // a key that is absent. A missing worker then shows as a wrong value, not as an exception,
    // which is why the size is asserted first.
    auto endOfMonth = workersAt(seed::kHeadOffice, QDate(2026, 11, 30));
    ASSERT_EQ(endOfMonth.size(), 4u);
    // The same procedure answers "01" for this worker on 31 October and "02" on 30 November. The
    // state is thus worked out for the date that is passed, and asking with the first day of a
    // month can give another answer than asking with the last.
    EXPECT_EQ(endOfMonth[seed::kDismissed]["RFU_SITUACAO"].toString(), QStringLiteral("02"));
    EXPECT_EQ(endOfMonth[seed::kOnLeave]["RFU_SITUACAO"].toString(), QStringLiteral("03"));
    EXPECT_EQ(endOfMonth[seed::kChanged]["RFU_SITUACAO"].toString(), QStringLiteral("01"));
    // The change of contract is dated between the two lookups: 4500 on 31 October, 5200 on 30
    // November. The procedure has to pick the entry in force on the date and not simply the newest
    // or the first one.
    EXPECT_EQ(endOfMonth[seed::kChanged]["RFU_SALARIO"].toCurrency(), test::money("5200"));
    EXPECT_EQ(endOfMonth[seed::kChanged]["RID_CARGO"].toInt(), 1);
    EXPECT_EQ(endOfMonth[seed::kIntern]["RFU_VINCULO"].toString(), QStringLiteral("95"));
    auto before = workersAt(seed::kHeadOffice, QDate(2026, 10, 31));
    EXPECT_EQ(before[seed::kDismissed]["RFU_SITUACAO"].toString(), QStringLiteral("01"));
    EXPECT_EQ(before[seed::kChanged]["RFU_SALARIO"].toCurrency(), test::money("4500"));
    // Branch 0 again means the whole company: the four workers of the head office and one more in
    // the other branch.
    EXPECT_EQ(workersAt(0, QDate(2026, 11, 30)).size(), 5u);
    // On 2 November the branch has no worker yet, while by the end of the month the company count
    // includes one there. The admission therefore lies in between, and a worker must not be
    // returned before it.
    EXPECT_TRUE(workersAt(seed::kBranch, QDate(2026, 11, 2)).empty());

    // Branches as of a date; dependants in force.
    const auto filiais = conn.selectAll("select * from SP_LOCATE_FILIAL_DADOS(:E, :D)",
                                        {{"E", seed::kCompany}, {"D", QDate(2026, 11, 1)}});
    // Both branches are in force on 1 November 2026; asked for 1 January 2024, the same procedure
    // returns just one. The index 1 below relies on the branches coming back in order, the head
    // office first.
    ASSERT_EQ(filiais.size(), 2u);
    EXPECT_EQ(filiais[1]["RFL_CNPJ"].toString(), QStringLiteral("11222333000262"));
    EXPECT_EQ(conn.selectAll("select * from SP_LOCATE_FILIAL_DADOS(:E, :D)",
                             {{"E", seed::kCompany}, {"D", QDate(2024, 1, 1)}})
                  .size(),
              1u);
    const auto deps = conn.selectAll("select * from SP_LOCATE_DEPENDENTE_DADOS(:E, :F, :W, :D)",
                                     {{"E", seed::kCompany}, {"F", seed::kHeadOffice}, {"W", seed::kChanged},
                                      {"D", QDate(2026, 11, 30)}});
    // Two dependants are in force on the last day of November. The lines below read the first of
    // them by position, so a change in the order of the procedure's rows or of the seed has to be
    // followed here.
    ASSERT_EQ(deps.size(), 2u);
    EXPECT_EQ(deps[0]["RDE_PLANO_SAUDE"].toString(), QStringLiteral("S"));
    EXPECT_EQ(deps[0]["RDE_DEPIRFF"].toString(), QStringLiteral("S"));

    // The dismissal payroll: earnings and deductions apart, and the totals of
    // the month's dismissals.
    const auto rescisao = [&](const char* operation) {
        // The operation selects one side of the dismissal: "P" gives the earnings, "D" the
        // deductions. Unlike SP_FOLHA, one call does not bring both, so a caller that needs the
        // whole dismissal has to ask twice.
        return conn.selectAll("select * from SP_FOLHA_RESCISAO(:E, :F, :W, :P, :O)",
                              {{"E", seed::kCompany}, {"F", seed::kHeadOffice}, {"W", seed::kDismissed},
                               {"P", QString::fromLatin1(seed::kPayrollPeriod)},
                               {"O", QString::fromLatin1(operation)}});
    };
    EXPECT_EQ(rescisao("P").size(), 2u);
    ASSERT_EQ(rescisao("D").size(), 1u);
    // This single deduction of 450 is what separates the earnings of the dismissal from the net
    // amount that is checked a few lines below.
    EXPECT_EQ(rescisao("D").front()["RFH_DESCONTO"].toCurrency(), test::money("450"));
    const auto dismissals =
        conn.selectAll("select * from SP_LOCATE_RESCISAO_EMPRESA(:E, :F, :D, 'N', 1, 1)",
                       {{"E", seed::kCompany}, {"F", seed::kHeadOffice}, {"D", QDate(2026, 11, 1)}});
    // One row, for one dismissed worker. The literals 'N', 1, 1 of the call stand in the places of
    // PCOMPLEMENTAR, PPOR_FUNCIONARIO and PSOMENTE_LIQUIDO; the screen's termination query passes
    // the same three.
    ASSERT_EQ(dismissals.size(), 1u);
    EXPECT_EQ(dismissals.front()["RID_FUNCIONARIO"].toInt(), seed::kDismissed);
    // The net amount is earnings less deductions: 5000 - 450 = 4550. The 5000 is checked as
    // RRE_PROVENTOS in the test of the screen's queries, so a change of the seeded dismissal
    // touches both tests.
    EXPECT_EQ(dismissals.front()["RRE_LIQUIDO"].toCurrency(), test::money("4550"));
}

// Every event row written without a send state waits to be sent, and gets
// its key from its sequence.
TEST(PayrollDatabase, EventRowsWaitToBeSentAndGetTheirKeys)
{
    Connection conn;
    conn.open(test::payrollDatabase());
    // Neither key nor send state is named, so the database has to supply both. The query that
    // follows has no where clause and relies on this being the one row of the table.
    conn.execute("insert into S2240 (ID_EMPRESA, ID_FILIAL, ID_FUNCIONARIO) values (1, 1, 1)");
    EXPECT_EQ(conn.selectOne("select TIPO_ENVIO from S2240").at(0).toString(), QStringLiteral("P"));

    // The same two inserts for each event table. Company and branch are the columns the tables
    // have in common, and they are enough for a row: a new column that is not null and has no
    // default would make the insert fail here.
    for (const auto& [table, key] : kEventTables) {
        conn.startTransactionIfNone();
        // The key comes back from the returning clause of the insert itself. Reading the highest
        // key afterwards could find the row of another user instead.
        const int first = insertReturningKey(
            conn, QStringLiteral("insert into %1 (ID_EMPRESA, ID_FILIAL) values (1, 2) returning %2").arg(table, key));
        const int second = insertReturningKey(
            conn, QStringLiteral("insert into %1 (ID_EMPRESA, ID_FILIAL) values (1, 2) returning %2").arg(table, key));
        conn.commitIfActive();
        // Greater than zero and rising is asked for, not 1 and 2. Sequences may leave gaps, and
        // S2240 has already given a key to the row inserted above, so its first key in this loop
        // is not 1. Keys above zero also matter to the screen's queries, which start with "id >
        // :ID_START" and a start of 0.
        EXPECT_GT(first, 0) << table;
        EXPECT_GT(second, first) << table;
        // Looked up by the returned key, which shows in the same step that the value handed back
        // is the one stored in the row.
        const Row r = conn.selectOne(QStringLiteral("select TIPO_ENVIO from %1 where %2 = :K").arg(table, key),
                                     {{"K", second}});
        // ASSERT before r.at(0): an empty row has no column to read. The table name is added to
        // the message, as the loop would otherwise not tell which table failed.
        ASSERT_FALSE(r.isEmpty()) << table;
        EXPECT_EQ(r.at(0).toString(), QStringLiteral("P")) << table;
    }
}

// Two users of the payroll database insert at once, each in his own open
// transaction on the tests' server: the keys that the inserts return differ,
// and each row is found by its key once both commit.
TEST(PayrollDatabase, InsertsAtOnceGetDifferentKeys)
{
    test::FirebirdServer& server = test::FirebirdServer::shared();
    // The file is made as for the other tests but reached through the server, so that two
    // attachments can work on it at the same time.
    const db::Coordinates where = server.coordinates(test::payrollDatabase().database);
    Connection first, second;
    first.open(where);
    second.open(where);
    // Both transactions are opened before the first insert and stay open until all inserts are
    // done. If one were committed in between, the other could see its rows and the test would no
    // longer show two users at once.
    first.startTransactionIfNone();
    second.startTransactionIfNone();
    std::vector<int> firstKeys, secondKeys;
    // The inserts alternate between the two connections. Neither sees the uncommitted rows of the
    // other, so keys taken as "highest plus one" would come out the same on both sides; a sequence
    // stands outside the transactions and gives each insert a new value.
    for (int i = 0; i < 5; ++i) {
        firstKeys.push_back(insertReturningKey(
            first, "insert into S2220 (ID_EMPRESA, ID_FILIAL, ID_FUNCIONARIO) values (1, 1, 1) returning ID_S2220"));
        secondKeys.push_back(insertReturningKey(
            second, "insert into S2220 (ID_EMPRESA, ID_FILIAL, ID_FUNCIONARIO) values (1, 1, 2) returning ID_S2220"));
    }
    // The protocol rows get the same trial in the same open transactions, because their key
    // ID_QUILLON is needed right after the insert, before others can see the row.
    const int protocol = insertReturningKey(
        first, "insert into QUILLON_PROTOCOLOS (ID_EMPRESA, ID_FILIAL, TP_EVENTO) values (1, 1, 'S-2220')"
               " returning ID_QUILLON");
    const int otherProtocol = insertReturningKey(
        second, "insert into QUILLON_PROTOCOLOS (ID_EMPRESA, ID_FILIAL, TP_EVENTO) values (1, 1, 'S-2220')"
                " returning ID_QUILLON");
    first.commitIfActive();
    second.commitIfActive();

    QSet<int> all;
    for (int k : firstKeys) all.insert(k);
    for (int k : secondKeys) all.insert(k);
    // Five keys from each side: a key that was given twice would be held once by the set and leave
    // fewer than ten.
    EXPECT_EQ(all.size(), 10);
    EXPECT_NE(protocol, otherProtocol);
    // The first connection reads the rows of the second. Worker 2 was written only by the second
    // one, so finding him under its keys shows that the returned keys belong to its own rows. This
    // works because both have committed, and the first reads outside the transaction it had open.
    for (int k : secondKeys)
        EXPECT_EQ(first.selectOne("select ID_FUNCIONARIO from S2220 where ID_S2220 = :K", {{"K", k}}).at(0).toInt(), 2);
    // The response code was not named in the insert and reads as 0 for a protocol that has just
    // been written.
    EXPECT_EQ(first.selectOne("select COD_RESPOSTA from QUILLON_PROTOCOLOS where ID_QUILLON = :K", {{"K", protocol}})
                  .at(0)
                  .toInt(),
              0);
}

// The test host makes the database at a new path for a manual try of the
// payroll screen, with the seeded month or empty, and refuses a path that
// already holds a file.
TEST(PayrollDatabase, TestHostMakesTheDatabaseWithOrWithoutTheSeed)
{
    // Starts the host program with the given arguments, waits up to 60 seconds and returns its
    // exit code with what it wrote to the error output. The check inside is an EXPECT because
    // ASSERT returns without a value and so cannot stand in a function that returns one.
    const auto host = [](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral(QUILLON_HOST), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return std::make_pair(process.exitCode(), QString::fromUtf8(process.readAllStandardError()));
    };
    const QString seeded = test::tempDir() + QStringLiteral("/semeado.fdb");
    const auto [seededCode, seededError] =
        host({QStringLiteral("--criar-banco-folha"), seeded, QStringLiteral("--semente")});
    // The later steps open this file and try to make it again, so there is no point in going on
    // without it. The error output of the host is printed as the reason.
    ASSERT_EQ(seededCode, 0) << seededError.toStdString();
    const QString empty = test::tempDir() + QStringLiteral("/vazio.fdb");
    // The same call without --semente: the seed is an extra that has to be asked for, and a
    // database without it is a valid result too.
    ASSERT_EQ(host({QStringLiteral("--criar-banco-folha"), empty}).first, 0);
    {
        Connection conn;
        conn.open(embedded(seeded));
        // The two company rows of S1000 come from the seed; the event tables of a database that
        // was just made are empty.
        EXPECT_EQ(conn.selectOne("select count(*) from S1000").at(0).toInt(), 2);
        // The same twelve lines that the procedure gives in the test of the seeded month, so the
        // host and the tests work with the same seed. The period is written out here as the first
        // day of November.
        EXPECT_EQ(conn.selectAll("select * from SP_FOLHA(1, 0, 0, '20261101', 'N')").size(), 12u);
    }
    {
        Connection conn;
        conn.open(embedded(empty));
        // Empty means without rows, not without tables: the structure has to be complete, while
        // the count of workers is 0.
        EXPECT_TRUE(conn.tableExists(QStringLiteral("QUILLON_PROTOCOLOS")));
        EXPECT_EQ(conn.selectOne("select count(*) from FUNCIONARIO").at(0).toInt(), 0);
    }

    const QFileInfo before(seeded);
    const auto [again, message] = host({QStringLiteral("--criar-banco-folha"), seeded, QStringLiteral("--semente")});
    // An existing file has its own exit code, 5, so that a script calling the host can tell it
    // from a wrong command line, which ends with 2.
    EXPECT_EQ(again, 5);
    EXPECT_TRUE(message.contains(QStringLiteral("já existe"))) << message.toStdString();
    EXPECT_EQ(QFileInfo(seeded).size(), before.size());
    // The path given here already holds a database, and still the answer is 2 and not 5: an
    // unknown option is refused before the path is looked at. An option that was merely ignored
    // would let a misspelt --semente produce a database without the seed.
    EXPECT_EQ(host({QStringLiteral("--criar-banco-folha"), empty, QStringLiteral("--outra")}).first, 2);
}

// The screen's queries, as its builders word them, run on the seeded month:
// the remuneration rows with the worker's admission and registration, the
// payroll branches of a worker found by CPF, and the terminations with
// their dismissal totals.
TEST(PayrollDatabase, ScreenQueriesRunOnTheSeededMonth)
{
    Connection conn;
    conn.open(test::seededPayrollDatabase());
    const QDate exercicio(2026, 11, 1);

    // Reads the rows in pages: up to 50 with a key above ID_START, in key order, so the last key
    // of one page can start the next. Both event tables have a column IDE_EVENTO_NRRECIBO, hence
    // the alias recibo2200, which keeps the receipt of the admission apart from that of the
    // remuneration. The branch is given to the worker procedure and compared again in the join.
    const auto remuneracao = conn.selectAll(
        "select first 50 s12.*, s2.*, fd.*, s2.ide_evento_nrrecibo as recibo2200 from s1200 s12"
        " join s2200 s2 on s2.id_funcionario = s12.id_funcionario and s2.id_empresa = s12.id_empresa"
        "  and s2.id_filial = s12.id_filial"
        " join sp_locate_funcionario_dados(:ID_EMPRESA, :ID_FILIAL, :EXERCICIO) fd"
        "  on fd.rid_funcionario = s12.id_funcionario and fd.rid_empresa = s12.id_empresa"
        "  and fd.rid_filial = s12.id_filial"
        " where s12.id_s1200 > :ID_START and s12.tipo_envio in ('P', 'R') and s12.perapur = :p_apuracao"
        "  and s12.indapuracao = :ind_apuracao order by s12.id_s1200",
        {{"ID_EMPRESA", seed::kCompany}, {"ID_FILIAL", seed::kHeadOffice}, {"EXERCICIO", exercicio},
         {"ID_START", 0}, {"p_apuracao", QString::fromLatin1(seed::kMonth)}, {"ind_apuracao", 1}});
    // Four remuneration rows of the head office are waiting or to be sent again. The joins are
    // inner ones, so a worker without an admission row in S2200 or without a registration on the
    // date would drop out and lower this number.
    ASSERT_EQ(remuneracao.size(), 4u);
    EXPECT_EQ(remuneracao.front()["RFU_CPF"].toString(), QStringLiteral("12345678909"));
    // The alias is read in upper case because Firebird turns unquoted names into upper case. The
    // value is the receipt of the admission event; had the alias been lost, the remuneration's own
    // receipt would be read here.
    EXPECT_EQ(remuneracao.front()["RECIBO2200"].toString(), QStringLiteral("1.2.0000000000000000101"));

    // One row per branch and lotation in which the worker has rubrics.
    const auto ramos = conn.selectAll(
        "select fo.id_empresa, fo.id_filial, fs.tp_insc, fs.nrinsc_ideempregador,"
        " upper(s20.idelotacao_codlotacao) as cod_lotacao, fo.id_funcionario, fu.fu_codigo, fh_cpf"
        " from sp_folha(:ID_EMPRESA, 0, 0, :EXERCICIO, 'N') fo"
        " join s1010 s10 on s10.id_evento_rubrica = fo.id_evento"
        " join s1020 s20 on s20.id_empresa = fo.id_empresa and s20.id_filial = fo.id_filial"
        " join funcionario fu on fu.id_empresa = fo.id_empresa and fu.id_filial = fo.id_filial"
        "  and fu.id_funcionario = fo.id_funcionario"
        " join folha_quillon fs on fs.id_empresa = fo.id_empresa and fs.id_filial = fo.id_filial"
        " where (ev_liquido = 'S' or (ev_liquido = 'N' and dadosrubrica_tprubr = 3))"
        "  and fo.id_evento not in (143, 162, 202) and fh_cpf = :Func_CPF"
        " group by fo.id_empresa, fo.id_filial, fs.tp_insc, fs.nrinsc_ideempregador, cod_lotacao,"
        "  fo.id_funcionario, fu.fu_codigo, fh_cpf order by fo.id_empresa, fo.id_filial",
        {{"ID_EMPRESA", seed::kCompany}, {"EXERCICIO", QString::fromLatin1(seed::kPayrollPeriod)},
         {"Func_CPF", QStringLiteral("12345678909")}});
    // Her seven payroll lines become one row: the query groups them by branch, lotation and worker
    // after leaving out the lines that its where clause does not take. SP_FOLHA is called for the
    // whole company, and the CPF picks her lines, so a worker with two branches would give two
    // rows. Its EXERCICIO is the period text, not the date that the remuneration query passes
    // under the same name.
    ASSERT_EQ(ramos.size(), 1u);
    // The query puts the code into upper case and groups by that result, so the comparison is with
    // the upper-case form whatever the spelling in S1020.
    EXPECT_EQ(ramos.front()["COD_LOTACAO"].toString(), QStringLiteral("LOT01"));
    EXPECT_EQ(ramos.front()["FU_CODIGO"].toInt(), 101);
    // This number is read from FOLHA_QUILLON through company and branch; it is the head office's
    // and differs from the CNPJ 11222333000262 of the second branch, so a join that lost the
    // branch would be noticed.
    EXPECT_EQ(ramos.front()["NRINSC_IDEEMPREGADOR"].toString(), QStringLiteral("11222333000181"));

    // Terminations: only the dismissed worker, with the month's totals.
    const auto desligamentos = conn.selectAll(
        "select first 50 s22.infocontrato_codcateg, s22.id_s2200, fd.*, s29.*, re.*"
        " from s2299 s29"
        " join s2200 s22 on s22.id_funcionario = s29.id_funcionario and s22.id_empresa = s29.id_empresa"
        "  and s22.id_filial = s29.id_filial"
        " join sp_locate_funcionario_dados(:id_empresa, :id_filial, :exercicio) fd"
        "  on fd.rid_funcionario = s29.id_funcionario and fd.rid_empresa = s29.id_empresa"
        "  and fd.rid_filial = s29.id_filial"
        " left join sp_locate_rescisao_empresa(:id_empresa, :id_filial, :exercicio, 'N', 1, 1) re"
        "  on re.rid_funcionario = s29.id_funcionario and re.rid_empresa = s29.id_empresa"
        "  and re.rid_filial = s29.id_filial"
        " where fd.rfu_situacao = '02' and s29.id_empresa = :id_empresa and s29.id_filial = :id_filial"
        "  and s29.id_s2299 > :ID_START and s29.tipo_envio in ('P', 'R') order by s29.id_s2299",
        {{"id_empresa", seed::kCompany}, {"id_filial", seed::kHeadOffice}, {"exercicio", QDate(2026, 11, 30)},
         {"ID_START", 0}});
    // The query keeps only workers whose state is "02" on the date passed. That date is 30
    // November and not the first of the month, since the state changes with the day of dismissal.
    // Named parameters such as :id_empresa occur several times in the statement but are given
    // once.
    ASSERT_EQ(desligamentos.size(), 1u);
    EXPECT_EQ(desligamentos.front()["MTVDESLIG"].toString(), QStringLiteral("02"));
    // The totals hang on a left join, so a termination without them would still be returned, with
    // nulls in these columns. The amount of 5000 shows that the join did find its row; less the
    // deduction of 450 it gives the 4550 net of the payroll test.
    EXPECT_EQ(desligamentos.front()["RRE_PROVENTOS"].toCurrency(), test::money("5000"));
}
