// @vitest-environment jsdom
// The Web tab's placeholder: which text shows in which state, and the view released on leaving.
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { PlacementState } from "./webviewPlacement";

let report: (state: PlacementState) => void = () => {};
const stop = vi.fn();
const keep = vi.fn((args: { onState(s: PlacementState): void }) => {
  report = args.onState;
  return stop;
});
vi.mock("./webviewPlacement", () => ({ keepViewOverElement: (args: { onState(s: PlacementState): void }) => keep(args) }));
vi.mock("../../host/webviews", () => ({ webviews: { changeTheme: vi.fn(async () => null) } }));
const { WebTab } = await import("./WebTab");

afterEach(() => {
  cleanup();
  keep.mockClear();
  stop.mockClear();
});

const placeholder = () => screen.getByTestId("webview-placeholder").textContent;

describe("WebTab", () => {
  it.each([
    ["no view, agent idle", { exists: false, agentRunning: false, url: null }, "Webview contentBrowser agent not running"],
    ["no view, agent idle, last address known", { exists: false, agentRunning: false, url: "http://a.test/" }, "Webview contenthttp://a.test/"],
    ["agent running without an address yet", { exists: false, agentRunning: true, url: null }, "Waiting for URL..."],
  ])("%s", (_case, props, text) => {
    render(<WebTab label="webview-c1" theme="light" {...props} />);
    expect(placeholder()).toBe(text);
    expect(keep).not.toHaveBeenCalled();
  });

  it("places an existing view, says so while loading, clears the place once shown, shows errors, and releases it on leaving", () => {
    const view = render(<WebTab label="webview-c1" theme="dark" exists agentRunning url="http://a.test/" />);
    expect(keep).toHaveBeenCalledWith(expect.objectContaining({ label: "webview-c1", theme: "dark" }));
    act(() => report({ kind: "loading" }));
    expect(placeholder()).toBe("Loading webview...");
    act(() => report({ kind: "shown" }));
    expect(placeholder()).toBe("");
    act(() => report({ kind: "error", message: "" }));
    expect(placeholder()).toBe("Web Preview ErrorFailed to show webview");
    view.unmount();
    expect(stop).toHaveBeenCalledTimes(1);
  });

  it("moves to the new chat's view when the chat changes", () => {
    const view = render(<WebTab label="webview-c1" theme="light" exists agentRunning={false} url={null} />);
    view.rerender(<WebTab label="webview-c2" theme="light" exists agentRunning={false} url={null} />);
    expect(stop).toHaveBeenCalledTimes(1);
    expect(keep.mock.calls.map(([a]) => (a as unknown as { label: string }).label)).toEqual(["webview-c1", "webview-c2"]);
  });
});
