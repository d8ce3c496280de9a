#!/usr/bin/env bash
# Installs what is missing, builds, lays out a fresh installation with its
# embedded database (brought to the current schema by the updater) and starts
# the main program. usage: tools/start.sh [installation folder]
# With FISCAL_SUPERVISOR_PASSWORD set it asks nothing: that is the first
# supervisor's password of a new installation; without it the installation
# tool asks for it on the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
root=${1:-$repo/out/installation}
bash tools/install-deps.sh
# Paths inside the tree count relative to it, so that ccache serves another
# clone of the same sources as well; the debug information names the build
# folder, which must not split the cache between clones.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j "$(nproc)"
cmake --install build --prefix "$root" >/dev/null
build/schema/fiscal-install "$root"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Sem tela gráfica (DISPLAY): o programa roda sem janela visível (offscreen)."
  export QT_QPA_PLATFORM=offscreen
fi
cd "$root/Fiscal"
exec ./kelvane
