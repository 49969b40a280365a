// Emscripten library overrides (--js-library) for WebGL 2 calls whose 3.1.6 versions mishandle
// a zero size: WebGL 2 reads a length of 0 as "the rest of the source array", so an empty upload
// from a non-null pointer copied the whole wasm heap (glBufferData) or failed with a buffer
// overflow (glBufferSubData). An empty upload must stay empty, as in OpenGL ES.
/* global mergeInto, LibraryManager, GLctx, HEAPU8 */

mergeInto(LibraryManager.library, {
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
