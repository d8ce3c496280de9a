#!/usr/bin/env python3
"""Writes the bad NFCom files of this folder from the authorised document of
the NFCom reader's own tests (tests/data/nfcom/c1_autorizada.xml), one fault
each; the README of the folder above says what the import must do with
each. Run it here after changing a case:

    python3 gerar.py

The files are kept in the repository; the tests never run this script."""

import os

AQUI = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(AQUI, "..", "..", "nfcom", "c1_autorizada.xml"), encoding="utf-8") as f:
    C1 = f.read()
VNF = "<vNF>149.90</vNF>"


def gravar(nome, texto):
    with open(os.path.join(AQUI, nome), "wb") as f:
        f.write(texto.encode("utf-8"))


gravar("vnf-20-algarismos.xml", C1.replace(VNF, "<vNF>12345678901234567890</vNF>"))
gravar("vnf-acima-da-coluna.xml", C1.replace(VNF, "<vNF>999999999999999.99</vNF>"))
gravar("vnf-com-letra.xml", C1.replace(VNF, "<vNF>1O0.00</vNF>"))
gravar("vnf-negativo.xml", C1.replace(VNF, "<vNF>-149.90</vNF>"))
gravar("sem-nnf.xml", C1.replace("<nNF>1234</nNF>", ""))
gravar("dhemi-9999.xml", C1.replace("2024-01-15T09:45:30-03:00", "9999-12-31T09:45:30-03:00"))
gravar("vazio.xml", "")
gravar("cortado.xml", C1[: len(C1) * 6 // 10])
# The branch as the recipient, the issuer's CNPJ of wrong check digits: the
# party is not registered, the note not posted, the block logged.
gravar("emitente-digitos-errados.xml",
       C1.replace("<CNPJ>98765432000198</CNPJ>", "<CNPJ>11222333000181</CNPJ>")
         .replace("<CNPJ>12345678000195</CNPJ>", "<CNPJ>12345678000196</CNPJ>"))
# The same item twice: it would be posted twice.
_INICIO = C1.index('      <det nItem="1">')
_FIM = C1.index("      </det>\n", _INICIO) + len("      </det>\n")
gravar("item-repetido.xml", C1[:_FIM] + C1[_INICIO:_FIM] + C1[_FIM:])
