# What the two package tests share (sourced): one line a case, and the services' rating.

passed=0
failed=0
detail=""

# check NAME CONDITION...: runs CONDITION and prints "ok" or "FAILED" with NAME, and the
# detail the condition left, indented. Returns 0 either way, so a script under set -e goes on
# to its summary.
check() {
  local name=$1
  shift
  detail=""
  if "$@"; then
    passed=$((passed + 1))
    echo "ok      $name"
  else
    failed=$((failed + 1))
    echo "FAILED  $name"
    if [ -n "$detail" ]; then printf '%s\n' "$detail" | sed 's/^/        /'; fi
  fi
}

# services_hardened ROOT: whether systemd rates the sandbox of both services installed under
# ROOT (the single unit and an instance of the template) 2.0 or lower (0 safe to 10 unsafe;
# Debian's man-db.service rates 6.7). Timers run the services and have no sandbox of their own.
services_hardened() {
  local unit level
  for unit in tablegrowth.service tablegrowth@shop.service; do
    level=$(systemd-analyze security --offline=true --root="$1" --no-pager "$unit" 2>&1 |
      sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
    [ -n "$level" ] && awk -v l="$level" 'BEGIN { exit !(l <= 2.0) }' ||
      { detail="$unit rates ${level:-nothing}"; return 1; }
  done
}
