#pragma once

#include <functional>

/** The one road of the riff editor's alert sound. The framework's own beep
    writes "\a" to standard output on Linux, which a host's console must not
    see, so the default sound here is silent apart from being counted; a
    test or a host integration may install another player. Message thread. */
struct ZnAlertSound
{
    /** Plays the alert (counts it, then calls the installed player). */
    static void play();
    /** Alerts played since the process started. */
    static int count() noexcept;
    /** Replaces the player (an empty function: count only). */
    static void setPlayer (std::function<void()> player);
};
