// Node 20 has a fetch of its own, which reads no files; this emscripten takes any fetch for a
// browser's and would ask it for the wasm file. Within this script the name stands for nothing.
var fetch;
