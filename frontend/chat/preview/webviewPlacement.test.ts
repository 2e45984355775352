// @vitest-environment jsdom
// Placing the chat's view: exact rectangle, re-placed on resize, hidden on leave, error state on failure.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { keepViewOverElement, placementFor, type PlacementCommands, type PlacementState } from "./webviewPlacement";

describe("placementFor", () => {
  it.each([
    [{ left: 300.4, top: 90.6, width: 640.5, height: 480.49 }, { x: 0, y: 0 }, 1, { x: 300, y: 91, width: 641, height: 480 }],
    [{ left: 10, top: 20, width: 100, height: 50 }, { x: 200, y: 120 }, 1, { x: 210, y: 140, width: 100, height: 50 }],
    [{ left: 10, top: 20, width: 100, height: 50 }, { x: 400, y: 240 }, 2, { x: 210, y: 140, width: 100, height: 50 }],
  ])("rect %j at window %j scale %d", (rect, position, scale, expected) => {
    expect(placementFor("webview-c", rect, position, scale)).toEqual({ label: "webview-c", ...expected });
  });
});

describe("keepViewOverElement", () => {
  let calls: string[];
  let resizeCallback: (() => void) | null;
  let rect = { left: 50, top: 60, width: 400, height: 300 };
  const element = { getBoundingClientRect: () => rect } as unknown as HTMLElement;
  const commands = (overrides: Partial<PlacementCommands> = {}): PlacementCommands => ({
    activate: async (l) => calls.push(`activate ${l}`),
    place: async (p) => calls.push(`place ${p.label} ${p.x},${p.y} ${p.width}x${p.height}`),
    hide: async (l) => calls.push(`hide ${l}`),
    theme: async (l, t) => calls.push(`theme ${l} ${t}`),
    origin: async () => ({ position: { x: 100, y: 200 }, scale: 1 }),
    ...overrides,
  });

  beforeEach(() => {
    vi.useFakeTimers();
    calls = [];
    resizeCallback = null;
    rect = { left: 50, top: 60, width: 400, height: 300 };
    globalThis.ResizeObserver = class {
      constructor(cb: () => void) {
        resizeCallback = cb;
      }
      observe() {}
      disconnect() {}
    } as unknown as typeof ResizeObserver;
  });
  afterEach(() => vi.useRealTimers());

  it("shows the view after 100 ms, themes it, places it over the element, follows its size and hides it on stop", async () => {
    const states: PlacementState[] = [];
    const stop = keepViewOverElement({ label: "webview-a", element, theme: "dark", commands: commands(), onState: (s) => states.push(s) });
    await vi.advanceTimersByTimeAsync(99);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(60);
    expect(calls).toEqual(["activate webview-a", "theme webview-a dark", "place webview-a 150,260 400x300"]);
    expect(states.map((s) => s.kind)).toEqual(["loading", "shown"]);

    rect = { left: 50, top: 60, width: 520, height: 310 };
    resizeCallback!();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls.at(-1)).toBe("place webview-a 150,260 520x310");
    stop();
    expect(calls.at(-1)).toBe("hide webview-a");
  });

  it("leaving before the view is shown only hides it", async () => {
    const stop = keepViewOverElement({ label: "webview-a", element, theme: null, commands: commands(), onState: () => {} });
    await vi.advanceTimersByTimeAsync(50);
    stop();
    await vi.advanceTimersByTimeAsync(500);
    expect(calls).toEqual(["hide webview-a"]);
  });

  it("a failed placement shows the error state", async () => {
    const states: PlacementState[] = [];
    keepViewOverElement({
      label: "webview-a",
      element,
      theme: null,
      commands: commands({ place: async () => Promise.reject(new Error("Webview not found: webview-a")) }),
      onState: (s) => states.push(s),
    });
    await vi.advanceTimersByTimeAsync(200);
    expect(states.at(-1)).toEqual({ kind: "error", message: "Webview not found: webview-a" });
  });
});
