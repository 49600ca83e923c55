/*
 * Tests the shared hash base and its class references, using MD5 and two test subclasses.
 * Properties read through the base report the concrete class's static values, and writes to them
 * are ignored. A class reference answers with the static values of the class it names and creates
 * objects of that class. TCountingMd5 tallies wipes and destructions in static counters that
 * persist across tests, so tests reset them or compare before and after. TCountingStream logs each
 * Read count asked and given, so the UpdateStream tests can check how a count is split into chunks
 * against a one-shot digest from Md5Of.
 */
#include "digest/DGbase.h"
#include "digest/DGmd5.h"
#include "tests/digest/CountingStream.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using testsupport::TBytes;
using testsupport::TCountingStream;

namespace {

std::string DigestOf(TDG_hash& h)
{
    // HashSize is in bits, so MD5's 128 gives a 16-byte buffer. The digest comes back as a
    // std::string so EXPECT_EQ can compare and print whole digests.
    std::vector<std::uint8_t> d(static_cast<std::size_t>(h.HashSize() / 8));
    h.Final(d.data());
    return std::string(d.begin(), d.end());
}

// Reference digest from a single Init, Update and Final on a fresh object, against which chunked
// or stream-fed results are compared.
std::string Md5Of(const void* data, std::uint32_t size)
{
    TDG_md5 h;
    h.Init();
    h.Update(data, size);
    return DigestOf(h);
}

// An algorithm of its own class-level values, to show that the properties
// and class references answer for the actual class.
class TFakeHash : public TDG_hash {
public:
    using TDG_hash::TDG_hash;
    // These statics hide the base's versions; the class reference for TFakeHash must report these
    // values rather than the base's -1, empty and false.
    static std::int32_t GetId() { return 99; }
    static std::string GetAlgorithm() { return "Fake"; }
    static std::int32_t GetHashSize() { return 64; }
    static bool SelfTest() { return true; }
    // Without this override a TFakeHash object would report the base's class reference, and the
    // class test's ClassType comparison would fail.
    TDG_hashclass ClassType() const override { return HashClassOf<TFakeHash>(); }
};

// MD5 that counts its wipes and its destruction.
class TCountingMd5 : public TDG_md5 {
public:
    explicit TCountingMd5(rtl::TComponent* AOwner = nullptr) : TDG_md5(AOwner) {}
    ~TCountingMd5() override
    {
        // Wiping here, while the object is still a TCountingMd5, lets the Wipe override below
        // count the wipe done on destruction.
        WipeIfInitialized();
        ++Destroyed;
    }
    void Wipe() override
    {
        ++Wipes;
        TDG_md5::Wipe();
    }
    // Static and shared by every instance and every test, so values carry over from earlier tests.
    static inline int Wipes = 0;
    static inline int Destroyed = 0;
};

TEST(HashProperties, Md5ReportsItsValuesThroughTheBase)
{
    TDG_md5 md5;
    TDG_hash& h = md5;
    EXPECT_EQ(h.Id(), 16);
    EXPECT_EQ(h.Algorithm(), "MD5");
    EXPECT_EQ(h.HashSize(), 128);
}

TEST(HashProperties, WritesChangeNothing)
{
    TDG_md5 h;
    h.SetId(5);
    // The setters are accepted, but the getters below still answer MD5's fixed values.
    h.SetAlgorithm("SHA1");
    h.SetHashSize(160);
    EXPECT_EQ(h.Id(), 16);
    EXPECT_EQ(h.Algorithm(), "MD5");
    EXPECT_EQ(h.HashSize(), 128);
}

TEST(HashProperties, TheBaseAnswersMinusOneEmptyAndFalse)
{
    EXPECT_EQ(TDG_hash::GetId(), -1);
    EXPECT_EQ(TDG_hash::GetAlgorithm(), "");
    EXPECT_EQ(TDG_hash::GetHashSize(), -1);
    EXPECT_FALSE(TDG_hash::SelfTest());

    TDG_hash h;
    EXPECT_EQ(h.Id(), -1);
    EXPECT_EQ(h.Algorithm(), "");
    EXPECT_EQ(h.HashSize(), -1);
    // Its algorithm operations do nothing and raise nothing.
    h.Init();
    h.UpdateStr("abc");
    std::uint8_t d = 0x5A;
    // On the base class, Final writes nothing into the buffer, so the 0x5A byte survives. Init
    // does not set Initialized either.
    h.Final(&d);
    h.Wipe();
    EXPECT_EQ(d, 0x5A);
    EXPECT_FALSE(h.Initialized);
}

TEST(HashClass, AnswersForTheClassItRefersTo)
{
    struct TExpect {
        TDG_hashclass cls;
        std::int32_t id;
        std::string name;
        std::int32_t size;
        bool selfTest;
    };
    // One row per class reference: the values its static functions must give and that a created
    // object must repeat through its virtual getters.
    const TExpect table[] = {
        {HashClassOf<TDG_hash>(), -1, "", -1, false},
        {HashClassOf<TDG_md5>(), 16, "MD5", 128, true},
        {HashClassOf<TFakeHash>(), 99, "Fake", 64, true},
    };
    for (const TExpect& e : table) {
        EXPECT_EQ(e.cls->GetId(), e.id);
        EXPECT_EQ(e.cls->GetAlgorithm(), e.name);
        EXPECT_EQ(e.cls->GetHashSize(), e.size);
        EXPECT_EQ(e.cls->SelfTest(), e.selfTest);
        // Create builds an object of the referenced class with no owner, so the loop deletes it
        // itself.
        TDG_hash* h = e.cls->Create(nullptr);
        EXPECT_EQ(h->ClassType(), e.cls);
        EXPECT_EQ(h->Id(), e.id);
        EXPECT_EQ(h->Algorithm(), e.name);
        EXPECT_EQ(h->HashSize(), e.size);
        delete h;
    }
}

TEST(HashClass, CreatesAWorkingObjectThatItsOwnerFrees)
{
    TCountingMd5::Destroyed = 0;
    {
        rtl::TComponent owner;
        // With an owner, the new object is listed among the owner's components and is freed when
        // the owner leaves scope at the block's end. Destroyed going from 0 to 1 shows this.
        TDG_hash* h = HashClassOf<TCountingMd5>()->Create(&owner);
        EXPECT_EQ(owner.ComponentCount(), 1);
        EXPECT_EQ(h->Owner(), &owner);
        h->Init();
        h->UpdateStr("abc");
        EXPECT_EQ(DigestOf(*h), Md5Of("abc", 3));
        EXPECT_EQ(TCountingMd5::Destroyed, 0);
    }
    EXPECT_EQ(TCountingMd5::Destroyed, 1);
}

struct TWipeCase {
    const char* name;
    bool init;
    bool final;
    int wipesOnDestroy;
};

class TWipeOnDestroy : public ::testing::TestWithParam<TWipeCase> {};

TEST_P(TWipeOnDestroy, WipesOnlyAnInitialisedObjectAndOnlyOnce)
{
    const TWipeCase c = GetParam();
    auto* h = new TCountingMd5;
    if (c.init)
        h->Init();
    if (c.final) {
        std::uint8_t d[16];
        h->Final(d);
    }
    // Wipes may already hold counts from earlier tests or from Init and Final, so only the rise
    // caused by delete is checked.
    const int before = TCountingMd5::Wipes;
    delete h;
    EXPECT_EQ(TCountingMd5::Wipes - before, c.wipesOnDestroy) << c.name;
}

// Only an object left between Init and Final is wiped on destruction. A never-initialised object
// and one already finished add no wipe.
INSTANTIATE_TEST_SUITE_P(States, TWipeOnDestroy,
                         ::testing::Values(TWipeCase{"never initialised", false, false, 0},
                                           TWipeCase{"between Init and Final", true, false, 1},
                                           TWipeCase{"after Final", true, true, 0}),
                         testsupport::NamedBy([](const TWipeCase& c) { return std::string(c.name); }));

TEST(TWipeOnDestroy, LeavesNoMessageBytesInTheObjectsMemory)
{
    // An MD5 object built in storage of our own, so its bytes can be looked
    // at after the destructor has run.
    alignas(TDG_md5) unsigned char storage[sizeof(TDG_md5)];
    // 20 bytes is less than one 64-byte block, so the bytes stay in the block buffer instead of
    // being compressed away. The ASSERT below checks that they are visible.
    const std::vector<unsigned char> secret(20, 0xA5);
    auto holdsSecret = [&] {
        return std::search(storage, storage + sizeof storage, secret.begin(), secret.end()) != storage + sizeof storage;
    };
    // Placement new into local storage keeps the object's bytes readable after its destructor has
    // run.
    auto* h = new (storage) TDG_md5;
    h->Init();
    h->Update(secret.data(), static_cast<std::uint32_t>(secret.size()));
    ASSERT_TRUE(holdsSecret());
    // The destructor is called explicitly because the storage is on the stack and must not be
    // deleted.
    h->~TDG_md5();
    EXPECT_FALSE(holdsSecret());
}

struct TStreamCase {
    std::size_t streamBytes;
    std::uint32_t count;
    std::vector<std::int64_t> asked;
    std::vector<std::int64_t> given;
};

class TUpdateStream : public ::testing::TestWithParam<TStreamCase> {};

TEST_P(TUpdateStream, ReadsFullChunksThenTheRest)
{
    const TStreamCase& c = GetParam();
    const TBytes data = testsupport::PatternBytes(c.streamBytes, 4);
    TCountingStream stream(data);
    TDG_md5 h;
    h.Init();
    // UpdateStream asks for 8192-byte chunks and then the remainder. For example, a count of 20000
    // asks 8192, 8192 and 20000 - 16384 = 3616.
    h.UpdateStream(stream, c.count);
    EXPECT_EQ(stream.Asked, c.asked);
    EXPECT_EQ(stream.Given, c.given);
    // Only min(count, stream size) bytes can be consumed, so both the stream position and the
    // digest must match that prefix.
    const std::size_t read = std::min<std::size_t>(c.count, c.streamBytes);
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(read));
    EXPECT_EQ(DigestOf(h), Md5Of(data.data(), static_cast<std::uint32_t>(read)));
}

// The last case shows that a stream running dry does not stop the chunking. The 100-byte stream
// gives 100, then 0 and 0, while all three asks are still made.
INSTANTIATE_TEST_SUITE_P(Counts, TUpdateStream,
                         ::testing::Values(TStreamCase{10000, 8192, {8192}, {8192}},
                                           TStreamCase{10000, 8193, {8192, 1}, {8192, 1}},
                                           TStreamCase{10000, 0, {}, {}},
                                           TStreamCase{20000, 20000, {8192, 8192, 3616}, {8192, 8192, 3616}},
                                           TStreamCase{100, 20000, {8192, 8192, 3616}, {100, 0, 0}}),
                         testsupport::NamedBy([](const TStreamCase& c) {
                             return testsupport::Words("Input", c.streamBytes, "Count", c.count);
                         }));

TEST(UpdateStreamUninitialised, CountZeroTouchesNothingAndOthersReadOneChunkThenRaise)
{
    const TBytes data = testsupport::PatternBytes(20000, 4);
    TDG_md5 h;
    TCountingStream quiet(data);
    // A count of zero reads nothing and raises nothing, even though the object is not initialised.
    h.UpdateStream(quiet, 0);
    EXPECT_TRUE(quiet.Asked.empty());

    TCountingStream loud(data);
    // With a nonzero count, one chunk is read before Update refuses the uninitialised object.
    EXPECT_THROW(h.UpdateStream(loud, 20000), EDG_hash);
    EXPECT_EQ(loud.Asked, std::vector<std::int64_t>{8192});
}

TEST(UpdateStr, EqualsUpdateWithTheTextsBytes)
{
    const std::string text = "The quick brown fox jumps over the lazy dog";
    TDG_md5 h;
    h.Init();
    h.UpdateStr(text);
    EXPECT_EQ(DigestOf(h), Md5Of(text.data(), static_cast<std::uint32_t>(text.size())));

    // The embedded NUL shows that UpdateStr hashes all of the string's size rather than stopping
    // at the first zero byte.
    const std::string withNul("a\0b", 3);
    h.Init();
    h.UpdateStr(withNul);
    EXPECT_EQ(DigestOf(h), Md5Of(withNul.data(), 3));

    h.Init();
    h.UpdateStr("");
    EXPECT_EQ(DigestOf(h), Md5Of("", 0));
}

TEST(UpdateStr, EmptyTextStillChecksTheObject)
{
    TDG_md5 h;
    // An empty string adds no bytes, yet it still raises on an object that was never initialised.
    EXPECT_THROW(h.UpdateStr(""), EDG_hash);
}

}  // namespace
