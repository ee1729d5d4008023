/*
 * Runs a filter design on the audio thread while another thread changes its parameters. The writer
 * keeps its own design, `shape_`, for curves and for reading parameters back, and passes each
 * complete set through `pending_`. The audio side fetches from there at the start of a block and
 * alone touches `design_`.
 */
#include "dsp/MITFilter.h"

MITFilter::MITFilter (std::unique_ptr<Dsp::Filter> audioDesign, std::unique_ptr<Dsp::Filter> shape) noexcept
    : RBJFilter (2), design_ (std::move (audioDesign)), shape_ (std::move (shape))
{
}

MITFilter::~MITFilter() = default;

void MITFilter::takePendingParams() noexcept
{
    Dsp::Params params;
    if (design_ != nullptr && pending_.fetch (params))
        design_->assignParams (params);
}

void MITFilter::process (int numSamples, float* const* channels) noexcept
{
    takePendingParams();
    if (design_ != nullptr)
        design_->process (numSamples, channels);
}

void MITFilter::processMono (int numSamples, float* samples) noexcept
{
    takePendingParams();
    if (design_ != nullptr)
        design_->processMono (numSamples, samples);
}

void MITFilter::process (int, const float*, float*, int) noexcept {}

void MITFilter::reset() noexcept
{
    if (design_ != nullptr)
        design_->reset();
}

void MITFilter::calculateMagnitudeResponse (const std::vector<float>& angularFrequencies, std::vector<float>& magnitudesDb) const
{
    magnitudesDb.resize (angularFrequencies.size());
    // Without a shape the result has the right size but no computed values.
    if (shape_ == nullptr)
        return;
    for (size_t i = 0; i < angularFrequencies.size(); ++i)
        magnitudesDb[i] = magnitudeResponse (angularFrequencies[i]);
}

float MITFilter::magnitudeResponse (float angularFrequency) const
{
    if (shape_ == nullptr)
        return -100.0f;
    // The factor is 1 / (2 pi): it turns radians per sample into cycles per sample, so pi becomes
    // 0.5, half the sample rate.
    return magnitudeToDb (std::abs (shape_->response ((double) angularFrequency * 0.15915494)));
}

Dsp::Params MITFilter::defaultParams() const
{
    return shape_ != nullptr ? shape_->defaultParams() : Dsp::Params {};
}

int MITFilter::findParamIndex (int paramId) const
{
    return shape_ != nullptr ? shape_->findParamIndex (paramId) : -1;
}

Dsp::Params MITFilter::currentParams() const
{
    return shape_ != nullptr ? shape_->currentParams() : Dsp::Params {};
}

void MITFilter::assignParams (const Dsp::Params& params) noexcept
{
    // The shape is updated first because `currentParams` reads from it, whether or not the audio
    // thread has fetched the set.
    if (shape_ != nullptr)
        shape_->assignParams (params);
    pending_.publish (params);
}

void MITFilter::setParameter (int paramId, double value) noexcept
{
    const int index = findParamIndex (paramId);
    if (index < 0)
        return;
    // Starting from the last assigned set means two quick changes add up: the second set holds the
    // first change too, so fetching only the newest loses nothing.
    Dsp::Params params = currentParams();
    params[index] = value;
    assignParams (params);
}
