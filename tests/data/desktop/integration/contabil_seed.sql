-- The accounting company 7 of the stand-in accounting database, as the
-- integration tests start from it: exercise 2026, head office branch 3,
-- no lot mode, and a chart of four levels whose level-3 accounts are the
-- parents of the participants' accounts.
insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO, EM_EXERCICIO) values (7, 'COMERCIO EXEMPLO LTDA', date '2026-01-01');
insert into FILIAL (ID_EMPRESA, ID_FILIAL, FL_NOME, FL_MATRIZ) values (7, 1, 'FILIAL CENTRO', 'N');
insert into FILIAL (ID_EMPRESA, ID_FILIAL, FL_NOME, FL_MATRIZ) values (7, 3, 'MATRIZ', 'S');
insert into PROPRIEDADE_EMPRESA (ID_EMPRESA, PR_USAR_LOTE) values (7, 'N');

-- Analytic accounts (level 4) that take postings directly.
insert into PLANO (ID_EMPRESA, ID_PLANO, PL_COD_ORDEM, PL_COD_ORDEM_PARENTE, PL_DESCRICAO, PL_GRAU, PL_DEPRECIACAO, PL_SINAL, PL_TIPO, PL_TAXA)
values (7, 1101, '1.1.01.0001', '1.1.01', 'ESTOQUE DE MERCADORIAS', 4, 'N', 'D', 'A', 0);
insert into PLANO (ID_EMPRESA, ID_PLANO, PL_COD_ORDEM, PL_COD_ORDEM_PARENTE, PL_DESCRICAO, PL_GRAU, PL_DEPRECIACAO, PL_SINAL, PL_TIPO, PL_TAXA)
values (7, 1201, '1.1.02.0007', '1.1.02', 'CAIXA GERAL', 4, 'N', 'D', 'A', 0);
insert into PLANO (ID_EMPRESA, ID_PLANO, PL_COD_ORDEM, PL_COD_ORDEM_PARENTE, PL_DESCRICAO, PL_GRAU, PL_DEPRECIACAO, PL_SINAL, PL_TIPO, PL_TAXA)
values (7, 1301, '1.1.03.0001', '1.1.03', 'ICMS A RECUPERAR', 4, 'N', 'D', 'A', 0);
insert into PLANO (ID_EMPRESA, ID_PLANO, PL_COD_ORDEM, PL_COD_ORDEM_PARENTE, PL_DESCRICAO, PL_GRAU, PL_DEPRECIACAO, PL_SINAL, PL_TIPO, PL_TAXA)
values (7, 2201, '2.1.02.0001', '2.1.02', 'ICMS A RECOLHER', 4, 'N', 'C', 'A', 0);

-- The suppliers' parent (level 3) with the last supplier account opened by
-- hand, 2.1.01.0007: the next one is 2.1.01.0008.
insert into PLANO (ID_EMPRESA, ID_PLANO, PL_COD_ORDEM, PL_COD_ORDEM_PARENTE, PL_DESCRICAO, PL_GRAU, PL_DEPRECIACAO, PL_SINAL, PL_TIPO, PL_TAXA)
values (7, 2100, '2.1.01', '2.1', 'FORNECEDORES', 3, 'N', 'C', 'S', 1.5);
insert into PLANO (ID_EMPRESA, ID_PLANO, PL_COD_ORDEM, PL_COD_ORDEM_PARENTE, PL_DESCRICAO, PL_GRAU, PL_DEPRECIACAO, PL_SINAL, PL_TIPO, PL_TAXA)
values (7, 2107, '2.1.01.0007', '2.1.01', 'FORNECEDOR ANTIGO', 4, 'N', 'C', 'A', 0);

-- A synthetic account of level 2, too high to take postings.
insert into PLANO (ID_EMPRESA, ID_PLANO, PL_COD_ORDEM, PL_COD_ORDEM_PARENTE, PL_DESCRICAO, PL_GRAU, PL_DEPRECIACAO, PL_SINAL, PL_TIPO, PL_TAXA)
values (7, 20, '2.1', '2', 'PASSIVO CIRCULANTE', 2, 'N', 'C', 'S', 0);

set generator GEN_PLANO to 5000;
