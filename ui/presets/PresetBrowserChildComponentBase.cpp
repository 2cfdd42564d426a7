#include "ui/presets/PresetBrowserChildComponentBase.h"

namespace ovra
{
PresetBrowserChildComponentBase::PresetBrowserChildComponentBase (juce::Component* b) : browser (b) {}

PresetBrowserLookAndFeelMethods& PresetBrowserChildComponentBase::getPresetBrowserLookAndFeel()
{
    auto* b = browser.getComponent();

    if (b != nullptr)
    {
        if (auto* methods = dynamic_cast<PresetBrowserLookAndFeelMethods*> (&b->getLookAndFeel()))
            return *methods;

        if (auto* owner = dynamic_cast<DefaultLookAndFeelOwner*> (b))
            return owner->getDefaultPresetBrowserLookAndFeel();
    }

    // A component painted without its browser is a fault of the caller; draw with the defaults
    // rather than crash. Never destroyed, so that no font outlives the typeface cache.
    jassertfalse;
    static auto* fallback = new PresetBrowserLookAndFeelMethods();
    return *fallback;
}
} // namespace ovra
