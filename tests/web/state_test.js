// The playground's state (web/state.js) under node's test runner: the link's round trip, the
// names a file may take, tq's parameters and the charsets' bytes.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const S = require('../../web/state.js');

test('a link gives back the state it was made of', () => {
  const state = S.defaultState();
  state.charset = 'windows-1252';
  state.strict = true;
  state.messageFormat = 'gnu';
  state.params = 'one two';
  S.addFile(state, 'sub/Grüße €.txt', 'line\twith TAB\r\nand CR LF\n');
  S.addFile(state, 'app.exe', new Uint8Array([0x4d, 0x5a, 0x00, 0xff, 0x80]));
  state.files[0].time = -86400;  // before 1970
  const link = S.encodeLink(state);
  assert.match(link, /^v1\.[A-Za-z0-9_-]+$/, 'a fragment needs no escaping');
  const back = S.decodeLink('#' + link);
  assert.deepStrictEqual(back, state);
  assert.strictEqual(S.encodeLink(back), link);
  // Held to a length: a link as long fits, one character more does not.
  assert.strictEqual(S.encodeLink(state, link.length), link);
  assert.strictEqual(S.encodeLink(state, link.length - 1), null);
  // An upload far past any link is not encoded: 600 MB in base64 is past the engine's strings.
  S.addFile(state, 'huge.bin', new Uint8Array(600 << 20));
  assert.strictEqual(S.encodeLink(state, 1 << 20), null);
});

test('a damaged or foreign fragment gives no state', () => {
  const good = S.encodeLink(S.defaultState());
  for (const fragment of ['', '#', '#v2.' + good.slice(3), good.slice(0, -7), 'v1.!!!',
                          'v1.' + Buffer.from('{"files":[{"name":"../x","text":""}]}').toString('base64')])
    assert.strictEqual(S.decodeLink(fragment), null, fragment);
  // Names that cannot stand beside each other: the same twice, a file that is a folder too.
  const linked = (...names) => S.decodeLink('v1.' + Buffer.from(JSON.stringify(
    { page: names[0], files: names.map((name) => ({ name, text: '' })) })).toString('base64'));
  for (const names of [['a', 'a'], ['a/b', 'a'], ['a', 'a/b'], ['x/a', 'x/a/b/c'], ['x/a/b/c', 'x/a']])
    assert.strictEqual(linked(...names), null, names.join(' '));
  for (const names of [['a', 'ab/c', 'a.b', 'x/a', 'x/ab'], ['a/b', 'a/c/d', 'b/a']])
    assert.deepStrictEqual(linked(...names).files.map((f) => f.name), names);
});

test("a link's odd values are taken as the nearest sound ones", () => {
  const linked = (file) => S.decodeLink('v1.' + Buffer.from(JSON.stringify(
    { page: 'p.tq', files: [{ name: 'p.tq', ...file }] })).toString('base64'));
  const cases = [
    [{ time: 8.64e12, text: 'x' }, 8.64e12, 'x'], [{ time: 8.64e12 + 1 }, 0, ''],
    [{ time: -1e300 }, 0, ''], [{ time: 'Infinity' }, 0, ''], [{ time: 'soon' }, 0, ''],
    [{ time: 12.7, text: 5 }, 12, ''], [{ time: '-3' }, -3, ''],
  ];
  for (const [file, time, text] of cases) {
    const back = linked(file).files[0];
    assert.deepStrictEqual([back.time, back.text], [time, text], JSON.stringify(file));
    S.timeText(back.time);  // the editor shows each
  }
  // A page that is no name: the first file is the page.
  for (const page of [undefined, null, 7, { name: 'p.tq' }])
    assert.strictEqual(S.decodeLink('v1.' + Buffer.from(JSON.stringify(
      { page, files: [{ name: 'q.tq', text: '' }, { name: 'p.tq', text: '' }] })).toString('base64')).page,
                       'q.tq', String(page));
});

test('the names a file may take', () => {
  const state = S.defaultState();  // holds page.tq, defs.txt, parts/header.txt, style.css
  const cases = [
    ['new.txt', ''], ['deep/er/new.txt', ''], ['', 'a file needs a name'],
    ['/abs.txt', 'a name neither starts nor ends with /'], ['dir/', 'a name neither starts nor ends with /'],
    ['a//b', 'a name has no empty, "." or ".." step'], ['../up.txt', 'a name has no empty, "." or ".." step'],
    ['a\\b', 'a name holds no control character, \\, * or ?'], ['*.txt', 'a name holds no control character, \\, * or ?'],
    ['defs.txt', 'there is a file of that name'], ['parts', 'a file cannot be a folder too'],
    ['style.css/x', 'a file cannot be a folder too'],
  ];
  for (const [name, problem] of cases) assert.strictEqual(S.nameProblem(state, name, null), problem, name);
  // A new or uploaded file's name: the one given when free, else one made free. An upload's
  // name may hold any character but "/" (one with "*" looped for ever).
  S.addFile(state, 'part.txt', '');
  for (const [wanted, name] of [['new.txt', 'new.txt'], ['part.txt', 'part2.txt'],
                                ['defs.txt', 'defs2.txt'], ['parts', 'parts2'],
                                ['v*1?.exe', 'v_1_.exe'], ['a\\b\x01.dll', 'a_b_.dll'],
                                ['.hidden', '.hidden'], ['', 'file']])
    assert.strictEqual(S.freeName(state, wanted), name, wanted);
  S.renameFile(state, 'page.tq', 'site/index.tq');
  assert.strictEqual(state.page, 'site/index.tq', 'the page follows its file');
  assert.throws(() => S.renameFile(state, 'defs.txt', 'style.css'), /there is a file/);
});

test("tq's parameters", () => {
  const state = S.defaultState();
  state.page = 'site/Index.TQ';
  state.charset = 'auto';
  state.params = '  a  b\tc ';
  assert.deepStrictEqual(S.buildArgs(state), ['--output=site/Index.html', '--', 'site/Index.TQ', 'a', 'b', 'c']);
  state.charset = 'windows-1252';
  state.strict = true;
  state.messageFormat = 'gnu';
  state.params = '';
  assert.deepStrictEqual(S.buildArgs(state), ['--output=site/Index.html', '--charset=windows-1252',
                                              '--strict', '--message-format=gnu', '--', 'site/Index.TQ']);
});

test('text in each charset, and back', () => {
  const text = 'A€ ü\u0152\u4e00';
  assert.deepStrictEqual([...S.encodeText(text, 'windows-1252')], [0x41, 0x80, 0x20, 0xfc, 0x8c, 0x3f]);
  assert.strictEqual(S.decodeText(S.encodeText(text, 'windows-1252'), 'windows-1252'), 'A€ üŒ?');
  assert.strictEqual(S.decodeText(S.encodeText(text, 'utf-8'), 'utf-8'), text);
  assert.strictEqual(S.decodeText(new Uint8Array([0x81]), 'windows-1252'), '\ufffd');
});

test('file times are UTC', () => {
  for (const [text, seconds] of [['1970-01-01T00:00:00', 0], ['2024-02-29T23:59:58', 1709251198],
                                 ['1969-12-31T00:00:00', -86400]]) {
    assert.strictEqual(S.timeOfText(text), seconds, text);
    assert.strictEqual(S.timeText(seconds), text);
  }
  assert.strictEqual(S.timeOfText('2024-01-01T10:00'), 1704103200, 'seconds may be left out');
  assert.ok(Number.isNaN(S.timeOfText('yesterday')));
});
