#!/usr/bin/env bash
# test_install.sh BUILD: installs BUILD into a temporary prefix made read-only
# and, as a new user (empty home and XDG folders), runs the installed program
# without windows: the first start makes the user's database and copies the
# example's entry files, then list, calculate of every example run and report;
# nothing may be written into the prefix. A copy of the prefix moved elsewhere
# must work the same.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
chmod -R a-w "$prefix"

user=$work/user
mkdir -p "$user/home" "$user/config" "$user/data" "$user/cache" "$user/system" "$user/runtime"
chmod 700 "$user/runtime"
# Root writes through permission bits: the program then runs as an ordinary user.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$user"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi

snapshot() { (cd "$1" && find . -printf '%p %y %m %s %T@ %l\n' | sort); }
before=$(snapshot "$prefix")

# kavelo ARGS...: the installed program with the new user's environment only;
# standard output in $work/out, standard error in $work/err, the exit code in rc.
kavelo() {
  local program=$1; shift
  rc=0
  env -i PATH=/usr/bin:/bin HOME="$user/home" LANG=C.UTF-8 \
    XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" XDG_CACHE_HOME="$user/cache" \
    XDG_CONFIG_DIRS="$user/system" XDG_RUNTIME_DIR="$user/runtime" \
    "${as_user[@]}" "$program" "$@" >"$work/out" 2>"$work/err" || rc=$?
}
show() { echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; }

# the first start makes the user's database, ini file and projects folder, and says where
kavelo "$prefix/bin/kavelo" list
[ "$rc" -eq 0 ] || { show; fail "first list ended with $rc"; }
grep -q "Your database with the example project \"Example\": $user/data/kavelo/kavelo.fdb" "$work/err" ||
  { show; fail "the first start did not say where the database is"; }
grep -q "Settings: $user/config/kavelo/kavelo.ini" "$work/err" || { show; fail "the first start did not name the ini file"; }
grep -qP '^3\tExample\t6 runs$' "$work/out" || { show; fail "list does not show the example project"; }
[ -f "$user/data/kavelo/kavelo.fdb" ] || fail "no user database"
[ -f "$user/config/kavelo/kavelo.ini" ] || fail "no user ini file"
grep -q "kora_dll=$prefix/lib/kavelo/kora/libkora.so" "$user/config/Velderwerk/KORA.conf" || fail "the shipped substance library is not registered"

# a second start makes nothing and says nothing about it
kavelo "$prefix/bin/kavelo" list
[ "$rc" -eq 0 ] || { show; fail "second list ended with $rc"; }
! grep -q "Your database" "$work/err" || { show; fail "the second start made the database again"; }

# the example's drainage and run-off runs read the entry files the first start copied beside the example
example=$user/data/kavelo/projects/Example
for entries in MACRO/maize/D3_maize.m2t PRZM/maize/R1_maize.p2t; do
  [ -f "$example/$entries" ] && [ -w "$example/$entries" ] || fail "the first start made no $example/$entries of the user's"
done

# every run of the example calculates on a fresh install
started=$(date +%s%N)
kavelo "$prefix/bin/kavelo" calculate --project Example --all --yes --cores 2
calculated=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$rc" -eq 0 ] || { show; fail "calculate ended with $rc"; }
for run in "1	D1 ditch drift only" "2	D4 pond drift only" "3	R1 stream drift only" "4	D3 ditch drainage" "5	R1 pond run-off" \
  "6	D6 ditch initial contents"; do
  grep -qxF "${run%%	*}	Available	${run#*	}" "$work/out" || { show; fail "run \"$run\" is not Available"; }
done
grep -qx "Finished all 6 runs." "$work/err" || { show; fail "the calculation did not say it finished all six runs"; }
runs=$example/KAVELO
[ -s "$runs/1.sum" ] && [ -s "$runs/3.sum" ] || fail "no summary files in $runs"
grep -q "$prefix/share/kavelo/root/PELKA/DATA/D_MET/D1.met" "$runs/1.txw" || fail "run 1 does not read the shipped weather file"
grep -q "$example/MACRO/maize/D3_maize.m2t" "$runs/4.txw" || fail "run 4 does not read the user's drainage file"
grep -q "$example/PRZM/maize/R1_maize.p2t" "$runs/5.txw" || fail "run 5 does not read the user's run-off file"

kavelo "$prefix/bin/kavelo" report 1
[ "$rc" -eq 0 ] || { show; fail "report ended with $rc"; }
page=$(cat "$work/out")
case "$page" in "$user/cache/kavelo/"*) ;; *) show; fail "the page is not in the user's cache folder: $page" ;; esac
grep -q "Global max." "$page" || fail "the page $page holds no results"

# the example's runs as a dossier bundle, checked and calculated again by another new user
kavelo "$prefix/bin/kavelo" bundle --project Example --output "$user/home/dossier.tar.gz"
[ "$rc" -eq 0 ] || { show; fail "bundle ended with $rc"; }
reviewer=$work/reviewer
mkdir -p "$reviewer/home" "$reviewer/config" "$reviewer/data" "$reviewer/cache" "$reviewer/system" "$reviewer/runtime"
chmod 700 "$reviewer/runtime"
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$reviewer"
assessor=$user
user=$reviewer
started=$(date +%s%N)
kavelo "$prefix/bin/kavelo" verify "$assessor/home/dossier.tar.gz" --rerun --cores 2
rerun=$(( ($(date +%s%N) - started) / 1000000 ))
user=$assessor
[ "$rc" -eq 0 ] || { show; fail "verify --rerun ended with $rc"; }
grep -q "Calculated 6 runs again: every summary's numbers are identical." "$work/out" || { show; fail "the bundle's runs were not calculated again to the same numbers"; }
echo "The six runs calculated in $calculated ms; the bundle was verified and calculated again in $rerun ms."

after=$(snapshot "$prefix")
[ "$before" = "$after" ] || { diff <(echo "$before") <(echo "$after") >&2 || true; fail "the program wrote into its prefix"; }

# the same prefix elsewhere: found relative to the program, the old library registration mended
chmod u+w "$prefix"
mv "$prefix" "$work/moved"
chmod a-w "$work/moved"
kavelo "$work/moved/bin/kavelo" status --project Example --runs 1
[ "$rc" -eq 0 ] || { show; fail "the moved program ended with $rc"; }
# the weather files moved with the prefix, so the run's input file names another path: its results are outdated
grep -qP '^1\tOutdated\tD1 ditch drift only$' "$work/out" || { show; fail "the moved program does not see run 1 as outdated"; }
grep -q "kora_dll=$work/moved/lib/kavelo/kora/libkora.so" "$user/config/Velderwerk/KORA.conf" ||
  fail "the moved program did not register its own substance library"
echo "The installed program served a new user; its prefix is unchanged."
