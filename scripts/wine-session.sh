# Sourced by the scripts that run many Windows programs one after another (tests, benchmark,
# pictures, the main job). Wine's server ends as soon as its last program does (Debian's
# wrapper starts it with -p0), and a program that starts in that moment loses its connection:
# "wine client error: ... Connection reset by peer", or a crash on its way out. One persistent
# server in the build's own prefix for the whole script run leaves no such moment; it is
# stopped when the script ends, however it ends (failure, Ctrl-C).
#
#   wine_session_start BUILD_DIR

wine_session_stop() {
  if [ -n "${wine_session_owner_file:-}" ]; then
    "$wine_session_build/wine-run" wineserver -k >/dev/null 2>&1 || true
    rm -f "$wine_session_owner_file"
    wine_session_owner_file=""
  fi
}

wine_session_start() {
  wine_session_build="$1"
  local owner_file="$wine_session_build/wineserver.session" owner
  # Another script run on this build holds a server already (say run.sh while the tests run):
  # share it, and leave stopping it to that run.
  owner="$(cat "$owner_file" 2>/dev/null || true)"
  if [ -n "$owner" ] && [ "$owner" != "$$" ] && kill -0 "$owner" 2>/dev/null; then return 0; fi
  # The prefix and the display are made first (a first run makes the prefix with a server of
  # its own and waits for it to end); then no server may be running when the persistent one
  # starts, or it refuses to.
  "$wine_session_build/wine-run" cmd /c exit 0 >/dev/null 2>&1 || true
  local try
  for try in 1 2 3 4 5; do
    "$wine_session_build/wine-run" wineserver -w >/dev/null 2>&1 || true
    if "$wine_session_build/wine-run" wineserver -p >/dev/null 2>&1; then
      # Wine's own services start with the session's first program and live as long as the
      # server, holding that program's output open: start them here, on /dev/null, or the
      # first test's output would never end.
      "$wine_session_build/wine-run" cmd /c exit 0 >/dev/null 2>&1 </dev/null || true
      echo "$$" >"$owner_file"
      wine_session_owner_file="$owner_file"
      trap wine_session_stop EXIT
      trap 'exit 130' INT
      trap 'exit 143' TERM
      return 0
    fi
  done
  echo "wine-session: cannot start a persistent Wine server in $wine_session_build/wineprefix" >&2
  return 1
}
