#include "engine/classSplit.h"

#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneMessages.h"
#include "engine/classTolvaneUtils.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

#include <exception>
#include <limits>
#include <set>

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

struct TSplitPlan {
    std::string Input;
    std::string Base;            // the pieces' names are Base and their number
    std::int64_t SplitSize = 0;  // kilobytes
    std::int64_t Size = 0;       // of the input when the run began
    // The set ends at LastPiece. A size that is a multiple of the piece size
    // also creates piece LastPiece + 1, empty, and deletes it at the end.
    std::int32_t LastPiece = 0;
    std::int32_t LastCreated = 0;
    std::vector<std::string> OldPieces;  // to delete before the copy
    // Pieces whose names the way to the input passes: deleting or writing
    // one would take the input's data away from its name.
    std::set<std::int32_t> OnInputPath;

    std::string PieceName(std::int32_t n) const { return TTolvaneUtils::AddPieceNumber(Base, n); }
};

namespace {
std::string NameTakenText(const std::string& name)
{
    return "The name of a piece is taken: " + name;
}

std::string OverwritesInputText(const std::string& name)
{
    return "A piece would overwrite the input file: " + name;
}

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

// The pieces of Base that the input's path passes, every component of it and
// of the links on the way. A name that only links to the input, or is another
// hard link of its file, is not on the way: clearing it loses just that name.
std::set<std::int32_t> PiecesOnThePathOf(const std::string& input, const std::string& base)
{
    std::set<std::int32_t> numbers;
    rtl::TEntryId pieces;  // the pieces' folder, and the base's name there
    if (!rtl::GetEntryId(base, pieces))
        return numbers;  // no folder to write into: the first piece can't be created
    for (const rtl::TEntryId& entry : rtl::PathEntries(input))
        if (entry.Folder == pieces.Folder)
            if (const std::int32_t n = PieceNumberOf(entry.Name, pieces.Name))
                numbers.insert(n);
    return numbers;
}

// Every name of the set is cleared, so each piece is created afresh; so are
// the old pieces that would follow the set up to the first gap, which would
// join with the new ones into a wrong file. A folder that would follow the
// set stays, the empty trailing piece's name included.
void PlanClearing(TSplitPlan& plan)
{
    TTolvaneUtils::ForEachPieceNumber([&plan](std::int32_t n) {
        const std::string name = plan.PieceName(n);
        const rtl::TEntryKind kind = rtl::EntryKind(name, false);
        if (kind == rtl::TEntryKind::Absent)
            return n <= plan.LastPiece;
        if (plan.OnInputPath.count(n) != 0)
            throw rtl::Exception(OverwritesInputText(name));
        if (kind == rtl::TEntryKind::Folder) {
            if (n <= plan.LastPiece)
                throw rtl::Exception("A folder stands where a piece goes: " + name);
            return true;
        }
        if (!rtl::CanDeleteEntry(name))
            throw rtl::Exception("Cannot delete the old piece: " + name);
        plan.OldPieces.push_back(name);
        return true;
    });
}
}  // namespace

// The piece being written. Each piece is created as a new file, never opened
// through an entry that is already there, and the pieces remember which files
// they created: an empty piece or a cancel removes only those.
class TSplitPieces {
public:
    TSplitPieces(const TSplitPlan& plan, std::vector<std::string>& created) : FPlan(plan), FCreated(created)
    {
        FFile.SetBufferSize(rtl::LargeIOBuffer);
    }

    // Creates piece 1.
    void Begin()
    {
        FNumber = 1;
        if (!Create(FPlan.PieceName(1)))
            throw rtl::Exception(NameTakenText(FPlan.PieceName(1)));
    }

    // Writes to the current piece. A piece past the set whose name was taken
    // holds up the run only when a byte comes for it.
    std::int64_t Write(const void* data, std::int64_t count)
    {
        if (!FTaken.empty() && count > 0)
            throw rtl::Exception(NameTakenText(FTaken));
        return FFile.IsOpen() ? FFile.BlockWrite(data, count) : 0;
    }

    // Closes the full piece and creates the next; false when the drive did
    // not take all of the piece, which then stays open.
    bool Next()
    {
        if (!FFile.Flush())
            return false;
        FFile.Close();
        FCurrentCreated = false;
        const std::string name = FPlan.PieceName(++FNumber);
        if (FNumber > FPlan.LastCreated) {
            // Only an input that grew gets here, to names the clearing didn't reach.
            rtl::CheckNameLength(name);
            if (FPlan.OnInputPath.count(FNumber) != 0)
                throw rtl::Exception(OverwritesInputText(name));
            rtl::DeleteFile(name);
        }
        if (!Create(name)) {
            if (FNumber <= FPlan.LastPiece)
                throw rtl::Exception(NameTakenText(name));
            FTaken = name;
        }
        return true;
    }

    bool Flush() { return !FFile.IsOpen() || FFile.Flush(); }

    // Closes the current piece if it is open; returns a failure instead of
    // raising it.
    std::exception_ptr Close()
    {
        if (!FFile.IsOpen())
            return nullptr;
        try {
            FFile.Close();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    // Removes the current piece when no byte reached it: what reached the
    // file decides, not what was gathered for it.
    void RemoveEmpty()
    {
        if (FCurrentCreated && FFile.BytesWritten() == 0)
            Remove(FCreated.size() - 1);
    }

    void RemoveAll()
    {
        for (std::size_t i = 0; i < FCreated.size(); ++i)
            Remove(i);
    }

private:
    bool Create(const std::string& name)
    {
        if (!FFile.CreateNew(name))
            return false;
        FCurrentCreated = true;
        FCreated.push_back(name);
        FIds.push_back(FFile.FileId());
        return true;
    }

    // Deletes the I-th piece created, unless another file has taken its name.
    void Remove(std::size_t i) const
    {
        if (i < FIds.size())
            rtl::DeleteFileIfStill(FCreated[i], FIds[i]);
    }

    const TSplitPlan& FPlan;
    std::vector<std::string>& FCreated;  // names, in the order of creation
    std::vector<rtl::TFileId> FIds;      // the files created, in the same order
    rtl::TUntypedFile FFile;
    std::int32_t FNumber = 0;
    bool FCurrentCreated = false;  // piece FNumber is a file of this run
    std::string FTaken;            // a piece past the set whose name was taken
};

TSplitPlan TSplit::Decide() const
{
    // The run's inputs and names, decided once: a caller may change the
    // fields while the run goes on, and the output folder may go away.
    TSplitPlan plan;
    plan.Input = FileName;
    plan.SplitSize = SplitSize;
    plan.Base = GetOutputBase();

    rtl::CheckNameLength(plan.Input);
    // Measuring refuses a pipe or a socket (no file's bytes, and an open that
    // would wait for a writer) before anything is deleted.
    plan.Size = TTolvaneUtils::GetFileSize(plan.Input);
    if (plan.Size == 0)
        throw rtl::Exception("Input file is empty");
    CheckSplitSize();
    const std::int64_t pieceBytes = plan.SplitSize * 1024;
    const std::int64_t lastCreated = plan.Size / pieceBytes + 1;
    if (lastCreated > std::numeric_limits<std::int32_t>::max())
        throw rtl::Exception("The input would need more than 2147483647 pieces");
    plan.LastCreated = static_cast<std::int32_t>(lastCreated);
    plan.LastPiece = plan.Size % pieceBytes != 0 ? plan.LastCreated : plan.LastCreated - 1;
    rtl::CheckNameLength(plan.PieceName(plan.LastCreated));
    plan.OnInputPath = PiecesOnThePathOf(plan.Input, plan.Base);
    PlanClearing(plan);
    return plan;
}

void TSplit::DeleteOldPieces(const TSplitPlan& plan) const
{
    // Decide found each one deletable; one that stays all the same would
    // join with the new pieces.
    for (const std::string& name : plan.OldPieces)
        if (!rtl::DeleteFile(name) && rtl::EntryExists(name))
            throw rtl::Exception("Cannot delete the old piece: " + name);
}

void TSplit::Copy(const TSplitPlan& plan, rtl::TUntypedFile& input, TSplitPieces& pieces)
{
    std::int64_t blockNo = 0;
    std::int64_t numRead = 0;
    std::int64_t numWritten = 0;
    bool driveFull = false;  // gathered bytes of a finished piece were not all taken
    for (;;) {
        Owner->DoProgress("", static_cast<long double>(blockNo * BufferSize) / static_cast<long double>(plan.Size));
        numRead = input.BlockRead(Buffer.data(), BufferSize);
        numWritten = pieces.Write(Buffer.data(), numRead);
        ++blockNo;
        if (numRead != BufferSize || numWritten != numRead)
            break;
        if (blockNo % plan.SplitSize == 0 && !pieces.Next()) {
            driveFull = true;
            break;
        }
        if (Owner->Cancelled)
            break;
    }
    if (numWritten != numRead || driveFull || !pieces.Flush())
        throw rtl::Exception(GetMessages()->sNotEnoughDriveSpace);
}

void TSplit::Finish(rtl::TUntypedFile& input, TSplitPieces& pieces, bool failing) const
{
    std::exception_ptr closeError = pieces.Close();
    if (input.IsOpen()) {
        try {
            input.Close();
        } catch (...) {
            if (!closeError)
                closeError = std::current_exception();
        }
    }
    pieces.RemoveEmpty();
    if (Owner->Cancelled)
        pieces.RemoveAll();
    if (closeError && !failing)
        std::rethrow_exception(closeError);
}

void TSplit::Execute()
{
    TTolvane::TRunGuard guard(*Owner);
    Owner->Cancelled = false;
    CreatedFiles.clear();

    // Everything that can refuse the run is checked before the old pieces are
    // deleted: they may be the only copy of the data.
    const TSplitPlan plan = Decide();
    DeleteOldPieces(plan);

    rtl::TUntypedFile input;
    input.SetBufferSize(rtl::LargeIOBuffer);
    input.Reset(plan.Input);
    TSplitPieces pieces(plan, CreatedFiles);
    pieces.Begin();
    try {
        Copy(plan, input, pieces);
    } catch (...) {
        Finish(input, pieces, true);
        throw;
    }
    Finish(input, pieces, false);
}
