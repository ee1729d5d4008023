#!/usr/bin/env bash
# Rebuilds the fuzz seeds that the project's own tools make (fuzz/corpus/<target>/),
# from a build whose tools are built (make build):
#   state       the factory default state in the host's state container, alone,
#               with the factory riff as its "Riff" child and with its name's
#               first letter damaged to a stray byte
#   host-state-split  that state as the VST3 wrapper saves it, with and without
#               its section, and with sections and lengths of other shapes
#   preset      the factory global preset and the four effect presets
#   riff        the factory riffs and the demo bass line as a MIDI file
#   user-file   the default tuning file and one with an entry, short impulse
#               responses (mono 16-bit, stereo 24-bit, every kind of WAV the
#               reverb takes, the start of a generated one), the settings files
#               and a translation file
#   instrument  the small demo instrument's database cut to two samples, with its
#               first compact sample file cut after them (InstrumentFuzz.cpp tells
#               the input's layout): plain and base-64, held and streamed
# The Guitar Pro seeds are kept as committed (fuzz/corpus/SOURCES.md).
#   fuzz/make-seeds.sh [BUILD_DIR=build]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
PRESETS_TOOL="$BUILD/tools/factory-presets/torvell-factory-presets_artefacts/Release/torvell-factory-presets"
INSTRUMENT_TOOL="$BUILD/tools/demo-instrument/torvell-make-demo-instrument_artefacts/Release/torvell-make-demo-instrument"
BASSLINE_TOOL="$BUILD/tools/demo-bassline/torvell-bassline_artefacts/Release/torvell-bassline"
IR_TOOL="$(find "$BUILD/tools/ir-generator" -name torvell-ir-generator -type f -perm -u+x | head -n 1)"
CORPUS="$ROOT/fuzz/corpus"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

bash "$ROOT/tools/install-data.sh" "$WORK/root" --presets-tool "$PRESETS_TOOL" > /dev/null
"$INSTRUMENT_TOOL" "$WORK/instrument" --small --complements 0 > /dev/null
"$BASSLINE_TOOL" "$WORK/bassline.mid" > /dev/null
"$IR_TOOL" --out "$WORK/ir" > /dev/null

python3 - "$ROOT" "$WORK" "$CORPUS" <<'PY'
import glob, os, re, struct, sys, wave

root, work, corpus = sys.argv[1:4]
product = os.path.join(work, "root", "Olvar Sound", "QEL")
fx = os.path.join(work, "root", "Olvar Sound", "FX")

def put(target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    for old in glob.glob(os.path.join(folder, name)):
        os.remove(old)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)

# The framework's memory-block base-64 form (engine/ZnBase64Block.h).
DIGITS = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"

def block_encode(data):
    bits = int.from_bytes(data, "little")
    return (str(len(data)) + "." + "".join(DIGITS[(bits >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))).encode()

def block_decode(text):
    count, digits = text.strip().split(b".", 1)
    bits = 0
    for i, c in enumerate(digits.decode()):
        bits |= DIGITS.index(c) << (6 * i)
    return (bits & ((1 << (8 * int(count))) - 1)).to_bytes(int(count), "little")

def read(path):
    with open(path, "rb") as f:
        return f.read()

# state: the framework's container (magic, length, text) around the state XML.
def container(text):
    return struct.pack("<II", 0x21324356, len(text)) + text + b"\0"

default_state = read(os.path.join(product, "Presets", "Default.qelstate"))
put("state", "default.state", container(default_state))
riff = read(os.path.join(root, "resources", "riffs", "Groove n12 100.briff"))
riff_body = re.sub(rb"^<\?xml[^>]*\?>\s*", b"", riff)
riff_child = riff_body.replace(b"<Riff ", b'<Riff Path="" Name="Groove n12 100" ', 1)
with_riff = default_state.replace(b"</XRD_STATE>", riff_child + b"</XRD_STATE>")
put("state", "with-riff.state", container(with_riff))
# The default state with the first letter of its name damaged to a stray byte:
# refused whole (the target aborts on a damaged state taken in part).
state_name = default_state.index(b'<XRD_STATE Name="') + 17
put("state", "damaged-name.state", container(default_state[:state_name] + b"\x80" + default_state[state_name + 1:]))

# host-state-split: the default state as the framework's VST3 wrapper saves it
# (the block, eight zero bytes, the wrapper's section, the section's length and
# its name): the host's bypass off and on, without a section (as the wrapper
# saves a plug-in with a bypass of its own) and the block alone; then the
# sections of other shapes and lengths that once reached the wrapper's reader.
WRAPPER_NAME = b"JUCEPrivateData"
def wrapper_state(block, section, length=None):
    return block + b"\0" * 8 + section + struct.pack("<Q", len(section) if length is None else length) + WRAPPER_NAME
def bypass_section(marker):
    return WRAPPER_NAME + b"\0\x01\x01Bypass\0\x01\x01" + bytes([marker]) + b"\0"
block = container(default_state)
put("host-state-split", "bypass-off.state", wrapper_state(block, bypass_section(3)))
put("host-state-split", "bypass-on.state", wrapper_state(block, bypass_section(2)))
put("host-state-split", "no-section.state", wrapper_state(block, b""))
put("host-state-split", "block-alone.state", block)
put("host-state-split", "claims-2e31-properties.state", wrapper_state(block, WRAPPER_NAME + b"\0\x04\xff\xff\xff\x7f"))
put("host-state-split", "bypass-array-claims-1e8.state",
    wrapper_state(block, WRAPPER_NAME + b"\0\x01\x01Bypass\0\x01\x01\x07\x04\x00\xe1\xf5\x05"))
put("host-state-split", "length-2e63.state", wrapper_state(block, bypass_section(2), 2**63 + 12345))
put("host-state-split", "length-past-state.state", wrapper_state(block, bypass_section(2), len(block) + 60 + 4096))

# preset: the global preset and each effect kind's default; the global preset
# with a character split by the folder scan's 8 KB head (a comment between
# elements puts the euro sign's first two bytes in the head, the last after
# it) and with the first letter of its name damaged to a stray byte.
put("preset", "default.qelstate", default_state)
at = default_state.index(b"\n  <", 7800) + 1
opening = b"  <!-- " + b"x" * (8190 - at - 7)
put("preset", "cut-character.qelstate", default_state[:at] + opening + "\u20ac -->\n".encode() + default_state[at:])
name = default_state.index(b'<XRD_STATE Name="') + 17
put("preset", "damaged-name.qelstate", default_state[:name] + b"\x80" + default_state[name + 1:])
for path in sorted(glob.glob(os.path.join(fx, "**", "*"), recursive=True)):
    if os.path.isfile(path):
        put("preset", os.path.basename(os.path.dirname(path)).lower() + "-" + os.path.basename(path).replace(" ", "-"), read(path))

# riff
for path in sorted(glob.glob(os.path.join(root, "resources", "riffs", "*.briff"))):
    put("riff", os.path.basename(path).replace(" ", "-"), read(path))
put("riff", "bassline.mid", read(os.path.join(work, "bassline.mid")))

# user-file
for path in glob.glob(os.path.join(product, "Tune", "*")):
    put("user-file", "tuning-" + os.path.basename(path), read(path))
# A tuning file as ZnSamplePool::saveTuning writes one entry (the factory file has none).
put("user-file", "tuning-entry.QELFg",
    b'<?xml version="1.0" encoding="UTF-8"?>\n\n<Infos>\n  <AuthorInfo Name="Torvell"/>\n  <SampleInfo>\n'
    b'    <Sample ID="1" DBName="QELFg" Articulation="Sustain E" RootNote="40" VelLayer="0" Cycle="0" Tune="12"\n'
    b'            Gain="0.9"/>\n  </SampleInfo>\n</Infos>\n')
for path in glob.glob(os.path.join(product, "Configs", "*.plist")):
    put("user-file", "settings-" + os.path.basename(path).split(".")[-2] + ".plist", read(path))
translation = read(os.path.join(product, "Localisation", "Translation_CN.txt")).split(b"\n")
put("user-file", "translation.txt", b"\n".join(translation[:40]) + b"\n")

def short_wav(name, channels, width, frames):
    out = os.path.join(work, name)
    with wave.open(out, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(44100)
        scale = (1 << (8 * width - 1)) - 1
        data = bytearray()
        for i in range(frames):
            value = int(scale * 0.9 * (0.97 ** i) * (1 if i % 2 == 0 else -1))
            for _ in range(channels):
                data += value.to_bytes(width, "little", signed=True)
        w.writeframes(bytes(data))
    return read(out)

put("user-file", "ir-mono16.wav", short_wav("mono16.wav", 1, 2, 200))
put("user-file", "ir-stereo24.wav", short_wav("stereo24.wav", 2, 3, 120))
# Every kind of WAV file the reverb takes, a few frames each: 1, 2 and 4
# channels of 16, 24 and 32-bit integers and 32-bit floats, each plain and as
# WAVE_FORMAT_EXTENSIBLE, the rates going round 44.1 to 192 kHz.
def wav_kind(channels, bits, is_float, extensible, rate, frames=8):
    width = bits // 8
    data = bytearray()
    for i in range(frames):
        value = 0.9 * (0.7 ** i) * (1 if i % 2 == 0 else -1)
        for c in range(channels):
            v = value * (1 - 0.1 * c)
            data += struct.pack("<f", v) if is_float else int(v * ((1 << (bits - 1)) - 1)).to_bytes(width, "little", signed=True)
    tag = 0xFFFE if extensible else (3 if is_float else 1)
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * channels * width, channels * width, bits)
    if extensible:
        sub = struct.pack("<IHH", 3 if is_float else 1, 0, 0x10) + bytes([0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
        fmt += struct.pack("<HHI", 22, bits, 0) + sub
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + bytes(data)
    return b"RIFF" + struct.pack("<I", len(body)) + body

rates = [44100, 48000, 88200, 96000, 176400, 192000]
kinds = [(16, False), (24, False), (32, False), (32, True)]
n = 0
for channels in (1, 2, 4):
    for bits, is_float in kinds:
        for extensible in (False, True):
            rate = rates[n % len(rates)]
            n += 1
            name = "ir-kind-%dch-%d%s-%s-%d.wav" % (channels, bits, "f" if is_float else "i", "ext" if extensible else "plain", rate)
            put("user-file", name, wav_kind(channels, bits, is_float, extensible, rate))

# One of the generator's responses (float WAV), cut to its first frames.
irs = sorted(glob.glob(os.path.join(work, "ir", "*.wav")))
if irs:
    data = read(irs[0])
    fmt = data.index(b"fmt ")
    channels, rate, block = struct.unpack_from("<HI", data, fmt + 10)[0], 0, struct.unpack_from("<H", data, fmt + 20)[0]
    d = data.index(b"data")
    frames = 256
    body = data[d + 8:d + 8 + frames * block]
    head = bytearray(data[:d + 8])
    struct.pack_into("<I", head, d + 4, len(body))
    struct.pack_into("<I", head, 4, len(head) + len(body) - 8)
    put("user-file", "ir-generated.wav", bytes(head) + body)

# instrument: the database as XML, cut to two samples of the first compact file,
# that file cut after them.
dbs = sorted(glob.glob(os.path.join(work, "instrument", "*_DBConfig.cf")))
text = block_decode(read(dbs[0])).decode("utf-8")
first_file = re.search(r'CompactFileName1="([^"]*)"', text).group(1)
compact = read(os.path.join(work, "instrument", first_file))
samples = re.findall(r"<Sample\b[^>]*/>", text)
kept, limit = [], 20000
def record_end(s):
    offset = int(re.search(r'Offset="(\d+)"', s).group(1))
    frames = struct.unpack_from("<Q", compact, offset + 20)[0]
    return offset + 32 + frames * compact[offset + 18] * compact[offset + 19]
for s in samples:
    name = re.search(r'CompactFileName="([^"]*)"', s).group(1)
    if name == first_file and record_end(s) <= limit and len(kept) < 2:
        kept.append(s)
end = max(record_end(s) for s in kept)
cycles = {re.search(r'CycleGroupID="(\d+)"', s).group(1) for s in kept}
kept_cycles = [c for c in re.findall(r"<Cycle\b[^>]*/>", text) if re.search(r'CycleGroupID="(\d+)"', c).group(1) in cycles]
owners = {re.search(r'OwnerGroupID="(\d+)"', c).group(1) for c in kept_cycles}
kept_groups = [g for g in re.findall(r"<Group\b[^>]*/>", text) if re.search(r'GroupID="(\d+)"', g).group(1) in owners]
body = re.sub(r"<(Sample|Cycle|Group)\b[^>]*/>\s*", "", text)
body = body.replace("</SampleConfigs>", "\n".join(kept) + "</SampleConfigs>")
body = body.replace("</CycleConfigs>", "\n".join(kept_cycles) + "</CycleConfigs>")
body = body.replace("</GroupConfigs>", "\n".join(kept_groups) + "</GroupConfigs>")
body = re.sub(r'CompactFileName="[^"]*"', 'CompactFileName="fuzz.cmp"', body)
body = re.sub(r"<CompactConfigs\b[^>]*/>", '<CompactConfigs CompactFileName1="fuzz.cmp"/>', body)
xml = body.encode("utf-8")
sample_file = compact[:end]
for flags, name in ((1, "held-xml"), (3, "streamed-xml"), (0, "held-base64"), (2, "streamed-base64")):
    part = xml if flags & 1 else block_encode(xml)
    put("instrument", name + ".bin", bytes([flags]) + struct.pack("<I", len(part)) + part + sample_file)
print("seeds:", {t: len(os.listdir(os.path.join(corpus, t))) for t in sorted(os.listdir(corpus)) if os.path.isdir(os.path.join(corpus, t))})
PY
