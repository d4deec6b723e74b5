// The request to the module and its answer (src/Browser_Run.h): rows of records, each a tag
// byte, its length as 32 bits little-endian and its bytes. Loaded by the worker and by node.
'use strict';

(function (exports) {
  const encoder = new TextEncoder();

  function bytesOf(value) {
    return typeof value === 'string' ? encoder.encode(value) : new Uint8Array(value);
  }

  // request: { files: [{ name, bytes, seconds }], current, args, now, environment }
  function encodeRequest(request) {
    const records = [];
    const add = (tag, value) => records.push([tag.charCodeAt(0), bytesOf(value)]);
    for (const file of request.files) {
      add('f', file.name);
      add('c', file.bytes);
      add('t', String(Math.floor(file.seconds)));
    }
    if (request.current) add('d', request.current);
    for (const arg of request.args) add('a', arg);
    add('n', String(Math.floor(request.now)));
    for (const [name, value] of Object.entries(request.environment || {}))
      add('e', name + '=' + value);
    let size = 0;
    for (const [, bytes] of records) size += 5 + bytes.length;
    const out = new Uint8Array(size);
    const view = new DataView(out.buffer);
    let at = 0;
    for (const [tag, bytes] of records) {
      out[at] = tag;
      view.setUint32(at + 1, bytes.length, true);
      out.set(bytes, at + 5);
      at += 5 + bytes.length;
    }
    return out;
  }

  // The answer as { exit, stdout, stderr, files: [{ name, bytes }] }, the texts as bytes.
  function decodeAnswer(bytes) {
    const answer = { exit: 1, stdout: new Uint8Array(0), stderr: new Uint8Array(0), files: [] };
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const decoder = new TextDecoder();
    for (let at = 0; at + 5 <= bytes.length;) {
      const tag = String.fromCharCode(bytes[at]);
      const size = view.getUint32(at + 1, true);
      const value = bytes.subarray(at + 5, at + 5 + size);
      at += 5 + size;
      if (tag === 'x') answer.exit = Number(decoder.decode(value));
      else if (tag === 'o') answer.stdout = value;
      else if (tag === 'r') answer.stderr = value;
      else if (tag === 'f') answer.files.push({ name: decoder.decode(value), bytes: null });
      else if (tag === 'c' && answer.files.length > 0)
        answer.files[answer.files.length - 1].bytes = value;
    }
    return answer;
  }

  // Runs the request on an instance of the module; the answer's bytes, copied out of its memory.
  function runModule(module, request) {
    const input = module._malloc(Math.max(request.length, 1));
    const sizeSlot = module._malloc(4);
    try {
      module.HEAPU8.set(request, input);
      const at = module._tq_run(input, request.length, sizeSlot);
      const size = module.HEAPU32[sizeSlot >> 2];
      return module.HEAPU8.slice(at, at + size);
    } finally {
      module._free(input);
      module._free(sizeSlot);
    }
  }

  exports.encodeRequest = encodeRequest;
  exports.decodeAnswer = decodeAnswer;
  exports.runModule = runModule;
})(typeof module !== 'undefined' ? module.exports : self);
