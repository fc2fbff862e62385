#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it without
# touching the system: its metadata, lintian, and its files unpacked into a
# scratch root (dpkg-deb -x), where the programs, the manual pages, the
# examples the manual works through and the Python package are tried as
# the package would put them. The real install with apt-get is
# package-install-test.sh, behind ./test package.
set -euo pipefail
build=$1 source=$2
for tool in cpack dpkg-deb dpkg-shlibdeps man; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (dpkg-dev, man-db)"; exit 77; }
done
command -v lintian >/dev/null || { echo "FAIL: lintian is missing (tools/install-deps installs it)"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" >/dev/null
debs=("$scratch"/pkg/korvelin_*_amd64.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no korvelin_VERSION_amd64.deb was made"; exit 1; }
deb=${debs[0]}
echo "made $(basename "$deb")"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = korvelin ] || { echo "FAIL: Package is '$(field Package)'"; exit 1; }
[ "$(field Architecture)" = amd64 ] || { echo "FAIL: Architecture is '$(field Architecture)'"; exit 1; }
version=$("$build/src/app/korvelin-batch" --version | cut -d' ' -f2)
case "$(field Version)" in "$version"|"$version"-*) ;; *) echo "FAIL: Version $(field Version), the program says $version"; exit 1 ;; esac
for f in Maintainer Description Section; do
  [ -n "$(field "$f")" ] || { echo "FAIL: the package has no $f"; exit 1; }
done
depends=$(field Depends)
echo "Depends: $depends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libstdc++6; do
  grep -q "$lib" <<<"$depends" || { echo "FAIL: $lib missing from Depends"; exit 1; }
done

# lintian, Debian's package checker: no errors (warnings are shown).
lintian --allow-root "$deb" >"$scratch/lintian.txt" 2>&1 || true
cat "$scratch/lintian.txt"
if grep -q '^E: ' "$scratch/lintian.txt"; then echo "FAIL: lintian finds errors in the package"; exit 1; fi
echo "lintian: no errors"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/korvelin
for f in /usr/bin/korvelin /usr/bin/korvelin-batch /usr/lib/korvelin/libkorvelin-gis.so \
         /usr/share/applications/korvelin.desktop \
         /usr/share/mime/packages/korvelin.xml /usr/share/korvelin/manual.md \
         /usr/share/icons/hicolor/128x128/apps/korvelin.png \
         /usr/share/man/man1/korvelin.1.gz /usr/share/man/man1/korvelin-batch.1.gz \
         /usr/share/doc/korvelin/README.md /usr/share/doc/korvelin/manual.md \
         /usr/share/doc/korvelin/changelog.gz /usr/share/doc/korvelin/copyright \
         /usr/share/doc/korvelin/examples/default.inp /usr/share/doc/korvelin/examples/sweep_gw_fw.py; do
  [ -e "$root$f" ] || { echo "FAIL: the package holds no $f"; exit 1; }
done
# Every file of examples/ that the installed manual names is in the package.
for f in $(grep -o 'examples/[A-Za-z0-9_./-]*[A-Za-z0-9_]' "$doc/manual.md" | sort -u); do
  [ -e "$source/$f" ] || continue  # a name the manual makes up (NAME.inp)
  [ -e "$doc/$f" ] || { echo "FAIL: the manual works through $f, which the package lacks"; exit 1; }
done
echo "the examples the manual names are in the package"

# The manual pages read as man reads them: every command of korvelin-batch
# and its exit codes, and korvelin's options.
pages=$scratch/pages
mkdir "$pages"
for page in korvelin korvelin-batch; do
  MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" >"$pages/$page.txt" 2>"$pages/$page.warnings" \
    || { echo "FAIL: man cannot show $page(1)"; exit 1; }
  [ ! -s "$pages/$page.warnings" ] || { echo "FAIL: man warns on $page(1):"; cat "$pages/$page.warnings"; exit 1; }
done
batch=$root/usr/bin/korvelin-batch
for command in $(env -u KORVELIN_MODULE_PATH "$batch" --help | sed -n 's/^  \([a-z][a-z0-9]*\)\( .*\)\?$/\1/p'); do
  grep -q "^   $command" "$pages/korvelin-batch.txt" || { echo "FAIL: korvelin-batch(1) lacks $command"; exit 1; }
done
grep -q "EXIT STATUS" "$pages/korvelin-batch.txt" || { echo "FAIL: korvelin-batch(1) has no exit codes"; exit 1; }
grep -q -- "--version" "$pages/korvelin.txt" || { echo "FAIL: korvelin(1) lacks --version"; exit 1; }
echo "manual pages: korvelin(1), korvelin-batch(1)"

# The unpacked programs run where they stand, finding their modules beside
# them as the installed ones do under /usr.
run=$scratch/run
mkdir "$run"
cp "$source/examples/default.inp" "$run/"
(cd "$run" && env -u KORVELIN_MODULE_PATH "$batch" run default.inp --quiet)
head -1 "$run/default.res" | grep -q '^ VANDREL: ' || { echo "FAIL: no result file from the packaged program"; exit 1; }
steps=$(grep -c '^  MONTH:' "$run/default.res")
[ "$steps" -eq 13 ] || { echo "FAIL: $steps blocks in the result file, expected 13"; exit 1; }
(cd "$run" && env -u KORVELIN_MODULE_PATH "$batch" graph CrA default.res cra.svg &&
  env -u KORVELIN_MODULE_PATH "$batch" graph CrA default.res cra.png)
echo "packaged korvelin-batch ran the example: $steps blocks, graphs drawn"
if ldd "$batch" | grep -q gdal; then echo "FAIL: korvelin-batch links GDAL"; exit 1; fi
# The region command finds its GIS module where the package puts it.
/usr/bin/python3 - "$run/fields.geojson" <<'PY'
import json, sys
square = [[[0, 0], [100, 0], [100, 100], [0, 100], [0, 0]]]
features = [{"type": "Feature", "properties": {"name": f"f{i}", "Gw": 0.1 * i},
             "geometry": {"type": "Polygon", "coordinates": square}} for i in (1, 2)]
json.dump({"type": "FeatureCollection", "features": features}, open(sys.argv[1], "w"))
PY
(cd "$run" && env -u KORVELIN_MODULE_PATH "$batch" region fields.geojson --base default.inp -o fields.gpkg --quiet) \
  || { echo "FAIL: the packaged region command does not run"; exit 1; }
[ -s "$run/fields.gpkg" ] || { echo "FAIL: no GeoPackage from the packaged region command"; exit 1; }
echo "packaged korvelin-batch ran a region of 2 fields through its GIS module"
# The calibration example of the manual runs from the package's own files.
cp "$doc/examples/calibration/daily.inp" "$doc/examples/calibration/observed.csv" "$run/"
(cd "$run" && env -u KORVELIN_MODULE_PATH "$batch" calibrate daily.inp --observed observed.csv --fit Flr=0.4:1 \
   --method local --evaluations 40 -o best.inp --quiet) || { echo "FAIL: the packaged calibration example does not run"; exit 1; }
echo "packaged korvelin-batch ran the calibration example"

# The Python package where the package holds it, in Debian's own python3.
site=$(cd "$root" && find usr/lib -path '*/dist-packages/korvelin/__init__.py' | head -1)
if [ -n "$site" ]; then
  site=$root/$(dirname "$(dirname "$site")")
  preload=()
  module=$(find "$site/korvelin" -name '_korvelin*.so' | head -1)
  if [ -n "$module" ] && nm -D --undefined-only "$module" | grep __asan_ >/dev/null; then
    preload=(LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)" ASAN_OPTIONS=detect_leaks=0)
  fi
  (cd "$run" && env PYTHONPATH="$site" "${preload[@]}" /usr/bin/python3 -c '
import importlib.metadata, sys, korvelin
assert korvelin.__file__.startswith(sys.argv[1]), korvelin.__file__
assert importlib.metadata.version("korvelin") == sys.argv[2], importlib.metadata.version("korvelin")
r = korvelin.run(korvelin.Inputs.read("default.inp"))
assert r.status == "ok" and len(r.steps) == 13, (r.status, len(r.steps))
print("packaged Python package ran the example:", len(r.steps), "blocks")' "$site" "$version") \
    || { echo "FAIL: the packaged Python package does not run"; exit 1; }
fi
echo "the package was checked without installing it"
