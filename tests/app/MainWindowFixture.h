// A main window on the screen for a test, its messages collected instead of
// shown, and a temporary folder for the files a test writes; or such a
// window with a configuration file of its own in that folder.
#pragma once

#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/ContentTreeViews.h"
#include "app/MainForms.h"
#include "app/ReferenceNavigation.h"
#include "controls/XRichEdits.h"

// The path of a real RFC file of the test data.
inline std::string RfcPath(const char* Name)
{
    return std::string(LEXTANT_SAMPLE_RFCS) + "/" + Name;
}

// Copies the real RFC files Names of the test data into Folder; its path.
inline std::filesystem::path CopySampleRfcs(const QTemporaryDir& Folder, std::initializer_list<const char*> Names)
{
    const std::filesystem::path Dir = Folder.path().toStdString();
    for (const char* Name : Names)
        std::filesystem::copy_file(RfcPath(Name), Dir / Name);
    return Dir;
}

class TMainWindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        ShowNewForm();
    }

    // Puts a new window on the screen in place of the one before.
    void ShowNewForm()
    {
        Form.reset();
        Form = std::make_unique<TMainForm>();
        Form->ShowMessage = [this](QWidget*, const QString& Text) { Messages.push_back(Text); };
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        View = Form->TextRichEdit();
        Tree = Form->ContentTreeView();
    }

    // The index of the first reference of the open document whose target satisfies Pick.
    template <class F>
    size_t ReferenceWhere(F&& Pick) const
    {
        const std::vector<TReference>& References = Form->Navigation().References();
        for (size_t I = 0; I < References.size(); ++I)
            if (Pick(References[I].Target))
                return I;
        ADD_FAILURE() << "no such reference";
        return 0;
    }

    QTemporaryDir Folder;
    std::vector<QString> Messages;
    std::unique_ptr<TMainForm> Form;
    TXRichEdit* View = nullptr;
    TContentTreeView* Tree = nullptr;
};

// A main window with its configuration file "lextant.config" in the
// temporary folder; Start makes a new one on the same file, as a new run of
// the program. A valid StartSize is the size each new window gets.
class TConfiguredWindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        ConfigPath = Folder.filePath(QStringLiteral("lextant.config")).toStdString();
        Form = Start();
    }

    std::unique_ptr<TMainForm> Start()
    {
        auto Started = std::make_unique<TMainForm>(ConfigPath, [this](QWidget*, const QString& Text) {
            Messages.push_back(Text);
        });
        Started->ShowMessage = [this](QWidget*, const QString& Text) { Messages.push_back(Text); };
        if (StartSize.isValid())
            Started->resize(StartSize);
        Started->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Started.get()));
        return Started;
    }

    QSize StartSize;
    QTemporaryDir Folder;
    std::string ConfigPath;
    QStringList Messages;
    std::unique_ptr<TMainForm> Form;
};
