#!/bin/sh
# The console tool end to end: cli_end_to_end.sh [RUNNER...] CLI
# RUNNER is what starts CLI (tools/wine-run for the Windows build, the
# emulator for the 32-bit one). From the environment, where set:
#   QUANTILO_START_WORD_LIB  a library preloaded to start the tool under a
#                            53-bit control word (native builds only)
#   QUANTILO_MEMORY_LIMIT_KB the address-space limit the tool must keep to
#                            with a line of 100 million characters
#   QUANTILO_NO_LOCALES      the tool cannot read locales (a static glibc
#                            build): the locale checks are left out
#   QUANTILO_VERSION         the project's version, which --version prints
set -u
cli="$*"
[ $# -eq 1 ] && runner=no || runner=yes
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
tab=$(printf '\t')
cr=$(printf '\r')
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Requests and the replies they must get, with "." and ",": the worked
# conversions the C++ suites check too, then texts each of which makes one of
# the worked display values appear in another field.
worked_conversions=$(dirname "$0")/WorkedConversions.tsv
[ -r "$worked_conversions" ] || { echo "FAIL: cannot read $worked_conversions"; exit 1; }
expected_batch() {
grep -v -e '^#' -e '^$' "$worked_conversions" |
  awk 'BEGIN { FS = OFS = "\t" } { print $1, $2, "ok", $3, $4, $5, $6 }'
cat <<'TABLE'
kib	0	ok	0	0	0.00	0.00
kib	0.0009765625	ok	1	0.0009765625	0.00	0.00
kib	0.9990234375	ok	1,023	0.9990234375	0.00	0.00
kib	-1.5	ok	-1,536	-1.5	0.00	0.00
kib	0.00048828125	ok	1	0.00048828125	0.00	0.00
kib	0.00244140625	ok	3	0.00244140625	0.00	0.00
kib	-0.00244140625	ok	-3	-0.00244140625	0.00	0.00
kib	0.000390625	ok	0	0.000390625	0.00	0.00
kib	-0.000390625	ok	0	-0.000390625	0.00	0.00
kib	-0.00048828125	ok	-1	-0.00048828125	0.00	0.00
kib	1205.6318359375	ok	1,234,567	1205.6318359375	1.18	0.00
kib	97656250000000	ok	100,000,000,000,000,000	97656250000000	95,367,431,640.63	93,132,257.46
kib	120563270519868.826171875	ok	123,456,789,012,345,678	120563270519868.826171875	117,737,568,867.06	114,978,094.60
kib	976562499999999.9990234375	ok	999,999,999,999,999,999	976562499999999.9990234375	953,674,316,406.25	931,322,574.62
kib	976562499999999.999633789062500	ok	1E18	976562499999999.999633789062500	953,674,316,406.25	931,322,574.62
kib	976562500000000	ok	1E18	976562500000000	953,674,316,406.25	931,322,574.62
kib	1205632705198688.2705078125	ok	1.23456789012345679E18	1205632705198688.2705078125	1,177,375,688,670.59	1,149,780,945.97
kib	9007199254740992	ok	9.22337203685477581E18	9007199254740992	8,796,093,022,208.00	8,589,934,592.00
kib	-9007199254740991.9990234375	ok	-9.22337203685477581E18	-9007199254740991.9990234375	-8,796,093,022,208.00	-8,589,934,592.00
mib	0	ok	0	0.00	0	0.00
bytes	512	ok	512	0.50	0.00	0.00
bytes	128	ok	128	0.13	0.00	0.00
mib	0.0000048828125	ok	5	0.01	0.0000048828125	0.00
mib	0.00000478506088256836	ok	5	0.00	0.00000478506088256836	0.00
mib	0.0009814453125	ok	1,029	1.01	0.0009814453125	0.00
mib	0.0026123046875	ok	2,739	2.68	0.0026123046875	0.00
mib	0.9999990234375	ok	1,048,575	1,024.00	0.9999990234375	0.00
mib	1205.63270605468750	ok	1,264,197,520	1,234,567.89	1205.63270605468750	1.18
bytes	1073741824	ok	1073741824	1,048,576.00	1,024.00	1.00
bytes	-1536	ok	-1536	-1.50	0.00	0.00
bytes	-1	ok	-1	0.00	0.00	0.00
mib	-0.00000390625	ok	-4	0.00	-0.00000390625	0.00
mib	-0.0000048828125	ok	-5	-0.01	-0.0000048828125	0.00
bytes	1082178570025209441	ok	1082178570025209441	1,056,815,009,790,243.60	1,032,045,907,998.28	1,007,857,332.03
mib	97656250000000.00048828125	ok	1.024E20	100,000,000,000,000,000.00	97656250000000.00048828125	95,367,431,640.63
mib	97656250000000.00146484375	ok	1.02400000000000002E20	100,000,000,000,000,002.00	97656250000000.00146484375	95,367,431,640.63
mib	-120563270519868.826171875	ok	-1.26419751948641974E20	-123,456,789,012,345,678.00	-120563270519868.826171875	-117,737,568,867.06
gib	1099511627776	ok	1.1805916207174113E21	1.15292150460684698E18	1,125,899,906,842,624.00	1099511627776
mib	976562500000000	ok	1.024E21	1E18	976562500000000	953,674,316,406.25
bytes	1,536	invalid
kib		invalid
kib	1e4930	overflow
TABLE
}

# 1. The worked tables through the batch protocol; with Windows line ends
# (CR LF) the same replies; and started under a 53-bit control word.
expected_batch | cut -f1,2 > "$scratch/requests"
expected_batch | cut -f3- > "$scratch/want"
check_table() {  # DESCRIPTION [ENV...]: the table's replies, run through env
  what=$1; shift
  env "$@" $cli --decimal=. --thousands=, --batch < "$scratch/requests.in" > "$scratch/replies"
  if ! cmp -s "$scratch/want" "$scratch/replies"; then
    fail "batch replies differ $what:"
    diff "$scratch/want" "$scratch/replies" | head -20
  fi
}
cp "$scratch/requests" "$scratch/requests.in"
check_table "with LF line ends"
sed "s/\$/$cr/" "$scratch/requests" > "$scratch/requests.in"
check_table "with CR LF line ends"
cp "$scratch/requests" "$scratch/requests.in"
if [ -n "${QUANTILO_START_WORD_LIB:-}" ]; then
  check_table "under a 53-bit start word" LD_PRELOAD="$QUANTILO_START_WORD_LIB"
fi

# 2. One conversion from the command line, and the exit status.
check_status() {
  want_status=$1; shift
  $cli "$@" >/dev/null 2>&1
  status=$?
  [ "$status" -eq "$want_status" ] || fail "'$*' exited with $status, not $want_status"
}
check_status 0 kib 1.5
check_status 1 kib 1,5x
check_status 1 kib 1e4930
check_status 2 parsecs 1
check_status 2 kib
check_status 2 --decimal=ab kib 1
check_status 0 KiB 1.5
check_status 0 --thousands=. --decimal=, GIB 1,5
check_status 1 -- kib --5
check_status 0 --help
out=$(printf 'kib\t1\n' | $cli -- --batch 2>/dev/null)
[ $? -eq 2 ] && [ -z "$out" ] || fail "after --, --batch was taken for an option: '$out'"
out=$(printf 'KIB\t1,5\n' | $cli --batch --decimal=, --thousands= | tr -d '\r')
[ "$out" = "ok${tab}1536${tab}1,5${tab}0,00${tab}0,00" ] || fail "options after --batch gave '$out'"
out=$($cli --help 2>/dev/null | head -n 1 | tr -d '\r')
case $out in Usage:*) ;; *) fail "--help printed '$out' on standard output" ;; esac

# Messages name the bad argument, with control characters escaped.
check_message() {  # WANTED ARG...: standard error of CLI ARG... contains WANTED
  wanted=$1; shift
  message=$($cli "$@" 2>&1 >/dev/null | tr -d '\r')
  case $message in *"$wanted"*) ;; *) fail "'$*' said '$message', not '$wanted'" ;; esac
}
check_message "invalid argument 'ab' for '--decimal': one character expected" --decimal=ab kib 1
check_message "unrecognized option '--batsh'" --batsh
check_message "unknown unit 'parsecs'" parsecs 1
check_message "missing TEXT after 'kib'" kib
check_message "not a valid kib amount: '1\\x1b[2J\\t'" kib "$(printf '1\033[2J\t')"
check_message "extra operand 'kib'" --batch kib
check_message "kib amount out of range: '1e4930'" kib 1e4930
check_message "not a valid kib amount: '1\\xc2\\x85\\xc2\\x9b2'" kib "$(printf '1\302\205\302\2332')"
case $cli in
  *wine*) ;;  # Wine reads a stray byte of the command line as U+FFFD
  *) check_message "not a valid kib amount: '1\\x85\\x9b2'" kib "$(printf '1\205\2332')" ;;
esac

# Characters outside ASCII are none of the syntax's: not digits, signs or
# separators, nor the letters of a unit; and messages quote them as typed.
check_status 1 kib ∞
check_status 1 bytes −1024
check_status 1 kib １
check_status 1 kib 1٫5
check_status 2 KİB 1
check_status 2 kıb 1
check_message "not a valid bytes amount: '−1024'" bytes −1024
check_message "unknown unit 'KİB'" KİB 1

# Options as getopt_long reads them: a value as the next word, unambiguous
# abbreviations, --help and --version ending the run where they stand, and a
# short option, of which there are none.
out=$($cli --decimal , --thou . kib 1,5 2>/dev/null | tr -d '\r' | sed -n 1p)
[ "$out" = "Bytes  1.536" ] || fail "--decimal , --thou . kib 1,5 printed: $out"
out=$(printf 'kib\t1\n' | $cli --bat --dec=. --thousands= 2>/dev/null | tr -d '\r')
[ "$out" = "ok${tab}1024${tab}1${tab}0.00${tab}0.00" ] || fail "--bat --dec=. gave '$out'"
out=$($cli --help --batsh kib 2>/dev/null | head -n 1 | tr -d '\r')
case $out in Usage:*) ;; *) fail "--help before a bad option printed '$out'" ;; esac
check_status 0 --help --decimal=. --thousands=.
check_status 2 -x kib 1
check_message "invalid option -- 'x'" -x kib 1
check_message "option '--batch' doesn't allow an argument" --bat=1
check_message "option '--decimal' requires an argument" --decimal
out=$($cli --version 2>/dev/null | head -n 1 | tr -d '\r')
[ "$out" = "quantilo-cli (Quantilo) ${QUANTILO_VERSION:-}" ] || fail "--version printed '$out'"
check_status 0 --version kib

# A separator that would split batch records or change numbers is refused,
# naming its option: control characters, the syntax's characters, none at
# all for the decimal, and the other separator, given or the locale's.
nl='
'
for separator in "$tab" "$nl" "$cr" "$(printf '\177')" 0 7 e E + - x X '$' ' ' ''; do
  for option in decimal thousands; do
    [ "$option$separator" = thousands ] && continue  # no grouping
    $cli "--$option=$separator" kib 1 >/dev/null 2>"$scratch/err"
    status=$?
    message=$(tr -d '\r' < "$scratch/err")
    case $status$message in
      2*"invalid argument "*" for '--$option'"*) ;;
      *) fail "--$option='$separator' exited with $status, saying '$message'" ;;
    esac
  done
done
check_status 2 --decimal=. --thousands=. kib 1
check_message "invalid argument '·' for '--decimal': more than one byte" --decimal=· kib 1
check_message "invalid argument ',' for '--thousands': the same as the decimal separator" --decimal=, --thousands=, kib 1
if [ -z "${QUANTILO_NO_LOCALES:-}" ]; then
  out=$(LANG=en_US.UTF-8 LC_ALL= $cli --decimal=, kib 1 2>&1 >/dev/null | tr -d '\r')
  case $out in
    *"invalid argument ',' for '--decimal': the same as the thousands separator"*) ;;
    *) fail "--decimal=, under en_US.UTF-8 said '$out'" ;;
  esac
fi

# A reply that cannot be written is an error, in both modes.
if [ -w /dev/full ]; then
  $cli kib 1 >/dev/full 2>"$scratch/err"
  status=$?
  grep -q "write error" "$scratch/err" && [ "$status" -eq 1 ] ||
    fail "kib 1 into a full device exited with $status, saying '$(cat "$scratch/err")'"
  printf 'kib\t1\n' | $cli --batch >/dev/full 2>"$scratch/err"
  status=$?
  grep -q "write error" "$scratch/err" && [ "$status" -eq 1 ] ||
    fail "--batch into a full device exited with $status, saying '$(cat "$scratch/err")'"
fi
# A reader that goes away: the tool ends by SIGPIPE, or where that is
# ignored, in both modes with a write error and status 1.
awk 'BEGIN { for (i = 0; i < 200000; i++) printf "bytes\t%d\n", i }' > "$scratch/many"
closed_pipe() {  # CLI ARG...: standard output a pipe whose reader has gone, SIGPIPE ignored
  python3 -c 'import os, signal, subprocess, sys
reader, writer = os.pipe()
os.close(reader)
signal.signal(signal.SIGPIPE, signal.SIG_IGN)
sys.exit(subprocess.run(sys.argv[1:], stdout=writer, restore_signals=False).returncode)' "$@"
}
closed_pipe $cli --batch < "$scratch/many" 2>"$scratch/err"
status=$?
grep -q "write error: Broken pipe" "$scratch/err" && [ "$status" -eq 1 ] ||
  fail "--batch into a closed pipe, SIGPIPE ignored, exited with $status, saying '$(cat "$scratch/err")'"
closed_pipe $cli kib 1 2>"$scratch/err"
status=$?
grep -q "write error: Broken pipe" "$scratch/err" && [ "$status" -eq 1 ] ||
  fail "kib 1 into a closed pipe, SIGPIPE ignored, exited with $status, saying '$(cat "$scratch/err")'"
case $cli in
  *wine*) ;;  # Windows has no SIGPIPE
  *) ($cli --batch < "$scratch/many"; echo $? > "$scratch/status") | head -n 1 > /dev/null
     status=$(cat "$scratch/status")
     [ "$status" -eq 141 ] || fail "--batch into a closed pipe exited with $status, not by SIGPIPE" ;;
esac
out=$($cli --decimal=. --thousands=, kib 1.5 | tr -d '\r')
[ "$out" = "$(printf 'Bytes  1,536\nKiB    1.5\nMiB    0.00\nGiB    0.00')" ] || fail "kib 1.5 printed: $out"
out=$($cli --decimal=, --thousands= bytes 1048576 | tr -d '\r' | sed -n 2p)
[ "$out" = "KiB    1024,00" ] || fail "a NUL thousands separator printed: $out"

# 3. Without options, the user's regional separators. glibc's fr_FR
# thousands separator, U+202F, is not one byte, and its default, ",", is the
# decimal one: no grouping. Wine's is U+00A0, which the window writes as the
# ANSI code page's no-break space, and the tool as U+00A0 in UTF-8. A locale
# that cannot be loaded is the C locale.
nbsp=$(printf '\302\240')
if [ -z "${QUANTILO_NO_LOCALES:-}" ]; then
  out=$(LANG=de_DE.UTF-8 LC_ALL= $cli kib 1,5 | tr -d '\r' | sed -n 1p)
  [ "$out" = "Bytes  1.536" ] || fail "LANG=de_DE.UTF-8 kib 1,5 printed: $out"
  out=$(LANG=fr_FR.UTF-8 LC_ALL= $cli mib 1,5 | tr -d '\r' | sed -n 2p)
  case $cli in
    *wine*) expected="KiB    1${nbsp}536,00" ;;
    *) expected="KiB    1536,00" ;;
  esac
  [ "$out" = "$expected" ] || fail "LANG=fr_FR.UTF-8 mib 1,5 printed: $out"
  case $cli in
    *wine*) ;;  # Wine takes an unknown locale for en-US
    *) out=$(LANG=xx_NOWHERE.UTF-8 LC_ALL= $cli mib 1.5 2>&1 | tr -d '\r' | sed -n 2p)
       [ "$out" = "KiB    1536.00" ] || fail "LANG=xx_NOWHERE.UTF-8 mib 1.5 printed: $out" ;;
  esac
fi

# 3a. Windows: regional separators the ANSI code page lacks, as user
# overrides (each process reads them at its start). The tool writes what
# the window writes: a space of any width as the no-break space, U+00A0;
# any other character takes its default, no grouping where that is the
# other separator. Set and read under one locale: Wine rewrites the
# overrides when a process starts under another.
case $cli in
  *wine*)
    wine_runner=${cli% *}
    international='HKCU\Control Panel\International'
    override() {
      LANG=en_US.UTF-8 LC_ALL= $wine_runner reg add "$international" /v "$1" /t REG_SZ /d "$2" /f \
        >"$scratch/reg.txt" 2>&1 ||
        fail "cannot set $1 (exit code $?): $(tr -d '\r' <"$scratch/reg.txt")"
    }
    forget_overrides() {
      for value in sThousand sDecimal; do
        LANG=en_US.UTF-8 LC_ALL= $wine_runner reg delete "$international" /v $value /f >/dev/null 2>&1
      done
    }
    trap 'forget_overrides; rm -rf "$scratch"' EXIT
    while IFS='|' read -r thousands decimal unit text line expected; do
      override sThousand "$(printf "$thousands")"
      override sDecimal "$(printf "$decimal")"
      expected=$(printf "$expected")
      out=$(LANG=en_US.UTF-8 LC_ALL= $cli "$unit" "$(printf "$text")" | tr -d '\r' | sed -n "${line}p")
      [ "$out" = "$expected" ] ||
        fail "separators $thousands and $decimal: $unit $text printed '$out', not '$expected'"
    done <<'TABLE'
\342\200\257|.|bytes|1048576|2|KiB    1\302\240024.00
\342\200\211|.|bytes|1048576|2|KiB    1\302\240024.00
\343\200\200|.|mib|1|1|Bytes  1\302\240048\302\240576
.|\342\200\211|kib|1\302\2405|1|Bytes  1.536
.|\342\200\211|bytes|1048576|2|KiB    1.024\302\24000
\331\254|.|bytes|1048576|2|KiB    1,024.00
\331\254|,|bytes|1048576|2|KiB    1024,00
'|\331\253|bytes|1048576|2|KiB    1'024.00
TABLE
    forget_overrides
    ;;
esac

# 4. A million lines in one run, and a line longer than any buffer.
count=$(awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "bytes\t%d\n", i }' |
        $cli --batch | grep -c "^ok$tab")
[ "$count" -eq 1000000 ] || fail "a million lines gave $count ok replies"
long=$(awk 'BEGIN { z = "0"; for (i = 0; i < 20; i++) z = z z; printf "kib\t%s1.5\n", z }' |
       $cli --decimal=. --thousands=, --batch | cut -f1,2)
[ "$long" = "ok${tab}1,536" ] || fail "a line of a million leading zeros gave '$long'"

# 5. A line of 100 million characters is answered "error" in bounded memory,
# and every reply before and after it is delivered.
huge_line() {
  printf 'kib\t1\nkib\t'
  head -c 100000000 /dev/zero | tr '\0' 0
  printf '1\nkib\t2\n'
}
limit=${QUANTILO_MEMORY_LIMIT_KB:-unlimited}
out=$(huge_line | (ulimit -v "$limit" && $cli --decimal=. --thousands=, --batch) | cut -c1-20)
[ "$out" = "$(printf 'ok\t1,024\t1\t0.00\t0.00\nerror\nok\t2,048\t2\t0.00\t0.00')" ] ||
  fail "a line of 100 million characters under a $limit KiB limit gave: $out"

# 6. Driven as a coprocess: each reply comes while the input stays open,
# also when what was sent fills the tool's reading buffer exactly (64 KiB in
# 1,024 lines, or in one line).
mkfifo "$scratch/in" "$scratch/out"
timeout 60 $cli --decimal=. --thousands=, --batch < "$scratch/in" > "$scratch/out" &
coprocess=$!
exec 3> "$scratch/in" 4< "$scratch/out"
for request in "kib${tab}1.5" "bytes${tab}2048"; do
  printf '%s\n' "$request" >&3
  reply=$(timeout 20 head -n 1 <&4 | tr -d '\r')
  case $reply in ok"$tab"*) ;; *) fail "no reply to '$request' while the input stayed open: '$reply'" ;; esac
done
# Each sent with one write, so the tool's read can take all of it at once.
awk 'BEGIN { for (i = 0; i < 1024; i++) printf "kib\t%059d\n", i }' | tr 0 x > "$scratch/full"
cat "$scratch/full" >&3
replies=$(timeout 20 head -n 1024 <&4 | grep -c '^invalid')
[ "$replies" -eq 1024 ] || fail "1,024 lines of 64 bytes got $replies replies while the input stayed open"
awk 'BEGIN { printf "kib\t"; for (i = 0; i < 65530; i++) printf "0"; printf "1\n" }' > "$scratch/full"
cat "$scratch/full" >&3
reply=$(timeout 20 head -n 1 <&4 | cut -f1,2)
[ "$reply" = "ok${tab}1,024" ] || fail "a line of 65,535 bytes got '$reply' while the input stayed open"
exec 3>&-
wait "$coprocess" || fail "the coprocess ended with status $?"
exec 4<&-

# 7. On a terminal: a reply per typed line, and one Ctrl-D ends the input.
# Wine's console takes no terminal for its input.
case $cli in
  *wine*) ;;
  *) python3 "$(dirname "$0")/cli_terminal.py" $cli || fail "on a terminal" ;;
esac

[ "$failures" -eq 0 ] && echo "all console-tool checks passed"
[ "$failures" -eq 0 ]
