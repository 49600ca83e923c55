// The checksum window: its description, the states of its two edits and the
// clipboard text in each, and complete, cancelled, failed and refused runs on
// real files.

#include "engine/classChecksum.h"
#include "engine/classTolvaneMain.h"
#include "rtl/SysUtils.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/support/OperationWindowTest.h"
#include "ui/fchecksum.h"
#include "ui/fcompare.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/widgetset/Clipboard.h"
#include "ui/widgetset/Text.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::PatternBytes;
using testsupport::WriteFile;
using testsupport::TOperationWindowTest;

namespace {

class TChecksumWindowTest : public TOperationWindowTest {
protected:
    std::string MakeFile(std::size_t Size, const std::string& Name = "data.bin")
    {
        const std::string name = Dir / Name;
        WriteFile(name, PatternBytes(Size));
        return name;
    }
    void ChooseFile(const std::string& Name)
    {
        Dialogs.AcceptFile(Name);
        Click(FormChecksum->ButtonFile);
    }
    // The digest from the system's own tool, in upper case.
    static QString Md5sum(const std::string& Name)
    {
        return Str(testsupport::RunCommand("md5sum '" + Name + "'").substr(0, 32)).toUpper();
    }
    static QString Copied()
    {
        Clipboard()->SetAsText("nothing copied");
        Click(FormChecksum->ButtonCopy);
        return Clipboard()->AsText();
    }
    static QString NameShown() { return FormChecksum->EditFilename->Text(); }
    static QString ChecksumShown() { return FormChecksum->EditChecksum->Text(); }
};

TEST_F(TChecksumWindowTest, TheDescriptionGivesEveryControlItsPlaceAndCaption)
{
    EXPECT_EQ(FormChecksum->Caption(), QString("Checksum"));
    EXPECT_EQ(FormChecksum->Left(), 664);
    EXPECT_EQ(FormChecksum->Top(), 199);
    EXPECT_EQ(FormChecksum->ClientWidth(), 542);
    EXPECT_EQ(FormChecksum->ClientHeight(), 235);
    EXPECT_TRUE(FormChecksum->DialogFrame());
    EXPECT_EQ(FormChecksum->ActiveControl(), FormChecksum->ButtonFile);
    ExpectControls(FormChecksum, {{"LabelTitleShadow", {21, 24, 340, 52}, "File checksum"},
                                  {"LabelTitle", {24, 26, 340, 52}, "File checksum"},
                                  {"Label3", {21, 155, 33, 18}, "MD5"},
                                  {"Label2", {21, 171, 69, 18}, "Checksum"},
                                  {"EditChecksum", {107, 152, 340, 27}, "", true},
                                  {"ButtonFile", {16, 117, 80, 25}, "&File"},
                                  {"EditFilename", {107, 116, 420, 27}, "", true},
                                  {"ButtonCopy", {452, 152, 75, 25}, "Co&py"},
                                  {"ButtonClose", {452, 196, 75, 25}, "&Close"},
                                  {"ButtonStart", {372, 196, 75, 25}, "&Start"}});
    EXPECT_TRUE(FormChecksum->OpenDialog->Title().isEmpty());
    EXPECT_TRUE(FormChecksum->OpenDialog->Filter().isEmpty());
}

TEST_F(TChecksumWindowTest, TabGoesFromFileThroughTheEditsToStart)
{
    Open(&TFormMain::Button4);
    EXPECT_EQ(TabChain(7), (std::vector<std::string>{"ButtonFile", "EditFilename", "ButtonCopy", "ButtonClose",
                                                     "ButtonStart", "EditChecksum", "ButtonFile"}));
}

// The edits and the clipboard copy from creation through a run and a new choice.
TEST_F(TChecksumWindowTest, TheEditsAndTheCopyFollowTheChoiceAndTheRun)
{
    const std::string file = MakeFile(5000);
    const std::string second = MakeFile(10, "second.bin");
    const QString name = FileNameToQt(file);
    Open(&TFormMain::Button4);
    EXPECT_TRUE(NameShown().isEmpty());
    EXPECT_TRUE(ChecksumShown().isEmpty());
    EXPECT_EQ(Copied(), QString(" :   "));

    ChooseFile(file);
    ASSERT_EQ(Dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(Dialogs.FileDialogs[0].Title, QString("Select file for checksum"));
    EXPECT_TRUE(Dialogs.FileDialogs[0].Filter.isEmpty());
    EXPECT_EQ(NameShown(), name);
    EXPECT_EQ(ChecksumShown(), QString("unknown"));
    EXPECT_EQ(Copied(), name + " :   unknown");

    QString shownWithTheBox;
    Dialogs.AnswerBox(mrOk, [&] { shownWithTheBox = ChecksumShown(); });
    Click(FormChecksum->ButtonStart);
    const QString digest = Md5sum(file);
    ASSERT_EQ(digest.size(), 32);
    EXPECT_EQ(ChecksumShown(), digest);
    EXPECT_EQ(shownWithTheBox, digest);
    EXPECT_EQ(Boxes(), std::vector<QString>{"Checksum ready"});
    EXPECT_EQ(ProgressShows(), 1);
    EXPECT_EQ(Copied(), name + " :   " + digest);
    ExpectRunClosed(FormChecksum);

    // A cancelled dialog keeps the name and the checksum; a new choice resets it.
    Dialogs.CancelFile();
    Click(FormChecksum->ButtonFile);
    EXPECT_EQ(NameShown(), name);
    EXPECT_EQ(ChecksumShown(), digest);
    ChooseFile(second);
    EXPECT_EQ(NameShown(), FileNameToQt(second));
    EXPECT_EQ(ChecksumShown(), QString("unknown"));
    Click(FormChecksum->ButtonStart);
    EXPECT_EQ(ChecksumShown(), Md5sum(second));
}

// The edit and the copy show the name's text; the run takes the bytes that
// the dialog gave.
TEST_F(TChecksumWindowTest, ANameOfManyByteCharactersIsShownAsTextAndRunAsItsBytes)
{
    const std::string file = MakeFile(5000, "caf\xC3\xA9 \xE2\x82\xAC.bin");
    const QString text = QString::fromUtf16(u"/caf\u00E9 \u20AC.bin");
    Open(&TFormMain::Button4);
    ChooseFile(file);

    Click(FormChecksum->ButtonStart);

    const QString digest = Md5sum(file);
    ASSERT_EQ(digest.size(), 32);
    EXPECT_EQ(Boxes(), std::vector<QString>{"Checksum ready"});
    EXPECT_EQ(ChecksumShown(), digest);
    EXPECT_EQ(TolvaneEngine->Checksum->FileName, file);
    EXPECT_TRUE(NameShown().endsWith(text)) << NameShown().toStdString();
    EXPECT_TRUE(Copied().endsWith(text + " :   " + digest)) << Copied().toStdString();
}

TEST_F(TChecksumWindowTest, StartBeforeAnyFileWasAcceptedAsksForTheSource)
{
    Open(&TFormMain::Button4);
    Click(FormChecksum->ButtonStart);
    Dialogs.CancelFile();
    Click(FormChecksum->ButtonFile);
    Click(FormChecksum->ButtonStart);
    EXPECT_EQ(Boxes(),
              (std::vector<QString>{"No source file has been specified", "No source file has been specified"}));
    EXPECT_EQ(ProgressShows(), 0);
    EXPECT_TRUE(ChecksumShown().isEmpty());
}

TEST_F(TChecksumWindowTest, ACancelledRunShowsTheCancelledTextThenSaysSo)
{
    const std::string file = MakeFile(5000);
    Open(&TFormMain::Button4);
    ChooseFile(file);
    CancelWhenRunning();
    Click(FormChecksum->ButtonStart);
    EXPECT_EQ(ChecksumShown(), QString("*** Operation cancelled ***"));
    EXPECT_EQ(Boxes(), (std::vector<QString>{"Confirmation: Are you sure you want to cancel the operation?",
                                             "Operation cancelled"}));
    EXPECT_EQ(Copied(), FileNameToQt(file) + " :   *** Operation cancelled ***");
    ExpectRunClosed(FormChecksum);
}

struct TFailCase {
    const char* Name;
    bool Empty;  // the file is empty; else it is removed before Start
    QString Box;
};

void PrintTo(const TFailCase& c, std::ostream* os)
{
    *os << c.Name;
}

class TChecksumFailTest : public TChecksumWindowTest, public testing::WithParamInterface<TFailCase> {};

TEST_P(TChecksumFailTest, AFailedRunEndsInTheErrorBoxAloneWithTheChecksumUnknown)
{
    const std::string file = MakeFile(GetParam().Empty ? 0 : 10);
    Open(&TFormMain::Button4);
    ChooseFile(file);
    if (!GetParam().Empty)
        testsupport::RunCommand("rm '" + file + "'");
    Click(FormChecksum->ButtonStart);
    EXPECT_EQ(Boxes(), std::vector<QString>{GetParam().Box});
    EXPECT_EQ(ChecksumShown(), QString("unknown"));
    EXPECT_EQ(NameShown(), FileNameToQt(file));
    ExpectRunClosed(FormChecksum);
}

INSTANTIATE_TEST_SUITE_P(Failures, TChecksumFailTest,
                         testing::Values(TFailCase{"EmptyFile", true, "Error: Input file is empty"},
                                         TFailCase{"FileRemoved", false, "Error: File not found"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TChecksumWindowTest, WhilePausedASecondStartAndANewFileAreRefusedAndTheRunIsUnchanged)
{
    const std::string file = MakeFile(5000);
    const std::string other = MakeFile(10, "other.bin");
    Open(&TFormMain::Button4);
    ChooseFile(file);
    PauseWhenRunning([&] {
        Click(FormChecksum->ButtonStart);
        FormCompare->ButtonStart->Click();  // another window's Start
        Click(FormChecksum->ButtonFile);    // opens no dialog: nobody scripted one
        EXPECT_EQ(ChecksumShown(), QString("unknown"));
        EXPECT_EQ(NameShown(), FileNameToQt(file));
        EXPECT_EQ(Copied(), FileNameToQt(file) + " :   unknown");
        EXPECT_TRUE(TolvaneEngine->Paused);
    });
    Click(FormChecksum->ButtonStart);

    const QString refused = "Another operation is running.";
    EXPECT_EQ(Boxes(), (std::vector<QString>{refused, refused, refused, "Checksum ready"}));
    EXPECT_EQ(ChecksumShown(), Md5sum(file));
    EXPECT_EQ(NameShown(), FileNameToQt(file));
    ExpectRunClosed(FormChecksum);

    ChooseFile(other);
    Click(FormChecksum->ButtonStart);
    EXPECT_EQ(ChecksumShown(), Md5sum(other));
}

TEST_F(TChecksumWindowTest, ANameLongerThan255BytesIsRefusedNotCut)
{
    Open(&TFormMain::Button4);
    const std::string longName = Dir.Path() + "/" + std::string(300 - Dir.Path().size(), 'a');
    ChooseFile(longName);
    EXPECT_TRUE(NameShown().isEmpty());
    EXPECT_TRUE(ChecksumShown().isEmpty());
    // Still nothing chosen.
    Click(FormChecksum->ButtonStart);
    EXPECT_EQ(Boxes(), (std::vector<QString>{"Error: " + Str(rtl::NameTooLongText(longName)),
                                             "No source file has been specified"}));
}

TEST_F(TChecksumWindowTest, AClosedWindowShownAgainKeepsItsFileAndChecksum)
{
    const std::string file = MakeFile(3000);
    Open(&TFormMain::Button4);
    ChooseFile(file);
    Click(FormChecksum->ButtonStart);
    Click(FormChecksum->ButtonClose);
    ASSERT_FALSE(FormChecksum->Visible());

    Open(&TFormMain::Button4);
    EXPECT_EQ(NameShown(), FileNameToQt(file));
    EXPECT_EQ(ChecksumShown(), Md5sum(file));
    Click(FormChecksum->ButtonStart);
    EXPECT_EQ(Boxes(), (std::vector<QString>{"Checksum ready", "Checksum ready"}));
}

}  // namespace
