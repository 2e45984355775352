// @vitest-environment jsdom
// The theme choice as stored, and the class on the root as the desktop's preference changes.
import { describe, expect, it, vi } from "vitest";
import { act, render, screen, fireEvent } from "@testing-library/react";
import { installMatchMedia } from "../testing/setup";
import { ThemeProvider, useTheme } from "./ThemeProvider";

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
