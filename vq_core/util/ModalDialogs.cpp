/*
 * Shows modal messages and questions for whichever thread asks. Each public function refuses on a
 * thread marked as audio, then tries the installed handler on the calling thread, and only then
 * opens a real window on the message thread. Questions get there through
 * callOnMessageThreadAndWait(), which blocks a worker until the answer is in, while
 * showMessageWindow() posts itself and returns. The handler pointer is shared by the process; the
 * audio mark belongs to one thread.
 */
#include "vq_core/util/ModalDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace ovra
{

namespace ModalDialogs
{
namespace
{
std::atomic<Handler*> currentHandler { nullptr };
// One flag per thread: marking a thread refuses nothing on the others, and no atomic is needed.
thread_local bool isAudioThread = false;

bool isMessageThread()
{
    // Asking must not create a message manager as a side effect; without one, no thread counts as
    // the message thread.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

bool canReachMessageThread()
{
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

// Runs f on the message thread and waits for it; from the message thread it runs at once.
template <class Result, class Function>
Result callOnMessageThreadAndWait (Function f, Result refused)
{
    // Posting and then waiting on the message thread would block the very thread that has to run
    // the post.
    if (isMessageThread())
        return f();

    if (! canReachMessageThread())
        return refused;

    Result result = refused;
    juce::WaitableEvent done;

    // The lambda refers to this stack frame, which is valid only because wait() holds the frame
    // until signal(). The result is written before the signal, so the waiting thread reads the
    // finished value.
    juce::MessageManager::callAsync ([&]
    {
        result = f();
        done.signal();
    });

    // There is no time limit, so a caller must not hold a lock that the message thread may need
    // before the user answers.
    done.wait();
    return result;
}

/** Made before a window of the system's own and gone after it: every window of the process is
    painted again. A closing window uncovers what lies below, but the X server's notice of that
    can wait in Xlib's queue, unseen by the message loop, until some other event comes (JUCE
    reads the queue only when the connection has news): meanwhile the dialog's picture stays on
    the screen, in rectangles over the blurred overlay. A repaint does not wait for that notice. */
struct RepaintWhenClosed
{
    // Has to be spelled out: the copy constructor declared by the macro below suppresses the
    // implicit default one.
    RepaintWhenClosed() = default;

    ~RepaintWhenClosed()
    {
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* peer = juce::ComponentPeer::getPeer (i))
                peer->getComponent().repaint();
    }

    JUCE_DECLARE_NON_COPYABLE (RepaintWhenClosed)
};

// The window only refers to laf, so laf must outlive it; the callers declare it before the window
// and detach it before they return.
std::unique_ptr<juce::AlertWindow> createWindow (const juce::String& title, const juce::String& text,
                                                 juce::LookAndFeel& laf, juce::Component* over = nullptr)
{
    // Centred over the component it is about, else on the screen.
    auto w = std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon, over);
    w->setLookAndFeel (&laf);
    w->addTextBlock (text);
    return w;
}

void runMessageWindow (const juce::String& title, const juce::String& text)
{
    // Declared first and therefore destroyed last, when the window is already gone and the repaint
    // can cover the place it leaves.
    const RepaintWhenClosed repaintAfterwards;
    juce::LookAndFeel_V4 laf;
    auto w = createWindow (title, text, laf);
    w->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    w->runModalLoop();
    w->setLookAndFeel (nullptr);
}

bool runTwoButtonWindow (const juce::String& title, const juce::String& text, const char* yes, const char* no,
                         juce::Component* over = nullptr)
{
    const RepaintWhenClosed repaintAfterwards;
    juce::LookAndFeel_V4 laf;
    auto w = createWindow (title, text, laf, over);
    w->addButton (yes, 1, juce::KeyPress (juce::KeyPress::returnKey));
    w->addButton (no, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    auto result = w->runModalLoop();
    w->setLookAndFeel (nullptr);
    // Only the first button counts as consent; Escape, like the second button, ends the loop with
    // 0.
    return result == 1;
}

juce::File runFolderChooser (const juce::String& title, const juce::File& initialFolder, const juce::String& wildcard)
{
    const RepaintWhenClosed repaintAfterwards;
    // The last argument asks for the system's native dialog.
    juce::FileChooser chooser (title, initialFolder, wildcard, true);
    return chooser.browseForDirectory() ? chooser.getResult() : juce::File();
}

juce::File runFileChooser (const juce::String& title, const juce::File& initialFolder, const juce::String& wildcard, bool forSaving)
{
    const RepaintWhenClosed repaintAfterwards;
    juce::FileChooser chooser (title, initialFolder, wildcard, true);

    if (forSaving)
        return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();

    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
}

juce::String runNameWindow (const juce::String& title, const juce::String& text, const juce::String& initialName)
{
    const RepaintWhenClosed repaintAfterwards;
    juce::LookAndFeel_V4 laf;
    auto w = createWindow (title, text, laf);
    w->addTextEditor ("Name", initialName);
    w->addButton ("YES", 1, juce::KeyPress (juce::KeyPress::returnKey));
    w->addButton ("NO", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    auto result = w->runModalLoop();
    auto name = w->getTextEditorContents ("Name");
    w->setLookAndFeel (nullptr);
    // "YES" with an emptied field also gives an empty text, so callers can't tell it from "NO".
    return result != 0 ? name : juce::String();
}
} // namespace

void setHandler (Handler* newHandler) noexcept { currentHandler.store (newHandler); }
Handler* getHandler() noexcept { return currentHandler.load(); }

bool isCurrentThreadAnAudioThread() noexcept { return isAudioThread; }

// The former value is saved so that scopes can nest: leaving an inner scope keeps the mark of the
// outer one. Both ends must run on the same thread, since the flag is that thread's own.
ScopedAudioThread::ScopedAudioThread() noexcept : wasAudioThread (isAudioThread) { isAudioThread = true; }
ScopedAudioThread::~ScopedAudioThread() { isAudioThread = wasAudioThread; }
} // namespace ModalDialogs

void showMessageWindow (const juce::String& title, const juce::String& text, int messageType)
{
    // Tested before the handler, so a handler is not called from an audio callback either.
    if (ModalDialogs::isCurrentThreadAnAudioThread())
        return;

    if (auto* h = ModalDialogs::getHandler())
    {
        h->showMessage (title, text, messageType);
        return;
    }

    if (! ModalDialogs::isMessageThread())
    {
        // The texts are copied because the caller does not wait. The posted call goes through all
        // the checks again, so a handler installed meanwhile gets the message.
        if (ModalDialogs::canReachMessageThread())
            juce::MessageManager::callAsync ([title, text, messageType] { showMessageWindow (title, text, messageType); });

        return;
    }

    ModalDialogs::runMessageWindow (title, text);
}

bool showYesNoWindow (const juce::String& title, const juce::String& text, int messageType, juce::Component* over)
{
    if (ModalDialogs::isCurrentThreadAnAudioThread())
        return false;

    if (auto* h = ModalDialogs::getHandler())
        return h->askYesNo (title, text, messageType);

    // The component may be deleted while the question waits for the message thread; the pointer is
    // then null and the window is centred on the screen.
    juce::Component::SafePointer<juce::Component> safeOver (over);
    return ModalDialogs::callOnMessageThreadAndWait ([&] { return ModalDialogs::runTwoButtonWindow (title, text, "YES", "NO", safeOver.getComponent()); },
                                                     false);
}

bool showOkCancelWindow (const juce::String& title, const juce::String& text, int messageType)
{
    if (ModalDialogs::isCurrentThreadAnAudioThread())
        return false;

    if (auto* h = ModalDialogs::getHandler())
        return h->askOkCancel (title, text, messageType);

    return ModalDialogs::callOnMessageThreadAndWait ([&] { return ModalDialogs::runTwoButtonWindow (title, text, "OK", "Cancel"); }, false);
}

juce::String getCustomName (const juce::String& typeName, const juce::String& description)
{
    // A description replaces the standard text and shortens the title: for "Filter" the title is
    // "Enter name for Filter" without one and "Enter Filter" with one.
    const auto text = description.isNotEmpty() ? description
                                               : "Enter the unique Name for the " + typeName + ".\nCamelCase is recommended.";
    const auto title = description.isNotEmpty() ? "Enter " + typeName : "Enter name for " + typeName;

    if (ModalDialogs::isCurrentThreadAnAudioThread())
        return {};

    if (auto* h = ModalDialogs::getHandler())
        return h->askForName (title, text, typeName);

    return ModalDialogs::callOnMessageThreadAndWait ([&] { return ModalDialogs::runNameWindow (title, text, typeName); },
                                                     juce::String());
}

juce::File chooseFolderWindow (const juce::String& title, const juce::File& initialFolder, const juce::String& wildcard)
{
    if (ModalDialogs::isCurrentThreadAnAudioThread())
        return {};

    // Done before the handler is asked, so handler and real chooser get the same pattern: blanks
    // become "*", "*.wav" stays.
    const auto pattern = wildcard.trim().isEmpty() ? juce::String ("*") : wildcard;

    if (auto* h = ModalDialogs::getHandler())
        return h->chooseFolder (title, initialFolder, pattern);

    return ModalDialogs::callOnMessageThreadAndWait ([&] { return ModalDialogs::runFolderChooser (title, initialFolder, pattern); },
                                                     juce::File());
}

juce::File chooseFileWindow (const juce::String& title, const juce::File& initialFolder, const juce::String& wildcard,
                             bool forSaving)
{
    if (ModalDialogs::isCurrentThreadAnAudioThread())
        return {};

    const auto pattern = wildcard.trim().isEmpty() ? juce::String ("*") : wildcard;

    if (auto* h = ModalDialogs::getHandler())
        return h->chooseFile (title, initialFolder, pattern, forSaving);

    // Capturing by reference works because this call does not return before the lambda has
    // finished.
    return ModalDialogs::callOnMessageThreadAndWait (
        [&] { return ModalDialogs::runFileChooser (title, initialFolder, pattern, forSaving); }, juce::File());
}
} // namespace ovra
