// The desktop's default handlers: URLs in the default browser.
import { invoke } from "./bridge";

export const opener = {
  openUrl: (url: string) => invoke<null>("opener.open_url", { url }),
};
