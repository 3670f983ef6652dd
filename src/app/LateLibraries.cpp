// The program's SDL2, SDL_ttf, SDL_image and fontconfig, opened at their first use (dlopen) rather
// than when the program starts.
//
// Those four bring some fifty libraries along (X11, Wayland, PulseAudio, D-Bus, FreeType, HarfBuzz,
// GLib...), whose mapping, relocating and start-up code took more time than all the rest of a
// headless start. The headless player that takes no screenshot and measures no text (the texts were
// found to fit at an earlier start) calls none of them, so it never loads them; the window loads them
// with its first call, as the program's start did before.
//
// Each function the front ends call is defined here under its own name and passes its call on to
// the library's. A function called without a line here is linked from the library at start as
// before (the test start_loads_no_sdl then names it), so add its line with the others.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
// after fontconfig.h, whose types it uses
#include <fontconfig/fcfreetype.h>

#include <cstdio>
#include <cstdlib>

// Stands between the front ends and four shared libraries, so that calling a function is what
// brings its library in. A call enters a KC_LATE wrapper, whose static pointer is filled once by
// late(), which takes the library's handle from one of the four openers below, each filled once by
// opened(). After that first pass a call costs a check of the static and one indirect call. If a
// step fails the process ends, so no wrapper goes on with a null pointer. The wrappers take their
// types from the headers, so the headers' major versions must match the file names passed to
// opened().
static_assert(SDL_MAJOR_VERSION == 2 && SDL_TTF_MAJOR_VERSION == 2 && SDL_IMAGE_MAJOR_VERSION == 2 &&
                  FC_MAJOR == 2,
              "the library file names below are those of SDL2, SDL_ttf 2, SDL_image 2 and fontconfig 2");

namespace {

// A library the program cannot run without: the program stops, naming it, as the loader would.
void* opened(const char* file) {
  // RTLD_LAZY leaves the library's own function references to be resolved as they are used, which
  // keeps the opening short. RTLD_LOCAL keeps its symbols out of the lookup of libraries loaded
  // later; the wrappers don't need them there, since late() asks through the handle. Nothing here
  // calls dlclose: the pointers kept by the wrappers lead into the mapped library and would dangle
  // if it were unmapped.
  void* library = dlopen(file, RTLD_LAZY | RTLD_LOCAL);
  // A null handle must not go further: on glibc dlsym takes a null handle as the default search
  // scope, which could lead back to the program's own wrapper.
  if (library == nullptr) {
    // dlerror() describes the latest failure and is cleared by reading it, so it is read once,
    // straight after the failed call. The message goes out through stdio because SDL, with its own
    // error and message functions, may be the very library that is absent.
    std::fprintf(stderr, "kitchencar: %s\n", dlerror());
    // This runs inside the initialiser of a function-local static, so the exit must not run more
    // of the program. std::exit would call exit handlers and static destructors, and one that
    // reached a wrapper of the same library would enter the unfinished initialiser again, which is
    // undefined. _Exit runs none of them. It need not flush stdio either: stderr is not fully
    // buffered, so the line above is already out. The code 2 is the one main returns for its own
    // errors.
    std::_Exit(2);
  }
  // Non-null from here on, so the openers and late() use the handle without a check.
  return library;
}

// The handle is a static inside the function, not at namespace scope, where its initialiser would
// run at program start and load the library every time. The language also guarantees that if
// several threads make the first call together, one opens the library and the others wait for it.
void* sdl() {
  // The name carries the library's ABI number, so it is found on a machine with just the runtime
  // package; the plain .so link usually comes with the development package. It has no slash, so
  // dlopen looks through the loader's usual search paths.
  static void* const library = opened("libSDL2-2.0.so.0");
  return library;
}
// SDL_ttf itself depends on SDL2, which the loader maps along with it. Whichever of the two is
// opened first, the loader reuses the copy already mapped, so a surface from
// TTF_RenderUTF8_Blended and the SDL_FreeSurface that releases it work on the same SDL2.
void* ttf() {
  static void* const library = opened("libSDL2_ttf-2.0.so.0");
  return library;
}
// A single wrapper uses this handle, IMG_LoadSizedSVG_RW, so SDL_image is opened through here at
// the first SVG loaded and not before. The SDL_RWops it takes comes from SDL2, which SDL_image
// shares with the sdl() wrappers in the same way as SDL_ttf.
void* image() {
  static void* const library = opened("libSDL2_image-2.0.so.0");
  return library;
}
// Shut-down calls load too: an FcFini, TTF_CloseFont or SDL_Quit that happens to be the first call
// to its library opens it just to close it down. Code meant to run without these libraries must
// therefore avoid the clean-up calls as well as the others.
void* fontconfig() {
  static void* const library = opened("libfontconfig.so.1");
  return library;
}

// The library's function of that name.
void* late(void* library, const char* name) {
  // The lookup goes through the handle on purpose. It searches that library and the ones it
  // depends on, not the program, whose wrapper has the same name; finding the wrapper would make
  // it call itself. The name comes from the macro's #name, as in "SDL_PollEvent", and matches the
  // exported symbol because these are C functions, whose names are not mangled.
  void* function = dlsym(library, name);
  // A library with the right major version can still be older than the headers and lack a function
  // they declare. The program then starts normally and stops here at the first call of that
  // function, so a run that never calls it does not notice.
  if (function == nullptr) {
    std::fprintf(stderr, "kitchencar: %s\n", dlerror());
    // Ends without exit handlers for the same reason as in opened(): the static named real in the
    // calling wrapper is still being initialised.
    std::_Exit(2);
  }
  // Returned untyped; KC_LATE casts it to decltype(&::name), the type the header declares. In a
  // new line, ret and params must match the header, or the definition clashes with its
  // declaration. The order within args is not checked in that way: width and height swapped would
  // compile and pass the wrong values. A function with variable arguments, such as SDL_Log, cannot
  // be added like this, because the wrapper passes on a fixed list.
  return function;
}

}  // namespace

// Defines the function name (returning ret, taking params) as a call of the library's own, looked up
// once.
#define KC_LATE(library, ret, name, params, args)                                         \
  ret name params {                                                                       \
    static const auto real = reinterpret_cast<decltype(&::name)>(late(library(), #name)); \
    return real args;                                                                     \
  }

// SDL2
KC_LATE(sdl, void, SDL_ClearComposition, (), ())
KC_LATE(sdl, int, SDL_ConvertPixels,
        (int width, int height, Uint32 src_format, const void* src, int src_pitch, Uint32 dst_format,
         void* dst, int dst_pitch),
        (width, height, src_format, src, src_pitch, dst_format, dst, dst_pitch))
KC_LATE(sdl, SDL_Surface*, SDL_ConvertSurfaceFormat, (SDL_Surface * src, Uint32 pixel_format, Uint32 flags),
        (src, pixel_format, flags))
KC_LATE(sdl, SDL_Surface*, SDL_CreateRGBSurfaceWithFormat,
        (Uint32 flags, int width, int height, int depth, Uint32 format),
        (flags, width, height, depth, format))
KC_LATE(sdl, SDL_Renderer*, SDL_CreateSoftwareRenderer, (SDL_Surface * surface), (surface))
KC_LATE(sdl, SDL_Texture*, SDL_CreateTexture,
        (SDL_Renderer * renderer, Uint32 format, int access, int w, int h), (renderer, format, access, w, h))
KC_LATE(sdl, SDL_Texture*, SDL_CreateTextureFromSurface, (SDL_Renderer * renderer, SDL_Surface* surface),
        (renderer, surface))
KC_LATE(sdl, SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
        (title, x, y, w, h, flags))
KC_LATE(sdl, void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer))
KC_LATE(sdl, void, SDL_DestroyTexture, (SDL_Texture * texture), (texture))
KC_LATE(sdl, void, SDL_DestroyWindow, (SDL_Window * window), (window))
KC_LATE(sdl, int, SDL_FillRect, (SDL_Surface * dst, const SDL_Rect* rect, Uint32 color), (dst, rect, color))
KC_LATE(sdl, void, SDL_FreeSurface, (SDL_Surface * surface), (surface))
KC_LATE(sdl, char*, SDL_GetClipboardText, (), ())
KC_LATE(sdl, const char*, SDL_GetCurrentVideoDriver, (), ())
KC_LATE(sdl, int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))
KC_LATE(sdl, const char*, SDL_GetError, (), ())
KC_LATE(sdl, int, SDL_GetNumAudioDevices, (int iscapture), (iscapture))
KC_LATE(sdl, int, SDL_GetRendererInfo, (SDL_Renderer * renderer, SDL_RendererInfo* info), (renderer, info))
KC_LATE(sdl, SDL_Texture*, SDL_GetRenderTarget, (SDL_Renderer * renderer), (renderer))
KC_LATE(sdl, int, SDL_GetRendererOutputSize, (SDL_Renderer * renderer, int* w, int* h), (renderer, w, h))
KC_LATE(sdl, void*, SDL_GetTextureUserData, (SDL_Texture * texture), (texture))
KC_LATE(sdl, Uint64, SDL_GetTicks64, (), ())
KC_LATE(sdl, void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
KC_LATE(sdl, SDL_Surface*, SDL_GetWindowSurface, (SDL_Window * window), (window))
KC_LATE(sdl, SDL_bool, SDL_HasClipboardText, (), ())
KC_LATE(sdl, SDL_bool, SDL_HasIntersection, (const SDL_Rect* A, const SDL_Rect* B), (A, B))
KC_LATE(sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags))
KC_LATE(sdl, SDL_bool, SDL_IntersectRect, (const SDL_Rect* A, const SDL_Rect* B, SDL_Rect* result),
        (A, B, result))
KC_LATE(sdl, int, SDL_LockTexture, (SDL_Texture * texture, const SDL_Rect* rect, void** pixels, int* pitch),
        (texture, rect, pixels, pitch))
KC_LATE(sdl, int, SDL_PollEvent, (SDL_Event * event), (event))
KC_LATE(sdl, int, SDL_QueryTexture, (SDL_Texture * texture, Uint32* format, int* access, int* w, int* h),
        (texture, format, access, w, h))
KC_LATE(sdl, void, SDL_Quit, (), ())
KC_LATE(sdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags))
KC_LATE(sdl, SDL_RWops*, SDL_RWFromConstMem, (const void* mem, int size), (mem, size))
KC_LATE(sdl, SDL_RWops*, SDL_RWFromFP, (FILE * fp, SDL_bool autoclose), (fp, autoclose))
KC_LATE(sdl, SDL_RWops*, SDL_RWFromFile, (const char* file, const char* mode), (file, mode))
KC_LATE(sdl, int, SDL_RWclose, (SDL_RWops * context), (context))
KC_LATE(sdl, int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer))
KC_LATE(sdl, int, SDL_RenderCopy,
        (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect),
        (renderer, texture, srcrect, dstrect))
KC_LATE(sdl, int, SDL_RenderCopyEx,
        (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect,
         const double angle, const SDL_Point* center, const SDL_RendererFlip flip),
        (renderer, texture, srcrect, dstrect, angle, center, flip))
KC_LATE(sdl, int, SDL_RenderDrawRectF, (SDL_Renderer * renderer, const SDL_FRect* rect), (renderer, rect))
KC_LATE(sdl, int, SDL_RenderFillRect, (SDL_Renderer * renderer, const SDL_Rect* rect), (renderer, rect))
KC_LATE(sdl, int, SDL_RenderFillRectF, (SDL_Renderer * renderer, const SDL_FRect* rect), (renderer, rect))
KC_LATE(sdl, int, SDL_RenderFlush, (SDL_Renderer * renderer), (renderer))
KC_LATE(sdl, int, SDL_RenderGeometry,
        (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Vertex* vertices, int num_vertices,
         const int* indices, int num_indices),
        (renderer, texture, vertices, num_vertices, indices, num_indices))
KC_LATE(sdl, void, SDL_RenderGetClipRect, (SDL_Renderer * renderer, SDL_Rect* rect), (renderer, rect))
KC_LATE(sdl, void, SDL_RenderGetScale, (SDL_Renderer * renderer, float* scaleX, float* scaleY),
        (renderer, scaleX, scaleY))
KC_LATE(sdl, void, SDL_RenderGetViewport, (SDL_Renderer * renderer, SDL_Rect* rect), (renderer, rect))
KC_LATE(sdl, SDL_bool, SDL_RenderIsClipEnabled, (SDL_Renderer * renderer), (renderer))
KC_LATE(sdl, void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer))
KC_LATE(sdl, int, SDL_RenderReadPixels,
        (SDL_Renderer * renderer, const SDL_Rect* rect, Uint32 format, void* pixels, int pitch),
        (renderer, rect, format, pixels, pitch))
KC_LATE(sdl, int, SDL_RenderSetClipRect, (SDL_Renderer * renderer, const SDL_Rect* rect), (renderer, rect))
KC_LATE(sdl, SDL_bool, SDL_SetClipRect, (SDL_Surface * surface, const SDL_Rect* rect), (surface, rect))
KC_LATE(sdl, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
KC_LATE(sdl, int, SDL_SetRenderDrawBlendMode, (SDL_Renderer * renderer, SDL_BlendMode blendMode),
        (renderer, blendMode))
KC_LATE(sdl, int, SDL_SetRenderDrawColor, (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a),
        (renderer, r, g, b, a))
KC_LATE(sdl, int, SDL_SetRenderTarget, (SDL_Renderer * renderer, SDL_Texture* texture), (renderer, texture))
KC_LATE(sdl, int, SDL_SetSurfaceBlendMode, (SDL_Surface * surface, SDL_BlendMode blendMode),
        (surface, blendMode))
KC_LATE(sdl, void, SDL_SetTextInputRect, (const SDL_Rect* rect), (rect))
KC_LATE(sdl, int, SDL_SetTextureAlphaMod, (SDL_Texture * texture, Uint8 alpha), (texture, alpha))
KC_LATE(sdl, int, SDL_SetTextureBlendMode, (SDL_Texture * texture, SDL_BlendMode blendMode),
        (texture, blendMode))
KC_LATE(sdl, int, SDL_SetTextureColorMod, (SDL_Texture * texture, Uint8 r, Uint8 g, Uint8 b),
        (texture, r, g, b))
KC_LATE(sdl, int, SDL_SetTextureUserData, (SDL_Texture * texture, void* userdata), (texture, userdata))
KC_LATE(sdl, void, SDL_ShowWindow, (SDL_Window * window), (window))
KC_LATE(sdl, void, SDL_StartTextInput, (), ())
KC_LATE(sdl, void, SDL_StopTextInput, (), ())
KC_LATE(sdl, void, SDL_TLSCleanup, (), ())
KC_LATE(sdl, void, SDL_UnionRect, (const SDL_Rect* A, const SDL_Rect* B, SDL_Rect* result), (A, B, result))
KC_LATE(sdl, void, SDL_UnlockTexture, (SDL_Texture * texture), (texture))
KC_LATE(sdl, int, SDL_UpdateTexture,
        (SDL_Texture * texture, const SDL_Rect* rect, const void* pixels, int pitch),
        (texture, rect, pixels, pitch))
KC_LATE(sdl, int, SDL_UpdateWindowSurface, (SDL_Window * window), (window))
KC_LATE(sdl, int, SDL_UpdateWindowSurfaceRects, (SDL_Window * window, const SDL_Rect* rects, int numrects),
        (window, rects, numrects))
KC_LATE(sdl, int, SDL_UpperBlit,
        (SDL_Surface * src, const SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect),
        (src, srcrect, dst, dstrect))
KC_LATE(sdl, int, SDL_UpperBlitScaled,
        (SDL_Surface * src, const SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect),
        (src, srcrect, dst, dstrect))
KC_LATE(sdl, int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout))
KC_LATE(sdl, void, SDL_free, (void* mem), (mem))
KC_LATE(sdl, char*, SDL_getenv, (const char* name), (name))

// SDL_ttf
KC_LATE(ttf, void, TTF_CloseFont, (TTF_Font * font), (font))
KC_LATE(ttf, int, TTF_FontAscent, (const TTF_Font* font), (font))
KC_LATE(ttf, int, TTF_FontHeight, (const TTF_Font* font), (font))
KC_LATE(ttf, int, TTF_GlyphIsProvided32, (TTF_Font * font, Uint32 ch), (font, ch))
KC_LATE(ttf, int, TTF_GlyphMetrics32,
        (TTF_Font * font, Uint32 ch, int* minx, int* maxx, int* miny, int* maxy, int* advance),
        (font, ch, minx, maxx, miny, maxy, advance))
KC_LATE(ttf, int, TTF_Init, (), ())
KC_LATE(ttf, TTF_Font*, TTF_OpenFont, (const char* file, int ptsize), (file, ptsize))
KC_LATE(ttf, TTF_Font*, TTF_OpenFontRW, (SDL_RWops * src, int freesrc, int ptsize), (src, freesrc, ptsize))
KC_LATE(ttf, SDL_Surface*, TTF_RenderUTF8_Blended, (TTF_Font * font, const char* text, SDL_Color fg),
        (font, text, fg))
KC_LATE(ttf, int, TTF_SizeUTF8, (TTF_Font * font, const char* text, int* w, int* h), (font, text, w, h))
KC_LATE(ttf, int, TTF_WasInit, (), ())

// SDL_image
KC_LATE(image, SDL_Surface*, IMG_LoadSizedSVG_RW, (SDL_RWops * src, int width, int height),
        (src, width, height))

// fontconfig
KC_LATE(fontconfig, FcBool, FcCharSetAddChar, (FcCharSet * fcs, FcChar32 ucs4), (fcs, ucs4))
KC_LATE(fontconfig, FcCharSet*, FcCharSetCreate, (), ())
KC_LATE(fontconfig, void, FcCharSetDestroy, (FcCharSet * fcs), (fcs))
KC_LATE(fontconfig, FcBool, FcCharSetHasChar, (const FcCharSet* fcs, FcChar32 ucs4), (fcs, ucs4))
KC_LATE(fontconfig, FcBool, FcConfigSubstitute, (FcConfig * config, FcPattern* p, FcMatchKind kind),
        (config, p, kind))
KC_LATE(fontconfig, void, FcDefaultSubstitute, (FcPattern * pattern), (pattern))
KC_LATE(fontconfig, void, FcFini, (), ())
KC_LATE(fontconfig, FcPattern*, FcFontMatch, (FcConfig * config, FcPattern* p, FcResult* result),
        (config, p, result))
KC_LATE(fontconfig, void, FcFontSetDestroy, (FcFontSet * s), (s))
KC_LATE(fontconfig, FcFontSet*, FcFontSort,
        (FcConfig * config, FcPattern* p, FcBool trim, FcCharSet** csp, FcResult* result),
        (config, p, trim, csp, result))
KC_LATE(fontconfig, FcPattern*, FcFreeTypeQuery,
        (const FcChar8* file, unsigned int id, FcBlanks* blanks, int* count), (file, id, blanks, count))
KC_LATE(fontconfig, FcBool, FcInit, (), ())
KC_LATE(fontconfig, FcBool, FcPatternAddBool, (FcPattern * p, const char* object, FcBool b), (p, object, b))
KC_LATE(fontconfig, FcBool, FcPatternAddCharSet, (FcPattern * p, const char* object, const FcCharSet* c),
        (p, object, c))
KC_LATE(fontconfig, FcBool, FcPatternAddInteger, (FcPattern * p, const char* object, int i), (p, object, i))
KC_LATE(fontconfig, FcBool, FcPatternAddString, (FcPattern * p, const char* object, const FcChar8* s),
        (p, object, s))
KC_LATE(fontconfig, FcPattern*, FcPatternCreate, (), ())
KC_LATE(fontconfig, void, FcPatternDestroy, (FcPattern * p), (p))
KC_LATE(fontconfig, FcResult, FcPatternGetBool, (const FcPattern* p, const char* object, int n, FcBool* b),
        (p, object, n, b))
KC_LATE(fontconfig, FcResult, FcPatternGetCharSet,
        (const FcPattern* p, const char* object, int n, FcCharSet** c), (p, object, n, c))
KC_LATE(fontconfig, FcResult, FcPatternGetInteger, (const FcPattern* p, const char* object, int n, int* i),
        (p, object, n, i))
KC_LATE(fontconfig, FcResult, FcPatternGetString,
        (const FcPattern* p, const char* object, int n, FcChar8** s), (p, object, n, s))
