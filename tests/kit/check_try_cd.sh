#!/usr/bin/env bash
# Runs scripts/try-cd headless and checks its reports and exit codes: the sample CD installs
# through its restart and ends; a broken catalogue and a missing installer stop on a message box
# whose text the report carries; a run stuck on a missing CD goes on with --resume once the CD is
# there; an --os CATCHECK does not know is a usage error. Each run keeps its own folder.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
expect() { grep -qE -- "$2" <<<"$1" || { echo "missing in the $3 report: $2"; failed=1; }; }
refuse() { ! grep -qE -- "$2" <<<"$1" || { echo "unexpected in the $3 report: $2"; failed=1; }; }
status() { [ "$1" = "$2" ] || { echo "the $3 run ended with exit code $1, not $2"; failed=1; }; }
try_cd() { CI=1 "$root/scripts/try-cd" "$@" 2>&1; }
# A copy of the sample CD with its catalogue changed by a sed script.
variant() { rm -rf "$work/cd"; cp -r "$root/cd" "$work/cd"; sed -i "$1" "$work/cd/INSTALL.INI"; }

report=$(try_cd "$root/cd" --model "Corvane X100" --os winxp --seconds 120 -- AUTO); code=$?
echo "$report"
status $code 0 sample
expect "$report" '^Machine: Corvane X100 .*Windows version winxp, started: R:.INSTALL.EXE AUTO$' sample
expect "$report" '^Outcome: ended' sample
expect "$report" '^-- INSTALL.EXE exit code:$' sample
expect "$report" 'item "Corvane DVD Player": exit code 0' sample
expect "$report" 'run ended: completed' sample
# The report example of docs/kit.md has the same parts in the same order.
documented=$(sed -n '/^    == What the run left ==$/,/^[^ ]/p' "$root/docs/kit.md" | sed -n 's/^    \(--[^:]*\):.*/\1/p')
printed=$(sed -n 's/^\(--[^:]*\):.*/\1/p' <<<"$report")
[ -n "$documented" ] && [ "$documented" = "$printed" ] || { echo "docs/kit.md's report parts differ:"; diff <(echo "$documented") <(echo "$printed"); failed=1; }
run=$(sed -n 's/^-- Run folder: //p' <<<"$report")
[ -f "$run/report.txt" ] && [ -f "$run/history.log" ] || { echo "the run folder $run lacks its report or history"; failed=1; }

variant '0,/^Reboot=after/s//Reboot=later/'
report=$(try_cd "$work/cd" --seconds 120); code=$?
echo "$report"
status $code 1 broken
expect "$report" '^Outcome: stopped: stuck on a message box' broken
expect "$report" 'text: Must be No, Yes, Before, After or Both\.' broken
refuse "$report" 'AppPath' broken
[ "$(sed -n 's/^-- Run folder: //p' <<<"$report")" != "$run" ] || { echo "two runs shared a folder"; failed=1; }

variant 's/^AutoCommand=TESTINST.EXE \(.*name=AUDIO\)/AutoCommand=NOSUCH.EXE \1/'
report=$(try_cd "$work/cd" --seconds 120 -- AUTO); code=$?
echo "$report"
status $code 1 "missing installer"
expect "$report" '^ +message box: ' "missing installer"
expect "$report" 'text: Error installing:' "missing installer"
expect "$report" 'text: Corvane HD Audio Driver' "missing installer"

# The audio driver waits for CD 2 and the run is ended there, as a power cut would; --resume goes
# on after it, where the continuation file says.
variant '/^\[AUDIO\]/,/^AutoDisk=/s/^AutoDisk=.*/AutoDisk=2/'
report=$(try_cd "$work/cd" --seconds 120 -- AUTO); code=$?
echo "$report"
status $code 1 "missing CD"
expect "$report" 'text: .*insert CD 2' "missing CD"
expect "$report" '^-- Continuation file CONTINUE.ST:$' "missing CD"
mkdir -p "$root/build/try-cd/cd/DISK.2"
report=$(try_cd --resume --seconds 120); code=$?
echo "$report"
status $code 0 resumed
expect "$report" '^Outcome: ended' resumed
expect "$report" "started: the startup shortcut RODEVaro.lnk: r:.INSTALL.EXE /auto$" resumed
expect "$report" 'run resumed after a restart at position' resumed
expect "$report" 'item "Corvane DVD Player": exit code 0' resumed

report=$(try_cd "$root/cd" --os os2); code=$?
status $code 2 "unknown --os"
expect "$report" 'not one of winxp, vista64, win7-64' "unknown --os"
exit $failed
