/*
 * Holds the plain XML reader to the results of the framework's reader. Each text goes through
 * both, and they must either both refuse it or give equal trees. The texts are hand-picked cases,
 * a deeply nested document and thousands of randomly damaged copies of one document. Lookups by
 * name and cancelling through a flag are tested separately.
 */
#include "foundation/ZnPlainXml.h"
#include "foundation/ZnSafeXml.h"

#include <gtest/gtest.h>

namespace
{
/** What the framework's reader gives for the same bytes, copied. */
std::unique_ptr<ZnPlainXml> viaFramework (const std::string& text)
{
    return ZnPlainXml::fromXmlElement (znParseUntrustedXml (text.data(), text.size()));
}

/** The copy against the framework's own tree, read through its index calls. */
void expectCopyOf (const ZnPlainXml::Element& copy, const juce::XmlElement& element)
{
    EXPECT_EQ (copy.name, element.getTagName().toStdString());
    // The sizes must match before the loops index by the framework's counts, or a shorter copy
    // would be read past its end. A failed assertion leaves only this call, so the comparison goes
    // on with the next sibling.
    ASSERT_EQ (copy.attributes.size(), (size_t) element.getNumAttributes()) << element.getTagName();
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        EXPECT_EQ (copy.attributes[(size_t) i].name, element.getAttributeName (i).toStdString());
        EXPECT_EQ (copy.attributes[(size_t) i].value, element.getAttributeValue (i).toStdString());
    }
    ASSERT_EQ (copy.children.size(), (size_t) element.getNumChildElements());
    // Children are compared by position, so a change of order fails as well as a missing element.
    for (int i = 0; i < element.getNumChildElements(); ++i)
        expectCopyOf (copy.children[(size_t) i], *element.getChildElement (i));
}

void expectSameAsFramework (const std::string& text)
{
    const auto own = ZnPlainXml::parse (text);
    const auto framework = viaFramework (text);
    // Agreement on refusal comes first, because the lines below go through both pointers.
    ASSERT_EQ (own == nullptr, framework == nullptr) << text;
    if (own != nullptr)
    {
        EXPECT_TRUE (own->root() == framework->root()) << text;
        // The first comparison sets two plain trees side by side, and a mistake in copying from
        // the framework could be in both. This one reads the framework's tree directly. The
        // temporary tree lives until the end of the statement, which covers the whole recursion.
        expectCopyOf (framework->root(), *znParseUntrustedXml (text.data(), text.size()));
    }
}

// Mixes both kinds of quotes, both line endings, a tab, an empty element with a separate end tag,
// a repeated attribute and a value with blanks at its ends. The random edits start from it, and
// the lookup test relies on its names and values.
const std::string plainDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
    "<DBConfigs DBName=\"Bass\">\n"
    "  <CompactConfigs CompactFileName1=\"Bass_1.zcf\"\n                  CompactFileName2='Bass_2.zcf'/>\n"
    "  <GroupConfigs>\r\n\t<Group GroupID=\"79\" Name=\"Sustain E\" Attack=\"0.001\" Sustain=\"-99.0\"/>\n"
    "    <Group GroupID=\"36\" Name=\"Accent E\" Attack=\"1e-3\"></Group>\n  </GroupConfigs>\n"
    "  <SampleConfigs><Sample SampleID=\"1\" Gain=\"-3.5\" Gain=\"2\" Note=\" 40 \"/></SampleConfigs>\n"
    "</DBConfigs>\n";
} // namespace

TEST (ZnPlainXml, ReadsWhatTheFrameworkReads)
{
    // The case with a zero byte gives its length, 13, because a string built from the pointer
    // alone would end at that byte.
    const std::string cases[] {
        plainDocument,
        "<a/>",
        "<a x='1' y=\"it's\" z='say \"hi\"'></a>",
        "<a x=\"tab\there\r\nline\"/>",                    // blanks inside a value stay as they are
        "<a x=\"1\" x=\"2\" x=\"3\"/>",                    // duplicates kept in order
        "<a x=\"1\" y=\"2\" x=\"3\" y=\"4\"><!-- c --><b y=\"5\" y=\"6\"/>t</a>",   // and through the framework
        "<n.s:t-a_g1 a.b:c-d_e=\"v\"/>",
        "  \n<?xml version=\"1.0\"?>\n<a/>\n  ",
        // Left to the framework, with the same result:
        "<a x=\"fish &amp; chips &#65;\"/>",
        "<a><!-- note --><b/></a>",
        "<a>text<b/>more</a>",
        "<a><![CDATA[x < y]]></a>",
        "<a x = \"1\" y= '2'/>",
        "<a x=\"1\"y=\"2\"/>",
        "<a></b>",                                        // the framework ignores the end tag's name
        "<a><b></a ></b></a>",
        "<a/>trailing>",
        "<?one?><?two?><a/>",
        "<a x=\"caf\xc3\xa9\"/>",
        "<caf\xc3\xa9 x=\"1\"/>",
        "<a x=\"bad \xff byte\"/>",
        "<a x=\"1\" x>",
        "<a x=1/>",
        "< a/>",
        "<a><b><c><d/></c></b></a>",
        std::string ("<a x=\"nul\0\"/>", 13),
        // Refused by both:
        "",
        "   ",
        "<a",
        "<a x=\"open/>",
        "<a><b/>",
        "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
        "<a x=\"<!ENTITY\"/>",
        "<a/><!-- unterminated",
        "just text",
    };
    for (const auto& text : cases)
        expectSameAsFramework (text);
}

TEST (ZnPlainXml, DeepNestingFallsBackWithTheSameTree)
{
    std::string text;
    // Each level carries its depth as an attribute, so a level lost or out of place shows in the
    // comparison.
    for (int i = 0; i < 100; ++i)
        text += "<e d=\"" + std::to_string (i) + "\">";
    for (int i = 0; i < 100; ++i)
        text += "</e>";
    expectSameAsFramework (text);
    // The comparison also passes when both readers refuse a text, so this makes sure the document
    // was really read.
    ASSERT_NE (ZnPlainXml::parse (text), nullptr);
}

TEST (ZnPlainXml, ChangedBytesGiveTheFrameworksResult)
{
    // One to three bytes of a plain document inserted, removed or replaced,
    // with the characters that matter to either reader.
    const std::string alphabet = "<>/=\"'&?! \t\r\nabAB019-_.:;[]\x80\xc3\xa9";
    // The fixed seed gives the same edits on every run, so a failure can be repeated.
    juce::Random random (29);
    for (int round = 0; round < 3000; ++round)
    {
        auto text = plainDocument;
        for (int edits = 1 + random.nextInt (3); edits > 0; --edits)
        {
            // The position is taken anew for each edit because the length changes. At most three
            // bytes are removed, so the text never becomes empty and the range stays above 0.
            const auto at = (size_t) random.nextInt ((int) text.size());
            // Picks one byte, not one character, so half of a two-byte letter can land in the text
            // and make it invalid UTF-8.
            const char c = alphabet[(size_t) random.nextInt ((int) alphabet.size())];
            switch (random.nextInt (3))
            {
                case 0: text.insert (at, 1, c); break;
                case 1: text.erase (at, 1); break;
                default: text[at] = c; break;
            }
        }
        expectSameAsFramework (text);
        // Stops at the first text that differs, which the failure message prints, instead of
        // reporting later rounds too.
        if (HasFailure())
            return;
    }
}

TEST (ZnPlainXml, LooksUpAttributesAndSections)
{
    const auto document = ZnPlainXml::parse (plainDocument);
    ASSERT_NE (document, nullptr);
    // This and the pointers taken from it lead into document, which must outlive them.
    const auto* root = &document->root();
    EXPECT_EQ (root->name, "DBConfigs");
    EXPECT_EQ (root->text ("DBName"), "Bass");
    // text() answers a missing attribute with an empty string, so it cannot tell missing from
    // empty, while find() gives null.
    EXPECT_EQ (root->text ("dbname"), "");            // attribute names keep their case
    EXPECT_EQ (root->find ("Missing"), nullptr);

    const auto* samples = root->firstChild ("sampleconfigs");   // section names do not
    ASSERT_NE (samples, nullptr);
    ASSERT_EQ (samples->children.size(), 1u);
    EXPECT_EQ (samples->children[0].text ("Gain"), "-3.5");   // the first of duplicates
    EXPECT_EQ (samples->children[0].text ("Note"), " 40 ");
    EXPECT_EQ (root->firstChild ("CycleConfigs"), nullptr);
    EXPECT_EQ (root->firstChild ("CompactConfigs")->attributes.size(), 2u);
}

TEST (ZnPlainXml, ACancelledCopyGivesNoDocument)
{
    const std::string text = "<a x=\"1\"><!-- through the framework --><b/></a>";
    // Both calls get the same text, so the flag is the only difference: the second shows that the
    // first gave null because of the raised flag and not because of the document.
    const std::atomic<bool> raised { true }, lowered { false };
    EXPECT_EQ (ZnPlainXml::parse (text, &raised), nullptr);
    EXPECT_NE (ZnPlainXml::parse (text, &lowered), nullptr);
}
