// The account's start-up services: deep-link sign-in and the token sync on focus.
import { toast } from "sonner";
import { deepLinks } from "../host/deepLinks";
import { syncGridwrenToken } from "../store/credentials/serviceToken";
import { useApiKeysStore } from "../store/credentials/useApiKeysStore";
import { withoutQuery } from "./callbackLink";
import { DeepLinkHandler } from "./deepLinkHandler";
import { FocusSync } from "./focusSync";

const handler = new DeepLinkHandler();

/**
 * Reads the start-up links once and listens for new ones for as long as the app runs: after a
 * sign-out, the next browser sign-in arrives the same way. Answers the function that stops listening.
 */
export function startDeepLinkHandling(): () => void {
  deepLinks
    .getCurrent()
    .then((urls) => {
      const list = urls ?? [];
      console.log("Initial deep link URLs:", list.map(withoutQuery));
      return handler.handleAll(list);
    })
    .catch((error) => {
      console.error("Failed to initialize deep link handler:", error);
      toast.error("Failed to initialize deep link handler");
    });
  let stop: () => void = () => {};
  try {
    // On this desktop new links reach a running app as the host's event; it is the only live source.
    stop = deepLinks.onReceived((urls) => {
      console.log("Deep link event received:", urls.map(withoutQuery));
      void handler.handleAll(urls);
    });
  } catch (error) {
    console.error("Failed to set up deep link event listener:", error);
    toast.error("Failed to set up deep link event listener");
  }
  return () => stop();
}

const focusSync = new FocusSync(syncGridwrenToken);

/** Syncs the service token when the window gains focus (not on the sign-in screen), once a minute at most. */
export function startFocusSync(isOnLogin: () => boolean = () => window.location.hash.startsWith("#/login")): () => void {
  const onFocus = () => focusSync.onFocus(!!useApiKeysStore.getState().gridwrenApiKey && !isOnLogin());
  window.addEventListener("focus", onFocus);
  return () => window.removeEventListener("focus", onFocus);
}
