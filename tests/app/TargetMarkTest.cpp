// The mark of the line a followed reference led to: on the target's line
// (a section's heading, a citation's reference entry, a section of another
// RFC), painted over the line, gone after about a second and a half.
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ReferenceNavigation.h"
#include "app/TargetMarks.h"
#include "app/TextOverlays.h"
#include "tests/app/MainWindowFixture.h"

namespace {

namespace fs = std::filesystem;

// Drives a real main window through followed references and checks the resulting mark twice: by
// its state (shown, line, strength) and by a pixel of the drawn view. LineEndPixel supplies that
// pixel, and the tests take the line number from the mark itself. A document must be loaded before
// a reference is followed. The fade runs on real time, so colour checks come straight after the
// follow.
class TargetMarkTest : public TMainWindowFixture {
protected:
    // The colour near the right end of Line in the view as drawn.
    QColor LineEndPixel(int Line) const
    {
        // LineRect counts from the overlay's own corner, while the grabbed image counts from the
        // view's, hence the shift by the overlay's position.
        const QRect Rect = Form->TextOverlay().LineRect(Line).translated(Form->TextOverlay().pos());
        return View->grab().toImage().pixelColor(Rect.right() - 4, Rect.center().y());
    }
};

TEST_F(TargetMarkTest, TheTargetsLineIsMarkedAndTheMarkFades)
{
    Form->LoadDocument(RfcPath("rfc8446.txt"));
    const TTargetMark& Mark = Form->TargetMark();
    EXPECT_FALSE(Mark.IsShown());
    struct TCase {
        const char* Name;
        bool (*Pick)(const TReferenceTarget&);
    };
    const TCase Cases[] = {
        {"a section of this document",
         [](const TReferenceTarget& T) { return T.Series == TDocumentSeries::dsThis && T.Section == "4.2"; }},
        {"a citation", [](const TReferenceTarget& T) { return T.Tag == "RFC5246"; }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const size_t Index = ReferenceWhere(Case.Pick);
        // Copied before following, so the checks below do not depend on the reference list staying
        // as it was.
        const TReferenceTarget Target = Form->Navigation().References()[Index].Target;
        Form->Navigation().FollowReference(Index);
        ASSERT_TRUE(Mark.IsShown());
        if (!Target.Tag.empty()) {
            // A citation carries the line of its entry; a section target is checked by the text of
            // the marked line instead.
            EXPECT_EQ(Mark.Line(), Target.EntryLine);
        } else {
            EXPECT_TRUE(Form->Lines()[Mark.Line()].starts_with("4.2."));
        }
        const int Line = static_cast<int>(Mark.Line());
        // Strength and pixel must be read before the wait below, while the mark is still strong.
        EXPECT_GT(Mark.Strength(), 0.5);
        const QColor Marked = LineEndPixel(Line);
        EXPECT_NE(Marked, View->palette().color(QPalette::Base));
        EXPECT_GT(Marked.red(), Marked.blue() + 40);
        // The macro keeps the event loop running while it polls, so the fade can go on; a plain
        // sleep would stall it.
        QTRY_VERIFY_WITH_TIMEOUT(!Mark.IsShown(), 5000);
        EXPECT_EQ(LineEndPixel(Line), View->palette().color(QPalette::Base));
    }
}

TEST_F(TargetMarkTest, ASectionOfAnotherRfcIsMarkedInItAndOpeningAnotherDocumentClearsIt)
{
    const fs::path Dir = CopySampleRfcs(Folder, {"rfc9110.txt", "rfc9112.txt"});
    Form->LoadDocument((Dir / "rfc9110.txt").string());
    TReferenceTarget Target;
    Target.Series = TDocumentSeries::dsRfc;
    Target.Number = 9112;
    Target.Section = "6.1";
    Form->Navigation().Follow(Target);
    ASSERT_EQ(Form->windowTitle(), QStringLiteral("rfc9112.txt"));
    ASSERT_TRUE(Form->TargetMark().IsShown());
    EXPECT_TRUE(Form->Lines()[Form->TargetMark().Line()].starts_with("6.1."));
    // No wait here: the mark must be gone as soon as the load returns, not by fading.
    Form->LoadDocument((Dir / "rfc9110.txt").string());
    EXPECT_FALSE(Form->TargetMark().IsShown());
}

} // namespace
