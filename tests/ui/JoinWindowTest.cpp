// The join window: the piece and folder choices with the names they show and
// the notice about an existing output, and complete, cancelled, failed and
// refused runs on real files (what it shares with the other operation windows
// is in OperationWindowsTest).

#include "engine/classJoin.h"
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

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using testsupport::TBytes;
using testsupport::Exists;
using testsupport::ListDir;
using testsupport::MakeDir;
using testsupport::PatternBytes;
using testsupport::ReadFile;
using testsupport::WriteFile;
using testsupport::TOperationWindowTest;

namespace {

// Two sentences joined by a carriage return, QChar(13). The tests compare box texts with this
// exactly.
const QString kNotice = QString("The a file with the same name as the output file already exists.") + QChar(13) +
                        "Tolvane has therefore appended \".JOINED\" to the output file name.";

// Fixture for the join window. It writes numbered pieces into the test directory and picks a piece
// or an output folder through the scripted dialogs.
class TJoinWindowTest : public TOperationWindowTest {
protected:
    // The engine's join object. Tests read its FileName and OutputDir to see what the window set
    // on it.
    TJoin& Join() const { return *TolvaneEngine->Join; }

    // Writes the pieces Base.001, Base.002, ... of the given sizes and
    // returns what joining them gives.
    static TBytes MakePieces(const std::string& Base, const std::vector<std::size_t>& Sizes)
    {
        // Each piece's pattern is seeded with i + 7, so the pieces differ and a join that drops or
        // reorders one cannot match the bytes returned.
        TBytes all;
        for (std::size_t i = 0; i < Sizes.size(); ++i) {
            const TBytes piece = PatternBytes(Sizes[i], static_cast<std::uint32_t>(i + 7));
            // Piece number i + 1, so the first piece written is Base.001.
            WriteFile(TTolvaneUtils::AddPieceNumber(Base, static_cast<std::int32_t>(i + 1)), piece);
            all.insert(all.end(), piece.begin(), piece.end());
        }
        return all;
    }
    // The answer is queued before the click, because the button's handler opens the dialog during
    // Click.
    void ChoosePiece(const std::string& Name)
    {
        Dialogs.AcceptFile(Name);
        Click(FormJoin->ButtonInputFile);
    }
    // ButtonOutputFile opens a select-directory dialog, as a later test checks.
    void ChooseFolder(const std::string& Name)
    {
        Dialogs.AcceptFile(Name);
        Click(FormJoin->ButtonOutputFile);
    }
    QString InputShown() const { return FormJoin->EditInputFile->Text(); }
    QString OutputShown() const { return FormJoin->EditOutputFile->Text(); }
};

TEST_F(TJoinWindowTest, TheExplanationBreaksOnlyBetweenWordsSoNoPieceNumberIsSplit)
{
    Open(&TFormMain::Button2);
    TLabel* label = FormJoin->LabelExplanation;
    // A fixed width of 288 makes the line breaks checked below the same on every run.
    EXPECT_EQ(label->width(), 288);
    const QStringList lines = label->Lines();
    ASSERT_GT(lines.size(), 2);
    // Joined again at the blanks they were broken at, the lines are the text.
    QStringList words;
    for (const QString& line : lines)
        words.push_back(line.trimmed());
    // The trimmed lines joined by single blanks equal the caption only if every break fell at a
    // blank. On failure the lines are printed joined by '|'.
    EXPECT_EQ(words.join(' '), label->Caption()) << lines.join('|').toStdString();
    // Each piece number must appear whole within one line.
    for (const char* number : {".001", ".002", ".003"})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(number); }))
            << number << " is split: " << lines.join('|').toStdString();
}

TEST_F(TJoinWindowTest, TabGoesFromTheEditsThroughTheButtonsToClose)
{
    Open(&TFormMain::Button2);
    // Unlike the compare window, both buttons come first and both edits last. Seven steps close
    // the cycle at ButtonInputFile.
    EXPECT_EQ(TabChain(7),
              (std::vector<std::string>{"ButtonInputFile", "ButtonOutputFile", "ButtonStart", "ButtonClose",
                                        "EditInputFile", "EditOutputFile", "ButtonInputFile"}));
}

TEST_F(TJoinWindowTest, AnyPieceShowsTheFirstPieceAndTheOutputAndJoinsTheSet)
{
    const std::string x = Dir / "x";
    // Five pieces with a short last one, picked by the third piece to show that any piece of the
    // set will do.
    const TBytes whole = MakePieces(x, {20000, 20000, 20000, 20000, 123});
    Open(&TFormMain::Button2);
    ChoosePiece(x + ".003");

    ASSERT_EQ(Dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(Dialogs.FileDialogs[0].Title, QString("Select the first input file"));
    EXPECT_EQ(Dialogs.FileDialogs[0].Filter, QString("001 Split files (*.001)"));
    // The engine keeps the piece actually chosen, while the edit shows the first piece and the
    // output is the base name without a number.
    EXPECT_EQ(Join().FileName, x + ".003");
    EXPECT_EQ(InputShown(), FileNameToQt(x + ".001"));
    EXPECT_EQ(OutputShown(), FileNameToQt(x));
    EXPECT_TRUE(Dialogs.Boxes.empty());

    Click(FormJoin->ButtonStart);
    EXPECT_EQ(ReadFile(x), whole);
    EXPECT_EQ(Boxes(), std::vector<QString>{"Joining Completed"});
    EXPECT_EQ(ProgressShows(), 1);
    ExpectRunClosed(FormJoin);
}

// x already exists, so choosing the piece switches the output to x.joined. The callback runs while
// the notice is up, which proves the edit shows the new name before the notice appears.
TEST_F(TJoinWindowTest, AnExistingOutputShowsTheJoinedNameThenTheNotice)
{
    const std::string x = Dir / "x";
    MakePieces(x, {10});
    WriteFile(x, std::string("already here"));
    Open(&TFormMain::Button2);
    QString shownDuringNotice;
    Dialogs.AnswerBox(mrOk, [&] { shownDuringNotice = OutputShown(); });
    ChoosePiece(x + ".001");
    EXPECT_EQ(shownDuringNotice, FileNameToQt(x + ".joined"));
    EXPECT_EQ(Boxes(), std::vector<QString>{kNotice});
}

// The first join writes x. The second finds x present and writes x.joined, yet the edit keeps
// showing x.
TEST_F(TJoinWindowTest, ASecondJoinWritesTheJoinedNameWhileTheEditStillShowsTheFirst)
{
    const std::string x = Dir / "x";
    const TBytes whole = MakePieces(x, {30000, 5});
    Open(&TFormMain::Button2);
    ChoosePiece(x + ".001");
    Click(FormJoin->ButtonStart);
    Click(FormJoin->ButtonStart);
    EXPECT_EQ(ReadFile(x), whole);
    EXPECT_EQ(ReadFile(x + ".joined"), whole);
    EXPECT_EQ(OutputShown(), FileNameToQt(x));
    EXPECT_EQ(Boxes(), (std::vector<QString>{"Joining Completed", "Joining Completed"}));
}

// With a folder chosen, the output is the base name inside it. Once the join has created out/x,
// the same folder chosen again with a trailing slash gives out/x.joined, with no doubled slash,
// and the notice.
TEST_F(TJoinWindowTest, AnOutputFolderTakesTheOutputAndTellsWhenItExistsThere)
{
    const std::string x = Dir / "x";
    const std::string out = Dir / "out";
    MakeDir(out);
    const TBytes whole = MakePieces(x, {100, 100});
    Open(&TFormMain::Button2);
    ChoosePiece(x + ".002");

    ChooseFolder(out);
    EXPECT_EQ(Join().OutputDir, out);
    EXPECT_EQ(OutputShown(), FileNameToQt(out + "/x"));
    EXPECT_EQ(InputShown(), FileNameToQt(x + ".001"));
    EXPECT_TRUE(Dialogs.Boxes.empty());
    Click(FormJoin->ButtonStart);
    EXPECT_EQ(ReadFile(out + "/x"), whole);

    // Chosen again now that out/x exists, with a trailing slash.
    ChooseFolder(out + "/");
    EXPECT_EQ(OutputShown(), FileNameToQt(out + "/x.joined"));
    EXPECT_EQ(Boxes(), (std::vector<QString>{"Joining Completed", kNotice}));
}

// With no piece yet, the folder dialog has nothing preselected and the edit shows the folder
// itself. A piece chosen later puts its base name into that folder, and no notice appears because
// out/x does not exist.
TEST_F(TJoinWindowTest, AFolderChosenBeforeAnyPieceIsShownItselfWithoutANotice)
{
    const std::string x = Dir / "x";
    const std::string out = Dir / "out";
    MakeDir(out);
    MakePieces(x, {10});
    Open(&TFormMain::Button2);

    ChooseFolder(out);
    EXPECT_TRUE(Dialogs.FileDialogs[0].FileName.isEmpty());  // no piece: nothing preselected
    EXPECT_EQ(Dialogs.FileDialogs[0].Kind, TFileDialogKind::SelectDirectory);
    EXPECT_EQ(OutputShown(), FileNameToQt(out));
    EXPECT_TRUE(InputShown().isEmpty());
    EXPECT_TRUE(Dialogs.Boxes.empty());

    ChoosePiece(x + ".001");
    EXPECT_EQ(OutputShown(), FileNameToQt(out + "/x"));
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

// A backslash in the pieces' name is no folder separator.
TEST_F(TJoinWindowTest, TheFolderDialogPreselectsTheFolderOfPiecesWithABackslash)
{
    MakeDir(Dir / "pieces");
    // The base name is a\x inside pieces, so the dialog must preselect pieces and not pieces/a.
    const std::string x = Dir / "pieces/a\\x";
    MakePieces(x, {10});
    Open(&TFormMain::Button2);
    ChoosePiece(x + ".001");

    // The folder dialog is cancelled; only the name it opened with matters here.
    Dialogs.CancelFile();
    Click(FormJoin->ButtonOutputFile);

    EXPECT_EQ(Dialogs.FileDialogs.back().FileName, FileNameToQt(Dir / "pieces"));
}

TEST_F(TJoinWindowTest, TheFolderDialogPreselectsThePiecesFolderUntilAFolderIsChosen)
{
    MakeDir(Dir / "pieces");
    MakeDir(Dir / "out");
    const std::string x = Dir / "pieces/x";
    MakePieces(x, {10});
    Open(&TFormMain::Button2);
    ChoosePiece(x + ".001");

    // Until a folder is chosen, the dialog starts in the pieces' folder. A cancel leaves OutputDir
    // empty, and the output stays beside the pieces.
    Dialogs.CancelFile();
    Click(FormJoin->ButtonOutputFile);
    EXPECT_EQ(Dialogs.FileDialogs.back().FileName, FileNameToQt(Dir / "pieces"));
    EXPECT_TRUE(Join().OutputDir.empty());
    EXPECT_EQ(OutputShown(), FileNameToQt(x));

    // After a folder is chosen, the next folder dialog preselects that folder instead.
    ChooseFolder(Dir / "out");
    Dialogs.CancelFile();
    Click(FormJoin->ButtonOutputFile);
    EXPECT_EQ(Dialogs.FileDialogs.back().FileName, FileNameToQt(Dir / "out"));
    EXPECT_EQ(Join().OutputDir, Dir / "out");
    EXPECT_EQ(OutputShown(), FileNameToQt(Dir / "out/x"));

    // A cancelled piece dialog changes nothing either.
    Dialogs.CancelFile();
    Click(FormJoin->ButtonInputFile);
    EXPECT_EQ(Join().FileName, x + ".001");
    EXPECT_EQ(InputShown(), FileNameToQt(x + ".001"));
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(TJoinWindowTest, StartWithoutAPieceAsksForOne)
{
    Open(&TFormMain::Button2);
    Click(FormJoin->ButtonStart);
    EXPECT_EQ(Boxes(), std::vector<QString>{"Please specify an input file first."});
    EXPECT_EQ(ProgressShows(), 0);
    // The empty directory shows that no output file was created either.
    EXPECT_EQ(ListDir(Dir.Path()), std::vector<std::string>{});
}

TEST_F(TJoinWindowTest, ACancelledJoinRemovesItsOutputAndSaysSo)
{
    const std::string x = Dir / "x";
    // Two 40000-byte pieces keep the run going long enough to cancel. Afterwards only the pieces
    // remain, so the partial output was removed.
    MakePieces(x, {40000, 40000});
    Open(&TFormMain::Button2);
    ChoosePiece(x + ".001");
    CancelWhenRunning();
    Click(FormJoin->ButtonStart);
    EXPECT_EQ(Boxes(), (std::vector<QString>{"Confirmation: Are you sure you want to cancel the operation?",
                                             "Operation cancelled"}));
    EXPECT_EQ(ListDir(Dir.Path()), (std::vector<std::string>{"x.001", "x.002"}));
    ExpectRunClosed(FormJoin);
}

TEST_F(TJoinWindowTest, AMissingFirstPieceEndsInTheErrorBoxAlone)
{
    const std::string x = Dir / "x";
    MakePieces(x, {10, 10});
    // With x.001 gone, choosing x.002 still shows x.001. The failure shows only on Start: just the
    // error box, and no output left behind.
    testsupport::RunCommand("rm '" + x + ".001'");
    Open(&TFormMain::Button2);
    ChoosePiece(x + ".002");
    EXPECT_EQ(InputShown(), FileNameToQt(x + ".001"));
    Click(FormJoin->ButtonStart);
    EXPECT_EQ(Boxes(), std::vector<QString>{"Error: File not found"});
    EXPECT_FALSE(Exists(x));
    ExpectRunClosed(FormJoin);
}

TEST_F(TJoinWindowTest, AFullDriveEndsInTheErrorBoxAlone)
{
    const std::string x = Dir / "x";
    MakePieces(x, {40000});
    Open(&TFormMain::Button2);
    ChoosePiece(x + ".001");
    // Scripts a short-write fault for paths matching "/x", so writing the output fails the way a
    // full drive does.
    testsupport::TScriptedFaults faults;
    faults.Add(testsupport::TScriptedFaults::kShortWrite, "/x", 100, 2);
    Click(FormJoin->ButtonStart);
    EXPECT_EQ(Boxes(), std::vector<QString>{"Error: Destination drive full or not ready"});
    ExpectRunClosed(FormJoin);
}

TEST_F(TJoinWindowTest, DuringAnotherWindowsRunThePiecesCanBeChosen)
{
    const std::string x = Dir / "x";
    MakePieces(x, {10});
    // A 5000-byte file split into 1-kilobyte pieces gives a run that lasts long enough for
    // PauseWhenRunning to choose a join piece during it.
    WriteFile(Dir / "in.bin", PatternBytes(5000));
    Open(&TFormMain::Button1);
    Dialogs.AcceptFile(Dir / "in.bin");
    Click(FormSplit->ButtonInputFile);
    FormSplit->EditSplitFileSize->SetText("1");
    FormSplit->ComboUnits->SetText("Kilobytes");
    Open(&TFormMain::Button2);
    PauseWhenRunning([&] {
        ChoosePiece(x + ".001");
        EXPECT_EQ(OutputShown(), FileNameToQt(x));
    });
    FormSplit->ButtonStart->Click();
    // The choice made during the split sticks, and the split still ends with its own box alone.
    EXPECT_EQ(Join().FileName, x + ".001");
    EXPECT_EQ(Boxes(), std::vector<QString>{"Splitting completed"});
}

TEST_F(TJoinWindowTest, AClosedWindowShownAgainKeepsItsChoicesAndJoinsWithThem)
{
    const std::string x = Dir / "x";
    const std::string out = Dir / "out";
    MakeDir(out);
    const TBytes whole = MakePieces(x, {100, 100});
    Open(&TFormMain::Button2);
    ChoosePiece(x + ".001");
    ChooseFolder(out);
    // Close only hides the window. The piece and the folder survive, and the join after reopening
    // writes into the folder.
    Click(FormJoin->ButtonClose);
    ASSERT_FALSE(FormJoin->Visible());

    Open(&TFormMain::Button2);
    EXPECT_EQ(InputShown(), FileNameToQt(x + ".001"));
    EXPECT_EQ(OutputShown(), FileNameToQt(out + "/x"));
    Click(FormJoin->ButtonStart);
    EXPECT_EQ(ReadFile(out + "/x"), whole);
}

}  // namespace
