/*
 * Builds a windowless GL context by trying two EGL displays in turn with the same routine. Each
 * attempt either leaves a context current on the calling thread or undoes its own steps and
 * returns a reason; if both fail, the two reasons are joined into one message. The finished object
 * keeps the EGL handles as untyped pointers, so its header needs no EGL types.
 */
#include "platform/OffscreenGlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>

namespace otlak::platform {

namespace {

// eglGetError also resets the stored error, so this has to run straight after the failed call,
// before any clean-up call replaces the code.
std::string eglErrorText(const char* what) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what,
                static_cast<unsigned>(eglGetError()));
  return buf;
}

// Matches whole names in a space-separated list, since one extension's name can begin another's.
// Looking for EGL_KHR_image in "EGL_KHR_image_base EGL_KHR_image", the first hit is followed by an
// underscore and passed over; the second ends the string and counts. A null list, which EGL may
// return, holds nothing.
bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t n = std::strlen(name);
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + n, name))
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

// Tries one display: initialises it and creates an ES 3 context, surfaceless or on a pbuffer.
bool tryDisplay(EGLDisplay dpy, bool surfaceless, EGLContext& ctx, EGLSurface& surf,
                std::string& error) {
  EGLint major = 0, minor = 0;
  if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
    error = eglErrorText("eglInitialize");
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    error = eglErrorText("eglBindAPI(OpenGL ES)");
    eglTerminate(dpy);
    return false;
  }
  // The surface type must be given even when no surface is wanted: left out, EGL asks for window
  // support by default, which a surfaceless display may not have. A mask of 0 accepts every
  // configuration.
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES3_BIT,
                                  EGL_SURFACE_TYPE,
                                  surfaceless ? 0 : EGL_PBUFFER_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1) {
    error = "no EGL configuration offers OpenGL ES 3";
    eglTerminate(dpy);
    return false;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                   EGL_NONE};
  ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
  if (ctx == EGL_NO_CONTEXT) {
    error = eglErrorText("eglCreateContext(OpenGL ES 3.0)");
    eglTerminate(dpy);
    return false;
  }
  surf = EGL_NO_SURFACE;
  if (!surfaceless) {
    // The pbuffer exists so that the context has something to be made current with; drawing goes
    // to framebuffer objects, so one pixel is enough.
    const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    surf = eglCreatePbufferSurface(dpy, config, pbufferAttribs);
    if (surf == EGL_NO_SURFACE) {
      error = eglErrorText("eglCreatePbufferSurface");
      eglDestroyContext(dpy, ctx);
      eglTerminate(dpy);
      return false;
    }
  }
  if (!eglMakeCurrent(dpy, surf, surf, ctx)) {
    error = eglErrorText("eglMakeCurrent");
    if (surf != EGL_NO_SURFACE) eglDestroySurface(dpy, surf);
    eglDestroyContext(dpy, ctx);
    eglTerminate(dpy);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<OffscreenGlContext> OffscreenGlContext::create(std::string& error) {
  EGLContext ctx = EGL_NO_CONTEXT;
  EGLSurface surf = EGL_NO_SURFACE;
  EGLDisplay dpy = EGL_NO_DISPLAY;
  std::string surfacelessError = "EGL_MESA_platform_surfaceless is not offered";
  // Client extensions are asked for without a display, because they decide which kind of display
  // can be requested. An EGL that lacks such a query returns null.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  bool ok = false;
  if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
      dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      ok = tryDisplay(dpy, true, ctx, surf, surfacelessError);
    }
  }
  std::string defaultError;
  if (!ok) {
    dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ok = tryDisplay(dpy, false, ctx, surf, defaultError);
  }
  if (!ok) {
    error = "no offscreen OpenGL ES 3.0 context: surfaceless: " + surfacelessError +
            "; default display: " + defaultError;
    return nullptr;
  }
  std::unique_ptr<OffscreenGlContext> c(new OffscreenGlContext());
  c->display_ = dpy;
  c->context_ = ctx;
  c->surface_ = surf;
  // These strings can be read because the successful attempt left its context current.
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  c->description_ = std::string(renderer ? renderer : "?") + " / " + (version ? version : "?");
  return c;
}

OffscreenGlContext::~OffscreenGlContext() {
  auto dpy = static_cast<EGLDisplay>(display_);
  if (!dpy) return;
  // EGL puts off destroying a context while it is current, so it is released from this thread
  // first.
  if (eglGetCurrentContext() == static_cast<EGLContext>(context_))
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  // The surfaceless path stores EGL_NO_SURFACE, which is null, so there is nothing to destroy.
  if (surface_) eglDestroySurface(dpy, static_cast<EGLSurface>(surface_));
  eglDestroyContext(dpy, static_cast<EGLContext>(context_));
  // The display stays initialised: EGL does not count initialisations, so terminating it would
  // break any other context on the same display.
}

bool OffscreenGlContext::makeCurrent() {
  auto surf = surface_ ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), surf, surf,
                        static_cast<EGLContext>(context_));
}

}  // namespace otlak::platform
