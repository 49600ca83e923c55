/*
 * Stores the engine with a zero block size and reaches the engine's catalogue through that engine.
 */
#include "engine/classTolvaneBase.h"

#include "engine/classTolvaneMain.h"

TTolvaneBase::TTolvaneBase(TTolvane* owner) : Owner(owner), BufferSize(0) {}

TTolvaneMessages* TTolvaneBase::GetMessages() const
{
    return Owner->Messages.get();
}
