// Untrusted XML read on several threads at once: before each parse the reader
// lets the framework's pool of names free every name nothing holds any more,
// so a name one thread still holds (an element, an Identifier) must survive
// another thread's parses, and the names a thread just read must not be freed
// under it. Under ThreadSanitizer (the framework instrumented) and
// AddressSanitizer a freed name read again is reported.
#include "foundation/ZnSafeXml.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** A document of one element whose element and attribute names no other
    document uses: each parse adds names to the pool, and the next parse's
    clean-up frees them once their element is gone. */
std::string documentOfOwnNames (int thread, int index)
{
    const auto suffix = std::to_string (thread) + "_" + std::to_string (index);
    return "<e" + suffix + " a" + suffix + "=\"" + suffix + "\"><c" + suffix + "/></e" + suffix + ">";
}
} // namespace

TEST (ZnSafeXmlConcurrent, NamesHeldOnOneThreadSurviveTheCleanUpOfAnothersParses)
{
    constexpr int threads = 3, parses = 1500;
    std::atomic<int> started { 0 };
    std::vector<int> wrong (threads, 0), refused (threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([t, &started, &wrong, &refused]
        {
            ++started;
            while (started.load() < threads)
                std::this_thread::yield();

            // Held for the whole run, read between every parse of every thread.
            const auto keptText = documentOfOwnNames (t, -1);
            const auto kept = znParseUntrustedXml (keptText.data(), keptText.size());
            const juce::Identifier keptName ("held_" + juce::String (t));
            if (kept == nullptr)
            {
                ++refused[(size_t) t];
                return;
            }
            const auto keptSuffix = juce::String (t) + "_-1";
            for (int i = 0; i < parses; ++i)
            {
                const auto text = documentOfOwnNames (t, i);
                const auto element = znParseUntrustedXml (text.data(), text.size());
                const auto suffix = juce::String (t) + "_" + juce::String (i);
                if (element == nullptr)
                    ++refused[(size_t) t];
                else if (element->getTagName() != "e" + suffix
                         || element->getAttributeName (0) != "a" + suffix
                         || element->getStringAttribute ("a" + suffix) != suffix
                         || element->getChildElement (0) == nullptr
                         || element->getChildElement (0)->getTagName() != "c" + suffix)
                    ++wrong[(size_t) t];

                if (kept->getTagName() != "e" + keptSuffix || kept->getAttributeName (0) != "a" + keptSuffix
                    || std::string (keptName.getCharPointer()) != "held_" + std::to_string (t))
                    ++wrong[(size_t) t];
            }
        });
    for (auto& w : workers)
        w.join();
    for (int t = 0; t < threads; ++t)
    {
        EXPECT_EQ (refused[(size_t) t], 0) << "thread " << t;
        EXPECT_EQ (wrong[(size_t) t], 0) << "thread " << t;
    }
}
