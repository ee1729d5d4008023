/*
 * Checks a web address and passes it either to an installed override or to xdg-open through a
 * spawned shell. One process-wide opener, empty by default, selects the route; ScopedOverride
 * swaps it and puts the previous one back, so nested overrides must end in reverse order of
 * creation.
 */
#include "settings/ZnUrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

ZnUrlOpener::Opener& ZnUrlOpener::current()
{
    static Opener opener;
    return opener;
}

bool ZnUrlOpener::isOpenable (const juce::String& address)
{
    if (! (address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://")))
        return false;
    for (auto c : address)
        if (c <= ' ' || c == 0x7f)
            return false;
    const juce::URL url (address);
    return url.isWellFormed() && url.getDomain().isNotEmpty();
}

bool ZnUrlOpener::open (const juce::String& address)
{
    if (! isOpenable (address))
        return false;
    if (current())
        current() (address);
    else
        launch (address);
    return true;
}

void ZnUrlOpener::launch (const juce::String& address)
{
    // The shell only starts the handler in the background and ends; the
    // address is its positional argument "$1", never part of the script.
    const juce::String script ("xdg-open \"$1\" >/dev/null 2>&1 &");
    const juce::String shellName ("sh");
    juce::StringArray args { shellName, "-c", script, shellName, address };
    std::vector<char*> argv;
    // The pointers refer to text owned by args, which must stay unchanged until the spawn returns.
    for (auto& a : args)
        argv.push_back (const_cast<char*> (a.toRawUTF8()));
    argv.push_back (nullptr);

    pid_t pid = 0;
    if (posix_spawn (&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        // Reaps the shell so that no zombie process remains; the wait is short because the script
        // puts xdg-open in the background.
        waitpid (pid, &status, 0);
    }
}

ZnUrlOpener::ScopedOverride::ScopedOverride (Opener opener) : previous (std::move (current()))
{
    current() = std::move (opener);
}

ZnUrlOpener::ScopedOverride::~ScopedOverride()
{
    current() = std::move (previous);
}
