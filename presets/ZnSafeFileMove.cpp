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

bool ZnSafeFileMove::moveNoReplace (const juce::File& source, const juce::File& target)
{
    if (! source.existsAsFile() || target.exists())
        return false;
    int error = 0;
    if (renameNoReplace (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8(), error))
        return true;
    if (error != EXDEV)
        return false;

    const auto temporary = copyBeside (source, target);
    if (temporary == juce::File())
        return false;
    if (! renameNoReplace (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8(), error))
    {
        temporary.deleteFile();
        return false;
    }
    source.deleteFile();
    return true;
}

bool ZnSafeFileMove::replace (const juce::File& source, const juce::File& target)
{
    if (! source.existsAsFile() || target.isDirectory())
        return false;
    if (std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;
    if (errno != EXDEV)
        return false;

    const auto temporary = copyBeside (source, target);
    if (temporary == juce::File())
        return false;
    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        temporary.deleteFile();
        return false;
    }
    source.deleteFile();
    return true;
}
