# Waiting for another process's state, never for a time alone (sourced by the tests here).

# Waits until a name matching PATTERN stands in the current folder while process PID runs;
# gives 1 when the process ended (or only waits to be reaped) without it. The checks are
# spaced a little, with no time limit: ctest's own limit ends a test that never gets there.
wait_for_name() {
  local pattern=$1 pid=$2 state
  until compgen -G "$pattern" > /dev/null; do
    state=
    { read -r _ _ state _ < "/proc/$pid/stat"; } 2> /dev/null || true
    if [ -z "$state" ] || [ "$state" = Z ]; then
      compgen -G "$pattern" > /dev/null
      return
    fi
    sleep 0.01
  done
}
