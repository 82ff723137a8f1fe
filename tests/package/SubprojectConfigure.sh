#!/usr/bin/env bash
# Configures a project that embeds this one with add_subdirectory: it must
# configure from its own folder, offer LumekAvatar::lumek_avatar (a name with
# "::" that is not a target fails the generation) and leave the tests, tools,
# benchmarks and fuzz targets out. Building it is the install test's part.
#   SubprojectConfigure.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/lumek-subproject.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/host"
cat > "$work/host/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(embedding_host LANGUAGES C CXX)
add_subdirectory("$source" lumek)
add_executable(host host.c)
target_link_libraries(host PRIVATE LumekAvatar::lumek_avatar)
CMAKE
printf '#include <lumek_avatar.h>\nint main(void) { return lumek_version()[0] == 0; }\n' > "$work/host/host.c"
cmake -S "$work/host" -B "$work/build" -G Ninja > "$work/configure.log" || { cat "$work/configure.log"; exit 1; }
targets=$(cmake --build "$work/build" --target help)
grep -q "^lumek_avatar_shared:" <<< "$targets"
for left_out in lumek-avatar test_bridge bench_export lumek_fuzzers; do
  if grep -q "^$left_out:" <<< "$targets"; then echo "$left_out is built as a subproject"; exit 1; fi
done
echo "configured as a subproject"
