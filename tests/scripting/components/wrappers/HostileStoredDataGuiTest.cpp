// Stored data a preset, a host state or a script can carry, shown in a real window: counts far
// beyond what a widget can show, values that are not finite and sizes no layout can hold. Each
// case must leave the message thread running (a message posted after the interface is shown runs
// within the wait), the counts held and the widgets painting; a PNG of each case goes to
// build/screenshots/. The packs and tables also arrive in a ".kvx" file loaded through the
// user-preset handler, as a user's preset folder holds them.
#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"

#include "frontend/presets/UserPresetFiles.h"
#include "frontend/presets/UserPresetHandler.h"
#include "scripting/components/ScriptFloatingTile.h"
#include "tests/support/MessageLoop.h"
#include "ui/floating_tiles/FloatingTileContainer.h"
#include "ui/widgets/SliderPack.h"
#include "ui/widgets/TableEditor.h"

#include <cmath>
#include <functional>

namespace HostileStoredDataGuiTest
{
using namespace ovra;
using namespace ovra::test;
using SP = ScriptingApi::Content::ScriptSliderPack;
using ST = ScriptingApi::Content::ScriptTable;

juce::String floatsAsBase64 (int count, const std::function<float (int)>& valueAt)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < count; ++i)
        out.writeFloat (valueAt (i));
    return out.getMemoryBlock().toBase64Encoding();
}

/** Restores one component from a stored tree whose "data" is the given text, as a preset or a
    host state restores it. */
void restoreData (ScriptingApi::Content::ScriptComponent& c, const juce::String& data)
{
    auto state = c.exportAsValueTree();
    state.setProperty ("data", data, nullptr);
    c.restoreFromValueTree (state);
}

/** True when a message posted now runs while the loop is pumped. */
bool messageThreadRuns()
{
    auto ran = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([ran] { ran->store (true); });
    return pumpUntil ([ran] { return ran->load(); });
}

/** How many pixels of the image differ from its first pixel: a widget that paints its bars, its
    curve or its tiles draws more than one colour. */
int paintedPixels (const juce::Image& image)
{
    int n = 0;
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            n += image.getPixelAt (x, y) != first ? 1 : 0;
    return n;
}

struct Case
{
    const char* name;
    const char* script;
    std::function<void (ShownInterface&)> feed; ///< what arrives after onInit (a state, a preset's data)
    std::function<void (ShownInterface&)> check; ///< the counts held
};

const juce::String pack = "const var S = Content.addSliderPack(\"S\", 10, 10);\nS.set(\"width\", 280); S.set(\"height\", 180);\n";
const juce::String table = "const var T = Content.addTable(\"T\", 10, 10);\nT.set(\"width\", 280); T.set(\"height\", 180);\n";
const juce::String tile = "const var F = Content.addFloatingTile(\"F\", 0, 0);\nF.set(\"width\", 300); F.set(\"height\", 200);\n";

void packHeld (ShownInterface& t)
{
    auto* s = t.component<SP> (0);
    auto* widget = t.control<SliderPack> (0);
    ASSERT_NE (widget, nullptr);
    EXPECT_LE (s->getNumSliders(), 128);
    EXPECT_EQ (widget->getNumSliders(), s->getNumSliders());

    for (int i = 0; i < s->getNumSliders(); ++i)
        ASSERT_TRUE (std::isfinite (s->getSliderValueAt (i))) << i;
}

void tableHeld (ShownInterface& t)
{
    auto* st = t.component<ST> (0);
    auto* editor = t.control<TableEditor> (0);
    ASSERT_NE (editor, nullptr);
    EXPECT_GE (st->getTable()->getNumCurvePoints(), 2) << "the ends stay, so the table can be edited";
    EXPECT_LE (st->getTable()->getNumCurvePoints(), st->getTable()->getTableSize());
    EXPECT_EQ (editor->getNumDragPoints(), st->getTable()->getNumCurvePoints());

    for (const auto& p : st->getTable()->getCurvePoints())
        ASSERT_TRUE (p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f) << p.x << ", " << p.y;
}

TEST (HostileStoredData, EachCaseKeepsTheMessageThreadRunningHoldsItsCountsAndPaints)
{
    const float nan = NAN;

    const Case cases[] = {
        // In onInit (the end of the compile restores what the pack held before), and afterwards.
        { "pack-script-100000000-sliders", "S.set(\"sliderAmount\", 100000000);\n",
          [] (ShownInterface& t)
          {
              ASSERT_TRUE (t.run ("S.set(\"sliderAmount\", 100000000);\nS.setAllValues(0.6);\n").wasOk());
              EXPECT_EQ (t.component<SP> (0)->getNumSliders(), 128);
          },
          packHeld },
        { "pack-state-300000-values-with-infinities", "",
          [] (ShownInterface& t) { restoreData (*t.component<SP> (0), floatsAsBase64 (300000, [] (int i) { return i % 2 ? INFINITY : 0.5f; })); },
          packHeld },
        { "pack-script-setValue-nan-and-300-entries", "",
          [] (ShownInterface& t)
          {
              ASSERT_TRUE (t.run ("var a = []; for (i = 0; i < 300; i++) a[i] = (i % 10) / 10; a[3] = Math.log(-1);\nS.setValue(a);\n").wasOk());
              EXPECT_EQ (t.component<SP> (0)->getNumSliders(), 128);
          },
          packHeld },
        { "table-state-16000-points", "",
          [] (ShownInterface& t) { restoreData (*t.component<ST> (0), floatsAsBase64 (3 * 16000, [] (int i) { return (float) (i % 7) / 7.0f; })); },
          tableHeld },
        { "table-state-nan-and-1e30", "",
          [nan] (ShownInterface& t)
          {
              const float v[] = { 0, 0, 0.5f, 0.5f, nan, 0.5f, 1, 1e30f, 0.5f };
              restoreData (*t.component<ST> (0), floatsAsBase64 (9, [&v] (int i) { return v[i]; }));
          },
          tableHeld },
        { "table-state-1e30-held", "",
          [] (ShownInterface& t)
          {
              const float v[] = { -1e30f, 0.2f, 0.5f, 0.5f, 1e30f, 0.3f, 1e30f, 0.7f, 0.5f };
              restoreData (*t.component<ST> (0), floatsAsBase64 (9, [&v] (int i) { return v[i]; }));
          },
          tableHeld },
        { "table-state-one-point", "",
          [] (ShownInterface& t) { restoreData (*t.component<ST> (0), floatsAsBase64 (3, [] (int) { return 0.5f; })); }, tableHeld },
        { "tile-layout-size-1e10",
          "F.setContentData({\"Type\": \"VerticalTile\", \"Content\": [{\"Type\": \"Spacer\", \"LayoutData\": {\"Size\": 1e10}}, "
          "{\"Type\": \"Spacer\", \"LayoutData\": {\"Size\": -1e30, \"MinSize\": 1e12}}]});\n",
          {},
          [] (ShownInterface& t)
          {
              auto* panel = t.cc->getControl (0);
              ASSERT_NE (panel, nullptr);

              // Every tile below the panel gets a size a component can have.
              std::function<void (juce::Component&)> visit = [&visit] (juce::Component& c)
              {
                  EXPECT_TRUE (c.getWidth() >= 0 && c.getWidth() <= 16384 && c.getHeight() >= 0 && c.getHeight() <= 16384)
                      << c.getName() << ": " << c.getBounds().toString();
                  for (auto* child : c.getChildren())
                      visit (*child);
              };
              visit (*panel);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& script = juce::String (c.name).startsWith ("pack") ? pack : juce::String (c.name).startsWith ("table") ? table : tile;
        ShownInterface t (script + c.script, false);

        if (c.feed)
            c.feed (t);

        t.show();
        t.tick();
        EXPECT_TRUE (messageThreadRuns()) << "a posted message did not run";

        c.check (t);

        const auto image = t.cc->createComponentSnapshot (t.cc->getLocalBounds());
        EXPECT_GT (paintedPixels (image), 50) << "the widget paints";
        EXPECT_TRUE (t.window->saveScreenshot (screenshotFile (juce::String ("hostile-") + c.name)));
    }
}
struct PresetCase
{
    const char* name;
    const char* control; ///< the id the stored text replaces the "data" of
    std::function<juce::String()> data;
    std::function<void (ShownInterface&)> check;
};

TEST (HostileStoredData, APresetFileLoadedThroughTheUserPresetHandlerHoldsItsCountsAndPaints)
{
    const float nan = NAN;

    const PresetCase cases[] = {
        { "preset-pack-300000-values-with-infinities", "S",
          [] { return floatsAsBase64 (300000, [] (int i) { return i % 3 == 0 ? -INFINITY : i % 3 == 1 ? INFINITY : 0.5f; }); },
          [] (ShownInterface& t)
          {
              packHeld (t);
              EXPECT_EQ (t.component<SP> (0)->getNumSliders(), 128);
              EXPECT_FLOAT_EQ ((float) t.component<SP> (0)->getSliderValueAt (2), 0.5f);
          } },
        { "preset-pack-does-not-decode", "S", [] { return juce::String ("2147483647.AB"); },
          [] (ShownInterface& t)
          {
              packHeld (t);
              EXPECT_EQ (t.component<SP> (0)->getNumSliders(), 16) << "the pack keeps what it held";
          } },
        { "preset-table-200000-points", "T", [] { return floatsAsBase64 (3 * 200000, [] (int i) { return (float) (i % 7) / 7.0f; }); },
          tableHeld },
        { "preset-table-nan-and-1e30", "T",
          [nan]
          {
              const float v[] = { 0, 0, 0.5f, 0.5f, nan, 0.5f, 1, 1e30f, 0.5f };
              return floatsAsBase64 (9, [&v] (int i) { return v[i]; });
          },
          tableHeld },
        { "preset-table-one-point", "T", [] { return floatsAsBase64 (3, [] (int) { return 0.5f; }); }, tableHeld },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const bool isPack = juce::String (c.control) == "S";
        ShownInterface t (isPack ? pack : table, false);

        // The interface's own preset, written as a file of the user's preset folder with the
        // control's stored text replaced.
        auto preset = createUserPresetData (t.mc.root.get());
        ASSERT_TRUE (preset.isValid());
        auto control = preset.getChildWithName ("Content").getChildWithProperty ("id", c.control);
        ASSERT_TRUE (control.isValid()) << preset.toXmlString();
        control.setProperty ("data", c.data(), nullptr);

        const auto file = MainController::UserPresetHandler::getUserPresetRoot().getChildFile (juce::String (c.name) + ".kvx");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (UserPresetFiles::replaceFileWithText (file, UserPresetFiles::createDocument (preset)).wasOk());

        auto& handler = t.mc.getUserPresetHandler();
        const int applied = handler.getNumPresetsApplied();
        loadUserPreset (t.mc.root.get(), file);
        ASSERT_TRUE (pumpUntil ([&] { return handler.getNumPresetsApplied() > applied; })) << "the preset was not applied";
        EXPECT_EQ (handler.getCurrentlyLoadedFile(), file);

        t.show();
        t.tick();
        EXPECT_TRUE (messageThreadRuns()) << "a posted message did not run";

        c.check (t);

        const auto image = t.cc->createComponentSnapshot (t.cc->getLocalBounds());
        EXPECT_GT (paintedPixels (image), 50) << "the widget paints";
        EXPECT_TRUE (t.window->saveScreenshot (screenshotFile (juce::String ("hostile-") + c.name)));
    }
}
} // namespace HostileStoredDataGuiTest
