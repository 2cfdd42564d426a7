#include "docs/editor/MarkdownEditorPopupComponents.h"
#include "docs/markdown/MarkdownImageProviders.h"
#include "docs/markdown/MarkdownLink.h"
#include "docs/viewer/MarkdownPreview.h"
#include "ui/buttons/PathFactory.h"
#include "ui/floating_tiles/FloatingTilePopup.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/ModalDialogs.h"

#include <filesystem>

namespace ovra
{
using Popups = MarkdownEditorPopupComponents;

namespace
{
MarkdownParser::GlobalPathProvider* popupPathProviderOf (MarkdownPreview* p)
{
    return p != nullptr ? p->getRenderer().getGlobalPathProvider() : nullptr;
}

juce::StringArray popupFactoryIdsOf (MarkdownPreview* p)
{
    if (auto* provider = popupPathProviderOf (p))
        return provider->getPathFactoryIds();

    return {};
}

juce::Array<juce::var> popupChoiceValues (const juce::StringArray& ids)
{
    juce::Array<juce::var> values;

    for (const auto& id : ids)
        values.add (id);

    return values;
}

/** The path with links resolved as far as it exists, so that confinement cannot be fooled by a
    link inside the folder that points out of it. */
juce::String popupCanonicalPath (const juce::File& f)
{
    std::error_code ec;
    const auto p = std::filesystem::weakly_canonical (f.getFullPathName().toStdString(), ec);
    return ec ? f.getFullPathName() : juce::String (p.string());
}

bool popupLiesInside (const juce::File& f, const juce::File& folder)
{
    const auto path = popupCanonicalPath (f);
    auto base = popupCanonicalPath (folder);

    if (! base.endsWithChar ('/'))
        base << '/';

    return path.startsWith (base) && path.length() > base.length();
}

/** A custom image name becomes a file name in the custom folder: it must be one path component. */
bool isSingleImageNameComponent (const juce::String& name)
{
    return name.isNotEmpty() && ! name.containsAnyOf ("/\\") && name != "." && name != ".."
           && ! name.containsChar (0);
}
} // namespace

// ----------------------------------------------------------------------------------------- Base

Popups::Base::Base (MarkdownEditorTarget* p) : parent (p)
{
    addAndMakeVisible (panel);
    addAndMakeVisible (insertButton);
    insertButton.addListener (this);
    setWantsKeyboardFocus (true);
}

Popups::Base::~Base()
{
    insertButton.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void Popups::Base::setPopupWidth (int width)
{
    setLookAndFeel (&panelLaf);
    setSize (width, panel.getTotalContentHeight() + 40);
    insertButton.setLookAndFeel (&buttonLaf);
    insertButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
}

void Popups::Base::resized()
{
    auto b = getLocalBounds();
    insertButton.setBounds (b.removeFromBottom (std::min (getHeight(), titleHeight)));
    b.removeFromTop (std::min (b.getHeight(), titleHeight));
    panel.setBounds (b);
}

void Popups::Base::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    g.setColour (juce::Colours::white);
    g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
    g.drawText (getTitle(), 0, 0, getWidth(), std::min (getHeight(), titleHeight), juce::Justification::centred, true);
}

bool Popups::Base::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    const auto code = key.getKeyCode();

    if (plain && (code == juce::KeyPress::returnKey || code == juce::KeyPress::F5Key))
    {
        insertButton.triggerClick();
        return true;
    }

    return false;
}

void Popups::Base::buttonClicked (juce::Button* b)
{
    if (b != &insertButton || parent == nullptr)
        return;

    const auto text = getTextToInsert();

    if (text.isEmpty())
    {
        FloatingTilePopup::closePopupAroundLater (this);
        return;
    }

    auto& editor = parent->getCodeEditor();
    auto& doc = editor.getDocument();
    const auto start = editor.getSelectionStart();
    const auto end = editor.getSelectionEnd();
    const auto caretIndex = editor.getCaretPos().getPosition();

    // One transaction, so that a single undo takes the whole insertion back.
    doc.newTransaction();

    if (start == end)
    {
        doc.insertText (editor.getCaretPos(), text);
    }
    else
    {
        doc.insertText (end, text);
        doc.deleteSection (start, end);
    }

    doc.newTransaction();
    editor.moveCaretTo (juce::CodeDocument::Position (doc, caretIndex + text.length()), false);

    juce::Component::SafePointer<juce::Component> safeEditor (&editor);
    juce::MessageManager::callAsync ([safeEditor]
    {
        if (safeEditor != nullptr)
            safeEditor->grabKeyboardFocus();
    });

    // The popup deletes this component: never inside the button's own notification.
    FloatingTilePopup::closePopupAroundLater (this);
}

// -------------------------------------------------------------------------------- ImageCreator

Popups::ImageCreator::FileDropper::FileDropper (const juce::File& browseRoot)
    : juce::PropertyComponent ("File", 32),
      fileComponent ("File", {}, true, false, false, "*.png;*.PNG;*.jpg;*.JPG;*.gif;*.GIF;*.svg;*.SVG", {},
                     "Select image file")
{
    fileComponent.browseRoot = browseRoot;
    fileComponent.wildcard = "*.png;*.PNG;*.jpg;*.JPG;*.gif;*.GIF;*.svg;*.SVG";
    fileComponent.setDefaultBrowseTarget (browseRoot);
    fileComponent.lookAndFeelChanged();
    addAndMakeVisible (fileComponent);
}

void Popups::ImageCreator::FileDropper::SeamFilenameComponent::lookAndFeelChanged()
{
    juce::FilenameComponent::lookAndFeelChanged();

    for (auto* child : getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            b->onClick = [this] { browse(); };
}

void Popups::ImageCreator::FileDropper::SeamFilenameComponent::browse()
{
    const auto chosen = chooseFileWindow ("Select image file", browseRoot, wildcard, false);

    if (chosen != juce::File())
        setCurrentFile (chosen, true);
}

Popups::ImageCreator::IconSelector::Content::Content()
{
    iconBox.setTextWhenNothingSelected ("Select a icon factory");
    iconBox.setTextWhenNoChoicesAvailable ("Select a icon factory");
    iconBox.addListener (this);
    sizeBox.addItemList ({ "32px", "48px", "64px", "full" }, 1);
    sizeBox.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (iconBox);
    addAndMakeVisible (sizeBox);
}

Popups::ImageCreator::IconSelector::Content::~Content()
{
    iconBox.removeListener (this);
}

void Popups::ImageCreator::IconSelector::Content::comboBoxChanged (juce::ComboBox* box)
{
    if (factory == nullptr || box != &iconBox)
        return;

    preview = factory->createPath (iconBox.getText());

    if (! preview.getBounds().isEmpty() && ! previewArea.isEmpty())
        preview.applyTransform (preview.getTransformToScaleToFit (previewArea, true));

    repaint();
}

void Popups::ImageCreator::IconSelector::Content::resized()
{
    previewArea = getLocalBounds().toFloat();
    iconBox.setBounds (previewArea.removeFromTop (24.0f).toNearestInt());
    sizeBox.setBounds (previewArea.removeFromTop (24.0f).toNearestInt());
    previewArea = previewArea.reduced (5.0f);
}

void Popups::ImageCreator::IconSelector::Content::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff333333));
    g.setColour (juce::Colours::white);
    g.fillPath (preview);
}

Popups::ImageCreator::IconSelector::IconSelector (MarkdownPreview* p) : juce::PropertyComponent ("Icon", 120), processor (p)
{
    addAndMakeVisible (content);
}

void Popups::ImageCreator::IconSelector::valueChanged (juce::Value& v)
{
    factoryName = v.toString();
    refresh();
}

void Popups::ImageCreator::IconSelector::refresh()
{
    if (factoryName.isEmpty())
        return;

    if (auto* provider = popupPathProviderOf (processor))
    {
        for (int i = 0; i < provider->getNumPathFactories(); ++i)
            if (auto* f = provider->getPathFactory (i); f != nullptr && f->getId() == factoryName)
                content.factory = f;
    }

    content.iconBox.clear (juce::sendNotificationAsync);

    if (content.factory != nullptr)
        content.iconBox.addItemList (content.factory->getIdList(), 1);
}

Popups::ImageCreator::ImageCreator (MarkdownEditorTarget* p) : Base (p)
{
    if (parent != nullptr && parent->findPreview())
    {
        auto* preview = parent->getPreview();
        const auto ids = popupFactoryIdsOf (preview);

        auto* dropper = new FileDropper (preview->getHolder().getDatabaseRootDirectory());
        fileDropper = dropper;

        auto* selector = new IconSelector (preview);
        iconSelector = selector;
        iconFactory.addListener (selector);

        juce::Array<juce::PropertyComponent*> props;
        props.add (dropper);
        props.add (new juce::TextPropertyComponent (customFileName, "Custom file name", 255, false));
        props.add (new juce::ChoicePropertyComponent (iconFactory, "Icon Factory", ids, popupChoiceValues (ids)));
        props.add (selector);
        panel.addProperties (props);
    }

    setPopupWidth (300);
}

Popups::ImageCreator::~ImageCreator()
{
    if (auto* selector = iconSelector.get())
        iconFactory.removeListener (selector);
}

juce::String Popups::ImageCreator::refuse (const juce::String& message)
{
    lastError = message;

    if (parent != nullptr && parent->getEditorController() != nullptr)
        parent->getEditorController()->writeToConsole (message);

    return {};
}

juce::String Popups::ImageCreator::getTextToInsert()
{
    lastError = {};

    if (parent == nullptr || ! parent->findPreview())
        return {};

    juce::String icon;

    if (auto* selector = iconSelector.get(); selector != nullptr && selector->content.iconBox.getNumItems() > 0)
        icon = selector->content.iconBox.getText();

    if (icon.isNotEmpty())
    {
        const auto sizeText = iconSelector->content.sizeBox.getText();
        const auto size = sizeText == "full" ? juce::String() : ":" + sizeText;
        return "![" + icon + "](/images/icon_" + icon + size + ")";
    }

    const auto source = fileDropper != nullptr ? fileDropper->getFile() : juce::File();
    const auto root = parent->getPreview()->getHolder().getDatabaseRootDirectory();
    const auto customFolder = root.getChildFile ("images/custom/");
    const auto customName = customFileName.toString();

    juce::File target;

    if (source != juce::File() && popupLiesInside (source, customFolder))
    {
        target = source;
    }
    else if (customName.isNotEmpty())
    {
        if (! isSingleImageNameComponent (customName))
            return refuse ("Custom file name \"" + customName + "\" must be a plain file name without folders");

        target = customFolder.getChildFile (customName + source.getFileExtension());
    }
    else
    {
        target = customFolder.getChildFile (source.getFileName());
    }

    if (source == juce::File() || target == customFolder || ! popupLiesInside (target, customFolder))
        return refuse ("No image file to insert");

    if (target != source)
    {
        if (! source.existsAsFile())
            return refuse ("Image file " + source.getFullPathName() + " does not exist");

        if (! target.getParentDirectory().createDirectory())
            return refuse ("Cannot create the folder " + target.getParentDirectory().getFullPathName());

        // Written aside and moved into place, so that a failed copy leaves an older image intact.
        juce::TemporaryFile temp (target);

        if (! source.copyFileTo (temp.getFile()) || ! temp.overwriteTargetFileWithTemporary())
            return refuse ("Cannot copy the image to " + target.getFullPathName());
    }

    const auto url = MarkdownLink::getSanitizedUrl ("/" + target.getRelativePathFrom (root));
    return "![" + target.getFileNameWithoutExtension() + "](" + url + ") ";
}

// --------------------------------------------------------------------------------- LinkCreator

Popups::LinkCreator::LinkCreator (MarkdownEditorTarget* p) : Base (p)
{
    if (parent != nullptr && parent->findPreview())
    {
        auto& renderer = parent->getPreview()->getRenderer();
        const auto& link = renderer.getCurrentLink();

        auto plain = link.toString (MarkdownLink::UrlAndAnchor);

        if (link.getExtraString().isNotEmpty())
            plain << ":" << link.getExtraString();

        url = plain;

        const auto clip = juce::SystemClipboard::getTextFromClipboard();

        if (clip.isNotEmpty())
            url = clip;

        auto selected = parent->getSelectedText();

        if (selected.isEmpty())
            selected = renderer.getHeader().getFirstKeyword();

        name = selected.isNotEmpty() ? selected : juce::String ("Link");

        panel.addProperties ({ new juce::TextPropertyComponent (name, "Link Name", 255, false),
                               new juce::TextPropertyComponent (url, "Link URL", 1024, false) });
    }

    setPopupWidth (500);
}

juce::String Popups::LinkCreator::getTextToInsert()
{
    if (parent == nullptr || ! parent->findPreview())
        return {};

    return "[" + name.toString() + "](" + url.toString() + ")";
}

// -------------------------------------------------------------------------------- TableCreator

Popups::TableCreator::TableCreator (MarkdownEditorTarget* p) : Base (p)
{
    if (parent != nullptr && parent->findPreview() && popupPathProviderOf (parent->getPreview()) != nullptr)
    {
        const auto ids = popupFactoryIdsOf (parent->getPreview());
        panel.addProperties ({ new juce::TextPropertyComponent (columns, "Columns", 1024, true),
                               new juce::TextPropertyComponent (rows, "Number of rows", 2, false),
                               new juce::ChoicePropertyComponent (iconTable, "Icon table", ids, popupChoiceValues (ids)) });
    }

    setPopupWidth (300);
}

juce::String Popups::TableCreator::getTextToInsert()
{
    if (parent == nullptr || ! parent->findPreview() || popupPathProviderOf (parent->getPreview()) == nullptr)
        return {};

    // What an icon table should hold is open: with a factory chosen nothing is generated.
    if (iconTable.toString().isNotEmpty())
        return {};

    juce::StringArray cols;
    cols.addLines (columns.toString());

    const auto rowText = rows.toString().trim();
    const auto numRows = rowText.containsOnly ("-0123456789") ? rowText.getIntValue() : 0;

    juce::String header ("|"), separator ("|"), row ("|");

    for (const auto& c : cols)
    {
        header << " " << c.trim() << " |";
        separator << " --- |";
        row << " cell |";
    }

    juce::String text;
    text << header << "\n" << separator << "\n";

    for (int i = 0; i < numRows; ++i)
        text << row << "\n";

    return text;
}
} // namespace ovra
