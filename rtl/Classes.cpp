/*
 * Implements component ownership and a memory-backed stream. A component registers with its owner
 * when built and removes itself when destroyed, and an owner deletes every component still
 * registered. TMemoryStream keeps a byte vector and a position that Seek clamps at zero but may
 * move past the end.
 */
#include "rtl/Classes.h"

#include <algorithm>
#include <cstring>

namespace rtl {

TComponent::TComponent(TComponent* owner) : FOwner(owner)
{
    if (FOwner)
        FOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Owned components go first, the last inserted first.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        FComponents.pop_back();
        // Clearing the child's owner stops the child from searching this list while it is deleted.
        c->FOwner = nullptr;
        delete c;
    }
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* c)
{
    FComponents.push_back(c);
}

void TComponent::RemoveComponent(TComponent* c)
{
    auto it = std::find(FComponents.begin(), FComponents.end(), c);
    if (it != FComponents.end())
        FComponents.erase(it);
}

std::int64_t TStream::Size()
{
    const std::int64_t pos = Seek(0, soCurrent);
    const std::int64_t end = Seek(0, soEnd);
    // Puts back the caller's position, so measuring does not move later reads or writes.
    Seek(pos, soBeginning);
    return end;
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count)
{
    const auto size = static_cast<std::int64_t>(FData.size());
    // A position past the end, left by a Seek beyond the data, reads nothing.
    if (count <= 0 || FPosition >= size)
        return 0;
    const std::int64_t n = std::min(count, size - FPosition);
    std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    const auto end = static_cast<std::size_t>(FPosition + count);
    // Writing past the end grows the block and fills any skipped bytes with zero. For example, a
    // 4-byte block after Seek to 10 and a 2-byte write becomes 12 bytes, with bytes 4 to 9 zero.
    if (end > FData.size())
        FData.resize(end);
    std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
    FPosition += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, int origin)
{
    std::int64_t base = 0;
    if (origin == soCurrent)
        base = FPosition;
    else if (origin == soEnd)
        base = static_cast<std::int64_t>(FData.size());
    // For example, Seek(-5, soCurrent) from position 3 clamps to 0 instead of failing.
    FPosition = std::max<std::int64_t>(0, base + offset);
    return FPosition;
}

}  // namespace rtl
