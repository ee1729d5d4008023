/*
 * Reads threads and mappings from /proc/self anew on each call and keeps nothing in between, so
 * two calls can be compared to see what changed. isMapped() expects a path that has gone through
 * canonical(), as it compares text only.
 */
#include "ProcessSnapshot.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>

std::vector<int> ProcessSnapshot::threadIds()
{
    std::vector<int> ids;
    if (DIR* dir = ::opendir ("/proc/self/task"))
    {
        // Entries that do not start with a digit, such as "." and "..", are no threads.
        while (const dirent* entry = ::readdir (dir))
            if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9')
                ids.push_back (std::atoi (entry->d_name));
        ::closedir (dir);
    }
    // Sorted because readdir promises no order and set_difference on two snapshots needs one.
    std::sort (ids.begin(), ids.end());
    return ids;
}

std::vector<std::string> ProcessSnapshot::threadNames (const std::vector<int>& ids)
{
    std::vector<std::string> names;
    for (const int id : ids)
    {
        std::ifstream comm ("/proc/self/task/" + std::to_string (id) + "/comm");
        std::string name;
        std::getline (comm, name);
        // A thread may end before its name is read; its id then stands in, so there is still one
        // entry per id.
        names.push_back (name.empty() ? std::to_string (id) : name);
    }
    return names;
}

bool ProcessSnapshot::isMapped (const std::string& canonicalPath)
{
    std::ifstream maps ("/proc/self/maps");
    std::string line;
    while (std::getline (maps, line))
    {
        // address perms offset dev inode path; the path starts at the first '/'.
        const auto slash = line.find ('/');
        if (slash == std::string::npos || line.compare (slash, canonicalPath.size(), canonicalPath) != 0)
            continue;
        const auto end = slash + canonicalPath.size();
        // The match must end where the path ends: for /opt/a.so, a line with /opt/a.so.1 has a '.'
        // here and is passed over.
        if (end == line.size() || line[end] == ' ')   // " (deleted)" may follow
            return true;
    }
    return false;
}

std::string ProcessSnapshot::canonical (const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath (path.c_str(), resolved) == nullptr)
        return {};
    return resolved;
}
