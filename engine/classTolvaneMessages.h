/*
 * Declares one public string per text, read directly by name with no lookup by key. The engine
 * owns the single instance, which the parts reach through GetMessages.
 */
#pragma once
// The catalogue of user-visible texts, filled with fixed English defaults.

#include <string>

class TTolvaneMessages {
public:
    TTolvaneMessages();
    void LoadDefaults();

    std::string sStart;
    std::string sRunning;
    std::string sClose;
    std::string sNotEnoughDriveSpace;
    // Raised by ParseSplitSize when the typed number is outside 1 to 2147483647. Text that does
    // not parse becomes 0 through StrToInt64Def and lands here too.
    std::string sInvalidSplitFileSize;
    std::string sSelectUnitsFirst;
    std::string sNoSourceFile;
    std::string sWorking;
    std::string sPaused;
    std::string sPause;
    std::string sResume;
    std::string sReady;
    std::string sSplittingCompleted;
    std::string sFileSplitter;
    std::string sSplitFileSizeKb;
    std::string sFileToSplit;
    std::string sSplit;
    std::string sJoin;
    std::string sChecksum;
    std::string sCompare;
    std::string sAbout;
    std::string sHelp;
    std::string sExit;
    std::string sUnknown;
    std::string sFileNameCaption;
    std::string sChecksumButton;
    std::string sChecksumReady;
    std::string sHelpTitle;
    std::string sProductTitle;
    std::string sFileCompare;
    std::string sFile1;
    std::string sFile2;
    std::string sUnequalLength;
    std::string sFilesEqual;
    std::string sNotEqualAtPosition;
    std::string sFilesUnknown;
    // Holds a carriage return between its two lines.
    std::string sHelpFileMissing;
    std::string sHelpFileName;
    std::string sCreditsOld16;
    std::string sCreditsOld32;
    std::string sDestinationFull;
    std::string sSpecifyJoinFiles;
    std::string sJoiningCompleted;
    std::string sInvalidSourceName;
    std::string sSelectNewFile;
    std::string sJoinedSuffix;
    std::string sExtYYY;
    std::string sExtZZZ;
    std::string sExtXXX;
    std::string sFilesToJoin;
    std::string sFileToRestore;
    std::string sFileJoiner;
    std::string sOperationCancelled;
    // Raised by ParseSplitSize when the size converted to kilobytes passes 2147483647; for
    // example, 2048 in gigabytes gives 2147483648.
    std::string sSplitSizeTooLarge;
    std::string sEditionOld16;
    std::string sEditionOld32;
    std::string sTitleFont;
    std::string sDefaultFont;
};
