#!/usr/bin/env bash
# Checks a compiled help file against its project: every page the project lists and every page
# its contents tree names is inside the CHM, and every link between pages leads to one of them.
# Usage: check_help.sh <file.chm> <project.hhp> <contents.hhc> <page folder>...
set -euo pipefail
chm=$1 hhp=$2 hhc=$3; shift 3
inside=$(chmls list "$chm" | awk '$4 ~ /^\/[^#$:]/ { sub(/^\//, "", $4); print $4 }')
failed=0
missing() { echo "$chm: $1"; failed=1; }
has() { grep -qxF "$1" <<<"$inside"; }

listed=$(sed -n '/^\[FILES\]/,/^\[/p' "$hhp" | grep -v '^\[' | tr -d '\r' | sed '/^$/d')
[ -n "$listed" ] || missing "the project lists no pages"
for f in $listed; do has "$f" || missing "listed page $f is not inside"; done
for f in $(grep -o 'name="Local" value="[^"]*"' "$hhc" | sed 's/.*value="//; s/"$//'); do
  has "$f" || missing "contents entry $f is not inside"
done
for f in $listed; do
  case $f in *.html) ;; *) continue ;; esac
  page=""
  for dir in "$@"; do [ -f "$dir/$f" ] && page=$dir/$f; done
  [ -n "$page" ] || { missing "no source for $f"; continue; }
  for target in $(grep -o 'href="[^"#:]*"' "$page" | sed 's/href="//; s/"$//'); do
    has "$target" || missing "$f links to $target, which is not inside"
  done
done
[ $failed = 0 ] && echo "$chm: $(wc -l <<<"$listed") pages, contents and links complete"
exit $failed
