-- A person's dependants by the person: the DMED asks, for every payer of the
-- year, whether the person has dependants and which, and without this index
-- each question read the whole table.

/*#EXIST_INDICE: XIE1DEPENDENTE*/
CREATE INDEX XIE1DEPENDENTE ON DEPENDENTE (ID_EMPRESA, ID_REPRESENTANTE)
@
