#!/usr/bin/env bash
# Starts or stops the private PostgreSQL 15 server the remote-database tests
# and benchmarks use: a cluster in <dir>/data, listening on 127.0.0.1 at a
# free port (written to <dir>/port) and on a socket in <dir>, with TLS on
# (a CA made here, <dir>/tls/ca.crt, and a server certificate for "localhost").
#
#   pg_server.sh start <dir> [rows]   # rows of the generated table "big" (default 1000000)
#   pg_server.sh stop <dir>
#
# PostgreSQL refuses to run as root; as root the server runs as the "postgres"
# user the Debian package creates, in a folder that user owns.
set -euo pipefail
action=${1:?start or stop}
dir=${2:?folder}
rows=${3:-1000000}
bin=/usr/lib/postgresql/15/bin
[ -x "$bin/postgres" ] || { echo "PostgreSQL 15 is not installed (apt-get install postgresql libpq-dev)" >&2; exit 1; }

as_server() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

if [ "$action" = stop ]; then
  if [ -f "$dir/data/postmaster.pid" ]; then as_server "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null || true; fi
  rm -rf "$dir"
  exit 0
fi

# A server left behind by an earlier run that did not reach its stop.
"$0" stop "$dir"
mkdir -p "$dir/tls"
if [ "$(id -u)" = 0 ]; then chown postgres "$dir"; fi
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')

# TLS: a CA of our own and a server certificate naming only "localhost", so
# verify-full succeeds for host "localhost" and fails for "127.0.0.1".
(
  cd "$dir/tls"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Grid Wren test CA" -keyout ca.key -out ca.crt 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
  printf 'subjectAltName=DNS:localhost\n' >san.ext
  openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 -extfile san.ext -out server.crt 2>/dev/null
  chmod 600 server.key
)
if [ "$(id -u)" = 0 ]; then chown -R postgres "$dir"; chmod 755 "$dir" "$dir/tls"; chmod 644 "$dir/tls/ca.crt"; fi

as_server "$bin/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >/dev/null
cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
ssl = on
ssl_cert_file = '$dir/tls/server.crt'
ssl_key_file = '$dir/tls/server.key'
fsync = off
full_page_writes = off
shared_buffers = 128MB
CONF
as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w start >/dev/null
echo "$port" >"$dir/port"

psql_super() { as_server "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U postgres -d postgres "$@"; }
psql_super <<SQL
CREATE ROLE gw_reader LOGIN NOINHERIT PASSWORD 'reader-secret-7Qx';
CREATE ROLE gw_writer NOLOGIN;
GRANT gw_writer TO gw_reader;
CREATE SCHEMA sales;
GRANT USAGE ON SCHEMA sales TO gw_reader;
CREATE TABLE public.big (id bigint PRIMARY KEY, name text NOT NULL, amount double precision, grp integer, day date);
INSERT INTO public.big SELECT g, 'name ' || g, (g % 1000) / 10.0, g % 17, date '2020-01-01' + (g % 1000)
  FROM generate_series(1, $rows) g;
CREATE TABLE public.no_key (label text, n integer);
INSERT INTO public.no_key SELECT 'row ' || g, g FROM generate_series(1, 250) g;
CREATE TABLE sales.orders (region text NOT NULL, seq integer NOT NULL, total numeric(12,2), note text, UNIQUE (region, seq));
INSERT INTO sales.orders SELECT (ARRAY['north','south','east'])[1 + g % 3], g, g * 1.25, CASE WHEN g % 5 = 0 THEN NULL ELSE 'n' || g END
  FROM generate_series(1, 3000) g;
CREATE TABLE public.every_type (
  id integer PRIMARY KEY, small smallint, big bigint, real_v real, double_v double precision, numeric_v numeric(20,5),
  bool_v boolean, text_v text, varchar_v varchar(20), char_v char(3), date_v date, time_v time, timestamp_v timestamp,
  timestamptz_v timestamptz, interval_v interval, json_v json, jsonb_v jsonb, bytea_v bytea, uuid_v uuid,
  int_array integer[], inet_v inet);
INSERT INTO public.every_type VALUES
  (1, -32768, 9223372036854775807, 1.5, 2.25, 12345678901234.56789, true, 'héllo, "world"', 'v', 'abc',
   '2024-02-29', '13:45:06.5', '2024-02-29 13:45:06.123456', '2024-02-29 13:45:06+00', '1 day 02:00:00',
   '{"a": [1, 2]}', '{"b": null}', '\x00ff10abcdef0123456789', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '{1,2,3}', '192.168.0.1'),
  (2, NULL, NULL, 'NaN', '-Infinity', NULL, false, '', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '\x', NULL, NULL, NULL);
GRANT SELECT ON ALL TABLES IN SCHEMA public, sales TO gw_reader;
-- Only gw_writer may read or change it: the reader reaches it only by becoming gw_writer.
CREATE TABLE public.written (n integer);
GRANT ALL ON public.written TO gw_writer;
ANALYZE;
SQL
