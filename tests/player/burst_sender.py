#!/usr/bin/python3
"""A live sender that delivers in bursts, as a buffering relay does: one
second of MPEG-TS at once, every second.

    burst_sender.py --port N SEGMENT...

Listens on 127.0.0.1 (port 0: any free one), prints the stream's URL on
stdout once it listens, takes one connection, and sends it the SEGMENT files
(each a second of pictures, timestamps following on) one a second, the first
at once. Closes the connection after the last."""

import argparse
import socket
import sys
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("segments", nargs="+")
    arguments = parser.parse_args()
    segments = []
    for path in arguments.segments:
        with open(path, "rb") as segment:
            segments.append(segment.read())

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", arguments.port))
    listener.listen(1)
    print(f"tcp://127.0.0.1:{listener.getsockname()[1]}", flush=True)
    connection, _ = listener.accept()
    start = time.monotonic()
    try:
        for index, segment in enumerate(segments):
            time.sleep(max(0.0, start + index - time.monotonic()))
            connection.sendall(segment)
    except OSError:
        pass  # the player went away
    connection.close()


if __name__ == "__main__":
    sys.exit(main())
