#pragma once
// Component base (an owner frees what it owns) and byte streams.

#include <cstdint>
#include <vector>

namespace rtl {

class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    // How many components it owns now; only the tests read it.
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }

private:
    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
};

// A byte stream read and written by count.
class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to Count bytes into Buffer; returns the count read.
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    // Writes Count bytes from Buffer; returns the count written.
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, int origin) = 0;
    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t pos) { Seek(pos, soBeginning); }
    std::int64_t Size();

    enum : int { soBeginning = 0, soCurrent = 1, soEnd = 2 };
};

// A stream over a growable block of memory.
class TMemoryStream : public TStream {
public:
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, int origin) override;
    std::vector<std::uint8_t>& Data() { return FData; }
    const std::vector<std::uint8_t>& Data() const { return FData; }

private:
    std::vector<std::uint8_t> FData;
    std::int64_t FPosition = 0;
};

}  // namespace rtl
