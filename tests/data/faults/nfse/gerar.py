#!/usr/bin/env python3
"""Writes the bad NFS-e files of this folder (Salvador layout, services taken
by the seed's branch 11222333000181). Each file is one well-formed note with
one fault, or a file that is no NFS-e at all; the README of the folder above
says what the import must do with each. Run it here after changing a case:

    python3 gerar.py

The files are kept in the repository; the tests never run this script."""

import os

AQUI = os.path.dirname(os.path.abspath(__file__))
TOMADOR = "11222333000181"
PRESTADOR = "45723174000110"


def nota(chave="FALHA001", numero="202600000000501", data="2026-03-10", valor="1000.00", iss="50.00",
         aliquota="0.05", prestador=PRESTADOR, razao="Prestador da Falha Ltda", servico=True, p=""):
    """One note; a value of None leaves its element out."""
    def el(nome, texto):
        return "" if texto is None else f"<{p}{nome}>{texto}</{p}{nome}>"
    corpo = (el("Numero", numero) + el("CodigoVerificacao", chave) + el("DataEmissao", data) +
             el("OptanteSimplesNacional", "2"))
    if servico:
        corpo += (f"<{p}Servico><{p}Valores>" + el("ValorServicos", valor) + el("IssRetido", "2") +
                  el("ValorIss", iss) + el("BaseCalculo", "1000.00") + el("Aliquota", aliquota) +
                  f"</{p}Valores>" + el("ItemListaServico", "07.10") + el("Discriminacao", "Serviço de teste") +
                  f"</{p}Servico>")
    corpo += (f"<{p}PrestadorServico><{p}IdentificacaoPrestador>" + el("Cnpj", prestador) +
              f"</{p}IdentificacaoPrestador>" + el("RazaoSocial", razao) +
              f"<{p}Endereco>" + el("Endereco", "Rua A") + el("CodigoMunicipio", "2919207") + el("Uf", "BA") +
              f"</{p}Endereco></{p}PrestadorServico>")
    corpo += (f"<{p}TomadorServico><{p}IdentificacaoTomador><{p}CpfCnpj>" + el("Cnpj", TOMADOR) +
              f"</{p}CpfCnpj></{p}IdentificacaoTomador>" + el("RazaoSocial", "Comercio Exemplo Ltda") +
              f"</{p}TomadorServico>")
    return f"<{p}CompNfse><{p}Nfse><{p}InfNfse>{corpo}</{p}InfNfse></{p}Nfse></{p}CompNfse>\n"


def arquivo(*notas, p="", xmlns="", declaracao='<?xml version="1.0" encoding="UTF-8"?>\n', antes=""):
    return (declaracao + antes + f"<{p}ConsultarNfseResposta{xmlns}><{p}ListaNfse>\n" + "".join(notas) +
            f"</{p}ListaNfse></{p}ConsultarNfseResposta>\n")


def gravar(nome, texto):
    dados = texto if isinstance(texto, bytes) else texto.encode("utf-8")
    with open(os.path.join(AQUI, nome), "wb") as f:
        f.write(dados)


# Notes refused for one field; the file's other notes are posted.
gravar("sem-numero.xml", arquivo(nota(numero=None)))
gravar("numero-com-letra.xml", arquivo(nota(numero="12A")))
gravar("sem-codigo-verificacao.xml", arquivo(nota(chave=None)))
gravar("sem-servico.xml", arquivo(nota(servico=False)))
gravar("valor-com-letra.xml", arquivo(nota(valor="1O00.00")))
gravar("valor-com-milhar.xml", arquivo(nota(valor="1,000.00")))
gravar("valor-20-algarismos.xml", arquivo(nota(valor="12345678901234567890")))
gravar("valor-acima-da-coluna.xml", arquivo(nota(valor="999999999999999.99")))
gravar("aliquota-texto.xml", arquivo(nota(aliquota="abc")))
gravar("iss-maior-que-valor.xml", arquivo(nota(valor="10.00", iss="50.00")))
gravar("data-0001.xml", arquivo(nota(data="0001-01-01")))
gravar("data-9999.xml", arquivo(nota(data="9999-12-31")))
gravar("cnpj-20-algarismos.xml", arquivo(nota(prestador="45723174000110123456")))
gravar("uma-ruim-entre-boas.xml", arquivo(nota(chave="FALHA001"), nota(chave="FALHA002", numero="202600000000502",
                                                                      valor="1O00.00"),
                                          nota(chave="FALHA003", numero="202600000000503")))
# Parties that are no one's: the note is logged and not posted.
gravar("cnpj-digitos-errados.xml", arquivo(nota(prestador="45723174000111")))
gravar("cnpj-zeros.xml", arquivo(nota(prestador="00000000000000")))
# Read and posted.
gravar("prefixo-namespace.xml", arquivo(nota(p="ns:"), p="ns:", xmlns=' xmlns:ns="http://www.abrasf.org.br/nfse.xsd"'))
gravar("bom.xml", b"\xef\xbb\xbf" + arquivo(nota()).encode("utf-8"))
gravar("utf8-declarado-latin1.xml", arquivo(nota(razao="Prestação Ltda"),
                                            declaracao='<?xml version="1.0" encoding="ISO-8859-1"?>\n'))
gravar("nomes-estranhos.xml", arquivo(nota(razao="O'Brien\"; drop table representante; --<&amp;>".replace("<", "&lt;")
                                           .replace(">", "&gt;"))))
# Files that are no NFS-e of the layout: refused whole, nothing posted.
gravar("vazio.xml", b"")
gravar("truncado.xml", arquivo(nota())[:400])
gravar("binario.xml", bytes((i * 37 + 11) % 256 for i in range(600)))
gravar("utf16.xml", arquivo(nota(), declaracao='<?xml version="1.0" encoding="UTF-8"?>\n').encode("utf-16-le"))
gravar("entidades-em-cascata.xml", arquivo(
    nota(razao="&e9;"),
    antes="<!DOCTYPE ConsultarNfseResposta [\n<!ENTITY e0 \"lol\">\n" +
          "".join(f"<!ENTITY e{i} \"{('&e%d;' % (i - 1)) * 10}\">\n" for i in range(1, 10)) + "]>\n"))
gravar("entidade-externa.xml", arquivo(
    nota(razao="&segredo;"),
    antes="<!DOCTYPE ConsultarNfseResposta [\n<!ENTITY segredo SYSTEM \"file:///etc/passwd\">\n]>\n"))
gravar("aninhamento-profundo.xml", '<?xml version="1.0"?>\n<ConsultarNfseResposta><ListaNfse>' +
       "<a>" * 300 + "</a>" * 300 + "</ListaNfse></ConsultarNfseResposta>\n")
gravar("muitos-atributos.xml", '<?xml version="1.0"?>\n<ConsultarNfseResposta ' +
       " ".join(f'a{i}="{i}"' for i in range(20000)) + "><ListaNfse/></ConsultarNfseResposta>\n")
gravar("leiaute-belo-horizonte.xml", '<?xml version="1.0" encoding="UTF-8"?>\n<ConsultarNfseResposta>' +
       nota() + "</ConsultarNfseResposta>\n")
gravar("nfe.xml", '<?xml version="1.0" encoding="UTF-8"?>\n<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe">'
       '<NFe><infNFe Id="NFe29260311222333000181550010000001011000001010"><ide><cUF>29</cUF><nNF>101</nNF></ide>'
       '<emit><CNPJ>45723174000110</CNPJ></emit></infNFe></NFe></nfeProc>\n')
gravar("raiz-sem-filhos.xml", '<?xml version="1.0"?>\n<ConsultarNfseResposta/>\n')

# Another layout, the checks every layout's notes pass: Pojuca, services
# provided by the branch, from the hand-written file of its own tests.
with open(os.path.join(AQUI, "..", "..", "nfse", "pojuca", "tomador_sem_complemento.xml"), encoding="utf-8") as f:
    # The taker with check digits that agree: it is registered.
    POJUCA = f.read().replace("44555666000172", PRESTADOR)
gravar("pojuca-data-9999.xml", POJUCA.replace("2026-01-22T14:00:00", "9999-12-31T14:00:00"))
gravar("pojuca-sem-data.xml", POJUCA.replace("<DataEmissao>2026-01-22T14:00:00</DataEmissao>", ""))
gravar("pojuca-boa.xml", POJUCA)

# The same faults of value and number in Pojuca, Simões Filho and Lauro de
# Freitas: each file holds a good note and the bad one after it, so that the
# bad one is refused alone. The Pojuca file holds the bad note only.
POJUCA_VALOR = "<Valores><ValorServicos>300.00</ValorServicos>"
for nome, troca in [("valor-com-letra", lambda t: t.replace(POJUCA_VALOR, POJUCA_VALOR.replace("300.00", "1O00.00"))),
                    ("valor-20-algarismos",
                     lambda t: t.replace(POJUCA_VALOR, POJUCA_VALOR.replace("300.00", "12345678901234567890"))),
                    ("valor-com-milhar", lambda t: t.replace(POJUCA_VALOR, POJUCA_VALOR.replace("300.00", "1,000.00"))),
                    ("valor-negativo", lambda t: t.replace(POJUCA_VALOR, POJUCA_VALOR.replace("300.00", "-1000.00"))),
                    ("sem-numero", lambda t: t.replace("<Numero>401</Numero>", "")),
                    ("numero-com-letra", lambda t: t.replace("<Numero>401</Numero>", "<Numero>12A</Numero>"))]:
    gravar(f"pojuca-{nome}.xml", troca(POJUCA))


def rps(numero="101", valor="1000.00", p=""):
    def el(nome, texto):
        return "" if texto is None else f"<{p}{nome}>{texto}</{p}{nome}>"
    parte = lambda grupo, ident, cnpj, mun: (
        f"<{p}{grupo}><{p}{ident}>" + el("CpfCnpj", cnpj) + f"</{p}{ident}>" + el("RazaoSocial", "Parte Ltda") +
        f"<{p}Endereco>" + el("CodigoMunicipio", mun) + el("Uf", "BA") + f"</{p}Endereco></{p}{grupo}>")
    return (f"<{p}Rps>" + el("Id", f"SF{numero}") + f"<{p}IdentificacaoRps>" + el("Numero", numero) +
            f"</{p}IdentificacaoRps>" + el("DataEmissao", "2026-02-10") +
            parte("DadosPrestador", "IdentificacaoPrestador", PRESTADOR, "2930709") +
            parte("DadosTomador", "IdentificacaoTomador", TOMADOR, "2927408") +
            f"<{p}Valores>" + el("ValorServicos", valor) + el("ValorIss", "25.00") + f"</{p}Valores>" +
            f"<{p}Servicos>" + el("Descricao", "Manutenção") + el("ValorServico", "1000.00") +
            el("Aliquota", "2.5") + f"</{p}Servicos></{p}Rps>\n")


def lista_rps(*notas, p="", xmlns=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n' + f"<{p}ListaRps{xmlns}>\n" + "".join(notas) +
            f"</{p}ListaRps>\n")


def nfse_lauro(numero="1501", valor="1000.00"):
    n = "" if numero is None else f"<Numero>{numero}</Numero>"
    return (f"<Nfse>{n}<CodigoVerificacao>LF{numero}</CodigoVerificacao><DataEmissao>2026-02-10</DataEmissao>"
            "<NaturezaOperacao>1</NaturezaOperacao><Status>Normal</Status>"
            f"<PrestadorServico><IdentificacaoPrestador><Cnpj>{PRESTADOR}</Cnpj></IdentificacaoPrestador>"
            "<endereco><Municipio>SALVADOR (BA)</Municipio></endereco></PrestadorServico>"
            f"<Servico><Valores><issRetido>NAO</issRetido><valorServicos>{valor}</valorServicos>"
            "<valorIss>25.00</valorIss></Valores><ItemListaServico>17.01</ItemListaServico>"
            "<Discriminacao>Consultoria</Discriminacao></Servico></Nfse>\n")


for nome, valor, numero in [("valor-com-letra", "1O00.00", "102"), ("valor-20-algarismos", "12345678901234567890", "102"),
                            ("valor-com-milhar", "1,000.00", "102"), ("valor-negativo", "-1000.00", "102"),
                            ("sem-numero", "1000.00", None), ("numero-com-letra", "1000.00", "12A")]:
    gravar(f"simoes-{nome}.xml", lista_rps(rps(), rps(numero=numero, valor=valor)))
    gravar(f"lauro-{nome}.xml", '<?xml version="1.0" encoding="UTF-8"?>\n<ListaNfse>\n' + nfse_lauro() +
           nfse_lauro(numero=numero, valor=valor) + "</ListaNfse>\n")
# Read as any other: the names are found without their prefix.
gravar("simoes-prefixo-ns2.xml", lista_rps(rps(p="ns2:"), p="ns2:", xmlns=' xmlns:ns2="http://www.abrasf.org.br/nfse.xsd"'))
