# Sourced by the scripts that run builds of tagmix side by side on the same
# inputs and fail unless they all do the same (scripts/compare-arm and
# scripts/compare-windows), after they set `compare` to their own name, with
# which each of their messages starts.
#
# A run works in `work`, a fresh folder whose name keeps the DOS name rules
# (every build can name it), and leaves what it saw under `seen`, in three
# files beside one another: SEEN.status, its exit status; SEEN.console, its
# standard output; SEEN.files, every file of the folder after the run (the
# new control file, and the inputs as the run left them), as one archive
# without times or owners. Two runs did the same when the three files of each
# are the same byte for byte.

# Ends the script with 2 unless every build named is there.
compare_need() {
  local program
  for program in "$@"; do
    [ -x "$program" ] || {
      echo "$compare: no $program; build it first" >&2
      exit 2
    }
  done
}

# Makes `work` and `seen`; compare_clean, for the caller's EXIT trap, removes
# them again.
compare_folders() {
  work="$(mktemp -d /tmp/TMXXXXXX)"
  seen="$(mktemp -d)"
}

compare_clean() {
  if [ -d "$work" ]; then chmod -R u+w "$work"; fi
  rm -rf "$work" "$seen"
}

# Empties `work` for the next run's inputs.
compare_fresh() {
  rm -rf "$work" && mkdir "$work"
}

# compare_run SEEN SECONDS ERRORS COMMAND...: runs COMMAND in `work`, which
# the caller has filled, for at most SECONDS, standard input empty, standard
# error to the file ERRORS (- leaves it the script's), and leaves what it saw
# in SEEN.*. Every file is archived with its owner's write bit set, whatever
# the run or its inputs left.
compare_run() {
  local seen=$1 seconds=$2 errors=$3 status=0
  shift 3
  (cd "$work" && { [ "$errors" = - ] || exec 2>"$errors"; } &&
    timeout "$seconds" "$@" >"$seen.console" </dev/null) || status=$?
  echo "$status" >"$seen.status"
  chmod -R u+w "$work"
  tar -C "$work" -cf "$seen.files" --sort=name --mtime=@0 --owner=0 --group=0 .
}

# compare_seen LABEL REFERENCE OTHER: prints a line for each of status,
# console and files in which the run that left OTHER.* differs from the one
# that left REFERENCE.*, each named by its file's name; fails if any does.
compare_seen() {
  local label=$1 reference=$2 other=$3 part differ differs=0
  for part in status console files; do
    if ! cmp -s "$reference.$part" "$other.$part"; then
      differ=differs
      [ "$part" != files ] || differ=differ
      echo "$compare: $label: the $part of ${other##*/} $differ from ${reference##*/}'s"
      differs=1
    fi
  done
  return "$differs"
}
