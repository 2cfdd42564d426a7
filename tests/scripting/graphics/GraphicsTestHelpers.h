#pragma once

// A script MIDI processor whose onInit made the panel "P" and the Path object "path"; drawing
// bodies run through the real interpreter as functions of the panel's Graphics object g, and
// the lists they recorded are read back from the draw-action handler.

#include "tests/scripting/api/ScriptApiTestHelpers.h"

#include "scripting/components/ScriptPanel.h"
#include "scripting/engine/ScriptCallArguments.h"
#include "scripting/graphics/GraphicsObject.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptedDrawActions.h"

namespace ovra::test
{
using Panel = ScriptingApi::Content::ScriptPanel;
using Handler = DrawActions::Handler;

struct GraphicsTree : public ApiScriptTree
{
    GraphicsTree()
    {
        const auto outcome = compile ("const var P = Content.addPanel(\"P\", 0, 0);\n"
                                      "const var path = Content.createPath();\n"
                                      "var paint;\n");
        EXPECT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
        panel = dynamic_cast<Panel*> (p->getContent()->getComponentWithName ("P"));
    }

    ScriptingObjects::GraphicsObject& g() { return *panel->getGraphics(); }
    Handler& handler() { return panel->getDrawActionHandler(); }

    const DrawActions::ActionBase::List& pending() { return Handler::TestAccess::pending (handler()); }
    const DrawActions::ActionBase::List& current() { return Handler::TestAccess::current (handler()); }

    ScriptingObjects::PathObject& path()
    {
        return *ScriptingObjects::PathObject::fromVar (eval ("path"));
    }

    /** Runs the statements as a drawing function of the panel's Graphics object g (the pending list
        is cleared first); the call's result. */
    juce::Result draw (const juce::String& body, bool clearFirst = true)
    {
        if (clearFirst)
            handler().clearPending();

        const LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock);
        auto* engine = p->getScriptEngine();

        auto r = engine->execute ("paint = function(g) {\n" + body + "\n};", false);

        if (r.failed())
            return r;

        const juce::var args[] = { juce::var (panel->getGraphics()) };
        engine->callExternalFunction (engine->evaluate ("paint"), ScriptCallArguments (juce::var(), args), &r);
        return r;
    }

    Panel* panel = nullptr;
};

/** The recorded command at index as the given class, or null. */
template <typename T>
T* actionAt (const DrawActions::ActionBase::List& list, int index)
{
    return dynamic_cast<T*> (list[index].get());
}
} // namespace ovra::test
