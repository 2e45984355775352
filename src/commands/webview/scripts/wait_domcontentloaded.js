// Reports once the document has been parsed.
(function waitForDomContentLoaded(report) {
  const done = function () { report(JSON.stringify({ success: true })); };
  if (document.readyState === 'interactive' || document.readyState === 'complete') {
    done();
  } else {
    document.addEventListener('DOMContentLoaded', done, { once: true });
  }
})
