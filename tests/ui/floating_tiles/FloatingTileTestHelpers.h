#pragma once

// A main controller for tiles, its console, and the small panels the tile tests place: a plain
// panel under any id and a container that stacks its tiles (the concrete containers live
// elsewhere), registered for an id only while a test runs.

#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "ui/floating_tiles/FloatingTileContainer.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

namespace ovra::test
{
/** A panel that answers to the id it was registered for. */
template <const char* panelId>
struct NamedTestPanel : public juce::Component,
                        public FloatingTileContent
{
    explicit NamedTestPanel (FloatingTile* parent) : FloatingTileContent (parent) {}
    static juce::Identifier getPanelId() { return panelId; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
};

/** A container that lays its tiles out top to bottom in equal parts. */
template <const char* panelId, FloatingTile::ParentType tileParentType = FloatingTile::InHorizontalTile>
struct TileTestContainer : public juce::Component,
                       public FloatingTileContainer
{
    explicit TileTestContainer (FloatingTile* parent) : FloatingTileContainer (parent) {}
    ~TileTestContainer() override { clear(); }

    static juce::Identifier getPanelId() { return panelId; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    FloatingTile::ParentType getParentTypeOfTiles() const override { return tileParentType; }
    juce::Rectangle<int> getContainerBounds() const override { return getLocalBounds(); }

    void componentAdded (FloatingTile* tile, int) override { addAndMakeVisible (tile); }

    void componentRemoved (FloatingTile* tile) override { removeChildComponent (tile); }

    void resized() override
    {
        const int n = getNumComponents();

        for (int i = 0; i < n; ++i)
            getComponent (i)->setBounds (0, getHeight() * i / n, getWidth(), getHeight() / n);
    }
};

/** Registers a create function for an id while it lives, and puts back what was there. */
struct ScopedPanelType
{
    ScopedPanelType (const juce::Identifier& panelId, FloatingTileContent::Factory::CreateFunction f)
        : id (panelId), previous (FloatingTileContent::Factory::setCreateFunction (panelId, f))
    {
    }

    ~ScopedPanelType() { FloatingTileContent::Factory::setCreateFunction (id, previous); }

    juce::Identifier id;
    FloatingTileContent::Factory::CreateFunction previous;
};

inline constexpr char horizontalTileId[] = "HorizontalTile";
inline constexpr char tabsId[] = "Tabs";
inline constexpr char keyboardId[] = "Keyboard";

using HorizontalTestContainer = TileTestContainer<horizontalTileId>;
using TabsTestContainer = TileTestContainer<tabsId, FloatingTile::InTabs>;
using KeyboardTestPanel = NamedTestPanel<keyboardId>;

/** A main controller without a tree and its console. */
struct TileFixture : public ::testing::Test
{
    juce::StringArray takeConsoleMessages()
    {
        juce::StringArray texts;
        MainController::CodeHandler::ConsoleMessage m;

        while (mc.getConsoleHandler().popMessage (m))
            texts.add (m.text);

        return texts;
    }

    /** The one console line expected since the last call: it holds every fragment. */
    void expectConsoleLine (std::initializer_list<const char*> fragments, const juce::String& context)
    {
        const auto lines = takeConsoleMessages();
        ASSERT_EQ (lines.size(), 1) << context << ": " << lines.joinIntoString (" | ");

        for (auto* f : fragments)
            EXPECT_TRUE (lines[0].contains (f)) << context << ": " << lines[0];
    }

    template <class PanelClass>
    static FloatingTileContent::Factory::CreateFunction creator()
    {
        return &FloatingTileContent::Factory::createPanel<PanelClass>;
    }

    ScopedHome home;
    AudioTestController mc { false };
};

/** Answers the modal questions of a test and records them ("title|text|type", names as
    "name:title|text"). */
struct RecordedAnswers : public ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int type) override
    {
        asked.add ("message:" + title + "|" + text + "|" + juce::String (type));
    }

    bool askYesNo (const juce::String& title, const juce::String& text, int type) override
    {
        asked.add (title + "|" + text + "|" + juce::String (type));
        return yes;
    }

    juce::String askForName (const juce::String& title, const juce::String& text, const juce::String&) override
    {
        asked.add ("name:" + title + "|" + text);
        return name;
    }

    bool yes = false;
    juce::String name;
    juce::StringArray asked;
};

/** The JSON text of a value on one line. */
inline juce::String jsonText (const juce::var& v)
{
    return juce::JSON::toString (v, true);
}
} // namespace ovra::test
