#pragma once
// Base of the digest library: the hash object framework.

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

#include <cstdint>
#include <string>

class TDG_hash;

// Raised by the hash algorithms when an object is misused.
class EDG_hash : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// What a class reference of a hash class answers without an object: the
// class-level operations, and a constructor of an object of that class.
class TDG_hashclassinfo {
public:
    virtual std::int32_t GetId() const = 0;
    virtual std::string GetAlgorithm() const = 0;
    virtual std::int32_t GetHashSize() const = 0;
    virtual bool SelfTest() const = 0;
    // A new object of the class, owned by AOwner when that is set.
    virtual TDG_hash* Create(rtl::TComponent* AOwner) const = 0;

protected:
    ~TDG_hashclassinfo() = default;
};

// A class reference: TDG_hash or any descendant class.
using TDG_hashclass = const TDG_hashclassinfo*;

// The class reference of hash class T, built from T's static class-level
// operations and its owner constructor.
template <class T>
TDG_hashclass HashClassOf()
{
    struct Info final : TDG_hashclassinfo {
        std::int32_t GetId() const override { return T::GetId(); }
        std::string GetAlgorithm() const override { return T::GetAlgorithm(); }
        std::int32_t GetHashSize() const override { return T::GetHashSize(); }
        bool SelfTest() const override { return T::SelfTest(); }
        TDG_hash* Create(rtl::TComponent* AOwner) const override { return new T(AOwner); }
    };
    static const Info info;
    return &info;
}

// Abstract base of the hash algorithms: one object computes one digest at a
// time from data handed to it in pieces of any size. Every algorithm
// operation here is empty; an algorithm overrides them all, and ClassType.
class TDG_hash : public rtl::TComponent {
public:
    explicit TDG_hash(rtl::TComponent* AOwner = nullptr) : rtl::TComponent(AOwner) {}
    ~TDG_hash() override;

    // Class-level operations; each algorithm declares its own.
    static std::int32_t GetId() { return -1; }
    static std::string GetAlgorithm() { return {}; }
    static std::int32_t GetHashSize() { return -1; }  // bits
    static bool SelfTest() { return false; }

    // The class reference of the object's actual class.
    virtual TDG_hashclass ClassType() const { return HashClassOf<TDG_hash>(); }

    virtual void Init() {}
    // Writes HashSize div 8 bytes into Digest, then wipes the object.
    virtual void Final(void* /*Digest*/) {}
    virtual void Wipe() {}
    virtual void Update(const void* /*Buffer*/, std::uint32_t /*Size*/) {}

    // Adds Size bytes read from the stream's current position: full chunks
    // of 8192 bytes first, then the remainder; a short stream adds what it has.
    void UpdateStream(rtl::TStream& Stream, std::uint32_t Size);
    // Adds the bytes of a text, without length or terminator.
    void UpdateStr(const std::string& Str);

    // Properties; the writers discard the value.
    std::int32_t Id() const { return ReadId(); }
    void SetId(std::int32_t Value) { IgnoreIntValue(Value); }
    std::string Algorithm() const { return ReadAlgorithm(); }
    void SetAlgorithm(const std::string& Value) { IgnoreStrValue(Value); }
    std::int32_t HashSize() const { return ReadHashSize(); }
    void SetHashSize(std::int32_t Value) { IgnoreIntValue(Value); }

    // True from a successful Init until the next Wipe.
    bool Initialized = false;

protected:
    std::int32_t ReadId() const { return ClassType()->GetId(); }
    std::string ReadAlgorithm() const { return ClassType()->GetAlgorithm(); }
    std::int32_t ReadHashSize() const { return ClassType()->GetHashSize(); }
    void IgnoreIntValue(std::int32_t) {}
    void IgnoreStrValue(const std::string&) {}

    // Wipes an object that still holds digest state. C++ destroys the derived
    // part first, so a class that overrides Wipe calls this from its own
    // destructor; the base destructor then finds nothing left to wipe.
    void WipeIfInitialized()
    {
        if (Initialized)
            Wipe();
    }
};
