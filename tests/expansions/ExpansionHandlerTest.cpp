// Expansions and their handler on a temporary expansion folder in a temporary home.
#include "expansions/ExpansionHandler.h"

#include "frontend/files/FrontendHandler.h"
#include "frontend/files/LinkFile.h"
#include "pools/PoolCollection.h"
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/processor/TestProcessorTree.h"
#include "vq_core/main/SampleManager.h"

#include <gtest/gtest.h>

namespace ExpansionHandlerTest
{
using namespace ovra;
using namespace ovra::test;

// Lets the handler scan real folders in a temporary home and checks which expansions it loads, how
// it sorts, names, refuses and switches them, and how pool references find their files. Rig joins
// the home, a controller and this listener, which counts both kinds of event and keeps the
// expansion last passed by either. Some events arrive at once and others are posted to the message
// loop, so the tests call pump before they read or reset a count that a posted event could change.
struct Recorder : public ExpansionHandler::Listener
{
    void expansionListChanged (Expansion* e) override
    {
        ++numListChanges;
        lastCurrent = e;
    }

    void currentExpansionChanged (Expansion* e) override
    {
        ++numCurrentChanges;
        lastCurrent = e;
    }

    // A critical message gets " !" at its end, so comparing the plain text also checks that the
    // message was not critical.
    void expansionLogMessage (const juce::String& m, bool critical) override { logs.add (m + (critical ? " !" : "")); }

    int numListChanges = 0, numCurrentChanges = 0;
    Expansion* lastCurrent = nullptr;
    juce::StringArray logs;
};

// Runs the message loop for 30 ms so that posted notifications are delivered. It is also needed
// before expecting that nothing was sent, as an event still in the queue would go unnoticed.
void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

// A scan must come after the constructor, since the create function that makes the expansions is
// set there. The destructor body runs before the members go, so the listener is removed while both
// the controller and the recorder still exist.
struct Rig
{
    Rig()
    {
        handler().setCreateFunction ([this] (const juce::File& f) { return std::make_unique<Expansion> (&mc, f); });
        handler().addListener (&recorder);
    }

    ~Rig() { handler().removeListener (&recorder); }

    ExpansionHandler& handler() { return mc.getExpansionHandler(); }
    juce::File library() { return handler().getExpansionFolder(); }

    /** A folder in the library with this info text (none for a null text). */
    juce::File addFolder (const juce::String& folderName, const char* infoText = "")
    {
        const auto folder = library().getChildFile (folderName);
        folder.createDirectory();

        // An empty text still writes a file, and that makes the folder an expansion. Only a null
        // text leaves it out.
        if (infoText != nullptr)
            folder.getChildFile ("expansion_info.xml").replaceWithText (infoText);

        return folder;
    }

    juce::StringArray loadedNames()
    {
        juce::StringArray names;
        for (int i = 0; i < handler().getNumExpansions(); ++i)
            names.add (handler().getExpansion (i)->getName() + "@" + handler().getExpansion (i)->getRootFolder().getFileName());
        return names;
    }

    // The order matters: the home has to be in place before the controller is constructed and must
    // outlive it.
    ScopedHome home;
    TestMainController mc;
    Recorder recorder;
};

TEST (Expansion, TheInfoFileGetsItsDefaultsAndKeepsWhatItHad)
{
    Rig r;
    const auto strings = r.addFolder ("Strings");
    // The root tag, the name and the extra content all differ from the defaults, to show what is
    // kept when the missing attributes are added.
    const auto brass = r.addFolder ("Brass.v2", "<Other Name=\"Horns\" Extra=\"1\"><Child a=\"b\"/></Other>");
    const auto hidden = r.addFolder (".hidden", "not xml <");

    // The scan loads the folders and also writes the completed info files, which are read back
    // below.
    ASSERT_TRUE (r.handler().createNewExpansions());

    // An empty file gets the five attributes in this order.
    const auto xml = juce::parseXML (strings.getChildFile ("expansion_info.xml"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ExpansionInfo");
    const char* expectedOrder[] = { "Name", "Vendor", "ProjectName", "ProjectVersion", "Tags" };
    ASSERT_EQ (xml->getNumAttributes(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (xml->getAttributeName (i), expectedOrder[i]);
    EXPECT_EQ (xml->getStringAttribute ("Name"), "Strings");
    EXPECT_EQ (xml->getStringAttribute ("Vendor"), "Quenthal");
    EXPECT_EQ (xml->getStringAttribute ("ProjectName"), "Orvenilde3");
    EXPECT_EQ (xml->getStringAttribute ("ProjectVersion"), "3.0.0");
    // The file is written with CR LF line ends.
    EXPECT_TRUE (strings.getChildFile ("expansion_info.xml").loadFileAsString().contains ("\r\n"));

    // A Name in the file wins; unknown attributes, children and the root's name survive.
    const auto brassXml = juce::parseXML (brass.getChildFile ("expansion_info.xml"));
    ASSERT_NE (brassXml, nullptr);
    EXPECT_EQ (brassXml->getTagName(), "Other");
    // The attributes that were there keep their places at the front, and added ones follow them.
    EXPECT_EQ (brassXml->getAttributeName (0), "Name");
    EXPECT_EQ (brassXml->getAttributeName (1), "Extra");
    EXPECT_NE (brassXml->getChildByName ("Child"), nullptr);

    // Loaded in Name order: ".hidden" keeps its whole name (a malformed file gives defaults).
    EXPECT_EQ (r.loadedNames().joinIntoString (","), ".hidden@.hidden,Horns@Brass.v2,Strings@Strings");

    // Every sub-folder exists; a second scan finds nothing new.
    for (auto* name : { "Samples", "AdditionalSourceCode", "AudioFiles", "Images", "SampleMaps", "MidiFiles", "UserPresets" })
        EXPECT_TRUE (hidden.getChildFile (name).isDirectory()) << name;
    // Folders that are already loaded do not count as new, so the second scan returns false.
    EXPECT_FALSE (r.handler().createNewExpansions());
}

TEST (Expansion, DefaultNamesCutTheLastDotUnlessItLeads)
{
    // Only the last dot counts, so "a.b.c" becomes "a.b". In ".hidden" that dot is the first
    // character, and cutting there would leave an empty name.
    const std::pair<const char*, const char*> cases[] = {
        { "Brass.v2", "Brass" }, { ".hidden", ".hidden" }, { "a.b.c", "a.b" }, { "Plain", "Plain" }, { "x.", "x" },
    };

    // The name is worked out from the path alone; these folders are not created.
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ (Expansion::Data::getDefaultName (juce::File ("/tmp").getChildFile (folder)), expected) << folder;
}

TEST (Expansion, ADestroyedExpansionWhoseFolderWentWritesNothing)
{
    ScopedHome home;
    TestMainController mc;
    const auto folder = home.appData().getChildFile ("Gone");
    folder.createDirectory();

    // Made without the handler, so the test decides when it is initialised and when it is
    // destroyed.
    auto e = std::make_unique<Expansion> (&mc, folder);
    e->initialise();
    ASSERT_TRUE (folder.getChildFile ("expansion_info.xml").existsAsFile());
    folder.deleteRecursively();
    // The destructor runs with the folder already gone and must not bring it back by saving the
    // info file.
    e.reset();
    EXPECT_FALSE (folder.exists());
}

TEST (ExpansionHandler, ScansSortByNameStablyAndCaseCounts)
{
    Rig r;
    r.addFolder ("First", "<ExpansionInfo Name=\"Same\"/>");
    r.addFolder ("Second", "<ExpansionInfo Name=\"Same\"/>");
    r.addFolder ("Low", "<ExpansionInfo Name=\"alpha\"/>");
    r.addFolder ("Up", "<ExpansionInfo Name=\"Bravo\"/>");
    // Without an info file the folder is not an expansion, which is why four names are expected
    // from five folders.
    r.addFolder ("NoInfo", nullptr);

    ASSERT_TRUE (r.handler().createNewExpansions());
    EXPECT_EQ (r.recorder.numListChanges, 1); // delivered at once on the message thread

    const auto names = r.loadedNames();
    ASSERT_EQ (names.size(), 4);
    // Upper case sorts before lower case by character code: B (66), S (83), a (97). Ignoring case
    // would put "alpha" first.
    EXPECT_TRUE (names[0].startsWith ("Bravo@"));
    // The folder of the two equal names is left open here, because it depends on the order in
    // which the scan meets them.
    EXPECT_TRUE (names[1].startsWith ("Same@"));
    EXPECT_TRUE (names[2].startsWith ("Same@"));
    EXPECT_EQ (names[3], "alpha@Low");

    // Equal names keep the scan order, and the lookup finds the first of them.
    EXPECT_EQ (r.handler().getExpansionFromName ("Same"), r.handler().getExpansion (1));
    EXPECT_EQ (r.handler().getExpansionFromName ("same"), nullptr);
    EXPECT_EQ (r.handler().getExpansionNames().size(), 4);
    // In contrast to names, the root folder is found even though its case differs.
    EXPECT_EQ (r.handler().getExpansionForRootFolder (r.library().getChildFile ("LOW")), r.handler().getExpansion (3));
}

TEST (ExpansionHandler, WildcardReferencesNameTheTextUpToTheLastBrace)
{
    // The reference has to begin with the prefix and contain a closing brace, otherwise the name
    // is empty. In "{EXP::a}b}c" the last brace ends the name, which gives "a}b".
    const std::pair<const char*, const char*> cases[] = {
        { "{EXP::Drums}kick.wav", "Drums" },
        { "{EXP::a}b}c", "a}b" },
        { "{EXP::}x", "" },
        { "x{EXP::Drums}kick.wav", "" },
        { "{EXP::Drums", "" },
        { "{PROJECT_FOLDER}a.wav", "" },
    };

    for (const auto& [text, name] : cases)
        EXPECT_EQ (ExpansionHandler::nameFromWildcard (text), name) << text;

    Rig r;
    r.addFolder ("Drums");
    r.handler().createNewExpansions();
    auto* drums = r.handler().getExpansionFromName ("Drums");
    ASSERT_NE (drums, nullptr);
    EXPECT_EQ (drums->getWildcard(), "{EXP::Drums}");
    EXPECT_EQ (r.handler().getExpansionForWildcardReference ("{EXP::Drums}kick.wav"), drums);
    // The bare name is not a reference; the lookup needs the wildcard form.
    EXPECT_EQ (r.handler().getExpansionForWildcardReference ("Drums"), nullptr);

    // Disabled: no lookups and no count, though the expansion is still there.
    r.handler().setExpansionsEnabled (false);
    EXPECT_EQ (r.handler().getExpansionForWildcardReference ("{EXP::Drums}kick.wav"), nullptr);
    EXPECT_EQ (r.handler().getNumExpansions(), 0);
    // The lookup by name ignores the switch, so an expansion can be found while the count reads 0.
    EXPECT_EQ (r.handler().getExpansionFromName ("Drums"), drums);
}

TEST (ExpansionHandler, SwitchingTheCurrentExpansion)
{
    Rig r;
    r.addFolder ("Keys");
    r.handler().createNewExpansions();
    // The scan has already reported its list change, so the counts start again from 0 here.
    r.recorder.numCurrentChanges = r.recorder.numListChanges = 0;

    // No current expansion: "" names nothing; an unknown name changes nothing and sends nothing.
    EXPECT_FALSE (r.handler().setCurrentExpansion (""));
    EXPECT_FALSE (r.handler().setCurrentExpansion ("Nope"));
    // Gives a wrongly posted event the chance to arrive before its absence is checked.
    pump();
    EXPECT_EQ (r.recorder.numCurrentChanges, 0);

    EXPECT_TRUE (r.handler().setCurrentExpansion ("Keys"));
    EXPECT_EQ (r.recorder.numCurrentChanges, 0); // posted
    pump();
    EXPECT_EQ (r.recorder.numCurrentChanges, 1);
    EXPECT_EQ (r.recorder.lastCurrent, r.handler().getExpansion (0));

    // The empty name clears the current expansion, and this time it returns true because there is
    // one to clear.
    EXPECT_TRUE (r.handler().setCurrentExpansion (""));
    // The handler's own state changes at once; only the notification waits for the message loop.
    EXPECT_EQ (r.handler().getCurrentExpansion(), nullptr);
    pump();
    EXPECT_EQ (r.recorder.numCurrentChanges, 2);
    EXPECT_EQ (r.recorder.lastCurrent, nullptr);

    // The synchronous form delivers at once, and only when something changes.
    r.handler().setCurrentExpansion (r.handler().getExpansion (0), juce::sendNotificationSync);
    EXPECT_EQ (r.recorder.numCurrentChanges, 3);
    // Setting the expansion that is already current is no change, so the count stays at 3.
    r.handler().setCurrentExpansion (r.handler().getExpansion (0), juce::sendNotificationSync);
    EXPECT_EQ (r.recorder.numCurrentChanges, 3);
}

TEST (ExpansionHandler, TypesThatAreNotAllowedAreRefusedAndComeBackSorted)
{
    Rig r;
    // Added in reverse order so that the sorted result below cannot come from the order of
    // creation.
    r.addFolder ("B");
    r.addFolder ("A");
    r.handler().createNewExpansions();
    // Delivers what the scan may still have posted, so that it is not counted after the reset.
    pump();
    r.recorder.numCurrentChanges = r.recorder.numListChanges = 0;

    // Without a current expansion the refusal sends no event; the retry logs each text once.
    EXPECT_TRUE (r.handler().setAllowedExpansions ({ Expansion::Intermediate }));
    pump();
    EXPECT_EQ (r.handler().getNumExpansions(), 0);
    EXPECT_EQ (r.handler().getNumRefusedExpansions(), 2);
    // One entry for each refused expansion, and neither is marked as critical.
    EXPECT_EQ (r.recorder.logs, juce::StringArray ({ "Trying to load a FileBased expansion", "Trying to load a FileBased expansion" }));
    EXPECT_EQ (r.recorder.numCurrentChanges + r.recorder.numListChanges, 0);
    ASSERT_EQ (r.handler().getRefusals().size(), 2);
    EXPECT_EQ (r.handler().getRefusals()[0].errorText, "Trying to load a FileBased expansion");

    // A scan refuses the folders again: two objects for each folder now.
    EXPECT_FALSE (r.handler().createNewExpansions());
    EXPECT_EQ (r.handler().getNumRefusedExpansions(), 4);

    // Allowed again: all of them move back, sorted, with one list change.
    EXPECT_TRUE (r.handler().setAllowedExpansions ({ Expansion::FileBased }));
    pump();
    EXPECT_EQ (r.handler().getNumExpansions(), 4);
    // The order is A, A, B, B, so checking the first and the last is enough to see that the two
    // pairs were sorted together.
    EXPECT_EQ (r.handler().getExpansion (0)->getName(), "A");
    EXPECT_EQ (r.handler().getExpansion (3)->getName(), "B");
    // Four expansions moved back, but the listener hears of it once.
    EXPECT_EQ (r.recorder.numListChanges, 1);
    EXPECT_TRUE (r.handler().getRefusals().isEmpty());

    // With a current expansion a refusal clears it and posts the change.
    ASSERT_TRUE (r.handler().setCurrentExpansion ("A"));
    pump();
    r.recorder.numCurrentChanges = 0;
    // An empty list allows no type, so the current expansion is refused along with the others.
    r.handler().setAllowedExpansions ({});
    EXPECT_EQ (r.handler().getCurrentExpansion(), nullptr);
    pump();
    EXPECT_EQ (r.recorder.numCurrentChanges, 1);
}

TEST (ExpansionHandler, TheLibraryFollowsItsLinkFile)
{
    ScopedHome home;
    const auto library = home.appData().getChildFile ("KVXLibrary");
    const auto elsewhere = home.temp.dir.getChildFile ("Elsewhere/Library");
    library.createDirectory();
    // Must be written before the controller is constructed, so that the handler finds the link
    // when it works out its folder.
    ASSERT_TRUE (LinkFile::write (LinkFile::inFolder (library), elsewhere));

    TestMainController mc;
    EXPECT_EQ (mc.getExpansionHandler().getExpansionFolder(), elsewhere);
    // The test creates only the library that holds the link, so the target folder must have come
    // into being through the code under test.
    EXPECT_TRUE (elsewhere.isDirectory());
}

TEST (ExpansionHandler, NewExpansionsAreMadeOnlyDirectlyInTheLibrary)
{
    Rig r;
    // Stands in for the message boxes and records their texts, so a refusal can be checked without
    // anyone to close a window.
    AnsweringDialogs dialogs;
    // Two levels below the library. The refusal must come before anything is written, so no info
    // file may appear there.
    const auto deep = r.library().getChildFile ("One/Two");
    r.handler().createExpansionInFolder (deep);
    EXPECT_EQ (dialogs.messages, juce::StringArray ({ "Invalid location: Must be Under KVXLibrary" }));
    EXPECT_FALSE (deep.getChildFile ("expansion_info.xml").exists());

    const auto fresh = r.library().getChildFile ("Fresh");
    r.handler().createExpansionInFolder (fresh);
    // The expansion is loaded within the call; only the list change is posted, which is why no
    // pump is needed yet.
    ASSERT_EQ (r.handler().getNumExpansions(), 1);
    EXPECT_EQ (r.handler().getExpansion (0)->getName(), "Fresh");

    // The posted list change absorbs a change of the current expansion raised before delivery.
    EXPECT_TRUE (r.handler().setCurrentExpansion ("Fresh"));
    pump();
    EXPECT_EQ (r.recorder.numListChanges, 1);
    EXPECT_EQ (r.recorder.numCurrentChanges, 0);
    // The recorder got this from the list change, which carries the current expansion at delivery
    // and so makes a second event unnecessary.
    EXPECT_EQ (r.recorder.lastCurrent, r.handler().getExpansion (0));

    // Already an expansion folder: nothing happens.
    r.handler().createExpansionInFolder (fresh);
    // The repeated call adds no second object for the folder, and no further dialog appears.
    EXPECT_EQ (r.handler().getNumExpansions(), 1);
    EXPECT_EQ (dialogs.messages.size(), 1);
}

TEST (ExpansionHandler, ALibraryReachedThroughALinkIsTheSameFolder)
{
    Rig r;
    AnsweringDialogs dialogs;
    // The link lies beside the library, so its path text does not begin with the library's path.
    // Comparing plain paths would refuse the folder.
    const auto link = r.library().getSiblingFile ("LibraryLink");
    ASSERT_TRUE (r.library().createSymbolicLink (link, true));

    // Chosen through the link: the folder is directly in the library.
    r.handler().createExpansionInFolder (link.getChildFile ("Fresh"));
    EXPECT_TRUE (dialogs.messages.isEmpty()) << dialogs.messages.joinIntoString ("|");
    ASSERT_EQ (r.handler().getNumExpansions(), 1);

    // Either name finds the one expansion.
    EXPECT_EQ (r.handler().getExpansionForRootFolder (link.getChildFile ("Fresh")), r.handler().getExpansion (0));
    // A path that goes up and down again leads to the same folder and must find the same
    // expansion.
    EXPECT_EQ (r.handler().getExpansionForRootFolder (r.library().getChildFile ("Fresh/../Fresh")), r.handler().getExpansion (0));

    // The location rule holds through the link as well: a folder two levels down is still refused.
    r.handler().createExpansionInFolder (link.getChildFile ("One/Two"));
    EXPECT_EQ (dialogs.messages, juce::StringArray ({ "Invalid location: Must be Under KVXLibrary" }));
    link.deleteFile();
}

TEST (ExpansionHandler, PoolReferencesNameFilesThroughTheirExpansion)
{
    Rig r;
    const auto folder = r.addFolder ("Drums");
    // A map in a sub-folder shows that the reference keeps the path below SampleMaps, here
    // "Kits/Rock.xml".
    folder.getChildFile ("SampleMaps/Kits").createDirectory();
    folder.getChildFile ("SampleMaps/Kits/Rock.xml").replaceWithText ("<samplemap/>");
    {
        folder.getChildFile ("Images").createDirectory();
        // The stream is closed at the end of this block, so the image is completely on disk before
        // the scan and the later load.
        juce::FileOutputStream out (folder.getChildFile ("Images/bg.png"));
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::ARGB, 3, 2, true), out));
    }
    r.handler().createNewExpansions();
    auto* drums = r.handler().getExpansion (0);
    ASSERT_NE (drums, nullptr);

    // The sample maps are in the expansion's own pool under their wildcard names.
    EXPECT_EQ (drums->getPoolCollection()->getSampleMapPool().getReferenceStrings(), juce::StringArray ({ "{EXP::Drums}Kits/Rock.xml" }));

    // An absolute path inside the expansion is turned into its wildcard form. The Images folder is
    // left out of the string, because the file type already implies it.
    const PoolReference byPath (&r.mc, folder.getChildFile ("Images/bg.png").getFullPathName(), PoolFileHandler::Images);
    EXPECT_EQ (byPath.getMode(), PoolReference::ExpansionFile);
    EXPECT_EQ (byPath.getReferenceString(), "{EXP::Drums}bg.png");
    EXPECT_EQ (drums->makeReference ("bg.png", PoolFileHandler::Images), byPath);

    const PoolReference byName (&r.mc, "{EXP::Drums}bg.png", PoolFileHandler::Images);
    EXPECT_EQ (byName.getMode(), PoolReference::ExpansionFile);
    // The opposite direction: the wildcard and the file type together lead back to the full path.
    EXPECT_EQ (byName.getFile(), folder.getChildFile ("Images/bg.png"));

    // Images of an expansion load into its own pool, not the project's.
    const auto image = r.handler().loadImageReference (byName, ImagePool::FindOrLoadStrong);
    ASSERT_NE (image.getData(), nullptr);
    // The width of the 3 x 2 image written above, so the file itself was decoded.
    EXPECT_EQ (image.getData()->getWidth(), 3);
    EXPECT_EQ (drums->getPoolCollection()->getImagePool().getNumLoadedFiles(), 1);
    EXPECT_EQ (r.mc.getSampleManager().getFileHandler().getPoolCollection()->getImagePool().getNumLoadedFiles(), 0);

    // An unknown expansion and a path that leaves the folder name nothing.
    EXPECT_EQ (PoolReference (&r.mc, "{EXP::Nope}bg.png", PoolFileHandler::Images).getMode(), PoolReference::Invalid);
    // From Images, one step up is the expansion's folder and the second is the library, so the
    // file would lie outside the expansion.
    EXPECT_EQ (PoolReference (&r.mc, "{EXP::Drums}../../x.png", PoolFileHandler::Images).getMode(), PoolReference::Invalid);

    // Only expansions' collections get a data-file pool; the project's is made before the handler.
    EXPECT_NE (drums->getPoolCollection()->getAdditionalFilePool(), nullptr);
    EXPECT_EQ (r.mc.getSampleManager().getFileHandler().getPoolCollection()->getAdditionalFilePool(), nullptr);
}
} // namespace ExpansionHandlerTest
