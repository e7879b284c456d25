#include "platform/video/clip_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "platform/host/frame_image.h"
#include "platform/video/clip_kind.h"
#include "platform/video/clip_picture.h"
#include "platform/video/vp9_encoder.h"
#include "platform/video/vp9_repeat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace quinzelot {
namespace {

constexpr int kClipBaseWidth = 640;
constexpr int kClipBaseHeight = 200;
// 640 x 200 pixels shown 4:3: each pixel 5/12 as wide as it is high.
constexpr AVRational kSampleAspect{5, 12};
// The slices of an FFV1 picture, the most threads that code one.
constexpr int kFfv1Slices = 24;
// Where an encoder takes any number of samples a frame, it gets them this many at a time.
constexpr int kVariableAudioFrameSamples = 4096;

// How a kind writes the frames that show the picture of the frame before again.
enum class Repeats {
    // The animated pictures give each picture its own delay: a picture is written once, lasting
    // until the next (their encoders fail on a repeat of the same picture, which has nothing to
    // draw).
    lengthened,
    // Each frame coded anew: H.264's encoder codes a still frame in a few bytes, quickly.
    encoded,
    // A codec of key frames alone: the packet of the picture again, at the frame's time.
    packet_copied,
    // VP9: a frame of one byte that shows the picture kept in a reference slot again. The
    // encoder never sees the repeats, so it is told when a key frame is due. VP9 is coded by
    // Vp9Encoder, which codes only the blocks that changed.
    shown_again,
};

// The encoders of a kind of clip and how they are set up.
struct KindCodecs {
    const char* muxer;
    const char* video_codec;  // FFmpeg's encoder, or nullptr: VP9 by Vp9Encoder
    AVPixelFormat pixels;
    const char* audio_codec;  // nullptr: the kind carries no sound
    std::int64_t audio_bit_rate;
    // GIF counts its delays in hundredths of a second, and browsers slow a delay of one down:
    // 50 frames a second is the most a GIF plays as written.
    int frames_per_second;
    // The video codecs have a frame at every frame's time, for players that count frames.
    Repeats repeats;
};

KindCodecs codecs_of(ClipKind kind) {
    switch (kind) {
        case ClipKind::webm:
            return {"webm", nullptr, AV_PIX_FMT_YUV420P,  "libopus",
                    96000,  60,      Repeats::shown_again};
        case ClipKind::mp4:
            return {"mp4", "libx264", AV_PIX_FMT_YUV420P, "aac", 128000, 60, Repeats::encoded};
        case ClipKind::mkv:
            return {"matroska", "ffv1", AV_PIX_FMT_BGR0, "flac", 0, 60, Repeats::packet_copied};
        case ClipKind::gif:
            return {"gif", "gif", AV_PIX_FMT_PAL8, nullptr, 0, 50, Repeats::lengthened};
        case ClipKind::apng:
            return {"apng", "apng", AV_PIX_FMT_RGB24, nullptr, 0, 60, Repeats::lengthened};
    }
    return {};
}

// The encoder settings of a kind: quick enough to render a session many times faster than it
// played on one core, sharp enough for the game's 8 x 8 characters.
void set_encoder_options(ClipKind kind, AVDictionary** options) {
    switch (kind) {
        case ClipKind::mp4:
            av_dict_set(options, "preset", "veryfast", 0);
            av_dict_set(options, "crf", "18", 0);
            break;
        case ClipKind::mkv:
            // FFV1 costs the same for each pixel, 9 times a frame's at --video-scale 3: its
            // picture is cut into slices that are coded each on its own, on as many threads as
            // there are cores. The slices are always the same, so the file is whatever the
            // number of threads.
            av_dict_set(options, "level", "3", 0);
            av_dict_set_int(options, "slices", kFfv1Slices, 0);
            av_dict_set_int(options, "threads",
                            std::clamp<int>(static_cast<int>(std::thread::hardware_concurrency()),
                                            1, kFfv1Slices),
                            0);
            break;
        case ClipKind::webm:
        case ClipKind::gif:
        case ClipKind::apng:
            break;
    }
}

std::string reason_of(int code) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(code, text.data(), text.size());
    return text.data();
}

// The first of the sample formats we can fill that the encoder takes.
AVSampleFormat sample_format_for(const AVCodec& codec) {
    constexpr std::array kOurs{AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_FLTP};
    for (const AVSampleFormat ours : kOurs) {
        for (const AVSampleFormat* taken = codec.sample_fmts;
             taken != nullptr && *taken != AV_SAMPLE_FMT_NONE; ++taken) {
            if (*taken == ours) {
                return ours;
            }
        }
    }
    return AV_SAMPLE_FMT_NONE;
}

struct ContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// One stream of the file and its encoder (FFmpeg's, unless Vp9Encoder codes it).
struct EncodedStream {
    std::unique_ptr<AVCodecContext, ContextFree> context;
    AVStream* stream = nullptr;
    AVRational time_base{};
    std::unique_ptr<AVFrame, FrameFree> frame;
};

class FfmpegClip final : public ClipSink {
  public:
    FfmpegClip(std::string path, ClipKind kind, ClipSize size)
        : m_path(std::move(path)), m_kind(kind), m_codecs(codecs_of(kind)), m_size(size) {}
    ~FfmpegClip() override;
    FfmpegClip(const FfmpegClip&) = delete;
    FfmpegClip& operator=(const FfmpegClip&) = delete;

    // Sets up the encoders and writes the file's header; false with failure() set if not.
    bool start();

    void frame(const Display& shown, std::int64_t index) override;
    void sound(std::span<const std::int16_t> samples) override;
    std::optional<std::string> finish(std::int64_t last_index) override;
    std::optional<std::string> failure() const override { return m_failure; }

  private:
    int clip_width() const { return kClipBaseWidth * m_size.scale; }
    int clip_height() const { return kClipBaseHeight * m_size.scale; }
    bool start_video();
    bool start_ffmpeg_video();
    bool start_vp9();
    bool start_audio();
    bool open_encoder(EncodedStream& encoded, const AVCodec& codec, AVDictionary** options);
    // Adds the stream of `encoded` to the file, in `time_base`, and its frame.
    bool add_stream(EncodedStream& encoded, AVRational time_base);
    // Writes the picture in the video frame as the frames [m_picture_from, until).
    void show_picture_until(std::int64_t until);
    // Codes the picture in the video frame as frame `index`.
    void code_picture(std::int64_t index);
    void write_vp9_packet(const Vp9Packet& coded);
    // Writes frame `index` as a repeat of the picture coded last without coding it; false
    // where it has to be coded.
    bool repeat_picture(std::int64_t index);
    void paint(const Display& shown);
    void encode_samples(std::span<const std::int16_t> samples);
    // Hands `frame` (nullptr: the end) to the encoder and writes the packets it gives back.
    void encode(EncodedStream& encoded, AVFrame* frame);
    // Keeps what a repeat of the picture of the video packet in m_packet needs.
    void note_video_packet();
    // Writes m_packet into the stream of `encoded`.
    void write_packet(const EncodedStream& encoded);
    // False after setting the failure when `code` is an error of `doing`.
    bool check(int code, const char* doing);
    void fail(const std::string& problem);

    std::string m_path;
    ClipKind m_kind;
    KindCodecs m_codecs;
    ClipSize m_size;
    AVFormatContext* m_format = nullptr;
    bool m_header_written = false;
    bool m_finished = false;
    EncodedStream m_video;
    EncodedStream m_audio;
    std::unique_ptr<AVPacket, PacketFree> m_packet{av_packet_alloc()};
    // The text mode's rendering, the display last painted, and the picture in the video frame
    // and the one painted next.
    FrameImage m_rendered;
    Display m_painted;
    IndexPicture m_picture;
    IndexPicture m_next_picture;
    bool m_have_picture = false;
    std::int64_t m_picture_from = 0;
    // Whether the picture in the video frame has been coded, so that its frames can repeat it.
    bool m_picture_coded = false;
    // The last video packet, where repeats copy it; the reference slot of the last picture
    // coded and the frame of the last key frame, where repeats show it again.
    std::unique_ptr<AVPacket, PacketFree> m_coded_packet{av_packet_alloc()};
    std::optional<int> m_coded_slot;
    std::int64_t m_last_key_index = 0;
    int m_key_every = 0;
    // VP9: its encoder, and its blocks that changed since it coded a picture.
    Vp9Encoder m_vp9;
    std::vector<std::uint8_t> m_changed_blocks;
    // How many frames each picture not yet written out lasts, by its first frame, where pictures
    // are not repeated.
    std::map<std::int64_t, std::int64_t> m_picture_lasts;
    std::vector<std::int16_t> m_pending_samples;
    int m_audio_frame_samples = 0;
    bool m_audio_takes_short_frame = false;
    std::int64_t m_audio_pts = 0;
    std::optional<std::string> m_failure;
};

FfmpegClip::~FfmpegClip() {
    if (m_format != nullptr) {
        if (m_format->pb != nullptr && (m_format->oformat->flags & AVFMT_NOFILE) == 0) {
            avio_closep(&m_format->pb);
        }
        avformat_free_context(m_format);
    }
}

bool FfmpegClip::start() {
    if (!check(avformat_alloc_output_context2(&m_format, nullptr, m_codecs.muxer, m_path.c_str()),
               "set up the file")) {
        return false;
    }
    m_format->flags |= AVFMT_FLAG_BITEXACT;
    if (!start_video() || (m_codecs.audio_codec != nullptr && !start_audio())) {
        return false;
    }
    if ((m_format->oformat->flags & AVFMT_NOFILE) == 0) {
        const int opened = avio_open(&m_format->pb, m_path.c_str(), AVIO_FLAG_WRITE);
        if (opened < 0) {
            fail(reason_of(opened));
            return false;
        }
    }
    if (!check(avformat_write_header(m_format, nullptr), "write the header")) {
        return false;
    }
    m_header_written = true;
    return true;
}

bool FfmpegClip::start_video() {
    // A key frame every two seconds, for seeking; where a repeat copies a packet, every frame
    // is one, so that each packet decodes on its own.
    m_key_every = m_codecs.repeats == Repeats::packet_copied ? 1 : 2 * m_codecs.frames_per_second;
    if (!(m_codecs.video_codec == nullptr ? start_vp9() : start_ffmpeg_video())) {
        return false;
    }
    m_video.stream->sample_aspect_ratio = kSampleAspect;
    AVFrame& frame = *m_video.frame;
    frame.format = m_codecs.pixels;
    frame.width = clip_width();
    frame.height = clip_height();
    return check(av_frame_get_buffer(&frame, 0), "make a picture");
}

bool FfmpegClip::start_ffmpeg_video() {
    const AVCodec* codec = avcodec_find_encoder_by_name(m_codecs.video_codec);
    if (codec == nullptr) {
        fail(std::string("this system has no ") + m_codecs.video_codec + " encoder");
        return false;
    }
    m_video.context.reset(avcodec_alloc_context3(codec));
    AVCodecContext& context = *m_video.context;
    context.width = clip_width();
    context.height = clip_height();
    context.pix_fmt = m_codecs.pixels;
    context.time_base = AVRational{1, m_codecs.frames_per_second};
    context.framerate = AVRational{m_codecs.frames_per_second, 1};
    context.sample_aspect_ratio = kSampleAspect;
    context.gop_size = m_key_every;
    if (m_codecs.pixels == AV_PIX_FMT_YUV420P) {
        context.colorspace = AVCOL_SPC_SMPTE170M;
        context.color_primaries = AVCOL_PRI_SMPTE170M;
        context.color_trc = AVCOL_TRC_SMPTE170M;
        context.color_range = AVCOL_RANGE_MPEG;
    }
    AVDictionary* options = nullptr;
    set_encoder_options(m_kind, &options);
    return open_encoder(m_video, *codec, &options);
}

bool FfmpegClip::start_vp9() {
    const int width = clip_width();
    const int height = clip_height();
    if (const std::string error =
            m_vp9.open(width, height, m_codecs.frames_per_second, m_key_every);
        !error.empty()) {
        fail(error);
        return false;
    }
    if (!add_stream(m_video, AVRational{1, m_codecs.frames_per_second})) {
        return false;
    }
    AVCodecParameters& described = *m_video.stream->codecpar;
    described.codec_type = AVMEDIA_TYPE_VIDEO;
    described.codec_id = AV_CODEC_ID_VP9;
    described.profile = FF_PROFILE_VP9_0;
    described.format = AV_PIX_FMT_YUV420P;
    described.width = width;
    described.height = height;
    described.sample_aspect_ratio = kSampleAspect;
    described.field_order = AV_FIELD_PROGRESSIVE;
    described.color_space = AVCOL_SPC_SMPTE170M;
    described.color_primaries = AVCOL_PRI_SMPTE170M;
    described.color_trc = AVCOL_TRC_SMPTE170M;
    described.color_range = AVCOL_RANGE_MPEG;
    return true;
}

bool FfmpegClip::start_audio() {
    const AVCodec* codec = avcodec_find_encoder_by_name(m_codecs.audio_codec);
    if (codec == nullptr) {
        fail(std::string("this system has no ") + m_codecs.audio_codec + " encoder");
        return false;
    }
    m_audio.context.reset(avcodec_alloc_context3(codec));
    AVCodecContext& context = *m_audio.context;
    context.sample_rate = kSampleRateHz;
    context.sample_fmt = sample_format_for(*codec);
    av_channel_layout_default(&context.ch_layout, 1);
    context.time_base = AVRational{1, kSampleRateHz};
    context.bit_rate = m_codecs.audio_bit_rate;
    AVDictionary* options = nullptr;
    // The loudspeaker's square waves need none of Opus's slowest analysis: at its middle
    // complexity it costs a window's capture about a third less.
    if (m_kind == ClipKind::webm) {
        av_dict_set(&options, "compression_level", "5", 0);
    }
    if (!open_encoder(m_audio, *codec, &options)) {
        return false;
    }
    const bool variable = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    m_audio_frame_samples =
        variable || context.frame_size <= 0 ? kVariableAudioFrameSamples : context.frame_size;
    m_audio_takes_short_frame =
        variable || (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    AVFrame& frame = *m_audio.frame;
    frame.format = context.sample_fmt;
    frame.sample_rate = context.sample_rate;
    frame.nb_samples = m_audio_frame_samples;
    if (!check(av_channel_layout_copy(&frame.ch_layout, &context.ch_layout), "set up the sound")) {
        return false;
    }
    return check(av_frame_get_buffer(&frame, 0), "set up the sound");
}

bool FfmpegClip::open_encoder(EncodedStream& encoded, const AVCodec& codec,
                              AVDictionary** options) {
    AVCodecContext& context = *encoded.context;
    // One thread (unless the options say how many give the same output) and bit-exact output:
    // the same session gives the same file.
    context.thread_count = 1;
    context.flags |= AV_CODEC_FLAG_BITEXACT;
    if ((m_format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        context.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    const int opened = avcodec_open2(&context, &codec, options);
    av_dict_free(options);
    if (!check(opened, "start the encoder")) {
        return false;
    }
    return add_stream(encoded, context.time_base) &&
           check(avcodec_parameters_from_context(encoded.stream->codecpar, &context),
                 "describe the stream");
}

bool FfmpegClip::add_stream(EncodedStream& encoded, AVRational time_base) {
    encoded.stream = avformat_new_stream(m_format, nullptr);
    if (encoded.stream == nullptr) {
        fail("cannot add a stream");
        return false;
    }
    encoded.time_base = time_base;
    encoded.stream->time_base = time_base;
    encoded.frame.reset(av_frame_alloc());
    return true;
}

void FfmpegClip::frame(const Display& shown, std::int64_t index) {
    if (m_failure || m_finished) {
        return;
    }
    // In a kind of fewer frames a second the last picture within one of its frames is shown.
    const std::int64_t at = index * m_codecs.frames_per_second / kFramesPerSecond;
    if (m_have_picture) {
        if (at < m_picture_from) {
            return;
        }
        show_picture_until(at);
    }
    m_picture_from = m_have_picture ? at : 0;
    paint(shown);
}

void FfmpegClip::show_picture_until(std::int64_t until) {
    AVFrame& frame = *m_video.frame;
    if (m_codecs.repeats == Repeats::lengthened) {
        if (m_picture_from < until) {
            frame.pts = m_picture_from;
            m_picture_lasts[m_picture_from] = until - m_picture_from;
            m_picture_from = until;
            encode(m_video, &frame);
        }
        return;
    }
    for (; m_picture_from < until && !m_failure; ++m_picture_from) {
        if (!m_picture_coded || !repeat_picture(m_picture_from)) {
            code_picture(m_picture_from);
            m_picture_coded = true;
        }
    }
}

void FfmpegClip::code_picture(std::int64_t index) {
    AVFrame& frame = *m_video.frame;
    if (m_codecs.video_codec != nullptr) {
        frame.pts = index;
        encode(m_video, &frame);
        return;
    }
    // A key frame every so many frames of time, however few of them were coded.
    const bool key_due = index - m_last_key_index >= m_key_every;
    const std::string error =
        m_vp9.encode(frame, index, m_changed_blocks, key_due,
                     [this](const Vp9Packet& coded) { write_vp9_packet(coded); });
    if (!error.empty()) {
        fail(error);
    }
    std::fill(m_changed_blocks.begin(), m_changed_blocks.end(), 0);
}

void FfmpegClip::write_vp9_packet(const Vp9Packet& coded) {
    if (m_failure ||
        !check(av_new_packet(m_packet.get(), static_cast<int>(coded.data.size())), "write")) {
        return;
    }
    std::memcpy(m_packet->data, coded.data.data(), coded.data.size());
    m_packet->pts = coded.pts;
    m_packet->dts = coded.pts;
    m_packet->flags = coded.key ? AV_PKT_FLAG_KEY : 0;
    note_video_packet();
    write_packet(m_video);
}

bool FfmpegClip::repeat_picture(std::int64_t index) {
    switch (m_codecs.repeats) {
        case Repeats::packet_copied:
            if (m_coded_packet->size == 0 ||
                !check(av_packet_ref(m_packet.get(), m_coded_packet.get()), "repeat a picture")) {
                return false;
            }
            break;
        case Repeats::shown_again:
            if (!m_coded_slot || index - m_last_key_index >= m_key_every ||
                !check(av_new_packet(m_packet.get(), 1), "repeat a picture")) {
                return false;
            }
            m_packet->data[0] = vp9_show_existing_frame(*m_coded_slot);
            break;
        case Repeats::lengthened:
        case Repeats::encoded:
            return false;
    }
    m_packet->pts = index;
    m_packet->dts = index;
    m_packet->duration = 1;
    write_packet(m_video);
    return true;
}

void FfmpegClip::paint(const Display& shown) {
    if (m_have_picture && shown.shows_the_same_but_pixels_as(m_painted) &&
        shown.pixel_screen() == m_painted.pixel_screen()) {
        // The frame still holds it: a still screen costs a comparison.
        return;
    }
    m_painted = shown;
    AVFrame& frame = *m_video.frame;
    paint_indices(shown, frame.width, frame.height, m_rendered, m_next_picture);
    if (m_have_picture && m_next_picture == m_picture) {
        return;
    }
    std::swap(m_picture, m_next_picture);
    const IndexPicture* before = m_have_picture ? &m_next_picture : nullptr;
    if (check(av_frame_make_writable(&frame), "make a picture")) {
        // The frame holds the picture before, which it keeps where the new one is the same.
        write_picture(m_picture, before, frame);
    }
    if (m_codecs.video_codec == nullptr) {
        mark_changed_blocks(m_picture, before, Vp9Encoder::kBlockPixels, m_changed_blocks);
    }
    m_have_picture = true;
    m_picture_coded = false;
}

void FfmpegClip::sound(std::span<const std::int16_t> samples) {
    if (!m_audio.context || m_failure || m_finished) {
        return;
    }
    m_pending_samples.insert(m_pending_samples.end(), samples.begin(), samples.end());
    const auto whole = static_cast<std::size_t>(m_audio_frame_samples);
    std::size_t taken = 0;
    for (; m_pending_samples.size() - taken >= whole && !m_failure; taken += whole) {
        encode_samples(std::span(m_pending_samples).subspan(taken, whole));
    }
    m_pending_samples.erase(m_pending_samples.begin(),
                            m_pending_samples.begin() + static_cast<std::ptrdiff_t>(taken));
}

void FfmpegClip::encode_samples(std::span<const std::int16_t> samples) {
    AVFrame& frame = *m_audio.frame;
    if (!check(av_frame_make_writable(&frame), "take the sound")) {
        return;
    }
    frame.nb_samples = static_cast<int>(samples.size());
    if (frame.format == AV_SAMPLE_FMT_S16) {
        std::memcpy(frame.data[0], samples.data(), samples.size_bytes());
    } else {
        // Float, packed or planar: with one channel both are one array.
        auto* out = reinterpret_cast<float*>(frame.data[0]);
        std::transform(samples.begin(), samples.end(), out,
                       [](std::int16_t sample) { return static_cast<float>(sample) / 32768.0f; });
    }
    frame.pts = m_audio_pts;
    m_audio_pts += frame.nb_samples;
    encode(m_audio, &frame);
}

std::optional<std::string> FfmpegClip::finish(std::int64_t last_index) {
    if (m_finished) {
        return m_failure;
    }
    if (!m_have_picture) {
        // A clip of no frame still shows a screen: the encoders of pictures need one.
        frame(Display{}, 0);
    }
    if (!m_failure) {
        show_picture_until(last_index * m_codecs.frames_per_second / kFramesPerSecond + 1);
    }
    if (!m_failure && m_audio.context && !m_pending_samples.empty()) {
        if (!m_audio_takes_short_frame) {
            m_pending_samples.resize(static_cast<std::size_t>(m_audio_frame_samples), 0);
        }
        encode_samples(m_pending_samples);
    }
    if (!m_failure && m_codecs.video_codec == nullptr) {
        const std::string error =
            m_vp9.flush([this](const Vp9Packet& coded) { write_vp9_packet(coded); });
        if (!error.empty()) {
            fail(error);
        }
    } else if (!m_failure) {
        encode(m_video, nullptr);
    }
    if (!m_failure && m_audio.context) {
        encode(m_audio, nullptr);
    }
    if (!m_failure) {
        check(av_write_trailer(m_format), "finish the file");
    }
    if (m_format->pb != nullptr && (m_format->oformat->flags & AVFMT_NOFILE) == 0) {
        const int earlier = m_format->pb->error;
        const int closed = avio_closep(&m_format->pb);
        if (!m_failure && (earlier < 0 || closed < 0)) {
            fail(reason_of(earlier < 0 ? earlier : closed));
        }
    }
    m_finished = true;
    return m_failure;
}

void FfmpegClip::encode(EncodedStream& encoded, AVFrame* frame) {
    if (!check(avcodec_send_frame(encoded.context.get(), frame), "encode")) {
        return;
    }
    while (true) {
        const int received = avcodec_receive_packet(encoded.context.get(), m_packet.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return;
        }
        if (!check(received, "encode")) {
            return;
        }
        if (&encoded == &m_video) {
            note_video_packet();
        }
        write_packet(encoded);
        if (m_failure) {
            return;
        }
    }
}

void FfmpegClip::note_video_packet() {
    // Without its length a muxer that trims to the last timestamp would cut the last picture
    // off.
    const auto lasts = m_picture_lasts.find(m_packet->pts);
    m_packet->duration = lasts == m_picture_lasts.end() ? 1 : lasts->second;
    if (lasts != m_picture_lasts.end()) {
        m_picture_lasts.erase(lasts);
    }
    if ((m_packet->flags & AV_PKT_FLAG_KEY) != 0) {
        m_last_key_index = m_packet->pts;
    }
    switch (m_codecs.repeats) {
        case Repeats::packet_copied:
            av_packet_unref(m_coded_packet.get());
            check(av_packet_ref(m_coded_packet.get(), m_packet.get()), "keep a picture");
            return;
        case Repeats::shown_again:
            m_coded_slot = vp9_slot_keeping_shown_frame(
                std::span(m_packet->data, static_cast<std::size_t>(m_packet->size)));
            return;
        case Repeats::lengthened:
        case Repeats::encoded:
            return;
    }
}

void FfmpegClip::write_packet(const EncodedStream& encoded) {
    av_packet_rescale_ts(m_packet.get(), encoded.time_base, encoded.stream->time_base);
    m_packet->stream_index = encoded.stream->index;
    check(av_interleaved_write_frame(m_format, m_packet.get()), "write");
}

bool FfmpegClip::check(int code, const char* doing) {
    if (code >= 0) {
        return true;
    }
    fail(std::string("cannot ") + doing + ": " + reason_of(code));
    return false;
}

void FfmpegClip::fail(const std::string& problem) {
    if (!m_failure) {
        m_failure = "cannot write the video " + m_path + ": " + problem;
    }
}

}  // namespace

std::unique_ptr<ClipSink> open_clip(const std::string& path, ClipSize size, std::string& error) {
    const std::optional<ClipKind> kind = clip_kind_of(path);
    if (!kind) {
        error = "cannot write the video " + path + ": expected a file name ending in " +
                std::string(clip_extensions());
        return nullptr;
    }
    // Every failure comes back as a result and is reported in one line; the libraries' own
    // chatter would only repeat it, or talk when all is well.
    av_log_set_level(AV_LOG_QUIET);
    auto clip = std::make_unique<FfmpegClip>(path, *kind, size);
    if (!clip->start()) {
        error = *clip->failure();
        return nullptr;
    }
    return clip;
}

}  // namespace quinzelot
