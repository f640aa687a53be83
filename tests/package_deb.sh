#!/bin/sh
# The Debian package as a school's administrator gets it: built by CPack
# from the build folder, it holds the programs, the print module, the
# desktop entry, the icon and the AppStream metadata, depends on run-time
# libraries only, passes lintian without an error, and its lumvex-render
# draws, unpacked into a scratch root, the same picture as the build's and
# prints through the packaged print module.
#
#   package_deb.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in cpack dpkg-deb lintian appstreamcli desktop-file-validate; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps test installs it)"
done

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.txt" 2>&1) ||
    { cat "$work/cpack.txt" >&2; fail "cpack could not build the package"; }
deb=$(ls "$work"/out/lumvex_*_amd64.deb)
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./||' >"$work/files.txt"
for file in usr/bin/lumvex usr/bin/lumvex-render usr/bin/lumvex-render-qt \
    usr/lib/x86_64-linux-gnu/lumvex/lumvex-print.so \
    usr/share/applications/lumvex.desktop \
    usr/share/icons/hicolor/scalable/apps/lumvex.svg \
    usr/share/metainfo/org.lumvex.lumvex.metainfo.xml \
    usr/share/doc/lumvex/copyright usr/share/doc/lumvex/changelog.gz; do
    grep -qx "$file" "$work/files.txt" || fail "the package lacks $file"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "$depends" | grep -q 'libqt6widgets6' || fail "Depends does not name libqt6widgets6"
echo "$depends" | grep -q 'fonts-liberation2' || fail "Depends does not name the fonts"
if echo "$depends" | grep -q -- '-dev\b'; then
    fail "Depends names a development package"
fi

# lintian's own status decides (not that of a pipe behind it); its tags are
# shown either way.
lintian_status=0
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>"$work/lintian-err.txt" || lintian_status=$?
cat "$work/lintian.txt"
[ "$lintian_status" -eq 0 ] ||
    { cat "$work/lintian-err.txt" >&2; fail "lintian reports an error"; }

root="$work/root"
dpkg -x "$deb" "$root"
grep -qx 'Exec=/usr/bin/lumvex' "$root/usr/share/applications/lumvex.desktop" ||
    fail "the desktop entry does not start /usr/bin/lumvex"
desktop-file-validate "$root/usr/share/applications/lumvex.desktop" ||
    fail "the installed desktop entry is not valid"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.lumvex.lumvex.metainfo.xml" ||
    fail "appstreamcli refuses the metadata"

actions="temp=3000 temp=5000 menu=wien menu=spektrum"
# shellcheck disable=SC2086
"$root/usr/bin/lumvex-render" --png "$work/packaged.png" $actions ||
    fail "the packaged lumvex-render failed"
# shellcheck disable=SC2086
"$build/bin/lumvex-render" --png "$work/built.png" $actions
cmp -s "$work/packaged.png" "$work/built.png" ||
    fail "the packaged lumvex-render draws another picture than the build's"
"$root/usr/bin/lumvex-render" temp=3000 "print=$work/p.pdf" ||
    fail "the packaged lumvex-render could not print"
[ "$(head -c 4 "$work/p.pdf")" = "%PDF" ] || fail "the packaged print wrote no PDF"
echo "package: the unpacked lumvex-render draws and prints"
