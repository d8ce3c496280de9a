-- On top of registro_entrada.sql, for the templates: the branch's CNPJ is
-- 12.345.678/0001-95 and book 00 of 2024 has used no page before March, so
-- March's first page is 0001 of book 0003.
UPDATE FILIAL_DADOS SET FL_CGC = '12345678000195' WHERE ID_EMPRESA = 71 AND ID_FILIAL = 1;
UPDATE NUMERO_FISCAL SET LV_MES_01 = 0, LV_MES_02 = 0 WHERE ID_EMPRESA = 71 AND ID_FILIAL = 1 AND ID_LIVRO = 1;
