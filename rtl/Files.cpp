#include "rtl/Files.h"

#include "rtl/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {
TFileFaults* GFaults = nullptr;

bool DriveFull(int err)
{
    return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

EInOutError IoError(int err, bool writing)
{
    if (err == EIO)
        return EInOutError(writing ? ioDiskWriteError : ioDiskReadError);
    return EInOutError::FromErrno(err);
}
}  // namespace

TFileFaults* SetFileFaults(TFileFaults* faults)
{
    TFileFaults* old = GFaults;
    GFaults = faults;
    return old;
}

TUntypedFile::~TUntypedFile()
{
    if (FHandle < 0)
        return;
    DropAhead();
    // Leaving on an exception: keep what was written so far on disk.
    if (FWriting && FBufferEnd > 0) {
        try {
            Flush();
        } catch (...) {
        }
    }
    ::close(FHandle);
}

void TUntypedFile::SetBufferSize(std::size_t bytes)
{
    FBufferSize = bytes;
}

bool TUntypedFile::Open(const std::string& name, bool forWriting, bool createNew)
{
    if (FHandle >= 0)
        Close();
    if (name.empty())
        throw EInOutError(ioFileNotFound);
    if (GFaults)
        if (int err = GFaults->Open(name, forWriting))
            throw EInOutError::FromErrno(err);
    const int flags = forWriting ? (O_WRONLY | O_CREAT | (createNew ? O_EXCL : O_TRUNC)) : O_RDONLY;
    // Without blocking: opening a FIFO would wait for its other end, and no
    // cancel could reach the run meanwhile.
    int fd;
    do
        fd = ::open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        if (createNew && err == EEXIST)
            return false;
        // A FIFO without a reader or a socket, opened without waiting.
        struct stat st;
        if (err == ENXIO && ::stat(name.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
            throw EInOutError(ioNotRegularFile, name);
        throw EInOutError::FromErrno(err);
    }
    // Refused with the name: a FIFO or socket gives no file's bytes and may
    // block any read. Files and devices are then read and written as they
    // always were, blocking. The kernel ignores the flag on a regular file
    // and a block device, so only a character device costs the two calls
    // that clear it.
    struct stat st;
    int err = ::fstat(fd, &st) == 0 ? 0 : errno;
    const bool stream = err == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    if (err == 0 && S_ISCHR(st.st_mode)) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
            err = errno;
    }
    if (stream || err != 0) {
        ::close(fd);
        if (stream)
            throw EInOutError(ioNotRegularFile, name);
        throw EInOutError::FromErrno(err);
    }
    FHandle = fd;
    ++FOpening;
    FAhead = 0;
    FWritten = 0;
    FWriting = forWriting;
    FRegular = S_ISREG(st.st_mode);
    FUnread = FRegular && !forWriting ? static_cast<std::int64_t>(st.st_size) : -1;
    FName = name;
    FBufferPos = FBufferEnd = 0;
    if (FBuffer.size() != FBufferSize)
        FBuffer.assign(FBufferSize, 0);
    return true;
}

bool StatForReading(const std::string& name, std::int64_t& size, TFileId& id, const TReader& reader)
{
    if (name.empty())
        throw EInOutError(ioFileNotFound);
    struct stat st;
    const bool found = ::stat(name.c_str(), &st) == 0;
    const int err = errno;
    if (!found) {
        struct stat link;
        if (::lstat(name.c_str(), &link) != 0)
            return false;
    }
    if (GFaults)
        if (int fault = GFaults->Open(name, false))
            throw EInOutError::FromErrno(fault);
    if (!found)
        throw EInOutError::FromErrno(err);
    // The owner's read bit decides for the owner, ACL or not; anyone else is
    // asked of the kernel, which knows the groups, ACLs and capabilities.
    const bool ownerMayRead = st.st_uid == reader.EffectiveUid && (st.st_mode & S_IRUSR) != 0;
    if (!ownerMayRead && ::faccessat(AT_FDCWD, name.c_str(), R_OK, AT_EACCESS) != 0)
        throw EInOutError::FromErrno(errno);
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        throw EInOutError(ioNotRegularFile, name);
    if (S_ISDIR(st.st_mode))
        throw EInOutError(ioIsDirectory);
    size = static_cast<std::int64_t>(st.st_size);
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

void TUntypedFile::Reset(const std::string& name)
{
    Open(name, false);
}

void TUntypedFile::Rewrite(const std::string& name)
{
    Open(name, true);
}

bool TUntypedFile::CreateNew(const std::string& name)
{
    return Open(name, true, true);
}

std::int64_t TUntypedFile::ReadDirect(void* buffer, std::int64_t count)
{
    auto* p = static_cast<char*>(buffer);
    std::int64_t done = 0;
    // A regular file gives short counts only at its end; keep reading past
    // interruptions so a block is whole whenever the data is there.
    while (done < count) {
        const ssize_t n = ::read(FHandle, p + done, static_cast<std::size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(errno, false);
        }
        if (n == 0)
            break;
        done += n;
        Consumed(n);
    }
    return done;
}

void TUntypedFile::Consumed(std::int64_t bytes)
{
    if (FUnread >= 0)
        FUnread = std::max<std::int64_t>(0, FUnread - bytes);
}

std::int64_t TUntypedFile::BlockRead(void* buffer, std::int64_t count)
{
    if (FHandle < 0)
        throw EInOutError(ioFileNotOpen);
    if (GFaults)
        if (int err = GFaults->Read(FName))
            throw IoError(err, false);
    if (FBuffer.empty() || FWriting)
        return ReadDirect(buffer, count);
    auto* p = static_cast<std::uint8_t*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        if (FBufferPos == FBufferEnd) {
            FBufferPos = FBufferEnd = 0;
            const std::int64_t n = ReadDirect(FBuffer.data(), static_cast<std::int64_t>(FBuffer.size()));
            if (n == 0)
                break;
            FBufferEnd = static_cast<std::size_t>(n);
        }
        const std::size_t take = std::min(static_cast<std::size_t>(count - done), FBufferEnd - FBufferPos);
        std::memcpy(p + done, FBuffer.data() + FBufferPos, take);
        FBufferPos += take;
        done += static_cast<std::int64_t>(take);
    }
    return done;
}

std::int64_t TUntypedFile::WriteDirect(const void* buffer, std::int64_t count, int& err)
{
    const auto* p = static_cast<const char*>(buffer);
    std::int64_t done = 0;
    err = 0;
    while (done < count) {
        const ssize_t n = ::write(FHandle, p + done, static_cast<std::size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A full device is reported as a short count, as the callers expect.
            if (!DriveFull(errno))
                err = errno;
            break;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

namespace {
// How far a copy runs ahead of the calls: large enough that a system call is
// rare, small enough that a cancelled run has little to take back.
constexpr std::int64_t kCopyAhead = std::int64_t(4) << 20;
}  // namespace

bool TUntypedFile::CopyAhead(TUntypedFile& source, std::int64_t count)
{
    const std::int64_t want = std::max(count, kCopyAhead);
    switch (KernelCopyAhead(source, count, want)) {
    case TKernelCopy::Done: return true;
    case TKernelCopy::DriveFull: return false;
    case TKernelCopy::Unsupported: break;
    }
    return MemoryCopyAhead(source, want);
}

TUntypedFile::TKernelCopy TUntypedFile::KernelCopyAhead(TUntypedFile& source, std::int64_t count, std::int64_t want)
{
    while (FAhead < count) {
        const ssize_t n =
            ::copy_file_range(source.FHandle, nullptr, FHandle, nullptr, static_cast<std::size_t>(want - FAhead), 0);
        if (n > 0) {
            FAhead += n;
            source.Consumed(n);
            // A regular source that has given what its size said has ended
            // as surely as a call that gives nothing would tell.
            if (source.FUnread == 0)
                break;
            continue;
        }
        if (n == 0)
            break;  // the source has ended
        if (errno == EINTR)
            continue;
        if (DriveFull(errno))
            return TKernelCopy::DriveFull;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            return TKernelCopy::Unsupported;
        throw IoError(errno, false);
    }
    return TKernelCopy::Done;
}

bool TUntypedFile::MemoryCopyAhead(TUntypedFile& source, std::int64_t want)
{
    // A whole stretch at once, so the kernel is asked again only once a
    // stretch.
    std::vector<std::uint8_t> bounce(std::size_t(1) << 17);
    while (FAhead < want) {
        const std::int64_t got = source.ReadDirect(bounce.data(), static_cast<std::int64_t>(bounce.size()));
        if (got == 0)
            break;  // the source has ended
        int err;
        const std::int64_t put = WriteDirect(bounce.data(), got, err);
        FAhead += put;
        if (put < got) {
            // What the device did not take is read again by the next
            // stretch, never skipped.
            if (::lseek(source.FHandle, put - got, SEEK_CUR) < 0)
                throw IoError(errno, false);
            source.Consumed(put - got);
            if (err)
                throw IoError(err, true);
            return false;
        }
    }
    return true;
}

std::int64_t TUntypedFile::SourceLeft(const TUntypedFile& source, std::int64_t count) const
{
    // A device's size (0 for most) says nothing of what it still gives: it is
    // taken to hold a whole block more, so a drive that fills is reported.
    if (!source.FRegular)
        return count;
    struct stat st;
    const off_t at = ::lseek(source.FHandle, 0, SEEK_CUR);
    if (at < 0 || ::fstat(source.FHandle, &st) != 0)
        throw IoError(errno, false);
    return std::clamp<std::int64_t>(st.st_size - (at - FAhead), 0, count);
}

void TUntypedFile::DropAhead(TUntypedFile* source)
{
    if (FAhead == 0 || FHandle < 0)
        return;
    const off_t end = ::lseek(FHandle, 0, SEEK_CUR);
    if (end >= FAhead) {
        const off_t logical = end - FAhead;
        if (::ftruncate(FHandle, logical) == 0)
            ::lseek(FHandle, logical, SEEK_SET);
    }
    if (source && source->FHandle >= 0)
        if (::lseek(source->FHandle, -static_cast<off_t>(FAhead), SEEK_CUR) >= 0)
            source->Consumed(-FAhead);
    FAhead = 0;
}

void TUntypedFile::CopyFrom(TUntypedFile& source, std::int64_t count, std::int64_t& numRead, std::int64_t& numWritten)
{
    if (FHandle < 0 || source.FHandle < 0 || !FWriting)
        throw EInOutError(ioFileNotOpen);
    if (FAheadSource != &source || FAheadOpening != source.FOpening) {
        DropAhead();
        FAheadSource = &source;
        FAheadOpening = source.FOpening;
    }
    if (!Flush()) {
        // Gathered bytes that the device refused come first: none of these
        // can reach the file.
        numRead = SourceLeft(source, count);
        numWritten = 0;
        return;
    }
    if (GFaults)
        if (int err = GFaults->Read(source.FName)) {
            DropAhead(&source);
            throw IoError(err, false);
        }
    bool full = false;
    if (FAhead < count) {
        try {
            full = !CopyAhead(source, count);
        } catch (...) {
            DropAhead(&source);
            throw;
        }
    }
    // On a full drive the read is what the source still holds: the calls
    // count as read whatever a read would have given, written or not.
    numRead = full ? SourceLeft(source, count) : std::min(count, FAhead);
    std::int64_t allowed = numRead;
    if (GFaults)
        if (int err = GFaults->Write(FName, allowed)) {
            DropAhead(&source);
            throw IoError(err, true);
        }
    numWritten = std::min({allowed, numRead, FAhead});
    FAhead -= numWritten;
    FWritten += numWritten;
    if (numWritten < numRead)
        DropAhead(&source);
}

bool TUntypedFile::Flush()
{
    if (FHandle < 0)
        throw EInOutError(ioFileNotOpen);
    if (!FWriting || FBufferEnd == 0)
        return true;
    int err;
    const auto gathered = static_cast<std::int64_t>(FBufferEnd);
    const auto taken = static_cast<std::size_t>(WriteDirect(FBuffer.data(), gathered, err));
    FWritten += static_cast<std::int64_t>(taken);
    // What the device did not take stays, to go first when it takes again.
    const std::size_t left = FBufferEnd - taken;
    if (left > 0 && taken > 0)
        std::memmove(FBuffer.data(), FBuffer.data() + taken, left);
    FBufferEnd = left;
    if (err)
        throw IoError(err, true);
    return left == 0;
}

std::int64_t TUntypedFile::BlockWrite(const void* buffer, std::int64_t count)
{
    if (FHandle < 0)
        throw EInOutError(ioFileNotOpen);
    std::int64_t allowed = count;
    if (GFaults)
        if (int err = GFaults->Write(FName, allowed))
            throw IoError(err, true);
    if (FAhead != 0)
        DropAhead();  // copied ahead, not counted: this call's bytes go first
    if (FBuffer.empty()) {
        int err;
        const std::int64_t n = WriteDirect(buffer, allowed, err);
        FWritten += n;
        if (err)
            throw IoError(err, true);
        return n;
    }
    // Where this call's first byte goes in the file.
    const std::int64_t start = FWritten + static_cast<std::int64_t>(FBufferEnd);
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    std::int64_t done = 0;
    while (done < allowed) {
        const std::size_t take = std::min(static_cast<std::size_t>(allowed - done), FBuffer.size() - FBufferEnd);
        std::memcpy(FBuffer.data() + FBufferEnd, p + done, take);
        FBufferEnd += take;
        done += static_cast<std::int64_t>(take);
        if (FBufferEnd == FBuffer.size() && !Flush()) {
            // A full drive: the bytes of earlier calls that it refused stay
            // gathered, as those calls counted them; of this call's, only
            // those that reached the file count.
            const std::int64_t kept = std::max<std::int64_t>(0, start - FWritten);
            FBufferEnd = std::min(FBufferEnd, static_cast<std::size_t>(kept));
            return std::max<std::int64_t>(0, FWritten - start);
        }
    }
    return done;
}

TFileId TUntypedFile::FileId() const
{
    if (FHandle < 0)
        throw EInOutError(ioFileNotOpen);
    struct stat st;
    if (::fstat(FHandle, &st) != 0)
        throw EInOutError::FromErrno(errno);
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::int64_t TUntypedFile::FileSize()
{
    if (FHandle < 0)
        throw EInOutError(ioFileNotOpen);
    struct stat st;
    if (::fstat(FHandle, &st) != 0)
        throw EInOutError::FromErrno(errno);
    if (S_ISDIR(st.st_mode))
        throw EInOutError(ioIsDirectory);
    return static_cast<std::int64_t>(st.st_size);
}

void TUntypedFile::Close()
{
    if (FHandle < 0)
        throw EInOutError(ioFileNotOpen);
    DropAhead();
    bool full = false;
    std::exception_ptr writeError;
    if (FWriting && FBufferEnd > 0) {
        try {
            full = !Flush();
        } catch (...) {
            writeError = std::current_exception();  // raised once the descriptor is released
        }
    }
    FBufferEnd = 0;
    const int fd = FHandle;
    const std::string name = FName;
    FHandle = -1;
    FName.clear();
    int err = GFaults ? GFaults->Close(name) : 0;
    // The descriptor is released even when the injected fault reports failure.
    if (::close(fd) != 0 && err == 0 && errno != EINTR)
        err = errno;
    if (writeError)
        std::rethrow_exception(writeError);
    if (err)
        throw IoError(err, FWriting);
    if (full)
        throw EInOutError(ioDiskFull);
}

}  // namespace rtl
