/*
 * Builds four WAV files into the program and hands them out by index as a pointer and a byte
 * count. The assembler copies each file in at build time between two labels, and get() takes the
 * size from their distance. The bytes are read-only and belong to the program's image, so a caller
 * must not free them.
 */
#include "BinaryDataWave.h"

// Written by the generator next to the WAV files: a checksum of their bytes, so that a compiler
// cache sees a different source whenever the embedded images change.
#include "IRStamp.h"

#define TORVELL_STR2(x) #x
#define TORVELL_STR(x) TORVELL_STR2 (x)
#define TORVELL_EMBED(symbol, file)                                              \
    __asm__ (".section .rodata\n"                                                \
             ".balign 16\n"                                                      \
             ".type " #symbol "_begin, @object\n" #symbol "_begin:\n"            \
             ".incbin \"" TORVELL_IR_DIR "/" file "\"\n" #symbol "_end:\n"       \
             ".byte 0\n"                                                         \
             ".previous\n");                                                     \
    extern "C" const char symbol##_begin[];                                     \
    extern "C" const char symbol##_end[];

TORVELL_EMBED (torvell_ir_room, "Room.wav")
TORVELL_EMBED (torvell_ir_small_hall, "SmallHall.wav")
TORVELL_EMBED (torvell_ir_hall, "Hall.wav")
TORVELL_EMBED (torvell_ir_large_hall, "LargeHall.wav")

namespace BinaryDataWave
{
Resource get (int index) noexcept
{
    static_assert (sizeof (TORVELL_IR_STAMP) > 1);
    // The index order is fixed by these cases; an index outside 0 to 3 gives a null pointer and
    // size 0, which callers have to test for.
    switch (index)
    {
        case 0: return { torvell_ir_room_begin, (int) (torvell_ir_room_end - torvell_ir_room_begin) };
        case 1: return { torvell_ir_small_hall_begin, (int) (torvell_ir_small_hall_end - torvell_ir_small_hall_begin) };
        case 2: return { torvell_ir_hall_begin, (int) (torvell_ir_hall_end - torvell_ir_hall_begin) };
        case 3: return { torvell_ir_large_hall_begin, (int) (torvell_ir_large_hall_end - torvell_ir_large_hall_begin) };
        default: return { nullptr, 0 };
    }
}
} // namespace BinaryDataWave
