// The editor of the embedded product with its samples missing: the overlay says so and how to
// install them, and its "INSTALL SAMPLES" runs the installer, after which the overlay goes.
#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/editor/DeactiveOverlay.h"
#include "frontend/editor/FrontendProcessorEditor.h"
#include "frontend/files/FrontendHandler.h"
#include "tests/frontend/SampleInstallerAnswers.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

#include <memory>

namespace productSamplesOverlayGuiTest
{
using ovra::DeactiveOverlay;

using Answers = ovra::test::SampleInstallerAnswers;

TEST (ProductSamplesOverlay, MissingSamplesShowHowToInstallThemAndTheInstallButtonBringsThemBack)
{
    const auto archive = ovra::test::binaryDir().getChildFile ("productsamples/Orvenilde3Samples.zt1");
    ASSERT_TRUE (archive.existsAsFile()) << archive.getFullPathName();

    ovra::test::ScopedHome home; // an empty sample folder
    std::unique_ptr<ovra::FrontendProcessor> p (ovra::createFrontendProcessorFromEmbeddedData());
    ovra::FrontendProcessorEditor editor (*p);
    ovra::test::ScopedWindow window (editor, editor.getWidth(), editor.getHeight());
    auto& o = *editor.getDeactiveOverlay();

    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return o.isVisible() && o.getInstallButton().isVisible(); }, 5000))
        << "state " << p->getCurrentOverlayState() << ": " << p->getCurrentOverlayMessage();
    // The start's check found them missing (state 10, which names the locate button); its
    // message names the missing monolith.
    EXPECT_TRUE (o.isStateOn (DeactiveOverlay::SamplesNotFound));
    EXPECT_EQ (o.getDescriptionLabel().getText(), "LOCATE SAMPLE DIRECTORY");
    EXPECT_TRUE (p->getCurrentOverlayMessage().contains (".pfv1")) << p->getCurrentOverlayMessage();
    EXPECT_EQ (o.getInstallHintLabel().getText(), DeactiveOverlay::getInstallHint());
    EXPECT_TRUE (o.getInstallHintLabel().getText().contains ("Orvenilde3Samples.zt1"));
    EXPECT_TRUE (o.getInstallHintLabel().isVisible());
    EXPECT_TRUE (o.getLocateButton().isVisible());
    EXPECT_TRUE (o.getIgnoreButton().isVisible());

    // Text and buttons do not cover each other, and all lie inside the overlay.
    const juce::Component* parts[] = { &o.getInstallHintLabel(), &o.getInstallButton(), &o.getLocateButton(), &o.getIgnoreButton() };
    for (size_t i = 0; i < std::size (parts); ++i)
    {
        EXPECT_TRUE (o.getLocalBounds().contains (parts[i]->getBounds())) << i;
        for (size_t j = i + 1; j < std::size (parts); ++j)
            EXPECT_FALSE (parts[i]->getBounds().intersects (parts[j]->getBounds())) << i << " and " << j;
    }

    ovra::test::ScopedWindow::pump (300);
    EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile ("missing-samples-overlay")));

    Answers answers;
    answers.archive = archive;
    const ovra::ModalDialogs::ScopedHandler seam (answers);
    o.buttonClicked (&o.getInstallButton());
    EXPECT_TRUE (o.isInstalling());
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return ! o.isInstalling(); }, 120000));
    EXPECT_TRUE (answers.titles.contains ("Samples imported")) << answers.titles.joinIntoString (", ");
    EXPECT_TRUE (p->getFrontendHandler().areSamplesFound());
    EXPECT_FALSE (o.hasAnyState());
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return ! o.isVisible(); }, 3000)) << "the overlay fades out";
}
TEST (ProductSamplesOverlay, ASampleFolderEmptiedAfterAnInstallationShowsHowToInstallAgain)
{
    // A run that found the samples stores so; the next start, with the folder emptied meanwhile,
    // finds them missing all the same, and the overlay says how to install them.
    ovra::test::ScopedHome home;
    const auto folder = home.temp.dir.getChildFile ("Installed Samples");
    ASSERT_TRUE (folder.createDirectory());
    for (const auto* name : { "Piano.pfv1", "Strings.pfv1" })
        ASSERT_TRUE (ovra::test::binaryDir().getChildFile ("productsamples/monoliths").getChildFile (name).copyFileTo (folder.getChildFile (name)));
    ASSERT_TRUE (ovra::FrontendHandler::setSampleLocation (folder));

    {
        std::unique_ptr<ovra::FrontendProcessor> first (ovra::createFrontendProcessorFromEmbeddedData());
        EXPECT_TRUE (first->getFrontendHandler().areSamplesFound());
        ovra::test::runMessageLoopFor (200);
    }

    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
        ASSERT_TRUE (f.deleteFile());

    std::unique_ptr<ovra::FrontendProcessor> p (ovra::createFrontendProcessorFromEmbeddedData());
    EXPECT_FALSE (p->isSuspended());
    ovra::FrontendProcessorEditor editor (*p);
    ovra::test::ScopedWindow window (editor, editor.getWidth(), editor.getHeight());
    auto& o = *editor.getDeactiveOverlay();
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return o.isVisible() && o.getInstallButton().isVisible(); }, 5000))
        << "state " << p->getCurrentOverlayState() << ": " << p->getCurrentOverlayMessage();
    EXPECT_EQ (o.getInstallHintLabel().getText(), DeactiveOverlay::getInstallHint());
}
} // namespace productSamplesOverlayGuiTest
