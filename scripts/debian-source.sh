# Sourced by the cross-build scripts. zav_debian_source PACKAGE DIR_PREFIX: unpacks Debian's
# source package into the current folder unless a DIR_PREFIX* folder is there already, and
# prints that folder. The newest listed version may not be on the mirror yet: each is tried,
# newest first.
zav_debian_source() {
  local package=$1 prefix=$2 v
  if ! ls -d "$prefix"*/ >/dev/null 2>&1; then
    for v in $(apt-cache showsrc "$package" | awk '/^Version:/ {print $2}' | sort -rV | uniq); do
      apt-get source -qq "$package=$v" >/dev/null 2>&1 && break
    done
  fi
  local dir
  dir=$(ls -d "$PWD/$prefix"*/ 2>/dev/null | head -n1)
  [ -n "$dir" ] || { echo "$package source not available" >&2; return 1; }
  echo "$dir"
}
