#include "platform/render/GlDevice.h"

#include "platform/core/Log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

// Index: context creation | resource caches | textures | programs | drawing | blit and read-back

namespace plotwave::platform {

namespace {

struct GlTexture {
    std::weak_ptr<const Texture> owner;
    GLuint texture = 0;
    GLuint framebuffer = 0;  // render textures
    GLuint depth = 0;
    uint64_t version = 0;
    bool unsupported = false;
};

struct GlMesh {
    std::weak_ptr<const Mesh> owner;
    GLuint vertices = 0;
    GLuint indices = 0;
    uint64_t version = 0;
};

struct GlUniform {
    GLint location = -1;
    GLenum type = 0;
    GLint size = 1;
    int property = 0;  // 0: a built-in matrix
    std::string name;
};

// A uniform inside a uniform block: filled into the block's staging bytes at its std140 offset.
struct GlBlockMember {
    GLuint block = 0;
    GLint offset = 0;
    GLint arrayStride = 0;
    GLenum type = 0;
    GLint size = 1;
    int property = 0;
};

// A uniform block, bound at the binding point of its own index and fed from one buffer per program.
struct GlUniformBlock {
    GLuint index = 0;
    GLint dataSize = 0;
    GLuint buffer = 0;
    std::vector<uint8_t> staging;  // kept between draws
};

struct GlProgram {
    GLuint program = 0;
    bool failed = false;
    std::vector<GlUniform> uniforms;
    std::vector<GlBlockMember> blockMembers;
    std::vector<GlUniformBlock> blocks;
    GLint objectToWorld = -1, viewProjection = -1, mvp = -1;
};

GLenum BlendFactor(int f) {
    static const GLenum table[] = {GL_ZERO,      GL_ONE,       GL_DST_COLOR,          GL_SRC_COLOR,
                                   GL_ONE_MINUS_DST_COLOR,     GL_SRC_ALPHA,          GL_ONE_MINUS_SRC_COLOR,
                                   GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
    return (f >= 0 && f <= 10) ? table[f] : GL_ONE;
}

GLenum BlendOp(int op) {
    static const GLenum table[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return (op >= 0 && op <= 4) ? table[op] : GL_FUNC_ADD;
}

GLenum CompressedEnum(TextureFormat format) {
    switch (format) {
        case TextureFormat::DXT1: return GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
        case TextureFormat::DXT5: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        case TextureFormat::PVRTC_RGB4: return 0x8C00;
        case TextureFormat::PVRTC_RGB2: return 0x8C01;
        case TextureFormat::PVRTC_RGBA4: return 0x8C02;
        case TextureFormat::PVRTC_RGBA2: return 0x8C03;
        case TextureFormat::ETC_RGB4: return GL_ETC1_RGB8_OES;
        case TextureFormat::ETC2_RGB: return GL_COMPRESSED_RGB8_ETC2;
        case TextureFormat::ETC2_RGBA1: return GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2;
        case TextureFormat::ETC2_RGBA8: return GL_COMPRESSED_RGBA8_ETC2_EAC;
        default: return 0;
    }
}

const char* kBlitVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
uniform vec4 u_scaleOffset;
out vec2 v_uv;
void main() {
    v_uv = a_uv * u_scaleOffset.xy + u_scaleOffset.zw;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
)";

const char* kBlitFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_source;
in vec2 v_uv;
out vec4 fragColor;
void main() { fragColor = texture(u_source, v_uv); }
)";

GLuint CompileStage(GLenum stage, const std::string& source, std::string* error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        if (error) *error = std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log.c_str();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram(const std::string& vertex, const std::string& fragment, std::string* error) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        if (error) *error = std::string("link: ") + log.c_str();
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

std::string VariantKey(uint64_t shaderId, std::span<const std::string> variant) {
    std::string key = std::to_string(shaderId);
    for (const auto& k : variant) key += " " + k;
    return key;
}

// ---- context handles: each owner releases its EGL or SDL object on every path out, failures included ----

// EGL terminates a display for every user at once, and hands every caller the same one: so each device holds a
// counted use, and the display is terminated when the last device lets go.
class EglDisplayUse {
public:
    EglDisplayUse() = default;
    EglDisplayUse(const EglDisplayUse&) = delete;
    EglDisplayUse& operator=(const EglDisplayUse&) = delete;
    ~EglDisplayUse() {
        if (display_ == EGL_NO_DISPLAY) return;
        std::lock_guard lock(Mutex());
        if (--Users()[display_] == 0) {
            Users().erase(display_);
            eglTerminate(display_);
        }
    }
    // Initialises the display (once for all users); false, holding nothing, when EGL refuses.
    bool Initialise(EGLDisplay display) {
        std::lock_guard lock(Mutex());
        int& users = Users()[display];
        EGLint major = 0, minor = 0;
        if (users == 0 && !eglInitialize(display, &major, &minor)) {
            Users().erase(display);
            return false;
        }
        ++users;
        display_ = display;
        return true;
    }
    EGLDisplay Get() const { return display_; }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::map<EGLDisplay, int>& Users() {
        static std::map<EGLDisplay, int> users;
        return users;
    }
    EGLDisplay display_ = EGL_NO_DISPLAY;
};

// A context or surface of one display; declared after its display, so it goes first.
template <class Handle, Handle None, EGLBoolean (*Destroy)(EGLDisplay, Handle)>
class EglObject {
public:
    EglObject() = default;
    EglObject(const EglObject&) = delete;
    EglObject& operator=(const EglObject&) = delete;
    ~EglObject() { Reset(EGL_NO_DISPLAY, None); }
    void Reset(EGLDisplay display, Handle handle) {
        if (handle_ != None) {
            // Released only when it is the one current (another device's context stays current).
            if (eglGetCurrentContext() == handle_ || eglGetCurrentSurface(EGL_DRAW) == handle_)
                eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            Destroy(display_, handle_);
        }
        display_ = display;
        handle_ = handle;
    }
    Handle Get() const { return handle_; }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    Handle handle_ = None;
};
using EglContext = EglObject<EGLContext, EGL_NO_CONTEXT, eglDestroyContext>;
using EglSurface = EglObject<EGLSurface, EGL_NO_SURFACE, eglDestroySurface>;

// SDL's video subsystem, quit when the owner goes (SDL counts its own starts).
class SdlVideo {
public:
    SdlVideo() = default;
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    ~SdlVideo() {
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool Start() { return started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

private:
    bool started_ = false;
};

struct SdlWindowClose {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct SdlGlContextDelete {
    void operator()(void* context) const { SDL_GL_DeleteContext(context); }
};

}  // namespace

struct GlDevice::State {
    // Context: EGL off-screen, or an SDL window. Members go in reverse order: the context before its surface,
    // window or display.
    EglDisplayUse display;
    EglSurface surface;
    EglContext context;
    SdlVideo video;
    std::unique_ptr<SDL_Window, SdlWindowClose> window;
    std::unique_ptr<void, SdlGlContextDelete> sdlContext;
    Vec2i screen;
    GLuint screenFramebuffer = 0;  // off-screen: the frame buffer standing in for the screen
    GLuint screenColor = 0;
    std::string renderer;
    std::set<GLenum> compressed;

    // Caches keyed by resource id; entries whose owner died are swept in Present and Render.
    std::unordered_map<uint64_t, GlTexture> textures;
    std::unordered_map<uint64_t, GlMesh> meshes;
    std::unordered_map<std::string, GlProgram> programs;
    GLuint vertexArray = 0;
    GLuint blitProgram = 0;
    GLint blitScaleOffset = -1;
    GLuint quadBuffer = 0;
    std::set<uint64_t> warnedTextures;

    void MakeCurrent() const {
        if (window) SDL_GL_MakeCurrent(window.get(), sdlContext.get());
        else if (eglGetCurrentContext() != context.Get())
            eglMakeCurrent(display.Get(), surface.Get(), surface.Get(), context.Get());
    }
    void Setup();
    void Sweep();
    GLuint TextureFor(const std::shared_ptr<Texture>& texture);
    GlTexture* RenderTarget(const std::shared_ptr<RenderTexture>& texture);
    void BindTarget(const std::shared_ptr<RenderTexture>& target, int& width, int& height);
    GlProgram* Program(const Shader& shader, std::span<const std::string> variant, std::string* error);
    bool BindMesh(const std::shared_ptr<const Mesh>& mesh);
    void ApplySampling(const Texture& texture, int mipCount);
};

// ---- context creation ----

std::unique_ptr<GlDevice> GlDevice::CreateOffscreen(Vec2i size, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<GlDevice> {
        if (error) *error = why;
        return nullptr;
    };
    if (size.x < 1 || size.y < 1) return fail("off-screen size must be at least 1x1");
    auto state = std::make_unique<State>();
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    bool surfaceless = clientExtensions && std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless");
    EGLDisplay display = EGL_NO_DISPLAY;
    if (surfaceless) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (display == EGL_NO_DISPLAY) {
        surfaceless = false;
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    }
    if (display == EGL_NO_DISPLAY) return fail("EGL has no display (no surfaceless platform, no default)");
    if (!state->display.Initialise(display))
        return fail("eglInitialize failed (error 0x" + std::to_string(eglGetError()) + ")");
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display, configAttributes, &config, 1, &count);
    if (count < 1 && !surfaceless) return fail("EGL offers no OpenGL ES 3 pbuffer configuration");
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    state->context.Reset(display, eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                                   contextAttributes));
    if (state->context.Get() == EGL_NO_CONTEXT) return fail("EGL could not create an OpenGL ES 3 context");
    if (!surfaceless) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        state->surface.Reset(display, eglCreatePbufferSurface(display, config, pbufferAttributes));
    }
    if (!eglMakeCurrent(display, state->surface.Get(), state->surface.Get(), state->context.Get()))
        return fail("EGL could not make the context current");
    state->screen = size;
    glGenFramebuffers(1, &state->screenFramebuffer);
    glGenRenderbuffers(1, &state->screenColor);
    glBindRenderbuffer(GL_RENDERBUFFER, state->screenColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, state->screenFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, state->screenColor);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &state->screenFramebuffer);
        glDeleteRenderbuffers(1, &state->screenColor);
        return fail("the off-screen frame buffer is incomplete");  // the context and display go with the state
    }
    state->Setup();
    return std::unique_ptr<GlDevice>(new GlDevice(std::move(state)));
}

std::unique_ptr<GlDevice> GlDevice::CreateWindowed(const std::string& title, Vec2i size, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<GlDevice> {
        if (error) *error = why;
        return nullptr;
    };
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    auto state = std::make_unique<State>();
    if (!state->video.Start()) return fail(std::string("no display: ") + SDL_GetError());
    // Without a display SDL falls back to drivers that show nothing; the off-screen device serves then.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev")
        return fail("no display (only SDL's '" + driver + "' video driver)");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    state->window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                                         size.y, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!state->window) return fail(std::string("could not open a window: ") + SDL_GetError());
    state->sdlContext.reset(SDL_GL_CreateContext(state->window.get()));
    if (!state->sdlContext) return fail(std::string("no OpenGL ES 3 context for the window: ") + SDL_GetError());
    SDL_GL_SetSwapInterval(1);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(state->window.get(), &w, &h);
    state->screen = {w, h};
    state->Setup();
    return std::unique_ptr<GlDevice>(new GlDevice(std::move(state)));
}

void GlDevice::State::Setup() {
    renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    GLint count = 0;
    glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
    std::vector<GLint> formats(static_cast<size_t>(std::max(count, 0)));
    if (count > 0) glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats.data());
    for (GLint f : formats) compressed.insert(static_cast<GLenum>(f));
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &quadBuffer);
    const float quad[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    std::string error;
    blitProgram = LinkProgram(kBlitVertex, kBlitFragment, &error);
    if (!blitProgram) Log::Error("Render: the blit program failed: " + error);
    else blitScaleOffset = glGetUniformLocation(blitProgram, "u_scaleOffset");
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

GlDevice::GlDevice(std::unique_ptr<State> state) : state_(std::move(state)) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    facts_.maxTextureSize = maxSize;
    GLint vectors = 0;
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &vectors);
    facts_.maxVertexUniformVectors = vectors;
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) facts_.systemMemoryMB = static_cast<int>(pages / 1024 * pageSize / 1024);
    pool_.SetMaxSide(maxSize);
}

GlDevice::~GlDevice() {
    State& s = *state_;
    s.MakeCurrent();
    for (auto& [id, t] : s.textures) {
        if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
        if (t.texture) glDeleteTextures(1, &t.texture);
    }
    for (auto& [id, m] : s.meshes) {
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    for (auto& [key, p] : s.programs) {
        if (p.program) glDeleteProgram(p.program);
        for (const GlUniformBlock& b : p.blocks)
            if (b.buffer) glDeleteBuffers(1, &b.buffer);
    }
    if (s.blitProgram) glDeleteProgram(s.blitProgram);
    glDeleteBuffers(1, &s.quadBuffer);
    glDeleteVertexArrays(1, &s.vertexArray);
    if (!s.window) {
        glDeleteFramebuffers(1, &s.screenFramebuffer);
        glDeleteRenderbuffers(1, &s.screenColor);
    }
    // The context, its surface or window and the display are released by the state's owners.
}

std::string_view GlDevice::Name() const {
    return state_->window ? "gles-window" : "gles-offscreen";
}

const std::string& GlDevice::RendererName() const {
    return state_->renderer;
}

Vec2i GlDevice::ScreenSize() const {
    return state_->screen;
}

bool GlDevice::SupportsTextureFormat(TextureFormat format) const {
    if (!IsCompressedFormat(format)) return true;
    return state_->compressed.contains(CompressedEnum(format));
}

bool GlDevice::SupportsRenderTextureFormat(RenderTextureFormat) const {
    return true;  // RGBA8, RGB565 and RGBA4 are colour-renderable in every OpenGL ES 3 implementation
}

bool GlDevice::PumpEvents() {
    if (!state_->window) return true;
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (eventListener_) eventListener_(event);
        if (event.type == SDL_QUIT) open = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(state_->window.get(), &w, &h);
            state_->screen = {w, h};
        }
    }
    return open;
}

// ---- resource caches ----

void GlDevice::State::Sweep() {
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.owner.expired()) {
            if (it->second.framebuffer) glDeleteFramebuffers(1, &it->second.framebuffer);
            if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            warnedTextures.erase(it->first);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.owner.expired()) {
            glDeleteBuffers(1, &it->second.vertices);
            glDeleteBuffers(1, &it->second.indices);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- textures ----

void GlDevice::State::ApplySampling(const Texture& texture, int mipCount) {
    GLint wrap = texture.Wrap() == WrapMode::Clamp    ? GL_CLAMP_TO_EDGE
                 : texture.Wrap() == WrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                      : GL_REPEAT;
    bool linear = texture.Filter() == FilterMode::Bilinear;
    GLint minFilter = mipCount > 1 ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                                   : (linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
}

GlTexture* GlDevice::State::RenderTarget(const std::shared_ptr<RenderTexture>& texture) {
    GlTexture& entry = textures[texture->Id()];
    if (entry.framebuffer) return &entry;
    entry.owner = texture;
    // Made while a pass may be drawing (a render texture sampled for the first time): keep its target.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    switch (texture->Format()) {
        case RenderTextureFormat::RGB565:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, texture->Width(), texture->Height(), 0, GL_RGB,
                         GL_UNSIGNED_SHORT_5_6_5, nullptr);
            break;
        case RenderTextureFormat::ARGB4444:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, texture->Width(), texture->Height(), 0, GL_RGBA,
                         GL_UNSIGNED_SHORT_4_4_4_4, nullptr);
            break;
        case RenderTextureFormat::Default:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
            break;
    }
    ApplySampling(*texture, 1);
    glGenFramebuffers(1, &entry.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, entry.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry.texture, 0);
    if (texture->DepthBits() > 0) {
        glGenRenderbuffers(1, &entry.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, entry.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, texture->DepthBits() > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                              texture->Width(), texture->Height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, entry.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Render: render texture '" + texture->Name() + "' is incomplete on this device");
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return &entry;
}

GLuint GlDevice::State::TextureFor(const std::shared_ptr<Texture>& texture) {
    if (!texture) return 0;
    if (auto rt = std::dynamic_pointer_cast<RenderTexture>(texture)) return RenderTarget(rt)->texture;
    auto picture = std::static_pointer_cast<Texture2D>(texture);
    GlTexture& entry = textures[texture->Id()];
    if (entry.owner.expired()) entry.owner = texture;
    if (entry.version == picture->Version() || entry.unsupported) {
        if (entry.texture) {
            glBindTexture(GL_TEXTURE_2D, entry.texture);
            ApplySampling(*picture, picture->MipCount());
        }
        return entry.texture;
    }
    TextureFormat format = picture->Format();
    GLenum compressedEnum = CompressedEnum(format);
    if (IsCompressedFormat(format) && !this->compressed.contains(compressedEnum)) {
        entry.unsupported = true;
        if (warnedTextures.insert(texture->Id()).second)
            Log::Warning("Render: this device cannot sample " + std::string(TextureFormatName(format)) +
                         " textures; '" + texture->Name() + "' draws as white");
        return 0;
    }
    if (!picture->HasCpuCopy()) return entry.texture;  // bytes already handed over at an earlier upload
    if (!entry.texture) glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    GLenum internal = GL_RGBA8, layout = GL_RGBA, type = GL_UNSIGNED_BYTE;
    switch (format) {
        case TextureFormat::Alpha8:
            internal = GL_R8, layout = GL_RED;
            swizzle[0] = swizzle[1] = swizzle[2] = GL_ONE;
            swizzle[3] = GL_RED;
            break;
        case TextureFormat::RGB24: internal = GL_RGB8, layout = GL_RGB; break;
        case TextureFormat::ARGB32:
            swizzle[0] = GL_GREEN, swizzle[1] = GL_BLUE, swizzle[2] = GL_ALPHA, swizzle[3] = GL_RED;
            break;
        case TextureFormat::BGRA32: swizzle[0] = GL_BLUE, swizzle[2] = GL_RED; break;
        case TextureFormat::RGB565: internal = GL_RGB565, layout = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5; break;
        case TextureFormat::RGBA4444: internal = GL_RGBA4, type = GL_UNSIGNED_SHORT_4_4_4_4; break;
        case TextureFormat::ARGB4444:
            internal = GL_RGBA4, type = GL_UNSIGNED_SHORT_4_4_4_4;
            swizzle[0] = GL_GREEN, swizzle[1] = GL_BLUE, swizzle[2] = GL_ALPHA, swizzle[3] = GL_RED;
            break;
        default: break;
    }
    for (int i = 0; i < 4; ++i) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + static_cast<GLenum>(i), swizzle[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, picture->MipCount() - 1);
    const uint8_t* data = picture->Data().data();
    int w = picture->Width(), h = picture->Height();
    for (int level = 0; level < picture->MipCount(); ++level) {
        size_t size = TextureLevelSize(format, w, h);
        if (IsCompressedFormat(format))
            glCompressedTexImage2D(GL_TEXTURE_2D, level, compressedEnum, w, h, 0, static_cast<GLsizei>(size), data);
        else
            glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(internal), w, h, 0, layout, type, data);
        data += size;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    ApplySampling(*picture, picture->MipCount());
    entry.version = picture->Version();
    picture->DropCpuCopy();
    return entry.texture;
}

// ---- programs ----

GlProgram* GlDevice::State::Program(const Shader& shader, std::span<const std::string> variant, std::string* error) {
    std::string key = VariantKey(shader.Id(), variant);
    auto found = programs.find(key);
    if (found != programs.end()) return found->second.failed ? nullptr : &found->second;
    GlProgram& program = programs[key];
    std::string why;
    program.program = LinkProgram(shader.VertexSource(variant), shader.FragmentSource(variant), &why);
    if (!program.program) {
        program.failed = true;
        std::string names;
        for (const auto& k : variant) names += " " + k;
        std::string text = "shader '" + shader.Name() + "' (" + shader.Origin() + ") variant [" + names + " ] " + why;
        if (error) *error = text;
        else Log::Error("Render: " + text);
        return nullptr;
    }
    program.objectToWorld = glGetUniformLocation(program.program, "pw_ObjectToWorld");
    program.viewProjection = glGetUniformLocation(program.program, "pw_ViewProjection");
    program.mvp = glGetUniformLocation(program.program, "pw_MatrixMVP");
    GLint count = 0;
    glGetProgramiv(program.program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GlUniform u;
        glGetActiveUniform(program.program, static_cast<GLuint>(i), sizeof(name), nullptr, &u.size, &u.type, name);
        u.name = name;
        if (auto bracket = u.name.find('['); bracket != std::string::npos) u.name.resize(bracket);
        if (u.name.starts_with("pw_") || u.name.starts_with("gl_")) continue;
        u.location = glGetUniformLocation(program.program, u.name.c_str());
        if (u.location < 0) {
            // Inside a uniform block: filled by offset into the block's buffer.
            const GLuint index = static_cast<GLuint>(i);
            GLint block = -1;
            GlBlockMember m;
            glGetActiveUniformsiv(program.program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
            glGetActiveUniformsiv(program.program, 1, &index, GL_UNIFORM_OFFSET, &m.offset);
            glGetActiveUniformsiv(program.program, 1, &index, GL_UNIFORM_ARRAY_STRIDE, &m.arrayStride);
            if (block < 0) continue;
            m.block = static_cast<GLuint>(block);
            m.type = u.type;
            m.size = u.size;
            m.property = PropertyToID(u.name);
            program.blockMembers.push_back(m);
            continue;
        }
        u.property = PropertyToID(u.name);
        program.uniforms.push_back(std::move(u));
    }
    GLint blocks = 0;
    glGetProgramiv(program.program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    for (GLint b = 0; b < blocks; ++b) {
        GlUniformBlock block;
        block.index = static_cast<GLuint>(b);
        glGetActiveUniformBlockiv(program.program, block.index, GL_UNIFORM_BLOCK_DATA_SIZE, &block.dataSize);
        glUniformBlockBinding(program.program, block.index, block.index);
        program.blocks.push_back(std::move(block));
    }
    return &program;
}

bool GlDevice::CompileVariant(const Shader& shader, std::span<const std::string> variant, std::string* error) {
    state_->MakeCurrent();
    std::string why;
    bool ok = state_->Program(shader, variant, &why) != nullptr;
    if (!ok && error) {
        // A failed variant is remembered; report its text again on the next ask.
        *error = why.empty() ? "shader '" + shader.Name() + "' variant failed earlier" : why;
    }
    return ok;
}

// ---- drawing ----

bool GlDevice::State::BindMesh(const std::shared_ptr<const Mesh>& mesh) {
    GlMesh& entry = meshes[mesh->Id()];
    if (entry.owner.expired()) entry.owner = mesh;
    if (!entry.vertices) {
        glGenBuffers(1, &entry.vertices);
        glGenBuffers(1, &entry.indices);
    }
    glBindBuffer(GL_ARRAY_BUFFER, entry.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indices);
    if (entry.version != mesh->Version()) {
        const auto& v = mesh->Vertices();
        const auto& uv = mesh->UVs();
        const auto& c = mesh->Colors();
        std::vector<float> data;
        data.reserve(v.size() * 9);
        for (size_t i = 0; i < v.size(); ++i) {
            Vector2 t = i < uv.size() ? uv[i] : Vector2{};
            Color k = i < c.size() ? c[i] : Color{};
            data.insert(data.end(), {v[i].x, v[i].y, v[i].z, t.x, t.y, k.r, k.g, k.b, k.a});
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_DYNAMIC_DRAW);
        const auto& indices = mesh->Indices();
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_DYNAMIC_DRAW);
        entry.version = mesh->Version();
    }
    const GLsizei stride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    return !mesh->Indices().empty();
}

void GlDevice::State::BindTarget(const std::shared_ptr<RenderTexture>& target, int& width, int& height) {
    if (target) {
        glBindFramebuffer(GL_FRAMEBUFFER, RenderTarget(target)->framebuffer);
        width = target->Width();
        height = target->Height();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, window ? 0 : screenFramebuffer);
        width = screen.x;
        height = screen.y;
    }
    glViewport(0, 0, width, height);
}

void GlDevice::Render(const RenderPass& pass) {
    State& s = *state_;
    s.MakeCurrent();
    s.Sweep();
    int width = 0, height = 0;
    s.BindTarget(pass.target, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    if (pass.clear == ClearMode::Color) {
        glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, pass.clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glBindVertexArray(s.vertexArray);
    glEnable(GL_BLEND);
    for (const DrawItem& item : pass.draws) {
        const Material& material = *item.material;
        const auto& shader = material.GetShader();
        if (!shader) continue;
        auto variant = shader->Variant(material.Keywords());
        GlProgram* program = s.Program(*shader, variant, nullptr);
        if (!program) continue;
        glUseProgram(program->program);
        Matrix4x4 mvp = pass.viewProjection * item.world;
        if (program->objectToWorld >= 0) glUniformMatrix4fv(program->objectToWorld, 1, GL_FALSE, item.world.m);
        if (program->viewProjection >= 0)
            glUniformMatrix4fv(program->viewProjection, 1, GL_FALSE, pass.viewProjection.m);
        if (program->mvp >= 0) glUniformMatrix4fv(program->mvp, 1, GL_FALSE, mvp.m);
        GLint unit = 0;
        for (const GlUniform& u : program->uniforms) {
            const PropertyValue* value = item.block ? item.block->Find(u.property) : nullptr;
            if (!value) value = material.Sheet().Find(u.property);
            const ShaderProperty* declared = shader->FindProperty(u.name);
            Vector4 number = declared ? declared->value : Vector4{};
            if (value) {
                if (auto* i = std::get_if<int>(value)) number = {static_cast<float>(*i), 0, 0, 0};
                else if (auto* f = std::get_if<float>(value)) number = {*f, 0, 0, 0};
                else if (auto* v = std::get_if<Vector4>(value)) number = *v;
            }
            switch (u.type) {
                case GL_SAMPLER_2D: {
                    std::shared_ptr<Texture> texture;
                    if (value)
                        if (auto* t = std::get_if<std::shared_ptr<Texture>>(value)) texture = *t;
                    if (!texture) texture = (declared && !declared->whiteTexture) ? Texture2D::Black() : Texture2D::White();
                    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
                    GLuint name = s.TextureFor(texture);
                    if (!name) name = s.TextureFor(Texture2D::White());
                    glBindTexture(GL_TEXTURE_2D, name);
                    glUniform1i(u.location, unit++);
                    break;
                }
                case GL_FLOAT: glUniform1f(u.location, number.x); break;
                case GL_INT: glUniform1i(u.location, static_cast<GLint>(number.x)); break;
                case GL_FLOAT_VEC2: glUniform2f(u.location, number.x, number.y); break;
                case GL_FLOAT_VEC3: glUniform3f(u.location, number.x, number.y, number.z); break;
                case GL_FLOAT_VEC4: {
                    const std::vector<Vector4>* array = value ? std::get_if<std::vector<Vector4>>(value) : nullptr;
                    if (array && u.size >= 1) {
                        GLsizei n = std::min<GLsizei>(u.size, static_cast<GLsizei>(array->size()));
                        if (n > 0) glUniform4fv(u.location, n, &(*array)[0].x);
                    } else {
                        glUniform4f(u.location, number.x, number.y, number.z, number.w);
                    }
                    break;
                }
                default: break;
            }
        }
        for (GlUniformBlock& block : program->blocks) {
            block.staging.assign(static_cast<size_t>(std::max(block.dataSize, 0)), 0);
            for (const GlBlockMember& m : program->blockMembers) {
                if (m.block != block.index) continue;
                const PropertyValue* value = item.block ? item.block->Find(m.property) : nullptr;
                if (!value) value = material.Sheet().Find(m.property);
                if (!value) continue;
                auto put = [&block](size_t at, const void* bytes, size_t length) {
                    if (at + length <= block.staging.size()) std::memcpy(block.staging.data() + at, bytes, length);
                };
                const auto offset = static_cast<size_t>(std::max(m.offset, 0));
                if (auto* array = std::get_if<std::vector<Vector4>>(value); array && m.type == GL_FLOAT_VEC4) {
                    const size_t stride = m.arrayStride > 0 ? static_cast<size_t>(m.arrayStride) : sizeof(Vector4);
                    const size_t n = std::min(static_cast<size_t>(std::max(m.size, 0)), array->size());
                    for (size_t k = 0; k < n; ++k) put(offset + k * stride, &(*array)[k].x, sizeof(Vector4));
                } else if (auto* v = std::get_if<Vector4>(value); v && m.type == GL_FLOAT_VEC4) {
                    put(offset, &v->x, sizeof(Vector4));
                } else if (auto* f = std::get_if<float>(value); f && m.type == GL_FLOAT) {
                    put(offset, f, sizeof(float));
                }
            }
            if (!block.buffer) glGenBuffers(1, &block.buffer);
            glBindBuffer(GL_UNIFORM_BUFFER, block.buffer);
            glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(block.staging.size()), block.staging.data(),
                         GL_STREAM_DRAW);
            glBindBufferBase(GL_UNIFORM_BUFFER, block.index, block.buffer);
        }
        glActiveTexture(GL_TEXTURE0);
        BlendState blend = material.Blend();
        glBlendFunc(BlendFactor(blend.src), BlendFactor(blend.dst));
        glBlendEquation(BlendOp(blend.op));
        if (!s.BindMesh(item.mesh)) continue;
        size_t total = item.mesh->Indices().size();
        size_t start = std::min<size_t>(item.indexStart, total);
        size_t count = item.indexCount ? std::min<size_t>(item.indexCount, total - start) : total - start;
        if (count == 0) continue;
        GLenum mode = item.mesh->Topology() == MeshTopology::Points ? GL_POINTS : GL_TRIANGLES;
        glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(start * sizeof(uint32_t)));
    }
    glBindVertexArray(0);
}

// ---- blit and read-back ----

void GlDevice::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& target, Vector2 scale,
                    Vector2 offset) {
    State& s = *state_;
    if (!s.blitProgram || !source) return;
    s.MakeCurrent();
    int width = 0, height = 0;
    s.BindTarget(target, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(s.vertexArray);
    glUseProgram(s.blitProgram);
    glUniform4f(s.blitScaleOffset, scale.x, scale.y, offset.x, offset.y);
    glActiveTexture(GL_TEXTURE0);
    GLuint name = s.TextureFor(source);
    glBindTexture(GL_TEXTURE_2D, name ? name : s.TextureFor(Texture2D::White()));
    glUniform1i(glGetUniformLocation(s.blitProgram, "u_source"), 0);
    glBindBuffer(GL_ARRAY_BUFFER, s.quadBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glDisableVertexAttribArray(2);
    glVertexAttrib4f(2, 1, 1, 1, 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    if (target) target->MarkRendered();
}

bool GlDevice::ReadPixels(const RenderTexture* source, RectInt rect, std::vector<uint8_t>& rgba) {
    State& s = *state_;
    s.MakeCurrent();
    int w = source ? source->Width() : s.screen.x, h = source ? source->Height() : s.screen.y;
    if (rect.x < 0 || rect.y < 0 || rect.width < 1 || rect.height < 1 || rect.x + rect.width > w ||
        rect.y + rect.height > h)
        return false;
    if (source) {
        auto it = s.textures.find(source->Id());
        if (it == s.textures.end() || !it->second.framebuffer) {
            rgba.assign(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 4, 0);  // never rendered into
            return true;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, it->second.framebuffer);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, s.window ? 0 : s.screenFramebuffer);
    }
    rgba.resize(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 4);
    glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

void GlDevice::Present() {
    State& s = *state_;
    s.MakeCurrent();
    s.Sweep();
    if (s.window) SDL_GL_SwapWindow(s.window.get());
    else glFlush();
}

}  // namespace plotwave::platform
