// Sign-in links, the deep-link handler, the pasted link, the focus sync and signing out.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { VerifyResult } from "../host/serviceClient";
import type { User } from "../store/credentials/useUserStore";
import { decodeTokenPayload, initialsOf, parseCallback, withoutQuery } from "./callbackLink";
import { DeepLinkHandler, signInWithPastedLink, switchQuestion } from "./deepLinkHandler";
import { FocusSync, SYNC_INTERVAL_MS } from "./focusSync";

const b64url = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");
const jwt = (payload: unknown) => `${b64url({ alg: "HS256" })}.${b64url(payload)}.sig`;
const ANN = { email: "ann@example.com", name: "Ann Lee", picture: "https://pic/ann.png", subscription: { plan: "free" } };

describe("callback links", () => {
  it.each([
    ["gridwren://auth/callback?token=abc&mode=login", { token: "abc", mode: "login" }],
    ["gridwren://AUTH/callback?token=abc", { token: "abc", mode: null }],
    ["gridwren://auth/callback", { token: null, mode: null }],
    ["gridwren://auth/callback?token=", { token: null, mode: null }],
    ["gridwren://evil/auth/callback?token=abc", null],
    ["gridwren://auth/callbackx?token=abc", null],
    ["gridwren://auth/callback/extra?token=abc", null],
    ["https://auth/callback?token=abc", null],
    ["https://evil.test/?next=gridwren://auth/callback&token=abc", null],
    ["not a url auth/callback", null],
  ])("%s", (url, expected) => expect(parseCallback(url)).toEqual(expected));

  it("logs links without their query", () => {
    expect(withoutQuery("gridwren://auth/callback?token=secret#x")).toBe("gridwren://auth/callback");
    expect(withoutQuery("gridwren://auth/callback")).toBe("gridwren://auth/callback");
  });

  it("decodes a base64url payload with non-ASCII text and refuses what is not a token", () => {
    expect(decodeTokenPayload(jwt({ name: "Zoë ✓", email: "z@e" }))).toEqual({ name: "Zoë ✓", email: "z@e" });
    expect(() => decodeTokenPayload("nodots")).toThrow();
    expect(() => decodeTokenPayload(`a.${b64url([1])}.c`)).toThrow();
  });

  it.each([
    ["Ann Lee", null, "AL"],
    ["ann marie lee", null, "AM"],
    ["", "bob@example.com", "B"],
    [null, null, "U"],
  ])("initials of %j / %j", (name, email, expected) => expect(initialsOf(name, email)).toBe(expected));
});

describe("deep-link sign-in", () => {
  let logins: User[];
  let errors: string[];
  let verify: ReturnType<typeof vi.fn<(token: string) => Promise<VerifyResult>>>;
  let logs: string[];
  const handler = () => new DeepLinkHandler({ verify, login: async (u) => void logins.push(u), notifyError: (t) => errors.push(t) });

  beforeEach(() => {
    logins = [];
    errors = [];
    logs = [];
    verify = vi.fn(async (_token: string): Promise<VerifyResult> => ({ valid: true }));
    vi.spyOn(console, "log").mockImplementation((...args) => void logs.push(args.join(" ")));
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("signs in once when the same link arrives from two sources, and never logs the token", async () => {
    const token = jwt(ANN);
    const url = `gridwren://auth/callback?token=${token}&mode=login`;
    const h = handler();
    await h.handleAll([url]);
    await h.handleAll([url]);
    expect(verify).toHaveBeenCalledTimes(1);
    expect(logins).toEqual([{ email: ANN.email, name: ANN.name, picture: ANN.picture, token, subscription: { plan: "free" } }]);
    expect(logs).toContain("Skipping already visited deep link: gridwren://auth/callback");
    expect(logs.join("\n")).not.toContain(token);
  });

  it("ignores a callback without a token and links that are not the callback", async () => {
    await handler().handleAll(["gridwren://auth/callback", "gridwren://other/auth/callback?token=x"]);
    expect(verify).not.toHaveBeenCalled();
    expect(errors).toEqual([]);
  });

  it("shows the service's text for a token it refuses and signs nobody in", async () => {
    verify.mockResolvedValueOnce({ valid: false, error: "Token expired" });
    await handler().handle(`gridwren://auth/callback?token=${jwt(ANN)}`);
    expect(errors).toEqual(["Token expired"]);
    expect(logins).toEqual([]);
  });

  it("a verified token that does not decode fails with the generic text", async () => {
    await handler().handle("gridwren://auth/callback?token=garbage");
    expect(errors).toEqual(["Failed to process authentication link"]);
  });
});

describe("a sign-in link while someone is signed in", () => {
  const BOB = { email: "bob@example.com", name: "Bob Ray" };
  const signedIn = (user: typeof BOB | null): User | null => (user ? { ...user, token: "old" } : null);

  beforeEach(() => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it.each([
    { name: "nobody signed in: signs in without asking", current: null, answer: true, asked: [], signedInAs: "ann@example.com" },
    { name: "the same account (other case): signs in without asking", current: { ...BOB, email: "ANN@example.com" }, answer: false, asked: [], signedInAs: "ann@example.com" },
    { name: "another account, the user agrees: switches", current: BOB, answer: true, asked: ["Sign in as ann@example.com instead of bob@example.com?"], signedInAs: "ann@example.com" },
    { name: "another account, the user declines: nobody new is signed in", current: BOB, answer: false, asked: ["Sign in as ann@example.com instead of bob@example.com?"], signedInAs: null },
  ])("$name", async ({ current, answer, asked, signedInAs }) => {
    const logins: User[] = [];
    const questions: string[] = [];
    const handler = new DeepLinkHandler({
      verify: async () => ({ valid: true }),
      login: async (u) => void logins.push(u),
      currentUser: () => signedIn(current),
      confirm: async (q) => (questions.push(q), answer),
    });
    await handler.handle(`gridwren://auth/callback?token=${jwt(ANN)}`);
    expect(questions).toEqual(asked);
    expect(logins.map((u) => u.email)).toEqual(signedInAs ? [signedInAs] : []);
  });

  it("names the accounts by email, or by name when a token carries no email", () => {
    expect(switchQuestion({ email: "", name: "Bob Ray" }, { email: "ann@example.com", name: "Ann Lee" })).toBe("Sign in as ann@example.com instead of Bob Ray?");
    expect(switchQuestion(null, { email: "ann@example.com", name: "Ann Lee" })).toBeNull();
  });
});

describe("sign-in with a pasted link", () => {
  const ok = async () => ({ valid: true as const });
  beforeEach(() => void vi.spyOn(console, "error").mockImplementation(() => {}));
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ["not a link", ok, "Failed to parse link. Please check the format and try again."],
    ["gridwren://auth/callback?mode=login", ok, "Invalid link: missing token"],
    [`gridwren://auth/callback?token=${jwt(ANN)}`, async () => ({ valid: false as const, error: "Invalid authentication token" }), "Invalid authentication token"],
    [`gridwren://auth/callback?token=${jwt({ email: "a@b" })}`, ok, "Invalid token: missing required fields"],
    ["gridwren://auth/callback?token=x.%%%.y", ok, "Failed to parse link. Please check the format and try again."],
  ])("%s", async (text, verify, error) => {
    const login = vi.fn();
    expect(await signInWithPastedLink(text, { verify, login })).toEqual({ ok: false, error });
    expect(login).not.toHaveBeenCalled();
  });

  it("signs in with the trimmed link's token and payload", async () => {
    const login = vi.fn(async () => {});
    const token = jwt(ANN);
    expect(await signInWithPastedLink(`  gridwren://auth/callback?token=${token}\n`, { verify: ok, login })).toEqual({ ok: true });
    expect(login).toHaveBeenCalledWith({ email: ANN.email, name: ANN.name, picture: ANN.picture, token, subscription: { plan: "free" } });
  });
});

describe("token sync on focus", () => {
  it("starts at the first focus, then at most once per 60 s, and never when it may not", () => {
    let now = 1_000_000;
    const sync = vi.fn(async () => {});
    const focus = new FocusSync(sync, () => now);
    expect(focus.onFocus(false)).toBe(false);
    expect(focus.onFocus(true)).toBe(true);
    now += SYNC_INTERVAL_MS - 1;
    expect(focus.onFocus(true)).toBe(false);
    now += 1;
    expect(focus.onFocus(true)).toBe(true);
    expect(sync).toHaveBeenCalledTimes(2);
  });

  it("a failing sync stays silent", async () => {
    const focus = new FocusSync(() => Promise.reject(new Error("offline")));
    expect(focus.onFocus(true)).toBe(true);
    await new Promise((r) => setTimeout(r, 0));
  });
});
