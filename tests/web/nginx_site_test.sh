#!/usr/bin/env bash
# The README's nginx block (web/nginx-site.conf, which the README quotes whole) on a private
# nginx serving the built page: the precompressed files with their encoding, ETags and 304s and
# the cache lifetimes. Skipped (77) where nginx is not installed.
#   nginx_site_test.sh SNIPPET README SITE
set -euo pipefail
snippet=$1 readme=$2 site=$3
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "no nginx: skipped"; exit 77; }

# The README shows the very block tested here.
python3 - "$snippet" "$readme" <<'PY'
import sys
snippet, readme = (open(p).read() for p in sys.argv[1:])
body = '\n'.join('    ' + l if l else '' for l in snippet.rstrip('\n').split('\n'))
if body not in readme:
    sys.exit('the README does not quote %s whole (indented by four)' % sys.argv[1])
PY

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/www" "$work/logs"
cp -a "$site" "$work/www/vek-course"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed "s|root /var/www;|root $work/www;|" "$snippet" > "$work/site.conf"
cat > "$work/nginx.conf" <<CONF
daemon off;
master_process off;
pid $work/nginx.pid;
error_log $work/logs/error.log;
events { worker_connections 256; }
http {
    access_log off;
    client_body_temp_path $work/body;
    proxy_temp_path $work/proxy;
    fastcgi_temp_path $work/fastcgi;
    uwsgi_temp_path $work/uwsgi;
    scgi_temp_path $work/scgi;
    server {
        listen 127.0.0.1:$port;
        include $work/site.conf;
    }
}
CONF
"$nginx" -p "$work" -c "$work/nginx.conf" &
pid=$!

python3 - "$port" "$site" <<'PY'
import gzip, http.client, sys, time
port, site = int(sys.argv[1]), sys.argv[2]

def get(path, headers={}):
    for _ in range(100):
        try:
            c = http.client.HTTPConnection('127.0.0.1', port, timeout=10)
            c.request('GET', path, headers=headers)
            r = c.getresponse()
            return r, r.read()
        except ConnectionRefusedError:
            time.sleep(0.05)
    sys.exit('nginx did not start')

def check(what, ok):
    if not ok:
        sys.exit('nginx: ' + what)

plain = open(site + '/course.js', 'rb').read()
r, body = get('/vek-course/course.js', {'Accept-Encoding': 'gzip'})
check('course.js is 200', r.status == 200)
check('course.js is sent as its .gz', r.getheader('Content-Encoding') == 'gzip')
check('the .gz is course.js', gzip.decompress(body) == plain)
check('Vary: Accept-Encoding', r.getheader('Vary') == 'Accept-Encoding')
check('a JavaScript type', r.getheader('Content-Type', '').startswith('text/javascript'))
check('revalidated', r.getheader('Cache-Control') == 'no-cache')
tag = r.getheader('ETag')
check('an ETag', bool(tag))
r, body = get('/vek-course/course.js', {'Accept-Encoding': 'gzip', 'If-None-Match': tag})
check('304 for the ETag given', r.status == 304 and body == b'')
r, body = get('/vek-course/course.js')
check('course.js as it is without gzip', r.getheader('Content-Encoding') is None and body == plain)
r, _ = get('/vek-course/course.js?v=1a2b')
check('a versioned file is kept a year', 'max-age=31536000' in r.getheader('Cache-Control', ''))
r, body = get('/vek-course/')
check('the page at the folder', r.status == 200 and body == open(site + '/index.html', 'rb').read())
r, _ = get('/vek-course/manifest.webmanifest')
check('the manifest type', r.getheader('Content-Type', '').startswith('application/manifest+json'))
print('nginx serves the page as the README says')
PY
