# Private MariaDB for tests and trial runs: its own data folder, socket and loopback port.
# Source this file, then: testdb_start DIR [SQL-FILE...]; ...; testdb_stop
# It exports PELARIN_TEST_DB_HOST, _PORT, _USER, _PASSWORD and _SOCKET.

testdb_start() {
    local dir=$1; shift
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    TESTDB_DIR=$dir
    # A server left over from an interrupted run of the same folder goes first.
    testdb_stop >/dev/null 2>&1 || true
    rm -rf "$dir/data"
    mariadb-install-db --no-defaults --datadir="$dir/data" --user="$(id -un)" \
        --auth-root-authentication-method=socket >"$dir/install.log" 2>&1 || {
        cat "$dir/install.log" >&2; return 1; }
    local mysqld
    mysqld=$(command -v mariadbd || echo /usr/sbin/mariadbd)
    local user_opt=()
    [ "$(id -u)" -eq 0 ] && user_opt=(--user=root)
    local attempt port
    for attempt in 1 2 3 4 5; do
        port=$(( 20000 + (RANDOM * 7 + $$ + attempt) % 20000 ))
        (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
        "$mysqld" --no-defaults "${user_opt[@]}" --datadir="$dir/data" --socket="$dir/mysqld.sock" \
            --port="$port" --bind-address=127.0.0.1 --pid-file="$dir/mysqld.pid" \
            --log-error="$dir/mysqld.err" --skip-log-bin --innodb-buffer-pool-size=256M \
            --max-connections=500 --skip-name-resolve &
        local i
        for i in $(seq 1 150); do
            if mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping >/dev/null 2>&1; then
                break
            fi
            kill -0 $! 2>/dev/null || break
            sleep 0.2
        done
        if mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping >/dev/null 2>&1; then
            break
        fi
        port=""
    done
    if [ -z "$port" ]; then
        echo "the test database did not start; see $dir/mysqld.err" >&2
        tail -n 20 "$dir/mysqld.err" >&2 || true
        return 1
    fi
    # A fresh data folder has anonymous users that shadow a named user's localhost login.
    mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot <<SQL
DELETE FROM mysql.global_priv WHERE User='';
CREATE USER IF NOT EXISTS 'hosxp'@'%' IDENTIFIED BY 'hosxp-test';
CREATE USER IF NOT EXISTS 'hosxp'@'localhost' IDENTIFIED BY 'hosxp-test';
GRANT ALL PRIVILEGES ON *.* TO 'hosxp'@'%';
GRANT ALL PRIVILEGES ON *.* TO 'hosxp'@'localhost';
FLUSH PRIVILEGES;
SQL
    export PELARIN_TEST_DB_HOST=127.0.0.1
    export PELARIN_TEST_DB_PORT=$port
    export PELARIN_TEST_DB_USER=hosxp
    export PELARIN_TEST_DB_PASSWORD=hosxp-test
    export PELARIN_TEST_DB_SOCKET=$dir/mysqld.sock
    echo "test database on 127.0.0.1:$port (socket $dir/mysqld.sock)"
}

testdb_stop() {
    local dir=${1:-${TESTDB_DIR:-}}
    [ -n "$dir" ] || return 0
    [ -f "$dir/mysqld.pid" ] || return 0
    local pid
    pid=$(cat "$dir/mysqld.pid" 2>/dev/null || true)
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    local i
    for i in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$dir/mysqld.pid"
}
