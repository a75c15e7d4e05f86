#!/bin/bash
# Builds the Debian package, reads its control data and file list, unpacks it into a throwaway root
# (dpkg -x, never installed) and finds the plug-ins, programs and desktop entry there; lintian passes it.
# shellcheck source=SCRIPTDIR/install_test_support.sh
. "$(dirname "$0")/install_test_support.sh"

cpack --config "$MORVEL_BUILD_DIR/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack failed"; }
arch="$(dpkg --print-architecture)"
deb="$scratch/package/morvel-one_${MORVEL_VERSION}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack wrote: $(ls "$scratch/package")"

dpkg-deb -I "$deb"
expected_fields=(
    "Package=morvel-one"
    "Version=$MORVEL_VERSION"
    "Architecture=$arch"
    "Section=sound"
    "Maintainer=Morvel Audio Ruzazidudev <packages@morvel.audio>"
)
for entry in "${expected_fields[@]}"; do
    field="${entry%%=*}"
    value="$(dpkg-deb -f "$deb" "$field")"
    [ "$value" = "${entry#*=}" ] || fail "control field $field is '$value', expected '${entry#*=}'"
done

# Linked libraries (found by dpkg-shlibdeps) and the ones the framework opens at run time.
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libc6 libstdc++6 libasound2 libfreetype6 libpng16-16 libflac12 \
    libx11-6 libxext6 libxcursor1 libxinerama1 libxrandr2 libxrender1; do
    printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -Fxq "$package" ||
        fail "Depends lacks $package: $depends"
done

# Everything lands in the system's own folders for plug-ins, programs, menu entries, icons and docs
# (with the manual's doc-base entry).
dpkg-deb --fsys-tarfile "$deb" | tar -t >"$scratch/contents.txt"
allowed='^\./(usr/(lib/(vst3|lv2|clap)|bin|share/(applications|icons/hicolor|man/man1|doc/morvel-one|doc-base))(/.*)?|usr/(lib|share|share/icons|share/man|share/doc)/?|usr/?)?$'
if grep -Ev "$allowed" "$scratch/contents.txt"; then
    fail "the package installs outside its folders (above)"
fi

root="$scratch/root"
dpkg -x "$deb" "$root"
expected_files=(
    "usr/lib/vst3/morvel one.vst3/Contents/x86_64-linux/morvel one.so"
    "usr/lib/lv2/morvel one.lv2/manifest.ttl"
    "usr/lib/clap/morvel one.clap"
    "usr/bin/morvel one"
    "usr/bin/morvel-render"
    "usr/share/applications/morvel-one.desktop"
    "usr/share/man/man1/morvel-render.1.gz"
    "usr/share/man/man1/morvel one.1.gz"
    "usr/share/doc/morvel-one/copyright"
    "usr/share/doc/morvel-one/changelog.gz"
    "usr/share/doc/morvel-one/manual/index.html"
)
for file in "${expected_files[@]}"; do
    [ -f "$root/$file" ] || fail "the package holds no $file"
done

# Compressed as Debian asks: maximum compression, no name and no time stamp in the header.
for gz in usr/share/doc/morvel-one/changelog.gz usr/share/man/man1/morvel-render.1.gz; do
    zcat "$root/$gz" | gzip -9n | cmp -s - "$root/$gz" || fail "$gz is not compressed with gzip -9n"
done
zcat "$root/usr/share/doc/morvel-one/changelog.gz" | head -1 | grep -q "^morvel-one ($MORVEL_VERSION) " ||
    fail "the changelog does not start with version $MORVEL_VERSION"

check_plugins_found "$root/usr/lib/vst3" "$root/usr/lib/lv2"
check_programs_run "$root/usr/bin"
check_desktop_entry "$root/usr/share/applications/morvel-one.desktop" "/usr/bin/morvel one" \
    "$root/usr/share/icons/hicolor"

status=0
lintian --fail-on error --display-info "$deb" >"$scratch/lintian.txt" 2>&1 || status=$?
echo "lintian (exit $status):"
grep -v 'running with root privileges' "$scratch/lintian.txt" || true
[ "$status" -eq 0 ] || fail "lintian reports errors (above)"
echo "package $(basename "$deb") checked"
