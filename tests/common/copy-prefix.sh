# Sourced: zav_copy_prefix FROM TO copies a Wine prefix for a run of its own.
# Without the users' temporary folders: tests running beside it create and delete files
# there while the copy is made. They are made again empty. A file that changes or goes
# while it is read (tar's status 1) does not stop the copy.
zav_copy_prefix() {
  local from=$1 to=$2
  rm -rf "$to"
  mkdir -p "$to"
  { tar -C "$from" --exclude='./drive_c/users/*/Temp' --warning=no-file-changed --warning=no-file-removed \
        -cf - . || [ $? -eq 1 ]; } | tar -C "$to" -xf -
  local temp
  for temp in "$from"/drive_c/users/*/Temp; do
    [ -d "$temp" ] && mkdir -p "$to${temp#"$from"}"
  done
  return 0
}
