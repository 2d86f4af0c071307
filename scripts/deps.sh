#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run. Idempotent: it calls
# apt-get only when something on the list is missing.
set -euo pipefail

packages=(
  # toolchain (clang-19 builds the fuzz targets: its libFuzzer and std::expected support)
  g++ cmake ninja-build ccache pkg-config make git clang-19 libclang-rt-19-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # test-only oracles: an independent MPQ writer/reader, big integers for the SRP6 cross-check
  libstorm-dev libgmp-dev
  # core
  libspdlog-dev libfmt-dev zlib1g-dev libdeflate-dev libbz2-dev libssl-dev
  # platform, render, audio, physics, text
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libbullet-dev libsndfile1-dev
  libharfbuzz-dev libfreetype-dev libglm-dev libxkbcommon-dev xkb-data
  # the fixture installation's interface fonts
  fonts-dejavu-core
  # scripting, data files
  liblua5.1-0-dev libexpat1-dev libtoml11-dev nlohmann-json3-dev libre2-dev libpng-dev libutf8proc-dev
  # Unicode properties utf8proc does not carry (the Alphabetic property of file-name tokens)
  libicu-dev
  # self-update: signatures and digests, the downloader, and the tests' archive tools
  libsodium-dev curl zip unzip
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#packages[@]} packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
