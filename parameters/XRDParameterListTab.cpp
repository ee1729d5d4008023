#include "parameters/LocalParameters.h"

#include "engine/ZnPluginExtAPI.h"
#include "tab/ZnTabPlayer.h"

// The tab player's parameters (ids 40..45, 337..339), after the value was
// stored. Any thread: the player hands its changes over through the
// instrument's clock gate itself.

void XRDParameterList::doSetTabParameter (int id, float value)
{
    const bool on = value > 0.5f;
    const bool live = preparedState_.load() == 1 && ! loading_.load();
    auto store = [this] (int paramId, float stored)
    {
        if (auto* param = getParam (paramId))
            param->setValueAsFloat (stored);
    };

    switch (id)
    {
        case ZnTabPlayer::pSync:
            if (tabPlayer_ != nullptr)
                tabPlayer_->setSync (on);
            return;
        case ZnTabPlayer::pTabPlay:
        {
            if (tabPlayer_ == nullptr)
            {
                store (id, (float) offValueOf (id));
                return;
            }
            bool playing = tabPlayer_->isPlaying();
            if (live)
                playing = tabPlayer_->setPlay (on);
            store (id, playing ? 1.0f : (float) offValueOf (id));
            return;
        }
        case ZnTabPlayer::pPlayback:
            if (on && live && api_ != nullptr)
                api_->setParameterFromAudio (ZnTabPlayer::pSync, 1.0f);
            return;
        case ZnTabPlayer::pTrack:
            if (tabPlayer_ != nullptr)
                store (id, (float) tabPlayer_->selectTrack ((int) value));
            return;
        default:
            return;   // 41..45: read by the player while it plays
    }
}
