#pragma once

#include "scripting/engine/ScriptingObject.h"
#include "scripting/graphics/GraphicsObject.h"

namespace ovra
{
class MainController;
class OvraJavascriptEngine;

namespace ScriptingObjects
{
/** "ScriptLookAndFeel": the drawing functions an interface script registers by operation name
    ("drawRotarySlider", "getAlertWindowMarkdownStyleData" ...) and the font the look-and-feel uses
    for its texts. There is one current object per main controller: a new object makes itself the
    main controller's current one, which keeps it until another replaces it. The widget side is
    Laf (scripting/graphics/ScriptedLookAndFeelLaf.h), which asks the current object anew at every
    drawing.

    Scripts register on the thread that runs them, which holds the script lock; the look-and-feel
    asks on the message thread and takes the script lock only by try-lock, so a paint never waits
    for a busy interpreter: while the interpreter is busy the base look-and-feel draws, and
    callWithGraphics answers false and callDefinedFunction the empty var. Functions are called
    through the interpreter that registered them while it is still the owning processor's one; a
    recompile's new interpreter starts the object's function list afresh. Once the processor or its
    interpreter is gone, every function counts as none. */
class ScriptedLookAndFeel : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptedLookAndFeel>;

    /** Makes itself the main controller's current script look-and-feel. Under the script lock. */
    explicit ScriptedLookAndFeel (ScriptObjectOwner* owner);
    ~ScriptedLookAndFeel() override;

    juce::Identifier getObjectName() const override { return "ScriptLookAndFeel"; }
    bool objectExists() const override { return true; }

    /** The main controller's current object when there is one, else a new one for the owner
        (which becomes the current one). Under the script lock. */
    static juce::var getOrCreate (ScriptObjectOwner* owner);

    /** The main controller's current object, or null. The caller holds the script lock to use it
        beyond the call. */
    static ScriptedLookAndFeel* getCurrent (MainController& mc);

    class Laf; // scripting/graphics/ScriptedLookAndFeelLaf.h

    // Script methods.
    void registerFunction (const juce::String& functionName, const juce::var& function);
    void setGlobalFont (const juce::String& fontName, float fontSize);

    //==============================================================================
    // For the look-and-feel (message thread; never called by scripts).

    /** Whether the main controller's current object has a script function of that name. Answers
        false while the interpreter is busy. */
    static bool functionDefined (MainController& mc, const juce::String& functionName);

    /** Calls the current object's function of that name with one argument (this bound to the
        object) and returns its result; the empty var when there is none, the function throws, or
        the interpreter is busy. */
    static juce::var callDefinedFunction (MainController& mc, const juce::Identifier& functionName, const juce::var& argument);

    /** The same on this object. Takes the script lock by try-lock (the empty var when busy). */
    juce::var callDefinedFunction (const juce::Identifier& functionName, const juce::var& argument);

    /** Calls the function of that name with this object's Graphics object and the properties (this
        bound to the object), then performs what it recorded, in order, on g. False (nothing
        drawn) when there is no such function or the script lock is busy; true otherwise, also
        when the function threw (what it recorded before is drawn, the error is swallowed). Takes
        the script lock by try-lock. */
    bool callWithGraphics (juce::Graphics& g, const juce::Identifier& functionName, const juce::var& properties);

    /** The Graphics object every drawing function of this object receives. */
    GraphicsObject* getGraphics() const noexcept { return graphics.get(); }

    /** The font of every text the look-and-feel draws. Under the script lock. */
    juce::Font getFont() const { return font; }

    /** Whether a function of that name can run now (its interpreter is the owner's current one). */
    bool canCall (const juce::Identifier& functionName) const;

    /** The registered function of that name, or void. */
    juce::var getFunction (const juce::Identifier& functionName) const;

private:
    /** The owning processor's current interpreter, or null. */
    OvraJavascriptEngine* getOwnerEngine() const;

    /** Calls the function through its interpreter; the caller holds the script lock. Whether the
        function could run. */
    bool callLocked (const juce::Identifier& functionName, const juce::var* args, int numArgs, juce::var& result);

    MainController* const mainController; ///< the owner's, which outlives every script object
    juce::Font font;
    juce::var functions;
    GraphicsObject::Ptr graphics;
    juce::WeakReference<OvraJavascriptEngine> functionEngine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptedLookAndFeel)
};
} // namespace ScriptingObjects
} // namespace ovra
