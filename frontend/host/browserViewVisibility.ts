// Making a hidden browser view visible again, by label. show_webview only
// places a view; this is the framework's "show" for a view label.
import { invoke } from "./bridge";

export const browserViewVisibility = {
  show: (label: string) => invoke<null>("webview.show", { label }),
};
