#pragma once

// Fixtures of the page-element tests: picture files written by hand and a small documentation
// (a table of contents with anchors, a scripting-API page and a discussion link) whose page texts
// come from one resolver.
#include "docs/markdown/MarkdownDatabaseHolder.h"
#include "docs/markdown/MarkdownParser.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <functional>

namespace ovra::test
{
inline const juce::Colour picColour (0xff2080c0);

inline void writePng (const juce::File& f, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, false);
    image.clear (image.getBounds(), picColour);
    f.getParentDirectory().createDirectory();
    f.deleteFile();
    juce::FileOutputStream out (f);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

/** A GIF written by hand (independent of any encoder): a first frame of w x h in picColour, then
    extraFrames frames of 1 x 1. Codes are 8 bits wide (minimum code size 7, a clear code every 100
    pixels keeps the table below 256), so the LZW stream is one byte per code. */
inline void writeGif (const juce::File& f, int w, int h, int extraFrames)
{
    juce::MemoryOutputStream out;
    const auto u16 = [&out] (int v) { out.writeByte ((char) (v & 0xff)); out.writeByte ((char) ((v >> 8) & 0xff)); };

    out.write ("GIF89a", 6);
    u16 (w);
    u16 (h);
    out.writeByte ((char) 0xf6); // global table of 128 colours
    out.writeByte (0);
    out.writeByte (0);

    for (int i = 0; i < 128; ++i)
    {
        const auto c = i == 1 ? picColour : juce::Colours::black;
        out.writeByte ((char) c.getRed());
        out.writeByte ((char) c.getGreen());
        out.writeByte ((char) c.getBlue());
    }

    const auto frame = [&] (int fw, int fh) {
        const char control[] = { 0x21, (char) 0xf9, 4, 0, 10, 0, 0, 0 };
        out.write (control, sizeof (control));
        out.writeByte (0x2c);
        u16 (0);
        u16 (0);
        u16 (fw);
        u16 (fh);
        out.writeByte (0);
        out.writeByte (7);

        juce::MemoryOutputStream codes;

        for (int i = 0; i < fw * fh; ++i)
        {
            if (i % 100 == 0)
                codes.writeByte ((char) 128);

            codes.writeByte (1);
        }

        codes.writeByte ((char) 129);

        const auto* data = static_cast<const char*> (codes.getData());

        for (size_t at = 0; at < codes.getDataSize(); at += 255)
        {
            const auto n = (int) juce::jmin ((size_t) 255, codes.getDataSize() - at);
            out.writeByte ((char) n);
            out.write (data + at, (size_t) n);
        }

        out.writeByte (0);
    };

    frame (w, h);

    for (int i = 0; i < extraFrames; ++i)
        frame (1, 1);

    out.writeByte (0x3b);
    f.getParentDirectory().createDirectory();
    ASSERT_TRUE (f.replaceWithData (out.getData(), out.getDataSize()));
}

/** The same page text for every link; counts how often it is asked, into a counter that outlives
    the parser. */
struct PageText : MarkdownParser::LinkResolver
{
    PageText (const juce::String& textToUse, int& askedToUse) : text (textToUse), asked (askedToUse) {}
    juce::String getContent (const MarkdownLink&) override
    {
        ++asked;
        return text;
    }
    LinkResolver* clone (MarkdownParser*) const override { return new PageText (text, asked); }
    juce::Identifier getId() const override { return "PageText"; }
    int getPriority() const override { return 10; }

    juce::String text;
    int& asked;
};

/** A documentation with its pages as files under a root (so that their links are pages):

        Engine (/scripting/scripting-api/engine)
            getSampleRate (#getsamplerate)
        Guide (/guide, a folder)
            Intro (/guide/intro)
                Setup (#setup), Usage (#usage)
            Advanced (/guide/advanced)

    and the discussion of "/guide/intro" at https://forum.example.org/t/intro. */
struct Documentation : MarkdownDatabaseHolder
{
    using Item = MarkdownDataBase::Item;

    Documentation()
    {
        root = temp.dir.getChildFile ("docs");

        for (auto* page : { "guide/Readme.md", "guide/intro.md", "guide/advanced.md", "scripting/scripting-api/engine.md" })
        {
            root.getChildFile (page).getParentDirectory().createDirectory();
            root.getChildFile (page).replaceWithText ("Text\n");
        }

        auto& db = getDatabase();
        auto engine = item ("Engine", "/scripting/scripting-api/engine");
        engine.addChild (item ("getSampleRate", "/scripting/scripting-api/engine#getsamplerate"));

        auto intro = item ("Intro", "/guide/intro");
        intro.addChild (item ("Setup", "/guide/intro#setup"));
        intro.addChild (item ("Usage", "/guide/intro#usage"));

        auto guide = item ("Guide", "/guide");
        guide.addChild (intro);
        guide.addChild (item ("Advanced", "/guide/advanced"));

        db.rootItem.addChild (engine);
        db.rootItem.addChild (guide);
        setDiscussion ("https://forum.example.org/t/intro");
    }

    void setDiscussion (const juce::String& text)
    {
        auto& pairs = getDatabase().discussionLinks;
        pairs.clear();
        pairs.add ({ link ("/guide/intro"), link (text) });
    }

    MarkdownLink link (const juce::String& text) const { return { root, text }; }

    Item item (const juce::String& title, const juce::String& url) const
    {
        Item i;
        i.tocString = title;
        i.url = link (url);
        return i;
    }

    void installResolvers (MarkdownContentProcessor&) override {}
    void createItemGenerators (MarkdownDataBase&) override {}
    juce::File getCachedDocFolder() const override { return temp.dir.getChildFile ("cache"); }
    juce::File getDatabaseRootDirectory() const override { return root; }

    ScopedTempDir temp;
    juce::File root;
};
} // namespace ovra::test
