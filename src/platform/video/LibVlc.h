#pragma once
// LibVlc: the libVLC entry points the VLC video back-end calls, bound by name at run time from "libvlc.so.5" (the
// program does not link libVLC, so it runs where the library is missing). Tests bind a table of their own.

#include <functional>
#include <memory>
#include <string>

namespace plotwave::platform {

// libVLC's handles, opaque here.
struct VlcInstance;
struct VlcMedia;
struct VlcMediaPlayer;

struct LibVlcFunctions {
    // The decoder's picture callbacks (called on libVLC's own threads).
    using LockCallback = void* (*)(void* opaque, void** planes);
    using UnlockCallback = void (*)(void* opaque, void* picture, void* const* planes);
    using DisplayCallback = void (*)(void* opaque, void* picture);
    using FormatCallback = unsigned (*)(void** opaque, char* chroma, unsigned* width, unsigned* height,
                                        unsigned* pitches, unsigned* lines);
    using CleanupCallback = void (*)(void* opaque);

    VlcInstance* (*libvlc_new)(int argc, const char* const* argv) = nullptr;
    void (*libvlc_release)(VlcInstance*) = nullptr;
    VlcMedia* (*libvlc_media_new_path)(VlcInstance*, const char* path) = nullptr;
    void (*libvlc_media_release)(VlcMedia*) = nullptr;
    VlcMediaPlayer* (*libvlc_media_player_new_from_media)(VlcMedia*) = nullptr;
    void (*libvlc_media_player_release)(VlcMediaPlayer*) = nullptr;
    int (*libvlc_media_player_play)(VlcMediaPlayer*) = nullptr;
    void (*libvlc_media_player_pause)(VlcMediaPlayer*) = nullptr;  // toggles; bound, not called
    void (*libvlc_media_player_set_pause)(VlcMediaPlayer*, int pause) = nullptr;
    void (*libvlc_media_player_stop)(VlcMediaPlayer*) = nullptr;
    int (*libvlc_audio_set_volume)(VlcMediaPlayer*, int volume) = nullptr;
    void (*libvlc_video_set_callbacks)(VlcMediaPlayer*, LockCallback, UnlockCallback, DisplayCallback,
                                       void* opaque) = nullptr;
    void (*libvlc_video_set_format_callbacks)(VlcMediaPlayer*, FormatCallback, CleanupCallback) = nullptr;
    const char* (*libvlc_get_version)() = nullptr;
};

struct LibVlcBinding {
    enum class Status { Bound, LibraryMissing, FunctionMissing };
    Status status = Status::LibraryMissing;
    // The loader's error for a missing library; the first missing entry point's name otherwise.
    std::string message;
    std::shared_ptr<const LibVlcFunctions> functions;  // set when bound
};

// Fills the table from `lookup` (null: the name is missing), in the table's order.
LibVlcBinding BindLibVlc(const std::function<void*(const char* name)>& lookup);

// The real library, loaded and bound at the first call (the library stays loaded for the run).
const LibVlcBinding& LoadLibVlc();

}  // namespace plotwave::platform
