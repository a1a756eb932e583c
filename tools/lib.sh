# Shared by the project's scripts; sourced, never run on its own.

# The Wine environment the Windows build runs in: the Chinese locale (ANSI code page 936), the
# prefix given (or the project's own), no debug chatter, and neither Mono nor Gecko asked for.
# Values already in the environment win, except the prefix when one is given.
brisel_wine_environment() {
  export WINEPREFIX="${1:-${WINEPREFIX:-${HOME:-/root}/.wine-brisel}}"
  export LC_ALL="${BRISEL_WINE_LOCALE:-zh_CN.UTF-8}"
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
}

# Starts a virtual display (Xvfb) on the first free number from the one given, waits until it
# takes connections, and exports DISPLAY; its process id is left in BRISEL_XVFB_PID.
brisel_start_xvfb() {
  local display="${1:-99}"
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  # -noreset: the server must not reset (and refuse connections) whenever its last client leaves.
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  BRISEL_XVFB_PID=$!
  export DISPLAY=":$display"
  for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
}
