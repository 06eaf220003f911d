// Runs the lextant-xml program on files the library wrote and checks what it
// prints, its messages and its exit status.
#include <gtest/gtest.h>

#include <string>

#include "tests/xml/BinaryTestSupport.h"
#include "xml/XmlNodes.h"
#include "tests/support/RunProgram.h"

namespace {

// Runs the built program as a separate process on files in a temporary directory and compares
// standard output, standard error and exit status with what the library yields in the test itself.
// The usual path is to build the sample, save it under a name in the directory, pass that name
// through Arg to Run, and compare with TextOf or BinaryOf of the same document. Status 0 stands
// for success, 1 for an error while loading and 2 for wrong arguments.
class LextantXmlTool : public ::testing::Test {
protected:
    // Arguments go to the command line as they are, so that several can be passed at once; file
    // names have to be quoted by Arg first.
    TRun Run(const std::string& Arguments) const
    {
        return RunProgram(Quoted(LEXTANT_XML_PROGRAM) + " " + Arguments);
    }

    // The path of a file in the test's directory, quoted for the shell.
    std::string Arg(const char* Name) const { return Quoted(FDir.File(Name)); }

    // A document of the title cache's shape with typed values, Cyrillic
    // names and texts, and every node kind the text writer has. The texts hold
    // no line break: in the indented layout a line break and the end tag's
    // indentation would follow such a text and be read back as part of it.
    static IXmlDocument NewSample()
    {
        const IXmlDocument Document = CreateXmlDocument("RFCCache", "1.0", "windows-1251", CreateNameTable(64));
        const IXmlElement Root = Document->GetDocumentElement();
        Root->SetIntAttribute("count", 2);
        for (int I = 0; I < 2; ++I) {
            const IXmlElement File = Root->AppendElement("file");
            File->SetAttribute("name", "rfc" + std::to_string(791 + I) + ".txt");
            File->SetText(Utf8ToAnsi("Сеть & <протокол>\tline 2"));
        }
        // The binary form keeps this as a 64-bit integer, whereas a load from text gives back a
        // string.
        Root->AppendElement(Utf8ToAnsi("число"))->SetValue(Variant(int64_t{-77}));
        Root->AppendComment(" note ");
        Root->AppendCDATA("a<b");
        return Document;
    }

    static std::string TextOf(const IXmlDocument& Document, bool Compact)
    {
        // The whitespace flag also selects the layout GetXml writes: set, it gives the compact
        // text. It is put back because the caller goes on using the same document.
        const bool Was = Document->GetKeepWhitespace();
        Document->SetKeepWhitespace(Compact);
        const std::string Text = Document->GetXml();
        Document->SetKeepWhitespace(Was);
        return Text;
    }

    static std::string BinaryOf(const IXmlDocument& Document, uint32_t Options)
    {
        TMemoryStream Stream;
        Document->SaveBinary(Stream, Options);
        return Stream.Data();
    }

    // GoogleTest makes a new fixture object for every test, so tests cannot see each other's
    // files, and the directory goes with the object.
    TTempDir FDir;
};

TEST_F(LextantXmlTool, PrintsFilesTheLibraryWroteAsText)
{
    const IXmlDocument Sample = NewSample();
    Sample->Save(FDir.File("text.xml"));
    Sample->SaveBinary(FDir.File("bin0.xml"), 0);
    Sample->SaveBinary(FDir.File("bin1.xml"), 1);
    const std::string Indented = TextOf(Sample, false);
    const std::string Compact = TextOf(Sample, true);
    // This is an assertion because the loop below measures all three files against the same
    // indented text.
    ASSERT_EQ(ReadWholeFile(FDir.File("text.xml")), Indented);

    // All three names end in .xml and no option tells the form, so the program has to recognise it
    // from the content.
    for (const char* File : {"text.xml", "bin0.xml", "bin1.xml"}) {
        SCOPED_TRACE(File);
        const TRun Default = Run(Arg(File));
        EXPECT_EQ(Default.Status, 0);
        EXPECT_EQ(Default.Err, "");
        EXPECT_EQ(Default.Out, Indented);
    }
    // Compact text from a binary file keeps the texts exactly.
    const TRun FromBinary = Run("--compact " + Arg("bin0.xml"));
    EXPECT_EQ(FromBinary.Status, 0);
    EXPECT_EQ(FromBinary.Out, Compact);
}

TEST_F(LextantXmlTool, WritesBinaryWithTheGivenOptions)
{
    const IXmlDocument Sample = NewSample();
    Sample->SaveBinary(FDir.File("bin0.xml"), 0);
    Sample->SaveBinary(FDir.File("bin1.xml"), 1);
    // The rows cross the stored form with the requested one, so the output must follow the
    // argument and not the input file. 0x1 shows that hexadecimal is taken; 6 leaves bit 0 clear,
    // but its word still has to appear in the header.
    const struct {
        const char* Arguments;
        std::string Expected;
    } Rows[] = {
        {"--binary 0 bin0.xml", BinaryOf(Sample, 0)},
        {"--binary 1 bin0.xml", BinaryOf(Sample, 1)},
        {"--binary 0 bin1.xml", BinaryOf(Sample, 0)},
        {"--binary 0x1 bin1.xml", BinaryOf(Sample, 1)},
        {"--binary 6 bin0.xml", BinaryOf(Sample, 6)},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Arguments);
        std::string Arguments = Row.Arguments;
        // The file is the part after the last blank: "--binary 0 bin0.xml" gives "--binary 0 " and
        // "bin0.xml", and the name becomes a full quoted path.
        const size_t Space = Arguments.rfind(' ');
        const TRun Result = Run(Arguments.substr(0, Space + 1) + Arg(Arguments.substr(Space + 1).c_str()));
        EXPECT_EQ(Result.Status, 0);
        EXPECT_EQ(Result.Err, "");
        EXPECT_EQ(ToHex(Result.Out), ToHex(Row.Expected));
    }
    // The binary form of a text file loads back to the same text.
    Sample->Save(FDir.File("text.xml"));
    const TRun FromText = Run("--binary 1 " + Arg("text.xml"));
    ASSERT_EQ(FromText.Status, 0);
    const IXmlDocument Loaded = CreateXmlDocument();
    Loaded->LoadXml(FromText.Out);
    // The typed values became strings on the way through text, so the bytes would differ from
    // BinaryOf; the XML text is what must agree.
    EXPECT_EQ(Loaded->GetXml(), TextOf(Sample, false));
}

TEST_F(LextantXmlTool, KeepWhitespaceAppliesToTheTextLoad)
{
    const IXmlDocument Document = CreateXmlDocument();
    Document->SetKeepWhitespace(true);
    Document->LoadXml("<a> <b/>\r\n</a>");
    Document->Save(FDir.File("ws.xml"));
    // Makes sure the blank texts really are in the file; otherwise the runs below would prove
    // nothing.
    ASSERT_EQ(ReadWholeFile(FDir.File("ws.xml")), "<a> <b/>\r\n</a>");

    // The first run keeps the blanks on loading. The second drops them, and compact output adds
    // none. The third drops them too and then lays the text out anew, with a line break before
    // each tag that starts a line and a tab per level.
    EXPECT_EQ(Run("--keep-whitespace --compact " + Arg("ws.xml")).Out, "<a> <b/>\r\n</a>");
    EXPECT_EQ(Run("--compact " + Arg("ws.xml")).Out, "<a><b/></a>");
    EXPECT_EQ(Run(Arg("ws.xml")).Out, "\r\n<a>\r\n\t<b/>\r\n</a>");
}

TEST_F(LextantXmlTool, LibraryErrorsGoToStandardErrorAsUtf8)
{
    const std::string Binary = NewSample()->GetBinaryXml();
    // Half of the data still begins with the whole signature, so it is loaded as binary and ends
    // too early. The bare 14-byte signature is parsed as text and fails at the blank after "<".
    WriteWholeFile(FDir.File("cut.xml"), Binary.substr(0, Binary.size() / 2));
    WriteWholeFile(FDir.File("signature.xml"), "< binary-xml >");
    WriteWholeFile(FDir.File("bad.xml"), "<a><b></a>");
    const struct {
        const char* File;
        std::string Message;
    } Rows[] = {
        {"cut.xml", "Ошибка чтения данных."},
        {"signature.xml", "Имя должно начинаться с буквы или \"_\""},
        {"missing.xml", "Cannot open file \"" + FDir.File("missing.xml") + "\". No such file or directory"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.File);
        // Loading comes before any output, so the message, the status and the empty standard
        // output are the same in every output mode.
        for (const char* Options : {"", "--compact ", "--binary 0 "}) {
            const TRun Result = Run(Options + Arg(Row.File));
            EXPECT_EQ(Result.Status, 1);
            EXPECT_EQ(Result.Out, "");
            EXPECT_EQ(Result.Err, Row.Message + "\n");
        }
    }
    const TRun Parse = Run(Arg("bad.xml"));
    EXPECT_EQ(Parse.Status, 1);
    EXPECT_EQ(Parse.Out, "");
    // The library's message is in the ANSI code page while the program prints UTF-8, hence the
    // conversion of the expected text.
    EXPECT_EQ(Parse.Err, AnsiToUtf8(ErrorOf([] { CreateXmlDocument()->LoadXml("<a><b></a>"); })) + "\n");
}

TEST_F(LextantXmlTool, WrongArgumentsShowTheUsage)
{
    NewSample()->Save(FDir.File("text.xml"));
    const std::string File = Arg("text.xml");
    // The file exists, so status 2 can come only from the arguments. In "--binary FILE" the name
    // is taken as the options value; 0x100000000 is one more than 32 bits hold; 1x has a character
    // left over after the number.
    for (const std::string& Arguments :
         {std::string(), "--compact --binary 0 " + File, "--binary " + File, "--binary -1 " + File,
          "--binary 0x100000000 " + File, "--binary 1x " + File, "--pretty " + File, File + " " + File}) {
        SCOPED_TRACE(Arguments);
        const TRun Result = Run(Arguments);
        EXPECT_EQ(Result.Status, 2);
        EXPECT_EQ(Result.Out, "");
        EXPECT_NE(Result.Err.find("usage: lextant-xml [--keep-whitespace] [--compact | --binary OPTIONS] FILE"),
                  std::string::npos);
    }
    const TRun Help = Run("--help");
    EXPECT_EQ(Help.Status, 0);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // help text begins with the usage line.
    EXPECT_EQ(Help.Out.rfind("usage: lextant-xml", 0), 0u);
}

} // namespace
