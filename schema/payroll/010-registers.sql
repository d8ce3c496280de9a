-- The registers of the stand-in payroll database: branches, municipalities,
-- unions, job positions, schedules, rubrics, health plans, workers with their
-- dated data and dependants, vacations, the general parameters, the
-- employer's payroll settings and the payroll and dismissal lines that the
-- payroll procedures read. Only what the payroll-events screen reads is
-- here, with what the procedures need to answer it; every column is
-- nullable unless a key needs it. Keys are unique indexes XPK<table>; no
-- foreign keys, the payroll product keeps its own integrity.
--
-- Types, chosen once for the whole database: money NUMERIC(15,2); rates and
-- quantities NUMERIC(15,4); business dates DATE; stamps TIMESTAMP; months
-- of the events ("yyyy-mm") VARCHAR(7); codes as the screen reads them,
-- text where the government's tables spell them with leading zeros.

-- ---------------------------------------------------------------------------
-- Branches, places and unions

/*#EXIST_TABLE: FILIAL*/
CREATE TABLE FILIAL (
    ID_EMPRESA      INTEGER NOT NULL,
    ID_FILIAL       INTEGER NOT NULL,
    FL_NOME         VARCHAR(60)
)@
/*#EXIST_INDICE: XPKFILIAL*/
CREATE UNIQUE INDEX XPKFILIAL ON FILIAL (ID_EMPRESA, ID_FILIAL)@

-- The branch's data in force from FL_EXERCICIO on (sp_locate_filial_dados).
/*#EXIST_TABLE: FILIAL_DADOS*/
CREATE TABLE FILIAL_DADOS (
    ID_EMPRESA              INTEGER NOT NULL,
    ID_FILIAL               INTEGER NOT NULL,
    FL_EXERCICIO            DATE NOT NULL,
    FL_NOME                 VARCHAR(60),
    FL_CNPJ                 VARCHAR(14),
    ID_SINDICATO            INTEGER,
    ID_MUNICIPIO            INTEGER,
    ID_CNAE                 INTEGER,
    ID_NATUREZA             INTEGER,
    FL_TIPO_REGIME_ESTADO   VARCHAR(2)
)@
/*#EXIST_INDICE: XPKFILIAL_DADOS*/
CREATE UNIQUE INDEX XPKFILIAL_DADOS ON FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, FL_EXERCICIO)@

/*#EXIST_TABLE: MUNICIPIO*/
CREATE TABLE MUNICIPIO (
    ID_MUNICIPIO    INTEGER NOT NULL,
    MU_DESCRICAO    VARCHAR(60),
    ID_UF           VARCHAR(2)
)@
/*#EXIST_INDICE: XPKMUNICIPIO*/
CREATE UNIQUE INDEX XPKMUNICIPIO ON MUNICIPIO (ID_MUNICIPIO)@

/*#EXIST_TABLE: SINDICATO*/
CREATE TABLE SINDICATO (
    ID_SINDICATO    INTEGER NOT NULL,
    SI_NOME         VARCHAR(100),
    SI_CNPJ         VARCHAR(14)
)@
/*#EXIST_INDICE: XPKSINDICATO*/
CREATE UNIQUE INDEX XPKSINDICATO ON SINDICATO (ID_SINDICATO)@

-- ---------------------------------------------------------------------------
-- Job positions, schedules and rubrics. Job positions and schedules carry
-- their company, so that the table events can be limited to the screen's.

/*#EXIST_TABLE: CARGO*/
CREATE TABLE CARGO (
    ID_EMPRESA      INTEGER NOT NULL,
    ID_CARGO        INTEGER NOT NULL,
    CA_DESCRICAO    VARCHAR(100),
    CA_CBO          VARCHAR(6)
)@
/*#EXIST_INDICE: XPKCARGO*/
CREATE UNIQUE INDEX XPKCARGO ON CARGO (ID_CARGO)@

/*#EXIST_TABLE: HORARIO*/
CREATE TABLE HORARIO (
    ID_EMPRESA      INTEGER NOT NULL,
    ID_HORARIO      INTEGER NOT NULL,
    HR_DESCRICAO    VARCHAR(100)
)@
/*#EXIST_INDICE: XPKHORARIO*/
CREATE UNIQUE INDEX XPKHORARIO ON HORARIO (ID_HORARIO)@

-- The worker's week: one row per day (HORARIO_SEMANA 1 Monday to 7 Sunday,
-- 8 variable day) and schedule.
/*#EXIST_TABLE: HORARIO_FUNCIONARIO_S2200*/
CREATE TABLE HORARIO_FUNCIONARIO_S2200 (
    ID_EMPRESA      INTEGER NOT NULL,
    ID_FILIAL       INTEGER NOT NULL,
    ID_FUNCIONARIO  INTEGER NOT NULL,
    ID_HORARIO      INTEGER NOT NULL,
    HORARIO_SEMANA  INTEGER NOT NULL
)@
/*#EXIST_INDICE: XPKHORARIO_FUNCIONARIO_S2200*/
CREATE UNIQUE INDEX XPKHORARIO_FUNCIONARIO_S2200 ON HORARIO_FUNCIONARIO_S2200
    (ID_EMPRESA, ID_FILIAL, ID_FUNCIONARIO, HORARIO_SEMANA)@

-- The payroll product's rubrics. EV_TIPO is its kind of rubric in three
-- digits ("030" payroll loan, "019"/"020" the holder's health and dental
-- plans, "105"/"106" the dependants' ones, "035", "091", "086" tax
-- dependants, "036" alimony); EV_OPERACAO "P" earning, "D" deduction;
-- EV_LIQUIDO "S" when the rubric enters the net pay.
/*#EXIST_TABLE: EVENTO*/
CREATE TABLE EVENTO (
    ID_EVENTO       INTEGER NOT NULL,
    EV_DESCRICAO    VARCHAR(100),
    EV_TIPO         VARCHAR(3),
    EV_OPERACAO     CHAR(1),
    EV_LIQUIDO      CHAR(1)
)@
/*#EXIST_INDICE: XPKEVENTO*/
CREATE UNIQUE INDEX XPKEVENTO ON EVENTO (ID_EVENTO)@

-- PS_TIPO "S" health, "O" dental.
/*#EXIST_TABLE: PLANO_SAUDE*/
CREATE TABLE PLANO_SAUDE (
    ID_PLANO_SAUDE  INTEGER NOT NULL,
    PS_TIPO         CHAR(1),
    PS_REGISTRO_ANS VARCHAR(6),
    PS_NOME         VARCHAR(100),
    PS_CNPJ         VARCHAR(14)
)@
/*#EXIST_INDICE: XPKPLANO_SAUDE*/
CREATE UNIQUE INDEX XPKPLANO_SAUDE ON PLANO_SAUDE (ID_PLANO_SAUDE)@

-- ---------------------------------------------------------------------------
-- Workers

/*#EXIST_TABLE: FUNCIONARIO*/
CREATE TABLE FUNCIONARIO (
    ID_EMPRESA      INTEGER NOT NULL,
    ID_FILIAL       INTEGER NOT NULL,
    ID_FUNCIONARIO  INTEGER NOT NULL,
    FU_CODIGO       INTEGER
)@
/*#EXIST_INDICE: XPKFUNCIONARIO*/
CREATE UNIQUE INDEX XPKFUNCIONARIO ON FUNCIONARIO (ID_EMPRESA, ID_FILIAL, ID_FUNCIONARIO)@

-- The worker's registration in force from FU_EXERCICIO on; a change of
-- contract is a new row. FU_SITUACAO "01" working, "02" dismissed (also
-- given by sp_locate_funcionario_dados once FU_DTDEMISSAO has come),
-- "03" on leave. FU_VINCULO: "95", "99" and "00" are workers without an
-- employment contract (interns and the like).
/*#EXIST_TABLE: FUNCIONARIO_DADOS*/
CREATE TABLE FUNCIONARIO_DADOS (
    ID_EMPRESA                  INTEGER NOT NULL,
    ID_FILIAL                   INTEGER NOT NULL,
    ID_FUNCIONARIO              INTEGER NOT NULL,
    FU_EXERCICIO                DATE NOT NULL,
    FU_NOME                     VARCHAR(70),
    FU_CPF                      VARCHAR(11),
    FU_PIS                      VARCHAR(11),
    FU_SEXO                     CHAR(1),
    FU_COR                      INTEGER,
    FU_ESTADO_CIVIL             INTEGER,
    FU_GRAU_INSTRUCAO           VARCHAR(2),
    FU_DTNASCIMENTO             DATE,
    FU_NACIONALIDADE            INTEGER,
    FU_MAE                      VARCHAR(70),
    FU_PAI                      VARCHAR(70),
    FU_ENDERECO                 VARCHAR(100),
    FU_COMPLEMENTO              VARCHAR(30),
    FU_BAIRRO                   VARCHAR(60),
    FU_CEP                      VARCHAR(8),
    ID_MUNICIPIO                INTEGER,
    FU_TEL1                     VARCHAR(20),
    FU_CELULAR                  VARCHAR(20),
    FU_EMAIL                    VARCHAR(60),
    FU_DEFICIENTE               CHAR(1),
    FU_SALARIO                  NUMERIC(15,2),
    FU_TIPODESALARIO            INTEGER,
    FU_DTADMISSAO               DATE,
    FU_TIPO_ADMISSAO            INTEGER,
    FU_DTDEMISSAO               DATE,
    FU_SITUACAO                 VARCHAR(2),
    FU_VINCULO                  VARCHAR(2),
    FU_TIPO_AFASTAMENTO         VARCHAR(2),
    FU_DTAFASTAMENTO            DATE,
    FU_CARTEIRA_TRAB            VARCHAR(11),
    FU_CARTEIRA_TRAB_SERIE      VARCHAR(5),
    FU_CARTEIRA_TRAB_UF         VARCHAR(2),
    FU_RG                       VARCHAR(14),
    FU_RG_ORGAO_EMISSOR         VARCHAR(20),
    FU_RG_ORGAO_EMISSAO         DATE,
    FU_HABILITACAO              VARCHAR(12),
    FU_VALIDADE_HABILITACAO     DATE,
    FU_CATEGORIA_HABILITACAO    VARCHAR(2),
    ID_CARGO                    INTEGER,
    ID_SINDICATO                INTEGER,
    ID_PLANO_SAUDE              INTEGER,
    ID_PLANO_ODONTOLOGICO       INTEGER
)@
/*#EXIST_INDICE: XPKFUNCIONARIO_DADOS*/
CREATE UNIQUE INDEX XPKFUNCIONARIO_DADOS ON FUNCIONARIO_DADOS
    (ID_EMPRESA, ID_FILIAL, ID_FUNCIONARIO, FU_EXERCICIO)@
/*#EXIST_INDICE: XIEFUNCIONARIO_DADOS_CPF*/
CREATE INDEX XIEFUNCIONARIO_DADOS_CPF ON FUNCIONARIO_DADOS (FU_CPF)@

-- The worker's dependants, each in force from DE_INICIO up to DE_FIM
-- (open when empty). The flags are "S" or "N".
/*#EXIST_TABLE: DEPENDENTE*/
CREATE TABLE DEPENDENTE (
    ID_EMPRESA              INTEGER NOT NULL,
    ID_FILIAL               INTEGER NOT NULL,
    ID_FUNCIONARIO          INTEGER NOT NULL,
    ID_DEPENDENTE           INTEGER NOT NULL,
    DE_PARENTESCO           VARCHAR(40),
    DE_NOME                 VARCHAR(70),
    DE_NASCIMENTO           DATE,
    DE_REGISTRO             VARCHAR(14),
    DE_DEPIRFF              CHAR(1),
    DE_DEPSF                CHAR(1),
    DE_INCTRAB              CHAR(1),
    DE_PLANO_SAUDE          CHAR(1),
    DE_PLANO_ODONTOLOGICO   CHAR(1),
    DE_INICIO               DATE,
    DE_FIM                  DATE
)@
/*#EXIST_INDICE: XPKDEPENDENTE*/
CREATE UNIQUE INDEX XPKDEPENDENTE ON DEPENDENTE (ID_EMPRESA, ID_FILIAL, ID_FUNCIONARIO, ID_DEPENDENTE)@

/*#EXIST_TABLE: FERIAS*/
CREATE TABLE FERIAS (
    ID_EMPRESA          INTEGER NOT NULL,
    ID_FILIAL           INTEGER NOT NULL,
    ID_FUNCIONARIO      INTEGER NOT NULL,
    ID_FERIAS           INTEGER NOT NULL,
    FE_EXERCICIO        DATE,
    FE_INICIO_AQUISICAO DATE,
    FE_FIM_AQUISICAO    DATE,
    FE_INICIO_GOZO      DATE,
    FE_FINAL_GOZO       DATE
)@
/*#EXIST_INDICE: XPKFERIAS*/
CREATE UNIQUE INDEX XPKFERIAS ON FERIAS (ID_EMPRESA, ID_FILIAL, ID_FUNCIONARIO, ID_FERIAS)@

-- The general parameters of each exercise: the income-tax deduction per
-- dependant.
/*#EXIST_TABLE: PARAMETRO_GERAL*/
CREATE TABLE PARAMETRO_GERAL (
    PA_EXERCICIO        DATE NOT NULL,
    PA_DEDUCAO_IRRF     NUMERIC(15,2)
)@
/*#EXIST_INDICE: XPKPARAMETRO_GERAL*/
CREATE UNIQUE INDEX XPKPARAMETRO_GERAL ON PARAMETRO_GERAL (PA_EXERCICIO)@

-- The employer's payroll data per branch: inscription and the person
-- responsible for the closing events.
/*#EXIST_TABLE: FOLHA_QUILLON*/
CREATE TABLE FOLHA_QUILLON (
    ID_EMPRESA              INTEGER NOT NULL,
    ID_FILIAL               INTEGER NOT NULL,
    TP_INSC                 INTEGER,
    NRINSC_IDEEMPREGADOR    VARCHAR(14),
    NMRESP                  VARCHAR(70),
    CPFRESP                 VARCHAR(11),
    TELEFONE                VARCHAR(13),
    EMAIL                   VARCHAR(60)
)@
/*#EXIST_INDICE: XPKFOLHA_QUILLON*/
CREATE UNIQUE INDEX XPKFOLHA_QUILLON ON FOLHA_QUILLON (ID_EMPRESA, ID_FILIAL)@

-- ---------------------------------------------------------------------------
-- Payroll lines (read through sp_folha and sp_folha_rescisao)

-- One line per worker, month and rubric: FH_EXERCICIO is the month (its
-- first day), FH_DECIMO13 "S" on the lines of the 13th-salary run of that
-- year (month December). ID_DEPENDENTE names the dependant a line is for
-- (alimony, dependants' plans), empty otherwise.
/*#EXIST_TABLE: FOLHA*/
CREATE TABLE FOLHA (
    ID_FOLHA            INTEGER NOT NULL,
    ID_EMPRESA          INTEGER NOT NULL,
    ID_FILIAL           INTEGER NOT NULL,
    ID_FUNCIONARIO      INTEGER NOT NULL,
    FH_EXERCICIO        DATE NOT NULL,
    FH_DECIMO13         CHAR(1) DEFAULT 'N' NOT NULL,
    ID_EVENTO           INTEGER NOT NULL,
    ID_DEPENDENTE       INTEGER,
    FH_QTDE             NUMERIC(15,4),
    FH_PROVENTO         NUMERIC(15,2),
    FH_DESCONTO         NUMERIC(15,2)
)@
/*#EXIST_INDICE: XPKFOLHA*/
CREATE UNIQUE INDEX XPKFOLHA ON FOLHA (ID_FOLHA)@
/*#EXIST_INDICE: XIEFOLHA_MES*/
CREATE INDEX XIEFOLHA_MES ON FOLHA (ID_EMPRESA, FH_EXERCICIO, ID_FILIAL, ID_FUNCIONARIO)@

-- The dismissal payroll: one line per worker and rubric, with the date of
-- the dismissal; FR_COMPLEMENTAR "S" on the lines of a complementary
-- dismissal payroll run after the first one.
/*#EXIST_TABLE: FOLHA_RESCISAO*/
CREATE TABLE FOLHA_RESCISAO (
    ID_FOLHA_RESCISAO   INTEGER NOT NULL,
    ID_EMPRESA          INTEGER NOT NULL,
    ID_FILIAL           INTEGER NOT NULL,
    ID_FUNCIONARIO      INTEGER NOT NULL,
    FR_DTDESLIG         DATE NOT NULL,
    FR_COMPLEMENTAR     CHAR(1) DEFAULT 'N' NOT NULL,
    ID_EVENTO           INTEGER NOT NULL,
    FR_QTDE             NUMERIC(15,4),
    FR_PROVENTO         NUMERIC(15,2),
    FR_DESCONTO         NUMERIC(15,2)
)@
/*#EXIST_INDICE: XPKFOLHA_RESCISAO*/
CREATE UNIQUE INDEX XPKFOLHA_RESCISAO ON FOLHA_RESCISAO (ID_FOLHA_RESCISAO)@
