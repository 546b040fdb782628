#!/usr/bin/env python3
"""HTTP server for the network tests: serves the files of a folder on
127.0.0.1 with a free port, printed as "PORT <n>" on the first line.

Special paths:
  /status/<code>[/...]   answers <code> (GET and POST)
  /slow/<ms>/<path>      waits <ms> milliseconds, then serves <path>
  /redirect/<path>       answers 302 to /<path>
  ?type=<mime>           the Content-Type of the answer; without it the text
                         of the file <name>.content-type beside, else a guess
A POST stores its body in the folder as "post_" + the last path segment and
its Content-Type header as that name + ".content-type"; when the path names
a file it answers with that file (its status from <name>.status beside,
else 200), otherwise "ok". A SOAP call (an action in the Content-Type or a
SOAPAction header) also stores its body as "post_" + segment + "." + the
operation (the action's last segment) and prefers the answer file
<name>.<operation>.
As a proxy it answers requests for other hosts from the same folder, and
CONNECT opens a tunnel, to 127.0.0.1 only; --log-connect names a file that
receives one line per tunnel ("CONNECT <host:port> <user:password>").

The server stops when its standard input closes (the test ended) or after
--lifetime seconds, whichever comes first.
"""
import argparse
import base64
import http.server
import mimetypes
import os
import select
import socket
import sys
import threading
import time
import urllib.parse


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--lifetime", type=float, default=120)
    ap.add_argument("--log-connect")
    args = ap.parse_args()
    root = os.path.abspath(args.root)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def _answer(self, code, body=b"", ctype="text/plain"):
            self.send_response(code)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def _route(self):
            url = urllib.parse.urlsplit(self.path)
            query = urllib.parse.parse_qs(url.query)
            parts = [urllib.parse.unquote(p) for p in url.path.split("/") if p]
            if parts[:1] == ["status"] and len(parts) >= 2:
                self._answer(int(parts[1]), b"status page")
                return None
            if parts[:1] == ["slow"] and len(parts) >= 2:
                time.sleep(int(parts[1]) / 1000.0)
                parts = parts[2:]
            if parts[:1] == ["redirect"]:
                self.send_response(302)
                self.send_header("Location", "/" + "/".join(parts[1:]))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return None
            return parts, query

        def do_GET(self):
            routed = self._route()
            if routed is None:
                return
            parts, query = routed
            path = os.path.join(root, *parts)
            if not parts or ".." in parts or not os.path.isfile(path):
                self._answer(404, b"not found")
                return
            with open(path, "rb") as f:
                body = f.read()
            ctype = mimetypes.guess_type(path)[0] or "application/octet-stream"
            if os.path.isfile(path + ".content-type"):
                with open(path + ".content-type") as f:
                    ctype = f.read().strip()
            ctype = query.get("type", [ctype])[0]
            self._answer(200, body, ctype)

        def do_CONNECT(self):
            host, _, port = self.path.rpartition(":")
            auth = self.headers.get("Proxy-Authorization", "")
            if auth.startswith("Basic "):
                auth = base64.b64decode(auth[6:]).decode("utf-8", "replace")
            if args.log_connect:
                with open(args.log_connect, "a") as f:
                    f.write("CONNECT %s %s\n" % (self.path, auth))
            if host != "127.0.0.1":
                self._answer(403, b"only 127.0.0.1")
                return
            try:
                upstream = socket.create_connection((host, int(port)), timeout=10)
            except OSError:
                self._answer(502, b"no connection")
                return
            self.send_response(200, "Connection established")
            self.end_headers()
            self.close_connection = True
            conns = [self.connection, upstream]
            try:
                while True:
                    readable, _, _ = select.select(conns, [], [], 10)
                    if not readable:
                        return
                    for c in readable:
                        data = c.recv(65536)
                        if not data:
                            return
                        (upstream if c is self.connection else self.connection).sendall(data)
            finally:
                upstream.close()

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            routed = self._route()
            if routed is None:
                return
            parts, _ = routed
            name = "post_" + (parts[-1] if parts else "root")
            with open(os.path.join(root, name), "wb") as f:
                f.write(body)
            with open(os.path.join(root, name + ".content-type"), "w") as f:
                f.write(self.headers.get("Content-Type", ""))
            action = self.headers.get("SOAPAction", "")
            ctype = self.headers.get("Content-Type", "")
            if "action=" in ctype:
                action = ctype.split("action=", 1)[1].split(";")[0]
            operation = action.strip().strip('"').rstrip("/").split("/")[-1]
            if operation:
                with open(os.path.join(root, name + "." + operation), "wb") as f:
                    f.write(body)
            path = os.path.join(root, *parts)
            candidates = ([path + "." + operation] if operation else []) + [path]
            for candidate in candidates:
                if parts and ".." not in parts and os.path.isfile(candidate):
                    with open(candidate, "rb") as f:
                        answer = f.read()
                    code = 200
                    if os.path.isfile(candidate + ".status"):
                        with open(candidate + ".status") as f:
                            code = int(f.read().strip())
                    self._answer(code, answer, "application/soap+xml; charset=utf-8")
                    return
            self._answer(200, b"ok")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)

    def stop_on_eof():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=stop_on_eof, daemon=True).start()
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
