// Sign-in by deep link. Links arrive from the start-up list and from the
// host's event while the app runs; each link is acted on once per run.
import { toast } from "sonner";
import { verifyServiceToken, type VerifyResult } from "../host/serviceClient";
import { useUserStore, type User } from "../store/credentials/useUserStore";
import { decodeTokenPayload, parseCallback, withoutQuery } from "./callbackLink";

export interface DeepLinkDependencies {
  verify?(token: string): Promise<VerifyResult>;
  login?(user: User): Promise<void>;
  notifyError?(text: string): void;
  /** The user signed in now, if any. */
  currentUser?(): User | null;
  /** Asks the user; true to go ahead. */
  confirm?(question: string): Promise<boolean>;
}

/** A link that would put someone else in place of the signed-in user is followed only when the user agrees. */
export function switchQuestion(current: User | null, next: { email: string; name: string }): string | null {
  if (!current) return null;
  if (current.email.trim().toLowerCase() === next.email.trim().toLowerCase()) return null;
  const label = (user: { email: string; name: string }) => user.email || user.name;
  return `Sign in as ${label(next)} instead of ${label(current)}?`;
}

export class DeepLinkHandler {
  private readonly visited = new Set<string>();
  private readonly verify: (token: string) => Promise<VerifyResult>;
  private readonly login: (user: User) => Promise<void>;
  private readonly notifyError: (text: string) => void;
  private readonly currentUser: () => User | null;
  private readonly confirm: (question: string) => Promise<boolean>;

  constructor(deps: DeepLinkDependencies = {}) {
    this.verify = deps.verify ?? ((token) => verifyServiceToken(token));
    this.login = deps.login ?? ((user) => useUserStore.getState().login(user));
    this.notifyError = deps.notifyError ?? ((text) => toast.error(text));
    this.currentUser = deps.currentUser ?? (() => useUserStore.getState().user);
    this.confirm = deps.confirm ?? askInNotice;
  }

  /** Handles every URL of one delivery in order. */
  async handleAll(urls: readonly string[]): Promise<void> {
    for (const url of urls) await this.handle(url);
  }

  async handle(url: string): Promise<void> {
    if (this.visited.has(url)) {
      console.log("Skipping already visited deep link:", withoutQuery(url));
      return;
    }
    this.visited.add(url);
    console.log("Processing deep link:", withoutQuery(url));
    try {
      const callback = parseCallback(url);
      if (!callback?.token) return;
      console.log("Token received, verifying...");
      if (callback.mode) console.log("Auth mode received:", callback.mode);
      const verdict = await this.verify(callback.token);
      if (!verdict.valid) {
        this.notifyError(verdict.error);
        return;
      }
      console.log("Token verified, decoding...");
      const payload = decodeTokenPayload(callback.token);
      console.log("Decoded token:", { email: payload.email, name: payload.name });
      const user: User = {
        email: String(payload.email ?? ""),
        name: String(payload.name ?? ""),
        picture: typeof payload.picture === "string" ? payload.picture : null,
        token: callback.token,
        ...(payload.subscription ? { subscription: payload.subscription } : {}),
      };
      // A link can arrive from anywhere at any time: it never replaces the signed-in account unasked.
      const question = switchQuestion(this.currentUser(), user);
      if (question && !(await this.confirm(question))) {
        console.log("Sign-in link declined: the signed-in account stays");
        return;
      }
      await this.login(user);
    } catch (error) {
      console.error("Failed to process authentication link:", error instanceof Error ? error.message : error);
      this.notifyError("Failed to process authentication link");
    }
  }
}

/** A question in a notice that stays until answered: "Sign in" goes ahead; "Cancel" or closing it does not. */
export function askInNotice(question: string): Promise<boolean> {
  return new Promise((resolve) => {
    let answered = false;
    const answer = (value: boolean) => {
      if (answered) return;
      answered = true;
      resolve(value);
    };
    toast(question, {
      duration: Number.POSITIVE_INFINITY,
      action: { label: "Sign in", onClick: () => answer(true) },
      cancel: { label: "Cancel", onClick: () => answer(false) },
      onDismiss: () => answer(false),
      onAutoClose: () => answer(false),
    });
  });
}

export type PastedLinkResult = { ok: true } | { ok: false; error: string };

/** "Enter code manually": the pasted link's token verified, its payload checked, the user signed in. */
export async function signInWithPastedLink(text: string, deps: DeepLinkDependencies = {}): Promise<PastedLinkResult> {
  const verify = deps.verify ?? ((token: string) => verifyServiceToken(token));
  const login = deps.login ?? ((user: User) => useUserStore.getState().login(user));
  let token: string | null;
  try {
    token = new URL(text.trim()).searchParams.get("token");
  } catch (error) {
    console.error("Failed to parse link or decode token:", error);
    return { ok: false, error: "Failed to parse link. Please check the format and try again." };
  }
  if (!token) return { ok: false, error: "Invalid link: missing token" };
  const verdict = await verify(token);
  if (!verdict.valid) return { ok: false, error: verdict.error };
  let payload;
  try {
    payload = decodeTokenPayload(token);
  } catch (error) {
    console.error("Failed to parse link or decode token:", error);
    return { ok: false, error: "Failed to parse link. Please check the format and try again." };
  }
  if (typeof payload.email !== "string" || payload.email === "" || typeof payload.name !== "string" || payload.name === "") {
    return { ok: false, error: "Invalid token: missing required fields" };
  }
  await login({
    email: payload.email,
    name: payload.name,
    picture: typeof payload.picture === "string" ? payload.picture : null,
    token,
    ...(payload.subscription ? { subscription: payload.subscription } : {}),
  });
  return { ok: true };
}
