// ovra-install-samples <archive part 1> [destination folder]
// Installs a sample archive the way a user does in the plug-in: the sample installer of the
// embedded product asks for the archive and the destination (answered here with the arguments;
// without a destination, the folder the installer proposes), extracts the archive on its worker
// and records the destination as the plug-in's sample folder. Every message the installer would
// show is printed; the exit code is 0 only when the installation succeeded.
#include "frontend/AllModules.h"
#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/samples/SampleDataImporter.h"
#include "vq_core/util/ModalDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <mutex>

namespace installSamples
{
/** The installer's windows, answered from the command line. */
struct Answers : ovra::ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int) override
    {
        const std::lock_guard<std::mutex> l (lock);
        std::printf ("%s: %s\n", title.toRawUTF8(), text.toRawUTF8());
        std::fflush (stdout);
    }
    bool askYesNo (const juce::String&, const juce::String&, int) override { return true; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }
    juce::File chooseFile (const juce::String&, const juce::File&, const juce::String&, bool) override { return archive; }
    juce::File chooseFolder (const juce::String&, const juce::File& proposed, const juce::String&) override
    {
        return destination != juce::File() ? destination : proposed;
    }

    juce::File archive, destination;
    std::mutex lock;
};

int run (int argc, char* argv[])
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf (stderr, "usage: ovra-install-samples <archive part 1> [destination folder]\n");
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    Answers answers;
    answers.archive = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    if (argc > 2)
        answers.destination = cwd.getChildFile (juce::String::fromUTF8 (argv[2]));

    if (! answers.archive.existsAsFile())
    {
        std::fprintf (stderr, "ovra-install-samples: there is no archive %s\n", answers.archive.getFullPathName().toRawUTF8());
        return 1;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    ovra::registerAllModules();
    const ovra::ModalDialogs::ScopedHandler scoped (answers);

    std::unique_ptr<ovra::FrontendProcessor> processor (ovra::createFrontendProcessorFromEmbeddedData());
    bool finished = false;
    int code = 1;

    {
        ovra::SampleDataImporter importer (*processor);
        importer.onFinished = [&finished] { finished = true; };

        if (! importer.startTask())
        {
            std::fprintf (stderr, "ovra-install-samples: %s\n", importer.getStatusText().toRawUTF8());
            return 1;
        }

        std::printf ("installing %s into %s\n", importer.getArchiveFile().getFullPathName().toRawUTF8(),
                     importer.getTargetDirectory().getFullPathName().toRawUTF8());

        // The closing steps run on this thread once the worker is done.
        while (! finished)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        if (importer.getResult().wasOk() && importer.getCriticalError().isEmpty())
            code = 0;
        else
            std::fprintf (stderr, "ovra-install-samples: %s\n",
                          (importer.getCriticalError().isNotEmpty() ? importer.getCriticalError() : importer.getResult().getErrorMessage()).toRawUTF8());
    }

    processor.reset();
    return code;
}
} // namespace installSamples

int main (int argc, char* argv[])
{
    return installSamples::run (argc, argv);
}
