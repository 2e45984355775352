// @vitest-environment jsdom
// Sign-in links while the app runs: the listener outlives the first sign-in on
// "/login", so signing out and in again by browser works in the same run.
import { waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

let deliver: (urls: string[]) => void = () => {};
vi.mock("../host/deepLinks", () => ({
  deepLinks: {
    getCurrent: async () => [],
    onReceived: (handler: (urls: string[]) => void) => {
      deliver = handler;
      return () => (deliver = () => {});
    },
  },
}));
vi.mock("../host/serviceClient", async (original) => ({
  ...(await original<typeof import("../host/serviceClient")>()),
  verifyServiceToken: async () => ({ valid: true }),
}));

const { startDeepLinkHandling } = await import("./startup");
const { clearCredentialSecrets } = await import("../store/credentials/signOut");
const { useUserStore } = await import("../store/credentials/useUserStore");
const { setDatabaseOpener } = await import("../store/useDBStore");
const { renderApp } = await import("../testing/renderApp");

const b64url = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");
const link = (email: string, name: string) => `gridwren://auth/callback?token=${b64url({ alg: "HS256" })}.${b64url({ email, name })}.sig`;

let stop: () => void = () => {};
beforeEach(() => {
  for (const level of ["log", "info", "warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  setDatabaseOpener(async () => {
    throw new Error("no database in this test");
  });
  useUserStore.setState({ user: null, isAuthenticated: false });
});
afterEach(() => {
  stop();
  vi.restoreAllMocks();
});

describe("the sign-in link listener", () => {
  it("signs in from the sign-in screen, and again after signing out, in the same run", async () => {
    stop = startDeepLinkHandling();
    const { router } = renderApp("/login");
    deliver([link("ann@example.com", "Ann Lee")]);
    await waitFor(() => expect(useUserStore.getState().user?.email).toBe("ann@example.com"));
    await waitFor(() => expect(router.state.location.pathname).not.toBe("/login"));

    await clearCredentialSecrets();
    expect(useUserStore.getState().isAuthenticated).toBe(false);
    await router.navigate("/login");

    deliver([link("bob@example.com", "Bob Ray")]);
    await waitFor(() => expect(useUserStore.getState().user).toMatchObject({ email: "bob@example.com", name: "Bob Ray" }));
    await waitFor(() => expect(router.state.location.pathname).not.toBe("/login"));
  });
});
