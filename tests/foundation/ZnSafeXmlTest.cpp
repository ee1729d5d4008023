// Untrusted XML: documents that declare entities or an internal DTD subset
// are refused wherever the declaration stands; everything else parses.
#include "foundation/ZnSafeXml.h"

#include <gtest/gtest.h>

TEST (ZnSafeXml, RefusesEntitiesAndInternalSubsetsAnywhere)
{
    struct Case { const char* what; const char* text; bool parses; };
    const Case cases[] {
        { "plain", "<?xml version=\"1.0\"?><A B=\"1\"><C/></A>", true },
        { "an external document type, never opened", "<!DOCTYPE A SYSTEM \"/etc/passwd\"><A/>", true },
        { "a bracket after the document type's end", "<!DOCTYPE A><A T=\"[x]\"/>", true },
        { "a bracket right after a markup declaration's start", "<A><![CDATA[<b>]]></A>", true },
        { "non-ASCII text around a declaration", "<A N=\"\xc3\xa9\xe2\x82\xac\"><!-- \xf0\x9f\x8e\xb8 --></A>", true },
        { "an internal subset", "<!DOCTYPE A [<!ELEMENT A ANY>]><A/>", false },
        { "an internal subset, mixed case", "<!DocType A [ ]><A/>", false },
        { "a document type without an end", "<A/><!DOCTYPE A", false },
        { "an entity declaration", "<A><!ENTITY e \"v\"></A>", false },
        { "a lower-case entity declaration", "<A/><!entity e \"v\">", false },
        { "an entity declaration right after a '<!'", "<A><!<!ENTITY e \"v\"></A>", false },
        { "an entity declaration at the very end", "<A/><!ENTITY", false },
        // A lead byte that takes the closing quote with it sent the
        // framework's parser round in circles: not UTF-8, not XML.
        { "a lead byte swallowing a quote", "<A><B V=\"11\xca\" W=\"64\"/><C/></A>", false },
        { "a sequence cut short at the end", "<A/>\xe2\x82", false },
        // Markup the framework's parser skips, then text, inside an element:
        // it would go round in circles.
        { "a processing instruction before text", "<A><B/><?x y?>text</A>", false },
        { "a comment before text", "<A><!-- c -->text</A>", false },
        { "comments and instructions between elements", "<?xml version=\"1.0\"?>\r\n<!-- c -->\n<A><!-- d --> <B/><?p?>\n</A>", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (znParseUntrustedXml (juce::String::fromUTF8 (c.text)) != nullptr, c.parses) << c.what;
}
