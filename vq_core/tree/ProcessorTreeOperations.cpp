#include "vq_core/tree/ProcessorTreeOperations.h"

#include "vq_core/chains/Chain.h"
#include "vq_core/main/MainController.h"

namespace ovra
{
namespace ProcessorTreeOperations
{

namespace
{
Processor* getTreeRoot (const Processor* p)
{
    if (p == nullptr)
        return nullptr;

    if (auto* mc = p->getMainController())
        if (auto* root = dynamic_cast<Processor*> (mc->getMainSynthChain()))
            return root;

    return getRootProcessor (const_cast<Processor*> (p));
}
} // namespace

Processor* getRootProcessor (Processor* p)
{
    while (p != nullptr)
    {
        auto* parent = p->getParentProcessor (false);

        if (parent == nullptr)
            return p;

        p = parent;
    }

    return nullptr;
}

Processor* findProcessorWithId (const Processor* root, const juce::String& id)
{
    Processor::Iterator<Processor> iter (root);

    while (auto* p = iter.getNextProcessor())
        if (p->getId() == id)
            return p;

    return nullptr;
}

Processor* findParentProcessor (Processor* p, bool getParentSynth)
{
    if (p == nullptr)
        return nullptr;

    auto* root = getTreeRoot (p);

    if (p == root)
        return nullptr;

    if (auto* parent = p->getParentProcessor (getParentSynth))
        return parent;

    Processor::Iterator<Processor> iter (root);

    if (! getParentSynth)
    {
        while (auto* candidate = iter.getNextProcessor())
            for (int i = 0; i < candidate->getNumChildProcessors(); ++i)
                if (candidate->getChildProcessor (i) == p)
                    return candidate;

        return nullptr;
    }

    if (! p->isSoundGenerator())
    {
        Processor* lastSynth = nullptr;

        while (auto* candidate = iter.getNextProcessor())
        {
            if (candidate == p)
                return lastSynth;

            if (candidate->isSoundGenerator())
                lastSynth = candidate;
        }

        return nullptr;
    }

    while (auto* candidate = iter.getNextProcessor())
    {
        if (auto* chain = dynamic_cast<Chain*> (candidate))
        {
            if (auto* handler = chain->getHandler())
                for (int i = 0; i < handler->getNumProcessors(); ++i)
                    if (handler->getProcessor (i) == p)
                        return candidate;
        }
    }

    return nullptr;
}

int getParameterIndexForIdentifier (const Processor* p, const juce::Identifier& id)
{
    static const juce::Identifier intensity ("Intensity"), bypass ("Bypass"), enabled ("Enabled");

    if (id == intensity) return -2;
    if (id == bypass)    return -3;
    if (id == enabled)   return -4;

    if (p == nullptr)
        return -1;

    for (int i = 0; i < getNumAttributes (p); ++i)
        if (p->getIdentifierForParameterIndex (i) == id)
            return i;

    return -1;
}

juce::StringArray getAttributeNames (const Processor* p)
{
    juce::StringArray names { "Bypass", "Enabled" };

    if (p == nullptr)
        return names;

    // Modulators add "Intensity" here once the modulator base is part of the build.

    for (int i = 0; i < getNumAttributes (p); ++i)
        names.add (p->getIdentifierForParameterIndex (i).toString());

    return names;
}

juce::StringArray getAllProcessorIds (const Processor* p)
{
    juce::StringArray ids { " " };

    Processor::Iterator<Processor> iter (getTreeRoot (p));

    while (auto* candidate = iter.getNextProcessor())
    {
        if (candidate == p)
            continue;

        if (dynamic_cast<Chain*> (candidate) != nullptr && ! candidate->isSoundGenerator())
            continue;

        ids.add (candidate->getId());
    }

    return ids;
}

} // namespace ProcessorTreeOperations
} // namespace ovra
