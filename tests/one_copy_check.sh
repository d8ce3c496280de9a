#!/bin/sh
# One copy of each platform library per process: no symbol of platform/ may
# be defined, strongly, in more than one of the installed programs and
# libraries. Two copies of the database layer would each keep their own
# connections and separators, and a form would read the other copy's state.
#   one_copy_check.sh --install <build dir>   installs into a temporary root and checks it
#   one_copy_check.sh <folder>...             checks the ELF files of the folders
set -eu
if [ "${1:-}" = "--install" ]; then
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    cmake --install "$2" --prefix "$root" >/dev/null
    set -- "$root/Fiscal" "$root/Dll"
fi
list=$(mktemp)
trap 'rm -f "$list"; [ -z "${root:-}" ] || rm -rf "$root"' EXIT
for folder in "$@"; do
    for file in "$folder"/*; do
        [ -f "$file" ] || continue
        head -c 4 "$file" | grep -q 'ELF' || continue
        # T, D, B and R are strong definitions; weak ones (inline code and
        # templates) are merged by the loader and are no second copy.
        nm -D --defined-only -C "$file" 2>/dev/null |
            sed -n 's/^[0-9a-f]* [TDBR] \(fiscal::\(db\|text\|ini\|ssl\|http\|xml\|report\|script\)::.*\)$/\1/p' |
            sort -u | sed "s|^|$(basename "$file")	|"
    done
done >"$list"
dups=$(cut -f2 "$list" | sort | uniq -d)
if [ -n "$dups" ]; then
    echo "$dups" | head -20 | while IFS= read -r symbol; do
        where=$(awk -F'\t' -v s="$symbol" '$2 == s {printf "%s ", $1}' "$list")
        echo "defined more than once: $symbol in $where"
    done
    exit 1
fi
echo "one copy: $(cut -f2 "$list" | sort -u | wc -l) platform symbols, each defined once"
