#pragma once

// A tree with three MPE modulators, one of each modulation mode (gain and pitch on the sine
// synth, pan on a gain effect's balance chain), the first two connected to the MPE state; the MPE
// panel over it; and a menu handler that picks an item by its text and keeps what it was offered.

#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "ui/floating_tiles/panels/MPEPanel.h"
#include "ui/menus/PopupMenus.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_modules/effects/GainEffect.h"
#include "vq_modules/modulators/envelopes/MPEModulator.h"

#include <gtest/gtest.h>

namespace ovra::test
{
using MPEStateData = MidiControllerAutomationHandler::MPEData;
using MPERow = MPEPanel::Model::Row;
using MPELastRow = MPEPanel::Model::LastRow;

/** Chooses the item whose text is wanted (0 when there is none) and records every menu. */
struct MenuChooser : public PopupMenus::Handler
{
    struct Item
    {
        int id;
        juce::String text;
        bool enabled, ticked;
    };

    int chooseItem (const juce::PopupMenu& menu, juce::Component*) override
    {
        items.clear();
        int chosen = 0;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                continue;

            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });

            if (item.text == wanted)
                chosen = item.itemID;
        }

        ++numMenus;
        return chosen;
    }

    const Item* find (const juce::String& text) const
    {
        for (auto& i : items)
            if (i.text == text)
                return &i;

        return nullptr;
    }

    juce::String wanted;
    std::vector<Item> items;
    int numMenus = 0;
};

/** A press on a component with the given raw modifier flags. */
inline juce::MouseEvent pressOn (juce::Component& c, int flags = juce::ModifierKeys::leftButtonModifier)
{
    const juce::Point<float> at (5.0f, 5.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (flags), 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, at, now, 1, false);
}

struct MPETree : public ::testing::Test
{
    MPETree()
    {
        gain = new MPEModulator (&mc, "GainMPE", 8, Modulation::Mode::Gain);
        pitch = new MPEModulator (&mc, "PitchMPE", 8, Modulation::Mode::Pitch);
        pan = new MPEModulator (&mc, "StereoPanMPE", 8, Modulation::Mode::Additive);

        mc.synth->getGainModulatorChain()->getHandler()->add (gain, nullptr);
        mc.synth->getPitchModulatorChain()->getHandler()->add (pitch, nullptr);

        auto* fx = new GainEffect (&mc, "Gain");
        mc.synth->getEffectChain()->getHandler()->add (fx, nullptr);
        panChain = dynamic_cast<ModulatorChain*> (fx->getChildProcessor (GainEffect::BalanceChain));
        panChain->getHandler()->add (pan, nullptr);

        data().addConnection (gain);
        data().addConnection (pitch);
        root.setBounds (0, 0, 900, 600);
    }

    ~MPETree() override { data().reset(); }

    MPEStateData& data() { return mc.getMacroManager().getMidiControlAutomationHandler()->getMPEData(); }

    MPEPanel& build (const juce::String& json = R"({"Type": "MPEPanel"})") { return buildPanel<MPEPanel> (root, json); }

    /** Switches MPE on as another part of the engine would, and lets the panel follow. */
    void switchOn (MPEPanel& panel)
    {
        data().setMpeMode (true);
        panel.getNotifier().timerCallback();
        ASSERT_TRUE (panel.getSwitch().getToggleState());
    }

    MPERow* rowOf (MPEPanel& panel, int row)
    {
        return dynamic_cast<MPERow*> (panel.getList().getComponentForRowNumber (row));
    }

    /** A click on a row as the list box gets it (the row itself lets clicks through). */
    void clickRow (MPEPanel& panel, int row, int flags = juce::ModifierKeys::leftButtonModifier)
    {
        auto* rowComponent = panel.getList().getComponentForRowNumber (row)->getParentComponent();
        ASSERT_NE (rowComponent, nullptr);
        rowComponent->mouseDown (pressOn (*rowComponent, flags));
        rowComponent->mouseUp (pressOn (*rowComponent, flags));
    }

    ScopedHome home;
    AudioTestController mc;
    FloatingTile root { &mc, nullptr };
    MPEModulator* gain = nullptr;
    MPEModulator* pitch = nullptr;
    MPEModulator* pan = nullptr;
    ModulatorChain* panChain = nullptr;
};
} // namespace ovra::test
