// The XML text parser: trees built from text, every error message, limits.
#include <gtest/gtest.h>

#include <string>

#include "ModelTestSupport.h"
#include "platform/CodePage.h"
#include "tests/xml/TextTreeDump.h"
#include "xml/XmlParser.h"
#include "xml/XmlSources.h"

using xmltest::Dump;
using xmltest::Parse;
using xmltest::ParseStream;

namespace {

using namespace std::string_literals;

// Tree is in the notation of Dump: attributes in square brackets, children in parentheses, text in
// single quotes, CDATA as <[..]>, comments as <!..>, and instructions as <?name{data}>.
struct TreeRow {
    std::string Input;
    std::string Tree;
};

// Runs each input through the string source and through the stream source, which must build the
// same tree.
TEST(XmlTextParser, BuildsTheTreeOfTheText)
{
    const TreeRow Rows[] = {
        {"", ""},
        {"<a><b/></a>", "a(b)"},
        {"<a>\r\n\t<b/>  \r\n</a>\r\n", "a(b)"},
        {" x <a/>", "' x ' a"},
        {"<a>1 &lt; 2 &amp;&#65;&#x42;</a>", "a('1 < 2 &AB')"},
        {"&quot;&apos;&gt;&#x6a;&#x6A;", "'\"'>jj'"},
        {"&#1040;x", "'\x10x'"},
        {"&#0000000065;&#x00000000041;", "'AA'"},
        {"&#4294967295;", "'\xFF'"},
        {"<a x='1' y=\"2\"z='3'/>", "a[x=1,y=2,z=3]"},
        {"<a x='1' y='2' x='3'/>", "a[x=3,y=2]"},
        {"<a x = \"&lt;&amp;&#34;\" y='a>b\"' z=\"it's\"/>", "a[x=<&\",y=a>b\",z=it's]"},
        {"<a x='l1\r\n\tl2'/>", "a[x=l1\r\n\tl2]"},
        {"<a></a >", "a"},
        {"<a\r\n/>", "a"},
        {"<a-b.c:d_e _1=''/>", "a-b.c:d_e[_1=]"},
        {"<\xE8\xEC\xFF \xE0\xF2\xF0='\xE7'/>", "\xE8\xEC\xFF[\xE0\xF2\xF0=\xE7]"},
        {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>", "<?xml[version=1.0,encoding=windows-1251]{}>"},
        {"<?xml?>", "<?xml{}>"},
        {"<?XML x?>", "<?XML{x}>"},
        {"<?pi  some data ?>", "<?pi{some data }>"},
        {"<?pi?>", "<?pi{}>"},
        {"<?pi a?b?" "?>", "<?pi{a?b?}>"},
        {"<!-- a -- b -->", "<! a -- b >"},
        {"<!--x--->", "<!x->"},
        {"<!---->", "<!>"},
        {"<![CDATA[x]]]>", "<[x]]>"},
        {"<![CDATA[<&a;>]]]]>", "<[<&a;>]]]>"},
        {"<a>t<![CDATA[c]]>u<!--m-->v<?p d?></a>", "a('t' <[c]> 'u' <!m> 'v' <?p{d}>)"},
        {"<!DOCTYPE r><r/>", "r"},
        {"<!DOCTYPE r [<!ELEMENT r ANY>]><r/>", "']>' r"},
        {"<r/></x>trailing", "r"},
        {"</x>", ""},
        {"<a/><b/>", "a b"},
        {"x<", "'x'"},
        {"<", ""},
        {"<!", ""},
        {"<a>l1\r\nl2</a>", "a('l1\r\nl2')"},
        {"\xEF\xBB\xBF<r/>", "'\xEF\xBB\xBF' r"},
        {"a\0b<r>\0</r><s>\0x</s>"s, "'a\0b' r s('\0x')"s},
    };
    for (const TreeRow& Row : Rows) {
        SCOPED_TRACE(Row.Input);
        EXPECT_EQ(Dump(*Parse(Row.Input)), Row.Tree);
        // Capacity 1 puts a window's end between every two characters, while 65536 holds each of
        // these inputs whole.
        for (const size_t Capacity : {size_t{1}, size_t{2}, size_t{3}, size_t{65536}})
            EXPECT_EQ(Dump(*ParseStream(Row.Input, Capacity)), Row.Tree) << "capacity " << Capacity;
    }
}

TEST(XmlTextParser, ReadsAttributesOfEveryShapeWhereverTheWindowEnds)
{
    // Tags of several attributes each, at every offset from a window's start
    // and with windows of every small size: names from 1 to 17 characters,
    // names alike in their first eight bytes and size, blanks around "=",
    // either quote, references, empty values, names given again, letters of
    // the code page.
    const TreeRow Rows[] = {
        {"<e a='1' bb=\"22\" ccc = '333'\t\r\ndddd='4'/>", "e[a=1,bb=22,ccc=333,dddd=4]"},
        {"<e abcdefg='x' abcdefgh='y' abcdefghi='z' abcdefghijklmno='p' abcdefghijklmnop='q' abcdefghijklmnopq='r'/>",
         "e[abcdefg=x,abcdefgh=y,abcdefghi=z,abcdefghijklmno=p,abcdefghijklmnop=q,abcdefghijklmnopq=r]"},
        {"<e abcdefgh1='1' abcdefgh2='2' space:a='3' space:b='4' abcdefgh1='5'/>",
         "e[abcdefgh1=5,abcdefgh2=2,space:a=3,space:b=4]"},
        {"<e k='1' kk='2' k='3'/>", "e[k=3,kk=2]"},
        {"<e a='x&amp;y' b='z' c=\"&lt;&#65;\" d='w'/>", "e[a=x&y,b=z,c=<A,d=w]"},
        {"<e a=\"it's\" b='say \"hi\"' c='' d=\"\"/>", "e[a=it's,b=say \"hi\",c=,d=]"},
        {"<e \xE8\xEC\xFF='1' a\xE8='2' a-b.c:d_e='3' _x='4'/>", "e[\xE8\xEC\xFF=1,a\xE8=2,a-b.c:d_e=3,_x=4]"},
        {"<e a='1'   >t</e>", "e[a=1]('t')"},
        {"<?xml version=\"1.0\" encoding=\"windows-1251\"?><e a='1'/>",
         "<?xml[version=1.0,encoding=windows-1251]{}> e[a=1]"},
    };
    for (const TreeRow& Row : Rows) {
        // Pad moves the tag on by one character at a time. Blank runs are dropped by default, so
        // the padding and the line break leave no trace and one expected tree serves all offsets.
        for (size_t Pad = 0; Pad < 18; ++Pad) {
            const std::string Input = "<r>" + std::string(Pad, ' ') + Row.Input + "\r\n</r>";
            const std::string Tree = "r(" + Row.Tree + ")";
            SCOPED_TRACE(Input);
            EXPECT_EQ(Dump(*Parse(Input)), Tree);
            for (const size_t Capacity : {1, 2, 3, 5, 16, 17, 31, 65536})
                EXPECT_EQ(Dump(*ParseStream(Input, Capacity)), Tree) << "capacity " << Capacity;
        }
    }
}

// The last argument of Parse and ParseStream turns keeping on. A blank run then becomes a text
// node, but "<a></a>" still gets no child.
TEST(XmlTextParser, KeepWhitespaceKeepsBlankRunsButMakesNoEmptyTextNodes)
{
    const TreeRow Rows[] = {
        {"<a> <b/>\r\n</a>", "a(' ' b '\r\n')"},
        {"<a><b/></a>", "a(b)"},
        {"<a></a>", "a"},
        {"\r\n<a/> ", "'\r\n' a ' '"},
        {"<a>&#32;</a>", "a(' ')"},
        {"&#1040;", "'\x10'"},
    };
    for (const TreeRow& Row : Rows) {
        SCOPED_TRACE(Row.Input);
        EXPECT_EQ(Dump(*Parse(Row.Input, true)), Row.Tree);
        EXPECT_EQ(Dump(*ParseStream(Row.Input, 1, true)), Row.Tree);
    }
    // A blank written as a reference is dropped like a literal one when whitespace is not kept.
    EXPECT_EQ(Dump(*Parse("<a>&#32;</a>")), "a");
}

// The root and its child have the same name and must get the same ID, so equal names can be
// compared by ID alone.
TEST(XmlTextParser, InternsNamesInTheGivenTable)
{
    IXmlDocument Doc = Parse("<r a='1'><r/><?pi?></r>");
    TXmlNameTable& Names = *Doc->GetNameTableObject();
    const int32_t R = Names.FindNameID("r");
    ASSERT_GE(R, 5);
    IXmlElement Root = Doc->GetDocumentElement();
    EXPECT_EQ(Root->GetNodeNameID(), R);
    EXPECT_EQ(Root->GetChildList()->Item(0)->GetNodeNameID(), R);
    EXPECT_GE(Names.FindNameID("a"), 5);
    EXPECT_GE(Names.FindNameID("pi"), 5);
    // The parser does not guess types: the value '1' is stored as a string.
    EXPECT_EQ(Root->GetAttributeType("a"), varString);
}

TEST(XmlTextParser, ElementsAndInstructionsGetTheirParents)
{
    IXmlDocument Doc = Parse("<?xml version='1.0'?><r><c>t</c></r>");
    IXmlElement Root = Doc->GetDocumentElement();
    // An assertion and not an expectation, since the lines below dereference Root.
    ASSERT_TRUE(Root);
    // The parent of the top element is the document itself, not null, even with an instruction in
    // front of it.
    EXPECT_TRUE(Root->GetParentNode() == IXmlNode(Doc));
    IXmlNode Child = Root->GetChildNodes()->GetItem(0);
    EXPECT_TRUE(Child->GetParentNode() == IXmlNode(Root));
    EXPECT_EQ(Child->GetText(), "t");
}

// Nested(2) is "<e><e>x</e></e>", so the innermost element holds a text node.
std::string Nested(int Depth) { return NestedXml(Depth, "e", "x"); }

struct ErrorRow {
    std::string Input;
    std::string Message; // UTF-8, or Windows-1251 bytes where said
};

// Capacity 0 selects the string source, and other values give the window size of the stream
// source. The returned "(no error)" matches no expected message, so an input that parses when it
// should not fails the comparison.
std::string ParseError(const std::string& Input, size_t Capacity)
{
    try {
        if (Capacity == 0)
            Parse(Input);
        else
            ParseStream(Input, Capacity);
    } catch (const EXmlError& Error) {
        return Error.Message();
    }
    return "(no error)";
}

TEST(XmlTextParser, FindsTheEndOfTextsAndValuesAtEveryPositionOfALongRun)
{
    // Runs of character data and values are scanned in blocks; the stop at
    // each position of a run longer than a few blocks, in both sources.
    for (size_t Pos = 0; Pos < 70; ++Pos) {
        // Head and Tail always add up to 69 characters, so the run keeps its length while the stop
        // moves through it: Pos 3 gives three x, the stop, then 66 y.
        const std::string Head(Pos, 'x');
        const std::string Tail(69 - Pos, 'y');
        // The values also hold the other kind of quote just before the reference, and it must not
        // end them. At Pos 0 the element is empty and gets no text node, hence the bare "a".
        const TreeRow Rows[] = {
            {"<a>" + Head + "&lt;" + Tail + "</a>", "a('" + Head + "<" + Tail + "')"},
            {"<a>" + Head + "</a>", Pos == 0 ? "a" : "a('" + Head + "')"},
            {"<a v=\"" + Head + "'&quot;" + Tail + "\"/>", "a[v=" + Head + "'\"" + Tail + "]"},
            {"<a v='" + Head + "\"&apos;" + Tail + "'/>", "a[v=" + Head + "\"'" + Tail + "]"},
            {"<a v='" + Head + "'/>", "a[v=" + Head + "]"},
        };
        for (const TreeRow& Row : Rows) {
            SCOPED_TRACE(Row.Input);
            EXPECT_EQ(Dump(*Parse(Row.Input)), Row.Tree);
            // Both windows are shorter than the longest runs, so these also cross a window's end.
            for (const size_t Capacity : {size_t{17}, size_t{40}})
                EXPECT_EQ(Dump(*ParseStream(Row.Input, Capacity)), Row.Tree) << "capacity " << Capacity;
        }
        // The forbidden character must be noticed at each position too, not only where a scan
        // begins.
        EXPECT_EQ(ParseError("<a v='" + Head + "<" + Tail + "'/>", 0),
                  Utf8ToAnsi("Символ \"<\" не может использоваться в значениях атрибутов"));
    }
}

TEST(XmlTextParser, ReportsEverySyntaxFaultWithItsMessage)
{
    // Fixed text is matched character by character, and the message names what is still expected:
    // "<abc></abd>" matches "ab" and asks for "c", and "<!DOCTY" asks for "PE". Matching is
    // case-sensitive, so "<!doctype" fails at once. 4294967296 is one more than the largest
    // accepted character code. Messages are compared exactly, so a change of wording in the parser
    // must be repeated here.
    const ErrorRow Rows[] = {
        {"<1/>", "Имя должно начинаться с буквы или \"_\""},
        {"<a 1='x'/>", "Ожидается \">\""},
        {"<?1?>", "Имя должно начинаться с буквы или \"_\""},
        {"<?", "Имя должно начинаться с буквы или \"_\""},
        {"&1;", "Имя должно начинаться с буквы или \"_\""},
        {"&;", "Имя должно начинаться с буквы или \"_\""},
        {"&#X41;", "Ожидается число"},
        {"&#", "Ожидается число"},
        {"&#;", "Ожидается число"},
        {"&#x;", "Ожидается шестнадцатеричное число"},
        {"&#x", "Ожидается шестнадцатеричное число"},
        {"&", "Ожидается \"#\" или имя упрамляющего символа"},
        {"<a>&", "Ожидается \"#\" или имя упрамляющего символа"},
        {"&Amp;", "Некорректное имя управляющего символа"},
        {"&nbsp;", "Некорректное имя управляющего символа"},
        {"<a x='&foo;'/>", "Некорректное имя управляющего символа"},
        {"&amp", "Ожидается \";\""},
        {"&#65 ", "Ожидается \";\""},
        {"<a x='&#65'/>", "Ожидается \";\""},
        {"<a x='<'/>", "Символ \"<\" не может использоваться в значениях атрибутов"},
        {"<a x=\"1<\"/>", "Символ \"<\" не может использоваться в значениях атрибутов"},
        {"<a x=", "Ожидается значение атрибута"},
        {"<a x = ", "Ожидается значение атрибута"},
        {"<a x=1/>", "Ожидается строковая константа"},
        {"<?xml v=1?>", "Ожидается строковая константа"},
        {"<a", "Не завершено определение элемента"},
        {"<?xml version='1.0'?><abc", "Не завершено определение элемента"},
        {"<a=1/>", "Некорретный символ в имени элемента"},
        {"<a'/>", "Некорретный символ в имени элемента"},
        {"<a>", "Ожидается \"/\""},
        {"<a><b></b>text", "Ожидается \"/\""},
        {"<a><", "Ожидается \"/\""},
        {"<a><!", "Ожидается \"/\""},
        {"<a></b>", "Ожидается \"a\""},
        {"<abc></abd>", "Ожидается \"c\""},
        {"<abc></ab>", "Ожидается \"c\""},
        {"<a></ a>", "Ожидается \"a\""},
        {"<a></", "Ожидается \"a\""},
        {"<a></a", "Ожидается \">\""},
        {"<a></ab>", "Ожидается \">\""},
        {"<a></a x>", "Ожидается \">\""},
        {"<a x", "Ожидается \"=\""},
        {"<a x y='1'/>", "Ожидается \"=\""},
        {"<a x='1'", "Ожидается \">\""},
        {"<a/x>", "Ожидается \">\""},
        {"<a /", "Ожидается \">\""},
        {"<a x='1>", "Ожидается \"'\""},
        {"<a x=\"1'>", "Ожидается \"\"\""},
        {"<?pi x", "Ожидается \"?>\""},
        {"<?pi x?", "Ожидается \"?>\""},
        {"<?pi", "Ожидается \"?>\""},
        {"<?xml version='1'", "Ожидается \"?>\""},
        {"<?xml version='1'?x", "Ожидается \">\""},
        {"<?xml version='1' ?", "Ожидается \">\""},
        {"<!-x-->", "Ожидается \"-\""},
        {"<!-- x", "Ожидается \"-->\""},
        {"<!-- x --", "Ожидается \"-->\""},
        {"<![CDATA[x", "Ожидается \"]]>\""},
        {"<![CDATA[x]]", "Ожидается \"]]>\""},
        {"<![CDAT x", "Ожидается \"A[\""},
        {"<![", "Ожидается \"CDATA[\""},
        {"<!doctype r>", "Ожидается \"DOCTYPE\""},
        {"<!ELEMENT r>", "Ожидается \"DOCTYPE\""},
        {"<!DOCTY", "Ожидается \"PE\""},
        {"<!DOCTYPE r", "Ожидается \">\""},
        {"&#4294967296;", "Код символа не помещается в 32 бита"},
        {"&#99999999999999999999999;", "Код символа не помещается в 32 бита"},
        {"&#x100000000;", "Код символа не помещается в 32 бита"},
        {"<a x='&#xFFFFFFFFFF;'/>", "Код символа не помещается в 32 бита"},
    };
    for (const ErrorRow& Row : Rows) {
        SCOPED_TRACE(Row.Input);
        const std::string Expected = Utf8ToAnsi(Row.Message);
        // The UTF-8 comparison comes first because its failure output is readable; the one after
        // it checks the actual bytes.
        EXPECT_EQ(AnsiToUtf8(ParseError(Row.Input, 0)), Row.Message);
        EXPECT_EQ(ParseError(Row.Input, 0), Expected);
        // The message must not depend on where the window ends, even when it ends inside the
        // faulty item.
        EXPECT_EQ(ParseError(Row.Input, 1), Expected) << "capacity 1";
        EXPECT_EQ(ParseError(Row.Input, 4), Expected) << "capacity 4";
    }
}

// The test above builds its expected text with Utf8ToAnsi, so an error shared by that function and
// the parser's messages could cancel out there. Literal bytes rule this out.
TEST(XmlTextParser, MessagesAreWindows1251Bytes)
{
    // Each message once, as the exact bytes, independent of any conversion.
    const ErrorRow Rows[] = {
        {"<1/>", "\xC8\xEC\xFF \xE4\xEE\xEB\xE6\xED\xEE \xED\xE0\xF7\xE8\xED\xE0\xF2\xFC\xF1\xFF \xF1 \xE1\xF3\xEA\xE2\xFB "
                 "\xE8\xEB\xE8 \"_\""},
        {"&#;", "\xCE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \xF7\xE8\xF1\xEB\xEE"},
        {"&#x;", "\xCE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \xF8\xE5\xF1\xF2\xED\xE0\xE4\xF6\xE0\xF2\xE5\xF0\xE8\xF7\xED\xEE\xE5 "
                 "\xF7\xE8\xF1\xEB\xEE"},
        {"&", "\xCE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \"#\" \xE8\xEB\xE8 \xE8\xEC\xFF "
              "\xF3\xEF\xF0\xE0\xEC\xEB\xFF\xFE\xF9\xE5\xE3\xEE \xF1\xE8\xEC\xE2\xEE\xEB\xE0"},
        {"&Amp;", "\xCD\xE5\xEA\xEE\xF0\xF0\xE5\xEA\xF2\xED\xEE\xE5 \xE8\xEC\xFF "
                  "\xF3\xEF\xF0\xE0\xE2\xEB\xFF\xFE\xF9\xE5\xE3\xEE \xF1\xE8\xEC\xE2\xEE\xEB\xE0"},
        {"<a x='<'/>", "\xD1\xE8\xEC\xE2\xEE\xEB \"<\" \xED\xE5 \xEC\xEE\xE6\xE5\xF2 "
                       "\xE8\xF1\xEF\xEE\xEB\xFC\xE7\xEE\xE2\xE0\xF2\xFC\xF1\xFF \xE2 "
                       "\xE7\xED\xE0\xF7\xE5\xED\xE8\xFF\xF5 \xE0\xF2\xF0\xE8\xE1\xF3\xF2\xEE\xE2"},
        {"<a x=", "\xCE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \xE7\xED\xE0\xF7\xE5\xED\xE8\xE5 \xE0\xF2\xF0\xE8\xE1\xF3\xF2\xE0"},
        {"<a x=1/>", "\xCE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \xF1\xF2\xF0\xEE\xEA\xEE\xE2\xE0\xFF "
                     "\xEA\xEE\xED\xF1\xF2\xE0\xED\xF2\xE0"},
        {"<a", "\xCD\xE5 \xE7\xE0\xE2\xE5\xF0\xF8\xE5\xED\xEE \xEE\xEF\xF0\xE5\xE4\xE5\xEB\xE5\xED\xE8\xE5 "
               "\xFD\xEB\xE5\xEC\xE5\xED\xF2\xE0"},
        {"<a=1/>", "\xCD\xE5\xEA\xEE\xF0\xF0\xE5\xF2\xED\xFB\xE9 \xF1\xE8\xEC\xE2\xEE\xEB \xE2 \xE8\xEC\xE5\xED\xE8 "
                   "\xFD\xEB\xE5\xEC\xE5\xED\xF2\xE0"},
        {"<a>", "\xCE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \"/\""},
        {"<!-- x", "\xCE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \"-->\""},
        {"&#4294967296;", "\xCA\xEE\xE4 \xF1\xE8\xEC\xE2\xEE\xEB\xE0 \xED\xE5 \xEF\xEE\xEC\xE5\xF9\xE0\xE5\xF2\xF1\xFF "
                          "\xE2 32 \xE1\xE8\xF2\xE0"},
        {Nested(CMaxXmlNesting + 1), "\xCF\xF0\xE5\xE2\xFB\xF8\xE5\xED\xE0 \xE4\xEE\xEF\xF3\xF1\xF2\xE8\xEC\xE0\xFF "
                                     "\xE3\xEB\xF3\xE1\xE8\xED\xE0 \xE2\xEB\xEE\xE6\xE5\xED\xED\xEE\xF1\xF2\xE8 "
                                     "\xFD\xEB\xE5\xEC\xE5\xED\xF2\xEE\xE2"},
    };
    for (const ErrorRow& Row : Rows) {
        // The input of the nesting row is long, so the trace shows just its beginning.
        SCOPED_TRACE(Row.Input.substr(0, 20));
        EXPECT_EQ(ParseError(Row.Input, 0), Row.Message);
        EXPECT_EQ(ParseError(Row.Input, 3), Row.Message) << "capacity 3";
    }
}

TEST(XmlTextParser, NodesReadBeforeAnErrorStayInTheTree)
{
    // The document is created before the parse and held here, so it outlives the exception and can
    // be examined afterwards.
    IXmlDocument Doc = xmltest::NewDocument();
    EXPECT_THROW(ParseXmlString(*Doc->GetChildList(), "<r a='1'><x/><y b='2'>text", *Doc->GetNameTableObject(), false),
                 EXmlError);
    // Nodes join the tree as they are read: y already has its attribute and its text when the
    // missing end tag is found.
    EXPECT_EQ(Dump(*Doc), "r[a=1](x y[b=2]('text'))");

    IXmlDocument Partial = xmltest::NewDocument();
    EXPECT_THROW(ParseXmlString(*Partial->GetChildList(), "<r x='1' y='<'/>", *Partial->GetNameTableObject(), false),
                 EXmlError);
    // An attribute is added once its value is complete. So x stays, y with its faulty value does
    // not appear, and r is there although its start tag was never finished.
    EXPECT_EQ(Dump(*Partial), "r[x=1]");
}

// The parse ends without an exception at an end tag that has nothing to close. The "<" has been
// consumed and the name not yet, so a caller can tell this stop from the end of the input.
TEST(XmlTextParser, StopsAtAStrayEndTagAndLeavesTheSourceOnTheSlash)
{
    IXmlDocument Doc = xmltest::NewDocument();
    TXmlStrSource Source{std::string("<a/></b>rest")};
    ParseContent(*Doc->GetChildList(), Source, *Doc->GetNameTableObject(), false);
    EXPECT_EQ(Source.Current(), '/');
    EXPECT_EQ(Dump(*Doc), "a");
}

TEST(XmlTextParser, UsesAtMostTwoTokens)
{
    // The input mixes names, values with references, text, a comment, CDATA and an instruction, so
    // the token limit is checked across the different kinds of item.
    TMemoryStream Stream(std::string("<a x='v&amp;&#65;w' y='&lt;'>te&gt;xt<!--c--><![CDATA[d]]><?p q?></a>"));
    IXmlDocument Doc = xmltest::NewDocument();
    // With a window of one character no item longer than that can be taken straight from the
    // window.
    TXmlStmSource Source(Stream, 1);
    ParseContent(*Doc->GetChildList(), Source, *Doc->GetNameTableObject(), false);
    EXPECT_EQ(Dump(*Doc), "a[x=v&Aw,y=<]('te>xt' <!c> <[d]> <?p{q}>)");
    // The input has many more than two items, so tokens must be reused and not created for each
    // item.
    EXPECT_LE(Source.TokenCount(), 2u);
    // A depth other than 0 would mean that a token was taken and not given back.
    EXPECT_EQ(Source.TokenDepth(), 0);
}

TEST(XmlTextParser, ReadsLongItemsAcrossBlocks)
{
    const std::string Name(300, 'n');
    // 70000 characters are more than the largest window below, 65536, so the value crosses a
    // window's end at every capacity.
    const std::string Value(70000, 'v');
    const std::string Text = std::string(70000, 't') + "&amp;" + std::string(10, 'u');
    const std::string Input = "<" + Name + " " + Name + "='" + Value + "'>" + Text + "<!--" + Value + "--></" +
                              Name + " >";
    const std::string Tree = Name + "[" + Name + "=" + Value + "]('" + std::string(70000, 't') + "&" +
                             std::string(10, 'u') + "' <!" + Value + ">)";
    EXPECT_EQ(Dump(*Parse(Input)), Tree);
    // A window of 7 is also shorter than the 300-character name, which is read as an element, as
    // an attribute and again in the end tag.
    for (const size_t Capacity : {size_t{7}, size_t{4096}, size_t{65536}})
        EXPECT_EQ(Dump(*ParseStream(Input, Capacity)), Tree) << "capacity " << Capacity;
}

TEST(XmlTextParser, AcceptsNestingUpToTheLimit)
{
    IXmlDocument Doc = Parse(Nested(CMaxXmlNesting));
    // The raw pointer holds no reference of its own; Doc keeps the nodes alive through the loop.
    TXmlNode* Node = Doc->GetDocumentElement().Get();
    int Depth = 0;
    // Each element has a first child, down to the innermost one with its text "x". That text node
    // is not an element, so it ends the loop and is not counted.
    while (Node && Node->GetNodeType() == ntElement) {
        ++Depth;
        Node = Node->GetExistingChildList()->Item(0);
    }
    EXPECT_EQ(Depth, CMaxXmlNesting);
    EXPECT_EQ(Doc->GetDocumentElement()->GetText(), "x");
    // The result is not compared; an exception here would fail the test.
    ParseStream(Nested(CMaxXmlNesting), 16);
}

TEST(XmlTextParser, RefusesNestingBeyondTheLimit)
{
    // The limit is exact: one level more than the previous test accepts is refused, by both
    // sources.
    const std::string Message = Utf8ToAnsi("Превышена допустимая глубина вложенности элементов");
    EXPECT_EQ(ParseError(Nested(CMaxXmlNesting + 1), 0), Message);
    EXPECT_EQ(ParseError(Nested(CMaxXmlNesting + 1), 4096), Message);
    // A flood of start tags fails the same way, long before the stack would.
    std::string Flood;
    // No tag is closed, so if the limit were not checked on the way down, the failure would be a
    // missing end tag at best.
    for (int I = 0; I < 200000; ++I)
        Flood += "<a>";
    EXPECT_EQ(ParseError(Flood, 0), Message);
    // Siblings do not add to the depth.
    std::string Wide;
    // Each "<a><b/></a>" reaches depth 3 inside r and then returns to 1. A depth that was raised
    // at start tags but not lowered at end tags would pass the limit within this loop's output.
    for (int I = 0; I < 3 * CMaxXmlNesting; ++I)
        Wide += "<a><b/></a>";
    // The document is a temporary, but it lives to the end of this statement, so the count is read
    // while the tree exists.
    EXPECT_EQ(Parse("<r>" + Wide + "</r>")->GetDocumentElement()->GetChildNodes()->GetCount(), 3 * CMaxXmlNesting);
}

} // namespace
