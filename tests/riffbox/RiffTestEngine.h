#pragma once

#include "tests/PlayerRecordingEngine.h"

/** The riff player's tests record control messages in the basic form,
    "frame ctrl t.. s.. f.. v..". */
using RiffTestEngine = PlayerRecordingEngine;
