// The checksum window: the states of its two edits and the clipboard text in
// each, and complete, cancelled, failed and refused runs on real files (what
// it shares with the other operation windows is in OperationWindowsTest).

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

// Adds four things to the shared operation-window fixture: making files in the test folder,
// choosing a file through the scripted dialog, and reading the two edits and the clipboard.
class TChecksumWindowTest : public TOperationWindowTest {
protected:
    // Writes Size pattern bytes into the temporary folder and returns the full path. A Size of 0
    // gives an empty file.
    std::string MakeFile(std::size_t Size, const std::string& Name = "data.bin")
    {
        const std::string name = Dir / Name;
        WriteFile(name, PatternBytes(Size));
        return name;
    }
    void ChooseFile(const std::string& Name)
    {
        // The answer is queued before ButtonFile is clicked, since that click opens the dialog
        // that takes it.
        Dialogs.AcceptFile(Name);
        Click(FormChecksum->ButtonFile);
    }
    // The digest from the system's own tool, in upper case.
    static QString Md5sum(const std::string& Name)
    {
        // md5sum prints 32 hex digits and then the name, so the first 32 characters are the
        // digest. It is upper-cased to match the window's text, and the single quotes let names
        // with spaces through.
        return Str(testsupport::RunCommand("md5sum '" + Name + "'").substr(0, 32)).toUpper();
    }
    static QString Copied()
    {
        // Known text goes on the clipboard first, so a Copy that put nothing there shows up as
        // this text and not as an old value.
        Clipboard()->SetAsText("nothing copied");
        Click(FormChecksum->ButtonCopy);
        return Clipboard()->AsText();
    }
    static QString NameShown() { return FormChecksum->EditFilename->Text(); }
    static QString ChecksumShown() { return FormChecksum->EditChecksum->Text(); }
};

TEST_F(TChecksumWindowTest, TabGoesFromFileThroughTheEditsToStart)
{
    Open(&TFormMain::Button4);
    // Seven steps from ButtonFile pass the six controls and come back to ButtonFile, which shows
    // the chain closes on itself.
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
    // Before any choice both edits are empty, so the copy holds only the separator between an
    // empty name and an empty checksum.
    EXPECT_EQ(Copied(), QString(" :   "));

    ChooseFile(file);
    ASSERT_EQ(Dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(Dialogs.FileDialogs[0].Title, QString("Select file for checksum"));
    EXPECT_TRUE(Dialogs.FileDialogs[0].Filter.isEmpty());
    EXPECT_EQ(NameShown(), name);
    EXPECT_EQ(ChecksumShown(), QString("unknown"));
    EXPECT_EQ(Copied(), name + " :   unknown");

    QString shownWithTheBox;
    // The checksum edit is read while the outcome box is open, which checks that the digest is
    // shown before the box is answered.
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
    // A new choice resets the checksum to unknown until the next Start.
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
    // The name is stored as multi-byte UTF-8. The edit must show the decoded text, while the
    // engine gets exactly these bytes, as the FileName check below confirms.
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
    // endsWith is used because the shown name begins with the temporary folder's path.
    EXPECT_TRUE(NameShown().endsWith(text)) << NameShown().toStdString();
    EXPECT_TRUE(Copied().endsWith(text + " :   " + digest)) << Copied().toStdString();
}

TEST_F(TChecksumWindowTest, StartBeforeAnyFileWasAcceptedAsksForTheSource)
{
    Open(&TFormMain::Button4);
    // Start with no file chosen gives the first box. The cancelled file dialog still leaves no
    // file, so the second Start gives the same box.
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
    // The run is cancelled once it is under way, so the boxes are the question and then the
    // outcome, and the edit keeps the cancelled text.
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
    // An empty file stays in place. Otherwise a 10-byte file is chosen and then removed with rm
    // before Start, so the file vanishes between the choice and the run.
    const std::string file = MakeFile(GetParam().Empty ? 0 : 10);
    Open(&TFormMain::Button4);
    ChooseFile(file);
    if (!GetParam().Empty)
        testsupport::RunCommand("rm '" + file + "'");
    Click(FormChecksum->ButtonStart);
    // Only the error box appears, with no ready box after it.
    EXPECT_EQ(Boxes(), std::vector<QString>{GetParam().Box});
    EXPECT_EQ(ChecksumShown(), QString("unknown"));
    EXPECT_EQ(NameShown(), FileNameToQt(file));
    ExpectRunClosed(FormChecksum);
}

INSTANTIATE_TEST_SUITE_P(Failures, TChecksumFailTest,
                         testing::Values(TFailCase{"EmptyFile", true, "Error: Input file is empty"},
                                         TFailCase{"FileRemoved", false, "Error: File not found"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TChecksumWindowTest, AClosedWindowShownAgainKeepsItsFileAndChecksum)
{
    const std::string file = MakeFile(3000);
    Open(&TFormMain::Button4);
    ChooseFile(file);
    Click(FormChecksum->ButtonStart);
    // Closing hides the window. Opening it again shows the same file and digest, and a new Start
    // on the kept file gives a second ready box.
    Click(FormChecksum->ButtonClose);
    ASSERT_FALSE(FormChecksum->Visible());

    Open(&TFormMain::Button4);
    EXPECT_EQ(NameShown(), FileNameToQt(file));
    EXPECT_EQ(ChecksumShown(), Md5sum(file));
    Click(FormChecksum->ButtonStart);
    EXPECT_EQ(Boxes(), (std::vector<QString>{"Checksum ready", "Checksum ready"}));
}

}  // namespace
