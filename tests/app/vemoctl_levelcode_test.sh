#!/usr/bin/env bash
# vemoctl level encode/decode as a player passing a level on would use them:
# the code on the last line decodes to the same level, and a bad code exits
# non-zero and leaves the target file as it was.
set -u
ctl="$1"
levels="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

level="$levels/5Journey/200.txt"
code="$("$ctl" level encode "$level" | tail -1)" || fail "encode exits non-zero"
"$ctl" level decode "$code" --out "$dir/back.txt" >/dev/null || fail "decode of a good code"
cmp -s <("$ctl" level dump "$level") <("$ctl" level dump "$dir/back.txt") ||
  fail "the decoded level differs from the file it came from"

echo "kept" >"$dir/kept.txt"
for bad in "${code%?????}" "${code}Z" "${code/-/!-}" "$(tr 'A-Z' 'B-Z0' <<<"$code")"; do
  if "$ctl" level decode "$bad" --out "$dir/kept.txt" 2>"$dir/err"; then
    fail "bad code '$bad' decoded"
  fi
  grep -q "^vemoctl level: This " "$dir/err" || fail "no message for '$bad': $(cat "$dir/err")"
  [ "$(cat "$dir/kept.txt")" = "kept" ] || fail "bad code '$bad' changed the target"
  "$ctl" level decode "$bad" --out "$dir/none.txt" 2>/dev/null
  [ ! -e "$dir/none.txt" ] || fail "bad code '$bad' wrote a file"
done
ls -A "$dir" | grep -q '^\.tmp-' && fail "a temporary file was left behind"

"$ctl" level decode "$code" --out "$dir/no/such/folder/x.txt" 2>/dev/null
[ $? = 1 ] || fail "a write that cannot happen must exit 1"
"$ctl" level decode "$code" >/dev/null 2>&1
[ $? = 2 ] || fail "decode without --out must exit 2"
printf 'not a level\n' >"$dir/broken.txt"
"$ctl" level encode "$dir/broken.txt" >/dev/null 2>&1
[ $? = 1 ] || fail "encode of a broken file must exit 1"

[ "$failures" = 0 ] && echo "vemoctl level encode/decode: all passed"
exit "$failures"
