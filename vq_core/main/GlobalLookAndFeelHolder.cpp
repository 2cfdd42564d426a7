#include "vq_core/main/GlobalLookAndFeelHolder.h"

#include "vq_core/main/MainController.h"
#include "vq_core/util/DesktopWindows.h"

#include <atomic>
#include <set>

namespace ovra
{
namespace
{
struct InstalledLook
{
    std::atomic<decltype (GlobalLookAndFeelHolder::InterfaceLook::createDefault)> createDefault { nullptr };
    std::atomic<decltype (GlobalLookAndFeelHolder::InterfaceLook::createScripted)> createScripted { nullptr };
    std::atomic<decltype (GlobalLookAndFeelHolder::InterfaceLook::giveDefaultColours)> giveDefaultColours { nullptr };
};

InstalledLook& getInstalledLook() noexcept
{
    static InstalledLook look;
    return look;
}

std::unique_ptr<juce::LookAndFeel> createDefaultGlobalLookAndFeel()
{
    if (auto create = getInstalledLook().createDefault.load())
        return create();

    return std::make_unique<juce::LookAndFeel_V4>();
}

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

GlobalLookAndFeelHolder::InterfaceLook GlobalLookAndFeelHolder::setInterfaceLook (const InterfaceLook& look) noexcept
{
    auto& installed = getInstalledLook();
    InterfaceLook before;
    before.createDefault = installed.createDefault.exchange (look.createDefault);
    before.createScripted = installed.createScripted.exchange (look.createScripted);
    before.giveDefaultColours = installed.giveDefaultColours.exchange (look.giveDefaultColours);
    return before;
}

GlobalLookAndFeelHolder::GlobalLookAndFeelHolder (MainController& m)
    : mc (m), lookAndFeel (createDefaultGlobalLookAndFeel())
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

    if (auto giveColours = getInstalledLook().giveDefaultColours.load())
        giveColours (c);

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
        if (auto createScripted = getInstalledLook().createScripted.load())
            if (auto replacement = createScripted (mc))
                replace (std::move (replacement), true);
    }
    else if (scripted)
    {
        replace (createDefaultGlobalLookAndFeel(), false);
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

    // A script that sets its look-and-feel in a render without a display (an offline bounce)
    // comes here too: the desktop's windows are asked for only where there can be some.
    for (auto* c : DesktopWindows::list())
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
