// A generated errata.json in the shape of the RFC Editor's file: 8,018
// entries over about 2,600 RFCs, about 12 MB, two-space indented, texts of
// indented lines joined by CR LF, the odd escaped quote and non-ASCII
// letter, null verifiers and update dates; the real errata of RFC 9110 (the
// test fixture) among them, so that a viewer opening rfc9110.txt has errata
// to place.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/TextFiles.h"

// The JSON string of Text (quotes, backslashes, CR and LF escaped as the file does).
inline std::string ErrataJsonString(const std::string& Text)
{
    std::string Out = "\"";
    for (const char C : Text) {
        switch (C) {
        case '"': Out += "\\\""; break;
        case '\\': Out += "\\\\"; break;
        case '\r': Out += "\\r"; break;
        case '\n': Out += "\\n"; break;
        default: Out += C;
        }
    }
    return Out + "\"";
}

// A text of Lines lines of 50 to 70 columns, indented by three blanks, joined by CR LF.
inline std::string ErrataBenchText(std::mt19937& Random, int Lines)
{
    static const char* const Words[] = {"the", "server", "MUST", "send", "a", "field", "value", "that",
        "contains", "request", "response", "SHOULD", "not", "be", "sent", "if", "message", "header", "client",
        "\"quoted\"", "section", "defined", "in", "of", "and", "Caf\xC3\xA9", "TLS", "handshake", "(see"};
    std::string Text;
    for (int L = 0; L < Lines; ++L) {
        std::string Line = "   ";
        const size_t Width = 50 + Random() % 21;
        while (Line.size() < Width)
            Line += std::string(Words[Random() % std::size(Words)]) + " ";
        Line.pop_back();
        Text += (L ? "\r\n" : "") + Line;
    }
    return Text;
}

// Writes the generated file to Path (its folder made); FixturePath's entries come first.
inline void WriteGeneratedErrata(const std::string& Path, const std::string& FixturePath)
{
    static const char* const Statuses[] = {"Verified", "Held for Document Update", "Rejected", "Reported"};
    static const unsigned StatusShares[] = {46, 30, 15, 9};
    static const char* const Sections[] = {"4.1", "3", "2.2.1", "5.3.", "GLOBAL", "", "Appendix A", "B.1",
                                           "7.1, pg. 12", "6.2.3.1"};
    std::mt19937 Random(20270104);
    std::string Fixture = ReadFileBytes(FixturePath);
    // The fixture's array without its brackets, then the generated entries.
    const size_t Open = Fixture.find('[');
    const size_t Close = Fixture.rfind(']');
    std::string Json = "[" + Fixture.substr(Open + 1, Close - Open - 1);
    for (int Id = 1; Id <= 8018 - 38; ++Id) {
        unsigned Pick = Random() % 100;
        size_t Status = 0;
        while (Pick >= StatusShares[Status]) {
            Pick -= StatusShares[Status];
            ++Status;
        }
        char Date[32];
        std::snprintf(Date, sizeof Date, "20%02u-%02u-%02u", 0u + static_cast<unsigned>(Random() % 24),
                      1u + static_cast<unsigned>(Random() % 12), 1u + static_cast<unsigned>(Random() % 28));
        const unsigned RFC = 1 + static_cast<unsigned>(Random() % 2600) * 37 % 9500;
        Json += ",\n  {\n";
        Json += "    \"errata_id\": \"" + std::to_string(100000 + Id) + "\",\n";
        Json += "    \"doc-id\": \"RFC" + std::to_string(RFC) + "\",\n";
        Json += std::string("    \"errata_status_code\": \"") + Statuses[Status] + "\",\n";
        Json += std::string("    \"errata_type_code\": \"") + (Random() % 2 ? "Technical" : "Editorial") + "\",\n";
        Json += std::string("    \"section\": \"") + Sections[Random() % std::size(Sections)] + "\",\n";
        Json += "    \"orig_text\": " + ErrataJsonString(ErrataBenchText(Random, 1 + static_cast<int>(Random() % 12))) + ",\n";
        Json += "    \"correct_text\": " + ErrataJsonString(ErrataBenchText(Random, 1 + static_cast<int>(Random() % 12))) + ",\n";
        Json += "    \"notes\": " + ErrataJsonString(ErrataBenchText(Random, static_cast<int>(Random() % 7))) + ",\n";
        Json += std::string("    \"submit_date\": \"") + Date + "\",\n";
        Json += "    \"submitter_name\": \"Submitter " + std::to_string(Random() % 3000) + "\",\n";
        Json += "    \"verifier_id\": \"" + std::to_string(Random() % 200) + "\",\n";
        Json += Random() % 7 == 0 ? std::string("    \"verifier_name\": null,\n")
                                  : "    \"verifier_name\": \"Verifier " + std::to_string(Random() % 90) + "\",\n";
        Json += Random() % 20 == 0 ? std::string("    \"update_date\": null\n")
                                   : std::string("    \"update_date\": \"") + Date + " 12:00:00\"\n";
        Json += "  }";
    }
    Json += "\n]\n";
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Json;
}
