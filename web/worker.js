// The worker that runs tq: the module's script comes before this one in the worker's Blob
// (Tq_Module), request.js too. One message is one run: { id, request } in, { id, answer } out,
// the answer's bytes handed over, not copied.
'use strict';

const tqReady = Tq_Module();

self.onmessage = async (event) => {
  const module = await tqReady;
  const answer = runModule(module, event.data.request);
  self.postMessage({ id: event.data.id, answer }, [answer.buffer]);
};
