/*
 * Opens the libVLC shared library at run time and resolves its entry points by name into a table
 * of function pointers. LoadLibVlc does this once and passes dlsym to BindLibVlc as the lookup.
 * The table is handed out only when every name was found, so callers check the status before they
 * use it.
 */
#include "platform/video/LibVlc.h"

#include <dlfcn.h>

namespace plotwave::platform {

namespace {

template <class F>
bool BindOne(const std::function<void*(const char*)>& lookup, const char* name, F& slot, std::string& missing) {
    void* address = lookup(name);
    if (!address) {
        // Only the first miss is kept; the slot of a missing name stays null.
        if (missing.empty()) missing = name;
        return false;
    }
    slot = reinterpret_cast<F>(address);
    return true;
}

}  // namespace

LibVlcBinding BindLibVlc(const std::function<void*(const char* name)>& lookup) {
    auto table = std::make_shared<LibVlcFunctions>();
    std::string missing;
    BindOne(lookup, "libvlc_new", table->libvlc_new, missing);
    BindOne(lookup, "libvlc_release", table->libvlc_release, missing);
    BindOne(lookup, "libvlc_media_new_path", table->libvlc_media_new_path, missing);
    BindOne(lookup, "libvlc_media_release", table->libvlc_media_release, missing);
    BindOne(lookup, "libvlc_media_player_new_from_media", table->libvlc_media_player_new_from_media, missing);
    BindOne(lookup, "libvlc_media_player_release", table->libvlc_media_player_release, missing);
    BindOne(lookup, "libvlc_media_player_play", table->libvlc_media_player_play, missing);
    BindOne(lookup, "libvlc_media_player_pause", table->libvlc_media_player_pause, missing);
    BindOne(lookup, "libvlc_media_player_set_pause", table->libvlc_media_player_set_pause, missing);
    BindOne(lookup, "libvlc_media_player_stop", table->libvlc_media_player_stop, missing);
    BindOne(lookup, "libvlc_audio_set_volume", table->libvlc_audio_set_volume, missing);
    BindOne(lookup, "libvlc_video_set_callbacks", table->libvlc_video_set_callbacks, missing);
    BindOne(lookup, "libvlc_video_set_format_callbacks", table->libvlc_video_set_format_callbacks, missing);
    BindOne(lookup, "libvlc_get_version", table->libvlc_get_version, missing);
    LibVlcBinding binding;
    // The partly filled table is dropped here with the local pointer, so no caller can reach a
    // null entry through it.
    if (!missing.empty()) {
        binding.status = LibVlcBinding::Status::FunctionMissing;
        binding.message = missing;
        return binding;
    }
    binding.status = LibVlcBinding::Status::Bound;
    binding.functions = std::move(table);
    return binding;
}

const LibVlcBinding& LoadLibVlc() {
    // The static is initialised once, even with several threads calling. A failure is kept as
    // well: later calls return it without trying again.
    static const LibVlcBinding binding = [] {
        // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL
        // keeps the library's symbols from resolving references in libraries loaded afterwards.
        void* library = dlopen("libvlc.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            // The status keeps its default, LibraryMissing.
            LibVlcBinding missing;
            const char* error = dlerror();
            missing.message = error ? error : "libvlc.so.5";
            return missing;
        }
        // The handle is never closed, so the pointers in the table stay valid.
        return BindLibVlc([library](const char* name) { return dlsym(library, name); });
    }();
    return binding;
}

}  // namespace plotwave::platform
