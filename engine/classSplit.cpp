#include "engine/classSplit.h"

#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneMessages.h"
#include "engine/classTolvaneUtils.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

#include <exception>
#include <limits>

TSplit::TSplit(TTolvane* owner) : TTolvaneBase(owner)
{
    BufferSize = 1024;
    Buffer.resize(static_cast<std::size_t>(BufferSize));
}

std::string TSplit::GetOutputBase() const
{
    if (!OutputDir.empty() && rtl::DirectoryExists(OutputDir))
        return TTolvaneUtils::IncludeTrailingSlash(OutputDir) + rtl::ExtractFileName(FileName);
    return FileName;
}

std::string TSplit::GetPieceName(std::int32_t N) const
{
    return TTolvaneUtils::AddPieceNumber(GetOutputBase(), N);
}

bool TSplit::FileNameEmpty() const
{
    return FileName.empty();
}

void TSplit::CheckSplitSize() const
{
    if (SplitSize < 1)
        throw rtl::Exception("Invalid split file size: " + rtl::IntToStr(SplitSize));
}

void TSplit::DeleteOldPieces() const
{
    DeletePiecesOf(GetOutputBase());
}

void TSplit::DeletePiecesOf(const std::string& base)
{
    // An old piece left behind would join with the new ones into a wrong file.
    std::string stayed;
    for (std::int32_t n = 1; n > 0; ++n) {
        const std::string name = TTolvaneUtils::AddPieceNumber(base, n);
        if (!rtl::EntryExists(name))
            break;
        if (!rtl::DeleteFile(name) && stayed.empty() && rtl::EntryExists(name) && !rtl::DirectoryExists(name))
            stayed = name;
    }
    if (!stayed.empty())
        throw rtl::Exception("Cannot delete the old piece: " + stayed);
}

namespace {
// Refuses the run when a name it would delete or write is the input itself,
// through a link: the deletion or the first write would destroy its data.
void CheckNoPieceIsTheInput(const std::string& input, const std::string& base, std::int32_t lastPiece)
{
    rtl::TFileId in;
    if (!rtl::GetFileId(input, in))
        throw rtl::EInOutError(rtl::ioFileNotFound);
    for (std::int32_t n = 1; n > 0; ++n) {
        const std::string name = TTolvaneUtils::AddPieceNumber(base, n);
        // Past the pieces to write only the deletion's names count, which
        // end at the first gap.
        if (n > lastPiece && !rtl::EntryExists(name))
            break;
        rtl::TFileId id;
        if (rtl::GetFileId(name, id) && id == in)
            throw rtl::Exception("A piece would overwrite the input file: " + name);
    }
}
}  // namespace

void TSplit::Execute()
{
    TTolvane::TRunGuard guard(*Owner);
    Owner->Cancelled = false;
    CreatedFiles.clear();

    // The run's inputs and names, decided once: a caller may change the
    // fields while the run goes on, and the output folder may go away.
    const std::string inputName = FileName;
    const std::int64_t splitSize = SplitSize;
    const std::string base = GetOutputBase();
    auto pieceName = [&base](std::int32_t n) { return TTolvaneUtils::AddPieceNumber(base, n); };

    // Everything that can refuse the run is checked before the old pieces are
    // deleted: they may be the only copy of the data.
    rtl::CheckNameLength(inputName);
    const std::int64_t size = TTolvaneUtils::GetFileSize(inputName);
    if (size == 0)
        throw rtl::Exception("Input file is empty");
    CheckSplitSize();
    const std::int64_t pieceBytes = splitSize * 1024;
    // One more than the pieces needed: a size that is a multiple of the piece
    // size creates an empty trailing piece that is deleted at the end.
    const std::int64_t lastPiece = size / pieceBytes + 1;
    if (lastPiece > std::numeric_limits<std::int32_t>::max())
        throw rtl::Exception("The input would need more than 2147483647 pieces");
    rtl::CheckNameLength(pieceName(static_cast<std::int32_t>(lastPiece)));
    CheckNoPieceIsTheInput(inputName, base, static_cast<std::int32_t>(lastPiece));

    DeletePiecesOf(base);

    std::int32_t pieceNo = 1;
    std::int64_t bytesInPiece = 0;
    std::string current = pieceName(pieceNo);

    rtl::TUntypedFile input;
    rtl::TUntypedFile piece;
    input.SetBufferSize(rtl::LargeIOBuffer);
    piece.SetBufferSize(rtl::LargeIOBuffer);
    input.Reset(inputName);
    piece.Rewrite(current);
    CreatedFiles.push_back(current);

    // Runs on every way out: closes both files, removes an empty current piece
    // and, after a cancel, every piece of this run. A close failure is raised
    // afterwards unless another exception is already passing.
    auto finish = [&](bool failing) {
        std::exception_ptr closeError;
        const bool currentOpen = piece.IsOpen();
        for (rtl::TUntypedFile* f : {&piece, &input}) {
            if (!f->IsOpen())
                continue;
            try {
                f->Close();
            } catch (...) {
                if (!closeError)
                    closeError = std::current_exception();
            }
        }
        // What reached the file decides, not what was gathered for it.
        if (currentOpen)
            bytesInPiece = piece.BytesWritten();
        if (bytesInPiece == 0)
            rtl::DeleteFile(current);
        if (Owner->Cancelled)
            for (const std::string& name : CreatedFiles)
                rtl::DeleteFile(name);
        if (closeError && !failing)
            std::rethrow_exception(closeError);
    };

    try {
        std::int64_t blockNo = 0;
        std::int64_t numRead = 0;
        std::int64_t numWritten = 0;
        bool driveFull = false;  // gathered bytes of a finished piece were not all taken
        for (;;) {
            Owner->DoProgress("", static_cast<long double>(blockNo * BufferSize) /
                                              static_cast<long double>(size));
            numRead = input.BlockRead(Buffer.data(), BufferSize);
            numWritten = piece.BlockWrite(Buffer.data(), numRead);
            bytesInPiece += numWritten;
            ++blockNo;
            if (numRead != BufferSize || numWritten != numRead)
                break;
            if (blockNo % splitSize == 0) {
                if (!piece.Flush()) {
                    driveFull = true;
                    break;
                }
                piece.Close();
                ++pieceNo;
                bytesInPiece = 0;
                current = pieceName(pieceNo);
                rtl::CheckNameLength(current);  // only an input that grew gets here
                piece.Rewrite(current);
                CreatedFiles.push_back(current);
            }
            if (Owner->Cancelled)
                break;
        }
        if (numWritten != numRead || driveFull || !piece.Flush())
            throw rtl::Exception(GetMessages()->sNotEnoughDriveSpace);
    } catch (...) {
        finish(true);
        throw;
    }
    finish(false);
}
