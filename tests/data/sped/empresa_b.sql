-- A second company (3, branch 1) on the seeded fiscal database, for the SPED
-- import: its own cost centre and accounting configurations of the CFOPs of
-- efd_icms_ipi.txt, and no parties, so that the participants of the file are
-- registered for it although company 2 knows them.
insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO, EM_FANTASIA, ID_USUARIO, DT_UPDATE)
values (3, 'INDUSTRIA OUTRA LTDA', 'OUTRA', 2, timestamp '2026-01-02 08:00:00');
insert into FILIAL (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, FL_NOME, FL_CGC,
                    FL_INSCRICAOESTADUAL, FL_EXERCICIO, FL_MATRIZ, ID_FILIAL_CONTABIL)
values (3, 1, 1, 1, 2927408, 2, timestamp '2026-01-02 08:00:00', 'OUTRA MATRIZ', '33000167000101',
        '123456789', date '2020-01-01', 'S', 1);
insert into CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, CU_OBSERVACAO, ID_USUARIO, DT_UPDATE, ID_CUSTO_CONTABIL)
values (3, 7, 'FABRICA', 'CENTRO DE CUSTO DA FABRICA', 2, timestamp '2026-01-02 08:00:00', 7);
insert into CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO,
                                        ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO,
                                        CC_DESCRICAO_CONFIGURACAO)
values (3, '5.102', 8, 11, 12, 31, 32, 'VENDA DE MERCADORIAS');
insert into CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO,
                                        ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO,
                                        CC_DESCRICAO_CONFIGURACAO)
values (3, '1.102', 9, 41, 42, 51, 52, 'COMPRA DE MERCADORIAS');
