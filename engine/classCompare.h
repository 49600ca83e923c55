#pragma once
// The compare operation: tells whether two files differ in size, are equal,
// or where they first differ.

#include "engine/classTolvaneBase.h"

#include <cstdint>
#include <string>
#include <vector>

class TCompare : public TTolvaneBase {
public:
    explicit TCompare(TTolvane* owner);

    void Execute();
    // Compares the first Count bytes of Buffer and Buffer2; sets Equal and Position.
    void CompareBuffers(std::int32_t Count);
    void ClearBuffers();

    std::vector<std::uint8_t> Buffer2;  // block of the second file
    // Index of the first differing byte in the block, or the count compared.
    std::int32_t Position = 0;
    std::string FileName1;
    std::string FileName2;
    // -2: sizes differ; -1: equal; otherwise the offset of the first difference.
    // Set by every run that returns, a cancelled one from the blocks it read;
    // a run that raises leaves it as it was.
    std::int64_t CompareResult = 0;
    bool Equal = false;
};
