#include "ui/menus/PopupMenus.h"

#include <atomic>

namespace ovra::PopupMenus
{

namespace
{
std::atomic<Handler*> handler { nullptr };
}

void setHandler (Handler* newHandler) noexcept
{
    handler.store (newHandler);
}

Handler* getHandler() noexcept
{
    return handler.load();
}

void show (const juce::PopupMenu& menu, juce::Component* target, std::function<void (int)> onChosen)
{
    if (auto* h = getHandler())
    {
        const int result = h->chooseItem (menu, target);

        if (onChosen)
            onChosen (result);

        return;
    }

    juce::Component::SafePointer<juce::Component> safeTarget (target);
    auto options = juce::PopupMenu::Options();

    if (target != nullptr)
        options = options.withTargetComponent (target);

    juce::PopupMenu m (menu);
    m.showMenuAsync (options, [safeTarget, hadTarget = target != nullptr, onChosen] (int result)
    {
        if (hadTarget && safeTarget == nullptr)
            return;

        if (onChosen)
            onChosen (result);
    });
}

int choose (const juce::PopupMenu& menu, juce::Component* target)
{
    if (auto* h = getHandler())
        return h->chooseItem (menu, target);

    if (! juce::MessageManager::existsAndIsCurrentThread())
        return 0;

   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::PopupMenu m (menu);
    return m.showMenu (juce::PopupMenu::Options());
   #else
    return 0;
   #endif
}

} // namespace ovra::PopupMenus
