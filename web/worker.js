// The worker that runs tq: the module's script comes before this one in the worker's Blob
// (Tq_Module), request.js too. One message is one run: { id, request } in, { id, answer } out,
// the answer's bytes handed over, not copied; { id, failure } where the run threw.
'use strict';

const tqReady = Tq_Module();

self.onmessage = async (event) => {
  let answer;
  try {
    answer = runModule(await tqReady, event.data.request);
  } catch (error) {
    // A run that threw (a request past the module's memory) is told, not waited for.
    self.postMessage({ id: event.data.id, failure: String(error) });
    return;
  }
  self.postMessage({ id: event.data.id, answer }, [answer.buffer]);
};
