#!/usr/bin/env bash
# Drives Trindle's window from outside, as a person at the keyboard and the
# mouse does: Trindle is a program of its own that Kelvane starts without
# waiting, so the walk inside Kelvane cannot reach its widgets. Started by
# the walk just before the menu item "Importar NFS-e"; ends when Trindle's
# window has gone, or fails within its time.
#
# usage: road_trindle.sh <output folder> importar|nfcom|pojuca|simoes|conquista|automacao <folder of the XML files> <VrkTrindle.ini>
#   importar: the branch and the default service chosen, the folder opened in the tree by
#             typing its names, "Todas" checked, "Importar Notas"; the run
#             has ended normally when Trindle writes its VrkTrindle.ini and
#             tells what it did in a box titled "Informação", which is
#             answered; then the window is closed. On a new database the
#             same click makes the table IBGE first.
#   automacao: the same as importar after the "Automação" page and its
#             "Importar [ NFS-e ]" were chosen, which connect Trindle to the
#             Brovik database.
#   nfcom:    the same on the provided tab after "Importar [NFS-e Modelo 62]"
#             was chosen on the Fiscal page.
#   sped:     road_trindle.sh <output folder> sped <SPED file>: the page
#             "Sped Fiscal", the branch and the first cost centre chosen,
#             "Arquivo Sped", the file's path typed into the open dialog; the
#             message "Importados com sucesso" (a box titled "Informação")
#             answered, then the window is closed.
#   pojuca:   the same as importar with "Pojuca" chosen in "Layout dos
#             Municipios"; simoes and conquista the same with "Simões Filho"
#             and "Vitória da Conquista".
set -u
out=$1
mode=$2
# The screenshots keep the name the driver was started with.
label=$2
folder=${3:-}
ini=${4:-}
title='^Tarvel Zorezovo - Importação de NFS-e$'

fail() {
  echo "FALHA: $*" >&2
  shot "trindle-$label-falha"
  # Kelvane does not wait for Trindle: a Trindle left behind goes.
  [ -n "${pid:-}" ] && [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = ZoltuTrindle ] && kill "$pid" 2>/dev/null
  exit 1
}
shot() {
  command -v import >/dev/null 2>&1 && import -display "$DISPLAY" -window root "$out/$1.png" 2>/dev/null
}
# The first visible window whose title matches.
window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1
}
# A message box of Trindle's (its title), or nothing.
trindleBox() {
  local b
  for b in $(xdotool search --onlyvisible --name '^(Informação|Erro|Atenção!?)$' 2>/dev/null); do
    if [ "$(xdotool getwindowpid "$b" 2>/dev/null)" = "$pid" ]; then
      echo "$b"
      return
    fi
  done
}
answer() {
  xdotool windowactivate --sync "$1" 2>/dev/null
  sleep 0.2
  xdotool key Return
}
gone() {
  local t
  for ((t = 0; t < ${1}0; t++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    [ "$(cat /proc/"$pid"/stat 2>/dev/null | cut -d' ' -f3)" = Z ] && return 0
    sleep 0.1
  done
  return 1
}

win=""
for ((t = 0; t < 300; t++)); do
  win=$(window "$title")
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "a janela do Trindle não abriu"
pid=$(xdotool getwindowpid "$win")
# The window fills its lists from the database once shown.
for ((t = 0; t < 50; t++)); do
  box=$(trindleBox)
  [ -n "$box" ] && fail "o Trindle abriu com a mensagem \"$(xdotool getwindowname "$box")\""
  sleep 0.1
done
xdotool windowactivate --sync "$win" || fail "a janela do Trindle não recebe o foco"
sleep 0.3
# Where the widgets lie in the window (its layout has a fixed size): the
# branch's and the default service's lists, the folder tree's first row, "Todas" and
# "Importar Notas" at the bottom; the NFCom item of the Fiscal page and the
# provided tab; the items "Pojuca", "Simões Filho" and "Vitória da
# Conquista" of the layouts.
eval "$(xdotool getwindowgeometry --shell "$win")"
click() {
  xdotool mousemove --window "$win" "$1" "$2" click 1
  sleep 0.4
}
importar() { click $((WIDTH - 259)) $((HEIGHT - 18)); }

# The "Automação" page and its NFS-e item: Trindle connects to the Brovik
# database and loads its lists again.
case $mode in
automacao*)
  click 726 19
  click 704 55
  for ((t = 0; t < 30; t++)); do
    box=$(trindleBox)
    [ -n "$box" ] && fail "a página Automação mostrou a mensagem \"$(xdotool getwindowname "$box")\""
    sleep 0.1
  done
  shot "trindle-$label-pagina"
  mode=importar
  ;;
esac

case $mode in
importar | nfcom | pojuca | simoes | conquista)
  [ -d "$folder" ] || fail "a pasta $folder não existe"
  before=$(stat -c %y "$ini" 2>/dev/null || echo none)
  # The kind first: choosing it loads the default services anew.
  if [ "$mode" = nfcom ]; then
    click 705 122
    sleep 0.5
  fi
  # The branch (the list opens empty unless the settings name it) and the
  # first service: each list's first item.
  for list in 116 159; do
    click 167 "$list"
    xdotool key Down Return
    sleep 0.5
  done
  [ "$mode" = nfcom ] && click 413 276
  [ "$mode" = pojuca ] && click 530 84
  [ "$mode" = simoes ] && click 371 84
  [ "$mode" = conquista ] && click 371 106
  # The tree: its root, then each folder of the path typed as a person
  # finds it (the list searches what is typed) and opened with Right.
  click 38 298
  xdotool key Home
  sleep 0.3
  IFS=/ read -r -a parts <<<"${folder#/}"
  for part in "${parts[@]}"; do
    [ -n "$part" ] || continue
    xdotool type --delay 15 "$part"
    sleep 0.6
    # The tree reads a folder's children after it opens.
    xdotool key Right
    sleep 2
  done
  # Every file of the folder checked.
  click 14 607
  shot "trindle-$label-escolhas"
  importar
  # A run that ended normally writes VrkTrindle.ini, then says what it did
  # in a box titled "Informação"; a box before the file is written is an
  # error, a stop or the log's notice.
  done=""
  for ((t = 0; t < 900; t++)); do
    box=$(trindleBox)
    if [ -n "$box" ]; then
      sleep 0.3
      now=$(stat -c %y "$ini" 2>/dev/null || echo none)
      if [ "$now" = "$before" ] || [ "$(xdotool getwindowname "$box")" != "Informação" ]; then
        shot "trindle-$label-mensagem"
        fail "o Trindle disse \"$(xdotool getwindowname "$box")\" (veja trindle-$label-mensagem.png)"
      fi
      shot "trindle-$label-resumo"
      answer "$box"
      done=yes
      break
    fi
    sleep 0.1
  done
  [ -n "$done" ] || fail "o Trindle não terminou a importação"
  sleep 0.5
  shot "trindle-$label-fim"
  xdotool windowactivate --sync "$win"
  xdotool key alt+F4
  gone 10 || fail "o Trindle não fechou"
  exit 0
  ;;
sped)
  [ -f "$folder" ] || fail "o arquivo $folder não existe"
  # The "Fiscal" system page (the file goes to the fiscal database, and an
  # earlier run may have left the Automação page chosen), then the page
  # "Sped Fiscal" of the document tabs.
  click 800 19
  sleep 1
  box=$(trindleBox)
  [ -n "$box" ] && fail "a página Fiscal mostrou a mensagem \"$(xdotool getwindowname "$box")\""
  click 580 276
  # The branch and the first cost centre, each list's first item.
  for list in 116 202; do
    click 167 "$list"
    xdotool key Down Return
    sleep 0.5
  done
  shot "trindle-$label-pagina"
  # "Arquivo Sped", then the file's path typed into the dialog.
  click 67 336
  dialog=""
  for ((t = 0; t < 50; t++)); do
    dialog=$(window '^Arquivo Sped$')
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "o diálogo do arquivo Sped não abriu"
  xdotool windowactivate --sync "$dialog"
  sleep 0.3
  xdotool type --delay 15 "$folder"
  xdotool key Return
  box=""
  for ((t = 0; t < 300; t++)); do
    box=$(trindleBox)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "o Trindle não terminou a importação do Sped"
  sleep 0.3
  shot "trindle-$label-mensagem"
  [ "$(xdotool getwindowname "$box")" = "Informação" ] ||
    fail "o Trindle disse \"$(xdotool getwindowname "$box")\" (veja trindle-$label-mensagem.png)"
  answer "$box"
  sleep 0.5
  # "Erro ao importar algumas notas" is an information too: the list of the
  # documents not imported must stay empty.
  click 305 304
  shot "trindle-$label-fim"
  xdotool windowactivate --sync "$win"
  xdotool key alt+F4
  gone 10 || fail "o Trindle não fechou"
  exit 0
  ;;
*)
  fail "modo desconhecido: $mode"
  ;;
esac
