# Sourced by the test and benchmark commands: when no display is given,
# starts an Xvfb on the first free display from $1 on, exports DISPLAY and
# leaves its pid in xvfb_pid for the caller to stop.
start_xvfb_unless_display() {
  xvfb_pid=
  [ -n "${DISPLAY:-}" ] && return 0
  for n in $(seq "$1" $(($1 + 30))); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  done
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}
