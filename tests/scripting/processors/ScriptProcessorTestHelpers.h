#pragma once

// A script processor kind of the tests' own: a MIDI processor with the callbacks onInit, onNoteOn,
// onNoteOff and onControl, whose attributes are its interface components (as every scripted
// kind's are), and a "Probe" object through which scripts record values with the kind of thread
// and whether the script lock was held.

#include "scripting/api/ApiClass.h"
#include "scripting/components/ScriptComponentTypes.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "scripting/processors/SnippetDocument.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/midi/MidiProcessor.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

#include <atomic>

namespace ovra::test
{
/** What scripts recorded through Probe.record. Any thread. */
struct ProbeRecord
{
    struct Entry
    {
        juce::var value;
        int threadKind = -1;
        bool scriptLockHeld = false;
        int killState = -1;
        int taskKind = -1; ///< the kind of the pool task that ran the script, -1 outside one
        juce::String threadName; ///< the name of the juce::Thread that ran it ("" for others)
    };

    void add (const Entry& e)
    {
        const juce::ScopedLock sl (lock);
        entries.add (e);
    }

    juce::Array<Entry> get() const
    {
        const juce::ScopedLock sl (lock);
        return entries;
    }

    int size() const { return get().size(); }

    void clear()
    {
        const juce::ScopedLock sl (lock);
        entries.clear();
    }

    /** The recorded values as one text, separated by blanks. */
    juce::String values() const
    {
        juce::StringArray s;

        for (auto& e : get())
            s.add (e.value.toString());

        return s.joinIntoString (" ");
    }

    juce::CriticalSection lock;
    juce::Array<Entry> entries;
    juce::var kept;
};

class ProbeObject : public ApiClass
{
public:
    ProbeObject (MainController& m, ProbeRecord& r) : ApiClass (0), mc (m), record (r)
    {
        addFunction ("record", [] (ApiClass* a, juce::var v) -> juce::var
                     {
                         auto* self = static_cast<ProbeObject*> (a);
                         auto& ksh = self->mc.getKillStateHandler();
                         ProbeRecord::Entry e { v, (int) ksh.getCurrentThread(),
                                                LockHelpers::isLockedBySameThread (&self->mc, LockHelpers::ScriptLock),
                                                (int) ksh.getState(), self->mc.getJavascriptThreadPool().getCurrentTaskKind() };

                         if (auto* t = juce::Thread::getCurrentThread())
                             e.threadName = t->getThreadName();

                         self->record.add (e);
                         return juce::var::undefined();
                     });

        // Holds the script where it is (at most a second), so that a test can act while it runs.
        addFunction ("pause", [] (ApiClass*, juce::var ms) -> juce::var
                     {
                         juce::Thread::sleep (juce::jlimit (0, 1000, (int) ms));
                         return juce::var::undefined();
                     });

        // Keeps a value (a function for a callback holder) for the test to pick up.
        addFunction ("keep", [] (ApiClass* a, juce::var v) -> juce::var
                     {
                         auto* self = static_cast<ProbeObject*> (a);
                         const juce::ScopedLock sl (self->record.lock);
                         self->record.kept = v;
                         return juce::var::undefined();
                     });
    }

    juce::Identifier getObjectName() const override { return "Probe"; }

    MainController& mc;
    ProbeRecord& record;
};

class TestScriptProcessor : public MidiProcessor,
                            public ProcessorWithScriptingContent,
                            public JavascriptProcessor
{
public:
    enum Callback
    {
        onInit = 0,
        onNoteOn,
        onNoteOff,
        onControl,
        numCallbacks
    };

    TestScriptProcessor (MainController* mc, const juce::String& id = "Script")
        : MidiProcessor (mc, id), ProcessorWithScriptingContent (mc), JavascriptProcessor (mc)
    {
        snippets.add (new SnippetDocument ("onInit"));
        snippets.add (new SnippetDocument ("onNoteOn"));
        snippets.add (new SnippetDocument ("onNoteOff"));
        snippets.add (new SnippetDocument ("onControl", "number value"));
        createContent();
    }

    ~TestScriptProcessor() override { releaseEngine(); }

    juce::Identifier getType() const override { return "TestScriptProcessor"; }
    juce::String getDescription() const override { return "a script processor of the tests"; }

    // The attributes of a scripted kind are its components.
    float getAttribute (int index) const override { return getControlValue (index); }
    void applyInternalAttribute (int index, float value) override { setControlValue (index, value); }

    void processEvent (OvraEvent&) override
    {
        lastValueSeenByAudio.store (getControlValue (0));

        // A test can make one audio callback hang for a while.
        if (const int ms = audioStallMs.exchange (0); ms > 0)
        {
            stalling.store (true);
            juce::Thread::sleep (ms);
            stalling.store (false);
        }
    }

    void registerApiObjects() override { getScriptEngine()->registerApiClass (new ProbeObject (*getMainController(), probe)); }

    SnippetDocument* snippetAt (int index) override { return snippets[index]; }
    const SnippetDocument* snippetAt (int index) const override { return snippets[index]; }
    int getSnippetCount() const override { return snippets.size(); }
    int getControlCallbackIndex() const override { return onControl; }

    /** Sets the texts of the callbacks (empty entries keep the template) and compiles; the outcome
        when the compile finished within the call. */
    JavascriptProcessor::CompileOutcome compileNow (const juce::StringArray& texts)
    {
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i].isNotEmpty())
                snippets[i]->replaceText (texts[i]);

        JavascriptProcessor::CompileOutcome outcome { juce::Result::fail ("not finished"), -1 };
        requestCompile ([&outcome] (const JavascriptProcessor::CompileOutcome& o) { outcome = o; });
        return outcome;
    }

    ScriptingApi::Content::ScriptComponent* component (const juce::String& name) const
    {
        return getContent()->getComponentWithName (juce::Identifier (name));
    }

    int indexOf (const juce::String& name) const { return getContent()->getComponentIndex (component (name)); }

    // Tests give the processor a script folder of their own and may pretend another device type.
    juce::File getScriptFolder() const override { return scriptFolder; }
    int getCurrentDeviceTypeIndex() const override { return deviceType; }

    ProbeRecord probe;
    std::atomic<float> lastValueSeenByAudio { -1.0f };
    std::atomic<int> audioStallMs { 0 };
    std::atomic<bool> stalling { false };
    juce::File scriptFolder;
    int deviceType = 0;

private:
    juce::OwnedArray<SnippetDocument> snippets;
};

/** Answers the dialog seam from lists (yes/no answers, names, chosen files; an exhausted list
    answers "no", an empty name and no file) and records every question and message. Installed
    for its lifetime. */
struct AnsweringDialogs : public ModalDialogs::Handler
{
    AnsweringDialogs() : scope (*this) {}

    void showMessage (const juce::String& title, const juce::String& text, int) override
    {
        messages.add (title + ": " + text);
    }

    bool askYesNo (const juce::String& title, const juce::String& text, int) override
    {
        questions.add (title + ": " + text);
        return answers.isEmpty() ? false : answers.removeAndReturn (0);
    }

    juce::String askForName (const juce::String& title, const juce::String&, const juce::String&) override
    {
        questions.add (title);
        if (names.isEmpty())
            return {};

        const auto name = names[0];
        names.remove (0);
        return name;
    }

    juce::File chooseFile (const juce::String& title, const juce::File& folder, const juce::String& wildcard, bool saving) override
    {
        questions.add (title + " [" + wildcard + (saving ? " save" : " open") + " in " + folder.getFileName() + "]");
        return files.isEmpty() ? juce::File() : files.removeAndReturn (0);
    }

    juce::Array<bool> answers;
    juce::StringArray names;
    juce::Array<juce::File> files;
    juce::StringArray questions, messages;
    ModalDialogs::ScopedHandler scope;
};

/** Puts onInit into the first snippet and each callback of the text (each starting with
    "function <name>(") into its own snippet of a MIDI script processor. */
inline void setMidiScriptSnippets (JavascriptProcessor& p, const juce::String& onInit, const juce::String& callbacks)
{
    p.snippetAt (0)->replaceText (onInit);
    const char* names[] = { "onNoteOn", "onNoteOff", "onController", "onTimer", "onControl" };

    for (int i = 0; i < 5; ++i)
    {
        const auto start = callbacks.indexOf ("function " + juce::String (names[i]) + "(");

        if (start < 0)
            continue;

        auto next = callbacks.length();

        for (int j = 0; j < 5; ++j)
            if (const auto other = callbacks.indexOf (start + 1, "function " + juce::String (names[j]) + "("); other > start)
                next = juce::jmin (next, other);

        p.snippetAt (i + 1)->replaceText (callbacks.substring (start, next));
    }
}

/** The onControl callback that records the component's "text" (its name unless set). */
inline juce::String recordingOnControl()
{
    return "function onControl(number, value)\n{\n\tProbe.record(number.get(\"text\"));\n}\n";
}

/** Runs the message loop until the condition holds or the time is up. A template, so that it stays
    the exact match where the general test support's pumpUntil is visible too (all tests in one
    translation unit). */
template <typename Condition>
bool pumpUntil (Condition&& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

/** Takes every message waiting in the main controller's console. */
inline juce::StringArray takeConsoleMessages (MainController& mc)
{
    juce::StringArray texts;
    MainController::CodeHandler::ConsoleMessage m;

    while (mc.getConsoleHandler().popMessage (m))
        texts.add (m.text);

    return texts;
}

/** Waits until every urgent task queued before this call has run on the "Javascript Thread". */
inline bool waitForScriptThread (MainController& mc, SuspendableProcessor* p)
{
    auto done = std::make_shared<std::atomic<bool>> (false);
    mc.getJavascriptThreadPool().pushToQueue (JavascriptThreadPool::Task::UrgentCallback, p,
                                              [done] (SuspendableProcessor*)
                                              {
                                                  done->store (true);
                                                  return juce::Result::ok();
                                              });
    // The thread lets go of the script lock only after the task has returned.
    return pumpUntil ([done] { return done->load(); })
           && pumpUntil ([&mc]
                         {
                             const juce::GenericScopedTryLock<juce::CriticalSection> sl (mc.getJavascriptThreadPool().getLock());
                             return sl.isLocked();
                         });
}
} // namespace ovra::test
