// The editor's images are decoded once per process: a second editor, opened
// after the first is gone and the image cache has dropped what nobody uses,
// decodes none.
#include "EditorFixture.h"
#include "resources/BinaryDataCommon.h"
#include "resources/BinaryDataLocal.h"

#include <set>
#include <string>

using namespace editor_test;

namespace
{
/** The symbols of the embedded resources the image cache holds now. Every
    decode through the cache adds its resource here. */
std::set<std::string> cachedEmbeddedImages()
{
    std::set<std::string> cached;
    const auto collect = [&cached] (const char* const* names, int count, auto lookup, const char* group)
    {
        for (int i = 0; i < count; ++i)
        {
            int size = 0;
            const char* data = lookup (names[i], size);
            if (data != nullptr && juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) data).isValid())
                cached.insert (std::string (group) + "::" + names[i]);
        }
    };
    collect (BinaryDataCommon::namedResourceList, BinaryDataCommon::namedResourceListSize,
             BinaryDataCommon::getNamedResource, "Common");
    collect (BinaryDataLocal::namedResourceList, BinaryDataLocal::namedResourceListSize,
             BinaryDataLocal::getNamedResource, "Local");
    return cached;
}

struct EditorImages : EditorTest
{
    /** Opens the editor on the main page and paints it whole. */
    void openAndPaint()
    {
        open();
        (void) UiTest::render (*editor);
    }
};
} // namespace

TEST_F (EditorImages, ASecondEditorDecodesNone)
{
    p->parameterList.animationDisabled_ = true;
    p->parameterList.currentPage_ = "main";
    openAndPaint();
    editor.reset();
    UiTest::pumpMessages (20);
    juce::ImageCache::releaseUnusedImages();   // as when the cache's time-out has passed

    const auto before = cachedEmbeddedImages();
    EXPECT_TRUE (before.count ("Local::temp_binary_data_5") != 0);   // the editor's background is kept
    openAndPaint();
    std::string decoded;
    for (const auto& name : cachedEmbeddedImages())
        if (before.count (name) == 0)
            decoded += name + " ";
    EXPECT_EQ (decoded, "");
}
