// @vitest-environment jsdom
// Where a user, signed in or not, finds the screen for provider keys: the user
// menu, the chat's "settings" link, and the help screen's shortcut list.
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useApiKeysStore } from "../store/credentials/useApiKeysStore";
import { useProviderStore } from "../store/credentials/useProviderStore";
import { credentialsRestored } from "../store/credentials/restore";
import { useUserStore } from "../store/credentials/useUserStore";
import { setDatabaseOpener } from "../store/useDBStore";
import { renderApp } from "../testing/renderApp";
import { FAQ } from "../shell";

beforeEach(() => {
  for (const level of ["log", "info", "warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  setDatabaseOpener(async () => {
    throw new Error("no database in this test");
  });
});
afterEach(() => vi.restoreAllMocks());

async function openUserMenu() {
  fireEvent.pointerDown(screen.getByTestId("user-menu"), { button: 0, ctrlKey: false, pointerType: "mouse" });
  return screen.findByRole("menu");
}

describe("the user menu", () => {
  it.each([
    { name: "a guest", user: null, items: ["Account", "Sign in", "Dark mode", "Give Feedback"] },
    { name: "a signed-in user", user: { email: "ann@example.com", name: "Ann Lee" }, items: ["Account", "Dark mode", "Give Feedback", "Log out"] },
  ])("offers the account and keys screen to $name", async ({ user, items }) => {
    useUserStore.setState({ user, isAuthenticated: user !== null });
    const { path } = renderApp("/tables");
    const menu = await openUserMenu();
    const labels = within(menu)
      .getAllByRole("menuitem")
      .map((item) => item.textContent!.replace(/Ctrl\+,$/, "").trim());
    expect(labels).toEqual(items);
    expect(within(menu).getByRole("menuitem", { name: /Account/ }).textContent).toContain("Ctrl+,");
    fireEvent.click(within(menu).getByRole("menuitem", { name: /Account/ }));
    await waitFor(() => expect(path()).toBe("/account"));
  });
});

describe("the missing-key text of a new chat", () => {
  it("keeps its words and takes the user to the keys screen", async () => {
    useUserStore.setState({ user: null, isAuthenticated: false });
    useApiKeysStore.setState({ geminiApiKey: null, openaiApiKey: null, groqApiKey: null, gridwrenApiKey: null, openrouterApiKey: null, ollamaBaseUrl: null });
    useProviderStore.setState({ textGenerationProvider: null });
    await credentialsRestored();
    const { path } = renderApp("/chats");
    const text = await screen.findByText(/No API keys configured/);
    expect(text.textContent).toBe("No API keys configured. Please add an API key in settings.");
    fireEvent.click(within(text).getByRole("button", { name: "settings" }));
    await waitFor(() => expect(path()).toBe("/account"));
  });
});

describe("the help screen", () => {
  it("lists Ctrl+, for the account screen", () => {
    renderApp("/help");
    const row = screen.getByText("Account & API keys").parentElement!;
    expect(row.textContent).toBe("Account & API keysCtrl+,");
  });

  it("answers where keys go and which providers there are with this app's own", () => {
    const page = FAQ.map(([question, answer]) => `${question}\n${answer}`).join("\n");
    for (const absent of ["Anthropic", "GPT-3.5", "your profile"]) expect(page).not.toContain(absent);
    for (const present of ["user menu at the bottom of the sidebar", "Ctrl+,", "Gemini", "Groq", "Ollama"]) expect(page).toContain(present);
  });
});
