// Documents named as a reader types them into Go to RFC.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "references/DocumentNames.h"

namespace {

TEST(DocumentNames, TheFormsAReaderTypes)
{
    struct TCase {
        std::string Text;
        std::optional<std::pair<TDocumentSeries, uint32_t>> Expected;
    };
    using enum TDocumentSeries;
    // A bare number is an RFC. A title may follow after a blank, but letters run on to the number
    // refuse the whole text, and ".txt" is taken after an RFC number only. Zero is no document.
    // 4294967295 is the largest uint32_t; one more must be refused, not wrapped to 0.
    const std::vector<TCase> Cases = {
        {"9110", {{dsRfc, 9110}}},
        {"  9110  ", {{dsRfc, 9110}}},
        {"rfc9110", {{dsRfc, 9110}}},
        {"RFC 9110", {{dsRfc, 9110}}},
        {"Rfc-9110", {{dsRfc, 9110}}},
        {"rfc0791", {{dsRfc, 791}}},
        {"rfc9110.txt", {{dsRfc, 9110}}},
        {"RFC 9110 HTTP Semantics", {{dsRfc, 9110}}},
        {"STD 66", {{dsStd, 66}}},
        {"std66", {{dsStd, 66}}},
        {"BCP 14", {{dsBcp, 14}}},
        {"fyi 1", {{dsFyi, 1}}},
        {"", std::nullopt},
        {"RFC", std::nullopt},
        {"RFC 0", std::nullopt},
        {"RFC 91x", std::nullopt},
        {"9110abc", std::nullopt},
        {"std66.txt", std::nullopt},
        {"draft-ietf-httpbis-semantics", std::nullopt},
        {"RFC 4294967295", {{dsRfc, 4294967295u}}},
        {"RFC 4294967296", std::nullopt},
        {"HTTP Semantics", std::nullopt},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const std::optional<TReferenceTarget> Target = ParseDocumentName(Case.Text);
        // After this both optionals hold a value or neither does, so testing Target alone makes
        // Expected usable too.
        ASSERT_EQ(Target.has_value(), Case.Expected.has_value());
        if (!Target)
            continue;
        EXPECT_EQ(Target->Series, Case.Expected->first);
        EXPECT_EQ(Target->Number, Case.Expected->second);
        // Words after the number, as in "RFC 9110 HTTP Semantics", must not end up as a section.
        EXPECT_TRUE(Target->Section.empty());
    }
}

} // namespace
