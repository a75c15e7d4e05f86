#!/bin/bash
# The user install into a scratch HOME (with a space and a '$' in its path, and other programs' files
# already there): everything lands where the desktop and hosts look, installing again changes nothing
# but writes beside and renames (a host holding the old bundle open keeps reading the old file), and the
# uninstall leaves the HOME exactly as it was.
# shellcheck source=SCRIPTDIR/install_test_support.sh
. "$(dirname "$0")/install_test_support.sh"

export HOME="$scratch/home of a \$user"
mkdir -p "$HOME/.vst3" "$HOME/.local/bin" "$HOME/.local/share/applications"
echo "another plug-in's notes" >"$HOME/.vst3/notes.txt"
printf '#!/bin/sh\necho other\n' >"$HOME/.local/bin/other-tool"
chmod 755 "$HOME/.local/bin/other-tool"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other-tool\n' \
    >"$HOME/.local/share/applications/other.desktop"
before="$(tree_listing "$HOME")"

install=("$MORVEL_SOURCE_DIR/scripts/install.sh" --no-build)
"${install[@]}" || fail "the user install failed"

expected_files=(
    ".vst3/morvel one.vst3/Contents/x86_64-linux/morvel one.so"
    ".lv2/morvel one.lv2/manifest.ttl"
    ".clap/morvel one.clap"
    ".local/bin/morvel one"
    ".local/bin/morvel-render"
    ".local/share/applications/morvel-one.desktop"
    ".local/share/man/man1/morvel-render.1.gz"
    ".local/share/doc/morvel-one/manual/index.html"
    ".local/share/doc/morvel-one/manual/pictures/panel.png"
    ".local/share/morvel-one/install-manifest"
)
for file in "${expected_files[@]}"; do
    [ -f "$HOME/$file" ] || fail "the user install wrote no ~/$file"
done
check_plugins_found "$HOME/.vst3" "$HOME/.lv2"
check_programs_run "$HOME/.local/bin"
check_desktop_entry "$HOME/.local/share/applications/morvel-one.desktop" "$HOME/.local/bin/morvel one" \
    "$HOME/.local/share/icons/hicolor"
installed="$(tree_listing "$HOME")"

# Again, while "a host" holds the installed plug-in open.
library="$HOME/.vst3/morvel one.vst3/Contents/x86_64-linux/morvel one.so"
cp "$library" "$scratch/loaded.so"
old_inode="$(stat -c %i "$library")"
exec 3<"$library"
"${install[@]}" >/dev/null || fail "installing again failed"
[ "$(tree_listing "$HOME")" = "$installed" ] || fail "installing again changed the installed files"
[ "$(stat -c %i "$library")" != "$old_inode" ] || fail "installing again rewrote the plug-in in place"
cmp -s "/proc/$$/fd/3" "$scratch/loaded.so" || fail "the open plug-in file changed under its host"
exec 3<&-

"$MORVEL_SOURCE_DIR/scripts/install.sh" --uninstall || fail "the uninstall failed"
if [ "$(tree_listing "$HOME")" != "$before" ]; then
    diff <(echo "$before") <(tree_listing "$HOME") >&2 || true
    fail "the uninstall left the HOME different from before the install (above)"
fi
"$MORVEL_SOURCE_DIR/scripts/uninstall.sh" || fail "a second uninstall failed"
echo "user install, reinstall and uninstall checked"
