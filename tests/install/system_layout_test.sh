#!/bin/bash
# The system layout (what --system writes into /usr/local) into a scratch prefix: lib/vst3, lib/lv2, bin
# and share, found there by hosts; an uninstall refuses a manifest naming anything outside the install's
# folders and removes nothing then; the real uninstall leaves the tree exactly as it was.
# shellcheck source=SCRIPTDIR/install_test_support.sh
. "$(dirname "$0")/install_test_support.sh"

export HOME="$scratch/home"
mkdir -p "$HOME" "$scratch/root/usr/share/applications"
echo "someone else's" >"$scratch/root/usr/share/applications/other.desktop"
prefix="$scratch/root/usr/local"
before="$(tree_listing "$scratch/root")"
home_before="$(tree_listing "$HOME")"

"$MORVEL_SOURCE_DIR/scripts/install.sh" --no-build --prefix "$prefix" || fail "the install into $prefix failed"
expected_files=(
    "lib/vst3/morvel one.vst3/Contents/x86_64-linux/morvel one.so"
    "lib/lv2/morvel one.lv2/manifest.ttl"
    "lib/clap/morvel one.clap"
    "bin/morvel one"
    "bin/morvel-render"
    "share/applications/morvel-one.desktop"
    "share/man/man1/morvel-render.1.gz"
    "share/morvel-one/install-manifest"
)
for file in "${expected_files[@]}"; do
    [ -f "$prefix/$file" ] || fail "the install wrote no $prefix/$file"
done
[ "$(tree_listing "$HOME")" = "$home_before" ] || fail "the system install wrote into the HOME"
check_plugins_found "$prefix/lib/vst3" "$prefix/lib/lv2"
check_programs_run "$prefix/bin"
check_desktop_entry "$prefix/share/applications/morvel-one.desktop" "$prefix/bin/morvel one" \
    "$prefix/share/icons/hicolor"
installed="$(tree_listing "$scratch/root")"

# A manifest naming a file outside the install's folders: refused as a whole.
manifest="$prefix/share/morvel-one/install-manifest"
cp "$manifest" "$scratch/manifest.good"
echo "precious" >"$scratch/precious.txt"
bad_entries=(
    "f $scratch/precious.txt"
    "f $prefix/lib/vst3/../../../../precious.txt"
    "f $prefix/bin"
    "x $prefix/bin/morvel-render"
)
for entry in "${bad_entries[@]}"; do
    { cat "$scratch/manifest.good" && echo "$entry"; } >"$manifest"
    if "$MORVEL_SOURCE_DIR/scripts/uninstall.sh" --prefix "$prefix" 2>/dev/null; then
        fail "the uninstall accepted the manifest entry '$entry'"
    fi
    cp "$scratch/manifest.good" "$manifest"
    [ "$(tree_listing "$scratch/root")" = "$installed" ] || fail "a refused uninstall ('$entry') removed files"
done
[ -f "$scratch/precious.txt" ] || fail "the uninstall removed a file outside its folders"

"$MORVEL_SOURCE_DIR/scripts/uninstall.sh" --prefix "$prefix" || fail "the uninstall failed"
if [ "$(tree_listing "$scratch/root")" != "$before" ]; then
    diff <(echo "$before") <(tree_listing "$scratch/root") >&2 || true
    fail "the uninstall left the tree different from before the install (above)"
fi
echo "system layout install and uninstall checked"
