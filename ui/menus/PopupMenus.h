#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ovra
{

/** The one seam the widgets' context menus go through. Without a handler the real menu opens
    (asynchronously beside its component with show, synchronously with choose); tests and headless
    hosts install a Handler that picks an item instead, and can look at the menu it was offered
    (texts, ids, ticks). Message thread only. */
namespace PopupMenus
{
class Handler
{
public:
    virtual ~Handler() = default;

    /** The id of the chosen item, or 0 to dismiss the menu. */
    virtual int chooseItem (const juce::PopupMenu& menu, juce::Component* target) = 0;

    /** The same for a menu placed by the caller (choosePlaced): where it would open and how wide
        it would be at least. By default the placement is ignored. */
    virtual int choosePlacedItem (const juce::PopupMenu& menu, juce::Component* target,
                                  const juce::PopupMenu::Options& placement)
    {
        juce::ignoreUnused (placement);
        return chooseItem (menu, target);
    }
};

/** Installs a handler for the whole process (nullptr: real menus again). */
void setHandler (Handler* newHandler) noexcept;
Handler* getHandler() noexcept;

/** Installs a handler for one scope and puts the previous one back. */
struct ScopedHandler
{
    explicit ScopedHandler (Handler& h) noexcept : previous (getHandler()) { setHandler (&h); }
    ~ScopedHandler() { setHandler (previous); }

    Handler* previous;
};

/** Shows the menu beside target and calls onChosen with the chosen id (0 when dismissed). With a
    handler the choice is made and passed on at once; without one it comes later, and not at all
    when target has gone meanwhile. */
void show (const juce::PopupMenu& menu, juce::Component* target, std::function<void (int)> onChosen);

/** show, with the menu opening at a point of target (in its coordinates; the mouse's place of a
    click) rather than below the whole of target, which for a tall component lies far from the
    pointer or outside the window. */
void showAt (const juce::PopupMenu& menu, juce::Component& target, juce::Point<int> position, std::function<void (int)> onChosen);

/** Shows the menu at the mouse and waits for the choice (a modal loop on the message thread);
    the chosen id, 0 when dismissed. With a handler the handler chooses at once. Off the message
    thread, without a handler, no menu opens and the answer is 0. The caller must expect that
    anything, itself included, may have been deleted while the menu was open. */
int choose (const juce::PopupMenu& menu, juce::Component* target);

/** The same with the menu placed by the options (a target component or screen area, a minimum
    width); target is the component that asks. */
int choosePlaced (const juce::PopupMenu& menu, juce::Component* target, const juce::PopupMenu::Options& placement);
} // namespace PopupMenus

} // namespace ovra
