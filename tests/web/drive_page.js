// The playground page in headless Chromium (Debian's chromium, driven by puppeteer-core), once
// from file:// and once from a server on 127.0.0.1: typing into the page and a part changes the
// output and the preview (its style sheet a blob: URL, no script of the page run), a missing
// part is warned about, a page grown past the browser's limit is reported as too large while
// the playground keeps answering, an uploaded program's version block is read, a link
// opened in a new tab gives the same state, and a run stopped or failed is told of. A
// screenshot of each is kept in the folder given.
//
//   node tests/web/drive_page.js build/wasm/web/tq.html build/web-test
'use strict';
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const [pagePath, shotDir] = process.argv.slice(2).map((p) => path.resolve(p));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const kWait = { timeout: 60000 };  // a cap on each wait for a state, for a loaded machine

const byId = (id) => `[data-testid="${id}"]`;

// Waits until the text of the element holds what it must.
async function waitForText(page, id, text) {
  await page.waitForFunction((selector, wanted) => {
    const element = document.querySelector(selector);
    return element !== null && element.textContent.includes(wanted);
  }, kWait, byId(id), text);
}

// Types text in place of everything in the editor, key by key.
async function typeInto(page, id, text) {
  await page.click(byId(id));
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

// Sets the editor's whole text at once (too long to type) as typing would.
async function setText(page, id, text) {
  await page.$eval(byId(id), (editor, value) => {
    editor.value = value;
    editor.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
}

async function previewFrame(page) {
  return (await page.$(byId('preview'))).contentFrame();
}

async function drive(browser, url, shot) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await waitForText(page, 'messages', 'compiled fine');
  for (const id of ['file-page.tq', 'file-defs.txt', 'file-parts/header.txt', 'output', 'messages',
                    'preview', 'add-file', 'options'])
    assert.ok(await page.$(byId(id)), id + ' is there');

  // Typed into the page and into a part: the output and the preview follow.
  await typeInto(page, 'file-page.tq',
                 '%include_usr% defs.txt\n<html><head>\n%insert_style_ref% style.css\n' +
                 '</head><body>\n%insert_file% parts/header.txt\n<p id="typed">typed $title$</p>\n' +
                 '<script>parent.document.body.dataset.reached = "yes";</script>\n</body></html>\n');
  await typeInto(page, 'file-parts/header.txt', '<h1 id="head">Part of $this_filename$</h1>\n');
  await waitForText(page, 'output', '<p id="typed">typed The tq playground</p>');
  await waitForText(page, 'output', '<h1 id="head">Part of page.tq</h1>');
  const frame = await previewFrame(page);
  await frame.waitForFunction(() => {
    const head = document.getElementById('head');
    return head !== null && head.textContent === 'Part of page.tq' &&
           getComputedStyle(head).color === 'rgb(42, 111, 151)';
  }, kWait);
  const sheet = await frame.$eval('link[rel=stylesheet]', (link) => link.href);
  assert.match(sheet, /^blob:/, 'the style sheet is the playground file');
  assert.strictEqual(await page.$eval('body', (body) => body.dataset.reached), undefined,
                     "the page's script did not run with the playground's rights");

  // A part gone: its warning.
  await page.click(byId('name-parts/header.txt'), { clickCount: 3 });
  await page.keyboard.type('parts/elsewhere.txt');
  await page.keyboard.press('Enter');
  await waitForText(page, 'messages', 'include file <parts/header.txt> not found');
  assert.ok(await page.$(byId('file-parts/elsewhere.txt')), 'the editor follows the new name');

  // A page that grows past the browser's 64 MiB: the report, then the playground answers on.
  await setText(page, 'file-defs.txt', '$title$=big\n$big$=' + '0123456789'.repeat(10000) + '\n');
  await setText(page, 'file-page.tq', '%include_usr% defs.txt\n' + '$big$'.repeat(10000) + '\n');
  await waitForText(page, 'messages', 'page too large');
  await waitForText(page, 'messages', 'The page would grow past 67108864 bytes.');
  // Insertions past it: the one that would pass it is warned about, the page still written.
  await setText(page, 'file-parts/elsewhere.txt', '0123456789'.repeat(100000));
  await setText(page, 'file-page.tq', '%insert_file% parts/elsewhere.txt\n'.repeat(70));
  await waitForText(page, 'messages', 'include file <parts/elsewhere.txt> nested too deeply');
  await waitForText(page, 'output-name', 'page.html');
  assert.ok(await page.$eval(byId('share'), (button) => button.disabled),
            'files too large for a link are not put in one');
  await setText(page, 'file-parts/elsewhere.txt', '<h1>a part again</h1>\n');
  await typeInto(page, 'file-page.tq', '%include_usr% defs.txt\n<p>small $title$ again</p>\n');
  await waitForText(page, 'output', '<p>small big again</p>');
  await waitForText(page, 'messages', 'compiled fine');

  // A binary file uploaded: its version block and its size.
  const upload = await page.$(byId('upload'));
  await upload.uploadFile(path.join(__dirname, '..', 'data', 'pe', 'de_three_keys_x64.exe'));
  await page.waitForSelector(byId('file-de_three_keys_x64.exe'), kWait);
  await typeInto(page, 'file-page.tq', '<p>%get_file_version(de_three_keys_x64.exe)% ' +
                 '%get_file_filesize(de_three_keys_x64.exe)%</p>\n');
  await waitForText(page, 'output', '<p>1.2.3.4 3,584</p>');

  // The state is in the link: a new tab opened on it shows the same files.
  const linked = await browser.newPage();
  await linked.goto(page.url());
  await waitForText(linked, 'output', '<p>1.2.3.4 3,584</p>');
  assert.ok(await linked.$(byId('file-parts/elsewhere.txt')), 'the renamed part came along');
  await linked.close();

  await page.screenshot({ path: shot, fullPage: true });
  assert.deepStrictEqual(errors, [], 'no script error on the page');
  await page.close();
}

// A run that never answers is stopped after 10 s, one that throws is told at once; each time
// the worker is made again and the next change is answered. The runs are held back or broken
// on their way to the worker: a page of tq that takes 10 s is no fixture for CI.
async function driveStops(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.evaluateOnNewDocument(() => {
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (data, transfer) {
      const text = new TextDecoder().decode(data.request);
      if (text.includes('NEVER ANSWERED')) return undefined;
      if (text.includes('THROWN')) return post.call(this, { id: data.id, request: null });
      return post.call(this, data, transfer);
    };
  });
  await page.goto(url);
  await waitForText(page, 'messages', 'compiled fine');
  for (const [marker, told] of [['NEVER ANSWERED', 'The run took longer than 10 s and was stopped'],
                                ['THROWN', 'The run failed (TypeError']]) {
    await setText(page, 'file-page.tq', '<p>' + marker + '</p>\n');
    await waitForText(page, 'messages', told);
    await waitForText(page, 'messages', 'its worker was ended and a new one made');
    await setText(page, 'file-page.tq', '<p>answered again</p>\n');
    await waitForText(page, 'output', '<p>answered again</p>');
    await waitForText(page, 'messages', 'compiled fine');
  }
  assert.deepStrictEqual(errors, [], 'no script error on the page');
  await page.close();
}

async function main() {
  fs.mkdirSync(shotDir, { recursive: true });
  const html = fs.readFileSync(pagePath);
  const server = http.createServer((request, response) => {
    if (request.url.split('?')[0] !== '/tq.html') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(html);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
  try {
    await drive(browser, 'file://' + pagePath, path.join(shotDir, 'playground-file.png'));
    console.log('file:// passed');
    await driveStops(browser, 'file://' + pagePath);
    console.log('stopped and failed runs passed');
    await drive(browser, `http://127.0.0.1:${server.address().port}/tq.html`,
                path.join(shotDir, 'playground-http.png'));
    console.log('http://127.0.0.1 passed');
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
