#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace quinzelot {

// A VP9 stream can show a picture again without coding it: a frame of one byte names the
// reference slot that holds it. These read which slot a coded frame leaves its picture in, and
// write the frame that shows it again, for profile 0 (8-bit 4:2:0), the one clips use.

// The lowest reference slot (0..7) that `packet`, one shown profile-0 frame, stores its picture
// in; nullopt for a frame no slot keeps, one not shown, a superframe or anything else.
std::optional<int> vp9_slot_keeping_shown_frame(std::span<const std::uint8_t> packet);

// The one-byte frame that shows the picture in `slot` (0..7) again.
std::uint8_t vp9_show_existing_frame(int slot);

}  // namespace quinzelot
