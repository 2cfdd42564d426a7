#pragma once

#include "docs/editor/MarkdownEditorTarget.h"
#include "ui/look_and_feel/PopupLookAndFeel.h"
#include "ui/look_and_feel/VqPropertyPanelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
class PathFactory;

/** The small popups of the markdown editor's toolbar that generate a piece of markdown (an image,
    a link, a table) and insert it into the editor at the caret or over the selection. Each is
    made for one insertion and shown in the root tile's popup, which owns and deletes it. Message
    thread only. */
struct MarkdownEditorPopupComponents
{
    /** A title row, the fields and the "Insert at position" button. */
    class Base : public juce::Component,
                 public juce::Button::Listener
    {
    public:
        explicit Base (MarkdownEditorTarget* parent);
        ~Base() override;

        virtual juce::String getTextToInsert() = 0;
        virtual juce::String getTitle() const = 0;

        /** Called by each popup at the end of its construction: the size follows the fields. */
        void setPopupWidth (int width);

        void resized() override;
        void paint (juce::Graphics& g) override;

        /** Return or F5 without a modifier clicks the insert button. */
        bool keyPressed (const juce::KeyPress& key) override;

        /** Inserts the text as one undoable edit, moves the caret past it, hands the focus back to
            the editor on a later message and closes the surrounding popup. */
        void buttonClicked (juce::Button* b) override;

        static constexpr int titleHeight = 20;
        static constexpr juce::uint32 backgroundColour = 0xff222222;

        // Fields in their order.
        PopupLookAndFeel buttonLaf;
        MarkdownEditorTarget* parent;
        VqPropertyPanelLookAndFeel panelLaf;
        juce::PropertyPanel panel;
        juce::TextButton insertButton { "Insert at position" };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Base)
    };

    /** An icon of the viewer's icon factories, or an image file copied into the documentation's
        "images/custom/" folder, as an image link. */
    class ImageCreator : public Base
    {
    public:
        /** The image file field, a file name box with a browse button. */
        class FileDropper : public juce::PropertyComponent
        {
        public:
            explicit FileDropper (const juce::File& browseRoot);
            void refresh() override {}
            void resized() override { fileComponent.setBounds (getLocalBounds()); }

            juce::File getFile() const { return fileComponent.getCurrentFile(); }
            void setFile (const juce::File& f) { fileComponent.setCurrentFile (f, false, juce::dontSendNotification); }

            /** The file box whose browse button asks through the modal seam, so that tests and
                headless hosts answer the chooser. */
            class SeamFilenameComponent : public juce::FilenameComponent
            {
            public:
                using juce::FilenameComponent::FilenameComponent;

                /** The look-and-feel makes a new browse button: it is wired again. */
                void lookAndFeelChanged() override;

                /** Asks for an image file starting at the browse root; a cancel keeps the file. */
                void browse();

                juce::File browseRoot;
                juce::String wildcard;
            };

            SeamFilenameComponent fileComponent;

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (FileDropper)
        };

        /** The icon of the chosen factory, its size and a preview. */
        class IconSelector : public juce::PropertyComponent,
                             public juce::Value::Listener
        {
        public:
            class Content : public juce::Component,
                            public juce::ComboBox::Listener
            {
            public:
                Content();
                ~Content() override;

                void comboBoxChanged (juce::ComboBox* box) override;
                void resized() override;
                void paint (juce::Graphics& g) override;

                // Fields in their order.
                juce::Path preview;
                juce::Rectangle<float> previewArea;
                juce::ComboBox iconBox;
                juce::ComboBox sizeBox;
                PathFactory* factory = nullptr;
            };

            explicit IconSelector (MarkdownPreview* processor);

            void valueChanged (juce::Value& v) override;
            void refresh() override;
            void resized() override { content.setBounds (getLocalBounds()); }

            // Fields in their order.
            juce::String factoryName;
            Content content;
            MarkdownPreview* processor;

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (IconSelector)
        };

        explicit ImageCreator (MarkdownEditorTarget* parent);
        ~ImageCreator() override;

        juce::String getTextToInsert() override;
        juce::String getTitle() const override { return "Create Image"; }

        /** Why the last text came out empty (a refused custom name, a failed copy); empty else. */
        juce::String getLastError() const { return lastError; }

        // Fields in their order.
        juce::WeakReference<FileDropper> fileDropper;
        juce::WeakReference<IconSelector> iconSelector;
        juce::Value customFileName;
        juce::Value iconFactory;

    private:
        juce::String refuse (const juce::String& message);
        juce::String lastError;
    };

    /** A link to the viewer's current page, or to the clipboard's text. */
    class LinkCreator : public Base
    {
    public:
        explicit LinkCreator (MarkdownEditorTarget* parent);

        /** "[name](url)"; empty while the editor has no viewer, as there is nothing to link to. */
        juce::String getTextToInsert() override;
        juce::String getTitle() const override { return "Link creator"; }

        juce::Value url;
        juce::Value name;
    };

    /** A markdown table with named columns and empty cells. */
    class TableCreator : public Base
    {
    public:
        explicit TableCreator (MarkdownEditorTarget* parent);

        /** Empty while the editor has no viewer: the popup then has no fields to fill. */
        juce::String getTextToInsert() override;
        juce::String getTitle() const override { return "Create table"; }

        // Fields in their order.
        juce::Value iconTable;
        juce::Value columns;
        juce::Value rows;
    };
};
} // namespace ovra
