"""Asks every board on a card for its battery voltage, as a controller that has just started: ask_boards.py CARD COUNT"""

import socket
import struct
import sys

card, count = sys.argv[1], int(sys.argv[2])
link = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, 0)
link.bind((card, 3))
link.settimeout(20)
RESET, DATA, ACK = 2, 0, 1


def send(port, kind, number, payload):
    header = struct.pack("<6I", 0x12345678, 0x10000, port, kind, number, 1)
    data = header + struct.pack("<I", sum(header)) + payload
    addresses = bytes.fromhex("0100ffff0000") + link.getsockname()[4]
    link.send((addresses + struct.pack("<I", len(data)) + data).ljust(64, b"\0"))


send(0, RESET, 1, bytes(4))
send(0, DATA, 1, struct.pack("<11I", 0x18849551, 1, count << 16 | 1, 0, 0, 0, 1, 0x03340006, 0, 1000, 0))
volts = {}
while len(volts) < count:
    frame = link.recv(2000)
    _, port, kind, number = struct.unpack_from("<4I", frame, 20)
    if (port, kind) == (3, DATA | 1 << 31):
        send(port, ACK, 0, struct.pack("<I", number))
        volts[struct.unpack_from("<I", frame, 56)[0]] = struct.unpack_from("<f", frame, 88 + 40)[0]
print(*(f"{volts[board]:.2f}" for board in sorted(volts)))
