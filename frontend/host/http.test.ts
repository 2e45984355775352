// hostFetch speaks the host's http.* operations: the request as the host
// decodes it, the body streamed chunk by chunk, cancellation and errors.
import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("./bridge", async (importOriginal) => ({ ...(await importOriginal<typeof import("./bridge")>()), invoke: (...a: unknown[]) => invoke(...a) }));
const { hostFetch } = await import("./http");

const head = (status = 200, headers: [string, string][] = [["content-type", "application/json"]]) => ({ rid: 7, status, statusText: "OK", headers, url: "https://x.test/final" });

describe("hostFetch", () => {
  beforeEach(() => invoke.mockReset());

  it("sends method, headers and a base64 body, and streams the answer back", async () => {
    const chunks = ["eyJhIjo=", "IsOkIn0=", null];
    invoke.mockImplementation(async (cmd: string) => (cmd === "http.fetch" ? head(201, [["content-type", "application/json"], ["retry-after-ms", "10"]]) : chunks.shift()));
    const response = await hostFetch("https://x.test/api", { method: "post", headers: { "Content-Type": "application/json", "X-Token": "t" }, body: '{"a":"ä"}' });
    expect(invoke.mock.calls[0]).toEqual([
      "http.fetch",
      { url: "https://x.test/api", method: "POST", headers: [["content-type", "application/json"], ["x-token", "t"]], body: btoa(String.fromCharCode(...new TextEncoder().encode('{"a":"ä"}'))) },
    ]);
    expect(response.status).toBe(201);
    expect(response.ok).toBe(true);
    expect(response.url).toBe("https://x.test/final");
    expect(response.headers.get("retry-after-ms")).toBe("10");
    expect(await response.json()).toEqual({ a: "ä" });
    expect(invoke.mock.calls.slice(1)).toEqual([["http.fetch_read_body", { rid: 7 }], ["http.fetch_read_body", { rid: 7 }], ["http.fetch_read_body", { rid: 7 }]]);
  });

  it("cancels the transfer when the caller aborts while the body streams", async () => {
    const controller = new AbortController();
    invoke.mockImplementation(async (cmd: string) => {
      if (cmd === "http.fetch") return head();
      if (cmd === "http.fetch_read_body") {
        if (controller.signal.aborted) throw new Error("Request cancelled");
        controller.abort();
        return "YQ==";
      }
      return null;
    });
    const response = await hostFetch("https://x.test/", { signal: controller.signal });
    await expect(response.text()).rejects.toThrow(/abort/i);
    expect(invoke).toHaveBeenCalledWith("http.fetch_cancel", { rid: 7 });
  });

  it("rejects at once when aborted while waiting for the headers, and cancels the late answer", async () => {
    const controller = new AbortController();
    let answer: (value: unknown) => void = () => {};
    invoke.mockImplementation((cmd: string) => (cmd === "http.fetch" ? new Promise((r) => (answer = r)) : Promise.resolve(null)));
    const pending = hostFetch("https://x.test/slow", { signal: controller.signal });
    controller.abort();
    await expect(pending).rejects.toThrow(/abort/i);
    answer(head());
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledWith("http.fetch_cancel", { rid: 7 }));
  });

  it("sends nothing when already aborted, and passes the host's refusal through", async () => {
    const controller = new AbortController();
    controller.abort();
    await expect(hostFetch("https://x.test/", { signal: controller.signal })).rejects.toThrow(/abort/i);
    expect(invoke).not.toHaveBeenCalled();

    invoke.mockRejectedValueOnce(new Error("url not allowed on the configured scope: https://evil.test/"));
    await expect(hostFetch("https://evil.test/")).rejects.toThrow("url not allowed on the configured scope: https://evil.test/");
  });

  it("answers a bodiless status with no body and releases the transfer", async () => {
    invoke.mockImplementation(async (cmd: string) => (cmd === "http.fetch" ? head(204, []) : null));
    const response = await hostFetch("https://x.test/", { method: "DELETE" });
    expect(response.status).toBe(204);
    expect(response.body).toBeNull();
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledWith("http.fetch_cancel", { rid: 7 }));
  });
});
