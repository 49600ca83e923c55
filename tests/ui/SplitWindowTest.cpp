// The split window: the choice of input and output folder, the checks of
// Start in their order, and complete, cancelled, failed and refused runs on
// real files (what it shares with the other operation windows is in
// OperationWindowsTest).

#include "engine/classSplit.h"
#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneUtils.h"
#include "rtl/SysUtils.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/support/OperationWindowTest.h"
#include "ui/fjoin.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/fsplit.h"
#include "ui/widgetset/Text.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

using testsupport::TBytes;
using testsupport::ListDir;
using testsupport::PatternBytes;
using testsupport::ReadFile;
using testsupport::SizeOf;
using testsupport::WriteFile;
using testsupport::TOperationWindowTest;

namespace {

// Drives the split window through the main window's first button and checks the pieces it writes
// under the temporary Dir. Files and folders are chosen through the scripted Dialogs, where
// AcceptFile or CancelFile sets the answer before the click that opens the dialog. The fixture's
// helpers write pattern-byte inputs, list the sizes of the numbered pieces up to the first missing
// one, and join the pieces back together so a test can compare them with the input. Two
// parametrised suites cover how size and unit give the pieces and the order of Start's checks. The
// other tests cover the output folder, cancelled, empty, missing and failing runs, and reopening
// the window, reading or presetting the engine's split object through Split().
class TSplitWindowTest : public TOperationWindowTest {
protected:
    // Assumes the engine's split object exists for the whole test.
    TSplit& Split() const { return *TolvaneEngine->Split; }

    // Writes an input of Size pattern bytes and returns its name.
    std::string MakeInput(std::size_t Size, const std::string& Name = "in.bin")
    {
        // Name may include a subfolder such as data/film.avi, which must exist before the file is
        // written.
        const std::string name = Dir / Name;
        WriteFile(name, PatternBytes(Size));
        return name;
    }
    void ChooseInput(const std::string& Name)
    {
        // The answer must be set before the click, because the click opens the dialog and takes it
        // at once.
        Dialogs.AcceptFile(Name);
        Click(FormSplit->ButtonInputFile);
    }
    void ChooseFolder(const std::string& Name)
    {
        Dialogs.AcceptFile(Name);
        Click(FormSplit->ButtonOutputFile);
    }
    void SetSize(const QString& Size, const QString& Units)
    {
        FormSplit->EditSplitFileSize->SetText(Size);
        // Sets the combo's text, so a unit that matches no item can be typed; the check suite
        // relies on this.
        FormSplit->ComboUnits->SetText(Units);
    }
    // The sizes of the pieces Base.001, Base.002, ... up to the first missing one.
    static std::vector<std::int64_t> PieceSizes(const std::string& Base)
    {
        std::vector<std::int64_t> sizes;
        // Numbering starts at 1, and SizeOf is negative for a missing file, which ends the list. A
        // 2500-byte input split at 1 kilobyte gives .001 (1024), .002 (1024) and .003 (452), then
        // .004 is missing, so the result is {1024, 1024, 452}. A gap hides any later pieces.
        for (std::int32_t n = 1;; ++n) {
            const std::int64_t size = SizeOf(TTolvaneUtils::AddPieceNumber(Base, n));
            if (size < 0)
                return sizes;
            sizes.push_back(size);
        }
    }
    static TBytes Joined(const std::string& Base)
    {
        TBytes all;
        // Uses the same stop rule as PieceSizes and appends the pieces in number order, so the
        // result equals the input only if the order is right.
        for (std::int32_t n = 1; SizeOf(TTolvaneUtils::AddPieceNumber(Base, n)) >= 0; ++n) {
            const TBytes piece = ReadFile(TTolvaneUtils::AddPieceNumber(Base, n));
            all.insert(all.end(), piece.begin(), piece.end());
        }
        return all;
    }
};

TEST_F(TSplitWindowTest, TabGoesFromInputFileThroughTheEditsToStart)
{
    Open(&TFormMain::Button1);
    // Nine steps come back to ButtonInputFile, so the chain is a cycle through eight controls.
    EXPECT_EQ(TabChain(9), (std::vector<std::string>{"ButtonInputFile", "ButtonOutputFile", "EditInputFile",
                                                     "EditOutputFile", "EditSplitFileSize", "ComboUnits", "ButtonClose",
                                                     "ButtonStart", "ButtonInputFile"}));
}

// Size and Units are typed as text, Input is the input's length in bytes and Pieces are the
// expected piece sizes in order.
struct TSizeCase {
    const char* Name;
    const char* Size;
    const char* Units;
    std::size_t Input;
    std::vector<std::int64_t> Pieces;
};

void PrintTo(const TSizeCase& c, std::ostream* os)
{
    *os << c.Name;
}

class TSplitSizeTest : public TSplitWindowTest, public testing::WithParamInterface<TSizeCase> {};

TEST_P(TSplitSizeTest, TheSizeAndUnitGiveThePieces)
{
    const std::string input = MakeInput(GetParam().Input);
    Open(&TFormMain::Button1);
    ChooseInput(input);
    SetSize(GetParam().Size, GetParam().Units);
    Click(FormSplit->ButtonStart);

    EXPECT_EQ(PieceSizes(input), GetParam().Pieces);
    // The pieces joined in order must rebuild the input exactly.
    EXPECT_EQ(Joined(input), ReadFile(input));
    EXPECT_EQ(Boxes(), std::vector<QString>{"Splitting completed"});
    // The progress window is shown once per run.
    EXPECT_EQ(ProgressShows(), 1);
    ExpectRunClosed(FormSplit);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TSplitSizeTest,
    testing::Values(TSizeCase{"TheDefaultTwoMegabytes", "2", "Megabytes", 2097152 + 1000, {2097152, 1000}},
                    TSizeCase{"OneKilobyte", "1", "Kilobytes", 2500, {1024, 1024, 452}},
                    TSizeCase{"AnExactMultiple", "1", "Kilobytes", 2048, {1024, 1024}},
                    TSizeCase{"HexadecimalKilobytes", "$2", "Kilobytes", 5000, {2048, 2048, 904}},
                    TSizeCase{"OneGigabyteForASmallFile", "1", "Gigabytes", 3000, {3000}}),
    [](const auto& info) { return std::string(info.param.Name); });

// With no input chosen, Start still stores the default of 2 Megabytes, as 2 × 1024 = 2048, before
// it reports the missing source.
TEST_F(TSplitWindowTest, StartWithNothingChosenAsksForTheSourceAndStoresTheSize)
{
    Open(&TFormMain::Button1);
    Click(FormSplit->ButtonStart);
    EXPECT_EQ(Boxes(), std::vector<QString>{"No source file has been specified"});
    EXPECT_EQ(ProgressShows(), 0);
    // The size was stored before the input was found missing.
    EXPECT_EQ(Split().SplitSize, 2048);
}

struct TCheckCase {
    const char* Name;
    const char* Size;
    const char* Units;
    QString Box;
};

void PrintTo(const TCheckCase& c, std::ostream* os)
{
    *os << c.Name;
}

class TSplitCheckTest : public TSplitWindowTest, public testing::WithParamInterface<TCheckCase> {};

// The unit is tested first, then the size, and only then the input.
TEST_P(TSplitCheckTest, StartTestsTheUnitThenTheSizeThenTheInput)
{
    // Preset to 77 so that the test can see that a failed check stores no new size.
    Split().SplitSize = 77;
    Open(&TFormMain::Button1);
    SetSize(GetParam().Size, GetParam().Units);
    Click(FormSplit->ButtonStart);
    EXPECT_EQ(Boxes(), std::vector<QString>{GetParam().Box});
    EXPECT_EQ(ProgressShows(), 0);
    EXPECT_EQ(Split().SplitSize, 77);
    EXPECT_TRUE(FormSplit->Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Checks, TSplitCheckTest,
    testing::Values(
        TCheckCase{"NoUnit", "2", "", "Error: Please select the split file size units first."},
        TCheckCase{"ATypedUnitThatIsNoItem", "2", "Bytes", "Error: Please select the split file size units first."},
        TCheckCase{"NoUnitAndABadSize", "0", "megabytes", "Error: Please select the split file size units first."},
        TCheckCase{"SizeZero", "0", "Megabytes", "Error: Invalid split file size"},
        TCheckCase{"SizeWithABlankAfterIt", "2 ", "Kilobytes", "Error: Invalid split file size"},
        TCheckCase{"SizeTooLargeOnceScaled", "2048", "Gigabytes", "Error: Split file size is too large"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TSplitWindowTest, AChosenInputShowsItselfAndItsFirstPiece)
{
    const std::string input = MakeInput(10);
    Open(&TFormMain::Button1);
    ChooseInput(input);
    EXPECT_EQ(Split().FileName, input);
    EXPECT_EQ(FormSplit->EditInputFile->Text(), FileNameToQt(input));
    // With no folder chosen, the output edit shows the first piece next to the input.
    EXPECT_EQ(FormSplit->EditOutputFile->Text(), FileNameToQt(input + ".001"));
    ASSERT_EQ(Dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(Dialogs.FileDialogs[0].Kind, TFileDialogKind::OpenFile);
    EXPECT_EQ(Dialogs.FileDialogs[0].Owner, FormSplit);
    // An empty filter lets any file be chosen.
    EXPECT_TRUE(Dialogs.FileDialogs[0].Filter.isEmpty());

    // Cancelling the dialog changes nothing.
    Dialogs.CancelFile();
    Click(FormSplit->ButtonInputFile);
    EXPECT_EQ(Split().FileName, input);
    EXPECT_EQ(FormSplit->EditInputFile->Text(), FileNameToQt(input));
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(TSplitWindowTest, AFolderChosenFirstIsShownItselfThenWithTheFirstPieceInIt)
{
    // The output folder is chosen before any input, so the folder alone can be shown.
    const std::string out = Dir / "out";
    testsupport::MakeDir(out);
    const std::string input = MakeInput(3000);
    Open(&TFormMain::Button1);

    ChooseFolder(out);
    EXPECT_EQ(Split().OutputDir, out);
    EXPECT_EQ(FormSplit->EditOutputFile->Text(), FileNameToQt(out));
    EXPECT_TRUE(FormSplit->EditInputFile->Text().isEmpty());
    ASSERT_EQ(Dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(Dialogs.FileDialogs[0].Kind, TFileDialogKind::SelectDirectory);
    EXPECT_TRUE(Dialogs.FileDialogs[0].FileName.isEmpty());  // no input: nothing preselected

    ChooseInput(input);
    // Once an input exists, the chosen folder is joined with the input's base name and .001.
    EXPECT_EQ(FormSplit->EditOutputFile->Text(), FileNameToQt(out + "/in.bin.001"));
    SetSize("1", "Kilobytes");
    Click(FormSplit->ButtonStart);
    // 3000 = 1024 + 1024 + 952, all written into the chosen folder.
    EXPECT_EQ(PieceSizes(out + "/in.bin"), (std::vector<std::int64_t>{1024, 1024, 952}));
    // Nothing is written next to the input.
    EXPECT_EQ(ListDir(Dir.Path()), (std::vector<std::string>{"in.bin", "out"}));
}

TEST_F(TSplitWindowTest, TheFolderDialogPreselectsTheInputsFolderUntilAFolderIsChosen)
{
    testsupport::MakeDir(Dir / "data");
    testsupport::MakeDir(Dir / "other");
    const std::string input = MakeInput(10, "data/film.avi");
    Open(&TFormMain::Button1);
    ChooseInput(input);

    // The dialog is cancelled only so that the test can see what it preselected.
    Dialogs.CancelFile();
    Click(FormSplit->ButtonOutputFile);
    EXPECT_EQ(Dialogs.FileDialogs.back().FileName, FileNameToQt(Dir / "data"));
    // Cancelling sets no folder, so the output still follows the input's own folder.
    EXPECT_TRUE(Split().OutputDir.empty());
    EXPECT_EQ(FormSplit->EditOutputFile->Text(), FileNameToQt(input + ".001"));

    ChooseFolder(Dir / "other");
    EXPECT_EQ(FormSplit->EditOutputFile->Text(), FileNameToQt(Dir / "other/film.avi.001"));
    EXPECT_EQ(FormSplit->EditInputFile->Text(), FileNameToQt(input));

    // A new input keeps the folder, and the dialog its last choice.
    const std::string second = MakeInput(10, "second.bin");
    ChooseInput(second);
    EXPECT_EQ(FormSplit->EditOutputFile->Text(), FileNameToQt(Dir / "other/second.bin.001"));
    Dialogs.CancelFile();
    Click(FormSplit->ButtonOutputFile);
    // The dialog now preselects the folder chosen last, no longer the input's.
    EXPECT_EQ(Dialogs.FileDialogs.back().FileName, FileNameToQt(Dir / "other"));
    EXPECT_EQ(Split().OutputDir, Dir / "other");
}

// A backslash in the input's name is no folder separator.
TEST_F(TSplitWindowTest, TheFolderDialogPreselectsTheFolderOfANameWithABackslash)
{
    testsupport::MakeDir(Dir / "data");
    const std::string input = MakeInput(10, "data/a\\b.avi");
    Open(&TFormMain::Button1);
    ChooseInput(input);

    Dialogs.CancelFile();
    Click(FormSplit->ButtonOutputFile);

    // The preselected folder is data, so the name is split only at the slash.
    EXPECT_EQ(Dialogs.FileDialogs.back().FileName, FileNameToQt(Dir / "data"));
}

TEST_F(TSplitWindowTest, ACancelledSplitLeavesNoPieceAndSaysSo)
{
    const std::string input = MakeInput(5000);
    Open(&TFormMain::Button1);
    ChooseInput(input);
    SetSize("1", "Kilobytes");
    // When the run is under way, the cancel is confirmed, which gives the two boxes checked below.
    CancelWhenRunning();
    Click(FormSplit->ButtonStart);

    EXPECT_EQ(Boxes(), (std::vector<QString>{"Confirmation: Are you sure you want to cancel the operation?",
                                             "Operation cancelled"}));
    // Pieces already written are removed, and the input is left unchanged.
    EXPECT_EQ(ListDir(Dir.Path()), std::vector<std::string>{"in.bin"});
    EXPECT_EQ(ReadFile(input), PatternBytes(5000));
    ExpectRunClosed(FormSplit);
}

TEST_F(TSplitWindowTest, AnEmptyInputEndsInTheErrorBoxAlone)
{
    const std::string input = MakeInput(0);
    Open(&TFormMain::Button1);
    ChooseInput(input);
    Click(FormSplit->ButtonStart);
    EXPECT_EQ(Boxes(), std::vector<QString>{"Error: Input file is empty"});
    // The progress window is still shown once, so the empty input is found during the run.
    EXPECT_EQ(ProgressShows(), 1);
    EXPECT_EQ(ListDir(Dir.Path()), std::vector<std::string>{"in.bin"});
    ExpectRunClosed(FormSplit);
}

TEST_F(TSplitWindowTest, AFullDriveEndsInTheErrorBoxAndKeepsThePiecesWritten)
{
    const std::string input = MakeInput(5000);
    Open(&TFormMain::Button1);
    ChooseInput(input);
    SetSize("2", "Kilobytes");
    testsupport::TScriptedFaults faults;
    // Scripts a short write on the second piece.
    faults.Add(testsupport::TScriptedFaults::kShortWrite, ".002", 100, 2);
    Click(FormSplit->ButtonStart);
    EXPECT_EQ(Boxes(), std::vector<QString>{"Error: Not enough drive space for output file"});
    // The first piece is complete and the second stops at 1024 + 100 = 1124 bytes with no third
    // piece; unlike a cancel, the written pieces stay on disk.
    EXPECT_EQ(PieceSizes(input), (std::vector<std::int64_t>{2048, 1024 + 100}));
    ExpectRunClosed(FormSplit);
}

TEST_F(TSplitWindowTest, AMissingInputEndsInTheIOErrorsText)
{
    const std::string input = MakeInput(10);
    Open(&TFormMain::Button1);
    ChooseInput(input);
    // The input is deleted after it was chosen, so the failure appears only when Start runs.
    testsupport::RunCommand("rm '" + input + "'");
    Click(FormSplit->ButtonStart);
    EXPECT_EQ(Boxes(), std::vector<QString>{"Error: File not found"});
    ExpectRunClosed(FormSplit);
}

TEST_F(TSplitWindowTest, AClosedWindowShownAgainKeepsItsChoicesAndSplitsWithThem)
{
    const std::string out = Dir / "out";
    testsupport::MakeDir(out);
    const std::string input = MakeInput(2500);
    Open(&TFormMain::Button1);
    ChooseInput(input);
    ChooseFolder(out);
    SetSize("1", "Kilobytes");
    Click(FormSplit->ButtonClose);
    ASSERT_FALSE(FormSplit->Visible());

    Open(&TFormMain::Button1);
    EXPECT_EQ(FormSplit->EditInputFile->Text(), FileNameToQt(input));
    EXPECT_EQ(FormSplit->EditOutputFile->Text(), FileNameToQt(out + "/in.bin.001"));
    EXPECT_EQ(FormSplit->EditSplitFileSize->Text(), QString("1"));
    // Index 0 is the Kilobytes item set by SetSize.
    EXPECT_EQ(FormSplit->ComboUnits->ItemIndex(), 0);
    Click(FormSplit->ButtonStart);
    // The 2500-byte input gives 1024, 1024 and 452 in the remembered folder.
    EXPECT_EQ(PieceSizes(out + "/in.bin"), (std::vector<std::int64_t>{1024, 1024, 452}));
}

TEST_F(TSplitWindowTest, ClosedDuringARunTheWindowHidesAndTheRunEndsAsUsual)
{
    const std::string input = MakeInput(5000);
    Open(&TFormMain::Button1);
    ChooseInput(input);
    SetSize("1", "Kilobytes");
    // Closing while the run is under way only hides the window and does not stop the run.
    WhenRunning([] { Click(FormSplit->ButtonClose); });
    Click(FormSplit->ButtonStart);
    EXPECT_FALSE(FormSplit->Visible());
    EXPECT_FALSE(FormProgress->Visible());
    EXPECT_EQ(Boxes(), std::vector<QString>{"Splitting completed"});
    // 5000 bytes at 1 kilobyte give four full pieces and one of 904, so all five were written.
    EXPECT_EQ(PieceSizes(input).size(), 5u);
}

}  // namespace
