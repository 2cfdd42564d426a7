#pragma once

#include "devtools/editor/JavascriptCodeEditor.h"

#include <functional>

namespace ovra
{
/** The editor's autocomplete list: the provider's entries, the members of the object before the
    last full stop and the API tree's methods, filtered by the typed text, with an info box for the
    selected entry above them. The editor owns it while it is open. Message thread only. */
class AutoCompleteList : public JavascriptCodeEditor::AutoCompletePopup,
                         public juce::ListBoxModel,
                         public ApiProviderBase::ApiComponentBase
{
public:
    /** One candidate entry; the visible rows and the info box hold it weakly. */
    struct RowInfo
    {
        juce::AttributedString description;
        juce::String codeToInsert;
        juce::String name;
        juce::String typeName;
        juce::String value;
        juce::String category;
        juce::String classToken;
        int type = 0;

        JUCE_DECLARE_WEAK_REFERENCEABLE (RowInfo)
    };

    /** The details of the selected entry, drawn above the list. */
    class InfoBox : public juce::Component
    {
    public:
        void setInfo (RowInfo* info);
        void paint (juce::Graphics& g) override;

        const juce::AttributedString& getText() const noexcept { return text; }

    private:
        juce::AttributedString text;
        juce::WeakReference<RowInfo> currentInfo;
    };

    /** Hands keyboard focus back to the editor whichever way it travels. */
    struct AllToTheEditorTraverser : public juce::ComponentTraverser
    {
        explicit AllToTheEditorTraverser (juce::Component* e) : editor (e) {}
        juce::Component* getDefaultComponent (juce::Component*) override { return editor; }
        juce::Component* getNextComponent (juce::Component*) override { return editor; }
        juce::Component* getPreviousComponent (juce::Component*) override { return editor; }
        std::vector<juce::Component*> getAllComponents (juce::Component*) override { return { editor }; }
        juce::Component* editor;
    };

    /** Opens the help of an entry, with the holder of the list (null for none): the documentation
        layer installs one at start-up that shows the link in the current documentation viewer;
        without one nothing happens. */
    using HelpOpener = std::function<void (const MarkdownLink&, ApiProviderBase::Holder*)>;
    static HelpOpener& helpOpener();

    /** Makes the editor open this list again after another factory was installed. */
    static void install();

    static constexpr int popupWidth = 456;
    static constexpr int maxListHeight = 200;
    static constexpr int apiMethodType = 41;

    AutoCompleteList (int fontHeight, JavascriptCodeEditor& editor, ApiProviderBase::Holder* holder, const juce::String& token);
    ~AutoCompleteList() override;

    void rebuildForInput (const juce::String& input);
    void filterRows (const juce::String& input);
    void selectRow (int index);

    int getNumRows() override { return visibleInfo.size(); }
    int getNumRows() const override { return visibleInfo.size(); }
    MarkdownLink getLink() const override { return link; }

    int getSelectedIndex() const noexcept { return selectedIndex; }
    const juce::String& getCurrentInput() const noexcept { return currentInput; }
    RowInfo* getVisibleRow (int index) const { return visibleInfo[index].get(); }
    InfoBox& getInfoBox() noexcept { return *infoBox; }
    juce::ListBox& getList() noexcept { return *list; }

    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    void addObjectMembers (DebugableObjectBase* object, const juce::String& prefix, const juce::ValueTree& api);
    void close (const juce::String& code);

    juce::String currentInput;
    juce::OwnedArray<RowInfo> allInfo;
    juce::Array<juce::WeakReference<RowInfo>> visibleInfo;
    int fontHeight;
    int selectedIndex = -1;
    std::unique_ptr<InfoBox> infoBox;
    std::unique_ptr<juce::ListBox> list;
    std::unique_ptr<juce::TextButton> helpButton;
    juce::Component::SafePointer<JavascriptCodeEditor> editor;
    MarkdownLink link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoCompleteList)
};
} // namespace ovra
