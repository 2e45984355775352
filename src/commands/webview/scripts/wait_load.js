// Reports once the document and everything it loads are complete.
(function waitForLoad(report) {
  const done = function () { report(JSON.stringify({ success: true })); };
  if (document.readyState === 'complete') {
    done();
  } else {
    window.addEventListener('load', done, { once: true });
  }
})
