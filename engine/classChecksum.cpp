#include "engine/classChecksum.h"

#include "digest/DGmd5.h"
#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneMessages.h"
#include "engine/classTolvaneUtils.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

#include <cstdint>
#include <exception>
#include <vector>

TTolvaneChecksum::TTolvaneChecksum(TTolvane* owner) : TTolvaneBase(owner)
{
    BufferSize = 1024;
    Buffer.resize(static_cast<std::size_t>(BufferSize));
    Hash = std::make_unique<TDG_md5>(nullptr);
}

// Here, where TDG_md5 is complete.
TTolvaneChecksum::~TTolvaneChecksum() = default;

void TTolvaneChecksum::Execute()
{
    TTolvane::TRunGuard guard(*Owner);
    Owner->Cancelled = false;
    ChecksumText.clear();
    // 64 bits, so the fraction stays right for files beyond 2 TiB.
    std::int64_t blocksDone = 0;

    Hash->Init();
    rtl::CheckNameLength(FileName);
    const std::int64_t size = TTolvaneUtils::GetFileSize(FileName);
    if (size == 0)
        throw rtl::Exception("Input file is empty");

    rtl::TUntypedFile input;
    input.SetBufferSize(rtl::LargeIOBuffer);
    input.Reset(FileName);

    // The text is kept aside until the file has closed cleanly: a run that
    // raises leaves no result behind.
    std::string text;
    try {
        while (!Owner->Cancelled) {
            Owner->DoProgress("", static_cast<long double>(blocksDone * BufferSize) / static_cast<long double>(size));
            const std::int64_t n = input.BlockRead(Buffer.data(), BufferSize);
            Hash->Update(Buffer.data(), static_cast<std::uint32_t>(n));
            ++blocksDone;
            if (n != BufferSize)
                break;
        }

        std::vector<std::uint8_t> digest(static_cast<std::size_t>(Hash->HashSize() / 8));
        Hash->Final(digest.data());
        if (Owner->Cancelled) {
            text = rtl::ShortString("*** " + GetMessages()->sOperationCancelled + " ***");
        } else {
            static const char hex[] = "0123456789ABCDEF";
            for (std::uint8_t b : digest) {
                text += hex[b >> 4];
                text += hex[b & 15];
            }
        }
        input.Close();
    } catch (...) {
        // The hash never keeps file data past the run. A file still open is
        // closed by its destructor, which raises nothing, so the first
        // failure is the one reported.
        Hash->Wipe();
        throw;
    }
    Hash->Wipe();
    ChecksumText = text;
}
