#!/bin/bash
# Installs morvel one from the build tree, for the current user (default) or for everyone.
#   scripts/install.sh [--system | --prefix DIR] [--no-build] [--uninstall]
#
#   user (default)  VST3 into ~/.vst3, LV2 into ~/.lv2, CLAP into ~/.clap, the standalone and morvel-render into ~/.local/bin,
#                   the desktop entry, icons and manual pages into ~/.local/share (or $XDG_DATA_HOME)
#   --system        the same into /usr/local (lib/vst3, lib/lv2, lib/clap, bin, share); asks sudo when needed
#   --prefix DIR    the system layout below DIR
#   --no-build      install what is built, without running scripts/build.sh first
#   --uninstall     run scripts/uninstall.sh with the same folders
#
# `cmake --install` stages everything in a scratch folder; each file and bundle is then written beside its
# target and renamed into place, so a host that has the old bundle loaded keeps running on it. Every file
# and folder written is listed in a manifest (share/morvel-one/install-manifest) that the uninstaller
# reads, so it removes exactly those. Installing again replaces the same files.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVEL_BUILD_DIR:-$root/build}"
# shellcheck source=SCRIPTDIR/../packaging/install-layout.sh
. "$root/packaging/install-layout.sh"

parse_layout_args "$@"
build_first=1
uninstall=0
staged=""
for arg in "${remaining_args[@]+"${remaining_args[@]}"}"; do
    case "$arg" in
    --no-build) build_first=0 ;;
    --uninstall) uninstall=1 ;;
    --from-stage=*) staged="${arg#--from-stage=}" ;; # internal: the copy step, re-run under sudo
    -h | --help)
        sed -n '2,/^set -eu/{/^set -eu/d;s/^# \{0,1\}//;p}' "$0"
        exit 0
        ;;
    *) die "unknown option '$arg' (see --help)" ;;
    esac
done
layout_args=()
[ "$mode" = user ] || layout_args=(--prefix "$prefix")
if [ "$uninstall" = 1 ]; then
    exec "$root/scripts/uninstall.sh" "${layout_args[@]+"${layout_args[@]}"}"
fi

# --- The copy step: staged tree -> destination folders, with the manifest ----------------------------

new_entries=""
in_flight=""

record() { # record f|d PATH
    case "$2" in
    *$'\n'*) die "refusing a path with a line break: '$2'" ;;
    esac
    new_entries+="$1 $2"$'\n'
}

# Creates a folder and the missing ones above it, recording each one it creates.
ensure_dir() {
    local folder="$1" missing=()
    while [ ! -e "$folder" ] && [ ! -L "$folder" ]; do
        missing=("$folder" "${missing[@]+"${missing[@]}"}")
        folder="$(dirname "$folder")"
    done
    [ -d "$folder" ] || die "'$folder' is in the way: not a folder"
    for folder in "${missing[@]+"${missing[@]}"}"; do
        mkdir -m 755 "$folder"
        record d "$folder"
    done
}

# Copies one file beside its target, then renames it over the target.
install_file() { # install_file SOURCE TARGET
    local target="$2"
    ensure_dir "$(dirname "$target")"
    [ ! -d "$target" ] || die "'$target' is in the way: a folder"
    in_flight="$(dirname "$target")/.$(basename "$target").new.$$"
    cp --preserve=mode,timestamps "$1" "$in_flight"
    mv -f "$in_flight" "$target"
    in_flight=""
    record f "$target"
}

# Copies one bundle folder beside its target, then swaps it in with two renames.
install_bundle() { # install_bundle SOURCE TARGET
    local target="$2" parent old
    parent="$(dirname "$target")"
    ensure_dir "$parent"
    in_flight="$parent/.$(basename "$target").new.$$"
    old="$parent/.$(basename "$target").old.$$"
    cp -R --preserve=mode,timestamps "$1" "$in_flight"
    if [ -e "$target" ] || [ -L "$target" ]; then
        mv "$target" "$old"
    fi
    mv "$in_flight" "$target"
    in_flight=""
    rm -rf "$old"
    while IFS= read -r -d '' path; do
        if [ -d "$path" ]; then record d "$path"; else record f "$path"; fi
    done < <(find "$target" -print0)
}

install_bundles() { # install_bundles STAGED_FOLDER TARGET_FOLDER
    local bundle
    [ -d "$1" ] || return 0
    for bundle in "$1"/*; do
        [ -e "$bundle" ] || continue
        install_bundle "$bundle" "$2/$(basename "$bundle")"
    done
}

install_files() { # install_files STAGED_FOLDER TARGET_FOLDER
    local path
    [ -d "$1" ] || return 0
    while IFS= read -r -d '' path; do
        install_file "$path" "$2/${path#"$1"/}"
    done < <(find "$1" -type f -print0 | sort -z)
}

write_manifest() {
    local list
    ensure_dir "$(dirname "$manifest")"
    list="$(dirname "$manifest")/.install-manifest.new.$$"
    # Earlier installs' entries stay: a folder this script once created is still its to remove.
    {
        [ ! -f "$manifest" ] || cat "$manifest"
        printf '%s' "$new_entries"
    } | awk '!seen[$0]++' >"$list"
    chmod 644 "$list"
    mv -f "$list" "$manifest"
}

copy_staged() { # copy_staged STAGE_ROOT (the staged prefix)
    install_bundles "$1/lib/vst3" "$vst3_dir"
    install_bundles "$1/lib/lv2" "$lv2_dir"
    install_files "$1/lib/clap" "$clap_dir"
    install_files "$1/bin" "$bin_dir"
    install_files "$1/share" "$share_dir"
    write_manifest
}

cleanup() {
    [ -z "$in_flight" ] || rm -rf "$in_flight"
    [ -z "${stage:-}" ] || rm -rf "$stage"
}
trap cleanup EXIT

if [ -n "$staged" ]; then
    copy_staged "$staged"
    exit 0
fi

# --- Build and stage -----------------------------------------------------------------------------------

umask 022
if [ "$(id -u)" -eq 0 ] && [ "$build_first" = 1 ]; then
    # Building as root would leave files in the build tree its owner cannot replace.
    echo "Running as root: installing what is built (build first with ./scripts/build.sh)."
    build_first=0
fi
if [ "$build_first" = 1 ]; then
    "$root/scripts/build.sh"
fi
[ -f "$build/cmake_install.cmake" ] || die "no build in $build: run ./scripts/build.sh first"

stage="$(mktemp -d "${TMPDIR:-/tmp}/morvel-install.XXXXXX")"
as_builder=()
builder="$(stat -c %U "$build")"
if [ "$(id -u)" -eq 0 ] && [ "$builder" != root ]; then
    # cmake --install writes its own list into the build tree; keep that tree its owner's.
    chown "$builder" "$stage"
    as_builder=(runuser -u "$builder" --)
fi
"${as_builder[@]+"${as_builder[@]}"}" env DESTDIR="$stage" \
    cmake --install "$build" --strip --component morvel --prefix "$bin_prefix" >/dev/null

writable_anchor="$prefix"
while [ "$mode" = system ] && [ ! -e "$writable_anchor" ]; do
    writable_anchor="$(dirname "$writable_anchor")"
done
if [ "$mode" = system ] && [ "$(id -u)" -ne 0 ] && [ ! -w "$writable_anchor" ]; then
    sudo bash "$0" --prefix "$prefix" "--from-stage=$stage$bin_prefix"
else
    copy_staged "$stage$bin_prefix"
fi

echo "Installed morvel one:"
echo "  VST3        $vst3_dir/morvel one.vst3"
echo "  LV2         $lv2_dir/morvel one.lv2"
echo "  CLAP        $clap_dir/morvel one.clap"
echo "  programs    $bin_dir/morvel one, $bin_dir/morvel-render"
echo "  menu entry  $share_dir/applications/morvel-one.desktop"
[ ! -f "$share_dir/doc/morvel-one/manual/index.html" ] || echo "  manual      $share_dir/doc/morvel-one/manual/index.html"
echo "  manifest    $manifest (used by scripts/uninstall.sh)"
case ":${PATH:-}:" in
*":$bin_dir:"*) ;;
*) echo "Note: $bin_dir is not on your PATH; the menu entry works without it." ;;
esac
