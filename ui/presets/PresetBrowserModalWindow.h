#pragma once

#include "ui/presets/PresetBrowserLabels.h"

#include <memory>

namespace ovra
{
/** The overlay over the whole browser that asks for a name (adding or renaming a bank, category or
    preset) or for a confirmation (deleting an entry, replacing a preset). Requests wait on a
    stack: the last one is shown, "YES" carries it out through the browser's operations and "NO"
    drops it, then the one below returns. Replacing is how a preset is saved over an existing one:
    the new state waits in a temporary file beside it, which this window moves over the old file,
    keeping the old file's notes and tags.

    Owned by the browser, which adds it hidden and covers itself with it. Message thread only. */
class PresetBrowserModalWindow : public juce::Component,
                                 public PresetBrowserChildComponentBase,
                                 public juce::Button::Listener
{
public:
    enum ActionType
    {
        Idle = 0,
        Rename,
        Add,
        Delete,
        Replace,
        numActionTypes
    };

    /** One request. newFile is the file a Replace overwrites; oldFile the file that replaces it,
        or the entry a Delete removes. */
    struct Action
    {
        ActionType action = Idle;
        juce::File newFile;
        juce::File oldFile;
        int columnIndex = -1;
        int rowIndex = -1;
    };

    /** A new, unique file beside target for the state that waits to replace it. Unique per save,
        so a file left behind by an earlier save (or placed there) is never taken for the new
        state; hidden, so the browser never lists it. */
    static juce::File createTemporaryFileFor (const juce::File& target);

    /** True for a file createTemporaryFileFor made. */
    static bool isTemporaryFile (const juce::File& file);

    explicit PresetBrowserModalWindow (juce::Component* browser);
    ~PresetBrowserModalWindow() override;

    /** Asks whether oldFile may replace newFile. */
    void confirmReplacement (const juce::File& oldFile, const juce::File& newFile);

    /** Asks whether the entry of the column may be deleted. */
    void confirmDelete (int columnIndex, const juce::File& fileToDelete);

    /** Asks for a name, starting from text (put into the name field without notification). */
    void addActionToStack (ActionType action, const juce::String& text, int columnIndex, int rowIndex);

    /** Shows the last request, or hides the window when none waits. */
    void refreshModalWindow();

    /** The last request's title ("Rename ", "Add new ", "Delete ", "Replace ", then the column's
        word) and text; empty while idle. */
    juce::String getTitleText() const;
    juce::String getMessageText() const;

    /** The request on top of the stack; an Idle one when the stack is empty. */
    Action getCurrentAction() const;
    int getNumPendingActions() const noexcept { return stack.size(); }

    void buttonClicked (juce::Button* b) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void update() override;

    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    BetterLabel& getInputLabel() noexcept { return *inputLabel; }

    /** A typed name that may become a file or folder name inside the column's folder
        (UserPresetFiles::checkName). Anything else counts as no name. */
    static juce::String sanitiseEnteredName (const juce::String& typedName);

private:
    /** Moves oldFile over newFile (whose notes and tags it keeps); a failed move leaves newFile as
        it was and is reported. */
    void replacePreset (const Action& a);

    // Declared first so that it outlives the buttons that draw with it.
    std::unique_ptr<juce::LookAndFeel> alertLookAndFeel;
    juce::TextButton okButton { "YES" };
    juce::TextButton cancelButton { "NO" };
    juce::Array<Action> stack;
    std::unique_ptr<BetterLabel> inputLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserModalWindow)
};
} // namespace ovra
