#!/usr/bin/env bash
# Every name ARCHITECTURE.md gives in backquotes still names something in
# the tree, so the map cannot send a newcomer to a file, folder or class that
# was renamed or removed:
#   a path (it holds a '/' or ends in a file extension) exists, a '*' in it
#   matching at least one; a bare file name exists somewhere in the tree;
#   a class-like name (C, I, S or T and a capital: CGUIEngine) is declared
#   as a class, struct, enum or alias in a source;
#   any other name (a function, a namespace, a library, a tool, a constant)
#   is a word of a source, a CMake file or a script.
# A path may leave out the extension of the files it names
# (`tests/support/FakeGpuDevice` for its header and source); a namespace
# qualifier is checked as its last name (`tarnvm::CJaffaVM` is `CJaffaVM`)
# and a call as its function (`GetCurrentVM()`). Spans holding a space, '<'
# or '=' are commands and patterns, and spans that are no name at all
# (`#if`, `--debug`) are not checked.
#   tests/docs/ArchitectureNames.sh [project root]
set -euo pipefail
export LC_ALL=C
cd "${1:-$(dirname "$0")/../..}"

page=ARCHITECTURE.md
[[ -f $page ]] || { echo "no $page in $(pwd)"; exit 1; }

# The tree's files, without build folders and the repository's own.
mapfile -t files < <(find . -mindepth 1 \( -path './build*' -o -path './.git' \) -prune -o -type f -print)
mapfile -t sources < <(printf '%s\n' "${files[@]}" | grep -E '\.(h|hpp|cpp|c)$')
mapfile -t others < <(printf '%s\n' "${files[@]}" | grep -E '(CMakeLists\.txt|\.cmake|\.sh|/run)$')

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every word of the sources and build files, and every declared type name.
# (Tool names hold a '-': merel-asm.)
cat "${sources[@]}" "${others[@]}" | grep -oE '[A-Za-z_][A-Za-z0-9_]*(-[a-z0-9]+)*' |
  awk '{print; n = split($0, part, "-"); if (n > 1) print part[1]}' | sort -u > "$work/words"
cat "${sources[@]}" |
  grep -oE '\b(class|struct|union|enum|using|typedef)[[:space:]]+(class[[:space:]]+|struct[[:space:]]+)?[A-Za-z_][A-Za-z0-9_]*' |
  awk '{print $NF}' | sort -u > "$work/types"
printf '%s\n' "${files[@]}" | sed 's|.*/||' | sort -u > "$work/basenames"

missing=0
report() {
    echo "ARCHITECTURE.md names \`$1\`, $2"
    missing=1
}

# Backquoted spans, also those that a line break runs through.
while IFS= read -r span; do
    name=${span#\`}
    name=${name%\`}
    name=${name%()}
    [[ -z $name || $name =~ [[:space:]\<=] ]] && continue
    if [[ $name == */* || $name =~ \.(h|cpp|c|cmake|md|sh|txt|ini|asm)$ ]]; then
        if [[ $name == */* ]]; then
            path=${name%/}
            # shellcheck disable=SC2086 # a '*' in the path is a pattern
            compgen -G "$path" > /dev/null || compgen -G "$path.h" > /dev/null ||
                compgen -G "$path.cpp" > /dev/null || report "$name" "which is no file or folder"
        else
            grep -qxF "$name" "$work/basenames" || report "$name" "which is no file of the tree"
        fi
        continue
    fi
    last=${name##*::}
    if [[ $last =~ ^[CIST][A-Z][A-Za-z0-9]*[a-z][A-Za-z0-9]*$ ]]; then
        grep -qxF "$last" "$work/types" || report "$name" "which no source declares"
    elif [[ $last =~ ^[A-Za-z_][A-Za-z0-9_-]*$ ]]; then
        grep -qxF "$last" "$work/words" || report "$name" "which no source, CMake file or script holds"
    fi
done < <(tr '\n' ' ' < "$page" | grep -oE '`[^`]+`')

exit $missing
