#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package made from a build: lintian, with every tag shown down to
# the pedantic ones, finds nothing in it, and it depends on the C library
# alone (both binaries link the C++ runtime in, and sjis-term libvterm).
# Usage: debian_package_test.sh CPACK BUILD_DIR      (run by ctest)
set -euo pipefail
cpack="$1"
build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! command -v lintian >/dev/null; then
  echo "lintian is not installed (Debian: lintian; tools/install-deps installs it)" >&2
  exit 1
fi

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
debs=("$work"/yoji-hantei_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "cpack made no single yoji-hantei package:" >&2
  ls "$work" >&2
  exit 1
fi
deb="${debs[0]}"
echo "package: $(basename "$deb")"

failed=0
# Lintian's own notices (such as the one about running as root) go to
# standard error; its findings are tag lines on standard output.
status=0
lintian -EvIL +pedantic "$deb" >"$work/lintian.out" 2>"$work/lintian.err" || status=$?
if [ "$status" -ne 0 ] || grep -qE '^[EWIPXC]: ' "$work/lintian.out"; then
  echo "lintian (exit $status):"
  cat "$work/lintian.out" "$work/lintian.err"
  failed=1
fi

# Both commands and their manual pages are in it.
for path in ./usr/bin/yoji-hantei ./usr/bin/yoji-judge ./usr/share/man/man1/yoji-judge.1.gz; do
  if ! dpkg-deb -c "$deb" | awk '{print $6}' | grep -qxF "$path"; then
    echo "the package lacks $path" >&2
    failed=1
  fi
done

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
# The binaries link everything but the C library in.
if ! [[ "$depends" =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]]; then
  echo "Depends should name the C library alone" >&2
  failed=1
fi
exit "$failed"
