#!/usr/bin/env node
// tq's command line on the WebAssembly module, for the end-to-end runner (TQ_E2E_BINARY names
// this file, TQ_E2E_LAUNCHER is "node"): the files below the case's folder (TQ_E2E_WORK, else
// the current folder) go in with their times, the parameters and SOURCE_DATE_EPOCH as given;
// standard output, standard error and the exit code come out as tq's, and the files the run
// wrote are written back.
'use strict';
const fs = require('fs');
const path = require('path');
const { encodeRequest, decodeAnswer, runModule } = require('./request.js');

function filesBelow(root, folder, out) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) {
      filesBelow(root, full, out);
    } else if (entry.isFile()) {
      out.push({
        name: '/' + path.relative(root, full).split(path.sep).join('/'),
        bytes: fs.readFileSync(full),
        seconds: Math.floor(fs.statSync(full).mtimeMs / 1000),
      });
    }
  }
  return out;
}

async function main() {
  const root = process.env.TQ_E2E_WORK || process.cwd();
  const current = '/' + path.relative(root, process.cwd()).split(path.sep).join('/');
  const environment = {};
  if (process.env.SOURCE_DATE_EPOCH !== undefined)
    environment.SOURCE_DATE_EPOCH = process.env.SOURCE_DATE_EPOCH;
  const request = encodeRequest({
    files: filesBelow(root, root, []),
    current,
    args: process.argv.slice(2),
    now: Date.now(),
    environment,
  });
  const factory = require(path.join(__dirname, 'tq_browser.js'));
  const answer = decodeAnswer(runModule(await factory(), request));
  for (const file of answer.files)
    fs.writeFileSync(path.join(root, file.name), file.bytes);
  fs.writeSync(1, answer.stdout);
  fs.writeSync(2, answer.stderr);
  process.exitCode = answer.exit;
}

main();
