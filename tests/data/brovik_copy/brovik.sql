-- The Brovik side before the copy: its own company 1 with the chart of
-- accounts and the settings every new company starts from, a company that
-- holds the legal name of fiscal company 4 under another id, and the
-- municipalities whose IBGE codes the copy fills.
insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO, EM_FANTASIA, ID_USUARIO, DT_UPDATE) values (1, 'AUTOMACAO MODELO', 'MODELO', 1, timestamp '2025-06-01 08:00:00');
insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO, EM_FANTASIA, ID_USUARIO, DT_UPDATE) values (9, 'JA CADASTRADA LTDA', 'JA', 1, timestamp '2025-06-01 08:00:00');
insert into PLANO_CONTA (ID_EMPRESA, ID_PLANO, PL_DESCRICAO, PL_COD_ORDEM, PL_GRAU, PL_TIPO, ID_USUARIO, PL_COD_REFERENCIAL_FCONT) values (1, 1, 'ATIVO', '1', 1, 'S', 1, '1.01');
insert into PLANO_CONTA (ID_EMPRESA, ID_PLANO, PL_DESCRICAO, PL_COD_ORDEM_PARENTE, PL_COD_ORDEM, PL_GRAU, PL_TIPO, ID_USUARIO) values (1, 2, 'CAIXA', '1', '1.1', 2, 'A', 1);
insert into PROPRIEDADE_EMPRESA (ID_EMPRESA, EM_ATU_PRC_VENDA, EM_CREDITA_IPI, EM_CREDITA_SUBST, ID_CONTADOR, TIPO_REGIME, EM_ENVIAR_NFCE) values (1, 'S', 'N', 'S', 77, 1, 'S');
insert into MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) values (2927408, 'BA', 'SALVADOR');
insert into MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) values (2919207, 'BA', 'LAURO DE FREITAS');
