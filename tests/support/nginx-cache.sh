#!/bin/sh
# A team cache server of our own in a directory, for the tests and the
# benchmark: Debian's nginx with its WebDAV module serving DIR/www on a
# free loopback port. Everything it starts is recorded by pid in the
# directory, and "stop" ends exactly that process (nginx's master, which
# takes its worker with it).
#
#   nginx-cache.sh start DIR   prints URL=http://127.0.0.1:PORT/ on success
#   nginx-cache.sh stop DIR
#
# Under the URL:
#   basic/   anyone reads; PUT needs the basic credentials in
#            DIR/basic-credentials ("basic kelt:PASSWORD", an htpasswd
#            entry made with openssl passwd)
#   bearer/  anyone reads; PUT needs the token in DIR/bearer-token
#   small/   as basic/, but refuses bodies over 64 kB (413)
# Each area is DIR/www/<area>/ on disk, where tests damage entries.
set -eu

command=${1:-}
dir=${2:-}
[ -n "$command" ] && [ -n "$dir" ] || {
  echo "usage: $0 start|stop DIR" >&2
  exit 2
}

stop() {
  pidfile="$dir/nginx.pid"
  [ -s "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  kill "$pid" 2>/dev/null || true
  i=0
  while kill -0 "$pid" 2>/dev/null && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$pidfile"
}

# A TCP port nobody listens on, picked at random from 20000-59999.
free_port() {
  while :; do
    port=$((20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 40000))
    hex=$(printf '%04X' "$port")
    if ! cat /proc/net/tcp /proc/net/tcp6 2>/dev/null |
      awk '{ print $2 }' | grep -q ":$hex\$"; then
      echo "$port"
      return
    fi
  done
}

fail() {
  echo "nginx-cache: $1" >&2
  [ -f "$dir/error.log" ] && tail -n 20 "$dir/error.log" >&2
  stop
  exit 1
}

case "$command" in
stop)
  stop
  exit 0
  ;;
start) ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac

PATH="$PATH:/usr/sbin"
command -v nginx >/dev/null 2>&1 || fail "nginx is not installed"
command -v openssl >/dev/null 2>&1 || fail "openssl is not installed"
command -v curl >/dev/null 2>&1 || fail "curl is not installed"

mkdir -p "$dir/www/basic" "$dir/www/bearer" "$dir/www/small" "$dir/temp"
dir=$(cd "$dir" && pwd)

password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
token=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
printf 'kelt:%s\n' "$(openssl passwd -apr1 "$password")" >"$dir/htpasswd"
printf 'basic kelt:%s\n' "$password" >"$dir/basic-credentials"
printf 'bearer %s\n' "$token" >"$dir/bearer-token"

# Workers run as the user who starts the server, so they write DIR/www.
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user root;"

attempt=0
while :; do
  attempt=$((attempt + 1))
  port=$(free_port)
  cat >"$dir/nginx.conf" <<CONF
$user_line
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/error.log warn;
events { worker_connections 256; }
http {
  access_log $dir/access.log;
  client_body_temp_path $dir/temp/body;
  proxy_temp_path $dir/temp/proxy;
  fastcgi_temp_path $dir/temp/fastcgi;
  uwsgi_temp_path $dir/temp/uwsgi;
  scgi_temp_path $dir/temp/scgi;
  sendfile on;
  map "\$request_method:\$http_authorization" \$bearer_refused {
    default 1;
    "~^(GET|HEAD):" 0;
    "PUT:Bearer $token" 0;
  }
  server {
    listen 127.0.0.1:$port;
    root $dir/www;
    client_max_body_size 0;
    dav_methods PUT;
    create_full_put_path on;
    dav_access user:rw group:r all:r;
    location /basic/ {
      limit_except GET HEAD {
        auth_basic "kelt cache";
        auth_basic_user_file $dir/htpasswd;
      }
    }
    location /bearer/ {
      if (\$bearer_refused) { return 401; }
    }
    location /small/ {
      client_max_body_size 64k;
      limit_except GET HEAD {
        auth_basic "kelt cache";
        auth_basic_user_file $dir/htpasswd;
      }
    }
  }
}
CONF
  rm -f "$dir/nginx.pid"
  if nginx -p "$dir" -c "$dir/nginx.conf" -e "$dir/error.log" 2>"$dir/start.err"; then
    break
  fi
  # Someone took the port between the look and the bind: try another.
  [ $attempt -lt 5 ] || fail "nginx did not start: $(cat "$dir/start.err")"
done

i=0
until curl -s -o /dev/null "http://127.0.0.1:$port/basic/" && [ -s "$dir/nginx.pid" ]; do
  i=$((i + 1))
  [ $i -lt 100 ] || fail "nginx does not answer on port $port"
  sleep 0.1
done
echo "URL=http://127.0.0.1:$port/"
