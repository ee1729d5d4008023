#pragma once

#include <string>
#include <vector>

/** What /proc/self says about this process: its threads and the files
    mapped into it. Linux only. */
struct ProcessSnapshot
{
    /** Thread ids in /proc/self/task. */
    static std::vector<int> threadIds();
    /** Thread names (/proc/self/task/<id>/comm) of the given ids. */
    static std::vector<std::string> threadNames (const std::vector<int>& ids);
    /** True when a mapping in /proc/self/maps names the file (compared by
        its canonical path). */
    static bool isMapped (const std::string& canonicalPath);
    /** The canonical path of a file, or an empty text when it does not exist. */
    static std::string canonical (const std::string& path);
};
