"""Writes the controller's three sounds into the folder given: the alarm, the loop while a shot is acquired, and the
loop while it is sent. 16-bit mono PCM at 22050 Hz."""
import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050


def tone(hz_of, seconds, level=0.35):
    count = int(RATE * seconds)
    fade = int(RATE * 0.005)
    phase = 0.0
    samples = []
    for i in range(count):
        edge = min(1.0, i / fade, (count - 1 - i) / fade) if fade else 1.0
        phase += 2 * math.pi * hz_of(i / RATE) / RATE
        samples.append(int(32767 * level * edge * math.sin(phase)))
    return samples


def silence(seconds):
    return [0] * int(RATE * seconds)


def write(path, samples):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack(f"<{len(samples)}h", *samples))


folder = Path(sys.argv[1])
folder.mkdir(parents=True, exist_ok=True)
# Two tones in turn, hard to miss over an engine.
alarm = []
for _ in range(4):
    alarm += tone(lambda t: 880, 0.25, 0.5) + tone(lambda t: 660, 0.25, 0.5)
write(folder / "Alarm.wav", alarm)
# A soft rising sweep, and a pause before it starts again.
write(folder / "sweep.wav", tone(lambda t: 300 + 900 * t, 1.0, 0.2) + silence(0.5))
# Two short blips, as of data going out.
write(folder / "send.wav", tone(lambda t: 1200, 0.06, 0.25) + silence(0.06) + tone(lambda t: 1200, 0.06, 0.25)
      + silence(0.5))
