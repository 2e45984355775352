// @vitest-environment jsdom
// Screens loaded on first use: shown at once when loaded ahead, through the fallback otherwise, and loaded again
// after a failed load.
import { Suspense } from "react";
import { describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import { ErrorBoundary } from "./ErrorBoundary";
import { lazyScreen } from "./lazyScreen";

const Chats = () => <h1>All Chats</h1>;
const renderScreen = (Screen: React.ComponentType) =>
  render(
    <Suspense fallback={<p>loading</p>}>
      <Screen />
    </Suspense>,
  );

describe("lazy screens", () => {
  it("renders a preloaded screen in the first commit, loading its code once", async () => {
    const load = vi.fn(async () => Chats);
    const chats = lazyScreen(load);
    await chats.preload();
    await chats.preload();
    renderScreen(chats.Screen);
    expect(screen.getByRole("heading").textContent).toBe("All Chats");
    expect(screen.queryByText("loading")).toBeNull();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("shows the fallback until a screen asked for before loading is ready", async () => {
    let finish: (component: React.ComponentType) => void = () => {};
    const chats = lazyScreen(() => new Promise((resolve) => (finish = resolve)));
    renderScreen(chats.Screen);
    expect(screen.getByText("loading")).toBeTruthy();
    finish(Chats);
    expect(await screen.findByRole("heading")).toBeTruthy();
  });

  it("tries a failed load again the next time", async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error("bundle damaged")).mockResolvedValueOnce(Chats);
    const chats = lazyScreen(load);
    await expect(chats.preload()).rejects.toThrow("bundle damaged");
    await chats.preload();
    renderScreen(chats.Screen);
    expect(screen.getByRole("heading").textContent).toBe("All Chats");
    expect(load).toHaveBeenCalledTimes(2);
  });

  it("shows a screen that cannot load as an error, not an endless wait", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const load = vi.fn().mockRejectedValue(new Error("bundle damaged"));
    const chats = lazyScreen(load);
    render(
      <ErrorBoundary>
        <Suspense fallback={<p>loading</p>}>
          <chats.Screen />
        </Suspense>
      </ErrorBoundary>,
    );
    expect(await screen.findByText("bundle damaged")).toBeTruthy();
    // React renders once more before giving up on a render; nothing loads after that.
    await new Promise((r) => setTimeout(r, 200));
    expect(load.mock.calls.length).toBeLessThanOrEqual(2);
    vi.restoreAllMocks();
  });
});
