// Runs the caller's expression and reports its value, or the error it raised.
// A promise is settled first: serialising the promise itself would report an
// empty object as a success.
(function evaluateForHost(report, expression) {
  const fail = function (error) {
    const message = error && typeof error.message === 'string' ? error.message : String(error);
    report(JSON.stringify({ success: false, error: message }));
  };
  const succeed = function (value) {
    try {
      console.log('Script result: ', value);
      report(JSON.stringify({ success: true, value: value }));
    } catch (error) {
      fail(error);
    }
  };
  try {
    const result = expression();
    if (result !== null && (typeof result === 'object' || typeof result === 'function') &&
        typeof result.then === 'function') {
      Promise.resolve(result).then(succeed, fail);
    } else {
      succeed(result);
    }
  } catch (error) {
    fail(error);
  }
})
