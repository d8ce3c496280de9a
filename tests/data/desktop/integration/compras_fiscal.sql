-- The purchases of March 2026 that the accounting integration carries,
-- over the shared fiscal seed (company 2, branch 1 whose accounting branch
-- is 1, supplier 2 and customer 3). Run after fiscal_seed.sql.

-- Purchases of CFOP 1.102 under configuration 10: cash debits the stock
-- and credits the cash account; on credit debits the stock and credits the
-- suppliers' parent, so each supplier gets an account of its own.
insert into CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO,
                                        ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO,
                                        CC_DESCRICAO_CONFIGURACAO, CC_DEBITO_HISTORICO, CC_DEBITO_HISTORICO_APRAZO,
                                        CC_CREDITO_HISTORICO, CC_CREDITO_HISTORICO_APRAZO)
values (2, '1.102', 10, 1101, 1101, 1201, 2100, 'COMPRAS PARA REVENDA', 'COMPRA NF {NF} EM {UC}',
        'COMPRA A PRAZO NF {NF} {MAtu}', 'PAGO NF {NF} POR {UD}', 'DEVIDO NF {NF} REF {MAnt}');

-- The ICMS accounts of the company.
insert into IMPOSTO_CONTABIL (ID_EMPRESA, ID_IMPOSTO, ID_PLANO_DEBITO, ID_PLANO_CREDITO, IC_DEBITO_HISTORICO,
                              IC_CREDITO_HISTORICO)
values (2, 5, 1301, 2201, 'ICMS NF {NF} {MAtu}', 'ICMS A RECOLHER NF {NF}');

-- Cost centre 5, whose accounting cost centre is 8.
insert into CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, ID_USUARIO, DT_UPDATE, ID_CUSTO_CONTABIL)
values (2, 5, 'COMPRAS', 2, timestamp '2026-01-02 08:00:00', 8);

-- 9001, cash, NF 123 of 15/03: two ICMS lines (1000 + 180 ICMS; 200 and
-- 50 exempt + 24 ICMS) and an IPI line that the integration does not read.
insert into LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL, LA_ESPECIE, LA_SERIE,
                                ID_REPRESENTANTE, LA_EMISSAO, LA_ENTRADA, LA_VALOR_CONTABIL, LA_TIPO, ID_USUARIO,
                                DT_UPDATE, LA_TOT_OUTRO)
values (2, 1, 9001, 123, 'NF', '1', 2, date '2026-03-14', date '2026-03-15', 1250, '0', 2,
        timestamp '2026-03-15 09:00:00', 0);
insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, IT_VALOR_BASE,
                                     IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS,
                                     ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)
values (2, 1, 9001, '1.102', 5, 1000, 18, 180, 0, 0, 10, 5, 1000);
insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, IT_VALOR_BASE,
                                     IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS,
                                     ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)
values (2, 1, 9001, '1.102', 5, 200, 12, 24, 50, 0, 10, 5, 250);
insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, IT_VALOR_BASE,
                                     IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS,
                                     ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)
values (2, 1, 9001, '1.102', 9003, 1000, 10, 100, 0, 0, 10, 5, 0);

-- 9002, on credit, NF 124 of 20/03 from supplier 2: 500 + 60 ICMS.
insert into LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL, LA_ESPECIE, LA_SERIE,
                                ID_REPRESENTANTE, LA_EMISSAO, LA_ENTRADA, LA_VALOR_CONTABIL, LA_TIPO, ID_USUARIO,
                                DT_UPDATE, LA_TOT_OUTRO)
values (2, 1, 9002, 124, 'NF', '1', 2, date '2026-03-20', date '2026-03-20', 500, '1', 2,
        timestamp '2026-03-20 09:00:00', 0);
insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, IT_VALOR_BASE,
                                     IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS,
                                     ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)
values (2, 1, 9002, '1.102', 5, 500, 12, 60, 0, 0, 10, 5, 500);

-- 9003, on credit, NF 125 of 25/03 from supplier 2 again: 300 of other
-- values, no ICMS.
insert into LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL, LA_ESPECIE, LA_SERIE,
                                ID_REPRESENTANTE, LA_EMISSAO, LA_ENTRADA, LA_VALOR_CONTABIL, LA_TIPO, ID_USUARIO,
                                DT_UPDATE, LA_TOT_OUTRO)
values (2, 1, 9003, 125, 'NF', '1', 2, date '2026-03-25', date '2026-03-25', 300, '1', 2,
        timestamp '2026-03-25 09:00:00', 0);
insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, IT_VALOR_BASE,
                                     IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS,
                                     ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)
values (2, 1, 9003, '1.102', 5, 0, 0, 0, 0, 300, 10, 5, 300);

-- 9004, cash, NF 126 of 26/03 from customer 3: its ICMS line sums to 0.
insert into LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL, LA_ESPECIE, LA_SERIE,
                                ID_REPRESENTANTE, LA_EMISSAO, LA_ENTRADA, LA_VALOR_CONTABIL, LA_TIPO, ID_USUARIO,
                                DT_UPDATE, LA_TOT_OUTRO)
values (2, 1, 9004, 126, 'NF', '1', 3, date '2026-03-26', date '2026-03-26', 0, '0', 2,
        timestamp '2026-03-26 09:00:00', 0);
insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, IT_VALOR_BASE,
                                     IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS,
                                     ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)
values (2, 1, 9004, '1.102', 5, 0, 0, 0, 0, 0, 10, 5, 0);

-- 9005, entered in April: out of the period.
insert into LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL, LA_ESPECIE, LA_SERIE,
                                ID_REPRESENTANTE, LA_EMISSAO, LA_ENTRADA, LA_VALOR_CONTABIL, LA_TIPO, ID_USUARIO,
                                DT_UPDATE, LA_TOT_OUTRO)
values (2, 1, 9005, 127, 'NF', '1', 2, date '2026-03-31', date '2026-04-01', 100, '0', 2,
        timestamp '2026-04-01 09:00:00', 0);
insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, IT_VALOR_BASE,
                                     IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS,
                                     ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)
values (2, 1, 9005, '1.102', 5, 100, 18, 18, 0, 0, 10, 5, 100);
