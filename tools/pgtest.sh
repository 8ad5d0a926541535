#!/bin/sh
# A throw-away PostgreSQL server for the tests of the server mode.
#
#   tools/pgtest.sh start DIR [VORTANA]
#                               make a fresh cluster in DIR and start it (an old one there is stopped
#                               and removed first), with a database "vt_template"; given the command-line
#                               program, "vortana --server ... init" fills the template with the data
#   tools/pgtest.sh stop DIR    stop it and remove DIR
#   tools/pgtest.sh env DIR     print the libpq variables that reach it (eval "$(tools/pgtest.sh env DIR)")
#   tools/pgtest.sh conninfo DIR [DBNAME]   print a connection string for one database
#
# The server listens on a socket in DIR only (no TCP), trusts local connections and does not sync to
# disk: nothing in it is meant to survive. initdb refuses to run as root, so as root the cluster
# belongs to the "postgres" user and runs under runuser. Tests clone "vt_template" per test
# (CREATE DATABASE ... TEMPLATE vt_template).
set -eu

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
    echo "usage: $0 start|stop|env|conninfo DIR [DBNAME]" >&2
    exit 2
fi
case "$dir" in
    /*) ;;
    *) dir="$(pwd)/$dir" ;;
esac

bindir=""
for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do
    [ -x "$d/initdb" ] && bindir=$d
done

# The socket's path must fit in a sockaddr_un (107 bytes with ".s.PGSQL.5432").
if [ ${#dir} -gt 80 ]; then
    echo "$0: $dir: the path is too long for the server's socket (80 characters at most)" >&2
    exit 1
fi

as_owner() {
    if [ "$(id -u)" = 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

user() {
    if [ "$(id -u)" = 0 ]; then echo postgres; else id -un; fi
}

stop() {
    if [ -n "$bindir" ] && [ -f "$dir/cluster/postmaster.pid" ]; then
        as_owner "$bindir/pg_ctl" -D "$dir/cluster" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
}

case "$cmd" in
start)
    if [ -z "$bindir" ]; then
        echo "$0: PostgreSQL is not installed (Debian package postgresql)" >&2
        exit 1
    fi
    stop
    mkdir -p "$dir"
    if [ "$(id -u)" = 0 ]; then
        chown postgres "$dir"
    fi
    as_owner "$bindir/initdb" -D "$dir/cluster" -U "$(user)" --auth=trust -E UTF8 --locale=C.UTF-8 \
        >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    cat >>"$dir/cluster/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 40
EOF
    as_owner "$bindir/pg_ctl" -D "$dir/cluster" -l "$dir/server.log" -w start >/dev/null \
        || { cat "$dir/server.log" >&2; exit 1; }
    as_owner "$bindir/psql" -h "$dir" -U "$(user)" -d postgres -q -v ON_ERROR_STOP=1 \
        -c "CREATE DATABASE vt_template" >/dev/null
    if [ -n "${3:-}" ]; then
        "$3" --data "$dir/data" --server "host=$dir user=$(user) dbname=vt_template" init >/dev/null
    fi
    echo "PostgreSQL $("$bindir/postgres" --version | awk '{print $3}') on $dir"
    ;;
stop)
    stop
    ;;
env)
    echo "PGHOST='$dir'; PGUSER='$(user)'; export PGHOST PGUSER"
    ;;
conninfo)
    echo "host=$dir user=$(user) dbname=${3:-vt_template}"
    ;;
*)
    echo "usage: $0 start|stop|env|conninfo DIR [DBNAME]" >&2
    exit 2
    ;;
esac
