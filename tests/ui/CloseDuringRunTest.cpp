// Closing the main window while an operation runs: the run ends as a
// confirmed Cancel ends it, also while it is paused or a box of it is open,
// and then the program ends.

#include "engine/classChecksum.h"
#include "engine/classCompare.h"
#include "engine/classTolvaneMain.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/support/OperationWindowTest.h"
#include "ui/fchecksum.h"
#include "ui/fcompare.h"
#include "ui/fjoin.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/fsplit.h"
#include "ui/widgetset/Application.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using testsupport::ListDir;
using testsupport::PatternBytes;
using testsupport::ReadFile;
using testsupport::TBytes;
using testsupport::WriteFile;

namespace {

enum class TOperation { Split, Join, Checksum, Compare };
enum class TMoment { Running, RunningByExit, Paused, CancelQuestionOpen };

struct TCloseCase {
    TOperation Operation;
    TMoment Moment;
};

std::string NameOf(TOperation o)
{
    switch (o) {
    case TOperation::Split: return "Split";
    case TOperation::Join: return "Join";
    case TOperation::Checksum: return "Checksum";
    case TOperation::Compare: return "Compare";
    }
    return "?";
}

std::string NameOf(TMoment m)
{
    switch (m) {
    case TMoment::Running: return "WhileRunning";
    case TMoment::RunningByExit: return "ByExitWhileRunning";
    case TMoment::Paused: return "WhilePaused";
    case TMoment::CancelQuestionOpen: return "WhileTheCancelQuestionIsOpen";
    }
    return "?";
}

void PrintTo(const TCloseCase& c, std::ostream* os)
{
    *os << NameOf(c.Operation) << "_" << NameOf(c.Moment);
}

std::string CaseName(const ::testing::TestParamInfo<TCloseCase>& info)
{
    return NameOf(info.param.Operation) + "_" + NameOf(info.param.Moment);
}

// Far more blocks than the test needs before it acts: every report handles
// events, and the test acts at the first of them.
constexpr std::size_t kInputSize = 256 * 1024;

class TCloseDuringRunTest : public testsupport::TOperationWindowTest, public ::testing::WithParamInterface<TCloseCase> {
protected:
    // The files of the run and its window, ready to start; returns the Start button.
    TButton* Prepare(TOperation Operation)
    {
        switch (Operation) {
        case TOperation::Split:
            WriteFile(Dir / "in.bin", Data);
            Open(&TFormMain::Button1);
            Dialogs.AcceptFile(Dir / "in.bin");
            Click(FormSplit->ButtonInputFile);
            FormSplit->EditSplitFileSize->SetText("16");
            FormSplit->ComboUnits->SetText("Kilobytes");
            return FormSplit->ButtonStart;
        case TOperation::Join:
            for (std::size_t i = 0; i < 4; ++i)
                WriteFile(Dir / ("in.bin.00" + std::to_string(i + 1)),
                          TBytes(Data.begin() + i * kInputSize / 4, Data.begin() + (i + 1) * kInputSize / 4));
            Open(&TFormMain::Button2);
            Dialogs.AcceptFile(Dir / "in.bin.001");
            Click(FormJoin->ButtonInputFile);
            return FormJoin->ButtonStart;
        case TOperation::Checksum:
            WriteFile(Dir / "in.bin", Data);
            Open(&TFormMain::Button4);
            Dialogs.AcceptFile(Dir / "in.bin");
            Click(FormChecksum->ButtonFile);
            return FormChecksum->ButtonStart;
        case TOperation::Compare: {
            // Equal but for the last byte: only a comparison that reaches the
            // end tells them apart.
            WriteFile(Dir / "a.bin", Data);
            TBytes other = Data;
            other.back() ^= 0xFF;
            WriteFile(Dir / "b.bin", other);
            Open(&TFormMain::Button3);
            Dialogs.AcceptFile(Dir / "a.bin");
            Click(FormCompare->ButtonFile1);
            Dialogs.AcceptFile(Dir / "b.bin");
            Click(FormCompare->ButtonFile2);
            return FormCompare->ButtonStart;
        }
        }
        return nullptr;
    }

    // The run stopped before its end and left what a cancelled run leaves.
    void ExpectStoppedAsCancelled(TOperation Operation)
    {
        EXPECT_TRUE(TolvaneEngine->Cancelled);
        EXPECT_FALSE(TolvaneEngine->Paused);
        EXPECT_FALSE(TolvaneEngine->Running());
        switch (Operation) {
        case TOperation::Split:
            EXPECT_EQ(ListDir(Dir.Path()), std::vector<std::string>{"in.bin"});
            EXPECT_EQ(ReadFile(Dir / "in.bin"), Data);
            break;
        case TOperation::Join:
            EXPECT_EQ(ListDir(Dir.Path()),
                      (std::vector<std::string>{"in.bin.001", "in.bin.002", "in.bin.003", "in.bin.004"}));
            break;
        case TOperation::Checksum:
            EXPECT_EQ(TolvaneEngine->Checksum->ChecksumText, "*** Operation cancelled ***");
            EXPECT_EQ(ReadFile(Dir / "in.bin"), Data);
            break;
        case TOperation::Compare:
            // Equal as far as it read: it never reached the last byte.
            EXPECT_EQ(TolvaneEngine->Compare->CompareResult, -1);
            break;
        }
    }

    // Closes the main window at the moment of the run that Moment names.
    void CloseAt(TMoment Moment)
    {
        auto close = [] { FormMain->close(); };  // what the title bar's close button does
        switch (Moment) {
        case TMoment::Running: WhenRunning(close); break;
        case TMoment::RunningByExit: WhenRunning([] { Click(FormMain->Button6); }); break;
        case TMoment::Paused:
            WhenRunning([this, close] {
                At(0, close);  // inside the pause loop of the click below
                Click(FormProgress->ButtonPause);
            });
            break;
        case TMoment::CancelQuestionOpen:
            WhenRunning([this, close] {
                Dialogs.AnswerBox(mrNo, close);
                Click(FormProgress->ButtonCancel);
            });
            break;
        }
    }

    const TBytes Data = PatternBytes(kInputSize);
    // A split or join gone wrong writes no more than its input.
    testsupport::TFileSizeLimit Limit{2 * kInputSize};
};

TEST_P(TCloseDuringRunTest, EndsTheRunAsACancelDoesThenTheProgram)
{
    const TCloseCase c = GetParam();
    TButton* start = Prepare(c.Operation);
    ASSERT_NE(start, nullptr);
    CloseAt(c.Moment);
    // A run that goes on is let go after a minute, so that the test ends.
    At(60000, [] {
        if (!TolvaneEngine->Running())
            return;
        ADD_FAILURE() << "the run went on after the main window had closed";
        TolvaneEngine->Paused = false;
        TolvaneEngine->Cancelled = true;
    });
    At(0, [start] { Click(start); });

    RunEventLoop(60000);

    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(FormMain->Visible());
    ExpectStoppedAsCancelled(c.Operation);
    // No box tells how the run ended: the program is ending.
    const std::vector<QString> question{"Confirmation: Are you sure you want to cancel the operation?"};
    EXPECT_EQ(Boxes(), c.Moment == TMoment::CancelQuestionOpen ? question : std::vector<QString>{});
}

TEST_F(TCloseDuringRunTest, AStartClickedAsTheProgramEndsStartsNothing)
{
    WriteFile(Dir / "sum.bin", Data);
    Open(&TFormMain::Button4);
    Dialogs.AcceptFile(Dir / "sum.bin");
    Click(FormChecksum->ButtonFile);
    TButton* split = Prepare(TOperation::Split);
    WhenRunning([this, split] {
        FormMain->close();
        // Handled once the checksum has stopped, before the event loop ends.
        At(0, [split] { Click(split); });
    });
    At(0, [] { Click(FormChecksum->ButtonStart); });

    RunEventLoop(60000);

    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(TolvaneEngine->Checksum->ChecksumText, "*** Operation cancelled ***");
    EXPECT_EQ(ListDir(Dir.Path()), (std::vector<std::string>{"in.bin", "sum.bin"}));
    EXPECT_TRUE(Boxes().empty());
}

std::vector<TCloseCase> AllCases()
{
    std::vector<TCloseCase> cases;
    for (TOperation o : {TOperation::Split, TOperation::Join, TOperation::Checksum, TOperation::Compare})
        for (TMoment m : {TMoment::Running, TMoment::RunningByExit, TMoment::Paused, TMoment::CancelQuestionOpen})
            cases.push_back({o, m});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Operations, TCloseDuringRunTest, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
