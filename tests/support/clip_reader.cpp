/*
 * Decodes a media file with the FFmpeg libraries into a DecodedClip and hands each picture to an
 * optional callback as RGB. Reader opens the container and a decoder for the first video and the
 * first audio stream, then feeds packets to decode, which passes finished frames to take_picture
 * or take_samples. A last round with no packet empties the decoders. Errors travel up as text,
 * with an empty string for success, and the clip then keeps what was filled in before the failure.
 */
#include "support/clip_reader.h"

#include <array>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace quinzelot::testing {
namespace {

std::string reason_of(int code) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(code, text.data(), text.size());
    return text.data();
}

// A stream of -1 means that none is in use and matches no packet. The context can be set while
// stream is still -1, when opening failed halfway, so cleanup goes by the context.
struct Decoder {
    AVCodecContext* context = nullptr;
    int stream = -1;
};

// Serves a single read, as nothing resets the chosen streams. It keeps references to the clip and
// the callback, so both must outlive it.
class Reader {
  public:
    Reader(DecodedClip& clip, const std::function<void(const FrameImage&)>& on_frame)
        : m_clip(clip), m_on_frame(on_frame) {}
    // These calls accept null pointers, so read may return early at any step and leave the cleanup
    // to this destructor.
    ~Reader() {
        avcodec_free_context(&m_video.context);
        avcodec_free_context(&m_audio.context);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        sws_freeContext(m_to_rgb);
        avformat_close_input(&m_format);
    }
    // A copy would free the same FFmpeg objects a second time.
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    std::string read(const std::string& path) {
        if (const int opened = avformat_open_input(&m_format, path.c_str(), nullptr, nullptr);
            opened < 0) {
            return "cannot open " + path + ": " + reason_of(opened);
        }
        if (const int found = avformat_find_stream_info(m_format, nullptr); found < 0) {
            return "no stream info: " + reason_of(found);
        }
        // Without a duration of its own (an animated PNG) the file lasts to its last frame's end.
        m_clip.duration_seconds = m_format->duration == AV_NOPTS_VALUE
                                      ? 0
                                      : static_cast<double>(m_format->duration) / AV_TIME_BASE;
        for (unsigned i = 0; i < m_format->nb_streams; ++i) {
            const AVStream& stream = *m_format->streams[i];
            const AVMediaType type = stream.codecpar->codec_type;
            Decoder* decoder = type == AVMEDIA_TYPE_VIDEO   ? &m_video
                               : type == AVMEDIA_TYPE_AUDIO ? &m_audio
                                                            : nullptr;
            // Skips streams that are neither video nor audio, and further streams of a kind that
            // already has its decoder.
            if (decoder == nullptr || decoder->stream >= 0) {
                continue;
            }
            if (std::string error = open(stream, *decoder); !error.empty()) {
                return error;
            }
            const char* name = avcodec_get_name(stream.codecpar->codec_id);
            if (type == AVMEDIA_TYPE_VIDEO) {
                m_clip.video_codec = name;
                m_clip.width = stream.codecpar->width;
                m_clip.height = stream.codecpar->height;
                const AVRational aspect =
                    av_guess_sample_aspect_ratio(m_format, const_cast<AVStream*>(&stream), nullptr);
                m_clip.aspect_num = aspect.num;
                m_clip.aspect_den = aspect.den;
                m_clip.frames_per_second = av_q2d(stream.avg_frame_rate);
            } else {
                m_clip.audio_codec = name;
                m_clip.sample_rate_hz = stream.codecpar->sample_rate;
            }
        }
        while (av_read_frame(m_format, m_packet) >= 0) {
            std::string error;
            if (m_packet->stream_index == m_video.stream) {
                error = decode(m_video, m_packet);
            } else if (m_packet->stream_index == m_audio.stream) {
                error = decode(m_audio, m_packet);
            }
            // Comes before the error check so that the packet's data is released on both paths,
            // also for packets of streams that nobody decodes.
            av_packet_unref(m_packet);
            if (!error.empty()) {
                return error;
            }
        }
        // Decoders may hold frames back, for instance to reorder them. A null packet makes them
        // give these up; without it the last pictures or samples would be missing.
        for (Decoder* decoder : {&m_video, &m_audio}) {
            if (decoder->context != nullptr) {
                if (std::string error = decode(*decoder, nullptr); !error.empty()) {
                    return error;
                }
            }
        }
        return {};
    }

  private:
    std::string open(const AVStream& stream, Decoder& decoder) {
        const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
        if (codec == nullptr) {
            return "no decoder for stream " + std::to_string(stream.index);
        }
        decoder.context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder.context, stream.codecpar);
        decoder.context->pkt_timebase = stream.time_base;
        if (const int opened = avcodec_open2(decoder.context, codec, nullptr); opened < 0) {
            return "cannot open the decoder: " + reason_of(opened);
        }
        // Set last, so that a decoder counts as chosen only once it is really open.
        decoder.stream = stream.index;
        return {};
    }

    // Sends one packet, or null to flush, and takes out all frames that are ready. Emptying the
    // decoder each time is what lets it accept the next packet.
    std::string decode(Decoder& decoder, const AVPacket* packet) {
        if (const int sent = avcodec_send_packet(decoder.context, packet); sent < 0) {
            return "cannot decode: " + reason_of(sent);
        }
        while (true) {
            const int received = avcodec_receive_frame(decoder.context, m_frame);
            // Both are normal ends: EAGAIN means that more input is needed, EOF that a flushed
            // decoder is empty.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return {};
            }
            if (received < 0) {
                return "cannot decode: " + reason_of(received);
            }
            // The address tells video from audio, so callers must pass the members themselves and
            // not a copy.
            if (&decoder == &m_video) {
                take_picture();
            } else if (std::string error = take_samples(); !error.empty()) {
                return error;
            }
            av_frame_unref(m_frame);
        }
    }

    void take_picture() {
        ++m_clip.frames;
        const AVStream& stream = *m_format->streams[m_video.stream];
        const std::int64_t start = m_frame->best_effort_timestamp;
        // Used only when the container gives no duration. A frame starting at 20 and lasting 10 in
        // a time base of 1/10 ends at 3.0 seconds; the latest end wins, whatever order the frames
        // come in. An unknown length of 0 leaves the frame's start as its end.
        if (start != AV_NOPTS_VALUE && m_format->duration == AV_NOPTS_VALUE) {
            const double frame_end =
                static_cast<double>(start + std::max<std::int64_t>(m_frame->pkt_duration, 0)) *
                av_q2d(stream.time_base);
            m_clip.duration_seconds = std::max(m_clip.duration_seconds, frame_end);
        }
        // Without a callback the frames are still counted and timed, but the conversion is saved.
        if (!m_on_frame) {
            return;
        }
        // Returns the same context while size and format stay the same and replaces it otherwise,
        // so the result must be stored back. Source and target sizes are equal: only the pixel
        // format changes.
        m_to_rgb = sws_getCachedContext(m_to_rgb, m_frame->width, m_frame->height,
                                        static_cast<AVPixelFormat>(m_frame->format), m_frame->width,
                                        m_frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr,
                                        nullptr, nullptr);
        m_image.width = m_frame->width;
        m_image.height = m_frame->height;
        m_image.pixels.resize(static_cast<std::size_t>(m_image.width * m_image.height));
        std::array<std::uint8_t*, 1> planes{reinterpret_cast<std::uint8_t*>(m_image.pixels.data())};
        // Rows follow each other without padding, three bytes to a pixel: a width of 320 gives 960
        // bytes. The pixel type must have exactly this layout for the cast above to hold.
        const std::array<int, 1> strides{3 * m_image.width};
        sws_scale(m_to_rgb, m_frame->data, m_frame->linesize, 0, m_frame->height, planes.data(),
                  strides.data());
        // The image is reused, so a callback that wants to keep a picture must copy it before
        // returning.
        m_on_frame(m_image);
    }

    std::string take_samples() {
        // With one channel, planar and interleaved samples look the same and all lie in data[0],
        // which is why the cases below can share their code.
        if (m_frame->ch_layout.nb_channels != 1) {
            return "expected one channel";
        }
        for (int i = 0; i < m_frame->nb_samples; ++i) {
            switch (m_frame->format) {
                case AV_SAMPLE_FMT_S16:
                case AV_SAMPLE_FMT_S16P:
                    m_clip.samples.push_back(
                        reinterpret_cast<const std::int16_t*>(m_frame->data[0])[i]);
                    break;
                case AV_SAMPLE_FMT_FLT:
                case AV_SAMPLE_FMT_FLTP: {
                    const float value = reinterpret_cast<const float*>(m_frame->data[0])[i];
                    // 0.5 becomes 16384 and -1.0 becomes -32768, but 1.0 would give 32768, one too
                    // many for 16 bits, so it is clamped to 32767.
                    m_clip.samples.push_back(static_cast<std::int16_t>(
                        std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
                    break;
                }
                default:
                    return "unexpected sample format";
            }
        }
        return {};
    }

    DecodedClip& m_clip;
    const std::function<void(const FrameImage&)>& m_on_frame;
    AVFormatContext* m_format = nullptr;
    Decoder m_video;
    Decoder m_audio;
    AVFrame* m_frame = av_frame_alloc();
    AVPacket* m_packet = av_packet_alloc();
    SwsContext* m_to_rgb = nullptr;
    FrameImage m_image;
};

}  // namespace

std::string read_clip(const std::string& path, DecodedClip& clip,
                      const std::function<void(const FrameImage&)>& on_frame) {
    // Samples are appended and frames counted up, so anything left from an earlier clip would mix
    // with the new one.
    clip = {};
    // This setting holds for the whole process, not just for this read; errors are reported
    // through the returned text instead.
    av_log_set_level(AV_LOG_QUIET);
    Reader reader(clip, on_frame);
    return reader.read(path);
}

}  // namespace quinzelot::testing
