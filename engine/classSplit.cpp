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
    DeletePiecesOf(GetOutputBase(), 0);
}

void TSplit::DeletePiecesOf(const std::string& base, std::int32_t through)
{
    // An old piece left behind would join with the new ones into a wrong
    // file, and one beyond a gap would be written through if it is a link.
    std::string stayed;
    for (std::int32_t n = 1;; ++n) {
        const std::string name = TTolvaneUtils::AddPieceNumber(base, n);
        if (rtl::EntryExists(name)) {
            if (!rtl::DeleteFile(name) && stayed.empty() && rtl::EntryExists(name) && !rtl::DirectoryExists(name))
                stayed = name;
        } else if (n > through) {
            break;
        }
        if (n == std::numeric_limits<std::int32_t>::max())
            break;
    }
    if (!stayed.empty())
        throw rtl::Exception("Cannot delete the old piece: " + stayed);
}

namespace {
// The number of the piece whose name in the pieces' folder is Name, or 0.
std::int32_t PieceNumberOf(const std::string& name, const std::string& baseName)
{
    if (name.size() <= baseName.size() + 1 || name.compare(0, baseName.size(), baseName) != 0)
        return 0;
    const std::string suffix = name.substr(baseName.size());
    if (suffix[0] != '.' || suffix.size() > 11 || suffix.find_first_not_of("0123456789", 1) != std::string::npos)
        return 0;
    const std::int64_t n = rtl::StrToInt64Def(suffix.substr(1), 0);
    if (n < 1 || n > std::numeric_limits<std::int32_t>::max() ||
        TTolvaneUtils::PieceNumberSuffix(static_cast<std::int32_t>(n)) != suffix)
        return 0;
    return static_cast<std::int32_t>(n);
}

// Refuses the run when a name it deletes or writes is the input's own file,
// or a link on the way to it: the input is then reached through links, and
// the run would destroy its data or take it from the input's name. A name
// that only links to the input, or is another hard link of its file, loses
// just that name.
void CheckNoPieceIsTheInput(const std::string& input, const std::string& base, std::int32_t lastPiece)
{
    rtl::TEntryId pieces;  // the pieces' folder, and the base's name there
    if (!rtl::GetEntryId(base, pieces))
        return;  // no folder to write into: the first piece can't be created
    std::int32_t hit = 0;
    for (const rtl::TEntryId& entry : rtl::LinkChain(input)) {
        if (entry.Folder != pieces.Folder)
            continue;
        const std::int32_t n = PieceNumberOf(entry.Name, pieces.Name);
        if (n == 0 || (hit != 0 && n >= hit))
            continue;
        // Past the set only the deletion reaches, up to the first gap.
        bool reached = true;
        for (std::int64_t k = std::int64_t(lastPiece) + 1; k < n && reached; ++k)
            reached = rtl::EntryExists(TTolvaneUtils::AddPieceNumber(base, static_cast<std::int32_t>(k)));
        if (reached)
            hit = n;
    }
    if (hit != 0)
        throw rtl::Exception("A piece would overwrite the input file: " + TTolvaneUtils::AddPieceNumber(base, hit));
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
    // The set ends at lastPiece. A size that is a multiple of the piece size
    // also creates piece lastPiece + 1, empty, and deletes it at the end.
    const std::int64_t lastPiece = size / pieceBytes + (size % pieceBytes != 0 ? 1 : 0);
    const std::int64_t lastCreated = size / pieceBytes + 1;
    if (lastCreated > std::numeric_limits<std::int32_t>::max())
        throw rtl::Exception("The input would need more than 2147483647 pieces");
    rtl::CheckNameLength(pieceName(static_cast<std::int32_t>(lastCreated)));
    CheckNoPieceIsTheInput(inputName, base, static_cast<std::int32_t>(lastPiece));

    // Every name the run writes is cleared, so each piece is created afresh
    // and never written through a link; so are the old pieces that would
    // follow the set, up to the first gap.
    DeletePiecesOf(base, static_cast<std::int32_t>(lastPiece));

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
                if (pieceNo > lastCreated) {
                    rtl::CheckNameLength(current);  // only an input that grew gets here
                    rtl::DeleteFile(current);       // a name the clearing didn't reach
                }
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
