#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the fuzz target and the benchmarks need.
set -euo pipefail
packages=(cmake ninja-build g++ clang libgtest-dev libbenchmark-dev libopenblas-serial-dev liblapack-dev libigraph-dev
          libarpack2-dev openmpi-bin libopenmpi-dev)
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
missing() {
  local out=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || out+=("$p")
  done
  echo "${out[@]}"
}
install() {
  [ $# -eq 0 ] && return 0
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "$@"
}
# shellcheck disable=SC2046
install $(missing "${packages[@]}")
# libFuzzer comes with clang's runtime package, which the clang package only recommends.
clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
runtime="libclang-rt-${clang_major}-dev"
if apt-cache show "$runtime" >/dev/null 2>&1; then
  # shellcheck disable=SC2046
  install $(missing "$runtime")
fi
