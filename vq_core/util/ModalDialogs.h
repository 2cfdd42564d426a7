#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** The one seam every modal question of the engine goes through. Tests and headless hosts install
    a Handler that answers; without one the real windows run on the message thread: a call from a
    worker thread is marshalled there (showMessageWindow returns at once, the questions wait for
    the answer), a call from an audio thread is refused (no window; "no" and an empty name). */
namespace ModalDialogs
{
/** Answers the questions instead of windows. Called on the thread that asks. */
class Handler
{
public:
    virtual ~Handler() = default;

    virtual void showMessage (const juce::String& title, const juce::String& text, int messageType) = 0;

    /** True for "YES". */
    virtual bool askYesNo (const juce::String& title, const juce::String& text, int messageType) = 0;

    /** True for "OK". A handler that answers only yes/no questions answers this one the same way. */
    virtual bool askOkCancel (const juce::String& title, const juce::String& text, int messageType)
    {
        return askYesNo (title, text, messageType);
    }

    /** The entered name, or an empty text for "NO". */
    virtual juce::String askForName (const juce::String& title, const juce::String& text, const juce::String& initialName) = 0;

    /** The chosen folder, or an empty File for "Cancel". A handler that chooses no folders
        cancels. */
    virtual juce::File chooseFolder (const juce::String& title, const juce::File& initialFolder, const juce::String& wildcard)
    {
        juce::ignoreUnused (title, initialFolder, wildcard);
        return {};
    }

    /** The chosen file to open or to save, or an empty File for "Cancel". A handler that chooses
        no files cancels. */
    virtual juce::File chooseFile (const juce::String& title, const juce::File& initialFolder, const juce::String& wildcard,
                                   bool forSaving)
    {
        juce::ignoreUnused (title, initialFolder, wildcard, forSaving);
        return {};
    }
};

/** Installs a handler for the whole process (nullptr: real windows again). The handler must
    outlive every question it may answer. */
void setHandler (Handler* newHandler) noexcept;
Handler* getHandler() noexcept;

/** Installs a handler for one scope and puts the previous one back. */
struct ScopedHandler
{
    explicit ScopedHandler (Handler& h) noexcept : previous (getHandler()) { setHandler (&h); }
    ~ScopedHandler() { setHandler (previous); }

    Handler* previous;
};

/** Whether the calling thread runs an audio callback now (ScopedAudioThread): questions asked
    there are refused. */
bool isCurrentThreadAnAudioThread() noexcept;

/** Marks the calling thread as an audio thread while an audio callback runs on it, and puts back
    what it was: a host that renders on its message thread (an offline bounce) keeps its windows
    afterwards. */
struct ScopedAudioThread
{
    ScopedAudioThread() noexcept;
    ~ScopedAudioThread();
    ScopedAudioThread (const ScopedAudioThread&) = delete;
    ScopedAudioThread& operator= (const ScopedAudioThread&) = delete;

    bool wasAudioThread;
};
} // namespace ModalDialogs

/** A message with an OK button. Never blocks a thread other than the message thread. */
void showMessageWindow (const juce::String& title, const juce::String& text, int messageType = 0);

/** A question with "YES" and "NO"; true for "YES". Centred over `over` when given (the window
    the question is about), else on the screen. */
bool showYesNoWindow (const juce::String& title, const juce::String& text, int messageType = 0, juce::Component* over = nullptr);

/** A question with "OK" and "Cancel"; true for "OK". */
bool showOkCancelWindow (const juce::String& title, const juce::String& text, int messageType = 0);

/** The system's folder chooser, starting at initialFolder; an empty File when the user cancels.
    A wildcard of blanks only becomes "*". */
juce::File chooseFolderWindow (const juce::String& title, const juce::File& initialFolder, const juce::String& wildcard = "*");

/** The system's file chooser for opening or (warning before overwriting) saving a file,
    starting at initialFolder; an empty File when the user cancels. */
juce::File chooseFileWindow (const juce::String& title, const juce::File& initialFolder, const juce::String& wildcard,
                             bool forSaving);

/** Asks for a name with the type name as initial text; an empty text for "NO". */
juce::String getCustomName (const juce::String& typeName, const juce::String& description = {});

} // namespace ovra
