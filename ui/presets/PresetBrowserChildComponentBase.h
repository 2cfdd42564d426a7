#pragma once

#include "ui/look_and_feel/PresetBrowserLookAndFeel.h"

namespace ovra
{
/** The mix-in of every component of the preset browser: a weak reference to the browser that owns the
    component and the look-and-feel methods to draw with. Message thread only. */
class PresetBrowserChildComponentBase
{
public:
    /** What the browser gives its components: its own default look-and-feel, used when the look-and-feel
        that applies to it has no browser drawing. The browser implements it. */
    class DefaultLookAndFeelOwner
    {
    public:
        virtual ~DefaultLookAndFeelOwner() = default;
        virtual DefaultPresetBrowserLookAndFeel& getDefaultPresetBrowserLookAndFeel() = 0;
    };

    explicit PresetBrowserChildComponentBase (juce::Component* browser);
    virtual ~PresetBrowserChildComponentBase() = default;

    /** The methods of the look-and-feel that applies to the browser (set on it or a parent, else
        the application's default) when it has them, otherwise the browser's default member. The
        browser must exist. */
    PresetBrowserLookAndFeelMethods& getPresetBrowserLookAndFeel();

    /** Re-applies the look-and-feel's colours and font; the browser calls it on all its components
        after it changed them. */
    virtual void update() = 0;

    /** The browser, null once it is gone. */
    juce::Component* getBrowser() const noexcept { return browser.getComponent(); }

private:
    juce::Component::SafePointer<juce::Component> browser;
};
} // namespace ovra
