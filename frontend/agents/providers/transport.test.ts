// The route of a provider whose cross-origin answer is not confirmed: direct
// first, then through the host once the web view refuses it.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { createDirectThenHost, forgetRefusedOrigins } from "./transport";

const ok = (via: string) => new Response(via, { status: 200 });

describe("direct, then through the host", () => {
  beforeEach(() => {
    forgetRefusedOrigins();
    vi.spyOn(console, "info").mockImplementation(() => {});
  });

  it("switches to the host when the web view refuses the request, and stays there for that origin", async () => {
    const direct = vi.fn(async () => {
      throw new TypeError("Load failed");
    });
    const host = vi.fn(async () => ok("host"));
    const send = createDirectThenHost(direct, host);
    const init = { method: "POST", body: '{"a":1}' };
    expect(await (await send("https://api.example/v1/x", init)).text()).toBe("host");
    expect(host).toHaveBeenCalledWith("https://api.example/v1/x", init);
    await send("https://api.example/v1/y", init);
    expect(direct).toHaveBeenCalledTimes(1);
    expect(host).toHaveBeenCalledTimes(2);
  });

  it("keeps a provider's own failure answer, and never resends an aborted or otherwise failed call", async () => {
    const host = vi.fn(async () => ok("host"));
    const answered = createDirectThenHost(async () => new Response("{}", { status: 429 }), host);
    expect((await answered("https://a.example/")).status).toBe(429);

    const controller = new AbortController();
    controller.abort();
    const aborted = createDirectThenHost(async () => {
      throw new TypeError("Load failed");
    }, host);
    await expect(aborted("https://b.example/", { signal: controller.signal })).rejects.toThrow("Load failed");

    const broken = createDirectThenHost(async () => {
      throw new Error("something else");
    }, host);
    await expect(broken("https://c.example/")).rejects.toThrow("something else");
    expect(host).not.toHaveBeenCalled();
  });
});
