# Sourced by the scripts that run many Windows programs one after another (tests, benchmark,
# pictures, the main job). Wine's server ends as soon as its last program does (Debian's
# wrapper starts it with -p0), and a program that starts in that moment loses its connection:
# "wine client error: ... Connection reset by peer", or a crash on its way out. One persistent
# server in the build's own prefix for the whole script run leaves no such moment.
#
# Several script runs may share one build (a long run.sh while the tests run): each one that
# starts signs in, and whichever ends last stops the server and the build's X display, however
# it ends (failure, Ctrl-C). A run that died without signing out (kill -9) is told from a live
# one by its process's start time, so a pid that the system has since given to another
# process does not keep the server up.
#
# The persistent server is remembered as "pid start-time" in BUILD_DIR/wineserver.pid. A run
# that loses it (its programs then wait for ever, or start a short-lived server of their own)
# is told so within seconds by wine_session_watch, which ends the run's command.
#
#   wine_session_start BUILD_DIR
#   wine_session_watch PID LOG     (in the background, while the command PID writes LOG)

wine_session_scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Field N of a process's stat line; the command name in field 2 may hold blanks, so the fields
# are counted from its closing ')'.
wine_session_stat_field() {
  local stat fields
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
  stat="${stat##*) }"
  read -r -a fields <<<"$stat"
  echo "${fields[$(($2 - 3))]}"
}

# The start time of a process (field 22, in clock ticks since boot): what a reused pid does not
# share.
wine_session_id() { wine_session_stat_field "$1" 22; }

# The signed-in runs that still live; the others' entries are removed.
wine_session_live_users() {
  local entry pid start count=0
  for entry in "$wine_session_users"/*; do
    [ -e "$entry" ] || continue
    pid="${entry##*/}"
    start="$(cat "$entry" 2>/dev/null || true)"
    if [ -n "$start" ] && [ "$(wine_session_id "$pid" 2>/dev/null)" = "$start" ]; then
      count=$((count + 1))
    else
      rm -f "$entry"
    fi
  done
  echo "$count"
}

wine_session_stop() {
  [ -n "${wine_session_entry:-}" ] || return 0
  (
    flock 9
    rm -f "$wine_session_entry"
    if [ "$(wine_session_live_users)" -eq 0 ]; then
      "$wine_session_build/wine-run" wineserver -k >/dev/null 2>&1 || true
      "$wine_session_scripts/xvfb-start" --stop "$wine_session_build" || true
    fi
  ) 9>"$wine_session_build/wineserver.lock"
  wine_session_entry=""
}

wine_session_start() {
  # The session's programs (tests, pictures, benchmarks) run on the build's hidden display, never
  # on a developer's desktop.
  export GLOWMARKERS_OWN_DISPLAY=1
  # Kept absolute: the script that signs in may change folders before it signs out.
  wine_session_build="$(realpath -m "$1")"
  wine_session_users="$wine_session_build/wineserver.users"
  mkdir -p "$wine_session_users"
  local me
  me="$(wine_session_id $$)"
  exec 9>"$wine_session_build/wineserver.lock"
  flock 9
  if [ "$(wine_session_live_users)" -eq 0 ]; then
    # No live run holds a server: one left by a run that was killed is stopped first, or the
    # new one would refuse to start (and "wineserver -w" would wait for it for ever).
    "$wine_session_build/wine-run" wineserver -k >/dev/null 2>&1 9>&- || true
    if ! wine_session_start_server; then
      flock -u 9
      exec 9>&-
      return 1
    fi
  fi
  echo "$me" >"$wine_session_users/$$"
  wine_session_entry="$wine_session_users/$$"
  flock -u 9
  exec 9>&-
  trap wine_session_stop EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# The process group of a process (field 5).
wine_session_group() { wine_session_stat_field "$1" 5; }

# The pid of a process of the build's prefix (WINEPREFIX in its environment) whose command line,
# blanks around it, matches the glob PATTERN; none: status 1.
wine_session_prefix_process() {
  local process
  for process in /proc/[0-9]*; do
    # shellcheck disable=SC2254
    case " $(tr '\0' ' ' 2>/dev/null <"$process/cmdline") " in
      $1)
        if tr '\0' '\n' 2>/dev/null <"$process/environ" | grep -qxF "WINEPREFIX=$wine_session_build/wineprefix"; then
          echo "${process#/proc/}"
          return 0
        fi
        ;;
    esac
  done
  return 1
}

# Whether the build's prefix has its desktop process.
wine_session_desktop_runs() { wine_session_prefix_process '*explorer.exe /desktop*' >/dev/null; }

# Waits until the build's prefix has its desktop process, for half a minute at most.
wine_session_wait_for_desktop() {
  local try
  for ((try = 0; try < 300; try++)); do
    wine_session_desktop_runs && return 0
    sleep 0.1
  done
  echo "wine-session: Wine's desktop did not start in $wine_session_build/wineprefix" >&2
}

wine_session_start_server() {
  # The prefix and the display are made first (a first run makes the prefix with a server of
  # its own and waits for it to end); then no server may be running when the persistent one
  # starts, or it refuses to.
  "$wine_session_build/wine-run" cmd /c exit 0 >/dev/null 2>&1 </dev/null 9>&- || true
  local try
  for try in 1 2 3 4 5; do
    "$wine_session_build/wine-run" wineserver -w >/dev/null 2>&1 9>&- || true
    # In the foreground of a session of its own: no signal sent to a process group of the run
    # (a test's, a timeout's) reaches it, and how it ends is written down in wineserver.log.
    local log="$wine_session_build/wineserver.log"
    setsid bash -c '"$1" wineserver -f -p; echo "$(date +%T) the persistent Wine server ended with status $?" >>"$2"' _ \
      "$wine_session_build/wine-run" "$log" >/dev/null 2>>"$log" </dev/null 9>&- &
    local _
    for _ in $(seq 1 50); do
      wine_session_record_server && break
      sleep 0.1
    done
    if wine_session_server_runs; then
      # Wine's own services start with the session's first program and live as long as the
      # server, holding that program's output open: start them here, on /dev/null, or the
      # first test's output would never end.
      "$wine_session_build/wine-run" cmd /c exit 0 >/dev/null 2>&1 </dev/null 9>&- || true
      # Wine's Direct3D runs each device's commands on a thread of its own that spins while it
      # waits: on two cores a few windows' worth of spinning starves the rest of the run. The
      # tests draw on the program's own thread.
      "$wine_session_build/wine-run" reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1 </dev/null 9>&- || true
      # Wine's desktop process ends with the last window on it and starts again with the next
      # one, which then waits for it; on a loaded machine that wait can outlast a test. One
      # window that stays for the session keeps the desktop up; it ends with the server.
      setsid "$wine_session_build/wine-run" notepad >/dev/null 2>&1 </dev/null 9>&- &
      # The desktop process is started by whichever program first needs it, and inherits that
      # program's output: had a test's program come first, the test's output would never end.
      wine_session_wait_for_desktop
      return 0
    fi
  done
  echo "wine-session: cannot start a persistent Wine server in $wine_session_build/wineprefix" >&2
  return 1
}

# Remembers the prefix's persistent server ("wineserver ... -p", with this prefix) by its pid
# and start time.
wine_session_record_server() {
  local pid
  rm -f "$wine_session_build/wineserver.pid"
  pid="$(wine_session_prefix_process '*wineserver* -p *')" || return 1
  echo "$pid $(wine_session_id "$pid")" >"$wine_session_build/wineserver.pid"
}

# Whether the server that the session started still runs: that very process, not one that has
# its pid now.
wine_session_server_runs() {
  local pid start
  read -r pid start 2>/dev/null <"$wine_session_build/wineserver.pid" || return 1
  [ -n "$pid" ] && [ -n "${start:-}" ] && [ "$(wine_session_id "$pid" 2>/dev/null)" = "$start" ]
}

# What is known of a lost server, for the one who reads the run's log: the pid it had and what
# has that pid now. Cheap: the watch must say the loss within seconds on a busy machine.
wine_session_say_lost_server() {
  local pid="" start="" now="no process"
  read -r pid start 2>/dev/null <"$wine_session_build/wineserver.pid" || true
  [ -z "$pid" ] || [ ! -r "/proc/$pid/cmdline" ] || now="$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline") (started at ${start:-?}, now $(wine_session_id "$pid" 2>/dev/null || echo ?))"
  echo "wine-session: the server was pid ${pid:-unknown}; that pid is now: $now" >&2
  # What it said last, and how it ended (a signal shows as 128 and its number).
  [ ! -s "$wine_session_build/wineserver.log" ] || tail -n 5 "$wine_session_build/wineserver.log" | sed 's/^/wine-session: the server: /' >&2
}

# While the process PID runs, checks each second that the session's server does. Once it does
# not, says so, names the tests that LOG (ctest's output) shows started and not finished, and
# ends PID; its status then tells the run that it failed.
wine_session_watch() {
  local watched="$1" log="$2" line number name running
  while kill -0 "$watched" 2>/dev/null; do
    if ! wine_session_server_runs; then
      kill -0 "$watched" 2>/dev/null || return 0
      echo "wine-session: the Wine server of $wine_session_build/wineprefix ended while the run went on;" \
        "its programs would wait for ever, so the run stops here" >&2
      wine_session_say_lost_server
      running=""
      while IFS= read -r line; do
        case "$line" in
          *'Start '*': '*)
            number="${line#*Start }"
            number="${number%%:*}"
            number="${number// /}"
            name="${line#*: }"
            grep -qE "Test +#$number: " "$log" 2>/dev/null || running="$running ${name%%  #*}"
            ;;
        esac
      done <"$log"
      echo "wine-session: tests running when it ended:${running:- none}" >&2
      # The whole process group where the command leads one (the tests it runs), else itself.
      if [ "$(wine_session_group "$watched")" = "$watched" ]; then
        kill -TERM -- "-$watched" 2>/dev/null || true
      else
        kill -TERM "$watched" 2>/dev/null || true
      fi
      return 1
    fi
    sleep 1
  done
}
