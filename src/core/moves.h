// Moved blocks: a removal in one place and an addition in another that hold the same text, as
// it was or lightly edited.
#pragma once

#include "core/records.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tessaro {

inline constexpr int MOVE_MIN_TOKENS = 5;         // a block moved as it was
inline constexpr int EDITED_MOVE_MIN_TOKENS = 12; // a block moved and edited, on each side
inline constexpr double EDITED_MOVE_MIN_SHARE = 0.8; // its tokens in common, of both sides'

// A pure removal and a pure addition of the same keys, at least MOVE_MIN_TOKENS long, become
// the two halves of a move.
void pairMoves(std::vector<Hunk> &hunks, std::span<const int32_t> ka, std::span<const int32_t> kb);

// A removal and an addition left over whose tokens agree at EDITED_MOVE_MIN_SHARE or more
// become a move too, and the tokens that differ between them become inner edits (add, del or
// mod hunks marked with `inMove`). Either side may be a modification that holds the block among
// other words: the block becomes the move's half and the rest of that hunk changes of its own.
// The hunks are made again, ids still positions; call orderHunks afterwards.
void pairEditedMoves(std::vector<Hunk> &hunks, std::span<const int32_t> ka,
                     std::span<const int32_t> kb);

} // namespace tessaro
