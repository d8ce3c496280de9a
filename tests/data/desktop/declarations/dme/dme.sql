-- The DME of March 2024 of company 73's branch 1, on top of
-- tests/data/desktop/books/apuracao_icms.sql and
-- tests/data/desktop/declarations/dma/dma.sql (run first, for the persons,
-- the municipalities' state codes and the accountant 731): the month's
-- typed figures of a transport company with its password. The postings,
-- and the other revenues typed after the assessment, are made by the test.
INSERT INTO DME (ID_EMPRESA, ID_FILIAL, DME_EXERCICIO, DME_PERIODO, ID_CONTADOR, DME_LAYOUT, DME_BALANCO, DME_REFITICADORA, DME_BAIXA, DME_MUDANCA, DME_TRANSPORTE, DME_ESTOQUE_INICIAL, DME_ESTOQUE_FINAL, DME_UNIDADE_PRODUTIVA, DME_UNIDADE_AUXILIAR, DME_SENHA, DME_SALDO_INICIAL, DME_SALDO_FINAL) VALUES (73, 1, '2024-03-01', '1', 731, 2024, '2023-12-31', 'N', 'N', 'S', 'S', 1500, 1750.25, 'S', 'N', 'ABC1234', 200, 350.5);
