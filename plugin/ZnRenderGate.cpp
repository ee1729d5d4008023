#include "plugin/ZnRenderGate.h"

#include <chrono>

void ZnRenderGate::close()
{
    closures.fetch_add (1, std::memory_order_seq_cst);
    // Either the block saw the closure and stays out, or it is inside and
    // leaves within one block: this wait is bounded by a block's length.
    const auto self = std::this_thread::get_id();
    for (;;)
    {
        const auto holder = inside.load (std::memory_order_seq_cst);
        if (holder == std::thread::id() || holder == self)
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}
