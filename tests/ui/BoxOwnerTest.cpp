// Which window each box speaks for: the window whose handler shows it, so
// that the box is centred on that window and kept above it.

#include "tests/support/TestFiles.h"
#include "tests/ui/support/OperationWindowTest.h"
#include "ui/fchecksum.h"
#include "ui/fjoin.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/fsplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::TOperationWindowTest;

// Reads the owner that the recorded dialogs keep with each box, so a test can check which window
// each box was shown for.
class TBoxOwnerTest : public TOperationWindowTest {
protected:
    std::vector<QWidget*> Owners() const
    {
        std::vector<QWidget*> owners;
        // One owner per recorded box, in the same order as Boxes(), so index i in both lists is
        // the same box.
        for (const auto& b : Dialogs.Boxes)
            owners.push_back(b.Box.Owner);
        return owners;
    }

    // Writes a 65536-byte pattern file, opens the checksum window and picks that file through the
    // scripted file dialog, leaving the window ready for Start.
    void ChooseForChecksum()
    {
        const std::string file = Dir / "data.bin";
        testsupport::WriteFile(file, testsupport::PatternBytes(64 * 1024));
        Open(&TFormMain::Button4);
        // The answer is queued before the click, because the click opens the dialog that takes it.
        Dialogs.AcceptFile(file);
        Click(FormChecksum->ButtonFile);
    }
};

TEST_F(TBoxOwnerTest, AWindowsMessagesAndErrorsBelongToIt)
{
    Open(&TFormMain::Button1);
    Click(FormSplit->ButtonStart);
    // A 300-character name is longer than 255 bytes, so choosing it gives the second box, an error
    // that the split window still owns.
    Dialogs.AcceptFile(Dir / std::string(300, 'n'));
    Click(FormSplit->ButtonInputFile);
    Open(&TFormMain::Button2);
    // Start in the join window with no input file gives the third box, which belongs to the join
    // window and not to the split window shown before it.
    Click(FormJoin->ButtonStart);
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[0], QString("No source file has been specified"));
    EXPECT_TRUE(Boxes()[1].startsWith("Error: File name is longer than 255 bytes: "));
    EXPECT_EQ(Boxes()[2], QString("Please specify an input file first."));
    EXPECT_EQ(Owners(), (std::vector<QWidget*>{FormSplit, FormSplit, FormJoin}));
}

TEST_F(TBoxOwnerTest, TheCancelQuestionBelongsToTheProgressWindowAndTheOutcomeToTheRunsWindow)
{
    ChooseForChecksum();
    // The cancel question is asked from the progress window, but the outcome box belongs to the
    // checksum window that started the run.
    CancelWhenRunning();
    Click(FormChecksum->ButtonStart);
    EXPECT_EQ(Boxes(), (std::vector<QString>{"Confirmation: Are you sure you want to cancel the operation?",
                                             "Operation cancelled"}));
    EXPECT_EQ(Owners(), (std::vector<QWidget*>{FormProgress, FormChecksum}));
}

TEST_F(TBoxOwnerTest, TheOutcomeOfARunWhoseWindowWasClosedMeanwhileBelongsToTheMainWindow)
{
    ChooseForChecksum();
    // The checksum window is closed while the run goes on, so no visible run window is left to own
    // the outcome box.
    WhenRunning([] { FormChecksum->Close(); });
    Click(FormChecksum->ButtonStart);
    EXPECT_FALSE(FormChecksum->Visible());
    EXPECT_EQ(Boxes(), std::vector<QString>{"Checksum ready"});
    EXPECT_EQ(Owners(), std::vector<QWidget*>{FormMain});
}

}  // namespace
