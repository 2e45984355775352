// @vitest-environment jsdom
// The theme choice as stored, and the class on the root as the desktop's preference changes.
import { readFileSync } from "node:fs";
import { fileURLToPath, URL as FileURL } from "node:url";
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, render, screen, fireEvent } from "@testing-library/react";
import { installMatchMedia } from "../../testing/setup";
import { ThemeProvider, useTheme } from "./ThemeProvider";
import { readThemeChoice, resolveTheme } from "./theme";

function ThemeButtons() {
  const { theme, resolvedTheme, setTheme, toggleTheme } = useTheme();
  return (
    <>
      <output role="status">{`${theme}/${resolvedTheme}`}</output>
      <button onClick={() => setTheme("system")}>system</button>
      <button onClick={toggleTheme}>toggle</button>
    </>
  );
}

const root = () => document.documentElement;
const shown = () => ({ classes: [...root().classList].sort().join(" "), scheme: root().style.colorScheme });

describe("theme", () => {
  it.each([
    [null, false, "light/light"],
    ["dark", false, "dark/dark"],
    ["light", true, "light/light"],
    ["system", true, "system/dark"],
    ["system", false, "system/light"],
    ["purple", true, "light/light"],
  ])("stored %s with a dark desktop %s shows %s from the first render", (stored, dark, expected) => {
    if (stored) localStorage.setItem("theme", stored);
    installMatchMedia(dark);
    render(
      <ThemeProvider>
        <ThemeButtons />
      </ThemeProvider>,
    );
    expect(screen.getByRole("status").textContent).toBe(expected);
    const resolved = expected.split("/")[1];
    expect(shown()).toEqual({ classes: resolved, scheme: resolved });
  });

  it("follows the desktop live under system, and not otherwise", () => {
    const desktop = installMatchMedia(false);
    render(
      <ThemeProvider>
        <ThemeButtons />
      </ThemeProvider>,
    );
    act(() => desktop.setDark(true));
    expect(shown().classes).toBe("light");

    fireEvent.click(screen.getByText("system"));
    expect(localStorage.getItem("theme")).toBe("system");
    expect(shown().classes).toBe("dark");
    act(() => desktop.setDark(false));
    expect(shown()).toEqual({ classes: "light", scheme: "light" });
    act(() => desktop.setDark(true));
    expect(shown().classes).toBe("dark");

    // The toggle leaves "system" for the opposite of what is shown.
    fireEvent.click(screen.getByText("toggle"));
    expect(localStorage.getItem("theme")).toBe("light");
    expect(shown().classes).toBe("light");
  });

  it("keeps working when the choice cannot be saved", () => {
    installMatchMedia(false);
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    render(
      <ThemeProvider>
        <ThemeButtons />
      </ThemeProvider>,
    );
    fireEvent.click(screen.getByText("toggle"));
    expect(shown().classes).toBe("dark");
    expect(errors).toHaveBeenCalledWith("Failed to save theme to local storage:", expect.any(DOMException));
    vi.restoreAllMocks();
  });
});

// The entry page's script that themes the root before the bundle runs must agree with the provider.
describe("theme before the app runs", () => {
  const bootScript = readFileSync(fileURLToPath(new FileURL("../../public/theme-boot.js", import.meta.url)), "utf8");
  afterEach(() => {
    root().className = "";
    root().style.colorScheme = "";
  });

  it.each([
    [null, false],
    [null, true],
    ["dark", false],
    ["light", true],
    ["system", true],
    ["system", false],
    ["purple", true],
  ])("stored %s with a dark desktop %s: the same theme as the provider's", (stored, dark) => {
    if (stored) localStorage.setItem("theme", stored);
    installMatchMedia(dark);
    root().classList.add(dark ? "light" : "dark"); // a stale class is replaced, not kept beside
    new Function(bootScript)();
    const expected = resolveTheme(readThemeChoice(), dark);
    expect(shown()).toEqual({ classes: expected, scheme: expected });
  });

  it("falls back to light when local storage cannot be read", () => {
    installMatchMedia(true);
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    new Function(bootScript)();
    expect(shown()).toEqual({ classes: "light", scheme: "light" });
    vi.restoreAllMocks();
  });
});

// The host paints the next start's window from the choice the page leaves in the data folder.
describe("theme for the host's window", () => {
  afterEach(() => {
    delete window.webkit;
  });

  it("writes each applied choice to the theme file of the data folder", async () => {
    const calls: { cmd: string; args: Record<string, unknown> }[] = [];
    window.webkit = {
      messageHandlers: {
        gridwren: {
          async postMessage(message: unknown) {
            const call = message as { cmd: string; args: Record<string, unknown> };
            calls.push(call);
            if (call.cmd === "path.resolve_directory") return "/data/app";
            if (call.cmd === "path.join") return (call.args.paths as string[]).join("/");
            return null;
          },
        },
      },
    };
    localStorage.setItem("theme", "system");
    installMatchMedia(false);
    render(
      <ThemeProvider>
        <ThemeButtons />
      </ThemeProvider>,
    );
    const written = () => calls.filter((c) => c.cmd === "fs.write_text_file").map((c) => c.args);
    await vi.waitFor(() => expect(written()).toEqual([{ path: "/data/app/theme", data: "system" }]));
    expect(calls.find((c) => c.cmd === "fs.mkdir")?.args).toEqual({ path: "/data/app", recursive: true });

    fireEvent.click(screen.getByText("toggle"));
    await vi.waitFor(() => expect(written().at(-1)).toEqual({ path: "/data/app/theme", data: "dark" }));
  });
});
