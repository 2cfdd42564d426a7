/*
 * Searches the tree from the root chain for the script processor marked as front;
 * registerApiObjects clears that mark, so the answer can change with a compile.
 */
#include "scripting/processors/FrontInterface.h"

#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/tree/ProcessorIterator.h"

namespace ovra
{
JavascriptMidiProcessor* findFrontInterfaceProcessor (MainController& mc)
{
    auto* chain = mc.getMainSynthChain();

    if (chain == nullptr)
        return nullptr;

    Processor::Iterator<JavascriptMidiProcessor> it (chain);

    while (auto* jp = it.getNextProcessor())
        if (jp->isFront())
            return jp;

    return nullptr;
}
} // namespace ovra
