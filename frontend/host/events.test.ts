import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

describe("host events", () => {
  beforeEach(() => {
    vi.resetModules();
    (globalThis as { window?: unknown }).window = {};
  });
  afterEach(() => {
    delete (globalThis as { window?: unknown }).window;
  });

  it("delivers a host event to every listener of that name until it unlistens", async () => {
    const { listen } = await import("./events");
    const seen: unknown[] = [];
    const stop = listen<string[]>("file-opened", (paths) => seen.push(paths));
    listen("deep-link-received", () => seen.push("wrong event"));

    window.__GRIDWREN_EVENTS__!.dispatch("file-opened", ["/a.csv", "/b.csv"]);
    stop();
    window.__GRIDWREN_EVENTS__!.dispatch("file-opened", ["/c.csv"]);

    expect(seen).toEqual([["/a.csv", "/b.csv"]]);
  });

  it("keeps delivering to other listeners when one throws", async () => {
    const { listen } = await import("./events");
    const seen: unknown[] = [];
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    listen("single-instance", () => {
      throw new Error("listener bug");
    });
    listen("single-instance", (args) => seen.push(args));
    window.__GRIDWREN_EVENTS__!.dispatch("single-instance", ["--x"]);
    expect(seen).toEqual([["--x"]]);
    quiet.mockRestore();
  });

  it("once() hears a single event", async () => {
    const { once } = await import("./events");
    const seen: unknown[] = [];
    once("deep-link-received", (urls) => seen.push(urls));
    window.__GRIDWREN_EVENTS__!.dispatch("deep-link-received", ["gridwren://a"]);
    window.__GRIDWREN_EVENTS__!.dispatch("deep-link-received", ["gridwren://b"]);
    expect(seen).toEqual([["gridwren://a"]]);
  });
});
