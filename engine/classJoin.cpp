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

namespace {
// Pieces 1 up to the first missing number, measured without opening them.
struct TPieceSet {
    std::int64_t Total = 0;
    std::vector<rtl::TFileId> Files;  // what piece N refers to, at N - 1
};

TPieceSet MeasurePieces(const std::string& chosen)
{
    TPieceSet set;
    const rtl::TReader reader;
    TTolvaneUtils::ForEachPieceNumber([&](std::int32_t n) {
        const std::string piece = TTolvaneUtils::ReplaceExtensionByNumber(chosen, n);
        // Every piece measured here is read later; refuse one whose name
        // doesn't fit before anything is written.
        if (piece.size() > rtl::MaxShortString) {
            if (!rtl::EntryExists(piece))
                return false;
            rtl::CheckNameLength(piece);
        }
        // Refuses, as the opening for the copy would, a piece that can't be
        // read, so that nothing is written before the refusal.
        std::int64_t size;
        rtl::TFileId id;
        if (!rtl::StatForReading(piece, size, id, reader))
            return false;
        set.Total += size;
        set.Files.push_back(id);
        return true;
    });
    return set;
}
}  // namespace

std::int64_t TJoin::GetTotalSize() const
{
    return MeasurePieces(FileName).Total;
}

namespace {
// Refuses an output name that refers to one of the pieces, as a link: the
// run would truncate that piece, or read its own output while appending to
// it. A link leads the output to where it points: a name there that the run
// reads as a piece, the number after the last one included (the run would
// create it and then take it for a piece), is refused as well.
void CheckOutputIsNoPiece(const std::string& chosen, const std::string& outputName, const TPieceSet& pieces)
{
    rtl::TFileId output;
    const bool exists = rtl::GetFileId(outputName, output);
    const std::vector<rtl::TEntryId> chain = rtl::WriteChain(outputName);
    // Every piece lies in the folder of piece 1: only the number differs.
    rtl::TEntryId entry;
    const bool reached = rtl::GetEntryId(TTolvaneUtils::ReplaceExtensionByNumber(chosen, 1), entry);
    const std::size_t count = pieces.Files.size();
    for (std::size_t i = 0; i <= count && i < std::size_t(std::numeric_limits<std::int32_t>::max()); ++i) {
        const bool present = i < count;
        if (reached) {
            entry.Name =
                rtl::ExtractFileName(TTolvaneUtils::ReplaceExtensionByNumber(chosen, static_cast<std::int32_t>(i + 1)));
            if (std::find(chain.begin(), chain.end(), entry) != chain.end())
                throw rtl::Exception(
                    (present ? "The output file is one of the pieces: " : "The output file would become a piece: ") +
                    outputName);
        }
        if (present && exists && pieces.Files[i] == output)
            throw rtl::Exception("The output file is one of the pieces: " + outputName);
    }
}

// Opens the piece after number PieceNo and counts it; false when no entry
// has its name, the end of the set. The pieces measured before the run are
// opened without asking first, so a present piece costs no call more; only
// a failed opening asks whether the piece has gone.
bool OpenNextPiece(rtl::TUntypedFile& piece, std::int32_t& pieceNo, const std::string& chosen, std::size_t measured)
{
    if (pieceNo == std::numeric_limits<std::int32_t>::max())
        return false;
    const std::string next = TTolvaneUtils::ReplaceExtensionByNumber(chosen, pieceNo + 1);
    if (static_cast<std::size_t>(pieceNo) >= measured) {
        if (!rtl::EntryExists(next))
            return false;
        rtl::CheckNameLength(next);  // only a piece added during the run gets here
    }
    try {
        piece.Reset(next);
    } catch (const rtl::EInOutError&) {
        if (!rtl::EntryExists(next))
            return false;
        throw;
    }
    ++pieceNo;
    return true;
}
}  // namespace

void TJoin::Execute()
{
    TTolvane::TRunGuard guard(*Owner);
    Owner->Cancelled = false;

    // The run's names, decided once: a caller may change the fields while the
    // run goes on, and the output folder may go away.
    const std::string chosen = FileName;
    rtl::CheckNameLength(chosen);
    const TPieceSet pieces = MeasurePieces(chosen);
    const std::int64_t total = pieces.Total;
    std::int32_t pieceNo = 1;
    const std::string firstPiece = TTolvaneUtils::ReplaceExtensionByNumber(chosen, pieceNo);
    // Decided now, not taken from what the window showed earlier.
    const std::string outputName = GetOutputFileName();
    rtl::CheckNameLength(firstPiece);
    rtl::CheckNameLength(outputName);
    CheckOutputIsNoPiece(chosen, outputName, pieces);

    // An exception leaving the loop closes both files through their destructors;
    // the partial output stays.
    rtl::TUntypedFile piece;
    rtl::TUntypedFile output;
    piece.Reset(firstPiece);
    output.Rewrite(outputName);
    const rtl::TFileId written = output.FileId();
    // The entry the output name's links led to: a created file, or one whose
    // old content the opening truncated, which now holds only the join.
    const std::string writtenEntry = rtl::WriteTarget(outputName);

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
            if (!OpenNextPiece(piece, pieceNo, chosen, pieces.Files.size())) {
                output.Close();
                break;
            }
        }
    }
    if (Owner->Cancelled) {
        // Only the file the run wrote, and only while that entry is still
        // it: a link on the way and a file put there by another program stay.
        rtl::DeleteFileIfStill(writtenEntry, written);
        return;
    }
    // Its folder removed or moved during the run, the output is not where
    // the user will look for it.
    rtl::TFileId now;
    if (!rtl::GetFileId(outputName, now) || now != written)
        throw rtl::Exception("The output file no longer exists: " + outputName);
}
