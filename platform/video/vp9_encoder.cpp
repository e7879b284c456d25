/*
 * Feeds pictures to libvpx's VP9 encoder and hands each coded frame to a callback. open must
 * succeed before encode or flush is called, and both of those drain the encoder through
 * take_packets before they return. Failures come back as text built from the codec context, an
 * empty string meaning success.
 */
#include "platform/video/vp9_encoder.h"

#include <vpx/vp8cx.h>

namespace quinzelot {
namespace {

// Sharp enough for the game's 8 x 8 characters, quick enough for a window's every frame.
constexpr unsigned kQuality = 16;  // constant quality level, 0 (best) to 63
constexpr int kSpeed = 8;          // libvpx's quickest for real time

}  // namespace

Vp9Encoder::~Vp9Encoder() {
    // Set as soon as the context is initialised, so it is also released when a later setting in
    // open fails.
    if (m_open) {
        vpx_codec_destroy(&m_codec);
    }
}

std::string Vp9Encoder::reason(const char* doing) {
    // The detail may be null, and the context describes its latest error, so this must be called
    // before any further codec call.
    const char* detail = vpx_codec_error_detail(&m_codec);
    return std::string("cannot ") + doing + ": " + vpx_codec_error(&m_codec) +
           (detail != nullptr ? std::string(" (") + detail + ")" : "");
}

std::string Vp9Encoder::open(int width, int height, int frames_per_second, int key_every) {
    vpx_codec_iface_t* const vp9 = vpx_codec_vp9_cx();
    vpx_codec_enc_cfg_t config{};
    if (vpx_codec_enc_config_default(vp9, &config, 0) != VPX_CODEC_OK) {
        return "cannot set up the VP9 encoder";
    }
    config.g_w = static_cast<unsigned>(width);
    config.g_h = static_cast<unsigned>(height);
    // One tick is one frame, so `pts` counts frames and the duration of 1 given to the encoder is
    // one frame.
    config.g_timebase = {1, frames_per_second};
    config.g_threads = 1;
    // With no look-ahead, the encoder need not hold pictures back to see later ones.
    config.g_lag_in_frames = 0;
    config.g_pass = VPX_RC_ONE_PASS;
    // Constant quality: the level set through VP8E_SET_CQ_LEVEL below governs, not a target
    // bitrate.
    config.rc_end_usage = VPX_Q;
    config.kf_mode = VPX_KF_AUTO;
    config.kf_max_dist = static_cast<unsigned>(key_every);
    if (vpx_codec_enc_init(&m_codec, vp9, &config, 0) != VPX_CODEC_OK) {
        return reason("start the VP9 encoder");
    }
    m_open = true;
    m_width = width;
    m_height = height;
    if (vpx_codec_control(&m_codec, VP8E_SET_CPUUSED, kSpeed) != VPX_CODEC_OK ||
        vpx_codec_control(&m_codec, VP8E_SET_CQ_LEVEL, kQuality) != VPX_CODEC_OK ||
        vpx_codec_control(&m_codec, VP9E_SET_COLOR_SPACE, VPX_CS_BT_601) != VPX_CODEC_OK ||
        vpx_codec_control(&m_codec, VP9E_SET_COLOR_RANGE, VPX_CR_STUDIO_RANGE) != VPX_CODEC_OK) {
        return reason("set up the VP9 encoder");
    }
    return "";
}

std::string Vp9Encoder::encode(const AVFrame& frame, std::int64_t pts,
                               std::span<std::uint8_t> changed, bool key, const Take& take) {
    vpx_image_t image{};
    // Wrapping copies no pixels. It lays the planes out as one contiguous block, so the loop then
    // replaces pointers and strides with the frame's own.
    vpx_img_wrap(&image, VPX_IMG_FMT_I420, static_cast<unsigned>(m_width),
                 static_cast<unsigned>(m_height), 1, frame.data[0]);
    for (int plane = 0; plane < 3; ++plane) {
        image.planes[plane] = frame.data[plane];
        image.stride[plane] = frame.linesize[plane];
    }
    vpx_active_map_t map{changed.data(),
                         static_cast<unsigned>((m_height + kBlockPixels - 1) / kBlockPixels),
                         static_cast<unsigned>((m_width + kBlockPixels - 1) / kBlockPixels)};
    // The map is handed over only if it has exactly one byte per block, 40 * 13 = 520 for 640 x
    // 200; with an empty span this step is passed over.
    if (changed.size() == map.rows * map.cols &&
        vpx_codec_control(&m_codec, VP8E_SET_ACTIVEMAP, &map) != VPX_CODEC_OK) {
        return reason("tell the VP9 encoder what changed");
    }
    if (vpx_codec_encode(&m_codec, &image, pts, 1, key ? VPX_EFLAG_FORCE_KF : 0, VPX_DL_REALTIME) !=
        VPX_CODEC_OK) {
        return reason("encode");
    }
    take_packets(take);
    return "";
}

std::string Vp9Encoder::flush(const Take& take) {
    // A null picture tells libvpx that the input has ended.
    if (vpx_codec_encode(&m_codec, nullptr, 0, 1, 0, VPX_DL_REALTIME) != VPX_CODEC_OK) {
        return reason("encode");
    }
    take_packets(take);
    return "";
}

void Vp9Encoder::take_packets(const Take& take) {
    // The iterator must start as null; libvpx advances it until no packet is left.
    vpx_codec_iter_t at = nullptr;
    while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&m_codec, &at)) {
        if (packet->kind == VPX_CODEC_CX_FRAME_PKT) {
            take({.data = std::span(static_cast<const std::uint8_t*>(packet->data.frame.buf),
                                    packet->data.frame.sz),
                  .pts = packet->data.frame.pts,
                  .key = (packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0});
        }
    }
}

}  // namespace quinzelot
