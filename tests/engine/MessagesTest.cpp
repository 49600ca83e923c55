#include "engine/classTolvaneMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Field = std::string TTolvaneMessages::*;

struct TText {
    Field field;
    const char* name;
    const char* text;
};

#define TEXT(f, t)                  \
    TText                           \
    {                               \
        &TTolvaneMessages::f, #f, t \
    }

}  // namespace

// The texts that windows and operations show or raise, and a few that nothing reads.
TEST(MessageCatalogue, HoldsItsDefaultTexts)
{
    const TText texts[] = {
        TEXT(sNotEnoughDriveSpace, "Not enough drive space for output file"),
        TEXT(sInvalidSplitFileSize, "Invalid split file size"),
        TEXT(sSelectUnitsFirst, "Please select the split file size units first."),
        TEXT(sNoSourceFile, "No source file has been specified"),
        TEXT(sWorking, "Working..."),
        TEXT(sPaused, "Paused"),
        TEXT(sPause, "Pause"),
        TEXT(sResume, "Resume"),
        TEXT(sSplittingCompleted, "Splitting completed"),
        TEXT(sUnknown, "unknown"),
        TEXT(sChecksumReady, "Checksum ready"),
        TEXT(sUnequalLength, "Files have unequal length"),
        TEXT(sFilesEqual, "Files are equal"),
        TEXT(sNotEqualAtPosition, "Files are not equal at position h"),
        TEXT(sFilesUnknown, "One or more files are unknown"),
        TEXT(sDestinationFull, "Destination drive full or not ready"),
        TEXT(sJoiningCompleted, "Joining Completed"),
        TEXT(sJoinedSuffix, ".JOINED"),
        TEXT(sOperationCancelled, "Operation cancelled"),
        TEXT(sSplitSizeTooLarge, "Split file size is too large"),
        TEXT(sStart, "&Start"),
        TEXT(sExit, "E&xit"),
        TEXT(sTitleFont, "Times New Roman"),
        TEXT(sEditionOld32, "Tolvane 1.5 for Windows 95"),
    };
    TTolvaneMessages m;
    for (const TText& t : texts)
        EXPECT_EQ(m.*t.field, t.text) << t.name;
}

TEST(MessageCatalogue, NoTextExceeds255Characters)
{
    const Field all[] = {
        &TTolvaneMessages::sStart,
        &TTolvaneMessages::sRunning,
        &TTolvaneMessages::sClose,
        &TTolvaneMessages::sNotEnoughDriveSpace,
        &TTolvaneMessages::sInvalidSplitFileSize,
        &TTolvaneMessages::sSelectUnitsFirst,
        &TTolvaneMessages::sNoSourceFile,
        &TTolvaneMessages::sWorking,
        &TTolvaneMessages::sPaused,
        &TTolvaneMessages::sPause,
        &TTolvaneMessages::sResume,
        &TTolvaneMessages::sReady,
        &TTolvaneMessages::sSplittingCompleted,
        &TTolvaneMessages::sFileSplitter,
        &TTolvaneMessages::sSplitFileSizeKb,
        &TTolvaneMessages::sFileToSplit,
        &TTolvaneMessages::sSplit,
        &TTolvaneMessages::sJoin,
        &TTolvaneMessages::sChecksum,
        &TTolvaneMessages::sCompare,
        &TTolvaneMessages::sAbout,
        &TTolvaneMessages::sHelp,
        &TTolvaneMessages::sExit,
        &TTolvaneMessages::sUnknown,
        &TTolvaneMessages::sFileNameCaption,
        &TTolvaneMessages::sChecksumButton,
        &TTolvaneMessages::sChecksumReady,
        &TTolvaneMessages::sHelpTitle,
        &TTolvaneMessages::sProductTitle,
        &TTolvaneMessages::sFileCompare,
        &TTolvaneMessages::sFile1,
        &TTolvaneMessages::sFile2,
        &TTolvaneMessages::sUnequalLength,
        &TTolvaneMessages::sFilesEqual,
        &TTolvaneMessages::sNotEqualAtPosition,
        &TTolvaneMessages::sFilesUnknown,
        &TTolvaneMessages::sHelpFileMissing,
        &TTolvaneMessages::sHelpFileName,
        &TTolvaneMessages::sCreditsOld16,
        &TTolvaneMessages::sCreditsOld32,
        &TTolvaneMessages::sDestinationFull,
        &TTolvaneMessages::sSpecifyJoinFiles,
        &TTolvaneMessages::sJoiningCompleted,
        &TTolvaneMessages::sInvalidSourceName,
        &TTolvaneMessages::sSelectNewFile,
        &TTolvaneMessages::sJoinedSuffix,
        &TTolvaneMessages::sExtYYY,
        &TTolvaneMessages::sExtZZZ,
        &TTolvaneMessages::sExtXXX,
        &TTolvaneMessages::sFilesToJoin,
        &TTolvaneMessages::sFileToRestore,
        &TTolvaneMessages::sFileJoiner,
        &TTolvaneMessages::sOperationCancelled,
        &TTolvaneMessages::sSplitSizeTooLarge,
        &TTolvaneMessages::sEditionOld16,
        &TTolvaneMessages::sEditionOld32,
        &TTolvaneMessages::sTitleFont,
        &TTolvaneMessages::sDefaultFont,
    };
    static_assert(sizeof(all) / sizeof(all[0]) == 58);
    TTolvaneMessages m;
    for (Field f : all) {
        EXPECT_FALSE((m.*f).empty());
        EXPECT_LE((m.*f).size(), 255u) << m.*f;
    }
}

TEST(MessageCatalogue, PositionTextEndsInHWithNothingAfterIt)
{
    TTolvaneMessages m;
    EXPECT_EQ(m.sNotEqualAtPosition.size(), 33u);
    EXPECT_EQ(m.sNotEqualAtPosition + "0000ABCD", "Files are not equal at position h0000ABCD");
}

TEST(MessageCatalogue, HelpTextHasOneCarriageReturnBetweenItsSentences)
{
    TTolvaneMessages m;
    const std::string& s = m.sHelpFileMissing;
    EXPECT_EQ(s.size(), 99u);
    EXPECT_EQ(std::count_if(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }), 1);
    ASSERT_EQ(s.find('\r'), 46u);
    EXPECT_EQ(s.substr(0, 46), "The required helpfile: help.txt, is not found,");
    EXPECT_EQ(s.substr(47), "therefore no help for this program will be available");
}

TEST(MessageCatalogue, CreditsFillTheWholeFieldWithLinesSeparatedByBackslashOneTwo)
{
    TTolvaneMessages m;
    for (const std::string* s : {&m.sCreditsOld16, &m.sCreditsOld32}) {
        EXPECT_EQ(s->size(), 255u);
        EXPECT_EQ(s->rfind("Tolvane\\12", 0), 0u) << *s;
        EXPECT_NE(s->find("\\12Freeware\\12"), std::string::npos) << *s;
    }
    EXPECT_NE(m.sCreditsOld16, m.sCreditsOld32);
}
