#!/bin/sh
# The script-based proofs with bounds suitable for CI, run after ctest (which runs the hosting,
# real-time, soak, stress and standalone checks): the ThreadSanitizer stress run, then the fuzz targets
# under AddressSanitizer and UndefinedBehaviorSanitizer. Each builds its own tree beside the main build.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"

"$here/tsan.sh"
"$here/fuzz.sh"
"$here/portable.sh"
"$here/asan.sh"
echo "proof: ThreadSanitizer and fuzzing passed"
