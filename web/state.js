// The playground's state: its files, the page's name, the charset, the options and the
// parameters; how a state becomes tq's parameters and the files' bytes, and how it travels in
// a link (the URL's fragment). No DOM here: node's test runner loads this file too.
'use strict';

(function (exports) {
  const kLink_Prefix = 'v1.';

  // The characters of bytes 0x80 to 0x9F in Windows-1252 (five bytes have none).
  const k1252_High = [
    0x20ac, 0, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039,
    0x0152, 0, 0x017d, 0, 0, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc,
    0x2122, 0x0161, 0x203a, 0x0153, 0, 0x017e, 0x0178,
  ];

  function defaultState() {
    return {
      page: 'page.tq',
      charset: 'utf-8',
      strict: false,
      messageFormat: 'classic',
      params: '',
      files: [
        {
          name: 'page.tq',
          time: 1704067200,
          text:
            '; A page: the lines starting with ";" never reach it.\n' +
            '%include_usr% defs.txt\n' +
            '<!DOCTYPE html>\n<html>\n<head>\n<title>$title$</title>\n' +
            '%insert_style_ref% style.css\n</head>\n<body>\n' +
            '%insert_file% parts/header.txt\n<p>Hello from $this_filename$.</p>\n' +
            '</body>\n</html>\n',
        },
        { name: 'defs.txt', time: 1704067200, text: '$title$=The tq playground\n' },
        {
          name: 'parts/header.txt',
          time: 1704067200,
          text: '<h1>$title$</h1>\n',
        },
        {
          name: 'style.css',
          time: 1704067200,
          text: 'body { font-family: sans-serif; }\nh1 { color: #2a6f97; }\n',
        },
      ],
    };
  }

  // Why a file name cannot be taken ("" when it can): names are relative, with "/" between
  // folders, no "." or ".." step, and each names one file.
  function nameProblem(state, name, except) {
    if (typeof name !== 'string' || name === '') return 'a file needs a name';
    if (name.startsWith('/') || name.endsWith('/')) return 'a name neither starts nor ends with /';
    if (name.split('/').some((part) => part === '' || part === '.' || part === '..'))
      return 'a name has no empty, "." or ".." step';
    if (/[\x00-\x1f\\*?]/.test(name)) return 'a name holds no control character, \\, * or ?';
    for (const file of state.files) {
      if (file === except) continue;
      if (file.name === name) return 'there is a file of that name';
      if (file.name.startsWith(name + '/') || name.startsWith(file.name + '/'))
        return 'a file cannot be a folder too';
    }
    return '';
  }

  // The name a new file takes for the one it was given: the characters a name may not hold
  // made "_", a number put before the ending while another file has it ("a.txt", "a2.txt").
  function freeName(state, wanted) {
    const clean = wanted.replace(/[\x00-\x1f\\*?/]/g, '_') || 'file';
    const dot = clean.lastIndexOf('.');
    const stem = dot > 0 ? clean.slice(0, dot) : clean;
    const ending = dot > 0 ? clean.slice(dot) : '';
    for (let n = 1; ; ++n) {
      const name = stem + (n > 1 ? n : '') + ending;
      if (!nameProblem(state, name, null)) return name;
    }
  }

  function addFile(state, name, contents) {
    const problem = nameProblem(state, name, null);
    if (problem) throw new Error(problem);
    const file = { name, time: Math.floor(Date.now() / 1000) };
    if (contents instanceof Uint8Array) file.bytes = contents;
    else file.text = contents || '';
    state.files.push(file);
    return file;
  }

  function renameFile(state, oldName, newName) {
    const file = state.files.find((f) => f.name === oldName);
    if (!file) throw new Error('no file ' + oldName);
    const problem = nameProblem(state, newName, file);
    if (problem) throw new Error(problem);
    file.name = newName;
    if (state.page === oldName) state.page = newName;
  }

  function removeFile(state, name) {
    state.files = state.files.filter((f) => f.name !== name);
  }

  // The bytes of a text in the charset: Windows-1252 ("?" for a character it has not), else
  // UTF-8.
  function encodeText(text, charset) {
    if (charset !== 'windows-1252') return new TextEncoder().encode(text);
    const out = new Uint8Array(text.length);
    let n = 0;
    for (const ch of text) {
      const c = ch.codePointAt(0);
      let b = 0x3f;
      if (c < 0x80 || (c >= 0xa0 && c <= 0xff)) b = c;
      else {
        const high = k1252_High.indexOf(c);
        if (high >= 0) b = 0x80 + high;
      }
      out[n++] = b;
    }
    return out.subarray(0, n);
  }

  function decodeText(bytes, charset) {
    if (charset !== 'windows-1252') return new TextDecoder().decode(bytes);
    let out = '';
    for (const b of bytes)
      out += String.fromCharCode(b >= 0x80 && b < 0xa0 ? k1252_High[b - 0x80] || 0xfffd : b);
    return out;
  }

  // The name of the page that tq writes: the source's name with .html for its ending.
  function outputName(state) {
    return state.page.replace(/\.tq$/i, '') + '.html';
  }

  // tq's parameters: the options, the source and the page's parameters (split at blanks).
  function buildArgs(state) {
    const args = ['--output=' + outputName(state)];
    if (state.charset === 'utf-8' || state.charset === 'windows-1252')
      args.push('--charset=' + state.charset);
    if (state.strict) args.push('--strict');
    if (state.messageFormat === 'gnu') args.push('--message-format=gnu');
    args.push('--', state.page);
    for (const word of state.params.split(/\s+/)) if (word) args.push(word);
    return args;
  }

  // The request's files: each text file's bytes in the charset, a binary one as it is.
  function requestFiles(state) {
    return state.files.map((f) => ({
      name: f.name,
      bytes: f.bytes ? f.bytes : encodeText(f.text, state.charset),
      seconds: f.time,
    }));
  }

  function base64Of(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  function bytesOf64(text) {
    const binary = atob(text);
    const out = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) out[i] = binary.charCodeAt(i);
    return out;
  }

  // The state as a URL fragment (without "#"): base64url of its JSON, binary files in base64;
  // null when it would be longer than limit characters. A state plainly too large is not
  // encoded at all: a large upload cost each keystroke its base64 twice, and one past a few
  // hundred MB made a string longer than the engine's, which threw.
  function encodeLink(state, limit = Infinity) {
    let least = 0;  // the bytes of the JSON at least: a character is one byte or more
    for (const f of state.files) least += f.bytes ? Math.ceil(f.bytes.length / 3) * 4 : f.text.length;
    if (Math.ceil(least / 3) * 4 > limit) return null;
    const plain = {
      page: state.page,
      charset: state.charset,
      strict: state.strict,
      messageFormat: state.messageFormat,
      params: state.params,
      files: state.files.map((f) =>
        f.bytes ? { name: f.name, time: f.time, base64: base64Of(f.bytes) } : { ...f }),
    };
    const json = new TextEncoder().encode(JSON.stringify(plain));
    const link =
      kLink_Prefix + base64Of(json).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    return link.length <= limit ? link : null;
  }

  // A file's time from a link: whole seconds a Date can show (one past them made the editors
  // throw), else 0.
  const kLast_Second = 8.64e12;
  function linkedTime(value) {
    const seconds = Math.floor(Number(value));
    return Math.abs(seconds) <= kLast_Second ? seconds : 0;
  }

  // The state a fragment holds; null when it holds none (or one that is damaged).
  function decodeLink(fragment) {
    const text = fragment.startsWith('#') ? fragment.slice(1) : fragment;
    if (!text.startsWith(kLink_Prefix)) return null;
    try {
      const b64 = text.slice(kLink_Prefix.length).replace(/-/g, '+').replace(/_/g, '/');
      const plain = JSON.parse(new TextDecoder().decode(bytesOf64(b64)));
      const state = defaultState();
      state.files = [];
      // The names checked against those before them through sets: a search of the files for
      // each made a link of 100,000 files take 14 s.
      const bare = { files: [] };
      const names = new Set();
      const folders = new Set();
      for (const f of plain.files) {
        const file = { name: String(f.name), time: linkedTime(f.time) };
        if (typeof f.base64 === 'string') file.bytes = bytesOf64(f.base64);
        else file.text = typeof f.text === 'string' ? f.text : '';
        if (nameProblem(bare, file.name, null) || names.has(file.name) || folders.has(file.name))
          return null;
        for (let end = file.name.indexOf('/'); end > 0; end = file.name.indexOf('/', end + 1)) {
          if (names.has(file.name.slice(0, end))) return null;
          folders.add(file.name.slice(0, end));
        }
        names.add(file.name);
        state.files.push(file);
      }
      state.page = typeof plain.page === 'string' ? plain.page
        : state.files.length > 0 ? state.files[0].name : 'page.tq';
      state.charset = ['auto', 'utf-8', 'windows-1252'].includes(plain.charset)
        ? plain.charset : 'utf-8';
      state.strict = plain.strict === true;
      state.messageFormat = plain.messageFormat === 'gnu' ? 'gnu' : 'classic';
      state.params = typeof plain.params === 'string' ? plain.params : '';
      return state;
    } catch (e) {
      return null;
    }
  }

  // "YYYY-MM-DDTHH:MM:SS" (UTC) of seconds since 1970, and back; NaN for a text that is none.
  function timeText(seconds) {
    return new Date(seconds * 1000).toISOString().slice(0, 19);
  }

  function timeOfText(text) {
    if (!/^\d{4}-\d\d-\d\dT\d\d:\d\d(:\d\d)?$/.test(text)) return NaN;
    return Math.floor(Date.parse(text + 'Z') / 1000);
  }

  Object.assign(exports, {
    defaultState, nameProblem, freeName, addFile, renameFile, removeFile, encodeText, decodeText,
    outputName, buildArgs, requestFiles, encodeLink, decodeLink, timeText, timeOfText,
  });
})(typeof module !== 'undefined' ? module.exports : (self.TqState = {}));
