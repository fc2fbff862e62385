#!/usr/bin/env bash
# Installs the build into a scratch prefix and asks the desktop's MIME
# database (xdg-mime, through libfile-mimeinfo-perl or gio) what three files
# are: our input file, our result file, and another program's ".inp".
set -euo pipefail
build=$1 source=$2
for tool in update-mime-database xdg-mime desktop-file-validate; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (tools/install-deps installs shared-mime-info, xdg-utils, desktop-file-utils)"
    exit 77
  fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/korvelin bin/korvelin-batch share/applications/korvelin.desktop share/mime/packages/korvelin.xml \
         share/korvelin/manual.md share/icons/hicolor/scalable/apps/korvelin.svg; do
  [ -e "$prefix/$f" ] || { echo "FAIL: $f was not installed"; exit 1; }
done
desktop-file-validate "$prefix/share/applications/korvelin.desktop"
grep -qx 'Exec=korvelin %f' "$prefix/share/applications/korvelin.desktop"
grep -qx 'MimeType=application/x-korvelin-input;application/x-korvelin-result;' \
  "$prefix/share/applications/korvelin.desktop"
# Recognised by content only: no glob may claim a file by its name.
if grep -q '<glob' "$prefix/share/mime/packages/korvelin.xml"; then
  echo "FAIL: the MIME types must not use globs"; exit 1
fi
update-mime-database "$prefix/share/mime"

files=$scratch/files
mkdir "$files"
"$prefix/bin/korvelin-batch" defaults "$files/case.inp" --title1 "Valley east" --title2 "Second title"
cp "$source/tests/fixtures/results/two_blocks.res" "$files/run.res"
# The program's own input file named in capitals, and titles of any length.
"$prefix/bin/korvelin-batch" defaults "$files/LONG.INP" --title1 "$(printf 'x%.0s' {1..300})"
printf '[TITLE]\r\nNetwork of the valley\r\n[JUNCTIONS]\r\n J1   100   0\r\n' > "$files/model.inp"

status=0
expect() {
  local file=$1 want=$2 got
  got=$(XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$scratch/nohome" xdg-mime query filetype "$files/$file")
  if [ "$got" = "$want" ]; then
    echo "ok: $file is $got"
  else
    echo "FAIL: $file is $got, expected $want"
    status=1
  fi
}
expect case.inp application/x-korvelin-input
expect LONG.INP application/x-korvelin-input
expect run.res application/x-korvelin-result
foreign=$(XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$scratch/nohome" xdg-mime query filetype "$files/model.inp")
case $foreign in
  application/x-korvelin-*) echo "FAIL: a foreign .inp is taken for ours ($foreign)"; status=1 ;;
  *) echo "ok: model.inp is $foreign, not ours" ;;
esac
exit $status
