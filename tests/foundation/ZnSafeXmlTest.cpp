// Untrusted XML: documents that declare entities or an internal DTD subset
// are refused wherever the declaration stands, and so is a document with any
// byte that is not well-formed UTF-8; everything else parses.
#include "foundation/ZnSafeXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

using namespace std::string_view_literals;

TEST (ZnSafeXml, RefusesEntitiesAndInternalSubsetsAnywhere)
{
    struct Case { const char* what; std::string_view bytes; bool parses; };
    const Case cases[] {
        { "plain", "<?xml version=\"1.0\"?><A B=\"1\"><C/></A>", true },
        { "an external document type, never opened", "<!DOCTYPE A SYSTEM \"/etc/passwd\"><A/>", true },
        { "a bracket after the document type's end", "<!DOCTYPE A><A T=\"[x]\"/>", true },
        { "a bracket right after a markup declaration's start", "<A><![CDATA[<b>]]></A>", true },
        { "non-ASCII text around a declaration", "<A N=\"\xc3\xa9\xe2\x82\xac\"><!-- \xf0\x9f\x8e\xb8 --></A>", true },
        { "the highest character", "<A N=\"\xf4\x8f\xbf\xbf\"/>", true },
        { "an internal subset", "<!DOCTYPE A [<!ELEMENT A ANY>]><A/>", false },
        { "an internal subset, mixed case", "<!DocType A [ ]><A/>", false },
        { "a document type without an end", "<A/><!DOCTYPE A", false },
        { "an entity declaration", "<A><!ENTITY e \"v\"></A>", false },
        { "a lower-case entity declaration", "<A/><!entity e \"v\">", false },
        { "an entity declaration right after a '<!'", "<A><!<!ENTITY e \"v\"></A>", false },
        { "an entity declaration at the very end", "<A/><!ENTITY", false },
        // Every byte as it arrived counts: the framework's string ends at the
        // first byte that is not UTF-8, and what came before it must not be
        // taken for the document. A lead byte that takes the closing quote
        // with it also sent the framework's parser round in circles.
        { "a lead byte swallowing a quote", "<A><B V=\"11\xca\" W=\"64\"/><C/></A>", false },
        { "a stray continuation byte", "<A N=\"\x80\"/>", false },
        { "a stray continuation byte before the children", "<A N=\"\x80\" M=\"x\"><B/><C/></A>", false },
        { "a stray continuation byte after the root", "<A/>\x80", false },
        { "a sequence cut short at the end", "<A/>\xe2\x82", false },
        { "an overlong '<'", "<A>\xc0\xbc!ENTITY e \"v\"></A>", false },
        { "an overlong NUL", "<A/>\xc0\x80<B/>", false },
        { "a surrogate", "<A N=\"\xed\xa0\x80\"/>", false },
        { "past the highest character", "<A N=\"\xf4\x90\x80\x80\"/>", false },
        { "a NUL", "<A/>\0<!ENTITY e \"v\">"sv, false },
        // Markup the framework's parser skips, then text, inside an element:
        // it would go round in circles.
        { "a processing instruction before text", "<A><B/><?x y?>text</A>", false },
        { "a comment before text", "<A><!-- c -->text</A>", false },
        { "comments and instructions between elements", "<?xml version=\"1.0\"?>\r\n<!-- c -->\n<A><!-- d --> <B/><?p?>\n</A>", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (znParseUntrustedXml (c.bytes.data(), c.bytes.size()) != nullptr, c.parses) << c.what;
}

TEST (ZnSafeXml, AStringMadeFromBytesThatAreNotUtf8IsRefused)
{
    // The framework's string keeps such bytes, but its length stops at the
    // first of them: what follows must not escape the checks.
    for (const char* bytes : { "<A N=\"\x80\"/>", "<A/>\x80<!DOCTYPE A [<!ENTITY e \"v\">]>", "<A N=\"\xc0\x80\"><B/></A>" })
    {
        const auto text = juce::String::fromUTF8 (bytes, (int) std::strlen (bytes));
        EXPECT_EQ (znParseUntrustedXml (text), nullptr) << bytes;
    }
}

TEST (ZnSafeXml, AFileThatIsNotUtf8IsDecodedWhole)
{
    // A file is read as text first: bytes that are not UTF-8 are decoded one
    // by one (as Windows-1252), so the whole document reaches the checks.
    const char bytes[] = "<A N=\"\xe9\x80\"><B/></A>";
    juce::TemporaryFile file;
    ASSERT_TRUE (file.getFile().replaceWithData (bytes, sizeof (bytes) - 1));
    const auto xml = znParseUntrustedXmlFile (file.getFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("N"), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xe2\x82\xac")));
    EXPECT_EQ (xml->getNumChildElements(), 1);
}

TEST (ZnSafeXml, RootStartTagOfAHead)
{
    // "more": the bytes are the head of a longer file.
    struct Case { const char* what; std::string_view bytes; bool more; const char* name; };
    const Case cases[] {
        { "a whole document", "<A N=\"x\"><B/></A>", false, "x" },
        { "children cut off", "<A N=\"\xc3\xa9\"><B/><B", true, "\xc3\xa9" },
        { "a cut after the first of two bytes", "<A N=\"x\"><B M=\"\xc3", true, "x" },
        { "a cut after two of three bytes", "<A N=\"x\"><B M=\"\xe2\x82", true, "x" },
        { "a cut after three of four bytes", "<A N=\"x\"><B M=\"\xf0\x9f\x8e", true, "x" },
        { "a file ending in a cut-off character", "<A N=\"x\"><B M=\"\xe2\x82", false, nullptr },
        { "a cut after a wrong second byte", "<A N=\"x\"><B M=\"\xe0\x80", true, nullptr },
        { "a stray continuation byte at the cut", "<A N=\"x\"><B M=\"\x80", true, nullptr },
        { "a stray continuation byte in the root", "<A N=\"\x80\" M=\"y\"><B/>", true, nullptr },
        { "a NUL", "<A N=\"x\"><B/>\0"sv, true, nullptr },
        { "an entity", "<!DOCTYPE A [<!ENTITY e \"v\">]><A N=\"&e;\">", true, nullptr },
        { "the start tag cut off", "<A N=\"x\" M=\"y", true, nullptr },
        { "no element", "just text", false, nullptr },
    };
    for (const auto& c : cases)
    {
        const auto root = znParseUntrustedXmlRootTag (c.bytes.data(), c.bytes.size(), c.more);
        if (c.name == nullptr)
        {
            EXPECT_EQ (root, nullptr) << c.what;
            continue;
        }
        ASSERT_NE (root, nullptr) << c.what;
        EXPECT_EQ (root->getTagName(), "A") << c.what;
        EXPECT_EQ (root->getStringAttribute ("N"), juce::String::fromUTF8 (c.name)) << c.what;
        EXPECT_EQ (root->getNumChildElements(), 0) << c.what;
    }
}
