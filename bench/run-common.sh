# Sourced by the timing runs (bench/run and bench/run-windows), after they
# set `root` to the source tree and `bench` to their own name, with which
# each of their messages starts: the settings they share, the release build
# they time, the input generator and a run that must end with 0.
runs="${TAGMIX_BENCH_RUNS:-10}"
seed="${TAGMIX_BENCH_SEED:-1}"
jobs="${TAGMIX_JOBS:-$(nproc)}"
generate="$root/build/bench/bench/generate_inputs"

# The size $1 in MiB: a number of MiB, or one with the suffix M or G.
mib_of() {
  case "$1" in
    *[Gg]) echo $((${1%[Gg]} * 1024)) ;;
    *[Mm]) echo $((${1%[Mm]})) ;;
    *) echo $(($1)) ;;
  esac
}

# Ends the script with 2 unless every size given is at least 4 MiB.
bench_check_sizes() {
  local size
  for size in "$@"; do
    if (($(mib_of "$size") < 4)); then
      echo "$bench: size must be at least 4 MiB" >&2
      exit 2
    fi
  done
}

# Installs the packages named (as scripts/install-deps takes them) and the
# benchmark library when they are missing.
bench_install() {
  local need=("$@")
  [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
  if [ "${#need[@]}" -gt 0 ]; then
    scripts/install-deps "${need[@]}"
  fi
}

# Builds the release preset "bench", the timed program and the generator.
bench_build() {
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j "$jobs" >/dev/null
}

# The generator with the run's seed; its report joins the script's output.
gen() {
  "$generate" --seed "$seed" "$@" 2>&1
}

# Runs the program ($3...) on the area list $1 and the control file $2, its
# console left in CONSOLE.TXT; ends with the program's status.
bench_run() {
  local areas=$1 control=$2
  shift 2
  "$@" "-a$areas" "-b$control" >CONSOLE.TXT
}

# Ends the script with 2 after the message $1 and the last lines of the
# console the run left in CONSOLE.TXT.
bench_failed_run() {
  echo "$bench: $1; console:" >&2
  tail -5 CONSOLE.TXT >&2
  exit 2
}
