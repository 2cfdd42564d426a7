/*
 * Routes every menu request either to the installed handler or to a real JUCE menu. show and
 * showAt meet in showWithOptions, which hands the result to a callback, while choose and
 * choosePlaced return it and share showModal. Each path asks getHandler first, so a handler takes
 * effect from the next request on.
 */
#include "ui/menus/PopupMenus.h"

#include <atomic>
#include <optional>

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

namespace
{
void showWithOptions (const juce::PopupMenu& menu, juce::Component* target, std::function<void (int)> onChosen,
                      std::optional<juce::Point<int>> position)
{
    // A handler gets no position, and onChosen has already run when show returns.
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

    // The area is one pixel in screen coordinates: a point that maps to (40, 60) gives the corners
    // (40, 60) and (41, 61).
    if (target != nullptr && position.has_value())
        options = options.withTargetScreenArea ({ target->localPointToGlobal (*position), juce::Point<int> (1, 1) + target->localPointToGlobal (*position) });

    juce::PopupMenu m (menu);
    // hadTarget tells a target deleted while the menu was open from a null one passed in; only the
    // first drops the result.
    m.showMenuAsync (options, [safeTarget, hadTarget = target != nullptr, onChosen] (int result)
    {
        if (hadTarget && safeTarget == nullptr)
            return;

        if (onChosen)
            onChosen (result);
    });
}
} // namespace

void show (const juce::PopupMenu& menu, juce::Component* target, std::function<void (int)> onChosen)
{
    showWithOptions (menu, target, std::move (onChosen), std::nullopt);
}

void showAt (const juce::PopupMenu& menu, juce::Component& target, juce::Point<int> position, std::function<void (int)> onChosen)
{
    showWithOptions (menu, &target, std::move (onChosen), position);
}

namespace
{
int showModal (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    // 0 is also the answer for a dismissed menu, so callers cannot tell the two apart.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return 0;

   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::PopupMenu m (menu);
    return m.showMenu (options);
   #else
    juce::ignoreUnused (menu, options);
    return 0;
   #endif
}
} // namespace

int choose (const juce::PopupMenu& menu, juce::Component* target)
{
    if (auto* h = getHandler())
        return h->chooseItem (menu, target);

    return showModal (menu, juce::PopupMenu::Options());
}

int choosePlaced (const juce::PopupMenu& menu, juce::Component* target, const juce::PopupMenu::Options& placement)
{
    if (auto* h = getHandler())
        return h->choosePlacedItem (menu, target, placement);

    return showModal (menu, placement);
}

} // namespace ovra::PopupMenus
