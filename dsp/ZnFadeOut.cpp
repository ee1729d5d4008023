/*
 * Stores the falling gain table, sized to the base's length.
 */
#include "dsp/ZnFadeOut.h"

ZnFadeOut::ZnFadeOut (float timeSeconds, float sampleRate, int curve) : ZnFade (timeSeconds, sampleRate, curve)
{
    // The base constructor could not dispatch to this override.
    rebuildTables();
}

void ZnFadeOut::rebuildTables()
{
    fadeOut_.resize ((size_t) length_);
    fillTable (fadeOut_.data(), length_, false);
}
