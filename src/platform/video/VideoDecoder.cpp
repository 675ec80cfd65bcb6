#include "platform/video/VideoDecoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace plotwave::platform {

namespace {

constexpr int kMemoryIoBuffer = 32 * 1024;

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

VideoDecoder::VideoDecoder() {
    // FFmpeg's own lines would flood the app's output for a broken video; failures come back as error texts.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}

VideoDecoder::~VideoDecoder() { Close(); }

void VideoDecoder::Close() {
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    if (memoryIo_) {
        av_freep(&memoryIo_->buffer);
        avio_context_free(&memoryIo_);
    }
    stream_ = -1;
    width_ = height_ = 0;
}

int VideoDecoder::Interrupted(void* opaque) {
    const auto* abort = static_cast<const std::atomic<bool>*>(opaque);
    return abort && abort->load(std::memory_order_relaxed) ? 1 : 0;
}

bool VideoDecoder::Open(const std::string& source, std::string& error, const std::atomic<bool>* abort) {
    Close();
    abort_ = abort;
    format_ = avformat_alloc_context();
    if (!format_) {
        error = "out of memory";
        return false;
    }
    format_->interrupt_callback.callback = &VideoDecoder::Interrupted;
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
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return total;
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = self->memoryPosition_ + offset; break;
        case SEEK_END: target = total + offset; break;
        default: return -1;
    }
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
    if (!format_) {
        if (!memoryIo_) av_free(buffer);
        error = "out of memory";
        return false;
    }
    format_->pb = memoryIo_;
    const int opened = avformat_open_input(&format_, nullptr, nullptr, nullptr);
    if (opened < 0) {
        error = "cannot read the video bytes: " + ErrorText(opened);
        return false;
    }
    return OpenStream(error);
}

bool VideoDecoder::OpenStream(std::string& error) {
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
    if (code >= 0) code = avcodec_open2(codec_, decoder, nullptr);
    if (code < 0) {
        error = "cannot decode the video: " + ErrorText(code);
        return false;
    }
    width_ = parameters->width;
    height_ = parameters->height;
    timeBase_ = av_q2d(stream->time_base);
    startTime_ = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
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
        const int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) return Result::Frame;
        if (received == AVERROR_EOF) return Result::End;
        if (received != AVERROR(EAGAIN)) {
            error = "decoding failed: " + ErrorText(received);
            return Result::Error;
        }
        if (draining_) return Result::End;
        const int read = av_read_frame(format_, packet_);
        if (read < 0) {
            if (read == AVERROR_EXIT) {
                error = "stopped";
                return Result::Error;
            }
            draining_ = true;  // end of input (or a read error): hand out what the decoder still holds
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_) {
            const int sent = avcodec_send_packet(codec_, packet_);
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
    if (result == Result::Frame) av_frame_unref(frame_);
    return result;
}

VideoPicture::VideoPicture() : frame_(av_frame_alloc()) {}

VideoPicture::~VideoPicture() { av_frame_free(&frame_); }

VideoDecoder::Result VideoDecoder::NextPicture(VideoPicture& picture, std::string& error) {
    const Result result = Receive(error);
    if (result != Result::Frame) return result;
    if (!picture.frame_) {
        av_frame_unref(frame_);
        error = "out of memory";
        return Result::Error;
    }
    const int64_t stamp = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : frame_->pts;
    picture.time = stamp == AV_NOPTS_VALUE ? 0 : static_cast<double>(stamp - startTime_) * timeBase_;
    av_frame_unref(picture.frame_);
    av_frame_move_ref(picture.frame_, frame_);
    return Result::Frame;
}

bool VideoDecoder::Convert(VideoPicture& picture, std::vector<uint8_t>& rgba, std::string& error) {
    AVFrame* source = picture.frame_;
    if (!source || !source->data[0]) {
        error = "no picture";
        return false;
    }
    if (source->width < 1 || source->height < 1 || source->width > kMaxSide || source->height > kMaxSide) {
        av_frame_unref(source);
        error = "unsupported picture size";
        return false;
    }
    scaler_ = sws_getCachedContext(scaler_, source->width, source->height, static_cast<AVPixelFormat>(source->format),
                                   width_, height_, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) {
        av_frame_unref(source);
        error = "unsupported picture format";
        return false;
    }
    rgba.resize(FrameBytes());
    const int stride = width_ * 4;
    // Written from the last row up: the texture keeps the bottom row first.
    uint8_t* planes[4] = {rgba.data() + static_cast<size_t>(height_ - 1) * static_cast<size_t>(stride), nullptr,
                          nullptr, nullptr};
    const int strides[4] = {-stride, 0, 0, 0};
    sws_scale(scaler_, source->data, source->linesize, 0, source->height, planes, strides);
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
    if (av_seek_frame(format_, stream_, startTime_, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(format_, stream_, INT64_MIN, startTime_, startTime_, 0) < 0)
        return false;
    avcodec_flush_buffers(codec_);
    draining_ = false;
    return true;
}

}  // namespace plotwave::platform
