-- The fiscal side shared by the import tests (Brovik integration, exchange
-- files, the import program): company 2, branch 1, and what their postings
-- need. Loaded by fiscal::test::seededFiscalDatabase(); the ids are those of
-- tests/support/import_seed.h. Run on the schema database, whose reference
-- rows already hold the taxes 2, 3, 5, 10, 12, 13 and 20, the CFOPs and the
-- IBGE municipalities (ID_MUNICIPIO = MU_CODIGO_IBGE, so Salvador 2927408,
-- Lauro de Freitas 2919207 and Conde 2908606 are there, linked).

-- The company, linked to Brovik company 2 (the integration centre
-- preselects it).
insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO, EM_FANTASIA, ID_USUARIO, DT_UPDATE, ID_EMPRESA_BROVIK)
values (2, 'COMERCIO EXEMPLO LTDA', 'EXEMPLO', 2, timestamp '2026-01-02 08:00:00', 2);

-- Its tax office and regime 1, the regime of the branch.
insert into INFAZ (ID_INFAZ, IN_DESCRICAO, ID_USUARIO, DT_UPDATE)
values (1, 'INFAZ SALVADOR', 2, timestamp '2026-01-02 08:00:00');
insert into REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO, RE_LIMITE, RE_TIPO, RE_TIPO_ESTADUAL, RE_TIPO_FEDERAL, ID_USUARIO, DT_UPDATE)
values (1, 'NORMAL', 0, '01', '01', '01', 2, timestamp '2026-01-02 08:00:00');

-- The branch whose CNPJ the imported notes carry, head office in Salvador,
-- with its data in force since 2020.
insert into FILIAL (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, FL_NOME, FL_CGC,
                    FL_INSCRICAOESTADUAL, FL_EXERCICIO, FL_MATRIZ, ID_FILIAL_CONTABIL)
values (2, 1, 1, 1, 2927408, 2, timestamp '2026-01-02 08:00:00', 'EXEMPLO MATRIZ', '11222333000181',
        '12345678', date '2020-01-01', 'S', 1);
insert into FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, FL_NOME,
                          FL_CGC, FL_INSCRICAOESTADUAL, FL_RESPONSAVEL, FL_ENDERECO, FL_CONTATO, FL_BAIRRO, FL_CEP,
                          FL_EXERCICIO, FL_MATRIZ)
values (2, 1, 1, 1, 2927408, 2, timestamp '2026-01-02 08:00:00', 'EXEMPLO MATRIZ', '11222333000181', '12345678',
        'MARIA RESPONSAVEL', 'RUA DA MATRIZ 10', 'JOAO CONTATO', 'CENTRO', '40000000', date '2020-01-01', 'S');

-- IPI, which the reference rows lack: the regime's entries and exits need it.
insert into IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_VISUALIZAR_LANCAMENTO, IM_APURAR_PELA_MATRIZ,
                     IM_BASE, IM_IMPOSTO, IM_ISENTAS, IM_OUTRAS, IM_BASE_CLASSE_FISCAL, IM_IMPOSTO_CLASSE_FISCAL,
                     IM_ISENTAS_CLASSE_FISCAL, IM_OUTRAS_CLASSE_FISCAL, ID_USUARIO, DT_UPDATE)
values (9003, 'IMPOSTO SOBRE PRODUTOS INDUSTRIALIZADOS', 'IPI', '03', '4', 'N', '0', '3', '0', '0', '0', '3', '0', '0',
        2, timestamp '2026-01-02 08:00:00');

-- The taxes of regime 1, monthly since 2001. By IM_VISUALIZAR_LANCAMENTO
-- they fall into the tables of the integrations: entries get ICMS (5),
-- ICMS ST (6), rate difference (4), anticipation (19), IPI (9003), COFINS
-- (2) and PIS (13); exits ICMS, ICMS ST, IPI, COFINS and PIS; services ISS
-- (12), COFINS and PIS.
insert into IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) values (1, 5, date '2001-01-01', 'M', 0);
insert into IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) values (1, 6, date '2001-01-01', 'M', 0);
insert into IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) values (1, 4, date '2001-01-01', 'M', 0);
insert into IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) values (1, 19, date '2001-01-01', 'M', 0);
insert into IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) values (1, 9003, date '2001-01-01', 'M', 0);
insert into IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) values (1, 2, date '2001-01-01', 'M', 0);
insert into IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) values (1, 13, date '2001-01-01', 'M', 0);
insert into IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) values (1, 12, date '2001-01-01', 'M', 0);

-- Parties: 1 the default participant of the company's settings; 2 a
-- supplier by CNPJ and 3 a customer by CPF, both also parties of the Brovik
-- seed; 4 a service taker in Lauro de Freitas.
insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, ID_REGIME, RE_RAZAO_SOCIAL, RE_TIPO, RE_CONTRIBUINTE,
                           RE_CNPJ_ID, ID_USUARIO, DT_UPDATE)
values (2, 1, 2927408, 1, 'CONSUMIDOR FINAL', '0', 'N', 0, 2, timestamp '2026-01-02 08:00:00');
insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, ID_REGIME, RE_RAZAO_SOCIAL, RE_CGC, RE_TIPO,
                           RE_CONTRIBUINTE, RE_CNPJ_ID, ID_USUARIO, DT_UPDATE)
values (2, 2, 2927408, 1, 'FORNECEDOR EXEMPLO SA', '33000167000101', '0', 'S', 1, 2, timestamp '2026-01-02 08:00:00');
insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, ID_REGIME, RE_RAZAO_SOCIAL, RE_CPF, RE_TIPO,
                           RE_CONTRIBUINTE, RE_CNPJ_ID, ID_USUARIO, DT_UPDATE)
values (2, 3, 2927408, 1, 'JOSE CLIENTE', '52998224725', '0', 'N', 0, 2, timestamp '2026-01-02 08:00:00');
insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, ID_REGIME, RE_RAZAO_SOCIAL, RE_CGC, RE_TIPO,
                           RE_CONTRIBUINTE, RE_CNPJ_ID, ID_USUARIO, DT_UPDATE)
values (2, 4, 2919207, 1, 'TOMADOR LAURO LTDA', '11444777000161', '0', 'N', 1, 2, timestamp '2026-01-02 08:00:00');

-- The company's settings: regime 1, default participant 1, normal regime
-- for the import program.
insert into PROPRIEDADE_EMPRESA (ID_EMPRESA, ID_REGIME, ID_REPRESENTANTE, TIPO_REGIME) values (2, 1, 1, 1);

-- Cost centre 1 (the smallest, which the fiscal-printer postings take).
insert into CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, CU_OBSERVACAO, ID_USUARIO, DT_UPDATE, ID_CUSTO_CONTABIL)
values (2, 1, 'GERAL', 'CENTRO DE CUSTO PADRAO', 2, timestamp '2026-01-02 08:00:00', 1);

-- Service configuration 1, the smallest, which service postings carry.
insert into CONFIGURACAO_SERVICO (ID_EMPRESA, ID_CONFIGURACAO_SERVICO, ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO,
                                  ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO)
values (2, 1, 11, 12, 21, 22, 'SERVICOS PRESTADOS');

-- Accounting configurations by CFOP: sales 5.102 (1), sales under tax
-- substitution 5.403 (2), purchases 1.102 (3).
insert into CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO,
                                        ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO,
                                        CC_DESCRICAO_CONFIGURACAO)
values (2, '5.102', 1, 11, 12, 31, 32, 'VENDA DE MERCADORIAS');
insert into CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO,
                                        ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO,
                                        CC_DESCRICAO_CONFIGURACAO)
values (2, '5.403', 2, 11, 12, 33, 34, 'VENDA COM SUBSTITUICAO');
insert into CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO,
                                        ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO,
                                        CC_DESCRICAO_CONFIGURACAO)
values (2, '1.102', 3, 41, 42, 51, 52, 'COMPRA DE MERCADORIAS');

-- Service products (stock situation 2, the import program's default
-- services): 1 with PIS 1.65 and COFINS 7.6, 2 with PIS 0.65 and COFINS 3.
insert into PRODUTO (ID_EMPRESA, ID_PRODUTO, PR_NOME, PR_UNIDADE, PR_SITUACAO_ESTOQUE, PR_ORIGEM_MERCADORIA,
                     PR_SITUACAO_TRIB_PIS_E, PR_SITUACAO_TRIB_PIS_S, PR_SITUACAO_TRIB_COFINS_E,
                     PR_SITUACAO_TRIB_COFINS_S, PR_PIS_E, PR_PIS_S, PR_COFINS_E, PR_COFINS_S)
values (2, 1, 'SERVICO DE CONSULTORIA', 'UN', '2', '0', '50', '01', '50', '01', 1.65, 1.65, 7.6, 7.6);
insert into PRODUTO (ID_EMPRESA, ID_PRODUTO, PR_NOME, PR_UNIDADE, PR_SITUACAO_ESTOQUE, PR_ORIGEM_MERCADORIA,
                     PR_SITUACAO_TRIB_PIS_E, PR_SITUACAO_TRIB_PIS_S, PR_SITUACAO_TRIB_COFINS_E,
                     PR_SITUACAO_TRIB_COFINS_S, PR_PIS_E, PR_PIS_S, PR_COFINS_E, PR_COFINS_S)
values (2, 2, 'SERVICO DE MANUTENCAO', 'UN', '2', '0', '50', '01', '50', '01', 0.65, 0.65, 3, 3);
