// Secret fields live in the operating system's keyring and nowhere else. This
// module names them, writes them in order (the last value set wins) and keeps
// the keyring's status for the screens to show.
import { create } from "zustand";
import { KeyringUnavailableError, secrets } from "../../host/secrets";

/** Keyring item name of each secret. The values never reach local storage or a log. */
export const SECRET_NAMES = {
  geminiApiKey: "gemini-api-key",
  groqApiKey: "groq-api-key",
  openaiApiKey: "openai-api-key",
  openrouterApiKey: "openrouter-api-key",
  gridwrenApiKey: "gridwren-token",
  userToken: "user-token",
} as const;
export type SecretField = keyof typeof SECRET_NAMES;

export const KEYRING_UNAVAILABLE_MESSAGE =
  "The system keyring is not available, so API keys and your sign-in are kept only until Grid Wren closes. Start a keyring service (such as GNOME Keyring) to keep them.";

interface KeyringStatusState {
  /** "unknown" until the first keyring call answers. */
  status: "unknown" | "available" | "unavailable";
  /** The text to show the user while the keyring cannot be used. */
  message: string | null;
  /** The latest failure of a single keyring call (the keyring being there). */
  lastError: string | null;
}

export const useKeyringStatus = create<KeyringStatusState>(() => ({ status: "unknown", message: null, lastError: null }));

function noteSuccess() {
  if (useKeyringStatus.getState().status !== "available") useKeyringStatus.setState({ status: "available", message: null });
}

function noteFailure(e: unknown) {
  if (e instanceof KeyringUnavailableError) {
    if (useKeyringStatus.getState().status !== "unavailable") {
      console.warn("Keyring unavailable; secrets are kept for this run only");
      useKeyringStatus.setState({ status: "unavailable", message: KEYRING_UNAVAILABLE_MESSAGE });
    }
    return;
  }
  const text = e instanceof Error ? e.message : String(e);
  console.error("Keyring call failed:", text);
  useKeyringStatus.setState({ lastError: text });
}

const queues = new Map<SecretField, Promise<boolean>>();

/**
 * Stores (or, for null, deletes) one secret. Writes to the same item run one
 * after another in call order. Resolves true when the keyring holds the value,
 * false when it could not be written (the status says why); never rejects.
 */
export function writeSecret(field: SecretField, value: string | null): Promise<boolean> {
  const previous = queues.get(field) ?? Promise.resolve(true);
  const next = previous.then(async () => {
    try {
      if (value === null) await secrets.delete(SECRET_NAMES[field]);
      else await secrets.set(SECRET_NAMES[field], value);
      noteSuccess();
      return true;
    } catch (e) {
      noteFailure(e);
      return false;
    }
  });
  queues.set(field, next);
  return next;
}

/** The stored secret, or null when none is stored or the keyring cannot be read. */
export async function readSecret(field: SecretField): Promise<string | null> {
  await queues.get(field);
  try {
    const value = await secrets.get(SECRET_NAMES[field]);
    noteSuccess();
    return value;
  } catch (e) {
    noteFailure(e);
    return null;
  }
}

/** Resolves once every keyring write started so far has finished. */
export async function keyringSettled(): Promise<void> {
  await Promise.all(queues.values());
}
