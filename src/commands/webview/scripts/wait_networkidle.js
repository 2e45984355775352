// Reports once the page has loaded and no request it started since this
// script arrived has been in flight for half a second.
(function waitForNetworkIdle(report) {
  const IDLE_TIME = 500;
  let activeRequests = 0;
  let idleTimer = null;
  const checkIdle = function () {
    if (activeRequests === 0) {
      if (idleTimer !== null) clearTimeout(idleTimer);
      idleTimer = setTimeout(function () { report(JSON.stringify({ success: true })); }, IDLE_TIME);
    }
  };
  const originalFetch = window.fetch;
  window.fetch = function () {
    activeRequests++;
    const request = originalFetch.apply(this, arguments);
    request.finally(function () { activeRequests--; checkIdle(); }).catch(function () {});
    return request;
  };
  const originalOpen = XMLHttpRequest.prototype.open;
  const originalSend = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.open = function () {
    this._url = arguments[1];
    return originalOpen.apply(this, arguments);
  };
  XMLHttpRequest.prototype.send = function () {
    activeRequests++;
    this.addEventListener('loadend', function () { activeRequests--; checkIdle(); });
    return originalSend.apply(this, arguments);
  };
  if (document.readyState === 'complete') {
    checkIdle();
  } else {
    window.addEventListener('load', checkIdle, { once: true });
  }
})
