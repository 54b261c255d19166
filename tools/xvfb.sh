# Sourced by test.sh, bench.sh and the black-box scripts. launch_xvfb starts a private Xvfb on a
# free display and exports DISPLAY; start_xvfb also stops it when the calling script exits.
xvfb_pid=""
stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  return 0
}
launch_xvfb() {
  local ready log n=""
  ready="$(mktemp)"
  log="$(mktemp)"
  # The server picks the display itself and writes its number once it takes connections, so
  # scripts started side by side never share or steal a display.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$ready" >"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 300); do
    # read succeeds only on a whole line: the number is complete.
    read -r n <"$ready" && [[ "$n" =~ ^[0-9]+$ ]] && break
    n=""
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$ready"
  if [ -n "$n" ]; then
    rm -f "$log"
    export DISPLAY=":$n"
    return 0
  fi
  stop_xvfb
  echo "could not start Xvfb:" >&2
  cat "$log" >&2
  rm -f "$log"
  return 1
}
start_xvfb() {
  trap stop_xvfb EXIT
  launch_xvfb
}
