#!/bin/sh
# Installs the build into a temporary prefix and validates what a desktop and a man reader take
# from it. Usage: install_test.sh BUILD_DIR APP_ID. Exits 77 (skipped) when a validator is missing.
set -eu
build=$1
id=$2
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "$*"; exit 1; }
icons=share/icons/hicolor
man_page=share/man/man1/generador-laberintos.1.gz
docs=share/doc/generador-laberintos

for file in bin/generador-laberintos \
            "share/applications/$id.desktop" \
            "share/metainfo/$id.metainfo.xml" \
            "$icons/scalable/apps/$id.svg" \
            "$man_page" "$docs/changelog.gz" "$docs/copyright"; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$prefix/bin/generador-laberintos" ] || fail "the program is not executable"

desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
grep -qx "Exec=generador-laberintos" "$prefix/share/applications/$id.desktop"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop"
# The program's window class (desktop_session_test checks the running window against it).
grep -qx "StartupWMClass=$id" "$prefix/share/applications/$id.desktop" || fail "the desktop entry names no StartupWMClass=$id"

# A theme takes a size's folder at its word: a PNG of any other size there is drawn blurred.
png_size() {  # prints "WIDTH HEIGHT" from a PNG's header, or nothing when the file is no PNG
    header=$(od -An -tx1 -N24 "$1" | tr -d ' \n')
    case "$header" in
        89504e470d0a1a0a0000000d49484452*)
            printf '%d %d\n' "0x$(echo "$header" | cut -c33-40)" "0x$(echo "$header" | cut -c41-48)" ;;
    esac
}
for size in 16 24 32 48 256; do
    png="$icons/${size}x$size/apps/$id.png"
    [ -f "$prefix/$png" ] || fail "not installed: $png"
    [ "$(png_size "$prefix/$png")" = "$size $size" ] ||
        fail "$png is not a $size x $size PNG: $(png_size "$prefix/$png")"
done

# gzip -n: no file name and a zero time stamp in the header, so a rebuild gives the same bytes.
for file in "$man_page" "$docs/changelog.gz"; do
    gzip -t "$prefix/$file" || fail "$file is not a valid gzip file"
    [ "$(od -An -tx1 -N8 "$prefix/$file" | tr -d ' \n')" = 1f8b080000000000 ] ||
        fail "$file carries a name or a time stamp (not compressed with gzip -n)"
done
# The manual page carries the date of the release that the changelog names first.
released=$(gzip -dc "$prefix/$docs/changelog.gz" | sed -n 's/^ -- .*>  //p' | head -n 1)
man_date=$(gzip -dc "$prefix/$man_page" | sed -n 's/^\.TH [^ ]* [^ ]* \([^ ]*\) .*/\1/p')
[ "$man_date" = "$(date -u -d "$released" +%F)" ] ||
    fail "the manual page is dated $man_date, the release $released"
head -n 1 "$prefix/$docs/copyright" |
    grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "the copyright file is not in the machine-readable format"
if command -v man >/dev/null 2>&1; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$prefix/$man_page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $man_page: $warnings"
    lexgrog "$prefix/$man_page" | grep -q "generador-laberintos - " || fail "no whatis line in $man_page"
else
    echo "man is not installed: the manual page was not read"
fi
echo "installed and valid: $id"
