// The playground page: an editor per file, the options, and tq's answer (messages, output and
// a preview) as one types. tq runs in a Web Worker made from the module held in the page, so
// the page works from file:// as from any static host; a run that takes longer than 10 s ends
// the worker, and a new one is made.
'use strict';

(function () {
  const S = self.TqState;
  const kDebounce_Ms = 250;
  const kTime_Limit_Ms = 10000;
  // What the tab shows of a large page: its first MiB as text, a preview up to 4 MiB.
  const kShown_Bytes = 1 << 20;
  const kPreview_Bytes = 4 << 20;
  const kTypes = {
    css: 'text/css', html: 'text/html', htm: 'text/html', js: 'text/javascript',
    png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif',
    svg: 'image/svg+xml', webp: 'image/webp', ico: 'image/x-icon', woff2: 'font/woff2',
    woff: 'font/woff', txt: 'text/plain',
  };

  let state = S.decodeLink(location.hash) || S.defaultState();
  const $ = (id) => document.getElementById(id);

  // ---- the worker ----
  const workerUrl = URL.createObjectURL(new Blob(
    [$('tq-module').textContent, '\n', $('tq-worker').textContent],
    { type: 'text/javascript' }));
  let worker = null;
  let running = null;  // { id, timer }
  let waiting = false;  // a change came while a run was going
  let nextId = 1;

  function makeWorker() {
    worker = new Worker(workerUrl);
    worker.onmessage = (event) => {
      if (!running || event.data.id !== running.id) return;
      clearTimeout(running.timer);
      const took = performance.now() - running.started;
      running = null;
      if (event.data.failure) failed(event.data.failure);
      else show(event.data.answer, took);
      if (waiting) run();
    };
  }

  // A run that threw leaves its module as it was then: the worker is made again.
  function failed(why) {
    worker.terminate();
    makeWorker();
    showMessages('The run failed (' + why + '): its worker was ended and a new one made.\n', true);
    $('status').textContent = 'failed';
  }

  function run() {
    waiting = false;
    if (running) {
      waiting = true;
      return;
    }
    const now = Date.now();
    $('clock').textContent = new Date(now).toISOString().replace('T', ' ').slice(0, 19);
    const args = S.buildArgs(state);
    $('command').textContent = 'tq ' + args.join(' ');
    const request = encodeRequest({ files: S.requestFiles(state), args, now, current: '/' });
    const id = nextId++;
    running = { id, started: performance.now(), timer: setTimeout(timedOut, kTime_Limit_Ms) };
    $('status').textContent = 'running…';
    worker.postMessage({ id, request }, [request.buffer]);
  }

  function timedOut() {
    running = null;
    worker.terminate();
    makeWorker();
    showMessages('The run took longer than ' + kTime_Limit_Ms / 1000 + ' s and was stopped: ' +
                 'its worker was ended and a new one made.\n', true);
    $('status').textContent = 'stopped after ' + kTime_Limit_Ms / 1000 + ' s';
    if (waiting) run();
  }

  // The link in the address bar follows the state, as long as a browser keeps such a link.
  const kLink_Chars = 1 << 20;
  function keepLink() {
    const link = S.encodeLink(state, kLink_Chars);
    const fits = link !== null;
    history.replaceState(null, '', fits ? '#' + link : location.pathname + location.search);
    $('share').disabled = !fits;
    $('share').title = fits ? '' : 'the files are too large for a link';
  }

  let scheduled = 0;
  function changed() {
    clearTimeout(scheduled);
    scheduled = setTimeout(() => {
      keepLink();
      run();
    }, kDebounce_Ms);
  }

  // ---- the answer ----
  function showMessages(text, failed) {
    $('messages').textContent = text;
    $('messages').classList.toggle('failed', failed);
  }

  let previewUrls = [];
  function show(bytes, took) {
    const answer = decodeAnswer(bytes);
    const charset = state.charset;
    const messages = S.decodeText(answer.stdout, charset) + S.decodeText(answer.stderr, charset);
    showMessages(messages, answer.exit !== 0);
    $('status').textContent = 'exit ' + answer.exit + ' · ' + took.toFixed(0) + ' ms';
    const name = '/' + S.outputName(state);
    const page = answer.files.find((f) => f.name === name);
    $('output-name').textContent = page
      ? S.outputName(state) + ' (' + (page ? page.bytes.length : 0) + ' bytes)' : '(none written)';
    let shown = page ? S.decodeText(page.bytes.subarray(0, kShown_Bytes), charset) : '';
    if (page && page.bytes.length > kShown_Bytes)
      shown += '\n[… ' + (page.bytes.length - kShown_Bytes) + ' more bytes not shown]';
    $('output').textContent = shown;
    if (!page) return;
    if (page.bytes.length <= kPreview_Bytes) showPreview(S.decodeText(page.bytes, charset));
    else $('preview').srcdoc = '<p>The page (' + page.bytes.length + ' bytes) is too large to preview.</p>';
  }

  // The folder part of a name ("" for one at the top).
  const folderOf = (name) => name.slice(0, name.lastIndexOf('/') + 1);

  // The playground's file that a reference from a file in folder names; null when none.
  function fileOf(reference, folder) {
    if (!reference || /^[a-z][a-z0-9+.-]*:/i.test(reference) || reference.startsWith('//'))
      return null;
    let path;
    try {
      path = decodeURIComponent(new URL(reference, 'http://files.invalid/' + folder).pathname);
    } catch (e) {
      return null;
    }
    return state.files.find((f) => '/' + f.name === path) || null;
  }

  // A blob: URL for the file's bytes; a style sheet's own references made blob: URLs too.
  function blobUrl(file, depth) {
    const ending = file.name.slice(file.name.lastIndexOf('.') + 1).toLowerCase();
    const type = kTypes[ending] || 'application/octet-stream';
    let body = file.bytes ? file.bytes : S.encodeText(file.text, state.charset);
    if (type === 'text/css' && !file.bytes && depth < 2) {
      body = file.text.replace(/url\(\s*(['"]?)([^'")]+)\1\s*\)/g, (all, quote, ref) => {
        const target = fileOf(ref, folderOf(file.name));
        return target ? 'url(' + quote + blobUrl(target, depth + 1) + quote + ')' : all;
      });
    }
    const url = URL.createObjectURL(new Blob([body], { type }));
    previewUrls.push(url);
    return url;
  }

  function showPreview(html) {
    const old = previewUrls;
    previewUrls = [];
    const doc = new DOMParser().parseFromString(html, 'text/html');
    const folder = folderOf(state.page);
    for (const attribute of ['src', 'href', 'poster', 'data']) {
      for (const element of doc.querySelectorAll('[' + attribute + ']')) {
        const file = fileOf(element.getAttribute(attribute), folder);
        if (file) element.setAttribute(attribute, blobUrl(file, 0));
      }
    }
    const doctype = doc.doctype ? '<!DOCTYPE ' + doc.doctype.name + '>\n' : '';
    $('preview').srcdoc = doctype + doc.documentElement.outerHTML;
    // The old URLs go once the new document has had time to take its own.
    setTimeout(() => old.forEach((url) => URL.revokeObjectURL(url)), 2000);
  }

  // ---- the editors ----
  function fileProblem(text) {
    $('file-problem').textContent = text;
  }

  function editorFor(file) {
    const box = document.createElement('div');
    box.className = 'file' + (file.name === state.page ? ' is-page' : '');
    const head = document.createElement('div');
    head.className = 'file-head';

    const name = document.createElement('input');
    name.className = 'name';
    name.value = file.name;
    name.setAttribute('aria-label', 'name of the file');
    name.dataset.testid = 'name-' + file.name;
    name.addEventListener('change', () => {
      try {
        S.renameFile(state, file.name, name.value);
        fileProblem('');
        renderFiles();
        changed();
      } catch (e) {
        fileProblem(name.value + ': ' + e.message);
        name.value = file.name;
      }
    });

    const pageLabel = document.createElement('label');
    const page = document.createElement('input');
    page.type = 'radio';
    page.name = 'page';
    page.checked = file.name === state.page;
    page.dataset.testid = 'page-' + file.name;
    page.addEventListener('change', () => {
      state.page = file.name;
      renderFiles();
      changed();
    });
    pageLabel.append(page, ' the page');

    const timeLabel = document.createElement('label');
    const time = document.createElement('input');
    time.type = 'datetime-local';
    time.step = 1;
    time.value = S.timeText(file.time);
    time.dataset.testid = 'time-' + file.name;
    time.addEventListener('change', () => {
      const seconds = S.timeOfText(time.value);
      if (Number.isNaN(seconds)) return;
      file.time = seconds;
      changed();
    });
    timeLabel.append('modified (UTC) ', time);

    const remove = document.createElement('button');
    remove.type = 'button';
    remove.textContent = 'Remove';
    remove.dataset.testid = 'remove-' + file.name;
    remove.addEventListener('click', () => {
      S.removeFile(state, file.name);
      renderFiles();
      changed();
    });
    head.append(name, pageLabel, timeLabel, remove);
    box.append(head);

    if (file.bytes) {
      const facts = document.createElement('div');
      facts.className = 'binary';
      facts.dataset.testid = 'file-' + file.name;
      facts.textContent = file.bytes.length + ' bytes, binary (uploaded)';
      box.append(facts);
    } else {
      const editor = document.createElement('textarea');
      editor.value = file.text;
      editor.spellcheck = false;
      editor.dataset.testid = 'file-' + file.name;
      editor.setAttribute('aria-label', file.name);
      editor.addEventListener('input', () => {
        file.text = editor.value;
        changed();
      });
      editor.addEventListener('keydown', (event) => {
        if (event.key !== 'Tab' || event.shiftKey || event.ctrlKey || event.altKey) return;
        event.preventDefault();  // a TAB is text in a page: it sets the indentation
        editor.setRangeText('\t', editor.selectionStart, editor.selectionEnd, 'end');
        file.text = editor.value;
        changed();
      });
      box.append(editor);
    }
    return box;
  }

  function renderFiles() {
    const list = $('files');
    list.replaceChildren(...state.files.map(editorFor));
  }

  $('add-file').addEventListener('click', () => {
    S.addFile(state, S.freeName(state, 'part.txt'), '');
    renderFiles();
    changed();
  });

  $('upload').addEventListener('change', async () => {
    const chosen = $('upload').files[0];
    if (!chosen) return;
    const bytes = new Uint8Array(await chosen.arrayBuffer());
    const file = S.addFile(state, S.freeName(state, chosen.name), bytes);
    file.time = Math.floor(chosen.lastModified / 1000);
    $('upload').value = '';
    renderFiles();
    changed();
  });

  // ---- the options ----
  function showOptions() {
    $('charset').value = state.charset;
    $('strict').checked = state.strict;
    $('message-format').value = state.messageFormat;
    $('params').value = state.params;
  }
  $('charset').addEventListener('change', () => { state.charset = $('charset').value; changed(); });
  $('strict').addEventListener('change', () => { state.strict = $('strict').checked; changed(); });
  $('message-format').addEventListener('change', () => {
    state.messageFormat = $('message-format').value;
    changed();
  });
  $('params').addEventListener('input', () => { state.params = $('params').value; changed(); });

  $('share').addEventListener('click', async () => {
    keepLink();
    const link = location.href;
    try {
      await navigator.clipboard.writeText(link);
      $('share').textContent = 'Link copied';
    } catch (e) {
      $('share').textContent = 'Link in the address bar';
    }
    setTimeout(() => { $('share').textContent = 'Copy link'; }, 2000);
  });

  window.addEventListener('hashchange', () => {
    const linked = S.decodeLink(location.hash);
    if (!linked || S.encodeLink(linked) === S.encodeLink(state)) return;
    state = linked;
    showOptions();
    renderFiles();
    run();
  });

  makeWorker();
  showOptions();
  renderFiles();
  run();
})();
