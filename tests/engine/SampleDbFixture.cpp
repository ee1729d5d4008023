/*
 * Builds a small instrument on disk for a test. Records become bytes in a compact file, the
 * offsets returned by writeCompactFile go into a database text, and writeDatabase encodes that
 * text under the name dbPath gives. The file name and offsets in the text must be those of the
 * compact file, since they are the sole link between a sample and its record. The constructor and
 * destructor swap a setting shared by the whole process, so fixtures that live at the same time
 * have to be nested.
 */
#include "SampleDbFixture.h"

#include "foundation/ZnProperty.h"

namespace
{
// Lowest byte first, and bits above the given width are dropped: -15000 written in 2 bytes becomes
// 68 C5.
void appendLE (std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back ((uint8_t) (value >> (8 * i)));
}
} // namespace

SampleDbFixture::SampleDbFixture()
{
    // Read before the key is overwritten, or the destructor would have nothing earlier to put
    // back.
    previousInstDir = ZnProperty::readKey ("inst", "QEL", "InstDir").toString();
    ZnProperty::setKey ("inst", "QEL", "InstDir", dir.path());
}

SampleDbFixture::~SampleDbFixture()
{
    ZnProperty::setKey ("inst", "QEL", "InstDir", previousInstDir);
}

std::string SampleDbFixture::dbPath (const std::string& name) const
{
    return (dir.path() + "/" + juce::String (name) + "_DBConfig.cf").toStdString();
}

std::vector<uint8_t> SampleDbFixture::recordBytes (const Record& r)
{
    std::vector<uint8_t> out (ZnPackedWavFile::signature.begin(), ZnPackedWavFile::signature.end());
    // Flips one bit and keeps the length, so the fields after the signature stay where a reader
    // expects them.
    if (r.badSignature)
        out[3] ^= 0x20;
    out.push_back ((uint8_t) r.channels);
    out.push_back ((uint8_t) r.bytesPerSample);
    // Channels may be 0 in a deliberately broken header; the divisor is kept at 1 or more. Eight
    // stereo values count as 4 frames.
    const int frameWidth = std::max (1, r.channels);
    appendLE (out, r.endPosition != 0 ? r.endPosition : r.pcm.size() / (size_t) frameWidth, 8);
    // The tag field is 4 bytes wide: a longer tag is cut, a shorter one filled with zeros.
    for (int i = 0; i < 4; ++i)
        out.push_back (i < (int) r.tag.size() ? (uint8_t) r.tag[(size_t) i] : 0);
    // An odd width such as 5 still goes into the header as given, while the values themselves are
    // then written as 16-bit.
    const int width = (r.bytesPerSample == 2 || r.bytesPerSample == 3) ? r.bytesPerSample : 2;
    for (auto v : r.pcm)
        appendLE (out, (uint64_t) (uint32_t) v, width);
    return out;
}

std::vector<uint64_t> SampleDbFixture::writeCompactFile (const std::string& fileName, const std::vector<Record>& records) const
{
    std::vector<uint8_t> bytes;
    std::vector<uint64_t> offsets;
    for (const auto& r : records)
    {
        // Taken before the bytes are added, so it is where this record starts. After a mono 16-bit
        // record of 100 frames the next offset is larger by the signature's length + 14 header
        // bytes + 200.
        offsets.push_back (bytes.size());
        const auto b = recordBytes (r);
        bytes.insert (bytes.end(), b.begin(), b.end());
    }
    dir.get().getChildFile (juce::String (fileName)).replaceWithData (bytes.data(), bytes.size());
    return offsets;
}

void SampleDbFixture::writeDatabase (const std::string& name, const juce::String& xmlText) const
{
    const auto utf8 = xmlText.toStdString();
    writeRawDatabase (name, juce::MemoryBlock (utf8.data(), utf8.size()).toBase64Encoding().toStdString());
}

void SampleDbFixture::writeRawDatabase (const std::string& name, const std::string& content) const
{
    juce::File (juce::String (dbPath (name))).replaceWithData (content.data(), content.size());
}

juce::String SampleDbFixture::simpleDatabase (const std::string& dbName, int groupId, const std::string& groupName,
                                              const std::string& fileName, const std::vector<uint64_t>& offsets,
                                              const std::string& extra)
{
    juce::String text;
    text << "<DBConfigs DBName=\"" << dbName << "\">"
         << "<CompactConfigs CompactFileName1=\"" << fileName << "\"/>"
         << "<GroupConfigs><G GroupID=\"" << groupId << "\" Name=\"" << groupName << "\"/></GroupConfigs><CycleConfigs>";
    // The index ties the two lists together: entry i is cycle group i at note 40 + i here, and
    // sample i + 1 in the loop below. Three offsets give notes 40 to 42.
    for (size_t i = 0; i < offsets.size(); ++i)
        text << "<C CycleGroupID=\"" << (int) i << "\" OwnerGroupID=\"" << groupId << "\" NoteRangeL=\"" << 40 + (int) i
             << "\" NoteRangeR=\"" << 40 + (int) i << "\" VelLayer=\"0\"/>";
    text << "</CycleConfigs><SampleConfigs>";
    for (size_t i = 0; i < offsets.size(); ++i)
        text << "<S SampleID=\"" << (int) i + 1 << "\" GroupName=\"" << groupName << "\" RootNote=\"" << 40 + (int) i
             << "\" VelLayer=\"0\" Cycle=\"1\" Gain=\"1\" CycleGroupID=\"" << (int) i << "\" CompactFileName=\"" << fileName
             << "\" Offset=\"" << (juce::int64) offsets[i] << "\" " << extra << "/>";
    text << "</SampleConfigs></DBConfigs>";
    return text;
}

juce::String SampleDbFixture::countedDatabase (const std::string& dbName, const std::string& fileName, uint64_t offset,
                                               const Counts& counts)
{
    std::string text = "<DBConfigs DBName=\"" + dbName + "\"><CompactConfigs";
    for (int k = 1; k <= counts.files; ++k)
        text += " CompactFileName" + std::to_string (k) + "=\"" + (k == 1 ? fileName : "unused" + std::to_string (k) + ".zcf") + "\"";
    text += "/><GroupConfigs>";
    for (int g = 1; g <= counts.groups; ++g)
        text += "<G GroupID=\"" + std::to_string (g) + "\" Name=\"G" + std::to_string (g) + "\"/>";
    text += "</GroupConfigs><CycleConfigs>";
    // With 3 cycle groups per group, cycle groups 0 to 2 belong to group 1 and 3 to 5 to group 2.
    // Both loops below use it, so a sample's group name agrees with its cycle group's owner.
    const auto ownerOf = [&counts] (int cycleGroup) { return 1 + cycleGroup / counts.cycleGroupsPerGroup; };
    for (int c = 0; c < counts.cycleGroups; ++c)
        text += "<C CycleGroupID=\"" + std::to_string (c) + "\" OwnerGroupID=\"" + std::to_string (ownerOf (c))
                + "\" NoteRangeL=\"" + std::to_string (c % 128) + "\" NoteRangeR=\"" + std::to_string (c % 128) + "\"/>";
    text += "</CycleConfigs><SampleConfigs>";
    for (int s = 0; s < counts.samples; ++s)
    {
        // With 4 samples per cycle group, s = 5 falls in cycle group 1 as cycle 2, with SampleID
        // 6.
        const int c = s / counts.samplesPerCycleGroup;
        text += "<S SampleID=\"" + std::to_string (s + 1) + "\" GroupName=\"G" + std::to_string (ownerOf (c))
                + "\" CycleGroupID=\"" + std::to_string (c) + "\" Cycle=\"" + std::to_string (s % counts.samplesPerCycleGroup + 1)
                + "\" CompactFileName=\"" + fileName + "\" Offset=\"" + std::to_string (offset) + "\"/>";
    }
    text += "</SampleConfigs></DBConfigs>";
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

SampleDbFixture::Record SampleDbFixture::ramp16 (int numFrames)
{
    Record r;
    // The values wrap within the 16-bit range: frame 4287 holds 15009 and frame 4288 holds -14995.
    for (int i = 0; i < numFrames; ++i)
        r.pcm.push_back (rampValue (i));
    return r;
}

ZnSampleLoadOptions SampleDbFixture::memoryOptions() const
{
    ZnSampleLoadOptions o;
    o.diskStreaming = false;
    return o;
}

ZnSampleLoadOptions SampleDbFixture::streamOptions() const
{
    ZnSampleLoadOptions o;
    o.diskStreaming = true;
    return o;
}
