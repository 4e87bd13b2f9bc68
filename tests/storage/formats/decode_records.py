"""Judges the files of FormatFixture::MakeShot: SEG-Y with segyio, SEG-2 and SEG-D by their public standards.

Usage: decode_records.py FILE. A failed assertion is a failed test.
"""

import struct
import sys

import numpy as np
import segyio

CHANNELS = [1, 3, 5, 7]
DEAD = 2


def signal(trace, samples=1000):
    return (trace != DEAD) * 1000.0 * (trace + 1) * np.sin(0.05 * np.arange(samples) + trace)


def assert_samples(found, expected):
    np.testing.assert_allclose(found, expected, rtol=4e-6, atol=0)


def seg2_strings(data, at):
    entries = []
    while length := struct.unpack_from("<H", data, at)[0]:
        assert data[at + length - 1] == 0
        entries.append(data[at + 2 : at + length].rstrip(b"\0").decode("latin-1").split(" ", 1))
        at += length
    keywords = [keyword for keyword, _ in entries]
    assert keywords == sorted(keywords[:-1]) + ["NOTE"], keywords
    return dict(entries)


def check_seg2(path):
    data = open(path, "rb").read()
    block_id, revision, pointer_bytes, traces = struct.unpack_from("<4H", data)
    assert (block_id, revision, traces) == (0x3A55, 1, 4) and data[8:14] == b"\1\0\0\1\n\0"
    strings = seg2_strings(data, 32 + pointer_bytes)
    assert strings["ACQUISITION_DATE"] == "07/Mar/2024" and strings["ACQUISITION_TIME"] == "14:05:59"
    assert strings["UNITS"] == "METERS" and strings["SERIAL_STRING"].startswith("$GPGGA,123519")

    for trace, at in enumerate(struct.unpack_from("<4I", data, 32)):
        block_id, size, data_size, samples, code = struct.unpack_from("<HHIIB", data, at)
        assert (block_id, data_size, code) == (0x4422, 4 * samples, 4) and at % 4 == size % 4 == 0
        strings = seg2_strings(data, at + 32)
        expected = {
            "ALIAS_FILTER": "1666.66 0",
            "CHANNEL_NUMBER": str(CHANNELS[trace]),
            "DELAY": "0.020",
            "DESCALING_FACTOR": "%E" % (0.25 * (trace + 1)),
            "FIXED_GAIN": "24 DB",
            "LOW_CUT_FILTER": "10 12",
            "NOTCH_FREQUENCY": "60",
            "RAW_RECORD": "C:\\1000\\12.dat",
            "RECEIVER_LOCATION": "%.2f" % (100 + 10 * trace),
            "SAMPLE_INTERVAL": "0.00025",
            "SKEW": "0.0000625",
            "SOURCE_LOCATION": "-10.00",
            "NOTE": "\n DISPLAY_SCALE 50  \n\n",
        }
        assert expected.items() <= strings.items(), strings
        assert_samples(np.frombuffer(data, "<f4", samples, at + size), signal(trace))
    assert at + size + data_size == len(data)


def ibm_floats(data):
    words = np.frombuffer(data, ">u4").astype(np.int64)
    return (1 - 2 * (words >> 31)) * (words & 0xFFFFFF) / 2.0**24 * 16.0 ** ((words >> 24 & 0x7F) - 64)


def check_segd(path):
    data = open(path, "rb").read()

    def digits(first, last, block=0):  # byte numbers count from 1, as in the standard
        return data[32 * block + first - 1 : 32 * block + last].hex()

    code = digits(3, 4)
    general = 1 + int(digits(12, 12)[0])
    assert digits(1, 2) == "0012" and digits(11, 11) == "24" and digits(12, 16)[1:] == "067140559"
    interval_ms = int(digits(23, 23), 16) / 16
    length = digits(26, 27)[1:]
    length_ms = int(digits(15, 17, 1), 16) if length == "fff" else int(length) / 10 * 1024
    samples = round(length_ms / interval_ms)
    assert interval_ms == 0.25 and samples == 2048

    sets = {}
    for block in range(general, general + int(digits(29, 29))):
        assert digits(13, 24, block) == "2000" "0024" "0010" "0012" "0600" "0000"
        assert 2 * int(digits(3, 4, block), 16) == 20 and 2 * int(digits(5, 6, block), 16) == 20 + length_ms
        sets[int(digits(2, 2, block))] = (digits(11, 11, block)[0], int(digits(9, 10, block)))
    assert sorted(sets.values()) == [("1", 3), ("7", 1)]

    at = 32 * (general + len(sets))
    assert data[at:].startswith(b"$GPGGA,123519")
    at += 32 * int(digits(32, 32))
    for trace in [1, 2, 3, 0]:
        assert digits(at + 1, at + 3) == "001201" and int(digits(at + 5, at + 6)) == CHANNELS[trace]
        assert sets[data[at + 3]][0] == ("7" if trace == 0 else "1") and data[at + 10] == 64
        body = data[at + 20 : at + 20 + 4 * samples]
        found = {"8058": lambda: np.frombuffer(body, ">f4"), "8048": lambda: ibm_floats(body)}[code]()
        assert_samples(found, signal(trace, 2048) * 0.25 * (trace + 1))
        at += 20 + len(body)
    assert at == len(data)


def check_segy(path):
    text = open(path, "rb").read(3200).decode("cp037")
    cards = [text[at : at + 80].rstrip() for at in range(0, 3200, 80)]
    assert cards[1] == " LINE NUMBER      77" and cards[3] == " INSTRUMENT   HALVORN QUARVEL CONTROLLER"
    assert cards[7] == " LOW CUT     10 HZ   HIGH CUT       0 HZ  NOTCH   60 HZ"

    binary, field = segyio.BinField, segyio.TraceField
    with segyio.open(path, ignore_geometry=True) as file:
        assert file.tracecount == 12
        expected = {binary.LineNumber: 77, binary.Traces: 4, binary.Interval: 250, binary.MeasurementSystem: 1}
        assert {key: file.bin[key] for key in expected} == expected
        for index in range(12):
            record, trace = divmod(index, 4)
            expected = {
                field.FieldRecord: 12 + record,
                field.TraceNumber: CHANNELS[trace],
                field.SourceX: -10,
                field.GroupX: 100 + 10 * trace,
                field.DelayRecordingTime: 20,
                field.TRACE_SAMPLE_COUNT: 1000,
                field.DayOfYear: 67,
                field.SecondOfMinute: 59,
            }
            assert {key: file.header[index][key] for key in expected} == expected
            assert_samples(file.trace[index], signal(trace))


{"dat": check_seg2, "sgd": check_segd, "sgy": check_segy}[sys.argv[1][-3:]](sys.argv[1])
