#!/usr/bin/env bash
# Builds the Debian package from the build folder, installs it with apt-get
# on this machine, runs the installed korvelin-batch on the example input
# and removes the package again, checking that nothing of it stays. It
# changes the system, so it runs only when asked for: ./test package (which
# sets KORVELIN_PACKAGE_INSTALL=1); the package test checks the same
# package unpacked into a scratch folder on every run.
set -euo pipefail
build=$1 source=$2
if [ "${KORVELIN_PACKAGE_INSTALL:-}" != 1 ]; then
  echo "SKIP: installs the package system-wide; run ./test package to include it"
  exit 77
fi
# One package test at a time on a machine: builds from several checkouts
# would otherwise install and remove the one system-wide package under
# each other.
if [ -z "${KORVELIN_PACKAGE_LOCKED:-}" ] && command -v flock >/dev/null; then
  KORVELIN_PACKAGE_LOCKED=1 exec flock /tmp/korvelin-package-test.lock "$0" "$@"
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing a package needs root (run the tests as root to include it)"
  exit 77
fi
for tool in cpack apt-get dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (dpkg-dev, apt)"; exit 77; }
done
if dpkg-query -W -f='${Status}' korvelin 2>/dev/null | grep -q 'install ok installed'; then
  echo "SKIP: a korvelin package is installed on this machine already; it is left alone"
  exit 77
fi
scratch=$(mktemp -d)
cleanup() {
  if dpkg-query -W -f='${Status}' korvelin 2>/dev/null | grep -q 'install ok installed'; then
    apt-get remove -y -qq -o DPkg::Lock::Timeout=300 korvelin >/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" >/dev/null
debs=("$scratch"/pkg/korvelin_*_amd64.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no korvelin_VERSION_amd64.deb was made"; exit 1; }
deb=${debs[0]}
echo "made $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libstdc++6; do
  grep -q "$lib" <<<"$depends" || { echo "FAIL: $lib missing from Depends"; exit 1; }
done

# lintian, Debian's package checker: no errors (warnings are shown).
if command -v lintian >/dev/null; then
  lintian --allow-root "$deb" >"$scratch/lintian.txt" 2>&1 || true
  cat "$scratch/lintian.txt"
  if grep -q '^E: ' "$scratch/lintian.txt"; then echo "FAIL: lintian finds errors in the package"; exit 1; fi
  echo "lintian: no errors"
else
  echo "FAIL: lintian is missing (tools/install-deps installs it)"; exit 1
fi

export DEBIAN_FRONTEND=noninteractive
(cd "$scratch/pkg" && apt-get install -y -qq -o DPkg::Lock::Timeout=300 "./$(basename "$deb")" >/dev/null)
for f in /usr/bin/korvelin /usr/bin/korvelin-batch /usr/lib/korvelin/libkorvelin-gis.so \
         /usr/share/applications/korvelin.desktop \
         /usr/share/mime/packages/korvelin.xml /usr/share/korvelin/manual.md \
         /usr/share/icons/hicolor/128x128/apps/korvelin.png \
         /usr/share/man/man1/korvelin.1.gz /usr/share/man/man1/korvelin-batch.1.gz \
         /usr/share/doc/korvelin/README.md /usr/share/doc/korvelin/manual.md \
         /usr/share/doc/korvelin/changelog.gz /usr/share/doc/korvelin/copyright \
         /usr/share/doc/korvelin/examples/default.inp /usr/share/doc/korvelin/examples/sweep_gw_fw.py \
         /usr/share/doc/korvelin/examples/calibration/daily.inp \
         /usr/share/doc/korvelin/examples/calibration/observed.csv; do
  [ -e "$f" ] || { echo "FAIL: the package did not install $f"; exit 1; }
done
# The manual pages read as man reads them: every command of korvelin-batch
# and its exit codes, and korvelin's options.
pages=$scratch/pages
mkdir "$pages"
for page in korvelin korvelin-batch; do
  MANWIDTH=80 man --warnings -l "/usr/share/man/man1/$page.1.gz" >"$pages/$page.txt" 2>"$pages/$page.warnings" \
    || { echo "FAIL: man cannot show $page(1)"; exit 1; }
  [ ! -s "$pages/$page.warnings" ] || { echo "FAIL: man warns on $page(1):"; cat "$pages/$page.warnings"; exit 1; }
done
for command in $(/usr/bin/korvelin-batch --help | sed -n 's/^  \([a-z]\+\)\( .*\)\?$/\1/p'); do
  grep -q "^   $command" "$pages/korvelin-batch.txt" || { echo "FAIL: korvelin-batch(1) lacks $command"; exit 1; }
done
grep -q "EXIT STATUS" "$pages/korvelin-batch.txt" || { echo "FAIL: korvelin-batch(1) has no exit codes"; exit 1; }
grep -q -- "--version" "$pages/korvelin.txt" || { echo "FAIL: korvelin(1) lacks --version"; exit 1; }
echo "manual pages: korvelin(1), korvelin-batch(1)"
# The Python package's metadata, as Debian's own python3 finds it.
version=$(/usr/bin/korvelin-batch --version | cut -d' ' -f2)
if dpkg -L korvelin | grep -q '/dist-packages/korvelin/__init__.py$'; then
  found=$(cd / && env -u PYTHONPATH /usr/bin/python3 -c 'import importlib.metadata; print(importlib.metadata.version("korvelin"))')
  [ "$found" = "$version" ] || { echo "FAIL: importlib.metadata.version(\"korvelin\") is '$found', not $version"; exit 1; }
  echo "importlib.metadata.version(\"korvelin\"): $found"
fi
# The package's own trigger has put the types into the system's database.
grep -q 'application/x-korvelin-input' /usr/share/mime/types || { echo "FAIL: MIME types not registered"; exit 1; }

run=$scratch/run
mkdir "$run"
cp "$source/examples/default.inp" "$run/"
(cd "$run" && /usr/bin/korvelin-batch run default.inp --quiet)
head -1 "$run/default.res" | grep -q '^ VANDREL: ' || { echo "FAIL: no result file from the installed program"; exit 1; }
steps=$(grep -c '^  MONTH:' "$run/default.res")
[ "$steps" -eq 13 ] || { echo "FAIL: $steps blocks in the result file, expected 13"; exit 1; }
(cd "$run" && /usr/bin/korvelin-batch graph CrA default.res cra.svg && /usr/bin/korvelin-batch graph CrA default.res cra.png)
echo "installed korvelin-batch ran the example: $steps blocks, graphs drawn"
# The region command finds its GIS module where the package put it, and
# the light commands do not load GDAL.
if ldd /usr/bin/korvelin-batch | grep -q gdal; then echo "FAIL: korvelin-batch links GDAL"; exit 1; fi
/usr/bin/python3 - "$run/fields.geojson" <<'PY'
import json, sys
square = [[[0, 0], [100, 0], [100, 100], [0, 100], [0, 0]]]
features = [{"type": "Feature", "properties": {"name": f"f{i}", "Gw": 0.1 * i},
             "geometry": {"type": "Polygon", "coordinates": square}} for i in (1, 2)]
json.dump({"type": "FeatureCollection", "features": features}, open(sys.argv[1], "w"))
PY
(cd "$run" && env -u KORVELIN_MODULE_PATH /usr/bin/korvelin-batch region fields.geojson --base default.inp -o fields.gpkg --quiet) \
  || { echo "FAIL: the installed region command does not run"; exit 1; }
[ -s "$run/fields.gpkg" ] || { echo "FAIL: no GeoPackage from the installed region command"; exit 1; }
echo "installed korvelin-batch ran a region of 2 fields through /usr/lib/korvelin/libkorvelin-gis.so"
# The Python package, where the package holds it, imports into Debian's
# own python3 from where the package put it.
if dpkg -L korvelin | grep -q '/dist-packages/korvelin/__init__.py$'; then
  # A package built with the sanitizers holds a module that loads into the
  # interpreter only with both runtimes preloaded.
  preload=()
  module=$(dpkg -L korvelin | grep '/dist-packages/korvelin/_korvelin.*\.so$' | head -1)
  if [ -n "$module" ] && nm -D --undefined-only "$module" | grep __asan_ >/dev/null; then
    preload=(LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)" ASAN_OPTIONS=detect_leaks=0)
  fi
  (cd "$run" && env -u PYTHONPATH "${preload[@]}" /usr/bin/python3 -c '
import korvelin
r = korvelin.run(korvelin.Inputs.read("default.inp"))
assert r.status == "ok" and len(r.steps) == 13, (r.status, len(r.steps))
print("installed Python package ran the example:", len(r.steps), "blocks")') \
    || { echo "FAIL: the installed Python package does not run"; exit 1; }
fi

apt-get remove -y -qq -o DPkg::Lock::Timeout=300 korvelin >/dev/null
for f in /usr/bin/korvelin /usr/bin/korvelin-batch /usr/share/korvelin /usr/share/mime/packages/korvelin.xml; do
  [ ! -e "$f" ] || { echo "FAIL: $f is left after removal"; exit 1; }
done
if grep -q 'application/x-korvelin' /usr/share/mime/types; then
  echo "FAIL: the MIME types stay registered after removal"; exit 1
fi
echo "removed cleanly"
