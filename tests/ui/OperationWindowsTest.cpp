// What the four operation windows (split, join, checksum, compare) share,
// one table over the windows for each: the description places and captions
// every control, a second start while paused is refused and leaves the run
// as it was, and a name longer than 255 bytes is refused, not cut.

#include "engine/classChecksum.h"
#include "engine/classCompare.h"
#include "engine/classJoin.h"
#include "engine/classSplit.h"
#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneUtils.h"
#include "rtl/SysUtils.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/support/OperationWindowTest.h"
#include "ui/fchecksum.h"
#include "ui/fcompare.h"
#include "ui/fjoin.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/fsplit.h"
#include "ui/widgetset/Clipboard.h"
#include "ui/widgetset/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using testsupport::ListDir;
using testsupport::PatternBytes;
using testsupport::ReadFile;
using testsupport::TBytes;
using testsupport::WriteFile;

namespace {

// The fixture, with what the tables' cases use of it in the open.
class TWindowsTest : public testsupport::TOperationWindowTest {
public:
    using TOperationWindowTest::Boxes;
    using TOperationWindowTest::Click;
    using TOperationWindowTest::Dir;
    using TOperationWindowTest::TControl;

    std::string MakeFile(const std::string& Name, const TBytes& Data)
    {
        // The operator / on Dir joins Name under the test's directory. The full name is returned
        // so that a case can pass it straight to Choose.
        const std::string name = Dir / Name;
        WriteFile(name, Data);
        return name;
    }
    // Chooses Name in the file dialog that the button opens.
    void Choose(TForm* Window, const char* Button, const std::string& Name)
    {
        // The answer is queued before the click because the click opens the file dialog, which
        // takes the next scripted answer. The other order would leave the dialog with nothing to
        // accept.
        Dialogs.AcceptFile(Name);
        Click(ButtonOf(Window, Button));
    }
    // A missing button is recorded by name as a non-fatal failure, and the null pointer is
    // returned to the caller.
    static TButton* ButtonOf(TForm* Window, const char* Name)
    {
        auto* button = Window->findChild<TButton*>(Name);
        EXPECT_NE(button, nullptr) << Name;
        return button;
    }
    // When the edit is missing, its name is reported and an empty string is returned. The caller's
    // comparison then fails instead of reading through a null pointer.
    static QString EditText(TForm* Window, const char* Name)
    {
        auto* edit = Window->findChild<TEdit*>(Name);
        EXPECT_NE(edit, nullptr) << Name;
        return edit ? edit->Text() : QString();
    }
};

// The window's opener on the main window and the window itself.
struct TWindow {
    // Pointer to the TFormMain member that holds the button opening this window. Open takes it.
    TButton* TFormMain::*Opener;
    // A function, not a stored pointer, so the global window variable is read when a case runs and
    // not when this table is built at start-up.
    TForm* (*Form)();
};

// The main window's button numbers do not follow the window order here: Button1 opens Split,
// Button2 Join, Button3 Compare and Button4 Checksum.
const TWindow kSplit{&TFormMain::Button1, [] { return static_cast<TForm*>(FormSplit); }};
const TWindow kJoin{&TFormMain::Button2, [] { return static_cast<TForm*>(FormJoin); }};
const TWindow kChecksum{&TFormMain::Button4, [] { return static_cast<TForm*>(FormChecksum); }};
const TWindow kCompare{&TFormMain::Button3, [] { return static_cast<TForm*>(FormCompare); }};

// The sizes of the pieces Base.001, Base.002, ... up to the first missing one.
std::vector<std::int64_t> PieceSizes(const std::string& Base)
{
    std::vector<std::int64_t> sizes;
    // The loop counts up until SizeOf gives a negative size for a piece. For example, a 5000-byte
    // file split at 1 KB has pieces .001 to .005, and the missing .006 ends the list.
    for (std::int32_t n = 1;; ++n) {
        const std::int64_t size = testsupport::SizeOf(TTolvaneUtils::AddPieceNumber(Base, n));
        if (size < 0)
            return sizes;
        sizes.push_back(size);
    }
}

// The digest from the system's own tool, in upper case.
QString Md5sum(const std::string& Name)
{
    // md5sum prints the 32 hex digits first, so substr keeps only the digest. The name is
    // single-quoted for the shell so that spaces in it survive. Upper case matches the window's
    // display.
    return Str(testsupport::RunCommand("md5sum '" + Name + "'").substr(0, 32)).toUpper();
}

QString ChecksumCopied()
{
    // The clipboard is primed with a marker so that a Copy that does nothing shows up as "nothing
    // copied" rather than as a value left over from earlier.
    Clipboard()->SetAsText("nothing copied");
    TWindowsTest::Click(FormChecksum->ButtonCopy);
    return Clipboard()->AsText();
}

// ---- The description ----

struct TDescriptionCase {
    const char* Name;
    TWindow Window;
    QString Caption;
    // Position and client size in pixels, compared exactly.
    int Left, Top, ClientWidth, ClientHeight;
    // Name of the control expected to have focus when the window is shown.
    const char* ActiveControl;
    // Each entry gives a control's name, its rectangle as left, top, width and height, its caption
    // or text and, for edits, a flag. ExpectControls checks them all.
    std::vector<TWindowsTest::TControl> Controls;
    void (*ExpectTheRest)();  // its dialogs' titles and filters, and what else the window has
};

// Google Test finds this by argument-dependent lookup and prints the case name in failure messages
// instead of a byte dump of the struct.
void PrintTo(const TDescriptionCase& c, std::ostream* os)
{
    *os << c.Name;
}

class TDescriptionTest : public TWindowsTest, public testing::WithParamInterface<TDescriptionCase> {};

TEST_P(TDescriptionTest, TheDescriptionGivesEveryControlItsPlaceAndCaption)
{
    const TDescriptionCase& c = GetParam();
    // The window is not opened here. What is checked is the state the description gives it as
    // created.
    TForm* window = c.Window.Form();
    EXPECT_EQ(window->Caption(), c.Caption);
    EXPECT_EQ(window->Left(), c.Left);
    EXPECT_EQ(window->Top(), c.Top);
    EXPECT_EQ(window->ClientWidth(), c.ClientWidth);
    EXPECT_EQ(window->ClientHeight(), c.ClientHeight);
    EXPECT_TRUE(window->DialogFrame());
    // This assertion comes first because, if the named control were missing, both sides of the
    // next comparison could be null and it would pass.
    ASSERT_NE(window->findChild<QWidget*>(c.ActiveControl), nullptr) << c.ActiveControl;
    EXPECT_EQ(window->ActiveControl(), window->findChild<QWidget*>(c.ActiveControl));
    // Each listed control is checked for place, size and caption by the base fixture.
    ExpectControls(window, c.Controls);
    c.ExpectTheRest();
}

const TDescriptionCase kDescriptions[] = {
    {"Split",
     kSplit,
     "Split",
     496,
     229,
     542,
     319,
     "ButtonInputFile",
     {{"Label1", {322, 200, 86, 18}, "Split file size"},
      {"LabelExplanation",
       {12, 201, 251, 98},
       "To split a file, please first open the input file with the 'Input file' button. After pressing "
       "'Start', the output (split) files will be put into the 'Output' location."},
      {"LabelTitleShadow", {21, 19, 266, 64}, "File Split"},
      {"LabelTitle", {24, 21, 266, 64}, "File Split"},
      {"ButtonInputFile", {16, 116, 75, 25}, "Input &file"},
      {"ButtonOutputFile", {16, 156, 75, 25}, "Out&put"},
      {"EditInputFile", {107, 116, 409, 27}, "", true},
      {"EditOutputFile", {106, 156, 410, 27}, "", true},
      {"EditSplitFileSize", {320, 224, 72, 27}, "2", false},
      {"ComboUnits", {400, 224, 116, 29}, "Megabytes"},
      {"ButtonClose", {441, 276, 75, 25}, "&Close"},
      {"ButtonStart", {361, 276, 75, 25}, "&Start"}},
     [] {
         EXPECT_TRUE(FormSplit->LabelExplanation->wordWrap());
         // There are three units, and index 1 (Megabytes) is selected. With the size edit's "2",
         // the default split is therefore 2 megabytes.
         ASSERT_EQ(FormSplit->ComboUnits->count(), 3);
         EXPECT_EQ(FormSplit->ComboUnits->itemText(0), QString("Kilobytes"));
         EXPECT_EQ(FormSplit->ComboUnits->itemText(1), QString("Megabytes"));
         EXPECT_EQ(FormSplit->ComboUnits->itemText(2), QString("Gigabytes"));
         EXPECT_EQ(FormSplit->ComboUnits->ItemIndex(), 1);
         // The combo is editable, which lets the second-start case set the unit by text with
         // SetText("Kilobytes").
         EXPECT_TRUE(FormSplit->ComboUnits->isEditable());
         EXPECT_TRUE(FormSplit->OpenDialog->Title().isEmpty());
         EXPECT_TRUE(FormSplit->OpenDialog->Filter().isEmpty());
     }},
    {"Join",
     kJoin,
     "Join",
     560,
     182,
     542,
     319,
     "ButtonInputFile",
     {{"LabelExplanation",
       {16, 208, 288, 78},
       "To join a set of files, please first open the .001 file using the 'Input file' button. If "
       "the other files (.002, .003, etc.) are in the same directory they will be found "
       "automatically."},
      {"LabelTitleShadow", {21, 19, 241, 64}, "File Join"},
      {"LabelTitle", {24, 21, 241, 64}, "File Join"},
      {"EditInputFile", {107, 120, 409, 27}, "", true},
      {"EditOutputFile", {106, 156, 410, 27}, "", true},
      {"ButtonInputFile", {16, 120, 75, 25}, "Input &file"},
      {"ButtonOutputFile", {16, 156, 75, 25}, "Out&put"},
      {"ButtonStart", {364, 276, 75, 25}, "&Start"},
      {"ButtonClose", {444, 276, 75, 25}, "&Close"}},
     [] {
         EXPECT_TRUE(FormJoin->LabelExplanation->wordWrap());
         // The filter uses the description|pattern form, so the input dialog offers only .001
         // pieces.
         EXPECT_EQ(FormJoin->OpenDialog->Filter(), QString("001 Split files|*.001"));
         EXPECT_TRUE(FormJoin->DirectoryDialog->Title().isEmpty());
     }},
    {"Checksum",
     kChecksum,
     "Checksum",
     664,
     199,
     542,
     235,
     "ButtonFile",
     {{"LabelTitleShadow", {21, 24, 340, 52}, "File checksum"},
      {"LabelTitle", {24, 26, 340, 52}, "File checksum"},
      {"Label3", {21, 155, 33, 18}, "MD5"},
      {"Label2", {21, 171, 69, 18}, "Checksum"},
      {"EditChecksum", {107, 152, 340, 27}, "", true},
      {"ButtonFile", {16, 117, 80, 25}, "&File"},
      {"EditFilename", {107, 116, 420, 27}, "", true},
      {"ButtonCopy", {452, 152, 75, 25}, "Co&py"},
      {"ButtonClose", {452, 196, 75, 25}, "&Close"},
      {"ButtonStart", {372, 196, 75, 25}, "&Start"}},
     [] {
         EXPECT_TRUE(FormChecksum->OpenDialog->Title().isEmpty());
         EXPECT_TRUE(FormChecksum->OpenDialog->Filter().isEmpty());
     }},
    {"Compare",
     kCompare,
     "Compare",
     294,
     156,
     542,
     247,
     "ButtonFile1",
     {{"LabelTitleShadow", {21, 24, 312, 52}, "File compare"},
      {"LabelTitle", {25, 26, 312, 52}, "File compare"},
      {"ButtonStart", {369, 208, 75, 25}, "&Start"},
      {"ButtonClose", {449, 208, 75, 25}, "&Close"},
      {"ButtonFile1", {24, 108, 75, 25}, "File &1"},
      {"ButtonFile2", {24, 140, 75, 25}, "File &2"},
      {"EditFile1", {115, 108, 409, 27}, "", true},
      {"EditFile2", {114, 140, 410, 27}, "", true}},
     [] {
         EXPECT_TRUE(FormCompare->OpenDialog->Title().isEmpty());
         EXPECT_TRUE(FormCompare->OpenDialog->Filter().isEmpty());
         // Neither compare file counts as chosen until its button's dialog has returned a name.
         EXPECT_FALSE(FormCompare->File1Chosen);
         EXPECT_FALSE(FormCompare->File2Chosen);
     }},
};

// NamedBy names each instance after its case, so the tests read as
// Windows/TDescriptionTest.<test>/Split and so on.
INSTANTIATE_TEST_SUITE_P(Windows, TDescriptionTest, testing::ValuesIn(kDescriptions),
                         testsupport::NamedBy([](const TDescriptionCase& c) { return std::string(c.Name); }));

// ---- A second start while paused ----

struct TSecondStartCase {
    const char* Name;
    TWindow Window;
    std::vector<const char*> FileButtons;  // none opens its dialog during a run
    TForm* (*Other)();                     // another operation window, whose Start is refused too
    // Makes the files of a run of a few reports and chooses them.
    void (*ChooseForRun)(TWindowsTest& t);
    // What the user changes while paused, if anything, beside the clicks.
    void (*ChangeWhilePaused)(TWindowsTest& t);
    // While paused, after the refused clicks: the run's choices hold.
    void (*ExpectHeld)(TWindowsTest& t);
    // Text of the last message box, the one the finished run shows.
    QString Done;  // the box that ends the run
    // What the run gave, and the choices the window shows after it.
    void (*ExpectResult)(TWindowsTest& t);
    // Once the run has ended, new choices are taken and run.
    void (*RunAgain)(TWindowsTest& t);
};

void PrintTo(const TSecondStartCase& c, std::ostream* os)
{
    *os << c.Name;
}

class TSecondStartTest : public TWindowsTest, public testing::WithParamInterface<TSecondStartCase> {};

TEST_P(TSecondStartTest, WhilePausedASecondStartAndNewChoicesAreRefusedAndTheRunIsUnchanged)
{
    const TSecondStartCase& c = GetParam();
    TForm* window = c.Window.Form();
    // The window is opened through its main-window button before any choice is made, as a user
    // would.
    Open(c.Window.Opener);
    c.ChooseForRun(*this);
    // The flag is set only inside the paused callback. If the callback never runs, the check after
    // the run fails instead of passing silently.
    bool held = false;
    PauseWhenRunning([&] {
        held = TolvaneEngine->Paused;
        if (c.ChangeWhilePaused)
            c.ChangeWhilePaused(*this);
        // Each refused click here shows one "Another operation is running." box. The check after
        // the run relies on this order: own Start, the other window's Start, then each file
        // button.
        Click(ButtonOf(window, "ButtonStart"));
        // The other window was never opened, so its button is clicked directly.
        ButtonOf(c.Other(), "ButtonStart")->Click();
        // No file button opens its dialog (nobody scripted one).
        for (const char* button : c.FileButtons)
            Click(ButtonOf(window, button));
        c.ExpectHeld(*this);
        EXPECT_TRUE(FormProgress->Visible());
        EXPECT_TRUE(TolvaneEngine->Paused);
    });
    // This click starts the run. PauseWhenRunning has to be set up before it, because the pause
    // and the refused clicks happen inside this run, which has ended by the next line.
    Click(ButtonOf(window, "ButtonStart"));

    EXPECT_TRUE(held);
    // For example, Split has two file buttons, so four refusal boxes are expected and then
    // "Splitting completed".
    std::vector<QString> expected(2 + c.FileButtons.size(), "Another operation is running.");
    expected.push_back(c.Done);
    EXPECT_EQ(Boxes(), expected);
    c.ExpectResult(*this);
    // The progress window was shown exactly once, so none of the refused starts showed it again.
    EXPECT_EQ(ProgressShows(), 1);
    ExpectRunClosed(window);

    c.RunAgain(*this);
}

const TSecondStartCase kSecondStarts[] = {
    {"Split",
     kSplit,
     {"ButtonInputFile", "ButtonOutputFile"},
     [] { return static_cast<TForm*>(FormJoin); },
     [](TWindowsTest& t) {
         // With a 5000-byte input and a 1-kilobyte size, the run gives five pieces. That is enough
         // reports for the pause to land mid-run.
         t.Choose(FormSplit, "ButtonInputFile", t.MakeFile("in.bin", PatternBytes(5000)));
         FormSplit->EditSplitFileSize->SetText("1");
         FormSplit->ComboUnits->SetText("Kilobytes");
     },
     [](TWindowsTest&) {
         // The size and unit typed while paused must not reach the running split. They are picked
         // up only by the next Start.
         FormSplit->EditSplitFileSize->SetText("3");
         FormSplit->ComboUnits->SetText("Kilobytes");
     },
     [](TWindowsTest& t) {
         // The engine still holds the 1 taken at Start, not the 3 typed while paused.
         EXPECT_EQ(TolvaneEngine->Split->SplitSize, 1);
         EXPECT_EQ(TolvaneEngine->Split->FileName, t.Dir / "in.bin");
         // No output folder was chosen, so the pieces go beside the input. That is why the edit
         // shows in.bin.001.
         EXPECT_TRUE(TolvaneEngine->Split->OutputDir.empty());
     },
     "Splitting completed",
     [](TWindowsTest& t) {
         // 4 × 1024 + 904 = 5000. Only the last piece is short.
         EXPECT_EQ(PieceSizes(t.Dir / "in.bin"), (std::vector<std::int64_t>{1024, 1024, 1024, 1024, 904}));
         EXPECT_EQ(FormSplit->EditInputFile->Text(), FileNameToQt(t.Dir / "in.bin"));
         EXPECT_EQ(FormSplit->EditOutputFile->Text(), FileNameToQt(t.Dir / "in.bin.001"));
     },
     [](TWindowsTest& t) {
         const std::string other = t.MakeFile("other.bin", PatternBytes(10));
         t.Choose(FormSplit, "ButtonInputFile", other);
         TWindowsTest::Click(FormSplit->ButtonStart);
         EXPECT_EQ(PieceSizes(other), std::vector<std::int64_t>{10});
         // A 10-byte file under a 3 KB size fits in one piece, and the engine now holds the 3
         // typed during the pause.
         EXPECT_EQ(TolvaneEngine->Split->SplitSize, 3);
     }},
    {"Join",
     kJoin,
     {"ButtonInputFile", "ButtonOutputFile"},
     [] { return static_cast<TForm*>(FormSplit); },
     [](TWindowsTest& t) {
         t.MakeFile("x.001", PatternBytes(40000, 7));
         t.MakeFile("x.002", PatternBytes(40000, 8));
         // y.001 shares the folder but not the base name x, so the join of x.001 must not pick it
         // up.
         t.MakeFile("y.001", PatternBytes(10, 7));
         testsupport::MakeDir(t.Dir / "out");
         t.Choose(FormJoin, "ButtonInputFile", t.Dir / "x.001");
     },
     nullptr,
     [](TWindowsTest& t) {
         EXPECT_EQ(TolvaneEngine->Join->FileName, t.Dir / "x.001");
         EXPECT_TRUE(TolvaneEngine->Join->OutputDir.empty());
     },
     "Joining Completed",
     [](TWindowsTest& t) {
         TBytes whole = PatternBytes(40000, 7);
         const TBytes second = PatternBytes(40000, 8);
         whole.insert(whole.end(), second.begin(), second.end());
         // The joined file x is the 40000 bytes of x.001 followed by those of x.002, written
         // beside the pieces.
         EXPECT_EQ(ReadFile(t.Dir / "x"), whole);
         // The folder gains only x. The out folder and y.001 are left as they were.
         EXPECT_EQ(ListDir(t.Dir.Path()), (std::vector<std::string>{"out", "x", "x.001", "x.002", "y.001"}));
         EXPECT_EQ(FormJoin->EditInputFile->Text(), FileNameToQt(t.Dir / "x.001"));
         EXPECT_EQ(FormJoin->EditOutputFile->Text(), FileNameToQt(t.Dir / "x"));
     },
     [](TWindowsTest& t) {
         t.Choose(FormJoin, "ButtonInputFile", t.Dir / "y.001");
         t.Choose(FormJoin, "ButtonOutputFile", t.Dir / "out");
         TWindowsTest::Click(FormJoin->ButtonStart);
         // With an output folder chosen, the join of y.001 is written as out/y.
         EXPECT_EQ(ReadFile(t.Dir / "out/y"), PatternBytes(10, 7));
     }},
    {"Checksum",
     kChecksum,
     {"ButtonFile"},
     [] { return static_cast<TForm*>(FormCompare); },
     [](TWindowsTest& t) { t.Choose(FormChecksum, "ButtonFile", t.MakeFile("data.bin", PatternBytes(5000))); },
     nullptr,
     [](TWindowsTest& t) {
         const QString name = FileNameToQt(t.Dir / "data.bin");
         // During the paused run the digest edit reads "unknown", and Copy copies that value
         // together with the name.
         EXPECT_EQ(FormChecksum->EditChecksum->Text(), QString("unknown"));
         EXPECT_EQ(FormChecksum->EditFilename->Text(), name);
         EXPECT_EQ(ChecksumCopied(), name + " :   unknown");
     },
     "Checksum ready",
     [](TWindowsTest& t) {
         // The finished digest must match the one md5sum gives for the same file.
         EXPECT_EQ(FormChecksum->EditChecksum->Text(), Md5sum(t.Dir / "data.bin"));
         EXPECT_EQ(FormChecksum->EditFilename->Text(), FileNameToQt(t.Dir / "data.bin"));
     },
     [](TWindowsTest& t) {
         const std::string other = t.MakeFile("other.bin", PatternBytes(10));
         t.Choose(FormChecksum, "ButtonFile", other);
         TWindowsTest::Click(FormChecksum->ButtonStart);
         EXPECT_EQ(FormChecksum->EditChecksum->Text(), Md5sum(other));
     }},
    {"Compare",
     kCompare,
     {"ButtonFile1", "ButtonFile2"},
     [] { return static_cast<TForm*>(FormChecksum); },
     [](TWindowsTest& t) {
         TBytes changed = PatternBytes(100000);
         // Offset 70000 is hex 11170. The compare is expected to report it as h00011170,
         // zero-padded to eight digits.
         changed[70000] ^= 0x5A;
         t.Choose(FormCompare, "ButtonFile1", t.MakeFile("a.bin", PatternBytes(100000)));
         t.Choose(FormCompare, "ButtonFile2", t.MakeFile("b.bin", changed));
     },
     nullptr,
     [](TWindowsTest& t) {
         EXPECT_EQ(FormCompare->EditFile1->Text(), FileNameToQt(t.Dir / "a.bin"));
         EXPECT_EQ(FormCompare->EditFile2->Text(), FileNameToQt(t.Dir / "b.bin"));
     },
     "Files are not equal at position h00011170",
     [](TWindowsTest& t) {
         EXPECT_EQ(FormCompare->EditFile1->Text(), FileNameToQt(t.Dir / "a.bin"));
         EXPECT_EQ(FormCompare->EditFile2->Text(), FileNameToQt(t.Dir / "b.bin"));
     },
     [](TWindowsTest& t) {
         t.Choose(FormCompare, "ButtonFile2", t.MakeFile("c.bin", PatternBytes(100000)));
         TWindowsTest::Click(FormCompare->ButtonStart);
         // c.bin has a.bin's bytes, so the second run finds the files equal.
         EXPECT_EQ(t.Boxes().back(), QString("Files are equal"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Windows, TSecondStartTest, testing::ValuesIn(kSecondStarts),
                         testsupport::NamedBy([](const TSecondStartCase& c) { return std::string(c.Name); }));

// ---- A name longer than 255 bytes ----

struct TLongNameCase {
    const char* Name;
    TWindow Window;
    std::vector<const char*> FileButtons;  // each refuses the long name
    const char* Ending;                    // of every name chosen here
    // The choices made before, which a refused name leaves as they were.
    void (*ChooseBefore)(TWindowsTest& t);
    // Run after the refusals: the choices made before must still hold in the engine and in the
    // edits.
    void (*ExpectUnchanged)(TWindowsTest& t);
    const char* FirstEdit;  // what the first file button chose, shown
    // The name that the first file button chose, as the run will take it,
    // where the operation holds it from the choice on.
    const std::string* (*Chosen)();
};

void PrintTo(const TLongNameCase& c, std::ostream* os)
{
    *os << c.Name;
}

class TLongNameTest : public TWindowsTest, public testing::WithParamInterface<TLongNameCase> {};

TEST_P(TLongNameTest, ANameLongerThan255BytesIsRefusedNotCut)
{
    const TLongNameCase& c = GetParam();
    TForm* window = c.Window.Form();
    Open(c.Window.Opener);
    if (c.ChooseBefore)
        c.ChooseBefore(*this);

    const std::string ending = c.Ending;
    // The directory plus 'a's come to 300 bytes, so the name is 301 bytes plus the ending. For
    // example, a 20-byte Dir gives 280 'a's and 301 bytes in all, or 305 with ".001". Dir.Path()
    // has to be shorter than 300 bytes.
    const std::string longName = Dir.Path() + "/" + std::string(300 - Dir.Path().size(), 'a') + ending;
    for (const char* button : c.FileButtons)
        Choose(window, button, longName);
    // Each file button shows the same error box, built from the engine's own text for this name.
    const std::vector<QString> refused(c.FileButtons.size(), "Error: " + Str(rtl::NameTooLongText(longName)));
    EXPECT_EQ(Boxes(), refused);
    c.ExpectUnchanged(*this);

    // 255 bytes are taken whole.
    const std::size_t boxes = Boxes().size();
    const std::string longest =
        Dir.Path() + "/" + std::string(255 - Dir.Path().size() - 1 - ending.size(), 'b') + ending;
    ASSERT_EQ(longest.size(), 255u);
    // Only the first file button is tried with the 255-byte name.
    Choose(window, c.FileButtons.front(), longest);
    EXPECT_EQ(EditText(window, c.FirstEdit), FileNameToQt(longest));
    // Null for Checksum and Compare, where no engine operation holds the name at the time of the
    // choice.
    if (c.Chosen) {
        EXPECT_EQ(*c.Chosen(), longest);
    }
    // No box appeared, so a name of exactly 255 bytes is accepted without a warning.
    EXPECT_EQ(Boxes().size(), boxes);
}

const TLongNameCase kLongNames[] = {
    {"Split",
     kSplit,
     {"ButtonInputFile", "ButtonOutputFile"},
     "",
     [](TWindowsTest& t) { t.Choose(FormSplit, "ButtonInputFile", t.MakeFile("in.bin", PatternBytes(10))); },
     [](TWindowsTest& t) {
         EXPECT_EQ(TolvaneEngine->Split->FileName, t.Dir / "in.bin");
         EXPECT_TRUE(TolvaneEngine->Split->OutputDir.empty());
         EXPECT_EQ(FormSplit->EditInputFile->Text(), FileNameToQt(t.Dir / "in.bin"));
         EXPECT_EQ(FormSplit->EditOutputFile->Text(), FileNameToQt(t.Dir / "in.bin.001"));
     },
     "EditInputFile",
     []() -> const std::string* { return &TolvaneEngine->Split->FileName; }},
    {"Join",
     kJoin,
     {"ButtonInputFile", "ButtonOutputFile"},
     ".001",
     [](TWindowsTest& t) { t.Choose(FormJoin, "ButtonInputFile", t.MakeFile("x.001", PatternBytes(10))); },
     [](TWindowsTest& t) {
         // The refused names left the engine's input on x.001, with no output folder set.
         EXPECT_EQ(TolvaneEngine->Join->FileName, t.Dir / "x.001");
         EXPECT_TRUE(TolvaneEngine->Join->OutputDir.empty());
         EXPECT_EQ(FormJoin->EditInputFile->Text(), FileNameToQt(t.Dir / "x.001"));
         EXPECT_EQ(FormJoin->EditOutputFile->Text(), FileNameToQt(t.Dir / "x"));
     },
     "EditInputFile",
     []() -> const std::string* { return &TolvaneEngine->Join->FileName; }},
    {"Checksum",
     kChecksum,
     {"ButtonFile"},
     "",
     nullptr,
     [](TWindowsTest& t) {
         EXPECT_TRUE(FormChecksum->EditFilename->Text().isEmpty());
         EXPECT_TRUE(FormChecksum->EditChecksum->Text().isEmpty());
         // Still nothing chosen.
         TWindowsTest::Click(FormChecksum->ButtonStart);
         // Two boxes: the single refusal from the one file button, then this one for a Start with
         // nothing chosen.
         ASSERT_EQ(t.Boxes().size(), 2u);
         EXPECT_EQ(t.Boxes().back(), QString("No source file has been specified"));
     },
     "EditFilename",
     nullptr},
    {"Compare",
     kCompare,
     {"ButtonFile1", "ButtonFile2"},
     "",
     [](TWindowsTest& t) { t.Choose(FormCompare, "ButtonFile1", t.MakeFile("a.bin", PatternBytes(10))); },
     [](TWindowsTest& t) {
         EXPECT_EQ(FormCompare->EditFile1->Text(), FileNameToQt(t.Dir / "a.bin"));
         EXPECT_TRUE(FormCompare->EditFile2->Text().isEmpty());
         // The refused name did not mark file 2 as chosen. File 1 keeps its earlier choice.
         EXPECT_TRUE(FormCompare->File1Chosen);
         EXPECT_FALSE(FormCompare->File2Chosen);
     },
     "EditFile1",
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Windows, TLongNameTest, testing::ValuesIn(kLongNames),
                         testsupport::NamedBy([](const TLongNameCase& c) { return std::string(c.Name); }));

}  // namespace
