// torvell-ui-art: draws every embedded image of the user interface from the
// image catalogue, writes the resource groups as C++ sources and a contact
// sheet of all images.
#include "ArtCatalogue.h"
#include "ArtPainter.h"
#include "ArtSourceWriter.h"
#include "ArtTabFont.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// Returns 2 so that main can report a failure and set the exit code in one statement: return fail
// (...).
int fail (const juce::String& message)
{
    std::cerr << "torvell-ui-art: error: " << message << std::endl;
    return 2;
}

void usage()
{
    std::cout << "usage: torvell-ui-art CATALOGUE.tsv OUTDIR [--font FILE] [--sheet SHEET.png] [--png-dir DIR]\n"
                 "       torvell-ui-art --tab-font OUT.ttf\n"
                 "  Draws every image of the catalogue and writes OUTDIR/<Group>.h and .cpp for\n"
                 "  BinaryDataCommon and BinaryDataLocal. --font: the face for lettered pictures;\n"
                 "  --sheet: a contact sheet of every image; --png-dir: each image as a PNG file.\n"
                 "  --tab-font: writes the tablature glyph font and exits.\n";
}

// Draws the images in a grid ten cells wide under a 40-pixel title band. Entry i of images must be
// the picture of entry i of items; main keeps the two arrays in step by adding one image per item.
juce::Image contactSheet (const juce::Array<ArtItem>& items, const juce::Array<juce::Image>& images,
                          juce::Typeface::Ptr face)
{
    const int cellW = 180, cellH = 150, cols = 10;
    // Rounds up, so 23 items give (23 + 9) / 10 = 3 rows. An empty catalogue gives 0, which jmax
    // below raises to one blank row.
    const int rows = (items.size() + cols - 1) / cols;
    juce::Image sheet (juce::Image::RGB, cols * cellW, juce::jmax (1, rows) * cellH + 40, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff101215));
    juce::Font title (face);
    title.setHeight (22.0f);
    g.setFont (title);
    g.setColour (juce::Colours::white);
    g.drawText ("Torvell embedded images: " + juce::String (items.size()), 10, 6, 800, 28, juce::Justification::centredLeft);

    juce::Font label (face);
    label.setHeight (11.0f);
    for (int i = 0; i < items.size(); ++i)
    {
        const auto& item = items.getReference (i);
        const auto& img = images.getReference (i);
        // Item 23 lands in column 3, row 2, at x = 540 and y = 40 + 300 = 340.
        const int x = (i % cols) * cellW, y = 40 + (i / cols) * cellH;
        // The picture area is 168 x 116 and ends 30 pixels above the cell's bottom, which leaves
        // room for two text lines of 13 pixels each.
        const juce::Rectangle<int> area (x + 6, y + 4, cellW - 12, cellH - 34);
        // checkerboard shows transparency
        for (int cy = area.getY(); cy < area.getBottom(); cy += 8)
            for (int cx = area.getX(); cx < area.getRight(); cx += 8)
            {
                g.setColour (((cx + cy) / 8) % 2 == 0 ? juce::Colour (0xff2a2d31) : juce::Colour (0xff33373c));
                // Trims the squares at the edges: the area is 116 high, so the last row is only 4
                // pixels tall.
                g.fillRect (cx, cy, juce::jmin (8, area.getRight() - cx), juce::jmin (8, area.getBottom() - cy));
            }
        // small pictures are enlarged (up to 3x) so that they can be judged
        const float scale = juce::jmin (3.0f, (float) area.getWidth() / (float) img.getWidth(),
                                        (float) area.getHeight() / (float) img.getHeight());
        // A 20 x 10 picture reaches the 3x limit and becomes 60 x 30; a 336 x 100 one is halved to
        // 168 x 50. The minimum of 1 keeps a very flat strip visible when its scaled height
        // truncates to 0.
        const int w = juce::jmax (1, (int) ((float) img.getWidth() * scale));
        const int h = juce::jmax (1, (int) ((float) img.getHeight() * scale));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (img, area.getCentreX() - w / 2, area.getCentreY() - h / 2, w, h, 0, 0, img.getWidth(), img.getHeight());
        g.setFont (label);
        g.setColour (juce::Colour (0xffc9ced6));
        // Every group other than BinaryDataLocal counts as common, the same split that main uses
        // to fill its two lists. The label then keeps only the part of the symbol after its last
        // underscore.
        const auto groupTag = item.group == "BinaryDataLocal" ? "L" : "C";
        g.drawText (juce::String (groupTag) + item.symbol.fromLastOccurrenceOf ("_", false, false) + "  "
                        + juce::String (item.width) + "x" + juce::String (item.height) + " /" + juce::String (item.frames),
                    x + 6, y + cellH - 30, cellW - 12, 13, juce::Justification::centredLeft);
        g.setColour (juce::Colour (0xff8a929c));
        g.drawText (item.note, x + 6, y + cellH - 17, cellW - 12, 13, juce::Justification::centredLeft, true);
    }
    return sheet;
}

bool writePng (const juce::Image& img, juce::MemoryBlock& out)
{
    // The false argument replaces what the block held instead of appending. The stream trims the
    // block to the written length when it is destroyed, so the size is exact once this function
    // has returned.
    juce::MemoryOutputStream stream (out, false);
    juce::PNGImageFormat png;
    return png.writeImageToStream (img, stream);
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    // Tested before any other parsing, so a help flag wins wherever it stands, even in the place
    // of an option's value.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        usage();
        return 0;
    }

    // Needs exactly these two arguments. In any other combination --tab-font reaches the option
    // loop and is rejected there as unknown.
    if (args.size() == 2 && args[0] == "--tab-font")
    {
        const auto data = ArtTabFont::build();
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
        // Writing to a temporary file first means that a failed write leaves an existing font file
        // as it was.
        juce::TemporaryFile temp (file);
        if (! temp.getFile().replaceWithData (data.getData(), data.getSize()) || ! temp.overwriteTargetFileWithTemporary())
            return fail ("cannot write " + file.getFullPathName());
        return 0;
    }

    juce::String catalogue, outDir, fontPath, sheetPath, pngDir;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop doesn't
        // see it again as a positional argument. The value is accepted whatever it looks like:
        // "--font --sheet" makes "--sheet" the font path.
        auto value = [&] (juce::String& target) {
            if (i + 1 >= args.size())
                return false;
            target = args[++i];
            return true;
        };
        // The conditional chain calls value() only for the option that matched, and is true only
        // when that option is the last argument.
        if (a == "--font" ? ! value (fontPath) : a == "--sheet" ? ! value (sheetPath) : a == "--png-dir" ? ! value (pngDir) : false)
            return fail ("missing value after " + a);
        if (a == "--font" || a == "--sheet" || a == "--png-dir")
            continue;
        if (a.startsWith ("--"))
            return fail ("unknown option " + a);
        if (catalogue.isEmpty())
            catalogue = a;
        else if (outDir.isEmpty())
            outDir = a;
        else
            return fail ("too many arguments");
    }
    if (catalogue.isEmpty() || outDir.isEmpty())
        return fail ("need CATALOGUE.tsv and OUTDIR (see --help)");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    juce::Array<ArtItem> items;
    juce::String error;
    if (! ArtCatalogue::read (cwd.getChildFile (catalogue), items, error))
        return fail (error);

    juce::Typeface::Ptr face;
    if (fontPath.isNotEmpty())
    {
        juce::MemoryBlock fontData;
        if (! cwd.getChildFile (fontPath).loadFileAsData (fontData) || fontData.getSize() == 0)
            return fail ("cannot read font " + fontPath);
        face = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
        if (face == nullptr)
            return fail ("not a font file: " + fontPath);
    }
    else
    {
        // Without --font the lettering uses JUCE's default face, so the pictures can differ
        // between machines. The size 12 has no effect, because only the typeface is kept.
        face = juce::Font (12.0f).getTypefacePtr();
    }

    ArtPainter painter (face);
    juce::Array<juce::Image> images;
    juce::Array<ArtSourceWriter::Entry> common, local;
    const auto out = cwd.getChildFile (outDir);
    if (! out.createDirectory())
        return fail ("cannot create " + out.getFullPathName());
    // An empty File stands for "no PNG folder" and is tested again inside the loop.
    const auto pngFolder = pngDir.isNotEmpty() ? cwd.getChildFile (pngDir) : juce::File();
    if (pngFolder != juce::File() && ! pngFolder.createDirectory())
        return fail ("cannot create " + pngFolder.getFullPathName());

    // The resource sources are written only after this loop, so an unknown style or a failed
    // encoding ends the run before they are touched. PNG files of earlier items may already be in
    // the folder by then.
    for (const auto& item : items)
    {
        if (! ArtPainter::knowsStyle (item.style))
            return fail ("unknown style '" + item.style + "' for " + item.symbol);
        auto img = painter.draw (item);
        ArtSourceWriter::Entry e;
        e.symbol = item.symbol;
        if (! writePng (img, e.data))
            return fail ("cannot encode " + item.symbol);
        // Saves the same bytes that get embedded. The group prefix keeps apart two items that
        // share a symbol but belong to different groups.
        if (pngFolder != juce::File())
            pngFolder.getChildFile (item.group + "_" + item.symbol + ".png").replaceWithData (e.data.getData(), e.data.getSize());
        (item.group == "BinaryDataLocal" ? local : common).add (e);
        // Added once per item and in catalogue order, which contactSheet relies on.
        images.add (img);
    }

    // Both groups are written even when one list is empty; the local one is attempted only if the
    // common one succeeded.
    if (! ArtSourceWriter::write (out, "BinaryDataCommon", common, error)
        || ! ArtSourceWriter::write (out, "BinaryDataLocal", local, error))
        return fail (error);

    // Comes last, so a sheet that can't be written still leaves the finished sources in place,
    // although the exit code is 2.
    if (sheetPath.isNotEmpty())
    {
        juce::MemoryBlock png;
        if (! writePng (contactSheet (items, images, face), png)
            || ! cwd.getChildFile (sheetPath).replaceWithData (png.getData(), png.getSize()))
            return fail ("cannot write contact sheet " + sheetPath);
    }
    std::cout << "torvell-ui-art: " << items.size() << " images (" << common.size() << " common, " << local.size()
              << " local)" << std::endl;
    return 0;
}
