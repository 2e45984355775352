// Start-up: bring the secrets back from the keyring, and move clear-text ones
// that earlier versions left in local storage into it (keyring first, then the
// clear-text copy is dropped). Model calls wait for this (credentialsRestored).
import { create } from "zustand";
import { readSecret, writeSecret } from "./keyring";
import { legacyClearTextKeys, SECRET_KEY_FIELDS, useApiKeysStore } from "./useApiKeysStore";
import { legacyClearTextUser, useUserStore } from "./useUserStore";

async function moveClearTextSecrets(): Promise<void> {
  for (const [field, value] of [...legacyClearTextKeys]) {
    if (await writeSecret(field, value)) {
      // Only if nothing replaced it meanwhile (a setter clears the entry itself).
      if (legacyClearTextKeys.get(field) === value) legacyClearTextKeys.delete(field);
    }
  }
  const token = legacyClearTextUser.token;
  if (token !== null && (await writeSecret("userToken", token)) && legacyClearTextUser.token === token) {
    legacyClearTextUser.token = null;
  }
  // Saving rewrites both entries without what has now moved.
  useApiKeysStore.setState({});
  useUserStore.setState({});
}

async function readKeyringSecrets(): Promise<void> {
  await Promise.all(
    SECRET_KEY_FIELDS.filter((field) => !legacyClearTextKeys.has(field)).map(async (field) => {
      const value = await readSecret(field);
      // A value set while we were reading is newer than the stored one.
      if (value !== null && useApiKeysStore.getState()[field] === null) useApiKeysStore.setState({ [field]: value });
    }),
  );
  const { user } = useUserStore.getState();
  if (user && !user.token) {
    const token = await readSecret("userToken");
    const now = useUserStore.getState().user;
    if (token !== null && now && !now.token) useUserStore.setState({ user: { ...now, token } });
  }
}

export async function restoreCredentials(): Promise<void> {
  await moveClearTextSecrets();
  await readKeyringSecrets();
}

let restored: Promise<void> | null = null;

/**
 * Whether the secrets are back in memory, for screens: until then a key that is only
 * missing from memory would read as "not configured".
 */
export const useCredentialsRestore = create<{ restored: boolean }>(() => ({ restored: false }));

/** Resolves once the secrets are back in memory; the first call starts the restore. Never rejects. */
export function credentialsRestored(): Promise<void> {
  restored ??= restoreCredentials()
    .catch((e) => {
      console.error("Restoring credentials failed:", e instanceof Error ? e.message : e);
    })
    .finally(() => useCredentialsRestore.setState({ restored: true }));
  return restored;
}
