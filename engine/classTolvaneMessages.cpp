/*
 * Fills the engine's text catalogue with its fixed English defaults. The constructor runs
 * LoadDefaults, so every text is set as soon as the catalogue exists. The engine builds this
 * object after all its other parts. LoadDefaults assigns each field once, in declaration order,
 * through one helper lambda. A field added to the header stays empty unless a line for it is added
 * here.
 */
#include "engine/classTolvaneMessages.h"

#include "rtl/SysUtils.h"

// Because the engine builds this last, the operations and utilities cannot reach these texts
// through GetMessages from their constructors.
TTolvaneMessages::TTolvaneMessages()
{
    // Nothing else fills the texts, so without this call every field would start empty.
    LoadDefaults();
}

// Can be called again at any time to put back every default, overwriting any text changed since.
// Nothing is cleared first; each assignment simply replaces the old value.
void TTolvaneMessages::LoadDefaults()
{
    // Each text holds at most 255 characters; a longer default is cut.
    auto set = [](std::string& field, const char* text) { field = rtl::ShortString(text); };
    set(sStart, "&Start");
    set(sRunning, "Running");
    set(sClose, "&Close");
    set(sNotEnoughDriveSpace, "Not enough drive space for output file");
    set(sInvalidSplitFileSize, "Invalid split file size");
    set(sSelectUnitsFirst, "Please select the split file size units first.");
    set(sNoSourceFile, "No source file has been specified");
    set(sWorking, "Working...");
    set(sPaused, "Paused");
    set(sPause, "Pause");
    set(sResume, "Resume");
    set(sReady, "Ready");
    set(sSplittingCompleted, "Splitting completed");
    set(sFileSplitter, "File Splitter");
    set(sSplitFileSizeKb, "Split file size (Kb)");
    set(sFileToSplit, "File to split");
    set(sSplit, "&Split");
    set(sJoin, "&Join");
    set(sChecksum, "Checksum");
    set(sCompare, "&Compare");
    set(sAbout, "&About");
    set(sHelp, "&Help");
    set(sExit, "E&xit");
    set(sUnknown, "unknown");
    set(sFileNameCaption, "FileName");
    set(sChecksumButton, "Chec&ksum");
    set(sChecksumReady, "Checksum ready");
    set(sHelpTitle, "Tolvane help");
    set(sProductTitle, "Tolvane");
    set(sFileCompare, "File Compare");
    set(sFile1, "File1");
    set(sFile2, "File2");
    set(sUnequalLength, "Files have unequal length");
    set(sFilesEqual, "Files are equal");
    set(sNotEqualAtPosition, "Files are not equal at position h");
    set(sFilesUnknown, "One or more files are unknown");
    set(sHelpFileMissing,
        "The required helpfile: help.txt, is not found,\r"
        "therefore no help for this program will be available");
    set(sHelpFileName, "help.txt");
    set(sCreditsOld16,
        "Tolvane\\12Version 1.5\\12Freeware\\12for Windows 3.1/3.11\\12Written by the Quillory file tools team\\121996\\12Marrowby\\12Kingdom of Ostrelan\\12http://old.quillory.example/\\12http://files.quillory.example/tolvane/\\12Comments, ideas and postcards are always welcome at the addresses above");
    set(sCreditsOld32,
        "Tolvane\\12Version 1.5\\12Freeware\\12for Windows 95\\12Written by the Quillory file tools team\\121996\\12Marrowby\\12Kingdom of Ostrelan\\12http://old.quillory.example/\\12http://files.quillory.example/tolvane/\\12Comments, ideas and postcards are always welcome at the addresses above");
    set(sDestinationFull, "Destination drive full or not ready");
    set(sSpecifyJoinFiles, "You must specify which files to join");
    set(sJoiningCompleted, "Joining Completed");
    set(sInvalidSourceName, "invalid split sourcefile name");
    set(sSelectNewFile, "select a new file");
    set(sJoinedSuffix, ".JOINED");
    set(sExtYYY, ".YYY");
    set(sExtZZZ, ".ZZZ");
    set(sExtXXX, ".XXX");
    set(sFilesToJoin, "Files to join");
    set(sFileToRestore, "File to restore");
    set(sFileJoiner, "File Joiner");
    set(sOperationCancelled, "Operation cancelled");
    set(sSplitSizeTooLarge, "Split file size is too large");
    set(sEditionOld16, "Tolvane 1.5 for Windows 3.1/3.11");
    set(sEditionOld32, "Tolvane 1.5 for Windows 95");
    set(sTitleFont, "Times New Roman");
    set(sDefaultFont, "MS Sans Serif");
}
