#pragma once

#include "scripting/api/ScriptedLookAndFeel.h"
#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"
#include "ui/look_and_feel/MessageWithIcon.h"
#include "ui/look_and_feel/NumberTag.h"
#include "ui/look_and_feel/PresetBrowserLookAndFeel.h"
#include "ui/widgets/TableEditor.h"
#include "vq_core/data/ControlledObject.h"

namespace ovra
{
namespace ScriptingObjects
{
/** The look-and-feel through which an interface script draws standard and framework widgets.

    Each overridden drawing asks the main controller's current script look-and-feel object for a
    function under the operation's script name ("drawRotarySlider", "drawNumberTag" ...); when there
    is one it builds a new properties object describing what is drawn, calls the function with the
    object's Graphics object and the properties, and performs what the function recorded on the
    widget's graphics. Otherwise it draws as GlobalOvraLookAndFeel (or the preset browser's, the
    table editor's or the badge's default drawing) does. Nothing is cached: a function registered,
    replaced or removed later takes effect at the widget's next repaint.

    The main controller makes one as its global look-and-feel while a script look-and-feel object
    is current (through the creator registerScriptedLookAndFeel installs); popups and dialogs get
    one from createDefaultLookAndFeel, and other owners make their own.

    Message thread only. The script lock is taken by try-lock: while another thread runs script
    code, and once the object's processor or interpreter is gone, every operation draws its
    fallback and the font queries answer the font last read. */
class ScriptedLookAndFeel::Laf : public GlobalOvraLookAndFeel,
                                 public PresetBrowserLookAndFeelMethods,
                                 public TableEditor::LookAndFeelMethods,
                                 public NumberTag::LookAndFeelMethods,
                                 public MessageWithIcon::LookAndFeelMethods,
                                 public ControlledObject
{
public:
    explicit Laf (MainController* mc);
    ~Laf() override;

    /** Whether the current script look-and-feel object has a function of that name that can run
        now (false while the script lock is busy). */
    bool functionDefined (const juce::String& functionName);

    /** Sets "parentType" of the properties to the type id of the panel inside the nearest floating
        tile above the component (its parent first); false, and nothing set, when no tile encloses
        it or the id is empty. */
    static bool addParentType (juce::Component* c, juce::DynamicObject* properties);

    /** Whether the component lies inside a floating tile whose panel is the preset browser. */
    static bool isInsidePresetBrowser (juce::Component* c);

    /** The search-bar icon as the default search bar draws it: turned half a turn and fitted
        into (6, 5, 18, 18). */
    static juce::Path createSearchBarIcon();

    // ---------------------------------------------------------------------------- standard widgets

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isMouseOver,
                               bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // ---------------------------------------------------------------------------- preset browser

    void drawPresetBrowserBackground (juce::Graphics&, juce::Component* p) override;
    void drawPresetBrowserColumnBackground (juce::Graphics&, juce::Rectangle<int> listArea, const juce::String& text) override;
    void drawPresetBrowserTag (juce::Graphics&, bool blinking, bool active, bool selected, const juce::String& name,
                               juce::Rectangle<int> position) override;
    void drawPresetBrowserDialog (juce::Graphics&, juce::Rectangle<int> dialogArea, juce::Rectangle<int> labelArea,
                                  const juce::String& title, const juce::String& text) override;
    void drawPresetBrowserListItem (juce::Graphics&, int columnIndex, int rowIndex, const juce::String& itemName,
                                    juce::Rectangle<int> position, bool rowIsSelected, bool deleteMode) override;
    void drawPresetBrowserSearchBar (juce::Graphics&, juce::Rectangle<int> area) override;

    // ---------------------------------------------------------------------------- table editor

    void drawTablePath (juce::Graphics&, TableEditor&, juce::Path& path, juce::Rectangle<float> area,
                        float lineThickness) override;
    void drawTablePoint (juce::Graphics&, TableEditor&, juce::Rectangle<float> pointArea, bool isEdge, bool isHover,
                         bool isDragged) override;
    void drawTableRuler (juce::Graphics&, TableEditor&, juce::Rectangle<float> area, float lineThickness,
                         double rulerPosition) override;

    // ---------------------------------------------------------------------------- badge and messages

    void drawNumberTag (juce::Graphics&, juce::Colour colour, juce::Rectangle<int> area, int offset, int size,
                        int number) override;

    MarkdownLayout::StyleData getAlertWindowMarkdownStyleData() override;
    juce::Image createIcon (int type) override;

private:
    class ScriptCall;

    /** Fills the properties (fill (properties, script object)) and draws through the function of
        that name, all under the script lock; false, and nothing drawn, when it could not (the
        caller then draws its fallback). Without testFirst the call itself finds out whether the
        function exists. */
    template <typename Fill>
    bool drawScripted (juce::Graphics& g, const char* functionName, Fill&& fill, bool testFirst = true);

    /** The current object's font, read under the script lock; the last one read while it is busy,
        JUCE's default font at 14 when there is no object. */
    juce::Font getScriptFont();

    /** The table editor's own drawing methods (its component look-and-feel), or null. */
    TableEditor::LookAndFeelMethods* getTableFallback (TableEditor& editor);

    /** Builds the properties object of a table-editor drawing: the four table colours and
        "parentType" follow what fill sets. */
    void addTableColours (TableEditor& editor, juce::DynamicObject& properties);

    /** The four preset-browser colours. */
    void addPresetBrowserColours (juce::DynamicObject& properties);

    juce::Font lastFont { 14.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Laf)
};

/** Installs the creator through which the main controller and createDefaultLookAndFeel make a
    Laf. Idempotent; called once at start-up (registerAllModules). */
void registerScriptedLookAndFeel();
} // namespace ScriptingObjects
} // namespace ovra
