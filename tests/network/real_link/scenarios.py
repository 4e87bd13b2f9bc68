"""Watches bring_up from outside, on the network of the simulated boards: scenarios.py SCENARIO BUILD-FOLDER"""

import os
import re
import socket
import struct
import subprocess
import sys
import time
from pathlib import Path

BUILD = Path(sys.argv[2])


class Controller:
    def __init__(self, *trace):
        command = [BUILD / "bin/bring_up", BUILD / "standin/firmware/Tarnix.exe", "3", *map(str, trace)]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.progress = ""
        while not self.progress.endswith("\nready\n"):
            line = self.process.stdout.readline()
            assert line, "did not come up:\n" + self.progress
            self.progress += line

    def poll(self):
        print(file=self.process.stdin, flush=True)
        return self.process.stdout.readline().strip()

    def wake_ups(self):
        """Context switches of all threads, and clock ticks used."""
        tasks = Path(f"/proc/{self.process.pid}/task").iterdir()
        lines = [line for task in tasks for line in (task / "status").read_text().splitlines()]
        times = Path(f"/proc/{self.process.pid}/stat").read_text().split()[13:15]
        return sum(int(line.split()[1]) for line in lines if "ctxt_switches" in line), times

    def becomes_idle(self):
        for _ in range(60):
            before = self.wake_ups()
            time.sleep(0.5)
            if self.wake_ups() == before:
                return True
        return False

    def end(self):
        self.process.stdin.close()
        assert self.process.wait() == 0


def boards(command):
    return subprocess.check_output([os.environ["BOARDSIM"], "--send", *command.split()], text=True).strip()


def protocol_log():
    return next(Path(os.environ["HALVORN_HOME"]).rglob("VQNetProto_1.txt")).read_text()


class Tap:
    """Every frame on line 1, seen beside the controller."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 22)
        self.socket.bind(("line1", 3))
        self.socket.setblocking(False)

    def frames(self, direction=None):
        """The frames that went in one direction, or every frame with its direction, in the order of the wire."""
        frames = []
        try:
            while True:
                frame, address = self.socket.recvfrom(2048)
                if direction is None:
                    frames.append((address[2], frame))
                elif address[2] == direction:
                    frames.append(frame)
        except BlockingIOError:
            return frames


def wire():
    """Decodes what the controller sent on line 1, with none of its code."""
    tap = Tap()
    Controller().end()

    # What the boards sent: their address, the port and the frame's number.
    sent_by_boards = set()
    next_number, commands = None, []
    for direction, frame in tap.frames():
        length, mark, version, port, kind, number, line, check = struct.unpack_from("<8I", frame, 12)
        if direction != socket.PACKET_OUTGOING:
            if (mark, kind) == (0x12345678, 1 << 31):
                sent_by_boards.add((frame[6:12], port, number))
            continue
        assert len(frame) == max(16 + length, 64)
        assert (mark, version, line, check) == (0x12345678, 0x10000, 1, sum(frame[16:40]))
        if kind == 1:
            # An acknowledgement answers a data frame of one board, on whichever port it came: once their program
            # runs, the boards announce on the shot port that they can be triggered.
            (answered,) = struct.unpack_from("<I", frame, 44)
            assert (length, number) == (32, 0), frame.hex()
            assert (frame[:6], port, answered) in sent_by_boards, ("answers nothing", frame.hex())
            continue
        assert port == 0 and frame[:6] == bytes.fromhex("0100ffff0000")
        if kind == 2:
            assert frame[44:48] == bytes(4)
            next_number = 1
            continue
        if kind == 0:
            assert next_number is not None, "data before a reset"
            assert number in (next_number - 1, next_number)
            next_number = number + 1
        mark, version, _, source, _, _, count, type_word, _, sub, size = struct.unpack_from("<11I", frame, 44)
        assert (mark, version, source, count, size) == (0x18849551, 1, 0, 1, length - 72)
        commands.append((kind, type_word, sub))

    # The probe, the board block, the first loader command and a chunk of the program.
    assert commands[0] == (0, 0x00200005, 7)
    assert {(3, 0x03340006, 1000), (3, 0x00240004, 1), (3, 0x00240004, 2)} <= set(commands), set(commands)


def killed():
    first = Controller()
    first.process.kill()
    first.process.wait()
    second = Controller()
    assert "Board are in seismic mode" in second.progress
    assert second.poll() == "answered"
    assert boards("get 1 3 mode") == "program" and boards("get 1 3 has-stand-in") == "1"
    second.end()


def abused():
    controller = Controller()
    assert os.environ["IDLE_IS_MEASURABLE"] == "0" or controller.becomes_idle()
    boards("garble 1")
    assert controller.poll() == "answered"
    assert "Bad CRC" in protocol_log()

    subprocess.check_call(["ip", "link", "delete", "line1"], env={"PATH": os.environ["PATH"] + ":/usr/sbin:/sbin"})
    assert controller.poll() == "silent"
    while "Error reading the packets" not in protocol_log():
        time.sleep(0.1)
    log = protocol_log()
    time.sleep(1)
    assert protocol_log() == log and log.count("Error reading the packets") == 1
    controller.end()


def traced():
    """The trace of one board's status port lists what a separate capture saw of it, and nothing else."""
    tap = Tap()
    controller = Controller(2, 3)
    for _ in range(3):
        assert controller.poll() == "answered"
    controller.end()

    captured = []
    for frame in tap.frames(socket.PACKET_HOST):
        _, mark, _, port, kind, number = struct.unpack_from("<6I", frame, 12)
        if (mark, port, kind) == (0x12345678, 3, 1 << 31) and len(frame) >= 88:
            vq_mark, _, _, source, _, _, _, _, _, sub = struct.unpack_from("<10I", frame, 44)
            if (vq_mark, source) == (0x18849551, 2):
                captured.append((number, sub))
    line = r"Port: (\d+)   Type: (\w+)   SeqId: (\d+)   Line: 1   VqDest: \d+   VqSrc: (\d+) .*VqCmd: (\d+)"
    traced = re.findall(line, protocol_log())
    assert {(port, kind, source) for port, kind, _, source, _ in traced} == {("3", "DATA", "2")}, set(traced)
    # Until the board check has counted the boards, a board's frames are those of a board that is not configured.
    traced = [(int(number), int(sub)) for _, _, number, _, sub in traced]
    assert captured[0] == (2, 1000) and traced == captured[1:], (traced, captured)
    assert len(traced) >= 3  # the three polls


{"wire": wire, "killed": killed, "abused": abused, "traced": traced}[sys.argv[1]]()
