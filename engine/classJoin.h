#pragma once
// The join operation: rebuilds a file from its numbered pieces.

#include "engine/classTolvaneBase.h"

#include <cstdint>
#include <string>

class TJoin : public TTolvaneBase {
public:
    explicit TJoin(TTolvane* owner);

    void Execute();
    // Sum of the sizes of pieces 1, 2, ... up to the first missing number,
    // measured without opening them.
    std::int64_t GetTotalSize() const;
    // The chosen piece without its last extension.
    std::string GetBaseName() const;
    std::string GetPieceName(std::int32_t N) const;
    bool PieceExists(std::int32_t N) const;
    bool FileNameEmpty() const;
    // The base name, moved into OutputDir when that folder exists.
    std::string GetOutputName() const;
    std::string GetJoinedName() const;
    bool OutputExists() const;
    // The name a run writes: the joined name when the output name is taken.
    std::string GetOutputFileName() const;

    std::string FileName;   // the chosen piece, any piece of the set
    std::string OutputDir;  // empty: next to the pieces
};
