/*
 * Counts each alert before calling the installed player, if there is one.
 */
#include "editor/ZnAlertSound.h"

namespace
{
int alerts = 0;
std::function<void()>& player()
{
    // Constructed on first use, so static initialisation order cannot matter.
    static std::function<void()> p;
    return p;
}
} // namespace

void ZnAlertSound::play()
{
    ++alerts;
    if (player())
        player()();
}

int ZnAlertSound::count() noexcept { return alerts; }

void ZnAlertSound::setPlayer (std::function<void()> p) { player() = std::move (p); }
