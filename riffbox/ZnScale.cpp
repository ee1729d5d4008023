/*
 * Builds the table of 120 chord and scale presets and turns the flags of one preset into a bit
 * mask. Each table entry goes through a local helper that marks the listed semitones in an array
 * of twelve flags; mask() later packs those flags into an integer, working it out anew on each
 * call. The table holds juce::String objects, so it is filled by code that runs as the library
 * loads, and static objects in other source files must not count on it in their own constructors.
 */
#include "riffbox/ZnScale.h"

#include <initializer_list>

namespace
{
// Makes one table entry. Each semitone must lie within 0 to 11, because the flags are written
// without a range check; the order of the list does not matter and a repeated number sets the same
// flag again. The id is taken as given, so inserting or moving an entry means renumbering the ones
// after it to keep id equal to the array index.
ZnScale::Preset row (int id, const char* name, std::initializer_list<int> semitones)
{
    // The flags start out all false through the member's {} initialiser, so only the listed
    // semitones need touching.
    ZnScale::Preset preset;
    preset.id = id;
    // fromUTF8 decodes the bytes explicitly, whereas the plain String constructor for char
    // pointers expects ASCII.
    preset.name = juce::String::fromUTF8 (name);
    // For "m7" the list { 0, 3, 7, 10 } sets those four flags and leaves the other eight false.
    for (int s : semitones)
        preset.semitones[(size_t) s] = true;
    return preset;
}
} // namespace

// Walks the flags from the root upwards. { 0, 3, 7 } gives 1 + 8 + 128 = 137, and the chromatic
// row gives 4095. Rows with the same notes give the same mask: rows 0, 30 and 49 all give 145, so
// a mask cannot be traced back to one row.
uint16_t ZnScale::Preset::mask() const noexcept
{
    uint16_t bits = 0;
    // The highest flag lands on bit 11, so bits 12 to 15 stay zero. The OR is computed in a wider
    // unsigned type, which is why the result is cast back to 16 bits; nothing is lost by it.
    for (int k = 0; k < numPitchClasses; ++k)
        if (semitones[(size_t) k])
            bits = uint16_t (bits | (1u << k));
    return bits;
}

// Some rows repeat a name or the flags of another row on purpose: the dice
// window lists them under both names.
const std::array<ZnScale::Preset, ZnScale::numPresets> ZnScale::scalePresets_ {
    row (0, "M", { 0, 4, 7 }),
    row (1, "m", { 0, 3, 7 }),
    row (2, "7", { 0, 4, 7, 10 }),
    row (3, "M7", { 0, 4, 7, 11 }),
    row (4, "m7", { 0, 3, 7, 10 }),
    row (5, "sus2", { 0, 2, 7 }),
    row (6, "sus4", { 0, 5, 7 }),
    row (7, "M6", { 0, 4, 7, 9 }),
    row (8, "Power", { 0, 7 }),
    row (9, "aug", { 0, 4, 8 }),
    row (10, "dim", { 0, 3, 6 }),
    row (11, "add9", { 0, 2, 4, 7 }),
    row (12, "madd9", { 0, 2, 3, 7 }),
    row (13, "m9", { 0, 2, 3, 7, 10 }),
    row (14, "m11", { 0, 2, 3, 5, 7, 10 }),
    row (15, "M9", { 0, 2, 4, 7, 11 }),
    row (16, "M7b5", { 0, 4, 6, 11 }),
    row (17, "7#9", { 0, 3, 4, 7, 10 }),
    row (18, "7b5", { 0, 4, 6, 10 }),
    row (19, "7b9", { 0, 1, 4, 7, 10 }),
    row (20, "7sus4", { 0, 5, 7, 10 }),
    row (21, "9", { 0, 2, 4, 10 }),
    row (22, "13", { 0, 2, 4, 9, 10 }),
    row (23, "dim7", { 0, 3, 6, 9 }),
    row (24, "m6", { 0, 3, 7, 9 }),
    row (25, "m7b5", { 0, 3, 6, 10 }),
    row (26, "mM7", { 0, 3, 7, 11 }),
    row (27, "aug7", { 0, 4, 8, 10 }),
    row (28, "7add11", { 0, 4, 5, 10 }),
    row (29, "6/9", { 0, 2, 4, 7, 9 }),
    row (30, "Maj", { 0, 4, 7 }),
    row (31, "Min", { 0, 3, 7 }),
    row (32, "7", { 0, 4, 7, 10 }),
    row (33, "M7", { 0, 4, 7, 11 }),
    row (34, "m7", { 0, 3, 7, 10 }),
    row (35, "sus2", { 0, 2, 7 }),
    row (36, "sus4", { 0, 5, 7 }),
    row (37, "6", { 0, 4, 7, 9 }),
    row (38, "pow1", { 0, 7 }),
    row (39, "pow2", { 0, 7 }),
    row (40, "pow3", { 0, 7 }),
    row (41, "pow4", { 0, 7 }),
    row (42, "oct", { 0 }),
    row (43, "aug", { 0, 4, 8 }),
    row (44, "dim", { 0, 3, 6 }),
    row (45, "add9", { 0, 2, 4, 7 }),
    row (46, "madd9", { 0, 2, 3, 7 }),
    row (47, "Root", { 0 }),
    row (48, "Power", { 0, 7 }),
    row (49, "M", { 0, 4, 7 }),
    row (50, "M6", { 0, 4, 7, 9 }),
    row (51, "6 / 9", { 0, 2, 4, 7, 9 }),
    row (52, "6/9#11", { 0, 2, 4, 6, 7, 9 }),
    row (53, "sus2", { 0, 2, 7 }),
    row (54, "sus4", { 0, 5, 7 }),
    row (55, "add9", { 0, 2, 4, 7 }),
    row (56, "aug", { 0, 4, 8 }),
    row (57, "dim", { 0, 3, 6 }),
    row (58, "m", { 0, 3, 7 }),
    row (59, "m6", { 0, 3, 7, 9 }),
    row (60, "m7", { 0, 3, 7, 10 }),
    row (61, "m9", { 0, 2, 3, 7, 10 }),
    row (62, "madd9", { 0, 2, 3, 7 }),
    row (63, "m11", { 0, 2, 3, 5, 7, 10 }),
    row (64, "mM7", { 0, 3, 7, 11 }),
    row (65, "7", { 0, 4, 7, 10 }),
    row (66, "aug7", { 0, 4, 8, 10 }),
    row (67, "7b9", { 0, 1, 4, 7, 10 }),
    row (68, "7#9", { 0, 3, 4, 7, 10 }),
    row (69, "7#5b9", { 0, 1, 4, 8, 10 }),
    row (70, "7#11", { 0, 2, 4, 6, 7, 10 }),
    row (71, "9", { 0, 2, 4, 7, 10 }),
    row (72, "11", { 0, 2, 5, 7, 10 }),
    row (73, "13b9", { 0, 1, 4, 7, 9, 10 }),
    row (74, "7sus4", { 0, 5, 7, 10 }),
    row (75, "M7", { 0, 4, 7, 11 }),
    row (76, "M9", { 0, 2, 4, 7, 11 }),
    row (77, "M7#5", { 0, 4, 8, 11 }),
    row (78, "M7b5", { 0, 4, 6, 11 }),
    row (79, "dim7", { 0, 3, 6, 9 }),
    row (80, "m7b5", { 0, 3, 6, 10 }),
    row (81, "Major", { 0, 2, 4, 5, 7, 9, 11 }),
    row (82, "Minor", { 0, 2, 3, 5, 7, 8, 10 }),
    row (83, "Harmonic Minor", { 0, 2, 3, 5, 7, 8, 11 }),
    row (84, "Melodic Minor", { 0, 2, 3, 5, 7, 9, 11 }),
    row (85, "Augmented", { 0, 2, 3, 5, 7, 9, 11 }),
    row (86, "Whole Tone", { 0, 2, 4, 6, 8, 10 }),
    row (87, "Tritone", { 0, 1, 4, 6, 7, 10 }),
    row (88, "Blues", { 0, 3, 5, 6, 7, 10 }),
    row (89, "Major Pentatonic", { 0, 2, 4, 7, 9 }),
    row (90, "Minor Pentatonic", { 0, 3, 5, 7, 10 }),
    row (91, "Dorian", { 0, 2, 3, 5, 7, 9, 10 }),
    row (92, "Phrygian", { 0, 1, 3, 5, 7, 8, 10 }),
    row (93, "Lydian", { 0, 2, 4, 6, 7, 9, 11 }),
    row (94, "Mixolydian", { 0, 2, 4, 5, 7, 9, 10 }),
    row (95, "Locrian", { 0, 1, 3, 5, 6, 8, 10 }),
    row (96, "Chromatic", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }),
    row (97, "Dim Whole Half", { 0, 2, 3, 5, 6, 8, 9, 11 }),
    row (98, "Dim Half Whole", { 0, 1, 3, 4, 6, 7, 9, 10 }),
    row (99, "Dim Whole Tone", { 0, 1, 3, 4, 6, 8, 10 }),
    row (100, "Altered", { 0, 1, 3, 4, 6, 8, 10 }),
    row (101, "Half Diminished", { 0, 2, 3, 5, 6, 8, 10 }),
    row (102, "Major Locrian", { 0, 2, 4, 5, 6, 8, 10 }),
    row (103, "Lydian Dominant", { 0, 2, 4, 6, 7, 9, 10 }),
    row (104, "Lydian Augmented", { 0, 2, 4, 6, 8, 9, 11 }),
    row (105, "Phrygian Dominant", { 0, 1, 4, 5, 7, 8, 10 }),
    row (106, "Dorian b2", { 0, 1, 4, 5, 7, 8, 10 }),
    row (107, "Bebop Dominant", { 0, 2, 4, 5, 7, 9, 10, 11 }),
    row (108, "Bebop Major", { 0, 2, 4, 5, 7, 8, 9, 11 }),
    row (109, "Bebop Minor", { 0, 2, 3, 4, 5, 7, 9, 10 }),
    row (110, "Hungarian Minor", { 0, 2, 3, 6, 7, 8, 11 }),
    row (111, "Gypsy", { 0, 2, 3, 6, 7, 8, 10 }),
    row (112, "In", { 0, 1, 5, 7, 8 }),
    row (113, "Insen", { 0, 1, 5, 7, 10 }),
    row (114, "Iwato", { 0, 1, 5, 6, 10 }),
    row (115, "Hirajoshi", { 0, 2, 3, 7, 8 }),
    row (116, "Istrian", { 0, 1, 3, 4, 6, 7 }),
    row (117, "Persian", { 0, 1, 4, 5, 6, 8, 11 }),
    row (118, "Ukrainian Dorian", { 0, 2, 3, 6, 7, 9, 10 }),
    row (119, "Enigmatic", { 0, 1, 4, 6, 8, 10, 11 })
};
