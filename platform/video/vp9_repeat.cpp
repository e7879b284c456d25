#include "platform/video/vp9_repeat.h"

#include <bit>
#include <cstddef>

namespace quinzelot {
namespace {

constexpr int kFrameMarker = 2;
constexpr int kSlots = 8;
// The last byte of a superframe, several frames in one packet, has the top bits 110.
constexpr std::uint8_t kSuperframeMarkMask = 0xe0;
constexpr std::uint8_t kSuperframeMark = 0xc0;

// The bits of the uncompressed header, most significant first; reads past the end give
// nullopt.
class HeaderBits {
  public:
    explicit HeaderBits(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::optional<int> read(int count) {
        int value = 0;
        for (int i = 0; i < count; ++i, ++m_bit) {
            const std::size_t byte = m_bit / 8;
            if (byte >= m_bytes.size()) {
                return std::nullopt;
            }
            value = value << 1 | ((m_bytes[byte] >> (7 - m_bit % 8)) & 1);
        }
        return value;
    }

  private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_bit = 0;
};

// The slots that the frame of `header` refreshes, as a mask, if it is a shown profile-0 frame.
std::optional<int> refreshed_slots(HeaderBits& header) {
    const std::optional<int> marker = header.read(2);
    const std::optional<int> profile = header.read(2);
    const std::optional<int> shows_existing = header.read(1);
    const std::optional<int> inter = header.read(1);
    const std::optional<int> shown = header.read(1);
    const std::optional<int> error_resilient = header.read(1);
    if (!error_resilient || *marker != kFrameMarker || *profile != 0 || *shows_existing != 0 ||
        *shown != 1) {
        return std::nullopt;
    }
    if (*inter == 0) {
        // A key frame refreshes every slot.
        return (1 << kSlots) - 1;
    }
    // A shown inter frame is never intra-only; the frame context reset comes first.
    if (*error_resilient == 0 && !header.read(2)) {
        return std::nullopt;
    }
    return header.read(kSlots);
}

}  // namespace

std::optional<int> vp9_slot_keeping_shown_frame(std::span<const std::uint8_t> packet) {
    if (packet.empty() || (packet.back() & kSuperframeMarkMask) == kSuperframeMark) {
        return std::nullopt;
    }
    HeaderBits header(packet);
    const std::optional<int> slots = refreshed_slots(header);
    if (!slots || *slots == 0) {
        return std::nullopt;
    }
    return std::countr_zero(static_cast<unsigned>(*slots));
}

std::uint8_t vp9_show_existing_frame(int slot) {
    // Frame marker 10, profile 00, show_existing_frame 1, then the slot in three bits.
    return static_cast<std::uint8_t>(0x88 | (slot & (kSlots - 1)));
}

}  // namespace quinzelot
