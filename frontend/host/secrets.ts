// The operating system's secure credential store, through the host's secrets facility.
// Values go to the keyring and nowhere else; names are the only thing the host logs.
import { HostError, invoke } from "./bridge";

/** The start of the host's error text when no Secret Service is running. */
const UNAVAILABLE_PREFIX = "the secure credential store (Secret Service) is not available";

/** Thrown when the keyring cannot be reached at all (as opposed to one failed call). */
export class KeyringUnavailableError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "KeyringUnavailableError";
  }
}

function rethrow(e: unknown): never {
  const message = e instanceof Error ? e.message : String(e);
  if (message.startsWith(UNAVAILABLE_PREFIX) || (e instanceof HostError && message === "Grid Wren host is not available")) {
    throw new KeyringUnavailableError(message);
  }
  throw e;
}

export const secrets = {
  /** The stored value, or null when nothing is stored under the name. */
  get: (name: string) => invoke<string | null>("secrets.get", { name }).catch(rethrow),
  set: (name: string, value: string) => invoke<null>("secrets.set", { name, value }).then(() => undefined, rethrow),
  /** Deleting a name that holds nothing succeeds. */
  delete: (name: string) => invoke<null>("secrets.delete", { name }).then(() => undefined, rethrow),
};

export type SecretStore = typeof secrets;
