/*
 * Fills and drives the code editor's autocomplete popup. Records from the holder's provider and
 * the documented API become rows, a filter picks the rows that match the typed token, and a chosen
 * row's code goes back to the editor, which then deletes the popup. Typing a letter only filters
 * again; the rows are collected anew when a full stop enters or leaves the token, since that
 * switches between the global names and the members of one object. Holder and editor may disappear
 * first, so both are checked before use.
 */
#include "devtools/editor/AutoCompleteList.h"

#include "vq_core/fonts/EmbeddedFonts.h"

#include <algorithm>

namespace ovra
{
namespace
{
juce::Font codeFont (float height) { return EmbeddedFonts::getFont (EmbeddedFonts::Face::SourceCodeProRegular, height); }
juce::Font boldFont (float height) { return EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, height); }
} // namespace

AutoCompleteList::HelpOpener& AutoCompleteList::helpOpener()
{
    // The default opener does nothing, so a help click has no effect until another is assigned
    // through the returned reference. The click handler asks for the opener when it runs, so a
    // later assignment also reaches popups that are already open.
    static HelpOpener opener = [] (const MarkdownLink&, ApiProviderBase::Holder*) {};
    return opener;
}

void AutoCompleteList::install()
{
    // The factory captures nothing, so it depends on no object that could be deleted while it is
    // installed.
    JavascriptCodeEditor::setAutoCompletePopupFactory (
        [] (int fontHeight, JavascriptCodeEditor& e, ApiProviderBase::Holder* h, const juce::String& token)
            -> std::unique_ptr<JavascriptCodeEditor::AutoCompletePopup>
        { return std::make_unique<AutoCompleteList> (fontHeight, e, h, token); });
}

AutoCompleteList::AutoCompleteList (int fontHeight_, JavascriptCodeEditor& e, ApiProviderBase::Holder* h,
                                    const juce::String& token)
    : ApiComponentBase (h), fontHeight (fontHeight_), editor (&e)
{
    list = std::make_unique<juce::ListBox> ("", this);
    infoBox = std::make_unique<InfoBox>();
    helpButton = std::make_unique<juce::TextButton> ("?");

    addAndMakeVisible (*list);
    addAndMakeVisible (*infoBox);
    // Added without being made visible: F1 triggers its click, so the help action lives in one
    // place.
    addChildComponent (*helpButton);
    helpButton->onClick = [this] { helpOpener() (link, getHolder()); };

    // The same sum, font height plus 4, sizes the popup in filterRows; change both together or the
    // rows no longer fit the height.
    list->setRowHeight (juce::jmax (1, fontHeight + 4));
    list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    list->getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    list->getViewport()->setScrollBarThickness (8);

    // Neither the popup nor these children take the keyboard focus, so a click in the list does
    // not stop the typing in the editor.
    setWantsKeyboardFocus (false);
    list->setWantsKeyboardFocus (false);
    infoBox->setWantsKeyboardFocus (false);

    // Comes last because it updates the list and sets the size, and resized places both the info
    // box and the list.
    rebuildForInput (token);
}

AutoCompleteList::~AutoCompleteList()
{
    // The views go before the rows they show.
    infoBox.reset();
    list.reset();
    visibleInfo.clear();
    allInfo.clear();
    link = {};
    editor = nullptr;
}

void AutoCompleteList::rebuildForInput (const juce::String& input)
{
    // Without a holder or a provider no rows are made, and the filter at the end leaves an empty
    // list.
    allInfo.clear();
    auto* h = holder.get();
    const auto api = h != nullptr ? h->createApiTree() : juce::ValueTree();
    auto* provider = h != nullptr ? h->getProviderBase() : nullptr;

    // Without a full stop the token may name anything, so the provider's records and the
    // documented classes are all offered. With one, just the members of the object before the last
    // full stop are.
    if (! input.containsChar ('.'))
    {
        if (provider != nullptr)
        {
            for (int i = 0; i < provider->getNumDebugObjects(); ++i)
            {
                auto* info = provider->getDebugInformation (i);

                if (info == nullptr)
                    continue;

                // A record without an object cannot be hidden this way and stays in the list.
                if (auto* obj = info->getObject(); obj != nullptr && obj->isHiddenFromAutocomplete())
                    continue;

                auto* row = allInfo.add (new RowInfo());
                // The row copies the texts rather than keep the record, which is valid only until
                // the provider rebuilds its list.
                row->type = info->getType();
                row->description = info->getDescription();
                row->name = info->getTextForName();
                row->typeName = info->getTextForDataType();
                row->value = info->getTextForValue();
                row->category = info->getCategory();
                row->codeToInsert = info->getCodeToInsert();
            }

            for (const auto& cls : api)
            {
                const auto className = cls.getType().toString();
                // The child's type is the class name. A documented class for which the provider
                // finds no visible object is left out, constants included.
                auto* obj = provider->getDebugObject (className);

                if (obj == nullptr)
                    continue;

                // Only the constants: the class's methods follow, filtered by the input.
                addObjectMembers (obj, className, juce::ValueTree());

                for (const auto& m : cls)
                {
                    if (input.isNotEmpty() && ! m.getProperty ("name").toString().contains (input))
                        continue;

                    auto* row = allInfo.add (new RowInfo());
                    row->classToken = className;
                    row->description = JavascriptCodeEditor::createMethodDescription (m, juce::Colours::black);
                    row->codeToInsert = JavascriptCodeEditor::createCallbackSnippet (m, className);
                    row->name = row->codeToInsert;
                    row->type = apiMethodType;
                }
            }
        }
    }
    else if (provider != nullptr)
    {
        // Cuts at the last full stop: "Engine.get" gives "Engine", and "a.b.c" gives "a.b", which
        // must then match an object or instance name as a whole.
        const auto prefix = input.upToLastOccurrenceOf (".", false, false);

        if (auto* obj = provider->getDebugObject (prefix))
            addObjectMembers (obj, prefix, api);
    }

    filterRows (input);
}

// Adds the methods and then the constants of one object. An invalid tree leaves the methods out,
// which the caller that adds them itself relies on.
void AutoCompleteList::addObjectMembers (DebugableObjectBase* obj, const juce::String& prefix, const juce::ValueTree& api)
{
    // Two names are in play: the method snippet is built with the prefix, the name the object was
    // looked up by, while the help link needs the type name, under which the API tree lists it.
    const auto objectName = obj->getObjectName().toString();
    const auto classTree = api.getChildWithName (obj->getObjectName());

    if (classTree.isValid())
    {
        juce::Array<juce::Identifier> functions;
        obj->getAllFunctionNames (functions);

        for (const auto& m : classTree)
        {
            const auto name = m.getProperty ("name").toString();

            // The tree documents the class, but this object may offer fewer methods; those it does
            // not report itself are skipped.
            if (std::none_of (functions.begin(), functions.end(), [&] (const juce::Identifier& f) { return f.toString() == name; }))
                continue;

            auto* row = allInfo.add (new RowInfo());
            row->classToken = objectName;
            row->description = JavascriptCodeEditor::createMethodDescription (m, juce::Colours::black);
            row->codeToInsert = JavascriptCodeEditor::createCallbackSnippet (m, prefix);
            row->name = row->codeToInsert;
            row->type = (int) m.getProperty ("typenumber", apiMethodType);
            row->category = obj->getCategory();
        }
    }

    juce::Array<juce::Identifier> constants;
    obj->getAllConstants (constants);

    for (int i = 0; i < constants.size(); ++i)
    {
        auto* row = allInfo.add (new RowInfo());
        row->classToken = objectName;

        // The caller owns the new record, so the unique_ptr deletes it once its texts are copied.
        // Null means the object has no record for this constant, and the row is built from the
        // plain value instead.
        if (std::unique_ptr<DebugInformationBase> info { obj->createChildInformation (constants[i]) })
        {
            row->name = info->getTextForName();
            row->codeToInsert = info->getCodeToInsert();
            row->description = info->getDescription();
            row->type = info->getType();
            row->typeName = info->getTextForType();
            row->value = info->getTextForValue();
            row->category = info->getCategory();
        }
        else
        {
            row->name = objectName + "." + constants[i].toString();
            row->codeToInsert = row->name;
            row->category = obj->getCategory();
            // The index is valid here because getConstantValue counts in the order in which
            // getAllConstants listed the names.
            const auto v = obj->getConstantValue (i);
            row->typeName = getVarType (v);
            row->value = v.toString();
        }
    }
}

// Rebuilds the visible rows from the collected ones, in the same order, and fits the popup to
// them. The match ignores case and may lie anywhere in the name: "rate" finds a row named
// "Engine.getSampleRate()".
void AutoCompleteList::filterRows (const juce::String& input)
{
    currentInput = input;
    visibleInfo.clear();

    for (auto* r : allInfo)
        if (input.isEmpty() || r->name.containsIgnoreCase (input))
            visibleInfo.add (r);

    // An index that the filter leaves beyond the rows would point at nothing.
    if (selectedIndex >= visibleInfo.size())
        selectedIndex = -1;

    // The list box must be told that the number of rows changed before it is laid out and painted
    // again.
    list->updateContent();

    // Room for the rows plus three font heights for the info box. With font height 15 and four
    // rows that is 19 * 4 + 45 = 121, and 127 with the margins. Above maxListHeight the list
    // scrolls instead.
    const int h = (fontHeight + 4) * visibleInfo.size() + 3 * fontHeight;
    setSize (popupWidth, juce::jmin (h, maxListHeight) + 6);
}

void AutoCompleteList::resized()
{
    infoBox->setBounds (3, 3, getWidth() - 6, 3 * fontHeight - 6);
    // Starts where the info box's share ends. At font height 15 and a popup height of 127 the list
    // is 127 - 45 - 6 = 76 high, exactly four rows of 19.
    list->setBounds (3, 3 * fontHeight + 3, getWidth() - 6, getHeight() - 3 * fontHeight - 6);
}

void AutoCompleteList::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffbbbbbb));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
}

void AutoCompleteList::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    // The list box can ask for a row beyond the last one; the array then returns an empty entry
    // and nothing is drawn.
    auto* info = visibleInfo[row].get();

    if (info == nullptr)
        return;

    if (selected)
        g.fillAll (juce::Colour (0xff333333));

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x19));
    g.fillRect (0, 0, w, 1);

    if (selected)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x19));
        g.fillRect (0, 0, w, 1);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x19));
        g.fillRect (0, h - 1, w, 1);
    }

    // Stays transparent without a provider, so no badge shows. The letter is fetched because the
    // call requires it, but only the info box draws one.
    juce::Colour badge = juce::Colours::transparentBlack;
    char letter = 0;

    if (auto* hd = holder.get())
        if (auto* p = hd->getProviderBase())
            p->getColourAndLetterForType (info->type, badge, letter);

    g.setColour (badge);
    g.fillRoundedRectangle (1.0f, 1.0f, (float) (h - 2), (float) (h - 2), 4.0f);

    const auto font = codeFont ((float) fontHeight);
    g.setColour (selected ? juce::Colours::white : juce::Colours::black.withAlpha ((juce::uint8) 0xb3));
    g.setFont (font);
    g.drawText (info->name, h + 2, 1, w - h - 4, h - 2, juce::Justification::centredLeft, true);

    if (info->category.isNotEmpty())
    {
        // A name 100 pixels wide gives 110, so in a row 19 high the category starts at 129. It is
        // dropped when the popup is 160 wide or less, as 50 pixels or fewer would then remain.
        const int f = font.getStringWidth (info->name) + 10;

        if (getWidth() - f > 50)
        {
            g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular, 13.0f));
            g.setColour ((selected ? juce::Colours::white : juce::Colours::black).withAlpha ((juce::uint8) 0x7f));
            g.drawText (info->category, h + f, 1, w - h - 4, h - 2, juce::Justification::centredLeft, true);
        }
    }
}

// Shared by clicks and arrow keys: moves the selection, prepares the help link and fills the info
// box. An index without a row still replaces the old selection, but link and info box keep their
// content.
void AutoCompleteList::selectRow (int index)
{
    // Has to run before the index changes, while it still names the row that loses its highlight.
    list->repaintRow (selectedIndex);
    selectedIndex = index;

    auto* info = visibleInfo[index].get();

    if (info == nullptr)
        return;

    // "Engine.getSampleRate()" gives "getSampleRate", the anchor within the class's page. A name
    // without a full stop gives an empty text.
    auto method = info->name.fromFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("(", false, false);
    link = MarkdownLink (juce::File(), "scripting/scripting-api/" + MarkdownLink::getSanitizedUrl (info->classToken) + "#"
                                           + MarkdownLink::getSanitizedUrl (method) + "/");

    list->selectRow (index);
    list->repaintRow (index);
    infoBox->setInfo (info);
}

void AutoCompleteList::listBoxItemClicked (int row, const juce::MouseEvent&) { selectRow (row); }

void AutoCompleteList::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    auto* info = visibleInfo[row].get();
    // The conditional makes a temporary copy of the code, so the text outlives the row when
    // closing deletes this list.
    close (info != nullptr ? info->codeToInsert : juce::String());
}

void AutoCompleteList::close (const juce::String& code)
{
    // The editor deletes this list here: nothing may touch it afterwards.
    if (auto* e = editor.getComponent())
        e->closeAutoCompleteAndInsert (code);
}

// True means the key is used up here; false lets it go on to its normal handling. Any branch that
// closes the popup must return at once without touching a member.
bool AutoCompleteList::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown());
    const int code = key.getKeyCode();

    if (plain)
    {
        if (code == juce::KeyPress::tabKey || code == juce::KeyPress::spaceKey)
        {
            close ({});
            return false;
        }

        if (code == juce::KeyPress::returnKey)
        {
            // With no row selected, Return closes the popup and still counts as an ordinary
            // Return.
            if (selectedIndex < 0)
            {
                close ({});
                return false;
            }

            auto* info = visibleInfo[selectedIndex].get();
            close (info != nullptr ? info->codeToInsert : juce::String());
            return true;
        }

        if (code == juce::KeyPress::upKey)
        {
            // Stops at the first row instead of wrapping round. From no selection (-1), both up
            // and down land on row 0.
            selectRow (juce::jmax (selectedIndex - 1, 0));
            return true;
        }

        if (code == juce::KeyPress::downKey)
        {
            selectRow (juce::jmin (selectedIndex + 1, getNumRows() - 1));
            return true;
        }

        if (code == juce::KeyPress::F1Key)
        {
            // The click runs later from the message queue, when the popup may be gone already; the
            // safe pointer is null by then.
            juce::Component::SafePointer<juce::TextButton> b (helpButton.get());
            juce::MessageManager::callAsync ([b] { if (b != nullptr) b->triggerClick(); });
            return false;
        }
    }

    const auto c = key.getTextCharacter();

    // Tested outside the unmodified keys because many keyboard layouts need Shift for these
    // characters.
    if (c == ';' || c == '(')
    {
        close ({});
        return false;
    }

    auto* e = editor.getComponent();

    if (e == nullptr)
        return false;

    // The token does not contain this key yet, so its effect is worked out here: "En" and the key
    // "g" filter by "Eng", and backspace on "Eng" filters by "En".
    auto input = e->getCurrentToken();

    if (code == juce::KeyPress::backspaceKey && ! mods.isAnyModifierKeyDown())
        input = input.dropLastCharacters (1);
    else if (c != 0)
        input << juce::String::charToString (c);

    // "Engine" becoming "Engine.", or the reverse, needs a different set of rows; otherwise the
    // collected rows still serve and are only filtered.
    if (input.containsChar ('.') != currentInput.containsChar ('.'))
        rebuildForInput (input);
    else
        filterRows (input);

    // Nothing left to offer (an object without members after its full stop, a word no entry
    // contains): the popup goes rather than stay as an empty box.
    if (visibleInfo.isEmpty())
        close ({});

    return false;
}

std::unique_ptr<juce::ComponentTraverser> AutoCompleteList::createKeyboardFocusTraverser()
{
    // The traverser receives null once the editor has been deleted.
    return std::make_unique<AllToTheEditorTraverser> (editor.getComponent());
}

//==============================================================================
void AutoCompleteList::InfoBox::setInfo (RowInfo* info)
{
    currentInfo = info;
    text = {};

    if (info != nullptr)
    {
        // A description without attributes holds no formatted text, as for a plain value, so type
        // and value are shown in its place.
        if (info->description.getNumAttributes() > 0)
        {
            text = info->description;
        }
        else
        {
            text.setJustification (juce::Justification::centredLeft);
            text.append ("Type: ", boldFont (14.0f), juce::Colours::black);
            text.append (info->typeName, codeFont (14.0f), juce::Colours::black);
            text.append (" Value: ", boldFont (14.0f), juce::Colours::black);
            text.append (info->value, codeFont (14.0f), juce::Colours::black);
        }
    }

    repaint();
}

void AutoCompleteList::InfoBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x33));

    // When the row no longer exists only the background is painted, even though the text is still
    // stored.
    auto* info = currentInfo.get();

    if (info == nullptr)
        return;

    // The same badge the provider's base class gives an unknown kind, used when there is no
    // provider to ask.
    juce::Colour colour = juce::Colours::white;
    char letter = 'U';

    // The box has no holder of its own and goes through the popup around it, asking at each paint
    // because a holder may switch providers.
    if (auto* owner = findParentComponentOfClass<AutoCompleteList>())
        if (auto* h = owner->holder.get())
            if (auto* p = h->getProviderBase())
                p->getColourAndLetterForType (info->type, colour, letter);

    // Centred vertically: a box 39 high puts the 24 pixel square at 39 / 2 - 12 = 7.
    const juce::Rectangle<float> square (5.0f, (float) (getHeight() / 2 - 12), 24.0f, 24.0f);
    g.setColour (colour);
    g.fillRoundedRectangle (square, 5.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    g.drawRoundedRectangle (square, 5.0f, 1.0f);
    g.setColour (juce::Colours::white);
    g.setFont (boldFont (14.0f));
    g.drawText (juce::String::charToString (letter), square, juce::Justification::centred, true);

    // Starts 8 pixels right of the badge, which ends at 5 + 24 = 29.
    text.draw (g, juce::Rectangle<int> (37, 2, getWidth() - 37, getHeight() - 4).toFloat());
}
} // namespace ovra
