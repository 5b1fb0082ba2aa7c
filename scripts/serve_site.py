#!/usr/bin/env python3
"""Serves the course's web page (build-web/site/) to a class.

    scripts/serve_site.py [--bind=127.0.0.1] [--port=8080] [--workers=N] [SITE]

A few worker processes with a thread for each connection, HTTP/1.1 with keep-alive, and a deep
listen queue, so that a classroom of browsers loading the page at once is served without a
connection left waiting.
Each file is sent as the precompressed FILE.gz the build made beside it when the browser takes
gzip (Content-Encoding: gzip, Vary: Accept-Encoding), with a strong ETag of its bytes (a
matching If-None-Match gets 304). Versioned files (a name or query that carries the version: a
"?v=" query or a name like course.0123abcd.js) are cached for a year; every other file is
revalidated on each load, so that a new build shows at once. Only the site's own files are
served: no listings, nothing outside the folder, GET and HEAD only.
"""

import argparse
import hashlib
import http.server
import os
import re
import signal
import socketserver
import sys
import threading
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.ico': 'image/x-icon',
    '.txt': 'text/plain; charset=utf-8',
}
LONG_CACHE = 'public, max-age=31536000, immutable'
REVALIDATE = 'no-cache'
VERSIONED_NAME = re.compile(r'\.[0-9a-f]{8,}\.[A-Za-z0-9]+$')


class Body:
    """A file's bytes as loaded, with what names them to a cache."""

    def __init__(self, data, stamp, tag):
        self.data = data
        self.stamp = stamp  # (mtime_ns, size) when loaded
        self.etag = '"%s%s"' % (hashlib.sha256(data).hexdigest()[:32], tag)


class Site:
    """The site's files, read once and again whenever one changes on disk."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.lock = threading.Lock()
        self.loaded = {}

    def path_of(self, url_path):
        """The file a URL path names inside the site, or None."""
        parts = [p for p in urllib.parse.unquote(url_path).split('/') if p]
        if any(p in ('.', '..') or '\0' in p or '\\' in p for p in parts):
            return None
        if not parts:
            parts = ['index.html']
        path = os.path.realpath(os.path.join(self.root, *parts))
        if os.path.commonpath([path, self.root]) != self.root or not os.path.isfile(path):
            return None
        return path

    def body(self, path, tag=''):
        try:
            st = os.stat(path)
        except OSError:
            return None
        stamp = (st.st_mtime_ns, st.st_size)
        with self.lock:
            known = self.loaded.get(path)
        if known and known.stamp == stamp:
            return known
        try:
            with open(path, 'rb') as f:
                data = f.read()
        except OSError:
            return None
        loaded = Body(data, stamp, tag)
        with self.lock:
            self.loaded[path] = loaded
        return loaded

    def compressed(self, path, plain):
        """FILE.gz when it was made from this very FILE (not older than it)."""
        packed = self.body(path + '.gz', '-gzip')
        if packed is None or packed.stamp[0] < plain.stamp[0]:
            return None
        return packed


def takes_gzip(header):
    for item in (header or '').split(','):
        name, _, params = item.strip().partition(';')
        if name.strip().lower() not in ('gzip', '*'):
            continue
        q = 1.0
        for param in params.split(';'):
            key, _, value = param.strip().partition('=')
            if key.strip().lower() == 'q':
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        return q > 0
    return False


def etag_matches(header, etag):
    if not header:
        return False
    tags = [t.strip() for t in header.split(',')]
    return '*' in tags or etag in tags or ('W/' + etag) in tags


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    server_version = 'vek-course-site'
    sys_version = ''
    timeout = 60  # an idle keep-alive connection is closed after a minute
    disable_nagle_algorithm = True  # the body goes out behind its headers at once

    def do_GET(self):
        self.respond(send_body=True)

    def do_HEAD(self):
        self.respond(send_body=False)

    def respond(self, send_body):
        site = self.server.site
        url = urllib.parse.urlsplit(self.path)
        path = site.path_of(url.path)
        plain = site.body(path) if path else None
        if plain is None:
            self.fail(404, 'Not found')
            return
        chosen, encoding = plain, None
        if takes_gzip(self.headers.get('Accept-Encoding')):
            packed = site.compressed(path, plain)
            if packed is not None:
                chosen, encoding = packed, 'gzip'
        name = os.path.basename(path)
        versioned = 'v=' in url.query or VERSIONED_NAME.search(name) is not None
        not_modified = etag_matches(self.headers.get('If-None-Match'), chosen.etag)
        self.send_response(304 if not_modified else 200)
        self.send_header('Content-Type', TYPES.get(os.path.splitext(name)[1], 'application/octet-stream'))
        self.send_header('ETag', chosen.etag)
        self.send_header('Cache-Control', LONG_CACHE if versioned else REVALIDATE)
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('X-Content-Type-Options', 'nosniff')
        if encoding:
            self.send_header('Content-Encoding', encoding)
        if not_modified:  # no body, and no length: a 304 says nothing of the body's
            self.end_headers()
            return
        self.send_header('Content-Length', str(len(chosen.data)))
        self.end_headers()
        if send_body:
            self.wfile.write(chosen.data)

    def fail(self, code, text):
        body = (text + '\n').encode()
        self.send_response(code)
        self.send_header('Content-Type', 'text/plain; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Cache-Control', 'no-store')
        self.end_headers()
        if self.command != 'HEAD':
            self.wfile.write(body)

    def send_error(self, code, message=None, explain=None):
        # Malformed requests and unknown methods: a short answer, and the connection closed.
        self.close_connection = True
        self.fail(code, message or self.responses.get(code, ('Error',))[0])

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 1024  # a whole class connecting at once is queued, not dropped

    def __init__(self, address, site, verbose):
        self.site = site
        self.verbose = verbose
        super().__init__(address, Handler)


def serve(server):
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


def end_with_parent():
    """A worker ends when the process that started it does, however that one ends."""
    try:
        import ctypes
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass
    if os.getppid() == 1:  # the parent was gone before the call
        os._exit(0)


def serve_in_workers(server, workers):
    """Worker processes, each with its threads, accept on the one listening socket: a class's
    requests use several cores and no worker's threads wait long for Python's lock. The first
    process ends the others when it is told to end (SIGTERM, SIGINT) or one of them fails."""
    children = []

    def end(number, frame):
        raise KeyboardInterrupt

    # Told to end while it starts the workers, it still ends every one: the signals wait until
    # all are started and known.
    ending = {signal.SIGTERM, signal.SIGINT}
    signal.signal(signal.SIGTERM, end)
    signal.pthread_sigmask(signal.SIG_BLOCK, ending)
    try:
        for _ in range(workers):
            pid = os.fork()
            if pid == 0:
                signal.signal(signal.SIGTERM, signal.SIG_DFL)
                signal.signal(signal.SIGINT, signal.SIG_DFL)  # Ctrl+C reaches the whole group
                signal.pthread_sigmask(signal.SIG_UNBLOCK, ending)
                end_with_parent()
                serve(server)
                os._exit(0)
            children.append(pid)
        server.socket.close()
        signal.pthread_sigmask(signal.SIG_UNBLOCK, ending)
        os.wait()  # a worker that ends ends the server
    except KeyboardInterrupt:
        pass
    finally:
        for pid in children:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for pid in children:
            try:
                os.waitpid(pid, 0)
            except ChildProcessError:
                pass


def main(argv):
    parser = argparse.ArgumentParser(description='Serves the course web page to a class.')
    parser.add_argument('site', nargs='?', default='build-web/site', help='the site folder')
    parser.add_argument('--bind', default='127.0.0.1', help='address to listen on')
    parser.add_argument('--port', type=int, default=8080, help='port (0: any free one)')
    parser.add_argument('--workers', type=int, default=min(4, os.cpu_count() or 1),
                        help='processes that serve (default: the cores, at most 4)')
    parser.add_argument('--verbose', action='store_true', help='log every request')
    args = parser.parse_args(argv)
    if not os.path.isfile(os.path.join(args.site, 'index.html')):
        print('serve_site: no index.html in %s; build the page first' % args.site, file=sys.stderr)
        return 1
    try:
        server = Server((args.bind, args.port), Site(args.site), args.verbose)
    except OSError as error:
        print('serve_site: cannot listen on %s:%d: %s' % (args.bind, args.port, error.strerror),
              file=sys.stderr)
        return 1
    host, port = server.server_address[:2]
    print('The course in the browser: http://%s:%d/ (Ctrl+C ends the server)' % (host, port),
          flush=True)
    # Python's lock changes hands every millisecond, not every five: a request that is ready does
    # not wait behind a hundred others.
    sys.setswitchinterval(0.001)
    if args.workers > 1:
        serve_in_workers(server, args.workers)
    else:
        serve(server)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
