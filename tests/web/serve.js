'use strict';
// A static server of the page's site on a free port of 127.0.0.1, for the tests that need the
// page over HTTP (a service worker, IndexedDB). stall() makes it take requests and answer none
// (a connection that hangs) until resume(); change(name, bytes) serves other bytes for one file.
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json'
};

function serve(site) {
  site = path.resolve(site);
  const changed = new Map();
  let stalled = false;
  const held = [];
  const server = http.createServer((request, response) => {
    if (stalled) {
      held.push(response);
      return;
    }
    let name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site) || (!changed.has(file) && !fs.existsSync(file))) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache'
    });
    response.end(changed.has(file) ? changed.get(file) : fs.readFileSync(file));
  });
  server.stall = () => {
    stalled = true;
  };
  server.resume = () => {
    stalled = false;
    for (const response of held.splice(0)) response.destroy();
  };
  server.change = (name, bytes) => changed.set(path.join(site, name), bytes);
  server.end = () => {
    for (const response of held) response.destroy();
    server.closeAllConnections && server.closeAllConnections();
    return new Promise(resolve => server.close(resolve));
  };
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

module.exports = {serve};
