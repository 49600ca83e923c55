#include "engine/classJoin.h"

#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneMessages.h"
#include "engine/classTolvaneUtils.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <limits>
#include <vector>

TJoin::TJoin(TTolvane* owner) : TTolvaneBase(owner)
{
    BufferSize = 16384;
    Buffer.resize(static_cast<std::size_t>(BufferSize));
}

std::string TJoin::GetBaseName() const
{
    return TTolvaneUtils::RemoveExtension(FileName);
}

std::string TJoin::GetPieceName(std::int32_t N) const
{
    return TTolvaneUtils::ReplaceExtensionByNumber(FileName, N);
}

bool TJoin::PieceExists(std::int32_t N) const
{
    return rtl::EntryExists(GetPieceName(N));
}

bool TJoin::FileNameEmpty() const
{
    return FileName.empty();
}

std::string TJoin::GetOutputName() const
{
    if (!OutputDir.empty() && rtl::DirectoryExists(OutputDir))
        return TTolvaneUtils::IncludeTrailingSlash(OutputDir) + rtl::ExtractFileName(GetBaseName());
    return GetBaseName();
}

std::string TJoin::GetJoinedName() const
{
    return GetOutputName() + ".joined";
}

bool TJoin::OutputExists() const
{
    return rtl::EntryExists(GetOutputName());
}

std::string TJoin::GetOutputFileName() const
{
    return OutputExists() ? GetJoinedName() : GetOutputName();
}

std::int64_t TJoin::GetTotalSize() const
{
    std::int64_t total = 0;
    TTolvaneUtils::ForEachPieceNumber([&](std::int32_t n) {
        if (!PieceExists(n))
            return false;
        const std::string piece = GetPieceName(n);
        // Every piece measured here is read later; refuse one whose name
        // doesn't fit before anything is written.
        rtl::CheckNameLength(piece);
        total += TTolvaneUtils::GetFileSize(piece);
        return true;
    });
    return total;
}

namespace {
// Refuses an output name that refers to one of the pieces, as a link: the
// run would truncate that piece, or read its own output while appending to
// it. A link leads the output to where it points: a name there that the run
// reads as a piece, the number after the last one included (the run would
// create it and then take it for a piece), is refused as well.
void CheckOutputIsNoPiece(const std::string& chosen, const std::string& outputName)
{
    rtl::TFileId output;
    const bool exists = rtl::GetFileId(outputName, output);
    const std::vector<rtl::TEntryId> chain = rtl::WriteChain(outputName);
    TTolvaneUtils::ForEachPieceNumber([&](std::int32_t n) {
        const std::string piece = TTolvaneUtils::ReplaceExtensionByNumber(chosen, n);
        const bool present = rtl::EntryExists(piece);
        rtl::TEntryId entry;
        if (rtl::GetEntryId(piece, entry) && std::find(chain.begin(), chain.end(), entry) != chain.end())
            throw rtl::Exception(
                (present ? "The output file is one of the pieces: " : "The output file would become a piece: ") +
                outputName);
        rtl::TFileId id;
        if (present && exists && rtl::GetFileId(piece, id) && id == output)
            throw rtl::Exception("The output file is one of the pieces: " + outputName);
        return present;
    });
}
}  // namespace

void TJoin::Execute()
{
    TTolvane::TRunGuard guard(*Owner);
    Owner->Cancelled = false;

    // The run's names, decided once: a caller may change the fields while the
    // run goes on, and the output folder may go away.
    const std::string chosen = FileName;
    auto pieceName = [&chosen](std::int32_t n) { return TTolvaneUtils::ReplaceExtensionByNumber(chosen, n); };
    rtl::CheckNameLength(chosen);
    const std::int64_t total = GetTotalSize();
    std::int32_t pieceNo = 1;
    const std::string firstPiece = pieceName(pieceNo);
    // Decided now, not taken from what the window showed earlier.
    const std::string outputName = GetOutputFileName();
    rtl::CheckNameLength(firstPiece);
    rtl::CheckNameLength(outputName);
    CheckOutputIsNoPiece(chosen, outputName);

    // An exception leaving the loop closes both files through their destructors;
    // the partial output stays.
    rtl::TUntypedFile piece;
    rtl::TUntypedFile output;
    piece.Reset(firstPiece);
    output.Rewrite(outputName);
    const rtl::TFileId written = output.FileId();

    // One logical block per iteration. Only a short read ends a piece, so a
    // piece that is a multiple of the block size takes one empty iteration and
    // the fraction can run past 1 near the end of a join.
    std::int64_t blockNo = 0;
    for (;;) {
        Owner->DoProgress("", static_cast<long double>(blockNo * BufferSize) / static_cast<long double>(total));
        // A block read from the piece and written to the output; the bytes
        // go from file to file inside the kernel where the file systems allow.
        std::int64_t numRead;
        std::int64_t numWritten;
        output.CopyFrom(piece, BufferSize, numRead, numWritten);
        ++blockNo;
        if (Owner->Cancelled) {
            piece.Close();
            output.Close();
            break;
        }
        if (numWritten != numRead) {
            piece.Close();
            output.Close();
            throw rtl::Exception(GetMessages()->sDestinationFull);
        }
        if (numRead != BufferSize) {
            piece.Close();
            const std::string next =
                pieceNo < std::numeric_limits<std::int32_t>::max() ? pieceName(pieceNo + 1) : std::string();
            if (!next.empty() && rtl::EntryExists(next)) {
                ++pieceNo;
                rtl::CheckNameLength(next);  // only a piece added during the run gets here
                piece.Reset(next);
            } else {
                output.Close();
                break;
            }
        }
    }
    if (Owner->Cancelled) {
        rtl::DeleteFile(outputName);
        return;
    }
    // Its folder removed or moved during the run, the output is not where
    // the user will look for it.
    rtl::TFileId now;
    if (!rtl::GetFileId(outputName, now) || now != written)
        throw rtl::Exception("The output file no longer exists: " + outputName);
}
