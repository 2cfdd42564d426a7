#pragma once

#include "vq_core/main/MainController.h"
#include "vq_core/midi/MidiProcessor.h"
#include "vq_core/tree/ProcessorIterator.h"

namespace ovra
{
/** The choices of a data component's "processorId": the ids of the tree's processors that hold
    data of the kind (each T in order), offered only to components of a MIDI script processor. */
template <class... T>
juce::StringArray getProcessorIdChoices (Processor* owner)
{
    juce::StringArray ids;

    if (dynamic_cast<MidiProcessor*> (owner) == nullptr)
        return ids;

    auto* mc = owner->getMainController();
    auto* root = mc != nullptr ? mc->getTreeRoot() : nullptr;

    auto addAll = [&ids, root] (auto* typeTag)
    {
        Processor::Iterator<std::remove_pointer_t<decltype (typeTag)>> it (root);

        while (auto* found = it.getNextProcessor())
            if (auto* asProcessor = dynamic_cast<Processor*> (found))
                ids.add (asProcessor->getId());
    };

    (addAll ((T*) nullptr), ...);
    return ids;
}
} // namespace ovra
