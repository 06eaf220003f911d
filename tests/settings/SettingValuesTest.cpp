// Reading the configuration's values one at a time, and fitting a stored
// window placement to the screens.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "settings/MainFormConfigs.h"
#include "settings/SettingValues.h"
#include "xml/XmlNodes.h"

namespace {

// Small configuration elements are parsed from text, read through a TSettingValues and checked
// twice: for what each read returns, and for the warnings the object has gathered over its calls.
// RootOf makes the element, and Warning builds the message expected for one refused value. The
// last test stands apart: it runs FitToScreens over a table of wanted and expected rectangles.
IXmlElement RootOf(const std::string& Text)
{
    const IXmlDocument Document = CreateXmlDocument();
    Document->LoadXml(Text);
    return Document->GetDocumentElement();
}

// The path is fixed here, so a test comparing with this text must give its TSettingValues the same
// path.
std::string Warning(const char* Name, const char* Value)
{
    return std::string("Configuration file \"/c/lextant.config\": the setting \"") + Name + "\" has the value \"" + Value
         + "\", which is not valid; its default is used.";
}

} // namespace

TEST(SettingValues, EachValueThatDoesNotConvertFallsBackAloneAndIsNamed)
{
    // The numbers sit at the edges of int: 2147483648 is one too large and falls back, while
    // -2147483648 is the smallest int and must be read.
    TSettingValues Values(RootOf("<config zoom=\"1e308\" size=\"18\" wide=\"nan\" big=\"2147483648\" low=\"-2147483648\""
                                 " dark=\"maybe\" tree=\"1\" font=\"Mono\"/>"),
                          "/c/lextant.config");
    EXPECT_EQ(Values.GetInt("zoom", 100), 100);
    EXPECT_EQ(Values.GetInt("size", 15), 18);
    EXPECT_EQ(Values.GetInt("wide", 7), 7);
    EXPECT_EQ(Values.GetInt("big", 7), 7);
    // Written as a subtraction because 2147483648 does not fit an int, so the plain negative
    // literal would have a wider type.
    EXPECT_EQ(Values.GetInt("low", 7), -2147483647 - 1);
    EXPECT_EQ(Values.GetInt("missing", 9), 9);
    EXPECT_FALSE(Values.GetBool("dark", false));
    EXPECT_TRUE(Values.GetBool("tree", false));
    EXPECT_EQ(Values.GetText("font", "Courier"), "Mono");
    EXPECT_EQ(Values.GetText("none", "Courier"), "Courier");
    // One warning for each refused value, in the order of the reads. "missing" and "none" are not
    // in the list: an absent value takes its default silently.
    EXPECT_EQ(Values.Warnings(), (std::vector<std::string>{Warning("zoom", "1e308"), Warning("wide", "nan"),
                                                           Warning("big", "2147483648"), Warning("dark", "maybe")}));
    // Reading leaves the values as they are, to be written back.
    EXPECT_EQ(Values.Element()->GetAttribute("zoom"), "1e308");
}

TEST(SettingValues, ApplyTellsWhatItsParseRefusesAndSkipsAMissingValue)
{
    // The third argument goes before the name in warnings only: the value is looked up as "split"
    // but reported as "frame split".
    TSettingValues Values(RootOf("<config split=\"99999999999 1\" good=\"3000\"/>"), "/c/lextant.config", "frame ");
    std::vector<std::string> Applied;
    // The length check comes before the push, so a refused text leaves no trace in Applied:
    // "99999999999 1" has 13 characters and throws, "3000" has 4 and is kept.
    const auto Parse = [&](const std::string& Text) {
        if (Text.size() > 8)
            throw Exception("too long");
        Applied.push_back(Text);
    };
    Values.Apply("split", Parse);
    Values.Apply("good", Parse);
    // Parse must not run at all here; a call with an empty text would pass its length check and
    // add a second entry to Applied.
    Values.Apply("missing", Parse);
    EXPECT_EQ(Applied, std::vector<std::string>{"3000"});
    EXPECT_EQ(Values.Warnings(), std::vector<std::string>{Warning("frame split", "99999999999 1")});
    // What is not our error kind goes on.
    EXPECT_THROW(Values.Apply("good", [](const std::string&) { throw std::logic_error("bug"); }), std::logic_error);
}

TEST(SettingValues, TheFileIsNamedInTheProgramsCodePage)
{
    // The path goes in with the two UTF-8 bytes D0 B8 and must come out in the warning as the
    // single byte E8.
    TSettingValues Values(RootOf("<config zoom=\"x\"/>"), "/home/\xD0\xB8/lextant.config");
    Values.GetInt("zoom", 100);
    // An assertion, because the next line indexes the first warning.
    ASSERT_EQ(Values.Warnings().size(), 1u);
    EXPECT_EQ(Values.Warnings()[0].find("Configuration file \"/home/\xE8/lextant.config\": "), 0u) << Values.Warnings()[0];
}

TEST(FitToScreens, APlacementIsMovedAndSizedOntoAScreen)
{
    const QSize Minimum(300, 200);
    const std::vector<QRect> One{QRect(0, 0, 1600, 1000)};
    // A second screen right of the first, taller, with a panel at its top.
    const std::vector<QRect> Two{QRect(0, 0, 1600, 1000), QRect(1600, 30, 1200, 1170)};
    const struct {
        const char* Name;
        std::vector<QRect> Screens;
        // For example, 800x600 wanted at (1200, 900) on a 1600x1000 screen ends at (2000, 1500),
        // so it moves left by 400 and up by 500 to (800, 400). Wanted at (1500, 0) with a width of
        // 900, it has 100 columns on the first screen and 800 on the second, so it goes to the
        // second's corner (1600, 30).
        QRect Wanted;
        QRect Fitted;
    } Rows[] = {
        {"inside stays", One, QRect(100, 80, 900, 600), QRect(100, 80, 900, 600)},
        {"no size gets the minimum", One, QRect(10, 20, -5, 0), QRect(10, 20, 300, 200)},
        {"too large gets the screen", One, QRect(0, 0, 100000, 100000), QRect(0, 0, 1600, 1000)},
        {"far away comes back whole", One, QRect(-100000, -100000, 800, 600), QRect(0, 0, 800, 600)},
        {"over the right edge moves in", One, QRect(1200, 900, 800, 600), QRect(800, 400, 800, 600)},
        {"larger than a scaled screen", {QRect(0, 0, 800, 500)}, QRect(0, 0, 900, 600), QRect(0, 0, 800, 500)},
        {"on the second screen stays there", Two, QRect(1700, 100, 900, 700), QRect(1700, 100, 900, 700)},
        {"mostly on the second goes there", Two, QRect(1500, 0, 900, 700), QRect(1600, 30, 900, 700)},
        {"below the second goes to it", Two, QRect(2000, 5000, 900, 700), QRect(1900, 500, 900, 700)},
        {"left of all goes to the first", Two, QRect(-5000, 100, 900, 700), QRect(0, 100, 900, 700)},
        {"a tiny screen bounds the minimum", {QRect(0, 0, 250, 150)}, QRect(0, 0, 10, 10), QRect(0, 0, 250, 150)},
        {"no screens: as it is", {}, QRect(-5, -5, 0, 0), QRect(-5, -5, 0, 0)},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // The screen wins over Minimum: 10x10 on a 250x150 screen gives 250x150, not 300x200. With
        // no screens even an empty size comes back unchanged.
        EXPECT_EQ(FitToScreens(Row.Wanted, Row.Screens, Minimum), Row.Fitted);
    }
}
