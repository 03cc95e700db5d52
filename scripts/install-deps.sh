#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing
# when they are all present.
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev libgl-dev fonts-liberation
          libgtest-dev libgmock-dev googletest libbenchmark-dev
          python3-scipy python3-numpy clang libclang-rt-14-dev lld
          libproj-dev proj-bin pkg-config python3-segyio python3-skimage gpsbabel
          poppler-utils qt6-image-formats-plugins libxml2-utils gdal-bin ffmpeg
          python3-pil libhdf5-dev hdf5-tools python3-h5py python3-ezdxf python3-scikit-fmm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
