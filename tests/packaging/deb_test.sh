#!/usr/bin/env bash
# Builds the .deb from a build tree, unpacks it into a scratch root (no root rights, nothing
# installed on the machine) and checks it: the dependencies dpkg-shlibdeps found, the desktop
# files, the man page against --help, and the unpacked game run headless from another folder.
#   deb_test.sh BUILD_DIR SOURCE_DIR SCRATCH_DIR
set -euo pipefail
build=$1 source=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/root" "$scratch/data" "$scratch/elsewhere"
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
debs=("$scratch"/out/*.deb)
[[ -f ${debs[0]} && ${#debs[@]} -eq 1 ]] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

# Debian's own library packages, found from the binaries; none of the game's private libraries.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libsdl2 libepoxy0 libbullet libsqlite3 libopenal1 libfreetype6 libyaml-cpp libfmt fonts-dejavu-core; do
  [[ $depends == *"$package"* ]] || fail "Depends lacks $package"
done
[[ $depends != *cd_* ]] || fail "Depends names a private library"
[[ $(dpkg-deb -f "$deb" Section) == games ]] || fail "the package is not in section games"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
# The private libraries in the multiarch folder, out of ldconfig's way.
grep -qxE '\./usr/lib/[a-z0-9_]+-linux-[a-z0-9_]+/citydrive/libcd_app\.so' <<<"$files" ||
  fail "the package lacks usr/lib/ARCH/citydrive/libcd_app.so"
for f in ./usr/games/citydrive ./usr/share/citydrive/content/scenes/build.yaml \
  ./usr/share/doc/citydrive/copyright ./usr/share/doc/citydrive/changelog.gz \
  ./usr/share/applications/com.example.citydrive.desktop ./usr/share/metainfo/com.example.citydrive.metainfo.xml \
  ./usr/share/man/man6/citydrive.6.gz ./usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/citydrive.png; do
  grep -qxF "$f" <<<"$files" || fail "the package lacks $f"
done
grep -E '^\./usr/(games|bin|lib)/.*(test|track|bench|fuzz)' <<<"$files" && fail "the package carries test binaries"
[[ -z $(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'post(inst|rm)') ]] ||
  fail "the package runs maintainer scripts (its libraries are private: no ldconfig)"

# What Debian asks of a package, as lintian sees it: no errors (warnings are printed).
if command -v lintian >/dev/null; then
  lintian_out=$(lintian --allow-root --tag-display-limit 0 "$deb" 2>&1) || true
  [[ -n $lintian_out ]] && echo "$lintian_out"
  grep -q '^E: ' <<<"$lintian_out" && fail "lintian reports errors"
else
  echo "lintian is not installed (scripts/install-deps --test): skipped"
fi

dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/com.example.citydrive.desktop" || fail "desktop entry"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/com.example.citydrive.metainfo.xml" || fail "metainfo"
fi
file_type=$(head -c 8 "$root/usr/share/icons/hicolor/64x64/apps/citydrive.png" | od -An -tx1 | tr -d ' \n')
[[ $file_type == 89504e470d0a1a0a ]] || fail "the icon is no PNG"

# Every option and mode --help names is in the man page (roff writes a hyphen as \-).
# The changelog's top entry is this version, and the copyright file is in Debian's format.
changelog=$(gzip -dc "$root/usr/share/doc/citydrive/changelog.gz")
[[ $(head -1 <<<"$changelog") == "citydrive ($(dpkg-deb -f "$deb" Version)) "* ]] ||
  fail "the changelog does not start at the package's version: $(head -1 <<<"$changelog")"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/citydrive/copyright" || fail "the copyright file is not machine-readable"

game=$root/usr/games/citydrive
man_page=$(gzip -dc "$root/usr/share/man/man6/citydrive.6.gz")
help=$("$game" --help)
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u) prefs list get set delete; do
  grep -qF -- "${option//-/\\-}" <<<"$man_page" || fail "the man page lacks $option"
done

# The unpacked game, started from another folder with no library path, plays the launch flow
# with the content it was installed with.
cd "$scratch/elsewhere"
env -u LD_LIBRARY_PATH "$game" --headless --quiet --net offline --data-dir "$scratch/data" \
  --script "$source/tests/scenarios/launch.scn" || fail "the launch scenario failed on the installed game"
echo "  - {name: Marker, file: installed-marker.yaml}" >>"$root/usr/share/citydrive/content/scenes/build.yaml"
check=$("$game" --check-scenes 2>&1) && fail "the installed game did not read its own content"
[[ $check == *"$root/usr/share/citydrive/content/scenes"*installed-marker* ]] ||
  fail "the installed game read other content: $check"
echo "ok: $deb"
