#pragma once

#include <juce_core/juce_core.h>

/** Stand-in for the riff model, reduced to the fields that the parameter
    list sets on its edited riff. Message thread. */
class ZnRiff
{
public:
    juce::String path_;
    juce::String name_;
    bool saved_ = false;
    juce::String author_;
    int category_ = 0;
    int measures_ = 0;
    int timeSignature_ = 0;
    int quantize_ = 0;
    int tempo_ = 0;
    int key_ = 0;
    int type_ = 0;
    int rating_ = 0;
    juce::String chord_;
};
