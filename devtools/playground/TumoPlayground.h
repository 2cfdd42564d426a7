#pragma once

#include "devtools/editor/JavascriptCodeEditor.h"
#include "devtools/editor/ScriptWatchTable.h"
#include "devtools/playground/AssemblyTokeniser.h"
#include "devtools/playground/Graph.h"
#include "devtools/playground/PlaygroundLayout.h"
#include "devtools/playground/PlaygroundParts.h"
#include "jit/compiler/JitObject.h"
#include "jit/compiler/NodeCallbacks.h"
#include "jit/scopes/GlobalScope.h"
#include "ui/look_and_feel/PopupLookAndFeel.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace tumo
{
namespace jit
{

/** The language's editor window ("TUMO Editor"): the code in a coloured editor with completion,
    Compile (button or F5) with the outcome in the result line, and six side panels toggled from
    the top bar. In test mode the document is a test file run once per compile; in callback mode
    it becomes the node callbacks. The text goes back into the shared value when the window
    closes, compiled or not. Message thread only. */
class TumoPlayground : public juce::Component,
                       public juce::ComboBox::Listener,
                       public DebugHandler,
                       public ovra::ApiProviderBase::Holder,
                       public juce::CodeDocument::Listener,
                       public BreakpointHandler::Listener
{
public:
    using Panel = PlaygroundLayout::Panel;

    /** The buffers a playground without a host reads: none registered up front, so a program's
        tables and audio files are made on demand. */
    struct PlaygroundBufferHandler : public BufferHandler
    {
    };

    /** bufferHandler may be null (the playground then makes its own). */
    TumoPlayground (juce::Value codeValue, std::unique_ptr<BufferHandler> bufferHandler = nullptr);
    ~TumoPlayground() override;

    void compileDocument();

    /** Test mode is on from construction; callback mode turns the document into node callbacks. */
    void setTestMode (bool shouldBeTestMode) noexcept { testMode = shouldBeTestMode; }
    bool isTestMode() const noexcept { return testMode; }

    /** Shows or hides a side panel with its strip and toggle, then lays the window out again. */
    void setPanelVisible (Panel p, bool shouldBeVisible);

    void logMessage (const juce::String& text) override;

    // juce::Component
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    // juce::ComboBox::Listener
    void comboBoxChanged (juce::ComboBox*) override;

    // ovra::ApiProviderBase::Holder
    ovra::ApiProviderBase* getProviderBase() override { return &callbacks.obj; }
    juce::ValueTree createApiTree() override { return callbacks.obj.createValueTree(); }

    // juce::CodeDocument::Listener (the console's document)
    void codeDocumentTextInserted (const juce::String&, int) override;
    void codeDocumentTextDeleted (int, int) override {}

    // BreakpointHandler::Listener
    void breakpointWasHit (BreakpointHandler&, bool) override {}

    juce::CodeDocument& getDocument() noexcept { return doc; }
    juce::CodeDocument& getAssemblyDocument() noexcept { return assemblyDoc; }
    juce::CodeDocument& getConsoleDocument() noexcept { return consoleDoc; }
    juce::String getResultText() const { return resultLabel.getText(); }
    GlobalScope& getGlobalScope() noexcept { return memory; }
    CallbackCollection& getCallbacks() noexcept { return callbacks; }
    juce::CodeEditorComponent& getConsole() noexcept { return console; }
    juce::TextButton& getCompileButton() noexcept { return compileButton; }
    juce::Component* getPanel (Panel p) const noexcept { return panels[p]; }
    juce::Component* getStrip (Panel p) const noexcept { return strips[p]; }
    juce::TextButton& getToggleButton (Panel p) noexcept { return *toggles[p]; }
    ovra::JavascriptCodeEditor& getEditor() noexcept { return editor; }

    /** Where test files are read and saved. */
    juce::File testFolder;

    /** The window's logo: a small vector mark of our own. */
    static juce::Path createLogoPath();

private:
    void compileTestDocument();
    void compileCallbacks();

    PlaygroundButtonLaf blaf;
    ovra::PopupLookAndFeel laf;
    juce::Value code;
    juce::CodeDocument doc;
    juce::AudioBuffer<float> testBuffer;
    Graph graph;
    juce::CPlusPlusCodeTokeniser tokeniser;
    GlobalScope memory;
    ovra::JavascriptCodeEditor editor;

    AssemblyTokeniser assemblyTokeniser;
    juce::CodeDocument assemblyDoc;
    juce::CodeEditorComponent assembly;

    bool saveTestOnCompile = false;
    juce::Label resultLabel;

    Compiler::Tokeniser consoleTokeniser;
    juce::CodeDocument consoleDoc;
    juce::CodeEditorComponent console;

    ovra::ScriptWatchTable watchTable;
    juce::Path logo;

    juce::TextButton tableButton { "Table" }, assemblyButton { "Assembly" }, graphButton { "Test signal" },
        consoleButton { "Console" }, parameterButton { "Parameters" }, compileButton { "Compile" },
        resumeButton { "Resume" }, infoButton { "Info" };

    bool testMode = true;

    PanelTitleStrip assemblySpacer { "Assembly" }, infoSpacer { "Info" }, parameterSpacer { "Parameters" },
        tableSpacer { "Variable Table" }, consoleSpacer { "Console" }, graphSpacer { "Test signal" };

    // The parameter knobs and the callback summary come with the run thread; until then their
    // panels hold nothing and ask for no height.
    juce::Component parameterList, infoPanel;

    CallbackCollection callbacks;

    std::array<juce::Component*, PlaygroundLayout::numPanels> panels {};
    std::array<juce::Component*, PlaygroundLayout::numPanels> strips {};
    std::array<juce::TextButton*, PlaygroundLayout::numPanels> toggles {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TumoPlayground)
};

} // namespace jit
} // namespace tumo
