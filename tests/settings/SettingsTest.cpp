// The typed accessors of the configuration's values: each read with its
// default, a value that does not convert falling back alone with its warning,
// the writes as the file holds them, and a configuration that cannot be read.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <variant>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "settings/MainFormConfigs.h"
#include "settings/Settings.h"
#include "tests/settings/SettingsTestSupport.h"

namespace {

// Each test writes a configuration file into its own temporary directory and reads or changes it
// through TSettings, which works on a TMainFormConfig built for a test window. Reads return a
// value or its default and leave warnings in the TSettings, where TakeWarnings or ThrowProblems
// collects them and empties the list. Writes go through the same object and are checked in the
// file after SaveConfig, then again through a second configuration on the same path.
struct TSettingsFixture {
    // The order of the members matters: Path is made from Dir, Config from Window and Path, and
    // Settings is attached to Config. Destruction runs backwards, so each goes before what it was
    // given, and the directory is removed last.
    QTemporaryDir Dir;
    std::string Path = TempPath(Dir, "lextant.config");
    TTestWindow Window;
    std::unique_ptr<TMainFormConfig> Config;
    TSettings Settings;

    // Root is put directly after "<config", so attributes must begin with a space; an empty Root
    // gives a bare element.
    explicit TSettingsFixture(const std::string& Root)
    {
        WriteWholeFile(Path, "<config" + Root + "/>");
        // LoadConfig is not called here. The file is first read when a setting is used, which lets
        // a test replace it after the fixture is built.
        Config = std::make_unique<TMainFormConfig>(Window.Window, *Window.ExitItem, Path);
        Settings.Attach(*Config);
    }

    // The path differs from one fixture to the next, so expected warnings must come from the
    // fixture whose settings were read.
    std::string Warning(const std::string& Name, const std::string& Value) const
    {
        return "Configuration file \"" + Path + "\": the setting \"" + Name + "\" has the value \"" + Value +
               "\", which is not valid; its default is used.";
    }
};

// Gives the text that ApplySplit passed on, or "(none)" both when the value is missing and when
// the callback refused it; only the warnings tell these two apart.
std::string Split(TSettings& Settings)
{
    std::string Layout = "(none)";
    Settings.ApplySplit([&](const std::string& Text) {
        // Throwing before the assignment keeps "(none)" in place: "99999999999" has no space and
        // is refused, "4000 10000" is taken.
        if (Text.find(' ') == std::string::npos)
            throw Exception("no layout");
        Layout = Text;
    });
    return Layout;
}

} // namespace

TEST(Settings, ATruthValueOrANumberReadsItsDefaultOrWhatIsStoredAndABadOneFallsBackAlone)
{
    // Each key missing (its default), with a good value (read as GoodRead)
    // and with a bad one (its default and a warning).
    const struct {
        // A variant lets truth values and numbers share one table; std::visit then picks the Get
        // that fits the key.
        std::variant<TBoolKey, TIntKey> Key;
        const char* Good;
        // The value as std::to_string prints it. A bool is printed as a number, so a stored
        // "false" is expected as "0" and "true" as "1".
        const char* GoodRead;
        const char* Bad;
    } Rows[] = {
        {CZoomKey, "130", "130", "1e308"}, {CZoomKey, "50", "50", "2147483648"}, {CCurrentTabKey, "3", "3", "third"},
        {CDarkColoursKey, "1", "1", "maybe"}, {CAllHeadingsKey, "0", "0", "ja"}, {CRFCInformationKey, "false", "0", "yes please"},
        {CErrataPaneKey, "true", "1", "open"}, {CErrataShowRejectedKey, "1", "1", "2x"},
    };
    const auto Read = [](TSettings& Settings, const std::variant<TBoolKey, TIntKey>& Key) {
        return std::visit([&](const auto& K) { return std::to_string(Settings.Get(K)); }, Key);
    };
    for (const auto& Row : Rows) {
        const std::string Name = std::visit([](const auto& Key) { return std::string(Key.Name); }, Row.Key);
        const std::string Default = std::visit([](const auto& Key) { return std::to_string(Key.Default); }, Row.Key);
        // The cast gives all three entries one type, without which the list's element type could
        // not be deduced.
        for (const char* Stored : {static_cast<const char*>(nullptr), Row.Good, Row.Bad}) {
            SCOPED_TRACE(Name + "=" + (Stored ? Stored : "(missing)"));
            // Another value is there and good.
            const bool Other = Name == "errataShowRejected";
            // The row for errataShowRejected needs a different companion, or the element would
            // hold the same attribute twice, which XML forbids.
            std::string Root = Other ? " errataPane=\"1\"" : " errataShowRejected=\"1\"";
            if (Stored != nullptr)
                Root += " " + Name + "=\"" + Stored + "\"";
            TSettingsFixture F(Root);
            // Stored is compared by pointer, not by text. That works because it was copied from
            // this very row.
            EXPECT_EQ(Read(F.Settings, Row.Key), Stored == Row.Good ? Row.GoodRead : Default);
            const std::vector<std::string> Expected =
                Stored == Row.Bad ? std::vector<std::string>{F.Warning(Name, Row.Bad)} : std::vector<std::string>{};
            // Taking the warnings also empties the list, so the check two lines further down sees
            // only what reading the other value added.
            EXPECT_EQ(F.Settings.TakeWarnings(), Expected);
            EXPECT_TRUE(F.Settings.Get(Other ? CErrataPaneKey : CErrataShowRejectedKey));
            EXPECT_TRUE(F.Settings.TakeWarnings().empty());
            // Reading leaves the stored text as it was.
            EXPECT_EQ(F.Config->ConfigRoot()->GetAttribute(Name, "(missing)"), Stored ? Stored : "(missing)");
        }
    }
}

TEST(Settings, TheOtherValuesReadTheirDefaultsOrWhatIsStored)
{
    TSettingsFixture Empty({});
    EXPECT_EQ(Split(Empty.Settings), "(none)");
    // With neither width nor height stored the size is invalid, so a caller can tell it from a
    // stored one.
    EXPECT_FALSE(Empty.Settings.SelectRFCSize().isValid());
    EXPECT_EQ(Empty.Settings.TextFontSize(), std::nullopt);
    EXPECT_EQ(Empty.Settings.TextFont(), "");
    EXPECT_TRUE(Empty.Settings.RestoreTabs());
    EXPECT_TRUE(Empty.Settings.TakeWarnings().empty());

    TSettingsFixture Good(" split=\"4000 10000\" SelectRFCWidth=\"640\" SelectRFCHeight=\"420\" textFontSize=\"18\"");
    EXPECT_EQ(Split(Good.Settings), "4000 10000");
    EXPECT_EQ(Good.Settings.SelectRFCSize(), QSize(640, 420));
    EXPECT_EQ(Good.Settings.TextFontSize(), 18);
    EXPECT_TRUE(Good.Settings.TakeWarnings().empty());

    TSettingsFixture Bad(" split=\"99999999999\" SelectRFCWidth=\"wide\" SelectRFCHeight=\"420\" textFontSize=\"-\"");
    EXPECT_EQ(Split(Bad.Settings), "(none)");
    // Each side falls back by itself: the bad width becomes 0 and the height stays 420. Qt counts
    // this size as valid, unlike the one from the empty configuration.
    EXPECT_EQ(Bad.Settings.SelectRFCSize(), QSize(0, 420));
    EXPECT_EQ(Bad.Settings.TextFontSize(), std::nullopt);
    // Different accessors add to one list, in the order in which they were called above.
    EXPECT_EQ(Bad.Settings.TakeWarnings(),
              (std::vector<std::string>{Bad.Warning("split", "99999999999"), Bad.Warning("SelectRFCWidth", "wide"),
                                        Bad.Warning("textFontSize", "-")}));

    // Restoring the tabs is on unless the value says "false".
    for (const char* Stored : {"true", "0", "maybe", "false"}) {
        SCOPED_TRACE(Stored);
        TSettingsFixture F(std::string(" RestoreTabs=\"") + Stored + "\"");
        // This value has a rule of its own: "0" leaves it on, though it means false for the truth
        // value keys, and "maybe" gives no warning.
        EXPECT_EQ(F.Settings.RestoreTabs(), std::string(Stored) != "false");
        EXPECT_TRUE(F.Settings.TakeWarnings().empty());
    }
}

TEST(Settings, WritesAreStoredAsTheFileHoldsThem)
{
    TSettingsFixture F({});
    F.Settings.Set(CZoomKey, 130);
    F.Settings.SetTextFont("DejaVu Sans Mono");
    F.Settings.SetTextFontSize(18);
    F.Settings.Set(CDarkColoursKey, true);
    F.Settings.Set(CAllHeadingsKey, false);
    F.Settings.Set(CRFCInformationKey, false);
    F.Settings.Set(CErrataPaneKey, true);
    F.Settings.Set(CErrataShowRejectedKey, true);
    // Stored as the word "false", where the truth values set by key are stored as "1" or "0".
    F.Settings.SetRestoreTabs(false);
    // The text holds a tab and a line break. It is not looked for in the raw file but compared
    // after reloading.
    F.Settings.SetTabs("12\t/r/rfc791.txt\n");
    F.Settings.Set(CCurrentTabKey, 0);
    F.Settings.SetSplit("4000 10000");
    F.Settings.SetSelectRFCSize(QSize(640, 420));
    F.Settings.SetRFCDirectory("/r");
    F.Settings.SetRsyncSource("rsync.example.org::rfc");
    F.Settings.SetRFCSite("https://www.example.org/rfc/");
    F.Config->SaveConfig();
    // Each attribute is searched for by itself, so their order is free. The space put before it
    // keeps a name from matching the end of a longer one.
    const std::string File = ReadWholeFile(F.Path);
    for (const char* Expected :
         {"zoom=\"130\"", "textFont=\"DejaVu Sans Mono\"", "textFontSize=\"18\"", "darkColours=\"1\"", "AllHeadings=\"0\"",
          "RFCInformation=\"0\"", "errataPane=\"1\"", "errataShowRejected=\"1\"", "RestoreTabs=\"false\"",
          "currentTab=\"0\"", "split=\"4000 10000\"", "SelectRFCWidth=\"640\"",
          "SelectRFCHeight=\"420\"", "RFCDirectory=\"/r\"", "RsyncSource=\"rsync.example.org::rfc\"",
          "RFCSite=\"https://www.example.org/rfc/\""})
        EXPECT_NE(File.find(std::string(" ") + Expected), std::string::npos) << Expected << "\n" << File;

    // A new window, configuration and TSettings share nothing with the first but the path, so what
    // they read comes from the saved file.
    TTestWindow Again;
    TMainFormConfig Reloaded(Again.Window, *Again.ExitItem, F.Path);
    TSettings Read(Reloaded);
    EXPECT_EQ(Read.Get(CZoomKey), 130);
    EXPECT_FALSE(Read.Get(CAllHeadingsKey));
    EXPECT_EQ(Read.TextFont(), "DejaVu Sans Mono");
    EXPECT_EQ(Read.TextFontSize(), 18);
    EXPECT_FALSE(Read.RestoreTabs());
    // XML turns a raw tab or line break in an attribute into a space, so an exact match shows that
    // both survived the writing.
    EXPECT_EQ(Read.Tabs(), "12\t/r/rfc791.txt\n");
    EXPECT_EQ(Read.SelectRFCSize(), QSize(640, 420));
    EXPECT_EQ(Read.RsyncSource(), "rsync.example.org::rfc");
    EXPECT_EQ(Read.RFCSite(), "https://www.example.org/rfc/");
    EXPECT_TRUE(Read.TakeWarnings().empty());
}

TEST(Settings, AConfigurationThatCannotBeReadGivesDefaultsAndRefusesWrites)
{
    TSettingsFixture F(" zoom=\"130\"");
    // The element is cut off before its end, after the fixture is built but before the first read.
    // Had the file been read earlier, zoom would be 130 below instead of its default 100.
    WriteWholeFile(F.Path, "<config zoom=\"130\"");
    EXPECT_EQ(F.Settings.Get(CZoomKey), 100);
    EXPECT_TRUE(F.Settings.Get(CAllHeadingsKey));
    EXPECT_EQ(F.Settings.RFCDirectory(), "");
    EXPECT_FALSE(F.Settings.SelectRFCSize().isValid());
    EXPECT_EQ(Split(F.Settings), "(none)");
    // The load's error is told where the window loads the file, not by each value.
    EXPECT_TRUE(F.Settings.TakeWarnings().empty());
    // A read hides the failure behind a default, but a write must throw so that its caller learns
    // the value was not stored.
    EXPECT_THROW(F.Settings.Set(CZoomKey, 120), EConfigError);

    // Never attached to a configuration: reads still give defaults, and a write throws.
    TSettings Detached;
    EXPECT_EQ(Detached.Get(CZoomKey), 100);
    EXPECT_TRUE(Detached.RestoreTabs());
    EXPECT_THROW(Detached.Set(CDarkColoursKey, true), Exception);
}

TEST(Settings, ProblemsAndWarningsAreThrownTogetherOneALine)
{
    TSettingsFixture F(" zoom=\"x\" errataPane=\"y\"");
    // Both values are bad, but neither has been read yet, so there is nothing to throw.
    EXPECT_NO_THROW(F.Settings.ThrowProblems());
    // Read only for the warning; the order of these two calls is the order of the lines expected
    // below.
    F.Settings.Get(CZoomKey);
    F.Settings.Get(CErrataPaneKey);
    try {
        // The given problems come first, then the gathered warnings, joined by line breaks with
        // none at the end.
        F.Settings.ThrowProblems({"First problem."});
        ADD_FAILURE() << "nothing thrown";
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), "First problem.\n" + F.Warning("zoom", "x") + "\n" + F.Warning("errataPane", "y"));
    }
    // The throw above took the warnings with it, so a second call finds none.
    EXPECT_NO_THROW(F.Settings.ThrowProblems());
}
