#pragma once

#include "SampleDbFixture.h"
#include "engine/ZnAudioModule.h"
#include "engine/ZnDSHelper.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnSamplePool.h"
#include "foundation/ZnUtility.h"

#include <memory>
#include <vector>

/** An engine root with a voice pool of its own, a sample library of its own
    and a streaming registry of its own. With a manual registry no thread
    runs: a test serves refills with pump() exactly when it wants them. */
struct VoiceEngine : ZnInstrument
{
    VoiceEngine (bool streaming, int framesPerHalf, int voiceLimit = 64, bool threaded = false,
                 ZnDSHelper* shared = nullptr)
        : ZnInstrument (2, false, framesPerHalf, nullptr), registry (threaded)
    {
        ZnUtility::initPowerOf2();
        dsHelper = shared != nullptr ? shared : &registry;
        diskStreaming = streaming;
        maxVoices = voiceLimit;
        setDbName ("T");
        audioModule.samplePool = &pool;
        audioModule.reInitVoices();
        dsHelper->addInst (this);
    }

    ~VoiceEngine() override
    {
        dsHelper->removeInst (this);
        audioModule.destroyVoices();
    }

    /** One engine frame of every sounding voice, summed. */
    void renderFrame (float& left, float& right)
    {
        left = right = 0.0f;
        for (auto* voice : module->activeVoices)
        {
            float l = 0.0f, r = 0.0f;
            if (voice->processFrame (&l, &r))
            {
                left += l;
                right += r;
            }
        }
        module->removeInactiveVoices();
    }

    /** A streaming pass on this thread. */
    int pump() { return dsHelper->runOnePass(); }

    static ZnCtrlMsg noteOn (int group, int note, int velocity = 127)
    {
        ZnCtrlMsg m;
        m.type = ZnCtrlMsg::noteOn;
        m.ext.articulation = group;
        m.ext.note = note;
        m.ext.velocity = velocity;
        m.ext.followsPitchBend = true;
        return m;
    }

    static ZnCtrlMsg withType (ZnCtrlMsg m, int type)
    {
        m.type = type;
        return m;
    }

    ZnDSHelper registry;
    ZnSamplePool pool;
    ZnAudioModule* const module = &audioModule;
};
