#!/usr/bin/env python3
"""Writes the kept user-file inputs whose WAV files carry metadata chunks the
reverb never needs (fuzz/crashes/user-file/ and fuzz/corpus/user-file/): each
a sound 16-bit stereo response whose header also holds LIST, iXML, axml, bext,
smpl or cue chunks, healthy ones as seeds and the three shapes that once
stopped a restore (a trailing odd LIST without its pad byte, empty adtl labels
before 1 MB of data, an iXML document nested 50,000 deep). Then seeds of what
recorders write: empty chunks around the format, a stream's unknown lengths,
24-bit samples in 4-byte containers, and codings the reverb refuses; and of
what the walk reads from inside each chunk: empty format and data chunks after
the real ones, a format chunk too short for its fields, and containers that
widen a frame past the bound.
    fuzz/make-wav-chunk-inputs.py
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def chunk(name, body, claimed=None, pad=True):
    """A chunk as it lies in a file; an odd body gets its pad byte unless pad is False."""
    length = len(body) if claimed is None else claimed
    out = name + struct.pack("<I", length) + body
    return out + (b"\0" if pad and len(body) % 2 else b"")


def fmt(channels=2, rate=44100, bits=16, tag=1, width=None):
    """A plain format chunk; width is each sample's container in bytes (bits // 8 unless given)."""
    width = bits // 8 if width is None else width
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * channels * width, channels * width, bits))


def samples(frames, channels=2):
    """A decaying response that alternates sign: frame i, channel c."""
    data = bytearray()
    for i in range(frames):
        value = int(28000 * (0.999 ** i)) * (1 if i % 2 == 0 else -1)
        for c in range(channels):
            data += struct.pack("<h", value * (10 - c) // 10)
    return bytes(data)


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def adtl(*subchunks):
    return chunk(b"LIST", b"adtl" + b"".join(subchunks))


def labl(identifier, text):
    return chunk(b"labl", struct.pack("<I", identifier) + text)


def ltxt(identifier, length, text):
    return chunk(b"ltxt", struct.pack("<IIIHHHH", identifier, length, 0x72676e20, 0, 0, 0, 0) + text)


def put(folder, name, data):
    path = os.path.join(ROOT, "fuzz", folder, "user-file", name)
    with open(path, "wb") as f:
        f.write(data)


# The restores that never ended, crawled or crashed.
data = chunk(b"data", samples(32))
put("crashes", "hang-list-odd-length-without-pad",
    riff(fmt(), data, chunk(b"LIST", b"adtl\x01", pad=False)))
put("crashes", "slow-adtl-empty-labels-1mb",
    riff(fmt(rate=48000), adtl(*[b"labl\0\0\0\0"] * 32768), chunk(b"data", samples(192000))))
put("crashes", "crash-ixml-nested-50000",
    riff(fmt(), chunk(b"iXML", b"<a>" * 50000), data))

# Seeds: the metadata chunks as writers make them, around a short response.
short = chunk(b"data", samples(200))
cue = struct.pack("<I", 2) + b"".join(struct.pack("<II", i + 1, p) + b"data" + struct.pack("<III", 0, 0, p)
                                       for i, p in enumerate((0, 120)))
put("corpus", "ir-chunk-list-adtl.wav",
    riff(fmt(), chunk(b"cue ", cue), adtl(labl(1, b"Attack\0"), labl(2, b"Tail\0"), chunk(b"note", struct.pack("<I", 1) + b"direct\0"),
                                     ltxt(2, 80, b"decay\0")),
         short, chunk(b"LIST", b"INFO" + chunk(b"INAM", b"room\0") + chunk(b"ICMT", b"measured\0"))))
put("corpus", "ir-chunk-ixml.wav",
    riff(fmt(), chunk(b"iXML", b'<?xml version="1.0"?><BWFXML><PROJECT>room</PROJECT><TAKE>1</TAKE>'
                               b"<TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT></TRACK_LIST></BWFXML>"), short))
put("corpus", "ir-chunk-axml-bext.wav",
    riff(chunk(b"bext", b"room response".ljust(256, b"\0") + b"torvell".ljust(32, b"\0") + b"ref".ljust(32, b"\0")
               + b"2024-01-01" + b"12:00:00" + struct.pack("<IIH", 0, 0, 1) + b"\0" * 254 + b"A=PCM,F=44100\r\n"),
         fmt(), chunk(b"axml", b'<?xml version="1.0"?><ebuCoreMain><title>room</title></ebuCoreMain>'), short))
put("corpus", "ir-chunk-smpl-cue.wav",
    riff(fmt(), short,
         chunk(b"smpl", struct.pack("<9I", 0, 0, 22676, 60, 0, 0, 0, 1, 0) + struct.pack("<6I", 1, 0, 20, 180, 0, 0)),
         chunk(b"cue ", cue), chunk(b"acid", struct.pack("<IHHfIHHf", 1, 60, 0x8000, 0.0, 1, 4, 4, 120.0))))

# Seeds: what recorders write that the walk once refused or read as noise.
put("corpus", "ir-empty-chunks.wav",
    riff(chunk(b"JUNK", b""), fmt(), chunk(b"PAD ", b""), chunk(b"fact", b""), short))
streamed = riff(fmt(), short)
streamed = b"RIFF\xff\xff\xff\xff" + streamed[8:].replace(b"data" + struct.pack("<I", 800), b"data\xff\xff\xff\xff", 1)
put("corpus", "ir-streamed-unknown-lengths.wav", streamed)
wide = b"".join(struct.pack("<i", value << 16) for value in struct.unpack("<400h", samples(200)))
put("corpus", "ir-24-bit-in-4-bytes.wav", riff(fmt(bits=24, width=4), chunk(b"data", wide)))
put("corpus", "ir-alaw.wav", riff(fmt(bits=8, tag=6, rate=8000), chunk(b"data", bytes(range(256)))))

# Seeds: each field read from inside its chunk, and the frame the block align gives bounded.
put("corpus", "ir-empty-format-and-data-after-the-data.wav", riff(fmt(), short, chunk(b"fmt ", b""), chunk(b"data", b"")))
put("corpus", "ir-format-too-short.wav", riff(chunk(b"fmt ", fmt()[8:22]), short))
put("corpus", "ir-containers-past-the-frame-bound.wav", riff(fmt(channels=1441, bits=24, width=4), chunk(b"data", bytes(2 * 1441 * 4))))
