#!/usr/bin/env python3
"""Writes the test records of an instrument test, as a run would have left them: make_test_records.py FOLDER

FOLDER gets TestResults/ with the records (SEG-2 or SEG-D by its standard, or SEG-Y through segyio) and two analysis scripts in
the form that the test drivers write, analys.txt for an external test system and analys_internal.txt for the
oscillator boards; MW/ with the DSP self-test's series and reference; and dsp/ with the result files that each
acquisition unit would leave in TempCom. The signals come from their physics: sines, pulses, harmonics, leakage, DC and
noise in counts of the 24 dB preamp, filtered by SciPy's designs of the catalogue's filters. A fault changes one
channel of one record. What the analysis should find goes to standard output as JSON.

Options: --seed N, --channels N (a multiple of 24), --format dat|sgd|sgy, --healthy (no faults), --units N.
"""

import argparse
import json
import struct
import sys
from pathlib import Path

import numpy as np
from scipy import signal

INTERVAL_US = 250
RATE = 1e6 / INTERVAL_US
SAMPLES = 4096
FILTER_SAMPLES = 8192
MV_PER_COUNT = 0.00016985  # the 24 dB preamp
SINE_HZ = 31.25  # bin 32 of 4096 samples
SINE_MV = 100.0
NOISE_COUNTS = 5.0
PULSE_DELAY_MS = 20.0
PULSE_WIDTH_US = 200.0
LOW_CUT_HZ = 10
NOTCH_HZ = 60
NOTCH_Q = 10
DSP_SERIES_VALUES = 101
DSP_FILTER_TAIL = 2752
BOARD_CHANNELS = 12

# Faults, by test: the channel that has it.
FAULTS = {
    "gain": 5,  # 2 % high
    "harmonic": 7,  # 0.5 % second harmonic
    "zeros": 11,  # records nothing
    "crosstalk": 8,  # -60 dB of the driven signal
    "timing": 6,  # 10 us late
    "low_cut": 4,  # behind a 15 Hz low cut
    "dc": 9,  # 0.5 mV offset
    "common": 10,  # rejects the common signal by 60 dB, not 100
    "dsp": 4,  # one value of board 4 differs
    "trig": 2,  # board 2's 48K table is off
}


def acquisition_high_passes(frequencies):
    """The response of the two first-order high-pass sections in front of every channel: the input's coupling of
    0.1 s and the converter's high-pass filter, its corner 0.6 Hz (0.9 Hz at intervals below 25 us)."""
    coupling = 1j * 2 * np.pi * frequencies * 0.1
    converter = 1j * frequencies / (0.9 if INTERVAL_US < 25 else 0.6)
    return coupling / (1 + coupling) * converter / (1 + converter)


def seg2_strings(entries):
    """A string sub-block: each entry a 16-bit offset to the next and a zero-terminated text, then a zero offset."""
    block = b""
    for keyword in sorted(entries):
        text = f"{keyword} {entries[keyword]}".encode("latin-1") + b"\0"
        length = 2 + len(text)
        length += -length % 4
        block += struct.pack("<H", length) + text.ljust(length - 2, b"\0")
    return block + b"\0\0"


def write_seg2(path, traces, channels, scales, file_number, delay_ms=0):
    """SEG-2 revision 1, samples as IEEE floats (format code 4), all little-endian."""
    count = len(traces)
    pointer_bytes = 4 * count
    strings = seg2_strings({"ACQUISITION_DATE": "14/Dec/2014", "ACQUISITION_TIME": "21:47:05",
                            "INSTRUMENT": "TEST RECORD GENERATOR", "UNITS": "METERS"})
    head = struct.pack("<4H", 0x3A55, 1, pointer_bytes, count) + b"\1\0\0\1\n\0"
    head = head.ljust(32, b"\0")
    offset = 32 + pointer_bytes + len(strings)
    offset += -offset % 4
    pointers, blocks = [], b""
    for trace, samples in enumerate(traces):
        trace_strings = seg2_strings({
            "CHANNEL_NUMBER": str(channels[trace]),
            "DELAY": f"{delay_ms / 1000:.3f}",
            "DESCALING_FACTOR": "%E" % scales[trace],
            "FIXED_GAIN": "24 DB",
            "RAW_RECORD": f"C:\\TestResults\\{file_number}.dat",
            "SAMPLE_INTERVAL": f"{INTERVAL_US / 1e6:.6f}",
            "STACK": "1",
        })
        size = 32 + len(trace_strings)
        size += -size % 4
        data = np.asarray(samples, "<f4").tobytes()
        descriptor = struct.pack("<HHIIB", 0x4422, size, len(data), len(samples), 4).ljust(32, b"\0") + trace_strings
        pointers.append(offset + len(blocks))
        blocks += descriptor.ljust(size, b"\0") + data
    body = head + struct.pack(f"<{count}I", *pointers) + strings
    Path(path).write_bytes(body.ljust(offset, b"\0") + blocks)


def write_segy(path, traces, channels, file_number, delay_ms=0):
    import segyio

    spec = segyio.spec()
    spec.format = 1
    spec.samples = list(range(len(traces[0])))
    spec.tracecount = len(traces)
    with segyio.create(str(path), spec) as file:
        file.text[0] = segyio.tools.create_text_header({1: "TEST RECORD GENERATOR"})
        file.bin.update({segyio.BinField.Interval: INTERVAL_US, segyio.BinField.Samples: len(traces[0]),
                         segyio.BinField.Format: 1, segyio.BinField.Traces: len(traces),
                         segyio.BinField.MeasurementSystem: 1})
        for index, samples in enumerate(traces):
            file.header[index] = {
                segyio.TraceField.FieldRecord: file_number,
                segyio.TraceField.TraceNumber: channels[index],
                segyio.TraceField.TRACE_SEQUENCE_FILE: index + 1,
                segyio.TraceField.TRACE_SAMPLE_COUNT: len(samples),
                segyio.TraceField.TRACE_SAMPLE_INTERVAL: INTERVAL_US,
                segyio.TraceField.DelayRecordingTime: delay_ms,
                segyio.TraceField.YearDataRecorded: 2014,
                segyio.TraceField.DayOfYear: 348,
                segyio.TraceField.HourOfDay: 21,
                segyio.TraceField.MinuteOfHour: 47,
                segyio.TraceField.SecondOfMinute: 5,
            }
            file.trace[index] = np.asarray(samples, np.float32)


def bcd(value, digits):
    """Packed decimal, two digits a byte."""
    text = f"{value:0{digits}d}"[-digits:]
    return bytes(int(text[i : i + 2], 16) for i in range(0, digits, 2))


def write_segd(path, traces, channels, file_number, delay_ms=0):
    """SEG-D revision 0 in format 8058: one general header, one channel set, and for each trace a 20-byte header and
    its samples as big-endian IEEE floats in millivolts. Byte numbers below count from 1, as in the standard."""
    samples = len(traces[0])
    length_ms = samples * INTERVAL_US // 1000
    if length_ms * 10 % 1024:
        sys.exit("a SEG-D record lasts a multiple of 0.1024 s")
    general = bytearray(32)
    general[0:2] = bcd(file_number, 4)  # bytes 1-2
    general[2:4] = bcd(8058, 4)  # format code
    general[10:11] = bcd(14, 2)  # year
    general[11] = 0x03  # no further general header; the hundreds of the day of year (348)
    general[12:13] = bcd(48, 2)
    general[13:16] = bcd(214705, 6)  # hour, minute, second
    general[22] = INTERVAL_US * 16 // 1000  # the base scan interval in 1/16 ms
    units = bcd(length_ms * 10 // 1024, 4)  # the record length in 0.1 x 1.024 s: the field takes the last three
    general[25] = 0x80 | (units[0] & 0x0F)  # record type 8, normal
    general[26] = units[1]
    general[27:28] = bcd(1, 2)  # scan types
    general[28:29] = bcd(1, 2)  # channel sets per scan type

    channel_set = bytearray(32)
    channel_set[0:1] = bcd(1, 2)
    channel_set[1:2] = bcd(1, 2)
    channel_set[2:4] = struct.pack(">H", delay_ms // 2)  # start and end, in 2 ms
    channel_set[4:6] = struct.pack(">H", (delay_ms + length_ms) // 2)
    channel_set[8:10] = bcd(len(traces), 4)
    channel_set[10] = 0x10  # seismic
    channel_set[29] = 1  # vertical stack

    body = b""
    for index, trace in enumerate(traces):
        head = bytearray(20)
        head[0:2] = bcd(file_number, 4)
        head[2:3] = bcd(1, 2)
        head[3:4] = bcd(1, 2)
        head[4:6] = bcd(channels[index], 4)
        head[17:20] = struct.pack(">I", file_number)[1:]
        body += bytes(head) + (np.asarray(trace, np.float64) * MV_PER_COUNT).astype(">f4").tobytes()
    Path(path).write_bytes(bytes(general) + bytes(channel_set) + body)


class Records:
    def __init__(self, folder, channels, record_format, faults, rng):
        self.folder = folder
        self.channels = channels
        self.format = record_format
        self.faults = faults
        self.rng = rng
        self.expected = {}

    def fault(self, name):
        return FAULTS[name] if self.faults else None

    def noise(self, samples):
        return self.rng.normal(0.0, NOISE_COUNTS, samples)

    def write(self, number, traces, delay_ms=0):
        numbers = list(range(1, self.channels + 1))
        traces = [np.asarray(t, np.float32) for t in traces]
        path = self.folder / f"{number}.{self.format}"
        if self.format == "dat":
            write_seg2(path, traces, numbers, [MV_PER_COUNT] * self.channels, number, delay_ms)
        elif self.format == "sgd":
            write_segd(path, traces, numbers, number, delay_ms)
        else:
            write_segy(path, traces, numbers, number, delay_ms)
        return traces

    def sine(self, samples, millivolts, hertz, harmonic=0.0):
        t = np.arange(samples) / RATE
        wave = np.sin(2 * np.pi * hertz * t) + harmonic * np.sin(2 * np.pi * 2 * hertz * t)
        return millivolts / MV_PER_COUNT * wave

    def gain(self):
        traces = []
        for channel in range(1, self.channels + 1):
            level = SINE_MV * (1.02 if channel == self.fault("gain") else 1.0)
            traces.append(self.sine(SAMPLES, level, SINE_HZ) + self.noise(SAMPLES))
        self.write(1, traces)
        self.expected["gain"] = {"channel": self.fault("gain"), "accuracy_percent": 2.0}

    def harmonics(self):
        """Records 2 and 3, for the harmonic distortion and the dynamic range tests."""
        for number in (2, 3):
            traces = []
            for channel in range(1, self.channels + 1):
                if channel == self.fault("zeros"):
                    traces.append(np.zeros(SAMPLES))
                    continue
                harmonic = 0.005 if channel == self.fault("harmonic") else 0.0005
                traces.append(self.sine(SAMPLES, SINE_MV, SINE_HZ, harmonic) + self.noise(SAMPLES))
            self.write(number, traces)
        self.expected["harmonic"] = {"channel": self.fault("harmonic"), "healthy_percent": 0.05,
                                     "zeros": self.fault("zeros")}

    def crosstalk(self):
        traces = []
        for channel in range(1, self.channels + 1):
            if channel % 2 == 1:
                level = SINE_MV
            else:
                level = SINE_MV * (1e-3 if channel == self.fault("crosstalk") else 1e-4)
            traces.append(self.sine(SAMPLES, level, SINE_HZ) + self.noise(SAMPLES))
        self.write(4, traces)
        self.expected["crosstalk"] = {"channel": self.fault("crosstalk"), "healthy_db": 80.0}

    def pulses(self):
        """A pulse as the recorder sees it: its spectrum ends below the Nyquist frequency, as the anti-alias filter
        leaves it, so that a delay of a fraction of a sample is in the samples; and it has passed the input's
        coupling and the converter's high-pass filter, whose phase lags the fine timing takes back out."""
        frequencies = np.fft.rfftfreq(SAMPLES, 1 / RATE)
        sigma = PULSE_WIDTH_US * 1e-6 / 1.67
        cut = np.sin(np.clip((0.475 * RATE - frequencies) / (0.075 * RATE), 0, 1) * np.pi / 2) ** 2
        shape = np.exp(-((2 * np.pi * frequencies * sigma) ** 2) / 2) * cut * acquisition_high_passes(frequencies)

        def pulse(delay_s):
            return np.fft.irfft(shape * np.exp(-2j * np.pi * frequencies * delay_s), SAMPLES)

        height = pulse(PULSE_DELAY_MS / 1000).max()
        # A SEG-Y trace cannot carry the boards' skew of half a sample and 42 us: its samples come that much early.
        early_s = (INTERVAL_US / 2 + 42) * 1e-6 if self.format == "sgy" else 0.0
        traces = []
        for channel in range(1, self.channels + 1):
            late_us = 10.0 if channel == self.fault("timing") else 0.0
            wave = pulse(PULSE_DELAY_MS / 1000 + late_us * 1e-6 - early_s) / height
            traces.append(SINE_MV / MV_PER_COUNT * wave + self.noise(SAMPLES))
        self.write(5, traces)
        self.expected["timing"] = {"channel": self.fault("timing"), "late_us": 10.0}

    def impulse_responses(self, number, designs):
        """The record of an impulse at sample 16 through each channel's filter, and the filters' responses."""
        impulse = np.zeros(FILTER_SAMPLES)
        impulse[16] = SINE_MV / MV_PER_COUNT
        traces = [signal.sosfilt(designs(channel), impulse) + self.noise(FILTER_SAMPLES) * 0.01
                  for channel in range(1, self.channels + 1)]
        self.write(number, traces)

    def low_cut(self):
        def design(channel):
            hertz = 15 if channel == self.fault("low_cut") else LOW_CUT_HZ
            return signal.butter(4, hertz, "highpass", fs=RATE, output="sos")

        self.impulse_responses(6, design)
        frequencies, response = signal.sosfreqz(design(1), worN=2 ** 20, fs=RATE)
        magnitude = np.abs(response)
        corner = frequencies[np.argmax(magnitude >= magnitude.max() / np.sqrt(2))]
        self.expected["low_cut"] = {"channel": self.fault("low_cut"), "corner_hz": float(corner)}

    def notch(self):
        b, a = signal.iirnotch(NOTCH_HZ, NOTCH_Q, fs=RATE)
        sos = signal.tf2sos(b, a)
        self.impulse_responses(7, lambda channel: sos)
        frequencies, response = signal.sosfreqz(sos, worN=2 ** 20, fs=RATE)
        self.expected["notch"] = {"minimum_hz": float(frequencies[np.argmin(np.abs(response))])}

    def common_mode(self):
        """The same signal on both wires of every input: what gets through is the channel's common-mode leakage."""
        traces = []
        for channel in range(1, self.channels + 1):
            rejection_db = 60.0 if channel == self.fault("common") else 100.0
            traces.append(self.sine(SAMPLES, SINE_MV * 10 ** (-rejection_db / 20), SINE_HZ) + self.noise(SAMPLES) * 0.01)
        self.write(9, traces)
        self.expected["common"] = {"channel": self.fault("common"), "healthy_db": 100.0}

    def noise_record(self):
        traces, rms = [], []
        for channel in range(1, self.channels + 1):
            trace = self.noise(SAMPLES)
            trace -= trace.mean()
            if channel == self.fault("dc"):
                trace += 0.5 / MV_PER_COUNT
            stored = np.asarray(trace, np.float32)
            rms.append(float(np.std(stored.astype(np.float64)) * MV_PER_COUNT))
            traces.append(trace)
        self.write(8, traces)
        self.expected["noise"] = {"channel": self.fault("dc"), "rms_mv": rms}


def write_dsp(folder, units, unit_channels, faults, rng):
    """The FIR test's series and reference in MW, and the units' results as they would reach TempCom."""
    series = rng.integers(-30000, 30000, DSP_SERIES_VALUES)
    count = DSP_SERIES_VALUES - 1
    taps = np.array([1, 4, 6, 4, 1])
    reference = np.convolve(series, taps)[: count + DSP_FILTER_TAIL]
    reference = np.pad(reference, (0, count + DSP_FILTER_TAIL - len(reference)))
    (folder / "MW").mkdir(parents=True, exist_ok=True)
    (folder / "MW" / "FIRSER.TXT").write_text("".join(f"{v}\n" for v in series))
    (folder / "MW" / "FIRREF.TXT").write_text("".join(f"{v}\n" for v in reference))
    (folder / "dsp").mkdir(exist_ok=True)
    board = 0
    for unit in range(units):
        lines = []
        for slot in range(unit_channels // BOARD_CHANNELS):
            board += 1
            values = reference.copy()
            if faults and board == FAULTS["dsp"]:
                values[17] += 1
            lines.append(f"{slot} {slot + 3}\n")
            lines.extend(f"{v}\n" for v in values)
        (folder / "dsp" / f"AutoTest.{unit + 1:03d}").write_text("".join(lines))

    # The trigonometric tables: a failure code (bits 0-1 the 64K table, bits 2-3 the 48K table) and four errors.
    (folder / "dsp" / "trig").mkdir(exist_ok=True)
    board = 0
    for unit in range(units):
        lines = []
        for slot in range(unit_channels // BOARD_CHANNELS):
            board += 1
            failing = faults and board == FAULTS["trig"]
            lines.append(f"{slot} {slot + 3} {4 if failing else 0}\n")
            lines.extend(f"{value:f}\n" for value in ([0, 0, 0.001, -0.002] if failing else [0, 0, 0, 0]))
        (folder / "dsp" / "trig" / f"AutoTest.{unit + 1:03d}").write_text("".join(lines))
    return {"channel": FAULTS["dsp"] if faults else None, "values": count + DSP_FILTER_TAIL}


def analysis_script(channels, internal):
    """The analysis script as a run writes it: the title, SETUP, and each test's lines as the steps leave them."""
    drive = "IN" if internal else "DIFF"
    every = f"ALL 1-{channels}"
    tests = [
        ("1 Gain accuracy", [f"SIGNAL_TYPE SINE {SINE_HZ} {SINE_MV:g} 0", f"DRIVE {drive} {every}", "FILE 1",
                             "ANALYSIS DO_FFT", "ANALYSIS GAIN 1 1", "ANALYSIS PHASE 0.5", "ANALYSIS GAIN 1 1"]),
        ("2 Harmonic distortion", [f"SIGNAL_TYPE SINE {SINE_HZ} {SINE_MV:g} 0", f"DRIVE {drive} {every}", "FILE 2",
                                   "ANALYSIS DO_FFT", "ANALYSIS HARMONIC_DISTORTION 5 0.1"]),
        ("3 Dynamic range", [f"SIGNAL_TYPE SINE {SINE_HZ} {SINE_MV:g} 0", f"DRIVE {drive} {every}", "FILE 3",
                             "ANALYSIS DO_WINDOWFFT", "ANALYSIS DYNAMIC_RANGE 3 80"]),
        ("4 Crosstalk", [f"SIGNAL_TYPE SINE {SINE_HZ} {SINE_MV:g} 0", f"DRIVE {drive} ODD 1-{channels}", "FILE 4",
                         "ANALYSIS DO_WINDOWFFT", "ANALYSIS CROSS_TALK 3 70"]),
        ("5 Timing", [f"SIGNAL_TYPE PULSE {PULSE_WIDTH_US:g} {PULSE_DELAY_MS:g} {SINE_MV:g} 0 0",
                      f"DRIVE {drive} {every}", "FILE 5", "ANALYSIS DO_FFT", "ANALYSIS TIMING 5"]),
        ("6 Low cut", [f"SIGNAL_TYPE PULSE 250 4 {SINE_MV:g}", f"DRIVE {drive} {every}", "FILE 6",
                       "ANALYSIS DO_FFT", f"ANALYSIS LOW_CUT {LOW_CUT_HZ} -3 1"]),
        ("7 Notch", [f"SIGNAL_TYPE PULSE 250 4 {SINE_MV:g}", f"DRIVE {drive} {every}", "FILE 7",
                     "ANALYSIS DO_FFT", f"ANALYSIS NOTCH {NOTCH_HZ} -3 12 -10 1"]),
        ("8 Noise", ["SIGNAL_TYPE NONE", f"DRIVE {drive} NONE", "FILE 8", "ANALYSIS DO_FFT",
                     "ANALYSIS NOISE 3 0.3 0.01"]),
        ("9 DSP coefficients", ["ANALYSIS DSP_COEF FIRSER.TXT FIRREF.TXT 99.99"]),
        ("11 DSP tables", ["ANALYSIS TRIG_TBL"]),
        # The second line measures against the same signal as the first.
        ("10 Common mode rejection", [f"SIGNAL_TYPE SINE {SINE_HZ} {SINE_MV:g} 0", f"DRIVE COMMON {every}", "FILE 9",
                                      "ANALYSIS DO_FFT", "ANALYSIS COMMON_REJECT 3 90", "ANALYSIS COMMON_REJECT 3 90"]),
    ]
    lines = ["TITLE HALVORN INSTRUMENT TEST", f"SETUP {channels} {0 if internal else 1} {channels}"]
    for name, body in tests:
        lines.append(f"TEST {name}")
        if internal:
            lines.append("INTERNAL")
        seconds = (FILTER_SAMPLES if "cut" in name.lower() or "Notch" in name else SAMPLES) * INTERVAL_US / 1e6
        lines.append(f"ACQ_PARMS {INTERVAL_US} {seconds:.3f} 0 FILTER_OUT FILTER_OUT 24")
        lines.append(f"ACTIVE_CHANNELS {every}")
        lines.extend(line for line in body if line != "SIGNAL_TYPE NONE")
        lines.append("REM")
    return "".join(line + "\n" for line in lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", type=Path)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--channels", type=int, default=24)
    parser.add_argument("--units", type=int, default=2)
    parser.add_argument("--format", choices=["dat", "sgd", "sgy"], default="dat")
    parser.add_argument("--healthy", action="store_true")
    options = parser.parse_args()
    if options.channels % 24:
        sys.exit("--channels must be a multiple of 24")

    results = options.folder / "TestResults"
    results.mkdir(parents=True, exist_ok=True)
    rng = np.random.default_rng(options.seed)
    records = Records(results, options.channels, options.format, not options.healthy, rng)
    for make in (records.gain, records.harmonics, records.crosstalk, records.pulses, records.low_cut, records.notch,
                 records.noise_record, records.common_mode):
        make()
    records.expected["dsp"] = write_dsp(options.folder, options.units, options.channels // options.units,
                                        not options.healthy, rng)
    (results / "analys.txt").write_text(analysis_script(options.channels, internal=False))
    (results / "analys_internal.txt").write_text(analysis_script(options.channels, internal=True))
    json.dump(records.expected, sys.stdout, indent=1)


if __name__ == "__main__":
    main()
