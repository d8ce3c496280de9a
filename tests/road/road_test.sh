#!/usr/bin/env bash
# The road of one posting on the real program: a fresh installation laid out
# by the README's start command (cmake --install, then fiscal-install with the
# supervisor's password), its program replaced by the test build with the walk
# (same sources, same libraries of Dll/), run on a virtual display of its own
# with a window manager. Everything started here is stopped when it ends, on
# failure as well.
#
# usage: road_test.sh <build folder> <kelvane_road> <fiscal-install> <output folder>
set -u
build=$1
road=$2
installer=$3
out=$4

fail() {
  echo "FALHA: $*" >&2
  exit 1
}

for tool in Xvfb openbox pdftotext xdotool; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "o programa $tool não está instalado (bash tools/install-deps.sh instala xvfb, openbox, poppler-utils e xdotool)"
done

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvane-road.XXXXXX") || fail "sem pasta temporária"
. "$(dirname "$0")/road_common.sh"

root=$work/instalacao
first='Inicio#26'
second='Nova#2026'

# The installation, as the README's start command lays it out, with the
# demonstration Brovik database the integration centre reads.
cmake --install "$build" --prefix "$root" >"$out/install.log" 2>&1 || fail "cmake --install (veja $out/install.log)"
# The demonstration Brovik database beside it, for Trindle's "Automação" page.
FISCAL_SUPERVISOR_PASSWORD=$first "$installer" --demo-brovik "$root" >>"$out/install.log" 2>&1 ||
  fail "fiscal-install (veja $out/install.log)"
[ -x "$root/Fiscal/kelvane" ] || fail "a instalação não tem Fiscal/kelvane"
cp "$road" "$root/Fiscal/kelvane" || fail "cópia do programa de teste"
: >"$root/Fiscal/Pgdas.jar"

# The government's withholding services stand-in: the tests' TLS server on
# 127.0.0.1 at a free port, with the test kit's CA and the road company's
# PKCS#12 made at run time; the batches posted are received in turn (the
# first one's consult answers with its Ids accepted, the second one's with
# its event rejected). It is stopped by its process id.
tls_server=$build/tests/support/tls-test-server
[ -x "$tls_server" ] || fail "sem o servidor TLS de teste em $tls_server"
reinf=$work/reinf
setsid "$tls_server" --folder "$reinf" --seconds 900 --cnpj 11222333000181 \
  --route GET /consulta/lotes/2.202403.1234567 events/screens/reinf-consulta-estrada.xml 200 fill \
  --route GET /consulta/lotes/2.202403.7654321 events/screens/reinf-consulta-estrada-rejeitado.xml 200 fill \
  --queue events/withholding/retornoLote-recepcao-v1_00_00.xml 201 \
  --queue events/screens/reinf-recepcao-estrada-2.xml 201 \
  >"$out/tls-server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$reinf/port" ] && break
  sleep 0.1
done
[ -s "$reinf/port" ] || fail "o servidor TLS de teste não abriu (veja $out/tls-server.log)"
tls_port=$(tr -d '[:space:]' <"$reinf/port")
# The company's certificate added to the installation's store by the install
# tool, its password typed on its input.
printf '%s\n' 'Senha#Teste-123' | "$installer" --certificado "$reinf/empresa.pfx" "$root" >>"$out/install.log" 2>&1 ||
  fail "fiscal-install --certificado (veja $out/install.log)"
# The restricted-production hosts and the CA in the library's settings.
sed -i -e "s|^HostHomologacao1=.*|HostHomologacao1=127.0.0.1:$tls_port|" \
  -e "s|^HostHomologacao2=.*|HostHomologacao2=127.0.0.1:$tls_port|" \
  -e "s|^ArquivoCA=.*|ArquivoCA=$reinf/ca.pem|" "$root/ZoltuFiscal/Quillon.ini" ||
  fail "as configurações do EFD-Reinf"

road_display

# The printer of the road: a raw job sent with lp is kept as a file of the
# output folder (impressora-N.prn, with its arguments in .args).
mkdir -p "$work/bin"
cat >"$work/bin/lp" <<'EOF'
#!/usr/bin/env bash
n=1
while [ -e "$KELVANE_ROAD_OUTPUT/impressora-$n.prn" ]; do n=$((n + 1)); done
cat >"$KELVANE_ROAD_OUTPUT/impressora-$n.prn"
printf '%s\n' "$*" >"$KELVANE_ROAD_OUTPUT/impressora-$n.args"
EOF
chmod +x "$work/bin/lp"
# The Java runtime of the road: the PGDAS-D program's arguments, one a line,
# kept in the output folder (pgdas.args).
cat >"$work/bin/java" <<'EOF'
#!/usr/bin/env bash
printf '%s\n' "$@" >"$KELVANE_ROAD_OUTPUT/pgdas.args.part"
mv "$KELVANE_ROAD_OUTPUT/pgdas.args.part" "$KELVANE_ROAD_OUTPUT/pgdas.args"
EOF
chmod +x "$work/bin/java"
export PATH=$work/bin:$PATH

road_window_manager

# The walk.
cd "$root/Fiscal" || fail "sem a pasta Fiscal"
FISCAL_SUPERVISOR_PASSWORD=$first KELVANE_ROAD_NEW_PASSWORD=$second KELVANE_ROAD_OUTPUT=$out \
  setsid ./kelvane >"$out/kelvane.log" 2>&1 &
program=$!
pids+=("$program")
limit=450
for ((t = 0; t < limit * 10; t++)); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program" 2>/dev/null; then
  cat "$out/kelvane.log" >&2
  fail "o programa não terminou em ${limit}s (imagens em $out)"
fi
wait "$program"
code=$?
if [ -f "$out/falha.txt" ]; then
  cat "$out/falha.txt" >&2
  fail "o caminho parou (imagens em $out)"
fi
[ -f "$out/caminho-completo" ] || { cat "$out/kelvane.log" >&2; fail "o programa terminou (código $code) antes do fim do caminho"; }
[ "$code" -eq 0 ] || { cat "$out/kelvane.log" >&2; fail "o programa terminou com o código $code"; }
echo "Caminho completo; imagens em $out"
