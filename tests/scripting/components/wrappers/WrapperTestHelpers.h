#pragma once

// A real interface script shown by a content component in a window: the controls the wrappers
// made, the script's onControl recording into the probe, and the update dispatcher ticked by hand.

#include "tests/scripting/api/ScriptApiTestHelpers.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"

#include "scripting/components/controls/VqSlider.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "scripting/components/wrappers/SliderWrapper.h"
#include "ui/floating_tiles/FloatingTile.h"

namespace ovra::test
{
/** Writes an image a person can look at into the screenshots folder. */
inline void writePng (const juce::Image& image, const juce::String& name)
{
    auto file = screenshotFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

struct ShownInterface : public ApiScriptTree
{
    static constexpr int width = 300, height = 200;

    static juce::String recordingOnControl() { return "function onControl(number, value)\n{\n\tProbe.record(value);\n}\n"; }

    explicit ShownInterface (const juce::String& onInit, bool showNow = true)
    {
        recompile (onInit);

        if (showNow)
            show();
    }

    ~ShownInterface()
    {
        window.reset();
        cc.reset();
    }

    void recompile (const juce::String& onInit)
    {
        const auto o = compile ("Content.makeFrontInterface(" + juce::String (width) + ", " + juce::String (height) + ");\n" + onInit,
                                recordingOnControl());
        EXPECT_TRUE (o.result.wasOk()) << o.result.getErrorMessage();
    }

    /** A content component of the interface's size in a window (inside parent when given). */
    void show (juce::Component* parent = nullptr)
    {
        cc = std::make_unique<ScriptContentComponent> (p);
        cc->setBounds (0, 0, width, height);

        if (parent != nullptr)
            parent->addAndMakeVisible (*cc);
        else
            window = std::make_unique<ScopedWindow> (*cc, width, height);
    }

    /** Delivers what the dispatcher collected (property changes, value messages). */
    void tick() { p->getContent()->getUpdateDispatcher()->timerCallback(); }

    VqSlider* slider (int index) const { return dynamic_cast<VqSlider*> (cc->getControl (index)); }

    /** The control or wrapper at the index as the type asked for (null when it is another). */
    template <typename ControlType>
    ControlType* control (int index) const
    {
        return dynamic_cast<ControlType*> (cc->getControl (index));
    }

    template <typename WrapperType>
    WrapperType* wrapper (int index) const
    {
        return dynamic_cast<WrapperType*> (cc->getWrapper (index));
    }

    /** The script component at the index as the type asked for. */
    template <typename ComponentType>
    ComponentType* component (int index) const
    {
        return dynamic_cast<ComponentType*> (p->getContent()->getComponent (index));
    }

    ScriptCreatedComponentWrappers::SliderWrapper* sliderWrapper (int index) const
    {
        return dynamic_cast<ScriptCreatedComponentWrappers::SliderWrapper*> (cc->getWrapper (index));
    }

    /** Pumps the message loop until the probe holds n records (or the wait for something
        expected has passed). */
    bool waitForRecords (int n)
    {
        return ovra::test::pumpUntil ([this, n] { return p->probe.size() >= n; });
    }

    std::unique_ptr<ScriptContentComponent> cc;
    std::unique_ptr<ScopedWindow> window;
};

/** The interface inside a floating tile, as the interface panel will hold it. */
struct TiledInterface : public ShownInterface
{
    explicit TiledInterface (const juce::String& onInit) : ShownInterface (onInit, false)
    {
        tile = std::make_unique<FloatingTile> (&mc, nullptr);
        tile->setSize (width, height);
        show (tile.get());
        tileWindow = std::make_unique<ScopedWindow> (*tile, width, height);
    }

    ~TiledInterface()
    {
        tileWindow.reset();
        cc.reset();
        tile.reset();
    }

    std::unique_ptr<FloatingTile> tile;
    std::unique_ptr<ScopedWindow> tileWindow;
};
} // namespace ovra::test
