-- The tables of the stand-in Brovik database: the companies, branches,
-- parties, products, cost centres, documents with their items and
-- instalments, fiscal printers and the registrations that the copy of
-- companies writes. Only what this system reads or writes is here; every
-- column is nullable unless a key needs it, since the writers leave many
-- of them out. Keys are unique indexes XPK<table>; there are no foreign
-- keys, because the other product keeps its own integrity.
--
-- Money is NUMERIC(15,4), rates NUMERIC(9,4), quantities NUMERIC(15,4);
-- row stamps TIMESTAMP, business dates DATE.

-- ---------------------------------------------------------------------------
-- Companies and branches

/*#EXIST_TABLE: EMPRESA*/
CREATE TABLE EMPRESA (
    ID_EMPRESA      INTEGER NOT NULL,
    EM_NOMERAZAO    VARCHAR(60),
    EM_FANTASIA     VARCHAR(60),
    ID_USUARIO      INTEGER,
    DT_UPDATE       TIMESTAMP
)@
/*#EXIST_INDICE: XPKEMPRESA*/
CREATE UNIQUE INDEX XPKEMPRESA ON EMPRESA (ID_EMPRESA)@

-- FL_NOME is the name the integration centre lists; the copy of companies
-- leaves it out, so the trigger below takes it from the branch's newest data.
/*#EXIST_TABLE: FILIAL*/
CREATE TABLE FILIAL (
    ID_EMPRESA          INTEGER NOT NULL,
    ID_FILIAL           INTEGER NOT NULL,
    FL_NOME             VARCHAR(60),
    ID_USUARIO          INTEGER,
    DT_UPDATE           TIMESTAMP,
    ID_FILIAL_CONTABIL  INTEGER
)@
/*#EXIST_INDICE: XPKFILIAL*/
CREATE UNIQUE INDEX XPKFILIAL ON FILIAL (ID_EMPRESA, ID_FILIAL)@

-- One row per branch and exercise: the data in force from FL_EXERCICIO on.
/*#EXIST_TABLE: FILIAL_DADOS*/
CREATE TABLE FILIAL_DADOS (
    ID_EMPRESA              INTEGER NOT NULL,
    ID_FILIAL               INTEGER NOT NULL,
    FL_EXERCICIO            DATE NOT NULL,
    ID_REGIME               INTEGER,
    ID_INFAZ                INTEGER,
    ID_MUNICIPIO            INTEGER,
    ID_USUARIO              INTEGER,
    DT_UPDATE               TIMESTAMP,
    FL_NOME                 VARCHAR(60),
    FL_CGC                  CHAR(14),
    FL_INSCRICAOESTADUAL    VARCHAR(15),
    FL_TIPO                 VARCHAR(10),
    FL_INSCRICAOMUNICIPAL   VARCHAR(20),
    FL_RESPONSAVEL          VARCHAR(60),
    FL_ENDERECO             VARCHAR(60),
    FL_COMPLEMENTO          VARCHAR(60),
    FL_CONTATO              VARCHAR(60),
    FL_BAIRRO               VARCHAR(60),
    FL_CEP                  CHAR(8),
    FL_TEL                  VARCHAR(14),
    FL_FAX                  VARCHAR(14),
    FL_MATRIZ               CHAR(1)
)@
/*#EXIST_INDICE: XPKFILIAL_DADOS*/
CREATE UNIQUE INDEX XPKFILIAL_DADOS ON FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, FL_EXERCICIO)@

-- The company settings. The copy of companies duplicates company 1's row
-- column by column, the company id first and then EM_ATU_PRC_VENDA up to
-- EM_ENVIAR_NFCE, so those two stay the first and the last setting.
-- EM_CREDITA_IPI and EM_CREDITA_SUBST are "S" when the company credits IPI,
-- respectively tax substitution; TIPO_REGIME is the ordinal the import
-- program reads (0 none, 1 normal, 2 Simples Nacional, 3 real profit,
-- 4 presumed profit).
/*#EXIST_TABLE: PROPRIEDADE_EMPRESA*/
CREATE TABLE PROPRIEDADE_EMPRESA (
    ID_EMPRESA          INTEGER NOT NULL,
    EM_ATU_PRC_VENDA    CHAR(1),
    EM_CREDITA_IPI      CHAR(1),
    EM_CREDITA_SUBST    CHAR(1),
    ID_CONTADOR         INTEGER,
    TIPO_REGIME         INTEGER DEFAULT 0 NOT NULL,
    EM_ENVIAR_NFCE      CHAR(1)
)@
/*#EXIST_INDICE: XPKPROPRIEDADE_EMPRESA*/
CREATE UNIQUE INDEX XPKPROPRIEDADE_EMPRESA ON PROPRIEDADE_EMPRESA (ID_EMPRESA)@

/*#EXIST_TABLE: CONTADOR*/
CREATE TABLE CONTADOR (
    ID_CONTADOR     INTEGER NOT NULL,
    ID_MUNICIPIO    INTEGER,
    CO_NOME         VARCHAR(60),
    CO_CRC          VARCHAR(15),
    CO_CPF          VARCHAR(11),
    CO_ENDERECO     VARCHAR(60),
    CO_BAIRRO       VARCHAR(60),
    CO_COMPLEMENTO  VARCHAR(60),
    CO_NUMERO       VARCHAR(10),
    CO_TELEFONE     VARCHAR(15),
    CO_CEP          VARCHAR(8),
    ID_USUARIO      INTEGER,
    DT_UPDATE       TIMESTAMP,
    CO_TIPO_PESSOA  CHAR(1),
    CO_CEI          VARCHAR(14),
    CO_CNPJ         VARCHAR(14)
)@
/*#EXIST_INDICE: XPKCONTADOR*/
CREATE UNIQUE INDEX XPKCONTADOR ON CONTADOR (ID_CONTADOR)@

-- ---------------------------------------------------------------------------
-- Registries

-- ID_UF is the state abbreviation; MU_CODIGO_IBGE links the row to the
-- IBGE table that the import program creates in this database.
/*#EXIST_TABLE: MUNICIPIO*/
CREATE TABLE MUNICIPIO (
    ID_MUNICIPIO    INTEGER NOT NULL,
    ID_UF           CHAR(2),
    MU_DESCRICAO    VARCHAR(50),
    MU_CODIGO_IBGE  INTEGER,
    ID_USUARIO      INTEGER,
    DT_UPDATE       TIMESTAMP
)@
/*#EXIST_INDICE: XPKMUNICIPIO*/
CREATE UNIQUE INDEX XPKMUNICIPIO ON MUNICIPIO (ID_MUNICIPIO)@

-- Parties. RE_CNPJ holds the CNPJ or the CPF. RE_TIPO: "A" any, "B"
-- manufacturer, "C" customer, "T" carrier; RE_TIPO_PESSOA "J" or "F";
-- RE_SITUACAO "A" active. RE_CNPJ_ID tells which of the fiscal parties of
-- the same CNPJ this one stands for (0: any of them).
/*#EXIST_TABLE: REPRESENTANTE*/
CREATE TABLE REPRESENTANTE (
    ID_EMPRESA          INTEGER NOT NULL,
    ID_REPRESENTANTE    INTEGER NOT NULL,
    ID_ATIVIDADE        INTEGER,
    ID_MUNICIPIO        INTEGER,
    RE_NOME             VARCHAR(60),
    RE_NOME_FANTASIA    VARCHAR(60),
    RE_ENDERECO         VARCHAR(60),
    RE_NUMERO           VARCHAR(60),
    RE_BAIRRO           VARCHAR(60),
    RE_CIDADE           VARCHAR(60),
    RE_UF               CHAR(2),
    RE_CEP              VARCHAR(10),
    RE_CNPJ             VARCHAR(14),
    RE_CNPJ_ID          INTEGER DEFAULT 0,
    RE_RG               VARCHAR(20),
    RE_TELEFONE         VARCHAR(14),
    RE_ATIV_COMERCIAL   CHAR(1),
    RE_INSCRICAO_EST    VARCHAR(20),
    RE_INSCRICAO_MUN    VARCHAR(20),
    RE_TIPO             CHAR(1),
    RE_TIPO_PESSOA      CHAR(1),
    RE_DATA_CADASTRO    DATE,
    RE_LIMITE_CREDITO   NUMERIC(15,4),
    RE_CONTRIBUICAO     CHAR(1),
    RE_SITUACAO         CHAR(1),
    ID_PAIS             INTEGER,
    ID_USUARIO          INTEGER,
    DT_UPDATE           TIMESTAMP
)@
/*#EXIST_INDICE: XPKREPRESENTANTE*/
CREATE UNIQUE INDEX XPKREPRESENTANTE ON REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE)@
/*#EXIST_INDICE: XIE1REPRESENTANTE*/
CREATE INDEX XIE1REPRESENTANTE ON REPRESENTANTE (ID_EMPRESA, RE_CNPJ)@

/*#EXIST_TABLE: GRUPO*/
CREATE TABLE GRUPO (
    ID_EMPRESA      INTEGER NOT NULL,
    ID_GRUPO        INTEGER NOT NULL,
    GR_NOME         VARCHAR(60),
    GR_COMISSAO     NUMERIC(9,4),
    ID_PLANO_COMPRA INTEGER,
    ID_PLANO_VENDA  INTEGER,
    ID_USUARIO      INTEGER,
    DT_UPDATE       TIMESTAMP
)@
/*#EXIST_INDICE: XPKGRUPO*/
CREATE UNIQUE INDEX XPKGRUPO ON GRUPO (ID_EMPRESA, ID_GRUPO)@

/*#EXIST_TABLE: SUB_GRUPO*/
CREATE TABLE SUB_GRUPO (
    ID_EMPRESA      INTEGER NOT NULL,
    ID_SUB_GRUPO    INTEGER NOT NULL,
    ID_GRUPO        INTEGER,
    SU_NOME         VARCHAR(60),
    SU_COMISSAO     NUMERIC(9,4),
    ID_PLANO_COMPRA INTEGER,
    ID_PLANO_VENDA  INTEGER,
    ID_USUARIO      INTEGER,
    DT_UPDATE       TIMESTAMP
)@
/*#EXIST_INDICE: XPKSUB_GRUPO*/
CREATE UNIQUE INDEX XPKSUB_GRUPO ON SUB_GRUPO (ID_EMPRESA, ID_SUB_GRUPO)@

-- Products and services. PR_SITUACAO_ESTOQUE: "0" and "1" goods, "2" and
-- "3" services (the import program offers the "2" ones as default
-- services). PIS and COFINS: situation codes and rates in percent, "_E" on
-- purchases and services taken, "_S" on sales and services provided.
-- PR_OBSERVACAO is the text the integration puts on the tax lines.
/*#EXIST_TABLE: PRODUTO*/
CREATE TABLE PRODUTO (
    ID_EMPRESA                  INTEGER NOT NULL,
    ID_PRODUTO                  INTEGER NOT NULL,
    PR_NOME                     VARCHAR(60) NOT NULL,
    PR_REFERENCIA               VARCHAR(40),
    ID_GRUPO                    INTEGER,
    ID_SUB_GRUPO                INTEGER,
    PR_UNIDADE                  CHAR(3),
    PR_SITUACAO_ESTOQUE         CHAR(1),
    PR_ORIGEM_MERCADORIA        CHAR(1),
    PR_SITUACAO_TRIB_PIS_E      CHAR(2),
    PR_PIS_E                    NUMERIC(9,4),
    PR_SITUACAO_TRIB_COFINS_E   CHAR(2),
    PR_COFINS_E                 NUMERIC(9,4),
    PR_SITUACAO_TRIB_PIS_S      CHAR(2),
    PR_PIS_S                    NUMERIC(9,4),
    PR_SITUACAO_TRIB_COFINS_S   CHAR(2),
    PR_COFINS_S                 NUMERIC(9,4),
    PR_OBSERVACAO               VARCHAR(100),
    ID_USUARIO                  INTEGER,
    DT_UPDATE                   TIMESTAMP
)@
/*#EXIST_INDICE: XPKPRODUTO*/
CREATE UNIQUE INDEX XPKPRODUTO ON PRODUTO (ID_EMPRESA, ID_PRODUTO)@

-- ID_CUSTO_CONTABIL is the cost centre's code in accounting, ID_CUSTO_FOLHA
-- in the payroll; the copy of companies gives only the second.
/*#EXIST_TABLE: CENTRO_CUSTO*/
CREATE TABLE CENTRO_CUSTO (
    ID_EMPRESA          INTEGER NOT NULL,
    ID_CUSTO            INTEGER NOT NULL,
    CU_DESCRICAO        VARCHAR(60) NOT NULL,
    CU_OBSERVACAO       VARCHAR(80),
    ID_CUSTO_CONTABIL   INTEGER,
    ID_CUSTO_FOLHA      INTEGER,
    ID_USUARIO          INTEGER,
    DT_UPDATE           TIMESTAMP
)@
/*#EXIST_INDICE: XPKCENTRO_CUSTO*/
CREATE UNIQUE INDEX XPKCENTRO_CUSTO ON CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO)@

/*#EXIST_TABLE: PLANO_CONTA*/
CREATE TABLE PLANO_CONTA (
    ID_EMPRESA                  INTEGER NOT NULL,
    ID_PLANO                    INTEGER NOT NULL,
    PL_DESCRICAO                VARCHAR(60),
    PL_COD_ORDEM_PARENTE        VARCHAR(30),
    PL_COD_ORDEM                VARCHAR(30),
    PL_GRAU                     INTEGER,
    PL_DEPRECIACAO              CHAR(1),
    PL_SINAL                    CHAR(1),
    PL_TAXA                     NUMERIC(9,4),
    PL_CORRECAO                 CHAR(1),
    ID_PLANO_DEPRECIACAO        INTEGER,
    PL_TIPO                     CHAR(1),
    ID_USUARIO                  INTEGER,
    DT_UPDATE                   TIMESTAMP,
    PL_COD_PERSONALIZADO        VARCHAR(30),
    ID_FISCAL                   INTEGER,
    ID_AUTOMACAO                INTEGER,
    ID_FOLHA                    INTEGER,
    PL_COD_NATUREZA             VARCHAR(2),
    PL_COD_REFERENCIAL          VARCHAR(30),
    ID_AGLUTINACAO_CONTA        INTEGER,
    PL_COD_REFERENCIAL_FCONT    VARCHAR(30)
)@
/*#EXIST_INDICE: XPKPLANO_CONTA*/
CREATE UNIQUE INDEX XPKPLANO_CONTA ON PLANO_CONTA (ID_EMPRESA, ID_PLANO)@

/*#EXIST_TABLE: FORMA_PAGAMENTO*/
CREATE TABLE FORMA_PAGAMENTO (
    ID_EMPRESA  INTEGER NOT NULL,
    ID_FORMA    INTEGER NOT NULL,
    FP_NOME     VARCHAR(60),
    ID_USUARIO  INTEGER,
    DT_UPDATE   TIMESTAMP
)@
/*#EXIST_INDICE: XPKFORMA_PAGAMENTO*/
CREATE UNIQUE INDEX XPKFORMA_PAGAMENTO ON FORMA_PAGAMENTO (ID_EMPRESA, ID_FORMA)@

/*#EXIST_TABLE: VENDEDOR*/
CREATE TABLE VENDEDOR (
    ID_EMPRESA  INTEGER NOT NULL,
    ID_VENDEDOR INTEGER NOT NULL,
    VE_NOME     VARCHAR(60),
    ID_USUARIO  INTEGER,
    DT_UPDATE   TIMESTAMP
)@
/*#EXIST_INDICE: XPKVENDEDOR*/
CREATE UNIQUE INDEX XPKVENDEDOR ON VENDEDOR (ID_EMPRESA, ID_VENDEDOR)@

-- ---------------------------------------------------------------------------
-- Documents

/*#EXIST_GENERATOR: GEN_MOVIMENTACAO*/
CREATE SEQUENCE GEN_MOVIMENTACAO START WITH 0@

-- One document of stock or services.
-- MV_TIPO: "D" purchase (an entry of the fiscal books), "R" sale (an exit).
-- MV_TIPO_MOVIMENTACAO: "L" sale, "D" purchase, "V" sale or purchase
-- written by the import program, "E" return, "N" other exit or entry,
-- "T" transfer, "S" consumption, "R" transport, "P" order, "O" quote.
-- MV_DEPARTAMENTO: "L" shop, "D" warehouse.
/*#EXIST_TABLE: MOVIMENTACAO*/
CREATE TABLE MOVIMENTACAO (
    ID_EMPRESA                  INTEGER NOT NULL,
    ID_FILIAL                   INTEGER NOT NULL,
    ID_DOCUMENTO                INTEGER NOT NULL,
    ID_REPRESENTANTE            INTEGER,
    ID_VENDEDOR                 INTEGER,
    ID_FORMA                    INTEGER,
    ID_CUSTO                    INTEGER,
    ID_CONTA                    INTEGER,
    ID_CODIGO_FISCAL            CHAR(5),
    ID_ECF                      INTEGER,
    ID_MEDICO                   INTEGER,
    ID_PACIENTE                 INTEGER,
    ID_CONVENIO                 INTEGER,
    MV_NUMERO_NOTA              INTEGER,
    MV_SERIE                    VARCHAR(5),
    MV_ESPECIE                  VARCHAR(5),
    MV_IND_EMITENTE             CHAR(1),
    MV_TIPO                     CHAR(1),
    MV_TIPO_MOVIMENTACAO        CHAR(1),
    MV_TIPO_NOTA                CHAR(2),
    MV_TIPO_PAGAMENTO           CHAR(1),
    MV_DEPARTAMENTO             CHAR(1),
    MV_IMP_ECF                  CHAR(1),
    MV_SITUACAO_NOTA            CHAR(1),
    MV_ISS_RETIDO               CHAR(1),
    MV_DATA_EMISSAO             DATE,
    MV_DATA_PEDIDO              DATE,
    MV_DATA_ENT_SAI             DATE,
    MV_DATA_ENTREGA             DATE,
    MV_CHAVE_NFE                VARCHAR(60),
    MV_OBSERVACAO               VARCHAR(512),
    MV_TOTAL_PRODUTO            NUMERIC(15,4),
    MV_TOTAL_SERVICO            NUMERIC(15,4),
    MV_TOTAL_SERV_S_ICMS        NUMERIC(15,4),
    MV_TOTAL_DOCUMENTO          NUMERIC(15,4),
    MV_VALOR_DESCONTO           NUMERIC(15,4),
    MV_PERCENTUAL_DESCONTO      NUMERIC(9,4),
    MV_FRETE_INC                NUMERIC(15,4),
    MV_FRETE_CON                NUMERIC(15,4),
    MV_OUTRAS_DESPESAS          NUMERIC(15,4),
    MV_VALOR_SEGURO             NUMERIC(15,4),
    MV_ICMS_BASE                NUMERIC(15,4),
    MV_ICMS_VALOR               NUMERIC(15,4),
    MV_IPI_BASE                 NUMERIC(15,4),
    MV_IPI_VALOR                NUMERIC(15,4),
    MV_ISS_BASE                 NUMERIC(15,4),
    MV_ISS_VALOR                NUMERIC(15,4),
    MV_SUBS_TRIBUTARIA_BASE     NUMERIC(15,4),
    MV_SUBS_TRIBUTARIA          NUMERIC(15,4),
    MV_VALOR_CUSTOS_FIXOS       NUMERIC(15,4),
    MV_PERC_CUSTOS_FIXOS        NUMERIC(9,4),
    MV_VALOR_IMPOSTOS           NUMERIC(15,4),
    MV_PERCENTUAL_IMPOSTOS      NUMERIC(9,4),
    MV_ANTECIPACAO_BASE         NUMERIC(15,4),
    MV_ANTECIPACAO_VALOR        NUMERIC(15,4),
    MV_DIFERENCA_ALQ_BASE       NUMERIC(15,4),
    MV_DIFERENCA_ALQ_VALOR      NUMERIC(15,4),
    MV_CSLL_BASE                NUMERIC(15,4),
    MV_CSLL_PERC                NUMERIC(9,4),
    MV_CSLL_VALOR               NUMERIC(15,4),
    MV_COFINS_BASE              NUMERIC(15,4),
    MV_COFINS_PERC              NUMERIC(9,4),
    MV_COFINS_VALOR             NUMERIC(15,4),
    MV_PIS_BASE                 NUMERIC(15,4),
    MV_PIS_PERC                 NUMERIC(9,4),
    MV_PIS_VALOR                NUMERIC(15,4),
    MV_IRRF_BASE                NUMERIC(15,4),
    MV_IRRF_PERC                NUMERIC(9,4),
    MV_IRRF_VALOR               NUMERIC(15,4),
    MV_INSS_BASE                NUMERIC(15,4),
    MV_INSS_PERC                NUMERIC(9,4),
    MV_INSS_VALOR               NUMERIC(15,4),
    MV_VALOR_OUTRAS             NUMERIC(15,4),
    MV_VALOR_ISENTAS            NUMERIC(15,4),
    MV_OUTRAS                   NUMERIC(15,4),
    MV_TOTAL_II                 NUMERIC(15,4),
    MV_TOTAL_PIS                NUMERIC(15,4),
    MV_TOTAL_COFINS             NUMERIC(15,4),
    MV_TOTAL_PIS_SERV           NUMERIC(15,4),
    MV_TOTAL_COFINS_SERV        NUMERIC(15,4),
    ID_USUARIO                  INTEGER,
    DT_UPDATE                   TIMESTAMP
)@
/*#EXIST_INDICE: XPKMOVIMENTACAO*/
CREATE UNIQUE INDEX XPKMOVIMENTACAO ON MOVIMENTACAO (ID_EMPRESA, ID_FILIAL, ID_DOCUMENTO)@
-- The import program looks a note up by its key before writing it again.
/*#EXIST_INDICE: XIE1MOVIMENTACAO*/
CREATE INDEX XIE1MOVIMENTACAO ON MOVIMENTACAO (ID_EMPRESA, ID_FILIAL, MV_CHAVE_NFE)@

-- The items of a document, numbered 1, 2, ... within it. IT_TIPO follows
-- MV_TIPO. Amounts and rates of every tax the document carries.
/*#EXIST_TABLE: ITEM_MOVIMENTACAO*/
CREATE TABLE ITEM_MOVIMENTACAO (
    ID_EMPRESA                  INTEGER NOT NULL,
    ID_FILIAL                   INTEGER NOT NULL,
    ID_DOCUMENTO                INTEGER NOT NULL,
    ID_ITEM                     INTEGER NOT NULL,
    ID_PRODUTO                  INTEGER,
    ID_VENDEDOR                 INTEGER,
    ID_LOTE                     INTEGER,
    ID_CONFIGURACAO_CONTABIL    INTEGER,
    ID_CODIGO_FISCAL            CHAR(5),
    IT_TIPO                     CHAR(1),
    IT_DESCRICAO_SERVICO        VARCHAR(512),
    IT_DESCRICAO_INF            VARCHAR(512),
    IT_OBSERVACAO               VARCHAR(100),
    IT_UNIDADE                  CHAR(3),
    IT_ORIGEM_MERCADORIA        CHAR(1),
    IT_TRIBUTACAO_ICMS          CHAR(3),
    IT_CLASSE_IPI               VARCHAR(10),
    IT_SITUACAO_TRIB_IPI_S      CHAR(2),
    IT_SITUACAO_TRIB_PIS_S      CHAR(2),
    IT_SITUACAO_TRIB_COFINS_S   CHAR(2),
    IT_BAIXA                    CHAR(1),
    IT_CALC_TOTAL               CHAR(1),
    IT_QUANTIDADE               NUMERIC(15,4),
    IT_VALOR_PRODUTO            NUMERIC(15,4),
    IT_DESCONTO                 NUMERIC(9,4),
    IT_COMPRIMENTO              NUMERIC(15,4),
    IT_LARGURA                  NUMERIC(15,4),
    IT_ESPESSURA                NUMERIC(15,4),
    IT_QTDE_LINEAR              NUMERIC(15,4),
    IT_PESO                     NUMERIC(15,4),
    IT_FRETE                    NUMERIC(15,4),
    IT_SEGURO                   NUMERIC(15,4),
    IT_OUTRAS_DESPESAS          NUMERIC(15,4),
    IT_CUSTO                    NUMERIC(15,4),
    IT_COM_VENDEDOR             NUMERIC(9,4),
    IT_ICMS                     NUMERIC(9,4),
    IT_REDUCAO_ICMS             NUMERIC(9,4),
    IT_BASE_ICMS                NUMERIC(15,4),
    IT_VALOR_ICMS               NUMERIC(15,4),
    IT_VALOR_OUTRO              NUMERIC(15,4),
    IT_VALOR_ISENTO             NUMERIC(15,4),
    IT_IPI                      NUMERIC(9,4),
    IT_BASE_IPI                 NUMERIC(15,4),
    IT_VALOR_IPI                NUMERIC(15,4),
    IT_MVA                      NUMERIC(9,4),
    IT_REDUCAO_BASE_SUBS        NUMERIC(9,4),
    IT_ALIQ_SUBS                NUMERIC(9,4),
    IT_BASE_SUBS                NUMERIC(15,4),
    IT_VALOR_SUBS               NUMERIC(15,4),
    IT_DIFERENCA_ALQ_BASE       NUMERIC(15,4),
    IT_DIFERENCA_ALQ_ALIQUOTA   NUMERIC(9,4),
    IT_DIFERENCA_ALQ_VALOR      NUMERIC(15,4),
    IT_ANTECIPACAO_BASE         NUMERIC(15,4),
    IT_ANTECIPACAO_ALIQ         NUMERIC(9,4),
    IT_ANTECIPACAO_VALOR        NUMERIC(15,4),
    IT_ISS                      NUMERIC(9,4),
    IT_BASE_ISS                 NUMERIC(15,4),
    IT_VALOR_ISS                NUMERIC(15,4),
    IT_ALIQ_PIS                 NUMERIC(9,4),
    IT_BASE_PIS                 NUMERIC(15,4),
    IT_VALOR_PIS                NUMERIC(15,4),
    IT_ALIQ_COFINS              NUMERIC(9,4),
    IT_BASE_COFINS              NUMERIC(15,4),
    IT_VALOR_COFINS             NUMERIC(15,4),
    IT_ALIQ_PIS_ST              NUMERIC(9,4),
    IT_BASE_PIS_ST              NUMERIC(15,4),
    IT_VALOR_PIS_ST             NUMERIC(15,4),
    IT_ALIQ_COFINS_ST           NUMERIC(9,4),
    IT_BASE_COFINS_ST           NUMERIC(15,4),
    IT_VALOR_COFINS_ST          NUMERIC(15,4),
    ID_USUARIO                  INTEGER,
    DT_UPDATE                   TIMESTAMP
)@
/*#EXIST_INDICE: XPKITEM_MOVIMENTACAO*/
CREATE UNIQUE INDEX XPKITEM_MOVIMENTACAO ON ITEM_MOVIMENTACAO (ID_EMPRESA, ID_FILIAL, ID_DOCUMENTO, ID_ITEM)@

-- The fiscal data of a document's item as the import program keeps them;
-- it may write an empty row, so nothing here is required.
/*#EXIST_TABLE: ITEM_MOVIMENTACAO_IMPOSTO*/
CREATE TABLE ITEM_MOVIMENTACAO_IMPOSTO (
    ID_EMPRESA          INTEGER,
    ID_FILIAL           INTEGER,
    ID_DOCUMENTO        INTEGER,
    ID_IMPOSTO          INTEGER,
    ALIQUOTA            NUMERIC(9,4),
    VALORBASE           NUMERIC(15,4),
    VALORIMPOSTO        NUMERIC(15,4),
    VALOR_ISENTAS       NUMERIC(15,4),
    VALOR_OUTRAS        NUMERIC(15,4),
    OBSERVACAO          VARCHAR(100),
    MVA                 NUMERIC(9,4),
    VALORICMS           NUMERIC(15,4),
    DETALHE_FISCAL      INTEGER,
    CODIGO_FISCAL       VARCHAR(5),
    ID_CONFIG_CONTABIL  INTEGER,
    ID_CUSTO            INTEGER,
    SUB_COFINS          CHAR(1),
    SUB_PIS             CHAR(1),
    SUB_IPI             CHAR(1),
    TIPO                CHAR(1)
)@
/*#EXIST_INDICE: XIE1ITEM_MOVIMENTACAO_IMPOSTO*/
CREATE INDEX XIE1ITEM_MOVIMENTACAO_IMPOSTO ON ITEM_MOVIMENTACAO_IMPOSTO (ID_EMPRESA, ID_FILIAL, ID_DOCUMENTO)@

-- The instalments of a document by due date.
/*#EXIST_TABLE: PARCELA*/
CREATE TABLE PARCELA (
    ID_EMPRESA          INTEGER NOT NULL,
    ID_FILIAL           INTEGER NOT NULL,
    ID_DOCUMENTO        INTEGER NOT NULL,
    ID_PARCELA          INTEGER NOT NULL,
    PC_DATA_VENCIMENTO  DATE,
    PC_VALOR            NUMERIC(15,4),
    ID_USUARIO          INTEGER,
    DT_UPDATE           TIMESTAMP
)@
/*#EXIST_INDICE: XPKPARCELA*/
CREATE UNIQUE INDEX XPKPARCELA ON PARCELA (ID_EMPRESA, ID_FILIAL, ID_DOCUMENTO, ID_PARCELA)@

-- The payments of a service provided, one row per service line that the
-- import program writes; ID_LANCAMENTO is the document's ID_DOCUMENTO.
/*#EXIST_TABLE: PARCELA_SERVICO*/
CREATE TABLE PARCELA_SERVICO (
    ID_EMPRESA      INTEGER NOT NULL,
    ID_FILIAL       INTEGER NOT NULL,
    ID_LANCAMENTO   INTEGER NOT NULL,
    PR_PAGAMENTO    DATE,
    PR_VALOR        NUMERIC(15,4)
)@
/*#EXIST_INDICE: XIE1PARCELA_SERVICO*/
CREATE INDEX XIE1PARCELA_SERVICO ON PARCELA_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO)@

-- ---------------------------------------------------------------------------
-- Fiscal printers and their days

/*#EXIST_TABLE: ECF*/
CREATE TABLE ECF (
    ID_EMPRESA              INTEGER NOT NULL,
    ID_FILIAL               INTEGER NOT NULL,
    ID_ECF                  INTEGER NOT NULL,
    ECF_DESCRICAO           VARCHAR(60),
    ECF_NUMERO              VARCHAR(20),
    ECF_SERIE_FABRICACAO    VARCHAR(20),
    ID_USUARIO              INTEGER,
    DT_UPDATE               TIMESTAMP
)@
/*#EXIST_INDICE: XPKECF*/
CREATE UNIQUE INDEX XPKECF ON ECF (ID_EMPRESA, ID_FILIAL, ID_ECF)@

-- One row per printer and day: first and last coupon, grand total and
-- Z-reduction counter.
/*#EXIST_TABLE: ECF_ACUMULADO*/
CREATE TABLE ECF_ACUMULADO (
    ID_ECF_ACUMULADO            INTEGER NOT NULL,
    ID_EMPRESA                  INTEGER NOT NULL,
    ID_FILIAL                   INTEGER NOT NULL,
    ID_ECF                      INTEGER NOT NULL,
    EC_EMISSAO                  DATE NOT NULL,
    EC_NUMERO_INICIAL           INTEGER,
    EC_NUMERO_FINAL             INTEGER,
    EC_ACUMULADO_TOTALIZADOR    NUMERIC(15,4),
    EC_CONT_REDUCAO_Z           INTEGER,
    ID_USUARIO                  INTEGER,
    DT_UPDATE                   TIMESTAMP
)@
/*#EXIST_INDICE: XPKECF_ACUMULADO*/
CREATE UNIQUE INDEX XPKECF_ACUMULADO ON ECF_ACUMULADO (ID_ECF_ACUMULADO)@
/*#EXIST_INDICE: XIE1ECF_ACUMULADO*/
CREATE INDEX XIE1ECF_ACUMULADO ON ECF_ACUMULADO (ID_EMPRESA, ID_FILIAL, EC_EMISSAO)@

-- The day's partial accumulators. EI_SITUACAO: "T" taxed (EI_ALIQUOTA the
-- ICMS rate in percent), "I" exempt, "F" tax substitution, "N" not taxed,
-- "V" deduction, "D" discounts, "C" cancellations, "S" services.
/*#EXIST_TABLE: ECF_ACUMULADO_ITEM*/
CREATE TABLE ECF_ACUMULADO_ITEM (
    ID_ECF_ACUMULADO                INTEGER NOT NULL,
    ID_ITEM                         INTEGER NOT NULL,
    EI_SITUACAO                     CHAR(1),
    EI_VALOR_ACUMULADOR_PARCIAL     NUMERIC(15,4),
    EI_ALIQUOTA                     NUMERIC(9,4)
)@
/*#EXIST_INDICE: XPKECF_ACUMULADO_ITEM*/
CREATE UNIQUE INDEX XPKECF_ACUMULADO_ITEM ON ECF_ACUMULADO_ITEM (ID_ECF_ACUMULADO, ID_ITEM)@
