// Untrusted XML: documents that declare entities or an internal DTD subset
// where the parser reads a declaration are refused, and so is a document
// with any byte that is not well-formed UTF-8, nested deeper than the bound,
// or costing the parser more than its length allows; everything else parses.
#include "foundation/ZnSafeXml.h"

#include "TestSupport.h"
#include "XmlShapes.h"

#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::string_view_literals;

TEST (ZnSafeXml, RefusesEntitiesAndInternalSubsetsWhereTheParserReadsThem)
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
        { "an internal subset after the header and a comment", "<?xml version=\"1.0\"?>\n<!-- c -->\n<!DOCTYPE A [<!ENTITY e \"v\">]><A/>", false },
        { "an entity declared outside brackets", "<!DOCTYPE A <!ENTITY e \"v\">><A/>", false },
        { "an entity declared in lower case", "<!DOCTYPE A <!entity e \"v\">><A/>", false },
        { "a document type whose literal has no end", "<!DOCTYPE A SYSTEM \"a.dtd><A/>", false },
        { "an internal subset, mixed case (the parser reads no such document type: no tag name)", "<!DocType A [ ]><A/>", false },
        { "a document type without an end", "<A/><!DOCTYPE A", false },
        { "an entity declaration among children (no tag name)", "<A><!ENTITY e \"v\"></A>", false },
        { "an entity declaration right after a '<!'", "<A><!<!ENTITY e \"v\"></A>", false },
        { "an entity declaration at the very end", "<A/><!ENTITY", false },
        // Declarations only quoted, or where the parser reads none, are text.
        { "a bracket in a system literal is part of the file's name, no subset", "<!DOCTYPE r SYSTEM \"r[1].dtd\"><r/>", true },
        { "brackets in a public literal are no subset to the check (the framework's parser would read one there)",
          "<!DOCTYPE r PUBLIC '-//x//[y]//EN' \"r.dtd\"><r/>", true },
        { "an entity declaration in CDATA", "<Notes><![CDATA[<!ENTITY e \"v\">]]></Notes>", true },
        { "an entity declaration in a comment before the root", "<!-- <!ENTITY e \"v\"> --><A/>", true },
        { "an internal subset in a comment among children", "<A><!-- <!DOCTYPE A [<!ENTITY e \"v\">]> --><B/></A>", true },
        { "an entity declaration in an instruction", "<?p <!ENTITY e \"v\">?><A/>", true },
        { "an entity declaration in a value", "<A N='<!ENTITY e \"v\">'/>", true },
        { "an entity declaration after the root, which the parser never reads", "<A/><!entity e \"v\">", true },
        // The framework's parser reads an entity declared between brackets in
        // a literal all the same and expands the reference to "v": the
        // document is refused for the reference alone, as every named entity
        // but the five predefined ones is.
        { "a reference to an entity declared in brackets inside a literal", "<!DOCTYPE r ' [<!ENTITY e \"v\">] '><r a=\"&e;\"/>", false },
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

TEST (ZnSafeXml, AFileFromOutsideIsReadWholeUpToItsBoundThroughOneDescriptor)
{
    // A named pipe reports no size and yields whatever its writer writes: it
    // stands for a file that grows after its size was asked.
    constexpr juce::int64 bound = 64 * 1024;
    ScopedTempDir dir;
    const auto fileOf = [&dir] (const char* name, size_t bytes)
    {
        const auto file = dir.get().getChildFile (name);
        EXPECT_TRUE (file.create());   // the framework writes no file of no bytes
        EXPECT_TRUE (bytes == 0 || file.replaceWithData (std::string (bytes, 'x').data(), bytes));
        return file;
    };
    const auto pipeOf = [&dir] (const char* name) { return makeNamedPipe (dir.get().getChildFile (name)); };
    const struct
    {
        const char* what;
        juce::File file;
        size_t pipeBytes;   // written into a pipe while it is read
        ZnFileRead result;
        size_t bytes;
        bool status;
    } cases[] {
        { "missing", dir.get().getChildFile ("missing"), 0, ZnFileRead::unreadable, 0, false },
        { "a folder", dir.get(), 0, ZnFileRead::unreadable, 0, false },
        { "empty", fileOf ("empty", 0), 0, ZnFileRead::read, 0, true },
        { "at the bound", fileOf ("at", (size_t) bound), 0, ZnFileRead::read, (size_t) bound, true },
        { "one byte past", fileOf ("past", (size_t) bound + 1), 0, ZnFileRead::tooLarge, 0, true },
        { "growing to the bound", pipeOf ("grows-to"), (size_t) bound, ZnFileRead::read, (size_t) bound, true },
        { "growing past the bound", pipeOf ("grows-past"), 4 * (size_t) bound, ZnFileRead::tooLarge, 0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Written while the reader reads.
        const juce::MemoryBlock written (std::string (4096, 'y').data(), 4096);
        std::optional<PipeWriter> writer;
        if (c.pipeBytes > 0)
            writer.emplace (c.file, written, c.pipeBytes);
        juce::MemoryBlock bytes;
        std::optional<struct stat> status;
        EXPECT_EQ (znReadUntrustedFile (c.file, bound, bytes, &status), c.result);
        if (writer)
            writer->join();
        EXPECT_EQ (bytes.getSize(), c.bytes);
        EXPECT_EQ (status.has_value(), c.status);
    }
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
        // Only up to the start tag's end is read: a head may be cut inside
        // any markup after it. Inside it, or before it, an opening without
        // an end refuses the head; inside a value it is text.
        { "a cut inside a comment after the start tag", "<A N=\"x\"><B/><!-- <C", true, "x" },
        { "a cut inside an instruction after the start tag", "<A N=\"x\">\n<?p <C", true, "x" },
        { "a cut inside CDATA after the start tag", "<A N=\"x\"><B><![CDATA[<!-- <?", true, "x" },
        { "values holding openings", "<A N=\"x<!--\" M='<?'><B/>", true, "x<!--" },
        { "a comment without an end inside the start tag", "<A <!--N=\"x\"/><B/>", true, nullptr },
        { "an instruction without an end inside the start tag", "<A <?N='x'/>", false, nullptr },
        { "a comment without an end before the root", "<!-- <A N=\"x\">", true, nullptr },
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

namespace
{
/** How deep the framework's tree of elements goes (the root is level 1;
    text children are not counted). */
int frameworkTreeDepth (const juce::XmlElement* element)
{
    if (element == nullptr || element->isTextElement())
        return 0;
    int deepest = 0;
    for (const auto* child : element->getChildIterator())
        deepest = std::max (deepest, frameworkTreeDepth (child));
    return deepest + 1;
}

/** levels elements, each inside the one before, around inner. */
std::string chainOf (int levels, const std::string& inner = {})
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text;
}

/** Whether a comment or processing instruction in text has no end after
    it (the last opening has none). */
bool holdsAnOpeningWithoutEnd (std::string_view text)
{
    for (const auto& [open, close] : { std::pair { "<!--"sv, "-->"sv }, std::pair { "<?"sv, "?>"sv } })
        if (const auto last = text.rfind (open); last != std::string_view::npos && text.find (close, last + open.size()) == std::string_view::npos)
            return true;
    return false;
}

/** The count checked against the framework's own parser: where the count
    says the parser reports an error, it does, or the text holds an opening
    without an end (which the count refuses wherever the parser reads it, the
    parser only where it looks for more after it); elsewhere the parser
    builds a tree exactly as deep as the count (every element it makes is
    kept when there is no error, so the tree's depth is its deepest
    recursion). */
void expectCountMatchesParser (const std::string& text, int counted)
{
    juce::XmlDocument document (juce::String::fromUTF8 (text.data(), (int) text.size()));
    const auto root = document.getDocumentElement();
    if (counted < 0)
    {
        EXPECT_TRUE (document.getLastParseError().isNotEmpty() || holdsAnOpeningWithoutEnd (text))
            << "counted as an error: " << text;
        return;
    }
    EXPECT_EQ (document.getLastParseError(), juce::String()) << text;
    EXPECT_EQ (frameworkTreeDepth (root.get()), counted) << text;
}
} // namespace

TEST (ZnSafeXml, NestingIsCountedAsTheFrameworkParserNests)
{
    // depth: the count, -1 where the parser reports an error. loops: the
    // parser never ends on the text (it is not run here).
    struct Case { const char* what; std::string_view text; int depth; bool loops = false; };
    const Case cases[] {
        { "plain", "<a><b><c/></b></a>", 3 },
        { "siblings", "<a><b/><b></b><b x=\"1\"/></a>", 2 },
        { "a header and comments before the root", "<?xml version=\"1.0\"?><!-- <x><y> --><a><b/></a>", 2 },
        { "a document type holding brackets", "<!DOCTYPE a <b> <c>><a><d/></a>", 2 },
        { "no element", "text", 0 },
        { "nothing", "", -1 },
        // Markup the parser skips whole, holding what looks like elements.
        { "a comment holding tags", "<a><!-- <b><c><d> --></a>", 1 },
        { "a comment between attributes", "<a <!-- <b> --> x=\"1\"><c/></a>", 2 },
        { "a comment before text", "<a><!-- c -->text<b/></a>", 2 },
        { "an empty comment", "<a><b/><!----><c/></a>", 2 },
        { "CDATA holding tags", "<a><![CDATA[<b><c>]]></a>", 1 },
        { "CDATA holding a bracket pair", "<a><![CDATA[ ]] > <b> ]]><c/></a>", 2 },
        { "CDATA without an end", "<a><![CDATA[<b>", -1 },
        { "a processing instruction holding '<'", "<a><?p <b><c> ?><d/></a>", 2 },
        { "a processing instruction holding '>'", "<a><?p > <b> ?><c/></a>", 2 },
        { "a processing instruction inside a start tag", "<a <?p <b>?>><c/></a>", 2 },
        { "a processing instruction before text", "<a><?p?>text</a>", -1, true },
        { "a processing instruction, a comment, then text", "<a><?p?><!-- c -->text</a>", -1, true },
        // Attribute values: only a quote after '=' starts one.
        { "values holding '<', '</' and '/>'", "<a x=\"<b>\" y='</a>' z=\"/>\"><c/></a>", 2 },
        { "values holding the other quote and '>'", "<a x='\"<b>' y=\">\"><b z='>'><c/></b></a>", 3 },
        { "a value without quotes ends the tag, unread", "<a x=y><b/></a>", 1 },
        { "a value without quotes in a child", "<a><b x=y><c/></b></a>", 2 },
        { "an attribute without '='", "<a x><b/></a>", -1 },
        { "a character that cannot start a name", "<a !><b/></a>", -1 },
        // Close tags end whatever element is open, whatever their name.
        { "a close tag with another name", "<a><b></c><d/></a>", 2 },
        { "a close tag with another name, then deeper", "<a><b></x><c><d/></c></a>", 3 },
        { "close tags ending the root early", "<a><b></c></d><e><f><g/></f></e></a>", 2 },
        { "a close tag without a name", "<a><b></></a>", 2 },
        { "a close tag for a root", "</a>", -1 },
        { "a close tag without '>'", "<a><b></", 2 },
        // Unclosed tags, and white space where a name may follow.
        { "unclosed tags", "<a><b><c>", -1 },
        { "a gap after '<'", "<a>< b/></a>", 2 },
        { "line ends and tabs inside tags", "<a\t\n><b\r\n/></a>", 2 },
        { "text holding '>' and '/>'", "<a>x > y /><b/></a>", 2 },
        // Entities: the five predefined and character references are text; a
        // named one is unknown (the parser parses its name as elements).
        { "predefined entities", "<a x=\"&lt;&AMP;\">&lt;b&gt;&quot;&apos;<c/></a>", 2 },
        { "character references", "<a>&#60;&#x3C;b&#62;<c/></a>", 2 },
        { "a named entity", "<a>&e;<b/></a>", -1 },
        { "a named entity holding elements", "<a>&<b><c><d>;</a>", -1 },
        { "a named entity in a value", "<a x=\"&e;\"/>", -1 },
        { "a bad character reference", "<a>&#y;</a>", -1 },
        { "an '&' with no ';' after it", "<a><b/>&</a>", -1 },
        { "many an '&' with no ';' after them", "<a>&&&&&&<b/>&&&</a>", -1 },
        // Running out of text inside a start tag. After a comment or an
        // instruction without an end the parser goes on reading attributes,
        // each later opening searched to the end of the text again: the
        // count stops at the first.
        { "a comment without an end inside the root's start tag", "<a <!--/>", -1 },
        { "a comment without an end inside a child's start tag", "<a><b <!--></a>", -1 },
        { "comments without an end between attributes", "<a <!--x=\"<!--y=\"/>", -1 },
        { "instructions without an end between attributes", "<a <?x='<?y='/>", -1 },
        { "a value without an end", "<a x=\"1></a>", -1 },
        // Openings without an end elsewhere; inside values and CDATA, and
        // after the root, none is read as one.
        { "a comment without an end before the root", "<!-- <a/>", -1 },
        { "an instruction without an end after the header", "<?xml version=\"1.0\"?><?p <a/>", -1 },
        { "a comment without an end in text", "<a>x<!--</a>", -1 },
        { "an instruction without an end among children", "<a><b/><?p</a>", -1 },
        { "openings inside values", "<a x=\"<!--\" y='<?'><b/></a>", 2 },
        { "openings inside CDATA", "<a><![CDATA[<!--<?]]><b/></a>", 2 },
        { "a comment without an end after the root", "<a><b/></a><!--", 2 },
    };
    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text.data(), (int) c.text.size());
        EXPECT_EQ (znXmlNestingDepth (text), c.depth) << c.what;
        if (! c.loops)
            expectCountMatchesParser (std::string (c.text), c.depth);
    }
}

TEST (ZnSafeXml, TheCountStopsAtTheFirstElementPastItsStop)
{
    EXPECT_EQ (znXmlNestingDepth ("<a><b><c><d/></c></b></a>", 2), 3);
    EXPECT_EQ (znXmlNestingDepth ("<a><b><c><d/></c></b></a>", 4), 4);
    // Past the stop nothing more is read: the rest may be anything.
    EXPECT_EQ (znXmlNestingDepth ("<a><b><c>&e;", 2), 3);
}

TEST (ZnSafeXml, MarkupFollowedByTextIsFoundWhereTheParserReadsMarkup)
{
    // Openings sharing one end are skipped with it at once (the parser reads
    // one comment or instruction up to the first end); each case still
    // finds (or not) the text after the end.
    struct Case { const char* what; const char* text; bool read; };
    const Case cases[] {
        { "instructions sharing an end, then an element", "<a><?p <?q <?r ?><b/></a>", true },
        { "instructions sharing an end, then text", "<a><?p <?q ?>text</a>", false },
        { "comments sharing an end, then an element", "<a><!-- <!-- <!-- --><b/></a>", true },
        { "comments sharing an end, then text", "<a><!-- <!-- -->text</a>", false },
        { "a later instruction followed by text", "<a><?p <?q ?><b/><?r?>text</a>", false },
        // The second "<?" lies inside the first instruction, whose end its
        // "?>" is: the parser never reads it as an opening, and the "?>"
        // after the element is text.
        { "an opening overlapping the first's end is none", "<a><?p<?><b/>?>text</a>", true },
        { "an opening after the first's end, whose own end text follows", "<a><?p?><?q<b/>?>text</a>", false },
        // Only markup the parser reads as markup counts: a value or CDATA
        // may hold what looks like it (rich text pasted into a score's notes
        // keeps its fragment comments).
        { "CDATA holding a comment before text", "<a><![CDATA[<!--StartFragment-->Hello<!--EndFragment-->]]></a>", true },
        { "CDATA holding an instruction before text", "<a><b/><![CDATA[<?p?>text]]><c/></a>", true },
        { "a value holding a comment before text", "<a x=\"<!-- c -->text\"><b/></a>", true },
        { "a value holding an instruction before text", "<a x='<?p?>text'/>", true },
        { "a comment between two runs of text", "<a>x<!-- c -->y</a>", false },
        { "a comment inside a start tag before an attribute", "<a <!-- c --> x=\"1\"/>", false },
        { "an instruction after CDATA, before text", "<a><![CDATA[x]]><?p?>text</a>", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (znParseUntrustedXml (juce::String (c.text)) != nullptr, c.read) << c.what;

    const char* notes = "<Score><Notes><![CDATA[<!--StartFragment-->Hello<!--EndFragment-->]]></Notes></Score>";
    const auto score = znParseUntrustedXml (juce::String (notes));
    ASSERT_NE (score, nullptr);
    EXPECT_EQ (score->getChildByName ("Notes")->getAllSubText(), "<!--StartFragment-->Hello<!--EndFragment-->");
}

TEST (ZnSafeXml, NestingCountMatchesTheFrameworkParserOnDamagedDocuments)
{
    // Documents of nested elements holding the markup the parser skips, each
    // then damaged at up to three places (a piece of markup put in, a few
    // bytes taken out), drawn from a fixed seed: the count agrees with the
    // parser's own outcome on each. Where the parser may go round in
    // circles, it is not run (the readers refuse such a text before
    // parsing): on a character cut short, and after a processing
    // instruction followed by text or by a comment and then text (so a text
    // with a comment or an instruction followed by text is left out).
    const std::string_view pieces[] = {
        "<a", "<b", "<", ">", "/>", "</a>", "</", "/", "<!--", "-->", "<?p", "?>", "<![CDATA[", "]]>",
        " ", "\r\n", "\t", "x", "=", "\"", "'", "&", "&lt;", "&#60;", "&#x3c;", ";", "<!DOCTYPE a>",
        "<a>", "<b x='1'>", "<c/>", "!", "-", "\xc3\xa9", "\xe2\x80\x83",
    };
    const std::string_view contents[] = {
        "text > it /> ", "<!-- <b><c> -->", "<![CDATA[<b></a>]]>", "<?p <b> ?>", "&lt;&#60;", " \r\n\t",
    };
    const std::string_view attributes[] = { "", " x=\"<b>\"", " y='</a> />'", " z = \"1\" w='\"'", " v=\"&amp;\"" };
    std::mt19937 random (20240614);
    auto below = [&random] (size_t n) { return std::uniform_int_distribution<size_t> (0, n - 1) (random); };

    const std::function<std::string (int)> element = [&] (int depth) -> std::string
    {
        const std::string name (1, "abc"[below (3)]);
        auto text = "<" + name + std::string (attributes[below (std::size (attributes))]);
        if (depth > 6 || below (4) == 0)
            return text + "/>";
        text += ">";
        for (auto n = below (4); n > 0; --n)
            text += below (2) == 0 ? element (depth + 1) : std::string (contents[below (std::size (contents))]);
        return text + "</" + name + ">";
    };

    int parsed = 0, nested = 0;
    for (int i = 0; i < 20000; ++i)
    {
        auto text = element (1);
        for (auto n = below (4); n > 0; --n)
        {
            const auto at = below (text.size() + 1);
            if (below (2) == 0)
                text.insert (at, pieces[below (std::size (pieces))]);
            else
                text.erase (at, 1 + below (3));
        }
        bool markupBeforeText = false;
        for (const std::string_view end : { "?>", "-->" })
            for (auto at = text.find (end); at != std::string::npos; at = text.find (end, at + 1))
            {
                const auto next = text.find_first_not_of (" \t\r\n", at + end.size());
                markupBeforeText = markupBeforeText || (next != std::string::npos && text[next] != '<');
            }
        if (markupBeforeText)
            continue;
        const auto counted = znXmlNestingDepth (juce::String::fromUTF8 (text.data(), (int) text.size()));
        if (! znIsWellFormedUtf8 (text.data(), text.size()))
        {
            EXPECT_EQ (counted, -1) << text;   // the parser may go round in circles on it
            continue;
        }
        expectCountMatchesParser (text, counted);
        parsed += counted > 0 ? 1 : 0;
        nested += counted > 2 ? 1 : 0;
        if (HasFailure())
            break;
    }
    EXPECT_GT (parsed, 5000) << "the documents seldom parsed";
    EXPECT_GT (nested, 1000) << "the documents seldom nested";
}

TEST (ZnSafeXml, DocumentsNestedPastTheBoundAreRefused)
{
    // The levels however they are written: plain, with markup the parser
    // skips between them, or ended by close tags of other names.
    auto levelsOf = [] (int levels, const std::string& open, const std::string& close)
    {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += open;
        for (int i = 0; i < levels; ++i)
            text += close;
        return text;
    };
    const struct
    {
        const char* what;
        std::string open, close;
    } forms[] {
        { "plain", "<a>", "</a>" },
        { "with attributes holding markup", "<a x=\"<b>\" y='</a>'>", "</a>" },
        { "with comments, instructions and CDATA", "<a><!-- </a> --><?p </a>?><![CDATA[</a>]]>", "</x>" },
    };
    for (const auto& form : forms)
    {
        for (const int levels : { znMaxXmlNesting, znMaxXmlNesting + 1 })
        {
            const auto text = levelsOf (levels, form.open, form.close);
            const bool within = levels <= znMaxXmlNesting;
            EXPECT_EQ (znXmlNestingDepth (juce::String (text)), levels) << form.what;
            const auto xml = znParseUntrustedXml (text.data(), text.size());
            EXPECT_EQ (xml != nullptr, within) << form.what << ", " << levels << " levels";
            EXPECT_EQ (znParseUntrustedXml (juce::String (text)) != nullptr, within) << form.what;
            if (xml != nullptr)
            {
                EXPECT_EQ (frameworkTreeDepth (xml.get()), levels) << form.what;
            }

            juce::TemporaryFile file;
            ASSERT_TRUE (file.getFile().replaceWithText (text));
            EXPECT_EQ (znParseUntrustedXmlFile (file.getFile()) != nullptr, within) << form.what;
            // A head holding the whole file is parsed whole: refused alike.
            EXPECT_EQ (znParseUntrustedXmlFileHead (text.data(), text.size(), false) != nullptr, within) << form.what;
        }
    }

    // Far deeper, as a hostile host state would be: refused before any
    // recursion, on a small stack too.
    const auto deep = chainOf (50000);
    runOnStackOf (256 * 1024, [&deep] { EXPECT_EQ (znParseUntrustedXml (deep.data(), deep.size()), nullptr); });
}

TEST (ZnSafeXml, ADocumentAtTheBoundIsReadOnASmallStack)
{
    // The parser, the tree's copies, conversions and destructor all recurse
    // per level; at the bound they fit the stack a host may give its
    // loading thread.
    const auto text = "<?xml version=\"1.0\"?>" + chainOf (znMaxXmlNesting - 1, "<a x=\"1\">text</a>");
    runOnStackOf (256 * 1024, [&text]
    {
        auto xml = znParseUntrustedXml (text.data(), text.size());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (frameworkTreeDepth (xml.get()), znMaxXmlNesting);
        const juce::XmlElement copy (*xml);
        const auto tree = juce::ValueTree::fromXml (copy);
        EXPECT_TRUE (tree.isValid());
        const auto again = tree.createXml();
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (frameworkTreeDepth (again.get()), znMaxXmlNesting);
        EXPECT_TRUE (xml->toString().contains (">text<"));
        juce::MemoryOutputStream binary;
        tree.writeToStream (binary);
        EXPECT_TRUE (juce::ValueTree::readFromData (binary.getData(), binary.getDataSize()).isEquivalentTo (tree));
    });
}

// What each shape costs the parser, at the largest sizes, is timed in the
// benchmark (bench/SafeXmlBench.cpp); here each is read or refused as its
// table row says, by the document reader, the count and the root-tag reader.
TEST (ZnSafeXml, EveryCostlyShapeIsReadOrRefusedByEachReader)
{
    const auto readAsExpected = [] (const std::string& text, bool expectRead, bool expectRootRead)
    {
        EXPECT_EQ (znParseUntrustedXml (text.data(), text.size()) != nullptr, expectRead);
        EXPECT_EQ (znXmlNestingDepth (juce::String::fromUTF8 (text.data(), (int) text.size())) >= 0, expectRead);
        EXPECT_EQ (znParseUntrustedXmlRootTag (text.data(), text.size(), true) != nullptr, expectRootRead);
    };
    for (const size_t bytes : { 64 * 1024, 1024 * 1024, 4 * 1024 * 1024 })
    {
        for (const auto& shape : xmlCostlyShapes)
        {
            SCOPED_TRACE (std::string (shape.what) + ", " + std::to_string (bytes) + " bytes");
            readAsExpected (xmlCostlyDocument (shape, bytes), shape.read, shape.rootRead);
        }
        SCOPED_TRACE (std::to_string (bytes) + " bytes");
        readAsExpected (xmlDescendingElementNames (bytes), false, true);
        readAsExpected (xmlDescendingAttributeNames (bytes), false, false);
    }

    // A close tag without a ">" is looked for again once per open level (by
    // the parser too), at most the nesting bound: the count alone sees it
    // (the document reader refuses a text not ending in ">" first).
    EXPECT_EQ (znXmlNestingDepth (juce::String (xmlCloseWithoutEnd (1024 * 1024)), znMaxXmlNesting), znMaxXmlNesting);
}

TEST (ZnSafeXml, DistinctNamesAreCountedOnceAcrossElementsAndAttributes)
{
    // The framework pools element and attribute names alike: the bound is
    // on the distinct names of both, each counted once however often it
    // stands.
    const auto document = [] (int elementNames, int attributeNames, int repeats)
    {
        std::string text = "<r>";
        for (int i = 0; i < std::max (elementNames - 1, attributeNames); ++i)
        {
            const auto element = "e" + std::to_string (i < elementNames - 1 ? i : 0);
            text += "<" + element + (i < attributeNames ? " a" + std::to_string (i) + "=\"1\"" : std::string()) + "/>";
        }
        for (int i = 0; i < repeats; ++i)
            text += "<e0 a0=\"1\"/><r/>";
        return text + "</r>";
    };
    const auto most = (int) znMaxXmlDistinctNames;
    const struct
    {
        const char* what;
        std::string text;
        bool read;
    } cases[] {
        { "as many element names as allowed", document (most, 0, 0), true },
        { "one element name more", document (most + 1, 0, 0), false },
        { "half elements, half attributes", document (most / 2, most / 2, 0), true },
        { "half elements, half attributes and one more", document (most / 2, most / 2 + 1, 0), false },
        { "the names allowed, repeated 100,000 times", document (most / 2, most / 2, 100000), true },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (znParseUntrustedXml (c.text.data(), c.text.size()) != nullptr, c.read) << c.what;
        EXPECT_EQ (znXmlNestingDepth (juce::String (c.text)) >= 0, c.read) << c.what;
    }

    // The pool outlives each document: the heads of a folder of presets read
    // one after another, each holding 1,300 distinct names below all the
    // names before it (6 s for 200 heads and four times as long for twice as
    // many, before the pool was let go before each parse; timed in the
    // benchmark) are each read.
    int read = 0;
    const auto heads = xmlHeadsOfDescendingNames (350);
    for (const auto& text : heads)
        read += znParseUntrustedXmlRootTag (text.data(), text.size(), true) != nullptr ? 1 : 0;
    EXPECT_EQ (read, (int) heads.size());
}

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// At 64 MB, in the plain build only: the sanitizer suites keep their time for
// the smaller documents above. The benchmark times this value against the
// same size without references.
TEST (ZnSafeXml, TheCostliestValueTheBoundAdmitsIsReadAndOneReferenceMoreIsRefused)
{
    const auto references = XmlCostliestValue::referencesAdmitted();
    ASSERT_GT (references, 0u);
    for (const auto r : { references, references + 1 })
    {
        const auto text = XmlCostliestValue::document (r);
        EXPECT_EQ (text.size(), XmlCostliestValue::bytes (r));
        EXPECT_EQ (znParseUntrustedXml (text.data(), text.size()) != nullptr, r == references) << r << " references";
    }
}
#endif
