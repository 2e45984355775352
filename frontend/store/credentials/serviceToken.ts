// Keeping the service token fresh: refresh, sync and the service logout.
// One refresh runs at a time, and any answer (refresh or sync) is stored only
// while the token it was sent with is still the current one, so a late answer
// never overwrites a newer token or brings back a token the user signed out of.
import { postServiceToken, type Send } from "../../host/serviceClient";
import { hostFetch } from "../../host/http";
import { useApiKeysStore } from "./useApiKeysStore";
import { useProviderStore } from "./useProviderStore";
import { updateSignedInUser, type Subscription } from "./useUserStore";

let send: Send = hostFetch;

/** Tests send through another fetch. */
export function setServiceSender(next: Send): void {
  send = next;
}

const currentToken = () => useApiKeysStore.getState().gridwrenApiKey;

async function storeIfCurrent(sentWith: string, token: string, subscription?: Subscription): Promise<boolean> {
  if (currentToken() !== sentWith) return false;
  await Promise.all([useApiKeysStore.getState().setGridwrenApiKey(token), updateSignedInUser(token, subscription)]);
  return true;
}

let refreshing: { token: string; promise: Promise<void> } | null = null;

/**
 * Exchanges the current token for a new one and stores it. Callers that ask
 * while a refresh of the same token runs share its outcome.
 */
export async function refreshGridwrenApiKey(): Promise<void> {
  for (;;) {
    const token = currentToken();
    if (!token) throw new Error("No token to refresh. Please log in again.");
    if (!refreshing) {
      const promise = refreshOnce(token).finally(() => {
        refreshing = null;
      });
      refreshing = { token, promise };
      return promise;
    }
    if (refreshing.token === token) return refreshing.promise;
    await refreshing.promise.catch(() => undefined);
  }
}

async function refreshOnce(token: string): Promise<void> {
  let answer;
  try {
    answer = await postServiceToken("/auth/refresh", token, send);
  } catch (e) {
    console.error("Token refresh request failed:", e instanceof Error ? e.message : e);
    throw new Error("Failed to refresh token");
  }
  const next = answer.body?.token;
  if (!answer.ok || answer.body?.success !== true || typeof next !== "string" || next === "") {
    const error = answer.body?.error;
    throw new Error(typeof error === "string" && error !== "" ? error : "Failed to refresh token");
  }
  await storeIfCurrent(token, next);
}

/** Brings the token and the subscription up to date. Never fails; problems end it quietly. */
export async function syncGridwrenToken(): Promise<void> {
  try {
    let token = currentToken();
    if (!token) return;
    let answer = await postServiceToken("/auth/sync", token, send);
    if (!answer.ok && answer.body?.code === "TOKEN_EXPIRED") {
      try {
        await refreshGridwrenApiKey();
      } catch {
        return;
      }
      token = currentToken();
      if (!token) return;
      answer = await postServiceToken("/auth/sync", token, send);
    }
    if (!answer.ok || answer.body?.success !== true) return;
    const next = typeof answer.body.token === "string" && answer.body.token !== "" ? answer.body.token : token;
    const payload = answer.body.payload as { subscription?: Subscription } | undefined;
    await storeIfCurrent(token, next, payload?.subscription);
  } catch (e) {
    console.error("Token sync failed:", e instanceof Error ? e.message : e);
  }
}

/** The account screen's service logout: forget the token; a "gridwren" selection goes with it. */
export async function logoutGridwren(): Promise<void> {
  const done = useApiKeysStore.getState().setGridwrenApiKey(null);
  if (useProviderStore.getState().textGenerationProvider === "gridwren") useProviderStore.getState().setTextGenerationProvider(null);
  await done;
}
