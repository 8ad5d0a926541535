#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch root with dpkg -x and checks
# it as a user's machine would use it: the installed programs make and describe a data folder with the
# installed templates, the desktop entry, the metainfo and the manual pages pass their validators, and
# the file types are recognised by extension and by their first bytes. lintian must find no error.
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The programs of the build, whatever the build; gzip keeps it quick for the large debug programs.
(cd "$build" && cpack -G DEB -B "$work/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log" 2>&1) \
    || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6sql6-sqlite qt6-qpa-plugins poppler-data fonts-ipafont-gothic fonts-ipafont-mincho xdg-utils \
         libqt6core6 libqt6widgets6 libqt6sql6; do
    grep -qE "(^|, )$d( |,|$)" <<<"$depends" || fail "Depends lacks $d: $depends"
done
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)" = /etc/xdg/Kirabune/Vortana/Kyo3.1.conf ] \
    || fail "the system settings file is not a conffile"

root=$work/root
dpkg -x "$deb" "$root"
for f in usr/bin/VTKyo usr/bin/vortana usr/bin/VTFix usr/bin/VTInit \
         usr/share/vortana/templates/Vortan2.mdb usr/share/vortana/templates/ZMSTF.mdb \
         usr/share/vortana/reference/2023/Zmst2.csv \
         usr/share/applications/jp.kirabune.vortana.desktop usr/share/metainfo/jp.kirabune.vortana.metainfo.xml \
         usr/share/mime/packages/vortana.xml usr/share/icons/hicolor/scalable/apps/jp.kirabune.vortana.svg \
         usr/share/icons/hicolor/48x48/apps/jp.kirabune.vortana.png \
         usr/share/man/man1/VTKyo.1.gz usr/share/man/man1/vortana.1.gz usr/share/man/man1/VTFix.1.gz \
         usr/share/man/man1/VTInit.1.gz usr/share/doc/vortana/copyright usr/share/doc/vortana/changelog.Debian.gz \
         etc/xdg/Kirabune/Vortana/Kyo3.1.conf; do
    [ -e "$root/$f" ] || fail "the package lacks /$f"
done
for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x$size/apps/jp.kirabune.vortana.png
    [ "$(file -b "$png" | grep -o "$size x $size")" = "$size x $size" ] || fail "icon $size: $(file -b "$png")"
done

# The installed programs on their own: no build folder, no template folder given.
unset VORTANA_TEMPLATE_DIR VORTANA_DATA_DIR
export ASAN_OPTIONS=detect_leaks=0 HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
data=$work/data
"$root/usr/bin/vortana" --data "$data" init >"$work/init.txt" || fail "vortana init"
"$root/usr/bin/vortana" --data "$data" --json info >"$work/info.json" || fail "vortana info"
python3 - "$work/info.json" "$data" <<'PY' || fail "vortana info: $(cat "$work/info.json")"
import json, os, sys
info = json.load(open(sys.argv[1]))
text = json.dumps(info, ensure_ascii=False)
assert "3.1.1.46" in text, "version"
assert "2478" in text, "the 2,478 foods of the installed master"
for f in ("VTC.mdb", "VTR.mdb", "VTK.mdb", "ZMSTF.mdb", "Vortan2.mdb"):
    assert os.path.isfile(os.path.join(sys.argv[2], f)), f
PY
QT_QPA_PLATFORM=offscreen "$root/usr/bin/VTKyo" --version | grep -q 3.1.1.46 || fail "VTKyo --version"

desktop-file-validate "$root/usr/share/applications/jp.kirabune.vortana.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/jp.kirabune.vortana.metainfo.xml" \
    || fail "appstreamcli validate"
for page in VTKyo vortana VTFix VTInit; do
    warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
done

# File types, through a private shared-mime-info database built from the installed definitions. The
# samples are real files of the installed programs; copies without extension are known by their bytes.
mime=$work/xdg/mime
mkdir -p "$mime/packages" "$work/samples"
cp "$root/usr/share/mime/packages/vortana.xml" "$mime/packages/"
XDG_DATA_HOME=$work/xdg update-mime-database "$mime"
cli() { "$root/usr/bin/vortana" --data "$data" --json "$@"; }
code() { python3 -c 'import json,sys; print(json.load(sys.stdin)["Code"])'; }
food=$(cli foodlib new "ごはん" --servings 1 --base 150 --line 01088:150 | code)
set=$(cli setlib new "昼食" | code)
cli setlib add "$set" "$food" >/dev/null
cli foodlib export "$food" --to "$work/samples" >/dev/null
cli setlib export "$set" --to "$work/samples" >/dev/null
cli backup "$work/samples/data.VTB" >/dev/null
printf 'VTB\003\001\001\004' >"$work/samples/dish.VTR"
printf 'VTB\003\001\001\003' >"$work/samples/menu.VTM"
printf 'VTB\003\001\001\002' >"$work/samples/diary.VTD"
printf 'VTB\003\001\001\005' >"$work/samples/person.VTP"
cp "$work/samples/ごはん.VTF" "$work/samples/food-without-extension"
cp "$work/samples/昼食.VTS" "$work/samples/setmenu-without-extension"
cp "$work/samples/data.VTB" "$work/samples/backup-without-extension"
query() {
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
        XDG_DATA_HOME="$work/xdg" XDG_DATA_DIRS=/usr/share xdg-mime query filetype "$1"
}
while read -r name type; do
    got=$(query "$work/samples/$name")
    [ "$got" = "$type" ] || fail "$name: $got, not $type"
    echo "$name: $got"
done <<'LIST'
ごはん.VTF application/x-vortana-food
dish.VTR application/x-vortana-dish
昼食.VTS application/x-vortana-setmenu
menu.VTM application/x-vortana-menu
diary.VTD application/x-vortana-diary
person.VTP application/x-vortana-person
data.VTB application/x-vortana-backup
food-without-extension application/x-vortana-food
setmenu-without-extension application/x-vortana-setmenu
backup-without-extension application/x-vortana-backup
LIST
# The desktop entry opens the types the window program reads.
grep -q '^MimeType=application/x-vortana-food;application/x-vortana-dish;application/x-vortana-setmenu;application/x-vortana-backup;$' \
    "$root/usr/share/applications/jp.kirabune.vortana.desktop" || fail "MimeType of the desktop entry"

if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" || fail "lintian"
fi
echo "package checked"
