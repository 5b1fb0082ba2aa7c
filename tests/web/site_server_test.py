#!/usr/bin/env python3
"""scripts/serve_site.py against the built page and a small site of its own: the precompressed
files with their encoding, ETags and 304s, the cache lifetimes, only the site's own files, and a
classroom's worth of connections at once, each answered.

    site_server_test.py SERVER SITE
"""

import gzip
import http.client
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SERVER, SITE = sys.argv[1], sys.argv[2]


class Served:
    """serve_site.py on a free port of the loopback, for one folder."""

    def __init__(self, folder):
        self.process = subprocess.Popen([sys.executable, SERVER, '--port=0', folder],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        found = re.search(r'http://127\.0\.0\.1:(\d+)/', line)
        if not found:
            self.process.kill()
            raise RuntimeError('no address from the server: %r %s' %
                               (line, self.process.stderr.read()))
        self.port = int(found.group(1))

    def get(self, path, headers=None, method='GET'):
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=30)
        connection.request(method, path, headers=headers or {})
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response, body

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        self.process.stdout.close()
        self.process.stderr.close()


class TheBuiltPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Served(SITE)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def test_every_file_is_sent_compressed_to_a_browser_that_takes_gzip(self):
        for name in ('index.html', 'course.js', 'page.js', 'page.css', 'service-worker.js',
                     'manifest.webmanifest'):
            with self.subTest(name=name):
                with open(os.path.join(SITE, name), 'rb') as f:
                    plain = f.read()
                response, body = self.server.get('/' + name,
                                                 {'Accept-Encoding': 'gzip, deflate, br'})
                self.assertEqual(response.status, 200)
                self.assertEqual(response.getheader('Content-Encoding'), 'gzip')
                self.assertEqual(response.getheader('Vary'), 'Accept-Encoding')
                self.assertEqual(int(response.getheader('Content-Length')), len(body))
                self.assertLess(len(body), len(plain))
                self.assertEqual(gzip.decompress(body), plain)

    def test_a_browser_without_gzip_gets_the_file_as_it_is(self):
        with open(os.path.join(SITE, 'course.js'), 'rb') as f:
            plain = f.read()
        for accept in (None, 'identity', 'gzip;q=0', 'br'):
            with self.subTest(accept=accept):
                response, body = self.server.get('/course.js',
                                                 {'Accept-Encoding': accept} if accept else {})
                self.assertEqual(response.status, 200)
                self.assertIsNone(response.getheader('Content-Encoding'))
                self.assertEqual(body, plain)

    def test_the_root_is_the_page_and_types_are_named(self):
        cases = [('/', 'text/html'), ('/index.html', 'text/html'), ('/page.js', 'text/javascript'),
                 ('/page.css', 'text/css'), ('/icon-192.png', 'image/png'),
                 ('/course.wasm', 'application/wasm'),
                 ('/manifest.webmanifest', 'application/manifest+json')]
        for path, kind in cases:
            with self.subTest(path=path):
                response, _ = self.server.get(path)
                self.assertEqual(response.status, 200)
                self.assertTrue(response.getheader('Content-Type').startswith(kind))

    def test_a_repeat_visit_with_the_etag_gets_304_without_a_body(self):
        for accept in ('gzip', 'identity'):
            with self.subTest(accept=accept):
                first, _ = self.server.get('/course.js', {'Accept-Encoding': accept})
                tag = first.getheader('ETag')
                self.assertRegex(tag, r'^"[^"]+"$')
                again, body = self.server.get('/course.js', {'Accept-Encoding': accept,
                                                             'If-None-Match': tag})
                self.assertEqual(again.status, 304)
                self.assertEqual(body, b'')
                self.assertEqual(again.getheader('ETag'), tag)
        packed, _ = self.server.get('/course.js', {'Accept-Encoding': 'gzip'})
        plain, _ = self.server.get('/course.js')
        self.assertNotEqual(packed.getheader('ETag'), plain.getheader('ETag'))
        other, _ = self.server.get('/course.js', {'If-None-Match': '"something-else"'})
        self.assertEqual(other.status, 200)

    def test_versioned_files_are_kept_long_and_the_rest_revalidated(self):
        response, _ = self.server.get('/course.js?v=1a2b3c')
        self.assertIn('max-age=31536000', response.getheader('Cache-Control'))
        self.assertIn('immutable', response.getheader('Cache-Control'))
        for path in ('/', '/course.js', '/service-worker.js'):
            with self.subTest(path=path):
                response, _ = self.server.get(path)
                self.assertEqual(response.getheader('Cache-Control'), 'no-cache')

    def test_head_has_the_headers_and_no_body(self):
        response, body = self.server.get('/course.js', {'Accept-Encoding': 'gzip'}, 'HEAD')
        self.assertEqual(response.status, 200)
        self.assertEqual(body, b'')
        self.assertEqual(response.getheader('Content-Encoding'), 'gzip')
        self.assertGreater(int(response.getheader('Content-Length')), 0)

    def test_a_class_connecting_at_once_is_answered_whole(self):
        with open(os.path.join(SITE, 'course.js.gz'), 'rb') as f:
            packed = f.read()
        results = []

        def browser():
            try:
                # Every connection opened before any is served: the listen queue holds them.
                connection = socket.create_connection(('127.0.0.1', self.server.port), timeout=60)
                barrier.wait(60)
                connection.sendall(b'GET /course.js HTTP/1.1\r\nHost: x\r\nAccept-Encoding: '
                                   b'gzip\r\nConnection: close\r\n\r\n')
                data = b''
                while True:
                    chunk = connection.recv(65536)
                    if not chunk:
                        break
                    data += chunk
                connection.close()
                results.append(data.startswith(b'HTTP/1.1 200') and data.endswith(packed))
            except (OSError, threading.BrokenBarrierError):
                results.append(False)

        barrier = threading.Barrier(128)
        threads = [threading.Thread(target=browser) for _ in range(128)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(120)
        self.assertEqual(results.count(True), 128)


class ASiteOfItsOwn(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.outside = tempfile.mkdtemp()
        self.site = os.path.join(self.folder, 'site')
        os.mkdir(self.site)
        self.write('index.html', b'<p>page</p>\n' * 50)
        self.write('fresh.js', b'fresh();\n' * 100)
        self.write('fresh.js.gz', gzip.compress(b'fresh();\n' * 100))
        self.write('stale.js', b'new();\n' * 100)
        self.write('stale.js.gz', gzip.compress(b'old();\n' * 100))
        old = time.time() - 100
        os.utime(os.path.join(self.site, 'stale.js.gz'), (old, old))
        self.write('course.0123abcd.js', b'hashed();\n')
        os.mkdir(os.path.join(self.site, 'folder'))
        with open(os.path.join(self.outside, 'secret.txt'), 'w') as f:
            f.write('not the site\n')
        os.symlink(os.path.join(self.outside, 'secret.txt'), os.path.join(self.site, 'link.txt'))
        self.server = Served(self.site)

    def tearDown(self):
        self.server.close()
        shutil.rmtree(self.folder)
        shutil.rmtree(self.outside)

    def write(self, name, data):
        with open(os.path.join(self.site, name), 'wb') as f:
            f.write(data)

    def test_a_gz_older_than_its_file_is_not_sent(self):
        response, body = self.server.get('/stale.js', {'Accept-Encoding': 'gzip'})
        self.assertIsNone(response.getheader('Content-Encoding'))
        self.assertEqual(body, b'new();\n' * 100)
        response, body = self.server.get('/fresh.js', {'Accept-Encoding': 'gzip'})
        self.assertEqual(response.getheader('Content-Encoding'), 'gzip')

    def test_a_file_changed_on_disk_is_served_new(self):
        self.server.get('/index.html')
        self.write('index.html', b'<p>rebuilt</p>\n')
        later = time.time() + 5
        os.utime(os.path.join(self.site, 'index.html'), (later, later))
        _, body = self.server.get('/index.html')
        self.assertEqual(body, b'<p>rebuilt</p>\n')

    def test_a_hashed_name_is_versioned(self):
        response, _ = self.server.get('/course.0123abcd.js')
        self.assertIn('immutable', response.getheader('Cache-Control'))

    def test_nothing_outside_the_site_and_no_listings(self):
        for path in ('/../secret.txt', '/%2e%2e/secret.txt', '/link.txt', '/folder',
                     '/folder/', '/missing.js', '/..%2fsecret.txt', '/fresh.js%00.png',
                     '//etc/passwd', '/index.html/..'):
            with self.subTest(path=path):
                response, body = self.server.get(path)
                self.assertEqual(response.status, 404)
                self.assertNotIn(b'not the site', body)

    def test_only_get_and_head(self):
        for method in ('POST', 'PUT', 'DELETE'):
            with self.subTest(method=method):
                response, _ = self.server.get('/index.html', method=method)
                self.assertEqual(response.status, 501)


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0], '-v'])
