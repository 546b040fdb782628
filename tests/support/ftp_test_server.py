#!/usr/bin/env python3
"""FTP server for the network tests (pyftpdlib): the user "u" with the
password "p" owns the folder given by --root, on 127.0.0.1 with a free port,
printed as "PORT <n>" on the first line. Every command received is appended
to the --log file as one line (the password masked). --no-mlsd makes the
server refuse MLSD, as old servers do.

The server stops when its standard input closes (the test ended) or after
--lifetime seconds, whichever comes first.
"""
import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--lifetime", type=float, default=120)
    ap.add_argument("--no-mlsd", action="store_true")
    args = ap.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user("u", "p", os.path.abspath(args.root), perm="elradfmwMT")
    log = open(args.log, "a", buffering=1, encoding="utf-8")

    class Handler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            log.write(("PASS ***" if cmd == "PASS" else line) + "\n")
            super().pre_process_command(line, cmd, arg)

    Handler.authorizer = authorizer
    Handler.banner = "test server ready"
    if args.no_mlsd:
        Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k != "MLSD"}

    # A handler of its own keeps pyftpdlib from logging every session to stderr.
    logging.getLogger("pyftpdlib").addHandler(logging.NullHandler())
    logging.getLogger("pyftpdlib").setLevel(logging.CRITICAL)
    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.address[1], flush=True)

    def stop_on_eof():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=stop_on_eof, daemon=True).start()
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
