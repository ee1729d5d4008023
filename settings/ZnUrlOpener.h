#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Hands a web address to the desktop's default handler (xdg-open), for the
    links of the settings window. Addresses come from the settings, which are
    untrusted: only a well-formed http or https address is opened, and it
    reaches the handler as one program argument, never through a shell's
    parsing. Message thread.

    Tests replace the opener with ScopedOverride and record what would have
    been opened; no browser starts. */
class ZnUrlOpener
{
public:
    using Opener = std::function<void (const juce::String& address)>;

    /** Whether address is a well-formed http or https address without
        spaces or control characters. */
    static bool isOpenable (const juce::String& address);

    /** Opens address when it is openable (through the override while one is
        installed); true when it was handed on. */
    static bool open (const juce::String& address);

    /** Installs an opener for its lifetime (tests). Overrides nest. */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (Opener opener);
        ~ScopedOverride();

    private:
        Opener previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };

private:
    static Opener& current();
    static void launch (const juce::String& address);
};
