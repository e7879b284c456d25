#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include <vpx/vpx_encoder.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace quinzelot {

// A coded VP9 frame, valid during the call it is handed to.
struct Vp9Packet {
    std::span<const std::uint8_t> data;
    std::int64_t pts = 0;
    bool key = false;
};

// VP9 through libvpx itself, for what FFmpeg's wrapper does not pass on: the map of the blocks
// that changed since the picture coded before, so that the encoder codes only those (a shot's
// streak changes a few of a frame's 520) and leaves the rest as they were. Real time, one thread,
// constant quality: the same pictures give the same packets.
class Vp9Encoder {
  public:
    // The blocks of the map: 16 x 16 pixels.
    static constexpr int kBlockPixels = 16;
    using Take = std::function<void(const Vp9Packet&)>;

    Vp9Encoder() = default;
    ~Vp9Encoder();
    Vp9Encoder(const Vp9Encoder&) = delete;
    Vp9Encoder& operator=(const Vp9Encoder&) = delete;

    // Sets up pictures of `width` x `height`, `frames_per_second`, a key frame at least every
    // `key_every` frames coded; "" or what went wrong.
    std::string open(int width, int height, int frames_per_second, int key_every);
    // Codes the YUV 4:2:0 picture of `frame` as frame `pts`. `changed` has a byte per block, row
    // by row, nonzero where the picture differs from the one coded before; the blocks left are
    // shown as they were. `key` asks for a key frame, which codes every block. The packets go to
    // `take`; "" or what went wrong.
    std::string encode(const AVFrame& frame, std::int64_t pts, std::span<std::uint8_t> changed,
                       bool key, const Take& take);
    // Codes what the encoder still holds; "" or what went wrong.
    std::string flush(const Take& take);

  private:
    void take_packets(const Take& take);
    std::string reason(const char* doing);

    vpx_codec_ctx_t m_codec{};
    bool m_open = false;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace quinzelot
