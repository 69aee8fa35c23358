#!/bin/sh
# Every C++ file of the project is as .clang-format has it.
#   tests/format_check.sh TOP
set -eu
cd "$1"
files=$(git ls-files '*.cpp' '*.h')
# shellcheck disable=SC2086 # one word a file: no name holds a blank
exec clang-format --dry-run --Werror $files
