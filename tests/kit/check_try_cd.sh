#!/usr/bin/env bash
# Runs scripts/try-cd headless on the sample CD and on a copy whose catalogue is broken, and checks
# its report: the sample CD's run gets as far as publishing its CD path (so the drive, the test
# machine and the relaunch all worked); the broken one stops at the catalogue and leaves no key.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
expect() { grep -qE "$2" <<<"$1" || { echo "missing in the $3 report: $2"; failed=1; }; }
refuse() { ! grep -qE "$2" <<<"$1" || { echo "unexpected in the $3 report: $2"; failed=1; }; }

report=$(CI=1 "$root/scripts/try-cd" "$root/cd" --model "Corvane X100" --os winxp --seconds 5 2>&1)
echo "$report"
expect "$report" '^== What the run left ==$' sample
expect "$report" '^Machine: Corvane X100 .*Windows version winxp' sample
expect "$report" 'AppPath +REG_SZ +[rR]:' sample
expect "$report" '^-- Continuation file CONTINUE.ST:$' sample
expect "$report" '^-- Screenshots: [1-9]' sample

cp -r "$root/cd" "$work/cd"
sed -i '0,/^Reboot=after/s//Reboot=later/' "$work/cd/INSTALL.INI"
report=$(CI=1 "$root/scripts/try-cd" "$work/cd" --seconds 5 2>&1)
echo "$report"
expect "$report" '^-- Registry HKLM.Software.VazizoVodiduv:$' broken
refuse "$report" 'AppPath' broken
exit $failed
