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

} // namespace ovra::PopupMenus
