#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# Paths inside the tree count relative to it, so that ccache serves another
# clone of the same sources as well; the debug information names the build
# folder, which must not split the cache between clones.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
jobs=$(nproc)
# Without debug information, so that a clean clone builds and tests in its time.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DFISCAL_DEBUG_INFO=OFF >/dev/null
cmake --build build -j "$jobs"
cd build
ctest --output-on-failure -j "$jobs" --timeout 900
