// The code editor under real X input: Shift+7 as the server's keyboard delivers it, and text with
// damaged UTF-8 pasted from another X client, then typed into with "(" and Return.

#include "devtools/editor/JavascriptCodeEditor.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/RealXEvents.h"
#include "ui/code/JavascriptTokeniser.h"
#include "vq_core/util/OutsideText.h"

#include <gtest/gtest.h>

namespace JavascriptCodeEditorRealInputGuiTest
{
using namespace ovra;
using namespace ovra::test;

struct JumpHolder : public ApiProviderBase::Holder
{
    ApiProviderBase* getProviderBase() override { return nullptr; }
    void jumpToDefinition (const juce::String& token, const juce::String& ns) override { jumps.add (token + "|" + ns); }
    juce::StringArray jumps;
};

/** An editor in a real window with the keyboard focus. */
struct Shown
{
    Shown()
    {
        document.setNewLineCharacters ("\n");
        editor = std::make_unique<JavascriptCodeEditor> (document, &tokeniser, &holder, "TestCode");
        editor->setTabSize (4, false);
        window = std::make_unique<ScopedWindow> (*editor, 600, 300);
        editor->grabKeyboardFocus();
        runMessageLoopUntil ([this] { return editor->hasKeyboardFocus (true); });
    }

    JumpHolder holder;
    juce::CodeDocument document;
    JavascriptTokeniser tokeniser;
    std::unique_ptr<JavascriptCodeEditor> editor;
    std::unique_ptr<ScopedWindow> window;
};

TEST (JavascriptCodeEditorRealInput, ShiftSevenTogglesTheCommentsOfTheSelectedLines)
{
    Shown s;
    ASSERT_TRUE (s.editor->hasKeyboardFocus (true));
    s.document.replaceAllContent ("a\nb\nc");
    s.editor->selectRegion ({ s.document, 0 }, { s.document, 3 });

    ASSERT_TRUE (pressRealKey (keysym::seven, { keysym::shiftLeft }));
    EXPECT_EQ (s.document.getAllContent(), "//a\n//b\nc"); // not the selection replaced by "&"

    ASSERT_TRUE (pressRealKey (keysym::seven, { keysym::shiftLeft }));
    EXPECT_EQ (s.document.getAllContent(), "a\nb\nc");
}

TEST (JavascriptCodeEditorRealInput, DamagedUtf8PastedFromAnotherClientSurvivesBracketsReturnAndJumps)
{
    // Each lead byte announces continuation bytes that are cut off, at the end of the text or
    // before a character the walks look for.
    const char* const pasted[] = {
        "abc\xE2\x82",          // a three-byte sequence cut at the end
        "x = 1;\xF0",           // a four-byte lead alone at the end
        "x\xFF\xFE{",           // bytes that begin nothing, before a brace
        "namespace N\n{\n\xC3", // a cut sequence inside an open namespace
        "f(\xF4\x8F",           // cut after a bracket
    };

    for (const auto* bytes : pasted)
    {
        SCOPED_TRACE (juce::String::toHexString (bytes, (int) strlen (bytes)));
        Shown s;
        ASSERT_TRUE (s.editor->hasKeyboardFocus (true));

        {
            ForeignClipboardOwner owner (bytes);
            ASSERT_TRUE (owner.isOwner());
            ASSERT_TRUE (pressRealKey (keysym::v, { keysym::controlLeft }, 200));
            EXPECT_GT (owner.getNumRequestsServed(), 0);
        }

        ASSERT_GT (s.document.getNumCharacters(), 0) << "nothing was pasted";
        const auto pastedText = s.document.getAllContent();
        EXPECT_TRUE (OutsideText::isValidUtf8 (pastedText.toRawUTF8(), pastedText.getNumBytesAsUTF8()))
            << "the document took the damaged bytes as they came";

        ASSERT_TRUE (pressRealKey (keysym::nine, { keysym::shiftLeft })); // "("
        ASSERT_TRUE (pressRealKey (keysym::returnKey));
        s.holder.jumps.clear();
        s.editor->keyPressed (juce::KeyPress (juce::KeyPress::F12Key));

        const auto text = s.document.getAllContent();
        EXPECT_TRUE (text.contains ("(")) << text;
        EXPECT_EQ (s.holder.jumps.size(), 1);

        if (juce::String (bytes).startsWith ("namespace"))
        {
            EXPECT_TRUE (s.holder.jumps[0].endsWith ("|N")) << s.holder.jumps[0];
        }
    }
}
} // namespace JavascriptCodeEditorRealInputGuiTest
