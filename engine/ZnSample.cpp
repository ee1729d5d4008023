/*
 * Keeps a sample's file users and its share of the pool's memory count in step.
 */
#include "engine/ZnSample.h"

#include "engine/ZnSamplePool.h"

ZnSample::~ZnSample()
{
    // The exchange takes the count and zeroes it in one step.
    ZnSamplePool::addMemory (-countedBytes.exchange (0));
}

void ZnSample::openFileIfNeeded()
{
    if (! wavFile.isValid || wavFile.file == nullptr)
        return;
    wavFile.file->addUser();
}

void ZnSample::closeFileIfNeeded()
{
    if (wavFile.file != nullptr)
        wavFile.file->releaseUser();
}

void ZnSample::countMemory (int64_t bytes) noexcept
{
    countedBytes += bytes;
    ZnSamplePool::addMemory (bytes);
}
