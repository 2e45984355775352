// The page scripts as JavaScript: each file is run the way the host runs it
// (called with a `report` function) against a small stand-in for the page,
// with a clock the test moves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const scripts = new URL('../../src/commands/webview/scripts/', import.meta.url);
const source = (name) => readFileSync(new URL(name, scripts), 'utf8');

// A page: a document in a given ready state, event targets, timers on a manual clock.
function page({ readyState = 'complete', body = { innerText: 'text' } } = {}) {
  const listeners = [];
  const target = (name) => ({
    addEventListener: (type, fn, options) => listeners.push({ on: name, type, fn, once: options?.once }),
  });
  const timers = [];
  let now = 0;
  const window = { ...target('window'), location: { href: 'http://127.0.0.1/page' } };
  const document = {
    ...target('document'), readyState, title: 'Title', body,
    documentElement: { outerHTML: '<html><body>text</body></html>' },
  };
  class XMLHttpRequest {
    open() {}
    send() {}
    addEventListener(type, fn) { (this.handlers ??= {})[type] = fn; }
  }
  window.fetch = () => new Promise((resolve) => { window.finishFetch = resolve; });
  const context = vm.createContext({
    window, document, XMLHttpRequest, JSON, Promise, String, console: { log() {} },
    setTimeout: (fn, ms) => timers.push({ at: now + ms, fn }) - 1,
    clearTimeout: (id) => { if (timers[id]) timers[id].fn = null; },
  });
  context.fetch = window.fetch;
  const reports = [];
  return {
    window, document, reports, XMLHttpRequest,
    run(name, ...more) {
      const fn = vm.runInContext(source(name), context);
      fn((text) => reports.push(JSON.parse(text)), ...more);
    },
    fire(on, type) {
      for (const l of listeners.filter((l) => l.on === on && l.type === type)) {
        if (l.once) listeners.splice(listeners.indexOf(l), 1);
        l.fn();
      }
    },
    advance(ms) {
      now += ms;
      for (const t of timers) if (t.fn && t.at <= now) { const fn = t.fn; t.fn = null; fn(); }
    },
    evaluate: (expression) => vm.runInContext(`(function () { return (\n${expression}\n); })`, context),
  };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

test('stage waits report at once when the stage is reached, otherwise at its event', () => {
  const cases = [
    { file: 'wait_load.js', reached: 'complete', before: 'interactive', on: 'window', event: 'load' },
    { file: 'wait_domcontentloaded.js', reached: 'interactive', before: 'loading', on: 'document',
      event: 'DOMContentLoaded' },
  ];
  for (const c of cases) {
    const done = page({ readyState: c.reached });
    done.run(c.file);
    assert.deepEqual(done.reports, [{ success: true }], c.file);

    const loading = page({ readyState: c.before });
    loading.run(c.file);
    assert.deepEqual(loading.reports, [], `${c.file} reported before ${c.event}`);
    loading.fire(c.on, c.event);
    loading.fire(c.on, c.event);
    assert.deepEqual(loading.reports, [{ success: true }], `${c.file} reports once`);
  }
  const committed = page({ readyState: 'loading' });
  committed.run('wait_commit.js');
  assert.deepEqual(committed.reports, [{ success: true }]);
});

test('network idle waits for requests started after it and then half a second more', async () => {
  const p = page({ readyState: 'loading' });
  p.run('wait_networkidle.js');
  p.window.fetch('/data');
  p.fire('window', 'load');
  p.advance(600);
  assert.deepEqual(p.reports, [], 'a request in flight holds it');
  p.window.finishFetch('done');
  await settle();
  p.advance(499);
  assert.deepEqual(p.reports, []);
  p.advance(1);
  assert.deepEqual(p.reports, [{ success: true }]);

  const xhr = page();
  xhr.run('wait_networkidle.js');
  const request = new xhr.XMLHttpRequest();
  request.open('GET', '/x');
  request.send();
  xhr.advance(1000);
  assert.equal(xhr.reports.length, 1, 'the idle timer started at injection is not cancelled by a later request');
});

test('evaluate reports values, errors and settled promises', async () => {
  const cases = [
    ['1 + 2', { success: true, value: 3 }],
    ['undefined', { success: true }],
    ["(() => { throw new TypeError('bad input'); })()", { success: false, error: 'bad input' }],
    ['(() => { const o = {}; o.self = o; return o; })()', { success: false }],
    ['Promise.resolve({ n: 7 })', { success: true, value: { n: 7 } }],
    ["Promise.reject('plain text')", { success: false, error: 'plain text' }],
    ['document.title // a trailing comment', { success: true, value: 'Title' }],
  ];
  for (const [expression, expected] of cases) {
    const p = page();
    p.run('evaluate.js', p.evaluate(expression));
    await settle();
    assert.equal(p.reports.length, 1, expression);
    if (expected.success === false && expected.error === undefined) {
      assert.equal(p.reports[0].success, false, expression);
      assert.match(p.reports[0].error, /cyclic|circular/i, expression);
    } else {
      assert.deepEqual(p.reports[0], expected, expression);
    }
  }
});

test('content reads markup, text, title and address, and a page without a body', () => {
  const p = page();
  p.run('content.js');
  assert.deepEqual(p.reports, [{ success: true, value: {
    html: '<html><body>text</body></html>', text: 'text', title: 'Title', url: 'http://127.0.0.1/page' } }]);
  const bodiless = page({ body: null });
  bodiless.run('content.js');
  assert.equal(bodiless.reports[0].value.text, '');
  const broken = page();
  Object.defineProperty(broken.document, 'documentElement', { get() { throw new Error('no root'); } });
  broken.run('content.js');
  assert.deepEqual(broken.reports, [{ success: false, error: 'no root' }]);
});
