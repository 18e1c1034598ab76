#!/usr/bin/env bash
# A trial run of Pelarin on a fresh Debian 12 machine: installs the packages, builds, starts a
# throwaway MariaDB with sample HOSxP visits of today and the stand-in NHSO service, writes the
# connection ini and lets Pelarin check the day's visits (on the desktop when there is a display,
# offscreen otherwise). Pelarin logs in with only the rights the README names. It prints the
# visits' visit_pttype rows before and after, says which visits stay without a code and why, and
# leaves nothing running.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
trial=$build/trial

# A Thai font, without which the desktop shows every Thai text as boxes.
"$root/scripts/install-deps.sh" fonts-thai-tlwg
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target Pelarin nhso_standin write_connection_ini

# shellcheck source=scripts/testdb.sh
source "$root/scripts/testdb.sh"
standin_pid=""
cleanup() {
    if [ -n "$standin_pid" ]; then
        kill "$standin_pid" 2>/dev/null || true
        wait "$standin_pid" 2>/dev/null || true
    fi
    testdb_stop "$trial/db"
}
trap cleanup EXIT

rm -rf "$trial/app" "$trial/answers.json" "$trial/standin.log"
mkdir -p "$trial/app"
echo "== starting a throwaway MariaDB with sample visits of today"
testdb_start "$trial/db"
client=(mariadb --no-defaults --socket="$PELARIN_TEST_DB_SOCKET" --user=root)
"${client[@]}" -e "CREATE DATABASE hos CHARACTER SET tis620"
"${client[@]}" hos <"$root/tests/fixture/hosxp_schema.sql"
"${client[@]}" hos <"$root/tests/trial/visits.sql"
# The HOSxP login that Pelarin needs: reading, adding the token's sys_var row when it is missing,
# and writing visit_pttype.
login=pelarin login_password=pelarin-trial
"${client[@]}" <<SQL
CREATE USER '$login'@'%' IDENTIFIED BY '$login_password';
GRANT SELECT ON hos.* TO '$login'@'%';
GRANT INSERT ON hos.sys_var TO '$login'@'%';
GRANT UPDATE ON hos.visit_pttype TO '$login'@'%';
SQL

echo "== starting the stand-in NHSO service"
today=$(date +%F)
sed "s/@TODAY@/$today/g" "$root/tests/trial/answers.json" >"$trial/answers.json"
"$build/tests/nhso_standin" "$trial/answers.json" >"$trial/standin.log" 2>&1 &
standin_pid=$!
for _ in $(seq 1 100); do
    grep -q "PELARIN_NHSO_URL=" "$trial/standin.log" && break
    kill -0 "$standin_pid" 2>/dev/null || break
    sleep 0.1
done
nhso_url=$(sed -n 's/^ *PELARIN_NHSO_URL=//p' "$trial/standin.log")
nhso_ca=$(sed -n 's/^ *PELARIN_NHSO_CA=//p' "$trial/standin.log")
if [ -z "$nhso_url" ]; then
    echo "the stand-in service did not start:" >&2
    cat "$trial/standin.log" >&2
    exit 1
fi
echo "$nhso_url"

cp "$build/checker/Pelarin" "$trial/app/"
"$build/tests/write_connection_ini" "$trial/app/Brevola-WIN32.ini" "$PELARIN_TEST_DB_HOST" \
    "$PELARIN_TEST_DB_PORT" hos "$login" "$login_password"

show_rows() {
    "${client[@]}" hos --table -e "
        SELECT o.vn, p.cid, v.pttype, v.auth_code, v.pttype_note, v.auth_datetime, v.update_datetime
        FROM ovst o JOIN patient p ON p.hn = o.hn LEFT JOIN visit_pttype v ON v.vn = o.vn
        WHERE o.vstdate = CURDATE() ORDER BY o.vsttime, v.pttype"
}
echo "== visit_pttype of today's visits before the run"
show_rows

export PELARIN_NHSO_URL=$nhso_url PELARIN_NHSO_CA=$nhso_ca
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$trial/runtime
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
status=0
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "== Pelarin runs on the desktop and closes by itself when it has checked the visits"
    "$trial/app/Pelarin" || status=$?
else
    echo "== Pelarin runs offscreen and closes by itself when it has checked the visits"
    # Offscreen nobody can close a message box, so a run that does not end is stopped.
    QT_QPA_PLATFORM=offscreen timeout 300 "$trial/app/Pelarin" || status=$?
fi
[ "$status" -eq 0 ] || echo "Pelarin ended with status $status" >&2

echo "== the stand-in service was asked"
grep "^GET " "$trial/standin.log" || echo "(nothing)"
echo "== visit_pttype of today's visits after the run"
show_rows
cat <<'TEXT'
Visits 1, 3 and 6 get their EP code (visit 6 in the first of its two visit_pttype rows only).
By design the others stay without one:
  T00000000002  NHSO reports the code for another hospital (11111)
  T00000000004  NHSO answers 401: the token is refused
  T00000000005  NHSO has no authentication for the visit (statusAuthen N)
  T00000000007  the citizen id has 12 digits, so NHSO is not asked
TEXT
exit "$status"
