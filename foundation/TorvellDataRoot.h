#pragma once

#include <juce_core/juce_core.h>

/** The folder that holds every data folder of the product (the maker folder
    "Olvar Sound" lies directly beneath it).

    Chosen in this order: the environment variable TORVELL_DATA_ROOT, then
    XDG_DATA_HOME, then ~/.local/share. The answer is not cached, so a tool can
    set the environment before the first instance is built; the application
    info reads it once, when it is made.
*/
juce::String torvellDataRoot();
