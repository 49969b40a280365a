// Emscripten library pieces (--js-library): the canvas the game draws on, and overrides for WebGL 2
// calls whose 3.1.6 versions mishandle
// a zero size: WebGL 2 reads a length of 0 as "the rest of the source array", so an empty upload
// from a non-null pointer copied the whole wasm heap (glBufferData) or failed with a buffer
// overflow (glBufferSubData). An empty upload must stay empty, as in OpenGL ES.
/* global mergeInto, LibraryManager, GLctx, HEAPU8, Module, specialHTMLTargets */

mergeInto(LibraryManager.library, {
  // "#canvas" for the context and size calls: the page's canvas, or in a worker the OffscreenCanvas
  // the page handed over (no document to look it up in there).
  otlak_web_bind_canvas__deps: ["$specialHTMLTargets"],
  otlak_web_bind_canvas__sig: "v",
  otlak_web_bind_canvas: function () {
    if (Module["canvas"]) specialHTMLTargets["#canvas"] = Module["canvas"];
  },
  glBufferData__sig: "viiii",
  glBufferData: function (target, size, data, usage) {
    if (data && size) GLctx.bufferData(target, HEAPU8, usage, data, size);
    else GLctx.bufferData(target, size, usage);
  },
  glBufferSubData__sig: "viiii",
  glBufferSubData: function (target, offset, size, data) {
    if (size) GLctx.bufferSubData(target, offset, HEAPU8, data, size);
  },
});
