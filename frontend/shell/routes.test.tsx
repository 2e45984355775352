// @vitest-environment jsdom
// Where each path lands, and which screens carry the sidebar.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { screen, waitFor } from "@testing-library/react";
import { setDatabaseOpener } from "../store/useDBStore";
import { renderApp } from "../testing/renderApp";

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
  setDatabaseOpener(async () => {
    throw new Error("no database in this test");
  });
});
afterEach(() => vi.restoreAllMocks());

describe("redirects", () => {
  it.each(["/", "/nowhere", "/chats/extra/levels", "/tables/a/b"])("%s lands on the tables workspace, replacing the entry", async (path) => {
    const { router } = renderApp(path);
    await waitFor(() => expect(router.state.location.pathname).toBe("/tables"));
    expect(router.state.historyAction).toBe("REPLACE");
    expect(screen.getByRole("heading", { level: 1, name: "Tables" })).toBeTruthy();
  });
});

describe("screens and the sidebar", () => {
  const cases: [string, string, boolean, boolean][] = [
    // path, heading, rail shown, second panel shown
    ["/tables", "Tables", true, true],
    ["/tables/table-1-abc", "Tables", true, true],
    ["/chats", "All Chats", true, true],
    ["/account", "Account", true, false],
    ["/help", "Help & FAQ", true, false],
  ];
  it.each(cases)("%s", async (path, heading, rail, panel) => {
    const { router } = renderApp(path);
    expect(router.state.location.pathname).toBe(path);
    expect(screen.getAllByRole("heading", { level: 1 })[0].textContent).toContain(heading);
    expect(!!screen.queryByRole("navigation", { name: "Sections" })).toBe(rail);
    expect(!!screen.queryByRole("complementary")).toBe(panel);
    // The failed database read is logged, never thrown into the screen.
    await waitFor(() => expect(console.error).toHaveBeenCalledWith("Failed to initialize database:", expect.any(Error)));
  });

  it("/login has no sidebar", () => {
    const { router } = renderApp("/login");
    expect(router.state.location.pathname).toBe("/login");
    expect(screen.queryByRole("navigation", { name: "Sections" })).toBeNull();
  });
});
