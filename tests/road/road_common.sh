# Sourced by the road scripts once "out" (the output folder), "work" (a
# temporary folder of the run) and "fail" are set: the programs a road
# starts are stopped when it ends, on failure as well, and the virtual
# display with its window manager.

# Each program runs as the leader of its own process group: the group goes,
# children included, and nothing else.
pids=()
road_cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -TERM -- "-${pids[i]}" 2>/dev/null || kill -TERM "${pids[i]}" 2>/dev/null
  done
  sleep 0.3
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -KILL -- "-${pids[i]}" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$work"
}
trap road_cleanup EXIT
trap 'exit 1' INT TERM HUP

# A display of its own (Xvfb picks a free number and writes it to the file),
# a home and runtime folder of the run, Qt on X.
road_display() {
  local display
  : >"$work/display"
  setsid Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" >"$out/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  display=$(tr -d '[:space:]' <"$work/display")
  [ -n "$display" ] || fail "o Xvfb não abriu uma tela (veja $out/xvfb.log)"
  export DISPLAY=:$display
  mkdir -p "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"
  export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
}

road_window_manager() {
  setsid openbox >"$out/openbox.log" 2>&1 &
  pids+=($!)
  sleep 0.5
}
