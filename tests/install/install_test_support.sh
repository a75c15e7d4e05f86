# shellcheck shell=bash
# Shared by the install tests (sourced, bash). Each test works in its own scratch folder, points HOME and
# XDG_CONFIG_HOME there and unsets XDG_DATA_HOME, so nothing reaches the real user's or machine's folders.
# Environment from CTest: MORVEL_BUILD_DIR, MORVEL_SOURCE_DIR, MORVEL_VERSION, MORVEL_VST3_SCAN.

set -eu
lv2_uri="https://morvel.audio/plugins/morvel-one"
icon_sizes=(16 22 24 32 48 64 128 256)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

scratch="$(mktemp -d "${TMPDIR:-/tmp}/morvel-install-test.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$XDG_CONFIG_HOME"
unset XDG_DATA_HOME
# The installed programs and plug-ins run with a HOME of their own: what they keep for the user (the user
# bank's folder) is theirs, not the installer's, and must not blur the comparisons of installed files.
runtime_home="$scratch/runtime-home"
mkdir -p "$runtime_home"
as_user_of_programs=(env HOME="$runtime_home")

# Every entry below a folder with its type, and each file's checksum: equal listings, equal trees.
tree_listing() {
    (cd "$1" && find . -printf '%y %p\n' | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z |
        xargs -0 -r md5sum)
}

# The plug-ins as hosts find them: lv2ls over LV2_PATH, and the framework's VST3 scan of the folder.
check_plugins_found() { # check_plugins_found VST3_FOLDER LV2_FOLDER
    local listed scanned
    listed="$(LV2_PATH="$2" lv2ls)" || fail "lv2ls failed on $2"
    [ "$listed" = "$lv2_uri" ] || fail "lv2ls in $2 lists '$listed', expected $lv2_uri"

    scanned="$("${as_user_of_programs[@]}" "$MORVEL_VST3_SCAN" "$1")" || fail "the VST3 scan of $1 found nothing"
    local expected
    expected="$(printf 'morvel one\tMorvel Audio Ruzazidudev\tInstrument|Synth\tinstrument\t%s' \
        "$1/morvel one.vst3")"
    [ "$scanned" = "$expected" ] || fail "the VST3 scan of $1 found '$scanned', expected '$expected'"
}

# The installed programs run from where they were installed.
check_programs_run() { # check_programs_run BIN_FOLDER
    [ -x "$1/morvel one" ] || fail "no standalone program at '$1/morvel one'"
    # Both names answer a question on the command line without a display and exit.
    for name in "morvel one" morvel-one; do
        version="$(DISPLAY= "${as_user_of_programs[@]}" timeout 30 "$1/$name" --version)" ||
            fail "$1/$name --version failed"
        [ "$version" = "morvel one $MORVEL_VERSION" ] || fail "$1/$name --version printed '$version'"
        DISPLAY= "${as_user_of_programs[@]}" timeout 30 "$1/$name" --help | grep -q '^usage: morvel one' ||
            fail "$1/$name --help printed no usage"
    done
    "${as_user_of_programs[@]}" "$1/morvel-render" --help >"$scratch/help.txt" || fail "$1/morvel-render --help failed"
    grep -q '^usage: morvel-render' "$scratch/help.txt" || fail "$1/morvel-render --help printed no usage"
    "${as_user_of_programs[@]}" "$1/morvel-render" -o "$scratch/render.wav" --tail 0 >/dev/null || fail "$1/morvel-render did not render"
    [ "$(head -c 4 "$scratch/render.wav")" = RIFF ] || fail "$1/morvel-render wrote no WAV"
    rm -f "$scratch/render.wav" "$scratch/help.txt"
}

# The desktop entry validates, its Exec names the installed standalone, and its icon is there in every size.
check_desktop_entry() { # check_desktop_entry ENTRY PROGRAM ICON_THEME_FOLDER
    desktop-file-validate "$1" || fail "desktop-file-validate rejects $1"
    local program
    # Undo the value's string escapes, then the Exec quoting (the desktop entry rules, in that order).
    program="$(python3 - "$1" <<'PY'
import re, shlex, sys
exec_line = next(l for l in open(sys.argv[1], encoding="utf-8") if l.startswith("Exec="))[5:].rstrip("\n")
value = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(m.group(1), m.group(1)),
               exec_line)
if not (value.startswith('"') and value.endswith('"')):
    sys.exit("Exec is not one quoted argument: " + value)
print(re.sub(r'\\([\"`$\\])', r"\1", value[1:-1]).replace("%%", "%"), end="")
PY
)" || fail "cannot read Exec of $1"
    [ "$program" = "$2" ] || fail "Exec of $1 runs '$program', expected '$2'"
    grep -qx 'Icon=morvel-one' "$1" || fail "$1 names another icon"
    local size
    for size in "${icon_sizes[@]}"; do
        local icon="$3/${size}x${size}/apps/morvel-one.png"
        [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] ||
            fail "no ${size}x${size} icon at $icon"
    done
}
