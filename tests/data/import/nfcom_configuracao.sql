-- The accounting configuration of the communication CFOP 5.307 for company
-- 2, which the exit line of an imported NFCom takes (configuration 4).
insert into CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO,
                                        ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO,
                                        CC_DESCRICAO_CONFIGURACAO)
values (2, '5.307', 4, 11, 12, 35, 36, 'SERVICO DE COMUNICACAO');
