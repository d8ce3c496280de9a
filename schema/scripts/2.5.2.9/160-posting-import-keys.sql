-- What keeps two imports running at once, or one file imported twice, from
-- posting one document twice. A posting brought in by an import
-- (LA_IMPORTACAO 'S') is unique in its branch by its access key when it has
-- one; without a key an entry by its party, series, number and entry day,
-- an exit by its party, series, first number and exit day, and a cash
-- register's day (an exit of a register, or of a range of coupons) by the
-- register, its first and last coupon and the day.
-- The species is left out, as the imports themselves gather one document's
-- species into one posting. Postings typed in the forms are not
-- constrained: two of them may share a number when the user confirms it.
-- An imported service without a key is unique in the same way by its
-- party, series, first number and day (with a key, by 140-import-keys).

/*#EXIST_INDICE: XAK_ENTRADA_IMPORTADA*/
CREATE UNIQUE INDEX XAK_ENTRADA_IMPORTADA ON LANCAMENTO_ENTRADA COMPUTED BY (
  CASE WHEN LA_IMPORTACAO = 'S' THEN
    CASE WHEN TRIM(COALESCE(LA_CHAVE_NFE, '')) <> ''
         THEN ID_EMPRESA || '/' || ID_FILIAL || '/K/' || TRIM(LA_CHAVE_NFE)
         ELSE ID_EMPRESA || '/' || ID_FILIAL || '/N/' || ID_REPRESENTANTE || '/' || TRIM(COALESCE(LA_SERIE, ''))
              || '/' || LA_NOTA_FISCAL || '/' || LA_ENTRADA END END)
@

/*#EXIST_INDICE: XAK_SAIDA_IMPORTADA*/
CREATE UNIQUE INDEX XAK_SAIDA_IMPORTADA ON LANCAMENTO_SAIDA COMPUTED BY (
  CASE WHEN LA_IMPORTACAO = 'S' THEN
    CASE WHEN TRIM(COALESCE(LA_CHAVE_NFE, '')) <> ''
         THEN ID_EMPRESA || '/' || ID_FILIAL || '/K/' || TRIM(LA_CHAVE_NFE)
         WHEN COALESCE(ID_ECF, 0) <> 0 OR LA_NOTA_FISCAL_FINAL <> LA_NOTA_FISCAL_INICIAL
         THEN ID_EMPRESA || '/' || ID_FILIAL || '/E/' || COALESCE(ID_ECF, 0) || '/' || LA_NOTA_FISCAL_INICIAL || '/'
              || LA_NOTA_FISCAL_FINAL || '/' || LA_SAIDA
         ELSE ID_EMPRESA || '/' || ID_FILIAL || '/N/' || ID_REPRESENTANTE || '/' || TRIM(COALESCE(LA_SERIE, ''))
              || '/' || LA_NOTA_FISCAL_INICIAL || '/' || LA_SAIDA END END)
@

/*#EXIST_INDICE: XAK_SERVICO_NUM_IMPORTADA*/
CREATE UNIQUE INDEX XAK_SERVICO_NUM_IMPORTADA ON LANCAMENTO_SERVICO COMPUTED BY (
  CASE WHEN LA_IMPORTACAO = 'S' AND TRIM(COALESCE(LA_CHAVE_NFE, '')) = ''
       THEN ID_EMPRESA || '/' || ID_FILIAL || '/N/' || ID_REPRESENTANTE || '/' || TRIM(COALESCE(LA_SERIE, ''))
            || '/' || LA_NOTA_FISCAL_INICIAL || '/' || LA_SAIDA END)
@

/*#EXIST_INDICE: XAK_SERV_ENT_NUM_IMPORTADA*/
CREATE UNIQUE INDEX XAK_SERV_ENT_NUM_IMPORTADA ON LANCAMENTO_SERVICO_ENT COMPUTED BY (
  CASE WHEN LA_IMPORTACAO = 'S' AND TRIM(COALESCE(LA_CHAVE_NFE, '')) = ''
       THEN ID_EMPRESA || '/' || ID_FILIAL || '/N/' || ID_REPRESENTANTE || '/' || TRIM(COALESCE(LA_SERIE, ''))
            || '/' || LA_NOTA_FISCAL_INICIAL || '/' || LA_SAIDA END)
@
