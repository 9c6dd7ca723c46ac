#!/usr/bin/python3
"""FTP test server on pyftpdlib, on 127.0.0.1.

Prints "PORT <n>" once it listens. With --stall-after it is a throttled
server that, after that many bytes of a download, stops sending for good and
prints "STALLED <bytes>"; --write-limit throttles every download (bytes/s).
Prints "MISSING pyftpdlib" when the module is not installed.
"""
import argparse
import logging
import sys

try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer
except ImportError:
    print("MISSING pyftpdlib", flush=True)
    sys.exit(2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--anonymous", action="store_true")
    parser.add_argument("--write-limit", type=int, default=0)
    parser.add_argument("--stall-after", type=int, default=0)
    args = parser.parse_args()

    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    if args.user:
        authorizer.add_user(args.user, args.password, args.root, perm="elr")
    if args.anonymous:
        authorizer.add_anonymous(args.root, perm="elr")

    class StallingDTPHandler(ThrottledDTPHandler):
        write_limit = args.write_limit
        stall_after = args.stall_after

        def __init__(self, sock, cmd_channel):
            super().__init__(sock, cmd_channel)
            self.sent_total = 0
            self.stalled = False

        def send(self, data):
            sent = super().send(data)
            self.sent_total += sent
            if self.stall_after and not self.stalled and self.sent_total >= self.stall_after:
                self.stalled = True
                self.del_channel()
                print("STALLED %d" % self.sent_total, flush=True)
            return sent

        def add_channel(self, *a, **k):
            if not getattr(self, "stalled", False):
                super().add_channel(*a, **k)

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0.1  # a refused login answers at once
    Handler.dtp_handler = StallingDTPHandler
    server = FTPServer(("127.0.0.1", args.port), Handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
