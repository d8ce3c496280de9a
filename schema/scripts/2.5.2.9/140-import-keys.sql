-- What keeps two imports running at once from posting one note twice or
-- numbering two parties alike. A service note brought in by the import
-- program (LA_IMPORTACAO 'S', written by its user 6) with a key is unique by
-- its key in the branch: notes typed in, brought by other means, or imported
-- without a key, are not constrained. The
-- import program takes its new party ids from a sequence, which no two
-- connections share a value of, instead of from the company's highest id.

/*#EXIST_INDICE: XAK_SERVICO_ENT_IMPORTADA*/
CREATE UNIQUE INDEX XAK_SERVICO_ENT_IMPORTADA ON LANCAMENTO_SERVICO_ENT COMPUTED BY (
  CASE WHEN LA_IMPORTACAO = 'S' AND ID_USUARIO = 6 AND TRIM(COALESCE(LA_CHAVE_NFE, '')) <> ''
       THEN ID_EMPRESA || '/' || ID_FILIAL || '/' || TRIM(LA_CHAVE_NFE) END)
@

/*#EXIST_INDICE: XAK_SERVICO_IMPORTADA*/
CREATE UNIQUE INDEX XAK_SERVICO_IMPORTADA ON LANCAMENTO_SERVICO COMPUTED BY (
  CASE WHEN LA_IMPORTACAO = 'S' AND ID_USUARIO = 6 AND TRIM(COALESCE(LA_CHAVE_NFE, '')) <> ''
       THEN ID_EMPRESA || '/' || ID_FILIAL || '/' || TRIM(LA_CHAVE_NFE) END)
@

/*#EXIST_GENERATOR: GEN_REPRESENTANTE_IMPORTACAO*/
CREATE SEQUENCE GEN_REPRESENTANTE_IMPORTACAO START WITH 0@
