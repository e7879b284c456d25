/*
 * Answers questions that help decide between a GL renderer and SDL's software one. One looks at a
 * renderer that already exists and asks its GL context for the rasteriser's name; the other two
 * need no renderer and read only device nodes or SDL's hint.
 */
#include "platform/sdl/renderer_choice.h"

#include <SDL.h>

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace quinzelot {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, the name of the rasteriser

using GlGetString = const unsigned char* (*)(unsigned);

bool is_gl_renderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) {
        return false;
    }
    const std::string_view name(info.name);
    return name == "opengl" || name == "opengles2" || name == "opengles";
}

}  // namespace

bool rasterises_in_software(SDL_Renderer* renderer) {
    // SDL's GL renderers leave their context current on the thread that created them.
    if (!is_gl_renderer(renderer) || SDL_GL_GetCurrentContext() == nullptr) {
        return false;
    }
    // Looked up through SDL at run time, so this code needs no GL library at link time.
    const auto get_string = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* rasteriser = get_string == nullptr ? nullptr : get_string(kGlRenderer);
    if (rasteriser == nullptr) {
        return false;
    }
    const std::string_view name(reinterpret_cast<const char*>(rasteriser));
    constexpr std::array<std::string_view, 4> kSoftware{"llvmpipe", "softpipe",
                                                        "Software Rasterizer", "SWR"};
    // A substring is enough, because the driver adds details around the name, as in "llvmpipe
    // (LLVM ..., 256 bits)".
    for (const std::string_view software : kSoftware) {
        if (name.find(software) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

bool may_have_graphics_device() {
#ifdef __linux__
    std::error_code ignored;
    // With the error code overload a failed lookup doesn't throw; it counts as no device.
    return std::filesystem::exists("/dev/dri", ignored) ||
           std::filesystem::exists("/dev/nvidiactl", ignored);
#else
    return true;
#endif
}

bool renderer_chosen_by_user() {
    const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // An empty hint counts as no choice.
    return hint != nullptr && *hint != '\0';
}

}  // namespace quinzelot
