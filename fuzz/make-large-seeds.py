#!/usr/bin/env python3
"""Writes the large fuzz seeds (fuzz/corpus/<target>/large-*), each close to the
1 MB that make fuzz lets an input reach, grown from the small seeds beside them
by repeating what a real file holds many of: a riff's notes, a state's
parameters, a tuning file's entries, a score's notes, a MIDI track's events,
a translation file's lines, a database's samples, the levels of the tree the
VST3 wrapper keeps behind a state. A parser whose time or memory
grows faster than its input meets its limit on these at once, where the small
seeds hide it. The state, preset and riff seeds also come as the same document
holding one element whose start tag is full of comments (or processing
instructions) without an end, each followed by a quoted value: from each of
them the framework's parser looked for an end to the end of the text again;
as the same document whose root's first value is made of references (the
framework's parser goes over the value so far and copies it at each one); and
with thousands of distinct element or attribute names in descending order
(each goes to the front of the framework's sorted pool of names).
Needs only the committed seeds:
    fuzz/make-large-seeds.py [BYTES OUT_DIR]
With BYTES and OUT_DIR the same inputs are written at about BYTES each into
OUT_DIR/<target>/ instead (to time a reader at several sizes).
"""
import io
import os
import re
import struct
import sys
import zipfile

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
LIMIT = 1000 * 1000  # under make fuzz's -max_len of 1 MiB, so nothing is cut
OUT = CORPUS
MAX_NOTICE_LINES = 10000  # the most notice lines the Guitar Pro readers take
MAX_TRANSLATION_BYTES = 512 * 1024  # ZnLocalisedStrings::maxTranslationBytes


def read(target, name):
    with open(os.path.join(CORPUS, target, name), "rb") as f:
        return f.read()


def put(target, name, data):
    assert len(data) <= LIMIT, (target, name, len(data))
    os.makedirs(os.path.join(OUT, target), exist_ok=True)
    with open(os.path.join(OUT, target, name), "wb") as f:
        f.write(data)
    print("%s/%s: %d bytes" % (target, name, len(data)))


def repeat_element(text, pattern, room):
    """text with the first match of pattern repeated after itself until the
    text fills room bytes; each copy's "ID" attributes, when it has any, made
    unique."""
    match = re.search(pattern, text, re.S)
    assert match, pattern
    one = match.group(0)
    parts, size, i = [], len(text), 0
    while True:
        copy = re.sub(rb'\b(ID|id)="(\d+)"', lambda m: m.group(1) + b'="' + str(100000 + i).encode() + b'"', one)
        if size + len(copy) > room:
            break
        parts.append(copy)
        size += len(copy)
        i += 1
    return text[:match.end()] + b"".join(parts) + text[match.end():]


OPENINGS_WITHOUT_END = ((b"comments", b'<!--a="'), (b"instructions", b"<?a='"))


def with_openings_in_a_tag(text, end_tag, unit, room):
    """text with one more element before its last end_tag, whose start tag
    holds unit (an opening without an end, an attribute, the quote of its
    value) an even number of times, the text filling room bytes."""
    head, tail = b"<Shape", b"/>"
    count = (room - len(text) - len(head) - len(tail)) // len(unit)
    count -= count % 2
    at = text.rindex(end_tag)
    return text[:at] + head + unit * count + tail + text[at:]


VALUES_OF_REFERENCES = ((b"text-and-references", b"a&lt;"), (b"lines", b"word &#10;"),
                        (b"character-references", b"&#60;"), (b"entity-references", b"&amp;"))


def with_root_value_of(text, root, unit, room):
    """text with the value of the first attribute of its root element's
    start tag (<root ...) made of unit repeated, the text filling room bytes."""
    start = text.index(b"<" + root + b" ")
    value = text.index(b'="', start) + 2
    end = text.index(b'"', value)
    count = (room - len(text) + (end - value)) // len(unit)
    return text[:value] + unit * count + text[end:]


def descending_names(before, after, room):
    """Distinct four-letter names in descending order, each between before and
    after, filling room bytes."""
    parts, size = [], 0
    for i in range(26 ** 4):
        name = bytes(ord("z") - (i // 26 ** k) % 26 for k in (3, 2, 1, 0))
        part = before + name + after
        if size + len(part) > room:
            break
        parts.append(part)
        size += len(part)
    return b"".join(parts)


def with_distinct_names(text, root, end_tag, room):
    """Two copies of text: one with an element of thousands of distinct empty
    children before its last end_tag, one whose root start tag holds
    thousands of distinct attributes; each filling room bytes."""
    at = text.rindex(end_tag)
    elements = b"<Junk>" + descending_names(b"<", b"/>", room - len(text) - 13) + b"</Junk>"
    start = text.index(b"<" + root + b" ") + len(root) + 1
    attributes = descending_names(b" ", b'=""', room - len(text))
    return text[:at] + elements + text[at:], text[:start] + attributes + text[start:]


def put_costly_values_and_names(target, extension, text, root, end_tag, room, wrap=lambda document: document):
    """The seeds of values of references and of distinct names for one target,
    each document filling room bytes before wrap (a container) takes it."""
    for kind, unit in VALUES_OF_REFERENCES:
        put(target, "large-value-of-%s.%s" % (kind.decode(), extension), wrap(with_root_value_of(text, root, unit, room)))
    elements, attributes = with_distinct_names(text, root, end_tag, room)
    put(target, "large-distinct-element-names.%s" % extension, wrap(elements))
    put(target, "large-distinct-attribute-names.%s" % extension, wrap(attributes))


def container(text):
    return struct.pack("<II", 0x21324356, len(text)) + text + b"\0"


def uncontain(data):
    magic, length = struct.unpack_from("<II", data)
    assert magic == 0x21324356
    return data[8:8 + length]


def main():
    # state: a restored state whose riff holds thousands of notes
    text = uncontain(read("state", "with-riff.state"))
    put("state", "large-riff-notes.state", container(repeat_element(text, rb"<Note\b[^>]*/>", LIMIT - 9)))
    text = uncontain(read("state", "default.state"))
    for kind, unit in OPENINGS_WITHOUT_END:
        put("state", "large-%s-without-end-in-a-tag.state" % kind.decode(),
            container(with_openings_in_a_tag(text, b"</XRD_STATE>", unit, LIMIT - 9)))
    put_costly_values_and_names("state", "state", text, b"XRD_STATE", b"</XRD_STATE>", LIMIT - 9, container)

    # host-state-split: a state whose wrapper section is a tree nested as
    # deep as the room allows (each level a node with one child)
    state = read("host-state-split", "bypass-off.state")
    block = state[:-60]
    name = b"JUCEPrivateData"
    level = b"Nod\0\x00\x01\x01"
    levels = (LIMIT - len(block) - 8 - 16 - 3 - 5 - 8 - 15) // len(level)
    section = name + b"\0\x00\x01\x01" + level * levels + b"Nod\0\x00\x00"
    put("host-state-split", "large-nested-section.state",
        block + b"\0" * 8 + section + struct.pack("<Q", len(section)) + name)

    # preset: a global preset with its parameter list repeated
    text = read("preset", "default.qelstate")
    put("preset", "large-parameters.qelstate", repeat_element(text, rb"<Parameter\b[^>]*/>", LIMIT))
    for kind, unit in OPENINGS_WITHOUT_END:
        put("preset", "large-%s-without-end-in-a-tag.qelstate" % kind.decode(),
            with_openings_in_a_tag(text, b"</XRD_STATE>", unit, LIMIT))
    put_costly_values_and_names("preset", "qelstate", text, b"XRD_STATE", b"</XRD_STATE>", LIMIT)

    # riff: a riff file and a MIDI file, each with thousands of notes
    text = read("riff", "Groove-n12-100.briff")
    put("riff", "large-notes.briff", repeat_element(text, rb"<Note\b[^>]*/>", LIMIT))
    for kind, unit in OPENINGS_WITHOUT_END:
        put("riff", "large-%s-without-end-in-a-tag.briff" % kind.decode(), with_openings_in_a_tag(text, b"</Riff>", unit, LIMIT))
    put_costly_values_and_names("riff", "briff", text, b"Riff", b"</Riff>", LIMIT)
    midi = read("riff", "bassline.mid")
    assert midi[14:18] == b"MTrk"
    length = struct.unpack_from(">I", midi, 18)[0]
    events = midi[22:22 + length]
    end = events.rindex(b"\x00\xff\x2f\x00")   # end of track
    notes = events[events.index(b"\x90"):end]    # from the first note on
    body = events[:end] + notes * ((LIMIT - len(midi)) // len(notes)) + events[end:]
    put("riff", "large-notes.mid", midi[:18] + struct.pack(">I", len(body)) + body + midi[22 + length:])

    # user-file: a tuning file with thousands of entries, a translation file of
    # distinct lines, and a long stereo 16-bit response
    text = read("user-file", "tuning-entry.QELFg")
    put("user-file", "large-tuning.QELFg", repeat_element(text, rb"<Sample\b[^>]*/>", LIMIT))
    head = read("user-file", "translation.txt")
    lines = []
    size = len(head)
    i = 0
    while True:
        line = b'"Text %d" = "Translation %d"\n' % (i, i)
        if size + len(line) > min(LIMIT, MAX_TRANSLATION_BYTES):
            break
        lines.append(line)
        size += len(line)
        i += 1
    put("user-file", "large-translation.txt", head + b"".join(lines))
    frames = (LIMIT - 44) // 4
    data = b"".join(struct.pack("<hh", int(20000 * 0.9999 ** n), -int(20000 * 0.9999 ** n)) for n in range(frames))
    fmt = struct.pack("<HHIIHH", 1, 2, 44100, 44100 * 4, 4, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    put("user-file", "large-ir-stereo16.wav", b"RIFF" + struct.pack("<I", len(body)) + body)

    # instrument: a database listing the same sample thousands of times
    seed = read("instrument", "held-xml.bin")
    flags, length = seed[0], struct.unpack_from("<I", seed, 1)[0]
    xml, samples = seed[5:5 + length], seed[5 + length:]
    xml = repeat_element(xml, rb"<Sample\b[^>]*/>", LIMIT - 5 - len(samples))
    put("instrument", "large-samples.bin", bytes([flags]) + struct.pack("<I", len(xml)) + xml + samples)

    # gp-binary: a Guitar Pro 5 file whose notice holds thousands of lines
    # (after the version and nine header texts comes the notice's line count)
    song = read("gp-binary", "Directions.gp5")
    at = 31
    for _ in range(9):
        at += 4 + struct.unpack_from("<i", song, at)[0]
    assert struct.unpack_from("<i", song, at)[0] == 0
    lines, size, i = [], len(song), 0
    while True:
        text = (b"Notice line %d of a long notice, " % i) * 3
        line = struct.pack("<iB", len(text) + 1, len(text)) + text
        if size + len(line) > LIMIT or i == MAX_NOTICE_LINES:
            break
        lines.append(line)
        size += len(line)
        i += 1
    put("gp-binary", "large-notice.gp5", song[:at] + struct.pack("<i", len(lines)) + b"".join(lines) + song[at + 4:])

    # gp-score: a score document with thousands of notes
    text = read("gp-score", "slides.gpif")
    score = repeat_element(text, rb"<Note\b[^>]*>.*?</Note>", LIMIT)
    put("gp-score", "large-notes.gpif", score)
    # the same score in a ".gp" archive, stored and deflated (the inflater
    # then writes about 60 times what it reads)
    for name, method in (("large-notes-stored.gp", zipfile.ZIP_STORED), ("large-notes-deflated.gp", zipfile.ZIP_DEFLATED)):
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", method) as archive:
            entry = zipfile.ZipInfo("Content/score.gpif", date_time=(2020, 1, 1, 0, 0, 0))
            entry.compress_type = method
            archive.writestr(entry, repeat_element(text, rb"<Note\b[^>]*>.*?</Note>", LIMIT - 300))
        put("gp-score", name, buffer.getvalue())
    # a plain ".gpx" container whose score entry claims 4 GB and names one
    # block again and again through the rest of the data (each 4 bytes of
    # the list once copied a 4 KB sector)
    sector = 4096
    data = bytearray((LIMIT - 4) // sector * sector)
    last = len(data) // sector - 1
    struct.pack_into("<I", data, sector, 2)
    data[sector + 4:sector + 14] = b"score.gpif"
    struct.pack_into("<I", data, sector + 140, 0xFFFFFFFF)
    for at in range(sector + 148, last * sector, 4):
        struct.pack_into("<I", data, at, last)
    data[last * sector:] = text[:sector].ljust(sector, b" ")
    put("gp-score", "large-repeated-block.gpx", b"BCFS" + bytes(data))
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3:
        LIMIT, OUT = int(sys.argv[1]), sys.argv[2]
    sys.exit(main())
