/*
 * Opens a sample file for its first user and closes it after the last, changing count, flag and
 * descriptor together under the mutex.
 */
#include "engine/ZnDBFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

ZnDBFile::ZnDBFile (std::string databaseName, std::string nameOfFile, std::string fullPath)
    : dbName (std::move (databaseName)), fileName (std::move (nameOfFile)), path (std::move (fullPath))
{
}

ZnDBFile::~ZnDBFile()
{
    useCount = 0;
    closeDescriptor();
}

bool ZnDBFile::addUser()
{
    std::lock_guard<std::mutex> guard (mutex);
    if (useCount.load() != 0 && isOpen.load())
    {
        ++useCount;
        return true;
    }
    int descriptor;
    do
        descriptor = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);

    if (descriptor < 0)
    {
        // A failed open leaves the state of a file without users, so the next addUser tries to
        // open it again.
        fd = -1;
        isOpen = false;
        useCount = 0;
        return false;
    }
    fd = descriptor;
    isOpen = true;
    useCount = 1;
    return true;
}

void ZnDBFile::releaseUser()
{
    std::lock_guard<std::mutex> guard (mutex);
    if (! isOpen.load())
        return;
    if (useCount.load() > 0)
        --useCount;
    if (useCount.load() == 0)
        closeDescriptor();
}

void ZnDBFile::closeDescriptor()
{
    // The exchange leaves -1 behind, so a second call, such as the destructor's after the last
    // releaseUser, finds nothing to close.
    const int descriptor = fd.exchange (-1);
    if (isOpen.exchange (false) && descriptor >= 0)
    {
        // Linux closes the descriptor even when close reports EINTR, so it is
        // never repeated here (a repeat could close a descriptor reused by
        // another thread).
        ::close (descriptor);
    }
}
