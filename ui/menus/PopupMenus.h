#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ovra
{

/** The one seam the widgets' context menus go through. Without a handler the real menu opens
    (asynchronously, beside its component); tests and headless hosts install a Handler that picks
    an item instead, and can look at the menu it was offered (texts, ids, ticks). Message thread
    only. */
namespace PopupMenus
{
class Handler
{
public:
    virtual ~Handler() = default;

    /** The id of the chosen item, or 0 to dismiss the menu. */
    virtual int chooseItem (const juce::PopupMenu& menu, juce::Component* target) = 0;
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
} // namespace PopupMenus

} // namespace ovra
