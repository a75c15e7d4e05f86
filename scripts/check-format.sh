#!/bin/sh
# Fails when a tracked C++ file differs from what clang-format makes of it (the committed .clang-format).
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "format: every C++ file is clang-formatted"
