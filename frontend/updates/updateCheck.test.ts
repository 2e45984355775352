// The update check and "Update Now" against a scripted updater.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { UpdateOffer, UpdateProgress } from "../host/updater";
import { checkForUpdate, installUpdate, startUpdateCheck, type UpdateDependencies } from "./updateCheck";

const OFFER: UpdateOffer = { rid: 7, version: "0.2.0", currentVersion: "0.1.3", date: null, body: "notes" };

function scripted(overrides: Partial<UpdateDependencies> = {}) {
  const shown: string[] = [];
  let emit: (p: UpdateProgress) => void = () => {};
  const deps: UpdateDependencies = {
    check: vi.fn(async () => OFFER),
    downloadAndInstall: vi.fn(async () => {
      emit({ event: "Started", data: { contentLength: 300 } });
      emit({ event: "Progress", data: { chunkLength: 100 } });
      emit({ event: "Progress", data: { chunkLength: 200 } });
      emit({ event: "Finished" });
      return null;
    }),
    onProgress: (h) => {
      emit = h;
      return () => (emit = () => {});
    },
    restart: vi.fn(async () => shown.push("restart")),
    notices: {
      info: (t, o) => shown.push(`info ${t} | ${o.description} | ${o.action.label} | ${o.duration}`),
      loading: (t, o) => shown.push(`loading ${t} | ${o.description} | ${o.id}`),
      success: (t, o) => shown.push(`success ${t} | ${o.description} | ${o.id}`),
      error: (t, o) => shown.push(`error ${t} | ${o.description}`),
    },
    ...overrides,
  };
  return { deps, shown };
}

beforeEach(() => {
  for (const level of ["log", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("update check", () => {
  it("checks once, three seconds after start", async () => {
    vi.useFakeTimers();
    const { deps } = scripted({ check: vi.fn(async () => null) });
    startUpdateCheck(deps);
    await vi.advanceTimersByTimeAsync(2999);
    expect(deps.check).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(deps.check).toHaveBeenCalledTimes(1);
    vi.useRealTimers();
  });

  it.each([
    ["no update", async () => null],
    ["a failed check", async () => Promise.reject(new Error("offline"))],
  ])("%s shows nothing", async (_case, check) => {
    const { deps, shown } = scripted({ check });
    expect(await checkForUpdate(deps)).toBeNull();
    expect(shown).toEqual([]);
  });

  it("offers the update; Update Now shows one loading notice replaced by the success, then restarts", async () => {
    const { deps, shown } = scripted();
    expect(await checkForUpdate(deps)).toEqual(OFFER);
    expect(shown).toEqual(["info Update available: v0.2.0 | A new version is available. | Update Now | 10000"]);
    const seen: Array<{ downloaded: number; total: number | null }> = [];
    await installUpdate(OFFER, deps, (p) => seen.push(p));
    expect(shown.slice(1)).toEqual([
      "loading Downloading update... | Please wait while the update is downloaded. | update-download",
      "success Update downloaded! | Restarting application... | update-download",
      "restart",
    ]);
    expect(seen.at(-1)).toEqual({ downloaded: 300, total: 300 });
    expect(deps.downloadAndInstall).toHaveBeenCalledWith(7);
  });

  it.each([
    ["the download", { downloadAndInstall: async () => Promise.reject(new Error("signature verification failed")) }],
    ["the restart", { restart: async () => Promise.reject(new Error("exec failed")) }],
  ])("a failure of %s ends in Update failed", async (_case, overrides) => {
    const { deps, shown } = scripted(overrides as Partial<UpdateDependencies>);
    await installUpdate(OFFER, deps);
    expect(shown.at(-1)).toBe("error Update failed | Failed to download or install the update. Please try again later.");
  });
});
