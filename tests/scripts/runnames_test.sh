#!/usr/bin/env bash
# The run command hands a logbook named relative to the folder it was typed in on as that folder's
# file, whatever the name looks like, and leaves options alone. The run command runs in a copy of
# the scripts, beside stand-ins for the set-up, cmake and the program, which prints what it got.
set -uo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/checkout/scripts" "$work/checkout/build-run/bin" "$work/bin" "$work/typed here"
cp "$scripts/run.sh" "$work/checkout/scripts/"
[ -f "$scripts/logbook_names.sh" ] && cp "$scripts/logbook_names.sh" "$work/checkout/scripts/"
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/checkout/scripts/deps.sh"
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/bin/cmake"
printf '#!/usr/bin/env bash\nprintf "%%s\\n" "$@"\n' >"$work/checkout/build-run/bin/Pelagordin"
for shipped in Buehlmann.DCT splash.jpg; do : >"$work/checkout/build-run/bin/$shipped"; done
chmod +x "$work/bin/cmake" "$work/checkout/build-run/bin/Pelagordin"

here="$work/typed here"
fail=0
# Each case: the arguments typed, a "|", then what the program must get.
check() {
  local typed=() expected=() seen=0 arg
  for arg in "$@"; do
    if [ "$arg" = "|" ]; then seen=1; elif [ $seen -eq 0 ]; then typed+=("$arg"); else expected+=("$arg"); fi
  done
  local got
  got=$(cd "$here" && env PATH="$work/bin:$PATH" XDG_DATA_HOME="$work/data" \
        bash "$work/checkout/scripts/run.sh" "${typed[@]}" 2>&1)
  local want
  want=$(printf '%s\n' "${expected[@]}")
  [ ${#expected[@]} -eq 0 ] && want=""
  if [ "$got" != "$want" ]; then
    echo "run.sh ${typed[*]}: the program got"
    echo "$got"
    echo "instead of"
    echo "$want"
    fail=1
  fi
}
check "|"
check "dives.LGB" "|" "$here/dives.LGB"
check "my dives.LGB" "|" "$here/my dives.LGB"
check "sub/dives" "|" "$here/sub/dives"
check "/tmp/dives.LGB" "|" "/tmp/dives.LGB"
check "--help" "|" "--help"
check "-x" "dives.LGB" "|" "-x" "$here/dives.LGB"
check "--" "-name" "|" "--" "$here/-name"
check "--" "--" "|" "--" "$here/--"
check "-" "|" "$here/-"
[ $fail -eq 0 ] && echo "every logbook named is taken in the folder the command was typed in"
exit $fail
