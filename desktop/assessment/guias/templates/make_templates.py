# Writes the payment-document templates of every kind and option into this folder:
#   python3 make_templates.py
import os
OUT = os.path.dirname(os.path.abspath(__file__))
M = 'mask ",0.00" align right'

def box(els, x, y, w, h, label, content=None, size=6):
    els.append(f'  box {x} {y} {w} {h}')
    if label:
        els.append(f'  text {x+1} {y+0.5} {w-2} 3.5 "{label}" size {size}')
    if content:
        els.append(f'  {content[0]} {x+1} {y+4} {w-2} {min(h-4.5, 5)} {content[1]}')

def header(title, continuo):
    first = (f'# {title} on continuous forms: one copy a document, one after the other.' if continuo
             else f'# {title}: one document a page, two copies.')
    band = 'band detail 136 event UpdateParams' if continuo else 'band detail 277 newpage event UpdateParams'
    return [first, f'report "{title}"', 'page A4', 'margins 10 10 10 10', 'font "DejaVu Sans" 8',
            'master memGuia', '', band]

def right_column(els, x0, y, w, rows):
    for label, content in rows:
        box(els, x0, y, w, 10, label, content)
        y += 10
    return y

def copies(build, continuo):
    els = []
    if continuo:
        build(els, 0)
        return els
    for i, via in enumerate(['1ª VIA - CONTRIBUINTE', '2ª VIA - BANCO']):
        y0 = i * 140
        build(els, y0)
        els.append(f'  text 0 {y0+125} 190 4 "{via}" size 6 align right')
    els.append('  line 0 136 190 136 width 0.1')
    els.append('  text 0 136.5 190 3 "corte aqui" size 5 align center italic')
    return els

def common_left(els, y, h):
    # identification of the tax, the period and the user's notes
    box(els, 0, y, 120, 12, 'IMPOSTO / RECEITA', None)
    els.append(f'  field 1 {y+4} 58 7 plImposto.IM_DESCRICAO bold')
    els.append(f'  field 60 {y+4} 59 7 memGuia.Re_descricao')
    box(els, 0, y+12, 120, 10, 'PERÍODO', None)
    els.append(f'  var 1 {y+16} 20 5 ExercicioOnCalc mask "mm/yyyy"')
    els.append(f'  text 22 {y+16} 18 5 "Sub-período:"')
    els.append(f'  field 40 {y+16} 6 5 memGuia.Periodo')
    els.append(f'  field 50 {y+16} 20 5 memGuia.datainicial')
    els.append(f'  text 70 {y+16} 4 5 "a"')
    els.append(f'  field 74 {y+16} 20 5 memGuia.datafinal')
    els.append(f'  text 95 {y+16} 12 5 "Parcela:"')
    els.append(f'  field 108 {y+16} 10 5 memGuia.Parcela')
    box(els, 0, y+22, 120, h-22, 'OBSERVAÇÕES', None)
    for k in range(4):
        els.append(f'  field 1 {y+25.5+k*4} 118 4 memGuia.observacao{k+1}')
    yy = y + 25.5 + 4*4 + 0.5
    els.append(f'  text 1 {yy} 20 4 "Valor 3:" size 7')
    els.append(f'  field 14 {yy} 22 4 memGuia.valor3 {M} size 7')
    els.append(f'  text 40 {yy} 20 4 "Valor 4:" size 7')
    els.append(f'  field 53 {yy} 22 4 memGuia.valor4 {M} size 7')
    els.append(f'  text 79 {yy} 20 4 "Valor 5:" size 7')
    els.append(f'  field 92 {yy} 22 4 memGuia.valor5 {M} size 7')
    els.append(f'  text 1 {yy+4.5} 12 4 "Data:" size 7')
    els.append(f'  field 14 {yy+4.5} 22 4 memGuia.data1 size 7')
    els.append(f'  text 40 {yy+4.5} 25 4 "Emitido em:" size 7')
    els.append(f'  var 60 {yy+4.5} 22 4 ppVariable1Calc size 7')

def darf(els, y0, simples):
    box(els, 0, y0, 120, 24, None)
    els.append(f'  text 2 {y0+1} 116 5 "MINISTÉRIO DA FAZENDA" bold size 9')
    els.append(f'  text 2 {y0+6} 116 4 "SECRETARIA DA RECEITA FEDERAL DO BRASIL" size 7')
    els.append(f'  text 2 {y0+10} 116 4 "Documento de Arrecadação de Receitas Federais" size 7')
    name = 'DARF - SIMPLES' if simples else 'DARF'
    els.append(f'  text 2 {y0+15} 116 8 "{name}" bold size 16')
    box(els, 0, y0+24, 120, 16, '01 NOME / TELEFONE', ('field', 'def_plEmpresa.REM_NOMERAZAO bold'))
    els.append(f'  field 1 {y0+33} 90 5 def_plEmpresa.RFL_NOME')
    els.append(f'  field 92 {y0+33} 27 5 def_plEmpresa.RFL_TEL')
    common_left(els, y0+40, 64)
    if simples:
        rows = [('02 PERÍODO DE APURAÇÃO', ('field', 'memGuia.Final_Mes mask "dd/mm/yyyy" align right')),
                ('03 NÚMERO DO CNPJ', ('field', 'def_plEmpresa.RFL_CGC align right')),
                ('04 CÓDIGO DA RECEITA', ('field', 'memGuia.Id_Receita align right bold')),
                ('05 RECEITA BRUTA ACUMULADA', ('field', f'plAcumulado.ACUMULA_SIMPLES {M}')),
                ('06 PERCENTUAL', ('field', 'plAcumulado.ALIQ mask "0.00" align right')),
                ('07 VALOR DO PRINCIPAL', ('var', f'PrincipalCalc {M}')),
                ('08 VALOR DA MULTA', ('field', f'memGuia.valor1 {M}')),
                ('09 VALOR DOS JUROS E/OU ENCARGOS', ('field', f'memGuia.valor2 {M}')),
                ('10 VALOR TOTAL', ('field', f'memGuia.ValorTotal {M} bold'))]
    else:
        rows = [('02 PERÍODO DE APURAÇÃO', ('field', 'memGuia.Final_Mes mask "dd/mm/yyyy" align right')),
                ('03 NÚMERO DO CPF OU CNPJ', ('field', 'def_plEmpresa.RFL_CGC align right')),
                ('04 CÓDIGO DA RECEITA', ('field', 'memGuia.Id_Receita align right bold')),
                ('05 NÚMERO DE REFERÊNCIA', ('field', 'memGuia.Cota align right')),
                ('06 DATA DE VENCIMENTO', ('var', 'VencimentoCalc align right')),
                ('07 VALOR DO PRINCIPAL', ('var', f'PrincipalCalc {M}')),
                ('08 VALOR DA MULTA', ('field', f'memGuia.valor1 {M}')),
                ('09 VALOR DOS JUROS E/OU ENCARGOS DL - 1.025/69', ('field', f'memGuia.valor2 {M}')),
                ('10 VALOR TOTAL', ('field', f'memGuia.ValorTotal {M} bold'))]
    y = right_column(els, 120, y0, 70, rows)
    box(els, 120, y, 70, 14, '11 AUTENTICAÇÃO BANCÁRIA (Somente nas 1ª e 2ª vias)')
    if simples:
        els.append(f'  text 0 {y0+105} 25 4 "Vencimento:" size 7')
        els.append(f'  var 18 {y0+105} 22 4 VencimentoCalc size 7')
    else:
        els.append(f'  text 0 {y0+105} 40 4 "Valor mínimo para DARF:" size 7')
        els.append(f'  field 32 {y0+105} 18 4 memGuia.Minimo {M} size 7')
        els.append(f'  text 55 {y0+105} 30 4 "Valor acumulado:" size 7')
        els.append(f'  field 80 {y0+105} 22 4 plAcumulado.AP_VALOR {M} size 7')

def dae(els, y0):
    box(els, 0, y0, 190, 16, None)
    els.append(f'  text 2 {y0+1} 120 5 "GOVERNO DO ESTADO - SECRETARIA DA FAZENDA" bold size 9')
    els.append(f'  text 2 {y0+7} 120 8 "DAE - DOCUMENTO DE ARRECADAÇÃO ESTADUAL" bold size 12')
    els.append(f'  field 125 {y0+2} 63 5 def_plEmpresa.RUF_DESCRICAO align right')
    box(els, 0, y0+16, 120, 12, 'NOME OU RAZÃO SOCIAL', ('field', 'def_plEmpresa.REM_NOMERAZAO bold'))
    box(els, 0, y0+28, 120, 10, 'ENDEREÇO / MUNICÍPIO / UF', ('field', 'def_plEmpresa.RFL_ENDERECO'))
    els.append(f'  field 70 {y0+32} 35 5 def_plEmpresa.RMU_DESCRICAO')
    els.append(f'  field 108 {y0+32} 10 5 def_plEmpresa.RID_UF')
    common_left(els, y0+38, 54)
    # SIMBAHIA figures of the branch
    box(els, 0, y0+92, 120, 20, 'INFORMAÇÕES COMPLEMENTARES (SIMBAHIA)', None)
    info = [('Receita bruta:', 'memGuia.Receita_Bruta'), ('Compras acumuladas:', 'memGuia.Compra_Aquis_Acumulada'),
            ('Dedução emprego:', 'memGuia.Deducao_Emprego'), ('Imposto devido:', 'memGuia.Imposto_Devido')]
    for k, (label, f) in enumerate(info):
        xx = 1 + (k % 2) * 60
        yy = y0 + 96 + (k // 2) * 4.5
        els.append(f'  text {xx} {yy} 28 4 "{label}" size 7')
        els.append(f'  field {xx+28} {yy} 28 4 {f} {M} size 7')
    els.append(f'  text 1 {y0+105} 28 4 "Alíquota:" size 7')
    els.append(f'  field 29 {y0+105} 28 4 memGuia.Aliquota mask "0.00" align right size 7')
    els.append(f'  text 61 {y0+105} 28 4 "Soma das filiais:" size 7')
    els.append(f'  field 89 {y0+105} 28 4 plApuracao.AP_AGRUPADO {M} size 7')
    rows = [('1 CÓDIGO DA RECEITA', ('field', 'memGuia.Id_Receita align right bold')),
            ('2 INSCRIÇÃO ESTADUAL', ('field', 'def_plEmpresa.RFL_INSCRICAOESTADUAL align right')),
            ('3 CNPJ / CPF', ('field', 'def_plEmpresa.RFL_CGC align right')),
            ('4 REFERÊNCIA (MÊS/ANO)', ('var', 'ExercicioOnCalc mask "mm/yyyy" align right')),
            ('5 DATA DE VENCIMENTO', ('var', 'VencimentoCalc align right')),
            ('6 VALOR PRINCIPAL', ('var', f'PrincipalCalc {M}')),
            ('7 ACRÉSCIMO MORATÓRIO / MULTA', ('field', f'memGuia.valor1 {M}')),
            ('8 JUROS / ENCARGOS', ('field', f'memGuia.valor2 {M}')),
            ('9 TOTAL A RECOLHER', ('field', f'memGuia.ValorTotal {M} bold'))]
    y = right_column(els, 120, y0+16, 70, rows)
    box(els, 120, y, 70, 14, 'AUTENTICAÇÃO MECÂNICA')

def dam(els, y0):
    box(els, 0, y0, 190, 16, None)
    els.append(f'  text 2 {y0+1} 40 5 "PREFEITURA MUNICIPAL DE" bold size 9')
    els.append(f'  field 45 {y0+1} 80 5 def_plEmpresa.RMU_DESCRICAO bold size 9')
    els.append(f'  text 2 {y0+7} 120 8 "DAM - DOCUMENTO DE ARRECADAÇÃO MUNICIPAL" bold size 12')
    box(els, 0, y0+16, 120, 12, 'CONTRIBUINTE', ('field', 'def_plEmpresa.REM_NOMERAZAO bold'))
    box(els, 0, y0+28, 120, 10, 'ENDEREÇO', ('field', 'def_plEmpresa.RFL_ENDERECO'))
    els.append(f'  field 80 {y0+32} 39 5 def_plEmpresa.RFL_BAIRRO')
    common_left(els, y0+38, 70)
    rows = [('CÓDIGO DA RECEITA', ('field', 'memGuia.Id_Receita align right bold')),
            ('INSCRIÇÃO MUNICIPAL', ('field', 'def_plEmpresa.RFL_INSCRICAOMUNICIPAL align right')),
            ('CNPJ / CPF', ('field', 'def_plEmpresa.RFL_CGC align right')),
            ('COMPETÊNCIA', ('var', 'ExercicioOnCalc mask "mm/yyyy" align right')),
            ('VENCIMENTO', ('var', 'VencimentoCalc align right')),
            ('VALOR PRINCIPAL', ('var', f'PrincipalCalc {M}')),
            ('MULTA', ('field', f'memGuia.valor1 {M}')),
            ('JUROS / ENCARGOS', ('field', f'memGuia.valor2 {M}')),
            ('VALOR TOTAL', ('field', f'memGuia.ValorTotal {M} bold'))]
    y = right_column(els, 120, y0+16, 70, rows)
    box(els, 120, y, 70, 14, 'AUTENTICAÇÃO MECÂNICA')


def write(name, title, builder, continuo, zerado):
    lines = header(title, continuo) + copies(builder, continuo)
    if zerado:
        # "Imprimir sem Valor Final": the total box stays blank for the hand.
        lines = [l for l in lines if 'memGuia.ValorTotal' not in l]
    with open(os.path.join(OUT, name), 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')

KINDS = [('Dae', 'DAE', dae), ('Darf', 'DARF', lambda e, y: darf(e, y, False)),
         ('Darf_simples', 'DARF - SIMPLES', lambda e, y: darf(e, y, True)), ('Dam', 'DAM', dam)]
for base, title, builder in KINDS:
    for continuo in (False, True):
        for zerado in (False, True):
            for periodo in (False, True):
                for parcela in ((False, True) if base == 'Darf' else (False,)):
                    name = base + ('_continuo' if continuo else '') + ('_zerado' if zerado else '') \
                        + ('_periodo' if periodo else '') + ('Parcela' if parcela else '') + '.rtm'
                    write(name, title, builder, continuo, zerado)
