#!/bin/sh
# The main job: install what is needed, build everything, render the demo phrase to a WAV.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVEL_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

artefacts="$build/plugin/MorvelOne_artefacts/Release"
wav="$build/demo.wav"
"$build/tools/render/morvel-render" -o "$wav"

echo
echo "VST3 plug-in:  $artefacts/VST3/morvel one.vst3"
echo "LV2 plug-in:   $artefacts/LV2/morvel one.lv2"
echo "Standalone:    $artefacts/Standalone/morvel one"
echo "Renderer:      $build/tools/render/morvel-render"
echo "Demo render:   $wav"
