// dbdump: loads sample databases through the sample library and prints what
// it holds: groups, cycle groups, samples, frames and checksums.
#include "engine/ZnSamplePool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const char* const usage =
    "usage: dbdump FOLDER NAME [NAME...] [--buf FRAMES]\n"
    "  Loads FOLDER/NAME_DBConfig.cf for each NAME through the sample library\n"
    "  (in a private temporary data root) and prints one line per group, cycle\n"
    "  group and sample; a sample's checksum is FNV-1a over the bits of its\n"
    "  frames read without loops. The last line is a JSON summary.\n";

// Gives the exit code for a wrong command line or a failed set-up; 1 is left for a database that
// did not load.
int fail (const juce::String& message)
{
    std::fprintf (stderr, "dbdump: %s\n", message.toRawUTF8());
    return 2;
}

// Hashes bit patterns, not values, so 0.0 and -0.0 give different sums. Without frames the result
// is the starting value.
uint64_t checksum (const std::vector<float>& frames)
{
    uint64_t h = 1469598103934665603ull;
    for (float f : frames)
    {
        uint32_t bits;
        std::memcpy (&bits, &f, 4);
        for (int i = 0; i < 4; ++i)
        {
            // Shifting takes the lowest byte first whatever the machine's byte order, so sums can
            // be compared between machines: 1.0f is 0x3F800000 and enters as 00, 00, 80, 3F. The
            // XOR before the multiplication is what makes this the 1a variant.
            h ^= (bits >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

/** A data root of our own whose "InstDir" names the folder to read. */
bool makeDataRoot (const juce::File& root, const juce::File& folder)
{
    const auto configs = root.getChildFile ("Olvar Sound/QEL/Configs");
    if (! configs.createDirectory())
        return false;
    juce::XmlElement plist ("plist");
    plist.setAttribute ("version", "1.0");
    auto* dict = plist.createNewChildElement ("dict");
    // A plist dict pairs each key with the element after it, so the string must directly follow
    // its key.
    dict->createNewChildElement ("key")->addTextElement ("InstDir");
    dict->createNewChildElement ("string")->addTextElement (folder.getFullPathName());
    return plist.writeTo (configs.getChildFile ("var.edivuzovud.QEL.inst.plist"), {});
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    // Checked before the arguments are parsed, so a request for help wins over any mistake
    // elsewhere on the line.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::fputs (usage, stdout);
        return 0;
    }
    int bufSize = 4096;
    juce::StringArray positional;
    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--buf")
        {
            // containsOnly also accepts an empty string, hence the separate test. Digits only
            // means that "-5" and "4K" are refused rather than read in part.
            if (i + 1 >= args.size() || ! args[i + 1].containsOnly ("0123456789") || args[i + 1].isEmpty()
                || args[i + 1].getIntValue() < 1 || args[i + 1].getIntValue() > 1 << 20)
                return fail ("--buf needs a frame count 1..1048576");
            // The increment consumes the value, which would otherwise be taken for the folder or a
            // database name.
            bufSize = args[++i].getIntValue();
        }
        else if (args[i].startsWith ("-"))
            return fail ("unknown option " + args[i]);
        else
            positional.add (args[i]);
    }
    if (positional.size() < 2)
        return fail ("give a folder and at least one database name (see --help)");

    // getChildFile returns an absolute path unchanged, so the folder may be given either way; the
    // plist needs the full path.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    if (! folder.isDirectory())
        return fail ("no such folder: " + folder.getFullPathName());

    // This only picks an unused name; makeDataRoot creates the directory.
    const auto root = juce::File::createTempFile ("dbdump-root");
    if (! makeDataRoot (root, folder))
        return fail ("cannot make a temporary data root");
    // Set before the pool is constructed, so that code run by it finds the private root from the
    // start. The final 1 replaces a value inherited from the shell.
    setenv ("TORVELL_DATA_ROOT", root.getFullPathName().toRawUTF8(), 1);

    int exitCode = 0;
    int totalSamples = 0;
    juce::StringArray results;
    {
        // The enclosing block destroys the pool before the data root is deleted below.
        ZnSamplePool pool;
        ZnSampleLoadOptions options;
        options.diskStreaming = true;
        for (int n = 1; n < positional.size(); ++n)
        {
            const auto name = positional[n].toStdString();
            const auto path = folder.getChildFile (positional[n] + "_DBConfig.cf").getFullPathName().toStdString();
            const int result = pool.addDB (path, name, bufSize, options);
            results.add ("\"" + positional[n] + "\":" + juce::String (result));
            std::printf ("database %s result %d\n", name.c_str(), result);
            // A failed load only marks the exit code; the remaining databases are still loaded and
            // printed.
            if (result != 0)
                exitCode = 1;
        }
        for (auto* g : pool.getGroups())
        {
            std::printf ("group %d \"%s\" db %s cycleGroups %d\n", g->groupId, g->name.c_str(), g->dbName.c_str(),
                         (int) g->cycleGroups.size());
            for (auto& c : g->cycleGroups)
            {
                std::printf ("  cycleGroup %d notes %d..%d vel %d..%d layer %d samples %d\n", c->cycleGroupId,
                             c->noteRangeL, c->noteRangeR, c->velBottom, c->velTop, c->velLayer, (int) c->samples.size());
                for (auto& s : c->samples)
                {
                    auto& w = s->wavFile;
                    // One float per frame and channel: 20480 stereo frames need 40960.
                    std::vector<float> frames ((size_t) w.numFrames * (size_t) w.numChannels);
                    // The open must precede the read and the close follow it, one pair for each
                    // sample, so that they stay balanced over the dump.
                    s->openFileIfNeeded();
                    w.readFrames (frames.data(), 0, w.numFrames, 0, 0, 0, false);
                    s->closeFileIfNeeded();
                    // The load() calls pass plain values through printf's variable arguments, and
                    // the casts make the 64-bit fields match %llu and %lld on every platform. The
                    // checksum is padded to 16 hex digits, so its width is fixed.
                    std::printf ("    sample %d root %d layer %d cycle %d file %s offset %llu channels %d bits %d frames %llu"
                                 " loop %d %lld..%lld tune %d gain %g checksum %016llx\n",
                                 s->info.sampleId.load(), s->info.rootNote, s->info.velLayer, s->info.cycle,
                                 w.file->fileName.c_str(), (unsigned long long) w.recordOffset, w.numChannels,
                                 w.is16Bit ? 16 : 24, (unsigned long long) w.numFrames, s->info.useLoop,
                                 (long long) s->info.loopStartPos, (long long) s->info.loopEndPos, s->info.tune.load(),
                                 (double) s->info.gain.load(), (unsigned long long) checksum (frames));
                    ++totalSamples;
                }
            }
        }
        // The entries collected while loading become one JSON object, such as {"A":0,"B":1}. The
        // memory figure is taken here, while the databases are still loaded.
        std::printf ("{\"results\":{%s},\"groups\":%d,\"samples\":%d,\"preloadedMB\":%.3f}\n",
                     results.joinIntoString (",").toRawUTF8(), (int) pool.getGroups().size(), totalSamples,
                     (double) ZnSamplePool::memoryUsage());
        // Uses the names given to addDB, including those whose load returned an error.
        for (int n = 1; n < positional.size(); ++n)
            pool.removeDB (positional[n].toStdString());
    }
    // Removes only the temporary root; the user's folder is merely named by path in the plist
    // inside it.
    root.deleteRecursively();
    return exitCode;
}
