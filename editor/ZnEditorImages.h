#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

/** Keeps the decoded images of the editor's pages for the rest of the
    process's GUI life. The pages and their widgets take embedded images from
    juce::ImageCache, which drops an image a while after its last user is
    gone; a reference kept here means that every later editor finds its
    images decoded.

    keepImagesInUse() keeps each embedded image (BinaryDataCommon,
    BinaryDataLocal) that the cache holds and some live component uses, so
    only the images of pages that were built are kept. The holder is deleted
    at the framework's GUI shutdown. Message thread only. */
class ZnEditorImages : public juce::DeletedAtShutdown
{
public:
    ~ZnEditorImages() override;

    /** Keeps every embedded image the cache holds and something besides the
        cache uses now. Call it once the images in question are in use (after
        a page is built). */
    static void keepImagesInUse();

    /** The decoded embedded image of data (through juce::ImageCache), kept
        from now on; for images a page only reads while it is built (e.g. a
        strip cut into item pictures). */
    static juce::Image get (const char* data, int size);

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ZnEditorImages)

private:
    ZnEditorImages();

    std::vector<const char*> resources;   // every embedded resource's data
    std::map<const char*, juce::Image> kept;
};
