// What the workspace benchmarks ask of a page over WebDriver: a script's value, and a wait for a condition.

/** Runs `body` in the page (AppSession.execute) and answers its value; a throw in the page throws here. */
export async function value(app, body) {
  const r = await app.execute(body);
  if ("thrown" in r) throw new Error(r.thrown);
  return r.value;
}

/** Reads until `ok` holds of the value read, every 20 ms, and answers that value. */
export async function until(what, read, ok, timeoutMs = 120000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const v = await read();
    if (ok(v)) return v;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(v)}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}
