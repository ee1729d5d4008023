#include "engine/ZnClockGate.h"

#include "engine/ZnClockCommandTarget.h"

void ZnClockGate::apply (const ZnClockCommand& command)
{
    if (command.target != nullptr)
        command.target->applyClockCommand (command);
}

void ZnClockGate::runQueued() noexcept
{
    ZnClockCommand command;
    while (queue.pop (command))
        apply (command);
}

bool ZnClockGate::run (const ZnClockCommand& command)
{
    {
        const Scope scope (*this);
        if (scope.held())
        {
            apply (command);
            return true;
        }
    }
    {
        const std::lock_guard<std::mutex> guard (producers);
        if (! queue.push (command))
        {
            dropped.fetch_add (1, std::memory_order_relaxed);
            return false;
        }
    }
    // The holder may have left between the try and the push: then nobody
    // would run the command until the next block.
    if (tryEnterBetweenBlocks())
    {
        runQueued();
        leave();
    }
    return true;
}
