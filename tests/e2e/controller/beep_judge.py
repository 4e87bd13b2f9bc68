"""Prints the pitch (Hz) and the length (ms) of the loudest sound in a raw file of 16-bit mono samples at 22050 Hz."""
import sys

import numpy as np

RATE = 22050
samples = np.fromfile(sys.argv[1], dtype="<i2").astype(float)
loud = np.flatnonzero(np.abs(samples) > 1000)
if loud.size == 0:
    print("silent")
    sys.exit(0)
# The sound is the run of loud samples around the loudest, with gaps no longer than a period of 100 Hz.
gaps = np.flatnonzero(np.diff(loud) > RATE // 100)
starts = np.concatenate(([loud[0]], loud[gaps + 1]))
ends = np.concatenate((loud[gaps], [loud[-1]]))
longest = np.argmax(ends - starts)
sound = samples[starts[longest]:ends[longest] + 1]
spectrum = np.abs(np.fft.rfft(sound * np.hanning(sound.size), 8 * sound.size))
pitch = np.argmax(spectrum) * RATE / (8 * sound.size)
print(f"{pitch:.1f} {1000 * sound.size / RATE:.1f}")
