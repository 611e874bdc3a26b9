/*
 * Reads a video file frame by frame into RGBA pixels, and writes pixel frames as an MP4 file, both
 * through the FFmpeg libraries. Reader and writer each keep their FFmpeg objects in a State behind
 * s_; a null s_ means nothing is open, and an Open that fails midway drops the State, which frees
 * whatever was made so far. A reader is opened, asked for frames until Next returns false, and may
 * be rewound. A writer takes Open, a Write per frame, then Close, which brings out the encoder's
 * last packets and completes the file.
 */
#include "platform/video/ffmpeg_clip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <vector>

namespace arbook {
namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void QuietFfmpeg() {
    // Its own warnings would go to the terminal; the app reports failures itself.
    static bool once = (av_log_set_level(AV_LOG_FATAL), true);
    (void)once;
}

}  // namespace

struct FfmpegClipReader::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    double timeBase = 0;
    double rate = 30;
    // The file has ended and the decoder was told so; no more packets are read until Rewind.
    bool draining = false;
    bool pending = false;  // `packet` holds one the decoder has not taken yet
    // Frames handed out since the start or the last Rewind; serves as a clock for frames without a
    // timestamp.
    std::int64_t decoded = 0;

    // These calls accept null, so a State that got only halfway through Open is freed the same
    // way.
    ~State() {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

FfmpegClipReader::FfmpegClipReader() = default;
FfmpegClipReader::~FfmpegClipReader() = default;

bool FfmpegClipReader::Open(const std::filesystem::path& file, std::string& error) {
    QuietFfmpeg();
    s_ = std::make_unique<State>();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no file " + file.string();
        s_.reset();
        return false;
    }
    // On failure this frees the context and leaves the pointer null, so the State's destructor
    // does not free it again.
    int rc = avformat_open_input(&s_->format, file.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = "not a video file (" + AvError(rc) + ")";
        s_.reset();
        return false;
    }
    rc = avformat_find_stream_info(s_->format, nullptr);
    if (rc < 0) {
        error = "the file's streams cannot be read (" + AvError(rc) + ")";
        s_.reset();
        return false;
    }
    const AVCodec* decoder = nullptr;
    s_->stream = av_find_best_stream(s_->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (s_->stream < 0 || !decoder) {
        error = s_->stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video" : "no video stream in the file";
        s_.reset();
        return false;
    }
    AVStream* st = s_->format->streams[s_->stream];
    s_->codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(s_->codec, st->codecpar);
    s_->codec->thread_count = 1;  // it runs on its own worker already
    rc = avcodec_open2(s_->codec, decoder, nullptr);
    if (rc < 0 || s_->codec->width <= 0 || s_->codec->height <= 0) {
        error = "its video cannot be decoded (" + (rc < 0 ? AvError(rc) : std::string("no picture size")) + ")";
        s_.reset();
        return false;
    }
    s_->timeBase = av_q2d(st->time_base);
    // The average rate is preferred, with r_frame_rate as a fallback: 30000/1001 gives 29.97. If
    // neither is usable, rate stays at 30.
    AVRational r = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (r.num > 0 && r.den > 0) s_->rate = av_q2d(r);
    s_->packet = av_packet_alloc();
    s_->frame = av_frame_alloc();
    return true;
}

int FfmpegClipReader::width() const { return s_ ? s_->codec->width : 0; }
int FfmpegClipReader::height() const { return s_ ? s_->codec->height : 0; }
double FfmpegClipReader::frameRate() const { return s_ ? s_->rate : 0; }
double FfmpegClipReader::duration() const {
    if (!s_) return 0;
    AVStream* st = s_->format->streams[s_->stream];
    // The stream counts in its own ticks, the container in microseconds: 153600 ticks of 1/15360 s
    // are 10 s. An unknown length is not above zero and falls through to 0.
    if (st->duration > 0) return st->duration * s_->timeBase;
    if (s_->format->duration > 0) return static_cast<double>(s_->format->duration) / AV_TIME_BASE;
    return 0;
}

bool FfmpegClipReader::Next(SharedPixels& pixels, double& seconds, std::string& error) {
    // Cleared first so the caller can tell the end of the clip, false with an empty error, from a
    // failure.
    error.clear();
    if (!s_) {
        error = "no clip open";
        return false;
    }
    for (;;) {
        int rc = avcodec_receive_frame(s_->codec, s_->frame);
        if (rc == 0) break;
        if (rc == AVERROR_EOF) return false;
        if (rc != AVERROR(EAGAIN)) {
            error = "a broken frame (" + AvError(rc) + ")";
            return false;
        }
        if (s_->draining) return false;
        // Feed the next packet of our stream (kept while the decoder is full).
        if (!s_->pending) {
            rc = av_read_frame(s_->format, s_->packet);
            if (rc < 0) {
                s_->draining = true;
                // The null packet makes the decoder give out the frames it still holds; the loop
                // collects them until AVERROR_EOF.
                avcodec_send_packet(s_->codec, nullptr);
                continue;
            }
            if (s_->packet->stream_index != s_->stream) {
                av_packet_unref(s_->packet);
                continue;
            }
            s_->pending = true;
        }
        rc = avcodec_send_packet(s_->codec, s_->packet);
        // The decoder is full: the packet stays pending, and the next turn takes a frame out
        // before offering it again.
        if (rc == AVERROR(EAGAIN)) continue;
        // Released whether it was accepted or refused, so after a broken packet the next call goes
        // on with the one after it.
        av_packet_unref(s_->packet);
        s_->pending = false;
        if (rc < 0) {
            error = "a broken packet (" + AvError(rc) + ")";
            return false;
        }
    }
    AVFrame* f = s_->frame;
    const int w = f->width, h = f->height;
    // Same size in and out, so just the pixel format changes. The context is rebuilt when a
    // frame's size or format differs from the last one's.
    s_->sws = sws_getCachedContext(s_->sws, w, h, static_cast<AVPixelFormat>(f->format), w, h, AV_PIX_FMT_RGBA,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s_->sws) {
        av_frame_unref(f);
        error = "its pixel format cannot be converted";
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    std::uint8_t* dst[4] = {bytes.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    sws_scale(s_->sws, f->data, f->linesize, 0, h, dst, dstStride);
    std::int64_t pts = f->best_effort_timestamp;
    seconds = pts != AV_NOPTS_VALUE ? pts * s_->timeBase : static_cast<double>(s_->decoded) / s_->rate;
    // Makes times count from the stream's start: timestamp 1500 with start 500 and ticks of 1/1000
    // s gives 1.0.
    if (s_->format->streams[s_->stream]->start_time != AV_NOPTS_VALUE)
        seconds -= s_->format->streams[s_->stream]->start_time * s_->timeBase;
    ++s_->decoded;
    av_frame_unref(f);
    pixels = PixelBuffer::Make(w, h, PixelFormat::RGBA8, RowOrder::TopDown, std::move(bytes));
    return true;
}

bool FfmpegClipReader::Rewind(std::string& error) {
    if (!s_) {
        error = "no clip open";
        return false;
    }
    int rc = av_seek_frame(s_->format, s_->stream, 0, AVSEEK_FLAG_BACKWARD);
    // Second try for files that refuse the first seek: no particular stream, to a point no later
    // than 0.
    if (rc < 0) rc = avformat_seek_file(s_->format, -1, INT64_MIN, 0, 0, 0);
    if (rc < 0) {
        error = "cannot go back to the start (" + AvError(rc) + ")";
        return false;
    }
    // Drops frames of the old position and ends the drained state, in which the decoder would take
    // no packets. The pending packet is from the old position too and goes with them.
    avcodec_flush_buffers(s_->codec);
    if (s_->pending) av_packet_unref(s_->packet);
    s_->pending = false;
    s_->draining = false;
    s_->decoded = 0;
    return true;
}

struct FfmpegClipWriter::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    std::int64_t next = 0;

    ~State() {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) {
            // avformat_free_context does not close the file, so that comes first.
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Writes out what the encoder has ready. AVERROR(EAGAIN) means it wants another frame,
    // AVERROR_EOF that it is empty after the flush in Close; both are success.
    bool Drain(std::string& error) {
        for (;;) {
            int rc = avcodec_receive_packet(codec, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) {
                error = "the encoder failed (" + AvError(rc) + ")";
                return false;
            }
            if (packet->duration <= 0) packet->duration = 1;  // one frame: the file's length counts the last one
            // The muxer may have chosen another time base when the header was written: from 1/30
            // to 1/15360, frame 3 becomes 1536. The duration is set before this, so that its 1 is
            // counted in frames too.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, so it needs no unref
            // before the next receive.
            rc = av_interleaved_write_frame(format, packet);
            if (rc < 0) {
                error = "cannot write the video file (" + AvError(rc) + ")";
                return false;
            }
        }
    }
};

FfmpegClipWriter::FfmpegClipWriter() = default;
FfmpegClipWriter::~FfmpegClipWriter() {
    // Completes a file that was left open; an error here is dropped, so call Close to learn of
    // one.
    std::string ignored;
    if (s_) Close(ignored);
}

bool FfmpegClipWriter::Open(const std::filesystem::path& file, int width, int height, int fps, std::string& error) {
    QuietFfmpeg();
    // YUV420P stores colour at half the width and height, hence the even sides. Tested before s_
    // is replaced, so refused arguments leave an open file as it was.
    if (width <= 0 || height <= 0 || width % 2 || height % 2 || fps <= 0) {
        error = "a video needs even sides and a frame rate above 0";
        return false;
    }
    s_ = std::make_unique<State>();
    int rc = avformat_alloc_output_context2(&s_->format, nullptr, "mp4", file.c_str());
    if (rc < 0 || !s_->format) {
        error = "cannot make an MP4 file (" + AvError(rc) + ")";
        s_.reset();
        return false;
    }
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder) encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!encoder) {
        error = "no H.264 or MPEG-4 encoder installed";
        s_.reset();
        return false;
    }
    codec_ = encoder->name;
    s_->stream = avformat_new_stream(s_->format, nullptr);
    s_->codec = avcodec_alloc_context3(encoder);
    s_->codec->width = width;
    s_->codec->height = height;
    s_->codec->time_base = AVRational{1, fps};
    s_->codec->framerate = AVRational{fps, 1};
    s_->codec->pix_fmt = AV_PIX_FMT_YUV420P;
    s_->codec->gop_size = fps;
    s_->codec->max_b_frames = 0;  // frames in display order: simple seeking, no edit list
    s_->codec->thread_count = 1;  // the same bytes on every machine
    // The preset and crf options are libx264's, which then aims at a quality; the fallback gets a
    // bit rate of 1/8 bit per pixel, 1152000 per second for 640 x 480 at 30.
    if (codec_ == "libx264") {
        av_opt_set(s_->codec->priv_data, "preset", "veryfast", 0);
        av_opt_set(s_->codec->priv_data, "crf", "28", 0);
    } else {
        s_->codec->bit_rate = static_cast<std::int64_t>(width) * height * fps / 8;
    }
    // MP4 keeps the codec's headers once in the file header; the flag must be set before
    // avcodec_open2, which makes them.
    if (s_->format->oformat->flags & AVFMT_GLOBALHEADER) s_->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(s_->codec, encoder, nullptr);
    if (rc < 0) {
        error = "the " + codec_ + " encoder does not start (" + AvError(rc) + ")";
        s_.reset();
        return false;
    }
    avcodec_parameters_from_context(s_->stream->codecpar, s_->codec);
    s_->stream->time_base = s_->codec->time_base;
    s_->stream->avg_frame_rate = AVRational{fps, 1};
    // The first step that touches the disk: an encoder that does not start leaves an existing file
    // alone.
    rc = avio_open(&s_->format->pb, file.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        error = "cannot write " + file.string() + " (" + AvError(rc) + ")";
        s_.reset();
        return false;
    }
    rc = avformat_write_header(s_->format, nullptr);
    if (rc < 0) {
        error = "cannot write the video header (" + AvError(rc) + ")";
        s_.reset();
        return false;
    }
    s_->headerWritten = true;
    s_->frame = av_frame_alloc();
    s_->frame->format = AV_PIX_FMT_YUV420P;
    s_->frame->width = width;
    s_->frame->height = height;
    av_frame_get_buffer(s_->frame, 0);
    s_->packet = av_packet_alloc();
    frames_ = 0;
    return true;
}

bool FfmpegClipWriter::Write(const PixelBuffer& image, std::string& error) {
    if (!s_) {
        error = "no video file open";
        return false;
    }
    if (image.width() != s_->codec->width || image.height() != s_->codec->height ||
        (image.format() != PixelFormat::RGBA8 && image.format() != PixelFormat::RGB8)) {
        error = "a frame of another size or format than the video's";
        return false;
    }
    const AVPixelFormat in = image.format() == PixelFormat::RGBA8 ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
    s_->sws = sws_getCachedContext(s_->sws, image.width(), image.height(), in, image.width(), image.height(),
                                   AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    const int stride = static_cast<int>(image.stride());
    const std::uint8_t* src[4] = {image.data(), nullptr, nullptr, nullptr};
    int srcStride[4] = {stride, 0, 0, 0};
    if (image.rowOrder() == RowOrder::BottomUp) {  // start at the last row and walk backwards
        // With 4 rows of 12 bytes it begins at byte 36 and steps by -12.
        src[0] = image.data() + static_cast<std::size_t>(image.height() - 1) * image.stride();
        srcStride[0] = -stride;
    }
    // The encoder may still hold the last frame's buffer; this gives the frame a new one in that
    // case, so the picture being encoded is not overwritten.
    av_frame_make_writable(s_->frame);
    sws_scale(s_->sws, src, srcStride, 0, image.height(), s_->frame->data, s_->frame->linesize);
    s_->frame->pts = s_->next++;
    int rc = avcodec_send_frame(s_->codec, s_->frame);
    if (rc < 0) {
        error = "the encoder refused a frame (" + AvError(rc) + ")";
        return false;
    }
    ++frames_;
    if (!s_->Drain(error)) return false;
    // The muxer's writes are buffered (hundreds of KB): flushed with every frame, a full disk is met,
    // and said, when it happens rather than when the file is finished.
    if (s_->format->pb) avio_flush(s_->format->pb);
    if (s_->format->pb && s_->format->pb->error < 0) {
        error = "cannot write the video file (" + AvError(s_->format->pb->error) + ")";
        return false;
    }
    return true;
}

bool FfmpegClipWriter::Close(std::string& error) {
    if (!s_) return true;
    bool ok = true;
    if (s_->headerWritten) {
        // A null frame tells the encoder that no more will come, so that Drain gets its delayed
        // packets.
        avcodec_send_frame(s_->codec, nullptr);
        ok = s_->Drain(error);
        int rc = av_write_trailer(s_->format);
        // The trailer is tried even after a failed Drain, but the first error is the one reported.
        if (ok && rc < 0) {
            error = "cannot finish the video file (" + AvError(rc) + ")";
            ok = false;
        }
    }
    // Closes the file and frees the encoder whatever the outcome, so a second Close does nothing
    // and returns true.
    s_.reset();
    return ok;
}

}  // namespace arbook
