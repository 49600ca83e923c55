#pragma once
// Base of the digest library: the hash object framework, the cipher base
// classes and the byte-buffer routines.

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

#include <cstdint>
#include <string>

// Byte-buffer routines. No alignment is asked of either area; the
// exclusive-or routines work from the lowest address upwards.

// Dest[i] := Dest[i] xor Src[i] for i below Size.
void XorBytes(void* Dest, const void* Src, std::uint32_t Size);
// As XorBytes, four bytes at a time.
void XorWords(void* Dest, const void* Src, std::uint32_t Size);
// Set Size bytes to Value; a size of 0 or less writes nothing.
void FillBytes(void* Dest, std::int32_t Size, std::uint8_t Value);
void ZeroBytes(void* Dest, std::int32_t Size);
void FillChars(void* Dest, std::int32_t Size, char Value);

class TDG_hash;
class TDG_cipher;

// Raised by the hash algorithms when an object is misused.
class EDG_hash : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// What a class reference answers without an object. This base holds what a
// class of any kind answers, and each kind's interface below adds its own.
// Each interface's template For answers its operations through the static
// ones of class T, on top of the For of the interface it extends, so every
// class-level operation is forwarded in one place.
//
// The answering objects live as long as the program (ClassOf) and are never
// deleted through a class reference: the interfaces and their For templates
// have protected, non-virtual destructors, so such a delete doesn't compile.
class TDG_algorithmclassinfo {
public:
    virtual std::int32_t GetId() const = 0;
    virtual std::string GetAlgorithm() const = 0;
    virtual bool SelfTest() const = 0;

    template <class T, class Info>
    struct For : Info {
        std::int32_t GetId() const override { return T::GetId(); }
        std::string GetAlgorithm() const override { return T::GetAlgorithm(); }
        bool SelfTest() const override { return T::SelfTest(); }

    protected:
        ~For() = default;
    };

protected:
    ~TDG_algorithmclassinfo() = default;
};

// A hash class: its digest size and a constructor.
class TDG_hashclassinfo : public TDG_algorithmclassinfo {
public:
    virtual std::int32_t GetHashSize() const = 0;
    // A new object of the class, owned by AOwner when that is set.
    virtual TDG_hash* Create(rtl::TComponent* AOwner) const = 0;

    template <class T, class Info>
    struct For : TDG_algorithmclassinfo::For<T, Info> {
        std::int32_t GetHashSize() const override { return T::GetHashSize(); }
        TDG_hash* Create(rtl::TComponent* AOwner) const override { return new T(AOwner); }

    protected:
        ~For() = default;
    };

protected:
    ~TDG_hashclassinfo() = default;
};

// A cipher class: its largest key size and a constructor.
class TDG_cipherclassinfo : public TDG_algorithmclassinfo {
public:
    virtual std::int32_t GetMaxKeySize() const = 0;
    virtual TDG_cipher* Create(rtl::TComponent* AOwner) const = 0;

    template <class T, class Info>
    struct For : TDG_algorithmclassinfo::For<T, Info> {
        std::int32_t GetMaxKeySize() const override { return T::GetMaxKeySize(); }
        TDG_cipher* Create(rtl::TComponent* AOwner) const override { return new T(AOwner); }

    protected:
        ~For() = default;
    };

protected:
    ~TDG_cipherclassinfo() = default;
};

// A block cipher class: a cipher class with a block size.
class TDG_blockcipherclassinfo : public TDG_cipherclassinfo {
public:
    virtual std::int32_t GetBlockSize() const = 0;

    template <class T, class Info>
    struct For : TDG_cipherclassinfo::For<T, Info> {
        std::int32_t GetBlockSize() const override { return T::GetBlockSize(); }

    protected:
        ~For() = default;
    };

protected:
    ~TDG_blockcipherclassinfo() = default;
};

// Class references: a class of the kind or any descendant class.
using TDG_hashclass = const TDG_hashclassinfo*;
using TDG_cipherclass = const TDG_cipherclassinfo*;
using TDG_blockcipherclass = const TDG_blockcipherclassinfo*;

// The class reference of class T as a class of the kind Info: one object per
// class and kind, so references compare equal. Only the final class here can
// be destroyed, and it is, once, at the program's end.
template <class T, class Info>
const Info* ClassOf()
{
    struct TInfo final : Info::template For<T, Info> {};
    static const TInfo info;
    return &info;
}

template <class T>
TDG_hashclass HashClassOf()
{
    return ClassOf<T, TDG_hashclassinfo>();
}

template <class T>
TDG_cipherclass CipherClassOf()
{
    return ClassOf<T, TDG_cipherclassinfo>();
}

template <class T>
TDG_blockcipherclass BlockCipherClassOf()
{
    return ClassOf<T, TDG_blockcipherclassinfo>();
}

// What the hash and cipher classes share: the Initialized flag, the Id and
// Algorithm properties answered by the object's actual class, writers that
// discard their value, and the wipe of an object that still holds state.
class TDG_algorithm : public rtl::TComponent {
public:
    explicit TDG_algorithm(rtl::TComponent* AOwner = nullptr) : rtl::TComponent(AOwner) {}

    // The class reference of the object's actual class; each kind narrows it.
    virtual const TDG_algorithmclassinfo* ClassType() const = 0;
    virtual void Wipe() = 0;

    // Properties; the writers discard the value.
    std::int32_t Id() const { return ReadId(); }
    void SetId(std::int32_t Value) { IgnoreIntValue(Value); }
    std::string Algorithm() const { return ReadAlgorithm(); }
    void SetAlgorithm(const std::string& Value) { IgnoreStrValue(Value); }

    // True from a successful Init until the next Wipe.
    bool Initialized = false;

protected:
    std::int32_t ReadId() const { return ClassType()->GetId(); }
    std::string ReadAlgorithm() const { return ClassType()->GetAlgorithm(); }
    void IgnoreIntValue(std::int32_t) {}
    void IgnoreStrValue(const std::string&) {}

    // Wipes an object that still holds state. C++ destroys the derived part
    // first, so a class that overrides Wipe calls this from its own
    // destructor; the base destructor then finds nothing left to wipe.
    void WipeIfInitialized()
    {
        if (Initialized)
            Wipe();
    }
};

// Abstract base of the hash algorithms: one object computes one digest at a
// time from data handed to it in pieces of any size. Every algorithm
// operation here is empty; an algorithm overrides them all, and ClassType.
class TDG_hash : public TDG_algorithm {
public:
    explicit TDG_hash(rtl::TComponent* AOwner = nullptr) : TDG_algorithm(AOwner) {}
    ~TDG_hash() override;

    // Class-level operations; each algorithm declares its own.
    static std::int32_t GetId() { return -1; }
    static std::string GetAlgorithm() { return {}; }
    static std::int32_t GetHashSize() { return -1; }  // bits
    static bool SelfTest() { return false; }

    TDG_hashclass ClassType() const override { return HashClassOf<TDG_hash>(); }

    virtual void Init() {}
    // Writes HashSize div 8 bytes into Digest, then wipes the object.
    virtual void Final(void* /*Digest*/) {}
    void Wipe() override {}
    virtual void Update(const void* /*Buffer*/, std::uint32_t /*Size*/) {}

    // Adds Size bytes read from the stream's current position: full chunks
    // of 8192 bytes first, then the remainder; a short stream adds what it has.
    void UpdateStream(rtl::TStream& Stream, std::uint32_t Size);
    // Adds the bytes of a text, without length or terminator.
    void UpdateStr(const std::string& Str);

    std::int32_t HashSize() const { return ReadHashSize(); }
    void SetHashSize(std::int32_t Value) { IgnoreIntValue(Value); }

protected:
    std::int32_t ReadHashSize() const { return ClassType()->GetHashSize(); }
};

// Cipher base classes. Key sizes are in bits, data sizes in bytes.

class EDG_cipher : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class EDG_blockcipher : public EDG_cipher {
public:
    using EDG_cipher::EDG_cipher;
};

// Chaining modes of a block cipher.
enum TDG_ciphermode : std::uint8_t { cmCBC = 0, cmCFB8bit = 1, cmCFBblock = 2, cmOFB = 3, cmCTR = 4 };

// Base of the symmetric ciphers: key setup with a size check, keys from a
// hashed text, stream and string encryption. The cipher operations themselves
// do nothing here; a concrete cipher overrides them and ClassType.
class TDG_cipher : public TDG_algorithm {
public:
    // Starts wiped. C++ runs only this class's Wipe here; a descendant's own
    // state starts zero through its member initialisers.
    explicit TDG_cipher(rtl::TComponent* AOwner = nullptr);
    ~TDG_cipher() override;

    static std::int32_t GetId() { return -1; }
    static std::string GetAlgorithm() { return {}; }
    static std::int32_t GetMaxKeySize() { return -1; }  // bits; negative: no upper bound
    static bool SelfTest() { return false; }

    TDG_cipherclass ClassType() const override { return CipherClassOf<TDG_cipher>(); }

    // Checks the key size (bits: not 0, a multiple of 4, at most MaxKeySize
    // compared unsigned) and marks the object initialised.
    virtual void Init(const void* Key, std::uint32_t Size, const void* InitVector);
    void Wipe() override;
    virtual void Reset() {}
    virtual void Encrypt(const void* /*Indata*/, void* /*Outdata*/, std::uint32_t /*Size*/) {}
    virtual void Decrypt(const void* /*Indata*/, void* /*Outdata*/, std::uint32_t /*Size*/) {}
    // Encrypts the text's bytes and gives the Base64 text of the first 255
    // of them, cut at 255 characters.
    virtual std::string EncryptString(const std::string& Str);
    // Decodes the first 255 characters and decrypts the bytes in place.
    virtual std::string DecryptString(const std::string& Str);

    // Init with the digest of Key by a hash class, the key size being the
    // smaller of MaxKeySize and the digest size. Any failure, a refused key
    // size included, raises EDG_cipher.
    void InitFromHashedKey(const std::string& Key, TDG_hashclass HashType);
    // Read, encrypt in place and write, in chunks of 8192 bytes: full chunks
    // first, then the remainder, every pass run even when the input ends
    // early. Returns the count of bytes read.
    std::uint32_t EncryptStream(rtl::TStream& InStream, rtl::TStream& OutStream, std::uint32_t Size);
    std::uint32_t DecryptStream(rtl::TStream& InStream, rtl::TStream& OutStream, std::uint32_t Size);

    std::int32_t MaxKeySize() const { return ReadMaxKeySize(); }
    void SetMaxKeySize(std::int32_t Value) { IgnoreIntValue(Value); }

protected:
    std::int32_t ReadMaxKeySize() const { return ClassType()->GetMaxKeySize(); }

private:
    template <class Op>
    std::uint32_t StreamPasses(rtl::TStream& InStream, rtl::TStream& OutStream, std::uint32_t Size, Op op);
};

// Base of the block ciphers: Encrypt and Decrypt go to the operation pair of
// the chaining mode; the string operations always use 8-bit CFB.
class TDG_blockcipher : public TDG_cipher {
public:
    explicit TDG_blockcipher(rtl::TComponent* AOwner = nullptr);

    static std::int32_t GetBlockSize() { return -1; }

    TDG_blockcipherclass ClassType() const override { return BlockCipherClassOf<TDG_blockcipher>(); }

    void Encrypt(const void* Indata, void* Outdata, std::uint32_t Size) override;
    void Decrypt(const void* Indata, void* Outdata, std::uint32_t Size) override;
    std::string EncryptString(const std::string& Str) override;
    std::string DecryptString(const std::string& Str) override;

    // Slots for concrete ciphers; nothing calls them and they do nothing here.
    virtual void InitKey(const void* /*Key*/, std::uint32_t /*Size*/) {}
    virtual void SetIV(const void* /*Value*/) {}
    virtual void GetIV(void* /*Value*/) {}
    virtual void EncryptECB(const void* /*Indata*/, void* /*Outdata*/) {}
    virtual void DecryptECB(const void* /*Indata*/, void* /*Outdata*/) {}

    virtual void EncryptCBC(const void* /*Indata*/, void* /*Outdata*/, std::uint32_t /*Size*/) {}
    virtual void DecryptCBC(const void* /*Indata*/, void* /*Outdata*/, std::uint32_t /*Size*/) {}
    virtual void EncryptCFB8bit(const void* /*Indata*/, void* /*Outdata*/, std::uint32_t /*Size*/) {}
    virtual void DecryptCFB8bit(const void* /*Indata*/, void* /*Outdata*/, std::uint32_t /*Size*/) {}
    virtual void EncryptCFBblock(const void* /*Indata*/, void* /*Outdata*/, std::uint32_t /*Size*/) {}
    virtual void DecryptCFBblock(const void* /*Indata*/, void* /*Outdata*/, std::uint32_t /*Size*/) {}
    virtual void EncryptOFB(const void* /*Indata*/, void* /*Outdata*/, std::uint32_t /*Size*/) {}
    virtual void DecryptOFB(const void* /*Indata*/, void* /*Outdata*/, std::uint32_t /*Size*/) {}
    virtual void EncryptCTR(const void* /*Indata*/, void* /*Outdata*/, std::uint32_t /*Size*/) {}
    virtual void DecryptCTR(const void* /*Indata*/, void* /*Outdata*/, std::uint32_t /*Size*/) {}

    std::int32_t BlockSize() const { return ReadBlockSize(); }
    void SetBlockSize(std::int32_t Value) { IgnoreIntValue(Value); }
    TDG_ciphermode CipherMode() const { return FCipherMode; }
    void SetCipherMode(TDG_ciphermode Value) { FCipherMode = Value; }

protected:
    std::int32_t ReadBlockSize() const { return ClassType()->GetBlockSize(); }

    TDG_ciphermode FCipherMode;
};
