#include "devtools/playground/TumoPlayground.h"

#include "devtools/playground/CodeTemplates.h"
#include "devtools/playground/OvraJITUnitTest.h"
#include "devtools/playground/TestDocumentRun.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace tumo
{
namespace jit
{

namespace
{
juce::Font playgroundCodeFont (float height)
{
    return ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::SourceCodeProRegular, height);
}

void setPlaygroundViewColours (juce::CodeEditorComponent& c, juce::Colour background, juce::Colour lineNumberBackground)
{
    c.setColour (juce::CodeEditorComponent::backgroundColourId, background);
    c.setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colours::white);
    c.setColour (juce::CodeEditorComponent::lineNumberBackgroundId, lineNumberBackground);
    c.setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xffbbbbbb));
    c.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
}
} // namespace

TumoPlayground::TumoPlayground (juce::Value codeValue, std::unique_ptr<BufferHandler> bufferHandler)
    : code (codeValue),
      editor (doc, &tokeniser, this, "TumoCode"),
      assembly (assemblyDoc, &assemblyTokeniser),
      console (consoleDoc, &consoleTokeniser)
{
    for (auto id : { "ConstantFolding", "DeadCodeElimination", "Inlining", "BinaryOpOptimisation" })
        memory.addOptimizationPass (juce::Identifier (id));

    if (bufferHandler == nullptr)
        bufferHandler = std::make_unique<PlaygroundBufferHandler>();

    memory.setBufferHandler (std::move (bufferHandler));
    memory.getBreakpointHandler().enabled = true;
    memory.addDebugHandler (this);

    testFolder = OvraJITUnitTest::getTestFolder();

    setName ("TUMO Editor");
    setLookAndFeel (&laf);
    addAndMakeVisible (editor);
    addAndMakeVisible (console);

    // The table takes the height of its rows in the panel column; its holder (the values of a
    // paused run) comes with the run thread.
    watchTable.setFitToContent (true);

    editor.setFont (playgroundCodeFont (18.0f));
    setPlaygroundViewColours (editor, juce::Colour (0xcc38383a), juce::Colour (0x33ffffff));
    editor.setOpaque (false);

    const auto text = code.toString();
    doc.replaceAllContent (text.isNotEmpty() ? text : makeCodeTemplate (testMode));
    doc.clearUndoHistory();

    setPlaygroundViewColours (assembly, juce::Colours::transparentBlack, juce::Colours::transparentBlack);
    assembly.setFont (playgroundCodeFont (14.0f));
    assembly.setReadOnly (true);
    assemblyDoc.replaceAllContent ("; no assembly generated");

    setPlaygroundViewColours (console, juce::Colour (0x22000000), juce::Colour (0xff555555));
    console.setFont (playgroundCodeFont (14.0f));
    console.setReadOnly (true);
    console.setLineNumbersShown (false);

    juce::CodeEditorComponent::ColourScheme scheme;
    scheme.set ("Error", juce::Colour (0xffff8888));
    scheme.set ("Comment", juce::Colour (0xff88cc88));
    scheme.set ("Keyword", juce::Colour (0xffbbbbff));
    scheme.set ("Operator", juce::Colour (0xffbbbbbb));
    scheme.set ("Identifier", juce::Colour (0xffdddddd));
    scheme.set ("Integer", juce::Colour (0xffffbbbb));
    scheme.set ("Float", juce::Colour (0xffffbbbb));
    scheme.set ("String", juce::Colour (0xffff0000));
    scheme.set ("Bracket", juce::Colour (0xffdddddd));
    scheme.set ("Punctuation", juce::Colour (0xffbbbbbb));
    scheme.set ("Preprocessor Text", juce::Colour (0xffbbbb88));
    editor.setColourScheme (scheme);

    resultLabel.setFont (playgroundCodeFont (14.0f));
    resultLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xff444444));
    resultLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    resultLabel.setEditable (false);

    for (auto* box : { &graph.testSignal, &graph.channelMode, &graph.bufferSize, &graph.processing })
        box->addListener (this);

    panels = { &infoPanel, &watchTable, &parameterList, &graph, &assembly, &console };
    strips = { &infoSpacer, &tableSpacer, &parameterSpacer, &graphSpacer, &assemblySpacer, &consoleSpacer };
    toggles = { &infoButton, &tableButton, &parameterButton, &graphButton, &assemblyButton, &consoleButton };

    addAndMakeVisible (graph);
    addAndMakeVisible (assembly);
    addAndMakeVisible (resultLabel);
    addAndMakeVisible (infoPanel);

    for (auto* b : { &tableButton, &assemblyButton, &graphButton, &consoleButton, &parameterButton, &compileButton,
                     &resumeButton, &infoButton })
    {
        addAndMakeVisible (b);
        b->setLookAndFeel (&blaf);
    }

    for (auto* s : strips)
        addAndMakeVisible (s);

    addAndMakeVisible (parameterList);
    addAndMakeVisible (watchTable);

    memory.getBreakpointHandler().addListener (this);

    for (int i = 0; i < PlaygroundLayout::numPanels; ++i)
    {
        const auto p = (Panel) i;
        panels[p]->setVisible (false);
        strips[p]->setVisible (false);
        toggles[p]->setClickingTogglesState (true);
        toggles[p]->onClick = [this, p] { setPanelVisible (p, toggles[p]->getToggleState()); };
    }

    compileButton.onClick = [this] { compileDocument(); };

    consoleDoc.addListener (this);
    callbacks.setListener (nullptr);

    compileDocument();

    juce::Component::SafePointer<ovra::JavascriptCodeEditor> e (&editor);
    juce::MessageManager::callAsync ([e]
                                     {
                                         if (e != nullptr)
                                         {
                                             e->moveCaretToTop (false);
                                             if (e->isShowing())
                                                 e->grabKeyboardFocus();
                                         }
                                     });
}

TumoPlayground::~TumoPlayground()
{
    memory.getBreakpointHandler().removeListener (this);
    consoleDoc.removeListener (this);

    // The opener's value gets the text even when it was never compiled.
    code.setValue (doc.getAllContent());

    for (auto* b : { &tableButton, &assemblyButton, &graphButton, &consoleButton, &parameterButton, &compileButton,
                     &resumeButton, &infoButton })
        b->setLookAndFeel (nullptr);

    setLookAndFeel (nullptr);
}

void TumoPlayground::setPanelVisible (Panel p, bool shouldBeVisible)
{
    toggles[p]->setToggleState (shouldBeVisible, juce::dontSendNotification);
    panels[p]->setVisible (shouldBeVisible);
    strips[p]->setVisible (shouldBeVisible);
    resized();
}

void TumoPlayground::compileDocument()
{
    if (testMode)
        compileTestDocument();
    else
        compileCallbacks();
}

void TumoPlayground::compileTestDocument()
{
    const auto outcome = runTestDocument (memory, doc.getAllContent(), testFolder, saveTestOnCompile, this);
    assemblyDoc.replaceAllContent (outcome.assembly);
    resultLabel.setText (outcome.message, juce::dontSendNotification);
}

void TumoPlayground::compileCallbacks()
{
    auto& bp = memory.getBreakpointHandler();

    if (! bp.canRunNow())
    {
        bp.abort();
        bp.shouldAbort();
    }

    code.setValue (doc.getAllContent());
    consoleDoc.replaceAllContent ({});

    Compiler compiler (memory);
    compiler.setDebugHandler (this);
    auto compiled = compiler.compileJitObject (doc.getAllContent());
    const auto error = compiler.getLastError();

    if (error.isNotEmpty())
    {
        // The callbacks of the last good compile stay in place.
        resultLabel.setText (error, juce::dontSendNotification);
        graph.getInternalGraph().setBuffer (testBuffer);
        resized();
        return;
    }

    callbacks.obj = compiled;
    callbacks.setupCallbacks();
    assemblyDoc.replaceAllContent (compiler.getAssemblyCode());
    rebuild();
    resized();

    // Until the run thread drives the test signal, the program is prepared here once, so what
    // its prepare and reset print reaches the console.
    callbacks.prepare (44100.0, 512, 2);
    resultLabel.setText ("Compiled OK", juce::dontSendNotification);
}

void TumoPlayground::logMessage (const juce::String& text)
{
    consoleDoc.insertText (consoleDoc.getNumCharacters(), text);
    consoleDoc.clearUndoHistory();
}

void TumoPlayground::codeDocumentTextInserted (const juce::String&, int)
{
    console.scrollToLine (juce::jmax (0, consoleDoc.getNumLines() - console.getNumLinesOnScreen()));
}

bool TumoPlayground::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::F5Key)
    {
        saveTestOnCompile = key.getModifiers().isShiftDown();
        compileButton.triggerClick();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::F10Key)
    {
        resumeButton.triggerClick();
        return true;
    }

    return false;
}

void TumoPlayground::comboBoxChanged (juce::ComboBox*)
{
    // A run over the chosen test signal comes with the run thread.
}

void TumoPlayground::resized()
{
    std::array<bool, PlaygroundLayout::numPanels> visible {};
    std::array<int, PlaygroundLayout::numPanels> heights {};

    for (int i = 0; i < PlaygroundLayout::numPanels; ++i)
    {
        visible[i] = panels[i]->isVisible();
        heights[i] = panels[i]->getHeight();
    }

    const auto l = PlaygroundLayout::compute (getWidth(), getHeight(), visible, heights);

    editor.setBounds (l.editor);
    resultLabel.setBounds (l.resultLabel);
    compileButton.setBounds (l.compileButton);
    resumeButton.setBounds (l.resumeButton);

    for (int i = 0; i < PlaygroundLayout::numPanels; ++i)
    {
        toggles[i]->setBounds (l.toggleButtons[i]);

        if (visible[i])
        {
            strips[i]->setBounds (l.strips[i]);
            panels[i]->setBounds (l.panels[i]);
        }
    }
}

juce::Path TumoPlayground::createLogoPath()
{
    // A rounded badge with a "T" cut out of it.
    juce::Path p;
    p.addRoundedRectangle (0.0f, 0.0f, 40.0f, 32.0f, 6.0f);
    juce::Path t;
    t.addRectangle (8.0f, 6.0f, 24.0f, 5.0f);
    t.addRectangle (17.5f, 11.0f, 5.0f, 16.0f);
    p.addPath (t);
    p.setUsingNonZeroWinding (false);
    return p;
}

void TumoPlayground::paint (juce::Graphics& g)
{
    if (logo.isEmpty())
        logo = createLogoPath();

    const auto area = juce::Rectangle<float> (10.0f, 0.0f, 50.0f, 32.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x7f));
    g.fillPath (logo, logo.getTransformToScaleToFit (area, true));
}

} // namespace jit
} // namespace tumo
