#pragma once
// The split operation: cuts a file into numbered pieces of SplitSize kilobytes.

#include "engine/classTolvaneBase.h"

#include <cstdint>
#include <string>
#include <vector>

class TSplit : public TTolvaneBase {
public:
    explicit TSplit(TTolvane* owner);

    void Execute();
    std::string GetPieceName(std::int32_t N) const;
    std::string GetOutputBase() const;
    bool FileNameEmpty() const;
    void CheckSplitSize() const;
    // Deletes the pieces of an earlier split up to the first gap; raises when
    // one that is not a folder stays.
    void DeleteOldPieces() const;

    std::vector<std::string> CreatedFiles;  // pieces created by the current or last run
    std::int64_t SplitSize = 0;             // piece size in kilobytes
    std::string FileName;                   // the input
    std::string OutputDir;                  // empty: next to the input

private:
    // Deletes the entries named like pieces of Base: every one up to Through,
    // then on up to the first number without one. Folders stay; any other
    // entry that stays raises.
    static void DeletePiecesOf(const std::string& base, std::int32_t through);
};
