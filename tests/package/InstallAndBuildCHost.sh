#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as another project
# would: the exported symbols are the C API only, the C host example builds
# against the installed package through CMake and through pkg-config, and both
# builds run a whole session on sample content written by the installed CLI,
# with no file of the build tree and no LUMEK_BUILTIN_DIR in reach.
#   InstallAndBuildCHost.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/lumek-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset LUMEK_BUILTIN_DIR
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
lib=$(ls "$prefix"/lib/liblumek_avatar.so.*.*.*)
test -f "$prefix/include/lumek_avatar.h"
test -x "$prefix/bin/lumek-avatar"
test -f "$prefix/share/doc/lumek_avatar/host-protocol.md"

# Everything the library defines for the dynamic linker is lumek_*.
others=$(nm -D --defined-only "$lib" | awk '$2 != "A" {print $3}' | grep -v '^lumek_' || true)
if [ -n "$others" ]; then
  echo "liblumek_avatar.so exports more than the C API:"; echo "$others" | head -20; exit 1
fi
soname=$(readelf -d "$lib" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
test "$soname" = liblumek_avatar.so.0 || { echo "unexpected SONAME $soname"; exit 1; }

"$prefix/bin/lumek-avatar" sample "$work/sample" > /dev/null
# The installed CLI finds the skeleton compiled into it.
printf '{"path":"%s","reflection":"H","face":"%s/faces/smile.png","animation":"idle"}' "$work/sample" "$work/sample" \
  > "$work/initiate.json"
"$prefix/bin/lumek-avatar" preview "$work/initiate.json" --out "$work/preview.png" --screen 90x160 > /dev/null
test -s "$work/preview.png"
"$prefix/bin/lumek-avatar" check "$work/sample" > /dev/null

# In a sanitizer build the library is instrumented and the C host is not:
# the host runs with the sanitizer runtimes loaded first (LUMEK_HOST_PRELOAD).
host() { LD_PRELOAD="${LUMEK_HOST_PRELOAD:-}" "$@"; }

run_session() {  # NAME EXECUTABLE
  mkdir -p "$work/$1-frames"
  host "$2" "$work/sample" "$work/$1-frames" > "$work/$1.out" || { cat "$work/$1.out"; echo "$1: session failed"; exit 1; }
  grep -q "^session complete$" "$work/$1.out"
  grep -q "^callback com.example.CHost.onInitiated()$" "$work/$1.out"
  grep -q '^callback com.example.CHost.onSetAvatarAccessory({"array":\[.*"glasses_round".*\]})$' "$work/$1.out"
  grep -q "^progress entry 0: 1/" "$work/$1.out"
  test -s "$work/$1-frames/wave_001.png"
  # The version the library reports is the one the package files carry.
  grep -qx "lumek-avatar $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --modversion lumek-avatar)" "$work/$1.out"
}

# Through CMake: find_package(LumekAvatar) and nothing else.
cmake -S "$source/examples/host-c" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" > "$work/cmake.log"
cmake --build "$work/cmake-build" > "$work/cmake-build.log"
run_session cmake "$work/cmake-build/lumek-host-c"

# Through pkg-config.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
cc -std=c99 -Wall -Werror "$source/examples/host-c/main.c" -o "$work/host-pkg-config" \
  $(pkg-config --cflags --libs lumek-avatar) -Wl,-rpath,"$(pkg-config --variable=libdir lumek-avatar)"
run_session pkg-config "$work/host-pkg-config"

# Without any GL driver the host is told why no player can be made.
if LIBGL_DRIVERS_PATH=/nonexistent host "$work/host-pkg-config" "$work/sample" "$work" > "$work/no-gl.out"; then
  echo "a player was made without GL"; exit 1
fi
grep -q "^log exception: lumek_create: no player can be made: " "$work/no-gl.out"
grep -qx "no player" "$work/no-gl.out"
echo "package installed, C host built twice and run"
