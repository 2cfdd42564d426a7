/*
 * Builds the rows that edit one node-graph tree and lays them out in one or two columns. The
 * PropertyEditor constructor asks createPropertyComponent for a row per shown property, adds the
 * node's own entries in one-column mode, and hands the rows to the panel, which owns them from
 * then on. Rows are bound to the tree through juce::Value, so an edit goes straight into the
 * property. The editor sizes itself after the rows are in, and that size change runs the panel's
 * layout.
 */
#include "nodegraph/editor/PropertyEditor.h"

#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/editor/ExpressionPropertyComponent.h"
#include "nodegraph/editor/NodePropertyComponent.h"
#include "nodegraph/editor/PropertyComponents.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "vq_core/util/OutsideText.h"

#include <cmath>
#include <cstdio>

namespace vennet
{
// For example, 3.0 gives "3.0" and 0.1234567 gives "0.123457", while 1.0e15 fails the bound and
// gives "1e+15". The isfinite test comes first so that infinity and NaN never reach the integer
// cast.
juce::String getNumberText (double value)
{
    // Whole numbers that an int64 holds exactly print as integers; the rest in %g form.
    if (std::isfinite (value) && value == std::floor (value) && std::abs (value) < 1.0e15)
        return juce::String ((juce::int64) value) + ".0";

    char text[64];
    std::snprintf (text, sizeof (text), "%g", value);
    return juce::String (text);
}

namespace
{
/** A number property as a text row shows it: in getNumberText's short form (a stored skew of
    5.422270979580217 reads "5.42227"). A typed text that is a finite number is stored as a
    double; any other text keeps the stored value. */
class NumberTextSource : public juce::Value::ValueSource,
                         private juce::Value::Listener
{
public:
    // Listening to the stored value lets a change made elsewhere, such as an undo, reach the row.
    explicit NumberTextSource (const juce::Value& stored) : number (stored) { number.addListener (this); }
    ~NumberTextSource() override { number.removeListener (this); }

    juce::var getValue() const override
    {
        // A tree read from XML holds its numbers as texts.
        const auto v = number.getValue();
        // Text such as "abc", or a bool, is not numeric here and is shown unchanged; "0.50" read
        // from XML shows as "0.5".
        const bool numeric = v.isDouble() || v.isInt() || v.isInt64() || (v.isString() && isNumberText (v.toString()));
        return numeric ? juce::var (getNumberText ((double) v)) : v;
    }

    void setValue (const juce::var& newValue) override
    {
        const auto text = newValue.toString().trim();

        // The stored value is replaced by a double even if it was a text before. The row then
        // hears of the change through valueChanged, not from here.
        if (isNumberText (text))
            number.setValue (ovra::OutsideText::toDouble (text));
        else
            sendChangeMessage (true); // the row shows the stored value again
    }

private:
    static bool isNumberText (const juce::String& text)
    {
        // The character test refuses "inf", "nan" and hex forms, the digit test refuses "", "-"
        // and "e", and the last test refuses numbers that are not finite.
        return text.containsOnly ("0123456789.-+eE") && text.containsAnyOf ("0123456789") && std::isfinite (ovra::OutsideText::toDouble (text));
    }

    // Passes the change on asynchronously, whereas a refused text in setValue notifies at once.
    void valueChanged (juce::Value&) override { sendChangeMessage (false); }

    // Shares its source with the tree property's Value, so setting it writes the property itself.
    juce::Value number;
};
} // namespace

// The tests run in order and the first match wins. Some compare the short ID and others the whole
// one: "a.Enabled" gets a switch, but "a.MinValue" falls through to the text field. The row is
// returned as a raw pointer that the caller must take over.
juce::PropertyComponent* createPropertyComponent (ovra::JavascriptProcessor* p, juce::ValueTree& data, const juce::Identifier& id,
                                                  juce::UndoManager* um)
{
    juce::ignoreUnused (p);

    const auto fullId = id.toString();
    const auto afterDot = fullId.fromFirstOccurrenceOf (".", false, false);
    // fromFirstOccurrenceOf gives an empty text when there is no dot, so an unprefixed ID has to
    // be taken whole. With two dots, "a.b.Enabled" becomes "b.Enabled" and matches no kind.
    const auto shortId = fullId.containsChar ('.') ? afterDot : fullId;

    if (shortId == "Converter" || shortId == "OpType")
    {
        const juce::StringArray choices = fullId == PropertyIds::Converter.toString()
                                              ? juce::StringArray { "Identity", "Decibel2Gain", "Gain2Decibel", "DryAmount", "WetAmount", "SubtractFromOne" }
                                              : juce::StringArray { "SetValue", "Multiply", "Add" };
        // The values equal the shown choices, so the property stores the text and not an index.
        juce::Array<juce::var> values;

        for (const auto& c : choices)
            values.add (c);

        return new juce::ChoicePropertyComponent (data.getPropertyAsValue (id, um, true), fullId, choices, values);
    }

    if (id == PropertyIds::NodeColour)
        return new ColourSelectorPropertyComponent (fullId, data.getPropertyAsValue (id, um, false));

    if (id == PropertyIds::MinValue || id == PropertyIds::MaxValue)
        return new SliderWithLimit (data, id, um);

    if (id == PropertyIds::SoulPatch)
        return new FilePropertyComponent (fullId, juce::File(), data.getPropertyAsValue (id, um, false));

    if (shortId == "LockNumChannels" || shortId == "Enabled")
        return new ToggleButtonPropertyComponent (fullId, data.getPropertyAsValue (id, um, false));

    if (shortId == "Expression")
        return new ExpressionPropertyComponent (fullId, data.getPropertyAsValue (id, um, true));

    // The Value takes ownership of the new source, which wraps the property's own Value.
    if (id == PropertyIds::SkewFactor || id == PropertyIds::StepSize)
        return new juce::TextPropertyComponent (juce::Value (new NumberTextSource (data.getPropertyAsValue (id, um, false))), fullId, 64, false);

    const bool isComment = id == PropertyIds::Comment;
    return new juce::TextPropertyComponent (data.getPropertyAsValue (id, um, false), fullId, isComment ? 2048 : 256, isComment);
}

// ================================================================================== multi-column

void MultiColumnPropertyPanel::setUseTwoColumns (bool shouldUseTwoColumns)
{
    useTwoColumns = shouldUseTwoColumns;
    // Rows already added must move even though the panel's size stays the same.
    resized();
}

// Adds the row without placing it; it gets its bounds at the next resized. The height is counted
// once, here, so a row hidden later still counts in totalHeight.
void MultiColumnPropertyPanel::addProperty (juce::PropertyComponent* row)
{
    if (row == nullptr)
        return;

    rows.add (row);
    addAndMakeVisible (row);
    totalHeight += row->getPreferredHeight();
}

void MultiColumnPropertyPanel::resized()
{
    const int w = getWidth();
    int y = 0;

    if (! useTwoColumns)
    {
        for (auto* r : rows)
        {
            if (! r->isVisible())
                continue;

            r->setBounds (0, y, w, r->getPreferredHeight());
            y += r->getPreferredHeight();
        }

        return;
    }

    bool left = true;
    juce::PropertyComponent* last = nullptr;
    int numVisible = 0;

    for (auto* r : rows)
    {
        if (! r->isVisible())
            continue;

        // Two neighbours share one y, which advances after the right-hand row. In a 400 pixel
        // panel with rows 25 high, the first three land at (0, 0), (200, 0) and (0, 25).
        r->setBounds (left ? 0 : w / 2, y, w / 2, r->getPreferredHeight());

        if (! left)
            y += r->getPreferredHeight();

        left = ! left;
        last = r;
        ++numVisible;
    }

    // With an odd count the last visible row sits on the left at x = 0, so widening it to w fills
    // the line. With three rows in 400 pixels, the third grows from 200 to 400.
    if (last != nullptr && (numVisible % 2) == 1)
        last->setSize (w, last->getHeight());
}

// ================================================================================ property editor

PropertyEditor::PropertyEditor (NodeBase* node, bool useTwoColumns, juce::ValueTree data, const juce::Array<juce::Identifier>& hiddenProperties)
{
    // The rows sit on the editor's own background.
    laf.propertyBgColour = juce::Colour (0x00000000);
    panel.setLookAndFeel (&laf);
    panel.setUseTwoColumns (useTwoColumns);

    // Without a node the processor and undo manager stay null, and the rows then edit the tree
    // without undo.
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    auto* processor = network != nullptr ? dynamic_cast<ovra::JavascriptProcessor*> (network->getParentHolder()) : nullptr;
    auto* um = node != nullptr ? node->getUndoManager() : nullptr;

    juce::Array<juce::PropertyComponent*> rows;

    for (int i = 0; i < data.getNumProperties(); ++i)
    {
        const auto id = data.getPropertyName (i);

        if (! hiddenProperties.contains (id))
            rows.add (createPropertyComponent (processor, data, id, um));
    }

    if (! useTwoColumns && node != nullptr)
    {
        // Adds an empty "Properties" child to the node's tree when it has none, through the undo
        // manager.
        auto properties = node->getValueTree().getOrCreateChildWithName (PropertyIds::Properties, um);

        for (auto child : properties)
        {
            const auto childId = child.getProperty (PropertyIds::ID).toString();

            // A private entry with a dot in its ID, such as "a.Gain", is left out; a private
            // "Gain" is shown.
            if ((bool) child.getProperty (PropertyIds::Public) || ! childId.containsChar ('.'))
                rows.add (new NodePropertyComponent (node, childId, child));
        }
    }

    for (auto* r : rows)
    {
        if (useTwoColumns)
        {
            r->setColour (juce::TextPropertyComponent::backgroundColourId, twoColumnRowColour);

            // The first child is the combo box in a choice row; it takes its background from its
            // own colour ID, not from the row's.
            if (auto* first = r->getChildComponent (0))
                first->setColour (juce::ComboBox::backgroundColourId, twoColumnRowColour);
        }

        panel.addProperty (r);
    }

    addAndMakeVisible (panel);
    // Comes last because the height is computed from the rows in the panel.
    updateSize();
}

PropertyEditor::~PropertyEditor()
{
    // The panel refers to laf without owning it, so the link is cut before the members are
    // destroyed.
    panel.setLookAndFeel (nullptr);
}

// Needs another call after rows are shown or hidden in two columns. Five visible rows of 25 make
// three lines, so the height is 75.
void PropertyEditor::updateSize()
{
    int h = 0;

    if (panel.usesTwoColumns())
    {
        int visibleIndex = 0;

        // A hidden row does not advance visibleIndex, which keeps the pairing the same as in
        // MultiColumnPropertyPanel::resized.
        for (auto* r : panel.getRows())
            if (r->isVisible())
                if ((visibleIndex++ % 2) == 0)
                    h += r->getPreferredHeight();
    }
    else
    {
        h = panel.getTotalHeight();
    }

    setSize (editorWidth, h);
}

void PropertyEditor::resized()
{
    panel.setBounds (getLocalBounds());
}
} // namespace vennet
