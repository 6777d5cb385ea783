#!/usr/bin/env bash
# The dependency script as a desktop user would run it, with every system command it calls
# replaced by a stand-in that records how it was called: the packages are missing, the user is not
# root. apt must get the non-interactive debconf front end through sudo (which resets the
# environment) and install without the packages merely recommended.
set -uo pipefail
deps=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
log="$work/calls"
stub() {
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
stub id 'echo 1000'
stub dpkg-query 'exit 1'
stub locale 'echo cs_CZ.utf8'
# sudo as its own policy does it: the command runs with an environment reset to a few variables.
stub sudo "exec env -i PATH=\"$work/bin:/usr/bin:/bin\" \"\$@\""
stub apt-get "echo \"apt-get DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-unset} \$*\" >>\"$log\""
output=$(env DEBIAN_FRONTEND=noninteractive PATH="$work/bin:/usr/bin:/bin" bash "$deps" 2>&1)
status=$?
[ "$status" -eq 0 ] || { echo "the script failed ($status):"; echo "$output"; exit 1; }
fail=0
while read -r line; do
  case "$line" in
    "apt-get DEBIAN_FRONTEND=noninteractive update"*) ;;
    "apt-get DEBIAN_FRONTEND=noninteractive install "*--no-install-recommends*xauth*) ;;
    *) echo "apt-get called otherwise: $line"; fail=1 ;;
  esac
done <"$log"
[ "$(grep -c . "$log")" -eq 2 ] || { echo "expected an update and an install:"; cat "$log"; fail=1; }
# The sanitizer stage's symbolizer comes with llvm-14, which clang-14 only recommends.
grep -q "install .* llvm-14 " "$log" || { echo "llvm-14 (llvm-symbolizer) is not installed:"; cat "$log"; fail=1; }
[ "$fail" -eq 0 ] && echo "apt runs non-interactive through sudo, without recommended packages"
exit "$fail"
