// The language's editor window through its component API: test-mode compiles and their verdicts,
// the save question on Shift+F5, callback-mode compiles (listing, console output, a failed compile
// keeping the last callbacks), the panel layout and the text written back on close.

#include "devtools/playground/CodeTemplates.h"
#include "devtools/editor/AutoCompleteList.h"
#include "devtools/playground/TumoPlayground.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/RealXEvents.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/XInput.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

namespace TumoPlaygroundGuiTest
{
using namespace tumo::jit;
using Panel = PlaygroundLayout::Panel;

struct Answers : ovra::ModalDialogs::Handler
{
    void showMessage (const juce::String&, const juce::String&, int) override {}
    bool askYesNo (const juce::String& title, const juce::String&, int) override
    {
        asked.add (title);
        return false;
    }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }
    juce::StringArray asked;
};

void setText (TumoPlayground& p, const juce::String& text) { p.getDocument().replaceAllContent (text); }

/** Waits for the verdict of the test run that follows the count of results given (test runs go
    to the run thread). */
bool waitForVerdict (TumoPlayground& p, int before)
{
    return ovra::test::pumpUntil ([&] { return p.getNumTestResults() > before; }, 10000);
}

juce::String block (const juce::String& lines) { return "/*\nBEGIN_TEST_DATA\n" + lines + "\nEND_TEST_DATA\n*/\n"; }

TEST (TumoPlayground, TestModeVerdictsAndTheTextWrittenBackOnClose)
{
    juce::Value value;
    juce::String lastText;

    {
        TumoPlayground p (value);
        p.setSize (1280, 800);
        ovra::test::ScopedWindow window (p, 1280, 800);

        EXPECT_EQ (p.getName(), "TUMO Editor");
        EXPECT_EQ (p.getDocument().getAllContent(), makeCodeTemplate (true));
        ASSERT_TRUE (waitForVerdict (p, 0));
        EXPECT_EQ (p.getResultText(), "Test passed OK");
        EXPECT_TRUE (p.getAssemblyDocument().getAllContent().isNotEmpty());

        p.setPanelVisible (Panel::Console, true);
        p.setPanelVisible (Panel::Assembly, true);
        ovra::test::ScopedWindow::pump (50);
        EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile ("TumoPlayground")));

        setText (p, "int main(int input) { return input; }\n");
        p.compileDocument();
        ASSERT_TRUE (waitForVerdict (p, 1));
        EXPECT_TRUE (p.getResultText().contains ("Can't find metadata")) << p.getResultText();

        // edited after the last compile: closing still hands this text over
        lastText = block ("f: main\nret: int\nargs: int\ninput: 1\noutput: 1") + "int main(int x) { return x; }\n";
        setText (p, lastText);
    }

    EXPECT_EQ (value.toString(), lastText);
}

TEST (TumoPlayground, ShiftF5AsksBeforeReplacingATestFileAndF5DoesNot)
{
    ovra::test::ScopedTempDir tmp;
    Answers answers;
    ovra::ModalDialogs::ScopedHandler scoped (answers);

    const auto target = tmp.dir.getChildFile ("kept.h");
    ASSERT_TRUE (target.replaceWithText ("older"));

    juce::Value value (block ("f: main\nret: int\nargs: int\ninput: 3\noutput: 3\nfilename: kept") + "int main(int x) { return x; }\n");
    TumoPlayground p (value);
    p.testFolder = tmp.dir;

    // the keys click Compile, whose click arrives through the message loop
    ASSERT_TRUE (waitForVerdict (p, 0));
    setText (p, p.getDocument().getAllContent().replace ("output: 3", "output: 4"));
    EXPECT_TRUE (p.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
    ASSERT_TRUE (waitForVerdict (p, 1));
    EXPECT_TRUE (answers.asked.isEmpty());
    EXPECT_NE (p.getResultText(), "Test passed OK");

    setText (p, p.getDocument().getAllContent().replace ("output: 4", "output: 3"));
    EXPECT_TRUE (p.keyPressed (juce::KeyPress (juce::KeyPress::F5Key, juce::ModifierKeys::shiftModifier, 0)));
    ASSERT_TRUE (waitForVerdict (p, 2));
    EXPECT_EQ (answers.asked, juce::StringArray ("Replace test file"));
    EXPECT_EQ (target.loadFileAsString(), "older");
    EXPECT_EQ (p.getResultText(), "Test passed OK");

    EXPECT_TRUE (p.keyPressed (juce::KeyPress (juce::KeyPress::F10Key)));
    EXPECT_FALSE (p.keyPressed (juce::KeyPress ('a')));
}

TEST (TumoPlayground, ATestsMainRunsOnTheRunThreadWhereABreakpointWaitsForResume)
{
    juce::Value value (block ("f: main\nret: int\nargs: int\ninput: 4\noutput: 5")
                       + "int main(int x)\n{\n    Console.stop(1);\n    return x + 1;\n}\n");
    TumoPlayground p (value);

    // the window is built and answers while the test waits in its stop
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return p.getPausedLine() > 0; }, 10000)) << p.getResultText();
    EXPECT_EQ (p.getNumTestResults(), 0);
    EXPECT_TRUE (p.getResumeButton().isEnabled());
    EXPECT_FALSE (p.getConsoleDocument().getAllContent().contains ("Breakpoint ignored")) << p.getConsoleDocument().getAllContent();

    p.resume();
    ASSERT_TRUE (waitForVerdict (p, 0));
    EXPECT_EQ (p.getResultText(), "Test passed OK");
}

TEST (TumoPlayground, CallbackModeCompilesKeepsTheLastGoodCallbacksAndPrints)
{
    juce::Value value ("x");
    TumoPlayground p (value);
    p.setSize (1000, 600);
    p.setTestMode (false);

    setText (p, makeCodeTemplate (false));
    p.compileDocument();
    EXPECT_EQ (value.toString(), makeCodeTemplate (false)); // a callback compile writes the value
    EXPECT_TRUE (p.getAssemblyDocument().getAllContent().contains ("; function")) << p.getAssemblyDocument().getAllContent();
    EXPECT_NE (p.getCallbacks().getBestCallback (false), tumo::CallbackCollection::Inactive);
    EXPECT_EQ (p.getProviderBase(), &p.getCallbacks().obj);
    EXPECT_TRUE (p.getCallbacks().obj.isValid());
    const auto goodSample = p.getCallbacks().callbacks[tumo::CallbackCollection::Sample].functionPointer;
    EXPECT_NE (goodSample, nullptr);

    setText (p, "void prepare(double sampleRate, int blockSize, int numChannels)\n{\n    Console.print(1234);\n}\n"
                "float processSample(float input)\n{\n    return input;\n}\n");
    p.compileDocument();

    for (int i = 0; i < 50 && ! p.getConsoleDocument().getAllContent().contains ("1234"); ++i)
        ovra::test::ScopedWindow::pump (20);

    EXPECT_TRUE (p.getConsoleDocument().getAllContent().contains ("1234")) << p.getConsoleDocument().getAllContent();
    const auto printingSample = p.getCallbacks().callbacks[tumo::CallbackCollection::Sample].functionPointer;

    setText (p, "float processSample(float input)\n{\n    return input\n}\n");
    p.compileDocument();
    EXPECT_TRUE (p.getResultText().startsWith ("Line ")) << p.getResultText();
    EXPECT_EQ (p.getCallbacks().callbacks[tumo::CallbackCollection::Sample].functionPointer, printingSample);
}

TEST (TumoPlayground, HoverAndCompletionShowTheCompiledProgramsNames)
{
    juce::Value value;
    TumoPlayground p (value);
    p.setSize (1000, 600);
    p.setTestMode (false);

    setText (p, "void setGain(double v)\n{\n}\nfloat processSample(float input)\n{\n    return input;\n}\n");
    p.compileDocument();
    ASSERT_TRUE (p.getResultText().isEmpty() || ! p.getResultText().startsWith ("Line ")) << p.getResultText();

    auto* provider = p.getProviderBase();
    ASSERT_NE (provider, nullptr);
    EXPECT_EQ (provider->getHoverString ("setGain"), "void setGain: void setGain(double v)");
    EXPECT_TRUE (provider->getHoverString ("processSample").contains ("float processSample(float input)"))
        << provider->getHoverString ("processSample");
    EXPECT_EQ (provider->getHoverString ("unknownName"), "");

    // the completion for "se" offers the program's setter; the language's own entries are there too
    ovra::AutoCompleteList list (18, p.getEditor(), &p, "se");
    juce::StringArray names;

    for (int i = 0; i < list.getNumRows(); ++i)
        names.add (list.getVisibleRow (i)->name);

    EXPECT_TRUE (names.contains ("setGain")) << names.joinIntoString (", ");

    list.rebuildForInput ("");
    names.clear();

    for (int i = 0; i < list.getNumRows(); ++i)
        names.add (list.getVisibleRow (i)->name);

    for (auto* expected : { "processSample", "setGain", "float", "block" })
        EXPECT_TRUE (names.contains (expected)) << expected << " in " << names.joinIntoString (", ");
}

/** Moves the X display's own pointer (XTest) onto a point of a shown component, without a click,
    and lets the message loop deliver the motion. */
void moveRealPointer (juce::Component& c, juce::Point<int> local)
{
    namespace XInput = ovra::testhost::XInput;
    auto* peer = c.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto inPeer = peer->getComponent().getLocalPoint (&c, local);
    XInput::moveTo (XInput::screenOrigin ((juce::uint64) (juce::pointer_sized_int) peer->getNativeHandle()) + inPeer);
    ovra::test::ScopedWindow::pump (60);
}

/** The centre of the text's first character in the editor, found in the document. */
juce::Point<int> centreOfWord (TumoPlayground& p, const juce::String& textBefore, const juce::String& word)
{
    const auto all = p.getDocument().getAllContent();
    const int at = all.indexOf (textBefore + word) + textBefore.length();
    return p.getEditor().getCharacterBounds (juce::CodeDocument::Position (p.getDocument(), at)).getCentre();
}

juce::String waitForHover (TumoPlayground& p, const juce::String& other)
{
    auto& e = p.getEditor();
    ovra::test::pumpUntil ([&] { return e.getHoverText().isNotEmpty() && e.getHoverText() != other; }, 5000);
    return e.getHoverText();
}

TEST (TumoPlayground, ARealPointerAndRealKeysShowTheCompiledProgramsVariablesAndFunctions)
{
    if (! ovra::testhost::XInput::isAvailable())
        GTEST_SKIP() << "no XTest on this display";

    // The editor's own list, whatever factory an earlier test of this program left installed.
    ovra::AutoCompleteList::install();

    juce::Value value ("float gain = 0.5f;\nint count = 3;\n\nvoid setGain(double v)\n{\n    gain = (float)v;\n}\n\n"
                       "float processSample(float input)\n{\n    return input * gain + (float)count;\n}\n");
    TumoPlayground p (value, nullptr, TumoPlayground::StartMode::callbacks);
    ovra::test::ScopedWindow window (p, 1000, 600);
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return p.getNumRunResults() > 0; }, 10000));
    ASSERT_TRUE (p.getResultText().startsWith ("Compiled OK")) << p.getResultText();

    auto& e = p.getEditor();
    const auto bubbleBrightness = [&e] (juce::Rectangle<int> bubble)
    {
        // Left of the centred text, inside the bubble.
        const auto c = e.createComponentSnapshot (e.getLocalBounds()).getPixelAt (bubble.getX() + 4, bubble.getCentreY());
        return std::abs (c.getRed() - c.getBlue()) < 8 ? (int) c.getRed() : -1;
    };

    // Resting on a class variable where the program uses it: its type, name and start value.
    const auto gainInReturn = centreOfWord (p, "input * ", "gain");
    moveRealPointer (e, gainInReturn);
    EXPECT_EQ (waitForHover (p, {}), "float gain: 0.5");
    const auto bubble = e.getHoverBubbleBounds();
    ASSERT_FALSE (bubble.isEmpty());
    EXPECT_GT (bubble.getY(), gainInReturn.y); // below the line the pointer is on
    EXPECT_GT (bubbleBrightness (bubble), 140) << "the light bubble is drawn over the dark editor";
    EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile ("playground-hover-class-variable")));

    // another variable, and a function with its signature, each where the pointer rests next
    moveRealPointer (e, centreOfWord (p, "(float)", "count"));
    EXPECT_EQ (waitForHover (p, "float gain: 0.5"), "int count: 3");
    moveRealPointer (e, centreOfWord (p, "void ", "setGain"));
    EXPECT_EQ (waitForHover (p, "int count: 3"), "void setGain: void setGain(double v)");

    // off every name (the empty line after the declarations): the bubble goes
    moveRealPointer (e, centreOfWord (p, "count = 3;\n", "\n") + juce::Point<int> (200, 0));
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return e.getHoverText().isEmpty(); }, 5000)) << e.getHoverText();

    // Completion through the keyboard: "co" typed at the end of the document, then Escape (which
    // opens the list) offers the program's variable.
    ovra::test::clickOnScreen (e, centreOfWord (p, "count;\n}", "\n") + juce::Point<int> (0, e.getLineHeight()));
    e.moveCaretToEnd (false);
    ASSERT_TRUE (ovra::test::pressRealKey (0x63)); // c
    ASSERT_TRUE (ovra::test::pressRealKey (0x6f)); // o
    ASSERT_TRUE (p.getDocument().getAllContent().endsWith ("co")) << p.getDocument().getAllContent();
    ASSERT_TRUE (ovra::test::pressRealKey (ovra::test::keysym::escape, {}, 200));

    auto* list = dynamic_cast<ovra::AutoCompleteList*> (e.getAutoCompletePopup());
    ASSERT_NE (list, nullptr);
    EXPECT_TRUE (list->isShowing());
    juce::StringArray names;

    for (int i = 0; i < list->getNumRows(); ++i)
        names.add (list->getVisibleRow (i)->name);

    EXPECT_TRUE (names.contains ("count")) << names.joinIntoString (", ");
    EXPECT_FALSE (names.contains ("gain")) << names.joinIntoString (", ");
    EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile ("playground-completion-class-variable")));
}

TEST (TumoPlayground, PanelsTakeTheirPlacesAndStripsFollowThem)
{
    juce::Value value;
    TumoPlayground p (value);
    p.setSize (1200, 700);
    p.resized();

    // no panel: the editor takes the whole middle
    EXPECT_EQ (p.getEditor().getBounds(), juce::Rectangle<int> (0, 28, 1200, 700 - 28 - 24));
    EXPECT_EQ (p.getCompileButton().getBounds(), juce::Rectangle<int> (1200 - 128, 700 - 24, 128, 24));

    p.getToggleButton (Panel::Console).triggerClick();
    ovra::test::ScopedWindow::pump (20);
    p.setPanelVisible (Panel::Assembly, true);

    for (auto panel : { Panel::Console, Panel::Assembly })
    {
        EXPECT_TRUE (p.getPanel (panel)->isVisible());
        EXPECT_TRUE (p.getStrip (panel)->isVisible());
        EXPECT_TRUE (p.getToggleButton (panel).getToggleState());
    }

    const auto middle = 700 - 28 - 24;
    EXPECT_EQ (p.getEditor().getWidth(), 1200 - 480);
    EXPECT_EQ (p.getPanel (Panel::Assembly)->getHeight(), (middle - 40) / 2);
    EXPECT_EQ (p.getPanel (Panel::Console)->getBottom(), 700 - 24);
    EXPECT_FALSE (p.getPanel (Panel::TestSignal)->isVisible());
    EXPECT_FALSE (p.getStrip (Panel::TestSignal)->isVisible());

    p.setPanelVisible (Panel::Console, false);
    EXPECT_FALSE (p.getStrip (Panel::Console)->isVisible());
    EXPECT_EQ (p.getPanel (Panel::Assembly)->getBottom(), 700 - 24);
}

TEST (TumoPlayground, LogoSitsInTheTopLeftCornerAtHalfWhite)
{
    juce::Value value;
    TumoPlayground p (value);
    p.setSize (800, 400);

    juce::Image image (juce::Image::ARGB, 800, 400, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        p.paint (g);
    }

    // the logo is scaled into 10, 0, 50 x 32 keeping its proportions: its badge edge lies left of
    // the centre, outside that box nothing is drawn
    EXPECT_NEAR ((int) image.getPixelAt (18, 28).getRed(), 0x7f, 3);
    EXPECT_EQ (image.getPixelAt (35, 8).getRed(), 0); // the T is cut out of the badge
    EXPECT_EQ (image.getPixelAt (5, 16).getRed(), 0);
    EXPECT_EQ (image.getPixelAt (64, 16).getRed(), 0);
    EXPECT_EQ (image.getPixelAt (30, 40).getRed(), 0);
}

TEST (TumoPlayground, ConsoleKeepsItsLastLineInView)
{
    juce::Value value;
    TumoPlayground p (value);
    p.setSize (1000, 600);
    p.setPanelVisible (Panel::Console, true);

    for (int i = 0; i < 200; ++i)
        p.logMessage ("line " + juce::String (i) + "\n");

    auto& c = p.getConsole();
    EXPECT_EQ (c.getFirstLineOnScreen(), juce::jmax (0, p.getConsoleDocument().getNumLines() - c.getNumLinesOnScreen()));
    EXPECT_GT (c.getFirstLineOnScreen(), 0);
    EXPECT_FALSE (p.getConsoleDocument().getUndoManager().canUndo());
}

} // namespace TumoPlaygroundGuiTest
