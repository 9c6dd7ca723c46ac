#!/usr/bin/python3
"""FTP test server on pyftpdlib, on 127.0.0.1.

Prints "PORT <n>" once it listens. With --stall-after it is a throttled
server that, after that many bytes of a download, stops sending for good and
prints "STALLED <bytes>"; --write-limit throttles every download (bytes/s).
Hostile modes: --drip-after makes every download, after that many bytes, send
one byte every 20 ms and print "DRIP <bytes>" after each (a server that never
stalls long enough for a stall time-out); --size-less-by makes the first SIZE
of each connection answer that many bytes fewer than the file holds (a file
that grew: the download then brings more than that answer); --size-answer
makes every SIZE answer that many bytes, whatever the file holds (a server
that lies); --hold-final-reply sends a download's data but never its closing
226 reply, and prints "HELD" instead.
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
    parser.add_argument("--drip-after", type=int, default=0)
    parser.add_argument("--size-less-by", type=int, default=0)
    parser.add_argument("--size-answer", type=int, default=0)
    parser.add_argument("--hold-final-reply", action="store_true")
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
            dripping = args.drip_after and self.sent_total >= args.drip_after
            if args.drip_after and not dripping:
                data = data[:args.drip_after - self.sent_total]  # full speed up to the drip
            sent = super().send(data[:1] if dripping else data)
            self.sent_total += sent
            if dripping and sent:
                print("DRIP %d" % self.sent_total, flush=True)
                self.del_channel()
                self.ioloop.call_later(0.02, lambda: self.add_channel(events=self.ioloop.WRITE),
                                       _errback=self.handle_error)
                return sent
            if self.stall_after and not self.stalled and self.sent_total >= self.stall_after:
                self.stalled = True
                self.del_channel()
                print("STALLED %d" % self.sent_total, flush=True)
            return sent

        def add_channel(self, *a, **k):
            # A drip's wake-up may come after the client closed the transfer.
            if not getattr(self, "stalled", False) and not getattr(self, "_closed", False):
                super().add_channel(*a, **k)

    class Handler(FTPHandler):
        sizes_answered = 0

        def respond(self, resp, logfun=logging.debug):
            if args.hold_final_reply and resp.startswith("226"):
                print("HELD", flush=True)
                return
            FTPHandler.respond(self, resp, logfun)

        def ftp_SIZE(self, path):
            self.sizes_answered += 1
            if args.size_answer:
                self.respond("213 %d" % args.size_answer)
                return
            if not args.size_less_by or self.sizes_answered > 1:
                return FTPHandler.ftp_SIZE(self, path)
            # Answers as FTPHandler does, with a size smaller than the file's.
            try:
                size = self.run_as_current_user(self.fs.getsize, path)
            except OSError as err:
                self.respond("550 %s." % err.strerror)
                return
            self.respond("213 %s" % max(size - args.size_less_by, 1))

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0.1  # a refused login answers at once
    Handler.dtp_handler = StallingDTPHandler
    server = FTPServer(("127.0.0.1", args.port), Handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
