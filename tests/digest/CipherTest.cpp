/*
 * Tests the shared behaviour of TDG_cipher and TDG_blockcipher through recording subclasses whose
 * operations XOR each byte with a mask and log their calls. Init checks the key size against the
 * class's maximum. InitFromHashedKey builds a hash owned by the cipher, feeds its digest to Init
 * and frees the hash again. The stream and string methods split their work into passes and into
 * base64 text limited to 255 characters. Class-level values come through ClassType, and the block
 * cipher's Encrypt and Decrypt route by the current mode, while its string methods always use
 * CFB8bit.
 */
#include "digest/DGbase.h"
#include "digest/DGbase64.h"
#include "digest/DGmd5.h"
#include "tests/digest/CountingStream.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using testsupport::TBytes;
using testsupport::TCountingStream;

namespace {

// Any nonzero mask makes a processed byte differ from its input.
constexpr std::uint8_t kMask = 0x5A;

// Also works in place, when in and out are the same buffer.
void XorWithMask(const void* in, void* out, std::uint32_t size)
{
    const auto* i = static_cast<const std::uint8_t*>(in);
    auto* o = static_cast<std::uint8_t*>(out);
    for (std::uint32_t k = 0; k < size; ++k)
        o[k] = i[k] ^ kMask;
}

struct TInitCall {
    TBytes key;  // the first 16 bytes of the key
    std::uint32_t size;
    const void* iv;
};

// A cipher that records its calls; its Encrypt and Decrypt mask every byte,
// so in-place work shows in the data.
class TRecordingCipher : public TDG_cipher {
public:
    using TDG_cipher::TDG_cipher;
    // Wiping from this destructor lets the counting Wipe override run; during a base destructor a
    // virtual call reaches only the base version.
    ~TRecordingCipher() override { WipeIfInitialized(); }

    void Init(const void* Key, std::uint32_t Size, const void* InitVector) override
    {
        // Key must point at 16 readable bytes whatever Size says; the keys in these tests are at
        // least that long.
        const auto* k = static_cast<const std::uint8_t*>(Key);
        Inits.push_back({TBytes(k, k + 16), Size, InitVector});
        // Recording comes before the base Init, which checks the size and sets Initialized, so
        // refused calls also appear in Inits.
        TDG_cipher::Init(Key, Size, InitVector);
    }
    void Wipe() override
    {
        ++Wipes;
        TDG_cipher::Wipe();
    }
    void Encrypt(const void* Indata, void* Outdata, std::uint32_t Size) override
    {
        Encrypts.push_back(Size);
        // Notes whether the call worked in place, which the stream and string tests check.
        SameBuffer = Indata == Outdata;
        XorWithMask(Indata, Outdata, Size);
    }
    void Decrypt(const void* Indata, void* Outdata, std::uint32_t Size) override
    {
        Decrypts.push_back(Size);
        SameBuffer = Indata == Outdata;
        XorWithMask(Indata, Outdata, Size);
    }

    std::vector<TInitCall> Inits;
    std::vector<std::uint32_t> Encrypts;
    std::vector<std::uint32_t> Decrypts;
    bool SameBuffer = false;
    int Wipes = 0;
};

// The recording cipher with a maximum key size of Max bits.
template <std::int32_t Max>
class TMaxCipher : public TRecordingCipher {
public:
    using TRecordingCipher::TRecordingCipher;
    // 1000 plus the maximum, so each instantiation has its own id: 1256 for TCipher256.
    static std::int32_t GetId() { return 1000 + Max; }
    static std::string GetAlgorithm() { return "Recording"; }
    static std::int32_t GetMaxKeySize() { return Max; }
    // Returns this class's handle, so a base reference answers Id, Algorithm and MaxKeySize with
    // these statics.
    TDG_cipherclass ClassType() const override { return CipherClassOf<TMaxCipher>(); }
};

using TCipher448 = TMaxCipher<448>;
using TCipher256 = TMaxCipher<256>;
using TCipher128 = TMaxCipher<128>;
using TCipher64 = TMaxCipher<64>;

// A block cipher whose mode operations record their names.
class TRecordingBlockCipher : public TDG_blockcipher {
public:
    using TDG_blockcipher::TDG_blockcipher;
    static std::int32_t GetBlockSize() { return 64; }
    TDG_blockcipherclass ClassType() const override { return BlockCipherClassOf<TRecordingBlockCipher>(); }

// Each mode operation logs its name and size, then masks the data like the plain recording cipher.
#define RECORD(Name)                                                          \
    void Name(const void* Indata, void* Outdata, std::uint32_t Size) override \
    {                                                                         \
        Calls.push_back(#Name);                                               \
        Sizes.push_back(Size);                                                \
        XorWithMask(Indata, Outdata, Size);                                   \
    }
    RECORD(EncryptCBC)
    RECORD(DecryptCBC)
    RECORD(EncryptCFB8bit)
    RECORD(DecryptCFB8bit)
    RECORD(EncryptCFBblock)
    RECORD(DecryptCFBblock)
    RECORD(EncryptOFB)
    RECORD(DecryptOFB)
    RECORD(EncryptCTR)
    RECORD(DecryptCTR)
#undef RECORD

    std::vector<std::string> Calls;
    std::vector<std::uint32_t> Sizes;
};

// MD5 that notes the owner it was given and whether it is still alive.
class TSpyMd5 : public TDG_md5 {
public:
    explicit TSpyMd5(rtl::TComponent* AOwner = nullptr) : TDG_md5(AOwner)
    {
        // Records the owner, so a test can check that the cipher passed itself.
        CreatedWithOwner = AOwner;
        ++Alive;
    }
    ~TSpyMd5() override { --Alive; }
    // Static counters shared by every test; Alive returns to zero once each instance is deleted.
    static inline rtl::TComponent* CreatedWithOwner = nullptr;
    static inline int Alive = 0;
};

// A hash whose Final fails.
class TFailingHash : public TDG_md5 {
public:
    explicit TFailingHash(rtl::TComponent* AOwner = nullptr) : TDG_md5(AOwner) { ++Alive; }
    ~TFailingHash() override { --Alive; }
    // Throws after the hash object exists, so the failure path's cleanup can be checked.
    void Final(void*) override { throw EDG_hash("broken"); }
    static inline int Alive = 0;
};

// The reference digest that InitFromHashedKey should pass to Init as its key.
TBytes Md5Of(const std::string& text)
{
    TDG_md5 h;
    h.Init();
    h.UpdateStr(text);
    TBytes d(16);
    h.Final(d.data());
    return d;
}

void ExpectMessage(const std::function<void()>& f, const std::string& message)
{
    // Only EDG_cipher is caught; any other exception escapes, and gtest reports it as a failure.
    try {
        f();
        ADD_FAILURE() << "nothing raised, expected \"" << message << '"';
    } catch (const EDG_cipher& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

// The one text InitFromHashedKey gives for a missing hash class, a hash error, or a base class
// whose maximum is -1.
const std::string kHashFailure = "Unable to allocate sufficient memory for hash digest";

struct TKeySizeCase {
    const char* name;
    TDG_cipherclass cls;
    std::uint32_t size;
    bool accepted;
};

// Lets gtest print a case as its name and size instead of its raw bytes.
void PrintTo(const TKeySizeCase& c, std::ostream* os)
{
    *os << c.name << " " << c.size;
}

class TCipherKeySize : public ::testing::TestWithParam<TKeySizeCase> {};

TEST_P(TCipherKeySize, IsCheckedByInit)
{
    const TKeySizeCase& c = GetParam();
    std::unique_ptr<TDG_cipher> cipher(c.cls->Create(nullptr));
    // 512 bytes cover the largest size tried, 4096 bits.
    const TBytes key(512, 7);
    if (c.accepted) {
        cipher->Init(key.data(), c.size, nullptr);
        EXPECT_TRUE(cipher->Initialized);
    } else {
        // A refused size throws EDG_cipher with this text and leaves the object uninitialised.
        ExpectMessage([&] { cipher->Init(key.data(), c.size, nullptr); }, "Invalid key size");
        EXPECT_FALSE(cipher->Initialized);
    }
}

// The base maximum of -1 is no bound when compared unsigned.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TCipherKeySize,
    ::testing::Values(TKeySizeCase{"base", CipherClassOf<TDG_cipher>(), 0, false},
                      TKeySizeCase{"base", CipherClassOf<TDG_cipher>(), 6, false},
                      TKeySizeCase{"base", CipherClassOf<TDG_cipher>(), 4, true},
                      TKeySizeCase{"base", CipherClassOf<TDG_cipher>(), 128, true},
                      TKeySizeCase{"base", CipherClassOf<TDG_cipher>(), 4096, true},
                      TKeySizeCase{"block base", BlockCipherClassOf<TDG_blockcipher>(), 4096, true},
                      TKeySizeCase{"block base", BlockCipherClassOf<TDG_blockcipher>(), 2, false},
                      TKeySizeCase{"max 256", CipherClassOf<TCipher256>(), 256, true},
                      TKeySizeCase{"max 256", CipherClassOf<TCipher256>(), 252, true},
                      TKeySizeCase{"max 256", CipherClassOf<TCipher256>(), 260, false},
                      TKeySizeCase{"max 256", CipherClassOf<TCipher256>(), 0, false},
                      TKeySizeCase{"max 256", CipherClassOf<TCipher256>(), 0xFFFFFFFCu, false}),
    testsupport::NamedBy([](const TKeySizeCase& c) { return testsupport::Words(c.name, c.size); }));

TEST(CipherInit, ARefusedSizeLeavesAnInitialisedObjectUninitialised)
{
    TCipher256 c;
    const TBytes key(32, 1);
    // A first, accepted Init leaves the object initialised, so the refusal below has a state to
    // undo.
    c.Init(key.data(), 128, nullptr);
    ASSERT_TRUE(c.Initialized);
    const int wipes = c.Wipes;
    EXPECT_THROW(c.Init(key.data(), 260, nullptr), EDG_cipher);
    EXPECT_FALSE(c.Initialized);
    // The refusal wipes exactly once, so the earlier key does not outlive a failed Init.
    EXPECT_EQ(c.Wipes, wipes + 1);
}

TEST(CipherInit, DestroyWipesOnlyAnInitialisedObject)
{
    struct TCounted : TCipher256 {
        explicit TCounted(int* w) : Out(w) {}
        ~TCounted() override
        {
            WipeIfInitialized();
            *Out = Wipes;
        }
        int* Out;
    };
    const TBytes key(32, 1);
    int wipes = -1;
    // Never initialised, so deleting it does not wipe.
    delete new TCounted(&wipes);
    EXPECT_EQ(wipes, 0);
    auto* c = new TCounted(&wipes);
    c->Init(key.data(), 128, nullptr);
    delete c;
    EXPECT_EQ(wipes, 1);
}

TEST(CipherHashedKey, FailsOnTheBaseClassesWhoseMaximumIsMinusOne)
{
    TDG_cipher cipher;
    // With the base classes' maximum of -1, InitFromHashedKey fails with the hash text. The cipher
    // stays uninitialised, and no component is left behind.
    ExpectMessage([&] { cipher.InitFromHashedKey("key", HashClassOf<TDG_md5>()); }, kHashFailure);
    EXPECT_FALSE(cipher.Initialized);
    EXPECT_EQ(cipher.ComponentCount(), 0);
    TDG_blockcipher block;
    ExpectMessage([&] { block.InitFromHashedKey("key", HashClassOf<TDG_md5>()); }, kHashFailure);
    EXPECT_FALSE(block.Initialized);
}

struct THashedKeyCase {
    TDG_cipherclass cls;
    std::uint32_t size;
};

class TCipherHashedKeySize : public ::testing::TestWithParam<THashedKeyCase> {};

TEST_P(TCipherHashedKeySize, InitGetsTheDigestAndTheSmallerSize)
{
    std::unique_ptr<TDG_cipher> made(GetParam().cls->Create(nullptr));
    // The class handle creates the recording subclass itself, so its Inits can be read.
    auto* cipher = dynamic_cast<TRecordingCipher*>(made.get());
    ASSERT_NE(cipher, nullptr);
    const std::string key = "correct horse battery staple";
    cipher->InitFromHashedKey(key, HashClassOf<TDG_md5>());
    EXPECT_TRUE(cipher->Initialized);
    EXPECT_EQ(cipher->ComponentCount(), 0);  // the hash object is gone again
    const std::vector<TInitCall>* inits = &cipher->Inits;
    ASSERT_NE(inits, nullptr);
    ASSERT_EQ(inits->size(), 1u);
    EXPECT_EQ((*inits)[0].key, Md5Of(key));
    // The size passed is the smaller of the maximum and the 128 bits of an MD5 digest: a maximum
    // of 448 gives 128, and 64 gives 64.
    EXPECT_EQ((*inits)[0].size, GetParam().size);
    EXPECT_EQ((*inits)[0].iv, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Maxima, TCipherHashedKeySize,
    ::testing::Values(THashedKeyCase{CipherClassOf<TCipher448>(), 128},
                      THashedKeyCase{CipherClassOf<TCipher128>(), 128}, THashedKeyCase{CipherClassOf<TCipher64>(), 64}),
    testsupport::NamedBy([](const THashedKeyCase& c) { return testsupport::Words("Max", c.cls->GetMaxKeySize()); }));

TEST(CipherHashedKey, CreatesTheHashWithTheCipherAsOwnerAndFreesIt)
{
    TSpyMd5::CreatedWithOwner = nullptr;
    TCipher448 c;
    // The hash is created with the cipher as its owner and is deleted before InitFromHashedKey
    // returns.
    c.InitFromHashedKey("k", HashClassOf<TSpyMd5>());
    EXPECT_EQ(TSpyMd5::CreatedWithOwner, &c);
    EXPECT_EQ(TSpyMd5::Alive, 0);
    EXPECT_EQ(c.Inits.at(0).key, Md5Of("k"));
}

TEST(CipherHashedKey, AFailingHashGivesTheTextAndFreesEverything)
{
    TCipher448 c;
    const TBytes key(16, 9);
    // An earlier key is in place, so the test can see the failing call wipe it.
    c.Init(key.data(), 128, nullptr);
    ASSERT_TRUE(c.Initialized);
    ExpectMessage([&] { c.InitFromHashedKey("k", HashClassOf<TFailingHash>()); }, kHashFailure);
    EXPECT_EQ(TFailingHash::Alive, 0);
    EXPECT_EQ(c.ComponentCount(), 0);
    EXPECT_FALSE(c.Initialized);  // wiped first
    // Only the first Init was recorded, because the failure comes before Init is reached again.
    EXPECT_EQ(c.Inits.size(), 1u);
}

TEST(CipherHashedKey, NoHashClassGivesTheText)
{
    TCipher448 c;
    // A null hash class fails with the same text.
    ExpectMessage([&] { c.InitFromHashedKey("k", nullptr); }, kHashFailure);
}

TEST(CipherProperties, AnswerForTheActualClassAndIgnoreWrites)
{
    TDG_cipher base;
    EXPECT_EQ(base.Id(), -1);
    EXPECT_EQ(base.Algorithm(), "");
    EXPECT_EQ(base.MaxKeySize(), -1);
    EXPECT_FALSE(TDG_cipher::SelfTest());

    TCipher256 c;
    TDG_cipher& asBase = c;
    EXPECT_EQ(asBase.Id(), 1256);
    EXPECT_EQ(asBase.Algorithm(), "Recording");
    EXPECT_EQ(asBase.MaxKeySize(), 256);
    // The setters leave the class-level values unchanged.
    asBase.SetId(1);
    asBase.SetAlgorithm("other");
    asBase.SetMaxKeySize(8);
    EXPECT_EQ(asBase.Id(), 1256);
    EXPECT_EQ(asBase.Algorithm(), "Recording");
    EXPECT_EQ(asBase.MaxKeySize(), 256);
    EXPECT_EQ(asBase.ClassType(), CipherClassOf<TCipher256>());
}

TEST(CipherProperties, BlockCipherSizeAndMode)
{
    TDG_blockcipher base;
    EXPECT_EQ(base.BlockSize(), -1);
    // CBC is the default mode.
    EXPECT_EQ(base.CipherMode(), cmCBC);
    EXPECT_FALSE(base.Initialized);

    TRecordingBlockCipher c;
    TDG_blockcipher& asBase = c;
    EXPECT_EQ(asBase.BlockSize(), 64);
    asBase.SetBlockSize(128);
    EXPECT_EQ(asBase.BlockSize(), 64);
    // The mode, unlike the block size, is kept per object.
    asBase.SetCipherMode(cmOFB);
    EXPECT_EQ(asBase.CipherMode(), cmOFB);

    TDG_blockcipherclass cls = BlockCipherClassOf<TRecordingBlockCipher>();
    EXPECT_EQ(cls->GetBlockSize(), 64);
    // A block cipher class with no maximum of its own reports the base -1.
    EXPECT_EQ(cls->GetMaxKeySize(), -1);
    // Create through the class handle builds the recording class, not its base.
    std::unique_ptr<TDG_cipher> made(cls->Create(nullptr));
    EXPECT_EQ(made->ClassType(), cls);
}

struct TStreamCase {
    std::size_t inputBytes;
    std::uint32_t count;
    std::vector<std::int64_t> asked;
    std::vector<std::int64_t> passes;  // bytes of each pass: read, processed and written
};

class TCipherStream : public ::testing::TestWithParam<TStreamCase> {};

TEST_P(TCipherStream, RunsEveryPassInPlace)
{
    const TStreamCase& c = GetParam();
    const TBytes input = testsupport::PatternBytes(c.inputBytes, 12);
    // The stream returns no more than the count, and no more than the input holds.
    const std::size_t read = std::min<std::size_t>(c.count, c.inputBytes);
    TBytes expected(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(read));
    for (auto& b : expected)
        b ^= kMask;
    const std::vector<std::uint32_t> passes(c.passes.begin(), c.passes.end());

    for (bool encrypt : {true, false}) {
        TCipher256 cipher;
        TCountingStream in(input);
        TCountingStream out;
        const std::uint32_t total =
            encrypt ? cipher.EncryptStream(in, out, c.count) : cipher.DecryptStream(in, out, c.count);
        EXPECT_EQ(total, read);
        // Each pass asks for at most 8192 bytes, with the remainder last: 20000 = 8192 + 8192 +
        // 3616. The passes run to the end of the count even when the input runs out, as the
        // 100-byte case shows with reads of 100, 0 and 0.
        EXPECT_EQ(in.Asked, c.asked);
        EXPECT_EQ(in.Given, c.passes);
        // Each pass writes exactly what it read, zero-byte passes included.
        EXPECT_EQ(out.Written, c.passes);
        EXPECT_EQ(encrypt ? cipher.Encrypts : cipher.Decrypts, passes);
        EXPECT_TRUE(encrypt ? cipher.Decrypts.empty() : cipher.Encrypts.empty());
        if (!passes.empty()) {
            // Stream passes work in one buffer, so the operation sees the same pointer for in and
            // out.
            EXPECT_TRUE(cipher.SameBuffer);
        }
        EXPECT_EQ(out.Data(), expected);
    }
}

// With 9000 input bytes and a count of 20000, the reads are 8192, 808 and 0, and all three passes
// are processed and written.
INSTANTIATE_TEST_SUITE_P(Counts, TCipherStream,
                         ::testing::Values(TStreamCase{10000, 0, {}, {}}, TStreamCase{10000, 8192, {8192}, {8192}},
                                           TStreamCase{20000, 20000, {8192, 8192, 3616}, {8192, 8192, 3616}},
                                           TStreamCase{30000, 20000, {8192, 8192, 3616}, {8192, 8192, 3616}},
                                           TStreamCase{100, 20000, {8192, 8192, 3616}, {100, 0, 0}},
                                           TStreamCase{9000, 20000, {8192, 8192, 3616}, {8192, 808, 0}}),
                         testsupport::NamedBy([](const TStreamCase& c) {
                             return testsupport::Words("Input", c.inputBytes, "Count", c.count);
                         }));

struct TStringCase {
    std::size_t length;
    std::size_t encodedLength;
    std::size_t roundTrip;
};

class TCipherString : public ::testing::TestWithParam<TStringCase> {};

TEST_P(TCipherString, EncryptsThenEncodesAtMost255Characters)
{
    const TStringCase& c = GetParam();
    const TBytes b = testsupport::PatternBytes(c.length, 31);
    const std::string text(b.begin(), b.end());
    std::string masked = text;
    for (char& ch : masked)
        ch = static_cast<char>(ch ^ kMask);

    TCipher256 cipher;
    const std::string encoded = cipher.EncryptString(text);
    EXPECT_EQ(encoded.size(), c.encodedLength);
    EXPECT_EQ(encoded, EncodeBase64Short(masked.substr(0, 255)));
    // The whole text is encrypted into a separate buffer, 300 bytes in the longest case, before
    // the encoding is cut to 255 characters.
    EXPECT_EQ(cipher.Encrypts, std::vector<std::uint32_t>{static_cast<std::uint32_t>(c.length)});
    EXPECT_FALSE(cipher.SameBuffer);

    const std::string decoded = cipher.DecryptString(encoded);
    // Decoding 255 characters yields 63 whole groups, so at most 189 bytes come back, and they are
    // decrypted in place.
    EXPECT_EQ(decoded, text.substr(0, c.roundTrip));
    EXPECT_EQ(cipher.Decrypts, std::vector<std::uint32_t>{static_cast<std::uint32_t>(c.roundTrip)});
    EXPECT_TRUE(cipher.SameBuffer);
}

// 190 bytes encode to 256 characters, which are cut to 255, so 189 is the longest text that
// round-trips.
INSTANTIATE_TEST_SUITE_P(Lengths, TCipherString,
                         ::testing::Values(TStringCase{0, 0, 0}, TStringCase{3, 4, 3}, TStringCase{189, 252, 189},
                                           TStringCase{190, 255, 189}, TStringCase{300, 255, 189}),
                         testsupport::NamedBy([](const TStringCase& c) {
                             return testsupport::Words("Length", c.length);
                         }));

TEST(TCipherString, DecryptReadsOnlyTheFirst255Characters)
{
    TCipher256 cipher;
    // The first 255 characters are 252 'A' and "QUJ": 63 groups of zero bits make 189 zero bytes,
    // which the mask turns into 0x5A each. The trailing part group and everything after it are
    // dropped.
    const std::string text = std::string(252, 'A') + "QUJD" + "QUJD";  // 260 characters
    const std::string decoded = cipher.DecryptString(text);
    EXPECT_EQ(decoded.size(), 189u);
    EXPECT_EQ(cipher.Decrypts, std::vector<std::uint32_t>{189});
    EXPECT_EQ(decoded, std::string(189, static_cast<char>(kMask)));
}

// A mode's name, for the names of cases; a value that is no mode by its number.
std::string ModeName(std::uint8_t mode)
{
    switch (mode) {
    case cmCBC: return "CBC";
    case cmCFB8bit: return "CFB8bit";
    case cmCFBblock: return "CFBblock";
    case cmOFB: return "OFB";
    case cmCTR: return "CTR";
    // Any other value is named by its number.
    default: return testsupport::Words("Mode", static_cast<int>(mode));
    }
}

class TBlockCipherString : public ::testing::TestWithParam<TDG_ciphermode> {};

TEST_P(TBlockCipherString, AlwaysUsesTheCfb8bitPair)
{
    TRecordingBlockCipher c;
    c.SetCipherMode(GetParam());
    // The string methods ignore the mode selected here.
    const std::string encoded = c.EncryptString("secret");
    EXPECT_EQ(c.DecryptString(encoded), "secret");
    EXPECT_EQ(c.Calls, (std::vector<std::string>{"EncryptCFB8bit", "DecryptCFB8bit"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, TBlockCipherString, ::testing::Values(cmCBC, cmCFB8bit, cmCTR),
                         testsupport::NamedBy(ModeName));

struct TRouteCase {
    std::uint8_t mode;
    const char* encrypt;  // nullptr: nothing is called
    const char* decrypt;
};

class TBlockCipherRouting : public ::testing::TestWithParam<TRouteCase> {};

TEST_P(TBlockCipherRouting, SendsEachModeToItsPair)
{
    const TRouteCase& c = GetParam();
    TRecordingBlockCipher cipher;
    cipher.SetCipherMode(static_cast<TDG_ciphermode>(c.mode));
    const TBytes in = testsupport::PatternBytes(24, 2);
    TBytes out(24, 0xEE);
    // Encrypt and Decrypt dispatch on the current mode to the matching pair.
    cipher.Encrypt(in.data(), out.data(), 24);
    cipher.Decrypt(in.data(), out.data(), 24);
    if (c.encrypt) {
        EXPECT_EQ(cipher.Calls, (std::vector<std::string>{c.encrypt, c.decrypt}));
        EXPECT_EQ(cipher.Sizes, (std::vector<std::uint32_t>{24, 24}));
    } else {
        EXPECT_TRUE(cipher.Calls.empty());
        // A value that is no mode calls nothing and leaves the output untouched.
        EXPECT_EQ(out, TBytes(24, 0xEE));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TBlockCipherRouting,
                         ::testing::Values(TRouteCase{cmCBC, "EncryptCBC", "DecryptCBC"},
                                           TRouteCase{cmCFB8bit, "EncryptCFB8bit", "DecryptCFB8bit"},
                                           TRouteCase{cmCFBblock, "EncryptCFBblock", "DecryptCFBblock"},
                                           TRouteCase{cmOFB, "EncryptOFB", "DecryptOFB"},
                                           TRouteCase{cmCTR, "EncryptCTR", "DecryptCTR"},
                                           TRouteCase{5, nullptr, nullptr}, TRouteCase{255, nullptr, nullptr}),
                         testsupport::NamedBy([](const TRouteCase& c) { return ModeName(c.mode); }));

TEST(CipherBase, OperationsRunOnAnUninitialisedObjectAndChangeNothing)
{
    TDG_cipher cipher;
    const TBytes in = testsupport::PatternBytes(10, 3);
    TBytes out(10, 0x11);
    // The base operations do nothing, so the output keeps its fill.
    cipher.Encrypt(in.data(), out.data(), 10);
    cipher.Decrypt(in.data(), out.data(), 10);
    cipher.Reset();
    EXPECT_EQ(out, TBytes(10, 0x11));
    TCountingStream src(in);
    TCountingStream dst;
    // The stream still carries the input through its passes unchanged and returns the count.
    EXPECT_EQ(cipher.EncryptStream(src, dst, 10), 10u);
    EXPECT_EQ(dst.Data(), in);
    // None of these calls initialises the object.
    EXPECT_FALSE(cipher.Initialized);
}

}  // namespace
