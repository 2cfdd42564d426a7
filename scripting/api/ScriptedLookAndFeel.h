#pragma once

#include "scripting/engine/ScriptingObject.h"

namespace ovra
{
class MainController;
class OvraJavascriptEngine;

namespace ScriptingObjects
{
/** "ScriptLookAndFeel": the drawing functions an interface script registers by operation name
    ("drawRotarySlider", "getAlertWindowMarkdownStyleData" ...) and the font the look-and-feel uses
    for its texts. There is one current object per main controller: a new object makes itself the
    main controller's current one, which keeps it until another replaces it.

    Scripts register on the thread that runs them, which holds the script lock; the look-and-feel
    asks on the message thread and takes the script lock only by try-lock, so a paint never waits
    for a busy interpreter: while the interpreter is busy the base look-and-feel draws and
    callWithObject answers the empty var. Functions are called through the interpreter that
    registered them while it is still the owning processor's one; a recompile's new interpreter
    starts the object's function list afresh. */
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

    /** The main controller's current object, or null. */
    static ScriptedLookAndFeel* getCurrent (MainController& mc);

    // Script methods.
    void registerFunction (const juce::String& functionName, const juce::var& function);
    void setGlobalFont (const juce::String& fontName, float fontSize);

    //==============================================================================
    // For the look-and-feel (message thread; never called by scripts).

    /** Whether the main controller's current object has a script function of that name. Answers
        false while the interpreter is busy. */
    static bool functionDefined (MainController& mc, const juce::String& functionName);

    /** Calls the current object's function of that name with one argument and returns its result;
        the empty var when there is none, the call fails, or the interpreter is busy. */
    static juce::var callWithObject (MainController& mc, const juce::Identifier& functionName, const juce::var& argument);

    /** The same on this object. The caller holds the script lock. */
    juce::var callWithObjectLocked (const juce::Identifier& functionName, const juce::var& argument);

    juce::Font getFont() const { return font; }

    /** Whether a function of that name can run now (its interpreter is the owner's current one). */
    bool canCall (const juce::Identifier& functionName) const;

    /** The registered function of that name, or void. */
    juce::var getFunction (const juce::Identifier& functionName) const;

private:
    /** The owning processor's current interpreter, or null. */
    OvraJavascriptEngine* getOwnerEngine() const;

    juce::Font font;
    juce::var functions;
    juce::WeakReference<OvraJavascriptEngine> functionEngine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptedLookAndFeel)
};
} // namespace ScriptingObjects
} // namespace ovra
