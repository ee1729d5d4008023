#!/usr/bin/env python3
"""Writes the seeds of the play-through targets (fuzz/corpus/play-*/) from the
reader targets' seeds: each file behind a transport block (fuzz/FuzzPlay.h),
with the host playing from quarter note 0 at 120 beats per minute in 4/4,
44.1 kHz, 128-frame blocks and the player's own play toggle on; the first
seed of each target (for play-gp-binary the first extra file) once more with the tab following the host at 48 kHz in
64-frame blocks, and once stopped with following on at 96 kHz in 3/4.
The large seeds (large-*) are left out: the readers' targets take them.
    fuzz/make-play-seeds.py [FILE...]   (extra files for play-gp-binary: the
        shared test folder's "Demo v5.gp5", the one binary file there with a
        four-string track, which the players take)
"""
import glob
import os
import struct
import sys

FUZZ = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(FUZZ, "corpus")

PLAYING, FOLLOWING, PLAY_TOGGLE = 1, 2, 4


def transport(position=0.0, bpm=120.0, numerator=4, denominator=4, flags=PLAYING | PLAY_TOGGLE,
              rate_index=0, block=128):
    return struct.pack("<dfbbBB", position, bpm, numerator, denominator, flags | (rate_index << 4), block - 1)


VARIANTS = [
    ("", transport()),
    ("following-48k-64-", transport(flags=PLAYING | FOLLOWING | PLAY_TOGGLE, rate_index=1, block=64)),
    ("stopped-96k-3-4-", transport(position=6.0, numerator=3, flags=FOLLOWING, rate_index=2, block=256)),
]

TARGETS = {
    "play-gp-binary": ("gp-binary", ["*.gp3", "*.gp4", "*.gp5"]),
    "play-gp-score": ("gp-score", ["*.gp", "*.gpx"]),
    "play-riff": ("riff", ["*.briff", "*.mid"]),
    "play-state": ("state", ["*.state"]),
}


def sources(folder, patterns):
    files = []
    for pattern in patterns:
        files += glob.glob(os.path.join(CORPUS, folder, pattern))
    return sorted(f for f in files
                  if not os.path.basename(f).startswith(("large-", "nested-", "damaged-")))


def main():
    for target, (folder, patterns) in TARGETS.items():
        files = sources(folder, patterns)
        if target == "play-gp-binary" and len(sys.argv) > 1:
            # The extra files first: they take the transport's variants.
            files = sys.argv[1:] + files
        out = os.path.join(CORPUS, target)
        os.makedirs(out, exist_ok=True)
        for i, path in enumerate(files):
            with open(path, "rb") as f:
                data = f.read()
            for prefix, block in (VARIANTS if i == 0 else VARIANTS[:1]):
                name = prefix + os.path.basename(path).replace(" ", "-")
                with open(os.path.join(out, name), "wb") as f:
                    f.write(block + data)


if __name__ == "__main__":
    main()
