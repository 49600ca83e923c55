// The compare window: the outcome messages, the choice of the two files, and
// complete, cancelled, failed and refused runs on real files (what it shares
// with the other operation windows is in OperationWindowsTest).

#include "engine/classCompare.h"
#include "engine/classTolvaneMain.h"
#include "rtl/SysUtils.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/support/OperationWindowTest.h"
#include "ui/fchecksum.h"
#include "ui/fcompare.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/widgetset/Text.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using testsupport::TBytes;
using testsupport::PatternBytes;
using testsupport::WriteFile;
using testsupport::TOperationWindowTest;

namespace {

class TCompareWindowTest : public TOperationWindowTest {
protected:
    std::string MakeFile(const std::string& Name, const TBytes& Data)
    {
        const std::string name = Dir / Name;
        WriteFile(name, Data);
        return name;
    }
    void Choose(TButton* Button, const std::string& Name)
    {
        Dialogs.AcceptFile(Name);
        Click(Button);
    }
    void ChooseBoth(const std::string& Name1, const std::string& Name2)
    {
        Choose(FormCompare->ButtonFile1, Name1);
        Choose(FormCompare->ButtonFile2, Name2);
    }
};

TEST_F(TCompareWindowTest, TabGoesFromFile1ThroughTheEditsToStartAndClose)
{
    Open(&TFormMain::Button3);
    // Seven steps come back to ButtonFile1, so the chain is a closed cycle over six controls: both
    // buttons first, then both edits, then Start and Close.
    EXPECT_EQ(TabChain(7), (std::vector<std::string>{"ButtonFile1", "ButtonFile2", "EditFile1", "EditFile2",
                                                     "ButtonStart", "ButtonClose", "ButtonFile1"}));
}

// One row for OutcomeText: the cancel flag, the engine's compare result and the expected message.
// In these rows -1 means equal, -2 means unequal length, and any value from zero up is the first
// position that differs.
struct TOutcomeCase {
    bool Cancelled;
    std::int64_t CompareResult;
    QString Text;
};

// Makes gtest print a failing row as its cancel flag and result instead of raw bytes.
void PrintTo(const TOutcomeCase& c, std::ostream* os)
{
    *os << (c.Cancelled ? "cancelled " : "") << c.CompareResult;
}

class TOutcomeTest : public TCompareWindowTest, public testing::WithParamInterface<TOutcomeCase> {};

TEST_P(TOutcomeTest, TheOutcomeIsTheFirstMessageThatApplies)
{
    // OutcomeText is static, so this checks the choice of message alone, without opening the
    // window or running a compare.
    EXPECT_EQ(TFormCompare::OutcomeText(GetParam().Cancelled, GetParam().CompareResult), GetParam().Text);
}

// The position rows show the format: an 'h', upper-case hex digits padded to at least eight, and
// more digits past 32 bits (4294967296 gives h100000000, nine digits). The three cancelled rows
// show that cancellation wins over every result, including -1 and a position.
INSTANTIATE_TEST_SUITE_P(Outcomes, TOutcomeTest,
                         testing::Values(TOutcomeCase{false, -2, "Files have unequal length"},
                                         TOutcomeCase{false, -1, "Files are equal"},
                                         TOutcomeCase{false, 0, "Files are not equal at position h00000000"},
                                         TOutcomeCase{false, 16383, "Files are not equal at position h00003FFF"},
                                         TOutcomeCase{false, 0xABCDEF12, "Files are not equal at position hABCDEF12"},
                                         TOutcomeCase{false, 4294967296, "Files are not equal at position h100000000"},
                                         TOutcomeCase{false, std::numeric_limits<std::int64_t>::max(),
                                                      "Files are not equal at position h7FFFFFFFFFFFFFFF"},
                                         TOutcomeCase{true, -1, "Operation cancelled"},
                                         TOutcomeCase{true, -2, "Operation cancelled"},
                                         TOutcomeCase{true, 5, "Operation cancelled"}),
                         testsupport::NamedBy([](const TOutcomeCase& c) {
                             // Builds each row's gtest name from its cancel flag and result, such
                             // as Done and -2 for the first row.
                             return testsupport::Words(c.Cancelled ? "Cancelled" : "Done", c.CompareResult);
                         }));

// A full run: the case name, the contents of the two files, and the one box expected at the end.
struct TFilesCase {
    const char* Name;
    TBytes File1;
    TBytes File2;
    QString Box;
};

void PrintTo(const TFilesCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Returns b with the byte at 'at' XORed with 0x5A. A nonzero XOR always changes the byte, so
// exactly one position differs. b is taken by value, so the caller's pattern stays as it was.
TBytes Changed(TBytes b, std::size_t at)
{
    b[at] ^= 0x5A;
    return b;
}

class TCompareFilesTest : public TCompareWindowTest, public testing::WithParamInterface<TFilesCase> {};

TEST_P(TCompareFilesTest, TwoFilesEndInTheirOutcome)
{
    const std::string a = MakeFile("a.bin", GetParam().File1);
    const std::string b = MakeFile("b.bin", GetParam().File2);
    Open(&TFormMain::Button3);
    ChooseBoth(a, b);
    // Before Start, the edits must already show the chosen paths, converted the way the window
    // converts them.
    EXPECT_EQ(FormCompare->EditFile1->Text(), FileNameToQt(a));
    EXPECT_EQ(FormCompare->EditFile2->Text(), FileNameToQt(b));
    Click(FormCompare->ButtonStart);
    // Exactly one box, the outcome, and exactly one showing of the progress window.
    EXPECT_EQ(Boxes(), std::vector<QString>{GetParam().Box});
    EXPECT_EQ(ProgressShows(), 1);
    ExpectRunClosed(FormCompare);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TCompareFilesTest,
    testing::Values(TFilesCase{"Equal", PatternBytes(40000), PatternBytes(40000), "Files are equal"},
                    TFilesCase{"BothEmpty", {}, {}, "Files are equal"},
                    TFilesCase{"UnequalLength", PatternBytes(40000), PatternBytes(39999), "Files have unequal length"},
                    TFilesCase{"FirstByteDiffers", PatternBytes(100), Changed(PatternBytes(100), 0),
                               "Files are not equal at position h00000000"},
                    TFilesCase{"LastByteOfTheFirstBlockDiffers", PatternBytes(16384),
                               Changed(PatternBytes(16384), 16383), "Files are not equal at position h00003FFF"},
                    TFilesCase{"SixthByteOfTheSecondBlockDiffers", PatternBytes(40000),
                               Changed(PatternBytes(40000), 16389), "Files are not equal at position h00004005"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The same path may be chosen for both files and compares equal. The dialogs are checked by index,
// so file 1's dialog must open first.
TEST_F(TCompareWindowTest, TheSameFilePickedTwiceIsEqual)
{
    const std::string a = MakeFile("a.bin", PatternBytes(20000));
    Open(&TFormMain::Button3);
    ChooseBoth(a, a);
    Click(FormCompare->ButtonStart);
    EXPECT_EQ(Boxes(), std::vector<QString>{"Files are equal"});
    ASSERT_EQ(Dialogs.FileDialogs.size(), 2u);
    EXPECT_EQ(Dialogs.FileDialogs[0].Title, QString("Select file 1"));
    EXPECT_EQ(Dialogs.FileDialogs[1].Title, QString("Select file 2"));
}

// Start is tried three times: with no file, with file 1 only, and after a cancelled dialog for
// file 2. Each try gives the unknown-file box and none shows the progress window, and the
// cancelled dialog leaves File2Chosen false.
TEST_F(TCompareWindowTest, WithoutBothFilesStartSaysOneIsUnknown)
{
    const std::string a = MakeFile("a.bin", PatternBytes(10));
    Open(&TFormMain::Button3);
    Click(FormCompare->ButtonStart);
    Choose(FormCompare->ButtonFile1, a);
    Click(FormCompare->ButtonStart);
    Dialogs.CancelFile();
    Click(FormCompare->ButtonFile2);
    Click(FormCompare->ButtonStart);
    EXPECT_TRUE(FormCompare->File1Chosen);
    EXPECT_FALSE(FormCompare->File2Chosen);
    const QString unknown = "One or more files are unknown";
    EXPECT_EQ(Boxes(), (std::vector<QString>{unknown, unknown, unknown}));
    EXPECT_EQ(ProgressShows(), 0);
}

// A cancelled dialog for either button keeps both the edit text and the chosen flag, so Start
// still compares the earlier pair.
TEST_F(TCompareWindowTest, ACancelledDialogKeepsTheEarlierChoice)
{
    const std::string a = MakeFile("a.bin", PatternBytes(10));
    const std::string b = MakeFile("b.bin", PatternBytes(10));
    Open(&TFormMain::Button3);
    ChooseBoth(a, b);
    Dialogs.CancelFile();
    Click(FormCompare->ButtonFile1);
    Dialogs.CancelFile();
    Click(FormCompare->ButtonFile2);
    EXPECT_EQ(FormCompare->EditFile1->Text(), FileNameToQt(a));
    EXPECT_EQ(FormCompare->EditFile2->Text(), FileNameToQt(b));
    EXPECT_TRUE(FormCompare->File1Chosen);
    EXPECT_TRUE(FormCompare->File2Chosen);
    Click(FormCompare->ButtonStart);
    EXPECT_EQ(Boxes(), std::vector<QString>{"Files are equal"});
}

// 100000 equal bytes keep the run going long enough to confirm the cancel. The box says cancelled
// even though the result left in the engine is -1, the value for equal.
TEST_F(TCompareWindowTest, ACancelledRunSaysSoWhateverItFound)
{
    const std::string a = MakeFile("a.bin", PatternBytes(100000));
    const std::string b = MakeFile("b.bin", PatternBytes(100000));
    Open(&TFormMain::Button3);
    ChooseBoth(a, b);
    CancelWhenRunning();
    Click(FormCompare->ButtonStart);
    EXPECT_EQ(Boxes(), (std::vector<QString>{"Confirmation: Are you sure you want to cancel the operation?",
                                             "Operation cancelled"}));
    EXPECT_EQ(TolvaneEngine->Compare->CompareResult, -1);
    ExpectRunClosed(FormCompare);
}

// The file is deleted after it was chosen, so the choice is accepted and the failure appears only
// when the run opens it. No outcome box follows the error box.
TEST_F(TCompareWindowTest, AFileRemovedAfterItWasChosenEndsInTheErrorBoxAlone)
{
    const std::string a = MakeFile("a.bin", PatternBytes(10));
    const std::string b = MakeFile("b.bin", PatternBytes(10));
    Open(&TFormMain::Button3);
    ChooseBoth(a, b);
    testsupport::RunCommand("rm '" + b + "'");
    Click(FormCompare->ButtonStart);
    EXPECT_EQ(Boxes(), std::vector<QString>{"Error: File not found"});
    ExpectRunClosed(FormCompare);
}

// Close only hides the window, and both names survive. The files differ by one byte in length, so
// both runs give the same box.
TEST_F(TCompareWindowTest, AClosedWindowShownAgainKeepsBothNamesAndComparesThemAgain)
{
    const std::string a = MakeFile("a.bin", PatternBytes(30000));
    const std::string b = MakeFile("b.bin", PatternBytes(30001));
    Open(&TFormMain::Button3);
    ChooseBoth(a, b);
    Click(FormCompare->ButtonStart);
    Click(FormCompare->ButtonClose);
    ASSERT_FALSE(FormCompare->Visible());

    Open(&TFormMain::Button3);
    EXPECT_EQ(FormCompare->EditFile1->Text(), FileNameToQt(a));
    EXPECT_EQ(FormCompare->EditFile2->Text(), FileNameToQt(b));
    Click(FormCompare->ButtonStart);
    EXPECT_EQ(Boxes(), (std::vector<QString>{"Files have unequal length", "Files have unequal length"}));
}

}  // namespace
