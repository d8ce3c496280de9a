-- The payroll-events screen's own rows: its settings per company and
-- branch, the protocol of each batch sent, the signed XML of the events
-- kept, and the events of each batch.

-- The screen's settings row. SENHA holds the certificate file's password
-- encrypted as the withholding screen stores its own (a prefix and the
-- encoded nonce, text and tag): 255 characters take a password of well
-- over a hundred bytes. WEB_SERVICE 0 production, 1 restricted production.
/*#EXIST_TABLE: CONFIGQUILLON*/
CREATE TABLE CONFIGQUILLON (
    ID_EMPRESA      INTEGER NOT NULL,
    ID_FILIAL       INTEGER NOT NULL,
    CERT_CAMINHO    VARCHAR(255),
    SENHA           VARCHAR(255),
    CERT_NUM_SERIE  VARCHAR(60),
    WEB_SERVICE     INTEGER
)@
/*#EXIST_INDICE: XPKCONFIGQUILLON*/
CREATE UNIQUE INDEX XPKCONFIGQUILLON ON CONFIGQUILLON (ID_EMPRESA, ID_FILIAL)@

-- One row per batch sent. ID_QUILLON is given by GEN_QUILLON_PROTOCOLOS
-- (040-keys.sql); COD_RESPOSTA stays 0 until the batch is consulted.
/*#EXIST_TABLE: QUILLON_PROTOCOLOS*/
CREATE TABLE QUILLON_PROTOCOLOS (
    ID_QUILLON              INTEGER NOT NULL,
    ID_EMPRESA              INTEGER NOT NULL,
    ID_FILIAL               INTEGER NOT NULL,
    TP_EVENTO               VARCHAR(6),
    NUM_LOTE                VARCHAR(10),
    NUM_PROTOCOLO           VARCHAR(60),
    COD_RETORNO             INTEGER,
    COD_RESPOSTA            INTEGER DEFAULT 0,
    DADOS_LOTE              BLOB SUB_TYPE TEXT,
    DATA_PROC               TIMESTAMP,
    TP_AMBIENTE             INTEGER,
    RET_MENSAGEM            VARCHAR(255),
    TP_OPERACAO             INTEGER,
    PER_APURACAO            VARCHAR(7),
    LISTA_EVENTOS_ENVIADOS  BLOB SUB_TYPE TEXT
)@
/*#EXIST_INDICE: XPKQUILLON_PROTOCOLOS*/
CREATE UNIQUE INDEX XPKQUILLON_PROTOCOLOS ON QUILLON_PROTOCOLOS (ID_QUILLON)@
/*#EXIST_INDICE: XIEQUILLON_PROTOCOLOS_LOTE*/
CREATE INDEX XIEQUILLON_PROTOCOLOS_LOTE ON QUILLON_PROTOCOLOS (ID_EMPRESA, ID_FILIAL, TP_EVENTO)@

-- The signed XML of the events of S-2200, S-2299, S-1200 and S-1210, per
-- worker; ID_EVENTO is the event code ("S-2200").
/*#EXIST_TABLE: QUILLON_XML*/
CREATE TABLE QUILLON_XML (
    ID_QUILLON_XML  INTEGER NOT NULL,
    ID_EMPRESA      INTEGER NOT NULL,
    ID_FILIAL       INTEGER NOT NULL,
    ID_FUNCIONARIO  INTEGER,
    ID_EVENTO       VARCHAR(6),
    XML             BLOB SUB_TYPE TEXT
)@
/*#EXIST_INDICE: XPKQUILLON_XML*/
CREATE UNIQUE INDEX XPKQUILLON_XML ON QUILLON_XML (ID_QUILLON_XML)@

-- The events of each batch sent, in their order in the batch: the
-- protocol row, the position from 0, the event's Id and the keys of the
-- source row it was built from (the source table's key and the worker), so
-- that the consult pairs every returned event with its row without the
-- batch file.
/*#EXIST_TABLE: QUILLON_LOTE_EVENTOS*/
CREATE TABLE QUILLON_LOTE_EVENTOS (
    ID_QUILLON      INTEGER NOT NULL,
    POSICAO         INTEGER NOT NULL,
    ID_EVENTO       VARCHAR(36) NOT NULL,
    TP_EVENTO       VARCHAR(6),
    ID_ORIGEM       INTEGER,
    ID_FUNCIONARIO  INTEGER
)@
/*#EXIST_INDICE: XPKQUILLON_LOTE_EVENTOS*/
CREATE UNIQUE INDEX XPKQUILLON_LOTE_EVENTOS ON QUILLON_LOTE_EVENTOS (ID_QUILLON, POSICAO)@
