#!/bin/sh
# The one-copy check must fail on two libraries that each carry the same
# platform function, as two statically linked copies would.
set -eu
compiler=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'namespace fiscal::text { int twice() { return 2; } }\n' >"$dir/twice.cpp"
"$compiler" -shared -fPIC "$dir/twice.cpp" -o "$dir/libfirst.so"
"$compiler" -shared -fPIC "$dir/twice.cpp" -o "$dir/libsecond.so"
sh "$(dirname "$0")/one_copy_check.sh" "$dir" || exit 0
echo "the check passed two copies of fiscal::text::twice()"
exit 1
