#!/bin/sh
# Compiles every portable source the way the DOS build does, so the core
# never picks up what a 16-bit freestanding program cannot have.
set -eu
top=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for src in "$top"/common/*.cpp "$top"/wox/*.cpp "$top"/zeltomar/*.cpp; do
    [ -e "$src" ] || continue
    if ! g++ -std=c++20 -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti \
        -fno-pie -mno-sse -fno-delete-null-pointer-checks -Wall -Wextra -Werror \
        -I"$top" -c "$src" -o "$out/$(basename "$src").o"; then
        status=1
    fi
done
exit $status
