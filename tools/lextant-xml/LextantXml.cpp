// lextant-xml: loads an XML file (text or binary XML, told apart by the binary
// signature) and writes it to standard output as indented text, compact text
// or binary XML.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "xml/XmlNodes.h"

namespace {

const char Usage[] =
    "usage: lextant-xml [--keep-whitespace] [--compact | --binary OPTIONS] FILE\n"
    "Loads FILE (XML text or binary XML) and writes it to standard output:\n"
    "  (default)          indented XML text\n"
    "  --compact          compact XML text, nothing added between the markup\n"
    "  --binary OPTIONS   binary XML; OPTIONS is the 32-bit options word\n"
    "                     (decimal or 0x-prefixed hex; bit 0: UTF-16 node strings)\n"
    "  --keep-whitespace  keep whitespace-only text when loading XML text\n";

// Standard output as a write-only stream.
class TStdOutStream final : public TStream {
public:
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void* Buffer, size_t Count) override { return WriteHandle(STDOUT_FILENO, Buffer, Count); }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
    int64_t GetSize() override { return 0; }
};

// Reads the whole of Text as an unsigned 32-bit number, decimal or hex after 0x. Options is set
// only on success, so a refused argument leaves it as it was.
bool ParseOptions(const char* Text, uint32_t& Options)
{
    // strtoull takes a sign and negates modulo 2^64, so -18446744073709551615 would come out as 1
    // if signs were not refused here.
    if (*Text == '\0' || *Text == '-' || *Text == '+')
        return false;
    // strtoull sets errno on overflow but never clears it, so an old value would look like a
    // failure.
    errno = 0;
    char* End = nullptr;
    const bool Hex = Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
    // The prefix is stripped by hand and the base is fixed, so a leading zero does not mean octal:
    // 010 is ten, and 0x1F is 31.
    const unsigned long long Value = std::strtoull(Hex ? Text + 2 : Text, &End, Hex ? 16 : 10);
    // End still at the first digit means there were no digits, as in a bare 0x; anything left
    // behind End, as in 12k, is refused too. 4294967295 is the largest value that passes.
    if (errno != 0 || End == (Hex ? Text + 2 : Text) || *End != '\0' || Value > 0xFFFFFFFFull)
        return false;
    Options = static_cast<uint32_t>(Value);
    return true;
}

// Returns 2 for main to pass on, which keeps a bad command line apart from a failed load or save,
// where the status is 1.
int UsageError(const std::string& Problem)
{
    std::fprintf(stderr, "lextant-xml: %s\n%s", Problem.c_str(), Usage);
    return 2;
}

} // namespace

int main(int ArgCount, char** Args)
{
    bool KeepWhitespace = false;
    bool Compact = false;
    bool Binary = false;
    uint32_t Options = 0;
    const char* FileName = nullptr;
    for (int I = 1; I < ArgCount; ++I) {
        const std::string_view Arg = Args[I];
        if (Arg == "--help" || Arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (Arg == "--keep-whitespace") {
            KeepWhitespace = true;
        } else if (Arg == "--compact") {
            Compact = true;
        } else if (Arg == "--binary") {
            // The next argument is taken as the number whatever it looks like, so --binary
            // --compact fails here and is not read as two options.
            if (I + 1 >= ArgCount || !ParseOptions(Args[I + 1], Options))
                return UsageError("--binary needs an options number");
            Binary = true;
            ++I;
        } else if (Arg.size() > 1 && Arg[0] == '-') {
            // A lone dash is too short to count as an option and is taken as a file name.
            return UsageError("unknown option " + std::string(Arg));
        } else if (FileName == nullptr) {
            FileName = Args[I];
        } else {
            return UsageError("only one FILE may be given");
        }
    }
    // Checked after the loop, so the order in which the two options were given does not matter.
    if (Compact && Binary)
        return UsageError("--compact and --binary exclude each other");
    if (FileName == nullptr)
        return UsageError("no FILE given");

    try {
        const IXmlDocument Document = CreateXmlDocument();
        // Has to come before Load, which goes by the flag when it meets whitespace-only text.
        Document->SetKeepWhitespace(KeepWhitespace);
        Document->Load(std::string(FileName));
        TStdOutStream Out;
        if (Binary) {
            Document->SaveBinary(Out, Options);
        } else {
            // The writer's layout follows the document's flag: on is compact.
            Document->SetKeepWhitespace(Compact);
            Document->Save(Out);
        }
    } catch (const Exception& E) {
        // Handlers are tried in order; this one stands first so that the message is printed as
        // UTF-8 and not through what().
        std::fprintf(stderr, "%s\n", E.MessageUtf8().c_str());
        return 1;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
    return 0;
}
