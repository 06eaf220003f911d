// The benchmark directory of RFC files, generated in the build folder: 9,000
// files shaped like RFCs (a header, a title, an abstract and the start of an
// introduction) whose head lines are all different, so that a filter matches
// as many lines as it would in the real collection: common words are
// common, a rare word is in a file or two, "zzz" in two files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "selection/RFCDirCatalogue.h"

namespace SelectionBench {

// How many files the generated directory holds: about the size of the
// whole published RFC series.
constexpr int CFileCount = 9000;

// A small deterministic generator of choices.
class TChooser {
public:
    explicit TChooser(uint64_t Seed) : FState(Seed * 6364136223846793005ull + 1442695040888963407ull) {}
    size_t Next(size_t Bound)
    {
        FState = FState * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<size_t>((FState >> 33) % Bound);
    }
    // Rank R of Count with a weight of 1 / (R + 1), as word frequencies go.
    size_t Ranked(size_t Count)
    {
        double Total = 0;
        for (size_t R = 0; R < Count; ++R)
            Total += 1.0 / static_cast<double>(R + 1);
        double Left = Total * static_cast<double>(Next(1u << 30)) / static_cast<double>(1u << 30);
        for (size_t R = 0; R < Count; ++R) {
            Left -= 1.0 / static_cast<double>(R + 1);
            if (Left < 0)
                return R;
        }
        return Count - 1;
    }

private:
    uint64_t FState;
};

// A made-up word that only the files with this Key hold.
inline std::string RareWord(int Key)
{
    std::string Word = "q";
    for (int K = Key + 7; K > 0; K /= 23)
        Word.push_back(static_cast<char>('a' + K % 23));
    return Word;
}

// The text of generated file Index: every file has two topics (ranked by
// frequency, so "HTTP" is in about a fifth of the files and "MIME" in a few
// percent), sentences of common words and its topics' words, and words of
// its own.
inline std::string GeneratedRfc(int Index)
{
    static const std::vector<const char*> Common = {"the", "of", "and", "for", "to", "in", "a", "is", "this",
        "document", "that", "be", "are", "with", "on", "by", "as", "an", "or", "it", "from", "which", "can", "may",
        "not", "used", "these", "such", "other", "each", "new", "all", "one", "two", "when", "than", "also"};
    static const std::vector<const char*> Topics = {"HTTP", "IPv6", "TLS", "MIB", "DNS", "SIP", "BGP", "MPLS",
        "mail", "MIME", "routing", "multicast", "URI", "XML", "LDAP", "RTP", "OSPF", "PPP", "TCP", "UDP", "ICMP",
        "SNMP", "JSON", "IANA", "registry", "tunnel", "label", "congestion", "proxy", "cache", "authentication",
        "encryption", "certificate", "session", "media", "codec", "telephony", "presence", "calendar", "printing",
        "directory", "filesystem", "NFS", "FTP", "Telnet", "X.400", "ISDN", "ATM", "Ethernet", "wireless",
        "sensor", "constrained", "CoAP", "QUIC", "WebSocket", "OAuth", "Kerberos", "RADIUS", "DHCP", "NTP"};
    static const char* const Categories[] = {"Standards Track", "Informational", "Experimental", "Best Current Practice"};
    static const char* const Months[] = {"January", "February", "March", "April", "May", "June", "July", "August",
        "September", "October", "November", "December"};
    TChooser Choose(static_cast<uint64_t>(Index));
    const char* const Topic1 = Topics[Choose.Ranked(Topics.size())];
    const char* const Topic2 = Topics[Choose.Ranked(Topics.size())];
    const int Number = 10000 + Index;
    std::string Text;
    auto Line = [&](const std::string& L) { Text += L + "\n"; };
    int Sentences = 0;
    auto Sentence = [&] {
        std::string S = "  ";
        for (int I = 0; I < 8; ++I) {
            S += ' ';
            const size_t Kind = Choose.Next(8);
            S += Kind == 0 ? Topic1 : Kind == 1 ? Topic2 : Common[Choose.Next(Common.size())];
        }
        return S + " " + RareWord(Index * 4 + Sentences++ % 4);
    };
    Line("Network Working Group" + std::string(37, ' ') + "A. Author" + std::to_string(Index % 700));
    Line("Request for Comments: " + std::to_string(Number) + std::string(29, ' ') + "Organisation " +
         std::to_string(Index % 97));
    Line("Category: " + std::string(Categories[Index % 4]) + std::string(30, ' ') + Months[Index % 12] + " " +
         std::to_string(1969 + Index % 56));
    Line("");
    Line("      The " + std::string(Topic1) + " " + Common[Choose.Next(Common.size())] + " " + Topic2 + " " +
         RareWord(Index * 4 + 3) + " Version 1." + std::to_string(Index % 5));
    Line("");
    if (Index % 4500 == 17)
        Line("   dd mmm yy hh:mm:ss zzz");
    Line("Status of this Memo");
    Line("");
    for (int I = 0; I < 6; ++I)
        Line(Sentence());
    Line("");
    Line("Abstract");
    Line("");
    for (int I = 0; I < 12; ++I)
        Line(Sentence());
    Line("");
    Line("1.  Introduction");
    Line("");
    for (int I = 0; I < 40; ++I)
        Line(Sentence());
    return Text;
}

// The generated directory (made on first use; kept between runs).
inline const std::string& RFCDirectory()
{
    namespace fs = std::filesystem;
    static const std::string Dir = [] {
        const fs::path Path = fs::path(LEXTANT_BENCH_WORK_DIR) / "rfc9000-generated-2";
        const fs::path Marker = Path / ".complete";
        if (!fs::exists(Marker)) {
            fs::remove_all(Path);
            fs::create_directories(Path);
            for (int I = 0; I < CFileCount; ++I) {
                std::ofstream Out(Path / ("rfc" + std::to_string(10000 + I) + ".txt"), std::ios::binary);
                Out << GeneratedRfc(I);
            }
            fs::create_directory(Marker);
        }
        return Path.string();
    }();
    return Dir;
}

// The title cache file of the generated directory.
inline std::string CachePath()
{
    return RFCDirectory() + "/" + CRFCDirCacheFileName;
}

} // namespace SelectionBench
