# bash completion for tagmix, installed as
# share/bash-completion/completions/tagmix (bash-completion loads it the first
# time tagmix is completed; without bash-completion, source this file).
#
# A file name follows its option letter with no blank between
# (-aFD/AREAS.BBS), so the shell's own file completion cannot see it: the
# letter is kept and the rest of the word completed as a file name.
# --help and --version count only as the whole command line, so they are
# offered for the first word alone.

_tagmix() {
  local cur="${COMP_WORDS[COMP_CWORD]}"
  COMPREPLY=()
  case "$cur" in
    -[aAbB]*)
      local option="${cur:0:2}" name="${cur:2}" path quoted
      # The shell expands no "~" inside a word, so the completed name spells
      # the home directory out.
      if [[ "$name" == "~" || "$name" == "~/"* ]]; then name="$HOME${name:1}"; fi
      local IFS=$'\n'
      for path in $(compgen -f -- "$name"); do
        printf -v quoted '%q' "$path"
        if [ -d "$path" ]; then quoted+=/; fi
        COMPREPLY+=("$option$quoted")
      done
      # A directory is completed into, not ended with a blank.
      if [ "${#COMPREPLY[@]}" -eq 1 ] && [[ "${COMPREPLY[0]}" == */ ]]; then
        compopt -o nospace
      fi
      ;;
    -* | "")
      local words='-a -b'
      if [ "$COMP_CWORD" -eq 1 ]; then
        words+=' --help --version'
      elif [[ "${COMP_WORDS[1]}" == --* ]]; then
        return 0
      fi
      COMPREPLY=($(compgen -W "$words" -- "$cur"))
      ;;
  esac
  return 0
}
complete -F _tagmix tagmix
