#pragma once

#include "vq_core/processor/Processor.h"
#include "vq_core/processor/ProcessorNotifications.h"

namespace ovra
{

/** Every processor of class T below a root (the root included), depth first, parent before
    children, internal chains before a chain's children. The snapshot is taken under the main
    controller's iterator lock when the iterator is built; processors added later are not visited
    and processors deleted meanwhile are skipped, so the iterator may outlive the tree.

    Build it on any thread but the audio thread; getNextProcessor takes no lock. */
template <class T>
class Processor::Iterator
{
public:
    explicit Iterator (const Processor* root)
    {
        if (root == nullptr)
            return;

        ProcessorNotifications::ScopedIteratorLock lock (root->getMainController());
        collect (const_cast<Processor*> (root));
    }

    /** The next live processor of class T, or nullptr at the end. */
    T* getNextProcessor()
    {
        while (position < snapshot.size())
        {
            auto* p = snapshot.getReference (position++).get();

            if (auto* typed = dynamic_cast<T*> (p))
                return typed;
        }

        return nullptr;
    }

    int getNumProcessors() const noexcept { return snapshot.size(); }

private:
    void collect (Processor* p)
    {
        if (p == nullptr)
            return;

        if (dynamic_cast<T*> (p) != nullptr)
            snapshot.add (p);

        for (int i = 0; i < p->getNumChildProcessors(); ++i)
            collect (p->getChildProcessor (i));
    }

    int position = 0;
    juce::Array<juce::WeakReference<Processor>> snapshot;

    JUCE_DECLARE_NON_COPYABLE (Iterator)
};

} // namespace ovra
