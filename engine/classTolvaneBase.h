#pragma once
// Common base of the operations and the utilities: block buffer, engine, block size.

#include <cstdint>
#include <vector>

class TTolvane;
class TTolvaneMessages;

class TTolvaneBase {
public:
    explicit TTolvaneBase(TTolvane* owner);
    virtual ~TTolvaneBase() = default;
    TTolvaneBase(const TTolvaneBase&) = delete;
    TTolvaneBase& operator=(const TTolvaneBase&) = delete;

    TTolvaneMessages* GetMessages() const;

    std::vector<std::uint8_t> Buffer;
    TTolvane* Owner;
    std::int32_t BufferSize;
};
