#pragma once
// A memory stream that records what it was asked to read and write.

#include "rtl/Classes.h"
#include "tests/support/TestFiles.h"

#include <cstdint>
#include <vector>

namespace testsupport {

class TCountingStream : public rtl::TStream {
public:
    TCountingStream() = default;
    explicit TCountingStream(const testsupport::TBytes& data)
    {
        FData.Write(data.data(), static_cast<std::int64_t>(data.size()));
        FData.SetPosition(0);
    }
    std::int64_t Read(void* buffer, std::int64_t count) override
    {
        Asked.push_back(count);
        const std::int64_t n = FData.Read(buffer, count);
        Given.push_back(n);
        return n;
    }
    std::int64_t Write(const void* buffer, std::int64_t count) override
    {
        Written.push_back(count);
        return FData.Write(buffer, count);
    }
    std::int64_t Seek(std::int64_t offset, int origin) override { return FData.Seek(offset, origin); }
    const std::vector<std::uint8_t>& Data() const { return FData.Data(); }

    std::vector<std::int64_t> Asked;    // counts asked of Read
    std::vector<std::int64_t> Given;    // counts Read gave back
    std::vector<std::int64_t> Written;  // counts passed to Write

private:
    rtl::TMemoryStream FData;
};

}  // namespace testsupport
