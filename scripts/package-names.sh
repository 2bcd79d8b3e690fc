# Sourced by scripts/package and scripts/check-package: the version the
# packages carry, what each package is called, and how a built program is
# held to that version.

# The project's version (project() in CMakeLists.txt), as the configured
# build $1 holds it; fails when its cache names none.
package_version() {
  local version
  version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt")"
  [ -n "$version" ] || return 1
  echo "$version"
}

# The Debian package of version $1 for architecture $2.
package_deb() {
  echo "tagmix_${1}_$2.deb"
}

# The .tar.gz of the package build $1, without its ending: CPack names it
# after the processor (aarch64, armv6l), as uname -m names it on the board,
# and it unpacks into one top directory of that name.
package_tarball() {
  sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$1/CPackConfig.cmake"
}

# The Windows zip of version $1, without its ending; its top directory has
# the same name.
package_zip() {
  echo "tagmix-$1-win64"
}

# Runs the program ($2...) with --version and fails unless it ends with 0
# and its first line, without its line end (LF or CR LF), is "tagmix $1";
# on a failure it prints what the program did instead, to follow "tagmix
# --version" in the caller's message.
package_version_check() {
  local version=$1 said status=0 line
  shift
  said="$("$@" --version)" || status=$?
  line="${said%%$'\n'*}"
  line="${line%$'\r'}"
  if [ "$status" -ne 0 ]; then
    echo "ends with status $status"
    return 1
  fi
  [ "$line" = "tagmix $version" ] && return 0
  echo "says \"$line\", not \"tagmix $version\""
  return 1
}
