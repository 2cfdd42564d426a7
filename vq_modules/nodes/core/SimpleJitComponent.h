#pragma once

#include "nodegraph/nodes/OvraDspBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vennet::core
{
class simple_jit;

/** The editor of a "simple_jit" node: a one-line field for its expression, compiled on Return,
    over a background that tells the last result: white before the first compilation, green after
    a success, red with the compiler's message below the field after a failure. Holds the object
    weakly (the node may go while its display is shown). Message thread only. */
class SimpleJitComponent : public juce::Component,
                           public juce::TextEditor::Listener
{
public:
    static constexpr int defaultWidth = 384;
    static constexpr int defaultHeight = 32;
    static constexpr int editorHeight = 24;
    static constexpr int messageHeight = 26;

    explicit SimpleJitComponent (simple_jit* object);
    ~SimpleJitComponent() override;

    /** The background for the object's last compile result. */
    juce::Colour getBackgroundColour() const;

    /** The compiler's message after a failed compilation, else "". */
    juce::String getMessage() const;

    juce::TextEditor& getEditor() noexcept { return expressionEditor; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor& e) override;

private:
    simple_jit* getObject() const;

    juce::TextEditor expressionEditor;
    juce::WeakReference<OvraDspBase> jitObject;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleJitComponent)
};
} // namespace vennet::core
