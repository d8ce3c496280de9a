-- March 2026 posted and assessed for the export to the accounting system,
-- on top of the shared fiscal seed (company 2, branch 1): a second branch,
-- and in branch 1 a purchase with an ICMS anticipation line (kind "13",
-- left out of the file), a sale with the same two kinds (both exported), a
-- service provided whose ISS a third party withheld and a service taken
-- with own ISS; in branch 2 one sale to the default participant, who has
-- neither CPF nor CNPJ. The month's assessment is in marco_apuracao.sql,
-- run once the accumulators are built.

insert into FILIAL (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, FL_NOME, FL_CGC,
                    FL_INSCRICAOESTADUAL, FL_EXERCICIO, FL_MATRIZ, ID_FILIAL_CONTABIL)
values (2, 2, 1, 1, 2927408, 2, timestamp '2026-01-02 08:00:00', 'EXEMPLO LOJA', '11222333000262',
        '87654321', date '2020-01-01', 'N', 2);
insert into FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, FL_NOME,
                          FL_CGC, FL_INSCRICAOESTADUAL, FL_RESPONSAVEL, FL_ENDERECO, FL_CONTATO, FL_BAIRRO, FL_CEP,
                          FL_EXERCICIO, FL_MATRIZ)
values (2, 2, 1, 1, 2927408, 2, timestamp '2026-01-02 08:00:00', 'EXEMPLO LOJA', '11222333000262', '87654321',
        'MARIA RESPONSAVEL', 'RUA DA LOJA 20', 'JOAO CONTATO', 'CENTRO', '40000000', date '2020-01-01', 'N');

insert into DETALHE_COD_FISCAL (ID_DETALHE_FISCAL, DE_DESCRICAO) values (7, 'REVENDA');

insert into LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL, LA_ESPECIE, LA_SERIE,
                                ID_REPRESENTANTE, LA_EMISSAO, LA_ENTRADA, LA_VALOR_CONTABIL, LA_TIPO, ID_USUARIO, DT_UPDATE)
values (2, 1, 1, 123, 'NF', '1', 2, date '2026-03-02', date '2026-03-03', 1000, '1', 2, timestamp '2026-03-03 09:00:00');
insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, IT_VALOR_BASE,
                                     IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_OBSERVACAO,
                                     ID_DETALHE_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)
values (2, 1, 1, '1.102', 5, 1000, 12, 120, 0, 0, 'COMPRA PARA REVENDA', 7, 3, 1, 1000);
insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, IT_VALOR_BASE,
                                     IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS,
                                     ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)
values (2, 1, 1, '1.102', 19, 1000, 5, 50, 0, 0, 3, 1, 0);

insert into LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, LA_NOTA_FISCAL_FINAL,
                              LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO, ID_USUARIO,
                              DT_UPDATE)
values (2, 1, 1, 500, 501, 'NF', '1', 3, date '2026-03-10', 2000, '0', 2, timestamp '2026-03-10 09:00:00');
insert into ITEM_LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, IT_VALOR_BASE,
                                   IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS,
                                   ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)
values (2, 1, 1, '5.102', 5, 1800, 17, 306, 150.5, 49.5, 1, 1, 2000);
insert into ITEM_LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, IT_VALOR_BASE,
                                   IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS,
                                   ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)
values (2, 1, 1, '5.102', 19, 2000, 2, 40, 0, 0, 1, 1, 0);

insert into LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, LA_NOTA_FISCAL_FINAL,
                                LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO, ID_USUARIO,
                                DT_UPDATE, LA_TOT_ISS, LA_TOT_IRPF, LA_TOT_OUTRO, LA_TIPO_NOTA, LA_SITUACAO, ID_CUSTO,
                                ID_CONFIGURACAO_SERVICO)
values (2, 1, 1, 77, 77, 'NFS', 'A', 4, date '2026-03-15', 500, '0', 2, timestamp '2026-03-15 09:00:00', 25, 0, 0,
        '01', 'R', 1, 1);
insert into ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA,
                                     IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_OBSERVACAO, IT_VALOR_CONTABIL)
values (2, 1, 1, 12, 500, 5, 25, 0, 0, 'CONSULTORIA', 500);

insert into LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, LA_NOTA_FISCAL_FINAL,
                                    LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO,
                                    ID_USUARIO, DT_UPDATE, LA_TOT_ISS, LA_TOT_IRPF, LA_TOT_OUTRO, LA_TIPO_NOTA,
                                    LA_SITUACAO, ID_CUSTO, ID_CONFIGURACAO_SERVICO)
values (2, 1, 1, 88, 88, 'NFS', 'U', 2, date '2026-03-20', 300, '1', 2, timestamp '2026-03-20 09:00:00', 9, 15, 5,
        '02', 'P', 1, 1);
insert into ITEM_LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA,
                                         IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL)
values (2, 1, 1, 12, 300, 3, 9, 0, 0, 300);

insert into LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, LA_NOTA_FISCAL_FINAL,
                              LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO, ID_USUARIO,
                              DT_UPDATE)
values (2, 2, 1, 900, 900, 'CF', 'ECF', 1, date '2026-03-31', 300, '0', 2, timestamp '2026-03-31 20:00:00');
insert into ITEM_LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, IT_VALOR_BASE,
                                   IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS,
                                   ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)
values (2, 2, 1, '5.102', 5, 300, 17, 51, 0, 0, 1, 1, 300);
