// The main window on two screens side by side (1600 x 1000 and, right of
// it, 1280 x 800, from tests/data/screens/two-screens.json): its first size,
// and stored placements fitted to a screen. The program has its own main()
// to give the offscreen platform those screens.
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/MainForms.h"
#include "controls/Splitpan.h"
#include "controls/XRichEdits.h"
#include "settings/MainFormConfigs.h"

namespace {

// Messages and Folder must outlive the window, because its two message hooks hold this object's
// address. The tests keep the window in a local variable, so it goes first.
class MainFormScreens : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        // Both tests use screens 0 and 1 by index. A failed assertion here keeps the test body
        // from running, so Area is not called for a screen that does not exist.
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
    }

    std::string Path(const char* Name) const { return Folder.filePath(QString::fromUtf8(Name)).toStdString(); }

    void Write(const std::string& File, const std::string& Text) const
    {
        QFile Out(QString::fromStdString(File));
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
        Out.write(Text.data(), static_cast<qint64>(Text.size()));
    }

    std::unique_ptr<TMainForm> Start(const std::string& ConfigPath = {})
    {
        // The hook goes to the constructor as well, so that a message raised while the window is
        // being built is caught; ShowMessage can be set only once the object exists.
        auto Form = std::make_unique<TMainForm>(ConfigPath, [this](QWidget*, const QString& Text) { Messages << Text; });
        Form->ShowMessage = [this](QWidget*, const QString& Text) { Messages << Text; };
        Form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        return Form;
    }

    static QRect Area(int Screen) { return QGuiApplication::screens().at(Screen)->availableGeometry(); }

    QTemporaryDir Folder;
    QStringList Messages;
};

TEST_F(MainFormScreens, TheFirstSizeShowsAWholeRfcLineBesideTheContents)
{
    std::string Text = "1.  Introduction\n\n";
    for (int I = 0; I < 80; ++I)
        Text += std::string(72, static_cast<char>('a' + I % 26)) + "\n";
    const std::string File = Path("rfc1.txt");
    Write(File, Text);
    auto Form = Start();
    Form->LoadDocument(File);
    QApplication::processEvents();
    TXRichEdit* View = Form->TextRichEdit();
    // The whole line is in view: nothing to scroll sideways.
    EXPECT_EQ(View->horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(View->horizontalScrollBar()->isVisible());
    // The contents pane keeps its designed share beside it.
    EXPECT_EQ(Form->MainFrame()->Pane(0)->Percent(), 30);
    // One point below the designed 30 percent allows for rounding: a frame 1000 pixels wide needs
    // a contents pane of at least 290.
    EXPECT_GE(Form->ContentPane()->Size(), Form->MainFrame()->width() * 29 / 100);
    // Within the screen, centred, and higher than designed for reading.
    EXPECT_TRUE(Area(0).contains(Form->frameGeometry()));
    EXPECT_GT(Form->height(), 458);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(MainFormScreens, AStoredPlacementIsFittedToTheScreenItIsOn)
{
    // In the fourth row the window starts at x 1500, so it covers 100 pixels of screen 0's width
    // but the whole width of screen 1, and screen 1 is expected. The fifth lies off both and goes
    // to screen 0.
    const struct {
        const char* Placement;
        int Screen;
        QRect Client; // empty: only its frame lies within the screen
    } Rows[] = {
        {"Left=\"1700\" Top=\"100\" Width=\"900\" Height=\"600\"", 1, QRect(1700, 100, 900, 600)},
        {"Left=\"100\" Top=\"100\" Width=\"900\" Height=\"600\"", 0, QRect(100, 100, 900, 600)},
        {"Left=\"2000\" Top=\"5000\" Width=\"900\" Height=\"600\"", 1, QRect()},
        {"Left=\"1500\" Top=\"100\" Width=\"100000\" Height=\"100000\"", 1, QRect()},
        {"Left=\"-100000\" Top=\"-100000\" Width=\"-5\" Height=\"0\"", 0, QRect()},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Placement);
        const std::string Config = Path("lextant.config");
        Write(Config, std::string("<config><placement ") + Row.Placement + "/></config>");
        auto Form = Start(Config);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Area(Row.Screen).contains(Form->frameGeometry()); }, 5000))
            << Form->frameGeometry().x() << "," << Form->frameGeometry().y() << " " << Form->frameGeometry().width()
            << "x" << Form->frameGeometry().height();
        if (!Row.Client.isEmpty()) {
            // geometry() leaves the frame out, so the stored numbers describe the client area:
            // Left 1700 is 100 pixels into the second screen. A placement that fits must come back
            // unchanged.
            EXPECT_EQ(Form->geometry(), Row.Client);
        }
        EXPECT_GE(Form->width(), CMinPlacementWidth);
        EXPECT_GE(Form->height(), CMinPlacementHeight);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
        // A window saves its settings as it goes, so it must be gone before the next row writes
        // the same file.
        Form.reset();
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string Platform = "offscreen:configfile=" LEXTANT_TEST_DATA "/screens/two-screens.json";
    // This must come before QApplication is made, since its constructor picks the platform. The 1
    // replaces a value inherited from the environment.
    setenv("QT_QPA_PLATFORM", Platform.c_str(), 1);
    QApplication App(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
