#pragma once

#include "vq_core/threading/Dispatchable.h"

namespace ovra
{
class MainController;

/** What deferred tree work, the kill-state machine and the performance probe need of a processor.
    The processor base derives from it; the root chain also answers the three voice operations,
    which other processors leave at their defaults. Deferred work holds it by weak reference (it is
    a Dispatchable), so work for a deleted processor is skipped.

    The voice operations are called on the audio thread only. */
class SuspendableProcessor : public Dispatchable
{
public:
    ~SuspendableProcessor() override = default;

    /** The main controller the processor belongs to. */
    virtual MainController* getMainController() const noexcept = 0;

    /** True once the processor has been handed over for deletion: queued work for it must not run. */
    virtual bool isPendingDeletion() const noexcept { return false; }

    /** True while the processor belongs to a tree that the audio thread renders. */
    virtual bool isOnAir() const noexcept { return false; }

    /** The sample rate and block size the processor was prepared for (-1 before). */
    virtual double getSampleRate() const noexcept { return -1.0; }
    virtual int getLargestBlockSize() const noexcept { return -1; }

    /** Root chain only, audio thread: whether a voice still sounds or an effect tail is left. */
    virtual bool isRenderingNeeded() const noexcept { return false; }

    /** Root chain only, audio thread: fades every voice out. */
    virtual void killAllVoices() noexcept {}

    /** Root chain only, audio thread: resets every voice at once. */
    virtual void resetAllVoices() noexcept {}
};
} // namespace ovra
