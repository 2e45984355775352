// Deep links ("gridwren://…"): those the app was started with, and the
// host's event for links that arrive while it runs.
import { invoke } from "./bridge";
import { listen, type Unlisten } from "./events";

export const deepLinks = {
  getCurrent: () => invoke<string[] | null>("deep_link.get_current"),
  onReceived: (handler: (urls: string[]) => void): Unlisten =>
    listen<string[]>("deep-link-received", (urls) => handler(Array.isArray(urls) ? urls : [])),
};
