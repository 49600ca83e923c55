#pragma once
// The checksum operation: the MD5 digest of a file as upper-case hexadecimal text.

#include "engine/classTolvaneBase.h"

#include <memory>
#include <string>

class TDG_md5;

class TTolvaneChecksum : public TTolvaneBase {
public:
    explicit TTolvaneChecksum(TTolvane* owner);
    ~TTolvaneChecksum() override;

    // Hashes FileName in blocks of BufferSize bytes, reporting progress before
    // each block; leaves the digest (or the cancelled text) in ChecksumText.
    void Execute();

    std::string FileName;      // the file to hash
    std::string ChecksumText;  // result of the last run; empty unless it succeeded or was cancelled
    std::unique_ptr<TDG_md5> Hash;
};
