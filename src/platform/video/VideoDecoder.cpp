/*
 * Decodes a video from a path, URL or memory into RGBA pictures, and its sound into interleaved
 * stereo floats lined up with the pictures' time. Open and OpenMemory both end in OpenStream;
 * OpenSound comes after either, since opening closes the sound. Receive drives the decoding: it
 * reads packets and feeds both decoders until a picture comes out, so sound gathers in sound_ only
 * while pictures are being asked for, until TakeSound collects it. NextPicture hands the decoded
 * frame over and Convert turns it into pixels. Sound failures are kept for TakeSoundError and do
 * not stop the pictures.
 */
#include "platform/video/VideoDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/avstring.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace plotwave::platform {

namespace {

constexpr int kMemoryIoBuffer = 32 * 1024;
constexpr int kMaxSoundRate = 384000;
constexpr int kMaxSoundChannels = 64;

// What a story's videos come in: MP4 or WebM, with the usual picture and sound codecs. FFmpeg's other demuxers and
// decoders (still pictures, old or rare formats) never read our bytes, so a file that only claims to be a video
// cannot reach their far less travelled code.
constexpr const char* kPlayableFormats = "mov,mp4,matroska,webm";
constexpr const char* kPlayableCodecs =
    "h264,hevc,mpeg4,vp8,vp9,av1,libdav1d,libvpx,libvpx-vp9,aac,aac_fixed,mp3,mp3float,opus,libopus,vorbis,"
    "libvorbis,flac,alac,pcm_s16le,pcm_f32le";

// Room past a converted frame for the scaler's last row: its vector code stores whole blocks of pixels.
constexpr size_t kScaleSlack = 256;

// The planes of `frame` from their last row up (a palette stays as it is).
bool FlipVertically(const AVFrame& frame, const uint8_t* rows[4], int strides[4]) {
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    // A hardware frame holds surface handles, not rows that could be addressed here.
    if (!format || (format->flags & AV_PIX_FMT_FLAG_HWACCEL)) return false;
    const int planes = av_pix_fmt_count_planes(static_cast<AVPixelFormat>(frame.format));
    if (planes < 1 || planes > 4) return false;
    // All four entries are copied first, so a palette in the second slot, which is not counted as
    // a plane, keeps its pointer and stride.
    for (int plane = 0; plane < 4; ++plane) {
        rows[plane] = frame.data[plane];
        strides[plane] = frame.linesize[plane];
    }
    for (int plane = 0; plane < planes; ++plane) {
        if (!frame.data[plane]) return false;
        const bool chroma = plane == 1 || plane == 2;
        // Subsampled chroma rounds up: a 4:2:0 picture 5 rows high has 3 chroma rows, so its last
        // row is index 2, not 1.
        const int height = chroma ? AV_CEIL_RSHIFT(frame.height, format->log2_chroma_h) : frame.height;
        // The pointer moves to the last row and the stride turns negative. With 4 rows of 100
        // bytes the scaler starts at byte 300 and steps back by 100 to byte 0.
        rows[plane] = frame.data[plane] + static_cast<std::ptrdiff_t>(height - 1) * frame.linesize[plane];
        strides[plane] = -frame.linesize[plane];
    }
    return true;
}

// Compares the decoder's own name, not the codec's, which is why the list carries names such as
// libvorbis beside vorbis.
bool IsPlayableCodec(const AVCodec& decoder) { return av_match_list(decoder.name, kPlayableCodecs, ',') > 0; }

// Limits what the format context may open, before it reads a byte.
bool LimitFormats(AVFormatContext& format) {
    // The format context frees these strings together with itself, so they must come from FFmpeg's
    // allocator and cannot point at the constants.
    format.format_whitelist = av_strdup(kPlayableFormats);
    format.codec_whitelist = av_strdup(kPlayableCodecs);
    return format.format_whitelist && format.codec_whitelist;
}

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

VideoDecoder::VideoDecoder() {
    // FFmpeg's own lines would flood the app's output for a broken video; failures come back as error texts.
    static const bool quiet = [] {
        // The level applies to the whole process, so setting it once, with the first decoder, is
        // enough.
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}

VideoDecoder::~VideoDecoder() { Close(); }

void VideoDecoder::Close() {
    // The free functions used here accept null and clear the pointer they are given, so Close also
    // works on a decoder that was never opened or whose opening failed halfway.
    CloseSound();
    scaler_.Reset();
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    if (memoryIo_) {
        // FFmpeg leaves a caller's I/O context alone when it closes the format, so it is freed
        // here, after the last possible read. The buffer is taken from the context because FFmpeg
        // may have replaced the one allocated in OpenMemory.
        av_freep(&memoryIo_->buffer);
        avio_context_free(&memoryIo_);
    }
    stream_ = -1;
    width_ = height_ = 0;
}

// FFmpeg polls this during blocking input. Returning 1 makes the operation give up with
// AVERROR_EXIT, which Receive reports as "stopped"; without a flag nothing is interrupted.
int VideoDecoder::Interrupted(void* opaque) {
    const auto* abort = static_cast<const std::atomic<bool>*>(opaque);
    return abort && abort->load(std::memory_order_relaxed) ? 1 : 0;
}

bool VideoDecoder::Open(const std::string& source, std::string& error, const std::atomic<bool>* abort) {
    Close();
    abort_ = abort;
    format_ = avformat_alloc_context();
    if (!format_ || !LimitFormats(*format_)) {
        avformat_free_context(format_);
        format_ = nullptr;
        error = "out of memory";
        return false;
    }
    format_->interrupt_callback.callback = &VideoDecoder::Interrupted;
    // The flag is read for as long as the source is open, so it must outlive that. The const is
    // cast away only to fit the void pointer; Interrupted just loads it.
    format_->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(abort);
    if (source.starts_with("http://") || source.starts_with("https://")) avformat_network_init();
    const int opened = avformat_open_input(&format_, source.c_str(), nullptr, nullptr);  // frees format_ on failure
    if (opened < 0) {
        error = "cannot open " + source + ": " + ErrorText(opened);
        return false;
    }
    return OpenStream(error);
}

int VideoDecoder::ReadMemory(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<VideoDecoder*>(opaque);
    const auto total = static_cast<int64_t>(self->memory_.size());
    const int64_t left = total - self->memoryPosition_;
    // The end must be reported as AVERROR_EOF, not as 0 bytes. Read in requests of 32768, a video
    // of 100000 bytes gives three full blocks, then 1696 bytes, then the end.
    if (left <= 0) return AVERROR_EOF;
    const auto count = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(buffer, self->memory_.data() + self->memoryPosition_, static_cast<size_t>(count));
    self->memoryPosition_ += count;
    return count;
}

int64_t VideoDecoder::SeekMemory(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<VideoDecoder*>(opaque);
    const auto total = static_cast<int64_t>(self->memory_.size());
    int64_t target = 0;
    // AVSEEK_FORCE is only a hint and is masked off. AVSEEK_SIZE asks for the length and must not
    // move the position.
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return total;
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = self->memoryPosition_ + offset; break;
        case SEEK_END: target = total + offset; break;
        default: return -1;
    }
    // Seeking exactly to the end is allowed; the next read then reports the end of the input.
    if (target < 0 || target > total) return -1;
    self->memoryPosition_ = target;
    return target;
}

bool VideoDecoder::OpenMemory(std::span<const uint8_t> bytes, std::string& error) {
    Close();
    memory_ = bytes;
    memoryPosition_ = 0;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kMemoryIoBuffer));
    memoryIo_ = buffer ? avio_alloc_context(buffer, kMemoryIoBuffer, 0, this, &VideoDecoder::ReadMemory, nullptr,
                                            &VideoDecoder::SeekMemory)
                       : nullptr;
    format_ = memoryIo_ ? avformat_alloc_context() : nullptr;
    if (!format_ || !LimitFormats(*format_)) {
        avformat_free_context(format_);
        format_ = nullptr;
        // Once the I/O context exists it holds the buffer and Close frees both; only when it could
        // not be made is the buffer still loose.
        if (!memoryIo_) av_free(buffer);
        error = "out of memory";
        return false;
    }
    // Must be set before opening: FFmpeg then reads through the callbacks, needs no path, and
    // treats the context as the caller's. If opening fails, memoryIo_ stays until the next Close.
    format_->pb = memoryIo_;
    const int opened = avformat_open_input(&format_, nullptr, nullptr, nullptr);
    if (opened < 0) {
        error = "cannot read the video bytes: " + ErrorText(opened);
        return false;
    }
    return OpenStream(error);
}

// On failure, whatever was allocated by then stays in the members and is released by the next
// Close.
bool VideoDecoder::OpenStream(std::string& error) {
    // Reads ahead into the stream, since some containers do not give the picture size or frame
    // rate in their headers.
    int code = avformat_find_stream_info(format_, nullptr);
    if (code < 0) {
        error = "no stream information: " + ErrorText(code);
        return false;
    }
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream_ < 0 || !decoder) {
        error = "no video stream";
        stream_ = -1;
        return false;
    }
    // The whitelist set on the format context does not cover codec_, which is opened separately
    // below, so the chosen decoder is checked here.
    if (!IsPlayableCodec(*decoder)) {
        error = std::string("unsupported video codec ") + decoder->name;
        stream_ = -1;
        return false;
    }
    const AVStream* stream = format_->streams[stream_];
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->width < 1 || parameters->height < 1 || parameters->width > kMaxSide ||
        parameters->height > kMaxSide) {
        error = "unsupported picture size " + std::to_string(parameters->width) + "x" +
                std::to_string(parameters->height);
        return false;
    }
    codec_ = avcodec_alloc_context3(decoder);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!codec_ || !frame_ || !packet_) {
        error = "out of memory";
        return false;
    }
    code = avcodec_parameters_to_context(codec_, parameters);
    // The thread count takes effect only when set before avcodec_open2.
    codec_->thread_count = decodingThreads_;
    if (code >= 0) code = avcodec_open2(codec_, decoder, nullptr);
    if (code < 0) {
        error = "cannot decode the video: " + ErrorText(code);
        return false;
    }
    width_ = parameters->width;
    height_ = parameters->height;
    timeBase_ = av_q2d(stream->time_base);
    // Subtracted from each stamp so that the first picture is at time 0. With a start of 9000 and
    // a time base of 1/90000, a stamp of 12000 becomes 3000/90000, about 0.033 s.
    startTime_ = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    // The average rate comes first, the stream's base rate stands in when it is unknown. The
    // interval is the inverse: 30000/1001 pictures a second give about 0.0334 s. With neither
    // known, frameInterval_ is left as it was.
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) frameInterval_ = av_q2d(av_inv_q(rate));
    draining_ = false;
    return true;
}

VideoDecoder::Result VideoDecoder::Receive(std::string& error) {
    if (!codec_) {
        error = "not open";
        return Result::Error;
    }
    for (;;) {
        // The decoder is asked before it is fed, because one packet may yield no picture yet, or
        // input sent earlier may still yield several. AVERROR(EAGAIN) is its request for more
        // input.
        const int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) return Result::Frame;
        if (received == AVERROR_EOF) return Result::End;
        if (received != AVERROR(EAGAIN)) {
            error = "decoding failed: " + ErrorText(received);
            return Result::Error;
        }
        // The input has ended, so a decoder that asks for more has nothing left to give.
        if (draining_) return Result::End;
        const int read = av_read_frame(format_, packet_);
        if (read < 0) {
            // Only an interruption counts as an error here; other read failures end the video
            // after the pictures already held.
            if (read == AVERROR_EXIT) {
                error = "stopped";
                return Result::Error;
            }
            draining_ = true;  // end of input (or a read error): hand out what the decoders still hold
            // A null packet starts draining. The following passes receive the held pictures one by
            // one until the decoder reports its end.
            avcodec_send_packet(codec_, nullptr);
            if (soundCodec_) DecodeSound(nullptr);
            continue;
        }
        // soundStream_ is -1 while no sound is open, so sound packets then match neither branch
        // and are released below.
        if (packet_->stream_index == soundStream_) {
            DecodeSound(packet_);
        } else if (packet_->stream_index == stream_) {
            const int sent = avcodec_send_packet(codec_, packet_);
            // Invalid data costs only the damaged packet: reading goes on with the next one
            // instead of ending the video.
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                av_packet_unref(packet_);
                error = "decoding failed: " + ErrorText(sent);
                return Result::Error;
            }
        }
        av_packet_unref(packet_);
    }
}

VideoDecoder::Result VideoDecoder::NextRaw() {
    std::string error;
    const Result result = Receive(error);
    // The picture is thrown away without conversion, but sound read on the way to it is still
    // gathered.
    if (result == Result::Frame) av_frame_unref(frame_);
    return result;
}

VideoPicture::VideoPicture() : frame_(av_frame_alloc()) {}

VideoPicture::~VideoPicture() { av_frame_free(&frame_); }

VideoDecoder::Result VideoDecoder::NextPicture(VideoPicture& picture, std::string& error) {
    const Result result = Receive(error);
    if (result != Result::Frame) return result;
    // The frame is allocated in VideoPicture's constructor, which cannot report a failure, so it
    // shows up here.
    if (!picture.frame_) {
        av_frame_unref(frame_);
        error = "out of memory";
        return Result::Error;
    }
    // FFmpeg's best effort value also covers streams whose own presentation stamps are missing or
    // broken.
    const int64_t stamp = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : frame_->pts;
    picture.time = stamp == AV_NOPTS_VALUE ? 0 : static_cast<double>(stamp - startTime_) * timeBase_;
    // av_frame_move_ref overwrites its target without releasing it, so the old picture has to go
    // first or its buffers would leak. The move passes the buffers on without copying pixels and
    // leaves frame_ empty for the next picture.
    av_frame_unref(picture.frame_);
    av_frame_move_ref(picture.frame_, frame_);
    return Result::Frame;
}

void VideoScaler::Reset() {
    sws_freeContext(context_);
    // Cleared so that the next conversion builds a new context instead of reusing the freed one.
    context_ = nullptr;
}

bool VideoDecoder::Convert(VideoPicture& picture, std::vector<uint8_t>& rgba, std::string& error) {
    return Convert(picture, rgba, error, scaler_);
}

// Changes only the picture, the output and the scaler passed in, not the decoder. The picture's
// frame is released on success and on the failures past the first check, so converting the same
// picture twice gives "no picture".
bool VideoDecoder::Convert(VideoPicture& picture, std::vector<uint8_t>& rgba, std::string& error,
                           VideoScaler& scaler) const {
    AVFrame* source = picture.frame_;
    if (!source || !source->data[0]) {
        error = "no picture";
        return false;
    }
    // Checked again because a stream can change its picture size after opening. The output keeps
    // the size found in OpenStream; the scaler stretches the picture to it.
    if (source->width < 1 || source->height < 1 || source->width > kMaxSide || source->height > kMaxSide) {
        av_frame_unref(source);
        error = "unsupported picture size";
        return false;
    }
    // Returns the same context while sizes and format stay equal; otherwise it frees the old one
    // and makes another. The result must be stored even when null, since the old pointer is gone
    // by then.
    scaler.context_ =
        sws_getCachedContext(scaler.context_, source->width, source->height, static_cast<AVPixelFormat>(source->format),
                             width_, height_, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler.context_) {
        av_frame_unref(source);
        error = "unsupported picture format";
        return false;
    }
    // The texture keeps the bottom row first: the source is read from its last row up, and the output written top
    // down. The scaler's vector code may write past the end of a row; each row's spill lands on the next row,
    // written after it, and the last one's in slack past the frame, dropped again (the capacity stays for the next
    // frame).
    const uint8_t* rows[4] = {};
    int rowStrides[4] = {};
    if (!FlipVertically(*source, rows, rowStrides)) {
        av_frame_unref(source);
        error = "unsupported picture format";
        return false;
    }
    rgba.resize(FrameBytes() + kScaleSlack);
    uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {width_ * 4, 0, 0, 0};
    sws_scale(scaler.context_, rows, rowStrides, 0, source->height, planes, strides);
    rgba.resize(FrameBytes());
    av_frame_unref(source);
    return true;
}

VideoDecoder::Result VideoDecoder::Next(std::vector<uint8_t>& rgba, double& time, std::string& error) {
    const Result result = NextPicture(picture_, error);
    if (result != Result::Frame) return result;
    time = picture_.time;
    return Convert(picture_, rgba, error) ? Result::Frame : Result::Error;
}

bool VideoDecoder::Rewind() {
    if (!format_ || !codec_) return false;
    // Seeks to a key frame at or before the start, so decoding does not begin in the middle of a
    // group. Where that is refused, the second call accepts any position up to the start. If both
    // fail, the decoders are left as they are.
    if (av_seek_frame(format_, stream_, startTime_, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(format_, stream_, INT64_MIN, startTime_, startTime_, 0) < 0)
        return false;
    // Drops pictures held from before the seek and ends the drained state, in which the decoder
    // would only go on reporting its end.
    avcodec_flush_buffers(codec_);
    draining_ = false;
    if (soundCodec_) {
        avcodec_flush_buffers(soundCodec_);
        swr_free(&resampler_);  // set up again by the first sound of the new pass, with nothing left over
        resamplerInRate_ = 0;
        // The time line begins again at 0, so the count that ConvertSound compares stamps with
        // must as well; sound not yet taken belongs to the old pass.
        soundFrames_ = 0;
        sound_.clear();
    }
    return true;
}

// ---- sound ----------------------------------------------------------------------------------------------------

void VideoDecoder::CloseSound() {
    swr_free(&resampler_);
    av_frame_free(&soundFrame_);
    avcodec_free_context(&soundCodec_);
    // From here on Receive sends no packets to the sound decoder.
    soundStream_ = -1;
    resamplerInRate_ = 0;
    soundFrames_ = 0;
    sound_.clear();
}

// False with an empty error means the video has no sound track; false with a text means the sound
// could not be opened. In both cases the pictures can still be decoded.
bool VideoDecoder::OpenSound(int rate, std::string& error) {
    CloseSound();
    error.clear();
    soundError_.clear();
    soundErrorSaid_ = false;
    if (!format_ || rate < 1 || rate > kMaxSoundRate) {
        error = "no video open";
        return false;
    }
    int index = -1;
    // Takes the first audio stream; further ones are ignored.
    for (unsigned i = 0; i < format_->nb_streams && index < 0; ++i)
        if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) index = static_cast<int>(i);
    if (index < 0) return false;  // no sound: nothing to say
    const AVStream* stream = format_->streams[index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        error = "no decoder for the sound";
        return false;
    }
    if (!IsPlayableCodec(*decoder)) {
        error = std::string("unsupported sound codec ") + decoder->name;
        return false;
    }
    soundCodec_ = avcodec_alloc_context3(decoder);
    soundFrame_ = av_frame_alloc();
    if (!soundCodec_ || !soundFrame_) {
        CloseSound();
        error = "out of memory";
        return false;
    }
    int code = avcodec_parameters_to_context(soundCodec_, stream->codecpar);
    if (code >= 0) code = avcodec_open2(soundCodec_, decoder, nullptr);
    if (code < 0) {
        CloseSound();
        error = "cannot decode the sound: " + ErrorText(code);
        return false;
    }
    // Set only once the decoder is open, because Receive hands packets to DecodeSound as soon as
    // an index matches.
    soundStream_ = index;
    soundRate_ = rate;
    soundTimeBase_ = av_q2d(stream->time_base);
    return true;
}

void VideoDecoder::SoundFailed(const std::string& why) {
    // Keeps the first failure only. After TakeSoundError has returned it, later ones are ignored
    // until OpenSound runs again, so a broken track is reported once and not for each packet.
    if (soundError_.empty() && !soundErrorSaid_) soundError_ = why;
}

std::string VideoDecoder::TakeSoundError() {
    if (soundError_.empty()) return {};
    soundErrorSaid_ = true;
    return std::exchange(soundError_, {});
}

void VideoDecoder::TakeSound(std::vector<float>& samples) {
    samples.insert(samples.end(), sound_.begin(), sound_.end());
    sound_.clear();
}

// Decodes one packet into sound_; a null packet means the end of the input and empties the decoder
// and the resampler.
void VideoDecoder::DecodeSound(const AVPacket* packet) {
    const int sent = avcodec_send_packet(soundCodec_, packet);
    // AVERROR(EAGAIN) and AVERROR_EOF describe the decoder's state rather than damage, so the loop
    // below still collects what it has ready.
    if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) {
        SoundFailed("sound decoding failed: " + ErrorText(sent));
        return;
    }
    for (;;) {
        const int received = avcodec_receive_frame(soundCodec_, soundFrame_);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
        if (received < 0) {
            SoundFailed("sound decoding failed: " + ErrorText(received));
            break;
        }
        const bool converted = ConvertSound(*soundFrame_);
        av_frame_unref(soundFrame_);
        BoundSound();  // after every frame, so one packet of many frames cannot pile up sound either
        if (!converted) break;
    }
    if (!packet && resampler_) {
        // The end: what the resampler still holds.
        const int left = swr_get_out_samples(resampler_, 0);
        if (left > 0) {
            const size_t at = sound_.size();
            // The count from swr_get_out_samples is an upper bound: room is made for all of it,
            // two floats per frame, and cut back to what was really written.
            sound_.resize(at + static_cast<size_t>(left) * 2);
            auto* out = reinterpret_cast<uint8_t*>(sound_.data() + at);
            const int got = swr_convert(resampler_, &out, left, nullptr, 0);
            sound_.resize(at + static_cast<size_t>(std::max(got, 0)) * 2);
            soundFrames_ += std::max(got, 0);
        }
    }
    BoundSound();
}

void VideoDecoder::BoundSound() {
    // Not taken for this long: the pictures are far behind (or the times are hostile); the rest is dropped.
    const auto maxAhead = static_cast<size_t>(kMaxSoundAhead * soundRate_);
    // Compared and cut in whole frames of two floats, so left and right stay paired. The earliest
    // sound is kept and the newest goes.
    if (sound_.size() / 2 > maxAhead) sound_.resize(maxAhead * 2);
}

bool VideoDecoder::ConvertSound(const AVFrame& frame) {
    if (frame.nb_samples <= 0) return true;
    const int channels = frame.ch_layout.nb_channels;
    if (frame.sample_rate < 1 || frame.sample_rate > kMaxSoundRate || channels < 1 || channels > kMaxSoundChannels) {
        SoundFailed("unsupported sound format");
        return false;
    }
    // The input format can change in mid-stream, and the resampler is built for a single one.
    // Sound the old resampler still held is lost with it.
    if (!resampler_ || frame.sample_rate != resamplerInRate_ || frame.format != resamplerInFormat_ ||
        channels != resamplerInChannels_) {
        swr_free(&resampler_);
        resamplerInRate_ = 0;
        AVChannelLayout in{};
        // A missing or invalid layout is replaced by the usual one for the channel count, such as
        // stereo for 2.
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || !av_channel_layout_check(&frame.ch_layout))
            av_channel_layout_default(&in, channels);
        else
            av_channel_layout_copy(&in, &frame.ch_layout);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;  // FFmpeg 5.1 takes the layouts as non-const
        int code = swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_FLT, soundRate_, &in,
                                       static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        // A mono sound goes to both sides at its own level, as the mixer plays a mono clip (the resampler's own
        // choice is 3 dB down).
        const double bothSides[2] = {1.0, 1.0};
        // The matrix must be set after the options and before swr_init. It has one row for each
        // output side and one column for the single input channel, hence the stride of 1.
        if (code >= 0 && channels == 1) code = swr_set_matrix(resampler_, bothSides, 1);
        if (code >= 0) code = swr_init(resampler_);
        if (code < 0) {
            swr_free(&resampler_);
            SoundFailed("unsupported sound format: " + ErrorText(code));
            return false;
        }
        resamplerInRate_ = frame.sample_rate;
        resamplerInFormat_ = frame.format;
        resamplerInChannels_ = channels;
    }
    const auto maxAhead = static_cast<int64_t>(kMaxSoundAhead * soundRate_);
    // Where this sound belongs on the pictures' time line, in output frames: a gap is filled with silence, sound
    // before the first picture (or overlapping what came already) is dropped. Small differences are the
    // resampler's delay and rounding, not gaps.
    int64_t drop = 0;
    const int64_t stamp = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
    if (stamp != AV_NOPTS_VALUE) {
        // The stamp counts in the sound stream's units and startTime_ in the picture stream's, so
        // each is turned into seconds by its own time base before they are subtracted.
        const double seconds =
            static_cast<double>(stamp) * soundTimeBase_ - static_cast<double>(startTime_) * timeBase_;
        // The next output begins with samples the resampler still holds from earlier input, so it
        // starts that much before this frame's stamp.
        const auto expected = static_cast<int64_t>(std::llround(seconds * soundRate_)) -
                              swr_get_delay(resampler_, soundRate_);
        // The first sound is placed exactly; after that up to a twentieth of a second is
        // tolerated. At 48000 Hz that is 2400 frames: a gap of 1000 is ignored, one of 5000 is
        // filled.
        const int64_t slack = soundFrames_ == 0 ? 0 : soundRate_ / 20;
        const int64_t gap = expected - soundFrames_;
        if (gap > slack) {
            // Capped so that a wild stamp cannot demand an enormous buffer. What remains of the
            // gap shows up again at the next frame, as soundFrames_ grows only by the silence
            // added.
            const int64_t silence = std::min(gap, maxAhead);
            sound_.resize(sound_.size() + static_cast<size_t>(silence) * 2, 0.0f);
            soundFrames_ += silence;
        } else if (gap < -slack) {
            // The surplus is cut from the output further down, so that the resampler still sees
            // the input without a break.
            drop = -gap;
        }
    }
    const int most = swr_get_out_samples(resampler_, frame.nb_samples);
    if (most <= 0) return true;
    if (most > maxAhead) {  // a rate far below any real sound's would make one frame enormous
        SoundFailed("unsupported sound rate " + std::to_string(frame.sample_rate));
        return false;
    }
    const size_t at = sound_.size();
    sound_.resize(at + static_cast<size_t>(most) * 2);
    auto* out = reinterpret_cast<uint8_t*>(sound_.data() + at);
    // A failed conversion counts as 0 frames, and the room made for it is removed again below.
    // extended_data also reaches the planes of planar sound with more channels than data has
    // entries.
    const int got = std::max(swr_convert(resampler_, &out, most, const_cast<const uint8_t**>(frame.extended_data),
                                         frame.nb_samples),
                             0);
    // A surplus larger than this frame carries over. With 4800 to drop and 1024 converted, all
    // 1024 go and soundFrames_ stays; the next stamp is 1024 later, which leaves 3776 to drop.
    const int64_t dropped = std::min<int64_t>(drop, got);
    sound_.erase(sound_.begin() + static_cast<std::ptrdiff_t>(at),
                 sound_.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(dropped) * 2));
    sound_.resize(at + static_cast<size_t>(got - dropped) * 2);
    // Dropped frames are not counted, since soundFrames_ is the position on the time line that the
    // next stamp is measured against.
    soundFrames_ += got - dropped;
    return true;
}

}  // namespace plotwave::platform
