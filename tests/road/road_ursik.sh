#!/usr/bin/env bash
# Drives Ursik's window from outside, as a person at the keyboard and the
# mouse does: Kelvane starts Ursik and waits for it to end, so the walk
# inside Kelvane cannot reach it. Started by the walk just before Ursik's
# menu item; ends when Ursik's window is closed, or fails within its time.
#
# usage: road_ursik.sh <output folder> <folder where the file lands> [folder typed]
# With a third argument the folder is typed into "Pasta do Arquivo" as a
# person does; without it the window's own (the program's folder) is kept.
set -u
out=$1
folder=$2
typed=${3:-}
file=$folder/SpedUrsik.txt
tag=ursik${typed:+-pasta}

fail() {
  echo "FALHA: $*" >&2
  shot "$tag-falha"
  # Kelvane waits for Ursik: it goes, so that the walk can tell the failure.
  [ -n "${pid:-}" ] && [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = ursik ] && kill "$pid" 2>/dev/null
  exit 1
}
shot() {
  command -v import >/dev/null 2>&1 && import -display "$DISPLAY" -window root "$out/$1.png" 2>/dev/null
}
# The first visible window whose title matches.
window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1
}

# An error at its start (no database) is shown before the window.
win=""
for ((t = 0; t < 300; t++)); do
  win=$(window '^Ursik - SN')
  [ -n "$win" ] && break
  box=$(window '^(Erro|Aten)')
  if [ -n "$box" ]; then
    pid=$(xdotool getwindowpid "$box")
    fail "o Ursik abriu com a mensagem \"$(xdotool getwindowname "$box")\""
  fi
  sleep 0.1
done
[ -n "$win" ] || fail "a janela do Ursik não abriu"
pid=$(xdotool getwindowpid "$win")
sleep 0.5
xdotool windowactivate --sync "$win" || fail "a janela do Ursik não recebe o foco"
sleep 0.3
# The period opens on the working month Kelvane passes. The company list
# has the focus; Tab reaches the file name, then the folder.
if [ -n "$typed" ]; then
  xdotool key --delay 30 Tab Tab
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$typed"
fi
sleep 0.3
shot "$tag-periodo"
# "Gerar Ursik" sits alone at the window's bottom right corner.
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove --window "$win" $((WIDTH - 45)) $((HEIGHT - 22)) click 1
box=""
for ((t = 0; t < 300; t++)); do
  box=$(window '^(Informa|Erro|Aten)')
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "o Ursik não respondeu a \"Gerar Ursik\""
sleep 0.5
shot "$tag-mensagem"
title=$(xdotool getwindowname "$box")
xdotool windowactivate --sync "$box"
xdotool key Return
[[ $title == Informa* ]] || fail "o Ursik disse \"$title\" (veja $tag-mensagem.png)"
[ -s "$file" ] || fail "o Ursik não gravou $file"
# The window closed as a person closes it; Kelvane goes on.
sleep 0.3
xdotool windowactivate --sync "$win"
xdotool key alt+F4
for ((t = 0; t < 100; t++)); do
  kill -0 "$pid" 2>/dev/null || exit 0
  sleep 0.1
done
fail "o Ursik não fechou"
