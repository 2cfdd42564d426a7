#pragma once

#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/tree/ProcessorIterator.h"

namespace ovra
{

/** What panels that connect to a processor share. */
struct PanelWithProcessorConnection
{
    /** Appends the ids of every processor of class T below the main synth chain (the root
        first, then depth first in child order) to ids, which is not cleared. The iterator lock
        is held only while the processors are collected; one deleted in between is skipped.
        Any thread but the audio thread. */
    template <class T>
    static void fillModuleList (MainController* mc, juce::StringArray& ids)
    {
        if (mc == nullptr)
            return;

        Processor::Iterator<T> it (mc->getMainSynthChain());

        while (auto* p = it.getNextProcessor())
            ids.add (p->getId());
    }
};

} // namespace ovra
