# Sourced by the scripts that run the Windows build under wine, after they
# set `root` to the source tree. The prefix is the build's own, headless, and
# without a debugger: without the override a crashing program can end with
# status 0.
#
# wine_start starts the server for good (-p) and wine's background services
# (wineboot -i) before any program runs; otherwise each program waits on them,
# and a service started by a program keeps that program's output pipes open.
# The services get the log file as their standard handles, never the
# caller's, so that none holds a pipe of CI open. wine_stop ends the server,
# with every process of the prefix, and waits until it has gone.
export WINEPREFIX="$root/build/windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES=winedbg.exe=d
wine_log="$root/build/windows/wine.log"

wine_start() {
  mkdir -p "$root/build/windows"
  wineserver -p </dev/null >>"$wine_log" 2>&1 || true  # one already running will do
  wineboot -i </dev/null >>"$wine_log" 2>&1
}

wine_stop() {
  wineserver -k </dev/null >>"$wine_log" 2>&1 || true
  wineserver -w </dev/null >>"$wine_log" 2>&1 || true
}
