/*
 * Runs the settings window: it shows setting files as tabs of property rows, checks each edit, and
 * keeps or takes back the changes when it closes. Rows write through the undo manager straight
 * into the settings tree; the tree's listener call leads to validateInput, and accepted values go
 * on to settingWasChanged. Tab clicks, search edits and change messages all end in showFiles,
 * which builds the rows anew. Save and Cancel differ only in a flag that the destructor reads: it
 * either writes the files or undoes the history, after the listeners are gone.
 */
#include "settings/SettingWindows.h"

#include "settings/GlobalSettingManager.h"
#include "settings/OvraSettings.h"
#include "settings/SemanticVersion.h"
#include "ui/look_and_feel/DefaultLookAndFeel.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/text/RegexFunctions.h"
#include "vq_core/util/ModalDialogs.h"

namespace ovra
{
// Named, as the library is built in batches of files that share one anonymous namespace.
namespace SettingWindowsLook
{
namespace Files = OvraSettings::SettingFiles;
using Face = EmbeddedFonts::Face;

const juce::Colour barColour (0xff333333);
const juce::Colour backgroundColour (0xff444444);
const juce::Colour tabColumnBottomColour (0xff222222);
const juce::Colour borderColour (0xff666666);
// The cast picks the overload that takes alpha as a byte: 0x33 is 51 of 255, or 20 percent. The
// float overload expects a range of 0 to 1.
const juce::Colour shadowColour (juce::Colours::black.withAlpha ((juce::uint8) 0x33));

constexpr int headerHeight = 50;
constexpr int searchRowHeight = 32;
constexpr int shadowStripHeight = 4;
constexpr int bottomBarHeight = 80;
constexpr int tabColumnWidth = 120;
constexpr int tabHeight = 40;
// Must stay the cell width times the number of text buttons, here 3 * 80 = 240, or the row of
// buttons is no longer centred or runs out of room.
constexpr int buttonStripWidth = 240;
constexpr int buttonStripHeight = 40;
constexpr int buttonCellWidth = 80;
constexpr int contentMargin = 10;

/** The question kind of the modal seam's messages. */
constexpr int questionMessage = 2;

// Indexed by the Tab value, so the names must follow the order of that enum. The order on screen
// is set by columnOrder alone. With a name too few the array would still compile and hold a null
// pointer at its end.
const char* const tabNames[SettingWindows::numTabs] = { "Project", "Development", "Documentation", "Audio & Midi", "All" };
const char* const textButtonNames[SettingWindows::numTextButtons] = { "Save", "Cancel", "Undo" };

/** Top to bottom in the tab column. */
const SettingWindows::Tab columnOrder[] = { SettingWindows::AllTab, SettingWindows::ProjectTab, SettingWindows::DevelopmentTab,
                                            SettingWindows::DocumentationTab, SettingWindows::AudioMidiTab };

/** The keys of "Save", "Cancel" and "Undo", in the order of the buttons. */
juce::KeyPress shortcutOf (SettingWindows::TextButtonIndex i)
{
    // There is no default branch, so a compiler can warn when a new button lacks a key.
    switch (i)
    {
        case SettingWindows::SaveButton: return juce::KeyPress (juce::KeyPress::returnKey);
        case SettingWindows::CancelButton: return juce::KeyPress (juce::KeyPress::escapeKey);
        // The command modifier is the Cmd key on macOS and Ctrl on other platforms.
        case SettingWindows::UndoButton: return juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0);
        case SettingWindows::numTextButtons: break;
    }

    return {};
}

void fillShadowStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    // Without height the gradient's two end points would coincide. Small windows do lead here, as
    // the layout shrinks its bars to nothing.
    if (strip.isEmpty())
        return;

    g.setGradientFill (juce::ColourGradient (shadowColour, 0.0f, (float) strip.getY(), juce::Colours::transparentBlack, 0.0f,
                                             (float) strip.getBottom(), false));
    g.fillRect (strip);
}

/** A magnifying glass: a ring with a handle towards the lower right (drawn turned by half a turn). */
const juce::Path& searchIcon()
{
    // Built once and shared by all callers, so whoever wants to transform the icon must work on a
    // copy.
    static const juce::Path icon = [] {
        juce::Path p;
        // With even-odd filling the inner ellipse cuts a hole into the outer one: diameters 14 and
        // 9 leave a ring 2.5 thick. Non-zero winding could fill the disc completely.
        p.setUsingNonZeroWinding (false);
        p.addEllipse (0.0f, 0.0f, 14.0f, 14.0f);
        p.addEllipse (2.5f, 2.5f, 9.0f, 9.0f);

        juce::Path handle;
        // The bar lies level with the ring's centre, 5.75 + 2.5 / 2 = 7, and is then turned by 45
        // degrees about that centre, so it points straight away from the ring.
        handle.addRoundedRectangle (12.0f, 5.75f, 8.0f, 2.5f, 1.0f);
        handle.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 0.25f, 7.0f, 7.0f));
        p.addPath (handle);
        return p;
    }();

    return icon;
}

bool isNameCharacters (const juce::String& text)
{
    // An empty text passes, since it holds no other character; callers that need a name must test
    // for that themselves. Accented letters are refused.
    return text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890 _-");
}

/** The text names an existing folder: only an absolute path can (a relative one would depend on
    the working folder). */
juce::File existingFolder (const juce::String& text)
{
    if (! juce::File::isAbsolutePath (text))
        return {};

    const juce::File f (text);
    // An empty File stands for failure, and callers compare with it. A path that names a file
    // instead of a folder fails too.
    return f.isDirectory() ? f : juce::File();
}

/** The truth of a yes/no value as the switch row shows it. */
bool isSwitchedOn (const juce::var& v)
{
    // The conversion of juce::var takes a bool as it is and reads the word "Yes" as true and "No"
    // as false, so values from a switch row and values loaded as words give the same answer.
    return (bool) v;
}
} // namespace SettingWindowsLook

namespace look = SettingWindowsLook;
namespace Files = OvraSettings::SettingFiles;
using Face = EmbeddedFonts::Face;

// ---------------------------------------------------------------------------------------- tabs

void SettingWindows::TabButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool isMouseOver,
                                                             bool isButtonDown)
{
    const int w = b.getWidth(), h = b.getHeight();
    // Limited by the height, so the face above the strip cannot become negative in a very low
    // button.
    const int strip = juce::jmin (h, 3);
    const juce::Rectangle<int> face (0, 0, w, h - strip);

    if (b.getToggleState())
    {
        // The chosen tab is filled with the window's own background colour and so appears joined
        // to the content beside it.
        g.setColour (look::backgroundColour);
        g.fillRect (face);
        look::fillShadowStrip (g, { 0, h - strip, w, strip });
    }

    if (isButtonDown)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0c));
        g.fillRect (face);
    }

    g.setColour (juce::Colours::white.withAlpha (isMouseOver ? (juce::uint8) 0xff : (juce::uint8) 0xcc));
    g.setFont (EmbeddedFonts::getFont (Face::OxygenBold, 14.0f));
    g.drawText (b.getButtonText(), face.reduced (5), juce::Justification::centredRight, true);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x19));
    g.fillRect (0, h - 3, w, 1);
}

// ------------------------------------------------------------------------------------- content

SettingWindows::Content::Content()
{
    laf.setLabelFont (EmbeddedFonts::getFont (Face::OxygenBold, 14.0f));
    laf.labelWidth = labelWidth;
    panel.setLookAndFeel (&laf);
    addAndMakeVisible (panel);
}

SettingWindows::Content::~Content()
{
    // The rows go first, then the panel lets go of the look and feel, which is a member here and
    // must not be destroyed while a component still uses it.
    panel.clear();
    panel.setLookAndFeel (nullptr);
}

void SettingWindows::Content::resized()
{
    panel.setBounds (getLocalBounds());
}

// -------------------------------------------------------------------------------------- window

SettingWindows::SettingWindows (OvraSettings::Data& data)
    : settings (data), buttonLookAndFeel (createDefaultLookAndFeel()), content (std::make_unique<Content>())
{
    for (int t = 0; t < numTabs; ++t)
    {
        // Added in enum order, so that a Tab value is also the index of its button; buttonClicked
        // and resized rely on this.
        auto* b = tabButtons.add (new juce::ToggleButton (look::tabNames[t]));
        b->setClickingTogglesState (true);
        b->setLookAndFeel (&tabLookAndFeel);

        // "Documentation" switches on and off by itself, beside the tab chosen before it.
        if (t != DocumentationTab)
            b->setRadioGroupId (1);

        // "Audio & Midi" is laid out but never offered: its files are the device's.
        if (t == AudioMidiTab)
            addChildComponent (b);
        else
        {
            addAndMakeVisible (b);
            b->addListener (this);
        }
    }

    for (int i = 0; i < numTextButtons; ++i)
    {
        auto* b = textButtons.add (new juce::TextButton (look::textButtonNames[i]));
        b->setLookAndFeel (buttonLookAndFeel.get());
        b->addListener (this);
        addAndMakeVisible (b);
    }

    addAndMakeVisible (*content);

    searchField.setMultiLine (false);
    searchField.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    searchField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
    searchField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    searchField.setFont (EmbeddedFonts::getFont (Face::OxygenRegular, 13.0f));
    searchField.setSelectAllWhenFocused (true);
    // Return and Escape are the window's "Save" and "Cancel", also while the search is typed.
    searchField.setEscapeAndReturnKeysConsumed (false);
    searchField.addListener (this);
    addAndMakeVisible (searchField);

    // A value that cannot be used (a NaN put into the tree) would show as "nan" and come back as
    // typed input before the window shows: it takes its default first, without asking.
    for (auto fileTree : settings.data)
    {
        if (const auto reset = settings.holdStoredValues (fileTree, fileTree.getType()); ! reset.isEmpty())
        {
            const auto line = "Settings: " + reset.joinIntoString (", ") + " held no usable value; the defaults are shown.";

            if (auto* mc = settings.getMainController())
                mc->getConsoleHandler().writeToConsole (line);
            else
                juce::Logger::writeToLog (line);
        }
    }

    // Listening starts only after the defaults are in place, so those changes do not reach
    // checkAndApply and open no question.
    settings.addChangeListener (this);
    settings.data.addListener (this);

    setWantsKeyboardFocus (true);
    setSize (800, 650);

    // The synchronous notification calls buttonClicked, which fills the window with the rows of
    // all files. It has to come last: the listener, the content and the search field must exist by
    // then.
    tabButtons[AllTab]->setToggleState (true, juce::sendNotificationSync);
}

SettingWindows::~SettingWindows()
{
    // From here on, values that change back are neither checked nor applied.
    settings.data.removeListener (this);
    settings.removeChangeListener (this);
    searchField.removeListener (this);

    // The rows go before their values change back, so nothing shows a dying window.
    content->panel.clear();

    // Only the Save button sets the flag, so closing the window in any other way counts as Cancel.
    if (saved)
    {
        // Goes through the loaded files, not just those of the tab on show, because edits may have
        // been made on several tabs.
        for (const auto& id : OvraSettings::Data::getLoadedFileIds())
            saveFile (id);
    }
    else
    {
        // Steps back until the history is empty. The break prevents an endless loop if a step
        // fails while the manager still reports something to undo.
        while (undoManager.canUndo())
            if (! undoManager.undo())
                break;
    }

    for (auto* b : tabButtons)
        b->setLookAndFeel (nullptr);

    for (auto* b : textButtons)
        b->setLookAndFeel (nullptr);

    content.reset();
}

juce::Array<juce::Identifier> SettingWindows::getFilesOfTab (Tab tab) const
{
    switch (tab)
    {
        case ProjectTab: return { Files::ProjectSettings, Files::UserSettings };
        case DevelopmentTab: return { Files::CompilerSettings, Files::ScriptingSettings, Files::OtherSettings };
        case DocumentationTab: return { Files::DocSettings };
        case AudioMidiTab: return { Files::AudioSettings, Files::MidiSettings };
        case AllTab: return OvraSettings::Data::getLoadedFileIds();
        case numTabs: break;
    }

    return {};
}

void SettingWindows::showFiles (const juce::Array<juce::Identifier>& fileIds)
{
    // Old rows are removed before new ones are made. The argument may be currentFileList itself,
    // as when the search text changes; the array's assignment copes with that, and the loop then
    // reads the member.
    content->panel.clear();
    currentFileList = fileIds;

    // Must be lower case, as it is compared with lower-case text made of the description and the
    // key. "buffersize" finds the key BufferSize, while "buffer size" with a blank finds it only
    // if the description contains those words.
    const auto search = searchField.getText().toLowerCase();

    for (const auto& id : currentFileList)
        addFileSection (id, content->panel, search);

    resized();
}

juce::ValueTree SettingWindows::getFileTree (const juce::Identifier& fileId) const
{
    // A file that is not in the tree gives an invalid node, which addFileSection and saveFile both
    // test for.
    return settings.data.getChildWithName (fileId);
}

juce::String SettingWindows::getFileDisplayName (const juce::Identifier& fileId)
{
    return OvraSettings::getDisplayName (fileId.toString());
}

// ---------------------------------------------------------------------------------- validation

juce::String SettingWindows::validateInput (const juce::Identifier& key, const juce::var& value)
{
    // An empty result means the value is accepted; otherwise it is the message shown to the user.
    // Keys without a rule of their own fall through to the end and are accepted.
    const auto text = value.toString();
    const auto k = key.toString();

    if (k == "AutosaveInterval")
        return OvraSettings::isInRange (value, 1.0, 30.0) ? juce::String() : "The autosave interval must be between 1 and 30 minutes";

    if (k == "Version")
    {
        SemanticVersionNumber version;
        parseSemanticVersion (text, version);

        if (! version.valid)
            return "The version number is not a valid semantic version number. Use something like 1.0.0.\n This is required for the "
                   "user presets to detect whether it should ask for updating the presets after a version bump.";

        return {};
    }

    // Searched, not matched whole: only the end is anchored, so a prefix before "com." passes.
    // The hyphen stands last in the classes, where it is a literal for every expression engine.
    if (k == "BundleIdentifier")
        return searchRegex ("com\\.[\\w\\d_-]+\\.[\\w\\d_-]+$", text) ? juce::String() : k + " doesn't match the required format.";

    // Exactly two parts must follow "group.": the classes contain no dot, so
    // "group.company.product" passes, while "group.company" and "group.company.product.beta" do
    // not.
    if (k == "AppGroupID")
        return searchRegex ("group\\.[\\w\\d_-]+\\.[\\w\\d_-]+$", text) ? juce::String() : k + " doesn't match the required format.";

    if (k == "PluginCode" || k == "CompanyCode")
    {
        // The expression is searched for anywhere in the text, so the length test is what makes it
        // cover the whole code: "xAbcd" contains a match but has five characters.
        if (text.length() == 4 && searchRegex ("[A-Z][a-z][a-z][a-z]", text))
            return {};

        return "The code doesn't match the required formula. Use something like 'Abcd'\nThis is required for exported AU plugins "
               "to pass the AU validation.";
    }

    if (k == "Name" || k == "Company")
    {
        if (! look::isNameCharacters (text))
            return "Illegal Project name\nThe Project name must not contain exotic characters";

        // Needed besides the character test, which an empty text passes.
        if (text.isEmpty())
            return "The project name / company name must not be empty";

        return {};
    }

    if (k == "OvraPath")
    {
        const auto folder = look::existingFolder (text);

        if (folder == juce::File())
            return "The OVRA path is not a valid directory";

        // The module folder serves as the mark of the source tree's root; a folder above or below
        // it is refused.
        if (! folder.getChildFile ("vq_core").isDirectory())
            return "The OVRA path does not contain the OVRA source code";

        return {};
    }

    if (k == "GlobalScriptPath")
        return look::existingFolder (text) != juce::File() ? juce::String() : "The global script folder is not a valid directory";

    return {};
}

void SettingWindows::checkAndApply (juce::ValueTree keyNode)
{
    const auto key = keyNode.getType();
    const auto value = keyNode.getProperty ("value");
    // A refused value is already in the tree at this point, since the row wrote it there. If the
    // user declines the default, it stays there but is not applied.
    const auto error = validateInput (key, value);

    if (error.isEmpty())
    {
        settings.settingWasChanged (key, value);
        return;
    }

    // "YES" puts the default back; that change comes round again and is checked like any other.
    if (showYesNoWindow (wrongInputTitle, error + loadDefaultSuffix, look::questionMessage, this))
        keyNode.setProperty ("value", settings.getDefaultValue (key), nullptr);
}

// ------------------------------------------------------------------------------------- saving

bool SettingWindows::saveFile (const juce::Identifier& fileId)
{
    // The device and general settings have writers of their own.
    if (fileId == Files::AudioSettings || fileId == Files::MidiSettings || fileId == Files::GeneralSettings)
        return true;

    const auto target = fileLookup ? fileLookup (fileId) : GlobalSettingManager::getGlobalSettingsFile (fileId);
    auto tree = getFileTree (fileId);

    // Nothing to write counts as success, so false is left for a write that really failed.
    if (target == juce::File() || ! tree.isValid())
        return true;

    // A switch row stores a bool; the file keeps the words its options are made of.
    for (auto keyNode : tree)
    {
        const auto options = OvraSettings::Data::getOptionList (keyNode.getType());

        // Keys without options are skipped without a test of their own: reading element 0 of an
        // empty StringArray gives an empty string. No undo manager is passed, so the rewording
        // leaves no step in the history.
        if (options[0] == "Yes")
            keyNode.setProperty ("value", look::isSwitchedOn (keyNode.getProperty ("value")) ? "Yes" : "No", nullptr);
    }

    const auto xml = OvraSettings::convertToXml (tree);

    if (xml == nullptr)
        return true;

    juce::MemoryOutputStream text;
    // The text is first made in memory, so its exact size is known and can be compared with what
    // reaches the disk.
    xml->writeTo (text, juce::XmlElement::TextFormat());
    juce::String reason;

    if (! target.getParentDirectory().createDirectory())
        reason = "its folder could not be made";
    else
    {
        // The temporary file lies beside the target and is deleted by its destructor, so a failure
        // at any later step leaves the old settings file as it was.
        juce::TemporaryFile temp (target);
        bool written = false;

        {
            // The inner block closes the stream before the size is read and the file is moved;
            // Windows does not replace a file through one that is still open.
            juce::FileOutputStream out (temp.getFile());

            if (out.openedOk())
            {
                out.write (text.getData(), text.getDataSize());
                out.flush();
                reason = out.getStatus().failed() ? out.getStatus().getErrorMessage() : juce::String();
            }
            else
            {
                reason = "it could not be opened";
            }
        }

        // A stream reports no short write of its last buffer (a full disk, a size limit): only the
        // size of what arrived tells.
        if (reason.isEmpty() && temp.getFile().getSize() != (juce::int64) text.getDataSize())
            reason = "only " + juce::String (temp.getFile().getSize()) + " of " + juce::String ((juce::int64) text.getDataSize())
                     + " bytes arrived";

        if (reason.isEmpty())
        {
            written = temp.overwriteTargetFileWithTemporary();

            if (! written)
                reason = "it could not be moved into place";
        }

        if (written)
            return true;
    }

    const auto line = target.getFullPathName() + " was not written (" + reason + "); the old file is kept.";

    if (auto* mc = settings.getMainController())
        mc->getConsoleHandler().writeToConsole (line);
    else
        juce::Logger::writeToLog (line);

    // The destructor does not look at this result, so the line written above is the only sign of a
    // failed save.
    return false;
}

// ------------------------------------------------------------------------------ layout, drawing

void SettingWindows::resized()
{
    // One pixel on each side is left for the border: a window of 800 by 650 gives 798 by 648.
    const int W = juce::jmax (0, getWidth() - 2);
    const int H = juce::jmax (0, getHeight() - 2);
    juce::Rectangle<int> area (1, 1, W, H);

    headerArea = area.removeFromTop (juce::jmin (look::headerHeight, area.getHeight()));
    searchRowArea = area.removeFromTop (juce::jmin (look::searchRowHeight, area.getHeight()));

    // Cut from a copy, as paint needs the full row with its shadow strip.
    auto searchRow = searchRowArea;
    searchIconArea = searchRow.removeFromLeft (juce::jmin (look::searchRowHeight, W));
    searchField.setBounds (searchRow.withTrimmedBottom (juce::jmin (look::shadowStripHeight, searchRow.getHeight())));

    // Taken before the tab column, so the bar runs across the full width and the column ends above
    // it.
    bottomBarArea = area.removeFromBottom (juce::jmin (look::bottomBarHeight, area.getHeight()));

    // Integer divisions drop the fraction toward zero, also for a window narrower than the strip.
    juce::Rectangle<int> strip (1 + (W - look::buttonStripWidth) / 2, bottomBarArea.getY() + (bottomBarArea.getHeight() - look::buttonStripHeight) / 2,
                                look::buttonStripWidth, look::buttonStripHeight);

    // At 800 by 650 the strip starts at x = 1 + (798 - 240) / 2 = 280 and y = 569 + 20 = 589; each
    // cell of 80 by 40 becomes a button of 70 by 30.
    for (auto* b : textButtons)
        b->setBounds (strip.removeFromLeft (look::buttonCellWidth).reduced (5));

    tabColumnArea = area.removeFromLeft (juce::jmin (look::tabColumnWidth, W));

    auto column = tabColumnArea;

    for (auto t : look::columnOrder)
        tabButtons[t]->setBounds (column.removeFromTop (juce::jmin (look::tabHeight, column.getHeight())));

    // What remains at 800 by 650 is 678 by 486, and the margin of 10 on each side leaves 658 by
    // 466 for the rows.
    content->setBounds (area.reduced (look::contentMargin));
}

void SettingWindows::paint (juce::Graphics& g)
{
    g.fillAll (look::backgroundColour);

    auto searchRow = searchRowArea;
    const auto searchStrip = searchRow.removeFromBottom (juce::jmin (look::shadowStripHeight, searchRow.getHeight()));
    g.setColour (look::barColour);
    g.fillRect (searchRow);
    look::fillShadowStrip (g, searchStrip);

    g.setColour (look::barColour);
    g.fillRect (headerArea);
    g.setColour (juce::Colours::white);
    g.setFont (EmbeddedFonts::getFont (Face::OxygenBold, 18.0f));
    g.drawText ("Settings", headerArea, juce::Justification::centred, false);

    g.setColour (look::barColour);
    g.fillRect (bottomBarArea);
    look::fillShadowStrip (g, bottomBarArea.withHeight (juce::jmin (look::shadowStripHeight, bottomBarArea.getHeight())));

    // The gradient spans the whole window's height, so the column shows only its middle part and
    // reaches neither end colour.
    g.setGradientFill (juce::ColourGradient (look::barColour, 0.0f, 0.0f, look::tabColumnBottomColour, 0.0f, (float) getHeight(), false));
    g.fillRect (tabColumnArea);

    // A copy, because the shared icon would otherwise be turned once more at each repaint.
    auto icon = look::searchIcon();
    icon.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi));
    const juce::Rectangle<float> iconBox (5.0f, (float) searchRowArea.getY() + 4.0f, 20.0f, 20.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    g.fillPath (icon, icon.getTransformToScaleToFit (iconBox, true));

    // Drawn last, so that no bar covers the border.
    g.setColour (look::borderColour);
    g.drawRect (getLocalBounds(), 1);
}

// ------------------------------------------------------------------------------------- events

bool SettingWindows::keyPressed (const juce::KeyPress& key)
{
    for (int i = 0; i < numTextButtons; ++i)
    {
        if (key == look::shortcutOf ((TextButtonIndex) i))
        {
            // "Save" and "Cancel" delete the window: nothing of it is touched after the call.
            buttonClicked (textButtons[i]);
            return true;
        }
    }

    return false;
}

void SettingWindows::buttonClicked (juce::Button* b)
{
    for (int t = 0; t < numTabs; ++t)
    {
        if (b == tabButtons[t])
        {
            // Also runs when "Documentation" is switched off: a click shows the files of its tab
            // in either state.
            showFiles (getFilesOfTab ((Tab) t));
            return;
        }
    }

    if (b == textButtons[SaveButton])
    {
        // Must be set before destroy, since the destructor decides by this flag.
        saved = true;
        destroy();
    }
    else if (b == textButtons[CancelButton])
    {
        destroy();
    }
    else if (b == textButtons[UndoButton])
    {
        // The value that comes back changes the tree, so it passes through checkAndApply like a
        // typed one.
        undoManager.undo();
    }
}

void SettingWindows::textEditorTextChanged (juce::TextEditor&)
{
    showFiles (currentFileList);
}

// The name of the changed property is not looked at. A file node fails the test, because its
// parent is the settings tree itself and not a child of it.
void SettingWindows::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // Only key nodes (a file's children) hold settings.
    if (tree.getParent().getParent() == settings.data)
        checkAndApply (tree);
}

void SettingWindows::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    // The rows are not rebuilt here but through the change message, which ends in
    // changeListenerCallback.
    settings.sendChangeMessage();
}

void SettingWindows::changeListenerCallback (SafeChangeBroadcaster*)
{
    showFiles (currentFileList);
}
} // namespace ovra
