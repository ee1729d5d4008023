// The safe XML readers on the shapes that cost the framework's parser (and the walk before
// it) most for their length, at the largest sizes; wall time of one read, in milliseconds.
// Goal: each read or refused within a second.
//   BM_SafeXmlShape/<n>/<reader>       shape n of the safe reader's table (the test's), 4 MB;
//                                      reader: document (znParseUntrustedXml), count
//                                      (znXmlNestingDepth) or root (znParseUntrustedXmlRootTag)
//   BM_SafeXmlNames/<kind>/<reader>    4 MB of distinct element or attribute names
//   BM_SafeXmlCloseWithoutEnd          a close tag without ">" of 1 MB after the nesting bound
//   BM_SafeXmlPooledHeads              350 root tags of 1,300 distinct names each, read one
//                                      after another (goal: in proportion to the heads)
//   BM_SafeXmlValue/<kind>             one 64 MB value, without references (plain) and split
//                                      by as many as the bound admits (costliest; goal:
//                                      within twice plain); counter references
// Counter read: 1 where the reader returned a document (or a depth), as the test's table says.
#include "foundation/ZnSafeXml.h"
#include "tests/foundation/XmlShapes.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr size_t shapeBytes = 4 * 1024 * 1024;

enum class Reader
{
    document,
    count,
    root
};

bool read (Reader reader, const std::string& text)
{
    switch (reader)
    {
        case Reader::document: return znParseUntrustedXml (text.data(), text.size()) != nullptr;
        case Reader::count:    return znXmlNestingDepth (juce::String::fromUTF8 (text.data(), (int) text.size())) >= 0;
        case Reader::root:     return znParseUntrustedXmlRootTag (text.data(), text.size(), true) != nullptr;
    }
    return false;
}

void runText (benchmark::State& state, const std::string& text, Reader reader)
{
    bool wasRead = false;
    for (auto _ : state)
        wasRead = read (reader, text);
    state.counters["read"] = wasRead ? 1 : 0;
    state.counters["bytes"] = (double) text.size();
}

void runPooledHeads (benchmark::State& state)
{
    const auto heads = xmlHeadsOfDescendingNames (350);
    int wasRead = 0;
    for (auto _ : state)
    {
        wasRead = 0;
        for (const auto& text : heads)
            wasRead += znParseUntrustedXmlRootTag (text.data(), text.size(), true) != nullptr ? 1 : 0;
    }
    state.counters["read"] = wasRead;
}

void runValue (benchmark::State& state, bool costliest)
{
    const auto references = costliest ? XmlCostliestValue::referencesAdmitted() : 0;
    const auto text = XmlCostliestValue::document (references);
    runText (state, text, Reader::document);
    state.counters["references"] = (double) references;
}

template <typename Function, typename... Arguments>
void registerTimed (const std::string& name, Function function, Arguments... arguments)
{
    benchmark::RegisterBenchmark (name.c_str(), function, arguments...)->Unit (benchmark::kMillisecond)->Iterations (3);
}

const bool registered = []
{
    const std::pair<const char*, Reader> readers[] { { "document", Reader::document }, { "count", Reader::count }, { "root", Reader::root } };
    int n = 0;
    for (const auto& shape : xmlCostlyShapes)
    {
        for (const auto& [name, reader] : readers)
            registerTimed ("BM_SafeXmlShape/" + std::to_string (n) + "/" + name,
                           [&shape, reader = reader] (benchmark::State& state)
                           { runText (state, xmlCostlyDocument (shape, shapeBytes), reader); });
        ++n;
    }
    for (const auto& [name, reader] : readers)
    {
        registerTimed (std::string ("BM_SafeXmlNames/elements/") + name, [reader = reader] (benchmark::State& state)
                       { runText (state, xmlDescendingElementNames (shapeBytes), reader); });
        registerTimed (std::string ("BM_SafeXmlNames/attributes/") + name, [reader = reader] (benchmark::State& state)
                       { runText (state, xmlDescendingAttributeNames (shapeBytes), reader); });
    }
    registerTimed ("BM_SafeXmlCloseWithoutEnd", [] (benchmark::State& state)
                   {
                       const juce::String text (xmlCloseWithoutEnd (1024 * 1024));
                       int depth = 0;
                       for (auto _ : state)
                           depth = znXmlNestingDepth (text, znMaxXmlNesting);
                       state.counters["depth"] = depth;
                   });
    registerTimed ("BM_SafeXmlPooledHeads", runPooledHeads);
    registerTimed ("BM_SafeXmlValue/plain", runValue, false);
    registerTimed ("BM_SafeXmlValue/costliest", runValue, true);
    return true;
}();
} // namespace
