#include "engine/classCompare.h"

#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneUtils.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <cstring>

TCompare::TCompare(TTolvane* owner) : TTolvaneBase(owner)
{
    BufferSize = 16384;
    Buffer.resize(static_cast<std::size_t>(BufferSize));
    Buffer2.resize(static_cast<std::size_t>(BufferSize));
}

void TCompare::ClearBuffers()
{
    std::fill(Buffer.begin(), Buffer.end(), 0);
    std::fill(Buffer2.begin(), Buffer2.end(), 0);
}

void TCompare::CompareBuffers(std::int32_t Count)
{
    if (BufferSize < Count) {
        Equal = false;
        return;
    }
    Equal = true;
    Position = 0;
    if (Count <= 0)
        return;
    const std::uint8_t* a = Buffer.data();
    const std::uint8_t* b = Buffer2.data();
    // Equal blocks are the common case: settle them in one pass and look for
    // the first differing byte only in a block that has one.
    if (std::memcmp(a, b, static_cast<std::size_t>(Count)) == 0) {
        Position = Count;
        return;
    }
    Position = static_cast<std::int32_t>(std::mismatch(a, a + Count, b).first - a);
    Equal = false;
}

void TCompare::Execute()
{
    TTolvane::TRunGuard guard(*Owner);
    Owner->Cancelled = false;

    rtl::CheckNameLength(FileName1);
    rtl::CheckNameLength(FileName2);
    const std::int64_t size1 = TTolvaneUtils::GetFileSize(FileName1);
    const std::int64_t size2 = TTolvaneUtils::GetFileSize(FileName2);

    // An exception closes whatever is open through the destructors.
    rtl::TUntypedFile file1;
    rtl::TUntypedFile file2;
    file1.SetBufferSize(rtl::LargeIOBuffer);
    file2.SetBufferSize(rtl::LargeIOBuffer);
    file1.Reset(FileName1);
    file2.Reset(FileName2);
    ClearBuffers();

    std::int64_t result;
    if (size1 != size2) {
        result = -2;
    } else {
        std::int64_t blockNo = 0;
        for (;;) {
            Owner->DoProgress("", static_cast<long double>(blockNo * BufferSize) / static_cast<long double>(size1));
            const std::int64_t count1 = file1.BlockRead(Buffer.data(), BufferSize);
            const std::int64_t count2 = file2.BlockRead(Buffer2.data(), BufferSize);
            // The sizes were measured before the reads; a file that changed size
            // since then gives reads of different lengths, and the bytes past
            // the shorter one are not the file's. The files differ where the
            // shorter read ended, unless they differ before it.
            CompareBuffers(static_cast<std::int32_t>(std::min(count1, count2)));
            if (Equal && count1 != count2)
                Equal = false;
            ++blockNo;
            if (count1 != BufferSize || !Equal || Owner->Cancelled)
                break;
        }
        result = Equal ? -1 : (blockNo - 1) * BufferSize + Position;
    }

    file1.Close();
    file2.Close();
    CompareResult = result;
}
