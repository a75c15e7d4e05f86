#!/bin/sh
# The manual's pictures (docs/manual/pictures) are the panel as it is drawn now: drawn afresh by
# scripts/make-manual-pictures.sh into a scratch folder and compared, picture for picture.
set -u
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$source_dir/scripts/make-manual-pictures.sh" "$scratch/pictures" >"$scratch/run.log" 2>&1 ||
    { cat "$scratch/run.log"; echo "FAIL: the pictures could not be drawn"; exit 1; }
committed="$(cd "$source_dir/docs/manual/pictures" && ls)"
drawn="$(cd "$scratch/pictures" && ls)"
[ "$committed" = "$drawn" ] || { echo "FAIL: pictures committed: $committed; drawn: $drawn"; exit 1; }
status=0
for name in $drawn; do
    # The panel's edge glow rounds a level apart from one drawing to the next along a one-pixel seam: a
    # 1 % fuzz takes that, and nothing a person would see as a change.
    different="$(compare -metric AE -fuzz 1% "$source_dir/docs/manual/pictures/$name" "$scratch/pictures/$name" null: 2>&1)"
    if [ "$different" != "0" ]; then
        echo "FAIL: docs/manual/pictures/$name differs from the panel drawn now ($different pixels)"
        status=1
    fi
done
[ "$status" = 0 ] || echo "      run scripts/make-manual-pictures.sh (or build the target manual_pictures) and commit them"
[ "$status" = 0 ] && echo "the manual's $(echo "$drawn" | wc -w) pictures are the current panel"
exit "$status"
