#include "editor/ZnEditorImages.h"

#include "resources/BinaryDataCommon.h"
#include "resources/BinaryDataLocal.h"

JUCE_IMPLEMENT_SINGLETON (ZnEditorImages)

namespace
{
/** The data addresses of the embedded resources of a generated group. */
template <typename Lookup>
void addResources (std::vector<const char*>& out, const char* const* names, int count, Lookup lookup)
{
    for (int i = 0; i < count; ++i)
    {
        int size = 0;
        if (const char* data = lookup (names[i], size); data != nullptr)
            out.push_back (data);
    }
}
} // namespace

ZnEditorImages::ZnEditorImages()
{
    addResources (resources, BinaryDataCommon::namedResourceList, BinaryDataCommon::namedResourceListSize,
                  BinaryDataCommon::getNamedResource);
    addResources (resources, BinaryDataLocal::namedResourceList, BinaryDataLocal::namedResourceListSize,
                  BinaryDataLocal::getNamedResource);
}

ZnEditorImages::~ZnEditorImages()
{
    clearSingletonInstance();
}

void ZnEditorImages::keepImagesInUse()
{
    auto& holder = *getInstance();
    for (const char* data : holder.resources)
    {
        if (holder.kept.count (data) != 0)
            continue;
        // The cache keys embedded images by the address of their data.
        auto image = juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) data);
        // One reference is the cache's, one is `image`: more means a user.
        if (image.isValid() && image.getReferenceCount() > 2)
            holder.kept.emplace (data, std::move (image));
    }
}

juce::Image ZnEditorImages::get (const char* data, int size)
{
    auto& kept = getInstance()->kept;
    if (auto found = kept.find (data); found != kept.end())
        return found->second;
    auto image = juce::ImageCache::getFromMemory (data, size);
    if (image.isValid())
        kept.emplace (data, image);
    return image;
}
