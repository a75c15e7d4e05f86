# shellcheck shell=bash disable=SC2034 # the variables set here are read by the scripts that source it
# Shared by scripts/install.sh and scripts/uninstall.sh (sourced, bash): the command line's install mode
# and the folders it maps to.
#   user (default)    ~/.vst3  ~/.lv2  ~/.local/bin  ${XDG_DATA_HOME:-~/.local/share}
#   --system          /usr/local/lib/vst3  /usr/local/lib/lv2  /usr/local/bin  /usr/local/share
#   --prefix DIR      the system layout below DIR

die() {
    echo "$(basename "$0"): $*" >&2
    exit 2
}

# Sets mode, prefix and the folders; leaves the arguments it does not know in remaining_args.
parse_layout_args() {
    mode=user
    prefix=""
    remaining_args=()
    while [ $# -gt 0 ]; do
        case "$1" in
        --system)
            mode=system
            prefix="${prefix:-/usr/local}"
            ;;
        --prefix)
            [ $# -ge 2 ] || die "--prefix needs a folder"
            mode=system
            prefix="$2"
            shift
            ;;
        --prefix=*)
            mode=system
            prefix="${1#--prefix=}"
            ;;
        *) remaining_args+=("$1") ;;
        esac
        shift
    done

    if [ "$mode" = user ]; then
        case "${HOME:-}" in
        /*) ;;
        *) die "HOME is not set to an absolute folder" ;;
        esac
        home="${HOME%/}"
        # The XDG base directory rules ignore a relative XDG_DATA_HOME.
        case "${XDG_DATA_HOME:-}" in
        /*) share_dir="${XDG_DATA_HOME%/}" ;;
        *) share_dir="$home/.local/share" ;;
        esac
        vst3_dir="$home/.vst3"
        lv2_dir="$home/.lv2"
        clap_dir="$home/.clap"
        bin_prefix="$home/.local"
    else
        case "$prefix" in
        /*) ;;
        *) die "--prefix needs an absolute folder, got '$prefix'" ;;
        esac
        prefix="${prefix%/}"
        vst3_dir="$prefix/lib/vst3"
        lv2_dir="$prefix/lib/lv2"
        clap_dir="$prefix/lib/clap"
        share_dir="$prefix/share"
        bin_prefix="$prefix"
    fi
    bin_dir="$bin_prefix/bin"
    manifest="$share_dir/morvel-one/install-manifest"
    for folder in "$vst3_dir" "$lv2_dir" "$clap_dir" "$bin_dir" "$share_dir"; do
        case "$folder" in
        *$'\n'* | */../* | */.. | */./* | */.) die "refusing the folder '$folder'" ;;
        esac
    done
}
