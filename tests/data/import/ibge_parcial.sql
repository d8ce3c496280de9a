-- A few rows of the IBGE table for the party tests (the whole table comes
-- from the script IBGE_SQL, which one test runs on its own): Salvador and
-- Lauro de Freitas as published, and three codes that no municipality of
-- the schema database holds yet:
--   2999991 CIDADE NOVA, whose MUNICIPIO row the tests add by name only;
--   2999992 VILA DO TESTE, which no row has by code or by name;
--   2999993 VILA TOMADA, whose code the tests give to another city as id.
CREATE TABLE IBGE (
    ID_MUNICIPIO  INTEGER NOT NULL,
    ID_UF         INTEGER NOT NULL,
    MUNICIPIO     VARCHAR(112) NOT NULL
);
INSERT INTO IBGE (ID_MUNICIPIO, ID_UF, MUNICIPIO) VALUES (2927408, 29, 'SALVADOR');
INSERT INTO IBGE (ID_MUNICIPIO, ID_UF, MUNICIPIO) VALUES (2919207, 29, 'LAURO DE FREITAS');
INSERT INTO IBGE (ID_MUNICIPIO, ID_UF, MUNICIPIO) VALUES (2999991, 29, 'CIDADE NOVA');
INSERT INTO IBGE (ID_MUNICIPIO, ID_UF, MUNICIPIO) VALUES (2999992, 29, 'VILA DO TESTE');
INSERT INTO IBGE (ID_MUNICIPIO, ID_UF, MUNICIPIO) VALUES (2999993, 29, 'VILA TOMADA');
