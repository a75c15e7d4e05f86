#!/bin/bash
# Removes what scripts/install.sh installed, for the current user (default) or for everyone.
#   scripts/uninstall.sh [--system | --prefix DIR]
#
# Reads the manifest the install wrote (share/morvel-one/install-manifest) and removes exactly the files
# listed there, then each folder listed there that is left empty. Nothing else is touched: an entry outside
# the install's own folders is refused, and a folder that holds anything not ours stays.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=SCRIPTDIR/../packaging/install-layout.sh
. "$root/packaging/install-layout.sh"

parse_layout_args "$@"
for arg in "${remaining_args[@]+"${remaining_args[@]}"}"; do
    case "$arg" in
    -h | --help)
        sed -n '2,/^set -eu/{/^set -eu/d;s/^# \{0,1\}//;p}' "$0"
        exit 0
        ;;
    *) die "unknown option '$arg' (see --help)" ;;
    esac
done

if [ ! -f "$manifest" ]; then
    echo "morvel one is not installed here (no $manifest)."
    exit 0
fi
if [ "$mode" = system ] && [ "$(id -u)" -ne 0 ] && [ ! -w "$manifest" ]; then
    exec sudo bash "$0" --prefix "$prefix"
fi

roots=("$vst3_dir" "$lv2_dir" "$clap_dir" "$bin_dir" "$share_dir")

inside_roots() { # a path strictly inside one of the install's folders
    local folder
    for folder in "${roots[@]}"; do
        case "$1" in "$folder"/?*) return 0 ;; esac
    done
    return 1
}

root_or_above() { # one of the install's folders, or a folder above one
    local folder
    for folder in "${roots[@]}"; do
        case "$folder/" in "$1"/*) return 0 ;; esac
    done
    return 1
}

files=()
folders=()
while IFS= read -r line || [ -n "$line" ]; do
    kind="${line%% *}"
    path="${line#* }"
    case "$path" in
    */../* | */.. | */./* | */.) die "manifest entry '$path' is not a plain path; nothing removed" ;;
    esac
    case "$kind" in
    f) inside_roots "$path" || die "manifest entry '$path' is outside the install's folders; nothing removed"
        files+=("$path") ;;
    d) inside_roots "$path" || root_or_above "$path" ||
        die "manifest entry '$path' is outside the install's folders; nothing removed"
        folders+=("$path") ;;
    *) die "malformed manifest line '$line'; nothing removed" ;;
    esac
done <"$manifest"

removed=0
for path in "${files[@]+"${files[@]}"}"; do
    if [ -f "$path" ] || [ -L "$path" ]; then
        rm -f "$path"
        removed=$((removed + 1))
    fi
done
rm -f "$manifest"

# Deepest folders first, each only when empty.
for folder in "$(dirname "$manifest")" "${folders[@]+"${folders[@]}"}"; do
    printf '%s\t%s\0' "$(printf '%s' "$folder" | tr -cd / | wc -c)" "$folder"
done | sort -z -t $'\t' -k1,1nr | while IFS= read -r -d '' entry; do
    folder="${entry#*$'\t'}"
    [ ! -d "$folder" ] || rmdir "$folder" 2>/dev/null || true
done
echo "Removed morvel one: $removed files."
