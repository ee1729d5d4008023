// torvell-wave-picture: draws a WAV file's waveform (one lane per channel) as a PNG.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "torvell-wave-picture: error: " << message << std::endl;
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && juce::String (argv[1]) == "--help")
    {
        std::cout << "usage: torvell-wave-picture IN.wav OUT.png [WIDTH=1200] [HEIGHT=400]\n";
        return 0;
    }
    // argc includes the program name, so 3 to 5 means two paths and up to two numbers.
    if (argc < 3 || argc > 5)
        return fail ("usage: torvell-wave-picture IN.wav OUT.png [WIDTH] [HEIGHT]");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inFile = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto outFile = cwd.getChildFile (juce::String::fromUTF8 (argv[2]));
    // Text that isn't a number becomes 0 and is caught by the range check below.
    const int width = argc > 3 ? juce::String (argv[3]).getIntValue() : 1200;
    const int height = argc > 4 ? juce::String (argv[4]).getIntValue() : 400;
    if (width < 16 || width > 8192 || height < 16 || height > 8192)
        return fail ("picture size out of range");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inFile));
    if (reader == nullptr)
        return fail ("cannot read audio file " + inFile.getFullPathName());

    const int channels = std::max (1, (int) reader->numChannels);
    const auto length = reader->lengthInSamples;
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff16181c));

    // Must not exceed the size of the levels array below. Channels beyond the eighth are not
    // drawn.
    const int lanes = std::min (channels, 8);
    const float laneHeight = float (height) / float (lanes);
    // With two lanes in 400 pixels each lane is 200 high and full scale reaches 90 either way,
    // leaving a 10-pixel margin at both edges.
    const float scale = laneHeight * 0.45f;
    g.setColour (juce::Colour (0xff3a3f47));
    for (int c = 0; c < lanes; ++c)
        g.drawHorizontalLine ((int) (laneHeight * (float (c) + 0.5f)), 0.0f, float (width));

    g.setColour (juce::Colour (0xffe0a040));
    juce::Range<float> levels[8];
    for (int x = 0; x < width; ++x)
    {
        // Multiplying before dividing, in 64 bits, makes neighbouring columns meet without gaps:
        // 48000 samples over 1200 columns give column 1 the samples 40 to 79. When there are fewer
        // samples than columns, the max below keeps at least one sample per column, so samples
        // repeat.
        const auto start = length * x / width;
        const auto end = std::max (start + 1, length * (x + 1) / width);
        reader->readMaxLevels (start, end - start, levels, lanes);
        for (int c = 0; c < lanes; ++c)
        {
            const float mid = laneHeight * (float (c) + 0.5f);
            // y grows downwards, so the highest level gives the top end. A peak of 0.5 in the
            // first of two 200-pixel lanes starts at 100 - 45 = 55. The extra pixel keeps silence
            // visible as a thin line.
            g.drawVerticalLine (x, mid - juce::jlimit (-1.0f, 1.0f, levels[c].getEnd()) * scale,
                                mid - juce::jlimit (-1.0f, 1.0f, levels[c].getStart()) * scale + 1.0f);
        }
    }

    // The inner block closes the stream before the temporary file replaces the target; Windows can
    // refuse to move a file that is still open.
    juce::TemporaryFile temp (outFile);
    {
        juce::FileOutputStream stream (temp.getFile());
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return fail ("cannot write " + outFile.getFullPathName());
    }
    if (! temp.overwriteTargetFileWithTemporary())
        return fail ("cannot write " + outFile.getFullPathName());
    std::cout << outFile.getFullPathName() << std::endl;
    return 0;
}
