#!/usr/bin/python3
"""RTSP test server on GStreamer's RTSP server: H.264 video (x264) with G.711 or G.722
audio, on 127.0.0.1, over UDP and TCP, optionally with Basic or Digest authorisation.

Prints "PORT <n>" on standard output once it listens, then serves until killed.
Run it with Debian's /usr/bin/python3, where python3-gi lives.
"""
import argparse
import os
import random
import re
import signal
import sys

try:
    import gi
    gi.require_version("Gst", "1.0")
    gi.require_version("GstRtsp", "1.0")
    gi.require_version("GstRtspServer", "1.0")
    from gi.repository import GLib, Gst, GstRtsp, GstRtspServer
except (ImportError, ValueError) as error:
    print("MISSING python3-gi / gir1.2-gst-rtsp-server-1.0: %s" % error, flush=True)
    sys.exit(3)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, default=0, help="RTSP port; 0 picks a free one")
    parser.add_argument("--path", default="/test", help="mount path of the stream")
    parser.add_argument("--auth", choices=["none", "basic", "digest"], default="none")
    parser.add_argument("--user", default="user")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--session-timeout", type=int, default=60, help="seconds")
    parser.add_argument("--width", type=int, default=320)
    parser.add_argument("--height", type=int, default=240)
    parser.add_argument("--fps", type=int, default=25)
    parser.add_argument("--key-interval", type=int, default=25, help="frames between key frames")
    parser.add_argument("--audio", choices=["pcma", "pcmu", "g722", "none"], default="pcma")
    parser.add_argument("--audio-wave", choices=["sine", "white-noise"], default="sine",
                        help="noise never repeats, so received samples can be placed exactly")
    parser.add_argument("--transport", choices=["all", "udp", "tcp"], default="all")
    parser.add_argument("--file", default="",
                        help="serve this Matroska file (H.264, optional G.711 A-law) instead of test sources; "
                             "seekable, as a storage server serves a recording")
    parser.add_argument("--end-marker", action="store_true",
                        help="after the file's last frame send the storage server's end-of-record packet")
    parser.add_argument("--unshared", action="store_true",
                        help="give every client a pipeline of its own instead of one shared live stream")
    parser.add_argument("--rtp-port-min", type=int, default=0,
                        help="first RTP port of the address pool; 0 picks a random range")
    return parser.parse_args()


def launch_text(args):
    video = ("videotestsrc is-live=true pattern=ball "
             "! video/x-raw,width={w},height={h},framerate={fps}/1 "
             "! x264enc tune=zerolatency speed-preset=ultrafast threads=1 sliced-threads=false "
             "key-int-max={key} bframes=0 option-string=slices=1 "
             "! video/x-h264,profile=baseline ! rtph264pay name=pay0 pt=96 config-interval=-1").format(
                 w=args.width, h=args.height, fps=args.fps, key=args.key_interval)
    audio_source = ("audiotestsrc is-live=true wave=" + args.audio_wave + " samplesperbuffer=160 "
                    "! audio/x-raw,rate={rate},channels=1 ")
    if args.audio == "pcma":
        audio = audio_source.format(rate=8000) + "! alawenc ! rtppcmapay name=pay1 pt=8"
    elif args.audio == "pcmu":
        audio = audio_source.format(rate=8000) + "! mulawenc ! rtppcmupay name=pay1 pt=0"
    elif args.audio == "g722":
        audio = audio_source.format(rate=16000) + "! avenc_g722 ! rtpg722pay name=pay1 pt=9"
    else:
        audio = ""
    return "( %s %s )" % (video, audio)


def file_launch_text(args):
    video = ("filesrc location=\"{f}\" ! matroskademux name=demux "
             "demux.video_0 ! queue ! h264parse ! rtph264pay name=pay0 pt=96 config-interval=-1").format(f=args.file)
    audio = " demux.audio_0 ! queue ! rtppcmapay name=pay1 pt=8" if args.audio == "pcma" else ""
    return "( %s%s )" % (video, audio)


def end_marker_packet(last):
    """A storage server closes a record with one RTP packet whose header extension names
    frame type 15: extension profile byte 0x40 | 15 << 2, three words of extension."""
    sequence = (last["seq"] + 1) & 0xFFFF
    header = bytes([0x90, last["pt"] & 0x7F]) + sequence.to_bytes(2, "big") + \
        last["ts"].to_bytes(4, "big") + last["ssrc"].to_bytes(4, "big")
    extension = bytes([0x40 | (15 << 2), 0x00]) + (3).to_bytes(2, "big") + bytes(12)
    return header + extension


def add_end_marker(media):
    pay = media.get_element().get_by_name("pay0")
    pad = pay.get_static_pad("src")
    last = {}

    def remember(buffer):
        ok, mapped = buffer.map(Gst.MapFlags.READ)
        if ok:
            data = bytes(mapped.data[:12])
            buffer.unmap(mapped)
            last.update(pt=data[1], seq=int.from_bytes(data[2:4], "big"),
                        ts=int.from_bytes(data[4:8], "big"), ssrc=int.from_bytes(data[8:12], "big"))

    def on_buffer(pad, info):
        if info.type & Gst.PadProbeType.BUFFER_LIST:
            buffers = info.get_buffer_list()
            if buffers.length() > 0:
                remember(buffers.get(buffers.length() - 1))
        else:
            remember(info.get_buffer())
        return Gst.PadProbeReturn.OK

    # Seen on the payloader's input: its output is not at its end yet, so the
    # packet still goes out before the end of stream does.
    def on_event(unused_pad, info):
        if info.get_event().type == Gst.EventType.EOS and last:
            pad.push(Gst.Buffer.new_wrapped(end_marker_packet(last)))
        return Gst.PadProbeReturn.OK

    pad.add_probe(Gst.PadProbeType.BUFFER | Gst.PadProbeType.BUFFER_LIST, on_buffer)
    pay.get_static_pad("sink").add_probe(Gst.PadProbeType.EVENT_DOWNSTREAM, on_event)


class RecordMountPoints(GstRtspServer.RTSPMountPoints):
    """A storage server reads the record's query ("/recordType=..&startTime=..&endTime=..")
    from the path segment after the stream's own path; the mount is the path without it."""

    def do_make_path(self, url):
        return re.sub(r"/recordType=[^/]*", "", url.abspath)


def main():
    args = parse_arguments()
    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(str(args.port))

    factory = GstRtspServer.RTSPMediaFactory()
    factory.set_launch(file_launch_text(args) if args.file else launch_text(args))
    # A recording plays from its start for every client, as a storage server's does.
    # --unshared does the same for live media, for tests whose clients come and go
    # many at a time: gst-rtsp-server 1.22 deadlocks on shared live media when a PLAY
    # with a Range (as ffmpeg and our client send) seeks it while other clients'
    # streams run or leave (the seek blocks the streams holding the media's state
    # lock, their streaming threads wait on the same locks), and from then on its
    # main loop and every client hang.
    factory.set_shared(not args.file and not args.unshared)
    if args.file and args.end_marker:
        factory.connect("media-configure", lambda factory, media: add_end_marker(media))
    protocols = {"all": GstRtsp.RTSPLowerTrans.UDP | GstRtsp.RTSPLowerTrans.TCP,
                 "udp": GstRtsp.RTSPLowerTrans.UDP,
                 "tcp": GstRtsp.RTSPLowerTrans.TCP}[args.transport]
    factory.set_protocols(protocols)

    # RTP ports on loopback only, from a range of our own so parallel servers rarely meet.
    first = args.rtp_port_min or random.randrange(30000, 58000, 2)
    pool = GstRtspServer.RTSPAddressPool()
    pool.add_range("127.0.0.1", "127.0.0.1", first, first + 1999, 0)
    factory.set_address_pool(pool)

    if args.auth != "none":
        auth = GstRtspServer.RTSPAuth()
        token = GstRtspServer.RTSPToken()
        token.set_string("media.factory.role", "user")
        if args.auth == "basic":
            auth.add_basic(GstRtspServer.RTSPAuth.make_basic(args.user, args.password), token)
            auth.set_supported_methods(GstRtsp.RTSPAuthMethod.BASIC)
        else:
            auth.add_digest(args.user, args.password, token)
            auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
        server.set_auth(auth)
        permissions = GstRtspServer.RTSPPermissions()
        permissions.add_permission_for_role("user", "media.factory.access", True)
        permissions.add_permission_for_role("user", "media.factory.construct", True)
        factory.set_permissions(permissions)

    if args.file:
        server.set_mount_points(RecordMountPoints())
    server.get_mount_points().add_factory(args.path, factory)

    def on_new_session(client, session):
        session.set_timeout(args.session_timeout)

    def on_client(srv, client):
        client.connect("new-session", on_new_session)

    server.connect("client-connected", on_client)

    if server.attach(None) == 0:
        print("FAILED to listen on 127.0.0.1:%d" % args.port, flush=True)
        sys.exit(2)

    # Expired sessions are removed only when the pool is cleaned.
    def cleanup():
        server.get_session_pool().cleanup()
        return True

    GLib.timeout_add(500, cleanup)

    loop = GLib.MainLoop()
    signal.signal(signal.SIGTERM, lambda *unused: loop.quit())
    signal.signal(signal.SIGINT, lambda *unused: loop.quit())
    GLib.timeout_add(200, lambda: True)  # lets Python see the signals while GLib waits
    print("PORT %d" % server.get_bound_port(), flush=True)
    loop.run()
    # GStreamer's streaming threads can hold up the interpreter's own exit
    # (seen under load: every thread waiting): end here.
    sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    main()
