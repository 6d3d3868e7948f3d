#!/usr/bin/python3
"""An RTSP camera stand-in: GStreamer's RTSP server sending H.264 from a
test source, live, as a camera does.

    rtsp_camera.py [--port N] [--size WxH] [--rate FPS] [--pattern NAME] [--tcp-only] [--user NAME:PASSWORD]

Listens on 127.0.0.1 (port 0: any free one) and prints the stream's URL on
stdout once it is served, then serves until it is terminated; then, every
second of stream, "sent N" (pictures sent to clients so far), so that a test
can wait for a client to have had a stretch of the stream. --tcp-only refuses
RTP over UDP, as a camera behind NAT or a firewall effectively does. --user
serves the stream only to that user (Basic authentication), and answers 401
to anyone else. --pattern is videotestsrc's (smpte, the default; red, blue,
...): two cameras of different sizes and colours stand for a camera's main
stream and its sub-stream, telling a picture of one from the other's."""

import argparse
import signal
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtsp", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402


def require_user(server, factory, name, password):
    role = "camera-user"
    token = GstRtspServer.RTSPToken()
    token.set_string(GstRtspServer.RTSP_TOKEN_MEDIA_FACTORY_ROLE, role)
    auth = GstRtspServer.RTSPAuth()
    auth.add_basic(GstRtspServer.RTSPAuth.make_basic(name, password), token)
    server.set_auth(auth)
    permissions = GstRtspServer.RTSPPermissions()
    permissions.add_permission_for_role(role, GstRtspServer.RTSP_PERM_MEDIA_FACTORY_ACCESS, True)
    permissions.add_permission_for_role(role, GstRtspServer.RTSP_PERM_MEDIA_FACTORY_CONSTRUCT, True)
    factory.set_permissions(permissions)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--size", default="640x360")
    parser.add_argument("--rate", type=int, default=25)
    parser.add_argument("--pattern", default="smpte")
    parser.add_argument("--tcp-only", action="store_true")
    parser.add_argument("--user", help="NAME:PASSWORD")
    arguments = parser.parse_args()
    width, height = (int(side) for side in arguments.size.split("x"))

    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(str(arguments.port))
    factory = GstRtspServer.RTSPMediaFactory()
    # One key frame a second, as cameras are usually set up.
    factory.set_launch(
        f"( videotestsrc is-live=true pattern={arguments.pattern} ! video/x-raw,width={width},height={height},"
        f"framerate={arguments.rate}/1 ! x264enc tune=zerolatency speed-preset=ultrafast "
        f"key-int-max={arguments.rate} ! rtph264pay name=pay0 pt=96 config-interval=1 )")
    # Every client sees the same stream, as with a camera.
    factory.set_shared(True)
    sent = 0

    def count_picture(_pad, _info):
        nonlocal sent
        sent += 1
        if sent % arguments.rate == 0:
            print(f"sent {sent}", flush=True)
        return Gst.PadProbeReturn.OK

    # Each encoded picture reaches the payloader once, while a client plays.
    factory.connect("media-configure", lambda _factory, media: media.get_element().get_by_name("pay0")
                    .get_static_pad("sink").add_probe(Gst.PadProbeType.BUFFER, count_picture))
    if arguments.tcp_only:
        factory.set_protocols(GstRtsp.RTSPLowerTrans.TCP)
    if arguments.user:
        require_user(server, factory, *arguments.user.split(":", 1))
    server.get_mount_points().add_factory("/camera", factory)
    if server.attach(None) == 0:
        sys.exit(f"cannot listen on 127.0.0.1:{arguments.port}")

    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, loop.quit)
    print(f"rtsp://127.0.0.1:{server.get_bound_port()}/camera", flush=True)
    loop.run()


if __name__ == "__main__":
    main()
