/*
 * Scans the loaded modules and pins each matching driver.
 */
#include "GLDriverPin.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>

void GLDriverPin::pinLoadedDrivers()
{
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void*) -> int
    {
        if (info->dlpi_name != nullptr && std::strstr (info->dlpi_name, "_dri.so") != nullptr)
            dlopen (info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        // A nonzero return would end the walk early.
        return 0;
    }, nullptr);
}
