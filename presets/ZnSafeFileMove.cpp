#include "presets/ZnSafeFileMove.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
/** rename without replacing: atomic where the file system supports it,
    else a hard link followed by removing the old name. */
bool renameNoReplace (const char* from, const char* to, int& error)
{
    if (renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS)
        return false;
    if (link (from, to) != 0)
    {
        error = errno;
        return false;
    }
    unlink (from);
    return true;
}
} // namespace

juce::File ZnSafeFileMove::copyBeside (const juce::File& source, const juce::File& target)
{
    const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".moving-"
                                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    if (! source.copyFileTo (temporary))
    {
        temporary.deleteFile();
        return {};
    }
    return temporary;
}

/** One move by rename (which sets error when it fails); across file systems
    the source is first copied beside the target and that copy renamed. */
template <typename Rename>
bool ZnSafeFileMove::moveBy (const juce::File& source, const juce::File& target, Rename&& rename)
{
    int error = 0;
    if (rename (source, target, error))
        return true;
    if (error != EXDEV)
        return false;

    const auto temporary = copyBeside (source, target);
    if (temporary == juce::File())
        return false;
    if (! rename (temporary, target, error))
    {
        temporary.deleteFile();
        return false;
    }
    source.deleteFile();
    return true;
}

bool ZnSafeFileMove::moveNoReplace (const juce::File& source, const juce::File& target)
{
    if (! source.existsAsFile() || target.exists())
        return false;
    return moveBy (source, target, [] (const juce::File& from, const juce::File& to, int& error)
                   { return renameNoReplace (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8(), error); });
}

bool ZnSafeFileMove::replace (const juce::File& source, const juce::File& target)
{
    if (! source.existsAsFile() || target.isDirectory())
        return false;
    return moveBy (source, target, [] (const juce::File& from, const juce::File& to, int& error)
    {
        if (std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
            return true;
        error = errno;
        return false;
    });
}
