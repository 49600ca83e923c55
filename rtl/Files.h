#pragma once
// Untyped files of raw bytes with an I/O check on every call.

#include "rtl/SysUtils.h"

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rtl {

// A seam through which tests make file calls fail. Each hook returns 0 to let
// the call go on, or an errno value that the call then fails with.
class TFileFaults {
public:
    virtual ~TFileFaults() = default;
    virtual int Open(const std::string& /*name*/, bool /*forWriting*/) { return 0; }
    virtual int Read(const std::string& /*name*/) { return 0; }
    // May also lower Count to make a short write.
    virtual int Write(const std::string& /*name*/, std::int64_t& /*count*/) { return 0; }
    virtual int Close(const std::string& /*name*/) { return 0; }
};

// The buffer size that makes large files cost few system calls.
inline constexpr std::size_t LargeIOBuffer = std::size_t(1) << 17;

// Installs the fault hooks (nullptr removes them); returns the previous ones.
TFileFaults* SetFileFaults(TFileFaults* faults);

// What TUntypedFile::Reset(Name) would open, learnt without opening it.
// False when no entry has that name; else Size and Id of the file it refers
// to, links followed. Raises as Reset would for a link that leads nowhere, a
// FIFO or a socket (with the name) and a file this process may not read, and
// EInOutError(ioIsDirectory) for a folder. The fault hooks see it as an
// opening for reading.
// Reader is who asks, its effective user read once for a whole set of names.
struct TReader {
    uid_t EffectiveUid = ::geteuid();
};
bool StatForReading(const std::string& name, std::int64_t& size, TFileId& id, const TReader& reader = {});

// An untyped file: opened for reading only or created for writing, read and
// written in blocks with the count of bytes done. A write that meets a full
// drive gives a short count; every other failure raises EInOutError, and so
// does a Close that can't write what is gathered. The destructor closes what
// is still open and ignores errors.
//
// With a buffer set, reads are served from one large read ahead and writes
// are gathered into large writes, so small blocks cost no system call each.
// The fault hooks still see every block call.
class TUntypedFile {
public:
    TUntypedFile() = default;
    ~TUntypedFile();
    TUntypedFile(const TUntypedFile&) = delete;
    TUntypedFile& operator=(const TUntypedFile&) = delete;

    // No open waits: a FIFO or a socket is refused with "Not a regular
    // file: " and its name; a device is opened as a file is.
    // Opens an existing file for reading only.
    void Reset(const std::string& name);
    // Creates the file for writing, truncating an existing one.
    void Rewrite(const std::string& name);
    // Creates Name as a new file for writing, never opening an entry that is
    // already there (a link, dangling or not, included); false when the name
    // is taken.
    bool CreateNew(const std::string& name);
    // Reads up to Count bytes; returns the count read (0 at the end).
    std::int64_t BlockRead(void* buffer, std::int64_t count);
    // Writes Count bytes; returns the count written, which can be less when
    // the device is full. Gathering, a call counts what it gathered; the call
    // whose flush meets a full drive counts only its bytes that reached the
    // file, and the bytes of earlier calls that the device refused stay
    // gathered ahead of any later byte, so no byte is ever skipped.
    std::int64_t BlockWrite(const void* buffer, std::int64_t count);
    // Moves up to Count bytes from Source, open for reading, to the end of
    // this file, open for writing, as Source.BlockRead and then BlockWrite of
    // the count read would, with the same fault hooks; sets NumRead and
    // NumWritten as those two calls would return them, NumWritten being what
    // reached the file. The bytes go from file to file inside the kernel, or
    // through memory between file systems that can't, a large stretch ahead
    // at a time. When a call writes less than it read, whatever was moved
    // ahead is taken back and Source stands after the last byte written, so
    // the file holds exactly what the calls counted and a later call would go
    // on with the first byte not written.
    void CopyFrom(TUntypedFile& source, std::int64_t count, std::int64_t& numRead, std::int64_t& numWritten);
    // Gathers reads and writes in a buffer of Bytes (0: none). Kept across
    // later opens, so it is allocated once.
    void SetBufferSize(std::size_t bytes);
    // Writes what is gathered. False when the device took less (a full
    // drive); what it did not take stays gathered, to be written first.
    bool Flush();
    // Bytes that the calls put into the file since it was opened, gathered
    // bytes not counted; still known after Close, until the next open.
    std::int64_t BytesWritten() const { return FWritten; }
    // Device and inode of the open file.
    TFileId FileId() const;
    // Size of the open file in bytes.
    std::int64_t FileSize();
    // Writes what is gathered and closes; raises on any failure, a full drive
    // included.
    void Close();

    bool IsOpen() const { return FHandle >= 0; }
    const std::string& Name() const { return FName; }

private:
    // False only when a new file was asked for and the name is taken.
    bool Open(const std::string& name, bool forWriting, bool createNew = false);
    std::int64_t ReadDirect(void* buffer, std::int64_t count);
    // Moves up to Count more bytes from Source ahead; false on a full drive.
    bool CopyAhead(TUntypedFile& source, std::int64_t count);
    enum class TKernelCopy { Done, DriveFull, Unsupported };
    // Inside the kernel, Want bytes asked for at a time, until Count are
    // ahead or Source has ended; Unsupported where the file systems can't.
    TKernelCopy KernelCopyAhead(TUntypedFile& source, std::int64_t count, std::int64_t want);
    // Through memory until Want bytes are ahead or Source has ended; false on
    // a full drive.
    bool MemoryCopyAhead(TUntypedFile& source, std::int64_t want);
    // Bytes Source holds past what the calls have taken from it, up to Count.
    std::int64_t SourceLeft(const TUntypedFile& source, std::int64_t count) const;
    // Takes back what was moved ahead and not yet handed out; with Source
    // given, puts it back after the last byte handed out too, else its
    // position stays where the kernel left it.
    void DropAhead(TUntypedFile* source = nullptr);
    // Writes until Count bytes are done, the device is full or a call fails
    // (Err set); returns the count done.
    std::int64_t WriteDirect(const void* buffer, std::int64_t count, int& err);
    int FHandle = -1;
    bool FWriting = false;
    bool FRegular = false;  // a regular file, whose size says what it holds
    // What a regular file held past its offset by its size at the opening, or
    // -1: a copy that has taken it all needs no further call to learn it ended.
    std::int64_t FUnread = -1;
    void Consumed(std::int64_t bytes);
    std::string FName;
    std::vector<std::uint8_t> FBuffer;
    std::size_t FBufferSize = 0;
    std::size_t FBufferPos = 0;  // reading: next byte to hand out
    std::size_t FBufferEnd = 0;  // reading: bytes held; writing: bytes gathered
    std::int64_t FWritten = 0;   // bytes of the calls that reached the file
    // Copying: bytes moved from FAheadSource into this file ahead of the calls.
    std::int64_t FAhead = 0;
    const TUntypedFile* FAheadSource = nullptr;  // compared only, never used
    std::uint64_t FAheadOpening = 0;
    std::uint64_t FOpening = 0;  // counts this object's opens
};

}  // namespace rtl
