#include "scripting/graphics/ScriptedLookAndFeelLaf.h"

#include "scripting/api/ApiHelpers.h"
#include "scripting/graphics/PathObject.h"
#include "ui/floating_tiles/ColourFromVar.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTileContent.h"
#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/DefaultLookAndFeel.h"
#include "vq_core/main/MainController.h"
#include "vq_core/threading/LockHelpers.h"

#include <cmath>
#include <optional>

namespace ovra
{
namespace ScriptingObjects
{
namespace
{
/** getFontFromString's largest height. */
constexpr double lafMaxFontSize = 10000.0;

juce::var lafColourVar (juce::Colour c) { return juce::var ((juce::int64) c.getARGB()); }

juce::var lafColourOf (juce::Component& c, int colourId) { return lafColourVar (c.findColour (colourId)); }

juce::var lafRect (juce::Rectangle<float> r) { return ApiHelpers::getVarRectangle (r); }
juce::var lafRect (juce::Rectangle<int> r) { return ApiHelpers::getVarRectangle (r.toFloat()); }
juce::var lafAreaOf (juce::Component& c) { return lafRect (c.getLocalBounds()); }

/** "valueNormalized": (v - start) / (end - start) clamped to 0 ... 1, raised to the skew unless it
    is exactly 1. An empty or broken range gives 0. */
double lafNormalise (double v, double start, double end, double skew)
{
    const double length = end - start;

    if (! (length > 0.0) || ! std::isfinite (length) || ! std::isfinite (v))
        return 0.0;

    auto p = juce::jlimit (0.0, 1.0, (v - start) / length);

    if (skew != 1.0)
        p = std::pow (p, skew);

    return std::isfinite (p) ? p : 0.0;
}

bool lafIsTwoValue (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
}

/** The mouse is over the component; a touch that is not dragging does not count. */
bool lafIsHovered (juce::Component& c)
{
    if (! c.isMouseOver (true))
        return false;

    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.getComponentUnderMouse() == &c || c.isParentOf (source.getComponentUnderMouse()))
            if (! source.isTouch() || source.isDragging())
                return true;

    return false;
}

/** The properties every slider drawing shares, in the order both drawings list them. */
struct LafSliderValues
{
    explicit LafSliderValues (juce::Slider& s)
        : start (s.getMinimum()), end (s.getMaximum()), skew (s.getSkewFactor()),
          // The value object, not getValue: a two-value slider has its value too, without the
          // assertion getValue makes for it.
          value ((double) s.getValueObject().getValue())
    {
    }

    double normalised (double v) const { return lafNormalise (v, start, end, skew); }

    double start, end, skew, value;
};

void lafAddWidgetColours (juce::DynamicObject& p, juce::Component& c)
{
    p.setProperty ("bgColour", lafColourOf (c, outlineColourId));
    p.setProperty ("itemColour1", lafColourOf (c, itemColourId));
    p.setProperty ("itemColour2", lafColourOf (c, itemColour2Id));
    p.setProperty ("textColour", lafColourOf (c, textColourId));
}

const juce::Identifier& lafPresetBrowserPanelId()
{
    static const juce::Identifier id ("PresetBrowser");
    return id;
}

FloatingTileContent* lafEnclosingPanel (juce::Component* c)
{
    for (auto* p = c != nullptr ? c->getParentComponent() : nullptr; p != nullptr; p = p->getParentComponent())
        if (auto* tile = dynamic_cast<FloatingTile*> (p))
            return tile->getCurrentFloatingPanel();

    return nullptr;
}
} // namespace

//==============================================================================
/** One drawing through the script. Holds the script lock (by try-lock) from the test through the
    building of the properties to the call, so that the current object, its function and its
    interpreter cannot change in between. Inactive, and the caller draws its fallback, when there
    is no main controller, the lock is busy, there is no current object, or (with the test) the
    object has no function of that name that can run. */
class ScriptedLookAndFeel::Laf::ScriptCall
{
public:
    ScriptCall (Laf& laf, const char* functionName, bool testFirst = true) : name (functionName)
    {
        auto* mc = laf.getMainController();

        if (mc == nullptr)
            return;

        lock.emplace (LockHelpers::getLockUnchecked (mc, LockHelpers::ScriptLock));

        if (! lock->isLocked())
            return;

        object = getCurrent (*mc);

        if (object != nullptr && testFirst && ! object->canCall (name))
            object = nullptr;

        if (object != nullptr)
            holder = juce::var (properties = new juce::DynamicObject());
    }

    bool isActive() const noexcept { return object != nullptr; }

    juce::DynamicObject& props() noexcept { return *properties; }

    /** Calls the function and performs its drawing on g; false when it could not run. */
    bool draw (juce::Graphics& g) { return object->callWithGraphics (g, name, holder); }

    /** Calls the function with the properties as its one argument; its result. */
    juce::var call() { return object->callDefinedFunction (name, holder); }

    ScriptedLookAndFeel& getObject() noexcept { return *object; }

private:
    const juce::Identifier name;
    std::optional<juce::GenericScopedTryLock<juce::CriticalSection>> lock;
    ScriptedLookAndFeel* object = nullptr;
    juce::DynamicObject* properties = nullptr;
    juce::var holder;
};

template <typename Fill>
bool ScriptedLookAndFeel::Laf::drawScripted (juce::Graphics& g, const char* functionName, Fill&& fill, bool testFirst)
{
    ScriptCall c (*this, functionName, testFirst);

    if (! c.isActive())
        return false;

    fill (c.props(), c.getObject());
    return c.draw (g);
}

//==============================================================================
ScriptedLookAndFeel::Laf::Laf (MainController* mc) : ControlledObject (mc) {}

ScriptedLookAndFeel::Laf::~Laf() = default;

bool ScriptedLookAndFeel::Laf::functionDefined (const juce::String& functionName)
{
    auto* mc = getMainController();
    return mc != nullptr && ScriptedLookAndFeel::functionDefined (*mc, functionName);
}

bool ScriptedLookAndFeel::Laf::addParentType (juce::Component* c, juce::DynamicObject* properties)
{
    auto* panel = lafEnclosingPanel (c);

    if (panel == nullptr || properties == nullptr)
        return false;

    const auto id = panel->getTypeId();

    if (id.isNull() || id.toString().isEmpty())
        return false;

    properties->setProperty ("parentType", id.toString());
    return true;
}

bool ScriptedLookAndFeel::Laf::isInsidePresetBrowser (juce::Component* c)
{
    auto* panel = lafEnclosingPanel (c);
    return panel != nullptr && panel->getTypeId() == lafPresetBrowserPanelId();
}

juce::Path ScriptedLookAndFeel::Laf::createSearchBarIcon() { return PresetBrowserLookAndFeelMethods::createFittedSearchIcon(); }

juce::Font ScriptedLookAndFeel::Laf::getScriptFont()
{
    if (auto* mc = getMainController())
    {
        const juce::GenericScopedTryLock<juce::CriticalSection> tl (LockHelpers::getLockUnchecked (mc, LockHelpers::ScriptLock));

        if (tl.isLocked())
        {
            auto* current = getCurrent (*mc);
            lastFont = current != nullptr ? current->getFont() : juce::Font (14.0f);
        }
    }

    return lastFont;
}

//==============================================================================
// Standard widgets

void ScriptedLookAndFeel::Laf::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                              bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                              bool isMouseOver, bool isMouseDown)
{
    if (drawScripted (g, "drawScrollbar", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("area", lafRect (juce::Rectangle<int> (x, y, width, height)));
            p.setProperty ("handle", isScrollbarVertical ? lafRect (juce::Rectangle<int> (x, y + thumbStartPosition, width, thumbSize))
                                                         : lafRect (juce::Rectangle<int> (x + thumbStartPosition, y, thumbSize, height)));
            p.setProperty ("vertical", isScrollbarVertical);
            p.setProperty ("over", isMouseOver);
            p.setProperty ("down", isMouseDown);
            p.setProperty ("bgColour", lafColourOf (bar, juce::ScrollBar::backgroundColourId));
            p.setProperty ("itemColour", lafColourOf (bar, juce::ScrollBar::thumbColourId));
            p.setProperty ("itemColour2", lafColourOf (bar, juce::ScrollBar::trackColourId));
            addParentType (&bar, &p);
        }))
        return;

    GlobalOvraLookAndFeel::drawScrollbar (g, bar, x, y, width, height, isScrollbarVertical, thumbStartPosition, thumbSize,
                                          isMouseOver, isMouseDown);
}

void ScriptedLookAndFeel::Laf::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                                     bool isMouseOver, bool isButtonDown)
{
    if (drawScripted (g, "drawDialogButton", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("area", lafAreaOf (button));
            p.setProperty ("text", button.getButtonText());
            p.setProperty ("over", isMouseOver);
            p.setProperty ("down", isButtonDown);
            p.setProperty ("value", button.getToggleState());
            p.setProperty ("bgColour", lafColourVar (backgroundColour));
            p.setProperty ("textColour", lafColourVar (textColour));
            addParentType (&button, &p);
        }))
        return;

    if (isInsidePresetBrowser (&button))
        drawPresetBrowserButtonBackground (g, button, backgroundColour, isMouseOver, isButtonDown);
    else
        GlobalOvraLookAndFeel::drawButtonBackground (g, button, backgroundColour, isMouseOver, isButtonDown);
}

juce::Font ScriptedLookAndFeel::Laf::getTextButtonFont (juce::TextButton&, int) { return getScriptFont(); }

void ScriptedLookAndFeel::Laf::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isButtonDown)
{
    // The function registered for the background draws the whole button.
    if (functionDefined ("drawDialogButton"))
        return;

    if (isInsidePresetBrowser (&button))
        drawPresetBrowserButtonText (g, button, isMouseOver, isButtonDown);
    else
        GlobalOvraLookAndFeel::drawButtonText (g, button, isMouseOver, isButtonDown);
}

void ScriptedLookAndFeel::Laf::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    if (drawScripted (g, "drawToggleButton", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("area", lafAreaOf (button));
            p.setProperty ("text", button.getButtonText());
            p.setProperty ("over", isMouseOver);
            p.setProperty ("down", isButtonDown);
            p.setProperty ("value", button.getToggleState());
            lafAddWidgetColours (p, button);
            addParentType (&button, &p);
        }))
        return;

    GlobalOvraLookAndFeel::drawToggleButton (g, button, isMouseOver, isButtonDown);
}

void ScriptedLookAndFeel::Laf::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                                             juce::TextLayout& layout)
{
    if (drawScripted (g, "drawAlertWindow", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("area", lafAreaOf (window));
            p.setProperty ("title", window.getName());
            addParentType (&window, &p);
        }))
        return;

    GlobalOvraLookAndFeel::drawAlertBox (g, window, textArea, layout);
}

juce::Font ScriptedLookAndFeel::Laf::getAlertWindowTitleFont() { return getScriptFont(); }
juce::Font ScriptedLookAndFeel::Laf::getAlertWindowMessageFont() { return getScriptFont(); }
juce::Font ScriptedLookAndFeel::Laf::getAlertWindowFont() { return getScriptFont(); }

void ScriptedLookAndFeel::Laf::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    if (drawScripted (g, "drawPopupMenuBackground", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("width", width);
            p.setProperty ("height", height);
        }))
        return;

    GlobalOvraLookAndFeel::drawPopupMenuBackground (g, width, height);
}

void ScriptedLookAndFeel::Laf::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& itemArea, bool isSeparator,
                                                  bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                  const juce::String& text, const juce::String& shortcutKeyText,
                                                  const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (drawScripted (g, "drawPopupMenuItem", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("area", lafRect (itemArea));
            p.setProperty ("isSeparator", isSeparator);
            p.setProperty ("isActive", isActive);
            p.setProperty ("isHighlighted", isHighlighted);
            p.setProperty ("isTicked", isTicked);
            p.setProperty ("hasSubMenu", hasSubMenu);
            p.setProperty ("text", text);
        }))
        return;

    GlobalOvraLookAndFeel::drawPopupMenuItem (g, itemArea, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                         shortcutKeyText, icon, textColourToUse);
}

juce::Font ScriptedLookAndFeel::Laf::getPopupMenuFont() { return getScriptFont(); }

void ScriptedLookAndFeel::Laf::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                             int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    if (drawScripted (g, "drawComboBox", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            const bool hasItems = box.getNumItems() > 0;
            auto text = box.getText();

            if (text.isEmpty())
                text = hasItems ? box.getTextWhenNothingSelected() : box.getTextWhenNoChoicesAvailable();

            p.setProperty ("area", lafAreaOf (box));
            p.setProperty ("text", text);
            p.setProperty ("active", box.getSelectedId() != 0);
            p.setProperty ("enabled", box.isEnabled() && hasItems);
            lafAddWidgetColours (p, box);
            addParentType (&box, &p);
        }))
        return;

    GlobalOvraLookAndFeel::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
}

juce::Font ScriptedLookAndFeel::Laf::getComboBoxFont (juce::ComboBox&) { return getScriptFont(); }

void ScriptedLookAndFeel::Laf::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The function registered for the box draws its text.
    if (functionDefined ("drawComboBox"))
    {
        label.setVisible (false);
        return;
    }

    GlobalOvraLookAndFeel::positionComboBoxText (box, label);
}

void ScriptedLookAndFeel::Laf::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    if (functionDefined ("drawComboBox"))
    {
        label.setVisible (false);
        return;
    }

    GlobalOvraLookAndFeel::drawComboBoxTextWhenNothingSelected (g, box, label);
}

void ScriptedLookAndFeel::Laf::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                 float minSliderPos, float maxSliderPos,
                                                 const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (drawScripted (g, "drawLinearSlider", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            const LafSliderValues v (slider);
            const bool twoValue = lafIsTwoValue (style);
            const double rangeMin = twoValue ? slider.getMinValue() : 0.0;
            const double rangeMax = twoValue ? slider.getMaxValue() : 1.0;

            p.setProperty ("id", slider.getComponentID());
            p.setProperty ("text", slider.getName());
            p.setProperty ("area", lafAreaOf (slider));
            p.setProperty ("valueSuffixString", slider.getTextFromValue (v.value));
            p.setProperty ("suffix", slider.getTextValueSuffix());
            p.setProperty ("skew", v.skew);
            p.setProperty ("style", (int) style);
            p.setProperty ("min", v.start);
            p.setProperty ("max", v.end);
            p.setProperty ("value", v.value);
            p.setProperty ("valueNormalized", v.normalised (v.value));
            p.setProperty ("valueRangeStyleMin", rangeMin);
            p.setProperty ("valueRangeStyleMax", rangeMax);
            p.setProperty ("valueRangeStyleMinNormalized", v.normalised (rangeMin));
            p.setProperty ("valueRangeStyleMaxNormalized", v.normalised (rangeMax));
            p.setProperty ("clicked", slider.isMouseButtonDown());
            p.setProperty ("hover", lafIsHovered (slider));
            lafAddWidgetColours (p, slider);
            addParentType (&slider, &p);
        }))
        return;

    // The default bar takes its position from the slider itself; the two-value bar draws its
    // markers at the positions it is given, so those pass unchanged.
    if (lafIsTwoValue (style))
        GlobalOvraLookAndFeel::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    else
        GlobalOvraLookAndFeel::drawLinearSlider (g, -1, -1, width, height, -1.0f, -1.0f, -1.0f, style, slider);
}

void ScriptedLookAndFeel::Laf::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                                 juce::Slider& slider)
{
    if (drawScripted (g, "drawRotarySlider", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            // The function draws the value itself; the box does not come back by itself.
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, -1, -1);

            const LafSliderValues v (slider);
            p.setProperty ("id", slider.getComponentID());
            p.setProperty ("text", slider.getName());
            p.setProperty ("area", lafAreaOf (slider));
            p.setProperty ("value", v.value);
            p.setProperty ("valueNormalized", v.normalised (v.value));
            p.setProperty ("valueSuffixString", slider.getTextFromValue (v.value));
            p.setProperty ("suffix", slider.getTextValueSuffix());
            p.setProperty ("skew", v.skew);
            p.setProperty ("min", v.start);
            p.setProperty ("max", v.end);
            p.setProperty ("clicked", slider.isMouseButtonDown());
            p.setProperty ("hover", lafIsHovered (slider));
            lafAddWidgetColours (p, slider);
            addParentType (&slider, &p);
        }))
        return;

    GlobalOvraLookAndFeel::drawRotarySlider (g, -1, -1, width, height, -1.0f, -1.0f, -1.0f, slider);
}

//==============================================================================
// Preset browser

void ScriptedLookAndFeel::Laf::addPresetBrowserColours (juce::DynamicObject& p)
{
    p.setProperty ("bgColour", lafColourVar (backgroundColour));
    p.setProperty ("itemColour", lafColourVar (highlightColour));
    p.setProperty ("itemColour2", lafColourVar (modalBackgroundColour));
    p.setProperty ("textColour", lafColourVar (textColour));
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserBackground (juce::Graphics& g, juce::Component* browser)
{
    if (browser != nullptr && drawScripted (g, "drawPresetBrowserBackground", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("area", lafAreaOf (*browser));
            addPresetBrowserColours (p);
        }))
        return;

    PresetBrowserLookAndFeelMethods::drawPresetBrowserBackground (g, browser);
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserColumnBackground (juce::Graphics& g, juce::Rectangle<int> listArea,
                                                                  const juce::String& text)
{
    if (drawScripted (g, "drawPresetBrowserColumnBackground", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("area", lafRect (listArea));
            p.setProperty ("text", text);
            addPresetBrowserColours (p);
        }))
        return;

    PresetBrowserLookAndFeelMethods::drawPresetBrowserColumnBackground (g, listArea, text);
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserTag (juce::Graphics& g, bool blinking, bool active, bool selected,
                                                     const juce::String& name, juce::Rectangle<int> position)
{
    if (drawScripted (g, "drawPresetBrowserTag", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("area", lafRect (position));
            p.setProperty ("text", name);
            p.setProperty ("blinking", blinking);
            p.setProperty ("value", active);
            p.setProperty ("selected", selected);
            addPresetBrowserColours (p);
        }))
        return;

    PresetBrowserLookAndFeelMethods::drawPresetBrowserTag (g, blinking, active, selected, name, position);
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserDialog (juce::Graphics& g, juce::Rectangle<int> dialogArea,
                                                        juce::Rectangle<int> labelArea, const juce::String& title,
                                                        const juce::String& text)
{
    if (drawScripted (g, "drawPresetBrowserDialog", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("area", lafRect (dialogArea));
            p.setProperty ("labelArea", lafRect (labelArea));
            p.setProperty ("title", title);
            p.setProperty ("text", text);
            addPresetBrowserColours (p);
        }, false))
        return;

    PresetBrowserLookAndFeelMethods::drawPresetBrowserDialog (g, dialogArea, labelArea, title, text);
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserListItem (juce::Graphics& g, int columnIndex, int rowIndex,
                                                          const juce::String& itemName, juce::Rectangle<int> position,
                                                          bool rowIsSelected, bool deleteMode)
{
    if (drawScripted (g, "drawPresetBrowserListItem", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("area", lafRect (position));
            p.setProperty ("columnIndex", columnIndex);
            p.setProperty ("rowIndex", rowIndex);
            p.setProperty ("text", itemName);
            p.setProperty ("selected", rowIsSelected);
            addPresetBrowserColours (p);
        }))
        return;

    PresetBrowserLookAndFeelMethods::drawPresetBrowserListItem (g, columnIndex, rowIndex, itemName, position, rowIsSelected,
                                                                deleteMode);
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserSearchBar (juce::Graphics& g, juce::Rectangle<int> searchArea)
{
    if (drawScripted (g, "drawPresetBrowserSearchBar", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("area", lafRect (searchArea));
            addPresetBrowserColours (p);

            auto* icon = new PathObject (object.getScriptProcessor());
            const juce::var iconVar (icon);
            icon->setPath (createSearchBarIcon());
            p.setProperty ("icon", iconVar);
        }))
        return;

    PresetBrowserLookAndFeelMethods::drawPresetBrowserSearchBar (g, searchArea);
}

//==============================================================================
// Table editor

TableEditor::LookAndFeelMethods* ScriptedLookAndFeel::Laf::getTableFallback (TableEditor& editor)
{
    // The editor's own look-and-feel; never this one, which has no drawing of its own to fall to.
    auto* methods = dynamic_cast<TableEditor::LookAndFeelMethods*> (&editor.getLookAndFeel());
    return methods != static_cast<TableEditor::LookAndFeelMethods*> (this) ? methods : nullptr;
}

void ScriptedLookAndFeel::Laf::addTableColours (TableEditor& editor, juce::DynamicObject& p)
{
    p.setProperty ("bgColour", lafColourOf (editor, TableEditor::backgroundColourId));
    p.setProperty ("itemColour", lafColourOf (editor, TableEditor::fillColourId));
    p.setProperty ("itemColour2", lafColourOf (editor, TableEditor::lineColourId));
    p.setProperty ("textColour", lafColourOf (editor, TableEditor::rulerColourId));
    addParentType (&editor, &p);
}

void ScriptedLookAndFeel::Laf::drawTablePath (juce::Graphics& g, TableEditor& editor, juce::Path& path,
                                              juce::Rectangle<float> pathArea, float lineThickness)
{
    if (drawScripted (g, "drawTablePath", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            auto* scriptPath = new PathObject (object.getScriptProcessor());
            const juce::var pathVar (scriptPath);
            scriptPath->setPath (path);

            p.setProperty ("path", pathVar);
            p.setProperty ("area", lafRect (pathArea));
            p.setProperty ("lineThickness", (double) lineThickness);
            addTableColours (editor, p);
        }))
        return;

    if (auto* fallback = getTableFallback (editor))
        fallback->drawTablePath (g, editor, path, pathArea, lineThickness);
}

void ScriptedLookAndFeel::Laf::drawTablePoint (juce::Graphics& g, TableEditor& editor, juce::Rectangle<float> pointArea,
                                               bool isEdge, bool isHover, bool isDragged)
{
    if (drawScripted (g, "drawTablePoint", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("tablePoint", lafRect (pointArea));
            p.setProperty ("isEdge", isEdge);
            p.setProperty ("hover", isHover);
            p.setProperty ("clicked", isDragged);
            addTableColours (editor, p);
        }))
        return;

    if (auto* fallback = getTableFallback (editor))
        fallback->drawTablePoint (g, editor, pointArea, isEdge, isHover, isDragged);
}

void ScriptedLookAndFeel::Laf::drawTableRuler (juce::Graphics& g, TableEditor& editor, juce::Rectangle<float> rulerArea,
                                               float lineThickness, double rulerPosition)
{
    if (drawScripted (g, "drawTableRuler", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("area", lafRect (rulerArea));
            p.setProperty ("position", rulerPosition);
            p.setProperty ("lineThickness", (double) lineThickness);
            addTableColours (editor, p);
        }))
        return;

    if (auto* fallback = getTableFallback (editor))
        fallback->drawTableRuler (g, editor, rulerArea, lineThickness, rulerPosition);
}

//==============================================================================
// Badge and messages

void ScriptedLookAndFeel::Laf::drawNumberTag (juce::Graphics& g, juce::Colour colour, juce::Rectangle<int> tagArea, int offset,
                                              int size, int number)
{
    // No test first: the call finds out whether the function exists. -1 never reaches the script.
    if (number != -1 && drawScripted (g, "drawNumberTag", [&] (juce::DynamicObject& p, ScriptedLookAndFeel& object)
        {
            p.setProperty ("area", lafRect (tagArea));
            p.setProperty ("macroIndex", number - 1);
        }, false))
        return;

    NumberTag::LookAndFeelMethods::drawNumberTag (g, colour, tagArea, offset, size, number);
}

MarkdownLayout::StyleData ScriptedLookAndFeel::Laf::getAlertWindowMarkdownStyleData()
{
    auto style = MessageWithIcon::LookAndFeelMethods::getAlertWindowMarkdownStyleData();
    auto* mc = getMainController();

    ScriptCall c (*this, "getAlertWindowMarkdownStyleData");

    if (! c.isActive() || mc == nullptr)
        return style;

    auto& p = c.props();
    p.setProperty ("textColour", lafColourVar (style.textColour));
    p.setProperty ("codeColour", lafColourVar (style.codeColour));
    p.setProperty ("linkColour", lafColourVar (style.linkColour));
    p.setProperty ("headlineColour", lafColourVar (style.headlineColour));
    p.setProperty ("headlineFont", style.boldFont.getTypefaceName());
    p.setProperty ("font", style.font.getTypefaceName());
    p.setProperty ("fontSize", (double) style.fontSize);

    const auto result = c.call();
    auto* o = result.getDynamicObject();

    if (o == nullptr)
        return style;

    const auto fontName = [o] (const char* id)
    {
        return o->hasProperty (id) ? o->getProperty (id).toString() : juce::String ("Default");
    };

    style.textColour = getColourFromVar (o->getProperty ("textColour"));
    style.linkColour = getColourFromVar (o->getProperty ("linkColour"));
    style.codeColour = getColourFromVar (o->getProperty ("codeColour"));
    style.headlineColour = getColourFromVar (o->getProperty ("headlineColour"));
    style.boldFont = mc->getFontFromString (fontName ("headlineFont"), style.boldFont.getHeight());

    // A size that cannot be a font size keeps the one before.
    const auto size = o->hasProperty ("fontSize") ? (double) o->getProperty ("fontSize") : 0.0;

    if (std::isfinite (size) && size >= 0.0 && size <= lafMaxFontSize)
        style.fontSize = (float) size;
    else
        mc->writeToConsole ("getAlertWindowMarkdownStyleData: fontSize " + o->getProperty ("fontSize").toString()
                            + " is not a font size between 0 and " + juce::String (lafMaxFontSize) + "; kept "
                            + juce::String (style.fontSize));

    style.font = mc->getFontFromString (fontName ("font"), style.boldFont.getHeight());
    return style;
}

juce::Image ScriptedLookAndFeel::Laf::createIcon (int type)
{
    auto icon = MessageWithIcon::LookAndFeelMethods::createIcon (type);

    // No test first: the call finds out whether the function exists.
    ScriptCall c (*this, "drawAlertWindowIcon", false);

    if (! c.isActive())
        return icon;

    auto& p = c.props();
    p.setProperty ("type", MessageWithIcon::getTypeName (type));
    p.setProperty ("area", lafRect (juce::Rectangle<int> (icon.getWidth(), icon.getHeight())));

    // A type without an icon still runs the function, on a scratch pixel that is never shown.
    juce::Image drawn (juce::Image::ARGB, juce::jmax (1, icon.getWidth()), juce::jmax (1, icon.getHeight()), true);
    bool called = false;

    {
        juce::Graphics g (drawn);
        called = c.draw (g);
    }

    if (! called)
        return icon;

    if ((int) p.getProperty ("type") == -1 || ! icon.isValid())
        return {};

    return drawn;
}

//==============================================================================
void registerScriptedLookAndFeel()
{
    setScriptedLookAndFeelCreator ([] (MainController& mc) -> std::unique_ptr<juce::LookAndFeel>
    {
        return std::make_unique<ScriptedLookAndFeel::Laf> (&mc);
    });
}
} // namespace ScriptingObjects
} // namespace ovra
