// Ids of the changes the device queues for the game server (level results, boost uses): each is
// sent with its id, so a change sent again after a lost reply is answered as already applied
// instead of counting twice. The id is kept with the change in the stored queue.
#pragma once

#include <cstdint>

namespace prismdrop {

// A fresh id: 64 random bits from the system's generator, never 0 (0 is "no id" on the wire).
// Two changes of one player meet the same id with a chance of about n^2 / 2^65.
uint64_t NewChangeId();

}  // namespace prismdrop
