#include "vq_core/main/GlobalLookAndFeelHolder.h"

#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/DefaultLookAndFeel.h"
#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"
#include "vq_core/main/MainController.h"

#include <set>

namespace ovra
{
namespace
{
/** Top-down, so that a child that only inherits the old look-and-feel from its parent sees the new
    one once the parent has it and is left alone. A component told of its new look-and-feel may
    add or remove children: each level is copied first and re-checked. */
void handOver (juce::Component& c, juce::LookAndFeel& old, juce::LookAndFeel& replacement)
{
    if (&c.getLookAndFeel() == &old)
        c.setLookAndFeel (&replacement);

    juce::Array<juce::Component::SafePointer<juce::Component>> children;
    for (auto* child : c.getChildren())
        children.add (child);

    for (auto& child : children)
        if (child != nullptr)
            handOver (*child, old, replacement);
}
} // namespace

GlobalLookAndFeelHolder::GlobalLookAndFeelHolder (MainController& m)
    : mc (m), lookAndFeel (std::make_unique<GlobalOvraLookAndFeel>())
{
}

GlobalLookAndFeelHolder::~GlobalLookAndFeelHolder()
{
    cancelPendingUpdate();
}

void GlobalLookAndFeelHolder::giveTo (juce::Component& c)
{
    if (&c.getLookAndFeel() != lookAndFeel.get())
        c.setLookAndFeel (lookAndFeel.get());

    setDefaultColours (c, false);

    // Dead and repeated entries go whenever the list has doubled since the last time.
    if (components.size() >= pruneThreshold)
    {
        forgetDeadComponents();
        pruneThreshold = juce::jmax (64, 2 * components.size());
    }

    components.add (&c);
}

void GlobalLookAndFeelHolder::forgetDeadComponents()
{
    // A component given the look-and-feel again (on every refresh of its owner, say) is kept once.
    std::set<juce::Component*> seen;
    components.removeIf ([&seen] (auto& c) { return c == nullptr || ! seen.insert (c.getComponent()).second; });
}

void GlobalLookAndFeelHolder::scriptLookAndFeelChanged()
{
    ++requestedGeneration;

    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        cancelPendingUpdate();
        update();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void GlobalLookAndFeelHolder::handleAsyncUpdate() { update(); }

void GlobalLookAndFeelHolder::update()
{
    const auto generation = requestedGeneration.load();

    if (generation == appliedGeneration)
        return;

    appliedGeneration = generation;

    if (mc.getCurrentScriptLookAndFeel() != nullptr)
    {
        // Without the scripting layer's creator nothing scripted can be made: the global
        // look-and-feel stays what it is.
        if (auto replacement = createScriptedLookAndFeel (mc))
            replace (std::move (replacement), true);
    }
    else if (scripted)
    {
        replace (std::make_unique<GlobalOvraLookAndFeel>(), false);
    }
}

void GlobalLookAndFeelHolder::replace (std::unique_ptr<juce::LookAndFeel> replacement, bool isScriptedNow)
{
    auto old = std::move (lookAndFeel);
    lookAndFeel = std::move (replacement);
    scripted = isScriptedNow;

    // Every hierarchy that may hold the old look-and-feel, once: those of the components it was
    // given to, and the windows on the desktop (a component may have been handed it directly).
    forgetDeadComponents();
    std::set<juce::Component*> roots;

    for (auto& c : components)
        roots.insert (c->getTopLevelComponent());

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i))
            roots.insert (c);

    juce::Array<juce::Component::SafePointer<juce::Component>> safeRoots;
    for (auto* r : roots)
        safeRoots.add (r);

    for (auto& r : safeRoots)
        if (r != nullptr)
            handOver (*r, *old, *lookAndFeel);

    old.reset();
}
} // namespace ovra
