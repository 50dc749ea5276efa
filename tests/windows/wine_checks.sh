# The Wine checks' shared part, sourced by edition-test (the census) and report-test (the
# report) after they set `exe` (the .exe to run) and `schema` (the schema the checks use).
# Needs the sandbox server's SANDBOX_* variables (scripts/test sets them).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${SANDBOX_PORT:?run through scripts/test: the sandbox server is needed}"

# Wine reads the command line's bytes in the locale's encoding: UTF-8, as the Linux side.
export LANG=C.UTF-8
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-${TABLEGROWTH_WINDOWS_CACHE:-/var/cache/tablegrowth-windows}/wineprefix}
# The first start makes the prefix; a server kept running spares every later start a wait.
wine wineboot >/dev/null 2>&1
wineserver -p
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT

scratch=$(mktemp -d /tmp/tablegrowth-windows.XXXXXX)
stamp='[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
passed=0
failed=0

client() {
  mariadb --no-defaults --socket="$SANDBOX_SOCKET" -uroot --default-character-set=utf8mb4 \
    --batch --skip-column-names "$@"
}
config() {  # config [password]: app.yml in the scratch folder for the sandbox and $schema
  printf 'mysql:\n  host: 127.0.0.1:%s\n  user: %s\n  password: "%s"\n  database: %s\n' \
    "$SANDBOX_PORT" "$SANDBOX_USER" "${1:-$SANDBOX_PASSWORD}" "$schema" >"$scratch/app.yml"
}
run() {  # run [ARGUMENT...]: the .exe in the scratch folder; sets out, err, status
  (cd "$scratch" && wine "$exe" "$@" >"$scratch/out" 2>"$scratch/err")
  status=$?
  out=$(cat "$scratch/out")
  err=$(cat "$scratch/err")
}
# hold FILE [share-all|reader]: holds FILE (in the scratch folder) open from a Windows program
# until `let_go`, waiting until it is held however long Wine takes to start under load; false
# when it never was.
hold() {
  rm -f "$scratch/held" "$scratch/release"
  (cd "$scratch" && exec wine "$scratch/hold_open.exe" "$1" held release "${2:-share-all}" \
    >/dev/null 2>&1) &
  holder=$!
  local _
  for _ in $(seq 1 1200); do
    [ -e "$scratch/held" ] && return 0
    kill -0 "$holder" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
let_go() {  # lets the holder go and waits for it to end
  : >"$scratch/release"
  wait "$holder" 2>/dev/null
}
check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok      $name"
  else
    failed=$((failed + 1))
    echo "FAILED  $name"
    echo "        exit status $status; standard output:"
    sed 's/^/          /' "$scratch/out"
    echo "        standard error:"
    sed 's/^/          /' "$scratch/err"
  fi
}
# Whether the .exe imports system DLLs only (nothing of MinGW's or of a library's own).
system_dlls_only() {
  local dll
  for dll in $(x86_64-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ {print tolower($3)}'); do
    case "$dll" in
      kernel32.dll | advapi32.dll | crypt32.dll | shell32.dll | shlwapi.dll | secur32.dll | \
        ws2_32.dll | bcrypt.dll | msvcrt.dll | user32.dll | ole32.dll) ;;
      *) echo "        imports $dll"; return 1 ;;
    esac
  done
}
finish() {  # finish NAME: the summary line and the exit status
  echo "$1: $passed passed, $failed failed"
  [ "$failed" = 0 ]
}
