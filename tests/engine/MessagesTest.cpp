/*
 * Checks the default texts of TTolvaneMessages through a table of member pointers, each row
 * pairing a field with its name for failure messages and its expected default, or nullptr for the
 * two credits texts. The table is fixed at 58 rows by a static_assert and rejects duplicate fields
 * pairwise, so a new catalogue text needs a new row. The remaining tests pin exact lengths and the
 * positions of separator characters in the texts whose layout matters.
 */
#include "engine/classTolvaneMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using TField = std::string TTolvaneMessages::*;

// One row of the catalogue table.
struct TText {
    // Pointer to the std::string member the row describes, read as m.*Field.
    TField Field;
    const char* Name;
    const char* Default;  // nullptr: a credits text, whose wording is free
};

// Builds a row from a member name: the member pointer, the name stringized for failure messages,
// and the expected default.
#define TEXT(f, t)                  \
    TText                           \
    {                               \
        &TTolvaneMessages::f, #f, t \
    }

// Every text of the catalogue, in its order, with its default.
const TText kTexts[] = {
    TEXT(sStart, "&Start"),
    TEXT(sRunning, "Running"),
    TEXT(sClose, "&Close"),
    TEXT(sNotEnoughDriveSpace, "Not enough drive space for output file"),
    TEXT(sInvalidSplitFileSize, "Invalid split file size"),
    TEXT(sSelectUnitsFirst, "Please select the split file size units first."),
    TEXT(sNoSourceFile, "No source file has been specified"),
    TEXT(sWorking, "Working..."),
    TEXT(sPaused, "Paused"),
    TEXT(sPause, "Pause"),
    TEXT(sResume, "Resume"),
    TEXT(sReady, "Ready"),
    TEXT(sSplittingCompleted, "Splitting completed"),
    TEXT(sFileSplitter, "File Splitter"),
    TEXT(sSplitFileSizeKb, "Split file size (Kb)"),
    TEXT(sFileToSplit, "File to split"),
    TEXT(sSplit, "&Split"),
    TEXT(sJoin, "&Join"),
    TEXT(sChecksum, "Checksum"),
    TEXT(sCompare, "&Compare"),
    TEXT(sAbout, "&About"),
    TEXT(sHelp, "&Help"),
    TEXT(sExit, "E&xit"),
    TEXT(sUnknown, "unknown"),
    TEXT(sFileNameCaption, "FileName"),
    TEXT(sChecksumButton, "Chec&ksum"),
    TEXT(sChecksumReady, "Checksum ready"),
    TEXT(sHelpTitle, "Tolvane help"),
    TEXT(sProductTitle, "Tolvane"),
    TEXT(sFileCompare, "File Compare"),
    TEXT(sFile1, "File1"),
    TEXT(sFile2, "File2"),
    TEXT(sUnequalLength, "Files have unequal length"),
    TEXT(sFilesEqual, "Files are equal"),
    TEXT(sNotEqualAtPosition, "Files are not equal at position h"),
    TEXT(sFilesUnknown, "One or more files are unknown"),
    TEXT(sHelpFileMissing,
         "The required helpfile: help.txt, is not found,\r"
         "therefore no help for this program will be available"),
    TEXT(sHelpFileName, "help.txt"),
    TEXT(sCreditsOld16, nullptr),
    TEXT(sCreditsOld32, nullptr),
    TEXT(sDestinationFull, "Destination drive full or not ready"),
    TEXT(sSpecifyJoinFiles, "You must specify which files to join"),
    TEXT(sJoiningCompleted, "Joining Completed"),
    TEXT(sInvalidSourceName, "invalid split sourcefile name"),
    TEXT(sSelectNewFile, "select a new file"),
    TEXT(sJoinedSuffix, ".JOINED"),
    TEXT(sExtYYY, ".YYY"),
    TEXT(sExtZZZ, ".ZZZ"),
    TEXT(sExtXXX, ".XXX"),
    TEXT(sFilesToJoin, "Files to join"),
    TEXT(sFileToRestore, "File to restore"),
    TEXT(sFileJoiner, "File Joiner"),
    TEXT(sOperationCancelled, "Operation cancelled"),
    TEXT(sSplitSizeTooLarge, "Split file size is too large"),
    TEXT(sEditionOld16, "Tolvane 1.5 for Windows 3.1/3.11"),
    TEXT(sEditionOld32, "Tolvane 1.5 for Windows 95"),
    TEXT(sTitleFont, "Times New Roman"),
    TEXT(sDefaultFont, "MS Sans Serif"),
};
// A catalogue text added without a row fails to compile here until both the table and the count
// change.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == 58);

}  // namespace

// Read or not, each text holds its default from the catalogue's creation.
TEST(MessageCatalogue, HoldsItsDefaultTexts)
{
    // The table names each of the 58 once.
    for (const TText& a : kTexts)
        for (const TText& b : kTexts)
            EXPECT_TRUE(&a == &b || a.Field != b.Field) << a.Name << " twice";
    // A freshly constructed catalogue, checked before any other use.
    TTolvaneMessages m;
    for (const TText& t : kTexts) {
        // Credits rows carry nullptr and are skipped here; their layout is checked by
        // CreditsFillTheWholeFieldWithLinesSeparatedByBackslashOneTwo.
        if (t.Default) {
            // The row's name is streamed, so a failing comparison says which text differs.
            EXPECT_EQ(m.*t.Field, t.Default) << t.Name;
        }
    }
}

TEST(MessageCatalogue, NoTextExceeds255Characters)
{
    TTolvaneMessages m;
    for (const TText& t : kTexts) {
        // Covers the credits texts too, which the default check skips: every field must have
        // content.
        EXPECT_FALSE((m.*t.Field).empty()) << t.Name;
        // 255 is the largest length allowed, and the length the credits texts fill exactly.
        EXPECT_LE((m.*t.Field).size(), 255u) << t.Name;
    }
}

TEST(MessageCatalogue, PositionTextEndsInHWithNothingAfterIt)
{
    TTolvaneMessages m;
    // 33 characters with the 'h' last: nothing, not even a space, may follow it.
    EXPECT_EQ(m.sNotEqualAtPosition.size(), 33u);
    // Appending an eight-digit hexadecimal position right after the 'h' gives the whole message.
    EXPECT_EQ(m.sNotEqualAtPosition + "0000ABCD", "Files are not equal at position h0000ABCD");
}

TEST(MessageCatalogue, HelpTextHasOneCarriageReturnBetweenItsSentences)
{
    TTolvaneMessages m;
    const std::string& s = m.sHelpFileMissing;
    // 99 = 46 characters of the first sentence, one carriage return and 52 of the second.
    EXPECT_EQ(s.size(), 99u);
    // Only one control character of any kind, so no line feed goes with the carriage return.
    EXPECT_EQ(std::count_if(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }), 1);
    // ASSERT, since the substr checks below depend on this position.
    ASSERT_EQ(s.find('\r'), 46u);
    EXPECT_EQ(s.substr(0, 46), "The required helpfile: help.txt, is not found,");
    EXPECT_EQ(s.substr(47), "therefore no help for this program will be available");
}

TEST(MessageCatalogue, CreditsFillTheWholeFieldWithLinesSeparatedByBackslashOneTwo)
{
    TTolvaneMessages m;
    // Both credits texts are held to the same rules.
    for (const std::string* s : {&m.sCreditsOld16, &m.sCreditsOld32}) {
        // Exactly 255 characters, the full limit NoTextExceeds255Characters allows.
        EXPECT_EQ(s->size(), 255u);
        // rfind from position 0 checks only for a prefix; "\\12" in the literal is a backslash
        // followed by the digits 1 and 2, not a control character.
        EXPECT_EQ(s->rfind("Tolvane\\12", 0), 0u) << *s;
        // The same separator also stands on both sides of a line in the middle.
        EXPECT_NE(s->find("\\12Freeware\\12"), std::string::npos) << *s;
    }
    // The two editions' credits must differ.
    EXPECT_NE(m.sCreditsOld16, m.sCreditsOld32);
}
