#pragma once

#include "ui/presets/PresetBrowserChildComponentBase.h"
#include "ui/widgets/NiceLabel.h"

namespace ovra
{
/** The browser's label (search field, notes, the modal window's input), coloured by the browser's
    look-and-feel. */
class BetterLabel : public NiceLabel,
                    public PresetBrowserChildComponentBase
{
public:
    explicit BetterLabel (juce::Component* browser) : PresetBrowserChildComponentBase (browser) {}

    /** Background: the highlight colour with alpha 0x19; font: the look-and-feel's font. */
    void update() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterLabel)
};
} // namespace ovra
