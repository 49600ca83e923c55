/*
 * Drives the split operation through the engine fixture: each test writes a pattern input in a
 * temporary folder, sets FileName, SplitSize in kilobytes and at times OutputDir, runs Execute,
 * and checks the pieces, the fractions in Reports and the message of any rtl::Exception. Report k
 * comes before the k-th 1024-byte block is read, so OnReport lets a test cancel, take a name, move
 * a folder or grow the input at a chosen block. Most cases fix which old entries beside the input
 * are replaced, deleted or kept, and that a refused run changes nothing.
 */
#include "engine/classJoin.h"
#include "engine/classSplit.h"
#include "engine/classTolvaneMessages.h"
#include "engine/classTolvaneUtils.h"
#include "rtl/SysUtils.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::TBytes;
using testsupport::TScriptedFaults;

namespace {

// Fixture around the engine's split. Input and Data hold the path and bytes of the current input;
// Piece, JoinBack and the checks derive from Input, so a test that builds its input by hand must
// set both.
class TSplitTest : public testsupport::TEngineTest {
protected:
    // The engine's split instance; its settings persist between Execute calls within a test.
    TSplit& Split() { return *TolvaneEngine->Split; }

    // Writes an input of Size pattern bytes as Name in the test folder and
    // points the split at it.
    TBytes MakeInput(std::size_t size, const std::string& name = "in.bin")
    {
        // Records the path so Piece and JoinBack name the pieces of this input.
        Input = Dir / name;
        // Seeding the pattern with the size gives inputs of different sizes different bytes.
        Data = testsupport::PatternBytes(size, static_cast<std::uint32_t>(size));
        testsupport::WriteFile(Input, Data);
        Split().FileName = Input;
        return Data;
    }

    // Piece n's name beside the input: "in.bin" + PieceNumberSuffix(1) is "in.bin.001", and piece
    // 1000 is "in.bin.1000".
    std::string Piece(int n) const { return Input + TTolvaneUtils::PieceNumberSuffix(n); }

    // Expects an exception with exactly this message from Execute.
    void ExpectFailure(const std::string& message)
    {
        // A missing exception is a non-fatal failure, so callers in forked children or
        // unprivileged runs still reach their own checks.
        try {
            Split().Execute();
            ADD_FAILURE() << "no exception, expected \"" << message << '"';
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }

    // A folder inside the test folder whose path is 240 to 245 bytes long.
    std::string DeepFolder() const
    {
        // Starts from the test folder and adds levels until the path is at least 240 bytes long.
        std::string folder = Dir.Path();
        while (folder.size() < 240) {
            // Each level is a slash and at most 100 'd's, cut so the path does not pass 245; it is
            // created at once so the next level can go inside it.
            folder.append("/").append(std::min<std::size_t>(100, 245 - folder.size()), 'd');
            testsupport::MakeDir(folder);
        }
        return folder;
    }

    std::vector<std::string> Entries() const { return testsupport::ListDir(Dir.Path()); }

    // Every entry under the test folder with its kind, owner, size and link
    // target, to see that nothing changed.
    std::string Snapshot() const
    {
        // `ls -lR` lists each entry's type, mode, owner, size and link target; the empty time
        // style leaves times out and sort removes the listing order, so equal snapshots mean
        // nothing was added, removed or altered in those respects.
        return testsupport::RunCommand("cd " + Dir.Path() + " && ls -lR --time-style=+ | sort");
    }

    // Joins the pieces from piece 1 on into the new folder "joined" and
    // returns what the join wrote.
    TBytes JoinBack()
    {
        // The join writes into a folder of its own so its output cannot land on the input.
        testsupport::MakeDir(Dir / "joined");
        TJoin& join = *TolvaneEngine->Join;
        join.FileName = Piece(1);
        join.OutputDir = Dir / "joined";
        // Caps any file written during the join at 1 MiB.
        testsupport::TFileSizeLimit limit(1 << 20);
        // The join starts from piece 1 and reads the following pieces itself.
        join.Execute();
        // The joined file carries the input's own file name inside "joined".
        return testsupport::ReadFile(Dir / ("joined/" + rtl::ExtractFileName(Input)));
    }

    std::string Input;
    TBytes Data;
};

// Input bytes, piece size in kilobytes, expected size of each piece, and the number of reports.
struct TSplitCase {
    std::size_t size;
    std::int64_t splitSize;
    std::vector<std::int64_t> pieceSizes;
    int reports;
};

class TSplitSizes : public TSplitTest, public ::testing::WithParamInterface<TSplitCase> {};

TEST_P(TSplitSizes, WritesTheWholePieceSetAndReportsEachBlock)
{
    const TSplitCase& c = GetParam();
    MakeInput(c.size);
    Split().SplitSize = c.splitSize;
    Split().Execute();

    TBytes joined;
    // Concatenates the pieces in order while checking each size.
    for (std::size_t i = 0; i < c.pieceSizes.size(); ++i) {
        const std::string name = Piece(static_cast<int>(i + 1));
        ASSERT_EQ(testsupport::SizeOf(name), c.pieceSizes[i]) << name;
        const TBytes part = testsupport::ReadFile(name);
        joined.insert(joined.end(), part.begin(), part.end());
    }
    // The piece after the last expected one must not exist, which also covers an empty trailing
    // piece that was created and deleted.
    EXPECT_FALSE(testsupport::Exists(Piece(static_cast<int>(c.pieceSizes.size() + 1))));
    EXPECT_EQ(joined, Data);
    EXPECT_EQ(testsupport::ReadFile(Input), Data);
    // Input plus pieces, nothing else left in the folder.
    EXPECT_EQ(Entries().size(), c.pieceSizes.size() + 1);

    // One report per 1024-byte block read, plus one more when the size is a multiple of 1024 and a
    // last read returns nothing: 5000 bytes give 5, 3072 give 3 + 1 = 4.
    ASSERT_EQ(static_cast<int>(Reports.size()), c.reports);
    for (int i = 0; i < c.reports; ++i)
        EXPECT_EQ(Reports[i], static_cast<long double>(i * 1024) / static_cast<long double>(c.size)) << i;
    for (const std::string& s : Statuses)
        EXPECT_EQ(s, "");
    EXPECT_FALSE(TolvaneEngine->Cancelled);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TSplitSizes,
    ::testing::Values(TSplitCase{5000, 2, {2048, 2048, 904}, 5},  // fractions 0, 1024/5000 .. 4096/5000
                      TSplitCase{4096, 2, {2048, 2048}, 5},       // exact multiple: the last report is 1
                      TSplitCase{3072, 2, {2048, 1024}, 4},       // last read returns 0, nothing deleted
                      TSplitCase{1, 2, {1}, 1},                   // one byte, one report
                      TSplitCase{1500, 4, {1500}, 2},             // smaller than a piece
                      TSplitCase{6144, 3, {3072, 3072}, 7},
                      TSplitCase{10000, 1, {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 784}, 10}),
    testsupport::NamedBy([](const TSplitCase& c) {
        // Names each case from its input size and piece size.
        return testsupport::Words("Bytes", c.size, "Kilobytes", c.splitSize);
    }));

// 4096 bytes in 2 KB pieces fill piece 2 exactly; the run then creates piece 3, reads nothing,
// deletes it, yet keeps it in CreatedFiles.
TEST_F(TSplitTest, ExactMultipleEndsOnAFullReportAndRemembersTheDeletedTrailingPiece)
{
    MakeInput(4096);
    Split().SplitSize = 2;
    Split().Execute();
    EXPECT_EQ(Reports.back(), 1.0L);
    EXPECT_EQ(Split().CreatedFiles, (std::vector<std::string>{Piece(1), Piece(2), Piece(3)}));
    EXPECT_FALSE(testsupport::Exists(Piece(3)));
}

// 1001 × 1024 + 10 bytes in 1 KB pieces make 1002 pieces; from 1000 on the suffix has four digits
// and never wraps to three.
TEST_F(TSplitTest, MoreThan999PiecesCarryTheirWholeNumber)
{
    MakeInput(1001 * 1024 + 10);
    Split().SplitSize = 1;
    Split().Execute();
    EXPECT_EQ(testsupport::SizeOf(Input + ".999"), 1024);
    EXPECT_EQ(testsupport::SizeOf(Input + ".1000"), 1024);
    EXPECT_EQ(testsupport::SizeOf(Input + ".1001"), 1024);
    EXPECT_EQ(testsupport::SizeOf(Input + ".1002"), 10);
    EXPECT_FALSE(testsupport::Exists(Input + ".1003"));
    EXPECT_EQ(Split().CreatedFiles.size(), 1002u);
}

TEST_F(TSplitTest, DeletesEarlierPiecesUpToTheFirstGap)
{
    MakeInput(3000);
    Split().SplitSize = 2;
    for (int n : {1, 2, 3, 4, 5})
        testsupport::WriteFile(Piece(n), std::string("old"));
    // First run: 3000 bytes give pieces 1 and 2; old pieces 3 to 5 follow them without a gap and
    // all go.
    Split().Execute();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in.bin", "in.bin.001", "in.bin.002"}));

    for (int n : {1, 2, 4})
        testsupport::WriteFile(Piece(n), std::string("old"));
    // Removing piece 3 leaves a gap between old pieces 2 and 4.
    std::remove(Piece(3).c_str());
    Split().SplitSize = 4;  // one piece this time
    // With 4 KB pieces the set is piece 1 alone; old piece 2 follows it and goes, the missing
    // piece 3 stops the deletion, and old piece 4 keeps its old text.
    Split().Execute();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in.bin", "in.bin.001", "in.bin.004"}));
    EXPECT_EQ(testsupport::ReadFile(Piece(1)), Data);
    EXPECT_EQ(testsupport::ReadFile(Piece(4)), TBytes({'o', 'l', 'd'}));
}

TEST_F(TSplitTest, RefusedRunsKeepTheEarlierPieces)
{
    testsupport::WriteFile(Dir / "in.bin.001", std::string("old1"));
    testsupport::WriteFile(Dir / "in.bin.002", std::string("old2"));
    Input = Dir / "in.bin";
    Split().FileName = Input;
    Split().SplitSize = 2;

    // Each refusal below comes before any old piece is touched and before the first report.
    ExpectFailure("File not found");  // missing input
    // An empty input has its own message, distinct from a missing one.
    testsupport::WriteFile(Input, TBytes{});
    ExpectFailure("Input file is empty");
    // The input gets 100 bytes again, so only the size setting is wrong.
    MakeInput(100);
    Split().SplitSize = 0;
    // The message carries the refused value.
    ExpectFailure("Invalid split file size: 0");
    Split().SplitSize = -5;
    ExpectFailure("Invalid split file size: -5");

    EXPECT_EQ(testsupport::ReadFile(Piece(1)), TBytes({'o', 'l', 'd', '1'}));
    EXPECT_EQ(testsupport::ReadFile(Piece(2)), TBytes({'o', 'l', 'd', '2'}));
    // No refused run got as far as reading.
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TSplitTest, OutputFolderWithOrWithoutTrailingSlash)
{
    MakeInput(3000);
    Split().SplitSize = 2;
    const std::string out = Dir / "out";
    testsupport::MakeDir(out);
    // The same folder with and without a trailing slash; the second run also replaces the first
    // run's pieces.
    for (const std::string& folder : {out, out + "/"}) {
        Split().OutputDir = folder;
        // Exactly one slash separates folder and piece name either way.
        EXPECT_EQ(Split().GetPieceName(1), out + "/in.bin.001");
        Split().Execute();
        EXPECT_EQ(testsupport::ListDir(out), (std::vector<std::string>{"in.bin.001", "in.bin.002"}));
        // With an output folder set, nothing is written beside the input.
        EXPECT_EQ(Entries(), (std::vector<std::string>{"in.bin", "out"}));
    }
}

TEST_F(TSplitTest, OutputFolderRemovedAfterItWasChosenWritesNextToTheInput)
{
    MakeInput(3000);
    Split().SplitSize = 2;
    const std::string out = Dir / "gone";
    testsupport::MakeDir(out);
    Split().OutputDir = out;
    EXPECT_EQ(Split().GetPieceName(1), out + "/in.bin.001");
    ::rmdir(out.c_str());
    // The output folder is checked each time a name is built: once it is gone, names fall back to
    // the input's folder.
    EXPECT_EQ(Split().GetPieceName(1), Input + ".001");
    Split().Execute();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in.bin", "in.bin.001", "in.bin.002"}));
}

// The parameter is the report at which CancelAtReport cancels the run.
class TSplitCancel : public TSplitTest, public ::testing::WithParamInterface<int> {};

TEST_P(TSplitCancel, LeavesNoPieceOfTheRunAndTheInputUntouched)
{
    // 10 × 1024 + 1 bytes in 2 KB pieces make six pieces and eleven reports, so report 11 is the
    // last, made before the final 1-byte block.
    MakeInput(10 * 1024 + 1);
    Split().SplitSize = 2;
    // An old piece 1 is replaced at the start of the run, so after a cancel even its old text is
    // gone.
    testsupport::WriteFile(Piece(1), std::string("old"));
    CancelAtReport(GetParam());
    Split().Execute();
    EXPECT_TRUE(TolvaneEngine->Cancelled);
    // The run stops at the cancelling report; no report follows it.
    EXPECT_EQ(static_cast<int>(Reports.size()), GetParam());
    // Every piece the run created, the partial one included, is deleted.
    EXPECT_EQ(Entries(), std::vector<std::string>{"in.bin"});
    EXPECT_EQ(testsupport::ReadFile(Input), Data);
}

// Report 2 comes before the block that fills piece 1: that block is written
// and piece 2 created empty, and both go with the rest.
INSTANTIATE_TEST_SUITE_P(AtReport, TSplitCancel, ::testing::Values(1, 2, 3, 6, 11),
                         testsupport::NamedBy([](int report) { return testsupport::Words("Report", report); }));

// 8192 bytes: report 2 precedes the block that fills piece 1; after that block piece 2 exists,
// though empty, and the cancel removes both.
TEST_F(TSplitTest, CancelBeforeTheFillingBlockCreatesTheNextPieceAndDeletesIt)
{
    MakeInput(8192);
    Split().SplitSize = 2;
    CancelAtReport(2);
    Split().Execute();
    EXPECT_EQ(Split().CreatedFiles, (std::vector<std::string>{Piece(1), Piece(2)}));
    EXPECT_EQ(Entries(), std::vector<std::string>{"in.bin"});
}

TEST_F(TSplitTest, NextRunClearsCancelled)
{
    MakeInput(5000);
    Split().SplitSize = 2;
    CancelAtReport(1);
    Split().Execute();
    ASSERT_TRUE(TolvaneEngine->Cancelled);
    OnReport = nullptr;
    // The second Execute resets Cancelled; with the callback cleared it runs to the end.
    Split().Execute();
    EXPECT_FALSE(TolvaneEngine->Cancelled);
    // A 904-byte piece 3 shows the whole 5000-byte set was written.
    EXPECT_EQ(testsupport::SizeOf(Piece(3)), 904);
}

TEST_F(TSplitTest, FirstPieceThatCannotBeCreatedLeavesNothingOpen)
{
    MakeInput(5000);
    Split().SplitSize = 2;
    TScriptedFaults faults;
    // The scripted error makes opening ".001" for writing fail with EACCES.
    faults.Add(TScriptedFaults::kOpenWrite, ".001", EACCES);
    // Counts open descriptors before the run, so a handle left open by the failure shows.
    const auto before = testsupport::OpenDescriptors();
    ExpectFailure("Access denied");
    EXPECT_EQ(testsupport::OpenDescriptors(), before);
    // A piece whose creation failed is not recorded as created.
    EXPECT_TRUE(Split().CreatedFiles.empty());
    EXPECT_EQ(Entries(), std::vector<std::string>{"in.bin"});
}

TEST_F(TSplitTest, WriteErrorKeepsThePiecesWrittenSoFar)
{
    MakeInput(5000);
    Split().SplitSize = 2;
    TScriptedFaults faults;
    // Writing to ".002" fails with EIO.
    faults.Add(TScriptedFaults::kWrite, ".002", EIO);
    ExpectFailure("Disk write error");
    // Piece 1 stays complete; piece 2, which got no byte, is gone.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in.bin", "in.bin.001"}));
    EXPECT_EQ(testsupport::SizeOf(Piece(1)), 2048);
}

TEST_F(TSplitTest, ReadErrorKeepsThePiecesWrittenSoFar)
{
    MakeInput(5000);
    Split().SplitSize = 1;
    TScriptedFaults faults;
    // A read of the input fails with EIO part-way; the two 1 KB pieces written before it stay.
    faults.Add(TScriptedFaults::kRead, "in.bin", EIO, 3);
    ExpectFailure("Disk read error");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in.bin", "in.bin.001", "in.bin.002"}));
}

TEST_F(TSplitTest, ShortWriteReportsTheFullDriveAndKeepsThePartialPiece)
{
    MakeInput(5000);
    Split().SplitSize = 2;
    TScriptedFaults faults;
    faults.Add(TScriptedFaults::kShortWrite, ".002", 100, 2);  // the second block of piece 2
    ExpectFailure("Not enough drive space for output file");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in.bin", "in.bin.001", "in.bin.002"}));
    // The first block's 1024 bytes plus the 100 that reached the file.
    EXPECT_EQ(testsupport::SizeOf(Piece(2)), 1024 + 100);
}

TEST_F(TSplitTest, ShortWriteOfNothingDeletesTheEmptyPiece)
{
    MakeInput(5000);
    Split().SplitSize = 2;
    TScriptedFaults faults;
    // No byte of the short write gets through, so piece 2 stays empty and is deleted, unlike the
    // partial piece above.
    faults.Add(TScriptedFaults::kShortWrite, ".002", 0);
    ExpectFailure("Not enough drive space for output file");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in.bin", "in.bin.001"}));
}

struct TFullDriveCase {
    std::int64_t splitSize;  // kilobytes
    std::uint64_t limit;     // bytes any file may hold
    std::vector<std::int64_t> pieceSizes;
    std::int64_t inputSize = 2621440;  // 2.5 MiB
};

// The drive fills while the first piece is written: in the middle of it, at
// a different point in each of the first cases, where the gathered write that
// meets the limit is taken in part; in the flush that ends the piece, when its
// size is no multiple of the gathering buffer; in the flush that ends the run.
class TSplitFullDrive : public TSplitTest, public ::testing::WithParamInterface<TFullDriveCase> {};

TEST_P(TSplitFullDrive, ReportsTheFullDriveAndKeepsThePiecesWrittenSoFar)
{
    const TFullDriveCase& c = GetParam();
    MakeInput(static_cast<std::size_t>(c.inputSize));
    Split().SplitSize = c.splitSize;
    {
        // The limit is lifted at the end of the block, before the pieces are read back.
        testsupport::TFileSizeLimit limit(c.limit);
        ExpectFailure("Not enough drive space for output file");
    }
    std::vector<std::int64_t> sizes;
    // Collects the sizes of the pieces that exist, in order, up to the first missing one.
    for (int n = 1; testsupport::Exists(Piece(n)); ++n)
        sizes.push_back(testsupport::SizeOf(Piece(n)));
    // The kept piece holds exactly the bytes up to the limit, e.g. 1,500,000 of a 2 MiB first
    // piece.
    EXPECT_EQ(sizes, c.pieceSizes);
    // The input is never modified.
    EXPECT_EQ(testsupport::ReadFile(Input), Data);
}

// The fifth case shrinks the input to 2,620,440 bytes, below one 4096 KB piece, so the first piece
// is also the last and the limit of 2,600,000 is met in the flush that ends the run.
INSTANTIATE_TEST_SUITE_P(
    Limits, TSplitFullDrive,
    ::testing::Values(TFullDriveCase{2048, 1500000, {1500000}}, TFullDriveCase{1536, 1200000, {1200000}},
                      TFullDriveCase{4096, 2300000, {2300000}}, TFullDriveCase{1500, 1500000, {1500000}},
                      TFullDriveCase{4096, 2600000, {2600000}, 2620440}),
    testsupport::NamedBy([](const TFullDriveCase& c) {
        return testsupport::Words("Bytes", c.inputSize, "Kilobytes", c.splitSize, "Limit", c.limit);
    }));

TEST_F(TSplitTest, FailedCloseOfAPieceIsReported)
{
    MakeInput(5000);
    Split().SplitSize = 2;
    TScriptedFaults faults;
    // Closing ".003" fails with EIO after all its bytes were written.
    faults.Add(TScriptedFaults::kClose, ".003", EIO);
    ExpectFailure("Disk write error");
    // The failing close still leaves piece 3 with its 904 bytes.
    EXPECT_EQ(testsupport::SizeOf(Piece(3)), 904);
}

TEST_F(TSplitTest, PieceNamesLongerThan255AreRefusedBeforeAnythingIsDeleted)
{
    // A name that fits in 255 bytes while its pieces' names don't.
    const std::string folder = DeepFolder();
    // Folder length + 1 + (252 − folder length) = 253 bytes whatever DeepFolder returned; adding
    // ".001" makes 257.
    const std::string name = folder + "/" + std::string(252 - folder.size(), 'f');
    ASSERT_EQ(name.size(), 253u);  // piece 1 would need 257
    Input = name;
    Data = testsupport::PatternBytes(3000);
    testsupport::WriteFile(Input, Data);
    // An old piece that must survive, since the length check comes before any deletion.
    testsupport::WriteFile(Input + ".001", std::string("old"));
    Split().FileName = Input;
    Split().SplitSize = 2;
    try {
        Split().Execute();
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        // Only part of the message is fixed: it must say the name is longer than 255.
        EXPECT_NE(std::string(e.what()).find("longer than 255"), std::string::npos) << e.what();
    }
    EXPECT_EQ(testsupport::ReadFile(Input + ".001"), TBytes({'o', 'l', 'd'}));
    // No piece 2 was written either.
    EXPECT_FALSE(testsupport::Exists(Input + ".002"));
}

TEST_F(TSplitTest, NameThatFitsOnlyUntilPiece1000IsRefusedUpFront)
{
    const std::string folder = DeepFolder();
    // 251 bytes, so ".999" reaches exactly 255 while ".1000" would need 256.
    Input = folder + "/" + std::string(250 - folder.size(), 'f');  // 251 + ".999" = 255
    // 1000 KB in 1 KB pieces is an exact multiple, so the run would also create an empty piece
    // 1001 with a 256-byte name; it is refused before piece 1.
    testsupport::WriteFile(Input, testsupport::PatternBytes(1000 * 1024));
    Split().FileName = Input;
    Split().SplitSize = 1;
    EXPECT_THROW(Split().Execute(), rtl::Exception);  // the empty piece 1001 cannot be named
    EXPECT_FALSE(testsupport::Exists(Input + ".001"));
}

}  // namespace

namespace {

// The drive fills just as piece 2 begins: the bytes gathered for it may reach
// the file in part or not at all.
class TSplitFullAtSecondPiece : public TSplitTest, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(TSplitFullAtSecondPiece, DeletesThePieceOnlyWhenNoByteReachedIt)
{
    const std::uint64_t room = GetParam();
    MakeInput(5000);
    Split().SplitSize = 2;
    std::optional<testsupport::TFileSizeLimit> limit;
    // At report 3 piece 2 has just been created and none of its blocks is read yet; the limit set
    // then leaves it Room bytes.
    OnReport = [&](int count) {
        if (count == 3)  // piece 2 has just been created
            limit.emplace(room);
    };
    ExpectFailure("Not enough drive space for output file");
    // Lifts the limit before the pieces are read back.
    limit.reset();

    // Piece 1 was complete before the limit came.
    EXPECT_EQ(testsupport::ReadFile(Piece(1)), TBytes(Data.begin(), Data.begin() + 2048));
    // With no room piece 2 got no byte and is deleted; with 1000 bytes its partial content stays.
    if (room == 0) {
        EXPECT_EQ(Entries(), (std::vector<std::string>{"in.bin", "in.bin.001"}));
    } else {
        EXPECT_EQ(testsupport::ReadFile(Piece(2)), TBytes(Data.begin() + 2048, Data.begin() + 2048 + room));
        EXPECT_EQ(Entries(), (std::vector<std::string>{"in.bin", "in.bin.001", "in.bin.002"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Room, TSplitFullAtSecondPiece, ::testing::Values(0u, 1000u),
                         testsupport::NamedBy([](unsigned room) { return testsupport::Words("Room", room); }));

// Makes Name a symbolic or hard link to Target and fails the test on error; a relative symbolic
// target resolves from the link's folder.
void Link(const std::string& target, const std::string& name, bool symbolic)
{
    ASSERT_EQ(symbolic ? ::symlink(target.c_str(), name.c_str()) : ::link(target.c_str(), name.c_str()), 0) << name;
}

// An old piece N beside the input "in", with a text of its own.
void OldPiece(const testsupport::TTempDir& d, int n)
{
    // The text "old piece N" tells an old piece from new content and from the other old pieces.
    testsupport::WriteFile(d / ("in" + TTolvaneUtils::PieceNumberSuffix(n)), "old piece " + std::to_string(n));
}

void OldPieces(const testsupport::TTempDir& d, std::initializer_list<int> numbers)
{
    for (int n : numbers)
        OldPiece(d, n);
}

// Moves the input "in" to Store in the test folder and leaves a symbolic
// link to it in its place.
void MoveInputBehindALink(const testsupport::TTempDir& d, const std::string& store)
{
    // After this, the input name is a symbolic link to Store, which holds the data.
    ASSERT_EQ(::rename((d / "in").c_str(), (d / store).c_str()), 0);
    // The target is relative, so it resolves to Store in the same folder.
    Link(store, d / "in", true);
}

// The input "in" is a link to Target in the test folder, which holds the data.
std::function<std::string(const testsupport::TTempDir&, const TBytes&)> InputLinksTo(const std::string& target)
{
    // Captures Target by value because the function is called after InputLinksTo returns.
    return [target](const testsupport::TTempDir& d, const TBytes& data) {
        testsupport::WriteFile(d / target, data);
        Link(target, d / "in", true);
        // The data file's path, the name the refusal is expected to quote.
        return d / target;
    };
}

struct TInputLinkCase {
    const char* name;
    // Sets up the input and its links in the test folder; returns the name
    // that refers to the input.
    std::function<std::string(const testsupport::TTempDir&, const TBytes&)> arrange;
    // When false, OutputDir is empty and the pieces go beside the input.
    bool intoOut;              // the pieces go to the folder "out"
    const char* input = "in";  // the input's path in the test folder
    std::size_t size = 5000;
    std::int64_t splitSize = 2;  // kilobytes
};

void PrintTo(const TInputLinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class TSplitInputLink : public TSplitTest, public ::testing::WithParamInterface<TInputLinkCase> {};

TEST_P(TSplitInputLink, ANameOfTheRunThatHoldsTheInputRefusesItBeforeAnythingChanges)
{
    const TInputLinkCase& c = GetParam();
    // "out" exists for every case, so the snapshots compare the same folders.
    testsupport::MakeDir(Dir / "out");
    // The same pattern seed, 3, for every case.
    Data = testsupport::PatternBytes(c.size, 3);
    // The returned name is the entry whose deletion or overwrite would lose the input's data or
    // its name.
    const std::string clash = c.arrange(Dir, Data);
    Input = Dir / c.input;
    Split().FileName = Input;
    Split().OutputDir = c.intoOut ? Dir / "out" : "";
    Split().SplitSize = c.splitSize;
    // Taken before the run; the refusal must leave it identical.
    const std::string before = Snapshot();

    {
        // Caps any file written during the run at 1 MiB.
        testsupport::TFileSizeLimit limit(1 << 20);
        // The message names the clashing entry, not the input name.
        ExpectFailure("A piece would overwrite the input file: " + clash);
    }

    EXPECT_EQ(testsupport::ReadFile(Input), Data);
    EXPECT_EQ(Snapshot(), before);
}

// In the four-digit case 1,030,000 bytes in 1 KB pieces make 1006 pieces, 1005 full and one of 880
// bytes, so in.1000 lies inside the set.
INSTANTIATE_TEST_SUITE_P(, TSplitInputLink,
                         ::testing::Values(
                             // The input is a link to its own first piece, which holds the data.
                             TInputLinkCase{"InputLinksToItsFirstPiece",
                                            [](const testsupport::TTempDir& d, const TBytes& data) {
                                                // The data lies in in.001, which piece 1 would
                                                // replace.
                                                testsupport::WriteFile(d / "in.001", data);
                                                Link(d / "in.001", d / "in", true);
                                                return d / "in.001";
                                            },
                                            false},
                             // The way to the input passes a link named like a piece: deleting
                             // it would leave the input's name without its data.
                             TInputLinkCase{"InputLinksThroughAPieceName",
                                            [](const testsupport::TTempDir& d, const TBytes& data) {
                                                // The chain in → in.002 → store: store holds the
                                                // data, and in.002 is a piece name of the 5000-byte
                                                // set.
                                                testsupport::WriteFile(d / "store", data);
                                                // An old piece 1 that must also stay, as the
                                                // snapshot checks.
                                                OldPiece(d, 1);
                                                Link("store", d / "in.002", true);
                                                Link("in.002", d / "in", true);
                                                return d / "in.002";
                                            },
                                            false},
                             // In the output folder, past the pieces to write: an old piece that
                             // only the deletion of the pieces that would follow the set reaches.
                             TInputLinkCase{"InputIsAnOldPieceFollowingTheSetInTheOutputFolder",
                                            [](const testsupport::TTempDir& d, const TBytes& data) {
                                                // "out" holds old pieces 1 to 3, the whole set of
                                                // 5000 bytes in 2 KB pieces, and in.004 right after
                                                // them, which holds the data.
                                                for (const char* n : {"out/in.001", "out/in.002", "out/in.003"})
                                                    testsupport::WriteFile(d / n, std::string("old"));
                                                testsupport::WriteFile(d / "out/in.004", data);
                                                Link("out/in.004", d / "in", true);
                                                return d / "out/in.004";
                                            },
                                            true},
                             // Right after the set, where the look for old pieces that follow it
                             // begins.
                             TInputLinkCase{"InputLinksToTheNameRightAfterTheSet", InputLinksTo("in.004"), false},
                             TInputLinkCase{"InputLinksToAPieceWithAFourDigitNumber", InputLinksTo("in.1000"), false,
                                            "in", 1030000, 1},
                             // A folder on the way to the input, reached through a link named
                             // like a piece: deleting the link loses the input's name.
                             TInputLinkCase{"InputLiesInAFolderReachedThroughAPieceName",
                                            [](const testsupport::TTempDir& d, const TBytes& data) {
                                                // out/in.002 links to the folder real, so the input
                                                // path out/in.002/in passes through a piece name of
                                                // the output folder.
                                                testsupport::MakeDir(d / "real");
                                                testsupport::WriteFile(d / "real/in", data);
                                                Link("../real", d / "out/in.002", true);
                                                return d / "out/in.002";
                                            },
                                            true, "out/in.002/in"},
                             // The same, with the piece name inside a link's target.
                             TInputLinkCase{"InputLinkLeadsThroughAPieceNameFolder",
                                            [](const testsupport::TTempDir& d, const TBytes& data) {
                                                // in.003 links to the folder real and in links to
                                                // in.003/data, so reaching the input needs the piece
                                                // name in.003.
                                                testsupport::MakeDir(d / "real");
                                                testsupport::WriteFile(d / "real/data", data);
                                                Link("real", d / "in.003", true);
                                                Link("in.003/data", d / "in", true);
                                                return d / "in.003";
                                            },
                                            false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What an earlier run or the user left beside the input "in"; links may
// point at "other", a bystander file that holds "keep".
struct TOldEntriesCase {
    const char* name;
    std::size_t size;
    std::int64_t splitSize;  // kilobytes
    std::function<void(const testsupport::TTempDir&)> arrange;
    // Sorted names, as ListDir returns them in the other tests.
    std::vector<std::string> after;  // the test folder's entries after the split
};

void PrintTo(const TOldEntriesCase& c, std::ostream* os)
{
    *os << c.name;
}

class TSplitOverOldEntries : public TSplitTest, public ::testing::WithParamInterface<TOldEntriesCase> {};

TEST_P(TSplitOverOldEntries, LeavesASetOfFreshPiecesThatJoinsBackToTheInput)
{
    const TOldEntriesCase& c = GetParam();
    // The input is "in", so old pieces are "in.001" and on.
    MakeInput(c.size, "in");
    // A bystander that links may point at; it must keep its text.
    testsupport::WriteFile(Dir / "other", std::string("keep"));
    c.arrange(Dir);
    Split().SplitSize = c.splitSize;
    {
        testsupport::TFileSizeLimit limit(1 << 20);
        Split().Execute();
    }

    EXPECT_EQ(Entries(), c.after);
    EXPECT_EQ(testsupport::ReadFile(Input), Data);
    EXPECT_EQ(testsupport::ReadFile(Dir / "other"), TBytes({'k', 'e', 'e', 'p'}));
    // Pieces expected are size / piece bytes rounded up: 5000 / 2048 gives 3. An empty trailing
    // piece is deleted and not checked.
    const std::size_t pieceBytes = static_cast<std::size_t>(c.splitSize) * 1024;
    for (int n = 1; n <= static_cast<int>((c.size + pieceBytes - 1) / pieceBytes); ++n) {
        struct stat st;
        // lstat, so a link at a piece name shows as a link, not as its target.
        ASSERT_EQ(::lstat(Piece(n).c_str(), &st), 0) << n;
        // A regular file with one link: neither a symbolic link nor sharing its data with the
        // input or any other name.
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << "piece " << n << " is not a file of its own";
    }
    // The set joins back to the input, so no old content got mixed in.
    EXPECT_EQ(JoinBack(), Data);
}

INSTANTIATE_TEST_SUITE_P(, TSplitOverOldEntries,
                         ::testing::Values(
                             // Old pieces that would continue the new set go.
                             TOldEntriesCase{"OldPiecesFromTheSecondOn",
                                             30000,
                                             10,
                                             [](const auto& d) {
                                                 // 30,000 bytes in 10 KB pieces make three; old 2 and
                                                 // 3 are replaced, old 4 and 5 follow the set and go.
                                                 OldPieces(d, {2, 3, 4, 5});
                                             },
                                             {"in", "in.001", "in.002", "in.003", "other"}},
                             TOldEntriesCase{"OldPieceRightAfterTheNewSetBeyondAGap",
                                             5000,
                                             2,
                                             [](const auto& d) {
                                                 // 5000 bytes give pieces 1 to 3, so old piece 4 is
                                                 // right after the set and goes, although 3 was
                                                 // missing before the run.
                                                 OldPieces(d, {1, 2, 4});
                                             },
                                             {"in", "in.001", "in.002", "in.003", "other"}},
                             TOldEntriesCase{"OldPiecesAfterAnExactMultiple",
                                             4096,
                                             2,
                                             [](const auto& d) {
                                                 // 4096 bytes give pieces 1 and 2 and the empty
                                                 // trailing piece 3; old 3 and 4 both go.
                                                 OldPieces(d, {3, 4});
                                             },
                                             {"in", "in.001", "in.002", "other"}},
                             // An old piece beyond a gap after the new set stays.
                             TOldEntriesCase{"OldPieceBeyondAGapAfterTheNewSet",
                                             3000,
                                             2,
                                             [](const auto& d) {
                                                 // 3000 bytes give pieces 1 and 2; the absent piece 3
                                                 // is a gap, so old piece 4 stays.
                                                 OldPieces(d, {1, 2, 4});
                                             },
                                             {"in", "in.001", "in.002", "in.004", "other"}},
                             TOldEntriesCase{"OldPieceBeyondAGapAfterAnExactMultiple",
                                             4096,
                                             2,
                                             [](const auto& d) {
                                                 // The empty trailing piece 3 is created and deleted,
                                                 // yet the gap at 3 before the run still keeps old
                                                 // piece 4.
                                                 OldPieces(d, {1, 2, 4});
                                             },
                                             {"in", "in.001", "in.002", "in.004", "other"}},
                             // A link named like a piece to write is removed, never written through.
                             TOldEntriesCase{"LinkBeyondAGapToAnEarlierPiece",
                                             50000,
                                             10,
                                             [](const auto& d) {
                                                 // 50,000 bytes in 10 KB pieces make five; in.004 is
                                                 // a link to old piece 2 and is replaced by a file of
                                                 // its own.
                                                 OldPieces(d, {1, 2});
                                                 Link(d / "in.002", d / "in.004", true);
                                             },
                                             {"in", "in.001", "in.002", "in.003", "in.004", "in.005", "other"}},
                             TOldEntriesCase{"LinkAtTheEmptyTrailingPieceToTheFirst",
                                             4096,
                                             2,
                                             [](const auto& d) { Link("in.001", d / "in.003", true); },
                                             {"in", "in.001", "in.002", "other"}},
                             TOldEntriesCase{"LinkBeyondAGapToAnotherFile",
                                             5000,
                                             2,
                                             [](const auto& d) {
                                                 // in.003 links to the bystander; the new piece 3
                                                 // replaces the link, and "other" keeps its text.
                                                 OldPiece(d, 1);
                                                 Link(d / "other", d / "in.003", true);
                                             },
                                             {"in", "in.001", "in.002", "in.003", "other"}},
                             // A name that only links to the input loses the link; the input stays.
                             TOldEntriesCase{"OldPieceLinksToTheInput",
                                             5000,
                                             2,
                                             [](const auto& d) { Link(d / "in", d / "in.001", true); },
                                             {"in", "in.001", "in.002", "in.003", "other"}},
                             TOldEntriesCase{"OldPieceIsAHardLinkOfTheInput",
                                             5000,
                                             2,
                                             [](const auto& d) { Link(d / "in", d / "in.001", false); },
                                             {"in", "in.001", "in.002", "in.003", "other"}},
                             TOldEntriesCase{"PieceBeyondAGapIsAHardLinkOfTheInput",
                                             5000,
                                             2,
                                             [](const auto& d) { Link(d / "in", d / "in.002", false); },
                                             {"in", "in.001", "in.002", "in.003", "other"}},
                             TOldEntriesCase{"LaterPieceLinksToTheInput",
                                             8000,
                                             2,
                                             [](const auto& d) { Link(d / "in", d / "in.004", true); },
                                             {"in", "in.001", "in.002", "in.003", "in.004", "other"}},
                             TOldEntriesCase{"InputIsALinkAndAnOldPieceAHardLinkOfItsFile",
                                             5000,
                                             2,
                                             [](const auto& d) {
                                                 // The input name becomes a link to store, and in.001
                                                 // is a second hard link of store's data.
                                                 MoveInputBehindALink(d, "store");
                                                 // Removing in.001 takes only one of the data's two
                                                 // names; store keeps the input.
                                                 Link(d / "store", d / "in.001", false);
                                             },
                                             {"in", "in.001", "in.002", "in.003", "other", "store"}},
                             TOldEntriesCase{"InputLinksToAPieceNameThatTheRunLeaves",
                                             5000,
                                             2,
                                             [](const auto& d) { MoveInputBehindALink(d, "in.005"); },
                                             {"in", "in.001", "in.002", "in.003", "in.005", "other"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TSplitTest, AFolderNamedLikeAnOldPieceBeyondTheNewSetStays)
{
    MakeInput(3000, "in");
    Split().SplitSize = 2;  // two pieces
    // 3000 bytes make pieces 1 and 2; old 3 follows them, the folder takes 4, and old 5 lies
    // behind it.
    OldPieces(Dir, {1, 2, 3, 5});
    testsupport::MakeDir(Piece(4));
    testsupport::WriteFile(Piece(4) + "/inside", std::string("kept"));
    Split().Execute();
    // Old 3 and 5 are gone: the folder neither stops the deletion nor is removed, and its content
    // stays.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in", "in.001", "in.002", "in.004"}));
    EXPECT_TRUE(rtl::DirectoryExists(Piece(4)));
    EXPECT_EQ(testsupport::ReadFile(Piece(4) + "/inside"), TBytes({'k', 'e', 'p', 't'}));
    EXPECT_EQ(JoinBack(), Data);
}

struct TGrowCase {
    std::size_t size;   // when the run starts
    std::size_t grown;  // from the first report on
};

// Piece 4 is a link to another file, beyond the pieces the run expects when
// it starts: the set of 3000 bytes ends at piece 2, that of 4096 bytes with
// the empty trailing piece 3.
class TSplitGrowingInput : public TSplitTest, public ::testing::WithParamInterface<TGrowCase> {};

TEST_P(TSplitGrowingInput, PiecesOfAnInputThatGrowsDuringTheRunAreWrittenAfreshToo)
{
    MakeInput(GetParam().size, "in");
    Split().SplitSize = 2;
    testsupport::WriteFile(Dir / "other", std::string("keep"));
    // Piece 4 links to the bystander; when the run starts, it expects no piece 4.
    Link(Dir / "other", Piece(4), true);
    // 8000 or 8096 bytes, four pieces of up to 2048 bytes.
    const TBytes grown = testsupport::PatternBytes(GetParam().grown, 21);  // four pieces
    OnReport = [&](int count) {
        // The input is rewritten at report 1, before the first block is read, so the run splits
        // the grown content.
        if (count == 1)
            testsupport::WriteFile(Input, grown);
    };
    {
        testsupport::TFileSizeLimit limit(1 << 20);
        Split().Execute();
    }
    // JoinBack must return the grown content.
    Data = grown;
    // The link was replaced, not written through.
    EXPECT_EQ(testsupport::ReadFile(Dir / "other"), TBytes({'k', 'e', 'e', 'p'}));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in", "in.001", "in.002", "in.003", "in.004", "other"}));
    EXPECT_EQ(JoinBack(), Data);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TSplitGrowingInput, ::testing::Values(TGrowCase{3000, 8000}, TGrowCase{4096, 8096}),
                         testsupport::NamedBy([](const TGrowCase& c) {
                             return testsupport::Words("Bytes", c.size, "GrownTo", c.grown);
                         }));

struct TUndeletableCase {
    const char* name;
    std::size_t size;
    std::vector<int> old;  // old pieces, writable, in a folder where none can be removed
    int refused;           // the piece the refusal names
};

void PrintTo(const TUndeletableCase& c, std::ostream* os)
{
    *os << c.name;
}

class TSplitUndeletable : public TSplitTest, public ::testing::WithParamInterface<TUndeletableCase> {};

TEST_P(TSplitUndeletable, AnOldPieceThatMustGoButCannotRefusesTheRunBeforeAnyPieceIsWritten)
{
    const TUndeletableCase& c = GetParam();
    const std::string folder = Dir / "ro";
    testsupport::MakeDir(folder);
    Input = folder + "/x";
    Data = testsupport::PatternBytes(c.size, 5);
    testsupport::WriteFile(Input, Data);
    // The old pieces are writable, so only the folder's mode keeps them from being deleted.
    for (int n : c.old) {
        testsupport::WriteFile(Piece(n), std::string("old"));
        ::chmod(Piece(n).c_str(), 0666);
    }
    ::chmod(Dir.Path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    Split().FileName = Input;
    // 1 KB pieces: 3000 bytes make three pieces; 2048 bytes make two and an empty trailing piece
    // 3.
    Split().SplitSize = 1;

    // The checks run as the unprivileged user, for whom the folder's mode forbids removals; a
    // non-empty result is the reason this could not be done, and the test skips.
    const std::string why = testsupport::RunUnprivileged(folder, [&] {
        // The refusal names the first old piece that would have to go.
        ExpectFailure("Cannot delete the old piece: " + Piece(c.refused));
        for (int n : c.old)
            EXPECT_EQ(testsupport::ReadFile(Piece(n)), TBytes({'o', 'l', 'd'})) << n;
    });
    if (!why.empty())
        GTEST_SKIP() << why;
    // Nothing was added or removed: the old pieces plus the input.
    EXPECT_EQ(testsupport::ListDir(folder).size(), c.old.size() + 1);
}

// For 3000 bytes, old pieces 1 to 5 fail at 1, the first to replace; a lone old 2 is a piece to
// write beyond the gap at 1; a lone old 4 follows the three-piece set. 2048 bytes fail at the
// empty trailing piece 3.
INSTANTIATE_TEST_SUITE_P(, TSplitUndeletable,
                         ::testing::Values(TUndeletableCase{"TheFirstOfTheOldPieces", 3000, {1, 2, 3, 4, 5}, 1},
                                           TUndeletableCase{"APieceToWriteBeyondAGap", 3000, {2}, 2},
                                           TUndeletableCase{"AnOldPieceThatWouldFollowTheSet", 3000, {4}, 4},
                                           TUndeletableCase{"TheEmptyTrailingPiece", 2048, {3}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TSplitTest, AnOldPieceThatLinksToAnotherFileLosesOnlyTheLink)
{
    MakeInput(3000);
    Split().SplitSize = 2;
    testsupport::WriteFile(Dir / "other", std::string("keep"));
    // Piece 1 is a symbolic link to the bystander.
    ASSERT_EQ(::symlink((Dir / "other").c_str(), Piece(1).c_str()), 0);
    Split().Execute();
    EXPECT_EQ(testsupport::ReadFile(Dir / "other"), TBytes({'k', 'e', 'e', 'p'}));
    EXPECT_EQ(testsupport::ReadFile(Piece(1)), TBytes(Data.begin(), Data.begin() + 2048));
    struct stat st;
    ASSERT_EQ(::lstat(Piece(1).c_str(), &st), 0);
    // The new piece 1 is a regular file, not the link.
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(TSplitTest, DeletesOldPiecesPast999)
{
    MakeInput(100);
    Split().SplitSize = 1;
    // 1001 old pieces, while the 100-byte input needs only piece 1.
    for (int n = 1; n <= 1001; ++n)
        testsupport::WriteFile(Piece(n), std::string("o"));
    Split().Execute();
    // The deletion goes on past ".999" through ".1000" and ".1001".
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in.bin", "in.bin.001"}));
}

TEST_F(TSplitTest, AnOutputFolderGoneDuringTheRunFailsTheNextPiece)
{
    MakeInput(5000);
    Split().SplitSize = 2;
    testsupport::MakeDir(Dir / "out");
    Split().OutputDir = Dir / "out";
    OnReport = [&](int count) {
        if (count == 3) {  // piece 2 is open in the folder
            // Renaming the folder leaves the open piece 2 writable, so it still gets its 2048
            // bytes in "moved".
            ASSERT_EQ(::rename((Dir / "out").c_str(), (Dir / "moved").c_str()), 0);
        }
    };
    // Creating piece 3 under the folder's old path fails.
    ExpectFailure("File not found");
    // Nothing landed beside the input.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in.bin", "moved"}));
    EXPECT_EQ(testsupport::ListDir(Dir / "moved"), (std::vector<std::string>{"in.bin.001", "in.bin.002"}));
    EXPECT_EQ(testsupport::ReadFile(Dir / "moved/in.bin.002"), TBytes(Data.begin() + 2048, Data.begin() + 4096));
}

TEST_F(TSplitTest, SettingsChangedDuringTheRunWaitForTheNextRun)
{
    MakeInput(5000);
    Split().SplitSize = 2;
    testsupport::WriteFile(Dir / "other.bin", testsupport::PatternBytes(5000, 77));
    testsupport::MakeDir(Dir / "elsewhere");
    std::string refusal;
    // At report 2 the callback changes every setting and tries a nested run.
    OnReport = [&](int count) {
        if (count != 2)
            return;
        Split().FileName = Dir / "other.bin";
        Split().OutputDir = Dir / "elsewhere";
        Split().SplitSize = 1;
        try {
            Split().Execute();
        } catch (const rtl::Exception& e) {
            refusal = e.what();
        }
    };
    Split().Execute();
    EXPECT_EQ(refusal, "Another operation is running.");
    // The pieces follow the settings at the start: three 2 KB pieces of in.bin beside it.
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"elsewhere", "in.bin", "in.bin.001", "in.bin.002", "in.bin.003", "other.bin"}));
    EXPECT_EQ(testsupport::ReadFile(Piece(3)), TBytes(Data.begin() + 4096, Data.end()));
    // The nested settings wrote nothing.
    EXPECT_TRUE(testsupport::ListDir(Dir / "elsewhere").empty());
    EXPECT_EQ(Split().CreatedFiles, (std::vector<std::string>{Piece(1), Piece(2), Piece(3)}));
    EXPECT_EQ(Split().FileName, Dir / "other.bin");  // the caller's values stay
    EXPECT_EQ(Split().SplitSize, 1);
}

struct TFolderInTheSetCase {
    int folder;            // the piece whose name a folder holds
    std::vector<int> old;  // old pieces beside it
};

// 5000 bytes in pieces of 2 KB make pieces 1 to 3.
class TSplitFolderInTheSet : public TSplitTest, public ::testing::WithParamInterface<TFolderInTheSetCase> {};

TEST_P(TSplitFolderInTheSet, RefusesTheRunNamingTheFolderBeforeAnythingChanges)
{
    const TFolderInTheSetCase& c = GetParam();
    MakeInput(5000, "in");
    Split().SplitSize = 2;
    for (int n : c.old)
        OldPiece(Dir, n);
    // A folder with content stands at a piece name within the set.
    testsupport::MakeDir(Piece(c.folder));
    testsupport::WriteFile(Piece(c.folder) + "/inside", std::string("kept"));
    const std::string before = Snapshot();
    ExpectFailure("A folder stands where a piece goes: " + Piece(c.folder));
    EXPECT_EQ(Snapshot(), before);
    // The refusal comes before the first report.
    EXPECT_TRUE(Reports.empty());
}

// The folder takes piece 1, 2 or 3, the last, with old pieces around it.
INSTANTIATE_TEST_SUITE_P(, TSplitFolderInTheSet,
                         ::testing::Values(TFolderInTheSetCase{1, {2, 3, 4}}, TFolderInTheSetCase{2, {1, 3, 4}},
                                           TFolderInTheSetCase{3, {1, 2}}),
                         testsupport::NamedBy([](const TFolderInTheSetCase& c) {
                             return testsupport::Words("FolderAtPiece", c.folder);
                         }));

TEST_F(TSplitTest, AFolderNamedLikeTheEmptyTrailingPieceLetsTheSplitComplete)
{
    MakeInput(4096, "in");  // pieces 1 and 2; the run would also create piece 3, empty
    Split().SplitSize = 2;
    testsupport::MakeDir(Piece(3));
    OldPiece(Dir, 4);  // follows the set behind the folder: it goes
    Split().Execute();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in", "in.001", "in.002", "in.003"}));
    EXPECT_TRUE(rtl::DirectoryExists(Piece(3)));
    // The folder takes the trailing piece's name, so the run creates only pieces 1 and 2.
    EXPECT_EQ(Split().CreatedFiles, (std::vector<std::string>{Piece(1), Piece(2)}));
    TBytes joined = testsupport::ReadFile(Piece(1));
    const TBytes second = testsupport::ReadFile(Piece(2));
    joined.insert(joined.end(), second.begin(), second.end());
    EXPECT_EQ(joined, Data);
}

// Gives an entry to the user nobody, whom RunUnprivileged runs as.
void GiveToNobody(const std::string& name)
{
    // lchown, so a symbolic link's own owner changes, not its target's.
    ASSERT_EQ(::lchown(name.c_str(), 65534, 65534), 0) << name;
}

struct TStickyCase {
    const char* name;
    // Sets up the old entries beside the input "a" in the sticky folder;
    // entries are root's unless given to nobody.
    std::function<void(const std::string& folder)> arrange;
    const char* refused;  // the entry the refusal names
};

void PrintTo(const TStickyCase& c, std::ostream* os)
{
    *os << c.name;
}

// A folder that everyone may write in and only owners remove from, like /tmp.
class TSplitInAStickyFolder : public TSplitTest, public ::testing::WithParamInterface<TStickyCase> {};

TEST_P(TSplitInAStickyFolder, AnotherUsersEntryThatMustGoRefusesTheRunBeforeAnythingIsDeleted)
{
    const TStickyCase& c = GetParam();
    // Giving an entry to another user needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's entry needs root";
    const std::string folder = Dir / "shared";
    testsupport::MakeDir(folder);
    // Mode 01777: everyone may write, and the sticky bit lets only an entry's owner or the
    // folder's owner remove it.
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    // The test folder must be reachable for the unprivileged user.
    ASSERT_EQ(::chmod(Dir.Path().c_str(), 0755), 0);
    Input = folder + "/a";
    Data = testsupport::PatternBytes(5000, 6);  // pieces 1 to 3
    testsupport::WriteFile(Input, Data);
    // The input belongs to nobody, the user the run happens as.
    GiveToNobody(Input);
    c.arrange(folder);
    Split().FileName = Input;
    Split().SplitSize = 2;
    const std::string before = Snapshot();

    const std::string why = testsupport::RunUnprivileged(folder, [&] {
        testsupport::TFileSizeLimit limit(1 << 20);
        // The refusal names the first entry the user cannot remove; entries before it, such as
        // a.001 in the first case, stay too, as the snapshot shows.
        ExpectFailure("Cannot delete the old piece: " + folder + "/" + c.refused);
    });
    if (!why.empty())
        GTEST_SKIP() << why;
    EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(, TSplitInAStickyFolder,
                         ::testing::Values(TStickyCase{"AnotherUsersOldPieceAmongTheUsersOwn",
                                                       [](const std::string& folder) {
                                                           for (const char* n : {"a.001", "a.002", "a.003"})
                                                               testsupport::WriteFile(folder + "/" + n,
                                                                                      std::string("old ") + n);
                                                           // a.001 and a.003 are nobody's while a.002 stays
                                                           // root's, so the run stops at a.002 before deleting
                                                           // a.001.
                                                           GiveToNobody(folder + "/a.001");
                                                           GiveToNobody(folder + "/a.003");
                                                       },
                                                       "a.002"},
                                           // Another user's link to the user's own link to a folder: neither is
                                           // a folder, and a piece written through them would land in the folder.
                                           TStickyCase{"AnotherUsersLinkToTheUsersLinkToAFolder",
                                                       [](const std::string& folder) {
                                                           testsupport::MakeDir(folder + "/dir");
                                                           GiveToNobody(folder + "/dir");
                                                           Link("dir", folder + "/a.004", true);
                                                           GiveToNobody(folder + "/a.004");
                                                           // a.003 is root's link to nobody's link a.004, which
                                                           // leads to the folder "dir"; 5000 bytes make pieces
                                                           // 1 to 3, so a.003 must be replaced.
                                                           Link("a.004", folder + "/a.003", true);
                                                       },
                                                       "a.003"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TTakenCase {
    const char* name;
    std::size_t size;
    int piece;  // the piece whose name is taken just before the run creates it
    std::function<void(const testsupport::TTempDir&, const std::string& name)> take;
    bool completes;  // the piece would be the empty trailing one
};

void PrintTo(const TTakenCase& c, std::ostream* os)
{
    *os << c.name;
}

// During the run, the name of a piece still to come gets taken; "other"
// holds "keep" and "nowhere" does not exist.
class TSplitNameTaken : public TSplitTest, public ::testing::WithParamInterface<TTakenCase> {};

TEST_P(TSplitNameTaken, NothingIsWrittenThroughItAndItStays)
{
    const TTakenCase& c = GetParam();
    MakeInput(c.size, "in");
    Split().SplitSize = 2;
    testsupport::WriteFile(Dir / "other", std::string("keep"));
    const std::string taken = Piece(c.piece);
    std::string kind;  // of the entry that took the name
    OnReport = [&](int count) {
        // In the report before the block that fills the piece before it.
        if (count == (c.piece - 1) * 2) {
            c.take(Dir, taken);
            // `stat -c %F` prints the entry's type, compared again at the end to show the entry
            // unchanged.
            kind = testsupport::RunCommand("stat -c %F " + taken);
        }
    };
    {
        testsupport::TFileSizeLimit limit(1 << 20);
        // When the taken name is that of the empty trailing piece, the run completes without it.
        if (c.completes)
            Split().Execute();
        else
            ExpectFailure("The name of a piece is taken: " + taken);
    }

    EXPECT_EQ(testsupport::ReadFile(Dir / "other"), TBytes({'k', 'e', 'e', 'p'}));
    // The dangling link was not followed to create its target.
    EXPECT_FALSE(testsupport::Exists(Dir / "nowhere"));
    ASSERT_FALSE(kind.empty());
    EXPECT_EQ(testsupport::RunCommand("stat -c %F " + taken), kind);
    std::vector<std::string> created;
    TBytes joined;
    // The pieces before the taken one were created and hold the input's opening bytes.
    for (int n = 1; n < c.piece; ++n) {
        created.push_back(Piece(n));
        const TBytes part = testsupport::ReadFile(Piece(n));
        joined.insert(joined.end(), part.begin(), part.end());
    }
    // The taken name is not recorded as created, so the cleanup never treats it as the run's.
    EXPECT_EQ(Split().CreatedFiles, created);
    // Compared with the prefix of the input of the same length.
    EXPECT_EQ(joined, TBytes(Data.begin(), Data.begin() + static_cast<std::ptrdiff_t>(joined.size())));
    if (c.completes) {
        EXPECT_EQ(joined, Data);
    }
}

// For piece 2 the name is taken at report 2, for piece 3 at report 4.
INSTANTIATE_TEST_SUITE_P(
    , TSplitNameTaken,
    ::testing::Values(TTakenCase{"ByALinkToAnotherFile", 5000, 2,
                                 [](const auto& d, const std::string& name) { Link(d / "other", name, true); }, false},
                      TTakenCase{"ByADanglingLink", 5000, 2,
                                 [](const auto& d, const std::string& name) { Link(d / "nowhere", name, true); },
                                 false},
                      TTakenCase{"ByAHardLinkOfAnotherFile", 5000, 3,
                                 [](const auto& d, const std::string& name) { Link(d / "other", name, false); }, false},
                      TTakenCase{"ByAFolder", 5000, 2,
                                 [](const auto&, const std::string& name) { testsupport::MakeDir(name); }, false},
                      TTakenCase{"AtTheEmptyTrailingPieceByALink", 4096, 3,
                                 [](const auto& d, const std::string& name) { Link(d / "other", name, true); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TSplitTest, ACancelLeavesAFileThatTookTheNameOfAPieceOfTheRun)
{
    MakeInput(8192, "in");
    Split().SplitSize = 2;
    OnReport = [&](int count) {
        if (count == 4) {  // piece 1 is closed, piece 2 open
            testsupport::WriteFile(Dir / "other", std::string("keep"));
            // A bystander file is renamed onto piece 1's name after the run wrote piece 1.
            ASSERT_EQ(::rename((Dir / "other").c_str(), Piece(1).c_str()), 0);
            // The cancel is set from within the callback and takes effect when the run continues.
            TolvaneEngine->Cancelled = true;
        }
    };
    Split().Execute();
    EXPECT_TRUE(TolvaneEngine->Cancelled);
    // Piece 2 went, and in.001 now holds the bystander's text.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in", "in.001"}));
    EXPECT_EQ(testsupport::ReadFile(Piece(1)), TBytes({'k', 'e', 'e', 'p'}));
    EXPECT_EQ(testsupport::ReadFile(Input), Data);
}

TEST_F(TSplitTest, AnInputThatGrowsIntoAPieceNameOnItsWayStopsTheRunAndKeepsItsBytes)
{
    // "in" leads to "in.005", beyond the gap at piece 4 after the three
    // pieces that the run expects when it starts.
    Data = testsupport::PatternBytes(5000, 9);
    // "in" leads to in.005; 5000 bytes make pieces 1 to 3, and the absent piece 4 keeps in.005
    // outside the deletion.
    testsupport::WriteFile(Dir / "in.005", Data);
    Link("in.005", Dir / "in", true);
    Input = Dir / "in";
    Split().FileName = Input;
    Split().SplitSize = 2;
    // 5000 + 4000 = 9000 bytes need five 2 KB pieces, the fifth named in.005.
    const TBytes more = testsupport::PatternBytes(4000, 10);  // makes five pieces
    OnReport = [&](int count) {
        if (count == 1) {
            // Appends through the link at report 1, before the first block is read.
            const int fd = ::open(Input.c_str(), O_WRONLY | O_APPEND);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
            ::close(fd);
        }
    };
    {
        testsupport::TFileSizeLimit limit(1 << 20);
        ExpectFailure("A piece would overwrite the input file: " + Dir / "in.005");
    }
    Data.insert(Data.end(), more.begin(), more.end());
    // The input's file keeps its original bytes and the appended ones.
    EXPECT_EQ(testsupport::ReadFile(Dir / "in.005"), Data);
    // Pieces 1 to 4 were written before the run reached the fifth name.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in", "in.001", "in.002", "in.003", "in.004", "in.005"}));
    // Piece 4 holds bytes 6144 to 8191 of the grown input.
    EXPECT_EQ(testsupport::ReadFile(Piece(4)), TBytes(Data.begin() + 6144, Data.begin() + 8192));
}

TEST_F(TSplitTest, AnInputLinkedFromAnotherFolderToAPieceNameThereIsNoPieceOfTheSet)
{
    testsupport::MakeDir(Dir / "a");
    testsupport::MakeDir(Dir / "b");
    Data = testsupport::PatternBytes(5000, 8);
    testsupport::WriteFile(Dir / "a/in.001", Data);
    // b/in links to a/in.001, a name like a piece but in another folder.
    Link("../a/in.001", Dir / "b/in", true);
    testsupport::WriteFile(Dir / "b/in.001", std::string("old"));  // of an earlier split into b
    Input = Dir / "b/in";
    Split().FileName = Input;
    // The trailing slash is accepted as in OutputFolderWithOrWithoutTrailingSlash.
    Split().OutputDir = Dir / "b/";
    Split().SplitSize = 2;
    {
        testsupport::TFileSizeLimit limit(1 << 20);
        Split().Execute();
    }
    // The file behind the link is untouched.
    EXPECT_EQ(testsupport::ReadFile(Dir / "a/in.001"), Data);
    // 5000 bytes give three pieces in b; the old b/in.001 is replaced.
    EXPECT_EQ(testsupport::ListDir(Dir / "b"), (std::vector<std::string>{"in", "in.001", "in.002", "in.003"}));
    EXPECT_EQ(JoinBack(), Data);
}

// Makes a unix-domain socket named Name, left bound when the descriptor closes.
void MakeSocket(const std::string& name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the name and its terminating zero.
    ASSERT_LT(name.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    // Binding creates the socket's entry in the file system.
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << name;
    ::close(fd);
}

struct TSpecialInputCase {
    const char* name;
    // Makes the input "in" in the test folder.
    std::function<void(const testsupport::TTempDir&)> make;
    bool refused;  // else the input reads as empty, as a device does
};

void PrintTo(const TSpecialInputCase& c, std::ostream* os)
{
    *os << c.name;
}

class TSplitSpecialInput : public TSplitTest, public ::testing::WithParamInterface<TSpecialInputCase> {};

TEST_P(TSplitSpecialInput, FailsWithoutWaitingForAWriterAndKeepsTheOldPieces)
{
    Input = Dir / "in";
    GetParam().make(Dir);
    // Old pieces 1 and 2 must survive the refusal.
    OldPieces(Dir, {1, 2});
    Split().FileName = Input;
    Split().SplitSize = 2;
    const std::string before = Snapshot();

    // In a child that an alarm ends after a minute: an open that waits for a
    // writer fails the test instead of holding it.
    std::fflush(nullptr);
    // Forked so that an open waiting for a pipe's writer cannot hang the test run; the flush
    // before it keeps buffered output from being written twice.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(60);
        // A pipe or socket is refused by its type; /dev/null reads as an empty input.
        ExpectFailure(GetParam().refused ? "Not a regular file: " + Input : "Input file is empty");
        // _exit skips stdio's own flushing, so the child's messages are flushed here.
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    // Retries waitpid when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by the alarm fails here, since a signal end is not WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the split in the child ended with status " << status << "; its messages are above";
    // The parent sees every entry unchanged.
    EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    , TSplitSpecialInput,
    ::testing::Values(
        TSpecialInputCase{"APipe", [](const auto& d) { ASSERT_EQ(::mkfifo((d / "in").c_str(), 0600), 0); }, true},
        TSpecialInputCase{"ALinkToAPipe",
                          [](const auto& d) {
                              ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
                              Link("pipe", d / "in", true);
                          },
                          true},
        TSpecialInputCase{"ASocket", [](const auto& d) { MakeSocket(d / "in"); }, true},
        TSpecialInputCase{"ALinkToADevice", [](const auto& d) { Link("/dev/null", d / "in", true); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Old pieces 1 to 5 of the input, each with a text of its own; the tests'
// input of 3000 bytes splits into two pieces of 2 kilobytes.
struct TOldSet {
    // Writes old pieces 1 to 5 through the given naming function, so the set follows whatever
    // input the test made.
    explicit TOldSet(const std::function<std::string(int)>& piece) : Piece(piece)
    {
        for (int n = 1; n <= 5; ++n)
            testsupport::WriteFile(Piece(n), "old piece " + std::to_string(n));
    }

    // The text a given old piece must still hold.
    TBytes Text(int n) const
    {
        const std::string text = "old piece " + std::to_string(n);
        return TBytes(text.begin(), text.end());
    }

    std::function<std::string(int)> Piece;
};

struct TKeptPieceCase {
    const char* name;
    int piece;  // the old piece that carries the flag, and that the refusal names
    testsupport::TInodeFlags::TFlag flag;
};

void PrintTo(const TKeptPieceCase& c, std::ostream* os)
{
    *os << c.name;
}

// An old piece that the kernel keeps whoever asks: the run is refused before
// any old piece is deleted.
class TSplitOverAKeptPiece : public TSplitTest, public ::testing::WithParamInterface<TKeptPieceCase> {};

TEST_P(TSplitOverAKeptPiece, IsRefusedByNameBeforeAnyOldPieceIsDeleted)
{
    const TKeptPieceCase& c = GetParam();
    // A non-empty reason from Unavailable skips the test.
    if (const std::string why = testsupport::TInodeFlags::Unavailable(Dir.Path()); !why.empty())
        GTEST_SKIP() << why;
    // 3000 bytes in 2 KB pieces: pieces 1 and 2.
    const TBytes data = MakeInput(3000, "x");
    Split().SplitSize = 2;
    const TOldSet old([this](int n) { return Piece(n); });
    testsupport::TInodeFlags flags;
    // Sets the flag on the chosen old piece.
    ASSERT_TRUE(flags.Set(Piece(c.piece), c.flag));

    testsupport::TFileSizeLimit limit(1 << 20);
    // Refused naming the flagged piece, even when it lies past the set, before pieces 1 and 2 are
    // deleted.
    ExpectFailure("Cannot delete the old piece: " + Piece(c.piece));

    // No block was read.
    EXPECT_TRUE(Reports.empty());
    // All five old pieces are still there.
    ASSERT_EQ(Entries(), (std::vector<std::string>{"x", "x.001", "x.002", "x.003", "x.004", "x.005"}));
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(testsupport::ReadFile(Piece(n)), old.Text(n)) << n;
    EXPECT_EQ(testsupport::ReadFile(Input), data);
}

INSTANTIATE_TEST_SUITE_P(
    , TSplitOverAKeptPiece,
    ::testing::Values(TKeptPieceCase{"AnImmutablePiecePastTheNewSet", 3, testsupport::TInodeFlags::Immutable},
                      TKeptPieceCase{"AnAppendOnlyPiecePastTheNewSet", 3, testsupport::TInodeFlags::AppendOnly},
                      TKeptPieceCase{"AnImmutablePieceOfTheNewSet", 2, testsupport::TInodeFlags::Immutable}),
    [](const auto& info) { return std::string(info.param.name); });

// A mount point named like an old piece passes every check of the decide step
// and is kept by the kernel when deleted (EBUSY): the run stops there, names
// it and writes no piece. The mount lives in a mount namespace of a child's
// own and goes with it.
TEST_F(TSplitTest, AnOldPieceThatPassesTheChecksButIsNotDeletedStopsTheRunByName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a mount needs root";
    const TBytes data = MakeInput(3000, "x");
    Split().SplitSize = 2;
    const TOldSet old([this](int n) { return Piece(n); });
    // The file that the child bind-mounts over x.003.
    testsupport::WriteFile(Dir / "mounted", std::string("mounted"));

    // The child's exit code for a failed mount setup, told apart from 0 and 1.
    constexpr int kCannotMount = 77;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A mount namespace of the child's own, root made recursively private so the bind mount
        // stays out of the parent's namespace, then "mounted" bound over x.003.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount((Dir / "mounted").c_str(), Piece(3).c_str(), nullptr, MS_BIND, nullptr) != 0)
            ::_exit(kCannotMount);
        ::alarm(60);
        testsupport::TFileSizeLimit limit(1 << 20);
        ExpectFailure("Cannot delete the old piece: " + Piece(3));
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Skips when the child could not set up the mount.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotMount)
        GTEST_SKIP() << "cannot mount in a mount namespace of its own";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the split in the child ended with status " << status << "; its messages are above";

    // The pieces before it were deleted; it and those after it stay.
    ASSERT_EQ(Entries(), (std::vector<std::string>{"mounted", "x", "x.003", "x.004", "x.005"}));
    // The old pieces from 3 on keep their texts.
    for (int n = 3; n <= 5; ++n)
        EXPECT_EQ(testsupport::ReadFile(Piece(n)), old.Text(n)) << n;
    // The bound file keeps its text after the child's namespace is gone.
    EXPECT_EQ(testsupport::ReadFile(Dir / "mounted"), TBytes({'m', 'o', 'u', 'n', 't', 'e', 'd'}));
    EXPECT_EQ(testsupport::ReadFile(Input), data);
}

}  // namespace
