#!/usr/bin/env bash
# The road of the payroll-events screen on the real library, as the payroll
# product calls it: a fresh installation (cmake --install, then fiscal-install),
# a payroll database made by the payroll script with its seed, the tests' TLS
# server on 127.0.0.1 standing in for the government's payroll services (it
# also makes the company's PKCS#12), the library's settings pointed at it, the
# company's certificate added to the installation's store, and the test host
# (Modulo 0) started on a virtual display with a window manager. The walk
# drives the screen from outside with xdotool; the script then reads the
# database. Screenshots go to the output folder. Everything started here is
# stopped when it ends, on failure as well.
#
# usage: road_quillon.sh <build folder> <fiscal-install> <quillon_host> <output folder>
set -u
build=$1
installer=$2
host=$3
out=$4

shot() {
  import -display "$DISPLAY" -window root "$out/$1.png" 2>/dev/null
}
fail() {
  echo "FALHA: $*" >&2
  [ -n "${DISPLAY:-}" ] && shot folha-falha
  exit 1
}

for tool in Xvfb openbox xdotool import isql-fb openssl; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "o programa $tool não está instalado (bash tools/install-deps.sh instala xvfb, openbox, xdotool e imagemagick)"
done

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillon-road.XXXXXX") || fail "sem pasta temporária"
. "$(dirname "$0")/road_common.sh"

root=$work/instalacao
cmake --install "$build" --prefix "$root" >"$out/install.log" 2>&1 || fail "cmake --install (veja $out/install.log)"
FISCAL_SUPERVISOR_PASSWORD='Inicio#26' "$installer" "$root" >>"$out/install.log" 2>&1 ||
  fail "fiscal-install (veja $out/install.log)"
library=$root/Dll/libQuillon.so
[ -f "$library" ] || fail "a instalação não tem Dll/libQuillon.so"

# The payroll product's database and its settings file.
database=$work/folha/FOLHA.FDB
mkdir -p "$work/folha"
"$host" --criar-banco-folha "$database" --semente >"$out/banco-folha.log" 2>&1 ||
  fail "quillon_host --criar-banco-folha (veja $out/banco-folha.log)"
# The branch's row starts in production, so that the choice below is what
# puts it in the restricted environment.
FIREBIRD=$root/Dll/firebird isql-fb -q -user SYSDBA "$database" >>"$out/banco-folha.log" 2>&1 <<'SQL' ||
update CONFIGQUILLON set WEB_SERVICE = 0 where ID_EMPRESA = 1 and ID_FILIAL = 1;
commit;
SQL
  fail "o ambiente inicial da filial (veja $out/banco-folha.log)"
mkdir -p "$root/ZoltuFolha"
printf 'MultiAliasWeb=0\r\nDiretorioMagneticos=\r\n' >"$root/ZoltuFolha/Folha.ini"

# The payroll services' stand-in on a free port of 127.0.0.1, with the test
# kit's CA and the company's PKCS#12 made at run time.
tls_server=$build/tests/support/tls-test-server
[ -x "$tls_server" ] || fail "sem o servidor TLS de teste em $tls_server"
esocial=$work/esocial
setsid "$tls_server" --folder "$esocial" --seconds 900 --cnpj 11222333000181 \
  --route POST /servicos/empregador/enviarloteeventos/WsEnviarLoteEventos.svc events/soap/envio-lote.xml 200 \
  --route POST /servicos/empregador/consultarloteeventos/WsConsultarLoteEventos.svc events/soap/consulta-lote.xml 200 \
  >"$out/tls-server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$esocial/port" ] && break
  sleep 0.1
done
[ -s "$esocial/port" ] || fail "o servidor TLS de teste não abriu (veja $out/tls-server.log)"
tls_port=$(tr -d '[:space:]' <"$esocial/port")
printf '%s\n' 'Senha#Teste-123' | "$installer" --certificado "$esocial/empresa.pfx" "$root" >>"$out/install.log" 2>&1 ||
  fail "fiscal-install --certificado (veja $out/install.log)"
ini=$root/ZoltuFiscal/Quillon.ini
sed -i -e "s|^ArquivoCA=.*|ArquivoCA=$esocial/ca.pem|" "$ini" || fail "as configurações da biblioteca"
# The serial number of the store's certificate, as the picker lists it.
serial=$(openssl pkcs12 -in "$esocial/empresa.pfx" -passin pass:'Senha#Teste-123' -nokeys -clcerts 2>/dev/null |
  openssl x509 -noout -serial | sed 's/^serial=//')
[ -n "$serial" ] || fail "sem o número de série do certificado da empresa"

road_display
road_window_manager

# The payroll product's call: company 1, branch 1, November 2026.
setsid "$host" "$library" 0 "" "$database" 2026-11-01 >"$out/host.out" 2>"$out/host.err" &
program=$!
pids+=("$program")

window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1
}
wait_window() {
  local w="" t
  for ((t = 0; t < 300; t++)); do
    w=$(window "$1")
    [ -n "$w" ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  echo "$w"
}
# A click at a point of the window (x, y from its top left corner).
click() {
  xdotool mousemove --window "$win" "$1" "$2" click 1
  sleep 0.4
}

win=$(wait_window '^Gerador Quillon Zoltu Zorezovo$')
[ -n "$win" ] || fail "a tela da folha não abriu ($(cat "$out/host.out" "$out/host.err" 2>/dev/null | tr '\n' ' '))"
sleep 0.8
xdotool windowactivate --sync "$win" >/dev/null 2>&1
sleep 0.3
shot folha-aberta

# The certificate page: the serial number emptied (the path and password
# open), the file's password typed, then the store's certificate picked.
click 607 73
shot folha-certificado
click 692 280
xdotool key --delay 30 ctrl+a BackSpace
sleep 0.3
click 709 336
xdotool type --delay 20 'Pfx#Estrada-1'
sleep 0.3
click 856 280
picker=$(wait_window '^Selecionar Certificado$')
[ -n "$picker" ] || fail "o seletor de certificados não abriu"
sleep 0.5
shot folha-seletor
xdotool windowactivate --sync "$picker" >/dev/null 2>&1
xdotool key Return
for ((t = 0; t < 50; t++)); do
  [ -z "$(window '^Selecionar Certificado$')" ] && break
  sleep 0.1
done
[ -z "$(window '^Selecionar Certificado$')" ] || fail "o seletor de certificados não fechou"
sleep 0.4
shot folha-certificado-escolhido

# The environment: HOMOLOGAÇÃO, the second of the WebService page's list.
click 742 73
click 800 105
xdotool key End Return
sleep 0.4
shot folha-webservice

# "Salvar Config" on the first page: the screen closes and the host returns.
click 487 73
click 673 269
for ((t = 0; t < 200; t++)); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "a tela não fechou depois de \"Salvar Config\""
wait "$program"
code=$?
[ "$code" -eq 0 ] || fail "o quillon_host terminou com o código $code ($(cat "$out/host.err"))"
expected=$(printf '2\nSistema vai fechar para atualizar as configurações\nConfigurações Gravadas...')
[ "$(cat "$out/host.out")" = "$expected" ] || fail "mensagens da tela: $(cat "$out/host.out" | tr '\n' '|')"

# The branch's settings row as the database keeps it.
FIREBIRD=$root/Dll/firebird isql-fb -q -user SYSDBA "$database" >"$out/configquillon.txt" 2>&1 <<'SQL' ||
set list on;
select CERT_NUM_SERIE, CERT_CAMINHO, SENHA, WEB_SERVICE from CONFIGQUILLON where ID_EMPRESA = 1 and ID_FILIAL = 1;
select count(*) as LINHAS from CONFIGQUILLON;
SQL
  fail "a leitura de CONFIGQUILLON (veja $out/configquillon.txt)"
value() {
  sed -n "s/^$1 *//p" "$out/configquillon.txt" | head -1 | tr -d '[:space:]'
}
[ "$(value LINHAS)" = 1 ] || fail "CONFIGQUILLON tem $(value LINHAS) linhas (veja $out/configquillon.txt)"
[ "$(value CERT_NUM_SERIE)" = "$serial" ] ||
  fail "número de série gravado \"$(value CERT_NUM_SERIE)\", esperado \"$serial\""
[ "$(value WEB_SERVICE)" = 1 ] || fail "ambiente gravado \"$(value WEB_SERVICE)\""
senha=$(value SENHA)
[ -n "$senha" ] && [ "$senha" != 'Pfx#Estrada-1' ] && ! grep -q 'Pfx#Estrada-1' "$out/configquillon.txt" ||
  fail "a senha do certificado não foi gravada cifrada"
echo "Caminho da folha completo; imagens em $out"
