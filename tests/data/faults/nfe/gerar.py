#!/usr/bin/env python3
"""Writes the bad NF-e files of this folder (layout 4.00). Each file is one
well-formed NF-e with one fault; the README of the folder above says what
the import must do with each. The branch of the tests is 11222333000181;
the supplier 44555666000181 and a third company 33444555000181. Run it here
after changing a case:

    python3 gerar.py

The files are kept in the repository; the tests never run this script."""

import os

AQUI = os.path.dirname(os.path.abspath(__file__))
FILIAL = "11222333000181"
FORNECEDOR = "44555666000181"
TERCEIRO = "33444555000181"


def item(n, cfop="5102", vbc="1000.00", picms="18.00", vicms="180.00"):
    return (f'<det nItem="{n}"><prod><cProd>P-{n}</cProd><xProd>Papel</xProd><CFOP>{cfop}</CFOP>'
            f'<vProd>{vbc}</vProd></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST>'
            f'<vBC>{vbc}</vBC><pICMS>{picms}</pICMS><vICMS>{vicms}</vICMS></ICMS00></ICMS></imposto></det>')


def nfe(versao="4.00", numero="501", emissao="2013-05-20T10:00:00-03:00", emit=FORNECEDOR, dest=FILIAL,
        razao="Fornecedor da Falha Ltda", itens=None, vicms="180.00",
        chave="29130544555666000181550010000005011000005010"):
    """One document; a value of None leaves its element out."""
    def el(nome, texto):
        return "" if texto is None else f"<{nome}>{texto}</{nome}>"
    itens = itens if itens is not None else [item(1)]
    v = "" if versao is None else f' versao="{versao}"'
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe>'
            f'<infNFe Id="NFe{chave}"{v}>'
            '<ide><cUF>29</cUF><mod>55</mod><serie>1</serie>' + el("nNF", numero) + el("dhEmi", emissao) +
            '<tpNF>1</tpNF></ide>'
            '<emit>' + el("CNPJ", emit) + el("xNome", razao) +
            '<enderEmit><xLgr>Rua A</xLgr><nro>10</nro><xBairro>Centro</xBairro><cMun>2927408</cMun>'
            '<xMun>Salvador</xMun><UF>BA</UF><CEP>40000000</CEP></enderEmit><IE>012345678</IE></emit>'
            '<dest>' + el("CNPJ", dest) + '<xNome>Destinatario</xNome></dest>' + "".join(itens) +
            '<total><ICMSTot>' + el("vICMS", vicms) + '<vST>0.00</vST><vIPI>0.00</vIPI><vOutro>0.00</vOutro>'
            '</ICMSTot></total></infNFe></NFe></nfeProc>\n')


def gravar(nome, texto):
    with open(os.path.join(AQUI, nome), "wb") as f:
        f.write(texto.encode("utf-8"))


# Whose document it is: the branch as recipient, as issuer, or neither.
gravar("compra-da-filial.xml", nfe())
gravar("venda-da-filial.xml", nfe(emit=FILIAL, dest=TERCEIRO, numero="502", itens=[item(1, cfop="6102")],
                                  chave="29130511222333000181550010000005021000005020"))
gravar("de-terceiros.xml", nfe(emit=FORNECEDOR, dest=TERCEIRO))
# Refused whole, naming the field.
gravar("versao-9.99.xml", nfe(versao="9.99"))
gravar("emitente-digitos-errados.xml", nfe(emit="44555666000182"))
gravar("destinatario-digitos-errados.xml", nfe(dest="11222333000182"))
gravar("item-repetido.xml", nfe(itens=[item(1), item(1, vbc="586.00", vicms="105.48")]))
gravar("data-9999.xml", nfe(emissao="9999-12-31T10:00:00-03:00"))
gravar("data-0001.xml", nfe(emissao="0001-01-01T10:00:00-03:00"))
gravar("base-negativa.xml", nfe(itens=[item(1, vbc="-414.00")]))
gravar("icms-negativo.xml", nfe(itens=[item(1, vicms="-414.00")]))
gravar("sem-numero.xml", nfe(numero=None))
gravar("valor-com-letra.xml", nfe(itens=[item(1, vbc="1O0.00")]))
gravar("valor-20-algarismos.xml", nfe(itens=[item(1, vbc="12345678901234567890")]))
gravar("nome-5000-caracteres.xml", nfe(razao="A" * 5000))
