#!/usr/bin/env python3
"""Writes the seeds of the play-through targets (fuzz/corpus/play-*/): each file
behind a transport block (fuzz/FuzzPlay.h), with the host playing from quarter
note 0 at 120 beats per minute in 4/4, 44.1 kHz, 128-frame blocks and the
player's own play toggle on; the first seed of each target once more with the
tab following the host at 48 kHz in 64-frame blocks, and once with the host
stopped at 96 kHz in 3/4 (the player playing on its own).
The tab targets' files are written here: a small song for a four-string bass
(the only tracks the player plays), two bars in which every string sounds, in
each binary Guitar Pro format (".gp3", ".gp4", ".gp5") for play-gp-binary and
in both score formats (a plain ".gpx" container, a stored ".gp" archive) for
play-gp-score. The riff target takes the riff reader target's small riff and
MIDI seeds (fuzz/corpus/riff; the large ones, large-*, are left to the reader)
and the state target the state seed that holds a riff. Every seed must start a voice that sounds (the replay
fails on one that does not).
    fuzz/make-play-seeds.py [--out FOLDER] [FILE...]
FOLDER is written in place of fuzz/corpus; the FILEs are further seeds for
play-gp-binary (the shared test folder's "Demo v5.gp5", a song whose bass
track has four strings).
"""
import glob
import io
import os
import struct
import sys
import zipfile

FUZZ = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(FUZZ, "corpus")
OUT = CORPUS

PLAYING, FOLLOWING, PLAY_TOGGLE = 1, 2, 4


def transport(position=0.0, bpm=120.0, numerator=4, denominator=4, flags=PLAYING | PLAY_TOGGLE,
              rate_index=0, block=128):
    return struct.pack("<dfbbBB", position, bpm, numerator, denominator, flags | (rate_index << 4), block - 1)


VARIANTS = [
    ("", transport()),
    ("following-48k-64-", transport(flags=PLAYING | FOLLOWING | PLAY_TOGGLE, rate_index=1, block=64)),
    ("stopped-96k-3-4-", transport(position=6.0, numerator=3, flags=PLAY_TOGGLE, rate_index=2, block=256)),
]

# --- the small four-string songs (binary Guitar Pro and score documents) ---

# A bass's four strings, string 1 (the highest) first, as the files hold them.
BASS_TUNING = (43, 38, 33, 28)
SONG_TEMPO = 120

# Two bars of 4/4: each beat (duration code: 0 a quarter, -1 a half) with its
# notes (string 1..4, fret, effect: "" plain, "hammer" a hammer-on to the
# next note on that string, "ring" let ring). Every string sounds, open and
# fretted, up to the 12th fret.
SONG_BARS = (
    ((0, ((4, 0, ""),)), (0, ((3, 2, ""),)), (0, ((2, 5, ""),)), (0, ((1, 7, ""),))),
    ((0, ((3, 3, "hammer"),)), (0, ((3, 5, ""),)), (-1, ((4, 12, "ring"), (1, 12, "ring")))),
)


def int_text(text):
    """A text as the binary files keep most: its size + 1, its size, its bytes."""
    data = text.encode("latin-1")
    return struct.pack("<iB", len(data) + 1, len(data)) + data


def fixed_text(text, size):
    """A text in a field of size bytes after its length byte."""
    data = text.encode("latin-1")[:size]
    return struct.pack("<B", len(data)) + data.ljust(size, b"\0")


def midi_channels():
    """The 64 channels: instrument 33 (a finger bass) on every one."""
    return b"".join(struct.pack("<ibbbbbbxx", 33, 13, 8, 0, 0, 0, 0) for _ in range(64))


def binary_song(version):
    """A one-track song for a four-string bass in the binary format of Guitar
    Pro version (3, 4 or 5), laid out as the tab readers read it."""
    out = fixed_text("FICHIER GUITAR PRO v%d.00" % version, 30)
    infos = 9 if version == 5 else 8   # title .. instructions (version 5 adds the music's author)
    out += int_text("Four strings") + b"".join(int_text("") for _ in range(infos - 1))
    out += struct.pack("<i", 0)   # notice lines
    if version < 5:
        out += struct.pack("<b", 0)   # triplet feel
    if version >= 4:
        out += struct.pack("<i", 0) + b"".join(struct.pack("<i", 1) + int_text("") for _ in range(5))   # lyrics
    if version == 5:
        out += struct.pack("<7i", 210, 297, 10, 10, 15, 10, 100) + b"\xff\x01"   # page setup
        out += b"".join(int_text("") for _ in range(10))   # header and footer templates
        out += int_text("Moderate")   # the tempo's name
    out += struct.pack("<i", SONG_TEMPO)
    if version == 5:
        out += struct.pack("<bi", 0, 0)   # key, octave
    elif version == 4:
        out += struct.pack("<ib", 0, 0)
    else:
        out += struct.pack("<i", 0)
    out += midi_channels()
    if version == 5:
        out += b"\0" * 42   # musical directions
    out += struct.pack("<ii", len(SONG_BARS), 1)
    for index in range(len(SONG_BARS)):
        flags = 0x03 if index == 0 else 0   # 4/4, given once
        if version == 5:
            out += (b"\0" if index > 0 else b"") + struct.pack("<B", flags)
            out += struct.pack("<bb", 4, 4) + b"\0" * 4 if flags else b""
            out += b"\0" + b"\0"   # no alternative ending, no triplet feel
        else:
            out += struct.pack("<B", flags) + (struct.pack("<bb", 4, 4) if flags else b"")
    if version == 5:
        out += b"\0"   # before the first track
    out += struct.pack("<B", 0) + fixed_text("Bass", 40)
    out += struct.pack("<i", 4) + struct.pack("<7i", *(BASS_TUNING + (0, 0, 0)))
    out += struct.pack("<iiiii", 1, 1, 2, 24, 0)   # port, channel, effect channel, frets, capo
    out += b"\x00\x00\xff\x00"   # colour
    if version == 5:
        out += b"\0" * 44 + b"\0" * 2   # the track's layout, then after the tracks
    for bar in SONG_BARS:
        out += beats(bar, version)
        if version == 5:
            out += struct.pack("<i", 0) + b"\0"   # an empty second voice, the line break
    return out


def beats(bar, version):
    out = struct.pack("<i", len(bar))
    for duration, notes in bar:
        out += struct.pack("<Bb", 0, duration)   # no beat flags
        out += struct.pack("<B", sum(1 << (7 - string) for string, _, _ in notes))
        for string, fret, effect in sorted(notes):
            flags = 0x20 | 0x10 | (0x08 if effect else 0)   # a fret and a dynamic (f), effects
            out += struct.pack("<Bbbb", flags, 1, 7, fret)
            if version == 5:
                out += b"\0"   # the note's fingering flags
            if effect:
                bits = 0x02 if effect == "hammer" else 0x08
                out += struct.pack("<B", bits) + (b"\0" if version >= 4 else b"")
        if version == 5:
            out += struct.pack("<H", 0)
    return out


def score_document():
    """The same song as a score document (the ".gpx" and ".gp" formats' own),
    its strings numbered from the lowest (0) as that format numbers them."""
    pitches = " ".join(str(p) for p in reversed(BASS_TUNING))
    tuning = '<Property name="Tuning"><Pitches>%s</Pitches></Property>' % pitches
    track = ('<Track id="0"><Name>Bass</Name><Instrument ref="e-bass"/><Properties>%s</Properties>'
             '<GeneralMidi table="Instruments"/><Staves><Staff><Properties>%s</Properties></Staff></Staves>'
             '<InstrumentSet><Type>electricBass</Type></InstrumentSet></Track>' % (tuning, tuning))
    master_bars = bars = voices = beat_list = notes = ""
    rhythm_ids = {0: 0, -1: 1}   # a quarter, a half
    values = {0: "Quarter", 1: "Half"}
    for m, bar in enumerate(SONG_BARS):
        master_bars += "<MasterBar><Time>4/4</Time><Bars>%d</Bars></MasterBar>" % m
        bars += '<Bar id="%d"><Voices>%d -1 -1 -1</Voices></Bar>' % (m, m)
        beat_ids = []
        for j, (duration, beat_notes) in enumerate(bar):
            beat_id = 100 * m + j
            beat_ids.append(str(beat_id))
            note_ids = []
            for k, (string, fret, effect) in enumerate(beat_notes):
                note_id = 10 * beat_id + k
                note_ids.append(str(note_id))
                extra = ""
                if effect == "hammer":
                    extra = '<Property name="HopoOrigin"><Enable/></Property>'
                notes += ('<Note id="%d">%s<Properties><Property name="String"><String>%d</String></Property>'
                          '<Property name="Fret"><Fret>%d</Fret></Property><Property name="Midi"><Number>%d</Number>'
                          '</Property>%s</Properties></Note>'
                          % (note_id, "<LetRing/>" if effect == "ring" else "", 4 - string, fret,
                             BASS_TUNING[string - 1] + fret, extra))
            beat_list += ('<Beat id="%d"><Rhythm ref="%d"/><Notes>%s</Notes></Beat>'
                          % (beat_id, rhythm_ids[duration], " ".join(note_ids)))
        voices += '<Voice id="%d"><Beats>%s</Beats></Voice>' % (m, " ".join(beat_ids))
    rhythms = "".join('<Rhythm id="%d"><NoteValue>%s</NoteValue></Rhythm>' % (d, v) for d, v in sorted(values.items()))
    return ('<?xml version="1.0" encoding="utf-8"?>\n<GPIF><Score><Title>Four strings</Title></Score>'
            '<MasterTrack><Automations><Automation><Type>Tempo</Type><Value>%d 2</Value></Automation></Automations>'
            '</MasterTrack><Tracks>%s</Tracks><MasterBars>%s</MasterBars><Bars>%s</Bars><Voices>%s</Voices>'
            '<Beats>%s</Beats><Notes>%s</Notes><Rhythms>%s</Rhythms></GPIF>'
            % (SONG_TEMPO, track, master_bars, bars, voices, beat_list, notes, rhythms)).encode()


def gp_archive(document):
    """A ".gp" archive holding the document as "Content/score.gpif", stored
    (uncompressed), so that a mutation that keeps its sizes reaches the
    document."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as archive:
        archive.writestr(zipfile.ZipInfo("Content/score.gpif", date_time=(2020, 1, 1, 0, 0, 0)), document)
    return buffer.getvalue()


def gpx_container(document):
    """A plain (uncompressed) ".gpx" container: the magic, an unused sector,
    the entry of "score.gpif" (its name, size and sectors) and the sectors of
    its bytes."""
    sector = 4096
    data_sectors = (len(document) + sector - 1) // sector
    data = bytearray((2 + data_sectors) * sector)
    struct.pack_into("<I", data, sector, 2)
    data[sector + 4:sector + 14] = b"score.gpif"
    struct.pack_into("<I", data, sector + 140, len(document))
    for k in range(data_sectors):
        struct.pack_into("<I", data, sector + 148 + 4 * k, 2 + k)
    data[2 * sector:2 * sector + len(document)] = document
    return b"BCFS" + bytes(data)



def read(path):
    with open(path, "rb") as f:
        return f.read()


def files_of(folder, patterns):
    """The reader target's small seeds that play (its large, nested and
    damaged ones are for the reader)."""
    files = []
    for pattern in patterns:
        files += glob.glob(os.path.join(CORPUS, folder, pattern))
    return [(os.path.basename(f), read(f)) for f in sorted(files)
            if not os.path.basename(f).startswith(("large-", "nested-", "damaged-"))]


def main():
    args = sys.argv[1:]
    if args[:1] == ["--out"]:
        global OUT
        OUT, args = args[1], args[2:]
    extra = [(os.path.basename(path), read(path)) for path in args]
    document = score_document()
    targets = {
        "play-gp-binary": [("four-strings.gp%d" % v, binary_song(v)) for v in (3, 4, 5)] + extra,
        "play-gp-score": [("four-strings.gpx", gpx_container(document)), ("four-strings.gp", gp_archive(document))],
        "play-riff": files_of("riff", ["*.briff", "*.mid"]),
        # The state that holds a riff: the default state alone plays nothing.
        "play-state": files_of("state", ["with-riff.state"]),
    }
    for target, files in targets.items():
        out = os.path.join(OUT, target)
        os.makedirs(out, exist_ok=True)
        for i, (name, data) in enumerate(files):
            for prefix, block in (VARIANTS if i == 0 else VARIANTS[:1]):
                with open(os.path.join(out, prefix + name.replace(" ", "-")), "wb") as f:
                    f.write(block + data)


if __name__ == "__main__":
    main()
