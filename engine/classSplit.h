#pragma once
// The split operation: cuts a file into numbered pieces of SplitSize kilobytes.

#include "engine/classTolvaneBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rtl {
class TUntypedFile;
}

// What a run decides before it changes anything, and the owner of the piece
// being written; both live in classSplit.cpp.
struct TSplitPlan;
class TSplitPieces;

class TSplit : public TTolvaneBase {
public:
    explicit TSplit(TTolvane* owner);

    // Decides every name and refusal, clears the old pieces, copies, finishes.
    void Execute();
    std::string GetPieceName(std::int32_t N) const;
    std::string GetOutputBase() const;
    bool FileNameEmpty() const;
    void CheckSplitSize() const;

    std::vector<std::string> CreatedFiles;  // pieces created by the current or last run
    std::int64_t SplitSize = 0;             // piece size in kilobytes
    std::string FileName;                   // the input
    std::string OutputDir;                  // empty: next to the input

private:
    // Takes the settings, checks the input and every name the run will clear
    // or write; raises before anything on disk has changed.
    TSplitPlan Decide() const;
    // Deletes the pieces of an earlier split that bear the names this run
    // will use, and the old pieces that would follow its set up to the first
    // gap, as Decide found them.
    void DeleteOldPieces(const TSplitPlan& plan) const;
    void Copy(const TSplitPlan& plan, rtl::TUntypedFile& input, TSplitPieces& pieces);
    // Closes both files and removes what a run must not leave; a close
    // failure is raised unless Failing (another exception is passing).
    void Finish(rtl::TUntypedFile& input, TSplitPieces& pieces, bool failing) const;
};
