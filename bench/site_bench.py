#!/usr/bin/env python3
"""The page's server under a classroom's load, run by hand (not a test):

    bench/site_bench.py [--site=build-web/site] [--clients=1,8,32,128] [--seconds=5]

starts scripts/serve_site.py and, beside it in the same run, Python's plain `http.server` (what
served the page before), each on a free loopback port, and has CLIENTS browsers load the whole
page again and again for SECONDS: every file of the site, one after the other over a kept-alive
connection, taking gzip. It prints the page loads a second, the bytes a page load took, the
median, 99th percentile and slowest request and the requests over 1 s or failed (goal at 128
clients: none over 1 s). Then a repeat visit: the requests a browser makes with the ETags it
was given, and what comes back.
"""

import argparse
import asyncio
import multiprocessing
import os
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, '..', 'scripts', 'serve_site.py')
TIMEOUT_S = 15


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def start(kind, site, port):
    if kind == 'now':
        command = [sys.executable, SERVER, '--port=%d' % port, site]
    else:
        command = [sys.executable, '-m', 'http.server', str(port), '--bind', '127.0.0.1',
                   '--directory', site]
    server = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        try:
            socket.create_connection(('127.0.0.1', port), timeout=0.1).close()
            return server
        except OSError:
            time.sleep(0.02)
    server.kill()
    raise RuntimeError('%s server did not start' % kind)


def page_files(site):
    names = sorted(n for n in os.listdir(site) if not n.endswith('.gz'))
    names.remove('index.html')
    return ['/'] + ['/' + n for n in names]


class Connection:
    """One browser connection: HTTP/1.1 requests, kept alive while the server lets it."""

    def __init__(self, port):
        self.port = port
        self.reader = self.writer = None

    async def request(self, path, headers=()):
        if self.writer is None:
            self.reader, self.writer = await asyncio.open_connection('127.0.0.1', self.port)
        lines = ['GET %s HTTP/1.1' % path, 'Host: 127.0.0.1:%d' % self.port,
                 'Accept-Encoding: gzip, deflate, br', 'Connection: keep-alive']
        lines += ['%s: %s' % h for h in headers]
        self.writer.write(('\r\n'.join(lines) + '\r\n\r\n').encode())
        head = await self.reader.readuntil(b'\r\n\r\n')
        status_line, *header_lines = head.decode('latin-1').split('\r\n')
        version, status = status_line.split(' ')[0], int(status_line.split(' ')[1])
        fields = {}
        for line in header_lines:
            if ':' in line:
                name, value = line.split(':', 1)
                fields[name.strip().lower()] = value.strip()
        if 'content-length' in fields:
            body = await self.reader.readexactly(int(fields['content-length']))
        elif status == 304:
            body = b''
        else:
            body = await self.reader.read()
        closes = fields.get('connection', '').lower() == 'close' or version == 'HTTP/1.0'
        if closes:
            self.close()
        return status, fields, len(head) + len(body)

    def close(self):
        if self.writer is not None:
            self.writer.close()
        self.reader = self.writer = None


async def browser(port, files, until, got):
    connection = Connection(port)
    while time.monotonic() < until:
        page_bytes = 0
        for path in files:
            began = time.monotonic()
            try:
                status, _, size = await asyncio.wait_for(connection.request(path), TIMEOUT_S)
                if status != 200:
                    raise RuntimeError('status %d' % status)
                page_bytes += size
                got['times'].append(time.monotonic() - began)
            except (OSError, asyncio.TimeoutError, asyncio.IncompleteReadError, RuntimeError,
                    ValueError, IndexError):
                got['failed'] += 1
                got['times'].append(time.monotonic() - began)
                connection.close()
                page_bytes = -1
                break
        if page_bytes >= 0:
            got['pages'] += 1
            got['bytes'] = page_bytes
    connection.close()


async def load(port, files, clients, seconds):
    got = {'times': [], 'failed': 0, 'pages': 0, 'bytes': 0}
    began = time.monotonic()
    until = began + seconds
    await asyncio.gather(*(browser(port, files, until, got) for _ in range(clients)))
    got['elapsed'] = time.monotonic() - began
    return got


def load_part(args):
    return asyncio.run(load(*args))


def load_spread(port, files, clients, seconds, processes):
    """The clients spread over processes of their own, so that the load is not the client's."""
    parts = [clients // processes + (1 if i < clients % processes else 0) for i in range(processes)]
    parts = [p for p in parts if p > 0]
    with multiprocessing.Pool(len(parts)) as pool:
        results = pool.map(load_part, [(port, files, p, seconds) for p in parts])
    got = {'times': [], 'failed': 0, 'pages': 0, 'bytes': 0, 'elapsed': 0}
    for part in results:
        got['times'] += part['times']
        got['failed'] += part['failed']
        got['pages'] += part['pages']
        got['bytes'] = max(got['bytes'], part['bytes'])
        got['elapsed'] = max(got['elapsed'], part['elapsed'])
    return got


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))] if ordered else -1


def report(kind, clients, got):
    times = got['times']
    over = sum(1 for t in times if t > 1.0)
    print('  %-6s %3d clients: %6.1f page loads/s, %7.1f KB a page; request median %.1f ms, '
          '99th percentile %.1f ms, slowest %.1f ms; %d over 1 s, %d failed' %
          (kind, clients, got['pages'] / got['elapsed'], got['bytes'] / 1024,
           1000 * percentile(times, 0.5), 1000 * percentile(times, 0.99),
           1000 * max(times, default=-1), over, got['failed']))


async def repeat_visit(port, files):
    connection = Connection(port)
    tags, first, again, statuses = {}, 0, 0, []
    for path in files:
        _, fields, size = await connection.request(path)
        first += size
        tags[path] = fields.get('etag')
    for path in files:
        headers = [('If-None-Match', tags[path])] if tags[path] else []
        status, _, size = await connection.request(path, headers)
        again += size
        statuses.append(status)
    connection.close()
    return first, again, statuses


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', default='build-web/site')
    parser.add_argument('--clients', default='1,8,32,128')
    parser.add_argument('--seconds', type=float, default=5)
    parser.add_argument('--servers', default='now,before')
    parser.add_argument('--processes', type=int, default=4)
    args = parser.parse_args()
    files = page_files(args.site)
    counts = [int(c) for c in args.clients.split(',')]
    print('page loads: every file of %s (%d requests a load), gzip taken, %g s each; goal at '
          '128 clients: no request over 1 s' % (args.site, len(files), args.seconds))
    for kind in args.servers.split(','):
        port = free_port()
        server = start(kind, args.site, port)
        try:
            for clients in counts:
                report(kind, clients,
                       load_spread(port, files, clients, args.seconds, args.processes))
            first, again, statuses = asyncio.run(repeat_visit(port, files))
            print('  %-6s repeat visit with the ETags given: %.1f KB, then %.1f KB (statuses %s)'
                  % (kind, first / 1024, again / 1024, ' '.join(map(str, statuses))))
        finally:
            server.terminate()
            server.wait()


if __name__ == '__main__':
    main()
