#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the fuzz target and the
# benchmarks need; with --tests only those of the build, the tests and the
# fuzz target. Packages a listed one merely recommends are left out: what the
# build needs is listed here.
set -euo pipefail
# procps: the test script's pgrep, which ends a build left running beside failed tests.
packages=(cmake ninja-build g++ clang libgtest-dev libopenblas-serial-dev liblapack-dev openmpi-bin libopenmpi-dev procps)
# Google Benchmark, and igraph with ARPACK as the benchmarks' reference.
benchmark_packages=(libbenchmark-dev libigraph-dev libarpack2-dev)
if [ "${1:-}" != "--tests" ]; then
  packages+=("${benchmark_packages[@]}")
fi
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
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "$@"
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
