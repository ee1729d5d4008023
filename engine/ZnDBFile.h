#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

/** One compact sample file of a loaded sample database, shared (through
    std::shared_ptr) by the sample library and every sample stored in it.

    The descriptor is open exactly while the file has users. Counting users,
    opening and closing take the file's own mutex, so loading threads and the
    disk-streaming thread may count users of one file at the same time; they
    are not for the audio thread (open and close are system calls). Readers
    use pread on `fd`, so several threads may read one descriptor at once. */
struct ZnDBFile
{
    ZnDBFile (std::string databaseName, std::string nameOfFile, std::string fullPath);
    ~ZnDBFile();

    /** Counts one more user; opens the file read-only when it had none.
        Returns false when the file could not be opened. */
    bool addUser();

    /** Releases one user (never below 0) and closes the descriptor when the
        last one goes. Does nothing while the file is closed. */
    void releaseUser();

    std::string dbName;
    std::string fileName;
    std::string path;
    std::atomic<int32_t> fd { -1 };
    std::atomic<int32_t> useCount { 0 };
    std::atomic<bool> isOpen { false };

    ZnDBFile (const ZnDBFile&) = delete;
    ZnDBFile& operator= (const ZnDBFile&) = delete;

private:
    void closeDescriptor();
    std::mutex mutex;
};
