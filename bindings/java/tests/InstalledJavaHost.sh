#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the Java host example
# from it: compiled against the installed lumek-avatar.jar, its JNI library
# found beside the C library, sample content written by the installed CLI, no
# file of the build tree in reach.
#   InstalledJavaHost.sh BUILD_DIR SOURCE_DIR JAVAC JAVA [VARIABLE=VALUE...]
# The variables are set for the JVM of the session only (sanitizer runtimes).
set -euo pipefail
build=$1
source=$2
javac=$3
java=$4
shift 4
work=$(mktemp -d "${TMPDIR:-/tmp}/lumek-java-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset LUMEK_BUILTIN_DIR
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
jar=$prefix/share/java/lumek-avatar.jar
test -f "$jar"
test -f "$prefix/lib/liblumek_avatar_jni.so"
# The glue exports its JNI entry points and nothing else.
others=$(nm -D --defined-only "$prefix/lib/liblumek_avatar_jni.so" | awk '$2 != "A" {print $3}' | grep -v -e "^Java_com_lumek_avatar_" -e "^JNI_On\(Load\|Unload\)$" || true)
if [ -n "$others" ]; then
  echo "liblumek_avatar_jni.so exports more than its JNI methods:"; echo "$others" | head -20; exit 1
fi

"$prefix/bin/lumek-avatar" sample "$work/sample" > /dev/null
mkdir "$work/classes" "$work/frames"
"$javac" --release 8 -Xlint:all,-options -Werror -cp "$jar" -d "$work/classes" \
  "$source/examples/host-java/com/example/AvatarHost.java" "$source/examples/host-java/com/example/HostSession.java"
(cd "$work" && env "$@" "$java" -Xcheck:jni --enable-native-access=ALL-UNNAMED -Djava.library.path="$prefix/lib" -cp "$jar:$work/classes" \
  com.example.HostSession sample frames) > "$work/session.out" 2>&1 || { cat "$work/session.out"; echo "session failed"; exit 1; }
cat "$work/session.out"
if grep -q -e WARNING -e "^log " "$work/session.out"; then echo "the session printed warnings or failures"; exit 1; fi
grep -qx "callback onInitiated()" "$work/session.out"
grep -qx 'callback onSetAvatarAccessory({"array":\["shirt_tee","helmet"\]})' "$work/session.out"
grep -qx 'callback onSetAvatarAnimation()' "$work/session.out"
grep -qx "callback onAvatarExported({\"exportPath\":\"$work/frames\",\"properties\":\[{\"fileName\":\"wave_\",\"frames\":10}\]})" "$work/session.out"
test "$(ls "$work/frames" | wc -l)" -eq 10
grep -qx "screen $((360 * 640 * 4)) bytes" "$work/session.out"
grep -qx "session complete" "$work/session.out"
