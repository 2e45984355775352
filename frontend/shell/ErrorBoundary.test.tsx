// @vitest-environment jsdom
// A rendering error below the root: what is logged and kept, what the user sees, and Try Again.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { clearErrorLog, errorLogEntries, logError, ERROR_LOG_LIMIT } from "../store/errorLog";
import { ErrorBoundary } from "./ErrorBoundary";

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  clearErrorLog();
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

let failing = true;
function Fragile({ message }: { message: string }) {
  if (failing) throw new Error(message);
  return <p>recovered</p>;
}

describe("error boundary", () => {
  it("shows the error with its actions, logs and records it, and renders again on Try Again", () => {
    failing = true;
    render(
      <ErrorBoundary>
        <Fragile message="grid exploded" />
      </ErrorBoundary>,
    );
    expect(screen.getByText("Something went wrong")).toBeTruthy();
    expect(screen.getByText("grid exploded")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Reload Page" })).toBeTruthy();
    expect(screen.getByText("If this error persists, please check the console for more details or contact support.")).toBeTruthy();
    expect(errors).toHaveBeenCalledWith("ErrorBoundary caught an error:", expect.objectContaining({ message: "grid exploded" }));
    expect(errors).toHaveBeenCalledWith("Error info:", expect.objectContaining({ componentStack: expect.any(String) }));
    const [entry] = errorLogEntries();
    expect(entry).toMatchObject({ message: "grid exploded", level: "error" });
    expect(new Date(entry.timestamp).toISOString()).toBe(entry.timestamp);
    expect(errors).toHaveBeenCalledWith(`[${entry.timestamp}] Error:`, expect.any(Error));

    failing = false;
    fireEvent.click(screen.getByRole("button", { name: "Try Again" }));
    expect(screen.getByText("recovered")).toBeTruthy();
  });

  it("says an unexpected error occurred when the error has no message", () => {
    failing = true;
    render(
      <ErrorBoundary>
        <Fragile message="" />
      </ErrorBoundary>,
    );
    expect(screen.getByText("An unexpected error occurred")).toBeTruthy();
  });
});

describe("error log", () => {
  it("keeps the newest entries only", () => {
    for (let i = 0; i < ERROR_LOG_LIMIT + 5; i++) logError(new Error(`e${i}`), { i });
    const entries = errorLogEntries();
    expect(entries).toHaveLength(100);
    expect(entries[0].message).toBe("e5");
    expect(entries.at(-1)).toMatchObject({ message: "e104", context: { i: 104 } });
    expect(errors).toHaveBeenCalledWith("Context:", { i: 104 });
  });
});
