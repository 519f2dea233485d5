#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Runs apt-get directly as root, through sudo otherwise.
set -euo pipefail
# Build and checks; the libraries the engine links; the tests and benchmarks; and what the window,
# renderer and HUD text being built next take (SDL, OpenGL/EGL on Mesa, stb, the font).
PKGS=(cmake ninja-build g++ pkg-config clang-format python3
      libbullet-dev libopenal-dev libglm-dev nlohmann-json3-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      libsdl2-dev libgl-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0
      libstb-dev fonts-dejavu-core)
missing=()
for p in "${PKGS[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
